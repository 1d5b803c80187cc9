// The Constraints dialog of the main window's "Constraints" button driven by scripted kit
// events: an OK without an operation keeps the file; a new relation made from a value of the
// atomic page with dialog 246, a second value added to it, OK, save, and the two values read
// back sharing one parameter number. The dialogs are saved as pictures.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../../common/temp_path.h"
#include "morvo_fixture.h"
#include "code_cells.h"
#include "code_groups.h"
#include "dialogs.h"
#include "editor_state.h"
#include "file_commands.h"
#include "kit_types.h"
#include "menus.h"
#include "model/pcr_model.h"
#include "system/units.h"
#include "testing.h"
#include "window/constraints_dialog_window.h"
#include "window/morvo_main.h"
#include "window/morvo_resources.h"

namespace tarnvale::editor::window {
namespace {

namespace fs = std::filesystem;
namespace kt = kit::testing;

// Scripted steps are queued first and played back while Run drives the editor, so a lambda does
// nothing until Run is called, and what it saw comes out through captured locals checked after Run
// returns. The fixture gives each test its own copy of the example control file and data in root_,
// which Menu_Save rewrites. One test compares file text across two sessions, and the other reloads
// the saved file and inspects the parameter codes.
class Morvo_Constraints : public testing_support::Morvo_Directory {
 protected:
  Morvo_Constraints() : Morvo_Directory("morvo_constraints") {}
  void SetUp() override {
    Morvo_Directory::SetUp();
    fs::copy_file(Examples() / "pnma_x.pcr", root_ + "/pnma_x.pcr");
    fs::copy_file(Examples() / "pnma_x.dat", root_ + "/pnma_x.dat");
  }
};

// The first session only saves, which puts the file in the editor's own layout. The second
// session's save is compared with that text, so differences between the example's layout and the
// writer's do not count.
TEST_F(Morvo_Constraints, OK_Without_An_Operation_Keeps_The_File) {
  kt::Script_Begin();
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Save); });
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Exit); });
  ASSERT_EQ(Run({root_ + "/pnma_x.pcr"}), 0);
  kt::Script_End();
  const std::string before = Read(root_ + "/pnma_x.pcr");
  kt::Script_Begin();
  kt::Script_Step([] { kt::Press_Button(Main_Dialog, Button_Constraints); });
  kt::Script_Step([&] {
    Picture(Constraints_Dialog_Id, "morvo_dialog_129");
    kt::Press_Button(Constraints_Dialog_Id, kit::Id_OK);
  });
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Save); });
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Exit); });
  ASSERT_EQ(Run({root_ + "/pnma_x.pcr"}), 0);
  EXPECT_EQ(Read(root_ + "/pnma_x.pcr"), before);
}

TEST_F(Morvo_Constraints, New_Relation_And_Added_Value_Share_A_Number) {
  std::string first, second, factor_shown;
  // Starts as true, the opposite of what is expected, so a step that never ran fails the check.
  bool list_on_modify = true;
  kt::Script_Begin();
  kt::Script_Step([] { kt::Press_Button(Main_Dialog, Button_Constraints); });
  kt::Script_Step([] {
    kt::Choose_Tab(Constraints_Dialog_Id, Constraints_Tabs, Constraint_Page_Dialogs[1]);
    kt::Press_Button(Constraints_Dialog_Id, New_Relation_Button);
  });
  kt::Script_Step([&] { kt::Choose_Option(Factor_Dialog_Id, Factor_List, 2); });
  // The factor is read before 0.5 is typed, so factor_shown holds the value the dialog proposes.
  kt::Script_Step([&] {
    kit::WDialogSelect(Factor_Dialog_Id);
    kit::WDialogGetString(Factor_Field, factor_shown);
    int e = 0;
    kit::WDialogGetMenu(Factor_List, e, &first);
    Picture(Factor_Dialog_Id, "morvo_dialog_246");
    kt::Type_Into_Field(Factor_Dialog_Id, Factor_Field, "0.5");
    kt::Press_Button(Factor_Dialog_Id, kit::Id_OK);
  });
  // The relation just made is node 1 of the tree; it is chosen before the button so that the
  // second value joins it.
  kt::Script_Step([] {
    kt::Choose_Tree_Node(Constraint_Page_Dialogs[1], Constraint_Trees[1], 1);
    kt::Press_Button(Constraints_Dialog_Id, Add_Member_Button);
  });
  kt::Script_Step([] { kt::Choose_Option(Factor_Dialog_Id, Factor_List, 3); });
  kt::Script_Step([&] {
    kit::WDialogSelect(Factor_Dialog_Id);
    int e = 0;
    kit::WDialogGetMenu(Factor_List, e, &second);
    kt::Type_Into_Field(Factor_Dialog_Id, Factor_Field, "-1");
    kt::Press_Button(Factor_Dialog_Id, kit::Id_OK);
  });
  kt::Script_Step([] {
    kt::Choose_Tree_Node(Constraint_Page_Dialogs[1], Constraint_Trees[1], 1);
    kt::Press_Button(Constraints_Dialog_Id, Modify_Line_Button);
  });
  // When a line is modified its parameter is fixed, so the list must be disabled. Cancel leaves
  // the relation as it was.
  kt::Script_Step([&] {
    list_on_modify = kt::Field_Enabled(Factor_Dialog_Id, Factor_List);
    kt::Press_Button(Factor_Dialog_Id, kit::Id_Cancel);
  });
  kt::Script_Step([&] {
    Picture(Constraints_Dialog_Id, "morvo_dialog_129_relation");
    kt::Press_Button(Constraints_Dialog_Id, kit::Id_OK);
  });
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Save); });
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Exit); });
  ASSERT_EQ(Run({root_ + "/pnma_x.pcr"}), 0);
  EXPECT_EQ(factor_shown.substr(factor_shown.find_first_not_of(' ')), "1.0000");
  EXPECT_FALSE(list_on_modify);
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  // The editor state is cleared and the file loaded again, so the codes checked below come from
  // the saved text.
  Editor = Editor_State{};
  Editor.Code_File = root_ + "/pnma_x";
  ASSERT_TRUE(Load_Control_File());
  const float* a = Parameter_Code(first);
  const float* b = Parameter_Code(second);
  ASSERT_TRUE(a != nullptr && b != nullptr);
  const int n = Parameter_Number_Of(first);
  EXPECT_GT(n, 0);
  EXPECT_EQ(Parameter_Number_Of(second), n);
  // A code is ten times the parameter number plus the factor, and a negative factor negates the
  // whole: with n = 4, factor 0.5 gives 40.5 and factor -1 gives -41.
  EXPECT_FLOAT_EQ(*a, 10.0f * n + 0.5f);
  EXPECT_FLOAT_EQ(*b, -(10.0f * n + 1.0f));
}

}  // namespace
}  // namespace tarnvale::editor::window

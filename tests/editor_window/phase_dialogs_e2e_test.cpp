// End to end: the editor, driven by scripted events, passes the phase through its Symmetry
// dialog, adds a distance restraint and ties two atom values in one constraint relation, saves
// and exits; the refinement program run as a process on the saved file refines the two values
// as one parameter (their shifts equal) and lists the restraint.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../common/temp_path.h"
#include "code_cells.h"
#include "code_groups.h"
#include "dialogs.h"
#include "editor_state.h"
#include "file_commands.h"
#include "grids.h"
#include "kit_types.h"
#include "menus.h"
#include "pcr/pcr_model.h"
#include "pcr/pcr_phase_model.h"
#include "restraints_dialog.h"
#include "system/units.h"
#include "testing.h"
#include "window/constraints_dialog_window.h"
#include "window/morvo_main.h"
#include "window/morvo_resources.h"
#include "window/phase_symmetry_window.h"
#include "window/phases_dialog_window.h"
#include "window/restraints_dialog_window.h"

namespace tarnvale::editor::window {
namespace {

namespace fs = std::filesystem;
namespace kt = kit::testing;

// Each test works in its own scratch directory, which is both the current directory and, through
// its home folder, HOME, so that neither the user's settings nor the shipped examples are touched.
// Load, Entry_Of and Run share the global editor and model state, so a Load replaces what an
// earlier step left there.
class Morvo_Phase_Dialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    // Kept before the directory changes, because TearDown has to leave root_ before it can delete
    // it.
    previous_ = fs::current_path();
    root_ = quellix::testing_support::Unique_Temp_Path("morvo_e2e", "");
    fs::remove_all(root_);
    fs::create_directories(root_ + "/home/.tvs");
    fs::current_path(root_);
    ::setenv("HOME", (root_ + "/home").c_str(), 1);
    ::unsetenv("TARNVALE");
    const fs::path examples = fs::path(TARNVALE_TEST_DATA) / ".." / ".." / "docs" / "examples";
    // Both files take the code name run, which later names the saved run.pcr and the listing
    // run.out.
    fs::copy_file(examples / "pnma_x.pcr", root_ + "/run.pcr");
    fs::copy_file(examples / "pnma_x.dat", root_ + "/run.dat");
  }
  void TearDown() override {
    // Also ends the script when a failed ASSERT has left the test early. Units are closed and the
    // old directory restored before the tree is deleted.
    kt::Script_End();
    quellix::system::Close_All_Units();
    fs::current_path(previous_);
    fs::remove_all(root_);
  }
  static std::string Read(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The words are taken by value because Editor_Main wants writable char pointers. The pointers
  // are collected only after the insert, which could move the strings. The closing null is not
  // counted: one argument gives a count of 2.
  int Run(std::vector<std::string> words) {
    words.insert(words.begin(), "morvo");
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    return Editor_Main(static_cast<int>(words.size()), argv.data());
  }
  void Load(const std::string& code) {
    Editor = Editor_State{};
    Editor.Code_File = code;
    ASSERT_TRUE(Load_Control_File()) << code;
  }
  // The entry of an atom value in the atomic page's list, and the value's B.
  static int Entry_Of(const std::string& name, std::string& full) {
    // The codes are counted before the list is asked for. The search starts at entry 1, so 0 is
    // free to mean not found.
    Count_Codes_In_Group("xl");
    const std::vector<std::string> list = Group_Parameter_List("xl");
    for (std::size_t e = 1; e < list.size(); ++e)
      if (list[e].rfind(name, 0) == 0) {
        // Cuts the trailing blanks: in "Biso_O1  " the last non-blank is at 6, so 7 characters are
        // kept.
        full = list[e].substr(0, list[e].find_last_not_of(' ') + 1);
        return static_cast<int>(e);
      }
    return 0;
  }
  std::string root_;
  fs::path previous_;
};

TEST_F(Morvo_Phase_Dialogs, Restraint_And_Relation_Reach_The_Refinement) {
  Load(root_ + "/run");
  std::string name1, name2;
  const int o1 = Entry_Of("Biso_O1", name1), o2 = Entry_Of("Biso_O2", name2);
  ASSERT_TRUE(o1 > 0 && o2 > 0);
  // Places in PCR_Atoms, apart from the list entries o1 and o2 that the factor dialog takes.
  const int a1 = Atom_Offset(1) + 3, a2 = Atom_Offset(1) + 4;
  ASSERT_EQ(PCR_Atoms[static_cast<std::size_t>(a1)].Atom, "O1");
  Free_Group_Parameter_Lists();

  // The steps are only queued here and run inside Run below. A press that opens a dialog ends its
  // step, and the next step works in that dialog.
  kt::Script_Begin();
  // The phase passes through its Symmetry dialog.
  kt::Script_Step([] { kt::Press_Button(Main_Dialog, Button_Phases); });
  kt::Script_Step([] { kt::Press_Button(Phases_Dialog, 1232); });
  kt::Script_Step([] { kt::Press_Button(Symmetry_Dialog_Id, kit::Id_OK); });
  kt::Script_Step([] { kt::Press_Button(Phases_Dialog, kit::Id_OK); });
  // A distance restraint Ti - O1.
  kt::Script_Step([] { kt::Press_Button(Main_Dialog, Button_Restraints); });
  kt::Script_Step([] {
    kt::Choose_Tab(Restraints_Dialog_Id, Restraints_Tabs, Distance_Page);
    kt::Type_Into_Field(Distance_Page, Distance_Count, "1");
  });
  kt::Script_Step([] {
    kt::Edit_Grid_Cell(Distance_Page, Distance_Grid, 1, 1, "Ti");
    kt::Edit_Grid_Cell(Distance_Page, Distance_Grid, 2, 1, "O1");
    // The kit's grid call names no dialog, so the page must be selected first.
    kit::WDialogSelect(Distance_Page);
    kit::WGridPutCellOption(Distance_Grid, 3, 1, Rotation_Entry(1));
    kt::Edit_Grid_Cell(Distance_Page, Distance_Grid, 5, 1, "0 0 0");
    kt::Edit_Grid_Cell(Distance_Page, Distance_Grid, 6, 1, "1.95");
    kt::Edit_Grid_Cell(Distance_Page, Distance_Grid, 7, 1, "0.02");
    kt::Press_Button(Restraints_Dialog_Id, kit::Id_OK);
  });
  // B of O1 and B of O2 in one relation.
  kt::Script_Step([] { kt::Press_Button(Main_Dialog, Button_Constraints); });
  kt::Script_Step([] {
    kt::Choose_Tab(Constraints_Dialog_Id, Constraints_Tabs, Constraint_Page_Dialogs[1]);
    kt::Press_Button(Constraints_Dialog_Id, New_Relation_Button);
  });
  kt::Script_Step([o1] { kt::Choose_Option(Factor_Dialog_Id, Factor_List, o1); });
  kt::Script_Step([] { kt::Press_Button(Factor_Dialog_Id, kit::Id_OK); });
  kt::Script_Step([] {
    // The first relation's node is chosen so that the second value joins it.
    kt::Choose_Tree_Node(Constraint_Page_Dialogs[1], Constraint_Trees[1], 1);
    kt::Press_Button(Constraints_Dialog_Id, Add_Member_Button);
  });
  kt::Script_Step([o2] { kt::Choose_Option(Factor_Dialog_Id, Factor_List, o2); });
  kt::Script_Step([] { kt::Press_Button(Factor_Dialog_Id, kit::Id_OK); });
  kt::Script_Step([] { kt::Press_Button(Constraints_Dialog_Id, kit::Id_OK); });
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Save); });
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Exit); });
  ASSERT_EQ(Run({root_ + "/run.pcr"}), 0);
  kt::Script_End();

  // Reading the file again makes the checks below rest on what was saved, not on what the session
  // left in memory.
  Load(root_ + "/run");
  ASSERT_EQ(PCR_Phases[1].Dis, 1);
  const PCR_Atom_Type& b1 = PCR_Atoms[static_cast<std::size_t>(a1)];
  const PCR_Atom_Type& b2 = PCR_Atoms[static_cast<std::size_t>(a2)];
  const int n = Parameter_Number_Of(name1);
  ASSERT_GT(n, 0);
  EXPECT_EQ(Parameter_Number_Of(name2), n);
  // Copied as numbers, since the Load after the refinement refills PCR_Atoms.
  const float before1 = b1.Atom_Par[4], before2 = b2.Atom_Par[4];

  ASSERT_TRUE(Spawn_Program({TARNCON_EXE, "run"}, root_, true));
  const std::string listing = Read(root_ + "/run.out");
  EXPECT_NE(listing.find(" => Distance  restraints:"), std::string::npos);
  EXPECT_NE(listing.find("(Ti     - O1    ):"), std::string::npos);
  Load(root_ + "/run");
  const float shift1 = PCR_Atoms[static_cast<std::size_t>(a1)].Atom_Par[4] - before1;
  const float shift2 = PCR_Atoms[static_cast<std::size_t>(a2)].Atom_Par[4] - before2;
  // Two values that never moved would also have equal shifts, so the first must move. Only shifts
  // are compared: 0.50 to 0.62 and 0.80 to 0.92 both give 0.12.
  EXPECT_GT(std::fabs(shift1), 1e-5f);
  EXPECT_NEAR(shift1, shift2, 1e-4f);
  EXPECT_EQ(Parameter_Number_Of(name1), Parameter_Number_Of(name2));
}

}  // namespace
}  // namespace tarnvale::editor::window

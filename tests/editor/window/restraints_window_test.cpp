// The Restraints dialog of the main window's "Box/Restraints" button driven by scripted kit
// events: an OK without an edit keeps the file; a distance restraint typed into a phase's grid,
// a range limit chosen from the variable list, OK, save, and the model read back; a bad cell
// keeps the dialog open with its message. The dialog is saved as a picture.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../../common/temp_path.h"
#include "morvo_fixture.h"
#include "dialogs.h"
#include "editor_state.h"
#include "file_commands.h"
#include "grids.h"
#include "kit_types.h"
#include "menus.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "restraints_dialog.h"
#include "base/run_arrays.h"
#include "system/units.h"
#include "testing.h"
#include "window/morvo_main.h"
#include "window/morvo_resources.h"
#include "window/restraints_dialog_window.h"

namespace tarnvale::editor::window {
namespace {

namespace fs = std::filesystem;
namespace kt = kit::testing;

// Queues script steps and then runs the editor, so the step bodies execute inside Run and the
// expectations come after it has returned. Locals captured by reference carry what the steps saw
// out to those expectations. The tests work on copies in root_, and the two that type a restraint
// load the saved file again with Read_Back, so they check what was written and not what the dialog
// left in memory.
class Morvo_Restraints : public testing_support::Morvo_Directory {
 protected:
  Morvo_Restraints() : Morvo_Directory("morvo_restraints") {}
};

TEST_F(Morvo_Restraints, OK_Without_Edit_Keeps_The_File) {
  Copy("sa_p21.pcr");
  // This first run only loads and saves, which puts the file into the editor's own layout. Without
  // it the comparison at the end would also catch layout changes that have nothing to do with the
  // dialog.
  kt::Script_Begin();
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Save); });
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Exit); });
  ASSERT_EQ(Run({root_ + "/sa_p21.pcr"}), 0);
  kt::Script_End();
  const std::string before = Read(root_ + "/sa_p21.pcr");
  std::string low, label;
  int rows = 0, variable = 0;
  kt::Script_Begin();
  kt::Script_Step([] { kt::Press_Button(Main_Dialog, Button_Restraints); });
  kt::Script_Step([&] {
    // The kit calls below take a grid id but no dialog id, so the page that holds the grid must be
    // selected first.
    kit::WDialogSelect(Limits_Page);
    rows = kit::Grid_Rows(Limits_Grid);
    // Grid arguments go column, then row: this is column 2, the lower limit, of the first limit.
    kit::WGridGetCellString(Limits_Grid, 2, 1, low);
    kit::WGridGetCellOption(Limits_Grid, 1, 1, variable);
    Picture(Restraints_Dialog_Id, "morvo_dialog_139");
    kt::Press_Button(Restraints_Dialog_Id, kit::Id_OK);
  });
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Save); });
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Exit); });
  ASSERT_EQ(Run({root_ + "/sa_p21.pcr"}), 0);
  EXPECT_GE(rows, 3);
  EXPECT_EQ(low, "0.00000");
  // Entry 2 of the list is the first coded value, so anything from 2 up means that the row found
  // its parameter.
  EXPECT_GE(variable, 2);
  EXPECT_EQ(Read(root_ + "/sa_p21.pcr"), before);
}

TEST_F(Morvo_Restraints, Distance_Restraint_And_Limit_Typed_Then_Saved) {
  Copy("pnma_x.pcr");
  Copy("pnma_x.dat");
  // Both flags start at the opposite of what is expected, so a step that never ran fails the test.
  bool grid_before = true, grid_after = false;
  std::vector<std::string> infos;
  kt::Script_Begin();
  kt::Script_Step([&] {
    // The hook keeps a reference to infos, which therefore has to live until Run returns.
    Hooks.Show_Info = [&infos](const std::string& t) { infos.push_back(t); };
    kt::Press_Button(Main_Dialog, Button_Restraints);
  });
  kt::Script_Step([&] {
    grid_before = kt::Field_Enabled(Distance_Page, Distance_Grid);
    kt::Choose_Tab(Restraints_Dialog_Id, Restraints_Tabs, Distance_Page);
  });
  // The count has a step to itself, and the grid is read again in the next one, after the new
  // count has been taken in.
  kt::Script_Step([] { kt::Type_Into_Field(Distance_Page, Distance_Count, "1"); });
  kt::Script_Step([&] {
    grid_after = kt::Field_Enabled(Distance_Page, Distance_Grid);
    kt::Edit_Grid_Cell(Distance_Page, Distance_Grid, 1, 1, "Ti");
    kt::Edit_Grid_Cell(Distance_Page, Distance_Grid, 2, 1, "O1");
    kt::Edit_Grid_Cell(Distance_Page, Distance_Grid, 6, 1, "1.95");
    kt::Edit_Grid_Cell(Distance_Page, Distance_Grid, 7, 1, "0.01");
    // No rotation part chosen yet: refused, the dialog stays.
    kt::Press_Button(Restraints_Dialog_Id, kit::Id_OK);
  });
  // The same dialog is still open with the values typed before the refusal, so only columns 3 to 5
  // of the row are completed here.
  kt::Script_Step([] {
    kit::WDialogSelect(Distance_Page);
    kit::WGridPutCellOption(Distance_Grid, 3, 1, Rotation_Entry(27));
    // The ticked box turns the sign of the stored operator: rotation 27 is read back as -27.
    kt::Click_Grid_Check_Box(Distance_Page, Distance_Grid, 4, 1);
    kt::Edit_Grid_Cell(Distance_Page, Distance_Grid, 5, 1, "0 0 1");
    kt::Choose_Tab(Restraints_Dialog_Id, Restraints_Tabs, Limits_Page);
  });
  kt::Script_Step([] { kt::Type_Into_Field(Limits_Page, Limits_Count, "1"); });
  kt::Script_Step([&] {
    kit::WDialogSelect(Limits_Page);
    kit::WGridPutCellOption(Limits_Grid, 1, 1, 2);  // the first coded value
    kt::Edit_Grid_Cell(Limits_Page, Limits_Grid, 2, 1, "-1");
    kt::Edit_Grid_Cell(Limits_Page, Limits_Grid, 3, 1, "1");
    kt::Edit_Grid_Cell(Limits_Page, Limits_Grid, 4, 1, "0.1");
    Picture(Restraints_Dialog_Id, "morvo_dialog_139_limits");
    kt::Press_Button(Restraints_Dialog_Id, kit::Id_OK);
  });
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Save); });
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Exit); });
  ASSERT_EQ(Run({root_ + "/pnma_x.pcr"}), 0);
  EXPECT_FALSE(grid_before);
  EXPECT_TRUE(grid_after);
  // Stops here when no message came, since front() on an empty vector is undefined.
  ASSERT_FALSE(infos.empty());
  EXPECT_EQ(infos.front(), "Option no valid");
  Read_Back(root_ + "/pnma_x");
  // The model's arrays count from 1, so this is the first phase.
  const PCR_Phase_Type& ph = PCR_Phases[1];
  ASSERT_EQ(ph.Dis, 1);
  EXPECT_EQ(ph.Dist_Label(1, 1), "Ti");
  EXPECT_EQ(ph.Dist_Label(2, 1), "O1");
  EXPECT_EQ(ph.Dist_Symop[1], -27);
  EXPECT_EQ(ph.Dist_Trans[1], (Vec3f{0, 0, 1}));
  EXPECT_FLOAT_EQ(ph.Dist_Value[1], 1.95f);
  ASSERT_EQ(PCR.Nre, 1);
  // Limits are stored under the number of the parameter and not under the grid row, so ILI gives
  // the index for VLIM1 and VLIM2.
  const int n = Refined_Params.ILI[1];
  EXPECT_GE(n, 1);
  EXPECT_FLOAT_EQ(Refined_Params.VLIM1[n], -1.0f);
  EXPECT_FLOAT_EQ(Refined_Params.VLIM2[n], 1.0f);
}

TEST_F(Morvo_Restraints, Linear_Restraint_Typed_Then_Saved) {
  Copy("sa_p21.pcr");
  int background = 0;
  kt::Script_Begin();
  kt::Script_Step([] { kt::Press_Button(Main_Dialog, Button_Restraints); });
  kt::Script_Step([&] {
    background = kt::Field_Background(Linear_Page, Linear_Count);
    kt::Choose_Tab(Restraints_Dialog_Id, Restraints_Tabs, Linear_Page);
    kt::Type_Into_Field(Linear_Page, Linear_Count, "1");
  });
  kt::Script_Step([] {
    // Column 1 is the name and column 2 the number of terms, which is entered before the step that
    // fills the terms.
    kt::Edit_Grid_Cell(Linear_Page, Linear_Grid, 1, 1, "pbsum");
    kt::Edit_Grid_Cell(Linear_Page, Linear_Grid, 2, 1, "2");
  });
  kt::Script_Step([&] {
    kt::Edit_Grid_Cell(Linear_Page, Linear_Grid, 3, 1, "0.5");
    kt::Edit_Grid_Cell(Linear_Page, Linear_Grid, 4, 1, "0.01");
    // From column 5 on the terms lie in pairs of coefficient and parameter: 5 and 6 for the first,
    // 7 and 8 for the second.
    kt::Edit_Grid_Cell(Linear_Page, Linear_Grid, 5, 1, "1");
    kt::Edit_Grid_Cell(Linear_Page, Linear_Grid, 7, 1, "-1");
    kit::WDialogSelect(Linear_Page);
    kit::WGridPutCellOption(Linear_Grid, 6, 1, 2);
    kit::WGridPutCellOption(Linear_Grid, 8, 1, 3);
    Picture(Restraints_Dialog_Id, "morvo_dialog_139_linear");
    kt::Press_Button(Restraints_Dialog_Id, kit::Id_OK);
  });
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Save); });
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Exit); });
  ASSERT_EQ(Run({root_ + "/sa_p21.pcr"}), 0);
  // Full red and full green give 255 + 256 * 255 = 65535.
  EXPECT_EQ(background, 65535);  // yellow, R + 256 G
  Read_Back(root_ + "/sa_p21");
  ASSERT_EQ(PCR.NLI, 1);
  EXPECT_EQ(PCR_Settings.LR_Name[1], "pbsum");
  EXPECT_EQ(PCR_Settings.LR_Ncoef[1], 2);
  EXPECT_FLOAT_EQ(PCR_Settings.LR_Value[1], 0.5f);
  EXPECT_FLOAT_EQ(PCR_Settings.LR_Coef(2, 1), -1.0f);
  EXPECT_GT(PCR_Settings.LR_Par(1, 1), 0);
  // Entries 2 and 3 of the list were chosen, so the two terms must refer to different parameters;
  // their exact numbers are left open.
  EXPECT_NE(PCR_Settings.LR_Par(1, 1), PCR_Settings.LR_Par(2, 1));
}

}  // namespace
}  // namespace tarnvale::editor::window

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
#include "dialogs.h"
#include "editor_state.h"
#include "file_commands.h"
#include "grids.h"
#include "kit_types.h"
#include "menus.h"
#include "pcr/pcr_model.h"
#include "pcr/pcr_phase_model.h"
#include "restraints_dialog.h"
#include "shell/run_arrays.h"
#include "system/units.h"
#include "testing.h"
#include "window/morvo_main.h"
#include "window/morvo_resources.h"
#include "window/restraints_dialog_window.h"

namespace tarnvale::editor::window {
namespace {

namespace fs = std::filesystem;
namespace kt = kit::testing;

class Morvo_Restraints : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    pictures_ = (previous_ / "morvo_pictures").string();
    fs::create_directories(pictures_);
    root_ = quellix::testing_support::Unique_Temp_Path("morvo_restraints", "");
    fs::remove_all(root_);
    fs::create_directories(root_ + "/home/.tvs");
    fs::current_path(root_);
    ::setenv("HOME", (root_ + "/home").c_str(), 1);
    ::unsetenv("TARNVALE");
  }
  void TearDown() override {
    kt::Script_End();
    quellix::system::Close_All_Units();
    fs::current_path(previous_);
    fs::remove_all(root_);
  }
  static fs::path Examples() { return fs::path(TARNVALE_TEST_DATA) / ".." / ".." / "docs" / "examples"; }
  static std::string Read(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  void Copy(const std::string& name) { fs::copy_file(Examples() / name, root_ + "/" + name); }
  int Run(std::vector<std::string> words) {
    words.insert(words.begin(), "morvo");
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    return Editor_Main(static_cast<int>(words.size()), argv.data());
  }
  void Picture(int dialog, const std::string& name) {
    const std::string file = pictures_ + "/" + name + ".png";
    EXPECT_TRUE(kt::Save_Screen_Picture(dialog, file, true)) << name;
    EXPECT_GT(fs::exists(file) ? fs::file_size(file) : 0, 100u) << name;
  }
  static void Read_Back(const std::string& code) {
    Editor = Editor_State{};
    Editor.Code_File = code;
    ASSERT_TRUE(Load_Control_File()) << code;
  }
  fs::path previous_;
  std::string pictures_, root_;
};

TEST_F(Morvo_Restraints, OK_Without_Edit_Keeps_The_File) {
  Copy("sa_p21.pcr");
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
    kit::WDialogSelect(Limits_Page);
    rows = kit::Grid_Rows(Limits_Grid);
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
  EXPECT_GE(variable, 2);
  EXPECT_EQ(Read(root_ + "/sa_p21.pcr"), before);
}

TEST_F(Morvo_Restraints, Distance_Restraint_And_Limit_Typed_Then_Saved) {
  Copy("pnma_x.pcr");
  Copy("pnma_x.dat");
  bool grid_before = true, grid_after = false;
  std::vector<std::string> infos;
  kt::Script_Begin();
  kt::Script_Step([&] {
    Hooks.Show_Info = [&infos](const std::string& t) { infos.push_back(t); };
    kt::Press_Button(Main_Dialog, Button_Restraints);
  });
  kt::Script_Step([&] {
    grid_before = kt::Field_Enabled(Distance_Page, Distance_Grid);
    kt::Choose_Tab(Restraints_Dialog_Id, Restraints_Tabs, Distance_Page);
  });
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
  kt::Script_Step([] {
    kit::WDialogSelect(Distance_Page);
    kit::WGridPutCellOption(Distance_Grid, 3, 1, Rotation_Entry(27));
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
  ASSERT_FALSE(infos.empty());
  EXPECT_EQ(infos.front(), "Option no valid");
  Read_Back(root_ + "/pnma_x");
  const PCR_Phase_Type& ph = PCR_Phases[1];
  ASSERT_EQ(ph.Dis, 1);
  EXPECT_EQ(ph.Dist_Label(1, 1), "Ti");
  EXPECT_EQ(ph.Dist_Label(2, 1), "O1");
  EXPECT_EQ(ph.Dist_Symop[1], -27);
  EXPECT_EQ(ph.Dist_Trans[1], (Vec3f{0, 0, 1}));
  EXPECT_FLOAT_EQ(ph.Dist_Value[1], 1.95f);
  ASSERT_EQ(PCR.Nre, 1);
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
    kt::Edit_Grid_Cell(Linear_Page, Linear_Grid, 1, 1, "pbsum");
    kt::Edit_Grid_Cell(Linear_Page, Linear_Grid, 2, 1, "2");
  });
  kt::Script_Step([&] {
    kt::Edit_Grid_Cell(Linear_Page, Linear_Grid, 3, 1, "0.5");
    kt::Edit_Grid_Cell(Linear_Page, Linear_Grid, 4, 1, "0.01");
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
  EXPECT_EQ(background, 65535);  // yellow, R + 256 G
  Read_Back(root_ + "/sa_p21");
  ASSERT_EQ(PCR.NLI, 1);
  EXPECT_EQ(PCR_Settings.LR_Name[1], "pbsum");
  EXPECT_EQ(PCR_Settings.LR_Ncoef[1], 2);
  EXPECT_FLOAT_EQ(PCR_Settings.LR_Value[1], 0.5f);
  EXPECT_FLOAT_EQ(PCR_Settings.LR_Coef(2, 1), -1.0f);
  EXPECT_GT(PCR_Settings.LR_Par(1, 1), 0);
  EXPECT_NE(PCR_Settings.LR_Par(1, 1), PCR_Settings.LR_Par(2, 1));
}

}  // namespace
}  // namespace tarnvale::editor::window

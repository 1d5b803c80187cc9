// The editor's General Information, Simulated Annealing Options and resolution-file template
// dialogs driven by scripted kit events (the simple calculation template is driven by the
// session test, run as its own process); every dialog and the main window are saved as pictures
// (in morvo_pictures/ of the test's start directory).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../../common/temp_path.h"
#include "morvo_fixture.h"
#include "data/resolution_file.h"
#include "dialogs.h"
#include "editor_state.h"
#include "file_commands.h"
#include "grids.h"
#include "kit_types.h"
#include "menus.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "resolution_template.h"
#include "system/units.h"
#include "testing.h"
#include "window/background_dialogs_window.h"
#include "window/general_dialogs_window.h"
#include "window/geometry_page_window.h"
#include "window/irf_template_window.h"
#include "window/morvo_main.h"
#include "window/morvo_resources.h"
#include "window/output_dialog_window.h"
#include "window/patterns_dialog_window.h"
#include "window/profile_data_window.h"
#include "window/scattering_sets_window.h"

namespace tarnvale::editor::window {
namespace {

namespace fs = std::filesystem;
namespace kt = kit::testing;

// Drives the editor's dialogs from scripts: a test copies an example into root_ or starts without
// one, queues steps, and lets Run play them until Menu_Exit ends the session. Steps pass what they
// saw to captured locals, and the saved files are then read back into the global model or checked
// as text. An action and the reading of its effect mostly sit in separate steps, so that the
// editor handles the event in between. Kit getters without a dialog argument act on the dialog
// last given to WDialogSelect, so that call comes before them.
class Morvo_Dialogs : public testing_support::Morvo_Directory {
 protected:
  Morvo_Dialogs() : Morvo_Directory("morvo_dialogs") {}
};

TEST_F(Morvo_Dialogs, General_And_Annealing_Options) {
  fs::copy_file(Examples() / "sa_mag.pcr", root_ + "/sa.pcr");
  // Each flag starts as the opposite of its expected value, so a step that is skipped shows up as
  // a failure.
  bool sa_enabled_at_start = false, sa_after_1001 = true, sa_after_1003 = false;
  std::string label_first, label_changed;
  int rows = -1;
  bool grid_enabled = false;
  kt::Script_Begin();
  kt::Script_Step([&] {
    Picture(0, "morvo_main_window", false);
    kt::Press_Button(Main_Dialog, Button_General);
  });
  // Button 1001 must disable the annealing button and 1003 enable it again. The script needs that
  // second press, since it opens the annealing dialog through this button.
  kt::Script_Step([&] {
    sa_enabled_at_start = kt::Field_Enabled(General_Dialog, Annealing_Button);
    kt::Press_Button(General_Dialog, 1001);
  });
  kt::Script_Step([&] {
    sa_after_1001 = kt::Field_Enabled(General_Dialog, Annealing_Button);
    kt::Press_Button(General_Dialog, 1003);
  });
  kt::Script_Step([&] {
    sa_after_1003 = kt::Field_Enabled(General_Dialog, Annealing_Button);
    kt::Type_Into_Field(General_Dialog, 1023, "Edited title");
    kt::Click_Check_Box(General_Dialog, 1038);
    Picture(General_Dialog, "morvo_dialog_103");
    kt::Press_Button(General_Dialog, Annealing_Button);
  });
  // The text of field 1009 depends on the algorithm chosen in list 1220, so it is read once before
  // the choice and once in the step after it.
  kt::Script_Step([&] {
    kit::WDialogSelect(Annealing_Dialog);
    kit::WDialogGetString(1009, label_first);
    kt::Choose_Option(Annealing_Dialog, 1220, 1);
  });
  kt::Script_Step([&] {
    kit::WDialogSelect(Annealing_Dialog);
    kit::WDialogGetString(1009, label_changed);
    kt::Type_Into_Field(Annealing_Dialog, 1230, "3");
    // Entering another field makes the editor take the typed count; the grid has its 3 rows only
    // by the next step.
    kt::Enter_Field(Annealing_Dialog, 1224);
  });
  kt::Script_Step([&] {
    kit::WDialogSelect(Annealing_Dialog);
    rows = kit::Grid_Rows(1231);
    grid_enabled = kt::Field_Enabled(Annealing_Dialog, 1231);
    kt::Click_Grid_Check_Box(Annealing_Dialog, 1231, 1, 2);
    kt::Type_Into_Field(Annealing_Dialog, 1285, "0.85");
    kt::Click_Check_Box(Annealing_Dialog, 1228);
  });
  // The tick enables the cycle field.
  kt::Script_Step([&] {
    kt::Type_Into_Field(Annealing_Dialog, 1229, "7");
    Picture(Annealing_Dialog, "morvo_dialog_146");
    kt::Press_Button(Annealing_Dialog, kit::Id_OK);
  });
  // The annealing dialog was opened from the general one, so both need their own OK before the
  // main window's menu is used.
  kt::Script_Step([] { kt::Press_Button(General_Dialog, kit::Id_OK); });
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Save); });
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Exit); });
  ASSERT_EQ(Run({root_ + "/sa.pcr"}), 0);
  EXPECT_TRUE(sa_enabled_at_start);  // Cry 3
  EXPECT_FALSE(sa_after_1001);
  EXPECT_TRUE(sa_after_1003);
  EXPECT_EQ(label_first, "Lowest admissible average step for convergence:");
  EXPECT_EQ(label_changed, "Percentage of accepted configurations for convergence:");
  EXPECT_EQ(rows, 3);
  EXPECT_TRUE(grid_enabled);
  Read_Back(root_ + "/sa");
  // The control file's title line begins with COMM, which the dialog's field was not given but the
  // title read back carries.
  EXPECT_EQ(PCR.Title, "COMM Edited title");
  EXPECT_EQ(PCR.Cry, 3);
  EXPECT_TRUE(PCR.Opt);
  // Option 1 of list 1220, chosen above, is stored as NAlgor 2.
  EXPECT_EQ(PCR_Settings.NAlgor, 2);
  EXPECT_FLOAT_EQ(PCR_Settings.Anneal, 0.85f);
  EXPECT_FLOAT_EQ(PCR_Settings.Accept, 0.0001f);  // shown rounded, kept
  EXPECT_EQ(PCR_Settings.ISwap, 7);
  EXPECT_EQ(PCR_Settings.Var_Real_Imag, 3);
  EXPECT_EQ(PCR_Settings.Seed_Random[1], 36222);
}

TEST_F(Morvo_Dialogs, Resolution_File_Template) {
  // A constant-wavelength file to load, and a time-of-flight file made in the dialog.
  IRF_Template_Type cw;
  cw.Title = "Diffractometer";
  cw.Kind = 2;
  cw.Geom = true;
  cw.Geometry = 6;
  cw.Geometry_Value = 0.25;
  cw.Wave = true;
  cw.Wavelengths = {1.5406, 1.5444, 0.5};
  std::string message;
  // The file is written by the template's own writer, so the dialog's load button has a known
  // input. The name is given without its extension, here and in the dialog.
  ASSERT_TRUE(Write_IRF_Template(root_ + "/cw", cw, message)) << message;
  std::string loaded_title, geometry_value, lambda;
  int loaded_kind = 0, page = 0;
  bool geometry_enabled = false, prof_grid_enabled = true;
  kt::Script_Begin();
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Irf_Template); });
  kt::Script_Step([this] {
    kt::Type_Into_Field(IRF_Dialog, 1460, root_ + "/cw");
    kt::Press_Button(IRF_Dialog, 1459);
  });
  // The title, kind and tab belong to the outer dialog and are read first; after IRF_CW_Page is
  // selected the getters refer to the page's fields.
  kt::Script_Step([&] {
    kit::WDialogSelect(IRF_Dialog);
    kit::WDialogGetString(1463, loaded_title);
    kit::WDialogGetInteger(1488, loaded_kind);
    kit::WDialogGetTab(1131, page);
    kit::WDialogSelect(IRF_CW_Page);
    kit::WDialogGetString(1500, geometry_value);
    kit::WGridGetCellString(1469, 1, 1, lambda);
    geometry_enabled = kt::Field_Enabled(IRF_CW_Page, 1500);
    kt::Click_Check_Box(IRF_CW_Page, 1467);
    // Option 10 is the profile function that needs no numerical profile grid. Grid 1461 is looked
    // at in the next step, once the choice has been handled.
    kt::Choose_Option(IRF_CW_Page, 1470, 10);
  });
  kt::Script_Step([&] {
    prof_grid_enabled = kt::Field_Enabled(IRF_CW_Page, 1461);
    Picture(IRF_Dialog, "morvo_dialog_305");
    // A time-of-flight file of kind 5 with its D2TOF pair.
    kt::Type_Into_Field(IRF_Dialog, 1460, root_ + "/tof");
    kt::Type_Into_Field(IRF_Dialog, 1463, "Bank 2");
    kt::Type_Into_Field(IRF_Dialog, 1488, "5");
    // Leaving the kind field makes the dialog take kind 5, so the time-of-flight page is in use
    // when the next step ticks its boxes.
    kt::Enter_Field(IRF_Dialog, 1463);
  });
  kt::Script_Step([] {
    kt::Click_Check_Box(IRF_TOF_Page, 1472);
    kt::Click_Check_Box(IRF_TOF_Page, 1475);
  });
  // The ticks enable their value controls.
  kt::Script_Step([] {
    // Grid cells are addressed by column, then row: columns 1 and 2 of row 1 become Dtt[0] and
    // Dtt[1].
    kt::Edit_Grid_Cell(IRF_TOF_Page, 1480, 1, 1, "7450.5");
    kt::Edit_Grid_Cell(IRF_TOF_Page, 1480, 2, 1, "-2.5");
    kt::Type_Into_Field(IRF_TOF_Page, 1481, "145.0");
    kt::Press_Button(IRF_Dialog, 1458);
  });
  kt::Script_Step([] { kt::Press_Button(IRF_Dialog, 1486); });
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Exit); });
  ASSERT_EQ(Run({}), 0);
  // The loaded title carries the kind as well: "Diffractometer" written with kind 2 comes back
  // with "ireso    2" behind it.
  EXPECT_EQ(loaded_title, "Diffractometer ireso    2");
  EXPECT_EQ(loaded_kind, 2);
  EXPECT_EQ(page, IRF_CW_Page);
  EXPECT_EQ(geometry_value, "0.2500");
  // Only the first six characters are compared, which leaves the number of further decimals shown
  // by the grid open.
  EXPECT_EQ(lambda.substr(0, 6), "1.5406");
  EXPECT_TRUE(geometry_enabled);
  EXPECT_FALSE(prof_grid_enabled);  // Thompson-Cox-Hastings
  // The file written reads back through the template's reader and the refinement's.
  IRF_Template_Type tof;
  // The reader takes the kind as an argument, so it is first fetched from the file itself.
  ASSERT_TRUE(Read_IRF_Template(root_ + "/tof", Get_IRESO_From_File(root_ + "/tof.irf"), tof, message)) << message;
  EXPECT_EQ(tof.Kind, 5);
  EXPECT_TRUE(tof.D2tof);
  EXPECT_DOUBLE_EQ(tof.Dtt[0], 7450.5);
  EXPECT_DOUBLE_EQ(tof.Dtt[1], -2.5);
  EXPECT_DOUBLE_EQ(tof.Twoth_Value, 145.0);
  // The patterns are globals that the session and earlier tests may have filled; they are reset so
  // that the refinement's reader sees only the settings given here.
  for (auto& p : PCR_Patterns) p = PCR_Pattern_Type{};
  PCR.NPATT = 1;
  // Res is the kind the file was made with, 5, and has to agree with it for the reader to take the
  // right layout.
  PCR_Patterns[1].Res = 5;
  PCR_Patterns[1].Uni = 1;
  PCR_Patterns[1].Job = -1;
  Resolution_File(1) = root_ + "/tof.irf";
  Resolution_Reader.Keep_Open = false;
  // The error flag is global too, and is cleared so that a message from before cannot be mistaken
  // for one from this read.
  Run_Error = false;
  EXPECT_EQ(Read_Resolution_File(1), Step_Status::Done) << Run_Error_Message;
  // The pair typed into the dialog reaches the refinement's own record in single precision, hence
  // the float comparison.
  EXPECT_FLOAT_EQ(IRF[1].Dtt1_i, 7450.5f);
  EXPECT_FLOAT_EQ(IRF[1].Dtt2_i, -2.5f);
}

// The pattern dialogs of the background and the excluded regions, opened from the Patterns
// dialog of the main window's "Patterns" button.
TEST_F(Morvo_Dialogs, Background_And_Excluded_Regions) {
  fs::copy_file(Examples() / "pnma_n.pcr", root_ + "/bg.pcr");
  bool window_enabled = false, file_enabled = true, refused = false;
  int rows = 0;
  std::string label;
  kt::Script_Begin();
  kt::Script_Step([] { kt::Press_Button(Main_Dialog, Button_Patterns); });
  kt::Script_Step([&] {
    kit::WDialogSelect(Patterns_Dialog);
    kit::WDialogGetString(1035, label);
    Picture(Patterns_Dialog, "morvo_dialog_107");
    kt::Press_Button(Patterns_Dialog, 1133);
  });
  // Button 1073 selects the Fourier-filtered background: it enables the window field 1112 and
  // disables the file field 1178, which the next step checks.
  kt::Script_Step([] { kt::Press_Button(Background_Dialog, 1073); });
  kt::Script_Step([&] {
    window_enabled = kt::Field_Enabled(Background_Dialog, 1112);
    file_enabled = kt::Field_Enabled(Background_Dialog, 1178);
    kit::WDialogSelect(Background_Dialog);
    kit::WDialogPutReal(1112, 20.5);
    Picture(Background_Dialog, "morvo_dialog_118");
    kt::Press_Button(Background_Dialog, kit::Id_OK);
  });
  kt::Script_Step([] { kt::Press_Button(Patterns_Dialog, 1134); });
  // The count of regions sets the rows of the grid, and entering the grid makes the dialog take
  // the count before cells are edited.
  kt::Script_Step([] {
    kt::Type_Into_Field(Excluded_Dialog, 1181, "2");
    kt::Enter_Field(Excluded_Dialog, 1182);
  });
  kt::Script_Step([&] {
    kit::WDialogSelect(Excluded_Dialog);
    rows = kit::Grid_Rows(1182);
    kt::Edit_Grid_Cell(Excluded_Dialog, 1182, 1, 1, "2.5");
    kt::Edit_Grid_Cell(Excluded_Dialog, 1182, 2, 1, "7.25");
    // The second region gets its lower limit only. Its missing upper limit makes the following OK
    // refused, with the dialog left open.
    kt::Edit_Grid_Cell(Excluded_Dialog, 1182, 1, 2, "150");
    Picture(Excluded_Dialog, "morvo_dialog_119");
    kt::Press_Button(Excluded_Dialog, kit::Id_OK);
  });
  // The box has to be answered before the script can go on to the dialog beneath it. The text is
  // compared as well, so another message does not pass for this refusal.
  kt::Script_Step([&] {
    refused = kt::Box_Open() && kt::Box_Text() == "Cells are undefined. Please check it!";
    kt::Answer_Box(1);
  });
  // Column 2 of row 2 is the missing upper limit; with 160 there the second region is 150 to 160
  // and OK is accepted.
  kt::Script_Step([] { kt::Edit_Grid_Cell(Excluded_Dialog, 1182, 2, 2, "160"); });
  kt::Script_Step([] { kt::Press_Button(Excluded_Dialog, kit::Id_OK); });
  kt::Script_Step([] { kt::Press_Button(Patterns_Dialog, kit::Id_OK); });
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Save); });
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Exit); });
  ASSERT_EQ(Run({root_ + "/bg.pcr"}), 0);
  EXPECT_EQ(label, "Pattern: 1/1");
  EXPECT_TRUE(window_enabled);
  EXPECT_FALSE(file_enabled);
  EXPECT_EQ(rows, 2);
  EXPECT_TRUE(refused);
  Read_Back(root_ + "/bg");
  // The background choice is kept in the sign and value of Nba: -2 stands for the filter whose
  // window is 20.5.
  EXPECT_EQ(PCR_Patterns[1].Nba, -2);
  EXPECT_FLOAT_EQ(PCR_Patterns[1].Fourier_Filter_Window, 20.5f);
  ASSERT_EQ(PCR_Patterns[1].Nex, 2);
  EXPECT_FLOAT_EQ(PCR_Patterns[1].Excl_Low[1], 2.5f);
  EXPECT_FLOAT_EQ(PCR_Patterns[1].Excl_High[1], 7.25f);
  EXPECT_FLOAT_EQ(PCR_Patterns[1].Excl_High[2], 160.0f);
}

TEST_F(Morvo_Dialogs, Scattering_Sets) {
  fs::copy_file(Examples() / "pnma_x.pcr", root_ + "/sc.pcr");
  bool grid_before = true, grid_after = false;
  std::string refusal, title;
  kt::Script_Begin();
  // The dialog is opened by calling its function from inside a step, so the Patterns dialog takes
  // no part in this test.
  kt::Script_Step([] {
    int pattern = 1;
    Edit_Scattering_Sets(pattern);
  });
  kt::Script_Step([&] {
    title = kt::Dialog_Title(Scattering_Dialog);
    grid_before = kt::Field_Enabled(Scattering_Dialog, 1193);
    kt::Click_Check_Box(Scattering_Dialog, 1189);
  });
  // The tick alone gives no rows to fill: the count is typed and another field entered, and the
  // grid is checked in the next step.
  kt::Script_Step([] {
    kt::Type_Into_Field(Scattering_Dialog, 1186, "1");
    kt::Enter_Field(Scattering_Dialog, 1188);
  });
  kt::Script_Step([&] {
    grid_after = kt::Field_Enabled(Scattering_Dialog, 1193);
    kt::Edit_Grid_Cell(Scattering_Dialog, 1193, 1, 1, "cu");
    kt::Edit_Grid_Cell(Scattering_Dialog, 1193, 2, 1, "0.25");
    kt::Edit_Grid_Cell(Scattering_Dialog, 1193, 3, 1, "0.5");
    // Tables beside analytic sets are refused.
    kt::Click_Check_Box(Scattering_Dialog, 1192);
  });
  // One tabulated set is asked for while the analytic one stands, which sets up the refusal.
  kt::Script_Step([] {
    kt::Type_Into_Field(Scattering_Dialog, 1297, "1");
    kt::Enter_Field(Scattering_Dialog, 1188);
  });
  kt::Script_Step([] {
    kt::Edit_Grid_Cell(Scattering_Dialog, 1194, 1, 1, "o");
    kt::Edit_Grid_Cell(Scattering_Dialog, 1194, 4, 1, "0.1");
    kt::Edit_Grid_Cell(Scattering_Dialog, 1194, 5, 1, "7.5");
    kt::Press_Button(Scattering_Dialog, kit::Id_OK);
  });
  kt::Script_Step([&] {
    refusal = kt::Box_Text();
    kt::Answer_Box(1);
  });
  // Setting the table count back to 0 removes the conflict, so the second OK stores the analytic
  // set alone.
  kt::Script_Step([] {
    kt::Type_Into_Field(Scattering_Dialog, 1297, "0");
    kt::Enter_Field(Scattering_Dialog, 1188);
  });
  kt::Script_Step([this] {
    Picture(Scattering_Dialog, "morvo_dialog_122");
    kt::Press_Button(Scattering_Dialog, kit::Id_OK);
  });
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Save); });
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Exit); });
  ASSERT_EQ(Run({root_ + "/sc.pcr"}), 0);
  EXPECT_EQ(title, "User given Scattering Sets: Pattern 1 ");  // the pattern the sets are of
  EXPECT_FALSE(grid_before);
  EXPECT_TRUE(grid_after);
  EXPECT_EQ(refusal, "Analytic and tabulated scattering sets cannot be given for one pattern");
  Read_Back(root_ + "/sc");
  ASSERT_EQ(PCR_Patterns[1].Nsc, 1);
  EXPECT_EQ(PCR_Patterns[1].Sc_Name[1], "cu");
  EXPECT_EQ(PCR_Patterns[1].Sc_Type[1], 2);
  // Columns 2 and 3 of the analytic grid become Sc_Value1 and Sc_Value2 of the set.
  EXPECT_FLOAT_EQ(PCR_Patterns[1].Sc_Value1[1], 0.25f);
  EXPECT_FLOAT_EQ(PCR_Patterns[1].Sc_Value2[1], 0.5f);
}

TEST_F(Morvo_Dialogs, Pattern_Geometry) {
  fs::copy_file(Examples() / "pnma_x.pcr", root_ + "/geo.pcr");
  std::string label;
  bool name_before = true, name_after = false;
  kt::Script_Begin();
  kt::Script_Step([] { kt::Press_Button(Main_Dialog, Button_Patterns); });
  kt::Script_Step([] { kt::Press_Button(Patterns_Dialog, 1039); });
  kt::Script_Step([&] {
    name_before = kt::Field_Enabled(Geometry_IRF_Page, 1185);
    // The choice in list 1114 changes the label of the correction on another page, read in the
    // next step; it is stored as Ilo 3.
    kt::Choose_Option(Geometry_Dialog, 1114, 5);
  });
  kt::Script_Step([&] {
    kit::WDialogSelect(Geometry_Corrections_Page);
    kit::WDialogGetString(1184, label);
    kt::Press_Button(Geometry_IRF_Page, 1296);
  });
  // Button 1296 makes the file name field usable, so the name can be typed only from this step on.
  kt::Script_Step([&] {
    name_after = kt::Field_Enabled(Geometry_IRF_Page, 1185);
    kt::Type_Into_Field(Geometry_IRF_Page, 1185, "inst.irf");
    kt::Choose_Tab(Geometry_Dialog, 1487, Geometry_Corrections_Page);
  });
  kt::Script_Step([this] {
    kt::Type_Into_Field(Geometry_Corrections_Page, 1037, "35.5");
    Picture(Geometry_Dialog, "morvo_dialog_302");
    kt::Press_Button(Geometry_Dialog, kit::Id_OK);
  });
  kt::Script_Step([] { kt::Press_Button(Patterns_Dialog, kit::Id_OK); });
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Save); });
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Exit); });
  ASSERT_EQ(Run({root_ + "/geo.pcr"}), 0);
  EXPECT_FALSE(name_before);
  EXPECT_TRUE(name_after);
  EXPECT_EQ(label, "Polarisation factor (Synchroton):");
  // The saved file names a resolution file that does not exist here: its text is checked.
  const std::string text = Read(root_ + "/geo.pcr");
  EXPECT_NE(text.find("inst.irf"), std::string::npos);
  // The heading line of the flags is located first, and the numbers are taken from the line after
  // it.
  const std::size_t flags = text.find("!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res");
  ASSERT_NE(flags, std::string::npos);
  std::istringstream line(text.substr(text.find('\n', flags) + 1));
  // The indices follow the heading from zero: Job is v[0], Ilo v[9] and Res v[11]. Numbers missing
  // from a short line stay 0 and fail the checks for 3.
  int v[12] = {};
  for (int& x : v) line >> x;
  EXPECT_EQ(v[9], 3);   // Ilo
  EXPECT_EQ(v[11], 3);  // Res
  EXPECT_NE(text.find("  35.50"), std::string::npos);
}

TEST_F(Morvo_Dialogs, Profile_Data) {
  fs::copy_file(Examples() / "pnma_x.pcr", root_ + "/prof.pcr");
  std::string lambda, label;
  kt::Script_Begin();
  kt::Script_Step([] { kt::Press_Button(Main_Dialog, Button_Patterns); });
  kt::Script_Step([] { kt::Press_Button(Patterns_Dialog, 1022); });
  kt::Script_Step([] { kt::Choose_Option(Profile_Radiation_Page, 1207, 5); });  // Mo
  kt::Script_Step([&] {
    kit::WDialogSelect(Profile_Radiation_Page);
    kit::WDialogGetString(1159, lambda);
    kt::Press_Button(Profile_Radiation_Page, 1156);  // pattern calculation, X-rays
    // List positions count from 1 while Npr counts from 0, so option 14 is saved as Npr 13.
    kt::Choose_Option(Profile_Shape_Page, 1107, 14);
  });
  kt::Script_Step([&] { kt::Press_Button(Profile_Shape_Page, 1164); });  // energy
  // The label is read while energy is selected, since the return to 2theta in the same step
  // changes the units again.
  kt::Script_Step([&] {
    kit::WDialogSelect(Profile_Shape_Page);
    kit::WDialogGetString(1098, label);
    kt::Press_Button(Profile_Shape_Page, 1162);  // back to 2theta
  });
  kt::Script_Step([this] {
    Picture(Profile_Dialog, "morvo_dialog_300");
    kt::Press_Button(Profile_Dialog, kit::Id_OK);
  });
  kt::Script_Step([] { kt::Press_Button(Patterns_Dialog, kit::Id_OK); });
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Save); });
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Exit); });
  // Although it stands below the script, this copy is made before any step runs: the steps wait
  // for Run.
  fs::copy_file(Examples() / "pnma_x.dat", root_ + "/prof.dat");
  ASSERT_EQ(Run({root_ + "/prof.pcr"}), 0);
  EXPECT_EQ(lambda, "0.709320");
  EXPECT_EQ(label, "E_min:");
  Read_Back(root_ + "/prof");
  EXPECT_EQ(PCR_Patterns[1].Job, 2);
  EXPECT_EQ(PCR_Patterns[1].Npr, 13);
  // Uni 0 shows that the return to 2theta was stored and the passing choice of energy left no
  // trace.
  EXPECT_EQ(PCR_Patterns[1].Uni, 0);
  EXPECT_FLOAT_EQ(PCR_Patterns[1].Lambda1, 0.70932f);
}

TEST_F(Morvo_Dialogs, Output_Switches) {
  fs::copy_file(Examples() / "pnma_x.pcr", root_ + "/out.pcr");
  fs::copy_file(Examples() / "pnma_x.dat", root_ + "/out.dat");
  bool sav_enabled_before = false;
  // Starts at -1, a value neither a ticked nor a cleared box gives, so the check for 0 proves that
  // the cell was read.
  int row2 = -1;
  std::vector<std::string> phase_rows;
  kt::Script_Begin();
  kt::Script_Step([] { kt::Press_Button(Main_Dialog, Button_Output); });
  kt::Script_Step([] { kt::Click_Check_Box(Output_Dialog_Id, 1019); });
  kt::Script_Step([] { kt::Click_Check_Box(Output_Dialog_Id, 1020); });  // CIF unticks RPA
  kt::Script_Step([&] {
    sav_enabled_before = true;
    kt::Click_Check_Box(Output_Dialog_Id, 1018);
    kt::Choose_Tab(Output_Dialog_Id, 1510, Output_Pattern_Tab);
  });
  // Grid boxes are addressed by column and row, so these two clicks tick rows 2 and 4 of pattern
  // 1's column.
  kt::Script_Step([] { kt::Click_Grid_Check_Box(157, 1519, 1, 2); });
  kt::Script_Step([] { kt::Click_Grid_Check_Box(157, 1519, 1, 4); });  // alternatives: row 2 goes
  kt::Script_Step([&] {
    kit::WDialogSelect(157);
    kit::WGridGetCellCheckBox(1519, 1, 2, row2);
    kt::Choose_Tab(Output_Dialog_Id, 1510, 328);
  });
  kt::Script_Step([&] {
    // Each row of the phase grids names the file its boxes write.
    const struct { int page, grid, rows; } grids[] = {{350, 1523, 2}, {250, 1513, 1}, {317, 1522, 3}};
    // Labels are collected page by page in the order of the table, 2 + 1 + 3 = 6 in all, and the
    // expected list below keeps that order.
    for (const auto& g : grids)
      for (int r = 1; r <= g.rows; ++r) phase_rows.push_back(kt::Grid_Row_Label(g.page, g.grid, r));
    // The phase page has tabs of its own, so the grid on page 318 is reached through a second tab
    // control inside page 328.
    kt::Choose_Tab(328, 1509, 318);
  });
  kt::Script_Step([] { kt::Click_Grid_Check_Box(318, 1524, 1, 1); });  // GC of phase 1
  kt::Script_Step([&] {
    Picture(Output_Dialog_Id, "morvo_dialog_326");
    kt::Press_Button(Output_Dialog_Id, kit::Id_OK);
  });
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Save); });
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Exit); });
  ASSERT_EQ(Run({root_ + "/out.pcr"}), 0);
  EXPECT_TRUE(sav_enabled_before);
  EXPECT_EQ(row2, 0);
  EXPECT_EQ(phase_rows, (std::vector<std::string>{"SCHAKAL Format", "STRUPLO Format", "Overlapped peaks",
                                                  "Atoms within a primitive cell for magnetic phase",
                                                  "Magnetic phase information for VALDICE program",
                                                  "Atoms inside a conventional cell"}));
  Read_Back(root_ + "/out");
  // Rpa is -1 for the CIF output ticked last; had the first tick survived, a different value would
  // be stored.
  EXPECT_EQ(PCR.Rpa, -1);
  EXPECT_EQ(PCR.Sym, 1);
  // Hkl holds the row of the box left ticked, 4, which is why only one row can be on at a time.
  EXPECT_EQ(PCR_Patterns[1].Hkl, 4);
  // The GC box is the script's only change to the phase, and it comes back as Jdi 3 with More set
  // to 1.
  EXPECT_EQ(PCR_Phases[1].Jdi, 3);
  EXPECT_EQ(PCR_Phases[1].More, 1);
}

}  // namespace
}  // namespace tarnvale::editor::window

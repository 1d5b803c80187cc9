// A whole session of the editor as its own process, with HOME on a fresh directory and TARNVALE
// on the suite's directory where the refinement program is: the scripted user imports a SHELX
// file through the simple calculation template (a refused OK first, then the default
// resolution), turns the pattern into constant-wavelength neutron data, saves the model under
// another name, runs the refinement (no data file of the model's name: the chosen one is passed
// as the second argument), reloads the file the refinement rewrote and exits. The process is this
// test program run again on the child test below; the control file (through the refinement's
// reader), the refinement's listing and morvo.set are checked afterwards.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "../../common/child_session.h"
#include "dialogs.h"
#include "editor_state.h"
#include "file_commands.h"
#include "grids.h"
#include "kit_types.h"
#include "menus.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "system/units.h"
#include "testing.h"
#include "window/calculation_template_window.h"
#include "window/morvo_main.h"
#include "window/morvo_resources.h"
#include "window/patterns_dialog_window.h"
#include "window/profile_data_window.h"
#include "windows.h"

namespace tarnvale::editor::window {
namespace {

namespace fs = std::filesystem;
namespace kt = kit::testing;

std::string Read(const fs::path& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(Morvo_Session, Child) {
  const char* root_text = std::getenv("MORVO_SESSION");
  if (root_text == nullptr) GTEST_SKIP() << "run by Morvo_Session.Import_Template_Save_As_Run_Reload_And_Exit";
  const fs::path root(root_text), work = fs::current_path();
  const std::string picture = (fs::path(std::getenv("MORVO_SESSION_PICTURES")) / "morvo_dialog_213.png").string();
  double a = 0;
  std::string symbol, atom, refused_box, stray_box, reload_question, code_after_reload;
  bool template_open = true, picture_saved = false;
  int save_as_state = -1, job_radio = -1;
  kt::Script_Begin();
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Ins); });
  kt::Script_Step([&] { kt::Answer_File((work / "quartz.ins").string()); });
  kt::Script_Step([&] {
    kit::WDialogSelect(Template_Cell_Page);
    kit::WGridGetCellReal(1372, 1, 1, a);
    kit::WDialogGetString(1373, symbol);
    kit::WDialogSelect(Template_Atoms_Page);
    kit::WGridGetCellString(1374, 1, 1, atom);
    picture_saved = kt::Save_Screen_Picture(Template_Dialog, picture, true);
    kt::Press_Button(Template_Dialog, 1379);  // Neutron
    kt::Press_Button(Template_Dialog, 1450);  // IRF File, with no name yet
    kt::Press_Button(Template_Dialog, kit::Id_OK);
  });
  kt::Script_Step([&] {
    refused_box = kt::Box_Open() ? kt::Box_Text() : std::string();
    kt::Answer_Box(1);
  });
  kt::Script_Step([] { kt::Press_Button(Template_Dialog, 1245); });  // Default values
  kt::Script_Step([] { kt::Press_Button(Template_Dialog, kit::Id_OK); });
  // The calculation becomes a refinement of neutron data in X, Y, sigma columns at 1.594 Å.
  kt::Script_Step([&] {
    template_open = kt::Dialog_Visible(Template_Dialog);
    kt::Press_Button(Main_Dialog, Button_Patterns);
  });
  kt::Script_Step([] { kt::Press_Button(Patterns_Dialog, 1022); });
  kt::Script_Step([] { kt::Press_Button(Profile_File_Page, 1152); });  // X, Y, sigma
  kt::Script_Step([] { kt::Press_Button(Profile_Radiation_Page, 1154); });
  kt::Script_Step([] { kt::Type_Into_Field(Profile_Radiation_Page, 1159, "1.594"); });
  kt::Script_Step([] { kt::Type_Into_Field(Profile_Radiation_Page, 1160, "1.594"); });
  kt::Script_Step([&] {
    kit::WDialogSelect(Profile_Radiation_Page);
    kit::WDialogGetRadioButton(1153, job_radio);
    kt::Press_Button(Profile_Dialog, kit::Id_OK);
  });
  kt::Script_Step([] { kt::Press_Button(Patterns_Dialog, kit::Id_OK); });
  kt::Script_Step([&] {
    save_as_state = kit::WMenuGetState(Menu_Save_As, kit::Item_Enabled);
    kt::Choose_Menu(0, Menu_Save_As);
  });
  kt::Script_Step([&] { kt::Answer_File((work / "made.pcr").string()); });
  kt::Script_Step([&] {
    if (kt::Box_Open()) {
      stray_box = kt::Box_Text();
      kt::Answer_Box(2);
    }
    kt::Choose_Menu(0, Menu_Tarnvale);
  });
  // No made.dat: the data file is chosen.
  kt::Script_Step([&] { kt::Answer_File((work / "neutrons.dat").string()); });
  kt::Script_Step([&] {
    // The refinement runs meanwhile; its end brings the question.
    for (int i = 0; i < 6000 && !kt::Box_Open(); ++i) kt::Idle(20);
    reload_question = kt::Box_Text();
    kt::Answer_Box(1);
  });
  kt::Script_Step([&] {
    if (kt::Box_Open()) {
      stray_box += "|" + kt::Box_Text();
      kt::Answer_Box(1);
    }
    code_after_reload = kit::Status_Bar_Get(1);
    kt::Choose_Menu(0, Menu_Exit);
  });
  kt::Script_Step([&] {
    if (kt::Box_Open()) {
      stray_box += "|" + kt::Box_Text();
      kt::Answer_Box(2);
    }
  });
  char program[] = "morvo";
  char* argv[] = {program, nullptr};
  EXPECT_EQ(Editor_Main(1, argv), 0);
  kt::Script_End();
  EXPECT_TRUE(picture_saved);
  EXPECT_NEAR(a, 4.9134, 1e-4);
  EXPECT_FALSE(symbol.empty());
  EXPECT_EQ(atom, "Si1");
  EXPECT_EQ(refused_box, "Instrumental Resolution File is neccesary...");
  EXPECT_FALSE(template_open);
  EXPECT_EQ(job_radio, 2);
  EXPECT_EQ(save_as_state, 1);
  EXPECT_EQ(reload_question, "Re-load PCR File?");
  EXPECT_EQ(stray_box, "");
  EXPECT_EQ(code_after_reload, (work / "made").string());
  std::ofstream(root / "child_done.txt") << "done\n";
}

TEST(Morvo_Session, Import_Template_Save_As_Run_Reload_And_Exit) {
  const fs::path root = fs::temp_directory_path() / ("morvo_session_" + std::to_string(::getpid()));
  fs::remove_all(root);
  const fs::path home = root / "home", work = root / "work";
  fs::create_directories(home);
  fs::create_directories(work);
  const fs::path pictures = fs::current_path() / "morvo_pictures";
  fs::create_directories(pictures);
  const fs::path source = fs::path(TARNVALE_TEST_DATA);
  fs::copy_file(source / "structures" / "quartz_p3221.ins", work / "quartz.ins");
  fs::copy_file(source / ".." / ".." / "docs" / "examples" / "pnma_n.dat", work / "neutrons.dat");
  // The suite's directory: the refinement program is found there under its bare name.
  const std::string suite = fs::path(TARNCON_EXE).parent_path().string();
  EXPECT_TRUE(quellix::testing_support::Run_Child_Session(work, "Morvo_Session.Child",
                                                          {{"HOME", home.string()},
                                                           {"TARNVALE", suite},
                                                           {"MORVO_SESSION", root.string()},
                                                           {"MORVO_SESSION_PICTURES", pictures.string()}},
                                                          180));
  EXPECT_TRUE(fs::exists(root / "child_done.txt")) << "the child test ran to its end";

  // The refinement ran in the control file's directory on the saved code and the chosen data.
  const std::string listing = Read(work / "made.out");
  ASSERT_FALSE(listing.empty()) << "no made.out";
  EXPECT_NE(listing.find(" => DAT file code: neutrons.dat"), std::string::npos) << listing.substr(0, 2000);
  EXPECT_NE(listing.find(" => Title: alpha-quartz P3(2)21, acentric"), std::string::npos)
      << "the run read the imported model";
  EXPECT_FALSE(fs::exists(work / "quartz.pcr")) << "the model was saved under its new name only";
  EXPECT_GT(fs::exists(pictures / "morvo_dialog_213.png") ? fs::file_size(pictures / "morvo_dialog_213.png") : 0, 100u);

  // The control file as the refinement left it, read back field by field.
  Editor = Editor_State{};
  Editor.Code_File = (work / "made").string();
  ASSERT_TRUE(Load_Control_File());
  EXPECT_EQ(PCR.NPATT, 1);
  EXPECT_EQ(PCR.Nph, 1);
  EXPECT_EQ(PCR_Patterns[1].Job, 1);
  EXPECT_EQ(PCR_Patterns[1].Ins, 10);
  EXPECT_EQ(PCR_Patterns[1].Ls2, 4);
  EXPECT_EQ(PCR_Patterns[1].Prf, 3);
  EXPECT_EQ(PCR_Patterns[1].Res, 0);
  EXPECT_FLOAT_EQ(PCR_Patterns[1].Lambda1, 1.594f);
  EXPECT_EQ(PCR_Phases[1].Nat, 2);
  EXPECT_NEAR(PCR_Phases[1].Cell_Pattern(1, 1), 4.9134, 1e-4);
  EXPECT_NEAR(PCR_Phases[1].Cell_Pattern(3, 1), 5.4052, 1e-4);
  quellix::system::Close_All_Units();

  // The settings written at Exit: the default refinement program and the working directory.
  const std::string settings = Read(home / ".tvs" / "morvo.set");
  EXPECT_NE(settings.find("  Tarnvale = tarncon\n"), std::string::npos) << settings;
  EXPECT_NE(settings.find("  LastDirectory = " + fs::canonical(work).string() + "\n"), std::string::npos) << settings;
  fs::remove_all(root);
}

}  // namespace
}  // namespace tarnvale::editor::window

// The refinement information dialog in a whole session of the editor as its own process, with
// HOME on a fresh directory and TARNVALE on the suite's directory: morvo started on a shipped
// control file (the bare name, in its directory) opens the Refinement dialog and the atoms page
// of the phase, fixes every atom parameter, ticks the x of O2, closes with OK, saves and exits.
// The process is this test program run again on the child test below; the saved file is read
// back by the control-file reader and refined by the refinement program, whose listing names x
// of O2 among the refined parameters and none of the fixed ones.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "../../common/child_session.h"
#include "atoms_page.h"
#include "editor_state.h"
#include "file_commands.h"
#include "kit_types.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "refinement_dialog.h"
#include "testing.h"
#include "window/morvo_main.h"
#include "window/morvo_resources.h"
#include "window/refinement_dialog_window.h"

namespace tarnvale::editor::window {
namespace {

namespace fs = std::filesystem;
namespace kt = kit::testing;

constexpr int Blue = 65536 * 255, Black = 0, Yellow = 255 + 256 * 255;

std::string Read(const fs::path& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(Morvo_Refinement_Session, Child) {
  const char* root_text = std::getenv("MORVO_REFINEMENT_SESSION");
  if (root_text == nullptr) GTEST_SKIP() << "run by Morvo_Refinement_Session.Tick_Save_And_Refine";
  const fs::path root(root_text);
  const std::string picture = (fs::path(std::getenv("MORVO_SESSION_PICTURES")) / "morvo_dialog_174.png").string();
  int refined = -1, fixed = -1, ticked = -1, spinner = -1;
  bool picture_saved = false, page_open = false;
  kt::Script_Begin();
  kt::Script_Step([] { kt::Press_Button(Main_Dialog, Button_Refinement); });
  kt::Script_Step([] { kt::Press_Button(Phase_Tab_Pages[0], Button_Atoms); });
  kt::Script_Step([&] {
    page_open = kt::Dialog_Visible(Atoms_Dialog_Id);
    refined = kt::Grid_Cell_Foreground(Atoms_Dialog_Id, Atoms_Grid_Id, 3, 1);
    spinner = kt::Field_Background(Atoms_Dialog_Id, Atoms_Count_Spinner);
    picture_saved = kt::Save_Screen_Picture(Atoms_Dialog_Id, picture, true);
    kt::Press_Button(Atoms_Dialog_Id, 1343);  // Fix All
  });
  kt::Script_Step([] { kt::Click_Grid_Check_Box(Atoms_Dialog_Id, Atoms_Grid_Id, 4, 4); });  // x of O2
  kt::Script_Step([&] {
    fixed = kt::Grid_Cell_Foreground(Atoms_Dialog_Id, Atoms_Grid_Id, 3, 1);
    ticked = kt::Grid_Cell_Foreground(Atoms_Dialog_Id, Atoms_Grid_Id, 3, 4);
    kt::Press_Button(Atoms_Dialog_Id, kit::Id_OK);
  });
  kt::Script_Step([] { kt::Press_Button(Refinement_Dialog_Id, kit::Id_OK); });
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Save); });
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Exit); });
  char program[] = "morvo";
  char argument[] = "pnma_n.pcr";
  char* argv[] = {program, argument, nullptr};
  EXPECT_EQ(Editor_Main(2, argv), 0);
  kt::Script_End();
  EXPECT_TRUE(page_open);
  EXPECT_TRUE(picture_saved);
  EXPECT_EQ(refined, Blue);
  EXPECT_EQ(fixed, Black);
  EXPECT_EQ(ticked, Blue);
  EXPECT_EQ(spinner, Yellow);
  std::ofstream(root / "child_done.txt") << "done\n";
}

TEST(Morvo_Refinement_Session, Tick_Save_And_Refine) {
  const fs::path root = fs::temp_directory_path() / ("morvo_refinement_session_" + std::to_string(::getpid()));
  fs::remove_all(root);
  const fs::path home = root / "home", work = root / "work";
  fs::create_directories(home);
  fs::create_directories(work);
  const fs::path pictures = fs::current_path() / "morvo_pictures";
  fs::create_directories(pictures);
  const fs::path examples = fs::path(TARNVALE_TEST_DATA) / ".." / ".." / "docs" / "examples";
  for (const char* f : {"pnma_n.pcr", "pnma_n.dat"}) fs::copy_file(examples / f, work / f);
  const std::string suite = fs::path(TARNCON_EXE).parent_path().string();
  EXPECT_TRUE(quellix::testing_support::Run_Child_Session(work, "Morvo_Refinement_Session.Child",
                                                          {{"HOME", home.string()},
                                                           {"TARNVALE", suite},
                                                           {"MORVO_REFINEMENT_SESSION", root.string()},
                                                           {"MORVO_SESSION_PICTURES", pictures.string()}},
                                                          120));
  EXPECT_TRUE(fs::exists(root / "child_done.txt")) << "the child test ran to its end";
  EXPECT_GT(fs::exists(pictures / "morvo_dialog_174.png") ? fs::file_size(pictures / "morvo_dialog_174.png") : 0, 100u);

  // The saved file through the control-file reader: the x of O2 alone refined among the atoms.
  Editor = Editor_State{};
  Editor.Code_File = (work / "pnma_n").string();
  ASSERT_TRUE(Load_Control_File());
  ASSERT_EQ(PCR_Phases[1].Nat, 4);
  EXPECT_EQ(PCR_Atoms[4].Atom, "O2");
  EXPECT_NE(PCR_Atoms[4].Atom_Codes[1], 0.0f);
  for (int i = 1; i <= 4; ++i)
    for (int k = 1; k <= 5; ++k)
      if (i != 4 || k != 1) {
        EXPECT_EQ(PCR_Atoms[i].Atom_Codes[k], 0.0f) << i << ' ' << k;
      }

  // The refinement program on the saved file, in its directory.
  const pid_t run = fork();
  ASSERT_GE(run, 0);
  if (run == 0) {
    if (chdir(work.c_str()) != 0) _exit(126);
    if (freopen("tarncon.txt", "w", stdout) == nullptr) _exit(126);
    execl(TARNCON_EXE, TARNCON_EXE, "pnma_n", "pnma_n.dat", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = -1;
  waitpid(run, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << Read(work / "tarncon.txt");
  const std::string out = Read(work / "pnma_n.out");
  ASSERT_FALSE(out.empty()) << "no pnma_n.out";
  EXPECT_NE(out.find("Symbolic Name:             X_O2_ph1"), std::string::npos);
  for (const char* name : {"Y_O2_ph1", "Z_O2_ph1", "X_Ca_ph1", "Z_Ca_ph1", "X_O1_ph1", "Biso_O2_ph1"})
    EXPECT_EQ(out.find(name), std::string::npos) << name;
  fs::remove_all(root);
}

}  // namespace
}  // namespace tarnvale::editor::window

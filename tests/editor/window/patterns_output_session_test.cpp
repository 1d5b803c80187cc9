// A whole session of the editor as its own process, with HOME on a fresh directory and TARNVALE
// on the suite's directory: the scripted user opens an example, adds a pattern in the Patterns
// dialog and names its data file on the profile data page, ticks CIF, SYM and a reflection-file
// layout in the Output dialog, saves and exits. The process is this test
// program run again on the child test below. Afterwards the saved file is read back through the
// refinement's reader (the new pattern as a reset slot gives it, apart from its data file), and the refinement program run on it writes the files the switches ask for, the CIF
// read by an independent reader (gemmi).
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
#include <vector>

#include "../../common/child_session.h"
#include "dialogs.h"
#include "editor_state.h"
#include "file_commands.h"
#include "kit_types.h"
#include "model_operations.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "system/units.h"
#include "testing.h"
#include "window/morvo_main.h"
#include "window/morvo_resources.h"
#include "window/output_dialog_window.h"
#include "window/patterns_dialog_window.h"
#include "window/profile_data_window.h"

namespace tarnvale::editor::window {
namespace {

namespace fs = std::filesystem;
namespace kt = kit::testing;

constexpr int Add_Pattern_Button = 1138, Profile_Button = 1022, Data_Name_Field = 1099, Cif_Box = 1020, Sym_Box = 1018,
              Hkl_Page = 157, Hkl_Grid = 1519;
constexpr int Hkl_Layout = 4;  // "h,k,l,F**2,Sigma(F**2)"

std::string Read(const fs::path& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(Morvo_Pattern_Session, Child) {
  const char* root_text = std::getenv("MORVO_PATTERN_SESSION");
  if (root_text == nullptr) GTEST_SKIP() << "run by Morvo_Pattern_Session.Add_Pattern_Tick_Outputs_Save_And_Exit";
  const fs::path root(root_text);
  std::string label, stray_box;
  kt::Script_Begin();
  kt::Script_Step([] { kt::Press_Button(Main_Dialog, Button_Patterns); });
  kt::Script_Step([] { kt::Press_Button(Patterns_Dialog, Add_Pattern_Button); });
  kt::Script_Step([&] {
    kit::WDialogSelect(Patterns_Dialog);
    kit::WDialogGetString(1035, label);
    kt::Press_Button(Patterns_Dialog, Profile_Button);
  });
  kt::Script_Step([] { kt::Type_Into_Field(Profile_File_Page, Data_Name_Field, "second.dat"); });
  kt::Script_Step([] { kt::Press_Button(Profile_Dialog, kit::Id_OK); });
  kt::Script_Step([&] {
    if (kt::Box_Open()) {
      stray_box += kt::Box_Text() + "|";
      kt::Answer_Box(1);
    }
    kt::Press_Button(Patterns_Dialog, kit::Id_OK);
  });
  kt::Script_Step([] { kt::Press_Button(Main_Dialog, Button_Output); });
  kt::Script_Step([] { kt::Click_Check_Box(Output_Dialog_Id, Cif_Box); });
  kt::Script_Step([] { kt::Click_Check_Box(Output_Dialog_Id, Sym_Box); });
  kt::Script_Step([] { kt::Choose_Tab(Output_Dialog_Id, 1510, Output_Pattern_Tab); });
  kt::Script_Step([] { kt::Click_Grid_Check_Box(Hkl_Page, Hkl_Grid, 1, Hkl_Layout); });  // pattern 1, refined
  kt::Script_Step([] { kt::Press_Button(Output_Dialog_Id, kit::Id_OK); });
  kt::Script_Step([&] {
    if (kt::Box_Open()) {
      stray_box += kt::Box_Text() + "|";
      kt::Answer_Box(1);
    }
    kt::Choose_Menu(0, Menu_Save);
  });
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Exit); });
  kt::Script_Step([&] {
    if (kt::Box_Open()) {
      stray_box += kt::Box_Text() + "|";
      kt::Answer_Box(2);
    }
  });
  char program[] = "morvo";
  char argument[] = "pnma_x.pcr";
  char* argv[] = {program, argument, nullptr};
  EXPECT_EQ(Editor_Main(2, argv), 0);
  kt::Script_End();
  EXPECT_EQ(label, "Pattern: 2/2");
  EXPECT_EQ(stray_box, "");
  std::ofstream(root / "child_done.txt") << "done\n";
}

// The fields of a pattern slot the control file holds, one line each, for comparison.
std::string Pattern_Fields(int n) {
  const PCR_Pattern_Type& p = PCR_Patterns[n];
  std::string s;
  const auto put = [&s](const char* name, auto value) { s += std::string(name) + " " + std::to_string(value) + "\n"; };
#define TARNVALE_FIELD(f) put(#f, p.f)
  TARNVALE_FIELD(Job);
  TARNVALE_FIELD(Npr);
  TARNVALE_FIELD(Nba);
  TARNVALE_FIELD(Nex);
  TARNVALE_FIELD(Nsc);
  TARNVALE_FIELD(Nor);
  TARNVALE_FIELD(Iwg);
  TARNVALE_FIELD(Ilo);
  TARNVALE_FIELD(Res);
  TARNVALE_FIELD(Ste);
  TARNVALE_FIELD(Uni);
  TARNVALE_FIELD(Cor);
  TARNVALE_FIELD(Anm);
  TARNVALE_FIELD(Ipr);
  TARNVALE_FIELD(Ppl);
  TARNVALE_FIELD(Ioc);
  TARNVALE_FIELD(Ls1);
  TARNVALE_FIELD(Ls2);
  TARNVALE_FIELD(Ls3);
  TARNVALE_FIELD(Prf);
  TARNVALE_FIELD(Ins);
  TARNVALE_FIELD(Hkl);
  TARNVALE_FIELD(Fou);
  TARNVALE_FIELD(Ana);
  TARNVALE_FIELD(Iabscor);
  TARNVALE_FIELD(MORE);
  TARNVALE_FIELD(Lambda1);
  TARNVALE_FIELD(Lambda2);
  TARNVALE_FIELD(Bkpos);
  TARNVALE_FIELD(Wdt);
  TARNVALE_FIELD(Cthm);
  TARNVALE_FIELD(AsyLim);
  TARNVALE_FIELD(Rpolarz);
  TARNVALE_FIELD(Thmin);
  TARNVALE_FIELD(Step);
  TARNVALE_FIELD(Thmax);
  TARNVALE_FIELD(PSD);
  TARNVALE_FIELD(Sent0);
#undef TARNVALE_FIELD
  put("Ratio1", p.Ratio[1]);
  put("Ratio2", p.Ratio[2]);
  put("muR1", p.muR[1]);
  for (int k = 1; k < static_cast<int>(p.GLB.size()); ++k) {
    const std::size_t i = k;
    if (p.GLB[i] != 0.0f || p.GLB_Code[i] != 0.0f)
      s += "GLB " + std::to_string(k) + " " + std::to_string(p.GLB[i]) + " " + std::to_string(p.GLB_Code[i]) + "\n";
  }
  put("W_PAT", PCR.W_PAT[n]);
  put("Refined", PCR.Pattern_Refined[n]);
  for (int ph = 1; ph <= PCR.Nph; ++ph) {
    const PCR_Phase_Type& f = PCR_Phases[ph];
    put("Contrib", f.Contrib[n]);
    for (int k = 0; k <= f.PAR.Last1(); ++k)
      if (f.PAR(k, n) != 0.0f || f.PAR_Code(k, n) != 0.0f)
        s += "PAR " + std::to_string(ph) + " " + std::to_string(k) + " " + std::to_string(f.PAR(k, n)) + " " +
             std::to_string(f.PAR_Code(k, n)) + "\n";
  }
  return s;
}

// Runs argv in directory and returns its exit status (-1 when it did not end by itself).
int Run_Process(const std::vector<std::string>& words, const fs::path& directory, const fs::path& output) {
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    if (chdir(directory.c_str()) != 0) _exit(126);
    if (freopen(output.c_str(), "w", stdout) == nullptr) _exit(126);
    std::vector<char*> argv;
    for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Morvo_Pattern_Session, Add_Pattern_Tick_Outputs_Save_And_Exit) {
  const fs::path root = fs::temp_directory_path() / ("morvo_pattern_session_" + std::to_string(::getpid()));
  fs::remove_all(root);
  const fs::path home = root / "home", work = root / "work";
  fs::create_directories(home);
  fs::create_directories(work);
  const fs::path examples = fs::path(TARNVALE_TEST_DATA) / ".." / ".." / "docs" / "examples";
  fs::copy_file(examples / "pnma_x.pcr", work / "pnma_x.pcr");
  fs::copy_file(examples / "pnma_x.dat", work / "pnma_x.dat");
  fs::copy_file(examples / "pnma_x.dat", work / "second.dat");
  const std::string suite = fs::path(TARNCON_EXE).parent_path().string();
  EXPECT_TRUE(quellix::testing_support::Run_Child_Session(
      work, "Morvo_Pattern_Session.Child",
      {{"HOME", home.string()}, {"TARNVALE", suite}, {"MORVO_PATTERN_SESSION", root.string()}}, 180));
  ASSERT_TRUE(fs::exists(root / "child_done.txt")) << "the child test ran to its end";

  // The saved file through the refinement's reader: the switches set, and the new pattern a reset
  // slot (not refined) with its data file.
  const fs::path previous = fs::current_path();
  fs::current_path(work);
  Editor = Editor_State{};
  Editor.Code_File = "pnma_x";
  const bool loaded = Load_Control_File();
  fs::current_path(previous);
  ASSERT_TRUE(loaded) << Read(work / "pnma_x.pcr");
  ASSERT_EQ(PCR.NPATT, 2);
  EXPECT_EQ(PCR.Sym, 1);
  EXPECT_EQ(PCR.Rpa, -1);
  EXPECT_FALSE(PCR.Single_Pattern_Form);
  EXPECT_EQ(Data_File(1), "pnma_x");
  EXPECT_EQ(Data_File(2) + Data_Ext(2), "second.dat");
  EXPECT_EQ(PCR_Patterns[1].Hkl, Hkl_Layout);
  const std::string saved = Pattern_Fields(2);
  Reset_Pattern_Slot(2);
  PCR_Patterns[2].Ratio[1] = 1.0f;  // the reader's constant
  EXPECT_EQ(saved, Pattern_Fields(2));
  quellix::system::Close_All_Units();

  // The refinement program on the saved file: the CIF and the reflection file of pattern 1 (a
  // multi-pattern file names them by pattern) and the symmetry file.
  EXPECT_EQ(Run_Process({TARNCON_EXE, "pnma_x"}, work, root / "tarncon.txt"), 0)
      << Read(root / "tarncon.txt").substr(0, 3000);
  EXPECT_TRUE(fs::exists(work / "pnma_x.sym"));
  EXPECT_TRUE(fs::exists(work / "pnma_x_1.hkl")) << Read(root / "tarncon.txt").substr(0, 3000);
  EXPECT_FALSE(fs::exists(work / "pnma_x_2.hkl")) << "the new pattern asks for none";
  ASSERT_TRUE(fs::exists(work / "pnma_x_1.cif"));
  const fs::path check = root / "cif_ok.txt";
  EXPECT_EQ(Run_Process({"/usr/bin/python3", "-c",
                         "import sys, gemmi\n"
                         "b = gemmi.cif.read(sys.argv[1])[0]\n"
                         "open(sys.argv[2], 'w').write(b.find_value('_cell_length_a'))\n",
                         (work / "pnma_x_1.cif").string(), check.string()},
                        work, root / "python.txt"),
            0);
  EXPECT_EQ(Read(check).substr(0, 5), "5.442");
  fs::remove_all(root);
}

}  // namespace
}  // namespace tarnvale::editor::window

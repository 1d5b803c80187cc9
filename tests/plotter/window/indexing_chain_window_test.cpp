// A synchrotron pattern taken from the plotter to a cell as a user does it: the pattern read, the
// plotter's peak search, Save peaks > Pravik Format through dialog 150 with the beam line's
// wavelength typed and the monoclinic search ticked, the file chosen, "Yes" to running PRAVIK06. The plotter finds pravik06 in
// the build's suite folder (TARNVALE=build/suite, given relative to the folder the plotter starts
// in, as a user of the build tree gives it), waits for it and shows its screen; the control file
// that screen names for the highest figure of merit starts the refinement of the pattern at most
// 1.1 times above the Chi2 of the same file holding the pattern's true cell and zero.
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "../../common/tool_process.h"
#include "../start_chi2.h"
#include "data_file_loader.h"
#include "dialogs.h"
#include "editor.h"
#include "events.h"
#include "feature_detection.h"
#include "menu_state.h"
#include "plotter_fixture.h"
#include "root_handler.h"

#if defined(TARNCON_EXE) && defined(TARNVALE_BUILD_SUITE_DIR)

using namespace vistrell;
namespace kt = kit::testing;
namespace fs = std::filesystem;
using quellix::testing_support::Read_Text_File;
using quellix::testing_support::Run_Tool;

namespace {

class Indexing_Chain_Window : public plotter_test::Plotter_Test {
 protected:
  static void Dispatch_Queued() {
    for (;;) {
      int kind = 0;
      kit::Win_Message m;
      kit::Event_Poll(kind, m);
      if (kind == 0) return;
      Plotter_State& s = State();
      s.Event_Type = kind;
      s.Event_Message.Window_Id = m.Window_Id;
      s.Event_Message.Command_Value = m.Command_Value;
      s.Event_Window = m.Window_Id;
      if (m.Window_Id == 0) Ihand_WinRoot();
    }
  }
  void Command(int id, std::vector<std::function<void()>> steps) {
    kt::Script_Begin([] {});
    for (auto& step : steps) kt::Script_Step(std::move(step));
    kt::Choose_Menu(0, id);
    Dispatch_Queued();
    kt::Script_End();
  }
};

TEST_F(Indexing_Chain_Window, SynchrotronPatternToTheControlFileOfItsBestCell) {
  const fs::path build = fs::path(TARNVALE_BUILD_SUITE_DIR).parent_path();
  const fs::path work = home_ / "beam time";
  fs::create_directories(work);
  const std::string data = "sync_mono.dat";
  fs::copy_file(fs::path(TARNVALE_TEST_DATA) / "plotter" / data, work / data);
  // The beam line's resolution for the control files, named in the indexing program's settings
  // of the working folder (the plotter's run has no console to answer its questions).
  std::ofstream(work / "sync.irf") << "synchrotron, 0.01 degree peaks\nJOBT XRAY\nWAVE 0.413529 0.413529 0.0\n"
                                      "CTHM 0.0\nGEOM SYNC\nTHRG 2.5 0.002 9.5\nPROF 7 0.0 0.0 0.0\nASYM 0.0 0.0 30.0\n"
                                      "0.0 0.0 0.0001 0.0 0.0 0.0\n";
  std::ofstream(work / "pravik04.ini") << "create_PCR_input_file=y\nirf_file=sync.irf\n";

  fs::current_path(build.parent_path());
  ::setenv("TARNVALE", (build.filename() / "suite").c_str(), 1);
  Start({});
  ::unsetenv("TARNVALE");
  Plotter_State& s = State();
  ASSERT_EQ(fs::path(s.Suite_Directory), fs::path(TARNVALE_BUILD_SUITE_DIR));
  fs::current_path(work);

  // File > Open, x-y-sigma columns; the whole pattern in view; the peak search of single peaks.
  Data_Dialogs().choose_format = [](int& code) {
    code = 9;
    return true;
  };
  Load_Data_File((work / data).string());
  ASSERT_EQ(s.nperfiles, 1);
  s.X_Plot_Min = s.PAT[1].x.front();
  s.X_Plot_Max = s.PAT[1].x[s.PAT[1].n_points - 1];
  s.Peak_Type = 1;
  std::string message;
  ASSERT_EQ(Run_Peak_Detection(message), 0) << message;
  ASSERT_GE(s.N_Peaks, 20);
  Set_Menu_State_Calculation(2);

  // Save peaks > Pravik Format: the wavelength typed, OK, the file, "Yes"; then the screen of
  // the run, read and closed.
  std::string question, shown, title;
  Command(40098, {[&] {
                    ASSERT_TRUE(kt::Dialog_Visible(150));
                    kt::Type_Into_Field(150, 1373, "0.413529");
                    kt::Click_Check_Box(150, 1364);  // "Monoclinic", off as the dialog opens
                    kt::Press_Button(150, kit::Id_OK);
                  },
                  [&] { kt::Answer_File((work / "sync_mono.prv").string()); },
                  [&] {
                    if (!kt::Box_Open()) return;
                    question = kt::Box_Text();
                    kt::Answer_Box(1);
                  },
                  [&] {
                    for (int handle = 1; handle < 64 && shown.empty(); ++handle) {
                      if (!kt::Window_Exists(handle) || kt::Window_Title_Of(handle).rfind("PRAVIK06 on ", 0) != 0)
                        continue;
                      title = kt::Window_Title_Of(handle);
                      kit::Window_Select(handle);
                      shown = kit::Editor_Text();
                      kit::Window_Select(0);
                      kt::Close_Window(handle);
                    }
                  }});
  EXPECT_EQ(question, "Do you want to run PRAVIK06?");
  EXPECT_EQ(title, "PRAVIK06 on " + (work / "sync_mono.prv").string());
  // The screen shown is the run's: its table, and the file of the highest figure of merit.
  EXPECT_NE(shown.find("P R A V I K 0 4    S O L U T I O N (S)"), std::string::npos)
      << shown << Read_Text_File(work / "sync_mono.prv");
  std::smatch named;
  ASSERT_TRUE(std::regex_search(shown, named,
                                std::regex(" ==> (sync_mono_[0-9]+)\\.pcr holds the solution of the highest figure "
                                           "of merit M\\(N\\): start the refinement from it")))
      << shown;
  const std::string code = named[1];
  const std::string pcr = Read_Text_File(work / (code + ".pcr"));
  ASSERT_FALSE(pcr.empty());
  // The data format of the list (x-y-sigma, 10) and the beam line's widths as the file holds them.
  EXPECT_NE(pcr.find("\n   0   0   1   0   1   0   0   0   0   3  10   0"), std::string::npos) << pcr;
  EXPECT_NE(pcr.find("\n  0.0000  0.0000  0.0001  0.0000  0.0000"), std::string::npos) << pcr;
  // The same file with the true cell and zero (the refinement's Zero, the opposite of the
  // pattern's shift of the lines).
  std::string truth = std::regex_replace(pcr, std::regex("(\n!     a          b[^\n]*\n)[^\n]*"),
                                         "$1   6.823800  13.800700   6.762200  90.000000 111.075000  90.000000");
  truth = std::regex_replace(truth, std::regex("(\n!  Zero   Code[^\n]*\n)[^\n]*"),
                             "$1 -0.0040    0.0000    0.0000    0.0000    0.0000    0.0000");
  std::ofstream(work / "truth.pcr") << truth;
  const double found = plotter_test::Start_Chi2(work, code, data, TARNCON_EXE),
               true_cell = plotter_test::Start_Chi2(work, "truth", data, TARNCON_EXE);
  EXPECT_GT(true_cell, 0.0);
  EXPECT_LE(found, 1.1 * true_cell) << "found " << found << ", true cell " << true_cell << "\n" << pcr;
}

}  // namespace

#endif

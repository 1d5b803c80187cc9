// The File and peak-list commands whose dialogs come after a menu choice, driven as a user would
// on the offscreen platform: the Sombrix (164), TREOR90 (168) and VER15 (167) input dialogs
// opened from the peak-list menu, a field typed, OK, the chooser answered and the run declined,
// checked in the written file; Cancel leaves the file and the state as they were. The raw-data
// command's efficiency dialog (158) after its chooser, checked in the profile list. Each
// dialog's picture is kept in the build folder.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "dialogs.h"
#include "events.h"
#include "menu_state.h"
#include "plotter_fixture.h"
#include "root_handler.h"
#include "strings/trimming.h"

using namespace vistrell;
namespace kt = kit::testing;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> Lines(const fs::path& p) {
  std::vector<std::string> lines;
  std::ifstream in(p);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

class File_Dialogs_Session : public plotter_test::Plotter_Test {
 protected:
  void SetUp() override {
    Plotter_Test::SetUp();
    Start({});
    box_texts_.clear();
    work_ = home_ / "work";
    fs::create_directories(work_);
    fs::current_path(work_);
  }
  // Handles every queued message as the message loop does.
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
  // The menu command chosen in the main window, with the steps that answer what it opens.
  void Command(int id, std::vector<std::function<void()>> steps) {
    kt::Script_Begin([] {});
    for (auto& step : steps) kt::Script_Step(std::move(step));
    kt::Choose_Menu(0, id);
    Dispatch_Queued();
    kt::Script_End();
  }
  // A step that keeps the text of an open box and answers it.
  std::function<void()> Answer(int button) {
    return [this, button] {
      if (!kt::Box_Open()) return;
      box_texts_.push_back(kt::Box_Text());
      kt::Answer_Box(button);
    };
  }
  static std::string Picture(int dialog) {
    return (plotter_test::Build_Folder() / ("vistrell_dialog_" + std::to_string(dialog) + ".png")).string();
  }
  fs::path work_;
};

// A measured MnO pattern with two detected peaks, in the peak-detection mode where the peak-list
// menu is offered.
void Peak_Detection_State() {
  Plotter_State& s = State();
  s.nperfiles = 1;
  Diffraction_Pattern& p = s.PAT[1];
  p.title = "MnO CELL:  4.4460 4.4460 4.4460 90 90 90 SPGR: F m -3 m";
  p.scat_var = "2theta";
  p.format_tag = "XYSIGMA";
  p.wave[0] = 1.5406f;
  p.n_points = 3;
  p.x = {10.0f, 40.0f, 70.0f};
  p.y = {100.0f, 200.0f, 150.0f};
  p.sigma = {10.0f, 14.0f, 12.0f};
  p.alloc_x = p.alloc_y = true;
  p.x_min = 10.0f, p.x_max = 70.0f, p.y_min = 100.0f, p.y_max = 200.0f;
  s.Prf_Profiles[1].file_name = "mno.xy";
  s.Prf_Profiles[1].directory = "/data";
  s.Prf_Profiles[1].kind = "DATA";
  s.Xspace = "2theta";
  s.N_Peaks = 2;
  s.Peak_List[1] = {35.0f, 1000.0f, 50.0f};
  s.Peak_List[2] = {40.6f, 500.0f, 40.0f};
  Set_Menu_State_Calculation(2);
}

TEST_F(File_Dialogs_Session, PeakListDialogsWriteTheTypedValueAndCancelWritesNothing) {
  struct Case {
    int command, dialog, field;
    const char* typed;
    const char* file;
    const char* question;
    std::vector<std::pair<std::size_t, std::string>> lines;  // line number from 0, its text
  };
  const std::vector<Case> cases = {
      // The title typed; the cell and lattice pre-filled from the pattern's title reach the file.
      {40177,
       164,
       1565,
       "MnO satellites",
       "mno.sat",
       "Do you want to run Sombrix?",
       {{3, "TITLE MnO satellites"},
        {4, "SPGR     F m -3 m"},
        {5, "CELL      4.4460 4.4460 4.4460 90 90 90"},
        {8, "CWTOL        1.54060    0.300"},
        {12, "2THETA_LIST      2"}}},
      {40191,
       168,
       1611,
       "1.54056",
       "mno.inp",
       "Do you want to run TREOR90?",
       {{3, "MnO CELL:  4.4460 4.4460 4.446"},  // the title's first 30 characters
        {4, "      35.00000    1000.00000      50.00000"},
        {8, "  WAVE= 1.54056,"}}},
      {40160,
       167,
       1598,
       "0.70930",
       "mno.ito",
       "Do you want to run VER15?",
       {{0, "MnO CELL:  4.4460 4.4460 4.446"},
        {1, "00 4 0 0 0 3.00 4.50   0.70930 000 3 6 6 6 0"},
        {3, "  35.00000"},
        {4, "  40.60000"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialog);
    Peak_Detection_State();
    box_texts_.clear();
    const fs::path out = work_ / c.file;
    Command(c.command, {[&] {
                          ASSERT_TRUE(kt::Dialog_Visible(c.dialog));
                          kt::Save_Screen_Picture(c.dialog, Picture(c.dialog));
                          kt::Type_Into_Field(c.dialog, c.field, c.typed);
                          kt::Press_Button(c.dialog, kit::Id_OK);
                        },
                        [&] { kt::Answer_File(out.string()); }, Answer(2)});
    EXPECT_GT(fs::file_size(Picture(c.dialog)), 1000u);
    ASSERT_EQ(box_texts_.size(), 1u);
    EXPECT_EQ(box_texts_[0], c.question);
    EXPECT_EQ(std::string(quellix::strings::Trim_Blanks(State().File_Name_Buffer)), out.string());
    const std::vector<std::string> lines = Lines(out);
    for (const auto& [at, text] : c.lines) {
      ASSERT_LT(at, lines.size());
      EXPECT_EQ(lines[at], text) << "line " << at;
    }

    // Cancel: neither the chooser nor a box, the file left as it was, the dialog gone.
    State().File_Name_Buffer.clear();
    box_texts_.clear();
    Command(c.command, {[&] {
                          kt::Type_Into_Field(c.dialog, c.field, "9.99999");
                          kt::Press_Button(c.dialog, kit::Id_Cancel);
                        },
                        Answer(2)});
    EXPECT_TRUE(box_texts_.empty()) << box_texts_.front();
    EXPECT_FALSE(kt::Dialog_Visible(c.dialog));
    EXPECT_EQ(std::string(quellix::strings::Trim_Blanks(State().File_Name_Buffer)), "");
    EXPECT_EQ(Lines(out), lines);
  }
}

// Save peaks > Pravik Format through dialog 150 as a user answers it: the spacing the pattern
// chooses or the button clicked reaches the file as ITYPE, and the pattern's wavelength whole
// (to a millionth of an angstrom) as WAVE. The four buttons are one group: a click on one clears
// the others.
TEST_F(File_Dialogs_Session, PravikDialogWritesTheSpacingChosenAndTheWholeWavelength) {
  struct Case {
    const char* what;
    const char* scattering_variable;
    int click;  // the spacing button clicked before OK, 0 none
    const char* itype;
  };
  const Case cases[] = {
      {"2-theta pattern, OK as shown", "2theta", 0, "2"},
      {"d-spacing clicked", "2theta", 1023, "3"},
      {"d-spacing, then 2-theta angle clicked", "2theta", -1023, "2"},
      {"time-of-flight pattern, OK as shown", "TOF", 0, "4"},
  };
  int run = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Peak_Detection_State();
    State().PAT[1].scat_var = c.scattering_variable;
    State().PAT[1].wave[0] = 1.540598f;
    box_texts_.clear();
    const fs::path out = work_ / ("mno_" + std::to_string(++run) + ".prv");
    std::string wavelength_shown;
    std::vector<std::string> captions;
    Command(40098, {[&] {
                      ASSERT_TRUE(kt::Dialog_Visible(150));
                      kt::Save_Screen_Picture(150, Picture(150));
                      captions = kt::Shown_Captions(150);
                      kit::WDialogSelect(150);
                      kit::WDialogGetString(1373, wavelength_shown);
                      if (c.click > 0) kt::Click_Check_Box(150, c.click);
                      if (c.click < 0) {
                        kt::Click_Check_Box(150, -c.click);
                        kt::Click_Check_Box(150, 1021);
                      }
                      kt::Press_Button(150, kit::Id_OK);
                    },
                    [&] { kt::Answer_File(out.string()); }, Answer(2)});
    ASSERT_EQ(box_texts_.size(), 1u);
    EXPECT_EQ(box_texts_[0], "Do you want to run PRAVIK06?");
    EXPECT_NE(wavelength_shown.find("1.540598"), std::string::npos) << wavelength_shown;
    // The experiment's values and the indexing program's own stand under captions of their own.
    for (const auto& [group, first] : {std::pair<std::string, std::string>{"Experimental parameters", "Wavelength (A)"},
                                       {"Pravik 04 parameters", "Data absolute error (EPS)"}}) {
      const auto at = std::find(captions.begin(), captions.end(), group);
      ASSERT_NE(at, captions.end()) << group;
      ASSERT_NE(at + 1, captions.end()) << group;
      EXPECT_EQ(*(at + 1), first);
    }
    const std::vector<std::string> lines = Lines(out);
    ASSERT_GE(lines.size(), 10u);
    std::istringstream first(lines[6]);
    std::string n, itype;
    first >> n >> itype;
    EXPECT_EQ(itype, c.itype) << lines[6];
    std::istringstream third(lines[8]);
    std::string wave;
    third >> wave;
    EXPECT_EQ(wave, "1.540598") << lines[8];
  }
}

// A raw file of 20 detector cells of efficiency 2 and three steps: 20 profiles.
fs::path Write_Raw_File(const fs::path& dir) {
  const fs::path file = dir / "run.pa5o";
  std::ofstream out(file);
  out << "raw\n lambda : 1.5\n3\n";
  for (int d = 0; d < 20; ++d) out << "2 ";
  out << "\n0\n6\n7\n8\n9\n10\n11\n12\n";
  for (int p = 0; p < 3; ++p) {
    out << 10 + p;
    for (int d = 0; d < 20; ++d) out << " " << 100 + d;
    out << " 0\n";
  }
  return file;
}

TEST_F(File_Dialogs_Session, RawDataDialog158SetsTheEfficiencyCorrectionOnlyWhenChosen) {
  const fs::path raw = Write_Raw_File(work_);
  struct Case {
    const char* what;
    bool chosen;        // the chooser answered (else cancelled)
    bool not_correct;   // "DO NOT correct for Efficiency" clicked before OK
    int profiles;       // nperfiles after the command
    bool corrected;     // Use_Detector_Efficiencies after the command
    float last_counts;  // the first point of the last profile: cell 20's counts over its efficiency
  };
  const Case cases[] = {
      {"chooser cancelled", false, false, 0, false, 0.0f},
      {"DO NOT correct", true, true, 20, false, 119.0f},
      {"Correct (the default)", true, false, 40, true, 119.0f / 2.0f},
  };
  bool shown = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    shown = false;
    std::vector<std::function<void()>> steps{[&] { kt::Answer_File(c.chosen ? raw.string() : std::string()); }};
    if (c.chosen)
      steps.push_back([&] {
        shown = kt::Dialog_Visible(158);
        kt::Save_Screen_Picture(158, Picture(158));
        if (c.not_correct) kt::Click_Check_Box(158, 1526);
        kt::Press_Button(158, kit::Id_OK);
      });
    steps.push_back(Answer(1));
    Command(40157, std::move(steps));
    EXPECT_EQ(shown, c.chosen);
    EXPECT_TRUE(box_texts_.empty()) << box_texts_.front();
    EXPECT_EQ(State().nperfiles, c.profiles);
    EXPECT_EQ(State().Use_Detector_Efficiencies, c.corrected);
    if (c.profiles > 0) {
      EXPECT_FLOAT_EQ(State().PAT[c.profiles].y[0], c.last_counts);
    }
  }
  EXPECT_GT(fs::file_size(Picture(158)), 1000u);
}

}  // namespace

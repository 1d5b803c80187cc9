// The fixture of the window build's tests.
#include "window_fixture.h"

#include <sstream>

#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "base/reflection_code.h"
#include "base/run_arrays.h"
#include "base/run_dimensions.h"
#include "base/screen_messages.h"
#include "base/shell_state.h"
#include "system/units.h"
#include "testing.h"
#include "window/live_plot_window.h"
#include "window/run_start.h"
#include "window/window_main.h"
#include "window/window_state.h"

namespace tarnvale::window::testing_support {

namespace fs = std::filesystem;

// Tests in one process share the globals, the environment and the working directory, so each test
// starts by putting all three into a known state; TearDown gives back the directory and the hooks.
void Window_Test::SetUp() {
  previous_ = fs::current_path();
  const std::string root = quellix::testing_support::Unique_Temp_Path("tarnwin", "");
  fs::remove_all(root);
  // The final "/" lets tests append a file name directly, and TearDown counts on it when it works
  // back to the root.
  dir_ = root + "/work/";
  home_ = root + "/home/";
  fs::create_directories(dir_);
  fs::create_directories(home_);
  fs::current_path(dir_);
  ::setenv("HOME", home_.substr(0, home_.size() - 1).c_str(), 1);
  ::unsetenv("TARNVALE");
  // The program's state as a fresh process has it.
  for (std::string& name : Shell_Files.Names) name.clear();
  for (std::string& ext : Shell_Files.Data_Extensions) ext.clear();
  Run_Place.Directory.clear();
  Shell_Modes.Sequential = 0;
  Shell_Modes.Multi_Pattern_Form = false;
  Window_State.File_Loaded = false;
  Window_State.Last_Directory_Open = false;
  Window_State.Text_Pane = Window_State.Plot_Pane = 0;
  Live_Plot_State.Plot_Bitmap = 0;
  Live_Plot_State.Plot_Initialised = false;
  Live_Plot_State.Plot_Reset_Pending = false;
  Live_Plot_State.Plot_Limits = {};
  runs_.clear();
  // Copies the globals at the moment of launch, so a test sees what the command line had set by
  // then, even if they change later. The closure holds this fixture's address.
  auto record = [this](bool series, const std::string& line) {
    Started_Run r;
    r.series = series;
    r.argument_line = line;
    r.code = Shell_Files.Names[1];
    r.data = Data_File(1);
    r.extension = Data_Ext(1);
    r.run_directory = Run_Place.Directory;
    r.working_directory = fs::current_path().string();
    r.multi_pattern = Shell_Modes.Multi_Pattern_Form;
    r.sequential_mode = Shell_Modes.Sequential;
    runs_.push_back(r);
  };
  // A test that wants the real refinement passes nullptr here again before it runs the program.
  Set_Run_Launcher([record] { record(false, ""); });
  Set_Series_Launcher([record](std::string& line) { record(true, line); });
}

void Window_Test::TearDown() {
  kit::testing::Script_End();
  // The recorders point into this fixture, so they must be gone before it is destroyed.
  Set_Run_Launcher(nullptr);
  Set_Series_Launcher(nullptr);
  Set_Screen_Line_Writer(nullptr);
  quellix::system::Close_All_Units();
  // Leaves the test's directory before the tree that holds it is deleted.
  fs::current_path(previous_);
  // The first parent_path only drops the final "/": "/tmp/x/work/" gives "/tmp/x/work", the second
  // gives "/tmp/x", which holds both work and home.
  fs::remove_all(fs::path(dir_).parent_path().parent_path());
}

int Window_Test::Run_Program(const std::vector<std::string>& arguments) {
  std::vector<std::string> words = {"tarnwin"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // The pointers lead into the strings of words, which must not grow or change from here until the
  // program returns.
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  // The count leaves out the closing null: two arguments give 3, with four entries in argv.
  return Window_Main_Program(static_cast<int>(words.size()), argv.data());
}

// The 19 values follow the order of the names above them, so every head has Npr 5, Nph 1 and 0 for
// the rest after the job.
std::string Control_Head(int job) {
  return "COMM a pattern\n"
         "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut\n"
         "   " +
         std::to_string(job) + "   5   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0\n";
}

Plot_Reference Load_Reference_Pattern() {
  Plot_Reference ref;
  std::ifstream in(std::string(TARNVALE_TEST_DATA) + "/refinement_window/live_plot_reference.txt");
  // A missing file fails the test but does not stop here: the loop reads nothing and the pattern
  // is left with 0 points.
  EXPECT_TRUE(in.good());
  // The loop below does not compare its counts with these sizes, so the reference file has to stay
  // within 200 points and 20 reflections.
  Run_Dimensions.MaxPOINT = 200;
  Run_Dimensions.MaxREFLX = 20;
  Run_Dimensions.MaxPARAM = 3;
  Run_Dimensions.MaxOVERL = 2;
  PCR.NPATT = 1;
  Allocate_Dynamic_Arrays(PCR.NPATT);
  PCR.Cry = 0;
  PCR.Pattern_to_plot = 1;
  PCR_Pattern_Type& pat = PCR_Patterns[1];
  pat.Uni = 0;
  pat.Ipr = 0;
  pat.Int = false;
  pat.Debye_Scherrer = false;
  pat.Tsamp = 0.0f;
  pat.Nex = 0;
  // The reflection lines only add to these counts, so values left by an earlier test would be
  // included.
  for (auto& counts : PCR.Phase_Pattern_Count) counts.fill(0);
  Data_File(1) = "plot";
  Data_Ext(1) = ".dat";
  int points = 0, reflections = 0;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string key;
    words >> key;
    if (key == "pattern") {
      words >> pat.GLB[1] >> pat.GLB[2] >> pat.GLB[3] >> pat.Th1_TOF1 >> pat.Th2_TOF2 >> PCR.Nph;
    } else if (key == "phase") {
      int k = 0;
      words >> k;
      words >> PAR(k, 95, 1) >> PAR(k, 96, 1) >> PAR(k, 97, 1);
    } else if (key == "excluded") {
      // Counted up before use, because the regions are stored from index 1; points and reflections
      // work the same way.
      ++pat.Nex;
      words >> pat.Excl_Low[pat.Nex] >> pat.Excl_High[pat.Nex];
    } else if (key == "point") {
      ++points;
      words >> Pattern_Arrays.TXV(points, 1) >> Pattern_Arrays.Y(points, 1) >> Pattern_Arrays.YC(points, 1) >>
          Pattern_Arrays.BK(points, 1);
    } else if (key == "reflection") {
      ++reflections;
      int k = 0;
      words >> Refl_Arrays.REFS(reflections, 2, 1) >> Refl_Arrays.REFS(reflections, 4, 1) >> k;
      std::int32_t code = 0;
      EXPECT_TRUE(Make_Reflection_Code(1, 0, 0, 1, k, code));
      Refl_Arrays.IREFS(reflections, 1) = code;
      ++PCR.Phase_Pattern_Count[1][k];
    } else if (key == "limits") {
      words >> ref.xmin >> ref.xmax >> ref.ymin >> ref.ymax >> ref.margin;
    } else if (key == "probe" || key == "absent") {
      Plot_Probe p;
      p.kind = key;
      std::string hex;
      words >> p.what >> hex >> p.fx >> p.fy >> p.radius;
      const int v = std::stoi(hex, nullptr, 16);
      // Turns RRGGBB into a value with red lowest: ff0000 becomes 255, 0000ff becomes 16711680.
      p.rgb = ((v >> 16) & 255) + 256 * ((v >> 8) & 255) + 65536 * (v & 255);
      ref.probes.push_back(p);
    }
  }
  pat.NPTS = points;
  return ref;
}

}  // namespace tarnvale::window::testing_support

// The font configuration that the kit's text drawing starts keeps its caches until the process
// ends: the leak checker of the sanitizer build is told that these are no leaks of the program.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

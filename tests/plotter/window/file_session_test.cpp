// The file commands in a whole session of the plotter as its own process: a shipped pattern
// given on the command line is loaded, exported as an XY file and on the even grid, two peaks
// picked with the pointer are saved as a free peak list, the profiles are saved as a buffer,
// and the plotter exits; the exports read back through the pattern readers, the peak list holds
// the picks, the buffer names the pattern and the recent-file list names it first. The process
// is this test program run again on the child test below.
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "data_file_loader.h"
#include "patterns/pattern_file.h"
#include "plotter_main.h"
#include "plotter_state.h"
#include "testing.h"
#include "windows.h"

using namespace vistrell;
namespace kt = kit::testing;
namespace fs = std::filesystem;

TEST(File_Session, Child) {
  const char* work_text = std::getenv("VISTRELL_FILE_SESSION");
  if (work_text == nullptr) GTEST_SKIP() << "run by File_Session.LoadExportSaveBufferAndExit";
  const fs::path work = work_text;
  kit::Kit_Init();
  kt::Script_Begin();
  kt::Script_Step([] {
    if (kt::Box_Open()) kt::Answer_Box(1);  // no preference file
  });
  kt::Script_Step([] { kt::Choose_Menu(0, 40209); });
  kt::Script_Step([] { kt::Press_Button(183, kit::Id_OK); });
  kt::Script_Step([work] { kt::Answer_File((work / "mix_out.xys").string()); });
  kt::Script_Step([] { kt::Choose_Menu(0, 40208); });
  kt::Script_Step([work] { kt::Answer_File((work / "mix_even.dat").string()); });
  // Two peaks picked with the pointer in the peak-detection mode, saved as a free peak list.
  kt::Script_Step([] { kt::Choose_Menu(0, 40096); });
  kt::Script_Step([] { kt::Choose_Menu(0, 40093); });
  // Each pick is a quick click: press and release arrive together, before the plotter has
  // handled the press (which switches releases on).
  for (float f : {0.6f, 0.3f}) {
    kt::Script_Step([work, f] {
      const Plotter_State& s = State();
      kit::Window_Select(0);
      const int w = kit::Window_Info(1), h = kit::Window_Info(2);
      const int px = static_cast<int>((0.15f + 0.7f * f) * static_cast<float>(w));
      const int py = static_cast<int>(0.5f * static_cast<float>(h));
      std::ofstream(work / "picks.txt", std::ios::app)
          << s.X_Units_Min + f * (s.X_Units_Max - s.X_Units_Min) << ' '
          << (s.X_Units_Max - s.X_Units_Min) / (0.7f * static_cast<float>(w)) << '\n';
      kt::Mouse_Move(0, px, py);
      kt::Mouse_Press(0, px, py, 1);
      kt::Mouse_Release(0, px, py, 1);
    });
  }
  kt::Script_Step([] { kt::Choose_Menu(0, 40010); });
  kt::Script_Step([work] { kt::Answer_File((work / "mix_peaks.dat").string()); });
  kt::Script_Step([] { kt::Choose_Menu(0, 40009); });
  kt::Script_Step([work] { kt::Answer_File((work / "mix.buf").string()); });
  kt::Script_Step([work] {
    std::ofstream(work / "state.txt") << State().nperfiles << ' ' << State().PAT[1].n_points << '\n';
    kt::Choose_Menu(0, 40005);
  });
  Plotter_Start_Up({(work / "mix_x.xy").string()});
  for (;;) Plotter_Dispatch_One();  // the exit ends the process
}

TEST(File_Session, LoadExportSaveBufferAndExit) {
  const fs::path root = fs::temp_directory_path() / ("vistrell_file_session_" + std::to_string(::getpid()));
  fs::remove_all(root);
  const fs::path home = root / "home", suite = root / "suite", work = root / "work";
  for (const fs::path& d : {home, suite, work}) fs::create_directories(d);
  fs::copy_file(fs::path(TARNVALE_SOURCE_DIR) / "docs" / "examples" / "mix_x.dat", work / "mix_x.xy");
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("HOME", home.c_str(), 1);
    setenv("TARNVALE", suite.c_str(), 1);
    setenv("VISTRELL_FILE_SESSION", work.c_str(), 1);
    if (chdir(work.c_str()) != 0) _exit(126);
    execl("/proc/self/exe", "session", "--gtest_filter=File_Session.Child", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  pid_t done = 0;
  for (int t = 0; t < 600 && done == 0; ++t) {
    done = waitpid(pid, &status, WNOHANG);
    if (done == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (done == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    FAIL() << "the session did not end";
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::ifstream st(work / "state.txt");
  int n = 0, points = 0;
  st >> n >> points;
  ASSERT_EQ(n, 1);
  ASSERT_GT(points, 100);

  namespace qp = quellix::patterns;
  qp::Diffraction_Pattern source, xys, even;
  qp::Reset_Pattern_Error();
  qp::Read_Pattern_File((work / "mix_x.xy").string(), source, "XYSIGMA");
  qp::Read_Pattern_File((work / "mix_out.xys").string(), xys, "XYSIGMA");
  qp::Read_Pattern_File((work / "mix_even.dat").string(), even, "FreeFormat");
  ASSERT_FALSE(qp::Pattern_Error) << qp::Pattern_Error_Message;
  ASSERT_EQ(xys.n_points, source.n_points);
  for (int j = 0; j < source.n_points; j += 97) {
    EXPECT_NEAR(xys.x[j], source.x[j], 1e-3) << j;
    EXPECT_NEAR(xys.y[j], source.y[j], 1e-2) << j;
  }
  EXPECT_EQ(even.n_points, source.n_points);  // the pattern's even step
  EXPECT_NEAR(even.y[0], source.y[0], 1e-2);

  // The free peak list: the data file, its format, and the two picks in ascending order, each
  // within a pixel of the pointer, with no background.
  {
    std::ifstream picks(work / "picks.txt");
    std::vector<std::array<float, 2>> picked(2);  // x and one pixel in x
    for (auto& p : picked) picks >> p[0] >> p[1];
    ASSERT_TRUE(picks) << "no picks recorded";
    std::ifstream peaks(work / "mix_peaks.dat");
    ASSERT_TRUE(peaks) << "no peak list written";
    std::string header;
    std::getline(peaks, header);
    EXPECT_EQ(header, "! Data file : " + (work / "mix_x.xy").string());
    std::getline(peaks, header);
    EXPECT_EQ(header.substr(0, 14), "! Format    : ");
    std::getline(peaks, header);
    EXPECT_EQ(header, "! peak_position   peak_intensity    peak_background");
    std::vector<std::array<float, 3>> rows;
    for (std::string row; std::getline(peaks, row);) {
      if (row.find_first_not_of(' ') == std::string::npos) continue;
      ASSERT_EQ(row.size(), 45u) << row;  // 3F15.5
      rows.push_back({std::stof(row.substr(0, 15)), std::stof(row.substr(15, 15)), std::stof(row.substr(30, 15))});
    }
    ASSERT_EQ(rows.size(), 2u);
    const std::array<float, 2>& low = picked[1];  // picked second, listed first
    const std::array<float, 2>& high = picked[0];
    EXPECT_NEAR(rows[0][0], low[0], 1.5f * low[1]);
    EXPECT_NEAR(rows[1][0], high[0], 1.5f * high[1]);
    EXPECT_LT(rows[0][0], rows[1][0]);
    EXPECT_EQ(rows[0][2], 0.0f);
    EXPECT_EQ(rows[1][2], 0.0f);
  }

  // The buffer names the loaded pattern, which loads back as the one profile; the recent list
  // names the pattern first.
  std::ifstream buffer(work / "mix.buf");
  std::string line, rest;
  ASSERT_TRUE(std::getline(buffer, line));
  EXPECT_FALSE(std::getline(buffer, rest) && rest.find_first_not_of(' ') != std::string::npos) << rest;
  while (!line.empty() && line.back() == ' ') line.pop_back();
  EXPECT_EQ(fs::path(line), work / "mix_x.xy");
  Reset_Plotter_State();
  State().Dir_Separator = "/";
  Load_Data_File(line);
  ASSERT_EQ(State().nperfiles, 1);
  EXPECT_EQ(State().PAT[1].n_points, source.n_points);
  EXPECT_EQ(State().PAT[1].y, std::vector<float>(source.y.begin(), source.y.end()));
  std::ifstream recent(work / "vistrell.mlf");
  std::string first;
  std::getline(recent, first);
  EXPECT_NE(first.find("mix_x.xy"), std::string::npos) << first;
  fs::remove_all(root);
}

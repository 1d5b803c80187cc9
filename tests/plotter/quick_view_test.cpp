// The Quick View window's directory scan, labels, range and transfer to the main window, on the
// profile files of the reader's fixtures and a broken one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "plotter_state.h"
#include "quick_view.h"
#include "xspace.h"

using namespace vistrell;
namespace fs = std::filesystem;

namespace {

class Quick_View : public ::testing::Test {
 protected:
  void SetUp() override {
    Reset_Plotter_State();
    State().Dir_Separator = "/";
    dir = fs::temp_directory_path() / ("vistrell_qv_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path data = fs::path(TARNVALE_SOURCE_DIR) / "tests/data/plotter/prf";
    fs::copy_file(data / "eight_2theta_3phase.prf", dir / "a_first.prf");
    fs::copy_file(data / "eight_2theta_3phase.prf", dir / "b_second.prf");
    std::ofstream(dir / "c_broken.prf") << "not a profile file\n";
    std::ofstream(dir / "0_early.xrf") << "not a profile file either\n";
    std::ofstream(dir / "notes.txt") << "x\n";
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(Quick_View, ScanListsReadableFilesAndNamesTheOthers) {
  std::string unreadable;
  int calls = 0;
  ASSERT_EQ(Scan_Quick_View_Directory(dir.string(), unreadable,
                                      [&](int, int n) {
                                        ++calls;
                                        EXPECT_EQ(n, 4);
                                      }),
            0);
  EXPECT_EQ(calls, 4);
  Plotter_State& s = State();
  ASSERT_EQ(s.Quick_View_Count, 2);
  EXPECT_EQ(s.Quick_View_Files[1].file_name, "a_first.prf");
  EXPECT_EQ(s.Quick_View_Files[2].file_name, "b_second.prf");
  EXPECT_EQ(unreadable, "\rc_broken.prf\r0_early.xrf");  // the .xrf files after the .prf files
  EXPECT_EQ(Quick_View_Label(300.0f), "   Temperature: 300.00 K -- 26.84 C");
  s.Quick_View_Index = 1;
  ASSERT_TRUE(Read_Quick_View_File(dir.string()));
  EXPECT_EQ(Quick_View_Position_Text(), "( 1 / 2 )");
  float x1, x2, y1, y2;
  Quick_View_Full_Range(x1, x2, y1, y2);
  EXPECT_LT(x1, x2);
  EXPECT_LT(y1, y2);

  fs::remove_all(dir);
  fs::create_directories(dir);
  EXPECT_EQ(Scan_Quick_View_Directory(dir.string(), unreadable), 1);
}

TEST_F(Quick_View, FlatProfileGetsAUnitRange) {
  Diffraction_Pattern& p = State().Quick_View_Pattern;
  p.x = {1.0f, 2.0f, 3.0f};
  p.y = {5.0f, 5.0f, 5.0f};
  p.n_points = 3;
  float x1, x2, y1, y2;
  Quick_View_Full_Range(x1, x2, y1, y2);
  EXPECT_FLOAT_EQ(y2, 5.5f);
  EXPECT_FLOAT_EQ(y1, 4.5f - 0.2f);
  EXPECT_EQ(x1, 1.0f);
  EXPECT_EQ(x2, 3.0f);
}

// Tick rows by phase: between zero and the difference base when the base is below zero; for a
// high background (base above zero, where those rows would fall under the plot) the same
// fractions from the lowest intensity, inside the full range and above the base.
TEST_F(Quick_View, TickRowsByPhaseStayInsideThePlot) {
  struct Case {
    float ymin, ymax;
    int phase;
    float lower, upper;
  } cases[] = {{0.0f, 1000.0f, 1, -42.0f, -53.9f},
               {0.0f, 1000.0f, 3, -70.0f, -81.9f},
               {200.0f, 5000.0f, 1, -141.6f, -181.72f},
               {200.0f, 5000.0f, 2, -188.8f, -228.92f},
               {1000.0f, 2000.0f, 1, 958.0f, 946.1f},
               {1000.0f, 2000.0f, 2, 944.0f, 932.1f},
               {140.0f, 1140.0f, 1, 140.0f - 42.0f, 140.0f - 53.9f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ymin << ".." << c.ymax << " phase " << c.phase);
    float lower = 0, upper = 0;
    Quick_View_Tick_Rows(c.ymin, c.ymax, c.phase, lower, upper);
    EXPECT_NEAR(lower, c.lower, 1e-3f * std::max(1.0f, std::fabs(c.lower)));
    EXPECT_NEAR(upper, c.upper, 1e-3f * std::max(1.0f, std::fabs(c.upper)));
    // Always inside the full range, between the lowest intensity and the base of the difference.
    const float base = c.ymin - 0.14f * (c.ymax - c.ymin), y1 = c.ymin - 0.2f * (c.ymax - c.ymin);
    EXPECT_GT(std::min(lower, upper), y1);
    EXPECT_GT(std::min(lower, upper), base);
    EXPECT_LT(std::max(lower, upper), c.ymin + 1e-3f);
  }
}

TEST_F(Quick_View, TransferAppendsAsksOrRefuses) {
  Plotter_State& s = State();
  std::string unreadable, message;
  ASSERT_EQ(Scan_Quick_View_Directory(dir.string(), unreadable), 0);
  s.Quick_View_Index = 1;
  ASSERT_TRUE(Read_Quick_View_File(dir.string()));
  // Nothing loaded: appended as the refinement profile.
  ASSERT_EQ(Quick_View_To_Main(message, {}), 0) << message;
  EXPECT_EQ(s.nperfiles, 1);
  EXPECT_TRUE(s.Prf_Loaded);
  EXPECT_EQ(s.PAT[1].n_points, s.Quick_View_Pattern.n_points);
  // Loaded, marked active: asked; no keeps it, yes replaces it and keeps the count.
  s.ProfilePRFactive = 1;
  std::string asked;
  EXPECT_EQ(Quick_View_To_Main(message,
                               [&](const std::string& name) {
                                 asked = name;
                                 return false;
                               }),
            2);
  EXPECT_EQ(asked, s.Prf_Profiles[1].file_name);
  EXPECT_EQ(Quick_View_To_Main(message, [](const std::string&) { return true; }), 0);
  EXPECT_EQ(s.nperfiles, 1);
  // Marked loaded but no active entry: appended, never over entry 0.
  s.ProfilePRFactive = 0;
  EXPECT_EQ(Quick_View_To_Main(message, {}), 0);
  EXPECT_EQ(s.nperfiles, 2);
  EXPECT_EQ(s.PAT[0].n_points, 0);
  // A full table: refused.
  s.nperfiles = Max_Profiles;
  EXPECT_EQ(Quick_View_To_Main(message, {}), 1);
  EXPECT_EQ(message, "The maximum number of profiles has been attained!");
  EXPECT_EQ(s.nperfiles, Max_Profiles);
  // Another x space: the check's message.
  s.nperfiles = 2;
  s.Xspace = "TOF";
  EXPECT_EQ(Quick_View_To_Main(message, {}), 1);
  EXPECT_EQ(message.substr(0, 20), "Present space: TOF, ");
}

}  // namespace

// Exports of the shown profile and the background points file, read back: the free-format grid
// against scipy's cubic spline with end-secant slopes, large intensities still separated, XY
// sigma rooted only for variances.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../common/installed.h"
#include "pattern_exports.h"
#include "peak_lists.h"
#include "patterns/pattern_file.h"
#include "plotter_state.h"

namespace fs = std::filesystem;
using namespace vistrell;

namespace {

std::vector<std::string> Lines(const fs::path& p) {
  std::ifstream in(p);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// The columns xylib's converter reads from a file of the given type; empty when it fails.
std::vector<std::vector<double>> Xylib_Columns(const std::string& type, const fs::path& input, const fs::path& output) {
  const std::string exe = "/usr/bin/xyconv";
  std::vector<std::string> words{exe, "-s", "-t", type, input.string(), output.string()};
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return {};
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  std::vector<std::vector<double>> rows;
  for (const std::string& line : Lines(output)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream in(line);
    std::vector<double> row;
    for (double v; in >> v;) row.push_back(v);
    rows.push_back(row);
  }
  return rows;
}

class Pattern_Exports : public ::testing::Test {
 protected:
  void SetUp() override {
    Reset_Plotter_State();
    State().Dir_Separator = "/";
    dir = fs::temp_directory_path() / ("vistrell_exports_" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir);
  }
  void Add(std::vector<float> x, std::vector<float> y, std::vector<float> sigma, bool variance) {
    Plotter_State& s = State();
    const int k = ++s.nperfiles;
    Diffraction_Pattern& p = s.PAT[k];
    p.n_points = static_cast<int>(x.size());
    p.x = x, p.y = y, p.sigma = sigma;
    p.sigma_is_variance = variance;
    p.x_min = x.front(), p.x_max = x.back();
    p.title = "Test pattern";
    p.scat_var = "2theta";
    s.Profile_Shown[k] = 1;
  }
  fs::path dir;
};

TEST_F(Pattern_Exports, FreeFormatGridIsTheSplineAndReadsBack) {
  // An uneven profile and scipy's spline with end-secant slopes on the even grid
  // (scripts/reference/gen_plotter_export_reference.py).
  std::ifstream ref(fs::path(TARNVALE_TEST_DATA) / "plotter" / "export_spline.txt");
  std::string comment;
  std::getline(ref, comment);
  std::vector<float> x(25), y(25);
  std::vector<double> grid(25);
  for (int i = 0; i < 25; ++i) ref >> x[i] >> y[i];
  for (double& v : grid) ref >> v;
  ASSERT_TRUE(ref);
  Add(x, y, y, true);
  std::string error;
  ASSERT_TRUE(Write_Free_Format_Pattern((dir / "a.dat").string(), 1, error)) << error;
  quellix::patterns::Diffraction_Pattern back;
  quellix::patterns::Reset_Pattern_Error();
  quellix::patterns::Read_Pattern_File((dir / "a.dat").string(), back, "FreeFormat");
  ASSERT_FALSE(quellix::patterns::Pattern_Error) << quellix::patterns::Pattern_Error_Message;
  ASSERT_EQ(back.n_points, 25);
  for (int j = 0; j < 25; ++j) EXPECT_NEAR(back.y[j], grid[j], 0.005) << j;  // three decimals, single precision
  EXPECT_NEAR(back.x[24], x[24], 1e-4);
  const std::vector<std::string> lines = Lines(dir / "a.dat");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_NE(lines[0].find("  Test pattern"), std::string::npos);
}

// The free-format export's decimals follow the largest intensity: a pattern whose largest value
// is below 0.00005 was written all 0, and the weak points of a strong one lost their digits. Each
// value now reads back to a millionth of itself, x on a fine step too, and the file exported from
// the file read back is the same text. (The grids' abscissae are exact in binary where the
// intensities jump, so that the spline through them gives the points themselves.)
TEST_F(Pattern_Exports, FreeFormatValuesBelowTheFieldsLastDecimalReadBack) {
  struct Case {
    const char* name;
    float x0, step;
    std::vector<float> y;
  };
  const std::vector<Case> cases = {
      {"a largest intensity below 0.00005",
       10.0f,
       0.125f,
       {0.00004f, 1.0e-7f, 3.0e-5f, 0.0000125f, 4.5e-5f, 2.0e-6f, 0.00004f, 1.0e-7f, 3.0e-5f, 0.0000125f, 4.5e-5f,
        2.0e-6f}},
      {"weak and negative points of a strong pattern",
       10.0f,
       0.125f,
       {123456.789f, 0.00125f, -0.0035f, 1.0e-7f, 0.00004f, 98765.4f, 1.5f, 0.25f, 1234.5678f, 0.012345f, 7.0f,
        123456.789f}},
      {"a step of 0.0000125", 2.0f, 0.0000125f, std::vector<float>(12, 150.5f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset_Plotter_State();
    const int n = static_cast<int>(c.y.size());
    std::vector<float> x(c.y.size());
    for (int i = 0; i < n; ++i) x[i] = c.x0 + static_cast<float>(i) * c.step;
    Add(x, c.y, c.y, true);
    std::string error;
    ASSERT_TRUE(Write_Free_Format_Pattern((dir / "small.dat").string(), 1, error)) << error;
    quellix::patterns::Diffraction_Pattern back;
    quellix::patterns::Reset_Pattern_Error();
    quellix::patterns::Read_Pattern_File((dir / "small.dat").string(), back, "FreeFormat");
    ASSERT_FALSE(quellix::patterns::Pattern_Error) << quellix::patterns::Pattern_Error_Message;
    ASSERT_EQ(back.n_points, n);
    for (int i = 0; i < n; ++i) {
      EXPECT_NEAR(back.x[i], x[i], 1.0e-6f * x[i]) << i;
      EXPECT_NEAR(back.y[i], c.y[i], 1.0e-6f * std::fabs(c.y[i])) << i;
    }
    Reset_Plotter_State();
    const std::vector<float> bx(back.x.begin(), back.x.begin() + n), by(back.y.begin(), back.y.begin() + n);
    Add(bx, by, by, true);
    ASSERT_TRUE(Write_Free_Format_Pattern((dir / "again.dat").string(), 1, error)) << error;
    EXPECT_EQ(Lines(dir / "again.dat"), Lines(dir / "small.dat"));
  }
}

TEST_F(Pattern_Exports, LargeIntensitiesKeepTheirSeparatingBlank) {
  std::vector<float> x, y;
  for (int i = 0; i < 25; ++i) x.push_back(10.0f + 0.1f * i), y.push_back(i == 12 ? 2.5e6f : 1.5e5f + i);
  Add(x, y, y, true);
  std::string error;
  ASSERT_TRUE(Write_Free_Format_Pattern((dir / "big.dat").string(), 1, error)) << error;
  const std::vector<std::string> lines = Lines(dir / "big.dat");
  ASSERT_EQ(lines.size(), 4u);  // header, 10, 10, 5 values
  std::istringstream row(lines[2]);
  std::vector<double> values;
  for (double v; row >> v;) values.push_back(v);
  ASSERT_EQ(values.size(), 10u);
  EXPECT_NEAR(values[2], 2.5e6, 1.0);

  // Fields that a value fills keep a blank before it: the XY export's intensity and sigma in
  // their sixteen columns, the background points in their fifteen, read back to the values.
  Add({10.0f, 11.0f}, {3.0e11f, 200.0f}, {4.0e11f, 5.0f}, false);
  State().Profile_Shown[1] = 0;
  ASSERT_TRUE(Write_XYS_Pattern((dir / "big.xys").string(), 2, 0.0f, 100.0f, 0.0f, 0.0f, error)) << error;
  quellix::patterns::Diffraction_Pattern back;
  quellix::patterns::Reset_Pattern_Error();
  quellix::patterns::Read_Pattern_File((dir / "big.xys").string(), back, "XYSIGMA");
  ASSERT_FALSE(quellix::patterns::Pattern_Error) << quellix::patterns::Pattern_Error_Message;
  ASSERT_EQ(back.n_points, 2);
  EXPECT_FLOAT_EQ(back.y[0], 3.0e11f);
  EXPECT_FLOAT_EQ(back.x[1], 11.0f);
  State().N_Background_Points = 1;
  State().Bkg_Point_List[1] = {12.5f, 1.5e10f};
  ASSERT_TRUE(Write_Background_Points((dir / "big.bgr").string(), error));
  std::istringstream point(Lines(dir / "big.bgr")[3]);
  double px = 0, py = 0;
  ASSERT_TRUE(point >> px >> py);
  EXPECT_DOUBLE_EQ(px, 12.5);
  EXPECT_FLOAT_EQ(static_cast<float>(py), 1.5e10f);
}

// The peak lists the plotter writes for the indexing and propagation-vector programs keep a blank
// before a peak whose intensity or background fills its field: the last line of each reads back
// free-format to the peak written.
TEST_F(Pattern_Exports, PeakListsKeepLargeIntensitiesApart) {
  Plotter_State& s = State();
  s.N_Peaks = 1;
  s.Peak_List[1] = {41.25f, 3.0e9f, 2.0e9f};
  std::string error;
  ASSERT_TRUE(Write_Free_Peak_File((dir / "p.pks").string(), error)) << error;
  Pravik_Settings pravik;
  pravik.lines_used = 1;
  ASSERT_TRUE(Write_Pravik_File((dir / "p.prv").string(), pravik, error)) << error;
  ASSERT_TRUE(Write_Sombrix_File((dir / "p.sat").string(), Sombrix_Settings{}, error)) << error;
  for (const char* file : {"p.pks", "p.prv", "p.sat"}) {
    const std::vector<std::string> lines = Lines(dir / file);
    ASSERT_FALSE(lines.empty()) << file;
    std::istringstream row(lines.back());
    std::vector<double> values;
    for (double v; row >> v;) values.push_back(v);
    ASSERT_EQ(values.size(), 3u) << file << ": " << lines.back();
    EXPECT_FLOAT_EQ(static_cast<float>(values[0]), 41.25f) << file;
    EXPECT_FLOAT_EQ(static_cast<float>(values[1]), 3.0e9f) << file;
    EXPECT_FLOAT_EQ(static_cast<float>(values[2]), 2.0e9f) << file;
  }
}

TEST_F(Pattern_Exports, XysWindowBackgroundAndSigma) {
  Add({10.0f, 11.0f, 12.0f}, {100.0f, 200.0f, 300.0f}, {16.0f, 25.0f, 0.0f}, true);
  Add({10.0f, 11.0f, 12.0f}, {100.0f, 200.0f, 300.0f}, {4.0f, 5.0f, 0.0f}, false);
  State().Profile_Shown[1] = 0;  // only profile 2 is shown
  std::string error;
  ASSERT_TRUE(Write_XYS_Pattern((dir / "a.xys").string(), Exported_Profile(), 10.5f, 12.0f, 1.0f, 10.0f, error));
  std::vector<std::string> lines = Lines(dir / "a.xys");
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0], "XYDATA");
  EXPECT_EQ(lines[5], "! 2theta     Intensity");
  EXPECT_EQ(lines[6], "       11.0000          179.0000          5.0000");
  EXPECT_EQ(lines[7], "       12.0000          278.0000          0.0000");
  ASSERT_TRUE(Write_XYS_Pattern((dir / "b.xys").string(), 1, 0.0f, 100.0f, 0.0f, 0.0f, error));
  lines = Lines(dir / "b.xys");
  EXPECT_EQ(lines[6], "       10.0000          100.0000          4.0000");  // variance 16 rooted
  // Read back through the pattern module.
  quellix::patterns::Diffraction_Pattern back;
  quellix::patterns::Reset_Pattern_Error();
  quellix::patterns::Read_Pattern_File((dir / "b.xys").string(), back, "XYSIGMA");
  ASSERT_FALSE(quellix::patterns::Pattern_Error) << quellix::patterns::Pattern_Error_Message;
  EXPECT_EQ(back.n_points, 3);
  EXPECT_NEAR(back.y[2], 300.0f, 1e-3);
}

// A pattern normalised to a small monitor, or one measured on a fine step, holds values with more
// decimals than the XY export's four: they read back to a millionth of themselves (no intensity
// of 0, no two points on one x), and the file written from the file read back is the same text.
// (The reader takes a sigma below 0.001 for none, so the sigmas here stay above it.)
TEST_F(Pattern_Exports, XysValuesBelowTheFieldsLastDecimalReadBack) {
  struct Case {
    const char* name;
    std::vector<float> x, y, sigma;
  };
  const std::vector<Case> cases = {
      {"intensities and sigmas of a pattern normalised to a small monitor",
       {10.0f, 10.5f, 11.0f},
       {0.012345f, 0.25f, 3.0e-5f},
       {0.00111f, 0.005125f, 0.00105f}},
      {"a step of a hundred-thousandth",
       {2.00001f, 2.00002f, 2.00003f},
       {150.0f, 151.5f, 149.0f},
       {12.25f, 12.3f, 12.2f}},
      {"values the field holds", {10.0f, 11.0f, 12.0f}, {100.0f, 200.0f, 300.0f}, {4.0f, 5.0f, 6.0f}},
  };
  for (const Case& c : cases) {
    Reset_Plotter_State();
    Add(c.x, c.y, c.sigma, false);
    std::string error;
    ASSERT_TRUE(Write_XYS_Pattern((dir / "n.xys").string(), 1, 0.0f, 100.0f, 0.0f, 0.0f, error)) << error;
    quellix::patterns::Diffraction_Pattern back;
    quellix::patterns::Reset_Pattern_Error();
    quellix::patterns::Read_Pattern_File((dir / "n.xys").string(), back, "XYSIGMA");
    ASSERT_FALSE(quellix::patterns::Pattern_Error) << c.name << ": " << quellix::patterns::Pattern_Error_Message;
    ASSERT_EQ(back.n_points, 3) << c.name;
    for (int i = 0; i < 3; ++i) {
      const float sigma = back.sigma_is_variance ? std::sqrt(back.sigma[i]) : back.sigma[i];
      EXPECT_NEAR(back.x[i], c.x[i], 1e-6 * c.x[i]) << c.name << " x " << i;
      EXPECT_NEAR(back.y[i], c.y[i], 1e-6 * c.y[i]) << c.name << " y " << i;
      EXPECT_NEAR(sigma, c.sigma[i], 1e-6 * c.sigma[i]) << c.name << " sigma " << i;
    }
    Reset_Plotter_State();
    const auto first_three = [](const std::vector<float>& v) { return std::vector<float>(v.begin(), v.begin() + 3); };
    Add(first_three(back.x), first_three(back.y), first_three(back.sigma), back.sigma_is_variance);
    ASSERT_TRUE(Write_XYS_Pattern((dir / "again.xys").string(), 1, 0.0f, 100.0f, 0.0f, 0.0f, error)) << error;
    const std::vector<std::string> first = Lines(dir / "n.xys"), again = Lines(dir / "again.xys");
    ASSERT_EQ(first.size(), again.size()) << c.name;
    for (std::size_t k = 6; k < first.size(); ++k) EXPECT_EQ(again[k], first[k]) << c.name << " line " << k;
  }
}

TEST_F(Pattern_Exports, BackgroundPointsFile) {
  Plotter_State& s = State();
  s.Prf_Profiles[1].directory = "/data";
  s.Prf_Profiles[1].file_name = "run.dat";
  s.PAT[1].format_tag = "XYSIGMA";
  bool failed = false;
  std::string message;
  Save_Background_Points(failed, message);
  EXPECT_TRUE(failed);
  EXPECT_EQ(message, "No background points has been selected");
  s.N_Background_Points = 2;
  s.Bkg_Point_List[1] = {12.5f, 341.25f};
  s.Bkg_Point_List[2] = {20.0f, 300.0f};
  std::string error;
  ASSERT_TRUE(Write_Background_Points((dir / "b.bgr").string(), error));
  const std::vector<std::string> lines = Lines(dir / "b.bgr");
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "! Data file : /data/run.dat");
  EXPECT_EQ(lines[1], "! Format    : XYSIGMA");
  EXPECT_EQ(lines[3], "       12.50000      341.25000");
}

TEST_F(Pattern_Exports, BothExportsReadBackThroughXylibToTheSamePoints) {
  ASSERT_TRUE(quellix::testing_support::Installed("/usr/bin/xyconv", "libxy-bin"));
  std::vector<float> x, y, sigma;
  for (int i = 0; i < 23; ++i) {
    x.push_back(20.0f + 0.05f * static_cast<float>(i));
    y.push_back(120.0f + 37.5f * static_cast<float>(i % 7) + (i == 11 ? 2.0e5f : 0.0f));
    sigma.push_back(std::sqrt(y.back()));
  }
  Add(x, y, sigma, false);
  std::string error;
  ASSERT_TRUE(Write_Free_Format_Pattern((dir / "x.dat").string(), 1, error)) << error;
  ASSERT_TRUE(Write_XYS_Pattern((dir / "x.xys").string(), 1, 0.0f, 100.0f, 0.0f, 0.0f, error)) << error;
  struct Case {
    const char* file;
    const char* xylib_type;
    const char* own_format;
  } cases[] = {{"x.dat", "riet7", "FreeFormat"}, {"x.xys", "text", "XYSIGMA"}};
  for (const Case& c : cases) {
    quellix::patterns::Diffraction_Pattern own;
    quellix::patterns::Reset_Pattern_Error();
    quellix::patterns::Read_Pattern_File((dir / c.file).string(), own, c.own_format);
    ASSERT_FALSE(quellix::patterns::Pattern_Error) << c.file << ": " << quellix::patterns::Pattern_Error_Message;
    const auto rows = Xylib_Columns(c.xylib_type, dir / c.file, dir / (std::string(c.file) + ".xy"));
    ASSERT_EQ(static_cast<int>(rows.size()), own.n_points) << c.file;
    ASSERT_EQ(own.n_points, 23) << c.file;
    for (int j = 0; j < own.n_points; ++j) {
      const auto& row = rows[j];
      ASSERT_GE(row.size(), 2u) << c.file;
      EXPECT_NEAR(row[0], own.x[j], 1e-4) << c.file << " " << j;
      EXPECT_NEAR(row[1], own.y[j], 1e-3 * std::max(1.0, std::abs(row[1]))) << c.file << " " << j;
      // The even grid through the points keeps the measured values on the measured x.
      EXPECT_NEAR(row[1], y[j], 0.05) << c.file << " " << j;
    }
  }
}

}  // namespace

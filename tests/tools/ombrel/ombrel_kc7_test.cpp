// The KC7 image of a group's frames, its file and the vertical integration into the pattern.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <algorithm>
#include <fstream>

#include "instrument/numor_records.h"
#include "ombrel_kc7.h"
#include "ombrel_volume.h"
#include "../../common/tool_process.h"

namespace {

namespace fs = std::filesystem;
using quellix::testing_support::Fresh_Tool_Folder;
using quellix::testing_support::Read_Text_File;
using quellix::testing_support::Run_Tool;
namespace qi = quellix::instrument;

// A KC7 numor: every cell counts `counts`, frame k at first-detector angle start + k * step.
qi::Powder_Numor_Type KC7_Numor(int frames, float start, float step, float monitor = 100.0f, float counts = 1.0f) {
  qi::Powder_Numor_Type num;
  const int angles = 2, pixels = 128 * 128;
  qi::Init_Powder_Numor(num, &angles, &pixels, &frames);
  num.tmc_angles.allocate(5, frames);
  for (int k = 0; k < frames; ++k) {
    num.tmc_angles(1, k) = monitor;
    num.tmc_angles(3, k) = start + k * step;
  }
  std::fill(num.counts.values.begin(), num.counts.values.end(), counts);
  num.title = "kc7 test";
  return num;
}

std::vector<std::int32_t> Read_Ints(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::vector<std::int32_t> v;
  unsigned char b[4];
  while (in.read(reinterpret_cast<char*>(b), 4))
    v.push_back(static_cast<std::int32_t>(b[0] | b[1] << 8 | b[2] << 16 | b[3] << 24));
  return v;
}

struct In_Folder {
  fs::path old = fs::current_path();
  explicit In_Folder(const std::string& name) {
    const fs::path dir = fs::temp_directory_path() / ("ombrel_kc7_" + std::to_string(::getpid())) / name;
    fs::create_directories(dir);
    fs::current_path(dir);
  }
  ~In_Folder() { fs::current_path(old); }
};

std::string Build(std::vector<qi::Powder_Numor_Type> list, quellix::patterns::Diffraction_Pattern& pattern,
                  std::vector<bool> excluded = std::vector<bool>(128, false), float percentage = 100.0f) {
  std::vector<bool> active(list.size(), true);
  testing::internal::CaptureStdout();
  ombrel::Build_KC7_Image(list, static_cast<int>(list.size()), active, excluded, pattern, nullptr, percentage, nullptr);
  return testing::internal::GetCapturedStdout();
}

}  // namespace

TEST(OmbrelKC7, OneFrameLandsEachDetectorInItsColumn) {
  In_Folder here("one");
  quellix::patterns::Diffraction_Pattern pattern;
  const std::string screen = Build({KC7_Numor(1, 10.0f, 0.0f)}, pattern);
  ASSERT_FALSE(qi::Err_Instrm_Data) << qi::Err_Instrm_Data_Mess;
  EXPECT_NE(screen.find(" => Vertical Integration between cells:    1 128"), std::string::npos) << screen;
  // 128 columns, step round(10000 / 127) = 79 thousandths from 0.05: detector 1 at 10 degrees in column 126.
  const std::vector<std::int32_t> image = Read_Ints("kc7.bin");
  ASSERT_EQ(image.size(), 2u + 128u * 128u);
  EXPECT_EQ(image[0], 128);
  EXPECT_EQ(image[1], 128);
  // 128 cells hit the column; scaled by 16384 active cells / 128 hits.
  for (int c = 0; c < 128; ++c) EXPECT_EQ(image[2 + c + 128 * 125], 128) << c;
  EXPECT_EQ(image[2 + 128 * 124], 0);
  EXPECT_EQ(pattern.n_points, 127);
  EXPECT_FLOAT_EQ(pattern.x[0], 0.05f);
  EXPECT_NEAR(pattern.step, 0.079f, 1e-6f);
  EXPECT_FLOAT_EQ(pattern.x_max, 10.0f);
  // The central cells keep their column; the pattern there averages the image.
  EXPECT_GT(pattern.y[125], 0.0f);
}

TEST(OmbrelKC7, ExclusionsPercentagesAndRefusedGroups) {
  In_Folder here("two");
  quellix::patterns::Diffraction_Pattern pattern;
  std::vector<bool> excluded(128, false);
  excluded[0] = true;
  std::string screen = Build({KC7_Numor(1, 10.0f, 0.0f)}, pattern, excluded, 50.0f);
  ASSERT_FALSE(qi::Err_Instrm_Data);
  EXPECT_NE(screen.find(" => Vertical Integration between cells:   33  96"), std::string::npos) << screen;
  EXPECT_EQ(Read_Ints("kc7.bin")[2 + 128 * 125], 0);
  screen = Build({KC7_Numor(1, 10.0f, 0.0f)}, pattern, std::vector<bool>(128, false), 0.0f);
  EXPECT_NE(screen.find(" => Vertical Integration between cells:   64  65"), std::string::npos);

  // Five frames 0.3 apart pass, 0.35 apart do not; a frame monitor of zero is refused.
  Build({KC7_Numor(5, 10.0f, 0.3f)}, pattern);
  EXPECT_FALSE(qi::Err_Instrm_Data);
  struct Case {
    qi::Powder_Numor_Type num;
    const char* message;
  } cases[] = {
      {KC7_Numor(5, 10.0f, 0.35f), " The number of frames and step for each frame are incompatible with this routine!"},
      {KC7_Numor(2, 10.0f, 0.1f, 0.0f), " A frame of an active Numor has a monitor of zero!"},
  };
  for (const Case& c : cases) {
    fs::remove("kc7.bin");
    Build({c.num}, pattern);
    EXPECT_TRUE(qi::Err_Instrm_Data);
    EXPECT_EQ(qi::Err_Instrm_Data_Mess, std::string(c.message).substr(0, qi::Err_Instrm_Data_Mess.size()));
    EXPECT_EQ(pattern.n_points, 0);
    EXPECT_FALSE(fs::exists("kc7.bin"));
  }
}

// A calibration that places detector d at -1.25 d, as the bank does without one, every cell
// active with efficiency 1 but where `dead` marks it inactive and `zero` gives it efficiency 0.
qi::Calibration_Detector_Type KC7_Calibration(int dead, int zero) {
  qi::Calibration_Detector_Type cal;
  cal.name = "KC7";
  cal.n_det = 128;
  cal.n_points_det = 128;
  cal.pos_x.resize(128);
  for (int d = 0; d < 128; ++d) cal.pos_x[d] = -1.25f * d;
  cal.effic.assign(128 * 128, 1.0f);
  cal.active.assign(128 * 128, 1);
  if (dead >= 0) cal.active[dead] = 0;
  if (zero >= 0) cal.effic[zero] = 0.0f;
  return cal;
}

// A cell of efficiency 0 left active gave counts / 0 to the image and the pattern; it is a dead
// cell: image and pattern are those of the same calibration with the cell inactive.
TEST(OmbrelKC7, CellOfZeroEfficiencyIsADeadCell) {
  In_Folder here("zero_efficiency");
  struct Case {
    const char* what;
    float counts;
    int cell;  // efficiency index, cell fastest
  } cases[] = {
      {"counting cell of detector 1", 1.0f, 5},
      {"cell without counts of detector 2", 0.0f, 128 + 40},
  };
  for (const Case& c : cases) {
    std::vector<bool> active(1, true);
    const std::vector<bool> excluded(128, false);
    auto build = [&](const qi::Calibration_Detector_Type& cal, quellix::patterns::Diffraction_Pattern& pattern) {
      testing::internal::CaptureStdout();
      ombrel::Build_KC7_Image({KC7_Numor(1, 10.0f, 0.0f, 100.0f, c.counts)}, 1, active, excluded, pattern, nullptr,
                              100.0f, &cal);
      testing::internal::GetCapturedStdout();
      EXPECT_FALSE(qi::Err_Instrm_Data) << c.what << ": " << qi::Err_Instrm_Data_Mess;
      return Read_Ints("kc7.bin");
    };
    quellix::patterns::Diffraction_Pattern dead_pattern, zero_pattern;
    const std::vector<std::int32_t> dead_image = build(KC7_Calibration(c.cell, -1), dead_pattern);
    const std::vector<std::int32_t> zero_image = build(KC7_Calibration(-1, c.cell), zero_pattern);
    EXPECT_EQ(zero_image, dead_image) << c.what;
    ASSERT_EQ(zero_pattern.n_points, dead_pattern.n_points) << c.what;
    for (int i = 0; i < zero_pattern.n_points; ++i) {
      EXPECT_TRUE(std::isfinite(zero_pattern.y[i]) && std::isfinite(zero_pattern.sigma[i])) << c.what << " point " << i;
      EXPECT_EQ(zero_pattern.y[i], dead_pattern.y[i]) << c.what << " point " << i;
      EXPECT_EQ(zero_pattern.sigma[i], dead_pattern.sigma[i]) << c.what << " point " << i;
    }
  }
  // Tables of a calibration without dead cells for the tests after this one.
  ombrel::KC7_Efficiency_Table.assign(128 * 128, 1.0f);
  ombrel::KC7_Active_Cell_Table.assign(128 * 128, true);
}

TEST(OmbrelVolume, GapFillingReadsOnlyTheUnfilledGrid) {
  // 3 x 3 x 3: only the centre can be filled; its six neighbours 1..6 give 21 / 6.
  std::vector<float> v(27, 9.0f);
  v[13] = 0.0f;
  const int faces[6] = {12, 14, 10, 16, 4, 22};
  for (int i = 0; i < 6; ++i) v[faces[i]] = static_cast<float>(i + 1);
  ombrel::Fill_Empty_Interior_Points(v, {3, 3, 3});
  EXPECT_FLOAT_EQ(v[13], 21.0f / 6.0f);
  // A negative average counts as empty; a face point is never filled.
  std::vector<float> w(27, 6.0f);
  w[13] = -2.0f;
  w[0] = 0.0f;
  ombrel::Fill_Empty_Interior_Points(w, {3, 3, 3});
  EXPECT_FLOAT_EQ(w[13], 6.0f);
  EXPECT_FLOAT_EQ(w[0], 0.0f);
  // Two neighbouring empty points in 4 x 3 x 3: each sees the other as 0, not as filled.
  std::vector<float> u(36, 6.0f);
  u[1 + 4 * (1 + 3 * 1)] = 0.0f;
  u[2 + 4 * (1 + 3 * 1)] = 0.0f;
  ombrel::Fill_Empty_Interior_Points(u, {4, 3, 3});
  EXPECT_FLOAT_EQ(u[1 + 4 * (1 + 3 * 1)], 5.0f);
  EXPECT_FLOAT_EQ(u[2 + 4 * (1 + 3 * 1)], 5.0f);
  // 2 x 2 x 2: nothing is filled.
  std::vector<float> t(8, 0.0f);
  ombrel::Fill_Empty_Interior_Points(t, {2, 2, 2});
  for (float x : t) EXPECT_EQ(x, 0.0f);
}

#include <sys/wait.h>

#include <cmath>
#include <sstream>

#include "patterns/diffraction_pattern.h"
#include "patterns/pattern_file.h"

namespace {

int Run_Ombrel(const fs::path& dir, const std::vector<std::string>& args) { return Run_Tool(dir, OMBREL_EXE, args); }

}  // namespace

// Two full frames of the 128 x 128 detector (scripts/reference/make_numor_fixtures.py): the image file, the
// integrated pattern read back through the suite's reader, and the log.
TEST(OmbrelKC7, FullFramesRunEndToEnd) {
  const fs::path run = Fresh_Tool_Folder("ombrel_kc7", "full");
  fs::create_directories(run / "data");
  fs::copy_file(fs::path(TARNVALE_SOURCE_DIR) / "tests/data/instrument/numors/kc7_full_033004", run / "data/033004");
  ASSERT_EQ(Run_Ombrel(run, {"-ins", "kc7", "-dir", "data", "-num", "33004", "-cod", "full"}), 0)
      << Read_Text_File(run / "screen.txt");
  const std::string screen = Read_Text_File(run / "screen.txt");
  EXPECT_NE(screen.find(" => Vertical Integration between cells:    1 128"), std::string::npos) << screen;
  const std::vector<std::int32_t> image = Read_Ints(run / "kc7.bin");
  // 128 cells by the columns of the two frames' angles (more than one frame's 128).
  ASSERT_GE(image.size(), 2u);
  EXPECT_EQ(image[0], 128);
  EXPECT_GT(image[1], 128);
  ASSERT_EQ(image.size(), 2u + static_cast<std::size_t>(image[1]) * 128u);
  // Both frames count k times the same cell profile over a monitor of 1000 k: every cell of the
  // image is filled by one or both frames alike, so the image holds no negative value and is
  // not empty.
  EXPECT_TRUE(std::all_of(image.begin() + 2, image.end(), [](std::int32_t v) { return v >= 0; }));
  EXPECT_GT(std::count_if(image.begin() + 2, image.end(), [](std::int32_t v) { return v > 0; }), 128 * 64);

  quellix::patterns::Diffraction_Pattern pattern;
  quellix::patterns::Read_Pattern_File((run / "full_033004.xys").string(), pattern, "XYSIGMA");
  ASSERT_FALSE(quellix::patterns::Pattern_Error);
  EXPECT_GT(pattern.n_points, 200);
  EXPECT_FLOAT_EQ(pattern.x[0], 0.05f);
  EXPECT_TRUE(std::all_of(pattern.y.begin(), pattern.y.begin() + pattern.n_points, [](float y) { return y >= 0.0f; }));
  // Every detector has the same cell profile and both frames the same counts per monitor: the
  // columns that detectors reach integrate to one flat level, the last point's.
  const float level = pattern.y[pattern.n_points - 1];
  EXPECT_GT(level, 0.0f);
  const auto reached =
      std::count_if(pattern.y.begin(), pattern.y.begin() + pattern.n_points, [](float y) { return y > 0; });
  const auto flat = std::count_if(pattern.y.begin(), pattern.y.begin() + pattern.n_points,
                                  [&](float y) { return std::fabs(y - level) <= 1e-4f * level; });
  EXPECT_GT(reached, pattern.n_points / 2);
  EXPECT_GT(flat, reached * 3 / 4);  // the rest lie at the edges of the detectors
  EXPECT_FLOAT_EQ(*std::max_element(pattern.y.begin(), pattern.y.begin() + pattern.n_points), level);
  EXPECT_GT(pattern.x[pattern.n_points - 1], 159.0f);
  const std::string log = Read_Text_File(run / "ombrel.log");
  EXPECT_NE(log.find(" => Writing file: full_033004.xys"), std::string::npos);
  EXPECT_NE(log.find(" => Program Ombrel finished normally"), std::string::npos);
}

namespace {

// A KC7 calibration file: detector d at -1.25 d, every pair of detectors active over all its
// points, the first pair over `first`..128 and 129..256, every efficiency 1 but that of point 1
// of detector 1, which is `efficiency`.
std::string KC7_Calibration_File(int first, float efficiency) {
  std::ostringstream out;
  out << "KC7 calibration\nangles\n";
  for (int d = 0; d < 128; ++d) out << ' ' << -1.25f * d << (d % 6 == 5 || d == 127 ? "\n" : "");
  out << "zones\n";
  for (int d = 0; d < 128; d += 2) out << ' ' << (d == 0 ? first : 1) << " 128 129 256\n";
  out << "efficiencies\n";
  for (int d = 0; d < 128; ++d)
    for (int p = 0; p < 128; ++p)
      out << ' ' << (d == 0 && p == 0 ? efficiency : 1.0f) << (p % 6 == 5 || p == 127 ? "\n" : "");
  return out.str();
}

}  // namespace

// The two full frames with a calibration file: a point of efficiency 0 gives the image file and
// the pattern file of the same calibration with that point outside the active zone, where it
// wrote an infinity into both with status 0.
TEST(OmbrelKC7, CalibrationPointOfZeroEfficiencyRunsAsADeadPoint) {
  const fs::path run = Fresh_Tool_Folder("ombrel_kc7", "zero_efficiency");
  fs::create_directories(run / "data");
  fs::copy_file(fs::path(TARNVALE_SOURCE_DIR) / "tests/data/instrument/numors/kc7_full_033004", run / "data/033004");
  struct Case {
    const char* code;
    int first;
    float efficiency;
  } cases[] = {{"dead", 2, 1.0f}, {"zero", 1, 0.0f}};
  for (const Case& c : cases) {
    std::ofstream(run / (std::string(c.code) + ".cal")) << KC7_Calibration_File(c.first, c.efficiency);
    ASSERT_EQ(Run_Ombrel(run, {"-ins", "kc7", "-dir", "data", "-num", "33004", "-cod", c.code, "-cal",
                               std::string(c.code) + ".cal"}),
              0)
        << c.code << "\n"
        << Read_Text_File(run / "screen.txt");
    EXPECT_NE(Read_Text_File(run / "screen.txt").find(" => Calibration file: " + std::string(c.code) + ".cal"),
              std::string::npos)
        << c.code;
    fs::rename(run / "kc7.bin", run / (std::string(c.code) + "_kc7.bin"));
  }
  EXPECT_EQ(Read_Ints(run / "zero_kc7.bin"), Read_Ints(run / "dead_kc7.bin"));
  quellix::patterns::Diffraction_Pattern dead, zero;
  quellix::patterns::Read_Pattern_File((run / "dead_033004.xys").string(), dead, "XYSIGMA");
  ASSERT_FALSE(quellix::patterns::Pattern_Error);
  quellix::patterns::Read_Pattern_File((run / "zero_033004.xys").string(), zero, "XYSIGMA");
  ASSERT_FALSE(quellix::patterns::Pattern_Error);
  ASSERT_GT(dead.n_points, 200);
  ASSERT_EQ(zero.n_points, dead.n_points);
  for (int i = 0; i < dead.n_points; ++i) {
    EXPECT_TRUE(std::isfinite(zero.y[i]) && std::isfinite(zero.sigma[i])) << i;
    EXPECT_EQ(zero.y[i], dead.y[i]) << i;
    EXPECT_EQ(zero.sigma[i], dead.sigma[i]) << i;
  }
}

#include <cstring>
#include <iostream>

#include "diffractometer/area_detector.h"
#include "instrument/instrument_description.h"

namespace {

// Halves away from zero, as the volume rounds the grid indices.
int Nearest(float x) { return static_cast<int>(std::lround(x)); }

}  // namespace

// Every pixel's (h, k, l) is known from the orientation and the detector geometry: the volume
// holds, at each grid point, the mean of the whole counts of the pixels nearest to it, and each
// empty interior point the sixth of its face neighbours' sum.
TEST(OmbrelVolume, PixelsOfKnownIndicesAverageOntoTheirGridPoints) {
  In_Folder here("volume");
  namespace dif = quellix::diffractometer;
  const quellix::Mat3f ub{{{0.1f, 0.0f, 0.0f}, {0.0f, 0.08f, 0.0f}, {0.0f, 0.0f, 0.125f}}};
  qi::Combine_UB_Setting_Matrices(1.5f, ub);
  const float distance = 488.0f, gap = 2.0f;
  const int nh = 32, nv = 32, type = 2;
  dif::Set_Diffractometer_Settings(&distance, &gap, &gap, &nh, &nv, &type);

  qi::SXTAL_Numor_Type num;
  const int angles = 4, pixels = nh * nv, frames = 3;
  qi::Init_SXTAL_Numor(num, &angles, &pixels, &frames);
  num.numor = 12345;
  num.scan_type = "omega";
  num.angles = {0.0f, 10.0f, 20.0f, 40.0f, 0.0f};
  num.tmc_angles.allocate(5, frames);
  for (int k = 0; k < frames; ++k) num.tmc_angles(3, k) = 20.0f + 0.5f * k;
  for (int k = 0; k < frames; ++k)
    for (int p = 0; p < pixels; ++p) num.counts(p, k) = 100.0f * (k + 1) + static_cast<float>(p % 97) + 0.9f;

  // The indices of every pixel, and the covered range from the eight corners.
  const auto& inv = qi::Current_Orientation.ub_inv;
  auto hkl = [&](int i, int j, int k) {
    const quellix::Vec3f z = dif::Get_Frame_Angles(i, j, k, num);
    quellix::Vec3f h{};
    for (int m = 0; m < 3; ++m) h[m] = inv[m][0] * z[0] + inv[m][1] * z[1] + inv[m][2] * z[2];
    return h;
  };
  std::array<float, 3> lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
  for (int k : {1, frames})
    for (int i : {1, nv})
      for (int j : {1, nh}) {
        const auto h = hkl(i, j, k);
        for (int m = 0; m < 3; ++m) {
          lo[m] = std::min(lo[m], h[m]);
          hi[m] = std::max(hi[m], h[m]);
        }
      }
  num.hkl_min = lo;
  num.hkl_max = hi;
  ASSERT_GT(hi[0] - lo[0], 0.01f);
  // Grid corners inside the covered range, typed with six decimals.
  std::array<float, 3> gmin{}, gmax{};
  char answer[200];
  for (int m = 0; m < 3; ++m) {
    gmin[m] = std::ceil(lo[m] * 1e4f) / 1e4f;
    gmax[m] = std::floor(hi[m] * 1e4f) / 1e4f;
  }
  std::snprintf(answer, sizeof answer, "%.4f %.4f %.4f\n%.4f %.4f %.4f\n6 5 4\n", gmin[0], gmin[1], gmin[2], gmax[0],
                gmax[1], gmax[2]);
  // The volume reads the corners back from the text: the expected binning uses those values.
  std::sscanf(answer, "%f %f %f %f %f %f", &gmin[0], &gmin[1], &gmin[2], &gmax[0], &gmax[1], &gmax[2]);
  const std::array<int, 3> g{6, 5, 4};
  std::array<float, 3> step{};
  for (int m = 0; m < 3; ++m) step[m] = (gmax[m] - gmin[m]) / static_cast<float>(g[m]);
  std::vector<double> sum(120, 0.0), hits(120, 0.0);
  for (int k = 1; k <= frames; ++k)
    for (int j = 1; j <= nh; ++j)
      for (int i = 1; i <= nv; ++i) {
        const auto h = hkl(i, j, k);
        std::array<int, 3> idx{};
        bool inside = true;
        for (int m = 0; m < 3; ++m) {
          idx[m] = Nearest((h[m] - gmin[m]) / step[m]);
          inside = inside && idx[m] >= 1 && idx[m] <= g[m];
        }
        if (!inside) continue;
        const int p = (j - 1) * nv + i - 1;
        const std::size_t q = idx[0] - 1 + g[0] * ((idx[1] - 1) + g[1] * (idx[2] - 1));
        sum[q] += std::trunc(num.counts(p, k - 1));
        hits[q] += 1;
      }
  std::vector<float> expected(120, 0.0f);
  for (std::size_t q = 0; q < 120; ++q) expected[q] = hits[q] > 0 ? static_cast<float>(sum[q] / hits[q]) : 0.0f;
  const int filled_before = static_cast<int>(std::count_if(hits.begin(), hits.end(), [](double h) { return h > 0; }));
  ASSERT_GT(filled_before, 10);
  ombrel::Fill_Empty_Interior_Points(expected, g);

  std::istringstream keyboard(answer);
  std::streambuf* old = std::cin.rdbuf(keyboard.rdbuf());
  testing::internal::CaptureStdout();
  const bool ok = ombrel::Build_HKL_Volume({num}, 1);
  const std::string screen = testing::internal::GetCapturedStdout();
  std::cin.rdbuf(old);
  ASSERT_TRUE(ok) << screen;
  EXPECT_NE(screen.find(" => Cell parameters:    10.0000   12.5000    8.0000   90.00   90.00   90.00"),
            std::string::npos)
      << screen;
  EXPECT_NE(screen.find("     Number of divisions :            6           5           4\n"), std::string::npos);
  EXPECT_NE(screen.find("         h-steps(r.l.u.) :   "), std::string::npos);
  std::ifstream in("Z_hkl_012345_012345.bin", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(bytes.size(), 112u + 4u * 120u);
  int dims[3];
  std::memcpy(dims, bytes.data() + 100, sizeof dims);
  EXPECT_EQ(dims[0], 6);
  EXPECT_EQ(dims[1], 5);
  EXPECT_EQ(dims[2], 4);
  std::vector<float> volume(120);
  std::memcpy(volume.data(), bytes.data() + 112, 4 * 120);
  for (std::size_t q = 0; q < 120; ++q) EXPECT_NEAR(volume[q], expected[q], 1e-3f * std::max(1.0f, expected[q])) << q;
}

// Map statistics, box resampling and plane sections against numpy and scipy.ndimage
// (scripts/reference/make_density_map_references.py), and their edge cases.
#include "densitymaps/rho_statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace quellix::densitymaps {
namespace {

std::string Data(const std::string& name) { return std::string(TARNVALE_TEST_DATA) + "/densitymaps/" + name; }

// Next line of a reference file that is not a comment.
bool Next_Line(std::ifstream& in, std::string& line) {
  // Blank lines and lines starting with # are skipped. On true, line holds the accepted text; on
  // false it holds no new data line.
  while (std::getline(in, line))
    if (!line.empty() && line[0] != '#') return true;
  return false;
}

// A map together with the statistics the reference file gives for it.
struct Smooth_Map {
  Rho_Grid rho;
  Rho_Statistics numpy;
};

Smooth_Map Read_Smooth_Map() {
  std::ifstream in(Data("smooth_map.txt"));
  std::string line;
  Smooth_Map m;
  Next_Line(in, line);
  int n1, n2, n3;
  std::istringstream(line) >> n1 >> n2 >> n3;
  m.rho = Rho_Grid(n1, n2, n3);
  // The file has one value per line in the storage order of rho.values, so the grid must have its
  // size before this loop.
  for (float& v : m.rho.values) {
    Next_Line(in, line);
    v = std::stof(line);
  }
  Next_Line(in, line);
  // The last data line lists maximum, minimum, average and sigma in this order.
  std::istringstream(line) >> m.numpy.maximum >> m.numpy.minimum >> m.numpy.average >> m.numpy.sigma;
  return m;
}

TEST(RhoStatistics, AgreesWithNumpy) {
  const Smooth_Map m = Read_Smooth_Map();
  ASSERT_EQ(m.rho.values.size(), 120u);
  // Set beforehand to show that a successful call clears an error left by an earlier one.
  Density_Map_Error = true;
  Rho_Statistics s;
  Calc_Rho_Statistics(m.rho, s);
  EXPECT_FALSE(Density_Map_Error);
  // The extremes are values picked from the map and must match exactly; average and sigma come
  // from sums and get a tolerance for rounding.
  EXPECT_EQ(s.maximum, m.numpy.maximum);
  EXPECT_EQ(s.minimum, m.numpy.minimum);
  EXPECT_NEAR(s.average, m.numpy.average, 1e-6);
  EXPECT_NEAR(s.sigma, m.numpy.sigma, 1e-6);
}

TEST(RhoStatistics, SmallValuesKeepTheirSpreadAndFlatMapsHaveNone) {
  struct Case {
    float base, amplitude;
  };
  // A map of values around 1e-3 has a variance far below 0.0001 and still a spread; a large
  // offset must not swamp a small spread.
  for (const Case c : {Case{0.0f, 1.0e-3f}, Case{1.0e-3f, 1.0e-4f}, Case{1000.0f, 0.01f}}) {
    Rho_Grid rho(4, 4, 4);
    double s1 = 0, s2 = 0;
    for (std::size_t p = 0; p < rho.values.size(); ++p) {
      // The values cycle through base, base + amplitude and base + 2 amplitude, so sigma is about
      // 0.82 amplitude. For base 1000 and amplitude 0.01 the variance is near 7e-5 beside a mean
      // square of 1e6, a difference that float sums of squares would lose.
      rho.values[p] = c.base + c.amplitude * static_cast<float>(p % 3);
      s1 += rho.values[p];
    }
    const double mean = s1 / 64;
    // The expected spread is taken in double from the stored floats, so their rounding near 1000
    // enters both sides alike. It divides by 64, the full number of points, not by 63.
    for (float v : rho.values) s2 += (v - mean) * (v - mean);
    Rho_Statistics s;
    Calc_Rho_Statistics(rho, s);
    EXPECT_NEAR(s.sigma, std::sqrt(s2 / 64), 1e-3 * c.amplitude) << c.base;
  }
  // A constant map must return its value exactly, even one such as -3.1 that float cannot
  // represent, and a sigma of exactly 0.
  for (float v : {0.0f, 7.25f, -3.1f, 1.0e-7f}) {
    Rho_Grid rho(3, 5, 2, v);
    Rho_Statistics s;
    Calc_Rho_Statistics(rho, s);
    EXPECT_EQ(s.maximum, v);
    EXPECT_EQ(s.minimum, v);
    EXPECT_EQ(s.average, v);
    EXPECT_EQ(s.sigma, 0.0f);
  }
}

TEST(RhoStatistics, EmptyMapSetsTheErrorAndLeavesTheResults) {
  // Recognisable values, so that any write by the failing call would show.
  Rho_Statistics s{1, 2, 3, 4};
  Calc_Rho_Statistics(Rho_Grid(4, 4, 0), s);
  EXPECT_TRUE(Density_Map_Error);
  EXPECT_EQ(Density_Map_Error_Message, "Some dimension on Rho is zero");
  EXPECT_EQ(s.maximum, 1);
  EXPECT_EQ(s.sigma, 4);
  // A single point is a valid map, and this success must clear both the flag and the message.
  Calc_Rho_Statistics(Rho_Grid(1, 1, 1, 2.0f), s);
  EXPECT_FALSE(Density_Map_Error);
  EXPECT_TRUE(Density_Map_Error_Message.empty());
}

TEST(ResampleRhoBox, WholeCellClosesTheMapPeriodically) {
  const Smooth_Map m = Read_Smooth_Map();
  const auto& r = m.rho;
  Rho_Grid out;
  // Limits come in pairs, lower and upper for each axis. Two of them miss 0 or 1 by a few
  // millionths, and the samples must still equal the grid values exactly.
  Resample_Rho_Box(r, {r.n1, r.n2, r.n3}, {0, 1, 0, 1.000001f, -0.000005f, 1}, out);
  ASSERT_GE(out.n1, r.n1 + 1);
  for (int k = 1; k <= r.n3 + 1; ++k)
    for (int j = 1; j <= r.n2 + 1; ++j)
      for (int i = 1; i <= r.n1 + 1; ++i)
        EXPECT_EQ(out(i, j, k), r(Wrap_Index(i, r.n1), Wrap_Index(j, r.n2), Wrap_Index(k, r.n3)));
}

TEST(ResampleRhoBox, AgreesWithPeriodicTrilinearSampling) {
  // Among the boxes one starts below -1 and one runs above 2: both wrap into the cell.
  const Smooth_Map m = Read_Smooth_Map();
  const auto& r = m.rho;
  std::ifstream in(Data("box_samples.txt"));
  std::string line;
  int boxes = 0;
  Next_Line(in, line);
  // On entry line holds a box header. The inner loop reads samples up to the next header and
  // leaves it in line for the following pass.
  while (line.rfind("box", 0) == 0) {
    std::array<float, 6> box;
    std::istringstream head(line.substr(3));
    for (float& b : box) head >> b;
    Rho_Grid out;
    Resample_Rho_Box(r, {r.n1, r.n2, r.n3}, box, out);
    ++boxes;
    int points = 0;
    while (Next_Line(in, line) && line.rfind("box", 0) != 0) {
      int i, j, k;
      double want;
      std::istringstream(line) >> i >> j >> k >> want;
      EXPECT_NEAR(out(i, j, k), want, 2e-5) << "box " << boxes << " at " << i << " " << j << " " << k;
      ++points;
    }
    // Each box lists the full grid of n + 1 points per axis, so a truncated file fails here.
    EXPECT_EQ(points, (r.n1 + 1) * (r.n2 + 1) * (r.n3 + 1));
    if (in.eof()) break;
  }
  // Without this count a missing or empty file would pass with nothing compared.
  EXPECT_EQ(boxes, 2);
}

TEST(ResampleRhoBox, ShiftedBoxSamplesTheOppositeHalf) {
  const Smooth_Map m = Read_Smooth_Map();
  const auto& r = m.rho;
  Rho_Grid out;
  Resample_Rho_Box(r, {r.n1, r.n2, r.n3}, {-0.5f, 0.5f, 0, 1, 0, 1}, out);
  // Output point 1 lies at -0.5, which is 0.5 in the cell, half a period on. With n1 = 6, point 1
  // reads grid point 4 and point 5 reads 8, wrapped to 2.
  for (int i = 1; i <= r.n1 + 1; ++i) EXPECT_NEAR(out(i, 2, 3), r(Wrap_Index(i + r.n1 / 2, r.n1), 2, 3), 1e-6) << i;
}

TEST(RhoSection, AgreesWithPeriodicBilinearSampling) {
  const Smooth_Map m = Read_Smooth_Map();
  const auto& r = m.rho;
  std::ifstream in(Data("section_samples.txt"));
  std::string line;
  Next_Line(in, line);
  std::array<float, 4> window;
  int pu, pv;
  std::istringstream(line) >> window[0] >> window[1] >> window[2] >> window[3] >> pu >> pv;
  // The buffer is two elements wider and one row longer than the section and filled with 99, so
  // padding that is not zeroed is noticed.
  const int ld = pu + 2;
  std::vector<float> out(static_cast<std::size_t>(ld) * (pv + 1), 99.0f);
  Calc_Rho_Section(r, {r.n1, r.n2, r.n3}, 2, 3, window, pu, pv, out, ld);
  int points = 0;
  while (Next_Line(in, line)) {
    int i, j;
    double want;
    std::istringstream(line) >> i >> j >> want;
    // The first index runs fastest, and rows are ld apart, not pu.
    EXPECT_NEAR(out[(i - 1) + ld * (j - 1)], want, 2e-5) << i << " " << j;
    ++points;
  }
  EXPECT_EQ(points, pu * pv);
  // Elements beyond pu x pv are zero.
  for (int j = 1; j <= pv + 1; ++j)
    for (int i = 1; i <= ld; ++i)
      if (i > pu || j > pv) {
        EXPECT_EQ(out[(i - 1) + ld * (j - 1)], 0.0f);
      }
}

TEST(RhoSection, GridWindowGivesTheLayerAndLayersArePeriodic) {
  const Smooth_Map m = Read_Smooth_Map();
  const auto& r = m.rho;
  const std::array<int, 3> grid{r.n1, r.n2, r.n3};
  // Axis code 1 over the grid lines 0..(n-1)/n: the layer's own values.
  const std::array<float, 4> window{0, 0, (r.n1 - 1.0f) / r.n1, (r.n2 - 1.0f) / r.n2};
  std::vector<float> a(r.n1 * r.n2), b(r.n1 * r.n2);
  for (int layer = 1; layer <= r.n3; ++layer) {
    // The window holds start u, start v, end u, end v with both ends sampled. Ending at (n - 1)/n
    // with n points gives steps of 1/n, exactly on the grid lines.
    Calc_Rho_Section(r, grid, 1, layer, window, r.n1, r.n2, a, r.n1);
    for (int j = 1; j <= r.n2; ++j)
      for (int i = 1; i <= r.n1; ++i) EXPECT_NEAR(a[(i - 1) + r.n1 * (j - 1)], r(i, j, layer), 1e-6);
    // The same layer one period up or down.
    for (int other : {layer + r.n3, layer - r.n3, layer - 2 * r.n3}) {
      Calc_Rho_Section(r, grid, 1, other, window, r.n1, r.n2, b, r.n1);
      EXPECT_EQ(a, b) << layer << " " << other;
    }
  }
  // A window running past 1 wraps: u = 1.25 samples at 0.25 (axis code 3, u along the third axis).
  std::vector<float> c(4), d(4);
  Calc_Rho_Section(r, grid, 3, 2, {1.25f, 0.4f, 1.75f, 0.6f}, 2, 2, c, 2);
  Calc_Rho_Section(r, grid, 3, 2, {0.25f, 0.4f, 0.75f, 0.6f}, 2, 2, d, 2);
  for (int p = 0; p < 4; ++p) EXPECT_NEAR(c[p], d[p], 1e-5);
  // One point along an axis samples the window's start instead of dividing by zero.
  std::vector<float> e(3);
  Calc_Rho_Section(r, grid, 1, 1, {0, 0, 0.5f, 0.5f}, 1, 3, e, 1);
  EXPECT_NEAR(e[0], r(1, 1, 1), 1e-6);
  // A step of 0/0 would give NaN, which this catches in all three samples.
  for (float v : e) EXPECT_TRUE(std::isfinite(v));
}

}  // namespace
}  // namespace quellix::densitymaps

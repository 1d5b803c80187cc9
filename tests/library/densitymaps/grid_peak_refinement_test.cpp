// Sub-grid peak positions: exact for a planted Gaussian, equal to a general least-squares fit of
// the quadratic and to numpy's, and the grid point itself when the fit is flat, singular or too far.
#include "densitymaps/grid_peak_refinement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>
#include <string>

namespace quellix::densitymaps {
namespace {

// A Gaussian of height `amp` centred at grid coordinates c (1-based, may be fractional), with a
// correlated inverse covariance, rounded to integers.
Rho_Int_Grid Gaussian_Map(int n1, int n2, int n3, const double c[3], double amp) {
  Rho_Int_Grid map(n1, n2, n3);
  const double q[3][3] = {{0.5, 0.1, 0.0}, {0.1, 0.4, -0.05}, {0.0, -0.05, 0.6}};
  const int n[3] = {n1, n2, n3};
  for (int k = 1; k <= n3; ++k)
    for (int j = 1; j <= n2; ++j)
      for (int i = 1; i <= n1; ++i) {
        double d[3] = {i - c[0], j - c[1], k - c[2]};
        for (int a = 0; a < 3; ++a) d[a] -= n[a] * std::nearbyint(d[a] / n[a]);  // nearest periodic image
        double e = 0;
        for (int a = 0; a < 3; ++a)
          for (int b = 0; b < 3; ++b) e += d[a] * q[a][b] * d[b];
        map(i, j, k) = static_cast<int>(std::lround(amp * std::exp(-e)));
      }
  return map;
}

TEST(GridPeakRefinement, FindsThePlantedGaussianCentre) {
  struct Case {
    double centre[3];  // grid coordinates, 1-based
    int peak[3];       // the grid maximum
  };
  const Case cases[] = {{{5.3, 4.8, 6.45}, {5, 5, 6}}, {{1.2, 1.0, 11.7}, {1, 1, 12}}, {{12.6, 7.1, 1.4}, {1, 7, 1}}};
  const int n1 = 12, n2 = 10, n3 = 14;
  for (const Case& c : cases) {
    const Rho_Int_Grid map = Gaussian_Map(n1, n2, n3, c.centre, 1.0e6);
    const auto x = Refine_Grid_Peak_Position(map, c.peak[0], c.peak[1], c.peak[2]);
    const int n[3] = {n1, n2, n3};
    for (int a = 0; a < 3; ++a) {
      double want = (c.centre[a] - 1) / n[a];
      want -= std::floor(want);
      EXPECT_NEAR(x[a], want, 1e-4) << a;
    }
  }
}

// The stationary point of the least-squares quadratic over the 19 points, by the normal
// equations of the ten coefficients in double precision.
std::array<double, 3> General_Fit_Shift(const Rho_Int_Grid& map, int i, int j, int k) {
  double ata[10][11] = {};
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy)
      for (int dz = -1; dz <= 1; ++dz) {
        if (dx && dy && dz) continue;
        const double f = std::log(
            std::max(1, map(Wrap_Index(i + dx, map.n1), Wrap_Index(j + dy, map.n2), Wrap_Index(k + dz, map.n3))));
        const double row[10] = {1.0,           double(dx),    double(dy),      double(dz),      dx * dx / 2.0,
                                dy * dy / 2.0, dz * dz / 2.0, double(dx * dy), double(dx * dz), double(dy * dz)};
        for (int a = 0; a < 10; ++a) {
          for (int b = 0; b < 10; ++b) ata[a][b] += row[a] * row[b];
          ata[a][10] += row[a] * f;
        }
      }
  for (int p = 0; p < 10; ++p)  // Gauss-Jordan, the matrix is positive definite
    for (int r = 0; r < 10; ++r) {
      if (r == p) continue;
      const double m = ata[r][p] / ata[p][p];
      for (int c = p; c < 11; ++c) ata[r][c] -= m * ata[p][c];
    }
  double s[10];
  for (int p = 0; p < 10; ++p) s[p] = ata[p][10] / ata[p][p];
  const double h[3][3] = {{s[4], s[7], s[8]}, {s[7], s[5], s[9]}, {s[8], s[9], s[6]}};
  const double g[3] = {-s[1], -s[2], -s[3]};
  auto det3 = [](const double m[3][3]) {
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  };
  const double d = det3(h);
  std::array<double, 3> shift{};
  for (int c = 0; c < 3; ++c) {
    double m[3][3];
    for (int r = 0; r < 3; ++r)
      for (int q = 0; q < 3; ++q) m[r][q] = q == c ? g[r] : h[r][q];
    shift[c] = det3(m) / d;
  }
  return shift;
}

TEST(GridPeakRefinement, ClosedFormEqualsTheGeneralLeastSquaresFit) {
  std::mt19937 gen(41);
  std::uniform_int_distribution<int> noise(-60, 60);
  int accepted = 0;
  for (int trial = 0; trial < 40; ++trial) {
    const double centre[3] = {4.0 + 0.1 * (trial % 7), 4.0 - 0.07 * (trial % 5), 4.0 + 0.05 * (trial % 9)};
    Rho_Int_Grid map = Gaussian_Map(8, 8, 8, centre, 2000.0);
    for (int& v : map.values) v += noise(gen);
    const auto x = Refine_Grid_Peak_Position(map, 4, 4, 4);
    const auto s = General_Fit_Shift(map, 4, 4, 4);
    if (std::fabs(s[0]) > 1 || std::fabs(s[1]) > 1 || std::fabs(s[2]) > 1) continue;
    ++accepted;
    for (int a = 0; a < 3; ++a) EXPECT_NEAR(x[a], (3.0 + s[a]) / 8.0, 2e-5) << trial;
  }
  EXPECT_GT(accepted, 30);
}

TEST(GridPeakRefinement, ClosedFormEqualsNumpysLeastSquares) {
  // Noisy integer Gaussians about the point (4, 4, 4) of an 8^3 map; numpy.linalg.lstsq gives
  // the shift of the fitted quadratic in the logarithms (scripts/reference/make_peak_fit_reference.py).
  std::ifstream in(std::string(TARNVALE_TEST_DATA) + "/densitymaps/peak_fit_shifts.txt");
  ASSERT_TRUE(in);
  std::string word;
  int cases = 0;
  while (in >> word) {
    if (word[0] == '#') {
      std::getline(in, word);
      continue;
    }
    ASSERT_EQ(word, "case");
    int id = 0;
    in >> id;
    Rho_Int_Grid map(8, 8, 8, 0);
    for (int p = 0; p < 19; ++p) {
      int dx, dy, dz, v;
      in >> dx >> dy >> dz >> v;
      map(4 + dx, 4 + dy, 4 + dz) = v;
    }
    double shift[3];
    in >> word >> shift[0] >> shift[1] >> shift[2];
    ASSERT_EQ(word, "shift");
    const auto x = Refine_Grid_Peak_Position(map, 4, 4, 4);
    const bool inside = std::fabs(shift[0]) <= 1 && std::fabs(shift[1]) <= 1 && std::fabs(shift[2]) <= 1;
    for (int a = 0; a < 3; ++a) EXPECT_NEAR(x[a], (3.0 + (inside ? shift[a] : 0.0)) / 8.0, 2e-5) << "case " << id;
    ++cases;
  }
  EXPECT_EQ(cases, 24);
}

TEST(GridPeakRefinement, GridPointWhenTheFitGivesNoShift) {
  // Symmetric neighbours: no gradient.
  Rho_Int_Grid sym(6, 6, 6, 10);
  sym(3, 4, 5) = 500;
  auto x = Refine_Grid_Peak_Position(sym, 3, 4, 5);
  // The reduction through c + 10 keeps single precision to about 1e-6.
  EXPECT_NEAR(x[0], 2.0f / 6, 1e-6);
  EXPECT_NEAR(x[1], 3.0f / 6, 1e-6);
  EXPECT_NEAR(x[2], 4.0f / 6, 1e-6);
  // A map of zeros (a singular fit) at index 1: exactly the origin.
  EXPECT_EQ(Refine_Grid_Peak_Position(Rho_Int_Grid(5, 5, 5), 1, 1, 1), (std::array<float, 3>{0, 0, 0}));
  // Logarithms linear around the point: H = 0, singular, the grid point itself.
  Rho_Int_Grid lin(8, 8, 8);
  for (int k = 1; k <= 8; ++k)
    for (int j = 1; j <= 8; ++j)
      for (int i = 1; i <= 8; ++i)
        lin(i, j, k) = static_cast<int>(std::lround(std::exp(5.0 + 0.3 * i - 0.2 * j + 0.1 * k)));
  x = Refine_Grid_Peak_Position(lin, 4, 4, 4);
  for (int a = 0; a < 3; ++a) EXPECT_NEAR(x[a], 3.0f / 8, 1e-6);
}

TEST(GridPeakRefinement, SnapsToTheFaceAndWrapsAShiftBelowZero) {
  // n1 = 2000, i = 2000, no shift: 0.9995 lies within 0.001 of 1.
  Rho_Int_Grid flat(2000, 3, 3);
  EXPECT_EQ(Refine_Grid_Peak_Position(flat, 2000, 1, 1)[0], 0.0f);
  // n1 = 10, a peak at i = 1 refined by -0.3 of a step: x = 0.97.
  const double centre[3] = {0.7, 3.0, 3.0};
  const Rho_Int_Grid map = Gaussian_Map(10, 6, 6, centre, 1.0e6);
  EXPECT_NEAR(Refine_Grid_Peak_Position(map, 1, 3, 3)[0], 0.97f, 2e-5f);
}

}  // namespace
}  // namespace quellix::densitymaps

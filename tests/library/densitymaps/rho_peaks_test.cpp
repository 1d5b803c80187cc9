// The density-map peak search: Gaussians planted in maps of P1, P2_1/c and Fd-3m are found once,
// inside the asymmetric unit, at their centres; the order of the list, the absolute option,
// flat tops, maps of zeros, peaks on either side of a cell face, and the adding step alone.
#include "densitymaps/rho_peaks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "spacegroups/set_spacegroup.h"

namespace quellix::densitymaps {
namespace {

struct Atom {
  float x, y, z, height;
};

// Gaussians of width 0.5 angstrom at the atoms and all their images, on an n^3 grid of a cubic
// cell of edge a; each image is taken at its nearest lattice translation.
Rho_Grid Planted_Map(const spacegroups::Spg_Type& spg, float a, int n, const std::vector<Atom>& atoms) {
  Rho_Grid rho(n, n, n);
  const double sigma = 0.5;
  for (const Atom& at : atoms) {
    std::vector<std::array<double, 3>> images;
    for (const auto& op : spg.Operators) {
      std::array<double, 3> y{};
      for (int r = 0; r < 3; ++r)
        y[r] = op.Rotation[r][0] * at.x + op.Rotation[r][1] * at.y + op.Rotation[r][2] * at.z + op.Translation[r];
      bool seen = false;
      for (const auto& q : images) {
        double d = 0;
        for (int r = 0; r < 3; ++r) {
          const double t = y[r] - q[r];
          d += std::pow(t - std::round(t), 2);
        }
        seen = seen || d < 1e-10;
      }
      if (!seen) images.push_back(y);
    }
    for (int k = 1; k <= n; ++k)
      for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i) {
          const double p[3] = {(i - 1.0) / n, (j - 1.0) / n, (k - 1.0) / n};
          double s = 0;
          for (const auto& q : images) {
            double d2 = 0;
            for (int r = 0; r < 3; ++r) {
              const double t = p[r] - q[r];
              d2 += std::pow(a * (t - std::round(t)), 2);
            }
            s += std::exp(-d2 / (2 * sigma * sigma));
          }
          rho(i, j, k) += static_cast<float>(at.height * s);
        }
  }
  return rho;
}

// Smallest distance, in grid steps, between x and an image of the atom.
double Steps_To_Image(const spacegroups::Spg_Type& spg, int n, const Atom& at, const float* x) {
  double best = 1e9;
  for (const auto& op : spg.Operators) {
    double d2 = 0;
    for (int r = 0; r < 3; ++r) {
      const double t =
          op.Rotation[r][0] * at.x + op.Rotation[r][1] * at.y + op.Rotation[r][2] * at.z + op.Translation[r] - x[r];
      d2 += std::pow(n * (t - std::round(t)), 2);
    }
    best = std::min(best, std::sqrt(d2));
  }
  return best;
}

struct Group_Case {
  const char* symbol;
  float a;
  int n;
  std::vector<Atom> atoms;  // in decreasing height
};

TEST(SearchRhoPeaks, FindsEachPlantedAtomOnceInsideTheAsymmetricUnit) {
  const Group_Case cases[] = {
      {"P 1", 8.0f, 40, {{0.213f, 0.671f, 0.402f, 9.0f}, {0.751f, 0.137f, 0.883f, 5.0f}, {0.48f, 0.33f, 0.06f, 2.0f}}},
      {"P 1 21/c 1", 9.0f, 48, {{0.1234f, 0.3141f, 0.2718f, 8.0f}, {0.3731f, 0.0813f, 0.6077f, 3.0f}}},
      // 8a, 32e (x, x, x) and 48f (x, 1/8, 1/8) of origin choice 2.
      {"F d -3 m",
       14.0f,
       96,
       {{0.125f, 0.125f, 0.125f, 10.0f}, {0.263f, 0.263f, 0.263f, 6.0f}, {0.3125f, 0.125f, 0.125f, 3.0f}}},
  };
  for (const auto& c : cases) {
    spacegroups::Spg_Type spg;
    spacegroups::Set_SpaceGroup(c.symbol, spg);
    ASSERT_GT(spg.Multiplicity, 0) << c.symbol;
    metrics::Cell_Type cell;
    metrics::Set_Cell_From_Parameters({c.a, c.a, c.a}, {90, 90, 90}, cell);
    const Rho_Grid rho = Planted_Map(spg, c.a, c.n, c.atoms);
    Density_Map_Error = true;
    int n = 10;
    Rho_Peak_List peaks(4, 10);
    Search_Rho_Peaks(rho, spg, cell, n, peaks);
    EXPECT_FALSE(Density_Map_Error);
    ASSERT_EQ(n, static_cast<int>(c.atoms.size())) << c.symbol;
    for (int p = 1; p <= n; ++p) {
      const float x[3] = {peaks(1, p), peaks(2, p), peaks(3, p)};
      for (int r = 0; r < 3; ++r) {
        // In [0, 1), and inside the unit itself or one cell below (Fd-3m's unit lies about 0).
        EXPECT_GE(x[r], 0.0f);
        EXPECT_LT(x[r], 1.0f);
        const float lo = spg.Asym_Unit[0][r], hi = spg.Asym_Unit[1][r] + 1e-5f;
        EXPECT_TRUE((lo <= x[r] && x[r] <= hi) || (lo <= x[r] - 1 && x[r] - 1 <= hi)) << c.symbol << " peak " << p;
      }
      EXPECT_LT(Steps_To_Image(spg, c.n, c.atoms[p - 1], x), 0.01) << c.symbol << " peak " << p;
      EXPECT_NEAR(peaks(4, p), c.atoms[p - 1].height, 0.1f * c.atoms[p - 1].height) << c.symbol;
    }
    for (int p = n + 1; p <= 10; ++p)
      for (int r = 1; r <= 4; ++r) EXPECT_EQ(peaks(r, p), 0.0f);
  }
}

spacegroups::Spg_Type P1() {
  spacegroups::Spg_Type spg;
  spacegroups::Set_SpaceGroup("P 1", spg);
  return spg;
}

metrics::Cell_Type Cubic(float a) {
  metrics::Cell_Type cell;
  metrics::Set_Cell_From_Parameters({a, a, a}, {90, 90, 90}, cell);
  return cell;
}

TEST(SearchRhoPeaks, OneMaximumAZeroMapAndDeepMinima) {
  const auto spg = P1();
  const auto cell = Cubic(10);
  Rho_Grid rho(8, 8, 8, 0.0f);
  Rho_Peak_List peaks(4, 5);
  int n = 5;
  Search_Rho_Peaks(rho, spg, cell, n, peaks);  // all zero: nothing, no division by zero
  EXPECT_EQ(n, 0);

  rho(3, 4, 5) = 7.5f;
  rho(6, 2, 2) = -20.0f;
  n = 5;
  Search_Rho_Peaks(rho, spg, cell, n, peaks);
  ASSERT_EQ(n, 1);
  EXPECT_FLOAT_EQ(peaks(1, 1), 2.0f / 8);
  EXPECT_FLOAT_EQ(peaks(2, 1), 3.0f / 8);
  EXPECT_FLOAT_EQ(peaks(3, 1), 4.0f / 8);
  EXPECT_EQ(peaks(4, 1), 7.5f);
  for (int p = 2; p <= 5; ++p)
    for (int r = 1; r <= 4; ++r) EXPECT_EQ(peaks(r, p), 0.0f);

  // On absolute values the minimum comes first, with its signed density.
  n = 5;
  Search_Rho_Peaks(rho, spg, cell, n, peaks, true);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(peaks(4, 1), -20.0f);
  EXPECT_FLOAT_EQ(peaks(1, 1), 5.0f / 8);
  EXPECT_EQ(peaks(4, 2), 7.5f);

  // A map without positive values has no peak unless absolute values are searched.
  rho(3, 4, 5) = -1.0f;
  n = 5;
  Search_Rho_Peaks(rho, spg, cell, n, peaks);
  EXPECT_EQ(n, 0);
}

TEST(SearchRhoPeaks, AFlatPairIsOnePeakAtTheFirstOfThePair) {
  const auto spg = P1();
  const auto cell = Cubic(10);
  // The pair (i, i + 1) along the first axis, with the wrap for (8, 1): the point whose +1
  // neighbour is the other qualifies, and the fit moves it towards that neighbour.
  for (const auto& pair : {std::array<int, 2>{3, 4}, std::array<int, 2>{8, 1}}) {
    Rho_Grid rho(8, 8, 8, 0.0f);
    rho(pair[0], 5, 5) = 3.0f;
    rho(pair[1], 5, 5) = 3.0f;
    int n = 4;
    Rho_Peak_List peaks(4, 4);
    Search_Rho_Peaks(rho, spg, cell, n, peaks);
    ASSERT_EQ(n, 1);
    const float shift = std::remainder(peaks(1, 1) - (pair[0] - 1) / 8.0f, 1.0f) * 8;
    EXPECT_GT(shift, 0.0f) << pair[0];
    EXPECT_LT(shift, 0.5f) << pair[0];
    EXPECT_FLOAT_EQ(peaks(2, 1), 0.5f);
  }
}

TEST(SearchRhoPeaks, BandsOrderTheListAndCloseMaximaMerge) {
  const auto spg = P1();
  const auto cell = Cubic(10);
  Rho_Grid rho(20, 20, 20, 0.0f);
  // Heights 1000 and 995 (one band of 1 %, the first earlier in scan order) and 500.
  rho(10, 10, 15) = 1000.0f;
  rho(5, 5, 18) = 995.0f;
  rho(15, 3, 2) = 500.0f;
  int n = 6;
  Rho_Peak_List peaks(4, 6);
  Search_Rho_Peaks(rho, spg, cell, n, peaks);
  ASSERT_EQ(n, 3);
  EXPECT_EQ(peaks(4, 1), 1000.0f);
  EXPECT_EQ(peaks(4, 2), 995.0f);
  EXPECT_EQ(peaks(4, 3), 500.0f);
  // In one band scan order decides: raise the later point above the earlier, same band.
  rho(5, 5, 18) = 999.0f;
  rho(10, 10, 15) = 992.0f;
  n = 6;
  Search_Rho_Peaks(rho, spg, cell, n, peaks);
  ASSERT_EQ(n, 3);
  EXPECT_EQ(peaks(4, 1), 992.0f);
  EXPECT_EQ(peaks(4, 2), 999.0f);
  // Asking for exactly what is there, or fewer, stops there.
  n = 2;
  Search_Rho_Peaks(rho, spg, cell, n, peaks);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(peaks(4, 3), 0.0f);
}

TEST(SearchRhoPeaks, APeakAcrossACellFaceIsListedOnce) {
  const auto spg = P1();
  const auto cell = Cubic(10);
  // Two grid maxima 0.2 A apart on either side of the face x = 0, at x = 0.99 and 0.01: the
  // nearest lattice translation makes them one peak.
  Rho_Grid fine(100, 20, 20, 0.0f);
  fine(100, 10, 10) = 10.0f;
  fine(2, 10, 10) = 9.0f;
  // At x = 0.98 and 0.02, 0.4 A apart, they are two.
  Rho_Grid rho(50, 20, 20, 0.0f);
  rho(50, 10, 10) = 10.0f;
  rho(2, 10, 10) = 9.0f;
  int n = 4;
  Rho_Peak_List peaks(4, 4);
  Search_Rho_Peaks(fine, spg, cell, n, peaks);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(peaks(4, 1), 10.0f);
  // 0.4 A apart they are two peaks.
  n = 4;
  Search_Rho_Peaks(rho, spg, cell, n, peaks);
  EXPECT_EQ(n, 2);
}

TEST(AddRhoPeak, MovesIntoTheAsymmetricUnitAndDropsImagesOfListedPeaks) {
  spacegroups::Spg_Type spg;
  spacegroups::Set_SpaceGroup("P 1 21/c 1", spg);
  metrics::Cell_Type cell = Cubic(9);
  Rho_Peak_List peaks(4, 3);
  int count = 0;
  // -x, -y, -z of a point inside the unit is that point's image: the unit takes it back.
  Add_Rho_Peak({-0.2f, -0.1f, -0.3f, 4.0f}, spg, cell, count, peaks);
  ASSERT_EQ(count, 1);
  // The inversion's image (0.2, 0.1, 0.3) is the first with y in 0..1/4.
  EXPECT_NEAR(peaks(1, 1), 0.2f, 1e-6f);
  EXPECT_NEAR(peaks(2, 1), 0.1f, 1e-6f);
  EXPECT_NEAR(peaks(3, 1), 0.3f, 1e-6f);
  EXPECT_EQ(peaks(4, 1), 4.0f);
  // Its 2_1 image (-x, y + 1/2, -z + 1/2), a little moved, is the same peak.
  Add_Rho_Peak({0.2f + 0.01f, -0.1f + 0.5f, 0.3f + 0.5f, 3.0f}, spg, cell, count, peaks);
  EXPECT_EQ(count, 1);
  // A point 1 A away is new.
  Add_Rho_Peak({0.2f + 0.111f, 0.1f, 0.3f, 2.0f}, spg, cell, count, peaks);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(peaks(4, 2), 2.0f);
}

}  // namespace
}  // namespace quellix::densitymaps

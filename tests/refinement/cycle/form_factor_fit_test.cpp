// The Gaussian form-factor fit: objective and gradient on a known model, the minimiser's
// contract, International Tables curves refitted within 1 %, and the tables it refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "cycle/form_factor_fit.h"
#include "base/setup_state.h"

namespace tarnvale {
namespace {

// Tests the fit of up to four Gaussians and a constant to a tabulated curve, from the objective
// outwards. The lower tests load points into the global Form_Factor_Fit through Set_Points and
// call objective, gradient and minimiser themselves. The upper ones fill a user table and let
// Fit_Form_Factor_Coefficients run the fit and store the result in Setup_State. Parameter vectors
// are one-based with ten entries: amplitude and exponent in turn, then the constant. The abscissa
// of the fit is the square of the tabulated s.
struct Curve {
  std::vector<float> s, f;
};

// Reads blocks of a name and a count followed by that many pairs. The loop ends when no further
// header can be read, so an unreadable file yields an empty map, which the caller's size check
// catches.
std::map<std::string, Curve> Read_Curves() {
  std::ifstream in(std::string(TARNVALE_TEST_DATA) + "/refinement_cycle/form_factor_curves.txt");
  std::map<std::string, Curve> curves;
  std::string line;
  std::getline(in, line);  // heading
  std::string name;
  int n = 0;
  while (in >> name >> n) {
    Curve c;
    for (int i = 0; i < n; ++i) {
      float s = 0, f = 0;
      in >> s >> f;
      c.s.push_back(s);
      c.f.push_back(f);
    }
    curves[name] = c;
  }
  return curves;
}

void Set_Points(const std::vector<float>& x, const std::vector<float>& y) {
  // The fit's arrays are one-based and only the first Npts entries are set here; later ones keep
  // what an earlier test stored.
  Form_Factor_Fit.Npts = static_cast<int>(x.size());
  for (std::size_t l = 0; l < x.size(); ++l) {
    Form_Factor_Fit.X[l + 1] = x[l];
    Form_Factor_Fit.Y[l + 1] = y[l];
  }
}

TEST(Gaussian_Fit, GradientIsTheDerivativeOfTheObjective) {
  std::vector<float> x, y;
  for (int l = 0; l < 12; ++l) {
    x.push_back(0.02f * static_cast<float>(l * l));
    y.push_back(4.0f * std::exp(-3.0f * x.back()) + 1.5f * std::exp(-0.4f * x.back()) + 0.3f);
  }
  // Twelve points: four Gaussians and the constant; five points: two Gaussians and a constant.
  for (int n : {12, 5}) {
    Set_Points(std::vector<float>(x.begin(), x.begin() + n), std::vector<float>(y.begin(), y.begin() + n));
    // Entry 0 is unused padding. The point is deliberately away from the generating model, so the
    // gradient is not zero throughout.
    Gaussian_Fit_Vector p{0.0f, 2.0f, 2.0f, 1.0f, 0.5f, 0.7f, 0.1f, 0.2f, 5.0f, 0.1f, 0.0f};
    Gaussian_Fit_Vector g{};
    Calc_Gaussian_Fit_Gradient(Form_Factor_Fit, p, g);
    for (int j = 1; j <= 10; ++j) {
      Gaussian_Fit_Vector up = p, down = p;
      const float h = 1.0e-2f;
      up[j] += h;
      down[j] -= h;
      float fu = 0, fd = 0;
      Calc_Gaussian_Fit_Chi2(Form_Factor_Fit, up, fu);
      Calc_Gaussian_Fit_Chi2(Form_Factor_Fit, down, fd);
      const float numeric = (fu - fd) / (2.0f * h);
      // There are never more free entries than points: 12 points free entries 1 to 9, and 5 points
      // free 1 to 5, where entry 5 is the constant. The rest must be exactly 0, so that a
      // minimiser does not move them.
      if (j > std::min(n, 9)) {
        EXPECT_EQ(g[j], 0.0f) << n << " points, entry " << j;
      } else {
        EXPECT_NEAR(g[j], numeric, 2.0e-3f * std::fabs(numeric) + 1.0e-3f) << n << " points, entry " << j;
      }
    }
  }
  Form_Factor_Fit.Npts = 0;
  Gaussian_Fit_Vector p{0.0f, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0};
  // Starts at 1 to show that an empty table writes a sum of 0 instead of leaving the argument
  // untouched.
  float f = 1.0f;
  Calc_Gaussian_Fit_Chi2(Form_Factor_Fit, p, f);
  EXPECT_EQ(f, 0.0f);
}

TEST(Gaussian_Fit, MinimiserLowersTheSumInPlaceAndLeavesTheStrideAlone) {
  std::vector<float> x, y;
  for (int l = 0; l < 20; ++l) {
    x.push_back(0.1f * static_cast<float>(l));
    y.push_back(3.0f * std::exp(-1.2f * x.back()) + 2.0f * std::exp(-0.1f * x.back()) + 1.0f);
  }
  Set_Points(x, y);
  // A strided section: every other entry of 20 is the vector.
  std::vector<float> store(20, -7.0f);
  // Even positions carry the vector 1 to 9 and a final 0; the -7 at odd positions reveals a write
  // that ignores the stride.
  for (int j = 0; j < 10; ++j) store[2 * j] = j < 9 ? static_cast<float>(j + 1) : 0.0f;
  const std::vector<float> start = store;
  // An iteration limit of 0 is a valid request: it reports no iterations and leaves the start
  // point unchanged.
  EXPECT_EQ(Minimise_Gaussian_Fit_DFP(Form_Factor_Fit, store.data(), 2, 0, 10), 0);
  EXPECT_EQ(store, start);
  EXPECT_EQ(Minimise_Gaussian_Fit_DFP(Form_Factor_Fit, store.data(), 2, 5, 7), 0);  // only ten-entry vectors
  EXPECT_EQ(store, start);
  Gaussian_Fit_Vector before{}, after{};
  // Copies the strided section into a one-based vector: entry j lies at store[2 * (j - 1)], so
  // entry 10 is store[18].
  for (int j = 1; j <= 10; ++j) before[j] = start[2 * (j - 1)];
  const int done = Minimise_Gaussian_Fit_DFP(Form_Factor_Fit, store.data(), 2, 50, 10);
  EXPECT_GT(done, 0);
  for (int j = 1; j <= 10; ++j) after[j] = store[2 * (j - 1)];
  for (int j = 0; j < 10; ++j) EXPECT_EQ(store[2 * j + 1], -7.0f);
  EXPECT_EQ(after[10], 0.0f);
  float f0 = 0, f1 = 0;
  Calc_Gaussian_Fit_Chi2(Form_Factor_Fit, before, f0);
  Calc_Gaussian_Fit_Chi2(Form_Factor_Fit, after, f1);
  EXPECT_LT(f1, 1.0e-3f * f0);
  // An exact fit (F = 0) has nothing to lower: no iteration, the point stays.
  Gaussian_Fit_Vector exact{0.0f, 3.0f, 1.2f, 2.0f, 0.1f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f};
  float fe = 1.0f;
  Calc_Gaussian_Fit_Chi2(Form_Factor_Fit, exact, fe);
  // Rounding may leave a tiny remainder even at the generating parameters, so the contract is
  // checked only when the sum is exactly 0.
  if (fe == 0.0f) {
    Gaussian_Fit_Vector copy = exact;
    EXPECT_EQ(Minimise_Gaussian_Fit_DFP(Form_Factor_Fit, &copy[1], 1, 10, 10), 0);
    EXPECT_EQ(copy, exact);
  }
}

TEST(Gaussian_Fit, InternationalTablesCurvesAreReproducedWithinOnePercent) {
  const auto curves = Read_Curves();
  // A missing data file would otherwise let the loop below pass without comparing anything.
  ASSERT_EQ(curves.size(), 3u);
  int species = 0;
  for (const auto& [name, c] : curves) {
    ++species;
    ASSERT_EQ(c.s.size(), 30u) << name;
    // The same index 2 must select the table here, the species list below and the third argument
    // of the fit.
    User_Form_Factor_Table_Type& t = Form_Factor_Fit.User_Points[2];
    for (std::size_t l = 0; l < c.s.size(); ++l) {
      t.Stl[l + 1] = c.s[l];
      t.Value[l + 1] = c.f[l];
    }
    Species_Type& sp = Setup_State.Species_Lists[2].Species[species];
    sp.Coeff.fill(0.0f);
    sp.Coeff[11] = 42.0f;  // Z: not the fit's
    ASSERT_TRUE(Fit_Form_Factor_Coefficients(species, 30, 2, Form_Factor_Fit, Setup_State)) << name;
    const auto& k = sp.Coeff;
    EXPECT_EQ(k[11], 42.0f);
    // Entry 10 is the model at s = 0, where each exponential is 1: the amplitudes plus the
    // constant.
    EXPECT_FLOAT_EQ(k[10], k[1] + k[3] + k[5] + k[7] + k[9]) << name;
    for (std::size_t l = 0; l < c.s.size(); ++l) {
      const float x = c.s[l] * c.s[l];
      const float model = k[1] * std::exp(-k[2] * x) + k[3] * std::exp(-k[4] * x) + k[5] * std::exp(-k[6] * x) +
                          k[7] * std::exp(-k[8] * x) + k[9];
      EXPECT_NEAR(model, c.f[l], 0.01f * c.f[l]) << name << " at sin(theta)/lambda " << c.s[l];
    }
    EXPECT_NEAR(k[10], c.f[0], 0.01f * c.f[0]) << name;
    EXPECT_EQ(Form_Factor_Fit.Par[10], 0.0f);
  }
}

TEST(Gaussian_Fit, DriverRefusesTablesItCannotHoldAndStoresShortModels) {
  Species_Type& sp = Setup_State.Species_Lists[3].Species[1];
  sp.Coeff.fill(5.0f);
  // In turn: 61 points, no points, species 0 and list 81. A refusal must come before anything is
  // stored, which the untouched fives confirm.
  EXPECT_FALSE(Fit_Form_Factor_Coefficients(1, 61, 3, Form_Factor_Fit, Setup_State));
  EXPECT_FALSE(Fit_Form_Factor_Coefficients(1, 0, 3, Form_Factor_Fit, Setup_State));
  EXPECT_FALSE(Fit_Form_Factor_Coefficients(0, 10, 3, Form_Factor_Fit, Setup_State));
  EXPECT_FALSE(Fit_Form_Factor_Coefficients(1, 10, 81, Form_Factor_Fit, Setup_State));
  for (int i = 1; i <= 60; ++i) EXPECT_EQ(sp.Coeff[i], 5.0f);
  // Three points: p = 3, the model a1 exp(-b1 x) + c carried in A1, B1, A2; B2 and the rest 0.
  User_Form_Factor_Table_Type& t = Form_Factor_Fit.User_Points[3];
  const float s[3] = {0.0f, 0.3f, 0.6f};
  for (int l = 0; l < 3; ++l) {
    t.Stl[l + 1] = s[l];
    // The table holds 5, about 4.34 and about 2.95, at squared abscissas of 0, 0.09 and 0.36.
    t.Value[l + 1] = 4.0f * std::exp(-2.0f * s[l] * s[l]) + 1.0f;
  }
  ASSERT_TRUE(Fit_Form_Factor_Coefficients(1, 3, 3, Form_Factor_Fit, Setup_State));
  for (int i = 4; i <= 9; ++i) EXPECT_EQ(sp.Coeff[i], 0.0f) << i;
  // In this short model entry 3 is the constant, so the value at zero is A1 + A2, here close to 4
  // + 1 = 5.
  EXPECT_FLOAT_EQ(sp.Coeff[10], sp.Coeff[1] + sp.Coeff[3]);
  EXPECT_NEAR(sp.Coeff[10], 5.0f, 0.05f);
}

}  // namespace
}  // namespace tarnvale

// The least squares of a cell: exact lines give the cell back, noisy lines give the fit and the
// standard deviations of scipy's weighted least squares (scripts/reference/make_pravik_lsq_reference.py).
#include "indexing_fixture.h"
#include "refine/refinement.h"

namespace {

using namespace pravik_test;
namespace ref = pravik::refinement;

struct Fit_Case {
  std::string name;
  int system = 0;
  std::vector<pravik::Triple> hkl;
  std::vector<double> two_theta, dq;
  std::vector<double> cell, sd;
};

std::vector<Fit_Case> Reference_Cases() {
  std::ifstream in(fs::path(TARNVALE_TEST_DATA) / "indexing" / "lsq_reference.txt");
  std::vector<Fit_Case> cases;
  std::string line;
  std::getline(in, line);
  Fit_Case c;
  int count = 0;
  while (in >> c.name >> c.system >> count) {
    c.hkl.assign(count, {});
    c.two_theta.assign(count, 0);
    c.dq.assign(count, 0);
    for (int i = 0; i < count; ++i) in >> c.hkl[i].h >> c.hkl[i].k >> c.hkl[i].l >> c.two_theta[i] >> c.dq[i];
    const int k = c.system == 4 ? 3 : 2;
    c.cell.assign(k, 0);
    c.sd.assign(k, 0);
    for (double& x : c.cell) in >> x;
    for (double& x : c.sd) in >> x;
    cases.push_back(c);
  }
  return cases;
}

// Loads the lines into the run's records and the least-squares set; p holds the start cell.
void Load(const Fit_Case& c, const std::vector<float>& start) {
  pravik::Reset_Run_State();
  pravik::Options.WAVE = 1.540598f;
  const int m = static_cast<int>(c.hkl.size());
  pravik::Lines.N = pravik::Lines.M = pravik::Lines.N_all = m;
  pravik::Lines.two_theta.Resize(m, 0.0f);
  pravik::Lines.Q_error.Resize(m, 0.0f);
  ref::State& r = ref::R;
  r = ref::State{};
  r.system = c.system;
  r.k = static_cast<int>(start.size());
  for (int i = 0; i < m; ++i) {
    pravik::Lines.two_theta[i + 1] = static_cast<float>(c.two_theta[i]);
    pravik::Lines.Q_error[i + 1] = static_cast<float>(c.dq[i]);
    r.set_lines.push_back(i + 1);
    r.set_triples.push_back(c.hkl[i]);
  }
  for (int i = 0; i < r.k; ++i) r.p[i + 1] = start[i];
}

TEST(IndexingLeastSquares, NoisyLinesGiveTheWeightedFitAndItsDeviations) {
  const std::vector<Fit_Case> cases = Reference_Cases();
  ASSERT_EQ(cases.size(), 2u);
  for (const Fit_Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<float> start;
    for (double x : c.cell) start.push_back(static_cast<float>(x * 1.003));
    Load(c, start);
    ASSERT_EQ(ref::Refine_Cell(), ref::Lsq_Outcome::Converged);
    for (std::size_t i = 0; i < c.cell.size(); ++i) {
      EXPECT_NEAR(ref::R.direct[i + 1], c.cell[i], 1e-4);
      EXPECT_NEAR(ref::R.sd[i + 1], c.sd[i], 0.03 * c.sd[i]);
    }
  }
}

TEST(IndexingLeastSquares, ExactLinesGiveTheCellBackWithTheZeroPoint) {
  Fit_Case c = Reference_Cases()[0];
  const double a = 5.4423, b = 7.6401, cc = 5.3796, wave = 1.540598;
  for (std::size_t i = 0; i < c.hkl.size(); ++i) {
    const pravik::Triple& t = c.hkl[i];
    const double q = t.h * t.h / (a * a) + t.k * t.k / (b * b) + t.l * t.l / (cc * cc);
    c.two_theta[i] = 2.0 * std::asin(std::sqrt(q) * wave / 2.0) * 180.0 / M_PI;
  }
  Load(c, {5.45f, 7.63f, 5.37f});
  ASSERT_EQ(ref::Refine_Cell(), ref::Lsq_Outcome::Converged);
  EXPECT_NEAR(ref::R.direct[1], a, 1e-4);
  EXPECT_NEAR(ref::R.direct[2], b, 1e-4);
  EXPECT_NEAR(ref::R.direct[3], cc, 1e-4);
  // The same lines shifted by 0.05 degree: the zero point refined with the cell undoes the shift.
  for (double& tt : c.two_theta) tt += 0.05;
  Load(c, {5.45f, 7.63f, 5.37f});
  ref::R.zero_refined = true;
  ASSERT_EQ(ref::Refine_Cell(), ref::Lsq_Outcome::Converged);
  EXPECT_NEAR(2.0 * ref::R.z * 180.0 / M_PI, -0.05, 2e-4);
  EXPECT_NEAR(ref::R.direct[1], a, 2e-4);
  EXPECT_NEAR(ref::R.direct[2], b, 2e-4);
}

TEST(IndexingLeastSquares, ConversionAndItsDivergenceTests) {
  float p[8] = {0, 0.2f, 0.15f, 0.1f, 100, 100, 100}, cell[8] = {};
  EXPECT_TRUE(pravik::Direct_From_Reciprocal(6, 6, p, cell));  // 80 + 80 > 100 > 0
  float back[8] = {0, cell[1], cell[2], cell[3], cell[4], cell[5], cell[6]}, again[8] = {};
  ASSERT_TRUE(pravik::Direct_From_Reciprocal(6, 6, back, again));
  for (int i = 1; i <= 6; ++i) EXPECT_NEAR(again[i], p[i], 1e-3 * std::fabs(p[i]));
  float mono[8] = {0, 0.2f, 0.15f, 0.1f, 180.0f};
  EXPECT_FALSE(pravik::Direct_From_Reciprocal(5, 4, mono, cell));
  mono[4] = 0.0f;
  EXPECT_FALSE(pravik::Direct_From_Reciprocal(5, 4, mono, cell));
  float flat[8] = {0, 0.2f, 0.15f, 0.1f, 60, 60, 120};  // 60 + 60 <= 120: no triangle
  EXPECT_FALSE(pravik::Direct_From_Reciprocal(6, 6, flat, cell));
  float hexagonal[8] = {0, 2.0f / (1.7320508f * 3.25f), 1.0f / 5.2f};
  ASSERT_TRUE(pravik::Direct_From_Reciprocal(3, 2, hexagonal, cell));
  EXPECT_NEAR(cell[1], 3.25f, 1e-5);
}

}  // namespace

namespace {

TEST(IndexingTriclinicBoxes, VolumeTestAndArcCosine) {
  // A box whose determinant bound reaches zero holds cells of unbounded volume: it passes the
  // lower test of any shell, [3200, 3600] included.
  const float lo[6] = {0.010f, 0.010f, 0.010f, 0.019f, 0.0f, 0.0f},
              hi[6] = {0.0127f, 0.0127f, 0.0127f, 0.0217f, 0.0027f, 0.0027f};
  EXPECT_TRUE(pravik::Triclinic_Volume_Passes(lo, hi, 3200.0f, 3600.0f, 4000.0f));
  // A cubic-like box around a = 5 A (A = B = C = 0.04): volume near 125 A^3.
  const float clo[6] = {0.0399f, 0.0399f, 0.0399f, 0, 0, 0},
              chi[6] = {0.0401f, 0.0401f, 0.0401f, 0.0001f, 0.0001f, 0.0001f};
  EXPECT_TRUE(pravik::Triclinic_Volume_Passes(clo, chi, 100.0f, 150.0f, 200.0f));
  EXPECT_FALSE(pravik::Triclinic_Volume_Passes(clo, chi, 200.0f, 400.0f, 500.0f));  // below the shell
  EXPECT_FALSE(pravik::Triclinic_Volume_Passes(clo, chi, 0.0f, 100.0f, 500.0f));    // above the shell
  EXPECT_FALSE(pravik::Triclinic_Volume_Passes(clo, chi, 0.0f, 400.0f, 120.0f));    // above 1.02 x the cap
  EXPECT_FLOAT_EQ(pravik::Triclinic_Arc_Cosine(-0.99995f), 3.1415927f);
  EXPECT_FLOAT_EQ(pravik::Triclinic_Arc_Cosine(0.99995f), 0.0f);
  EXPECT_NEAR(pravik::Triclinic_Arc_Cosine(0.5f), 1.0471976f, 1e-6);
}

}  // namespace

// QR factorisation with pivoting, the solve with a diagonal and the damping-parameter search,
// checked against the normal equations solved in double precision.
#include "leastsquares/lm_kernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace quellix::leastsquares {
namespace {

// The matrix is stored by columns: element (i, j) of the m x n matrix sits at a[i + j * m], and b
// holds m entries.
struct System {
  int m, n;
  std::vector<float> a, b;
};

System Random_System(int m, int n, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  System s{m, n, std::vector<float>(static_cast<std::size_t>(m) * n), std::vector<float>(m)};
  for (float& v : s.a) v = u(gen);
  for (float& v : s.b) v = u(gen);
  return s;
}

// Solves (A^T A + lambda D^2) x = A^T b in double precision.
std::vector<double> Normal_Solution(const System& s, const std::vector<float>& d, double lambda) {
  const int n = s.n, m = s.m;
  // Augmented n x (n + 1) matrix stored by rows, with column n carrying A^T b.
  std::vector<double> g(static_cast<std::size_t>(n) * (n + 1), 0.0);
  auto G = [&](int i, int j) -> double& { return g[static_cast<std::size_t>(i) * (n + 1) + j]; };
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j)
      for (int k = 0; k < m; ++k) G(i, j) += double(s.a[k + i * m]) * s.a[k + j * m];
    G(i, i) += lambda * double(d[i]) * d[i];
    for (int k = 0; k < m; ++k) G(i, n) += double(s.a[k + i * m]) * s.b[k];
  }
  // Gauss-Jordan without pivoting. The pivots stay positive as long as A has full column rank or
  // the damping term is positive for each column; otherwise G(p, p) can be zero and the division
  // breaks down.
  for (int p = 0; p < n; ++p)
    for (int r = 0; r < n; ++r)
      if (r != p) {
        const double f = G(r, p) / G(p, p);
        for (int c = p; c <= n; ++c) G(r, c) -= f * G(p, c);
      }
  std::vector<double> x(n);
  for (int i = 0; i < n; ++i) x[i] = G(i, n) / G(i, i);
  return x;
}

// Factorises a copy of A with pivoting and forms R (in the leading n x n block, ld m) and Q^T b.
struct Factored {
  std::vector<float> r, qtb, rdiag, acnorm;
  std::vector<int> ipvt;
};

// r starts as a copy of A and qtb as a copy of b, so the System stays available for building the
// reference solution.
Factored Factor(const System& s) {
  Factored f{s.a, s.b, std::vector<float>(s.n), std::vector<float>(s.n), std::vector<int>(s.n)};
  QR_Factorization(s.m, s.n, f.r, s.m, true, f.ipvt, f.rdiag, f.acnorm);
  for (int j = 0; j < s.n; ++j) {
    const float ajj = f.r[j + j * s.m];
    // A zero here means the column has no reflection to apply, and dividing by it would put NaN
    // into qtb.
    if (ajj != 0.0f) {
      float sum = 0.0f;
      for (int i = j; i < s.m; ++i) sum += f.r[i + j * s.m] * f.qtb[i];
      // Applies I - v v^T / v[j] to qtb, where v is the Householder vector left in column j from
      // row j down.
      const float t = -sum / ajj;
      for (int i = j; i < s.m; ++i) f.qtb[i] += t * f.r[i + j * s.m];
    }
    // This slot held the leading entry of v until now, so R's diagonal may go in only after the
    // reflection has been applied. Below the diagonal the tails of the vectors remain.
    f.r[j + j * s.m] = f.rdiag[j];
  }
  return f;
}

TEST(QrFactorization, RtRIsThePermutedNormalMatrixWithDecreasingDiagonal) {
  const System s = Random_System(9, 5, 7);
  const Factored f = Factor(s);
  const int m = s.m, n = s.n;
  for (int j = 0; j < n; ++j) {
    double norm = 0;
    for (int i = 0; i < m; ++i) norm += double(s.a[i + j * m]) * s.a[i + j * m];
    // acnorm follows the original column order, whereas rdiag follows the pivoted one.
    EXPECT_NEAR(f.acnorm[j], std::sqrt(norm), 1e-5);
    if (j > 0) {
      EXPECT_LE(std::fabs(f.rdiag[j]), std::fabs(f.rdiag[j - 1]) * (1 + 1e-6f));
    }
  }
  for (int p = 0; p < n; ++p)
    for (int q = 0; q < n; ++q) {
      double rtr = 0, ata = 0;
      // Stops at min(p, q) because R is zero below its diagonal, while the array still holds
      // Householder tails there.
      for (int k = 0; k <= std::min(p, q); ++k) rtr += double(f.r[k + p * m]) * f.r[k + q * m];
      for (int i = 0; i < m; ++i) ata += double(s.a[i + f.ipvt[p] * m]) * s.a[i + f.ipvt[q] * m];
      EXPECT_NEAR(rtr, ata, 2e-5) << p << " " << q;
    }
}

TEST(QrFactorization, ZeroColumnGoesLastAndTiesKeepTheLowerColumn) {
  // Columns: (1,1,0), zero, (0,1,1) of equal norm to the first, (3,0,0).
  std::vector<float> a{1, 1, 0, 0, 0, 0, 0, 1, 1, 3, 0, 0};
  std::vector<int> ipvt(4);
  std::vector<float> rdiag(4), acnorm(4);
  QR_Factorization(3, 4, a, 3, true, ipvt, rdiag, acnorm);
  // The column norms are sqrt(2), 0, sqrt(2) and 3, so original column 3 is the first pivot.
  EXPECT_EQ(ipvt[0], 3);
  EXPECT_EQ(ipvt[3], 1);
  EXPECT_EQ(rdiag[3], 0.0f);
  std::vector<float> b{1, 1, 0, 0, 0, 0, 0, 1, 1};  // the two equal columns alone
  std::vector<int> p2(3);
  std::vector<float> rd(3), an(3);
  QR_Factorization(3, 3, b, 3, true, p2, rd, an);
  EXPECT_EQ(p2[0], 0);  // equal norms: the lower-numbered first
  // Removing its projection on column 0 leaves column 2 a length of sqrt(2 - 1/2) = 1.22, which
  // still beats the zero column for second place.
  EXPECT_EQ(p2[2], 1);
}

TEST(QrSolveDiagonal, SolvesTheAugmentedSystem) {
  for (unsigned seed : {1u, 2u, 3u}) {
    const System s = Random_System(10, 4, seed);
    for (const std::vector<float>& d : {std::vector<float>{0.5f, 1.0f, 2.0f, 0.3f}, std::vector<float>(4, 0.0f)}) {
      Factored f = Factor(s);
      std::vector<float> x(4), sdiag(4);
      // d and x are indexed by original column although R is in pivoted order; ipvt links the two.
      QR_Solve_Diagonal(4, f.r, s.m, f.ipvt, d, f.qtb, x, sdiag);
      const std::vector<double> want = Normal_Solution(s, d, 1.0);
      for (int j = 0; j < 4; ++j) EXPECT_NEAR(x[j], want[j], 2e-4 * (1 + std::fabs(want[j]))) << seed << " " << j;
      // R's upper triangle survives.
      const Factored g = Factor(s);
      for (int j = 0; j < 4; ++j)
        for (int i = 0; i <= j; ++i) EXPECT_EQ(f.r[i + j * s.m], g.r[i + j * s.m]);
      if (d[0] == 0.0f) {
        // With d all zero there is nothing to eliminate, so the diagonal must come back bit for
        // bit.
        for (int j = 0; j < 4; ++j) EXPECT_EQ(sdiag[j], g.r[j + j * s.m]);
      }
    }
  }
}

TEST(LmParameter, StepFitsTheTrustRegionOrIsGaussNewton) {
  const System s = Random_System(12, 5, 11);
  const std::vector<float> d{1.0f, 2.0f, 0.5f, 1.5f, 1.0f};
  const std::vector<double> gn = Normal_Solution(s, d, 0.0);
  double gn_norm = 0;
  for (int j = 0; j < 5; ++j) gn_norm += d[j] * d[j] * gn[j] * gn[j];
  gn_norm = std::sqrt(gn_norm);
  // A wide region: par 0 and the Gauss-Newton step.
  {
    Factored f = Factor(s);
    std::vector<float> x(5), sdiag(5);
    // A nonzero start shows that the search itself sets par to 0.
    float par = 0.3f;
    LM_Parameter(5, f.r, s.m, f.ipvt, d, f.qtb, static_cast<float>(2 * gn_norm), par, x, sdiag);
    EXPECT_EQ(par, 0.0f);
    for (int j = 0; j < 5; ++j) EXPECT_NEAR(x[j], gn[j], 2e-4 * (1 + std::fabs(gn[j])));
  }
  // Narrow regions: par > 0, ||D x|| within 10 % of delta, x the damped solution for that par.
  for (double frac : {0.5, 0.1, 0.01}) {
    Factored f = Factor(s);
    std::vector<float> x(5), sdiag(5);
    float par = 0.0f;
    const float delta = static_cast<float>(frac * gn_norm);
    LM_Parameter(5, f.r, s.m, f.ipvt, d, f.qtb, delta, par, x, sdiag);
    EXPECT_GT(par, 0.0f);
    double dx = 0;
    for (int j = 0; j < 5; ++j) dx += d[j] * d[j] * double(x[j]) * x[j];
    // For delta = 2 the scaled length may lie between 1.8 and 2.2; the factor 1.0001 allows for
    // rounding.
    EXPECT_LE(std::fabs(std::sqrt(dx) - delta), 0.1 * delta * 1.0001) << frac;
    const std::vector<double> want = Normal_Solution(s, d, par);
    // The added 1e-3 keeps an absolute tolerance of 1e-6 for components near zero.
    for (int j = 0; j < 5; ++j) EXPECT_NEAR(x[j], want[j], 1e-3 * (std::fabs(want[j]) + 1e-3)) << frac << " " << j;
  }
}

TEST(LmParameter, RankDeficientJacobianGivesAFiniteStep) {
  System s = Random_System(8, 3, 5);
  for (int i = 0; i < 8; ++i) s.a[i + 1 * 8] = 0.0f;  // a zero column
  Factored f = Factor(s);
  EXPECT_EQ(f.ipvt[2], 1);
  std::vector<float> x(3), sdiag(3);
  const std::vector<float> d{1, 1, 1};
  float par = 0.0f;
  LM_Parameter(3, f.r, 8, f.ipvt, d, f.qtb, 1e-3f, par, x, sdiag);
  for (float v : x) EXPECT_TRUE(std::isfinite(v));
  // The zero column adds nothing to A^T b and couples to no other unknown, so its damped equation
  // is par * x[1] = 0.
  EXPECT_EQ(x[1], 0.0f);
  EXPECT_GT(par, 0.0f);
}

}  // namespace
}  // namespace quellix::leastsquares

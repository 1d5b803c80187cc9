// The Levenberg-Marquardt iteration on test problems of Moré, Garbow and Hillstrom (ACM TOMS 7,
// 1981) against their published minima, with analytic Jacobians checked by forward differences;
// input checks, print calls, a stopping model and the call limit.
#include "leastsquares/lm_iterations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "leastsquares/lsq_utilities.h"

namespace quellix::leastsquares {
namespace {

// Residuals f(x) and Jacobian J(x) (column-major m x n) of a problem.
struct Problem {
  std::string name;
  // Number of residuals and of parameters; every problem here has m >= n, which the iteration
  // requires.
  int m, n;
  std::vector<float> x0;
  double minimum;  // published sum of squares at the minimum
  // Writes m residuals for the given x.
  std::function<void(std::span<const float>, std::span<float>)> f;
  // Writes m n derivatives, with that of residual i by parameter c at i + c m.
  std::function<void(std::span<const float>, std::span<float>)> jac;
};

// The order matters: later tests take element 2 as the Bard problem and rely on its three
// parameters, so a new problem belongs at the end. The lambdas take spans and write by index
// without checking sizes, which is why each caller sizes its vectors from m and n.
std::vector<Problem> Problems() {
  std::vector<Problem> p;
  p.push_back({"Rosenbrock",
               2,
               2,
               {-1.2f, 1.0f},
               0.0,
               [](auto x, auto f) {
                 // At the start (-1.2, 1) the residuals are -4.4 and 2.2, a sum of squares of
                 // 24.2; both vanish at (1, 1).
                 f[0] = 10 * (x[1] - x[0] * x[0]);
                 f[1] = 1 - x[0];
               },
               [](auto x, auto j) {
                 // The first two elements are the derivatives of both residuals by x[0], the next
                 // two those by x[1].
                 j[0] = -20 * x[0];
                 j[1] = -1;
                 j[2] = 10;
                 j[3] = 0;
               }});
  p.push_back({"Helical valley",
               3,
               3,
               {-1, 0, 0},
               0.0,
               [](auto x, auto f) {
                 const float tpi = 6.2831853f;
                 // The angle is measured in turns. atan covers just half of the circle, so half a
                 // turn is added for negative x[0]. At the start (-1, 0, 0) this gives 0.5 and a
                 // first residual of 10 (0 - 5) = -50.
                 float th = std::atan(x[1] / x[0]) / tpi;
                 if (x[0] < 0) th += 0.5f;
                 f[0] = 10 * (x[2] - 10 * th);
                 f[1] = 10 * (std::sqrt(x[0] * x[0] + x[1] * x[1]) - 1);
                 f[2] = x[2];
               },
               [](auto x, auto j) {
                 const float tpi = 6.2831853f, r2 = x[0] * x[0] + x[1] * x[1], r = std::sqrt(r2);
                 // The half turn added to the angle is a constant and drops out of the
                 // derivatives.
                 j[0] = 100 * x[1] / (tpi * r2);
                 j[1] = 10 * x[0] / r;
                 j[2] = 0;
                 j[3] = -100 * x[0] / (tpi * r2);
                 j[4] = 10 * x[1] / r;
                 j[5] = 0;
                 j[6] = 10;
                 j[7] = 0;
                 j[8] = 1;
               }});
  // Static storage lets the lambdas name the table without a capture and read it after Problems
  // has returned.
  static const float bard_y[15] = {0.14f, 0.18f, 0.22f, 0.25f, 0.29f, 0.32f, 0.35f, 0.39f,
                                   0.37f, 0.58f, 0.73f, 0.96f, 1.34f, 2.10f, 4.39f};
  p.push_back({"Bard",
               15,
               3,
               {1, 1, 1},
               8.21487e-3,
               [](auto x, auto f) {
                 for (int i = 0; i < 15; ++i) {
                   // u rises from 1 to 15 while v falls from 15 to 1, and w is the smaller of the
                   // two. For i = 0 and x = (1, 1, 1) the model is 1 + 1 / (15 + 1) = 1.0625 and
                   // the residual -0.9225.
                   const float u = i + 1.0f, v = 15.0f - i, w = std::min(u, v);
                   f[i] = bard_y[i] - (x[0] + u / (x[1] * v + x[2] * w));
                 }
               },
               [](auto x, auto j) {
                 for (int i = 0; i < 15; ++i) {
                   const float u = i + 1.0f, v = 15.0f - i, w = std::min(u, v), d = x[1] * v + x[2] * w;
                   j[i] = -1;
                   // The residual is data minus model, and differentiating 1 / d brings a second
                   // minus sign, so these two columns are positive.
                   j[i + 15] = u * v / (d * d);
                   j[i + 30] = u * w / (d * d);
                 }
               }});
  static const float ko_y[11] = {0.1957f, 0.1947f, 0.1735f, 0.1600f, 0.0844f, 0.0627f,
                                 0.0456f, 0.0342f, 0.0323f, 0.0235f, 0.0246f};
  static const float ko_u[11] = {4, 2, 1, 0.5f, 0.25f, 0.167f, 0.125f, 0.1f, 0.0833f, 0.0714f, 0.0625f};
  p.push_back({"Kowalik-Osborne",
               11,
               4,
               {0.25f, 0.39f, 0.415f, 0.39f},
               3.07505e-4,
               [](auto x, auto f) {
                 for (int i = 0; i < 11; ++i) {
                   const float u = ko_u[i];
                   // At the start with u = 4 the quotient is 17.56 / 18.05, the model about 0.243
                   // and the residual about -0.048.
                   f[i] = ko_y[i] - x[0] * (u * u + u * x[1]) / (u * u + u * x[2] + x[3]);
                 }
               },
               [](auto x, auto j) {
                 for (int i = 0; i < 11; ++i) {
                   const float u = ko_u[i], num = u * u + u * x[1], den = u * u + u * x[2] + x[3];
                   j[i] = -num / den;
                   j[i + 11] = -x[0] * u / den;
                   j[i + 22] = x[0] * num * u / (den * den);
                   j[i + 33] = x[0] * num / (den * den);
                 }
               }});
  p.push_back({"Box 3-D",
               10,
               3,
               {0, 10, 20},
               0.0,
               [](auto x, auto f) {
                 for (int i = 0; i < 10; ++i) {
                   const float t = 0.1f * (i + 1);
                   // Zero at (1, 10, 1), but also at (10, 1, -1) and wherever x[0] = x[1] with
                   // x[2] = 0. The minimum is not unique, so a test has to compare sums of squares
                   // and not parameters.
                   f[i] = std::exp(-t * x[0]) - std::exp(-t * x[1]) - x[2] * (std::exp(-t) - std::exp(-10 * t));
                 }
               },
               [](auto x, auto j) {
                 for (int i = 0; i < 10; ++i) {
                   const float t = 0.1f * (i + 1);
                   j[i] = -t * std::exp(-t * x[0]);
                   j[i + 10] = t * std::exp(-t * x[1]);
                   j[i + 20] = -(std::exp(-t) - std::exp(-10 * t));
                 }
               }});
  return p;
}

// Holds a reference to the problem, which must outlive the routine. Flags other than 1 and 2, such
// as the 0 of a print call, do nothing.
Model_Jacobian_Routine Routine_Of(const Problem& p) {
  return [&p](int, int, std::span<const float> x, std::span<float> f, std::span<float> j, int& iflag) {
    if (iflag == 1) p.f(x, f);
    if (iflag == 2) p.jac(x, j);
  };
}

TEST(LmDerIterate, ReachesThePublishedMinima) {
  for (const Problem& p : Problems()) {
    std::vector<float> x = p.x0, fvec(p.m), fjac(p.m * p.n);
    std::vector<int> ipvt(p.n);
    int info, nfev, njev;
    // The square root of the single-precision epsilon, about 3.45e-4.
    const float tol = std::sqrt(1.1920929e-07f);
    LM_Der_Iterate(Routine_Of(p), p.m, p.n, x, fvec, fjac, tol, tol, 0.0f, 100 * (p.n + 1), 1, 100.0f, 0, info, nfev,
                   njev, ipvt);
    // Codes 1 to 4 are the converged endings; 0 means improper input, 5 the call limit, and a
    // negative code a stop by the model.
    EXPECT_GE(info, 1) << p.name;
    EXPECT_LE(info, 4) << p.name;
    double ss = 0;
    for (float v : fvec) ss += double(v) * v;
    // A relative bound is useless when the minimum is zero, so those problems get an absolute one.
    if (p.minimum == 0.0) {
      EXPECT_LT(ss, 1e-9) << p.name;
    } else {
      EXPECT_NEAR(ss, p.minimum, 1e-4 * p.minimum) << p.name;
    }
    EXPECT_GT(njev, 0);
    EXPECT_GE(nfev, njev);
  }
}

TEST(LmDerIterate, AnalyticJacobiansMatchForwardDifferences) {
  for (const Problem& p : Problems()) {
    std::vector<float> x = p.x0;
    for (float& v : x) v += 0.37f;  // away from special points
    std::vector<float> f(p.m), analytic(p.m * p.n), numeric(p.m * p.n);
    // The residuals at x are the base from which the differences are taken, so they must be filled
    // before the numeric Jacobian is formed.
    p.f(x, f);
    p.jac(x, analytic);
    Model_Residual_Routine r = [&p](int, int, std::span<const float> xx, std::span<float> ff, int&) { p.f(xx, ff); };
    int iflag = 2;
    Forward_Difference_Jacobian(r, p.m, p.n, x, f, numeric, iflag, 1e-6f);
    for (int k = 0; k < p.m * p.n; ++k)
      EXPECT_NEAR(numeric[k], analytic[k], 2e-2 * (1 + std::fabs(analytic[k]))) << p.name << " " << k;
  }
}

TEST(LmDerIterate, InputChecksPrintCallsStopsAndTheCallLimit) {
  // A copy, because the vector returned by Problems is gone at the end of this statement while the
  // lambdas below keep referring to p.
  const Problem p = Problems()[2];  // Bard
  std::vector<float> x = p.x0, fvec(p.m), fjac(p.m * p.n);
  std::vector<int> ipvt(p.n);
  int info, nfev, njev;
  std::vector<int> flags;
  Model_Jacobian_Routine logging = [&](int m, int n, std::span<const float> xx, std::span<float> f, std::span<float> j,
                                       int& iflag) {
    // Recorded before the call is passed on, so the list shows the flag as the iteration set it.
    flags.push_back(iflag);
    Routine_Of(p)(m, n, xx, f, j, iflag);
  };
  // Improper input: a negative tolerance, m < n; with nprint one print call only.
  LM_Der_Iterate(logging, p.m, p.n, x, fvec, fjac, -1.0f, 0, 0, 100, 1, 100, 1, info, nfev, njev, ipvt);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(flags, std::vector<int>{0});
  EXPECT_EQ(x, p.x0);
  flags.clear();
  // With print calls switched off, a refused input does not call the model at all.
  LM_Der_Iterate(logging, 2, 3, x, fvec, fjac, 0, 0, 0, 100, 1, 100, 0, info, nfev, njev, ipvt);
  EXPECT_EQ(info, 0);
  EXPECT_TRUE(flags.empty());
  // Zero tolerances pass the check; maxfev 1 ends with code 5 after the first trial.
  LM_Der_Iterate(logging, p.m, p.n, x, fvec, fjac, 0, 0, 0, 1, 1, 100, 0, info, nfev, njev, ipvt);
  EXPECT_EQ(info, 5);
  // One call at the start and one for the trial: the limit is tested after a trial, so the count
  // can pass it.
  EXPECT_EQ(nfev, 2);
  // nprint 2: print calls on iterations 1, 3, ... and at the end.
  flags.clear();
  // The run before has moved x, so the start is restored.
  x = p.x0;
  const float tol = 1e-4f;
  LM_Der_Iterate(logging, p.m, p.n, x, fvec, fjac, tol, tol, 0, 200, 1, 100, 2, info, nfev, njev, ipvt);
  int prints = 0;
  for (int f : flags) prints += f == 0;
  EXPECT_EQ(flags.back(), 0);
  // There is one Jacobian per iteration. With njev = 5, iterations 1, 3 and 5 print and the
  // closing call makes 4; with njev = 6 it is 4 again, by integer division.
  EXPECT_EQ(prints, (njev + 1) / 2 + 1);
  // A model that stops on its third residual call: info is its flag, x the last accepted point.
  int calls = 0;
  Model_Jacobian_Routine stopper = [&](int m, int n, std::span<const float> xx, std::span<float> f, std::span<float> j,
                                       int& iflag) {
    // The flag is tested first so that Jacobian calls are not counted. The third residual call is
    // a trial, since the first is the evaluation at the start.
    if (iflag == 1 && ++calls == 3) {
      iflag = -7;
      return;
    }
    Routine_Of(p)(m, n, xx, f, j, iflag);
  };
  x = p.x0;
  LM_Der_Iterate(stopper, p.m, p.n, x, fvec, fjac, tol, tol, 0, 200, 1, 100, 0, info, nfev, njev, ipvt);
  EXPECT_EQ(info, -7);
  for (float v : x) EXPECT_TRUE(std::isfinite(v));
}

TEST(LmDerIterate, AnExactFitEndsOnTheGradientTest) {
  // A linear model that one step fits exactly: the next iteration's gradient is 0 (code 4).
  const std::vector<float> t{0, 1, 2, 3, 4};
  Model_Jacobian_Routine line = [&](int m, int, std::span<const float> x, std::span<float> f, std::span<float> j,
                                    int& iflag) {
    for (int i = 0; i < m; ++i) {
      // The data 2, 2.5, 3, 3.5 and 4 are exact in binary, so a residual of exactly zero can be
      // reached and the test can end on a gradient of zero even with zero tolerances.
      if (iflag == 1) f[i] = x[0] + x[1] * t[i] - (2.0f + 0.5f * t[i]);
      if (iflag == 2) {
        j[i] = 1;
        j[i + m] = t[i];
      }
    }
  };
  std::vector<float> x{0, 0}, fvec(5), fjac(10);
  std::vector<int> ipvt(2);
  int info, nfev, njev;
  LM_Der_Iterate(line, 5, 2, x, fvec, fjac, 0, 0, 0, 100, 1, 100, 0, info, nfev, njev, ipvt);
  EXPECT_NEAR(x[0], 2.0f, 1e-5f);
  EXPECT_NEAR(x[1], 0.5f, 1e-5f);
  EXPECT_EQ(info, 4);
}

// Ignores the flag, since a difference call needs the same residuals as a trial. The problem is
// held by reference and must outlive the routine.
Model_Residual_Routine Residuals_Of(const Problem& p) {
  return [&p](int, int, std::span<const float> x, std::span<float> f, int&) { p.f(x, f); };
}

TEST(LmDifIterate, ForwardDifferencesReachThePublishedMinima) {
  for (const Problem& p : Problems()) {
    std::vector<float> x = p.x0, fvec(p.m);
    std::vector<int> ipvt(p.n);
    // A value outside the accepted range, so that an info left unwritten would fail the checks.
    int info = -99;
    LM_Dif_With_Tolerance(Residuals_Of(p), p.m, p.n, x, fvec, std::sqrt(1.1920929e-07f), 0, info, ipvt);
    EXPECT_GE(info, 1) << p.name;
    EXPECT_LE(info, 4) << p.name;
    double ss = 0;
    for (float v : fvec) ss += double(v) * v;
    if (p.minimum == 0.0) {
      // This bound and the relative one below are ten times wider than with analytic Jacobians,
      // because single-precision differences are less accurate.
      EXPECT_LT(ss, 1e-8) << p.name;
    } else {
      EXPECT_NEAR(ss, p.minimum, 1e-3 * p.minimum) << p.name;
    }
    // The analytic one-tolerance entry reaches the same minimum.
    std::vector<float> xd = p.x0, fd(p.m), jac(p.m * p.n);
    LM_Der_With_Tolerance(Routine_Of(p), p.m, p.n, xd, fd, jac, std::sqrt(1.1920929e-07f), 0, info, ipvt);
    double sd = 0;
    for (float v : fd) sd += double(v) * v;
    // The added 1e-8 covers the problems with a zero minimum, where both sums are rounding residue
    // and a relative bound would fail.
    EXPECT_NEAR(sd, ss, 1e-3 * ss + 1e-8) << p.name;
  }
}

TEST(LmDifIterate, CountsDifferenceCallsAndStopsInsideTheDifferenceLoop) {
  const Problem p = Problems()[2];  // Bard, n = 3
  std::vector<float> fvec(p.m), fjac(p.m * p.n);
  std::vector<int> ipvt(p.n);
  int info, nfev;
  // maxfev 4: 1 + 3 difference calls + 1 trial = 5 calls, then code 5.
  std::vector<float> x = p.x0;
  LM_Dif_Iterate(Residuals_Of(p), p.m, p.n, x, fvec, 0, 0, 0, 4, 0, 1, 100, 0, info, nfev, fjac, ipvt);
  EXPECT_EQ(info, 5);
  EXPECT_EQ(nfev, 5);
  // A stop at the second difference call: info -3, nfev 1 + n, the second component stepped.
  int calls = 0;
  std::vector<float> steps;
  Model_Residual_Routine stopper = [&](int, int, std::span<const float> xx, std::span<float> f, int& iflag) {
    ++calls;
    // calls is already raised here. Call 1 is the evaluation at the start, so difference call 2
    // steps component 0 and call 3 component 1.
    if (iflag == 2) steps.push_back(xx[calls - 2] - p.x0[calls - 2]);
    if (calls == 3) iflag = -3;
    p.f(xx, f);
  };
  x = p.x0;
  LM_Dif_Iterate(stopper, p.m, p.n, x, fvec, 0, 0, 0, 100, 0, 1, 100, 0, info, nfev, fjac, ipvt);
  EXPECT_EQ(info, -3);
  // The whole round of n difference calls is counted although the model stopped in the second, so
  // nfev is 4 after 3 actual calls.
  EXPECT_EQ(nfev, 1 + p.n);
  // Component 0 was put back after its column was formed; the stop came before component 1 could
  // be restored.
  EXPECT_EQ(x[0], p.x0[0]);
  EXPECT_NEAR(x[1] - p.x0[1], 3.4526698e-4f, 1e-7f);  // eps |x| with x = 1, seen through 1 + h
  ASSERT_EQ(steps.size(), 2u);
  // The step is sqrt(1.1920929e-07) times |x| = 1. Floats just above 1 lie 1.2e-7 apart, so
  // reading the step back from 1 + h is off by at most 6e-8, within the bound.
  EXPECT_NEAR(steps[0], 3.4526698e-4f, 1e-7f);
  // One-tolerance entry with a negative tolerance: no call at all, not even a print call.
  calls = 0;
  // Print calls are requested here, and still none is made, unlike the refusal by LM_Der_Iterate
  // above.
  LM_Dif_With_Tolerance(stopper, p.m, p.n, x, fvec, -1.0f, 1, info, ipvt);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace quellix::leastsquares

// Random deviates: parameter errors, kept set-ups, exact edge values and sample moments.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <cmath>
#include <limits>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include "random/random_deviates.h"
#include "system/units.h"

using namespace quellix::random;

namespace {

// Moments about the sample mean, with the variance divided by n rather than n - 1; at the sample
// sizes used here the difference is far below the tolerances.
struct Moments {
  double mean = 0, variance = 0;
};

// Calls draw exactly n times in order, so a lambda that changes captured state can tell its first
// call from later ones. It keeps only two running sums: draws 1 and 3 give s = 4 and s2 = 10,
// hence mean 2 and variance 10 / 2 - 4 = 1. n must be positive, since both results divide by it.
Moments Sample(int n, const std::function<double()>& draw) {
  double s = 0, s2 = 0;
  for (int i = 0; i < n; ++i) {
    const double x = draw();
    s += x;
    s2 += x * x;
  }
  Moments m;
  m.mean = s / n;
  m.variance = s2 / n - m.mean * m.mean;
  return m;
}

// The generator and the error flag and message are global, so each test starts by resetting both.
// The fixed seed also makes the statistical checks repeatable: with unchanged code, a tolerance
// that holds once holds on the next run. Adding or reordering draws inside a test changes the
// numbers that its later checks see.
class RandomTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Set_Random_Seed({12345, 678});
    Reset_Random_Error();
  }
};

}  // namespace

TEST_F(RandomTest, UniformSourceIsInUnitIntervalAndReproducible) {
  std::vector<float> a, b;
  for (int i = 0; i < 1000; ++i) a.push_back(Random_Uniform());
  // Reseeding restarts the stream, so the second thousand must match the first bit for bit; the
  // comparison has no tolerance.
  Set_Random_Seed({12345, 678});
  for (int i = 0; i < 1000; ++i) b.push_back(Random_Uniform());
  EXPECT_EQ(a, b);
  EXPECT_TRUE(std::all_of(a.begin(), a.end(), [](float u) { return u >= 0.0f && u < 1.0f; }));
  Set_Random_Seed({1});
  EXPECT_NE(Random_Uniform(), a[0]);
}

TEST_F(RandomTest, ParameterErrorsLeaveTheResultUnchanged) {
  struct Case {
    std::string name;
    std::function<void(float&)> call;
    std::string message;
  };
  // Messages are compared in full, so a change of wording or capitals fails here. 1.0e-39f is
  // positive but below the smallest normal float, about 1.18e-38, which is why it gets its own
  // message and not the one for values outside the range.
  const std::vector<Case> cases = {
      {"gamma s=0", [](float& r) { Draw_Gamma_Deviate(0.0f, true, r); }, "Shape Parameter Value Must Be Positive"},
      {"large s=1", [](float& r) { Draw_Gamma_Deviate_Large(1.0f, true, r); }, "Impermissible Shape Parameter Value"},
      {"small s=1", [](float& r) { Draw_Gamma_Deviate_Small(1.0f, true, r); },
       "Shape Parameter Value Outside Permitted Range"},
      {"small s tiny", [](float& r) { Draw_Gamma_Deviate_Small(1.0e-39f, true, r); },
       "Shape Parameter Value Too Small"},
      {"chi2 ndf=0", [](float& r) { Draw_Chi_Square_Deviate(0, true, r); }, "Shape Parameter Value Must Be Positive"},
      {"beta aa=0", [](float& r) { Draw_Beta_Deviate(0.0f, 1.0f, true, r); }, "Impermissible Shape Parameter Value(s)"},
      {"t m=0", [](float& r) { Draw_T_Deviate(0, r); }, "Impermissible Degrees Of Freedom"},
      {"gig h=-1", [](float& r) { Draw_Inverse_Gaussian_Deviate(-1.0f, 1.0f, true, r); },
       "Impermissible Distribution Parameter Values"},
      {"von Mises k=-1", [](float& r) { random_von_Mises(-1.0f, true, r); },
       "Error in argument k for random_von_Mises"},
      {"von Mises k=10", [](float& r) { random_von_Mises(10.0f, true, r); },
       "Error in argument k for random_von_Mises"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The sentinel shows that a refused call writes nothing to its result argument.
    float r = -123.0f;
    c.call(r);
    EXPECT_TRUE(Random_Error_Flag);
    EXPECT_EQ(Random_Error_Message, c.message);
    EXPECT_EQ(r, -123.0f);
    Reset_Random_Error();
    EXPECT_FALSE(Random_Error_Flag);
    EXPECT_TRUE(Random_Error_Message.empty());
  }
  float r = 0;
  // There is no reset between these two draws, so the flag can only have been cleared by the
  // second, valid call.
  Draw_Gamma_Deviate(0.0f, true, r);
  Draw_Gamma_Deviate(2.0f, true, r);
  EXPECT_FALSE(Random_Error_Flag) << "a good call clears the flag";
  random_von_Mises(9.9f, true, r);
  EXPECT_FALSE(Random_Error_Flag) << "k = 9.9 gives 20 intervals, the most allowed";
  Draw_Inverse_Gaussian_Deviate(0.0f, 1.0f, true, r);
  EXPECT_FALSE(Random_Error_Flag);
}

TEST_F(RandomTest, CountErrorsLeaveTheCountUnchanged) {
  // A count is never negative, so -7 still being there proves that the refused calls did not write
  // it. The variable is shared by the calls below, and the second message must replace the first
  // without a reset in between.
  int c = -7;
  Draw_Negative_Binomial_Deviate(1.0f, 1.0f, c);
  EXPECT_EQ(Random_Error_Message, "impermissible distribution parameter values");
  Draw_Negative_Binomial_Deviate(100.0f, 0.6f, c);
  EXPECT_EQ(Random_Error_Message, " P Is Too Large For This Value Of Sk");
  EXPECT_EQ(c, -7);
  // A negative mean has no Poisson count: it is reported, not returned as a negative count.
  Draw_Poisson_Deviate(-2.7f, c);
  EXPECT_TRUE(Random_Error_Flag);
  EXPECT_EQ(c, -7);
  Draw_Poisson_Deviate(0.0f, c);
  EXPECT_FALSE(Random_Error_Flag);
  EXPECT_EQ(c, 0) << "no uniform reaches exp(0) = 1";
}

// A count of any mean single precision holds: below 2^30 the count of Draw_Poisson_Deviate from
// the same draws, beyond it the normal approximation as a real (an int count of 2^31 or more came
// out 0); means with no count are refused.
TEST_F(RandomTest, PoissonCountsBeyondTheIntegers) {
  // Seeding before each of the two calls makes both consume the same uniforms, so the counts can
  // be compared exactly instead of statistically.
  for (const float mean : {4.5f, 700.0f, 1.0e6f}) {
    Set_Random_Seed({12345, 678});
    int as_int = 0;
    Draw_Poisson_Deviate(mean, as_int);
    Set_Random_Seed({12345, 678});
    double as_real = -1;
    Draw_Poisson_Count(mean, as_real);
    EXPECT_EQ(as_real, static_cast<double>(as_int)) << mean;
  }
  // 2.0e9 lies between 2^30 (about 1.07e9) and 2^31 (about 2.15e9), where the count would still
  // fit an int; the other two means lie beyond the int range.
  for (const float mean : {2.0e9f, 3.6e9f, 1.0e12f}) {
    const Moments m = Sample(4000, [&] {
      double k = 0;
      Draw_Poisson_Count(mean, k);
      return k;
    });
    // The relative standard error of the mean is sqrt(mean / 4000) / mean, which simplifies to
    // sqrt(1 / (4000 mean)). Six of them at mean 2.0e9 allow a relative deviation of only about
    // 2.1e-6.
    EXPECT_NEAR(m.mean / mean, 1.0, 6.0 * std::sqrt(1.0 / (4000.0 * mean))) << mean;
    EXPECT_NEAR(m.variance / mean, 1.0, 0.1) << mean;
  }
  for (const float mean : {-1.0f, std::numeric_limits<float>::infinity(), std::nanf("")}) {
    // Unlike Draw_Poisson_Deviate, which leaves its count alone on an error, Draw_Poisson_Count
    // must overwrite the -7 with 0.
    double k = -7;
    Draw_Poisson_Count(mean, k);
    EXPECT_TRUE(Random_Error_Flag) << mean;
    EXPECT_EQ(k, 0.0) << mean;
  }
}

TEST_F(RandomTest, RandomOrderIsAPermutation) {
  std::vector<int> order;
  // The values run from 1 to n, not from 0, and the call sizes the vector itself: it grows here
  // from empty to 1 and then to 50.
  Draw_Random_Order(order, 1);
  EXPECT_EQ(order, std::vector<int>{1});
  Draw_Random_Order(order, 50);
  std::vector<int> sorted = order;
  std::sort(sorted.begin(), sorted.end());
  std::vector<int> expected(50);
  std::iota(expected.begin(), expected.end(), 1);
  EXPECT_EQ(sorted, expected);
  // A shuffle could in principle return the identity, with chance 1 in 50!, but the fixed seed
  // settles the outcome.
  EXPECT_NE(order, expected);
}

TEST_F(RandomTest, ExactValuesOfTheHelperFunctions) {
  struct Case {
    double x, expected;
  };
  // The zeros at 1 and 2 are true values, since Gamma is 1 there. At the poles 0 and -3 the zero
  // is a convention that replaces infinity. At -1.5 Gamma is 4 sqrt(pi) / 3, about 2.363, whose
  // logarithm is 0.8600.
  const std::vector<Case> log_gamma = {{1.0, 0.0},
                                       {2.0, 0.0},
                                       {0.5, 0.5723649429247001},
                                       {0.0, 0.0},
                                       {-3.0, 0.0},
                                       {-1.5, 0.8600470153764810},
                                       {10.5, std::lgamma(10.5)},
                                       {25.0, std::lgamma(25.0)}};
  for (const auto& c : log_gamma) {
    double v = -1;
    Log_Gamma(c.x, v);
    EXPECT_NEAR(v, c.expected, 1e-9) << "x = " << c.x;
  }
  float prob = 0;
  // Two successes in four trials: 6 arrangements times 0.5^4 gives 6 / 16 = 0.375.
  Calc_Binomial_Probability(4, 0.5f, 2, prob);
  EXPECT_NEAR(prob, 0.375f, 1e-6);
  float integral = 0;
  // With k = 0 the integrand is 1, so the integral is just the length of the interval.
  Integrate_Exp_Cos(0.0f, 3.1415927f, integral, 0.0);
  EXPECT_NEAR(integral, 3.1415927f, 1e-5);
  // The integral of exp(k cos x) over [0, pi] is pi I0(k).
  Integrate_Exp_Cos(0.0f, 3.1415927f, integral, 1.0);
  EXPECT_NEAR(integral, 3.14159265 * std::cyl_bessel_i(0.0, 1.0), 1e-4);
}

TEST_F(RandomTest, PoissonRegimesAndApproximations) {
  int c = 0;
  Draw_Poisson_Normal_Approx(100.5f, 2, 2, c);
  EXPECT_EQ(c, 0) << "form 2 draws nothing";
  Draw_Poisson_Normal_Approx(100.5f, 1, 0, c);
  EXPECT_EQ(c, 101) << "method 1 gives z = 0, NINT rounds halves away from zero";
  // Method 1 leaves its argument untouched, so the caller must have set z beforehand.
  float z = 42.0f;
  Draw_Normal_By_Method(1, z);
  EXPECT_EQ(z, 42.0f);
  // Six of the means form pairs just below and at 30, 87 and 500, so a jump in the moments at any
  // of these points would show.
  for (float mean : {3.0f, 29.9f, 30.0f, 86.9f, 87.0f, 499.9f, 500.0f, 2000.0f}) {
    const Moments m = Sample(20000, [&] {
      int k = 0;
      Draw_Poisson_Deviate(mean, k);
      return static_cast<double>(k);
    });
    // Five standard errors plus a fixed 0.35: the fixed part dominates for small means (0.06 +
    // 0.35 at mean 3), the statistical part for large ones (1.58 + 0.35 at mean 2000).
    EXPECT_NEAR(m.mean, mean, 5.0 * std::sqrt(mean / 20000.0) + 0.35) << "mean " << mean;
    EXPECT_NEAR(m.variance / mean, 1.0, 0.06) << "mean " << mean;
  }
  // The product method called directly with a mean whose exp(-mean) underflows still ends.
  Draw_Poisson_By_Product(200.0f, c);
  // exp(-200) is about 1.4e-87, far below the smallest positive float, so only a lower bound is
  // asked of the count, not a value near 200.
  EXPECT_GT(c, 100);
}

TEST_F(RandomTest, BinomialDeviates) {
  int c = -1;
  Draw_Binomial_Deviate(10, 1.0f, true, c);
  EXPECT_EQ(c, 10);
  Draw_Binomial_Deviate(10, 0.0f, true, c);
  EXPECT_EQ(c, 0);
  struct Case {
    int n;
    float p;
  };
  for (const Case& k : std::vector<Case>{{60, 0.5f}, {61, 0.5f}, {1000, 0.3f}, {1000, 0.8f}, {20, 0.1f}}) {
    // The flag asks for the set-up on the first draw of a pair n, p; later draws reuse what was
    // kept. It has to start true for each pair, or the draws would run on the set-up of the
    // previous one.
    bool first = true;
    const Moments m = Sample(20000, [&] {
      int count = 0;
      Draw_Binomial_Deviate(k.n, k.p, first, count);
      first = false;
      return static_cast<double>(count);
    });
    const double mean = k.n * k.p, var = k.n * k.p * (1 - k.p);
    // For n = 1000 and p = 0.3 the variance is 210, so the sample mean may miss 300 by 5 sqrt(210
    // / 20000), about 0.51.
    EXPECT_NEAR(m.mean, mean, 5.0 * std::sqrt(var / 20000.0)) << k.n << " " << k.p;
    EXPECT_NEAR(m.variance / var, 1.0, 0.06) << k.n << " " << k.p;
    first = true;
    const Moments modal = Sample(20000, [&] {
      int count = 0;
      Draw_Binomial_Deviate_Modal(k.n, k.p, first, count);
      first = false;
      return static_cast<double>(count);
    });
    EXPECT_NEAR(modal.mean, mean, 5.0 * std::sqrt(var / 20000.0)) << "modal " << k.n << " " << k.p;
  }
}

TEST_F(RandomTest, ContinuousDeviatesHaveTheirMoments) {
  struct Case {
    std::string name;
    std::function<double()> draw;
    double mean, variance;
  };
  bool first = true;
  // Returns true on the first call after first is set and false from then on. It captures first by
  // reference, so the loop below can rearm the lambdas in the table by setting that one variable.
  auto once = [&first] {
    const bool f = first;
    first = false;
    return f;
  };
  const std::vector<Case> cases = {
      {"normal",
       [] {
         float r;
         Draw_Normal_Deviate(r);
         return double(r);
       },
       0.0, 1.0},
      {"exponential",
       [] {
         float r;
         Draw_Exponential_Deviate(r);
         return double(r);
       },
       1.0, 1.0},
      {"gamma 1",
       [] {
         float r;
         // Passing true here repeats the set-up on every draw, while the other gamma cases do it
         // once and reuse it.
         Draw_Gamma_Deviate(1.0f, true, r);
         return double(r);
       },
       1.0, 1.0},
      {"gamma 3.5",
       [&] {
         float r;
         Draw_Gamma_Deviate(3.5f, once(), r);
         return double(r);
       },
       3.5, 3.5},
      {"gamma 0.4",
       [&] {
         float r;
         Draw_Gamma_Deviate(0.4f, once(), r);
         return double(r);
       },
       0.4, 0.4},
      {"chi2 5",
       [&] {
         float r;
         Draw_Chi_Square_Deviate(5, once(), r);
         return double(r);
       },
       5.0, 10.0},
      {"beta 1 1",
       [&] {
         float r;
         Draw_Beta_Deviate(1.0f, 1.0f, once(), r);
         return double(r);
       },
       0.5, 1.0 / 12},
      {"beta 2 5",
       [&] {
         float r;
         // A beta deviate has mean a / (a + b) and variance ab / ((a + b)^2 (a + b + 1)), here 2 /
         // 7 and 10 / (49 * 8).
         Draw_Beta_Deviate(2.0f, 5.0f, once(), r);
         return double(r);
       },
       2.0 / 7, 10.0 / (49.0 * 8.0)},
      {"beta 0.5 0.5",
       [&] {
         float r;
         Draw_Beta_Deviate(0.5f, 0.5f, once(), r);
         return double(r);
       },
       0.5, 0.125},
      {"t 10",
       [] {
         float r;
         // The variance of t is m / (m - 2), finite only above 2 degrees of freedom; m = 10 gives
         // 10 / 8.
         Draw_T_Deviate(10, r);
         return double(r);
       },
       0.0, 10.0 / 8.0},
      {"weibull 2",
       [] {
         float r;
         Draw_Weibull_Deviate(2.0f, r);
         return double(r);
       },
       std::tgamma(1.5), 1.0 - std::tgamma(1.5) * std::tgamma(1.5)},
      {"von Mises 0",
       [&] {
         float r;
         // With k = 0 the angle is uniform on [-pi, pi], so its variance is pi^2 / 3.
         random_von_Mises(0.0f, once(), r);
         return double(r);
       },
       0.0, 3.14159265 * 3.14159265 / 3.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Must come before the sampling of each case: otherwise once() would return false at once and
    // the draws would use parameters kept from an earlier distribution.
    first = true;
    const Moments m = Sample(40000, c.draw);
    EXPECT_NEAR(m.mean, c.mean, 5.0 * std::sqrt(c.variance / 40000.0));
    EXPECT_NEAR(m.variance / c.variance, 1.0, 0.08);
    EXPECT_FALSE(Random_Error_Flag);
  }
  // von Mises with k = 2: the mean resultant length is I1(2)/I0(2).
  first = true;
  const Moments cosines = Sample(40000, [&] {
    float r;
    random_von_Mises(2.0f, once(), r);
    EXPECT_LE(std::fabs(r), 3.1415927f);
    return std::cos(double(r));
  });
  EXPECT_NEAR(cosines.mean, std::cyl_bessel_i(1.0, 2.0) / std::cyl_bessel_i(0.0, 2.0), 0.01);
  // Cauchy: the median of |x| is 1.
  std::vector<float> abs_values;
  // Cauchy has neither mean nor variance, so Sample cannot judge it. The odd count makes index
  // 10000 the exact middle, with 10000 values on either side.
  for (int i = 0; i < 20001; ++i) {
    float r;
    Draw_Cauchy_Deviate(r);
    abs_values.push_back(std::fabs(r));
  }
  std::nth_element(abs_values.begin(), abs_values.begin() + 10000, abs_values.end());
  EXPECT_NEAR(abs_values[10000], 1.0f, 0.05f);
}

TEST_F(RandomTest, MultivariateNormal) {
  std::vector<float> factor, x;
  int ier = -1;
  // A bad size is reported only through the error message, and ier keeps its -1; a bad covariance
  // is reported through ier.
  Draw_Multivariate_Normal(0, {}, {}, factor, true, x, ier);
  EXPECT_EQ(Random_Error_Message, "Size Of Vector Is Non Positive");
  EXPECT_EQ(ier, -1);
  Draw_Multivariate_Normal(2, {0, 0}, {1, 2, 1}, factor, true, x, ier);
  EXPECT_EQ(ier, 1) << "a correlation above 1 is not positive definite";
  Draw_Multivariate_Normal(1, {3}, {4}, factor, true, x, ier);
  EXPECT_EQ(ier, 0);
  // The factor behaves as a matrix square root: a variance of 4 gives 2.
  EXPECT_FLOAT_EQ(factor[0], 2.0f);
  // Packed covariance (1,1)=2, (1,2)=0.6, (2,2)=1: sample covariance matches.
  bool first = true;
  double s12 = 0, s11 = 0, s22 = 0;
  const int n = 40000;
  for (int i = 0; i < n; ++i) {
    // The caller owns factor. It is filled when first is true and reused afterwards, so it must
    // outlive the loop body and not be changed between draws.
    Draw_Multivariate_Normal(2, {1, -1}, {2.0f, 0.6f, 1.0f}, factor, first, x, ier);
    first = false;
    // Deviations are taken from the known means 1 and -1, not from sample means, so dividing by n
    // is unbiased.
    s11 += (x[0] - 1) * (x[0] - 1);
    s22 += (x[1] + 1) * (x[1] + 1);
    s12 += (x[0] - 1) * (x[1] + 1);
  }
  EXPECT_NEAR(s11 / n, 2.0, 0.06);
  EXPECT_NEAR(s22 / n, 1.0, 0.04);
  EXPECT_NEAR(s12 / n, 0.6, 0.04);
}

TEST_F(RandomTest, NegativeBinomialMoments) {
  struct Case {
    float sk, p;
  };
  // The first pair gives mean 3 * 0.4 / 0.6 = 2; the second gives 2.5 * 0.8 / 0.2 = 10 and shows
  // that sk need not be an integer.
  for (const Case& k : std::vector<Case>{{3.0f, 0.4f}, {2.5f, 0.8f}}) {
    const Moments m = Sample(40000, [&] {
      int c = 0;
      Draw_Negative_Binomial_Deviate(k.sk, k.p, c);
      return static_cast<double>(c);
    });
    // Failures before sk successes with success probability 1 - p: mean sk p/(1-p).
    const double mean = k.sk * k.p / (1 - k.p), var = mean / (1 - k.p);
    EXPECT_NEAR(m.mean, mean, 5.0 * std::sqrt(var / 40000.0) + 0.02) << k.sk << " " << k.p;
  }
}

TEST_F(RandomTest, SeedDialogueReadsTheIntegersAndEchoesThem) {
  namespace qs = quellix::system;
  const auto dir = std::filesystem::temp_directory_path();
  const std::string in = (dir / "tv_seed_in.txt").string(), out = (dir / "tv_seed_out.txt").string();
  ASSERT_EQ(qs::Open_Unit(41, in, {qs::File_Status::Replace, qs::File_Action::Write}), 0);
  // The four integers are spread over two records and separated by both a comma and a blank, so
  // the reader has to accept either and carry on to the next record.
  qs::Write_Record(41, "11, 22");
  qs::Write_Record(41, "33 44");
  qs::Close_Unit(41);
  ASSERT_EQ(qs::Open_Unit(41, in, {qs::File_Status::Old, qs::File_Action::Read}), 0);
  ASSERT_EQ(qs::Open_Unit(42, out, {qs::File_Status::Replace, qs::File_Action::Write}), 0);
  Seed_Random_Numbers(41, 42);
  qs::Close_Unit(41, true);
  qs::Close_Unit(42);
  // This draw must be taken before the reseeding below, which restarts the stream that the
  // dialogue has set.
  const float after_dialogue = Random_Uniform();
  Set_Random_Seed({11, 22, 33, 44});
  EXPECT_EQ(Random_Uniform(), after_dialogue) << "the integers read become the seed";
  ASSERT_EQ(qs::Open_Unit(42, out, {qs::File_Status::Old, qs::File_Action::Read}), 0);
  std::string line;
  ASSERT_EQ(qs::Read_Record(42, line), 0);
  qs::Close_Unit(42, true);
  EXPECT_EQ(line, " Random no. seeds:         11        22        33        44");
}

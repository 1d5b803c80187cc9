// Fourier filtering of a profile against numpy's rfft low-pass with the same window and the
// factor one half; the two transforms against direct sums; the padded-length limit.
#include "cycle/fourier_filter.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <complex>
#include <sstream>

#include "listing_fixture.h"

namespace tarnvale {
namespace {

// Exercises the profile filter and the two FFT routines on data counted from index 1. The filter
// is held to stored reference sections, each with its input lines first and as many expected lines
// after them, and the transforms to sums evaluated in double precision. The last tests probe the
// padded-length limit given as the final argument: a length equal to it must run, while a longer
// one must end the process with a nonzero status, so those calls run inside EXPECT_EXIT.
TEST(Fourier_Filter, EqualsAnRfftLowPassWithTheWindowAndOneHalf) {
  const auto sections = testing::Reference_Sections("filter");
  ASSERT_EQ(sections.size(), 2u);
  for (const auto& s : sections) {
    const int length = std::stoi(s.header[2]);
    const float pts = std::stof(s.header[3]);
    // As the background estimate calls it: n twice the points, zeros beyond them.
    quellix::Slot_Vector<float> y(8 * length + 8 * static_cast<int>(pts) + 7, 0.0f);
    for (int i = 1; i <= length; ++i) y[i] = std::stof(s.lines[i - 1]);
    Fourier_Filter_Profile(y, 2 * length, pts, 0, 1 << 20);
    // The largest expected magnitude sets the tolerance for the whole section, so points near zero
    // are not held to a relative error of their own.
    double top = 0.0;
    for (int i = 1; i <= length; ++i) top = std::max(top, std::fabs(std::stod(s.lines[length + i - 1])));
    for (int i = 1; i <= length; ++i) {
      const double expected = std::stod(s.lines[length + i - 1]);
      ASSERT_NEAR(y[i], expected, 1e-5 * top) << s.header[1] << " point " << i;
    }
  }
}

TEST(Fourier_Filter, TransformsEqualTheirDirectSums) {
  for (int n : {4, 16, 64}) {
    std::vector<float> x(n + 1);
    for (int t = 1; t <= n; ++t) x[t] = static_cast<float>(std::sin(0.7 * t) + 0.1 * t);
    std::vector<float> d = x;
    Transform_Real_FFT(d.data(), n, 1);
    // The packing, for n = 16: the purely real sums for k = 0 and k = 8 share d[1] and d[2], and k
    // = 3 has its real and imaginary parts in d[7] and d[8].
    for (int k = 0; k <= n / 2; ++k) {
      std::complex<double> f = 0.0;
      for (int t = 0; t < n; ++t) f += static_cast<double>(x[t + 1]) * std::polar(1.0, 2.0 * M_PI * k * t / n);
      if (k == 0) {
        EXPECT_NEAR(d[1], f.real(), 1e-4);
      } else if (k == n / 2) {
        EXPECT_NEAR(d[2], f.real(), 1e-4);
      } else {
        EXPECT_NEAR(d[2 * k + 1], f.real(), 1e-4) << n << " " << k;
        EXPECT_NEAR(d[2 * k + 2], f.imag(), 1e-4) << n << " " << k;
      }
    }
    // Back: n/2 times the data.
    Transform_Real_FFT(d.data(), n, -1);
    // The inverse is not normalised: for n = 16 each value comes back eight times too large.
    for (int t = 1; t <= n; ++t) EXPECT_NEAR(d[t], 0.5f * n * x[t], 1e-3);
    // The complex transform with both signs.
    std::vector<float> c(2 * n + 1);
    for (int j = 1; j <= 2 * n; ++j) c[j] = static_cast<float>(std::cos(0.3 * j));
    for (int sign : {1, -1}) {
      std::vector<float> e = c;
      Transform_Complex_FFT(e.data(), n, sign);
      for (int k = 0; k < n; ++k) {
        std::complex<double> f = 0.0;
        for (int j = 0; j < n; ++j) {
          f += std::complex<double>(c[2 * j + 1], c[2 * j + 2]) * std::polar(1.0, 2.0 * M_PI * sign * j * k / n);
        }
        EXPECT_NEAR(e[2 * k + 1], f.real(), 1e-4);
        EXPECT_NEAR(e[2 * k + 2], f.imag(), 1e-4);
      }
    }
  }
}

TEST(Fourier_Filter, SmallestPaddingAndTheExactLimitRun) {
  quellix::Slot_Vector<float> y(2);
  y[1] = 3.0f;
  y[2] = 1.0f;
  Fourier_Filter_Profile(y, 1, 0.4f, 0, 2);  // n + 2 pts <= 2: m stays 2
  EXPECT_EQ(y.Last(), 2);
  quellix::Slot_Vector<float> z(64, 1.0f);
  Fourier_Filter_Profile(z, 32, 16.0f, 0, 64);  // m = 64 = mmax exactly
  EXPECT_TRUE(std::isfinite(z[1]));
}

TEST(Fourier_Filter, PaddingBeyondTheLimitOrAHugeWidthStopsTheRun) {
  auto stopped = [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; };
  EXPECT_EXIT(
      {
        quellix::Slot_Vector<float> y(199, 1.0f);
        Fourier_Filter_Profile(y, 65, 0.0f, 0, 64);
      },
      stopped, "");
  // Twice this width is above float's largest value, about 3.4e38, so this case covers a width
  // whose padded length cannot be represented.
  EXPECT_EXIT(
      {
        quellix::Slot_Vector<float> y(199, 1.0f);
        Fourier_Filter_Profile(y, 10, 3.0e38f, 0, 1 << 20);
      },
      stopped, "");
}

}  // namespace
}  // namespace tarnvale

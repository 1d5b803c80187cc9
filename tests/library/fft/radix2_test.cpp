// The radix-2 transform: lengths, direction texts, strided sections, simple signals.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

#include "fft/radix2_fft.h"

namespace qf = quellix::fft;
using C = std::complex<float>;

namespace {

// The ASSERT on the sizes must come first: it leaves this helper before the loop could index past
// the shorter vector, though the calling test goes on. Real and imaginary parts are compared
// separately, and a tol of 0 demands exact values.
void Expect_Near(const std::vector<C>& got, const std::vector<C>& want, float tol) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].real(), want[i].real(), tol) << "element " << i;
    EXPECT_NEAR(got[i].imag(), want[i].imag(), tol) << "element " << i;
  }
}

}  // namespace

TEST(Radix2, LengthTwoButterfly) {
  // Forward is the plain sum and difference: (3+i)+(1-2i) = 4-i and (3+i)-(1-2i) = 2+3i, with no
  // scaling. At length two the inverse has the same butterfly, so only its factor 1/2 shows:
  // 2-0.5i and 1+1.5i.
  std::vector<C> x{{3, 1}, {1, -2}};
  qf::FFT_Radix2(x);
  Expect_Near(x, {{4, -1}, {2, 3}}, 0);
  std::vector<C> y{{3, 1}, {1, -2}};
  qf::FFT_Radix2(y, "INV");
  Expect_Near(y, {{2, -0.5f}, {1, 1.5f}}, 0);
}

TEST(Radix2, SimpleSignals) {
  const int n = 64;
  std::vector<C> impulse(n), ones(n, C(1, 0)), wave(n);
  impulse[0] = 1;
  // The wave turns with the sign opposite to the forward kernel, so its whole weight n falls on
  // element 1. A transform with the other sign would put the peak on element 63.
  for (int k = 0; k < n; ++k) {
    const double a = 2 * std::numbers::pi * k / n;
    wave[k] = C(static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a)));
  }
  qf::FFT_Radix2(impulse);
  Expect_Near(impulse, std::vector<C>(n, C(1, 0)), 1e-6f);
  qf::FFT_Radix2(ones);
  std::vector<C> spike(n);
  spike[0] = C(static_cast<float>(n), 0);
  Expect_Near(ones, spike, 1e-5f);
  qf::FFT_Radix2(wave);
  std::vector<C> at_one(n);
  at_one[1] = C(static_cast<float>(n), 0);
  Expect_Near(wave, at_one, 2e-5f);
}

TEST(Radix2, ModeTexts) {
  const std::vector<C> x{{1, 0}, {2, 0}, {0, 1}, {-1, 0}};
  const std::vector<C> forward = qf::FFT_Radix2_Array(x);
  const std::vector<C> inverse = qf::FFT_Radix2_Array(x, "INV");
  struct Case {
    const char* mode;
    bool inverse;
  };
  // Only upper-case INV, with or without trailing blanks, selects the inverse; a leading blank,
  // lower case or an empty text gives the forward transform.
  for (const Case& c : std::vector<Case>{
           {"INV", true}, {"INV   ", true}, {"inv", false}, {"FWD", false}, {" INV", false}, {"", false}}) {
    SCOPED_TRACE(c.mode);
    EXPECT_EQ(qf::FFT_Radix2_Array(x, c.mode), c.inverse ? inverse : forward);
  }
  // Without this check the loop above could pass even if the mode were ignored.
  EXPECT_NE(forward, inverse);
}

TEST(Radix2, UnusableLengthsLeaveTheArray) {
  // 0 and 1 are too short and 3, 6 and 1000 are no powers of two. 2^21 is one, but lies above the
  // accepted range, while 2^20 is still taken below.
  for (const long long n : {0LL, 1LL, 3LL, 6LL, 1000LL, (1LL << 21)}) {
    SCOPED_TRACE(n);
    std::vector<C> x(n);
    for (std::size_t i = 0; i < x.size(); ++i) x[i] = C(static_cast<float>(i % 7), 1.0f);
    const std::vector<C> before = x;
    int status = -1;
    qf::FFT_Radix2(x, "", &status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(x, before);
    qf::FFT_Radix2(x);  // without status: returns, array untouched
    EXPECT_EQ(x, before);
    EXPECT_EQ(qf::FFT_Radix2_Array(before), before);
  }
  std::vector<C> big(1u << 20, C(0.5f, 0));
  int status = -1;
  qf::FFT_Radix2(big, "", &status);
  EXPECT_EQ(status, 0);
  // Element 0 is the plain sum of the input, 0.5 x 1048576 = 524288. Floats are 0.0625 apart
  // there, so the tolerance of 1 leaves room for only a few roundings.
  EXPECT_NEAR(big[0].real(), 0.5f * (1 << 20), 1.0f);
}

TEST(Radix2, RoundTripOfRandomData) {
  std::mt19937 gen(5);
  std::uniform_real_distribution<float> u(-1, 1);
  std::vector<C> x(1024);
  for (auto& z : x) z = C(u(gen), u(gen));
  std::vector<C> y = x;
  qf::FFT_Radix2(y);
  // The inverse carries the whole factor 1/n; without it y would come back 1024 times too large.
  qf::FFT_Radix2(y, "INV");
  Expect_Near(y, x, 3e-6f);
}

TEST(Radix2, StridedSectionTransformsOnlyItsElements) {
  std::vector<C> storage(16);
  std::vector<C> section(8);
  for (int i = 0; i < 16; ++i) storage[i] = C(static_cast<float>(i), static_cast<float>(-i));
  // The even elements must be copied out before the strided call, which overwrites them in place.
  for (int i = 0; i < 8; ++i) section[i] = storage[2 * i];
  std::span<C> whole(storage);
  int status = -1;
  // With stride 2 the length is counted in steps, not in elements of the span: 15 elements hold 8
  // steps, a power of two.
  qf::FFT_Radix2(whole.first(15), "", &status, 2);  // elements 0, 2, ..., 14
  EXPECT_EQ(status, 0);
  qf::FFT_Radix2(section);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(storage[2 * i], section[i]);
    // The elements between the steps keep their starting values, for example 3-3i at index 3.
    EXPECT_EQ(storage[2 * i + 1], C(static_cast<float>(2 * i + 1), static_cast<float>(-2 * i - 1)));
  }
  // A stride of 0 is refused through the same status as an unusable length. The previous call left
  // 0 there, so the 1 comes from this one.
  qf::FFT_Radix2(whole, "", &status, 0);
  EXPECT_EQ(status, 1);
}

// The single-precision exponential: its table, its agreement with the C library's expf, and the
// eight-at-a-time form against the one-at-a-time form.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "math/exp_float.h"

namespace qm = quellix::math;

namespace {

std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }

// Special values, the ends of the range and their neighbours, and the arguments where taking
// the remainder r with two roundings instead of one gives the other neighbour.
std::vector<float> special_arguments() {
  const float inf = std::numeric_limits<float>::infinity();
  std::vector<float> xs = {0.0f,           -0.0f,      inf,       -inf,           std::nanf(""),
                           -std::nanf(""), 1.0f,       -1.0f,     0x1.04845ep+5f, -0x1.f8cbb2p+5f,
                           0x1p-149f,      -0x1p-149f, 0x1p-126f, -87.3f,         -99.8f,
                           -103.0f,        -104.0f,    88.0f,     89.0f,          -1.0e-7f};
  for (float edge : {qm::exp_float_detail::Overflow, qm::exp_float_detail::Underflow})
    for (float x = std::nextafter(edge, -inf), end = std::nextafter(std::nextafter(edge, inf), inf); x != end;
         x = std::nextafter(x, inf))
      xs.push_back(x);
  return xs;
}

// Every 251st float over the whole range, then the special arguments.
std::vector<float> arguments() {
  std::vector<float> xs;
  for (std::uint64_t b = 0; b <= 0xffffffffu; b += 251)
    xs.push_back(std::bit_cast<float>(static_cast<std::uint32_t>(b)));
  for (float x : special_arguments()) xs.push_back(x);
  return xs;
}

TEST(Exp_Float, TableHoldsTheThirtySecondPowersOfTwo) {
  for (int i = 0; i < 32; ++i) {
    const double expected = static_cast<double>(std::exp2(static_cast<long double>(i) / 32));
    EXPECT_EQ(qm::exp_float_detail::Table[i] + (static_cast<std::uint64_t>(i) << 47),
              std::bit_cast<std::uint64_t>(expected))
        << "entry " << i;
  }
}

TEST(Exp_Float, GivesTheBitsOfTheLibraryExponential) {
  long mismatches = 0;
  for (float x : arguments()) {
    const float ours = qm::Exp_Float(x), library = std::exp(x);
    if (std::isnan(library)) {
      EXPECT_TRUE(std::isnan(ours)) << std::hexfloat << x;
    } else if (bits(ours) != bits(library) && ++mismatches <= 5) {
      ADD_FAILURE() << std::hexfloat << "exp(" << x << "): " << ours << ", the library " << library;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

#if defined(__x86_64__)
[[gnu::target("avx2,fma")]] void eight_at_a_time(const std::vector<float>& xs, std::vector<float>& ys) {
  ys.assign(xs.size() + 8, 0.0f);
  for (std::size_t i = 0; i < xs.size(); i += 8) {
    float in[8] = {};
    for (std::size_t l = 0; l < 8 && i + l < xs.size(); ++l) in[l] = xs[i + l];
    qm::Exp_Float_8(in, &ys[i]);
  }
}

TEST(Exp_Float, EightAtATimeGivesTheBitsOfOneAtATime) {
  if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("fma")) GTEST_SKIP() << "no AVX2 and FMA here";
  // Shifted by one against the lanes, so that each argument is also met in another lane.
  for (std::size_t offset : {0u, 1u}) {
    std::vector<float> xs = arguments(), ys;
    xs.erase(xs.begin(), xs.begin() + static_cast<std::ptrdiff_t>(offset));
    std::vector<float> ones(xs.size());
    for (std::size_t i = 0; i < xs.size(); ++i) ones[i] = qm::Exp_Float(xs[i]);
    eight_at_a_time(xs, ys);
    long mismatches = 0;
    for (std::size_t i = 0; i < xs.size(); ++i) {
      const bool same = std::isnan(ones[i]) ? std::isnan(ys[i]) : bits(ys[i]) == bits(ones[i]);
      if (!same && ++mismatches <= 5)
        ADD_FAILURE() << std::hexfloat << "exp(" << xs[i] << "): " << ys[i] << " eight at a time, " << ones[i]
                      << " alone";
    }
    EXPECT_EQ(mismatches, 0);
  }
}
#endif

}  // namespace

// The single-precision exponential of one value.
#include "math/exp_float.h"

namespace quellix::math {

#if defined(__x86_64__)
[[gnu::target_clones("fma", "default")]]
#endif
float Exp_Float(float x) {
  namespace d = exp_float_detail;
  // The negated comparison is also true for NaN, which x + x then returns quiet.
  if (!(x >= d::Underflow)) return x != x ? x + x : 0.0f;
  if (x > d::Overflow) return HUGE_VALF;
  const double xd = x;
  const double z = d::Inv_Ln2_N * xd;
  double kd = z + d::Shift;
  const std::uint64_t ki = std::bit_cast<std::uint64_t>(kd);
  kd -= d::Shift;
  const double r = std::fma(d::Inv_Ln2_N, xd, -kd);
  // For k = 33 the index is 1, and 33 << 47 adds 1 << 47, which completes the entry, plus 1 << 52,
  // which raises the exponent by one.
  const double s = std::bit_cast<double>(d::Table[ki % 32] + (ki << 47));
  const double p = std::fma(d::C0, r, d::C1);
  const double y = std::fma(p, r * r, std::fma(d::C2, r, 1.0));
  return static_cast<float>(y * s);
}

}  // namespace quellix::math

// The single-precision exponential, one value or eight at a time, with the same bits everywhere.
//
// The algorithm: x 32/ln 2 = k + r with k the nearest integer and |r| <= 1/2 (r taken with one
// rounding), exp(x) = 2^(k/32) 2^(r/32) with 2^(k/32) from a table of 2^(i/32), i = k mod 32, and
// 2^(r/32) from the cubic 1 + C2 r + C1 r^2 + C0 r^3, all in double precision with the
// polynomial's multiplies and adds fused, then rounded to single precision once (an error below
// 0.502 units of the last place). The one-value and the eight-value forms take the same steps, so they agree bit for bit,
// on any machine (std::fma is exact with or without FMA instructions); on this project's
// platforms they also give what the C library's expf gives on a machine with FMA, which the
// tests check over every negative float. Below log(2^-150) the result is +0, above log(2^128)
// +inf; a NaN comes back quiet.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace quellix::math {

namespace exp_float_detail {

inline constexpr double Inv_Ln2_N = 0x1.71547652b82fep+0 * 32;  // 32/ln 2
inline constexpr double Shift = 0x1.8p+52;                      // rounds k into the low bits
// The cubic of 2^(r/32): C0 r^3 + C1 r^2 + C2 r + 1.
inline constexpr double C0 = 0x1.c6af84b912394p-5 / 32 / 32 / 32;
inline constexpr double C1 = 0x1.ebfce50fac4f3p-3 / 32 / 32;
inline constexpr double C2 = 0x1.62e42ff0c52d6p-1 / 32;
inline constexpr float Overflow = 0x1.62e42ep6f;    // log(2^128), rounded down
inline constexpr float Underflow = -0x1.9fe368p6f;  // log(2^-150), rounded up
// The bits of 2^(i/32) rounded to double, less i << 47, so that adding k << 47 gives 2^(k/32).
alignas(32) inline constexpr std::uint64_t Table[32] = {
    0x3ff0000000000000, 0x3fefd9b0d3158574, 0x3fefb5586cf9890f, 0x3fef9301d0125b51, 0x3fef72b83c7d517b,
    0x3fef54873168b9aa, 0x3fef387a6e756238, 0x3fef1e9df51fdee1, 0x3fef06fe0a31b715, 0x3feef1a7373aa9cb,
    0x3feedea64c123422, 0x3feece086061892d, 0x3feebfdad5362a27, 0x3feeb42b569d4f82, 0x3feeab07dd485429,
    0x3feea47eb03a5585, 0x3feea09e667f3bcd, 0x3fee9f75e8ec5f74, 0x3feea11473eb0187, 0x3feea589994cce13,
    0x3feeace5422aa0db, 0x3feeb737b0cdc5e5, 0x3feec49182a3f090, 0x3feed503b23e255d, 0x3feee89f995ad3ad,
    0x3feeff76f2fb5e47, 0x3fef199bdd85529c, 0x3fef3720dcef9069, 0x3fef5818dcfba487, 0x3fef7c97337b9b5f,
    0x3fefa4afa2a490da, 0x3fefd0765b6e4540};

}  // namespace exp_float_detail

// e^x of one value (built twice, with and without FMA instructions, the same bits either way).
float Exp_Float(float x);

#if defined(__x86_64__)
namespace exp_float_detail {

// The steps of Exp_Float on four values in double precision.
[[gnu::target("avx2,fma")]] inline __m128 Exp_Steps_4(__m128 xs) {
  const __m256d xd = _mm256_cvtps_pd(xs);
  const __m256d z = _mm256_mul_pd(_mm256_set1_pd(Inv_Ln2_N), xd);
  const __m256d shift = _mm256_set1_pd(Shift);
  const __m256d kd_shifted = _mm256_add_pd(z, shift);
  const __m256i ki = _mm256_castpd_si256(kd_shifted);
  const __m256d r = _mm256_fmsub_pd(_mm256_set1_pd(Inv_Ln2_N), xd, _mm256_sub_pd(kd_shifted, shift));
  const __m256i t = _mm256_i64gather_epi64(reinterpret_cast<const long long*>(Table),
                                           _mm256_and_si256(ki, _mm256_set1_epi64x(31)), 8);
  const __m256d s = _mm256_castsi256_pd(_mm256_add_epi64(t, _mm256_slli_epi64(ki, 47)));
  const __m256d p = _mm256_fmadd_pd(_mm256_set1_pd(C0), r, _mm256_set1_pd(C1));
  const __m256d y =
      _mm256_fmadd_pd(p, _mm256_mul_pd(r, r), _mm256_fmadd_pd(_mm256_set1_pd(C2), r, _mm256_set1_pd(1.0)));
  return _mm256_cvtpd_ps(_mm256_mul_pd(y, s));
}

}  // namespace exp_float_detail

// e^x of eight values (AVX2 and FMA), lane by lane what Exp_Float gives.
[[gnu::target("avx2,fma")]] inline __m256 Exp_Float_8(__m256 x) {
  namespace d = exp_float_detail;
  __m256 y = _mm256_set_m128(d::Exp_Steps_4(_mm256_extractf128_ps(x, 1)), d::Exp_Steps_4(_mm256_castps256_ps128(x)));
  // Outside the range of the steps: +0 below (and at -inf), +inf above, NaN kept (made quiet).
  const __m256 below = _mm256_cmp_ps(x, _mm256_set1_ps(d::Underflow), _CMP_LT_OQ);
  const __m256 above = _mm256_cmp_ps(x, _mm256_set1_ps(d::Overflow), _CMP_GT_OQ);
  const __m256 nan = _mm256_cmp_ps(x, x, _CMP_UNORD_Q);
  y = _mm256_andnot_ps(below, y);
  y = _mm256_blendv_ps(y, _mm256_set1_ps(HUGE_VALF), above);
  return _mm256_blendv_ps(y, _mm256_add_ps(x, x), nan);
}

// y[l] = e^x[l] for l = 0..7, as Exp_Float_8 (a form without vector arguments, for callers not
// themselves built for AVX).
[[gnu::target("avx2,fma")]] inline void Exp_Float_8(const float* x, float* y) {
  _mm256_storeu_ps(y, Exp_Float_8(_mm256_loadu_ps(x)));
}
#endif

}  // namespace quellix::math

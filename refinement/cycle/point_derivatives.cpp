// The segment sums of a point's derivative vector, eight numbers at a time where the machine
// has AVX2 (a factor looked up for each number by two permutes of the factor table), else one at
// a time: a multiply and an add rounded apart either way, so every machine gives the same bits.
#include "cycle/point_derivatives.h"

#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace tarnvale {

void Add_Segment_Values_One_By_One(float* dst, const float* values, const std::uint8_t* kinds, std::uint32_t octs,
                                   const float* factor) {
  for (std::uint32_t t = 0; t < 8 * octs; ++t) dst[t] += values[t] * factor[kinds[t]];
}

namespace {

#if defined(__x86_64__)
[[gnu::target("avx2")]] void Add_Segment_Values_Avx2(float* dst, const float* values, const std::uint8_t* kinds,
                                                     std::uint32_t octs, const float* factor) {
  static_assert(Segment_Factors == 16, "the factors are two registers of eight");
  const __m256 low = _mm256_loadu_ps(factor), high = _mm256_loadu_ps(factor + 8);
  const __m256i seven = _mm256_set1_epi32(7);
  for (std::uint32_t o = 0; o < octs; ++o, dst += 8, values += 8, kinds += 8) {
    std::uint64_t eight;
    std::memcpy(&eight, kinds, sizeof eight);
    const __m256i kind = _mm256_cvtepu8_epi32(_mm_cvtsi64_si128(static_cast<long long>(eight)));
    // permutevar8x32 takes the low three bits of each index: the kinds above 7 take the high half.
    const __m256 f = _mm256_blendv_ps(_mm256_permutevar8x32_ps(low, kind), _mm256_permutevar8x32_ps(high, kind),
                                      _mm256_castsi256_ps(_mm256_cmpgt_epi32(kind, seven)));
    const __m256 sum = _mm256_add_ps(_mm256_loadu_ps(dst), _mm256_mul_ps(_mm256_loadu_ps(values), f));
    _mm256_storeu_ps(dst, sum);
  }
}
#endif

using Segment_Routine = void (*)(float*, const float*, const std::uint8_t*, std::uint32_t, const float*);

Segment_Routine Segment_Sums() {
#if defined(__x86_64__)
  static const Segment_Routine routine =
      __builtin_cpu_supports("avx2") ? Add_Segment_Values_Avx2 : Add_Segment_Values_One_By_One;
#else
  static const Segment_Routine routine = Add_Segment_Values_One_By_One;
#endif
  return routine;
}

}  // namespace

void Add_Segment_Values(float* dst, const float* values, const std::uint8_t* kinds, std::uint32_t octs,
                        const float* factor) {
  Segment_Sums()(dst, values, kinds, octs, factor);
}

}  // namespace tarnvale

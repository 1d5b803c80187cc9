// Mixed-radix transforms: Singleton's factor order, self-sorting butterfly passes per
// dimension (fft/line_engine.h), the symmetric 1/sqrt(P) scaling, and the array family.
#include "fft/mixed_radix_fft.h"

#include <cmath>
#include <new>

#include "fft/line_engine.h"

namespace quellix::fft {

// Transforms column-major complex arrays one axis at a time. FFT_Array and FFT_Array_Shaped copy
// their input and hand the copy to FFT_Mixed_Radix, which checks the shape, scales once for all
// axes, then calls FFT_One_Dimension for each listed dimension. That function factors the length
// and runs the line engine without scaling, so a direct caller has to scale for itself. Plan and
// buffers are built anew for each axis, and no state outlives a call.
std::vector<int> FFT_Factors(int n) {
  std::vector<int> factors;
  if (n < 2) return factors;
  int k = n;
  while (k % 16 == 0) {
    factors.push_back(4);
    k /= 16;
  }
  int j = 3;
  do {
    while (k % (j * j) == 0) {
      factors.push_back(j);
      k /= j * j;
    }
    j += 2;
  } while (static_cast<long long>(j) * j <= k);
  std::size_t squares = factors.size();
  if (k <= 4) {
    if (k != 1) factors.push_back(k);
  } else {
    // A spare 4 inside a larger rest is split into a mirrored pair of 2s: 12 gives 2 here and
    // leaves 3. A rest of exactly 4 stays one middle factor above.
    if (k % 4 == 0) {
      factors.push_back(2);
      k /= 4;
      ++squares;
    }
    for (j = 2; j <= k; j = ((j + 1) / 2) * 2 + 1) {
      if (k % j == 0) {
        factors.push_back(j);
        k /= j;
      }
    }
  }
  // Mirrors the first `squares` entries, last one first: for 54, (3, 2, 3) with squares = 1
  // becomes (3, 2, 3, 3).
  for (std::size_t i = squares; i > 0; --i) factors.push_back(factors[i - 1]);
  return factors;
}

void FFT_One_Dimension(std::span<Complex> data, std::size_t ntot, int n, std::size_t nspan, bool inv, int* stat) {
  if (n < 2) return;
  const std::size_t length = n;
  // The zero test on nspan must come before ntot % nspan, which would otherwise divide by zero.
  if (ntot > data.size() || nspan % length != 0 || nspan == 0 || ntot % nspan != 0) {
    if (stat) *stat = FFT_Bad_Arguments;
    return;
  }
  try {
    detail::Line_Plan plan;
    detail::Axis_Buffers buffers;
    const std::vector<int> factors = FFT_Factors(n);
    detail::Make_Line_Plan(plan, n, factors, inv ? +1 : -1);
    detail::Transform_Axis(plan, data.data(), ntot, nspan / length, buffers);
  } catch (const std::bad_alloc&) {
    if (!stat) throw;
    *stat = FFT_Work_Space_Failed;
    return;
  }
  if (stat) *stat = FFT_Status_Ok;
}

void FFT_Mixed_Radix(std::span<Complex> data, std::span<const int> dim, std::optional<std::span<const int>> sel,
                     bool inv, int* stat) {
  if (stat) *stat = FFT_Status_Ok;
  std::size_t ntot = 1;
  for (const int d : dim) {
    if (d < 0) {
      if (stat) *stat = FFT_Bad_Arguments;
      return;
    }
    ntot *= static_cast<std::size_t>(d);
  }
  std::vector<int> list;
  if (sel) {
    const std::size_t count = std::min(sel->size(), dim.size());
    list.assign(sel->begin(), sel->begin() + static_cast<std::ptrdiff_t>(count));
  } else {
    for (std::size_t d = 0; d < dim.size(); ++d) list.push_back(static_cast<int>(d));
  }
  double product = 1.0;
  for (const int d : list) {
    if (d < 0 || d >= static_cast<int>(dim.size())) {
      if (stat) *stat = FFT_Bad_Arguments;
      return;
    }
    // A dimension listed twice is transformed twice, so its length counts twice here too.
    product *= dim[d];
  }
  if (ntot > data.size()) {
    if (stat) *stat = FFT_Bad_Arguments;
    return;
  }
  // Leaves before the division below, as an axis of length 0 can make product 0. The status stays
  // Ok.
  if (ntot == 0) return;
  const float scale = std::sqrt(1.0f / static_cast<float>(product));
  for (std::size_t i = 0; i < ntot; ++i) data[i] *= scale;

  for (const int d : list) {
    std::size_t nspan = 1;
    for (int e = 0; e <= d; ++e) nspan *= static_cast<std::size_t>(dim[e]);
    FFT_One_Dimension(data, ntot, dim[d], nspan, inv, stat);
    // The scaling and the axes already done stay in data when a later axis fails.
    if (stat && *stat != FFT_Status_Ok) return;
  }
}

std::vector<Complex> FFT_Array_Shaped(std::span<const Complex> array, std::span<const int> shape,
                                      std::optional<std::span<const int>> sel, bool inv, int* stat) {
  std::vector<Complex> work(array.begin(), array.end());
  // The status of this call only: a failure of an earlier call must not end this one.
  int status = FFT_Status_Ok;
  if (shape.empty() || shape.size() > 7) {
    status = FFT_Bad_Arguments;
  } else {
    // Since &status is never null, FFT_One_Dimension reports a work-space failure instead of
    // throwing, even when the caller gave no stat.
    FFT_Mixed_Radix(work, shape, sel, inv, &status);
  }
  if (stat) *stat = status;
  return work;
}

std::vector<Complex> FFT_Array(std::span<const Complex> array, std::optional<std::span<const int>> sel, bool inv,
                               int* stat) {
  const int shape[1] = {static_cast<int>(array.size())};
  return FFT_Array_Shaped(array, shape, sel, inv, stat);
}

}  // namespace quellix::fft

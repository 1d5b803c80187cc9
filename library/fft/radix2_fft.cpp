// Split-radix decimation-in-frequency FFT: L-shaped butterflies (one radix-2 and one radix-4
// half per group), then length-2 butterflies, then a bit-reversal counter. The stages run on
// separate real and imaginary arrays with 1-based positions.
#include "fft/radix2_fft.h"

#include <cmath>
#include <utility>

#include "strings/fixed_text.h"
#include "system/one_based.h"

namespace quellix::fft {
namespace {

// The transform on X(1..n), Y(1..n); n = 2^m, m >= 1. The inverse conjugates before and after
// the forward transform and divides by n.
void Split_Radix(Slot_Vector<float>& X, Slot_Vector<float>& Y, int n, int m, bool inverse) {
  // Transforms a power-of-two number of complex values in place. FFT_Radix2 gathers the strided
  // elements into separate real and imaginary arrays, Split_Radix works on those, and the results
  // are scattered back to the same places. Within Split_Radix the order is fixed: the L-shaped
  // stages leave blocks of length 2 and 1, the next loop finishes the pairs, and only then does
  // the bit reversal put the output in natural order.
  if (inverse)
    for (int i = 1; i <= n; ++i) Y[i] = -Y[i];

  int n2 = 2 * n;
  for (int k = 1; k <= m - 1; ++k) {
    n2 /= 2;
    const int n4 = n2 / 4;
    const float e = 6.2831855f / static_cast<float>(n2);
    float a = 0.0f;
    for (int j = 1; j <= n4; ++j) {
      const float cc1 = std::cos(a), ss1 = std::sin(a);
      const float cc3 = std::cos(3.0f * a), ss3 = std::sin(3.0f * a);
      a = static_cast<float>(j) * e;
      // Blocks of length n2 are not evenly spread, so is and id walk them in ever sparser series.
      // For n = 16, n2 = 4, j = 1 the starts are 1 and 9 (step 8), then 13 (step 32); 5 is skipped
      // because 5..8 was already cut into two pairs.
      int is = j, id = 2 * n2;
      do {
        for (int i0 = is; i0 <= n - 1; i0 += id) {
          const int i1 = i0 + n4, i2 = i1 + n4, i3 = i2 + n4;
          float r1 = X[i0] - X[i2];
          X[i0] += X[i2];
          float r2 = X[i1] - X[i3];
          X[i1] += X[i3];
          const float s1 = Y[i0] - Y[i2];
          Y[i0] += Y[i2];
          float s2 = Y[i1] - Y[i3];
          Y[i1] += Y[i3];
          // With d0 = x(i0) - x(i2) and d1 = x(i1) - x(i3), i2 receives (d0 - i d1) w and i3
          // receives (d0 + i d1) w^3, w = cc1 - i ss1. s3 must be taken before r1 and s2 are
          // overwritten; s2 then holds a negated imaginary part.
          const float s3 = r1 - s2;
          r1 += s2;
          s2 = r2 - s1;
          r2 += s1;
          X[i2] = r1 * cc1 - s2 * ss1;
          Y[i2] = -s2 * cc1 - r1 * ss1;
          X[i3] = s3 * cc3 + r2 * ss3;
          Y[i3] = r2 * cc3 - s3 * ss3;
        }
        is = 2 * id - n2 + j;
        id *= 4;
      } while (is < n);
    }
  }

  int is = 1, id = 4;
  do {
    for (int i0 = is; i0 <= n; i0 += id) {
      const int i1 = i0 + 1;
      const float r1 = X[i0];
      X[i0] = r1 + X[i1];
      X[i1] = r1 - X[i1];
      const float s1 = Y[i0];
      Y[i0] = s1 + Y[i1];
      Y[i1] = s1 - Y[i1];
    }
    is = 2 * id - 1;
    id *= 4;
  } while (is < n);

  // j is the bit-reversed partner of i, both counted from 1: for n = 8 it runs 1, 5, 3, 7. The
  // test i < j swaps each pair once. The loop must stop at n - 1, since with j = n the inner while
  // would reach k = 0 and never end.
  int j = 1;
  for (int i = 1; i <= n - 1; ++i) {
    if (i < j) {
      std::swap(X[i], X[j]);
      std::swap(Y[i], Y[j]);
    }
    int k = n / 2;
    while (k < j) {
      j -= k;
      k /= 2;
    }
    j += k;
  }

  if (inverse) {
    const float fn = static_cast<float>(n);
    for (int i = 1; i <= n; ++i) {
      X[i] = X[i] / fn;
      Y[i] = -Y[i] / fn;
    }
  }
}

bool Is_Inverse(std::string_view mode) { return strings::Equal_Trimmed(mode, "INV"); }

}  // namespace

// Length 1 also gives 0, as the search starts at m = 1, so 0 is free to mean "not usable".
int Radix2_Exponent(long long n) {
  for (int m = 1; m <= 20; ++m)
    if (n == (1LL << m)) return m;
  return 0;
}

void FFT_Radix2(std::span<Complex> array, std::string_view mode, int* status, std::ptrdiff_t stride) {
  // Counts the elements reached: size 10 with stride 3 gives 9 / 3 + 1 = 4, at 0, 3, 6 and 9.
  const long long n = (stride < 1 || array.empty()) ? 0 : (static_cast<long long>(array.size()) - 1) / stride + 1;
  const int m = Radix2_Exponent(n);
  if (status) *status = m == 0 ? 1 : 0;
  if (m == 0) return;
  const int len = static_cast<int>(n);
  Slot_Vector<float> X(len), Y(len);
  for (int i = 1; i <= len; ++i) {
    const Complex& z = array[(i - 1) * stride];
    X[i] = z.real();
    Y[i] = z.imag();
  }
  Split_Radix(X, Y, len, m, Is_Inverse(mode));
  for (int i = 1; i <= len; ++i) array[(i - 1) * stride] = Complex(X[i], Y[i]);
}

std::vector<Complex> FFT_Radix2_Array(std::span<const Complex> array, std::string_view mode) {
  std::vector<Complex> result(array.begin(), array.end());
  FFT_Radix2(result, mode);
  return result;
}

}  // namespace quellix::fft

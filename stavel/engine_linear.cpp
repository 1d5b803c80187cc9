// Complex LU kernels, real Crout LU, Neville interpolation and complex matrix products.
#include "engine_linear.h"

#include <cmath>

namespace stavel {

// Carries out the engine's dense linear algebra on column-stored, 1-based matrices, together with
// polynomial interpolation. Factor_Complex_LU and LUDCMP overwrite a matrix with its factors and
// record the row swaps; Solve_Complex_LU and Solve_LU need both results unchanged.
// Power_Complex_Matrix takes its input from Eng, fills Eng.pow_table with repeated squares and
// multiplies the selected ones together, with Eng.pow_tmp as scratch space. These shared tables
// mean that two powers cannot be computed at the same time.
void Add_Scaled_Complex_Vector(int n, Complex a, const Complex* x, int incx, Complex* y, int incy) {
  if (n <= 0 || Complex_Size(a) == 0.0) return;
  for (int i = 0; i < n; ++i) y[i * incy] += a * x[i * incx];
}

Complex Dot_Conjugate_Complex(int n, const Complex* x, int incx, const Complex* y, int incy) {
  Complex sum{};
  if (n <= 0) return sum;
  // With a negative stride the walk starts at the far end: n = 3 and incx = -1 give ix = 2, then
  // 1, then 0.
  int ix = incx < 0 ? (1 - n) * incx : 0;
  int iy = incy < 0 ? (1 - n) * incy : 0;
  for (int i = 0; i < n; ++i, ix += incx, iy += incy) sum += std::conj(x[ix]) * y[iy];
  return sum;
}

void Scale_Complex_Vector(int n, Complex a, Complex* x, int incx) {
  if (n <= 0) return;
  for (int i = 0; i < n; ++i) x[i * incx] *= a;
}

int Find_Max_Complex_Index(int n, const Complex* x, int incx) {
  if (n <= 0) return 0;
  if (n == 1) return 1;
  int best = 1;
  double size = Complex_Size(x[0]);
  for (int i = 1; i < n; ++i) {
    double s = Complex_Size(x[i * incx]);
    // The strict comparison keeps the earliest of equal elements, so ties cause no needless row
    // swap.
    if (s > size) {
      size = s;
      best = i + 1;
    }
  }
  return best;
}

void Factor_Complex_LU(Complex* a, int lda, int n, int* pivots, int& info) {
  auto at = [&](int i, int j) -> Complex& { return a[(i - 1) + lda * (j - 1)]; };
  info = 0;
  for (int k = 1; k <= n - 1; ++k) {
    // The search result counts from row k, so k - 1 turns it into a matrix row: k = 3 and a result
    // of 2 give row 4.
    int l = k - 1 + Find_Max_Complex_Index(n - k + 1, &at(k, k), 1);
    pivots[k] = l;
    if (Complex_Size(at(l, k)) == 0.0) {
      info = k;
      // The column is already zero from the diagonal down, so there is nothing to eliminate. The
      // factorisation goes on, but callers must look at info before solving, because
      // Solve_Complex_LU divides by every diagonal element.
      continue;
    }
    if (l != k) std::swap(at(l, k), at(k, k));
    // The multipliers are stored negated, so both the elimination here and the forward pass of
    // Solve_Complex_LU add scaled columns instead of subtracting them.
    Complex t = -1.0 / at(k, k);
    Scale_Complex_Vector(n - k, t, &at(k + 1, k), 1);
    for (int j = k + 1; j <= n; ++j) {
      t = at(l, j);
      // Row swaps reach only the columns right of k; multipliers stored in earlier columns stay
      // where they were. The solver therefore has to apply each swap at its own step, not all of
      // them beforehand.
      if (l != k) {
        at(l, j) = at(k, j);
        at(k, j) = t;
      }
      Add_Scaled_Complex_Vector(n - k, t, &at(k + 1, k), 1, &at(k + 1, j), 1);
    }
  }
  if (n >= 1) {
    pivots[n] = n;
    if (Complex_Size(at(n, n)) == 0.0) info = n;
  }
}

void Solve_Complex_LU(const Complex* a, int lda, int n, const int* pivots, Complex* b, int job) {
  auto at = [&](int i, int j) -> const Complex& { return a[(i - 1) + lda * (j - 1)]; };
  Complex* x = b - 1;  // x[1..n]
  if (job == 0) {
    // Forward pass: swap k comes directly before column k is used, in step with how the
    // multipliers were stored.
    for (int k = 1; k <= n - 1; ++k) {
      int l = pivots[k];
      Complex t = x[l];
      if (l != k) {
        x[l] = x[k];
        x[k] = t;
      }
      Add_Scaled_Complex_Vector(n - k, t, &at(k + 1, k), 1, &x[k + 1], 1);
    }
    for (int k = n; k >= 1; --k) {
      x[k] /= at(k, k);
      Add_Scaled_Complex_Vector(k - 1, -x[k], &at(1, k), 1, &x[1], 1);
    }
    return;
  }
  // For the conjugate transpose the factors are used in reverse order: first the upper one from
  // the top down, then the multipliers from the bottom up, with the swaps undone last to first.
  for (int k = 1; k <= n; ++k) {
    Complex t = Dot_Conjugate_Complex(k - 1, &at(1, k), 1, &x[1], 1);
    x[k] = (x[k] - t) / std::conj(at(k, k));
  }
  for (int k = n - 1; k >= 1; --k) {
    x[k] += Dot_Conjugate_Complex(n - k, &at(k + 1, k), 1, &x[k + 1], 1);
    int l = pivots[k];
    if (l != k) std::swap(x[l], x[k]);
  }
}

bool LUDCMP(double* a, int* indx, int n, int np, double& d) {
  // The row scales are static and shared by all calls, so LUDCMP must not run twice at once. Slot
  // 0 is unused, which gives the limit of 100 rows.
  static double scale[101];
  auto at = [&](int i, int j) -> double& { return a[(i - 1) + np * (j - 1)]; };
  d = 1.0;
  if (n > 100) {
    Screen_Line(" Matrix too large for LUDCMP");
    return false;
  }
  if (n < 1) return true;
  for (int i = 1; i <= n; ++i) {
    double big = 0.0;
    for (int j = 1; j <= n; ++j) big = std::max(big, std::abs(at(i, j)));
    if (big != 0.0) scale[i] = 1.0 / big;
  }
  // Crout's order: in column j the elements above the diagonal are finished first, because the
  // sums for the diagonal and below use them.
  for (int j = 1; j <= n; ++j) {
    for (int i = 1; i < j; ++i) {
      double sum = at(i, j);
      for (int k = 1; k < i; ++k) sum -= at(i, k) * at(k, j);
      at(i, j) = sum;
    }
    double big = 0.0;
    int imax = j;
    for (int i = j; i <= n; ++i) {
      double sum = at(i, j);
      for (int k = 1; k < j; ++k) sum -= at(i, k) * at(k, j);
      at(i, j) = sum;
      double figure = scale[i] * std::abs(sum);
      // Rows compete by size relative to their largest original element, so a row multiplied by a
      // large constant gains no advantage. On a tie the later row wins.
      if (figure >= big) {
        big = figure;
        imax = i;
      }
    }
    if (imax != j) {
      for (int k = 1; k <= n; ++k) std::swap(at(imax, k), at(j, k));
      d = -d;
      scale[imax] = scale[j];
    }
    indx[j] = imax;
    // A zero pivot becomes a tiny number, so the division below stays finite; a singular matrix
    // therefore still returns true.
    if (at(j, j) == 0.0) at(j, j) = 1.0e-20;
    if (j < n) {
      double r = 1.0 / at(j, j);
      for (int i = j + 1; i <= n; ++i) at(i, j) *= r;
    }
  }
  return true;
}

void Solve_LU(const double* a, double* b, const int* indx, int n, int np) {
  auto at = [&](int i, int j) { return a[(i - 1) + np * (j - 1)]; };
  // Position of the first non-zero right-hand value; the sums skip the zeros before it. For
  // permuted values (0, 0, 5) it becomes 3 and no product is formed up to there.
  int first = 0;
  for (int i = 1; i <= n; ++i) {
    int p = indx[i];
    double s = b[p];
    b[p] = b[i];
    if (first != 0) {
      for (int j = first; j <= i - 1; ++j) s -= at(i, j) * b[j];
    } else if (s != 0.0) {
      first = i;
    }
    b[i] = s;
  }
  for (int i = n; i >= 1; --i) {
    double s = b[i];
    for (int j = i + 1; j <= n; ++j) s -= at(i, j) * b[j];
    b[i] = s / at(i, i);
  }
}

void POLINT(const double* xa, const Complex* ya, int n, double x, Complex& y, Complex& dy, bool& ok) {
  // Slots 1 to 10 are used, so n must not exceed 10. The caller sets ok beforehand, since it is
  // only ever changed to false here.
  Complex c[11], d[11];
  int ns = 1;
  double dif = std::abs(x - xa[1]);
  for (int i = 1; i <= n; ++i) {
    double dift = std::abs(x - xa[i]);
    if (dift < dif) {
      ns = i;
      dif = dift;
    }
    c[i] = ya[i];
    d[i] = ya[i];
  }
  y = ya[ns];
  ns -= 1;
  for (int m = 1; m <= n - 1; ++m) {
    for (int i = 1; i <= n - m; ++i) {
      double ho = xa[i] - x;
      double hp = xa[i + m] - x;
      Complex w = c[i + 1] - d[i];
      double den = ho - hp;
      if (den == 0.0) {
        Screen_Line(" ERROR: Zero denominator in POLINT.");
        ok = false;
        return;
      }
      w /= den;
      d[i] = hp * w;
      c[i] = ho * w;
    }
    // Picks the correction that keeps the path through the tableau centred on the nearest point.
    // With n = 3 and the nearest point second, ns starts at 1: d[1] is added first, then c[1].
    if (2 * ns < n - m) {
      dy = c[ns + 1];
    } else {
      dy = d[ns];
      ns -= 1;
    }
    y += dy;
  }
}

void Multiply_Complex_Matrix(Complex_Matrix& a, const Complex_Matrix& b, int n) {
  if (n < 1) return;
  // The old a is copied first because its columns are overwritten while still needed. For the same
  // reason b must be neither a nor Eng.pow_tmp.
  Complex_Matrix& tmp = Eng.pow_tmp;
  for (int c = 1; c <= n; ++c)
    for (int r = 1; r <= n; ++r) tmp(r, c) = a(r, c);
  for (int c = 1; c <= n; ++c) {
    for (int r = 1; r <= n; ++r) a(r, c) = Complex{};
    for (int g = 1; g <= n; ++g) {
      const Complex bgc = b(g, c);
      for (int r = 1; r <= n; ++r) a(r, c) += tmp(r, g) * bgc;
    }
  }
}

void Square_Complex_Matrix(const Complex_Matrix& a, Complex_Matrix& b, int n) {
  if (n < 1) return;
  for (int c = 1; c <= n; ++c) {
    for (int r = 1; r <= n; ++r) b(r, c) = Complex{};
    for (int g = 1; g <= n; ++g) {
      const Complex agc = a(g, c);
      for (int r = 1; r <= n; ++r) b(r, c) += a(r, g) * agc;
    }
  }
}

// Binary powering with the lowest digit first: pow_table[k] holds T to the power 2^(k-1). Digits
// 1, 0, 1 multiply T by T^4 and give T^5; no digits leave the identity.
bool Power_Complex_Matrix(Complex_Matrix& acc) {
  const int n = Eng.n_layers;
  Eng.pow_table[1] = Eng.stack_mat;
  for (int c = 1; c <= n; ++c)
    for (int r = 1; r <= n; ++r) acc(r, c) = r == c ? Complex(1.0, 0.0) : Complex{};
  // The last digit is handled after the loop, which saves one squaring and keeps the writes within
  // the ten slots of pow_table.
  for (int k = 1; k <= Eng.n_pow_digits - 1; ++k) {
    if (Eng.pow_bits[k] == 1) Multiply_Complex_Matrix(acc, Eng.pow_table[k], n);
    Square_Complex_Matrix(Eng.pow_table[k], Eng.pow_table[k + 1], n);
  }
  if (Eng.n_pow_digits >= 1 && Eng.pow_bits[Eng.n_pow_digits] == 1)
    Multiply_Complex_Matrix(acc, Eng.pow_table[Eng.n_pow_digits], n);
  return true;
}

}  // namespace stavel

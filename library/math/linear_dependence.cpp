// Linear-dependence tests by the rank of a double-precision work matrix.
#include "math/linear_dependence.h"

#include <algorithm>
#include <string>

#include "math/math_state.h"
#include "math/svd.h"

namespace quellix::math {

namespace {

// Rank of c (decomposed in place); 0 when the decomposition fails.
int Rank_In_Place(Matrix<double>& c) {
  std::vector<double> w(c.cols);
  Matrix<double> v(c.cols, c.cols);
  SVDcmp_dp(c, w, v);
  // A failed decomposition gives rank 0, which can never equal the nb + 1 or mb + 1 the callers
  // look for, so their result stays dependent. The flag must be clear before the call, which the
  // resets at entry ensure.
  if (Math_Error_Flag) return 0;
  return static_cast<int>(std::count_if(w.begin(), w.end(), [](double s) { return s > Dependence_Rank_Threshold; }));
}

enum class Layout { Rows, Columns, Failed };

// Checks the sizes and says which case applies; reports the failures.
template <class A, class B>
Layout Choose_Layout(const A& a, int na, const B& b, int nb, int mb, const char* routine) {
  if (na < 0 || nb < 0 || mb < 0 || b.rows < nb || b.cols < mb || static_cast<int>(a.size()) < na) {
    Set_Math_Error(std::string(" ") + routine + ": Error in dimension of input matrix or vector");
    return Layout::Failed;
  }
  if (na == mb) return Layout::Rows;
  if (na != nb) {
    Set_Math_Error(std::string(" ") + routine + ": input dimension of vector incompatible with matrix");
    return Layout::Failed;
  }
  return Layout::Columns;
}

// Shared body of the float and integer tests; widen turns one element into a double, so each
// caller decides what precision is lost on the way.
template <class T, class Widen>
void Real_Dependence(std::span<const T> a, int na, const Matrix<T>& b, int nb, int mb, bool& dependent,
                     const char* routine, Widen widen) {
  Reset_Math_Error();
  // Set before any check, so that every early return reports dependence; only a full rank found
  // below clears it.
  dependent = true;
  const Layout layout = Choose_Layout(a, na, b, nb, mb, routine);
  if (layout == Layout::Failed) return;
  // The work matrix is square with room for the extra vector. Unfilled rows and columns stay zero
  // and add nothing to the rank: nb = 2, mb = 3 gives a 4 x 4 matrix with three filled rows,
  // independent at rank 3.
  const int order = std::max(nb, mb) + 1;
  if (layout == Layout::Rows) {
    if (mb < nb + 1) return;  // nb + 1 vectors of mb elements are always dependent
    Matrix<double> c(order, order, 0.0);
    for (int i = 0; i < nb; ++i)
      for (int j = 0; j < mb; ++j) c(i, j) = widen(b(i, j));
    for (int j = 0; j < mb; ++j) c(nb, j) = widen(a[j]);
    if (Rank_In_Place(c) == nb + 1) dependent = false;
  } else {
    // The mirrored case: mb + 1 columns of nb elements cannot be independent when nb is smaller
    // than mb + 1.
    if (nb < mb + 1) return;
    Matrix<double> c(order, order, 0.0);
    for (int i = 0; i < nb; ++i) {
      for (int j = 0; j < mb; ++j) c(i, j) = widen(b(i, j));
      c(i, mb) = widen(a[i]);
    }
    if (Rank_In_Place(c) == mb + 1) dependent = false;
  }
}

}  // namespace

void Linear_DependentR(std::span<const float> a, int na, const Matrix<float>& b, int nb, int mb, bool& dependent) {
  Real_Dependence(a, na, b, nb, mb, dependent, "Linear_DependentR", [](float x) { return static_cast<double>(x); });
}

// Because of the passage through float, 16777217 is tested as 16777216.
void Linear_DependentI(std::span<const int> a, int na, const Matrix<int>& b, int nb, int mb, bool& dependent) {
  Real_Dependence(a, na, b, nb, mb, dependent, "Linear_DependentI",
                  [](int x) { return static_cast<double>(static_cast<float>(x)); });
}

void Linear_DependentC(std::span<const std::complex<float>> a, int na, const Matrix<std::complex<float>>& b, int nb,
                       int mb, bool& dependent) {
  Reset_Math_Error();
  dependent = true;
  const Layout layout = Choose_Layout(a, na, b, nb, mb, "Linear_DependentC");
  if (layout == Layout::Failed) return;
  // A complex vector v = x + i y spans over the reals the plane of (x, y) and (-y, x) (its
  // multiples by 1 and by i); complex independence is real independence of these pairs.
  const int order = 2 * (std::max(nb, mb) + 1);
  auto re = [&b](int i, int j) { return static_cast<double>(b(i, j).real()); };
  auto im = [&b](int i, int j) { return static_cast<double>(b(i, j).imag()); };
  auto x = [a](int j) { return static_cast<double>(a[j].real()); };
  auto y = [a](int j) { return static_cast<double>(a[j].imag()); };
  if (layout == Layout::Rows) {
    // Asks for mb of at least nb + 1. With nb = 1, mb = 2 the test is 3 < 4 and goes on; with nb =
    // mb = 2 it is 5 < 4 and the set is dependent.
    if (!(2 * nb + 1 < 2 * mb)) return;
    Matrix<double> c(order, order, 0.0);
    for (int i = 0; i < nb; ++i)
      for (int j = 0; j < mb; ++j) {
        // Real parts fill the first mb columns and imaginary parts the next mb; row nb + i is row
        // i multiplied by the imaginary unit.
        c(i, j) = re(i, j);
        c(i, mb + j) = im(i, j);
        c(nb + i, j) = -im(i, j);
        c(nb + i, mb + j) = re(i, j);
      }
    for (int j = 0; j < mb; ++j) {
      c(2 * nb, j) = x(j);
      c(2 * nb, mb + j) = y(j);
      c(2 * nb + 1, j) = -y(j);
      c(2 * nb + 1, mb + j) = x(j);
    }
    // Each of the nb + 1 complex vectors contributes two real rows, so independence needs rank 2
    // nb + 2.
    if (Rank_In_Place(c) == 2 * nb + 2) dependent = false;
  } else {
    if (!(2 * mb + 1 < 2 * nb)) return;
    Matrix<double> c(order, order, 0.0);
    for (int i = 0; i < nb; ++i) {
      for (int j = 0; j < mb; ++j) {
        // Here the vectors stand upright: column j holds (x, y) with the imaginary parts nb rows
        // down, and column mb + j holds (-y, x).
        c(i, j) = re(i, j);
        c(i, mb + j) = -im(i, j);
        c(nb + i, j) = im(i, j);
        c(nb + i, mb + j) = re(i, j);
      }
      c(i, 2 * mb) = x(i);
      c(i, 2 * mb + 1) = -y(i);
      c(nb + i, 2 * mb) = y(i);
      c(nb + i, 2 * mb + 1) = x(i);
    }
    if (Rank_In_Place(c) == 2 * mb + 2) dependent = false;
  }
}

}  // namespace quellix::math

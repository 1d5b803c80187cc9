// LU decomposition, determinants and inversion: the documented edge cases, the property
// L*U = P*A, and determinants and inverses against numpy.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "math/lu_decomposition.h"
#include "math/math_state.h"
#include "reference_tables.h"

namespace qm = quellix::math;
using quellix::Matrix;

namespace {

// Checks the LU routines in two ways: small matrices with results that can be worked out by hand,
// and larger ones read from lu_reference.txt. Each test builds a Matrix, calls the routine and
// compares elements within a tolerance, while the factor test multiplies L and U back together and
// compares the product with the row-permuted input. Decompose_LU writes the factors over its
// argument, so a test that still needs the input keeps a copy. The math error flag is shared
// between tests, so the one that provokes a report clears it before and after.
Matrix<float> From_Rows(const std::vector<std::vector<float>>& rows) {
  Matrix<float> m(static_cast<int>(rows.size()), rows.empty() ? 0 : static_cast<int>(rows[0].size()));
  for (int i = 0; i < m.rows; ++i)
    for (int j = 0; j < m.cols; ++j) m(i, j) = rows[i][j];
  return m;
}

// The size checks come first because the loops index want with the dimensions of got. A failed
// ASSERT leaves only this helper, and the calling test goes on. A tol of 0 demands equal values.
void Expect_Matrix_Near(const Matrix<float>& got, const Matrix<float>& want, float tol) {
  ASSERT_EQ(got.rows, want.rows);
  ASSERT_EQ(got.cols, want.cols);
  for (int i = 0; i < got.rows; ++i)
    for (int j = 0; j < got.cols; ++j) EXPECT_NEAR(got(i, j), want(i, j), tol) << "(" << i << "," << j << ")";
}

// Rebuilds P*A from the factors and pivots and compares it with A.
void Expect_Factors_Reproduce(const Matrix<float>& a, const Matrix<float>& lu, const std::vector<int>& indx,
                              float tol) {
  const int n = a.rows;
  Matrix<float> pa = a;
  // indx[j] names the row exchanged with row j at step j, so the exchanges must be replayed in
  // ascending j. For {1, 1}, step 0 swaps rows 0 and 1 and step 1 swaps row 1 with itself; read as
  // a finished permutation it would name row 1 twice.
  for (int j = 0; j < n; ++j)
    for (int c = 0; c < n; ++c) std::swap(pa(j, c), pa(indx[j], c));
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double s = 0.0;
      // Both factors share lu: U on and above the diagonal, L below it, with L's unit diagonal not
      // stored, hence the 1.0 at k == i. Terms beyond min(i, j) are zero in L or U. For (1, 0) the
      // sum is just lu(1, 0) * lu(0, 0).
      for (int k = 0; k <= std::min(i, j); ++k) s += (k == i ? 1.0 : lu(i, k)) * lu(k, j);
      EXPECT_NEAR(s, pa(i, j), tol) << "(" << i << "," << j << ")";
    }
}

}  // namespace

TEST(LU, DocumentedFactorisations) {
  struct Case {
    const char* what;
    std::vector<std::vector<float>> a;
    bool singular;
    // Sign of the row exchanges: -1 after an odd number of them, otherwise 1.
    float d;
    std::vector<std::vector<float>> factors;
    std::vector<int> indx;
  };
  // In {{1, 2}, {2, 4}} the scaled candidates 1/2 and 2/4 tie, so row 0 stays; the multiplier is 2
  // and the second pivot 4 - 2 * 2 = 0, which marks the matrix singular. In the last case the
  // pivot is about -6e-8, and its replacement is positive whatever the sign.
  const std::vector<Case> cases = {
      {"exchange", {{0, 1}, {1, 0}}, false, -1.0f, {{1, 0}, {0, 1}}, {1, 1}},
      {"first equal scaled candidate wins, zero pivot replaced",
       {{1, 2}, {2, 4}},
       true,
       1.0f,
       {{1, 2}, {2, 1.0e-7f}},
       {0, 1}},
      {"zero row stops at once",
       {{1, 2, 3}, {0, 0, 0}, {4, 5, 6}},
       true,
       1.0f,
       {{1, 2, 3}, {0, 0, 0}, {4, 5, 6}},
       {0, 1, 2}},
      {"row below the floor", {{1, 0}, {1.0e-8f, 0}}, true, 1.0f, {{1, 0}, {1.0e-8f, 0}}, {0, 1}},
      {"one by one", {{-2}}, false, 1.0f, {{-2}}, {0}},
      {"negative tiny pivot becomes +1e-7", {{1, 1}, {1, 1 - 5.0e-8f}}, true, 1.0f, {{1, 1}, {1, 1.0e-7f}}, {0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Matrix<float> a = From_Rows(c.a);
    // Zero is no valid sign, so a d that was never written fails the comparison.
    float d = 0.0f;
    bool singular = false;
    std::vector<int> indx;
    qm::Decompose_LU(a, d, singular, &indx);
    EXPECT_EQ(singular, c.singular);
    EXPECT_EQ(d, c.d);
    EXPECT_EQ(indx, c.indx);
    Expect_Matrix_Near(a, From_Rows(c.factors), 1.0e-7f);
  }
}

TEST(LU, FactorsReproduceRowPermutedMatrix) {
  for (const auto& ref : qm::testing::Read_Reference("lu_reference.txt")) {
    const int n = std::stoi(ref.header[0]);
    SCOPED_TRACE(n);
    Matrix<float> a(n, n);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) a(i, j) = static_cast<float>(ref.lines[i][j]);
    // The copy is factored; a must survive for the rebuild of P*A.
    Matrix<float> lu = a;
    float d = 0.0f;
    bool singular = true;
    std::vector<int> indx;
    qm::Decompose_LU(lu, d, singular, &indx);
    ASSERT_FALSE(singular);
    Expect_Factors_Reproduce(a, lu, indx, 1.0e-4f);
  }
}

TEST(LU, DeterminantsAndInversesAgreeWithOracle) {
  const auto refs = qm::testing::Read_Reference("lu_reference.txt");
  // Read_Reference returns an empty list when the file cannot be opened, and the loop would then
  // pass without checking anything.
  ASSERT_GE(refs.size(), 5u);
  for (const auto& ref : refs) {
    const int n = std::stoi(ref.header[0]);
    SCOPED_TRACE(n);
    Matrix<float> a(n, n);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) a(i, j) = static_cast<float>(ref.lines[i][j]);
    const Matrix<float> original = a;
    const double det_ref = ref.lines[n][0];
    float det = 0.0f;
    qm::Get_Determinant_Real(a, n, det);
    // The tolerance is relative because determinants differ widely in size: a reference of 1000
    // allows 0.02.
    EXPECT_NEAR(det, det_ref, 2.0e-5 * std::fabs(det_ref));
    Matrix<float> b;
    bool singular = true;
    std::vector<int> perm;
    qm::Invert_Matrix_LU(a, b, singular, &perm);
    ASSERT_FALSE(singular);
    ASSERT_EQ(static_cast<int>(perm.size()), n);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) EXPECT_NEAR(b(i, j), ref.lines[n + 1 + i][j], 2.0e-5) << i << "," << j;
    Expect_Matrix_Near(a, original, 0.0f);  // the input is left alone
  }
}

TEST(LU, DeterminantEdgeCases) {
  struct Case {
    const char* what;
    std::vector<std::vector<float>> a;
    // Order of the leading block to use, which may be smaller than the matrix: with n = 2 the
    // nines of the 3 x 3 case stay out and 2 * 3 = 6 remains.
    int n;
    float det;
  };
  const std::vector<Case> cases = {
      {"exchange gives -1", {{0, 1}, {1, 0}}, 2, -1.0f},
      {"singular gives 0", {{1, 2}, {2, 4}}, 2, 0.0f},
      {"one by one", {{-2}}, 1, -2.0f},
      {"leading block only", {{2, 0, 9}, {0, 3, 9}, {9, 9, 9}}, 2, 6.0f},
      {"empty product", {{5}}, 0, 1.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    float det = 99.0f;
    qm::Get_Determinant_Real(From_Rows(c.a), c.n, det);
    // Relative above 1, absolute below it, so that an expected 0 still has some tolerance.
    EXPECT_NEAR(det, c.det, 1.0e-6f * std::max(1.0f, std::fabs(c.det)));
  }
}

TEST(LU, DeterminantOfBlockLargerThanMatrixIsReported) {
  // An error left by an earlier test would otherwise satisfy the flag check below.
  qm::Reset_Math_Error();
  float det = 99.0f;
  qm::Get_Determinant_Real(From_Rows({{1, 2}, {3, 4}}), 3, det);
  EXPECT_EQ(det, 0.0f);
  EXPECT_TRUE(qm::Math_Error_Flag);
  qm::Reset_Math_Error();
}

TEST(LU, ComplexDeterminantIsSquaredModulus) {
  using C = std::complex<float>;
  struct Case {
    const char* what;
    std::vector<std::vector<C>> a;
    float det;
  };
  const std::vector<Case> cases = {
      {"3+4i", {{C(3, 4)}}, 25.0f},
      {"imaginary unit", {{C(0, 1)}}, 1.0f},
      // det = (1+i)(2) - (i)(1-i) = 2+2i - (i+1) = 1+i, |.|^2 = 2
      {"two by two", {{C(1, 1), C(0, 1)}, {C(1, -1), C(2, 0)}}, 2.0f},
      {"singular", {{C(1, 1), C(2, 2)}, {C(1, 1), C(2, 2)}}, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Matrix<C> a(static_cast<int>(c.a.size()), static_cast<int>(c.a.size()));
    for (int i = 0; i < a.rows; ++i)
      for (int j = 0; j < a.cols; ++j) a(i, j) = c.a[i][j];
    // A squared modulus cannot be negative, so -1 exposes an output that was not written.
    float det = -1.0f;
    qm::Get_Determinant_Complex(a, a.rows, det);
    EXPECT_NEAR(det, c.det, 1.0e-5f * std::max(1.0f, c.det));
  }
}

TEST(LU, InversionEdgeCases) {
  struct Case {
    const char* what;
    Matrix<float> a;
    bool singular;
    // The inverse, or the LU factors when the matrix is singular.
    Matrix<float> b;
    std::vector<int> perm;
  };
  // Each pivot of 1e-6 is above the 1e-7 replacement value, but their product is 1e-42, so only
  // the determinant makes this matrix singular. Being diagonal, it is its own factorisation.
  Matrix<float> tiny(7, 7);
  for (int i = 0; i < 7; ++i) tiny(i, i) = 1.0e-6f;
  const std::vector<Case> cases = {
      {"exchange matrix is its own inverse", From_Rows({{0, 1}, {1, 0}}), false, From_Rows({{0, 1}, {1, 0}}), {1, 1}},
      {"singular returns the factors", From_Rows({{1, 2}, {2, 4}}), true, From_Rows({{1, 2}, {2, 1.0e-7f}}), {0, 1}},
      {"determinant below the floor", tiny, true, tiny, {0, 1, 2, 3, 4, 5, 6}},
      {"one by one", From_Rows({{-2}}), false, From_Rows({{-0.5f}}), {0}},
      {"leading block of a wide matrix",
       From_Rows({{4, 7, 1}, {2, 6, 1}}),
       false,
       From_Rows({{0.6f, -0.7f}, {-0.2f, 0.4f}}),
       {0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Matrix<float> b;
    // Starts as the opposite of the expected value, so a flag that is not set fails.
    bool singular = !c.singular;
    std::vector<int> perm;
    qm::Invert_Matrix_LU(c.a, b, singular, &perm);
    EXPECT_EQ(singular, c.singular);
    EXPECT_EQ(perm, c.perm);
    Expect_Matrix_Near(b, c.b, 1.0e-6f);
  }
}

TEST(LU, InversionOfEmptyMatrixWritesNothing) {
  // The 42 shows any write to b; an empty matrix counts as regular, so singular must change to
  // false.
  Matrix<float> b(1, 1, 42.0f);
  bool singular = true;
  qm::Invert_Matrix_LU(Matrix<float>(), b, singular);
  EXPECT_FALSE(singular);
  EXPECT_EQ(b(0, 0), 42.0f);
}

// Symmetric and Hermitian eigen-decomposition: documented orders (ties included), numpy's
// eigenvalues, the eigen equation, orthonormality, and independence of degenerate vectors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "math/eigen.h"
#include "math/math_state.h"
#include "reference_tables.h"

namespace qm = quellix::math;
using quellix::Matrix;
using Cf = std::complex<float>;

namespace {

// The width is taken from the first row, so there must be at least one row and no later row may be
// shorter, or rows[i][j] reads past its end.
Matrix<float> From_Rows(const std::vector<std::vector<float>>& rows) {
  Matrix<float> m(static_cast<int>(rows.size()), static_cast<int>(rows[0].size()));
  for (int i = 0; i < m.rows; ++i)
    for (int j = 0; j < m.cols; ++j) m(i, j) = rows[i][j];
  return m;
}

// The largest magnitude among the elements, but at least 1. Tolerances are multiplied by it, so a
// matrix whose elements reach only 0.01 still gets the tolerance of one of size 1 instead of a
// bound below float rounding.
double Norm_Of(const Matrix<float>& a) {
  double s = 0.0;
  for (float v : a.data) s = std::max(s, static_cast<double>(std::fabs(v)));
  return std::max(s, 1.0);
}

// A v_j = lambda_j v_j for each column and V^T V = I.
void Expect_Symmetric_Eigenpairs(const Matrix<float>& a, const std::vector<float>& val, const Matrix<float>& v,
                                 double tol) {
  const int n = a.rows;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      // Summed in double, so that adding n terms brings hardly any rounding error of its own into
      // the comparison.
      double av = 0.0;
      for (int k = 0; k < n; ++k) av += a(i, k) * v(k, j);
      EXPECT_NEAR(av, val[j] * v(i, j), tol) << "row " << i << " vector " << j;
    }
  // The bound here is fixed, unlike tol: the columns have unit length, so their products do not
  // grow with the size of the matrix.
  for (int p = 0; p < n; ++p)
    for (int q = 0; q < n; ++q) {
      double s = 0.0;
      for (int k = 0; k < n; ++k) s += v(k, p) * v(k, q);
      EXPECT_NEAR(s, p == q ? 1.0 : 0.0, 1.0e-5) << p << "," << q;
    }
}

// The complex counterpart of the check above. Taking the modulus of each difference bounds its
// real and imaginary parts together.
void Expect_Hermitian_Eigenpairs(const Matrix<Cf>& h, const std::vector<float>& val, const Matrix<Cf>& z, double tol) {
  const int n = h.rows;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      std::complex<double> hz = 0.0;
      for (int k = 0; k < n; ++k) hz += std::complex<double>(h(i, k)) * std::complex<double>(z(k, j));
      EXPECT_NEAR(std::abs(hz - static_cast<double>(val[j]) * std::complex<double>(z(i, j))), 0.0, tol)
          << "row " << i << " vector " << j;
    }
  // Z^H Z = I: the vectors are orthonormal, so independent even for a repeated eigenvalue.
  for (int p = 0; p < n; ++p)
    for (int q = 0; q < n; ++q) {
      // The conjugate on the left factor is essential: without it the unit vector (1, i)/sqrt2
      // would give (1 + i*i)/2 = 0 with itself instead of 1.
      std::complex<double> s = 0.0;
      for (int k = 0; k < n; ++k) s += std::conj(std::complex<double>(z(k, p))) * std::complex<double>(z(k, q));
      EXPECT_NEAR(std::abs(s - (p == q ? 1.0 : 0.0)), 0.0, 1.0e-5) << p << "," << q;
    }
}

// A reference case holds n lines of real parts, then n lines of imaginary parts. For n = 2, h(0,
// 1) is made from lines[0][1] and lines[2][1]. The line after them, 2n, has the eigenvalues.
Matrix<Cf> Hermitian_From(const qm::testing::Reference_Case& ref, int n) {
  Matrix<Cf> h(n, n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      h(i, j) = Cf(static_cast<float>(ref.lines[i][j]), static_cast<float>(ref.lines[n + i][j]));
  return h;
}

}  // namespace

// Vectors are compared element by element, so this test fixes their signs and column order as
// well, which the eigen equation alone would leave open.
TEST(Eigen, DocumentedOrdersOfValuesAndVectors) {
  struct Case {
    const char* what;
    Matrix<float> a;
    bool no_sort;
    std::vector<float> values;
    std::vector<float> vectors;  // row by row
  };
  const float r = 0.70710677f;
  // Eigenvectors are the columns of the row-by-row lists. In the first case the rows (0 0 1), (1 0
  // 0), (0 1 0) put (0, 1, 0) in column 0, the direction of the 3 on the diagonal. For (2 1; 1 2)
  // column 0 is (r, r) for 3 and column 1 is (r, -r) for 1.
  const std::vector<Case> cases = {
      {"descending", From_Rows({{1, 0, 0}, {0, 3, 0}, {0, 0, 2}}), false, {3, 2, 1}, {0, 0, 1, 1, 0, 0, 0, 1, 0}},
      {"no sort keeps the QL order",
       From_Rows({{1, 0, 0}, {0, 3, 0}, {0, 0, 2}}),
       true,
       {1, 3, 2},
       {1, 0, 0, 0, 1, 0, 0, 0, 1}},
      {"equal values exchange their columns", From_Rows({{2, 0}, {0, 2}}), false, {2, 2}, {0, 1, 1, 0}},
      {"two by two", From_Rows({{2, 1}, {1, 2}}), false, {3, 1}, {r, r, r, -r}},
      {"upper triangle is not read", From_Rows({{2, 77}, {1, 2}}), false, {3, 1}, {r, r, r, -r}},
      {"one by one", From_Rows({{5}}), false, {5}, {1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<float> val;
    Matrix<float> vec;
    qm::Diagonalize_SYMM(c.a, c.a.rows, val, &vec, c.no_sort);
    EXPECT_FALSE(qm::Math_Error_Flag);
    // ASSERT rather than EXPECT, because the loop below indexes c.values by the size of val.
    ASSERT_EQ(val.size(), c.values.size());
    for (std::size_t i = 0; i < val.size(); ++i) EXPECT_NEAR(val[i], c.values[i], 2.0e-6f) << i;
    ASSERT_EQ(vec.data.size(), c.vectors.size());
    for (std::size_t i = 0; i < vec.data.size(); ++i) EXPECT_NEAR(vec.data[i], c.vectors[i], 2.0e-6f) << i;
    // A null vector pointer asks for values alone; they must come in the same order as before,
    // unsorted case included.
    std::vector<float> only;
    qm::Diagonalize_SYMM(c.a, c.a.rows, only, nullptr, c.no_sort);
    for (std::size_t i = 0; i < only.size(); ++i) EXPECT_NEAR(only[i], c.values[i], 2.0e-6f) << i;
  }
}

TEST(Eigen, DimensionErrorAndLongValueVector) {
  std::vector<float> val = {9, 9, 9, 9, 9};
  // The 42 is a marker: after the dimension error the vector matrix must be untouched, while all
  // five entries of val become zero.
  Matrix<float> vec(1, 1, 42.0f);
  qm::Diagonalize_SYMM(From_Rows({{1, 0}, {0, 1}}), 3, val, &vec);
  EXPECT_TRUE(qm::Math_Error_Flag);
  EXPECT_EQ(qm::Math_Error_Message, " Diagonalize_SYMM: Error in dimension of input matrix: A(m,m) with m < n");
  EXPECT_EQ(val, std::vector<float>(5, 0.0f));
  EXPECT_EQ(vec.data, std::vector<float>{42.0f});

  qm::Diagonalize_HERM(Matrix<Cf>(2, 2), 3, val);
  EXPECT_EQ(qm::Math_Error_Message, " Diagonalize_HERM: Error in dimension of input matrix: A(m,m) with m < n");

  // Refilled with 9 so that the three trailing zeros must be written by this call. The error of
  // the previous call is left standing on purpose, to show that entry clears it.
  val.assign(5, 9.0f);
  qm::Diagonalize_SYMM(From_Rows({{1, 0}, {0, 4}}), 2, val);
  EXPECT_FALSE(qm::Math_Error_Flag);  // cleared at entry
  EXPECT_EQ(val, (std::vector<float>{4, 1, 0, 0, 0}));
}

TEST(Eigen, TQLIOnDiagonalLeavesValues) {
  std::vector<float> d = {4, -1, 7};
  // Without off-diagonal elements there is nothing to rotate, so d keeps its input order; no
  // sorting happens here.
  std::vector<float> e = {0, 0, 0};
  qm::TQLI1(d, e, 3);
  EXPECT_EQ(d, (std::vector<float>{4, -1, 7}));
  // Tridiagonal directly with the identity: (2 1 0; 1 2 1; 0 1 2) has 2 - sqrt2, 2, 2 + sqrt2.
  d = {2, 2, 2};
  // e[i] couples rows i-1 and i, so the two off-diagonal ones sit in e[1] and e[2], and e[0] is
  // only a placeholder.
  e = {0, 1, 1};
  // Starting from the identity makes the columns of z eigenvectors of the tridiagonal matrix
  // itself. Only the diagonal is set, which relies on the other elements starting at zero.
  Matrix<float> z(3, 3);
  for (int i = 0; i < 3; ++i) z(i, i) = 1.0f;
  qm::TQLI2(d, e, 3, z);
  EXPECT_FALSE(qm::Math_Error_Flag);
  // A copy is sorted because d must keep its own order: d[j] belongs to column j of z in the check
  // below.
  std::vector<float> sorted = d;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_NEAR(sorted[0], 2.0f - std::sqrt(2.0f), 1.0e-6f);
  EXPECT_NEAR(sorted[1], 2.0f, 1.0e-6f);
  EXPECT_NEAR(sorted[2], 2.0f + std::sqrt(2.0f), 1.0e-6f);
  Expect_Symmetric_Eigenpairs(From_Rows({{2, 1, 0}, {1, 2, 1}, {0, 1, 2}}), d, z, 1.0e-5);
}

TEST(Eigen, SymmetricMatricesAgreeWithOracle) {
  const auto refs = qm::testing::Read_Reference("symmetric_eigen_reference.txt");
  // A minimum count, so that an empty or shortened reference file cannot let the loop pass without
  // testing anything.
  ASSERT_GE(refs.size(), 8u);
  for (const auto& ref : refs) {
    const int n = std::stoi(ref.header[0]);
    SCOPED_TRACE(n);
    Matrix<float> a(n, n);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) a(i, j) = static_cast<float>(ref.lines[i][j]);
    // Grows with the dimension and the element size: n = 10 with a largest element of 5 allows
    // 4.0e-6 * 10 * 5 = 2.0e-4.
    const double tol = 4.0e-6 * n * Norm_Of(a);
    std::vector<float> val;
    Matrix<float> vec;
    qm::Diagonalize_SYMM(a, n, val, &vec);
    EXPECT_FALSE(qm::Math_Error_Flag);
    // Line n follows the n matrix rows and lists the eigenvalues in descending order, as the
    // sorted call returns them.
    for (int i = 0; i < n; ++i) EXPECT_NEAR(val[i], ref.lines[n][i], tol) << i;
    Expect_Symmetric_Eigenpairs(a, val, vec, tol);
    // Values alone, by the cheaper members, are the same.
    std::vector<float> only;
    qm::Diagonalize_SYMM(a, n, only);
    for (int i = 0; i < n; ++i) EXPECT_NEAR(only[i], val[i], tol) << i;
  }
}

TEST(Eigen, HermitianMatricesAgreeWithOracle) {
  const auto refs = qm::testing::Read_Reference("hermitian_eigen_reference.txt");
  ASSERT_GE(refs.size(), 6u);
  for (const auto& ref : refs) {
    const int n = std::stoi(ref.header[0]);
    SCOPED_TRACE(n);
    const Matrix<Cf> h = Hermitian_From(ref, n);
    double norm = 1.0;
    for (const Cf& v : h.data) norm = std::max(norm, static_cast<double>(std::abs(v)));
    const double tol = 4.0e-6 * n * norm;
    for (bool no_sort : {false, true}) {
      SCOPED_TRACE(no_sort ? "no sort" : "sorted");
      std::vector<float> val;
      Matrix<Cf> vec;
      qm::Diagonalize_HERM(h, n, val, &vec, no_sort);
      EXPECT_FALSE(qm::Math_Error_Flag);
      // Without sorting the order of val is not prescribed, so a descending copy is compared with
      // the reference. With sorting, val must already equal that copy exactly.
      std::vector<float> sorted = val;
      std::sort(sorted.rbegin(), sorted.rend());
      if (!no_sort) {
        EXPECT_EQ(sorted, val);
      }
      for (int i = 0; i < n; ++i) EXPECT_NEAR(sorted[i], ref.lines[2 * n][i], tol) << i;
      // Takes val and not the sorted copy, since val[j] goes with column j of vec.
      Expect_Hermitian_Eigenpairs(h, val, vec, tol);
      std::vector<float> only;
      qm::Diagonalize_HERM(h, n, only, nullptr, no_sort);
      for (int i = 0; i < n; ++i) EXPECT_NEAR(only[i], val[i], tol) << i;
    }
  }
}

// A repeated eigenvalue leaves the choice of its vectors free, so they are tested by the eigen
// equation and orthonormality, not against fixed elements. For (2, i; -i, 2) the values follow
// from (2 - x)^2 = 1, giving 3 and 1.
TEST(Eigen, HermitianDocumentedAndDegenerateCases) {
  struct Case {
    const char* what;
    std::vector<std::vector<Cf>> h;
    std::vector<float> values;
  };
  const Cf i(0, 1);
  const std::vector<Case> cases = {
      {"(2, i; -i, 2)", {{2.0f, i}, {-i, 2.0f}}, {3, 1}},
      {"identity: one eigenvalue four times", {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}, {1, 1, 1, 1}},
      {"real diagonal with a repeat", {{5, 0, 0}, {0, -1, 0}, {0, 0, 5}}, {5, 5, -1}},
      {"zero matrix", {{0, 0}, {0, 0}}, {0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int n = static_cast<int>(c.h.size());
    Matrix<Cf> h(n, n);
    for (int r = 0; r < n; ++r)
      for (int s = 0; s < n; ++s) h(r, s) = c.h[r][s];
    std::vector<float> val;
    Matrix<Cf> vec;
    qm::Diagonalize_HERM(h, n, val, &vec);
    EXPECT_FALSE(qm::Math_Error_Flag);
    for (int k = 0; k < n; ++k) EXPECT_NEAR(val[k], c.values[k], 2.0e-6f) << k;
    Expect_Hermitian_Eigenpairs(h, val, vec, 1.0e-5);
  }
}

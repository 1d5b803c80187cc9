// Singular value decomposition: documented signs and the unsorted order, reconstruction
// A = U diag(w) V^T and orthonormality, singular values against numpy, helpers and rank.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "math/math_state.h"
#include "math/svd.h"
#include "reference_tables.h"

namespace qm = quellix::math;
using quellix::Matrix;

namespace {

// Checks the singular value routines in double and single precision. A test copies A into u, sizes
// w and v to the column count, and the call replaces u by U and fills the other two; the untouched
// A then serves to verify the product and the orthonormal columns. Known small matrices pin signs
// and order, and svd_reference.txt supplies singular values for larger ones. Success and failure
// are read from the shared math error flag, so a report left behind by one test would fail
// another.
Matrix<double> From_Rows(const std::vector<std::vector<double>>& rows, int cols = -1) {
  Matrix<double> m(static_cast<int>(rows.size()), cols >= 0 ? cols : static_cast<int>(rows[0].size()));
  for (int i = 0; i < m.rows; ++i)
    for (int j = 0; j < m.cols; ++j) m(i, j) = rows[i][j];
  return m;
}

template <class T>
void Expect_Decomposition(const Matrix<double>& a, const Matrix<T>& u, const std::vector<T>& w, const Matrix<T>& v,
                          double tol) {
  // For an m x n matrix, u is m x n, w has n entries and v is n x n. No order of w is assumed,
  // only that w[k] belongs to column k of u and of v.
  const int m = a.rows, n = a.cols;
  for (int i = 0; i < m; ++i)
    for (int j = 0; j < n; ++j) {
      double s = 0.0;
      // The products are formed in double even for float factors, so the check adds almost no
      // rounding of its own. v(j, k) rather than v(k, j) supplies the transpose.
      for (int k = 0; k < n; ++k) s += double(u(i, k)) * w[k] * v(j, k);
      EXPECT_NEAR(s, a(i, j), tol) << "A(" << i << "," << j << ")";
    }
  for (int p = 0; p < n; ++p)
    for (int q = 0; q < n; ++q) {
      double s = 0.0;
      for (int k = 0; k < n; ++k) s += double(v(k, p)) * v(k, q);
      EXPECT_NEAR(s, p == q ? 1.0 : 0.0, tol) << "V^T V " << p << "," << q;
      // With fewer rows than columns, U cannot have n orthonormal columns: a 2 x 3 matrix would
      // need three perpendicular unit vectors in a plane. V is square and is checked for every
      // shape.
      if (m < n) continue;
      s = 0.0;
      for (int k = 0; k < m; ++k) s += double(u(k, p)) * u(k, q);
      EXPECT_NEAR(s, p == q ? 1.0 : 0.0, tol) << "U^T U " << p << "," << q;
    }
  for (T s : w) EXPECT_GE(s, T(0));
}

}  // namespace

TEST(SVD, DocumentedResultsKeepTheirOrderAndSigns) {
  struct Case {
    const char* what;
    Matrix<double> a;
    std::vector<double> w;
    std::vector<double> u;  // row by row; empty: not checked
    std::vector<double> v;
  };
  // The signs are those the routine yields, not the only valid ones: -3 is split as (-1) * 3 * 1,
  // and 3 as (-1) * 3 * (-1). For (1 2; 3 4) the two values multiply to 2, the size of the
  // determinant. The column (1, 2, 2) has length 3, its single singular value.
  const std::vector<Case> cases = {
      {"three", From_Rows({{3}}), {3}, {-1}, {-1}},
      {"minus three", From_Rows({{-3}}), {3}, {-1}, {1}},
      {"zero", From_Rows({{0}}), {0}, {1}, {1}},
      {"diagonal (2, 5) stays unsorted", From_Rows({{2, 0}, {0, 5}}), {2, 5}, {-1, 0, 0, -1}, {-1, 0, 0, -1}},
      {"(1 2; 3 4)", From_Rows({{1, 2}, {3, 4}}), {0.36596619062625746, 5.4649857042190426}, {}, {}},
      {"zero matrix", From_Rows({{0, 0}, {0, 0}}), {0, 0}, {1, 0, 0, 1}, {1, 0, 0, 1}},
      {"column (1, 2, 2)", From_Rows({{1}, {2}, {2}}), {3}, {-1.0 / 3, -2.0 / 3, -2.0 / 3}, {-1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Matrix<double> u = c.a;
    // No singular value is negative, so an entry left at -7 is noticed.
    std::vector<double> w(c.a.cols, -7.0);
    Matrix<double> v(c.a.cols, c.a.cols);
    qm::SVDcmp_dp(u, w, v);
    EXPECT_FALSE(qm::Math_Error_Flag);
    ASSERT_EQ(w.size(), c.w.size());
    for (std::size_t i = 0; i < w.size(); ++i) EXPECT_NEAR(w[i], c.w[i], 1.0e-12) << i;
    // The loop runs over the expected values, so an empty list skips the check. This one and the
    // next pin the signs, which Expect_Decomposition cannot, as flipping a column in both U and V
    // leaves the product unchanged.
    for (std::size_t i = 0; i < c.u.size(); ++i) EXPECT_NEAR(u.data[i], c.u[i], 1.0e-12) << i;
    for (std::size_t i = 0; i < c.v.size(); ++i) EXPECT_NEAR(v.data[i], c.v[i], 1.0e-12) << i;
    Expect_Decomposition(c.a, u, w, v, 1.0e-12);

    // The single-precision member gives the same to its rounding.
    Matrix<float> uf(c.a.rows, c.a.cols);
    for (std::size_t i = 0; i < c.a.data.size(); ++i) uf.data[i] = static_cast<float>(c.a.data[i]);
    std::vector<float> wf(c.a.cols);
    Matrix<float> vf(c.a.cols, c.a.cols);
    qm::SVDcmp_sp(uf, wf, vf);
    for (std::size_t i = 0; i < wf.size(); ++i) EXPECT_NEAR(wf[i], c.w[i], 1.0e-6) << i;
  }
}

TEST(SVD, WideAndEmptyShapes) {
  const Matrix<double> a = From_Rows({{1, 2, 3}, {4, 5, 6}});
  Matrix<double> u = a;
  std::vector<double> w(3);
  Matrix<double> v(3, 3);
  qm::SVDcmp_dp(u, w, v);
  EXPECT_FALSE(qm::Math_Error_Flag);
  // The matrix has rank 2 but three columns, so exactly one value must vanish; counting avoids
  // assuming its position.
  EXPECT_EQ(std::count_if(w.begin(), w.end(), [](double s) { return s < 1.0e-12; }), 1);
  Expect_Decomposition(a, u, w, v, 1.0e-12);

  Matrix<double> none(0, 0);
  std::vector<double> w0;
  Matrix<double> v0;
  qm::SVDcmp_dp(none, w0, v0);
  EXPECT_FALSE(qm::Math_Error_Flag);

  // Without rows there is nothing to decompose, yet the outputs are still written: the nines must
  // become zero singular values and an identity V.
  Matrix<double> no_rows(0, 2);
  std::vector<double> w2 = {9, 9};
  Matrix<double> v2(2, 2, 9.0);
  qm::SVDcmp_dp(no_rows, w2, v2);
  EXPECT_FALSE(qm::Math_Error_Flag);
  EXPECT_EQ(w2, (std::vector<double>{0, 0}));
  EXPECT_EQ(v2.data, (std::vector<double>{1, 0, 0, 1}));
}

TEST(SVD, IncompatibleSizesLeaveEverythingAlone) {
  struct Case {
    const char* what;
    int w_size, v_rows, v_cols;
  };
  // For a 3 x 3 matrix, w needs three entries and v must be 3 x 3; each case breaks just one of
  // these sizes.
  const std::vector<Case> cases = {{"v of 3 x 2", 3, 3, 2}, {"w of two", 2, 3, 3}, {"v of 2 x 3", 3, 2, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Matrix<double> a = From_Rows({{1, 2, 3}, {4, 5, 6}, {7, 8, 10}});
    // A successful call would overwrite a, so the copy shows that a refused call returned before
    // changing anything.
    const Matrix<double> a0 = a;
    std::vector<double> w(c.w_size, 7.0);
    Matrix<double> v(c.v_rows, c.v_cols, 7.0);
    qm::SVDcmp_dp(a, w, v);
    EXPECT_TRUE(qm::Math_Error_Flag);
    EXPECT_EQ(qm::Math_Error_Message, " => Physical dimensions of arguments in SVDcmp_dp are not compatible");
    EXPECT_EQ(a.data, a0.data);
    EXPECT_EQ(w, std::vector<double>(c.w_size, 7.0));
    EXPECT_EQ(v.data, std::vector<double>(c.v_rows * c.v_cols, 7.0));
  }
  Matrix<float> af(2, 2);
  std::vector<float> wf(1);
  Matrix<float> vf(2, 2);
  qm::SVDcmp_sp(af, wf, vf);
  // The text must now name the single-precision routine, so its report has replaced the one from
  // the loop above.
  EXPECT_EQ(qm::Math_Error_Message, " => Physical dimensions of arguments in SVDcmp_sp are not compatible");
  // Other tests here expect a clear flag without resetting it themselves, so the provoked error
  // must not remain.
  qm::Reset_Math_Error();
}

TEST(SVD, SingularValuesAgreeWithOracle) {
  const auto refs = qm::testing::Read_Reference("svd_reference.txt");
  ASSERT_GE(refs.size(), 10u);
  for (const auto& ref : refs) {
    const int m = std::stoi(ref.header[0]);
    const int n = std::stoi(ref.header[1]);
    SCOPED_TRACE(ref.header[0] + " x " + ref.header[1]);
    Matrix<double> a(m, n);
    for (int i = 0; i < m; ++i)
      for (int j = 0; j < n; ++j) a(i, j) = ref.lines[i][j];
    // Line m, after the m matrix rows, lists the singular values in ascending order, so
    // want.back() is the largest.
    const std::vector<double>& want = ref.lines[m];
    {
      Matrix<double> u = a;
      std::vector<double> w(n);
      Matrix<double> v(n, n);
      qm::SVDcmp_dp(u, w, v);
      EXPECT_FALSE(qm::Math_Error_Flag);
      // This must run before the sort below: sorting w alone breaks its pairing with the columns
      // of u and v.
      Expect_Decomposition(a, u, w, v, 1.0e-11);
      std::sort(w.begin(), w.end());
      // The tolerance grows with the largest singular value: 500 allows 5e-5.
      for (int i = 0; i < n; ++i) EXPECT_NEAR(w[i], want[i], 1.0e-7 * std::max(1.0, want.back())) << i;
    }
    {
      Matrix<float> u(m, n);
      // Starts again from a, since the double-precision block worked on its own copy.
      for (std::size_t i = 0; i < a.data.size(); ++i) u.data[i] = static_cast<float>(a.data[i]);
      std::vector<float> w(n);
      Matrix<float> v(n, n);
      qm::SVDcmp_sp(u, w, v);
      EXPECT_FALSE(qm::Math_Error_Flag);
      Expect_Decomposition(a, u, w, v, 2.0e-5 * std::max(1.0, want.back()));
      std::sort(w.begin(), w.end());
      for (int i = 0; i < n; ++i) EXPECT_NEAR(w[i], want[i], 2.0e-6 * std::max(1.0, want.back())) << i;
    }
  }
}

TEST(SVD, HypotenuseAndOuterProduct) {
  struct Case {
    double x, y, h;
  };
  // Squaring 1e200 overflows a double, so the result can only be reached by scaling first. 1e-310
  // is subnormal and must come back unchanged.
  const std::vector<Case> cases = {
      {3, 4, 5},       {-3, 4, 5}, {1.0e200, 1.0e200, 1.4142135623730951e200}, {0, 0, 0}, {1.0e-310, 0, 1.0e-310},
      {0, 1.0e-310, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    // Purely relative: for h = 0 the tolerance is 0, and for 1e-310 it underflows to 0, so those
    // cases must match exactly.
    EXPECT_NEAR(qm::Hypotenuse_dp(c.x, c.y), c.h, 1.0e-15 * c.h);
  }
  EXPECT_FLOAT_EQ(qm::Hypotenuse(3.0f, -4.0f), 5.0f);
  EXPECT_FLOAT_EQ(qm::Hypotenuse(3.0e30f, 4.0e30f), 5.0e30f);
  // 1e-39 is subnormal in single precision and gives 0 here, unlike the tiny values in the double
  // version.
  EXPECT_EQ(qm::Hypotenuse(0.0f, 1.0e-39f), 0.0f);

  const Matrix<double> o = qm::Outer_Product_dp(std::vector<double>{1, 2}, std::vector<double>{3, 4, 5});
  EXPECT_EQ(o.rows, 2);
  EXPECT_EQ(o.cols, 3);
  // Element (i, j) is the product of entry i of the first vector and entry j of the second, stored
  // row by row: 2 * 3, 2 * 4 and 2 * 5 form the second row.
  EXPECT_EQ(o.data, (std::vector<double>{3, 4, 5, 6, 8, 10}));
  // An empty factor still gives a shaped result, 0 x 2.
  const Matrix<float> e = qm::Outer_Product(std::vector<float>{}, std::vector<float>{1, 2});
  EXPECT_EQ(e.rows, 0);
  EXPECT_EQ(e.cols, 2);
}

TEST(SVD, MatrixRank) {
  struct Case {
    const char* what;
    Matrix<double> a;
    double tol;
    int rank;
  };
  // The rank counts singular values strictly above tol. The matrix of ones has the values 2 and 0,
  // hence rank 1; the identity with tol 1 has none above it; and zeros all exceed -1, which gives
  // 3.
  const std::vector<Case> cases = {
      {"ones", From_Rows({{1, 1}, {1, 1}}), 1.0e-6, 1},
      {"identity, tol equal to the values", From_Rows({{1, 0}, {0, 1}}), 1.0, 0},
      {"negative tol counts every column", From_Rows({{0, 0, 0}, {0, 0, 0}}), -1.0, 3},
      {"full", From_Rows({{1, 2}, {3, 4}, {5, 7}}), 1.0e-6, 2},
      {"no columns", Matrix<double>(3, 0), 1.0e-6, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Matrix<double> before = c.a;
    // -1 is not a possible rank, so an unwritten result fails.
    int r = -1;
    qm::Get_Matrix_Rank_dp(c.a, c.tol, r);
    EXPECT_EQ(r, c.rank);
    EXPECT_EQ(c.a.data, before.data);
    Matrix<float> af(c.a.rows, c.a.cols);
    for (std::size_t i = 0; i < c.a.data.size(); ++i) af.data[i] = static_cast<float>(c.a.data[i]);
    qm::Get_Matrix_Rank_sp(af, static_cast<float>(c.tol), r);
    EXPECT_EQ(r, c.rank);
  }
}

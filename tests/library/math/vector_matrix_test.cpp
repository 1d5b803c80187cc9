// Vector and matrix utilities: norms, extremes, bisection, reduction into the cell, metrics,
// triangles, traces, median, LU solve, Gauss-Jordan inversion and the text partition.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "math/lu_decomposition.h"
#include "math/math_state.h"
#include "math/vector_matrix.h"
#include "strings/fixed_text.h"

namespace qm = quellix::math;
using quellix::Matrix;

namespace {

// The width is taken from the first row, so there must be at least one row and no later row may be
// shorter than the first.
Matrix<float> From_Rows(const std::vector<std::vector<float>>& rows) {
  Matrix<float> m(static_cast<int>(rows.size()), static_cast<int>(rows[0].size()));
  for (int i = 0; i < m.rows; ++i)
    for (int j = 0; j < m.cols; ++j) m(i, j) = rows[i][j];
  return m;
}

// The error flag and message are globals shared by all the math routines. Clearing them on entry
// keeps an earlier fault from failing this test, and clearing them on exit, even after a failed
// ASSERT, keeps a fault provoked here from reaching the next one.
struct MathErrorGuard {
  MathErrorGuard() { qm::Reset_Math_Error(); }
  ~MathErrorGuard() { qm::Reset_Math_Error(); }
};

}  // namespace

// A plain sum of squares breaks at both ends of the float range. The square of 3.0e20 is 9.0e40,
// above the largest float of about 3.4e38, and the square of 3.0e-21 is 9.0e-42, below the normal
// range, where digits are lost.
TEST(VectorMatrix, SafeNormNeitherOverflowsNorUnderflows) {
  struct Case {
    std::vector<float> x;
    int n;
    float norm;
  };
  // The count n selects leading elements, so {3, 4, 12} with n = 2 gives 5 and not 13. A count
  // beyond the array is cut to its size, and a count of zero gives 0.
  const std::vector<Case> cases = {
      {{3, 4}, 2, 5.0f},
      {{3.0e20f, 4.0e20f}, 2, 5.0e20f},
      {{3.0e-21f, 4.0e-21f}, 2, 5.0e-21f},
      {{3.0e-21f, 4.0f}, 2, 4.0f},              // small and intermediate mixed
      {{3.0e20f, 4.0f, 1.0e-25f}, 3, 3.0e20f},  // all three ranges
      {{3, 4}, 0, 0.0f},
      {{3, 4, 12}, 2, 5.0f},  // only the first n elements
      {{3, 4}, 7, 5.0f},      // n limited to the array
      {{0, 0, 0}, 3, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x.size());
    const float got = qm::Safe_Vector_Norm(c.n, c.x);
    // The tolerance is relative to the expected norm, which means the cases with norm 0 must match
    // exactly.
    EXPECT_NEAR(got, c.norm, 1.0e-6f * c.norm);
    EXPECT_TRUE(std::isfinite(got));
  }
}

// Positions count from zero and a tie goes to the lowest one: -1 stands at positions 1 and 3 of
// {3, -1, 0, -1}, and 1 is returned. An empty array gives -1, which must not be used as an index.
TEST(VectorMatrix, ExtremesKeepFirstPosition) {
  EXPECT_EQ(qm::Index_Of_Maximum_Real(std::vector<float>{1, 5, 5, 2}), 1);
  EXPECT_EQ(qm::Index_Of_Minimum_Real(std::vector<float>{3, -1, 0, -1}), 1);
  EXPECT_EQ(qm::Index_Of_Minimum_Integer(std::vector<int>{4, -1, -1}), 1);
  EXPECT_EQ(qm::Index_Of_Maximum_Integer(std::vector<int>{7, 2, 7}), 0);
  EXPECT_EQ(qm::Index_Of_Maximum_Integer(std::vector<int>{}), -1);
  EXPECT_EQ(qm::Index_Of_Minimum_Real(std::vector<float>{}), -1);
}

// For an ascending array the result j satisfies x[j] < v <= x[j+1], so an exact hit returns the
// position before it: 2.0 in {1, 2, 3, 4} gives 0. Values below the range give 0, values at or
// above the last used element give n-1, and n = 0 gives -1.
TEST(VectorMatrix, BisectionInSortedArrays) {
  const std::vector<float> x = {1, 2, 3, 4};
  struct Case {
    float v;
    int n;
    int j;
  };
  const std::vector<Case> cases = {{2.5f, 4, 1}, {2.0f, 4, 0}, {0.5f, 4, 0}, {4.0f, 4, 3},
                                   {9.0f, 4, 3}, {3.5f, 3, 2}, {1.5f, 1, 0}, {1.0f, 0, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.v);
    EXPECT_EQ(qm::Locate_In_Sorted_Array(x, c.n, c.v), c.j);
  }
  // The Whole variants take no count and search the complete array; 3.0 equals x[2], so the answer
  // is 1.
  EXPECT_EQ(qm::Locate_In_Sorted_Array_Whole(x, 3.0f), 1);
  const std::vector<int> xi = {-5, 0, 0, 7, 20};
  // With repeated values the position before the first of them is returned: 0 stands at 1 and 2,
  // giving 0. The value 1 lies between the second zero and 7, giving 2.
  EXPECT_EQ(qm::Locate_In_Sorted_Integer_Array(xi, 5, 0), 0);
  EXPECT_EQ(qm::Locate_In_Sorted_Integer_Array(xi, 5, 1), 2);
  EXPECT_EQ(qm::Locate_In_Sorted_Integer_Array_Whole(xi, 8), 3);
  EXPECT_EQ(qm::Locate_In_Sorted_Integer_Array_Whole(std::vector<int>{}, 8), -1);
  // A descending array: 0 when v <= x[0], n-1 otherwise.
  const std::vector<float> down = {5, 3, 1};
  EXPECT_EQ(qm::Locate_In_Sorted_Array_Whole(down, 4.0f), 0);
  EXPECT_EQ(qm::Locate_In_Sorted_Array_Whole(down, 6.0f), 2);
}

TEST(VectorMatrix, ReductionModuloOneLiesInUnitInterval) {
  struct Case {
    float x;
    float y;
  };
  // Negative values move up to the next cell, so -12.25 + 13 = 0.75. For -1.0e-8 simple
  // subtraction of the floor gives 1 - 1.0e-8, which rounds to 1.0f and would leave the half-open
  // interval; that is why 0 is expected.
  const std::vector<Case> cases = {
      {1.25f, 0.25f},   {-0.25f, 0.75f},  {3.0f, 0.0f},   {-12.25f, 0.75f},  // below -10 too
      {-1.0e-8f, 0.0f}, {2.0e-7f, 0.0f},                                     // within rounding of an integer: exactly 0
      {-1234.5f, 0.5f}, {0.999f, 0.999f}, {-30.0f, 0.0f},
  };
  std::vector<float> x;
  for (const auto& c : cases) x.push_back(c.x);
  const std::vector<float> y = qm::Reduce_Vector_Modulo_One(x);
  ASSERT_EQ(y.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].x);
    EXPECT_NEAR(y[i], cases[i].y, 2.0e-6f);
    EXPECT_GE(y[i], 0.0f);
    // The upper bound is strict, because 1.0 denotes the same place in the cell as 0.0 and must
    // not appear beside it.
    EXPECT_LT(y[i], 1.0f);
  }
  const quellix::Vec3f r = qm::Reduce_Vector_Modulo_One(quellix::Vec3f{1.25f, -0.25f, -12.25f});
  // Quarters are exact in binary, so this overload can be compared without a tolerance.
  EXPECT_EQ(r, (quellix::Vec3f{0.25f, 0.75f, 0.75f}));
}

// The length is the square root of v G v and the product is u G v. With the diagonal metric, (1,
// 1, 1) gives sqrt(4 + 9 + 16) = sqrt(29).
TEST(VectorMatrix, MetricLengthsAndProducts) {
  MathErrorGuard guard;
  const Matrix<float> g = From_Rows({{4, 0, 0}, {0, 9, 0}, {0, 0, 16}});
  EXPECT_FLOAT_EQ(qm::Metric_Length(std::vector<float>{1, 0, 0}, g), 2.0f);
  EXPECT_FLOAT_EQ(qm::Metric_Length(std::vector<float>{1, 1, 1}, g), std::sqrt(29.0f));
  EXPECT_FLOAT_EQ(qm::Metric_Length_Integer(std::vector<int>{0, 2, 0}, g), 6.0f);
  const Matrix<float> g2 = From_Rows({{1, 0.5f, 0}, {0.5f, 1, 0}, {0, 0, 1}});
  EXPECT_FLOAT_EQ(qm::Metric_Scalar_Product_Integer(std::vector<int>{1, 0, 0}, std::vector<int>{0, 1, 0}, g2), 0.5f);
  // The off-diagonal 0.5 takes part here: g2 times (0, 1, 3) is (0.5, 1, 3), and its product with
  // (1, 2, 0) is 0.5 + 2 = 2.5.
  EXPECT_FLOAT_EQ(qm::Metric_Scalar_Product(std::vector<float>{1, 2, 0}, std::vector<float>{0, 1, 3}, g2), 2.5f);
  // The metric routines signal trouble only through this flag, so correct values alone would not
  // show that the calls were accepted.
  EXPECT_FALSE(qm::Math_Error_Flag);

  const quellix::Mat3f m = {{{4, 0, 0}, {0, 9, 0}, {0, 0, 16}}};
  EXPECT_FLOAT_EQ(qm::Metric_Length(quellix::Vec3f{0, 0, 1}, m), 4.0f);
  EXPECT_FLOAT_EQ(qm::Metric_Length_Integer(quellix::Vec3i{1, 1, 0}, m), std::sqrt(13.0f));
  EXPECT_FLOAT_EQ(qm::Metric_Scalar_Product(quellix::Vec3f{1, 1, 0}, quellix::Vec3f{1, 1, 1}, m), 13.0f);
  EXPECT_FLOAT_EQ(qm::Metric_Scalar_Product_Integer(quellix::Vec3i{0, 0, 1}, quellix::Vec3i{0, 0, 2}, m), 32.0f);
}

// A fault returns 0, which is also the proper length of a zero vector. Callers therefore have to
// read the flag to tell the two apart.
TEST(VectorMatrix, MetricFaultsAreReportedNotReturnedAsValues) {
  const Matrix<float> g = From_Rows({{4, 0, 0}, {0, 9, 0}, {0, 0, 16}});
  const Matrix<float> indefinite = From_Rows({{1, 0, 0}, {0, -1, 0}, {0, 0, 1}});
  struct Case {
    const char* what;
    // A plain function pointer accepts only lambdas without captures, so both matrices are passed
    // in as arguments.
    float (*call)(const Matrix<float>&, const Matrix<float>&);
  };
  const std::vector<Case> cases = {
      {"short vector",
       [](const Matrix<float>& g, const Matrix<float>&) {
         return qm::Metric_Length(std::vector<float>{1, 0}, g);
       }},
      {"short integer vector",
       [](const Matrix<float>& g, const Matrix<float>&) {
         return qm::Metric_Length_Integer(std::vector<int>{1, 0, 0, 0}, g);
       }},
      {"unequal vectors",
       [](const Matrix<float>& g, const Matrix<float>&) {
         return qm::Metric_Scalar_Product(std::vector<float>{1, 0, 0}, std::vector<float>{1, 0}, g);
       }},
      {"integer product, metric of wrong shape",
       [](const Matrix<float>&, const Matrix<float>&) {
         // A 1 x 9 matrix has as many elements as a 3 x 3 one, so checking the element count alone
         // would let it through.
         return qm::Metric_Scalar_Product_Integer(std::vector<int>{1, 0, 0}, std::vector<int>{1, 0, 0},
                                                  Matrix<float>(1, 9, 1.0f));
       }},
      {"indefinite metric",
       [](const Matrix<float>&, const Matrix<float>& bad) {
         // For (0, 1, 0) this metric gives a squared length of -1, whose square root would be NaN.
         return qm::Metric_Length(std::vector<float>{0, 1, 0}, bad);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh guard for each case stops the flag raised by one fault from satisfying the check of
    // the next.
    MathErrorGuard guard;
    EXPECT_EQ(c.call(g, indefinite), 0.0f);
    EXPECT_TRUE(qm::Math_Error_Flag);
    EXPECT_FALSE(qm::Math_Error_Message.empty());
  }
}

TEST(VectorMatrix, TriangularPartsAndTraces) {
  const Matrix<float> a = From_Rows({{1, 2}, {3, 4}});
  // The second argument is the order of the result, not of the source. Order 3 from a 2 x 2 matrix
  // pads the missing row and column with zeros, order 1 keeps just the corner element, and order 0
  // gives an empty matrix. The data is listed row by row.
  const Matrix<float> up = qm::Upper_Triangular_Real(a, 3);
  EXPECT_EQ(up.data, (std::vector<float>{1, 2, 0, 0, 4, 0, 0, 0, 0}));
  Matrix<int> ai(2, 2);
  ai.data = {1, 2, 3, 4};
  EXPECT_EQ(qm::Lower_Triangular_Integer(ai, 3).data, (std::vector<int>{1, 0, 0, 3, 4, 0, 0, 0, 0}));
  EXPECT_EQ(qm::Upper_Triangular_Integer(ai, 1).data, (std::vector<int>{1}));
  EXPECT_EQ(qm::Lower_Triangular_Real(a, 2).data, (std::vector<float>{1, 0, 3, 4}));
  EXPECT_EQ(qm::Lower_Triangular_Real(a, 0).rows, 0);

  // The trace of a non-square matrix runs over the shorter side: 1 + 2 = 3, and any 9 that slipped
  // in would show.
  Matrix<int> wide(2, 3);
  wide.data = {1, 9, 9, 9, 2, 9};
  EXPECT_EQ(qm::Trace_Integer_Matrix(wide), 3);
  EXPECT_EQ(qm::Trace_Integer_Matrix(Matrix<int>()), 0);
  EXPECT_EQ(qm::Trace_Integer_Matrix(quellix::Mat3i{{{1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}), 1);
  EXPECT_FLOAT_EQ(qm::Trace_Real_Matrix(a), 5.0f);
  EXPECT_FLOAT_EQ(qm::Trace_Real_Matrix(quellix::Mat3f{{{0.5f, 0, 0}, {0, 0.25f, 0}, {0, 0, 1}}}), 1.75f);
  Matrix<std::complex<float>> c(2, 2);
  c(0, 0) = {1, 2};
  c(1, 1) = {3, -5};
  // A large off-diagonal element would spoil the sum if it were read; the diagonal alone gives (1
  // + 3, 2 - 5) = (4, -3).
  c(0, 1) = {100, 100};
  EXPECT_EQ(qm::Trace_Complex_Matrix(c), std::complex<float>(4, -3));
}

TEST(VectorMatrix, MedianOfDocumentedSets) {
  struct Case {
    std::vector<float> x;
    float median;
  };
  // An even count averages the two middle values, so {4, 1, 3, 2} gives (2 + 3) / 2 = 2.5. An
  // empty set gives 0, overwriting the -1 that med starts with.
  const std::vector<Case> cases = {
      {{5, 1, 3}, 3.0f},
      {{4, 1, 3, 2}, 2.5f},
      {{}, 0.0f},
      {{7}, 7.0f},
      {{7, 8}, 7.5f},
      {{2, 2, 2, 2, 2}, 2.0f},
      {{1, 2, 2, 2, 9, 9}, 2.0f},
      {{9, 8, 7, 6, 5, 4, 3, 2, 1}, 5.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x.size());
    std::vector<float> x = c.x;
    float med = -1.0f;
    qm::Compute_Median(x, static_cast<int>(x.size()), med);
    EXPECT_FLOAT_EQ(med, c.median);
  }
}

TEST(VectorMatrix, MedianMatchesSortingOnRandomSets) {
  std::mt19937 gen(7);
  for (int trial = 0; trial < 3000; ++trial) {
    // Sizes cycle through 1 to 40 while every third trial draws from 0 to 4 only. As 3 and 40
    // share no factor, each size meets both the narrow and the wide range within 120 trials.
    const int n = 1 + trial % 40;
    std::uniform_int_distribution<int> pick(0, trial % 3 == 0 ? 4 : 1000);  // many ties in some sets
    std::vector<float> x(n);
    for (float& v : x) v = static_cast<float>(pick(gen));
    std::vector<float> sorted = x;
    std::sort(sorted.begin(), sorted.end());
    // For n = 5 this picks sorted[2], for n = 4 the mean of sorted[1] and sorted[2].
    const float want = n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2.0f;
    float med = -1.0f;
    qm::Compute_Median(x, n, med);
    // Exact equality holds because integers up to 1000 and their halves are exact in float.
    ASSERT_EQ(med, want) << "trial " << trial << " n " << n;
  }
}

TEST(VectorMatrix, SolveWithLUFactors) {
  Matrix<float> a = From_Rows({{2, 1}, {1, 3}});
  float d = 0.0f;
  // Starting from true makes the assertion below depend on the decomposition having written the
  // flag.
  bool singular = true;
  std::vector<int> indx;
  // The matrix is overwritten by its factors and indx receives the row exchanges. The solver needs
  // both from the same decomposition, and it replaces b by the solution, here (1, 1), as 2 + 1 = 3
  // and 1 + 3 = 4.
  qm::Decompose_LU(a, d, singular, &indx);
  ASSERT_FALSE(singular);
  std::vector<float> b = {3, 4};
  MathErrorGuard guard;
  qm::Solve_LU_System(a, indx, b);
  EXPECT_FALSE(qm::Math_Error_Flag);
  EXPECT_NEAR(b[0], 1.0f, 1.0e-6f);
  EXPECT_NEAR(b[1], 1.0f, 1.0e-6f);

  // Factors with an exchange, right-hand side with a leading zero.
  Matrix<float> p = From_Rows({{0, 2, 1}, {1, 1, 1}, {2, 0, 3}});
  // The zero in the top left corner cannot serve as pivot, so rows must be exchanged and the
  // solver has to apply indx to the right-hand side.
  qm::Decompose_LU(p, d, singular, &indx);
  std::vector<float> rhs = {0, 2, 5};  // solution (1, 0, 1)... checked by substitution below
  const std::vector<float> rhs0 = rhs;
  qm::Solve_LU_System(p, indx, rhs);
  // By now p holds factors and rhs the solution, so the substitution needs a fresh matrix and the
  // saved right-hand side.
  const Matrix<float> orig = From_Rows({{0, 2, 1}, {1, 1, 1}, {2, 0, 3}});
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(orig(i, 0) * rhs[0] + orig(i, 1) * rhs[1] + orig(i, 2) * rhs[2], rhs0[i], 1.0e-5f);
}

TEST(VectorMatrix, SolveRefusesSingularFactorsAndShortArrays) {
  struct Case {
    const char* what;
    Matrix<float> a;
    std::vector<int> indx;
    std::vector<float> b;
  };
  // These matrices are handed over as ready factors, without a decomposition. A zero on the
  // diagonal would mean division by zero in back substitution. Pivot rows count from zero, so 2 is
  // out of range for order 2.
  const std::vector<Case> cases = {
      {"zero diagonal factor", From_Rows({{1, 2}, {0.5f, 0}}), {0, 1}, {1, 1}},
      {"short pivot record", From_Rows({{1, 0}, {0, 1}}), {0}, {1, 1}},
      {"pivot out of range", From_Rows({{1, 0}, {0, 1}}), {0, 2}, {1, 1}},
      {"short right-hand side", From_Rows({{1, 0}, {0, 1}}), {0, 1}, {1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MathErrorGuard guard;
    std::vector<float> b = c.b;
    qm::Solve_LU_System(c.a, c.indx, b);
    EXPECT_TRUE(qm::Math_Error_Flag);
    // A refused call must leave the right-hand side as it was, so no partial solution can be
    // mistaken for a result.
    EXPECT_EQ(b, c.b);
  }
}

TEST(VectorMatrix, GaussJordanInversion) {
  struct Case {
    const char* what;
    Matrix<float> a;
    int n;
    Matrix<float> inverse;
  };
  // The first case has zeros on its diagonal and works only with exchanges. In the second the
  // determinant is 4*6 - 7*2 = 10, giving 6/10, -7/10, -2/10 and 4/10. With n = 2 in a 3 x 3
  // matrix just the leading block is inverted and the fives stay.
  const std::vector<Case> cases = {
      {"exchange", From_Rows({{0, 1}, {1, 0}}), 2, From_Rows({{0, 1}, {1, 0}})},
      {"two by two", From_Rows({{4, 7}, {2, 6}}), 2, From_Rows({{0.6f, -0.7f}, {-0.2f, 0.4f}})},
      {"leading block", From_Rows({{4, 7, 5}, {2, 6, 5}, {5, 5, 5}}), 2,
       From_Rows({{0.6f, -0.7f, 5}, {-0.2f, 0.4f, 5}, {5, 5, 5}})},
      {"one by one", From_Rows({{-4}}), 1, From_Rows({{-0.25f}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MathErrorGuard guard;
    Matrix<float> a = c.a;
    qm::Invert_Matrix_In_Place(a, c.n);
    EXPECT_FALSE(qm::Math_Error_Flag);
    // The whole storage is compared, so elements outside the leading block are covered as well.
    for (std::size_t k = 0; k < a.data.size(); ++k) EXPECT_NEAR(a.data[k], c.inverse.data[k], 1.0e-6f) << k;
  }
  // Random matrices: A * inv(A) = I, pivots in every position.
  std::mt19937 gen(11);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  for (int n = 1; n <= 9; ++n) {
    SCOPED_TRACE(n);
    Matrix<float> a(n, n);
    for (float& v : a.data) v = u(gen);
    // The diagonal is shifted by n/2 with alternating sign, for n = 4 by +2, -2, +2, -2, to
    // strengthen it against the off-diagonal elements, which stay within 1.
    for (int i = 0; i < n; ++i) a(i, i) += (i % 2 ? -1.0f : 1.0f) * 0.5f * n;
    Matrix<float> inv = a;
    qm::Invert_Matrix_In_Place(inv, n);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        // Summing in double keeps the rounding of the check itself small beside the error of the
        // float inverse.
        double s = 0.0;
        for (int k = 0; k < n; ++k) s += a(i, k) * inv(k, j);
        EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 2.0e-5);
      }
  }
}

TEST(VectorMatrix, GaussJordanReportsSingularMatrix) {
  for (const auto& rows : std::vector<std::vector<std::vector<float>>>{{{1, 2}, {2, 4}}, {{0, 0}, {0, 0}}}) {
    MathErrorGuard guard;
    Matrix<float> a = From_Rows(rows);
    qm::Invert_Matrix_In_Place(a, 2);
    EXPECT_TRUE(qm::Math_Error_Flag);
    // Elimination must stop before dividing by a zero pivot, otherwise infinities or NaN would be
    // left in the matrix.
    for (float v : a.data) EXPECT_TRUE(std::isfinite(v));
  }
  MathErrorGuard guard;
  Matrix<float> a = From_Rows({{1, 0}, {0, 1}});
  // An order larger than the stored matrix is reported as a fault too.
  qm::Invert_Matrix_In_Place(a, 3);
  EXPECT_TRUE(qm::Math_Error_Flag);
}

// The first text is the pivot. Afterwards texts before the marker are not greater than it and
// texts from the marker on are not less. In the first case M and B change places, A and Z already
// stand on their proper sides, and the right part begins at 2. The pivot itself need not end up at
// the marker.
TEST(VectorMatrix, PartitionOfTexts) {
  struct Case {
    std::vector<std::string> s;
    std::vector<std::string> after;
    int marker;
  };
  const std::vector<Case> cases = {
      {{"M", "A", "Z", "B"}, {"B", "A", "Z", "M"}, 2},
      {{"B  ", "A", "B", "C "}, {"B", "A", "B  ", "C "}, 2},
      {{"only"}, {"only"}, 1},
      {{"A", "A", "A"}, {"A", "A", "A"}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.s[0]);
    std::vector<std::string> s = c.s;
    int marker = -5;
    qm::Partition_String_Array(s, marker);
    EXPECT_EQ(s, c.after);
    EXPECT_EQ(marker, c.marker);
    for (int i = 0; i < static_cast<int>(s.size()); ++i) {
      // Trailing blanks do not count in the ordering but stay in the texts, so "B  " and "B" are
      // equal yet can still be told apart after the exchange.
      const std::string t(quellix::strings::Trim_Right(s[i]));
      // The pivot is read from the untouched input, since s[0] may hold another text by now.
      const std::string p(quellix::strings::Trim_Right(c.s[0]));
      if (i < marker) {
        // Texts equal to the pivot may stand on either side, which is why both comparisons include
        // equality.
        EXPECT_LE(t, p);
      } else EXPECT_GE(t, p);
    }
  }
  std::vector<std::string> empty;
  int marker = -5;
  qm::Partition_String_Array(empty, marker);
  EXPECT_EQ(marker, 0);
}

// Linear-dependence tests: rows and columns cases, complex dependence, size faults.
#include <gtest/gtest.h>

#include <complex>
#include <string>
#include <vector>

#include "math/linear_dependence.h"
#include "math/math_state.h"

namespace qm = quellix::math;
using quellix::Matrix;
using Cf = std::complex<float>;

namespace {

// A negative cols takes the width from the first row, or 0 if there is none. An explicit cols
// keeps the width even without rows: no rows and cols = 3 give a 0 by 3 matrix.
template <class T>
Matrix<T> From_Rows(const std::vector<std::vector<T>>& rows, int cols = -1) {
  Matrix<T> m(static_cast<int>(rows.size()), cols >= 0 ? cols : rows.empty() ? 0 : static_cast<int>(rows[0].size()));
  for (int i = 0; i < m.rows; ++i)
    for (int j = 0; j < m.cols; ++j) m(i, j) = rows[i][j];
  return m;
}

// na, nb and mb are the sizes passed to the routine, independent of what a and b really hold.
// Smaller ones select a part of b, larger ones provoke the dimension error.
template <class T>
struct Case {
  const char* what;
  std::vector<T> a;
  int na;
  Matrix<T> b;
  int nb, mb;
  // Also true in the cases that report a size error.
  bool dependent;
  std::string message;  // empty: no error
};

// The callable hides which routine runs, so one loop serves the real, integer and complex
// versions.
template <class T, class F>
void Run_Cases(const std::vector<Case<T>>& cases, F test) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts as the opposite of the expected answer, so a routine that never writes its result
    // fails.
    bool dependent = !c.dependent;
    test(c.a, c.na, c.b, c.nb, c.mb, dependent);
    EXPECT_EQ(dependent, c.dependent);
    EXPECT_EQ(qm::Math_Error_Flag, !c.message.empty());
    EXPECT_EQ(qm::Math_Error_Message, c.message);
  }
  // The error state outlives the test, and the case lists end with failing calls, so it is cleared
  // for whatever runs next.
  qm::Reset_Math_Error();
}

}  // namespace

TEST(LinearDependence, RealVectors) {
  const auto e23 = From_Rows<float>({{0, 1, 0}, {0, 0, 1}});
  const auto cols = From_Rows<float>({{1, 0}, {0, 1}, {0, 0}});
  // When na equals mb, the vectors are the rows of b; when it equals nb, they are the columns; 4
  // against 2 by 3 fits neither. The whole set is judged, so two equal rows count as dependent
  // even though a is a new direction. With nb = 1 the second row of b, equal to a, is ignored.
  const std::vector<Case<float>> cases = {
      {"rows: new direction", {1, 0, 0}, 3, e23, 2, 3, false, ""},
      {"rows: combination", {0, 2, 3}, 3, e23, 2, 3, true, ""},
      {"rows: two equal rows", {1, 0, 0}, 3, From_Rows<float>({{0, 1, 0}, {0, 1, 0}}), 2, 3, true, ""},
      {"rows: as many rows as elements",
       {1, 2, 3},
       3,
       From_Rows<float>({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}),
       3,
       3,
       true,
       ""},
      {"columns: combination", {1, 1, 0}, 3, cols, 3, 2, true, ""},
      {"columns: new direction", {0, 0, 1}, 3, cols, 3, 2, false, ""},
      {"a alone, nonzero", {0, 3, 0}, 3, Matrix<float>(0, 3), 0, 3, false, ""},
      {"a alone, zero", {0, 0, 0}, 3, Matrix<float>(0, 3), 0, 3, true, ""},
      {"near-dependence counts", {1, 1.0e-7f}, 2, From_Rows<float>({{1, 0}}), 1, 2, true, ""},
      {"only the counted part of b", {1, 0, 0}, 3, From_Rows<float>({{0, 1, 0}, {1, 0, 0}}), 1, 3, false, ""},
      {"incompatible vector",
       {1, 2, 3, 4},
       4,
       Matrix<float>(2, 3),
       2,
       3,
       true,
       " Linear_DependentR: input dimension of vector incompatible with matrix"},
      {"nb beyond the rows of b",
       {1, 0, 0},
       3,
       e23,
       3,
       3,
       true,
       " Linear_DependentR: Error in dimension of input matrix or vector"},
      {"na beyond the vector",
       {1, 0},
       3,
       e23,
       2,
       3,
       true,
       " Linear_DependentR: Error in dimension of input matrix or vector"},
  };
  Run_Cases(cases, [](const std::vector<float>& a, int na, const Matrix<float>& b, int nb, int mb, bool& d) {
    qm::Linear_DependentR(a, na, b, nb, mb, d);
  });
}

TEST(LinearDependence, IntegerVectorsPassThroughSinglePrecision) {
  // 16777217 is 2^24 + 1, which a float cannot hold; it rounds to 16777216 and the row then equals
  // a. In the columns case the first two elements force both coefficients to 1, but the third
  // would then be 2 and not 1, so a is independent.
  const std::vector<Case<int>> cases = {
      {"16777217 becomes 16777216", {16777216, 1}, 2, From_Rows<int>({{16777217, 1}}), 1, 2, true, ""},
      {"small integers", {1, 2}, 2, From_Rows<int>({{2, 1}}), 1, 2, false, ""},
      {"multiple", {3, -6, 9}, 3, From_Rows<int>({{-1, 2, -3}}), 1, 3, true, ""},
      {"columns", {1, 1, 1}, 3, From_Rows<int>({{1, 0}, {0, 1}, {1, 1}}), 3, 2, false, ""},
      {"incompatible",
       {1, 2, 3, 4},
       4,
       Matrix<int>(2, 3),
       2,
       3,
       true,
       " Linear_DependentI: input dimension of vector incompatible with matrix"},
      {"dimension",
       {1, 2, 3},
       3,
       Matrix<int>(1, 3),
       2,
       3,
       true,
       " Linear_DependentI: Error in dimension of input matrix or vector"},
  };
  Run_Cases(cases, [](const std::vector<int>& a, int na, const Matrix<int>& b, int nb, int mb, bool& d) {
    qm::Linear_DependentI(a, na, b, nb, mb, d);
  });
}

TEST(LinearDependence, ComplexVectorsOverTheComplexNumbers) {
  const Cf i(0, 1);
  // The factors are complex: (1+2i) times (1, i, 0.6-1.2i) is (1+2i, -2+i, 3), and 2i times (1,
  // -1, -i) is (2i, -2i, 2). The independent column (1, -i, 0) is the conjugate of a, so a stray
  // conjugation would show up as dependence. Two rows of two elements plus a make three vectors in
  // two dimensions, which are dependent whatever their values.
  const std::vector<Case<Cf>> cases = {
      {"a times i is the row", {1, i}, 2, From_Rows<Cf>({{i, -1.0f}}), 1, 2, true, ""},
      {"independent rows", {1, 0}, 2, From_Rows<Cf>({{0, 1}}), 1, 2, false, ""},
      {"complex multiple (1+2i)",
       {Cf(1, 2), Cf(-2, 1), Cf(3, 0)},
       3,
       From_Rows<Cf>({{1.0f, i, Cf(0.6f, -1.2f)}}),
       1,
       3,
       true,
       ""},
      {"columns: complex multiple",
       {Cf(0, 2), Cf(0, -2), Cf(2, 0)},
       3,
       From_Rows<Cf>({{1.0f}, {-1.0f}, {-i}}),
       3,
       1,
       true,
       ""},
      {"columns: independent", {1, i, 0}, 3, From_Rows<Cf>({{1.0f}, {-i}, {0}}), 3, 1, false, ""},
      {"rows case returns at once when mb <= nb", {1, 0}, 2, From_Rows<Cf>({{1, 0}, {0, 1}}), 2, 2, true, ""},
      {"incompatible",
       {1, 0, 0, 0},
       4,
       Matrix<Cf>(2, 3),
       2,
       3,
       true,
       " Linear_DependentC: input dimension of vector incompatible with matrix"},
      {"dimension",
       {1, 0, 0},
       3,
       Matrix<Cf>(2, 2),
       2,
       3,
       true,
       " Linear_DependentC: Error in dimension of input matrix or vector"},
  };
  Run_Cases(cases, [](const std::vector<Cf>& a, int na, const Matrix<Cf>& b, int nb, int mb, bool& d) {
    qm::Linear_DependentC(a, na, b, nb, mb, d);
  });
}

// Jacobi diagonalisation of symmetric 3x3 matrices and the exact integer linear solvers.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "math3d/integer_linear_systems.h"
#include "math3d/primitives.h"
#include "math3d/symmetric_diagonalisation.h"

using namespace quellix;
using namespace quellix::math3d;

TEST(SymmetricDiagonalisation, KnownMatricesAndOrder) {
  Vec3f l{};
  Mat3f e{};
  // A matrix that is already diagonal with distinct entries needs no rotation, so the eigenvectors
  // are exactly the identity. Eigenvalue l[q] belongs to column q of e, and callers who need them
  // sorted must move both together.
  Diagonalize_Symmetric_Matrix3({{{3, 0, 0}, {0, 1, 0}, {0, 0, 2}}}, l, e);
  EXPECT_FALSE(Math3D_Error_State.Flag);
  EXPECT_EQ(l, (Vec3f{3, 1, 2})) << "diagonal order, not sorted";
  EXPECT_EQ(e, (Mat3f{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}));

  Diagonalize_Symmetric_Matrix3({{{1, 0, 0}, {0, 1, 0}, {0, 0, 2}}}, l, e);
  // Turning within the plane of two equal eigenvalues leaves the matrix diagonal, so the values
  // stay 1, 1, 2 although the vectors are no longer the axes.
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(l[i], (Vec3f{1, 1, 2})[i], 1e-6f);
  EXPECT_NEAR(e[0][0], 0.70710677f, 1e-7f);
  EXPECT_NEAR(e[1][1], -0.70710677f, 1e-7f) << "the 45-degree turn is applied to equal diagonal entries";

  Diagonalize_Symmetric_Matrix3({{{0, 1, 0}, {1, 0, 0}, {0, 0, 0}}}, l, e);
  // The upper block couples the first two axes: eigenvalue 1 belongs to (1, 1, 0) / sqrt(2), which
  // is why both elements checked in column 0 are positive.
  EXPECT_NEAR(l[0], 1.0f, 1e-6f);
  EXPECT_NEAR(l[1], -1.0f, 1e-6f);
  EXPECT_NEAR(l[2], 0.0f, 1e-6f);
  EXPECT_NEAR(e[0][0], 0.70710677f, 1e-6f);
  EXPECT_NEAR(e[1][0], 0.70710677f, 1e-6f);
}

TEST(SymmetricDiagonalisation, ReadsOnlyTheUpperTriangleAndReconstructs) {
  // The elements below the diagonal are deliberately wrong. If any were read, the results would
  // differ from those of the symmetric matrix, and the comparison is exact.
  const Mat3f a{{{4, 1, -2}, {99, 3, 0.5f}, {-7, 42, 1}}};
  const Mat3f sym{{{4, 1, -2}, {1, 3, 0.5f}, {-2, 0.5f, 1}}};
  Vec3f l{}, l2{};
  Mat3f e{}, e2{};
  Diagonalize_Symmetric_Matrix3(a, l, e);
  Diagonalize_Symmetric_Matrix3(sym, l2, e2);
  EXPECT_EQ(l, l2);
  EXPECT_EQ(e, e2);
  EXPECT_FALSE(Math3D_Error_State.Flag);
  // A = E diag(l) E^T.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      float s = 0;
      for (int q = 0; q < 3; ++q) s += e[i][q] * l[q] * e[j][q];
      EXPECT_NEAR(s, sym[i][j], 2e-5f) << i << "," << j;
    }
  // A change of basis preserves the trace, 4 + 3 + 1 = 8.
  EXPECT_NEAR(l[0] + l[1] + l[2], 8.0f, 1e-5f);
}

TEST(SymmetricDiagonalisation, ZeroMatrixIsAlreadyDiagonal) {
  // The ones make sure that the zero eigenvalues come from the call.
  Vec3f l{1, 1, 1};
  Mat3f e{};
  Diagonalize_Symmetric_Matrix3(Mat3f{}, l, e);
  EXPECT_FALSE(Math3D_Error_State.Flag);
  EXPECT_EQ(l, (Vec3f{0, 0, 0}));
  // Any orthonormal basis holds eigenvectors of the zero matrix.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      float s = 0;
      // This is the product of columns i and j, as the eigenvectors are stored by column.
      for (int q = 0; q < 3; ++q) s += e[q][i] * e[q][j];
      EXPECT_NEAR(s, i == j ? 1.0f : 0.0f, 1e-6f);
    }
}

namespace {

// Evaluates the parametric solution with every free parameter at `s`.
Vec3f Evaluate(const Vec3f& c, const Vec3f& k, const Vec3i& p, float s) {
  // A zero in p marks a variable fixed at c. Any other value is the number, counted from 1, of the
  // variable acting as parameter, so x[u] = c[u] + k[u] * x[p[u] - 1].
  Vec3f x{};
  for (int u = 0; u < 3; ++u) x[u] = p[u] == 0 ? c[u] : c[u] + k[u] * s;
  return x;
}

}  // namespace

TEST(IntegerLinearSystems, ExamplesFromSymmetryOperations) {
  Vec3f c{}, k{};
  Vec3i p{};
  Solve_Linear_System_3x3({{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0.5f, 0, -0.25f}, c, k, p);
  // Each solver call sets the error state anew. No reset is needed between calls, but the state
  // must be read before the next call replaces it.
  EXPECT_FALSE(Math3D_Error_State.Flag);
  EXPECT_EQ(c, (Vec3f{0.5f, 0, -0.25f}));
  EXPECT_EQ(k, (Vec3f{0, 0, 0}));
  EXPECT_EQ(p, (Vec3i{0, 0, 0}));

  Solve_Linear_System_3x3(Mat3i{}, {0, 0, 0}, c, k, p);
  EXPECT_FALSE(Math3D_Error_State.Flag);
  // With no equation left, every variable is its own parameter.
  EXPECT_EQ(p, (Vec3i{1, 2, 3}));
  Solve_Linear_System_3x3(Mat3i{}, {0, 0, 1.0e-3f}, c, k, p);
  EXPECT_EQ(Math3D_Error_State.Message, "Inconsistent system (3 x 3)");
  // On failure p is all zeros, just as for a unique solution, so the flag has to be checked before
  // c is used.
  EXPECT_EQ(p, (Vec3i{0, 0, 0}));
  EXPECT_EQ(k, (Vec3f{1, 1, 1}));

  Solve_Linear_System_3x3({{{0, 0, 0}, {0, 0, 0}, {0, 0, 2}}}, {0, 0, 1}, c, k, p);
  EXPECT_FALSE(Math3D_Error_State.Flag);
  // Only 2 x3 = 1 remains, which fixes x3 at 0.5 and leaves the other two free.
  EXPECT_EQ(p, (Vec3i{1, 2, 0}));
  EXPECT_FLOAT_EQ(c[2], 0.5f);

  // Three-fold rotation about [111] minus the identity: x1 free, x2 = -t2 + s1, x3 = t1 + s1.
  Solve_Linear_System_3x3({{{-1, 0, 1}, {1, -1, 0}, {0, 1, -1}}}, {0.25f, 0.5f, -0.75f}, c, k, p);
  EXPECT_FALSE(Math3D_Error_State.Flag);
  EXPECT_EQ(p, (Vec3i{1, 1, 1}));
  // Here t2 = 0.5 and t1 = 0.25 give the constants -0.5 and 0.25. The three rows add up to zero,
  // so the right-hand sides must as well: 0.25 + 0.5 - 0.75 = 0.
  EXPECT_FLOAT_EQ(c[1], -0.5f);
  EXPECT_FLOAT_EQ(c[2], 0.25f);
  EXPECT_FLOAT_EQ(k[1], 1.0f);
  EXPECT_FLOAT_EQ(k[2], 1.0f);

  Solve_Linear_System_1x3({1, 2, 3}, 1.0f, c, k, p);
  EXPECT_EQ(Math3D_Error_State.Message, "Inconsistent case ax+by+cz=t (1x3)")
      << "a plane that one parameter per variable cannot hold";
  Solve_Linear_System_1x3({0, 2, 4}, 2.0f, c, k, p);
  EXPECT_FALSE(Math3D_Error_State.Flag);
  // From 2 x2 + 4 x3 = 2 follows x3 = 0.5 - 0.5 x2. The first variable does not occur and is its
  // own parameter.
  EXPECT_EQ(p, (Vec3i{1, 2, 2}));
  EXPECT_FLOAT_EQ(c[2], 0.5f);
  EXPECT_FLOAT_EQ(k[2], -0.5f);
}

TEST(IntegerLinearSystems, SolutionsSatisfyEveryEquationForEveryParameter) {
  struct Case {
    std::string name;
    Mat3i a;
    Vec3f x0;  // a point of the solution set; t = a x0
  };
  // The third case has dependent rows where neither is an integer multiple of the other: (3, 6, 0)
  // is 1.5 times (2, 4, 0).
  const std::vector<Case> cases = {
      {"x1 + 2 x3, x2 + x3 (non-integer ratio)", {{{1, 0, 2}, {0, 1, 1}, {0, 0, 0}}}, {0.1f, 0.2f, 0.3f}},
      {"multiple rows", {{{1, 2, 3}, {2, 4, 6}, {0, 1, 1}}}, {0.5f, -0.25f, 0.125f}},
      {"rows in ratio 2:3", {{{2, 4, 0}, {3, 6, 0}, {0, 1, 1}}}, {0.5f, 0.25f, 0.125f}},
      {"six-fold minus I", {{{0, -1, 0}, {1, 0, 0}, {0, 0, 0}}}, {0.3f, 0.7f, 0.0f}},
      {"two-fold along [110] minus I", {{{-1, 1, 0}, {1, -1, 0}, {0, 0, -2}}}, {0.2f, 0.2f, 0.25f}},
      {"mirror x-y minus I", {{{-1, -1, 0}, {-1, -1, 0}, {0, 0, 0}}}, {0.3f, -0.3f, 0.6f}},
      {"hexagonal three-fold minus I", {{{-1, -1, 0}, {1, -2, 0}, {0, 0, 0}}}, {1.0f / 3, 2.0f / 3, 0.4f}},
      {"regular", {{{2, 1, 0}, {1, 3, 1}, {0, 1, 4}}}, {0.1f, 0.2f, 0.3f}},
  };
  for (const auto& cs : cases) {
    SCOPED_TRACE(cs.name);
    // Computing t from a known point guarantees that each system has a solution, so any reported
    // inconsistency is an error.
    Vec3f t{};
    for (int e = 0; e < 3; ++e)
      for (int u = 0; u < 3; ++u) t[e] += static_cast<float>(cs.a[e][u]) * cs.x0[u];
    Vec3f c{}, k{};
    Vec3i p{};
    Solve_Linear_System_3x3(cs.a, t, c, k, p);
    ASSERT_FALSE(Math3D_Error_State.Flag) << Math3D_Error_State.Message;
    for (int u = 0; u < 3; ++u) {
      if (p[u] == 0) continue;
      // The variable named as parameter must name itself. For p = (1, 2, 2) the third variable
      // points to the second, whose own entry is 2; without this rule the free value would be
      // undefined.
      EXPECT_EQ(p[p[u] - 1], p[u]) << "a parameter belongs to a free variable";
    }
    // Each left side is linear in s, so agreement at two different values already means agreement
    // along the whole line; the third value is an extra check.
    for (float s : {0.0f, 1.0f, -2.5f}) {
      const Vec3f x = Evaluate(c, k, p, s);
      for (int e = 0; e < 3; ++e) {
        float lhs = 0;
        for (int u = 0; u < 3; ++u) lhs += static_cast<float>(cs.a[e][u]) * x[u];
        EXPECT_NEAR(lhs, t[e], 1e-5f) << "equation " << e << " at s = " << s;
      }
    }
  }
}

TEST(IntegerLinearSystems, InconsistentSystemsAreReported) {
  struct Case {
    std::string name;
    Mat3i a;
    Vec3f t;
  };
  // Each of these passed as solved when dropped equations went untested.
  const std::vector<Case> cases = {
      {"zero row with non-zero right-hand side", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 0}}}, {0.1f, 0.2f, 0.5f}},
      {"multiple row disagreeing", {{{1, 2, 3}, {2, 4, 6}, {0, 1, 1}}}, {1.0f, 1.0f, 0.0f}},
      {"third row a combination, wrong value", {{{1, 0, -1}, {0, 1, -1}, {1, 1, -2}}}, {0.1f, 0.2f, 0.5f}},
  };
  for (const auto& cs : cases) {
    SCOPED_TRACE(cs.name);
    Vec3f c{}, k{};
    Vec3i p{};
    Solve_Linear_System_3x3(cs.a, cs.t, c, k, p);
    EXPECT_TRUE(Math3D_Error_State.Flag);
    EXPECT_EQ(Math3D_Error_State.Message, "Inconsistent system (3 x 3)");
    EXPECT_EQ(p, (Vec3i{0, 0, 0}));
  }
}

TEST(IntegerLinearSystems, SmallSolversAndTheirTolerances) {
  std::array<float, 2> c{}, k{};
  std::array<int, 2> p{};
  // An equation without coefficients holds if its right-hand side counts as zero. For one equation
  // the limit is exclusive: 0.99e-5 passes, while Math3D_Epsilon itself is refused.
  Solve_Linear_System_1x2({0, 0}, 0.99e-5f, c, k, p);
  EXPECT_FALSE(Math3D_Error_State.Flag);
  EXPECT_EQ(p, (std::array<int, 2>{1, 2}));
  Solve_Linear_System_1x2({0, 0}, Math3D_Epsilon, c, k, p);
  EXPECT_EQ(Math3D_Error_State.Message, "Inconsistent solution (1x2)");
  Solve_Linear_System_1x2({2, 4}, 1.0f, c, k, p);
  EXPECT_EQ(p, (std::array<int, 2>{1, 1}));
  // 2 x1 + 4 x2 = 1 becomes x2 = 0.25 - 0.5 x1.
  EXPECT_FLOAT_EQ(c[1], 0.25f);
  EXPECT_FLOAT_EQ(k[1], -0.5f);

  Solve_Linear_System_2x2({{{0, 0}, {0, 0}}}, {Math3D_Epsilon, Math3D_Epsilon}, c, k, p);
  EXPECT_FALSE(Math3D_Error_State.Flag) << "the 2x2 test includes the tolerance itself";
  Solve_Linear_System_2x2({{{0, 0}, {0, 0}}}, {0.1f, 0}, c, k, p);
  EXPECT_EQ(Math3D_Error_State.Message, "Inconsistent solution (2x2)");
  Solve_Linear_System_2x2({{{1, 1}, {1, -1}}}, {1.0f, 0.0f}, c, k, p);
  // A regular system leaves no parameter; x1 + x2 = 1 and x1 - x2 = 0 fix both at 0.5.
  EXPECT_EQ(p, (std::array<int, 2>{0, 0}));
  EXPECT_FLOAT_EQ(c[0], 0.5f);
  EXPECT_FLOAT_EQ(c[1], 0.5f);

  Vec3f c3{}, k3{};
  Vec3i p3{};
  Solve_Linear_System_2x3({{{0, 0, 0}, {0, 0, 0}}}, {0.5f, 0}, c3, k3, p3);
  // The messages are compared literally, including their uneven spacing, so rewording one in a
  // solver breaks these tests.
  EXPECT_EQ(Math3D_Error_State.Message, "Inconsistent solution in (2x3)");
  Solve_Linear_System_1x3({0, 0, 0}, 0.5f, c3, k3, p3);
  EXPECT_EQ(Math3D_Error_State.Message, "Inconsistent solution (1 x 3)");
  // x1 + 2 x3 = t1, x2 + x3 = t2: exact for every value of the free parameter.
  Solve_Linear_System_2x3({{{1, 0, 2}, {0, 1, 1}}}, {0.5f, 0.75f}, c3, k3, p3);
  EXPECT_FALSE(Math3D_Error_State.Flag);
  EXPECT_EQ(p3, (Vec3i{1, 1, 1}));
  // With x1 free, the first equation gives x3 = 0.25 - 0.5 x1, and the second then x2 = 0.75 - x3
  // = 0.5 + 0.5 x1.
  EXPECT_FLOAT_EQ(c3[1], 0.5f);
  EXPECT_FLOAT_EQ(k3[1], 0.5f);
  EXPECT_FLOAT_EQ(c3[2], 0.25f);
  EXPECT_FLOAT_EQ(k3[2], -0.5f);
}

// Complex LU kernels, the real Crout LU, Neville interpolation and the complex matrix power.
#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "engine_linear.h"

using namespace stavel;
using namespace stavel_test;

TEST(ComplexLU, SolvesLikeNumpyBothWays) {
  const auto rows = Read_Reference("complex_solve.txt");
  ASSERT_FALSE(rows.empty());
  const int n = 5;
  Complex a[25], b[5], x[5], xh[5];
  for (const auto& r : rows) {
    const int i = std::stoi(r[1]), j = std::stoi(r[2]);
    const Complex v(std::stod(r[3]), std::stod(r[4]));
    // The file counts rows and columns from 1 and the kernels take columns one after another:
    // A(2,3) goes to a[1 + 5 * 2] = a[11].
    if (r[0] == "A") a[(i - 1) + n * (j - 1)] = v;
    if (r[0] == "b") b[i - 1] = v;
    if (r[0] == "x") x[i - 1] = v;
    if (r[0] == "xh") xh[i - 1] = v;
  }
  Complex lu[25];
  std::copy(a, a + 25, lu);
  // Pivots are stored from piv[1], hence n + 1 places. Starting info at -1 proves that the
  // factorisation itself writes the 0.
  int piv[6] = {}, info = -1;
  Factor_Complex_LU(lu, n, n, piv, info);
  EXPECT_EQ(info, 0);
  // Job 0 solves A x = b and job 1 solves A^H x = b, both from the same factors, so the first
  // solve must leave lu and piv unchanged.
  for (int job : {0, 1}) {
    Complex s[5];
    // The solution replaces the right-hand side, so each job needs a fresh copy of b.
    std::copy(b, b + 5, s);
    Solve_Complex_LU(lu, n, n, piv, s, job);
    for (int i = 0; i < n; ++i) EXPECT_LT(std::abs(s[i] - (job == 0 ? x[i] : xh[i])), 1e-12) << job << " " << i;
  }
}

TEST(ComplexLU, ZeroPivotsAndTiesAndOneByOne) {
  // A zero column at position 2 gives info 2; a zero last pivot as well gives 3.
  Complex a[9] = {1, 0, 0, 0, 0, 0, 0, 0, 1};  // columns (1,0,0), (0,0,0), (0,0,1)
  // info is the position, counted from 1, of the last zero pivot. Elimination therefore goes on
  // past a zero pivot: the second matrix fails at 2 and 3 and reports 3.
  int piv[4], info;
  Factor_Complex_LU(a, 3, 3, piv, info);
  EXPECT_EQ(info, 2);
  Complex c[9] = {1, 0, 0, 0, 0, 0, 0, 0, 0};
  Factor_Complex_LU(c, 3, 3, piv, info);
  EXPECT_EQ(info, 3);
  // Equal sizes |re| + |im|: 3 and 2 + i; the upper one is the pivot.
  Complex t[4] = {Complex(3, 0), Complex(2, 1), Complex(1, 0), Complex(5, 0)};
  // The first column is 3 and 2 + i. By true modulus 3 would win outright over about 2.24; only in
  // the |re| + |im| measure do they tie at 3.
  Factor_Complex_LU(t, 2, 2, piv, info);
  EXPECT_EQ(piv[1], 1);
  // 1 x 1 matrix (i), b = 1: A x = b gives -i, A^H x = b gives i.
  Complex one[1] = {Complex(0, 1)};
  Factor_Complex_LU(one, 1, 1, piv, info);
  EXPECT_EQ(info, 0);
  Complex b0[1] = {1}, b1[1] = {1};
  Solve_Complex_LU(one, 1, 1, piv, b0, 0);
  Solve_Complex_LU(one, 1, 1, piv, b1, 1);
  EXPECT_NEAR(std::abs(b0[0] - Complex(0, -1)), 0, 1e-15);
  EXPECT_NEAR(std::abs(b1[0] - Complex(0, 1)), 0, 1e-15);
}

TEST(ComplexVectors, EdgeRules) {
  Complex y[2] = {1, 2};
  Add_Scaled_Complex_Vector(2, Complex{}, nullptr, 1, y, 1);  // a = 0 reads nothing
  EXPECT_EQ(y[1], Complex(2));
  // Positions count from 1, which leaves 0 free to mean an empty vector.
  EXPECT_EQ(Find_Max_Complex_Index(0, y, 1), 0);
  // All three have |re| + |im| = 2, although the modulus of 1 + i is only about 1.41.
  Complex v[3] = {Complex(1, 1), Complex(0, 2), Complex(-2, 0)};
  EXPECT_EQ(Find_Max_Complex_Index(3, v, 1), 1);  // first of equal sizes
  Complex w[3] = {1, 2, 3};
  // Negative stride walks from the far end.
  EXPECT_EQ(Dot_Conjugate_Complex(3, v, -1, w, 1),
            std::conj(v[2]) * w[0] + std::conj(v[1]) * w[1] + std::conj(v[0]) * w[2]);
  Scale_Complex_Vector(3, Complex(0, 1), w, 1);
  EXPECT_EQ(w[2], Complex(0, 3));
}

TEST(RealLU, FactorsSolvesAndRefusesLargeSystems) {
  Screen_Capture screen;
  // One row more than the solver accepts. The refusal must come before the matrix is altered,
  // which big[5] samples.
  std::vector<double> big(101 * 101, 1.0);
  std::vector<int> indx(102);
  double d;
  EXPECT_FALSE(LUDCMP(big.data(), indx.data(), 101, 101, d));
  EXPECT_TRUE(screen.Has("Matrix too large for LUDCMP"));
  EXPECT_EQ(big[5], 1.0);
  // The zero in the first pivot place forces one row exchange, and d carries the sign of the
  // exchanges: one gives -1.
  double swapped[4] = {0, 1, 1, 0};  // rows exchanged identity
  int ix[4];
  ASSERT_TRUE(LUDCMP(swapped, ix, 2, 2, d));
  EXPECT_EQ(d, -1.0);
  // A regular system, and a right-hand side with a leading zero.
  double a[9] = {4, 2, 1, -1, 5, 2, 2, 1, 6};  // columns
  double m[9];
  std::copy(a, a + 9, m);
  ASSERT_TRUE(LUDCMP(m, ix, 3, 3, d));
  // The solution is chosen first and b computed from it as A x = (-5.5, 5.5, -9), so the expected
  // answer is known without a second solver.
  double x[3] = {0.0, 1.5, -2.0};
  double b[4] = {0};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) b[i + 1] += a[i + 3 * j] * x[j];
  // b is counted from 1 and is overwritten with the solution, while the matrix is counted from 0.
  Solve_LU(m, b, ix, 3, 3);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(b[i + 1], x[i], 1e-13);
}

TEST(Polint, QuadraticIsExactAndEqualAbscissaeFail) {
  // Element 0 is filler, since POLINT counts its points from 1.
  double xa[4] = {0, 0.5, 1.25, 2.0};
  Complex ya[4];
  auto q = [](double x) { return Complex(1 + 2 * x - x * x, 0.5 * x * x); };
  for (int i = 1; i <= 3; ++i) ya[i] = q(xa[i]);
  // Three points fix a quadratic, so the result is exact everywhere: between the points, on one of
  // them (1.25) and outside their range (-0.3).
  for (double x : {0.7, 1.25, 1.9, -0.3}) {
    Complex y, dy;
    bool ok = true;
    POLINT(xa, ya, 3, x, y, dy, ok);
    EXPECT_TRUE(ok);
    EXPECT_LT(std::abs(y - q(x)), 1e-13) << x;
  }
  Screen_Capture screen;
  // Points 1 and 2 coincide at 1.0, so their difference, a divisor in Neville's scheme, is zero.
  double same[4] = {0, 1.0, 1.0, 2.0};
  Complex y, dy;
  bool ok = true;
  POLINT(same, ya, 3, 1.5, y, dy, ok);
  EXPECT_FALSE(ok);
  EXPECT_TRUE(screen.Has(" ERROR: Zero denominator in POLINT."));
}

TEST(MatrixPower, PowersByBinaryDigits) {
  Begin_Model(3, 3, 3, 90);
  Eng.n_layers = 2;
  // The power routine receives only its result argument; the matrix, the digits and their count
  // come from Eng, so writing through T sets its input.
  Complex_Matrix& T = Eng.stack_mat;
  T(1, 1) = Complex(0.5, 0.1);
  T(1, 2) = Complex(0.2, -0.3);
  T(2, 1) = Complex(-0.1, 0.4);
  T(2, 2) = Complex(0.3, 0.0);
  // E = 6: digits 0 1 1.
  Eng.pow_bits = {};
  // Digits are stored lowest first from index 1: places 2 and 3 stand for 2 + 4 = 6.
  Eng.pow_bits[2] = Eng.pow_bits[3] = 1;
  Eng.n_pow_digits = 3;
  Complex_Matrix acc;
  Power_Complex_Matrix(acc);
  Complex_Matrix direct;
  direct(1, 1) = direct(2, 2) = 1;
  // This runs after the power call and reads stack_mat again, so the two results agree only if
  // that call leaves the matrix as it found it.
  for (int p = 0; p < 6; ++p) Multiply_Complex_Matrix(direct, Eng.stack_mat, 2);
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 2; ++j) EXPECT_LT(std::abs(acc(i, j) - direct(i, j)), 1e-14);
  // One digit: the matrix itself.
  Eng.pow_bits = {};
  Eng.pow_bits[1] = 1;
  Eng.n_pow_digits = 1;
  // acc still holds the sixth power, so the routine must overwrite it and not accumulate into it.
  Power_Complex_Matrix(acc);
  EXPECT_EQ(acc(1, 2), T(1, 2));
}

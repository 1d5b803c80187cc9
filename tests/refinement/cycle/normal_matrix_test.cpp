// Inversion of the normal matrix against numpy's solutions, inverses and condition numbers: the
// normal equations a tarncon cycle listed (ten parameters of the silicon example with U, V, W and
// the cell, ill-conditioned), a Hilbert matrix, rows scaled over eight decades and a synthetic
// 40-parameter profile fit; and the bits of the textbook elimination, one column at a time, on
// one thread and, for the sizes whose passes go to the sweep's threads, on several.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "cycle/normal_matrix.h"
#include "cycle/sweep_threads.h"

namespace tarnvale {
namespace {

struct Reference_Case {
  std::string name;
  int n = 0;
  std::vector<double> a, b, x, inv;
  double cond = 0.0;
};

std::vector<double> read_row(std::istream& in) {
  std::string line;
  std::getline(in, line);
  std::istringstream row(line);
  std::vector<double> v;
  double d;
  while (row >> d) v.push_back(d);
  return v;
}

std::vector<Reference_Case> read_cases() {
  std::ifstream in(std::string(TARNVALE_TEST_DATA) + "/refinement_cycle/normal_matrices.txt");
  std::vector<Reference_Case> cases;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("case ", 0) != 0) continue;
    Reference_Case c;
    std::istringstream head(line.substr(5));
    head >> c.name >> c.n;
    for (int i = 0; i < c.n; ++i) {
      auto r = read_row(in);
      c.a.insert(c.a.end(), r.begin(), r.end());
    }
    c.b = read_row(in);
    c.x = read_row(in);
    for (int i = 0; i < c.n; ++i) {
      auto r = read_row(in);
      c.inv.insert(c.inv.end(), r.begin(), r.end());
    }
    c.cond = read_row(in).at(0);
    cases.push_back(c);
  }
  return cases;
}

// A matrix of leading dimension lda (larger than n, as RJAC of MaxPARAM rows is).
void fill(quellix::Table2<float>& a, quellix::Slot_Vector<float>& b, int n, int lda, const std::vector<double>& av,
          const std::vector<double>& bv) {
  a.Resize(lda, lda, -7.0f);
  b.Resize(lda, -7.0f);
  for (int i = 1; i <= n; ++i) {
    b[i] = static_cast<float>(bv[i - 1]);
    for (int j = 1; j <= n; ++j) a(i, j) = static_cast<float>(av[(i - 1) * n + j - 1]);
  }
}

double max_abs(const std::vector<double>& v) {
  double m = 0.0;
  for (double d : v) m = std::fmax(m, std::fabs(d));
  return m;
}

TEST(NormalMatrix, AgreesWithNumpy) {
  const auto cases = read_cases();
  ASSERT_GE(cases.size(), 5u);
  EXPECT_EQ(cases.front().name, "dumped_cycle");
  EXPECT_GT(cases.front().cond, 1.0e8) << "the listed cycle is the ill-conditioned case";
  for (const Reference_Case& c : cases) {
    quellix::Table2<float> a;
    quellix::Slot_Vector<float> b;
    fill(a, b, c.n, c.n + 3, c.a, c.b);
    float cond = 0.0f;
    Invert_Normal_Matrix(a, b, c.n, cond);
    const double xs = max_abs(c.x), is = max_abs(c.inv);
    for (int i = 1; i <= c.n; ++i) {
      EXPECT_NEAR(b[i], c.x[i - 1], 2e-6 * xs) << c.name << " x" << i;
      for (int j = 1; j <= c.n; ++j)
        EXPECT_NEAR(a(i, j), c.inv[(i - 1) * c.n + j - 1], 2e-6 * is) << c.name << " inv(" << i << "," << j << ")";
    }
    EXPECT_NEAR(cond, c.cond, 1e-5 * c.cond) << c.name;
    // Entries outside the n x n block are not touched.
    EXPECT_EQ(a(c.n + 1, 1), -7.0f);
    EXPECT_EQ(b[c.n + 1], -7.0f);
  }
}

TEST(NormalMatrix, SingleParameterAndDiagonal) {
  quellix::Table2<float> a;
  quellix::Slot_Vector<float> b;
  fill(a, b, 1, 4, {4.0}, {2.0});
  float cond = 0.0f;
  Invert_Normal_Matrix(a, b, 1, cond);
  EXPECT_FLOAT_EQ(a(1, 1), 0.25f);
  EXPECT_FLOAT_EQ(b[1], 0.5f);
  EXPECT_FLOAT_EQ(cond, 1.0f);

  // Diagonal: reciprocals, b_i / a_ii, cond = max a_ii / min a_ii.
  fill(a, b, 3, 3, {2.0, 0, 0, 0, 1e-6, 0, 0, 0, 50.0}, {1.0, 3.0, -5.0});
  Invert_Normal_Matrix(a, b, 3, cond);
  EXPECT_FLOAT_EQ(a(1, 1), 0.5f);
  EXPECT_FLOAT_EQ(a(2, 2), 1e6f);
  EXPECT_FLOAT_EQ(a(3, 3), 0.02f);
  EXPECT_EQ(a(1, 2), 0.0f);
  EXPECT_FLOAT_EQ(b[2], 3e6f);
  EXPECT_FLOAT_EQ(b[3], -0.1f);
  EXPECT_NEAR(cond, 50.0 / 1e-6, 1.0);
}

TEST(NormalMatrix, TwoEqualColumnsAreNamedAndLeaveTheEquationsAsTheyWere) {
  // Parameters 1 and 3 have the same column: the pivot of column 3 vanishes.
  quellix::Table2<float> a;
  quellix::Slot_Vector<float> b;
  fill(a, b, 3, 3, {2.0, 1.0, 2.0, 1.0, 3.0, 1.0, 2.0, 1.0, 2.0}, {1.0, 2.0, 1.0});
  const std::vector<float> before_a = a.values, before_b = b.values;
  float cond = -1.0f;
  EXPECT_EQ(Invert_Normal_Matrix(a, b, 3, cond), 3);
  EXPECT_EQ(a.values, before_a);
  EXPECT_EQ(b.values, before_b);
  const Column_Correlation with = Most_Correlated_Column(a, 3, 3);
  EXPECT_EQ(with.q, 1);
  EXPECT_FLOAT_EQ(with.correlation, 1.0f);
  // A regular matrix solves with 0.
  fill(a, b, 2, 2, {2.0, 0.0, 0.0, 4.0}, {2.0, 2.0});
  EXPECT_EQ(Invert_Normal_Matrix(a, b, 2, cond), 0);
  EXPECT_FLOAT_EQ(b[2], 0.5f);
}

// The textbook elimination, one column at a time over every row, on the same equilibrated rows:
// the inversion must give its very bits (it takes two columns in one pass over the rows).
int Reference_Inversion(quellix::Table2<float>& a, quellix::Slot_Vector<float>& b, int n) {
  std::vector<std::vector<double>> w(n, std::vector<double>(n));
  std::vector<double> rhs(n), s(n);
  std::vector<int> perm(n);
  for (int i = 0; i < n; ++i) {
    double largest = 0.0;
    for (int j = 0; j < n; ++j) largest = std::fmax(largest, std::fabs(w[i][j] = a(i + 1, j + 1)));
    s[i] = largest > 0.0 ? largest : 1.0;
    for (int j = 0; j < n; ++j) w[i][j] *= 1.0 / s[i];
    rhs[i] = static_cast<double>(b[i + 1]) * (1.0 / s[i]);
    perm[i] = i;
  }
  for (int c = 0; c < n; ++c) {
    int best = c;
    for (int m = c + 1; m < n; ++m)
      if (std::fabs(w[perm[m]][c]) > std::fabs(w[perm[best]][c])) best = m;
    std::swap(perm[c], perm[best]);
    std::vector<double>& p = w[perm[c]];
    if (std::fabs(p[c]) < 1.0e-40) return c + 1;
    const double inv = 1.0 / p[c];
    for (double& v : p) v *= inv;
    p[c] = inv;
    rhs[perm[c]] *= inv;
    for (int m = 0; m < n; ++m) {
      std::vector<double>& o = w[perm[m]];
      const double q = o[c];
      if (m == c || q == 0.0) continue;
      for (int j = 0; j < n; ++j) o[j] -= p[j] * q;
      o[c] = -p[c] * q;
      rhs[perm[m]] -= rhs[perm[c]] * q;
    }
  }
  for (int i = 0; i < n; ++i) {
    b[i + 1] = static_cast<float>(rhs[perm[i]]);
    for (int k = 0; k < n; ++k) a(i + 1, perm[k] + 1) = static_cast<float>(w[perm[i]][k] / s[perm[k]]);
  }
  return 0;
}

TEST(NormalMatrix, TwoColumnsAPassGiveTheBitsOfOneColumnAtATime) {
  struct Case {
    const char* name;
    int n;
    int zeros;     // every zeros-th element 0 (none: 0), so that rows skip one step or both
    int singular;  // this column (1-based) all zero, 0: none
  };
  const Case cases[] = {
      {"two parameters", 2, 0, 0},
      {"three, the last step alone", 3, 0, 0},
      {"even, dense", 40, 0, 0},
      {"odd, dense", 41, 0, 0},
      {"zeros in the columns", 37, 3, 0},
      {"many zeros", 24, 2, 0},
      {"singular at a first step", 9, 0, 5},
      {"singular at a second step", 9, 0, 6},
      // Passes on the sweep's threads.
      {"283 parameters, dense", 283, 0, 0},
      {"300 parameters, dense", 300, 0, 0},
      {"zeros in the columns, threads", 131, 3, 0},
      {"many zeros, threads", 120, 2, 0},
      {"singular at a first step, threads", 150, 0, 97},
      {"singular at a second step, threads", 150, 0, 140},
  };
  std::mt19937 gen(11);
  std::uniform_real_distribution<float> value(-1.0f, 1.0f);
  for (const Case& c : cases) {
    std::vector<double> av(c.n * c.n), bv(c.n);
    for (int i = 0; i < c.n; ++i) {
      bv[i] = value(gen);
      for (int j = 0; j < c.n; ++j) {
        const int e = i * c.n + j;
        av[e] = (c.zeros > 0 && e % c.zeros == 1 && i != j) ? 0.0 : value(gen) + (i == j ? 2.0 : 0.0);
      }
    }
    if (c.singular > 0)
      for (int i = 0; i < c.n; ++i) av[i * c.n + c.singular - 1] = 0.0;
    quellix::Table2<float> ref_a;
    quellix::Slot_Vector<float> ref_b;
    fill(ref_a, ref_b, c.n, c.n + 2, av, bv);
    const int ref_status = Reference_Inversion(ref_a, ref_b, c.n);
    for (const int threads : {1, 3, 8}) {
      Set_Sweep_Threads(threads);
      quellix::Table2<float> a;
      quellix::Slot_Vector<float> b;
      fill(a, b, c.n, c.n + 2, av, bv);
      float cond = 0.0f;
      EXPECT_EQ(Invert_Normal_Matrix(a, b, c.n, cond), ref_status) << c.name << ", " << threads << " threads";
      if (ref_status != 0) {
        // A singular matrix leaves the equations as they were.
        quellix::Table2<float> before;
        quellix::Slot_Vector<float> before_b;
        fill(before, before_b, c.n, c.n + 2, av, bv);
        EXPECT_EQ(a.values, before.values) << c.name << ", " << threads << " threads";
        EXPECT_EQ(b.values, before_b.values) << c.name << ", " << threads << " threads";
        continue;
      }
      EXPECT_EQ(std::memcmp(a.data(), ref_a.data(), a.values.size() * sizeof(float)), 0)
          << c.name << ", " << threads << " threads";
      EXPECT_EQ(std::memcmp(b.data(), ref_b.data(), b.values.size() * sizeof(float)), 0)
          << c.name << ", " << threads << " threads";
    }
  }
  Set_Sweep_Threads(0);
}

}  // namespace
}  // namespace tarnvale

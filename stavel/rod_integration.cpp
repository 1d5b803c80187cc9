// Gauss-Legendre integration along a rod and the form-factor interpolation in l.
#include "rod_integration.h"

#include <algorithm>
#include <cmath>

#include "engine_linear.h"
#include "engine_routines.h"
#include "layer_intensity.h"

namespace stavel {

namespace {
// Positive abscissae and weights of the 16-point Gauss-Legendre rule on [-1, 1].
constexpr double X16[8] = {0.0950125098376374, 0.2816035507792589, 0.4580167776572274, 0.6178762444026438,
                           0.7554044083550030, 0.8656312023878318, 0.9445750230732326, 0.9894009349916499};
// W16[i] belongs to the node pair at +X16[i] and -X16[i]. The eight weights add up to 1, so a
// constant intensity of 2 on [0, 1] gives sum = 4 and, with c1 = 0.5, the integral 2.
constexpr double W16[8] = {0.1894506104550685, 0.1826034150449236, 0.1691565193950025, 0.1495959888165767,
                           0.1246289712555339, 0.0951585116824928, 0.0622535239386479, 0.0271524594117541};

// Work space shared by all GLQ16 calls and overwritten by each, so two calls must not overlap in
// time. Rows count from 1 as the nodes do; row 0 is unused.
double glq_abscissa[17];
Complex glq_f[17][Max_Layers];
Complex sample_f[4][Max_Layers];

void Interval_Line(int h, int k, double l0, double l1) {
  Screen_Format("(1X,'h = ',I4,', k = ',I4,', l0 = ',G12.5,', l1 = ',G12.5)", h, k, l0, l1);
}
}  // namespace

// Computes the form factors at the samples first, then fills each target either by copying the
// sample that sits on it or by interpolating layer by layer through all samples.
void APPR_F(Complex F[16][Max_Layers], int h, int k, const double* l_samples, const double* l_targets, int n_samples,
            const int* sample_at, bool& ok) {
  static Complex table[11][Max_Layers];
  const int n = Eng.n_layers;
  // The tables hold ten samples: of 14 the first ten are used. A count of 0 is raised to 1, so
  // l_samples needs at least one entry.
  const int N = std::clamp(n_samples, 1, 10);
  for (int m = 1; m <= N; ++m) {
    const double lm = l_samples[m - 1];
    Calc_Layer_Form_Factors(table[m], Q2_At(h, k, lm), lm);
  }
  double xa[11];
  Complex ya[11];
  for (int m = 1; m <= N; ++m) xa[m] = l_samples[m - 1];
  for (int L = 1; L <= 16; ++L) {
    // The search runs through all samples without a break, so if two name the same target the
    // later one is taken.
    int sample = 0;
    for (int m = 1; m <= N; ++m)
      if (sample_at[m - 1] == L) sample = m;
    if (sample != 0) {
      for (int j = 0; j < n; ++j) F[L - 1][j] = table[sample][j];
      continue;
    }
    for (int j = 0; j < n; ++j) {
      for (int m = 1; m <= N; ++m) ya[m] = table[m][j];
      Complex y, dy;
      POLINT(xa, ya, N, l_targets[L - 1], y, dy, ok);
      F[L - 1][j] = y;
      if (!ok) {
        Screen_Line(" POLINT returned an error to APPR_F.");
        return;
      }
    }
  }
}

// The intensity is evaluated at all 16 nodes, but the layer form factors are computed at just
// nodes 1, 8 and 16 and interpolated for the others, which saves 13 of 16 form-factor
// calculations. This relies on the form factors varying smoothly over the interval.
double GLQ16(int h, int k, double l0, double l1, bool& ok) {
  if (l0 > l1) {
    Screen_Line(" GLQ16: Illegal integration interval!");
    Interval_Line(h, k, l0, l1);
    ok = false;
    return 0.0;
  }
  if (l0 == l1) {
    ok = true;
    return 0.0;
  }
  const int n = Eng.n_layers;
  const double c1 = 0.5 * (l1 - l0);
  const double c2 = c1 + l0;
  // Fills the nodes in ascending order from the middle outwards. For [0, 1] nodes 8 and 9 are
  // 0.4525 and 0.5475, and nodes 1 and 16 are 0.0053 and 0.9947.
  for (int i = 0; i < 8; ++i) {
    glq_abscissa[8 - i] = c2 - c1 * X16[i];
    glq_abscissa[9 + i] = c2 + c1 * X16[i];
  }
  const double la = glq_abscissa[1], lb = glq_abscissa[8], lc = glq_abscissa[16];
  // Interpolation divides by the differences of the sample positions, so on an interval this short
  // the values of one node serve for all 16.
  if (std::abs(la - lb) < 1.0e-14 || std::abs(lb - lc) < 1.0e-14 || std::abs(la - lc) < 1.0e-14) {
    Calc_Layer_Form_Factors(glq_f[1], Q2_At(h, k, la), la);
    for (int p = 2; p <= 16; ++p)
      for (int j = 0; j < n; ++j) glq_f[p][j] = glq_f[1][j];
  } else {
    // POLINT is given its points from index 1, so slot 0 here and in ya is padding.
    const double ls[4] = {0.0, la, lb, lc};
    Calc_Layer_Form_Factors(sample_f[1], Q2_At(h, k, la), la);
    Calc_Layer_Form_Factors(sample_f[2], Q2_At(h, k, lb), lb);
    Calc_Layer_Form_Factors(sample_f[3], Q2_At(h, k, lc), lc);
    for (int j = 0; j < n; ++j) {
      glq_f[1][j] = sample_f[1][j];
      glq_f[8][j] = sample_f[2][j];
      glq_f[16][j] = sample_f[3][j];
    }
    for (int p = 2; p <= 15; ++p) {
      if (p == 8) continue;
      const double x = glq_abscissa[p];
      for (int j = 0; j < n; ++j) {
        // Quadratic through the three samples (Neville's scheme written out for three points).
        Complex ya[4] = {Complex{}, sample_f[1][j], sample_f[2][j], sample_f[3][j]};
        Complex y, dy;
        bool fine = true;
        POLINT(ls, ya, 3, x, y, dy, fine);
        if (!fine) {
          Screen_Line(" POLINT returned an error to APPR_F.");
          Screen_Line(" GLQ16: ERROR returned from APPR_F");
          Interval_Line(h, k, l0, l1);
          ok = false;
          return 0.0;
        }
        glq_f[p][j] = y;
      }
    }
  }
  const bool rec = Eng.recursive;
  double sum = 0.0;
  bool all = true;
  for (int i = 0; i < 8; ++i) {
    const int lo = 8 - i, hi = 9 + i;
    bool ok_lo = true, ok_hi = true;
    const double a =
        rec ? INTENS(glq_f[lo], h, k, glq_abscissa[lo], ok_lo) : INTEN2(glq_f[lo], h, k, glq_abscissa[lo], ok_lo);
    const double b =
        rec ? INTENS(glq_f[hi], h, k, glq_abscissa[hi], ok_hi) : INTEN2(glq_f[hi], h, k, glq_abscissa[hi], ok_hi);
    // A failing node does not end the loop; the sum is still returned, and the caller must discard
    // it when ok is false.
    all = all && ok_lo && ok_hi;
    sum += W16[i] * (a + b);
  }
  ok = all;
  return c1 * sum;
}

// Bisects without recursion, left half first, while the right halves wait on the stack. A piece is
// accepted when the sum of its two halves agrees with its own one-step value.
double AGLQ16(int h, int k, double l0, double l1, bool& ok) {
  constexpr int Max_Pending = 66;
  struct Pending {
    double right, mid, value;
  };
  static Pending stack[Max_Pending];
  double fail_a = l0, fail_b = l1;
  const double whole = GLQ16(h, k, l0, l1, ok);
  if (ok) {
    double a = l0, b = l1, v = whole;
    double total = 0.0;
    int depth = 0;
    while (true) {
      const double m = 0.5 * (a + b);
      const double left = GLQ16(h, k, a, m, ok);
      if (!ok) {
        fail_a = a;
        fail_b = m;
        break;
      }
      const double right = GLQ16(h, k, m, b, ok);
      if (!ok) {
        fail_a = a;
        fail_b = m;
        break;
      }
      const double s = left + right;
      // The tolerance holds for each piece, not for the whole integral. Below a piece value of 1
      // the absolute bound rules: s = 0.5 allows 0.0005, s = 100 allows 0.05.
      if (std::abs(s - v) > std::max(0.0005, 0.0005 * std::abs(s))) {
        if (depth == Max_Pending) {
          // The integral is not lost: the accepted pieces plus the best estimates pending.
          Screen_Line(" Stack overflow in AGLQ16.");
          // total covers l0 to a, s covers a to b and the stack covers b to l1, so their sum
          // counts every part of the rod once.
          double rest = s;
          for (int p = 0; p < depth; ++p) rest += stack[p].value;
          ok = true;
          return total + rest;
        }
        // The values of both halves are kept as the one-step values of the new pieces, so each
        // further step costs two GLQ16 calls, not three.
        stack[depth++] = {b, m, right};
        b = m;
        v = left;
        continue;
      }
      total += s;
      if (depth == 0) return total;
      // The slot just popped stays intact until the next push, so reading it through the reference
      // after lowering depth is valid.
      const Pending& top = stack[--depth];
      a = top.mid;
      b = top.right;
      v = top.value;
    }
  }
  Screen_Line(" GLQ16 returned an error to AGLQ16.");
  Screen_Format("(3X,'at: h = ',I3,' k = ',I3,' l1 = ',G12.5,' l2 = ',G12.5)", h, k, fail_a, fail_b);
  ok = false;
  return 0.0;
}

}  // namespace stavel

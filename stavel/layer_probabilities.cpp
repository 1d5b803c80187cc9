// Existence probabilities, layer sequences, pair factors and layer-count digits.
#include "layer_probabilities.h"

#include <array>
#include <chrono>
#include <cmath>
#include <random>

#include "engine_linear.h"
#include "system/one_based.h"

namespace stavel {

namespace {
const char* const Singular_G = " => ERROR: Stacking probabilities give a singular matrix in GET_G";

// Holding the source in a function-local static means it exists at its first use, whichever code
// asks first. It stays empty until a source is installed.
std::function<std::uint64_t()>& Seed_Source() {
  static std::function<std::uint64_t()> source;
  return source;
}

// One generator serves GETLAY and Randomize_Stacking_Probabilities. Until GETLAY seeds it, it runs
// from the fixed seed 1, so draws made before that repeat from run to run.
std::mt19937_64& Sequence_Generator() {
  static std::mt19937_64 generator(1);
  return generator;
}

void Seed_Sequence_Generator() {
  std::uint64_t seed =
      Seed_Source() ? Seed_Source()()
                    : static_cast<std::uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
  Sequence_Generator().seed(seed);
}

// First type j with x <= p(1) + ... + p(j); 0 when x exceeds the whole sum.
int Choose_Layer(const double* p, int stride) {
  // With probabilities 0.5, 0.3 and 0.2 a deviate of 0.6 passes 0.5 but not 0.8, so type 2 is
  // chosen. Slot 0 of the list is not read.
  double x = Draw_Sequence_Deviate();
  double sum = 0.0;
  for (int j = 1; j <= Eng.n_layers; ++j) {
    sum += p[j * stride];
    if (x <= sum) return j;
  }
  return 0;
}

// Column i of the stacking probabilities (successors of type i) as a strided list from 0.
int Choose_After(int i) {
  double column[Max_Layers + 1];
  for (int j = 1; j <= Eng.n_layers; ++j) column[j] = Eng.alpha_ij[j][i];
  return Choose_Layer(column, 1);
}
}  // namespace

void Set_Sequence_Seed_Source(std::function<std::uint64_t()> source) { Seed_Source() = std::move(source); }

double Draw_Sequence_Deviate() {
  // Zero is redrawn because x <= sum would then hold at once and pick type 1 even if its
  // probability were 0.
  double x;
  do {
    x = std::generate_canonical<double, 53>(Sequence_Generator());
  } while (x <= 0.0);
  if (x >= 1.0) x = 1.0 - 1.0e-7;
  return x;
}

bool GET_G() {
  const int n = Eng.n_layers;
  if (n < 1) return true;
  if (n > Max_Layers) {
    Screen_Line(" Matrix too large for LUDCMP");
    Screen_Line(Singular_G);
    return false;
  }
  int repeating = 0;
  // A type that follows itself with certainty is never left, so it ends up holding the whole
  // stacking. Several such types share it equally: two get 0.5 each and all others 0. The system
  // below would be singular for two or more.
  for (int i = 1; i <= n; ++i)
    if (Eng.alpha_ij[i][i] == 1.0) ++repeating;
  if (repeating > 0) {
    for (int i = 1; i <= n; ++i) Eng.layer_prob[i] = Eng.alpha_ij[i][i] == 1.0 ? 1.0 / repeating : 0.0;
    return true;
  }
  // The system by columns with the engine's leading dimension, as LUDCMP takes it.
  quellix::Table2<double> a(Max_Layers, Max_Layers);
  quellix::Slots<double, Max_Layers> b{};
  quellix::Slots<int, Max_Layers> indx{};
  for (int i = 1; i <= n - 1; ++i) {
    double s = 0.0;
    for (int j = 1; j <= n; ++j) s += Eng.alpha_ij[j][i];
    if (s == 0.0) {  // a layer type without successors: no stationary stacking
      Screen_Line(Singular_G);
      return false;
    }
    for (int j = 1; j <= n; ++j) a(i, j) = Eng.alpha_ij[i][j] / s;
    a(i, i) -= 1.0;
    b[i] = 0.0;
  }
  // The balance equations depend on each other, so the last is replaced by the condition that the
  // probabilities sum to one. If 1 goes to 2 with 0.3 and 2 to 1 with 0.6, then -0.3 g1 + 0.6 g2 =
  // 0 and g1 + g2 = 1 give 2/3 and 1/3.
  for (int j = 1; j <= n; ++j) a(n, j) = 1.0;
  b[n] = 1.0;
  // Row scales of the system, to judge its pivots against.
  quellix::Slots<double, Max_Layers> row_size{};
  // Taken before LUDCMP, which overwrites the matrix with its factors.
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) row_size[i] = std::max(row_size[i], std::abs(a(i, j)));
  double d = 1.0;
  LUDCMP(a.data(), indx.data(), n, Max_Layers, d);
  // A reducible stacking leaves the system singular: a pivot that is zero to rounding.
  double largest = 0.0;
  for (int i = 1; i <= n; ++i) largest = std::max(largest, row_size[i]);
  for (int j = 1; j <= n; ++j) {
    if (std::abs(a(j, j)) <= 1.0e-12 * largest) {
      Screen_Line(Singular_G);
      return false;
    }
  }
  Solve_LU(a.data(), b.data(), indx.data(), n, Max_Layers);
  for (int i = 1; i <= n; ++i) Eng.layer_prob[i] = b[i];
  return true;
}

bool GETLAY() {
  const double count = Eng.l_cnt;
  // The negated test turns away a NaN count too, and it comes before the sequence is touched.
  if (!(count <= Max_Sequence)) {
    Screen_Format("(1x,a,i6,a)", " ERROR: GETLAY cannot generate more than ", Max_Sequence, " layers.");
    return false;
  }
  const int N = static_cast<int>(Nint(count));
  Seed_Sequence_Generator();
  Screen_Format("(1x,a,g0,a)", " => Generating a random sequence of ", Eng.l_cnt, " layers.");
  auto& S = Eng.stack_sequence;
  auto fail_at = [](int p) {
    Screen_Format("(a,a,i4,a)", " ERROR: ", "GETLAY could not generate layer ", p, ".$");
    return false;
  };
  int start;
  // A 0 marks an empty position. An empty first position means a wholly drawn start; otherwise the
  // given layers are kept and drawing continues after them.
  if (S[1] == 0) {
    int first = Choose_Layer(Eng.layer_prob.data(), 1);
    if (first == 0) {
      Screen_Line(" ERROR: GETLAY could not generate the first layer.");
      return false;
    }
    S[1] = first;
    start = 2;
  } else {
    int p = 1;
    while (p < Max_Sequence && S[p + 1] != 0) ++p;
    if (p >= Max_Sequence) return true;  // the sequence is full: nothing to draw
    int next = Choose_After(S[p]);
    if (next == 0) return fail_at(p + 1);
    S[p + 1] = next;
    start = p + 2;
  }
  // Both branches above leave position start - 1 filled, so a draw in this loop has a predecessor
  // to follow.
  int p = start;
  while (p <= N) {
    if (S[p] == 0) {
      int v = Choose_After(S[p - 1]);
      if (v == 0) return fail_at(p);
      S[p] = v;
      ++p;
    } else if (Eng.alpha_ij[S[p]][S[p - 1]] != 0.0) {
      ++p;
    } else {
      int last = p;
      while (last < Max_Sequence && S[last + 1] != 0) ++last;
      for (int q = p; q <= last; ++q) S[q - 1] = S[q];
      S[last] = 0;
      p = last;
    }
  }
  return true;
}

// The factor enters every element built by Set_HK_Stacking_Factors, so it has to be set before the
// first rod is prepared.
void Set_Layer_Pair_Factors() {
  for (int i = 1; i <= Eng.n_layers; ++i)
    for (int j = 1; j <= Eng.n_layers; ++j) Eng.pair_factor[j][i] = 0.999;
}

bool BINPOW(float x) {
  // Checked before the cast, because converting a NaN or a value beyond the int range is
  // undefined.
  if (!(std::abs(x) < 1.0e9f)) {
    Screen_Format("(a,i8)", "  ERROR in BINPOW: Invalid exponent ", 99999999);
    Screen_Format("(a,i8)", "  Maximum No. of layers allowed = ", 1022);
    Screen_Format("(a,i8)", "  Maximum supported by Plicax is", 2047);
    Eng.n_pow_digits = 0;
    return false;
  }
  const int whole = static_cast<int>(x);
  int m = whole;
  int first = 0;
  for (int p = 10; p >= 1; --p) {
    const int d = 1 << (p - 1);
    const int q = m / d;
    // Digits are taken from 512 downwards, with digit p worth 2^(p-1). For 13 the bits 4, 3 and 1
    // are set and n_pow_digits becomes 4. From 1024 on the first quotient exceeds 1, and a
    // negative whole number also gives a nonzero quotient other than 1; both are refused.
    if (q == 1) {
      Eng.pow_bits[p] = 1;
      if (first == 0) first = p;
      m -= d;
    } else if (q != 0) {
      Screen_Format("(a,i8)", "  ERROR in BINPOW: Invalid exponent ", whole);
      Screen_Format("(a,i8)", "  Maximum No. of layers allowed = ", 1022);
      Screen_Format("(a,i8)", "  Maximum supported by Plicax is", 2047);
      Eng.n_pow_digits = first;
      return false;
    } else {
      Eng.pow_bits[p] = 0;
    }
  }
  Eng.n_pow_digits = first;
  return true;
}

bool Randomize_Stacking_Probabilities() {
  const int n = Eng.n_layers;
  for (int i = 1; i <= n; ++i) {
    double t = 0.0, s = 0.0;
    for (int j = 1; j <= n - 1; ++j) {
      double u = Draw_Sequence_Deviate();
      t += u;
      double v;
      // Once the draws together pass 1, the entry takes what is left and later ones get 0. With
      // three types, draws of 0.7 and 0.6 give 0.7, 0.3 and then 0 for the last.
      if (t > 1.0) {
        v = 1.0 - s;
      } else if (std::abs(t - 1.0) <= 1.0e-6) {
        v = 0.0;
      } else {
        v = u;
      }
      Eng.alpha_ij[j][i] = v;
      s += v;
    }
    // The last type takes the remainder, which closes the column to one; with a single type this
    // is 1.
    Eng.alpha_ij[n][i] = 1.0 - s;
  }
  return true;
}

}  // namespace stavel

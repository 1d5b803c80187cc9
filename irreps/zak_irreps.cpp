// Irreducible representations of the little group of k by the method of Zak: along a chain of
// normal subgroups of prime index each irrep of the smaller group is either extended (when it
// is equivalent to its conjugate) or induced from its set of conjugates.
#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

#include "little_group.h"
#include "wendral.h"

namespace wendral {

using quellix::Matrix;
using quellix::Vec3f;
using Cx = std::complex<double>;

namespace {

constexpr double Unit = std::numbers::pi / 12.0;  // one 24th of a turn in radians

Cx From_Polar(float modulus, float phase) {
  return std::polar(static_cast<double>(modulus), static_cast<double>(phase) * Unit);
}

Seitz Multiply(const Seitz& a, const Seitz& b) {
  Seitz c{};
  for (int r = 0; r < 4; ++r)
    for (int col = 0; col < 4; ++col) {
      int sum = 0;
      for (int l = 0; l < 4; ++l) sum += a[r][l] * b[l][col];
      c[r][col] = sum;
    }
  return c;
}

bool Same_Rotation(const Seitz& a, const Seitz& b) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      if (a[r][c] != b[r][c]) return false;
  return true;
}

// The element of slots 1..nh of the list with the rotation of s; 0 when none.
int Find_Rotation(const Seitz_Table& list, int nh, const Seitz& s) {
  for (int h = 1; h <= nh; ++h)
    if (Same_Rotation(list[h], s)) return h;
  return 0;
}

float K_Phase_Of(const Vec3f& k, const Seitz& a, const Seitz& b) {
  Seitz_Table pair(2);
  pair[1] = a;
  pair[2] = b;
  return K_Phase(k, pair, 1, pair, 2);
}

// Phases in 24ths equal within 0.0001, a turn apart counting as equal.
bool Same_Phase(double a, double b) {
  double d = std::fmod(std::fabs(a - b), 24.0);
  return std::min(d, 24.0 - d) < 0.0001;
}

// The two stage buffers and the conjugation table of one step.
struct Zak_Work {
  Stage_Irreps buffer[2];
  // conj(h, j), psi(h, j), h from 1 and j from 0: the element of H with the rotation of
  // g^-j h g^j, and the phase.
  quellix::Table2<int, 1, 0> conj;
  quellix::Table2<float, 1, 0> psi;
};

Zak_Work& Work() {
  static Zak_Work work;
  return work;
}

Cx Element(const Stage_Irreps& b, int r, int c, int irrep, int element) {
  return From_Polar(b.Mod[Stage_Irreps::At(r, c, irrep, element)], b.Ph[Stage_Irreps::At(r, c, irrep, element)]);
}

void Store(Stage_Irreps& b, int r, int c, int irrep, int element, Cx z) {
  Complex_To_Polar(z, b.Mod[Stage_Irreps::At(r, c, irrep, element)], b.Ph[Stage_Irreps::At(r, c, irrep, element)]);
}

void Store_Char(Stage_Irreps& b, int irrep, int element, Cx z) {
  Complex_To_Polar(z, b.Char_Mod[Stage_Irreps::At(irrep, element)], b.Char_Ph[Stage_Irreps::At(irrep, element)]);
}

// The intertwiner U of a self-conjugate irrep: Γσ(h)·U = U·Γσ(g⁻¹hg) for the generators of H;
// its first non-zero element of U^p at (r0, c0) with phase p_u.
void Extension_Intertwiner(int q, int d, int sigma, const std::array<int, 8>& gen, const Zak_Work& w,
                           const Stage_Irreps& b, Matrix<Cx>& u, int& r0, int& c0, float& p_u, int p) {
  const int variables = d * d;
  Matrix<Cx> a(std::max(q, 1) * variables, variables);
  auto clean = [](Cx z) {
    return std::abs(z.real()) < 1e-6 && std::abs(z.imag()) < 1e-6
               ? Cx{}
               : Cx(std::abs(z.real()) < 1e-6 ? 0 : z.real(), std::abs(z.imag()) < 1e-6 ? 0 : z.imag());
  };
  int row = 0;
  for (int t = 1; t <= q; ++t) {
    const int h = gen[t];
    const int ch = w.conj(h, 1);
    const Cx shift = std::polar(1.0, static_cast<double>(w.psi(h, 1)) * Unit);
    Matrix<Cx> x(d, d), y(d, d);
    for (int r = 1; r <= d; ++r)
      for (int c = 1; c <= d; ++c) {
        x(r - 1, c - 1) = clean(Element(b, r, c, sigma, h));
        y(r - 1, c - 1) = clean(shift * Element(b, r, c, sigma, ch));
      }
    // (X·U − U·Y)(r, c) = Σ_l X(r,l) U(l,c) − Σ_l U(r,l) Y(l,c), U(l,c) being variable (l−1)d + c.
    for (int r = 0; r < d; ++r)
      for (int c = 0; c < d; ++c, ++row) {
        for (int l = 0; l < d; ++l) {
          a(row, l * d + c) += x(r, l);
          a(row, r * d + l) -= y(l, c);
        }
      }
  }
  int n_pivots = 0;
  quellix::Slot_Vector<int> pivots;
  Complex_Row_Echelon(a, row, variables, n_pivots, pivots);
  if (n_pivots >= variables)
    Stop_Run(" => No intertwining matrix found for a self-conjugate irrep: the little group is inconsistent!");
  Null_Space_Columns(a, variables, n_pivots, pivots, d);
  u = a;
  Matrix<Cx> power = u;
  for (int m = 2; m <= p; ++m) {
    Matrix<Cx> next(d, d);
    for (int r = 0; r < d; ++r)
      for (int c = 0; c < d; ++c)
        for (int l = 0; l < d; ++l) next(r, c) += power(r, l) * u(l, c);
    power = next;
  }
  r0 = c0 = 0;
  for (int r = 0; r < d && r0 == 0; ++r)
    for (int c = 0; c < d && r0 == 0; ++c)
      if (std::abs(power(r, c)) > 1e-4) {
        r0 = r + 1;
        c0 = c + 1;
        float modulus = 0;
        Complex_To_Polar(power(r, c), modulus, p_u);
      }
  if (r0 == 0) Stop_Run(" => A singular intertwining matrix was found: the little group is inconsistent!");
}

}  // namespace

void Stage_Irreps::Clear() {
  Count = 0;
  Dim.fill(0);
  const std::size_t elements = At(0, 0, 0, Max_Stage_Elements + 1);
  if (Mod.size() != elements) {
    Mod.assign(elements, 0.0f);
    Ph.assign(elements, 0.0f);
  }
  const std::size_t chars = At(0, Max_Stage_Elements + 1);
  if (Char_Mod.size() != chars) {
    Char_Mod.assign(chars, 0.0f);
    Char_Ph.assign(chars, 0.0f);
  }
}

void Complex_To_Polar(Cx z, float& modulus, float& phase) {
  const double mod = std::hypot(z.real(), z.imag());
  modulus = static_cast<float>(mod);
  if (mod == 0.0) {
    phase = 0.0f;
    return;
  }
  // The phase from both parts: a sign taken from the imaginary part within a tolerance would
  // turn the phases just past 0 and 12 the wrong way (the generic k of a line or plane).
  double p = std::atan2(z.imag(), z.real()) / Unit;
  if (p < 0) p += 24.0;
  if (static_cast<float>(p) >= 24.0f) p = 0.0;
  phase = static_cast<float>(p);
}

void Complex_Row_Echelon(Matrix<Cx>& a, int equations, int variables, int& n_pivots,
                         quellix::Slot_Vector<int>& pivot_columns) {
  std::vector<double> scale(equations, 1.0);
  for (int r = 0; r < equations; ++r) {
    double largest = 0;
    for (int c = 0; c < variables; ++c) largest = std::max(largest, std::abs(a(r, c)));
    scale[r] = largest > 0 ? 1.0 / largest : 1.0;
  }
  n_pivots = 0;
  pivot_columns.Resize(variables, 0);
  for (int col = 0; col < variables && n_pivots < equations; ++col) {
    int best = -1;
    double best_value = 0;
    for (int r = n_pivots; r < equations; ++r) {
      const double v = std::abs(a(r, col)) * scale[r];
      if (v > best_value) {
        best_value = v;
        best = r;
      }
    }
    if (best < 0 || best_value < 1e-6) continue;
    if (best != n_pivots) {
      for (int c = 0; c < variables; ++c) std::swap(a(best, c), a(n_pivots, c));
      std::swap(scale[best], scale[n_pivots]);
    }
    const Cx pivot = a(n_pivots, col);
    for (int c = 0; c < variables; ++c) a(n_pivots, c) /= pivot;
    for (int r = 0; r < equations; ++r) {
      if (r == n_pivots) continue;
      const Cx f = a(r, col);
      if (f == Cx{}) continue;
      for (int c = 0; c < variables; ++c) a(r, c) -= f * a(n_pivots, c);
    }
    pivot_columns[++n_pivots] = col + 1;
  }
}

void Null_Space_Columns(Matrix<Cx>& a, int variables, int n_pivots, const quellix::Slot_Vector<int>& pivot_columns,
                        int d) {
  quellix::Slot_Vector<bool> is_pivot(variables);
  for (int i = 1; i <= n_pivots; ++i) is_pivot[pivot_columns[i]] = true;
  int free_var = 0;
  for (int v = 1; v <= variables && free_var == 0; ++v)
    if (!is_pivot[v]) free_var = v;
  quellix::Slot_Vector<Cx> x(variables, Cx{});
  if (free_var > 0) {
    // The free variable is set to −1, so that each pivot variable takes its column's entry.
    x[free_var] = -1.0;
    for (int i = 1; i <= n_pivots; ++i) x[pivot_columns[i]] = a(i - 1, free_var - 1);
  }
  double norm = 0;
  for (int c = 1; c <= d; ++c) norm += std::norm(x[c]);
  norm = std::sqrt(norm);
  Matrix<Cx> u(d, d);
  for (int r = 0; r < d; ++r)
    for (int c = 0; c < d; ++c) {
      u(r, c) = x[r * d + c + 1];
      if (norm >= 1e-6) u(r, c) /= norm;
    }
  a = u;
}

namespace {

// The first stage: the trivial group and its one irrep.
void Start_With_Trivial_Irrep(Stage_Irreps& b) {
  b.Count = 1;
  b.Dim[1] = 1;
  b.Mod[Stage_Irreps::At(1, 1, 1, 1)] = 1.0f;
  b.Ph[Stage_Irreps::At(1, 1, 1, 1)] = 0.0f;
  b.Char_Mod[Stage_Irreps::At(1, 1)] = 1.0f;
  b.Char_Ph[Stage_Irreps::At(1, 1)] = 0.0f;
}

// A generator's step of the chain: the group H of the nh elements before it, its index p (the
// lowest power of g that falls into H, powers[p]), and that power as the element h0 of H with
// its phase phi0.
struct Chain_Step {
  int s = 0;
  int nh = 0;
  int p = 0;
  int h0 = 0;
  float phi0 = 0.0f;
  std::vector<Seitz> powers;
};

Chain_Step Step_Of_Generator(const Vec3f& k, int s, int gslot, const Seitz_Table& list) {
  Chain_Step step;
  step.s = s;
  step.nh = gslot - 1;
  const Seitz& g = list[gslot];
  step.powers = {Seitz_Identity(), g};
  while (Find_Rotation(list, step.nh, step.powers.back()) == 0) {
    if (step.powers.size() > 6)
      Stop_Run(" => A generator of the little group has no finite order: the group is inconsistent!");
    step.powers.push_back(Multiply(g, step.powers.back()));
  }
  step.p = static_cast<int>(step.powers.size()) - 1;
  if (step.nh * step.p > Max_Stage_Elements) Stop_Run(" => The little group exceeds 48 elements!");
  step.h0 = Find_Rotation(list, step.nh, step.powers[step.p]);
  step.phi0 = K_Phase_Of(k, step.powers[step.p], list[step.h0]);
  return step;
}

// The conjugation table: g^-j h g^j = {E|L}·c_j(h), with phase ψ_j(h) = 24 k·L.
void Conjugation_Table(const Vec3f& k, const Chain_Step& step, const Seitz& g, const Seitz_Table& list, Zak_Work& w) {
  const int nh = step.nh, p = step.p;
  Seitz g_inv{};
  {
    Seitz_Table one(1), inv(1);
    one[1] = g;
    Invert_Seitz_Operator(one, 1, inv, 1);
    g_inv = inv[1];
  }
  w.conj.Resize(nh, p, 0);
  w.psi.Resize(nh, p, 0.0f);
  for (int h = 1; h <= nh; ++h) w.conj(h, 0) = h;
  Seitz g_minus = Seitz_Identity();
  for (int j = 1; j < p; ++j) {
    g_minus = Multiply(g_inv, g_minus);
    for (int h = 1; h <= nh; ++h) {
      const Seitz conjugate = Multiply(Multiply(g_minus, list[h]), step.powers[j]);
      const int c = Find_Rotation(list, nh, conjugate);
      if (c == 0) Stop_Run(" => A generator of the little group does not normalise the group built before it!");
      w.conj(h, j) = c;
      w.psi(h, j) = K_Phase_Of(k, conjugate, list[c]);
    }
  }
}

// The conjugates σ_j of irrep sigma of H (j from 0, σ_0 = σ): the irreps whose characters are
// those of σ conjugated j times, tested on the generators before (a one-dimensional irrep) or on
// every element; they are marked processed.
std::vector<int> Conjugates_Of(int sigma, const Chain_Step& step, const std::array<int, 8>& gen, const Zak_Work& w,
                               const Stage_Irreps& b, quellix::Slot_Vector<bool>& processed) {
  const int d = b.Dim[sigma];
  std::vector<int> tests;
  if (d == 1) {
    tests.push_back(1);
    for (int t = 1; t < step.s; ++t) tests.push_back(gen[t]);
  } else {
    for (int h = 1; h <= step.nh; ++h) tests.push_back(h);
  }
  std::vector<int> conjugates(step.p, sigma);
  for (int j = 1; j < step.p; ++j) {
    int found = 0;
    for (int tau = sigma; tau <= b.Count && found == 0; ++tau) {
      if (b.Dim[tau] != d) continue;
      bool match = true;
      for (const int h : tests) {
        const int c = w.conj(h, j);
        const float ms = b.Char_Mod[Stage_Irreps::At(sigma, c)];
        const float mt = b.Char_Mod[Stage_Irreps::At(tau, h)];
        if (std::fabs(ms - mt) >= 0.0001f) {
          match = false;
          break;
        }
        if (ms >= 0.0001f) {
          const double x =
              std::fmod(static_cast<double>(b.Char_Ph[Stage_Irreps::At(sigma, c)]) + 24.0 + w.psi(h, j), 24.0);
          if (!Same_Phase(x, b.Char_Ph[Stage_Irreps::At(tau, h)])) {
            match = false;
            break;
          }
        }
      }
      if (match) found = tau;
    }
    if (found == 0)
      Stop_Run(" => An irrep of a subgroup of the little group has no conjugate: the group is inconsistent!");
    processed[found] = true;
    conjugates[j] = found;
  }
  processed[sigma] = true;
  return conjugates;
}

// Extension of an irrep sigma equivalent to its conjugates: p irreps of dimension d of the
// larger group, Γ(g) = exp(2πiλ_j/24)·U, appended to nb.
void Extend_Irrep(int sigma, const Chain_Step& step, const std::array<int, 8>& gen, const Zak_Work& w,
                  const Stage_Irreps& b, Stage_Irreps& nb) {
  const int d = b.Dim[sigma], nh = step.nh, p = step.p;
  Matrix<Cx> u(d, d);
  int r0 = 1, c0 = 1;
  float p_u = 0.0f;
  if (d == 1) {
    u(0, 0) = 1.0;
  } else {
    Extension_Intertwiner(step.s - 1, d, sigma, gen, w, b, u, r0, c0, p_u, p);
  }
  const double base = b.Ph[Stage_Irreps::At(r0, c0, sigma, step.h0)];
  for (int j = 1; j <= p; ++j) {
    if (nb.Count >= Max_Stage_Irreps) Stop_Run(" => More than 24 irreps in a subgroup of the little group!");
    const int nu = ++nb.Count;
    nb.Dim[nu] = d;
    const double lambda = (base + step.phi0 + 24.0 * (j - 1) - p_u) / p;
    const Cx factor = std::polar(1.0, lambda * Unit);
    for (int h = 1; h <= nh; ++h) {
      for (int r = 1; r <= d; ++r)
        for (int c = 1; c <= d; ++c) {
          nb.Mod[Stage_Irreps::At(r, c, nu, h)] = b.Mod[Stage_Irreps::At(r, c, sigma, h)];
          nb.Ph[Stage_Irreps::At(r, c, nu, h)] = b.Ph[Stage_Irreps::At(r, c, sigma, h)];
        }
      nb.Char_Mod[Stage_Irreps::At(nu, h)] = b.Char_Mod[Stage_Irreps::At(sigma, h)];
      nb.Char_Ph[Stage_Irreps::At(nu, h)] = b.Char_Ph[Stage_Irreps::At(sigma, h)];
    }
    for (int m = 1; m < p; ++m)
      for (int i = 1; i <= nh; ++i) {
        const int to = m * nh + i, from = (m - 1) * nh + i;
        Cx trace{};
        for (int r = 1; r <= d; ++r)
          for (int c = 1; c <= d; ++c) {
            Cx sum{};
            for (int l = 1; l <= d; ++l) sum += factor * u(r - 1, l - 1) * Element(nb, l, c, nu, from);
            Store(nb, r, c, nu, to, sum);
            if (r == c) trace += sum;
          }
        Store_Char(nb, nu, to, trace);
      }
  }
}

// Induction of an irrep sigma not equivalent to its conjugates: one irrep of dimension p·d on
// the conjugates, appended to nb.
void Induce_Irrep(int sigma, const Chain_Step& step, const Zak_Work& w, const Stage_Irreps& b, Stage_Irreps& nb) {
  const int d = b.Dim[sigma], nh = step.nh, p = step.p;
  const int dd = p * d;
  if (dd > Max_Stage_Dim) Stop_Run(" => An irrep of the little group exceeds dimension 12!");
  if (nb.Count >= Max_Stage_Irreps) Stop_Run(" => More than 24 irreps in a subgroup of the little group!");
  const int nu = ++nb.Count;
  nb.Dim[nu] = dd;
  for (int h = 1; h <= nh; ++h) {
    for (int r = 1; r <= dd; ++r)
      for (int c = 1; c <= dd; ++c) {
        nb.Mod[Stage_Irreps::At(r, c, nu, h)] = 0.0f;
        nb.Ph[Stage_Irreps::At(r, c, nu, h)] = 0.0f;
      }
    Cx chi{};
    for (int j = 0; j < p; ++j) {
      const int c_h = w.conj(h, j);
      const float psi = w.psi(h, j);
      for (int r = 1; r <= d; ++r)
        for (int c = 1; c <= d; ++c) {
          float ph = std::fmod(b.Ph[Stage_Irreps::At(r, c, sigma, c_h)] + psi, 24.0f);
          nb.Mod[Stage_Irreps::At(j * d + r, j * d + c, nu, h)] = b.Mod[Stage_Irreps::At(r, c, sigma, c_h)];
          nb.Ph[Stage_Irreps::At(j * d + r, j * d + c, nu, h)] = ph;
        }
      chi += std::polar(1.0, static_cast<double>(psi) * Unit) *
             From_Polar(b.Char_Mod[Stage_Irreps::At(sigma, c_h)], b.Char_Ph[Stage_Irreps::At(sigma, c_h)]);
    }
    Store_Char(nb, nu, h, chi);
  }
  // Γ(g) has unit blocks at (j+1, j) and M = exp(2πiφ0/24)·Γσ(h0) at (0, p−1).
  const Cx phase0 = std::polar(1.0, static_cast<double>(step.phi0) * Unit);
  for (int m = 1; m < p; ++m)
    for (int i = 1; i <= nh; ++i) {
      const int to = m * nh + i, from = (m - 1) * nh + i;
      for (int br = 0; br < p; ++br)
        for (int r = 1; r <= d; ++r)
          for (int c = 1; c <= dd; ++c) {
            Cx z{};
            if (br > 0) {
              z = Element(nb, (br - 1) * d + r, c, nu, from);
            } else {
              for (int l = 1; l <= d; ++l) {
                z += phase0 * Element(b, r, l, sigma, step.h0) * Element(nb, (p - 1) * d + l, c, nu, from);
              }
            }
            Store(nb, br * d + r, c, nu, to, z);
          }
      nb.Char_Mod[Stage_Irreps::At(nu, to)] = 0.0f;
      nb.Char_Ph[Stage_Irreps::At(nu, to)] = 0.0f;
    }
}

}  // namespace

void Irreps_By_Zak_Method(const Vec3f& k, const std::array<int, 8>& gen, int n_listed, int& order_out, int n_gen,
                          const Seitz_Table& list, Stage_Irreps& out) {
  (void)n_listed;
  Zak_Work& w = Work();
  w.buffer[0].Clear();
  w.buffer[1].Clear();
  int cur = 0;
  Start_With_Trivial_Irrep(w.buffer[0]);
  order_out = 1;
  for (int s = 1; s <= n_gen; ++s) {
    const Chain_Step step = Step_Of_Generator(k, s, gen[s], list);
    Conjugation_Table(k, step, list[gen[s]], list, w);
    const Stage_Irreps& b = w.buffer[cur];
    Stage_Irreps& nb = w.buffer[1 - cur];
    nb.Count = 0;
    quellix::Slot_Vector<bool> processed(b.Count);
    for (int sigma = 1; sigma <= b.Count; ++sigma) {
      if (processed[sigma]) continue;
      const std::vector<int> conjugates = Conjugates_Of(sigma, step, gen, w, b, processed);
      if (conjugates.size() < 2 || conjugates[1] == sigma) {
        Extend_Irrep(sigma, step, gen, w, b, nb);
      } else {
        Induce_Irrep(sigma, step, w, b, nb);
      }
    }
    cur = 1 - cur;
    order_out = step.nh * step.p;
  }
  std::swap(out, w.buffer[cur]);
}

}  // namespace wendral

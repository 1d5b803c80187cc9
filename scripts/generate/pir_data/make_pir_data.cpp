// make_pir_data: writes the database of physically irreducible representations (PIR_data.txt)
// from the suite's own irreps engine (the little group of k and its irreps by the method of Zak).
//
//   make_pir_data OUTPUT_FILE [--list-left-out] [GROUP_NUMBER ...]
//
// Without group numbers every group 1..230 is written; --list-left-out lists every irrep left
// out with its reason. The k vectors are classified by the symmetry of the lattice (Holohedry).
// For each group the stars of the special k points (no line or plane through k keeps its symmetry) with coordinates 0, 1/2, 1 (and 1/3, 2/3 on hexagonal axes) of the
// conventional reciprocal cell are taken, Gamma first; a star met before, or the star of -k of
// one met before, is left out (it gives the same physically irreducible representations). Then
// the lines, planes and the general point with their free parameters (Subspace_Records). Each small irrep of the little group is induced to
// the group (arm j = k·R_j^-1 for the coset representative h_j), its Frobenius-Schur indicator
// taken over the coset representatives times the translations, and the induced irrep D becomes:
//   - real type, arms their own -k: D in a basis where its matrices are real: a diagonal change
//     of phases, or the eigenbasis of a Hermitian combination of one or two matrices followed by
//     such a change (the first that gives entries among the constants), for a star of several
//     arms found on the small irrep and induced; for a star of one arm, failing those, the basis
//     of vectors fixed by the conjugation that intertwines D with D*;
//   - real type, arms not their own -k: D in the basis of vectors fixed by the conjugation that
//     joins each arm to the arm of its -k, one arm of each pair listed (cos/sin block of k, -k),
//     on a line or plane each pair of basis vectors turned by a phase where needed;
//   - complex type (D not equivalent to D*): its real form, once for the conjugate pair;
//   - pseudoreal type: its real form;
// the real form arranged arm by arm (the real parts of an arm's basis, then their imaginary
// parts), so that a lattice translation acts as the database's cos/sin block of the arm.
// Real-type irreps left without real matrices, and matrices with an entry that is none of the
// database's constants, are left out and counted on the standard output. The records of a group
// are numbered from the first record of its range; records beyond the range are left out and
// counted too. The file is read back and every record passes the multiplication-table test
// before the program ends with status 0.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "irreps_block.h"
#include "little_group.h"
#include "math/eigen.h"
#include "pir_database.h"
#include "system/units.h"
#include "wendral.h"
#include "system/checked_files.h"

namespace {

using Cx = std::complex<double>;
constexpr double Two_Pi = 6.283185307179586;

struct Counts {
  int Records = 0, Not_Real_Basis = 0, Not_Constant = 0, Over_Range = 0, Groups = 0, Points = 0;
  int Arms_Not_Real = 0, Too_Large = 0, Engine_Order = 0, Parameter_Dependent = 0, With_Parameters = 0;
};

bool List_Left_Out = false;

// Counts an irrep left out, and lists it with --list-left-out.
void Left_Out(int& count, int group, const std::array<double, 3>& k, int nu, const char* why) {
  ++count;
  if (List_Left_Out)
    std::cout << " left out: group " << group << " k " << k[0] << ' ' << k[1] << ' ' << k[2] << " small irrep " << nu
              << ' ' << why << '\n';
}

// k and k' differ by a vector of the reciprocal lattice: integral, and integral on every
// centring vector.
bool Equivalent_K(const std::array<double, 3>& a, const std::array<double, 3>& b,
                  const std::vector<quellix::Vec3f>& centrings) {
  auto integral = [](double x) { return std::fabs(x - std::round(x)) < 1e-6; };
  const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  for (double x : d)
    if (!integral(x)) return false;
  for (const auto& c : centrings)
    if (!integral(d[0] * c[0] + d[1] * c[1] + d[2] * c[2])) return false;
  return true;
}

// A Seitz operator of the group: rotation and translation in fractions.
struct Op {
  quellix::Mat3i R{};
  std::array<double, 3> t{};
};

Op Product(const Op& a, const Op& b) {
  Op c;
  for (int i = 0; i < 3; ++i) {
    c.t[i] = a.t[i];
    for (int j = 0; j < 3; ++j) {
      for (int l = 0; l < 3; ++l) c.R[i][j] += a.R[i][l] * b.R[l][j];
      c.t[i] += a.R[i][j] * b.t[j];
    }
  }
  return c;
}

Op Inverse(const Op& a) {
  Op b;
  // The inverse of an integer rotation of determinant ±1 is its adjugate over the determinant.
  const auto& r = a.R;
  const int det = r[0][0] * (r[1][1] * r[2][2] - r[1][2] * r[2][1]) -
                  r[0][1] * (r[1][0] * r[2][2] - r[1][2] * r[2][0]) + r[0][2] * (r[1][0] * r[2][1] - r[1][1] * r[2][0]);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const int i1 = (j + 1) % 3, i2 = (j + 2) % 3, j1 = (i + 1) % 3, j2 = (i + 2) % 3;
      b.R[i][j] = (r[i1][j1] * r[i2][j2] - r[i1][j2] * r[i2][j1]) / det;
    }
  for (int i = 0; i < 3; ++i) {
    b.t[i] = 0;
    for (int j = 0; j < 3; ++j) b.t[i] -= b.R[i][j] * a.t[j];
  }
  return b;
}

// k·R^-1 as a row vector: the arm of k under the operator.
std::array<double, 3> Arm_Of(const std::array<double, 3>& k, const Op& g) {
  const Op inverse = Inverse(g);
  std::array<double, 3> a{};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) a[j] += k[i] * inverse.R[i][j];
  return a;
}

using Complex_Matrix = std::vector<Cx>;  // n x n row by row

// U† A U for n x n matrices.
Complex_Matrix Conjugated(const Complex_Matrix& a, const Complex_Matrix& u, int n) {
  Complex_Matrix au(static_cast<std::size_t>(n) * n), out(static_cast<std::size_t>(n) * n);
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) {
      Cx sum{};
      for (int l = 0; l < n; ++l) sum += a[r * n + l] * u[l * n + c];
      au[r * n + c] = sum;
    }
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) {
      Cx sum{};
      for (int l = 0; l < n; ++l) sum += std::conj(u[l * n + r]) * au[l * n + c];
      out[r * n + c] = sum;
    }
  return out;
}

// The small irrep nu of G_k (the engine's state) for any element of G_k, in the basis `basis`
// (the engine's own when null); false outside G_k.
bool Small_Matrix(const Op& x, int nu, const std::array<double, 3>& k, Complex_Matrix& m,
                  const Complex_Matrix* basis = nullptr) {
  auto& s = wendral::State;
  const int n = s.Irrep_Dim[nu];
  for (int c = 1; c <= s.Num_Ops; ++c) {
    if (s.Op_Rot[c] != x.R) continue;
    double kl = 0;
    for (int i = 0; i < 3; ++i) kl += k[i] * (x.t[i] - s.Op_Trans[c][i]);
    const Cx phase = std::polar(1.0, Two_Pi * kl);
    m.assign(static_cast<std::size_t>(n) * n, Cx{});
    for (int r = 1; r <= n; ++r)
      for (int col = 1; col <= n; ++col)
        m[(r - 1) * n + (col - 1)] =
            phase * std::polar(static_cast<double>(s.Irrep_Amp(r, col, nu, c)), Two_Pi * s.Irrep_Phase(r, col, nu, c));
    if (basis != nullptr) m = Conjugated(m, *basis, n);
    return true;
  }
  return false;
}

// The irrep of G induced from small irrep nu: per coset representative g (from 1) the matrix of
// size arms·n, block (i, j) = small(h_i^-1 g h_j).
std::vector<Complex_Matrix> Induced_Matrices(int nu, const std::array<double, 3>& k, const std::vector<Op>& ops,
                                             const std::vector<Op>& arms_ops, const Complex_Matrix* basis = nullptr) {
  const int n = wendral::State.Irrep_Dim[nu];
  const int arms = static_cast<int>(arms_ops.size());
  const int big = arms * n;
  std::vector<Complex_Matrix> out(ops.size());
  Complex_Matrix block;
  for (std::size_t g = 1; g < ops.size(); ++g) {
    out[g].assign(static_cast<std::size_t>(big) * big, Cx{});
    for (int i = 0; i < arms; ++i)
      for (int j = 0; j < arms; ++j) {
        const Op x = Product(Product(Inverse(arms_ops[i]), ops[g]), arms_ops[j]);
        if (!Small_Matrix(x, nu, k, block, basis)) continue;
        for (int r = 0; r < n; ++r)
          for (int c = 0; c < n; ++c) out[g][(i * n + r) * big + j * n + c] = block[r * n + c];
      }
  }
  return out;
}

Cx Trace(const Complex_Matrix& m, int n) {
  Cx t{};
  for (int i = 0; i < n; ++i) t += m[i * n + i];
  return t;
}

// Frobenius-Schur indicator: the mean of tr D(g)^2 over the finite group that the irrep sees,
// the coset representatives times the translations u + c (u integral modulo 6, c a centring
// vector); on arm j of n basis vectors the translation is the phase exp(2 pi i k_j.(u + c)).
// Over the coset representatives alone the terms of the operators that do not carry an arm
// into its -k would not cancel.
int Indicator(const std::vector<Complex_Matrix>& m, int n, const std::vector<std::array<double, 3>>& arms,
              const std::vector<quellix::Vec3f>& centrings) {
  const int ops = static_cast<int>(m.size()) - 1;
  const int big = n * static_cast<int>(arms.size());
  std::vector<Cx> phase(big);
  Cx sum{};
  int count = 0;
  std::vector<quellix::Vec3f> shifts = centrings;
  if (shifts.empty()) shifts.push_back({0, 0, 0});
  for (const auto& c : shifts)
    for (int u = 0; u < 216; ++u) {
      const double t[3] = {u / 36 + c[0], (u / 6) % 6 + c[1], u % 6 + c[2]};
      for (int i = 0; i < big; ++i) {
        const auto& k = arms[i / n];
        phase[i] = std::polar(1.0, Two_Pi * (k[0] * t[0] + k[1] * t[1] + k[2] * t[2]));
      }
      for (int g = 1; g <= ops; ++g) {
        // tr (D(g) D(t))^2 with D(t) diagonal.
        for (int i = 0; i < big; ++i)
          for (int l = 0; l < big; ++l) sum += m[g][i * big + l] * phase[l] * m[g][l * big + i] * phase[i];
        ++count;
      }
    }
  return static_cast<int>(std::lround(sum.real() / count));
}

// Makes the matrices real by a diagonal change of basis when one exists (the monomial matrices
// of induced irreps); false when they stay complex.
bool Real_By_Diagonal_Phases(std::vector<Complex_Matrix>& m, int n, double tolerance = 1e-5,
                             Complex_Matrix* basis = nullptr) {
  std::vector<double> theta(n, 0.0);
  std::vector<bool> set(n, false);
  set[0] = true;
  for (bool changed = true; changed;) {
    changed = false;
    for (std::size_t g = 1; g < m.size(); ++g)
      for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
          const Cx z = m[g][r * n + c];
          if (std::abs(z) < 1e-6 || set[r] == set[c]) continue;
          // conj(u_r) z u_c real: theta_c - theta_r = -arg z.
          if (set[r]) theta[c] = theta[r] - std::arg(z);
          else theta[r] = theta[c] + std::arg(z);
          set[r] = set[c] = true;
          changed = true;
        }
  }
  for (int i = 0; i < n; ++i)
    if (!set[i]) return false;
  std::vector<Complex_Matrix> t = m;
  for (std::size_t g = 1; g < m.size(); ++g)
    for (int r = 0; r < n; ++r)
      for (int c = 0; c < n; ++c) {
        Cx& z = t[g][r * n + c];
        z *= std::polar(1.0, theta[c] - theta[r]);
        if (std::fabs(z.imag()) > tolerance) return false;
      }
  m = std::move(t);
  if (basis != nullptr) {
    // D' = P† D P with P = diag(exp(i theta)).
    basis->assign(static_cast<std::size_t>(n) * n, Cx{});
    for (int i = 0; i < n; ++i) (*basis)[i * n + i] = std::polar(1.0, theta[i]);
  }
  return true;
}

// Tries bases in which a Hermitian combination H = D(g) + D(g)† + w (D(h) + D(h)†) of one or two
// operators is diagonal with distinct eigenvalues (the basis is then fixed up to phases), each
// followed by the diagonal change of phases; true with the first basis that makes every matrix
// real with entries among the database's constants.
bool Real_By_Eigenbasis(std::vector<Complex_Matrix>& m, int n, Complex_Matrix* basis = nullptr) {
  if (n < 2 || n > 12) return false;
  const int ops = static_cast<int>(m.size()) - 1;
  const double weight = 2.718281828;
  auto constant = [](double x) {
    std::uint8_t code = 0;
    gwendral::Reset_PIR_Error();
    gwendral::pir_data_constant(2, code, x);
    const bool found = !gwendral::PIR_Error_Flag && code != 0;
    gwendral::Reset_PIR_Error();
    return found;
  };
  quellix::Matrix<std::complex<float>> h(n, n);
  quellix::Matrix<std::complex<float>> vectors(n, n);
  std::vector<float> values;
  for (int g = 1; g <= ops; ++g)
    for (int q = g; q <= ops; ++q) {
      for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
          Cx z = m[g][r * n + c] + std::conj(m[g][c * n + r]);
          if (q != g) z += weight * (m[q][r * n + c] + std::conj(m[q][c * n + r]));
          h(r, c) = std::complex<float>(static_cast<float>(z.real()), static_cast<float>(z.imag()));
        }
      quellix::math::Diagonalize_HERM(h, n, values, &vectors);
      bool distinct = values.size() >= static_cast<std::size_t>(n);
      for (int i = 1; i < n && distinct; ++i) distinct = std::fabs(values[i] - values[i - 1]) > 1e-3;
      if (!distinct) continue;
      // D' = U† D U with the eigenvectors in the columns of U.
      std::vector<Complex_Matrix> t(m.size());
      for (int x = 1; x <= ops; ++x) {
        t[x].assign(static_cast<std::size_t>(n) * n, Cx{});
        for (int r = 0; r < n; ++r)
          for (int c = 0; c < n; ++c) {
            Cx sum{};
            for (int a = 0; a < n; ++a)
              for (int b = 0; b < n; ++b) sum += std::conj(Cx(vectors(a, r))) * m[x][a * n + b] * Cx(vectors(b, c));
            t[x][r * n + c] = sum;
          }
      }
      Complex_Matrix phases;
      if (!Real_By_Diagonal_Phases(t, n, 1e-4, &phases)) continue;
      bool all_constants = true;
      for (int x = 1; x <= ops && all_constants; ++x)
        for (const Cx& z : t[x]) all_constants = all_constants && constant(z.real());
      if (!all_constants) continue;
      m = std::move(t);
      if (basis != nullptr) {
        // U = V P: the eigenvectors, then the phases.
        basis->assign(static_cast<std::size_t>(n) * n, Cx{});
        for (int r = 0; r < n; ++r)
          for (int c = 0; c < n; ++c) (*basis)[r * n + c] = Cx(vectors(r, c)) * phases[c * n + c];
      }
      return true;
    }
  return false;
}

// The database's value text of an entry, or empty when it is none of the constants.
std::string Entry_Text(double x) {
  std::uint8_t code = 0;
  gwendral::Reset_PIR_Error();
  gwendral::pir_data_constant(2, code, x);
  if (gwendral::PIR_Error_Flag || code == 0) {
    gwendral::Reset_PIR_Error();
    return {};
  }
  if (code == 1) return "0";
  if (code == 2) return "1";
  if (code == 3) return "-1";
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.7f", gwendral::PIR_Constants[code]);
  return buffer;
}

int Gcd_All(const std::vector<int>& v) {
  int g = 0;
  for (int x : v) g = std::gcd(g, std::abs(x));
  return g == 0 ? 1 : g;
}

int Twenty_Fourths(double x) { return static_cast<int>(std::lround(24 * x)); }

// One record as text, or empty when an entry is none of the constants.
// The 16 integers of an arm: the constant part, then for parameter i (coordinate i of the first
// arm) its coefficients, all in sixths reduced; a parameter that is not free is 0 0 0 0.
std::string Arm_Text(const std::array<double, 3>& g0, const std::array<std::array<double, 3>, 3>* g,
                     const std::array<bool, 3>* free) {
  std::string text;
  for (int group = 0; group < 4; ++group) {
    const bool used = group == 0 || (free != nullptr && (*free)[group - 1]);
    std::vector<int> v = {0, 0, 0, 0};
    if (used) {
      const auto& x = group == 0 ? g0 : (*g)[group - 1];
      v = {static_cast<int>(std::lround(6 * x[0])), static_cast<int>(std::lround(6 * x[1])),
           static_cast<int>(std::lround(6 * x[2])), 6};
      const int kg = Gcd_All(v);
      for (int& y : v) y /= kg;
    }
    for (int y : v) text += (text.empty() ? "" : " ") + std::to_string(y);
  }
  return text;
}

std::string Record_Text(int number, int group, std::string_view symbol, const std::string& label, int star,
                        const std::vector<std::array<double, 3>>& arms, const std::vector<Op>& ops,
                        const std::vector<std::vector<double>>& real, int d, int type,
                        const std::vector<std::array<std::array<double, 3>, 3>>* arm_parameters = nullptr,
                        const std::array<bool, 3>* free = nullptr) {
  std::ostringstream out;
  const int n_ops = static_cast<int>(ops.size()) - 1;
  out << number << ' ' << group << " \"" << symbol << "\" \"" << label << "\" " << d << ' ' << type << ' ' << star
      << ' ' << arms.size() << ' ' << n_ops << '\n';
  for (std::size_t a = 0; a < arms.size(); ++a)
    out << Arm_Text(arms[a], arm_parameters != nullptr ? &(*arm_parameters)[a] : nullptr, free) << '\n';
  for (int g = 1; g <= n_ops; ++g) {
    std::vector<int> op;
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) op.push_back(24 * ops[g].R[i][j]);
      op.push_back(Twenty_Fourths(ops[g].t[i]));
    }
    op.insert(op.end(), {0, 0, 0, 24});
    const int og = Gcd_All(op);
    for (std::size_t i = 0; i < op.size(); ++i) out << (i ? " " : "") << op[i] / og;
    out << '\n';
    if (free != nullptr) {
      // The extra translation: the operator's own, so that its matrix is the phase of its
      // translation times the stored matrix.
      std::vector<int> e = {Twenty_Fourths(ops[g].t[0]), Twenty_Fourths(ops[g].t[1]), Twenty_Fourths(ops[g].t[2]), 24};
      const int eg = Gcd_All(e);
      for (std::size_t i = 0; i < e.size(); ++i) out << (i ? " " : "") << e[i] / eg;
      out << '\n';
    }
    std::string line;
    for (int e = 0; e < d * d; ++e) {
      const std::string text = Entry_Text(real[g][e]);
      if (text.empty()) return {};
      if (!line.empty()) line += ' ';
      if (line.size() + text.size() > 78) {
        out << line << '\n';
        line.clear();
      }
      line += text;
    }
    out << line << '\n';
  }
  return out.str();
}

// The real form of D = A + iB arranged arm by arm: the block of arm j holds the real parts of
// its n basis vectors, then their imaginary parts, so that a lattice translation gives the
// cos/sin block of the arm.
std::vector<std::vector<double>> Real_Form(const std::vector<Complex_Matrix>& m, int n, int arms) {
  const int big = n * arms, d = 2 * big;
  auto re = [&](int i) { return (i / n) * 2 * n + i % n; };
  auto im = [&](int i) { return (i / n) * 2 * n + n + i % n; };
  std::vector<std::vector<double>> real(m.size());
  for (std::size_t g = 1; g < m.size(); ++g) {
    real[g].assign(static_cast<std::size_t>(d) * d, 0.0);
    for (int r = 0; r < big; ++r)
      for (int c = 0; c < big; ++c) {
        const Cx z = m[g][r * big + c];
        real[g][re(r) * d + re(c)] = z.real();
        real[g][re(r) * d + im(c)] = z.imag();
        real[g][im(r) * d + re(c)] = -z.imag();
        real[g][im(r) * d + im(c)] = z.real();
      }
  }
  return real;
}

// The small irrep nu's matrices for the operators of G_k (the engine's own representatives).
std::vector<Complex_Matrix> Small_Matrices(int nu, const std::array<double, 3>& k) {
  const auto& s = wendral::State;
  std::vector<Complex_Matrix> m(s.Num_Ops + 1);
  for (int c = 1; c <= s.Num_Ops; ++c) {
    Op x;
    x.R = s.Op_Rot[c];
    for (int i = 0; i < 3; ++i) x.t[i] = s.Op_Trans[c][i];
    Small_Matrix(x, nu, k, m[c]);
  }
  return m;
}

bool All_Real(const std::vector<Complex_Matrix>& m, double tolerance = 1e-5) {
  for (std::size_t g = 1; g < m.size(); ++g)
    for (const Cx& z : m[g])
      if (std::fabs(z.imag()) > tolerance) return false;
  return true;
}

// A real-type irrep of a star whose arms k are not their own -k (the star holds -k as another
// arm): its real form in a basis of vectors fixed by the antiunitary J x = C x*, where C is the
// intertwiner D(g) C = C D(g)* (C C* = 1 for the real type). C is the mean of D(g) X D(g)^T over
// the coset representatives for an X that joins each arm to the arm of its -k (so that X already
// intertwines the translations). For the listed arms, one of each pair, the basis vectors are
// u = (e + C e)/sqrt 2 and v = -i (e - C e)/sqrt 2 for every basis vector e of the arm: a lattice
// translation acts on (u, v) as the cos/sin block of the arm. `listed` gets the listed arms.
// With `transform`, C comes from `m` and the basis is applied to the matrices of `transform`.
bool Real_By_Arm_Pairs(const std::vector<Complex_Matrix>& m, int n, const std::vector<std::array<double, 3>>& arms,
                       const std::vector<quellix::Vec3f>& centrings, std::vector<std::vector<double>>& real,
                       std::vector<int>& listed, const std::vector<Complex_Matrix>* transform = nullptr) {
  const int star = static_cast<int>(arms.size()), big = n * star, ops = static_cast<int>(m.size()) - 1;
  std::vector<int> partner(star, -1);
  for (int a = 0; a < star; ++a)
    for (int b = 0; b < star; ++b)
      if (b != a && Equivalent_K(arms[b], {-arms[a][0], -arms[a][1], -arms[a][2]}, centrings)) partner[a] = b;
  for (int a = 0; a < star; ++a)
    if (partner[a] < 0) return false;
  const std::size_t size = static_cast<std::size_t>(big) * big;
  Complex_Matrix x(size, Cx{}), c(size, Cx{}), dx(size);
  for (int a = 0; a < star; ++a)
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        x[(partner[a] * n + i) * big + a * n + j] =
            std::polar(1.0 + 0.37 * ((7 * i + 3 * j + 5 * a) % 11), 0.7 + 1.3 * a + 0.29 * ((5 * i + j) % 13));
  for (int g = 1; g <= ops; ++g) {
    const Complex_Matrix& d = m[g];
    for (int r = 0; r < big; ++r)
      for (int col = 0; col < big; ++col) {
        Cx sum{};
        for (int l = 0; l < big; ++l) sum += d[r * big + l] * x[l * big + col];
        dx[r * big + col] = sum;
      }
    for (int r = 0; r < big; ++r)
      for (int col = 0; col < big; ++col) {
        Cx sum{};
        for (int l = 0; l < big; ++l) sum += dx[r * big + l] * d[col * big + l];
        c[r * big + col] += sum;
      }
  }
  // C is a multiple of a unitary matrix: scale its first column to length 1.
  double norm = 0;
  for (int r = 0; r < big; ++r) norm += std::norm(c[r * big]);
  if (norm < 1e-10) return false;
  // Its phase is free: the entry of largest modulus in the first column becomes real positive.
  int largest = 0;
  for (int r = 1; r < big; ++r)
    if (std::abs(c[r * big]) > std::abs(c[largest * big]) + 1e-6) largest = r;
  const Cx scale = std::conj(c[largest * big]) / (std::abs(c[largest * big]) * std::sqrt(norm));
  for (Cx& z : c) z *= scale;
  for (int r = 0; r < big; ++r)
    for (int col = 0; col < big; ++col) {
      Cx sum{};
      for (int l = 0; l < big; ++l) sum += c[r * big + l] * std::conj(c[l * big + col]);
      if (std::abs(sum - (r == col ? 1.0 : 0.0)) > 1e-6) return false;
    }
  listed.clear();
  std::vector<bool> used(star, false);
  for (int a = 0; a < star; ++a) {
    if (used[a]) continue;
    used[a] = used[partner[a]] = true;
    listed.push_back(a);
  }
  const double root_half = std::sqrt(0.5);
  Complex_Matrix w(size, Cx{});
  for (std::size_t j = 0; j < listed.size(); ++j)
    for (int i = 0; i < n; ++i) {
      const int e = listed[j] * n + i;
      const int u = static_cast<int>(j) * 2 * n + i, v = u + n;
      for (int r = 0; r < big; ++r) {
        const Cx delta = r == e ? 1.0 : 0.0;
        w[r * big + u] = (delta + c[r * big + e]) * root_half;
        w[r * big + v] = Cx(0, -1) * (delta - c[r * big + e]) * root_half;
      }
    }
  real.assign(m.size(), {});
  for (int g = 1; g <= ops; ++g) {
    const Complex_Matrix t = Conjugated(transform != nullptr ? (*transform)[g] : m[g], w, big);
    real[g].resize(size);
    for (std::size_t e = 0; e < size; ++e) {
      if (std::fabs(t[e].imag()) > 1e-5) return false;
      real[g][e] = t[e].real();
    }
  }
  return true;
}

// The phase of the basis of a listed arm is free: on the arm's (u, v) pairs it is one turn by an
// angle that commutes with the cos/sin blocks of the translations. Each arm after the first is
// turned so that its first coupling to an arm before it, over the operators in order, has a zero
// v component and a positive u component.
void Align_Arm_Pairs(std::vector<std::vector<double>>& real, int n, int listed) {
  const int b = 2 * n, d = b * listed;
  for (int a = 1; a < listed; ++a) {
    double angle = 0;
    bool found = false;
    for (std::size_t g = 1; g < real.size() && !found; ++g)
      for (int i = 0; i < n && !found; ++i)
        for (int c = 0; c < a * b && !found; ++c) {
          const double x = real[g][(a * b + i) * d + c], y = real[g][(a * b + n + i) * d + c];
          if (std::hypot(x, y) < 1e-6) continue;
          angle = std::atan2(y, x);
          found = true;
        }
    if (!found || std::fabs(angle) < 1e-9) continue;
    const double cs = std::cos(angle), sn = std::sin(angle);
    // D'' = Q^T D' Q, Q turning (u_i, v_i) of arm a: u' = cos u + sin v, v' = -sin u + cos v.
    for (std::size_t g = 1; g < real.size(); ++g) {
      auto& m = real[g];
      for (int i = 0; i < n; ++i) {
        const int u = a * b + i, v = u + n;
        for (int c = 0; c < d; ++c) {  // rows
          const double x = m[u * d + c], y = m[v * d + c];
          m[u * d + c] = cs * x + sn * y;
          m[v * d + c] = -sn * x + cs * y;
        }
        for (int r = 0; r < d; ++r) {  // columns
          const double x = m[r * d + u], y = m[r * d + v];
          m[r * d + u] = cs * x + sn * y;
          m[r * d + v] = -sn * x + cs * y;
        }
      }
    }
  }
}

// Turns each (u, v) pair of the listed arms by an angle of its own (a phase of one basis vector
// of the arm): the couplings that keep the sense of k turn by the difference of the angles,
// those that carry k into -k by their sum. Tried when the pairs of arms leave an entry outside
// the constants: for each pair whose row has such an entry in the pair's own columns, the angles
// that bring the entry's (u, v) couple onto the axes (either sense, quarter turns on), for the
// other pairs none; true with the first combination (then also aligned) that gives entries
// among the constants.
bool Turn_Arm_Pairs(std::vector<std::vector<double>>& real, int n, int listed) {
  const int b = 2 * n, d = b * listed, pairs = n * listed;
  auto constants = [](const std::vector<std::vector<double>>& m) {
    for (std::size_t g = 1; g < m.size(); ++g)
      for (double x : m[g])
        if (Entry_Text(x).empty()) return false;
    return true;
  };
  std::vector<std::vector<double>> angles(pairs, std::vector<double>(1, 0.0));
  std::size_t combinations = 1;
  for (int p = 0; p < pairs; ++p) {
    const int u = (p / n) * b + p % n, v = u + n;
    bool found = false;
    for (std::size_t g = 1; g < real.size() && !found; ++g)
      for (int r : {u, v}) {
        if (found) break;
        if (Entry_Text(real[g][r * d + u]).empty() || Entry_Text(real[g][r * d + v]).empty()) {
          const double base = std::atan2(real[g][r * d + v], real[g][r * d + u]) / 2;
          angles[p].clear();
          for (int sense : {1, -1})
            for (int quarter = 0; quarter < 4; ++quarter) angles[p].push_back(sense * base + quarter * Two_Pi / 4);
          found = true;
        }
      }
    combinations *= angles[p].size();
    if (combinations > 4096) return false;
  }
  for (std::size_t code = 0; code < combinations; ++code) {
    std::vector<std::vector<double>> t = real;
    std::size_t rest = code;
    for (int p = 0; p < pairs; ++p) {
      const double angle = angles[p][rest % angles[p].size()];
      rest /= angles[p].size();
      if (angle == 0) continue;
      const double cs = std::cos(angle), sn = std::sin(angle);
      const int u = (p / n) * b + p % n, v = u + n;
      for (std::size_t g = 1; g < t.size(); ++g) {
        auto& m = t[g];
        for (int c = 0; c < d; ++c) {
          const double x = m[u * d + c], y = m[v * d + c];
          m[u * d + c] = cs * x + sn * y;
          m[v * d + c] = -sn * x + cs * y;
        }
        for (int r = 0; r < d; ++r) {
          const double x = m[r * d + u], y = m[r * d + v];
          m[r * d + u] = cs * x + sn * y;
          m[r * d + v] = -sn * x + cs * y;
        }
      }
    }
    for (int align = 0; align < 2; ++align) {
      if (align == 1) Align_Arm_Pairs(t, n, listed);
      if (constants(t)) {
        real = std::move(t);
        return true;
      }
    }
  }
  return false;
}

// Phases of the basis vectors that make real and positive the entries of a spanning tree of the
// matrices' non-zero entries (the first met, operator by operator).
Complex_Matrix Tree_Phases(const std::vector<Complex_Matrix>& m, int n) {
  std::vector<double> theta(n, 0.0);
  std::vector<bool> set(n, false);
  set[0] = true;
  for (bool changed = true; changed;) {
    changed = false;
    for (std::size_t g = 1; g < m.size(); ++g)
      for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
          const Cx z = m[g][r * n + c];
          if (std::abs(z) < 1e-6 || set[r] == set[c]) continue;
          if (set[r]) theta[c] = theta[r] - std::arg(z);
          else theta[r] = theta[c] + std::arg(z);
          set[r] = set[c] = true;
          changed = true;
        }
  }
  Complex_Matrix p(static_cast<std::size_t>(n) * n, Cx{});
  for (int i = 0; i < n; ++i) p[i * n + i] = std::polar(1.0, theta[i]);
  return p;
}

Complex_Matrix Product_Of(const Complex_Matrix& a, const Complex_Matrix& b, int n) {
  Complex_Matrix c(static_cast<std::size_t>(n) * n, Cx{});
  for (int r = 0; r < n; ++r)
    for (int l = 0; l < n; ++l)
      for (int col = 0; col < n; ++col) c[r * n + col] += a[r * n + l] * b[l * n + col];
  return c;
}

// Bases of the small irrep nu to try, the engine's own first, then with the phases of a spanning
// tree: then the eigenbases of Hermitian
// combinations D(g) + D(g)† + w (D(h) + D(h)†) of one or two operators of G_k with distinct
// eigenvalues, each eigenvector's phase set to make its largest component real and positive.
std::vector<Complex_Matrix> Small_Bases(int nu, const std::array<double, 3>& k, std::size_t limit) {
  const int n = wendral::State.Irrep_Dim[nu];
  std::vector<Complex_Matrix> bases(1, Complex_Matrix(static_cast<std::size_t>(n) * n, Cx{}));
  for (int i = 0; i < n; ++i) bases[0][i * n + i] = 1.0;
  if (n < 2) return bases;
  const auto small = Small_Matrices(nu, k);
  bases.push_back(Tree_Phases(small, n));
  const int ops = static_cast<int>(small.size()) - 1;
  const double weight = 2.718281828;
  quellix::Matrix<std::complex<float>> h(n, n), vectors(n, n);
  std::vector<float> values;
  for (int g = 1; g <= ops && bases.size() < limit; ++g)
    for (int q = g; q <= ops && bases.size() < limit; ++q) {
      for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
          Cx z = small[g][r * n + c] + std::conj(small[g][c * n + r]);
          if (q != g) z += weight * (small[q][r * n + c] + std::conj(small[q][c * n + r]));
          h(r, c) = std::complex<float>(static_cast<float>(z.real()), static_cast<float>(z.imag()));
        }
      quellix::math::Diagonalize_HERM(h, n, values, &vectors);
      bool distinct = values.size() >= static_cast<std::size_t>(n);
      for (int i = 1; i < n && distinct; ++i) distinct = std::fabs(values[i] - values[i - 1]) > 1e-3;
      if (!distinct) continue;
      Complex_Matrix u(static_cast<std::size_t>(n) * n);
      for (int c = 0; c < n; ++c) {
        int largest = 0;
        for (int r = 1; r < n; ++r)
          if (std::abs(vectors(r, c)) > std::abs(vectors(largest, c)) + 1e-4) largest = r;
        const Cx turn = std::polar(1.0, -static_cast<double>(std::arg(vectors(largest, c))));
        for (int r = 0; r < n; ++r) u[r * n + c] = Cx(vectors(r, c)) * turn;
      }
      std::vector<Complex_Matrix> turned(small.size());
      for (std::size_t x = 1; x < small.size(); ++x) turned[x] = Conjugated(small[x], u, n);
      bases.push_back(Product_Of(u, Tree_Phases(turned, n), n));
      bases.push_back(std::move(u));
    }
  return bases;
}

// The real form of a real-type irrep whose arms are not their own -k, with entries among the
// database's constants: the arm pairs' basis built on each candidate basis of the small irrep.
bool Real_By_Arm_Pairs_Search(int nu, const std::array<double, 3>& k, const std::vector<Op>& ops,
                              const std::vector<Op>& arm_ops, int n, const std::vector<std::array<double, 3>>& arms,
                              const std::vector<quellix::Vec3f>& centrings, std::vector<std::vector<double>>& real,
                              std::vector<int>& listed) {
  for (const auto& basis : Small_Bases(nu, k, 400)) {
    const auto m = Induced_Matrices(nu, k, ops, arm_ops, &basis);
    if (!Real_By_Arm_Pairs(m, n, arms, centrings, real, listed)) continue;
    for (int turn = 0; turn < 2; ++turn) {
      if (turn == 1) Align_Arm_Pairs(real, n, static_cast<int>(listed.size()));
      bool constants = true;
      for (std::size_t g = 1; g < real.size() && constants; ++g)
        for (double x : real[g]) constants = constants && !Entry_Text(x).empty();
      if (constants) return true;
    }
  }
  return false;
}

// A real-type irrep of a star of one arm that is its own -k, left complex by the changes of
// phases and the eigenbases: its matrices in a basis of vectors fixed by the antiunitary
// J x = C x*, C the intertwiner D(g) C = C D(g)* (the mean of D(g) X D(g)^T, its phase fixed as
// for the arm pairs; C C* = 1 for the real type). The candidates e + C e and i (e - C e) of each
// basis vector e, in order, are made orthonormal (the scalar product of two vectors fixed by J is
// real); on each basis of the small irrep tried, the first whose matrices have entries among the
// constants.
bool Real_By_Conjugation(int nu, const std::array<double, 3>& k, const std::vector<Op>& ops,
                         const std::vector<Op>& arm_ops, std::vector<Complex_Matrix>& out) {
  const int n = wendral::State.Irrep_Dim[nu];
  if (arm_ops.size() != 1 || n < 2) return false;
  const std::size_t size = static_cast<std::size_t>(n) * n;
  for (const auto& basis : Small_Bases(nu, k, 400)) {
    const auto m = Induced_Matrices(nu, k, ops, arm_ops, &basis);
    Complex_Matrix x(size), c(size, Cx{});
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        x[i * n + j] = std::polar(1.0 + 0.37 * ((7 * i + 3 * j) % 11), 0.7 + 0.29 * ((5 * i + j) % 13));
    for (std::size_t g = 1; g < m.size(); ++g) {
      const Complex_Matrix dx = Product_Of(m[g], x, n);
      for (int r = 0; r < n; ++r)
        for (int col = 0; col < n; ++col) {
          Cx sum{};
          for (int l = 0; l < n; ++l) sum += dx[r * n + l] * m[g][col * n + l];
          c[r * n + col] += sum;
        }
    }
    double norm = 0;
    for (int r = 0; r < n; ++r) norm += std::norm(c[r * n]);
    if (norm < 1e-10) continue;
    int largest = 0;
    for (int r = 1; r < n; ++r)
      if (std::abs(c[r * n]) > std::abs(c[largest * n]) + 1e-6) largest = r;
    const Cx scale = std::conj(c[largest * n]) / (std::abs(c[largest * n]) * std::sqrt(norm));
    for (Cx& z : c) z *= scale;
    // Unitary with C C* = 1.
    bool sound = true;
    for (int r = 0; r < n && sound; ++r)
      for (int col = 0; col < n && sound; ++col) {
        Cx unit{}, square{};
        for (int l = 0; l < n; ++l) {
          unit += c[r * n + l] * std::conj(c[col * n + l]);
          square += c[r * n + l] * std::conj(c[l * n + col]);
        }
        const double delta = r == col ? 1.0 : 0.0;
        sound = std::abs(unit - delta) < 1e-6 && std::abs(square - delta) < 1e-6;
      }
    if (!sound) continue;
    std::vector<std::vector<Cx>> w;
    for (int e = 0; e < n && static_cast<int>(w.size()) < n; ++e)
      for (int part = 0; part < 2 && static_cast<int>(w.size()) < n; ++part) {
        std::vector<Cx> v(n);
        for (int r = 0; r < n; ++r) {
          const Cx delta = r == e ? 1.0 : 0.0;
          v[r] = part == 0 ? delta + c[r * n + e] : Cx(0, 1) * (delta - c[r * n + e]);
        }
        for (const auto& u : w) {
          Cx dot{};
          for (int r = 0; r < n; ++r) dot += std::conj(u[r]) * v[r];
          for (int r = 0; r < n; ++r) v[r] -= dot.real() * u[r];
        }
        double length = 0;
        for (const Cx& z : v) length += std::norm(z);
        if (length < 1e-8) continue;
        for (Cx& z : v) z /= std::sqrt(length);
        w.push_back(std::move(v));
      }
    if (static_cast<int>(w.size()) != n) continue;
    Complex_Matrix u(size);
    for (int r = 0; r < n; ++r)
      for (int col = 0; col < n; ++col) u[r * n + col] = w[col][r];
    std::vector<Complex_Matrix> t(m.size());
    bool real = true;
    for (std::size_t g = 1; g < m.size() && real; ++g) {
      t[g] = Conjugated(m[g], u, n);
      for (const Cx& z : t[g]) real = real && std::fabs(z.imag()) < 1e-5 && !Entry_Text(z.real()).empty();
    }
    if (!real) continue;
    out = std::move(t);
    return true;
  }
  return false;
}

// The vectors d that keep the symmetry of k: d R = d for every rotation of its little co-group
// (k R^-1 = k modulo the reciprocal lattice) and d R = -d for every rotation that carries k into
// -k; k is a special point when d = 0 alone. Out: the free coordinates and, for each, the basis
// vector with 1 there and 0 at the other free coordinates (reduced row echelon form).
int Fixed_Space(const std::array<double, 3>& k, const std::vector<Op>& ops,
                const std::vector<quellix::Vec3f>& centrings, std::vector<int>& free,
                std::vector<std::array<double, 3>>& basis) {
  std::vector<std::array<double, 3>> rows;
  for (std::size_t g = 1; g < ops.size(); ++g) {
    const auto arm = Arm_Of(k, ops[g]);
    const bool keeps = Equivalent_K(arm, k, centrings);
    const bool turns = Equivalent_K(arm, {-k[0], -k[1], -k[2]}, centrings);
    for (int sign : {1, -1}) {
      if ((sign == 1 && !keeps) || (sign == -1 && !turns)) continue;
      for (int j = 0; j < 3; ++j) {
        std::array<double, 3> row{};
        for (int i = 0; i < 3; ++i) row[i] = ops[g].R[i][j] - (i == j ? sign : 0.0);
        rows.push_back(row);
      }
    }
  }
  std::vector<int> pivots;
  std::size_t rank = 0;
  for (int col = 0; col < 3; ++col) {
    std::size_t pivot = rank;
    for (std::size_t r = rank; r < rows.size(); ++r)
      if (std::fabs(rows[r][col]) > std::fabs(rows[pivot][col])) pivot = r;
    if (pivot >= rows.size() || std::fabs(rows[pivot][col]) < 1e-9) continue;
    std::swap(rows[pivot], rows[rank]);
    const double lead = rows[rank][col];
    for (double& x : rows[rank]) x /= lead;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      if (r == rank) continue;
      const double f = rows[r][col];
      for (int i = 0; i < 3; ++i) rows[r][i] -= f * rows[rank][i];
    }
    pivots.push_back(col);
    ++rank;
  }
  free.clear();
  basis.clear();
  for (int col = 0; col < 3; ++col) {
    if (std::find(pivots.begin(), pivots.end(), col) != pivots.end()) continue;
    std::array<double, 3> b{};
    b[col] = 1;
    for (std::size_t r = 0; r < pivots.size(); ++r) b[pivots[r]] = -rows[r][col];
    free.push_back(col);
    basis.push_back(b);
  }
  return static_cast<int>(free.size());
}

// The rotations of the lattice's holohedry in the conventional basis (indexed from 1, no
// translations): the integer matrices with entries -1, 0, 1 that keep the metric of a cell of the
// crystal system with otherwise unrelated lengths and angles and map the centring vectors onto
// lattice vectors. The stars are classified by the holohedry: a point is special, and a line or
// plane a subspace of its own, by the symmetry of the lattice, as in the published tables. When
// some rotation of the group is not among them (another setting), the group's own rotations and
// their negatives are used instead.
std::vector<Op> Holohedry(int group, const std::vector<Op>& ops, const std::vector<quellix::Vec3f>& centrings) {
  const double pi = Two_Pi / 2;
  double a = 1, b = 1.13, c = 1.29, alpha = 83, beta = 97, gamma = 101;
  if (group >= 3) alpha = gamma = 90, beta = group <= 15 ? 103 : 90;
  if (group >= 75) b = 1;
  if (group >= 143 && group <= 194) gamma = 120;
  if (group >= 195) b = c = 1;
  const double ca = std::cos(alpha * pi / 180), cb = std::cos(beta * pi / 180), cg = std::cos(gamma * pi / 180);
  const double metric[3][3] = {
      {a * a, a * b * cg, a * c * cb}, {a * b * cg, b * b, b * c * ca}, {a * c * cb, b * c * ca, c * c}};
  auto lattice_vector = [&](const std::array<double, 3>& x) {
    for (const auto& t : centrings) {
      bool integral = true;
      for (int i = 0; i < 3; ++i) integral = integral && std::fabs(x[i] - t[i] - std::round(x[i] - t[i])) < 1e-6;
      if (integral) return true;
    }
    return false;
  };
  std::vector<Op> rotations(1);
  for (int code = 0; code < 19683; ++code) {
    Op r;
    int rest = code;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        r.R[i][j] = rest % 3 - 1;
        rest /= 3;
      }
    const auto& m = r.R;
    const int det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                    m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                    m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    if (det != 1 && det != -1) continue;
    bool keeps = true;
    for (int i = 0; i < 3 && keeps; ++i)
      for (int j = 0; j < 3 && keeps; ++j) {
        double x = 0;
        for (int p = 0; p < 3; ++p)
          for (int q = 0; q < 3; ++q) x += m[p][i] * metric[p][q] * m[q][j];
        keeps = std::fabs(x - metric[i][j]) < 1e-9;
      }
    for (const auto& t : centrings) {
      if (!keeps) break;
      std::array<double, 3> image{};
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) image[i] += m[i][j] * t[j];
      keeps = lattice_vector(image);
    }
    if (keeps) rotations.push_back(r);
  }
  bool contains = true;
  for (std::size_t g = 1; g < ops.size() && contains; ++g) {
    bool found = false;
    for (std::size_t h = 1; h < rotations.size() && !found; ++h) found = rotations[h].R == ops[g].R;
    contains = found;
  }
  if (contains) return rotations;
  std::vector<Op> own(1);
  for (std::size_t g = 1; g < ops.size(); ++g) {
    Op r, minus;
    r.R = ops[g].R;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) minus.R[i][j] = -r.R[i][j];
    own.push_back(r);
    own.push_back(minus);
  }
  return own;
}

// An affine subspace of k-vectors (a line, a plane or all k): k = g0 + sum over the free
// coordinates f of k_f b_f, with g0 zero at the free coordinates.
struct K_Subspace {
  std::array<double, 3> g0{};
  std::vector<int> free;
  std::vector<std::array<double, 3>> b;
  std::array<double, 3> At(const std::array<double, 3>& q) const {
    std::array<double, 3> k = g0;
    for (std::size_t f = 0; f < free.size(); ++f)
      for (int i = 0; i < 3; ++i) k[i] += q[free[f]] * b[f][i];
    return k;
  }
  // True when x lies on the subspace up to a reciprocal lattice vector.
  bool Holds(const std::array<double, 3>& x, const std::vector<quellix::Vec3f>& centrings) const {
    for (int g1 = -2; g1 <= 2; ++g1)
      for (int g2 = -2; g2 <= 2; ++g2)
        for (int g3 = -2; g3 <= 2; ++g3) {
          const std::array<double, 3> shifted = {x[0] - g1, x[1] - g2, x[2] - g3};
          if (!Equivalent_K(shifted, x, centrings)) continue;
          std::array<double, 3> y = {shifted[0] - g0[0], shifted[1] - g0[1], shifted[2] - g0[2]};
          std::array<double, 3> q{};
          for (int f : free) q[f] = y[f];
          const auto z = At(q);
          if (std::fabs(z[0] - shifted[0]) + std::fabs(z[1] - shifted[1]) + std::fabs(z[2] - shifted[2]) < 1e-7)
            return true;
        }
    return false;
  }
};

// Generic values of the free coordinates: no further symmetry on the subspace.
constexpr std::array<double, 3> Generic_Q = {0.1173, 0.2291, 0.0637};
constexpr std::array<double, 3> Second_Q = {0.1931, 0.0419, 0.2713};

// The subspace through k that keeps its symmetry; false for a special point.
bool Subspace_Through(const std::array<double, 3>& k, const std::vector<Op>& ops,
                      const std::vector<quellix::Vec3f>& centrings, K_Subspace& s) {
  if (Fixed_Space(k, ops, centrings, s.free, s.b) == 0) return false;
  s.g0 = k;
  for (std::size_t f = 0; f < s.free.size(); ++f)
    for (int i = 0; i < 3; ++i) s.g0[i] -= k[s.free[f]] * s.b[f][i];
  // Sixths of the cell: the constant part and the coefficients are written in sixths.
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(6 * s.g0[i] - std::lround(6 * s.g0[i])) > 1e-6) return false;
    for (const auto& b : s.b)
      if (std::fabs(6 * b[i] - std::lround(6 * b[i])) > 1e-6) return false;
  }
  // Its generic point keeps the same symmetry.
  std::vector<int> free;
  std::vector<std::array<double, 3>> basis;
  return Fixed_Space(s.At(Generic_Q), ops, centrings, free, basis) == static_cast<int>(s.free.size()) && free == s.free;
}

// The small irrep nu at the generic point k0 of a subspace as exp(2 pi i k0.t) Gamma(R): Gamma
// per operator of the engine's little group; for any k of the subspace, exp(2 pi i k.t) Gamma(R)
// is then its small irrep (the rotations of the little co-group, and k R^-1 - k, do not change
// along the subspace).
std::vector<Complex_Matrix> Small_Gamma(int nu, const std::array<double, 3>& k0) {
  const auto& s = wendral::State;
  auto m = Small_Matrices(nu, k0);
  for (int c = 1; c <= s.Num_Ops; ++c) {
    double kt = 0;
    for (int i = 0; i < 3; ++i) kt += k0[i] * s.Op_Trans[c][i];
    for (Cx& z : m[c]) z *= std::polar(1.0, -Two_Pi * kt);
  }
  return m;
}

// The induced irrep at k of the subspace from Gamma (in the basis `basis`), in the basis of each
// arm j multiplied by exp(2 pi i k_j.t_j) (t_j the translation of its coset representative), so
// that the matrix of each coset representative (R|t) is the phase exp(2 pi i k_j.t) of each arm
// row j times a matrix that does not depend on k.
std::vector<Complex_Matrix> Induced_On_Subspace(const std::vector<Complex_Matrix>& gamma, int n,
                                                const std::array<double, 3>& k, const std::vector<Op>& ops,
                                                const std::vector<Op>& arm_ops, const Complex_Matrix* basis) {
  const auto& s = wendral::State;
  const int arms = static_cast<int>(arm_ops.size());
  const int big = arms * n;
  std::vector<Cx> shift(arms);
  for (int j = 0; j < arms; ++j) {
    const auto kj = Arm_Of(k, arm_ops[j]);
    shift[j] = std::polar(1.0, Two_Pi * (kj[0] * arm_ops[j].t[0] + kj[1] * arm_ops[j].t[1] + kj[2] * arm_ops[j].t[2]));
  }
  std::vector<Complex_Matrix> out(ops.size());
  for (std::size_t g = 1; g < ops.size(); ++g) {
    out[g].assign(static_cast<std::size_t>(big) * big, Cx{});
    for (int i = 0; i < arms; ++i)
      for (int j = 0; j < arms; ++j) {
        const Op x = Product(Product(Inverse(arm_ops[i]), ops[g]), arm_ops[j]);
        int c = 1;
        while (c <= s.Num_Ops && s.Op_Rot[c] != x.R) ++c;
        if (c > s.Num_Ops) continue;
        const Cx phase =
            std::polar(1.0, Two_Pi * (k[0] * x.t[0] + k[1] * x.t[1] + k[2] * x.t[2])) * shift[i] * std::conj(shift[j]);
        const Complex_Matrix block = basis != nullptr ? Conjugated(gamma[c], *basis, n) : gamma[c];
        for (int r = 0; r < n; ++r)
          for (int col = 0; col < n; ++col) out[g][(i * n + r) * big + j * n + col] = phase * block[r * n + col];
      }
  }
  return out;
}

// The k-independent part: each arm row j of the matrix of coset representative g divided by the
// phase exp(2 pi i q_j.t_g), with q_j the arm's vector as the record lists it.
std::vector<Complex_Matrix> Without_Phases(const std::vector<Complex_Matrix>& d, int n,
                                           const std::vector<std::array<double, 3>>& q, const std::vector<Op>& ops) {
  const int big = n * static_cast<int>(q.size());
  std::vector<Complex_Matrix> out = d;
  for (std::size_t g = 1; g < ops.size(); ++g)
    for (int r = 0; r < big; ++r) {
      const auto& k = q[r / n];
      const Cx phase = std::polar(1.0, -Two_Pi * (k[0] * ops[g].t[0] + k[1] * ops[g].t[1] + k[2] * ops[g].t[2]));
      for (int c = 0; c < big; ++c) out[g][r * big + c] *= phase;
    }
  return out;
}

bool Same_Matrices(const std::vector<Complex_Matrix>& a, const std::vector<Complex_Matrix>& b) {
  for (std::size_t g = 1; g < a.size(); ++g)
    for (std::size_t e = 0; e < a[g].size(); ++e)
      if (std::abs(a[g][e] - b[g][e]) > 1e-6) return false;
  return true;
}

// The partner of each arm: the other arm equivalent to its -k; empty when an arm has none (or is
// its own -k).
std::vector<int> Arm_Partners(const std::vector<std::array<double, 3>>& arms,
                              const std::vector<quellix::Vec3f>& centrings) {
  const int star = static_cast<int>(arms.size());
  std::vector<int> partner(star, -1);
  for (int a = 0; a < star; ++a)
    for (int b = 0; b < star; ++b)
      if (b != a && Equivalent_K(arms[b], {-arms[a][0], -arms[a][1], -arms[a][2]}, centrings)) partner[a] = b;
  for (int x : partner)
    if (x < 0) return {};
  return partner;
}

// The real form of D = A + iB for a star whose arms come in pairs k, -k: one block per pair,
// listed under its first arm a, holding the real parts of the basis of a and of its partner b,
// then the imaginary parts of a and minus those of b, so that a lattice translation acts on the
// block as the cos/sin block of a. `listed` gets the first arm of each pair.
std::vector<std::vector<double>> Paired_Real_Form(const std::vector<Complex_Matrix>& m, int n,
                                                  const std::vector<int>& partner, std::vector<int>& listed) {
  const int star = static_cast<int>(partner.size()), big = n * star, d = 2 * big;
  std::vector<int> re(big), im(re.size());
  std::vector<double> sign(re.size(), 1.0);
  listed.clear();
  std::vector<int> pair_of(star, -1);
  for (int a = 0; a < star; ++a) {
    if (pair_of[a] >= 0) continue;
    const int j = static_cast<int>(listed.size());
    listed.push_back(a);
    pair_of[a] = pair_of[partner[a]] = j;
    for (int i = 0; i < n; ++i) {
      re[a * n + i] = j * 4 * n + i;
      im[a * n + i] = j * 4 * n + 2 * n + i;
      re[partner[a] * n + i] = j * 4 * n + n + i;
      im[partner[a] * n + i] = j * 4 * n + 3 * n + i;
      sign[partner[a] * n + i] = -1.0;
    }
  }
  std::vector<std::vector<double>> real(m.size());
  for (std::size_t g = 1; g < m.size(); ++g) {
    real[g].assign(static_cast<std::size_t>(d) * d, 0.0);
    for (int r = 0; r < big; ++r)
      for (int c = 0; c < big; ++c) {
        const Cx z = m[g][r * big + c];
        real[g][re[r] * d + re[c]] = z.real();
        real[g][re[r] * d + im[c]] = sign[c] * z.imag();
        real[g][im[r] * d + re[c]] = -sign[r] * z.imag();
        real[g][im[r] * d + im[c]] = sign[r] * sign[c] * z.real();
      }
  }
  return real;
}

// The star of k: its arms, each with the first coset operator (of the n_op from 1) that
// carries k into it.
void Star_Arms(const std::array<double, 3>& k, const std::vector<Op>& ops, int n_op,
               const std::vector<quellix::Vec3f>& centrings, std::vector<std::array<double, 3>>& arms,
               std::vector<Op>& arm_ops) {
  for (int g = 1; g <= n_op; ++g) {
    const auto arm = Arm_Of(k, ops[g]);
    bool known = false;
    for (const auto& x : arms) known = known || Equivalent_K(x, arm, centrings);
    if (known) continue;
    arms.push_back(arm);
    arm_ops.push_back(ops[g]);
  }
}

// The subspaces through the points of the grid, and through the points a little off them along
// the axes and the face and body diagonals, and through the generic point; each once, lines
// first.
std::vector<K_Subspace> Candidate_Subspaces(const std::vector<Op>& lattice_ops,
                                            const std::vector<quellix::Vec3f>& centrings, const double* values,
                                            int n_values) {
  static const std::vector<std::array<double, 3>> directions = {
      {1, 0, 0}, {0, 1, 0},  {0, 0, 1},  {1, 1, 0},  {1, -1, 0}, {1, 0, 1}, {1, 0, -1}, {0, 1, 1}, {0, 1, -1},
      {1, 1, 1}, {1, -1, 1}, {-1, 1, 1}, {1, 1, -1}, {1, 2, 0},  {2, 1, 0}, {1, -2, 0}, {2, -1, 0}};
  std::vector<K_Subspace> candidates;
  std::map<std::string, bool> keys;
  auto consider = [&](const std::array<double, 3>& k) {
    K_Subspace sub;
    if (!Subspace_Through(k, lattice_ops, centrings, sub)) return;
    std::ostringstream key;
    key << sub.free.size();
    for (double x : sub.g0) key << ' ' << std::lround(6 * x);
    for (const auto& b : sub.b)
      for (double x : b) key << ' ' << std::lround(6 * x);
    if (keys.emplace(key.str(), true).second) candidates.push_back(sub);
  };
  for (int a = 0; a < n_values; ++a)
    for (int b = 0; b < n_values; ++b)
      for (int c = 0; c < n_values; ++c) {
        const std::array<double, 3> k = {values[a], values[b], values[c]};
        consider(k);
        for (std::size_t i = 0; i < directions.size(); ++i) {
          const auto& d = directions[i];
          consider({k[0] + 0.0917 * d[0], k[1] + 0.0917 * d[1], k[2] + 0.0917 * d[2]});
          for (std::size_t j = i + 1; j < directions.size(); ++j) {
            const auto& e = directions[j];
            consider({k[0] + 0.0917 * d[0] + 0.0533 * e[0], k[1] + 0.0917 * d[1] + 0.0533 * e[1],
                      k[2] + 0.0917 * d[2] + 0.0533 * e[2]});
          }
        }
      }
  consider(Generic_Q);
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const K_Subspace& x, const K_Subspace& y) { return x.free.size() < y.free.size(); });
  return candidates;
}

// Whether an operator (or the operator and -1) carries the generic point k of a subspace into
// one done before of the same dimension.
bool Met_Before(const K_Subspace& sub, const std::array<double, 3>& k, const std::vector<K_Subspace>& done,
                const std::vector<Op>& ops, const std::vector<quellix::Vec3f>& centrings) {
  for (const auto& t : done) {
    if (t.free.size() != sub.free.size()) continue;
    for (std::size_t g = 1; g < ops.size(); ++g) {
      const auto arm = Arm_Of(k, ops[g]);
      if (t.Holds(arm, centrings) || t.Holds({-arm[0], -arm[1], -arm[2]}, centrings)) return true;
    }
  }
  return false;
}

// A subspace with its star at the generic point k: the arms, the coset operators that carry k
// into them, the second point at which the matrices are checked, and the free coordinates.
struct Subspace_Star {
  const K_Subspace& sub;
  std::array<double, 3> k{}, k_second{};
  std::vector<std::array<double, 3>> arms;
  std::vector<Op> arm_ops;
  std::array<bool, 3> free{};
  int Size() const { return static_cast<int>(arms.size()); }
};

Subspace_Star Star_Of_Subspace(const K_Subspace& sub, const std::vector<Op>& ops, int n_op,
                               const std::vector<quellix::Vec3f>& centrings) {
  Subspace_Star s{sub, sub.At(Generic_Q), sub.At(Second_Q), {}, {}, {}};
  Star_Arms(s.k, ops, n_op, centrings, s.arms, s.arm_ops);
  for (int f : sub.free) s.free[f] = true;
  return s;
}

// The constant part and the coefficients of the parameters of arm j, from those of the first.
void Arm_Parameters(const Subspace_Star& s, int j, std::array<double, 3>& g0, std::array<std::array<double, 3>, 3>& g) {
  g0 = Arm_Of(s.sub.g0, s.arm_ops[j]);
  g = {};
  for (std::size_t f = 0; f < s.sub.free.size(); ++f) g[s.sub.free[f]] = Arm_Of(s.sub.b[f], s.arm_ops[j]);
}

// Herring's sum over the operators that carry k into -k: the type of the irrep induced from the
// small irrep gamma of dimension n (1 real, 2 complex, 3 pseudoreal).
int Herring_Type(const std::vector<Complex_Matrix>& gamma, int n, const std::array<double, 3>& k,
                 const std::vector<Op>& ops, int n_op, const std::vector<quellix::Vec3f>& centrings) {
  Cx sum{};
  for (int g = 1; g <= n_op; ++g) {
    if (!Equivalent_K(Arm_Of(k, ops[g]), {-k[0], -k[1], -k[2]}, centrings)) continue;
    const Op square = Product(ops[g], ops[g]);
    int c = 1;
    while (c <= wendral::State.Num_Ops && wendral::State.Op_Rot[c] != square.R) ++c;
    if (c > wendral::State.Num_Ops) continue;
    double kt = 0;
    for (int i = 0; i < 3; ++i) kt += k[i] * square.t[i];
    sum += std::polar(1.0, Two_Pi * kt) * Trace(gamma[c], n);
  }
  const int indicator = static_cast<int>(std::lround(sum.real() / wendral::State.Num_Ops));
  return indicator == 1 ? 1 : indicator == -1 ? 3 : 2;
}

// A complex irrep nu is written once for its conjugate pair: marks the first irrep after it of
// the same dimension whose induced characters are the conjugates of its own.
void Mark_Conjugate_Partner(int nu, int n, int big, const std::vector<std::vector<Complex_Matrix>>& at_k, int n_op,
                            std::vector<bool>& partner_done) {
  for (int mu = nu + 1; mu < static_cast<int>(at_k.size()); ++mu) {
    if (wendral::State.Irrep_Dim[mu] != n || partner_done[mu]) continue;
    bool conjugate = true;
    for (int g = 1; g <= n_op && conjugate; ++g)
      conjugate = std::abs(Trace(at_k[mu][g], big) - std::conj(Trace(at_k[nu][g], big))) < 1e-3;
    if (conjugate) {
      partner_done[mu] = true;
      return;
    }
  }
}

// Why the record of an irrep on a subspace is left out, or Made.
enum class Record_Status { Made, Parameter_Dependent, Arms_Not_Real, Too_Large, Over_Range, Not_Constant };

// The real matrices of a record of dimension d, and its listed arms with their parameters.
struct Record_Matrices {
  std::vector<std::vector<double>> real;
  std::vector<std::array<double, 3>> arms;
  std::vector<std::array<std::array<double, 3>, 3>> parameters;
  int d = 0;
  void List_Arms(const Subspace_Star& s, const std::vector<int>& listed) {
    for (int a : listed) {
      std::array<double, 3> g0;
      std::array<std::array<double, 3>, 3> g;
      Arm_Parameters(s, a, g0, g);
      arms.push_back(g0);
      parameters.push_back(g);
    }
  }
};

// Whether every entry of the matrices (the identity's left aside) is one of the constants.
bool Constant_Entries(const std::vector<std::vector<double>>& real) {
  bool constants = true;
  for (std::size_t g = 1; g < real.size() && constants; ++g)
    for (double x : real[g]) constants = constants && !Entry_Text(x).empty();
  return constants;
}

// The points at which the phases of each arm are taken out: an arm's own point, or minus that of
// the first arm of its pair (`first` tells which arm of a pair is listed), at k and at the second
// point.
void Arm_Points(const Subspace_Star& s, const std::vector<int>& partner, const std::vector<bool>& first,
                std::vector<std::array<double, 3>>& q, std::vector<std::array<double, 3>>& q_second) {
  for (int a = 0; a < s.Size(); ++a) {
    const int owner = first[a] ? a : partner[a];
    q[a] = Arm_Of(s.k, s.arm_ops[owner]);
    q_second[a] = Arm_Of(s.k_second, s.arm_ops[owner]);
    if (!first[a]) {
      for (double& x : q[a]) x = -x;
      for (double& x : q_second[a]) x = -x;
    }
  }
}

// The first arm of each pair k, -k (the partners of arms not yet taken).
std::vector<bool> First_Of_Pairs(const std::vector<int>& partner, bool skip_unpaired) {
  const int star = static_cast<int>(partner.size());
  std::vector<bool> first(star, false), used(first.size(), false);
  for (int a = 0; a < star; ++a) {
    if (used[a] || (skip_unpaired && partner[a] < 0)) continue;
    used[a] = used[partner[a]] = true;
    first[a] = true;
  }
  return first;
}

// A real-type irrep whose arms come with their -k: the arms joined with their -k, each pair
// listed once, in the first basis of the small irrep (as it comes first, then turned pair by
// pair) whose real form has entries among the constants.
Record_Status Real_Type_Matrices(const Subspace_Star& s, const std::vector<Complex_Matrix>& gamma, int nu, int n,
                                 const std::vector<Op>& ops, const std::vector<quellix::Vec3f>& centrings,
                                 Record_Matrices& m) {
  const int star = s.Size();
  // The partner's phases are those of -k.
  std::vector<int> partner(star, -1);
  for (int a = 0; a < star; ++a)
    for (int b = 0; b < star; ++b)
      if (b != a && Equivalent_K(s.arms[b], {-s.arms[a][0], -s.arms[a][1], -s.arms[a][2]}, centrings)) partner[a] = b;
  if (std::find(partner.begin(), partner.end(), -1) != partner.end()) return Record_Status::Arms_Not_Real;
  std::vector<std::array<double, 3>> q(star), q_second(q.size());
  Arm_Points(s, partner, First_Of_Pairs(partner, true), q, q_second);
  m.d = n * star;
  const auto bases = Small_Bases(nu, s.k, 400);
  for (std::size_t attempt = 0; attempt < 2 * bases.size(); ++attempt) {
    const auto& basis = bases[attempt % bases.size()];
    const bool turned = attempt >= bases.size();
    const auto d_k = Induced_On_Subspace(gamma, n, s.k, ops, s.arm_ops, &basis);
    const auto stored = Without_Phases(d_k, n, q, ops);
    const auto second =
        Without_Phases(Induced_On_Subspace(gamma, n, s.k_second, ops, s.arm_ops, &basis), n, q_second, ops);
    if (!Same_Matrices(stored, second)) return Record_Status::Parameter_Dependent;
    std::vector<int> listed;
    if (!Real_By_Arm_Pairs(d_k, n, s.arms, centrings, m.real, listed, &stored)) continue;
    bool made = false;
    if (turned) made = Turn_Arm_Pairs(m.real, n, static_cast<int>(listed.size()));
    for (int turn = 0; turn < 2 && !made && !turned; ++turn) {
      if (turn == 1) Align_Arm_Pairs(m.real, n, static_cast<int>(listed.size()));
      made = Constant_Entries(m.real);
    }
    if (made) {
      m.List_Arms(s, listed);
      return Record_Status::Made;
    }
  }
  return Record_Status::Arms_Not_Real;
}

// Any other irrep: arms in pairs k, -k share a block, the partner's phases those of -k; the
// real form in the first basis of the small irrep whose real form has entries among the
// constants (else the first basis).
Record_Status Real_Form_Matrices(const Subspace_Star& s, const std::vector<Complex_Matrix>& gamma, int nu, int n,
                                 const std::vector<Op>& ops, const std::vector<quellix::Vec3f>& centrings,
                                 Record_Matrices& m) {
  const int star = s.Size();
  const std::vector<int> pairs = Arm_Partners(s.arms, centrings);
  std::vector<int> listed;
  std::vector<std::array<double, 3>> q(star), q_second(q.size());
  if (!pairs.empty()) {
    Arm_Points(s, pairs, First_Of_Pairs(pairs, false), q, q_second);
  } else {
    for (int a = 0; a < star; ++a) {
      q[a] = Arm_Of(s.k, s.arm_ops[a]);
      q_second[a] = Arm_Of(s.k_second, s.arm_ops[a]);
    }
  }
  bool first_basis = true;
  for (const auto& basis : Small_Bases(nu, s.k, 400)) {
    const auto stored = Without_Phases(Induced_On_Subspace(gamma, n, s.k, ops, s.arm_ops, &basis), n, q, ops);
    const auto second =
        Without_Phases(Induced_On_Subspace(gamma, n, s.k_second, ops, s.arm_ops, &basis), n, q_second, ops);
    if (!Same_Matrices(stored, second)) return Record_Status::Parameter_Dependent;
    std::vector<int> basis_listed;
    std::vector<std::vector<double>> basis_real;
    if (!pairs.empty()) {
      basis_real = Paired_Real_Form(stored, n, pairs, basis_listed);
    } else {
      basis_real = Real_Form(stored, n, star);
      for (int a = 0; a < star; ++a) basis_listed.push_back(a);
    }
    const bool constants = Constant_Entries(basis_real);
    if (first_basis || constants) {
      m.real = std::move(basis_real);
      listed = std::move(basis_listed);
    }
    first_basis = false;
    if (constants) break;
  }
  m.d = 2 * n * star;
  m.List_Arms(s, listed);
  return Record_Status::Made;
}

// The records of the lines, planes and general point of a group with their free parameters,
// after the special points: the candidate subspaces, lines first; a subspace whose generic point
// an operator (or the operator and -1) carries into one done before is left out. Each small
// irrep at the generic point is written as Gamma(R) and its phases as the record's extra
// translations; the matrices are checked to be the same at a second point of the subspace.
void Subspace_Records(int group, const std::vector<Op>& ops, const std::vector<Op>& lattice_ops,
                      wendral::Seitz_Table& cosets, int n_op, const std::vector<quellix::Vec3f>& centrings,
                      const std::string& lattice, const double* values, int n_values, int& point, int& next,
                      std::ostream& out, Counts& counts) {
  using namespace wendral;
  const auto& range = gwendral::PIR_SG_Table[group];
  std::vector<K_Subspace> done;
  for (const K_Subspace& sub : Candidate_Subspaces(lattice_ops, centrings, values, n_values)) {
    const auto k = sub.At(Generic_Q);
    if (Met_Before(sub, k, done, ops, centrings)) continue;
    done.push_back(sub);
    const Subspace_Star s = Star_Of_Subspace(sub, ops, n_op, centrings);
    const int star = s.Size();
    bool minus_in_star = false;
    for (const auto& y : s.arms) minus_in_star = minus_in_star || Equivalent_K(y, {-k[0], -k[1], -k[2]}, centrings);
    const std::string point_label = std::string("K").append(std::to_string(point));
    ++point;
    ++counts.Points;
    const quellix::Vec3f kf = {static_cast<float>(k[0]), static_cast<float>(k[1]), static_cast<float>(k[2])};
    Little_Group_From_Cosets(Listing_Unit, kf, point_label, lattice, n_op, cosets, 0);
    if (wendral::State.Num_Ops * star != n_op) {
      ++counts.Engine_Order;
      continue;
    }
    const int n_irreps = wendral::State.Num_Irreps;
    std::vector<std::vector<Complex_Matrix>> gammas(n_irreps + 1), at_k(gammas.size());
    for (int nu = 1; nu <= n_irreps; ++nu) {
      gammas[nu] = Small_Gamma(nu, k);
      at_k[nu] = Induced_On_Subspace(gammas[nu], wendral::State.Irrep_Dim[nu], k, ops, s.arm_ops, nullptr);
    }
    std::vector<bool> partner_done(gammas.size(), false);
    for (int nu = 1; nu <= n_irreps; ++nu) {
      if (partner_done[nu]) continue;
      const int n = wendral::State.Irrep_Dim[nu];
      const int type = minus_in_star ? Herring_Type(gammas[nu], n, k, ops, n_op, centrings) : 2;
      if (type == 2 && minus_in_star) Mark_Conjugate_Partner(nu, n, n * star, at_k, n_op, partner_done);
      Record_Matrices m;
      Record_Status status = type == 1 ? Real_Type_Matrices(s, gammas[nu], nu, n, ops, centrings, m)
                                       : Real_Form_Matrices(s, gammas[nu], nu, n, ops, centrings, m);
      std::string text;
      if (status == Record_Status::Made) {
        if (m.d > gwendral::PIR_Max_Dim) {
          status = Record_Status::Too_Large;
        } else if (next > range.Last_Record) {
          status = Record_Status::Over_Range;
        } else {
          text = Record_Text(next, group, range.Symbol, point_label + "_" + std::to_string(nu), star, m.arms, ops,
                             m.real, m.d, type, &m.parameters, &s.free);
          if (text.empty()) status = Record_Status::Not_Constant;
        }
      }
      if (status != Record_Status::Made) {
        static const char* const why[] = {"",          "Parameter_Dependent", "Arms_Not_Real",
                                          "Too_Large", "Over_Range",          "Not_Constant"};
        int* const count[] = {nullptr,           &counts.Parameter_Dependent, &counts.Arms_Not_Real,
                              &counts.Too_Large, &counts.Over_Range,          &counts.Not_Constant};
        const auto reason = static_cast<std::size_t>(status);
        Left_Out(*count[reason], group, k, nu, why[reason]);
        continue;
      }
      out << text;
      ++next;
      ++counts.Records;
      ++counts.With_Parameters;
    }
  }
}

// The coset representatives of a group as operators (from 1), translations in cell fractions.
std::vector<Op> Coset_Operators(const wendral::Seitz_Table& cosets, int n_op) {
  std::vector<Op> ops(n_op + 1);
  for (int g = 1; g <= n_op; ++g) {
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) ops[g].R[i][j] = cosets[g][i][j];
      ops[g].t[i] = cosets[g][i][3] / 24.0;
    }
  }
  return ops;
}

// A real-type irrep whose arms are their own -k in a basis where its matrices are real. A change
// of basis of the induced irrep beyond phases would mix the blocks of the arms: for a star of
// several arms the small irrep is made real and then induced. False when no basis makes it real.
bool Make_Induced_Real(int nu, const std::array<double, 3>& k, const std::vector<Op>& ops,
                       const std::vector<Op>& arm_ops, int n, int star, std::vector<Complex_Matrix>& m,
                       std::vector<std::vector<double>>& real) {
  const int big = n * star;
  bool made_real = Real_By_Diagonal_Phases(m, big);
  if (!made_real && star == 1) made_real = Real_By_Eigenbasis(m, big);
  if (!made_real && star == 1) made_real = Real_By_Conjugation(nu, k, ops, arm_ops, m);
  if (!made_real && star > 1) {
    auto small = Small_Matrices(nu, k);
    Complex_Matrix basis;
    if (Real_By_Diagonal_Phases(small, n, 1e-5, &basis) || Real_By_Eigenbasis(small, n, &basis)) {
      m = Induced_Matrices(nu, k, ops, arm_ops, &basis);
      made_real = All_Real(m, 1e-4);
    }
  }
  if (!made_real) return false;
  real.resize(m.size());
  for (std::size_t g = 1; g < m.size(); ++g)
    for (const Cx& z : m[g]) real[g].push_back(z.real());
  return true;
}

// The real form of a complex or pseudoreal irrep at a special point, arms in pairs k, -k sharing
// a block, in the first basis of the small irrep whose real form has entries among the
// constants (else the first basis); record_arms gets the arms listed.
void Real_Form_At_Point(int nu, const std::array<double, 3>& k, const std::vector<Op>& ops,
                        const std::vector<Op>& arm_ops, int n, const std::vector<std::array<double, 3>>& arms,
                        const std::vector<quellix::Vec3f>& centrings, std::vector<std::vector<double>>& real,
                        std::vector<std::array<double, 3>>& record_arms) {
  const int star = static_cast<int>(arms.size());
  const std::vector<int> pairs = Arm_Partners(arms, centrings);
  bool first_basis = true;
  for (const auto& basis : Small_Bases(nu, k, 400)) {
    const auto induced = Induced_Matrices(nu, k, ops, arm_ops, &basis);
    std::vector<int> listed;
    std::vector<std::vector<double>> basis_real;
    if (!pairs.empty()) {
      basis_real = Paired_Real_Form(induced, n, pairs, listed);
    } else {
      basis_real = Real_Form(induced, n, star);
      for (int a = 0; a < star; ++a) listed.push_back(a);
    }
    const bool constants = Constant_Entries(basis_real);
    if (first_basis || constants) {
      real = std::move(basis_real);
      record_arms.clear();
      for (int a : listed) record_arms.push_back(arms[a]);
    }
    first_basis = false;
    if (constants) break;
  }
}

// The records of the irreps at a special point k with its star: each induced irrep by its type,
// a complex one once for its conjugate pair.
void Point_Records(int group, const std::array<double, 3>& k, const std::vector<std::array<double, 3>>& arms,
                   const std::vector<Op>& arm_ops, const std::string& point_label, const std::vector<Op>& ops, int n_op,
                   const std::vector<quellix::Vec3f>& centrings, int& next, std::ostream& out, Counts& counts) {
  using namespace wendral;
  const auto& range = gwendral::PIR_SG_Table[group];
  bool minus_in_star = false, arms_real = true;
  for (const auto& x : arms) {
    const std::array<double, 3> minus = {-x[0], -x[1], -x[2]};
    arms_real = arms_real && Equivalent_K(x, minus, centrings);
    for (const auto& y : arms) minus_in_star = minus_in_star || Equivalent_K(y, minus, centrings);
  }
  const int star = static_cast<int>(arms.size());
  std::vector<std::vector<Complex_Matrix>> irreps(State.Num_Irreps + 1);
  for (int nu = 1; nu <= State.Num_Irreps; ++nu) irreps[nu] = Induced_Matrices(nu, k, ops, arm_ops);
  std::vector<bool> partner_done(irreps.size(), false);
  for (int nu = 1; nu <= State.Num_Irreps; ++nu) {
    if (partner_done[nu]) continue;
    const int n = State.Irrep_Dim[nu];
    const int big = n * star;
    auto& m = irreps[nu];
    int type = 2;
    if (minus_in_star) {
      const int indicator = Indicator(m, n, arms, centrings);
      type = indicator == 1 ? 1 : indicator == -1 ? 3 : 2;
    }
    if (type == 2 && minus_in_star) Mark_Conjugate_Partner(nu, n, big, irreps, n_op, partner_done);
    std::vector<std::vector<double>> real;
    std::vector<std::array<double, 3>> record_arms = arms;
    int d = big;
    if (type == 1 && !arms_real) {
      std::vector<int> listed;
      if (!Real_By_Arm_Pairs_Search(nu, k, ops, arm_ops, n, arms, centrings, real, listed)) {
        Left_Out(counts.Arms_Not_Real, group, k, nu, "Arms_Not_Real");
        continue;
      }
      record_arms.clear();
      for (int a : listed) record_arms.push_back(arms[a]);
    } else if (type == 1) {
      if (!Make_Induced_Real(nu, k, ops, arm_ops, n, star, m, real)) {
        Left_Out(counts.Not_Real_Basis, group, k, nu, "Not_Real_Basis");
        continue;
      }
    } else {
      Real_Form_At_Point(nu, k, ops, arm_ops, n, arms, centrings, real, record_arms);
      d = 2 * big;
    }
    if (d > gwendral::PIR_Max_Dim) {
      Left_Out(counts.Too_Large, group, k, nu, "Too_Large");
      continue;
    }
    const std::string label =
        point_label == "GM" ? point_label + std::to_string(nu) : point_label + "_" + std::to_string(nu);
    if (next > range.Last_Record) {
      Left_Out(counts.Over_Range, group, k, nu, "Over_Range");
      continue;
    }
    const std::string text = Record_Text(next, group, range.Symbol, label, star, record_arms, ops, real, d, type);
    if (text.empty()) {
      Left_Out(counts.Not_Constant, group, k, nu, "Not_Constant");
      continue;
    }
    out << text;
    ++next;
    ++counts.Records;
  }
}

// The records of one group appended to `out`.
void Group_Records(int group, std::ostream& out, Counts& counts) {
  using namespace wendral;
  quellix::Slot_Vector<int> start;
  int n_gen = 0, n_op = 0;
  Seitz_Table cosets;
  List_Coset_Representatives(Listing_Unit, std::to_string(group), 1, start, n_gen, n_op, cosets, false);
  const auto centrings = State.Space_Group.Centring_Vectors;
  const std::string lattice = State.Space_Group.Lattice_Symbol;
  const std::vector<Op> ops = Coset_Operators(cosets, n_op);
  int next = gwendral::PIR_SG_Table[group].First_Record;
  ++counts.Groups;
  const std::vector<Op> lattice_ops = Holohedry(group, ops, centrings);
  // Thirds only on hexagonal axes (the corners of the hexagonal zone).
  const double values[5] = {0.0, 0.5, 1.0, 1.0 / 3, 2.0 / 3};
  const int n_values = State.Space_Group.Hexagonal_Axes ? 5 : 3;
  std::vector<std::array<double, 3>> taken;  // arms of the stars done, and their -k
  int point = 0;
  // The special points first (no line or plane through k keeps its symmetry), then the lines,
  // planes and the general point with their free parameters.
  for (int a = 0; a < n_values; ++a)
    for (int b = 0; b < n_values; ++b)
      for (int c = 0; c < n_values; ++c) {
        const std::array<double, 3> k = {values[a], values[b], values[c]};
        bool seen = false;
        for (const auto& t : taken) seen = seen || Equivalent_K(t, k, centrings);
        if (seen) continue;
        std::vector<int> free_coordinates;
        std::vector<std::array<double, 3>> free_basis;
        if (Fixed_Space(k, lattice_ops, centrings, free_coordinates, free_basis) != 0) continue;
        // The star: arm j = k·R_j^-1 of its coset representative h_j, h_1 the identity.
        std::vector<std::array<double, 3>> arms;
        std::vector<Op> arm_ops;
        Star_Arms(k, ops, n_op, centrings, arms, arm_ops);
        for (const auto& x : arms) {
          taken.push_back(x);
          taken.push_back({-x[0], -x[1], -x[2]});
        }
        const std::string point_label = point == 0 ? std::string("GM") : std::string("K").append(std::to_string(point));
        ++point;
        ++counts.Points;
        const quellix::Vec3f kf = {static_cast<float>(k[0]), static_cast<float>(k[1]), static_cast<float>(k[2])};
        Little_Group_From_Cosets(Listing_Unit, kf, point_label, lattice, n_op, cosets, 0);
        if (State.Num_Ops * static_cast<int>(arms.size()) != n_op) {
          ++counts.Engine_Order;
          continue;
        }
        Point_Records(group, k, arms, arm_ops, point_label, ops, n_op, centrings, next, out, counts);
      }
  Subspace_Records(group, ops, lattice_ops, cosets, n_op, centrings, lattice, values, n_values, point, next, out,
                   counts);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: make_pir_data OUTPUT_FILE [--list-left-out] [GROUP_NUMBER ...]\n";
    return 2;
  }
  const std::string output = argv[1];
  std::vector<int> groups;
  for (int i = 2; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--list-left-out") {
      List_Left_Out = true;
      continue;
    }
    const int g = std::atoi(argv[i]);
    if (g < 1 || g > 230) {
      std::cerr << "make_pir_data: group number outside 1..230: " << argv[i] << '\n';
      return 2;
    }
    groups.push_back(g);
  }
  if (groups.empty())
    for (int g = 1; g <= 230; ++g) groups.push_back(g);

  namespace sys = quellix::system;
  wendral::Reset_State();
  sys::Open_Options options;
  options.status = sys::File_Status::Unknown;
  options.action = sys::File_Action::Write;
  sys::Open_Unit(wendral::Listing_Unit, "/dev/null", options);

  std::ostringstream records;
  Counts counts;
  try {
    for (int g : groups) Group_Records(g, records, counts);
  } catch (const wendral::Run_Stop& stop) {
    std::cerr << "make_pir_data: the irreps engine stopped\n";
    return 1;
  }
  sys::Close_Unit(wendral::Listing_Unit);
  {
    quellix::system::Checked_Ofstream file(output, std::ios::trunc);
    file << "Physically irreducible representations of the space groups: the special k points with coordinates 0,"
            " 1/2, 1 (1/3, 2/3 on hexagonal axes), the lines, planes and general point with free parameters\n"
            "Generated by make_pir_data from the irreducible representations of the little group (method of Zak)\n"
            "Record layout: number, group, \"symbol\", \"label\", dimension, type, star, arms, operators\n"
         << records.str();
    if (!file) {
      std::cerr << "make_pir_data: cannot write " << output << '\n';
      return 1;
    }
  }
  // Read the file back and test every record.
  std::string directory = output.substr(0, output.find_last_of('/') + 1);
  const std::string name = output.substr(directory.size());
  if (name != "PIR_data.txt") {
    std::cout << " Records: " << counts.Records << " (not read back: the file is not named PIR_data.txt)\n";
  } else {
    gwendral::Read_PIR_Data(directory.empty() ? std::optional<std::string_view>() : std::string_view(directory));
    if (gwendral::PIR_Error_Flag) {
      std::cerr << "make_pir_data: " << gwendral::PIR_Error_Message << '\n';
      return 1;
    }
    int tested = 0;
    for (int n = 1; n <= gwendral::PIR_Max_Records; ++n) {
      if (gwendral::PIR_Database.K_Count[n] < 1) continue;
      gwendral::pir_data_test_multiplication_table(n);
      if (gwendral::PIR_Error_Flag) {
        std::cerr << "make_pir_data: record " << n << ": " << gwendral::PIR_Error_Message << '\n';
        return 1;
      }
      ++tested;
    }
    std::cout << " Records: " << counts.Records << ", read back and tested: " << tested << '\n';
  }
  std::cout << " Groups: " << counts.Groups << ", stars: " << counts.Points << ", records with free parameters "
            << counts.With_Parameters << '\n'
            << " Left out: real-type irreps without real matrices " << counts.Not_Real_Basis
            << ", real-type irreps of stars whose arms are not their own -k " << counts.Arms_Not_Real
            << ", entries outside the constants " << counts.Not_Constant << ", dimension over 48 " << counts.Too_Large
            << ", beyond the group's range " << counts.Over_Range << ", little group of another order "
            << counts.Engine_Order << ", matrices that change along the line or plane " << counts.Parameter_Dependent
            << '\n';
  return 0;
}

// make_pir_data: writes the database of physically irreducible representations (PIR_data.txt)
// from the suite's own irreps engine (the little group of k and its irreps by the method of Zak).
//
//   make_pir_data OUTPUT_FILE [--list-left-out] [GROUP_NUMBER ...]
//
// Without group numbers every group 1..230 is written; --list-left-out lists every irrep left
// out with its reason. For each group the stars of the k points with coordinates 0, 1/2, 1 (and
// 1/3, 2/3 on hexagonal axes) of the conventional reciprocal cell are taken, Gamma first, the
// special points (no line or plane of symmetry through k keeps its little co-group) before the
// others; a star met before, or the star of -k of one met before, is left out (it gives the same
// physically irreducible representations). Each small irrep of the little group is induced to
// the group (arm j = k·R_j^-1 for the coset representative h_j), its Frobenius-Schur indicator
// taken over the coset representatives times the translations, and the induced irrep D becomes:
//   - real type, arms their own -k: D in a basis where its matrices are real: a diagonal change
//     of phases, or the eigenbasis of a Hermitian combination of one or two matrices followed by
//     such a change (the first that gives entries among the constants), for a star of several
//     arms found on the small irrep and induced;
//   - real type, arms not their own -k: D in the basis of vectors fixed by the conjugation that
//     joins each arm to the arm of its -k, one arm of each pair listed (cos/sin block of k, -k);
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

namespace {

using Cx = std::complex<double>;
constexpr double Two_Pi = 6.283185307179586;

struct Counts {
  int Records = 0, Not_Real_Basis = 0, Not_Constant = 0, Over_Range = 0, Groups = 0, Points = 0;
  int Arms_Not_Real = 0, Too_Large = 0, Engine_Order = 0;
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
  const int det = r[0][0] * (r[1][1] * r[2][2] - r[1][2] * r[2][1]) - r[0][1] * (r[1][0] * r[2][2] - r[1][2] * r[2][0]) +
                  r[0][2] * (r[1][0] * r[2][1] - r[1][1] * r[2][0]);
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
        m[(r - 1) * n + (col - 1)] = phase * std::polar(static_cast<double>(s.Amp(r, col, nu, c)),
                                                         Two_Pi * s.Phase(r, col, nu, c));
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
  std::vector<Cx> phase(static_cast<std::size_t>(big));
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
  std::vector<double> theta(static_cast<std::size_t>(n), 0.0);
  std::vector<bool> set(static_cast<std::size_t>(n), false);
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
              for (int b = 0; b < n; ++b)
                sum += std::conj(Cx(vectors(a, r))) * m[x][a * n + b] * Cx(vectors(b, c));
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
std::string Record_Text(int number, int group, std::string_view symbol, const std::string& label, int star,
                        const std::vector<std::array<double, 3>>& arms, const std::vector<Op>& ops,
                        const std::vector<std::vector<double>>& real, int d, int type) {
  std::ostringstream out;
  const int n_ops = static_cast<int>(ops.size()) - 1;
  out << number << ' ' << group << " \"" << symbol << "\" \"" << label << "\" " << d << ' ' << type << ' ' << star
      << ' ' << arms.size() << ' ' << n_ops << '\n';
  std::string kline;
  for (const auto& k : arms) {
    std::vector<int> g0 = {static_cast<int>(std::lround(6 * k[0])), static_cast<int>(std::lround(6 * k[1])),
                           static_cast<int>(std::lround(6 * k[2])), 6};
    const int kg = Gcd_All(g0);
    for (int& x : g0) x /= kg;
    out << g0[0] << ' ' << g0[1] << ' ' << g0[2] << ' ' << g0[3] << " 0 0 0 0 0 0 0 0 0 0 0 0\n";
  }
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
  std::vector<Complex_Matrix> m(static_cast<std::size_t>(s.Num_Ops) + 1);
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
bool Real_By_Arm_Pairs(const std::vector<Complex_Matrix>& m, int n, const std::vector<std::array<double, 3>>& arms,
                       const std::vector<quellix::Vec3f>& centrings, std::vector<std::vector<double>>& real,
                       std::vector<int>& listed) {
  const int star = static_cast<int>(arms.size()), big = n * star, ops = static_cast<int>(m.size()) - 1;
  std::vector<int> partner(static_cast<std::size_t>(star), -1);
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
        x[(partner[a] * n + i) * big + a * n + j] = Cx(1.0 + 0.37 * ((7 * i + 3 * j + a) % 11), 0.29 * ((5 * i + j) % 13));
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
  std::vector<bool> used(static_cast<std::size_t>(star), false);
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
    const Complex_Matrix t = Conjugated(m[g], w, big);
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

// Bases of the small irrep nu to try, the engine's own first: then the eigenbases of Hermitian
// combinations D(g) + D(g)† + w (D(h) + D(h)†) of one or two operators of G_k with distinct
// eigenvalues, each eigenvector's phase set to make its largest component real and positive.
std::vector<Complex_Matrix> Small_Bases(int nu, const std::array<double, 3>& k, std::size_t limit) {
  const int n = wendral::State.Irrep_Dim[nu];
  std::vector<Complex_Matrix> bases(1, Complex_Matrix(static_cast<std::size_t>(n) * n, Cx{}));
  for (int i = 0; i < n; ++i) bases[0][i * n + i] = 1.0;
  if (n < 2) return bases;
  const auto small = Small_Matrices(nu, k);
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

// True when k is a special point: the vectors d with d R = d for every rotation R of its little
// co-group (k R^-1 = k modulo the reciprocal lattice) are 0 alone.
bool Special_Point(const std::array<double, 3>& k, const std::vector<Op>& ops,
                   const std::vector<quellix::Vec3f>& centrings) {
  std::vector<std::array<double, 3>> rows;  // rows of R^T - 1 over the little co-group
  for (std::size_t g = 1; g < ops.size(); ++g) {
    if (!Equivalent_K(Arm_Of(k, ops[g]), k, centrings)) continue;
    for (int j = 0; j < 3; ++j) {
      std::array<double, 3> row{};
      for (int i = 0; i < 3; ++i) row[i] = ops[g].R[i][j] - (i == j ? 1.0 : 0.0);
      rows.push_back(row);
    }
  }
  int rank = 0;
  for (int col = 0; col < 3; ++col) {
    std::size_t pivot = rank;
    for (std::size_t r = rank; r < rows.size(); ++r)
      if (std::fabs(rows[r][col]) > std::fabs(rows[pivot][col])) pivot = r;
    if (pivot >= rows.size() || std::fabs(rows[pivot][col]) < 1e-9) continue;
    std::swap(rows[pivot], rows[rank]);
    for (std::size_t r = rank + 1; r < rows.size(); ++r) {
      const double f = rows[r][col] / rows[rank][col];
      for (int i = 0; i < 3; ++i) rows[r][i] -= f * rows[rank][i];
    }
    ++rank;
  }
  return rank == 3;
}

// The records of one group appended to `out`.
void Group_Records(int group, std::ostream& out, Counts& counts) {
  using namespace wendral;
  std::vector<int> start;
  int n_gen = 0, n_op = 0;
  Seitz_Table cosets;
  List_Coset_Representatives(Listing_Unit, std::to_string(group), 1, start, n_gen, n_op, cosets, false);
  const auto centrings = State.Space_Group.Centring_Vectors;
  const std::string lattice = State.Space_Group.Lattice_Symbol;
  std::vector<Op> ops(static_cast<std::size_t>(n_op) + 1);
  for (int g = 1; g <= n_op; ++g) {
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) ops[g].R[i][j] = cosets[g][i][j];
      ops[g].t[i] = cosets[g][i][3] / 24.0;
    }
  }
  const auto& range = gwendral::PIR_SG_Table[group];
  int next = range.First_Record;
  ++counts.Groups;
  // Thirds only on hexagonal axes (the corners of the hexagonal zone).
  const double values[5] = {0.0, 0.5, 1.0, 1.0 / 3, 2.0 / 3};
  const int n_values = State.Space_Group.Hexagonal_Axes ? 5 : 3;
  std::vector<std::array<double, 3>> taken;  // arms of the stars done, and their -k
  int point = 0;
  // The special points first (no line or plane through k keeps its little co-group), then the
  // points of lines and planes of symmetry, so that a full range of records loses the latter.
  for (int pass = 0; pass < 2; ++pass)
  for (int a = 0; a < n_values; ++a)
    for (int b = 0; b < n_values; ++b)
      for (int c = 0; c < n_values; ++c) {
        const std::array<double, 3> k = {values[a], values[b], values[c]};
        bool seen = false;
        for (const auto& t : taken) seen = seen || Equivalent_K(t, k, centrings);
        if (seen) continue;
        if (Special_Point(k, ops, centrings) != (pass == 0)) continue;
        // The star: arm j = k·R_j^-1 of its coset representative h_j, h_1 the identity.
        std::vector<std::array<double, 3>> arms;
        std::vector<Op> arm_ops;
        for (int g = 1; g <= n_op; ++g) {
          const auto arm = Arm_Of(k, ops[g]);
          bool known = false;
          for (const auto& x : arms) known = known || Equivalent_K(x, arm, centrings);
          if (known) continue;
          arms.push_back(arm);
          arm_ops.push_back(ops[g]);
        }
        bool minus_in_star = false, arms_real = true;
        for (const auto& x : arms) {
          const std::array<double, 3> minus = {-x[0], -x[1], -x[2]};
          arms_real = arms_real && Equivalent_K(x, minus, centrings);
          for (const auto& y : arms) minus_in_star = minus_in_star || Equivalent_K(y, minus, centrings);
        }
        for (const auto& x : arms) {
          taken.push_back(x);
          taken.push_back({-x[0], -x[1], -x[2]});
        }
        const std::string point_label = point == 0 ? std::string("GM") : std::string("K").append(std::to_string(point));
        ++point;
        ++counts.Points;
        const int star = static_cast<int>(arms.size());
        const quellix::Vec3f kf = {static_cast<float>(k[0]), static_cast<float>(k[1]), static_cast<float>(k[2])};
        Little_Group_From_Cosets(Listing_Unit, kf, point_label, lattice, n_op, cosets, 0);
        if (State.Num_Ops * star != n_op) {
          ++counts.Engine_Order;
          continue;
        }
        std::vector<std::vector<Complex_Matrix>> irreps(static_cast<std::size_t>(State.Num_Irreps) + 1);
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
          if (type == 2 && minus_in_star) {
            // Its conjugate among the later irreps gives the same real representation.
            for (int mu = nu + 1; mu <= State.Num_Irreps; ++mu) {
              if (State.Irrep_Dim[mu] != n || partner_done[mu]) continue;
              bool conjugate = true;
              for (int g = 1; g <= n_op && conjugate; ++g)
                conjugate = std::abs(Trace(irreps[mu][g], big) - std::conj(Trace(m[g], big))) < 1e-3;
              if (conjugate) {
                partner_done[mu] = true;
                break;
              }
            }
          }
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
            // A change of basis of the induced irrep beyond phases would mix the blocks of the
            // arms: for a star of several arms the small irrep is made real and then induced.
            bool made_real = Real_By_Diagonal_Phases(m, big);
            if (!made_real && star == 1) made_real = Real_By_Eigenbasis(m, big);
            if (!made_real && star > 1) {
              auto small = Small_Matrices(nu, k);
              Complex_Matrix basis;
              if (Real_By_Diagonal_Phases(small, n, 1e-5, &basis) || Real_By_Eigenbasis(small, n, &basis)) {
                m = Induced_Matrices(nu, k, ops, arm_ops, &basis);
                made_real = All_Real(m, 1e-4);
              }
            }
            if (!made_real) {
              Left_Out(counts.Not_Real_Basis, group, k, nu, "Not_Real_Basis");
              continue;
            }
            real.resize(m.size());
            for (std::size_t g = 1; g < m.size(); ++g)
              for (const Cx& z : m[g]) real[g].push_back(z.real());
          } else {
            real = Real_Form(m, n, star);
            d = 2 * big;
          }
          if (d > gwendral::PIR_Max_Dim) {
            Left_Out(counts.Too_Large, group, k, nu, "Too_Large");
            continue;
          }
          const std::string label = point == 1 ? point_label + std::to_string(nu) : point_label + "_" + std::to_string(nu);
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
    std::ofstream file(output, std::ios::trunc);
    file << "Physically irreducible representations of the space groups at the k points with coordinates 0, 1/2, 1"
            " (1/3, 2/3 on hexagonal axes)\n"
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
  std::cout << " Groups: " << counts.Groups << ", k points: " << counts.Points << '\n'
            << " Left out: real-type irreps without real matrices " << counts.Not_Real_Basis
            << ", real-type irreps of stars whose arms are not their own -k " << counts.Arms_Not_Real
            << ", entries outside the constants " << counts.Not_Constant << ", dimension over 48 " << counts.Too_Large
            << ", beyond the group's range " << counts.Over_Range << ", little group of another order "
            << counts.Engine_Order << '\n';
  return 0;
}

// make_pir_data: writes the database of physically irreducible representations (PIR_data.txt)
// from the suite's own irreps engine (the little group of k and its irreps by the method of Zak).
//
//   make_pir_data OUTPUT_FILE [GROUP_NUMBER ...]
//
// Without group numbers every group 1..230 is written. For each group the k points whose star
// has one arm (k fixed by every rotation of the point group up to a reciprocal lattice vector)
// are taken among the points with coordinates 0, 1/2, 1, 1/3, 2/3 in the conventional reciprocal
// cell, Gamma first; a point whose -k was already taken gives the same physically irreducible
// representations and is left out. Each irrep D = A + iB of the group at such a k becomes:
//   - real type with real matrices: D itself;
//   - complex type (D not equivalent to D*): the real form [[A, B], [-B, A]] once for the pair;
//   - pseudoreal type: the real form [[A, B], [-B, A]].
// Real-type irreps whose matrices are not real in the engine's basis, and matrices with an entry
// that is none of the database's constants, are left out and counted on the standard output.
// The records of a group are numbered from the first record of its range; records beyond the
// range are left out and counted too. The file is read back and every record passes the
// multiplication-table test before the program ends with status 0.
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
#include "pir_database.h"
#include "system/units.h"
#include "wendral.h"

namespace {

using Cx = std::complex<double>;
constexpr double Two_Pi = 6.283185307179586;

struct Counts {
  int Records = 0, Not_Real_Basis = 0, Not_Constant = 0, Over_Range = 0, Groups = 0, Points = 0;
};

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

// One arm: k·R ≡ k for every rotation of the group.
bool One_Arm(const std::array<double, 3>& k, int n_op, const wendral::Seitz_Table& cosets,
             const std::vector<quellix::Vec3f>& centrings) {
  for (int g = 1; g <= n_op; ++g) {
    std::array<double, 3> kr{};
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i) kr[j] += k[i] * cosets[g][i][j];
    if (!Equivalent_K(k, kr, centrings)) return false;
  }
  return true;
}

Cx Element(int r, int c, int nu, int g) {
  return std::polar(static_cast<double>(wendral::State.Amp(r, c, nu, g)),
                    Two_Pi * wendral::State.Phase(r, c, nu, g));
}

using Complex_Matrices = std::vector<std::vector<Cx>>;  // per operator g (from 1), n x n row by row

Complex_Matrices Irrep_Matrices(int nu) {
  const auto& s = wendral::State;
  const int n = s.Irrep_Dim[nu];
  Complex_Matrices m(static_cast<std::size_t>(s.Num_Ops) + 1);
  for (int g = 1; g <= s.Num_Ops; ++g) {
    m[g].resize(static_cast<std::size_t>(n) * n);
    for (int r = 1; r <= n; ++r)
      for (int c = 1; c <= n; ++c) m[g][(r - 1) * n + (c - 1)] = Element(r, c, nu, g);
  }
  return m;
}

Cx Character(const Complex_Matrices& m, int g, int n) {
  Cx t{};
  for (int i = 0; i < n; ++i) t += m[g][i * n + i];
  return t;
}

// Frobenius-Schur indicator over the coset representatives: the mean of tr D(g)^2.
int Indicator(const Complex_Matrices& m, int n) {
  const int ops = wendral::State.Num_Ops;
  Cx sum{};
  for (int g = 1; g <= ops; ++g)
    for (int i = 0; i < n; ++i)
      for (int l = 0; l < n; ++l) sum += m[g][i * n + l] * m[g][l * n + i];
  return static_cast<int>(std::lround(sum.real() / ops));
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

// One record as text, or empty when an entry is none of the constants.
std::string Record_Text(int number, int group, std::string_view symbol, const std::string& label,
                        const std::array<double, 3>& k, const std::vector<std::vector<double>>& real, int d,
                        int type) {
  const auto& s = wendral::State;
  std::ostringstream out;
  out << number << ' ' << group << " \"" << symbol << "\" \"" << label << "\" " << d << ' ' << type << " 1 1 "
      << s.Num_Ops << '\n';
  std::vector<int> g0 = {static_cast<int>(std::lround(6 * k[0])), static_cast<int>(std::lround(6 * k[1])),
                         static_cast<int>(std::lround(6 * k[2])), 6};
  const int kg = Gcd_All(g0);
  for (int& x : g0) x /= kg;
  out << g0[0] << ' ' << g0[1] << ' ' << g0[2] << ' ' << g0[3] << " 0 0 0 0 0 0 0 0 0 0 0 0\n";
  for (int g = 1; g <= s.Num_Ops; ++g) {
    std::vector<int> op;
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) op.push_back(24 * s.Op_Rot[g][i][j]);
      // The translation as the engine gave it: the matrices belong to this operator, and a
      // lattice translation would change them by its phase.
      op.push_back(static_cast<int>(std::lround(24 * static_cast<double>(s.Op_Trans[g][i]))));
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

std::vector<std::vector<double>> Real_Form(const Complex_Matrices& m, int n) {
  const int d = 2 * n;
  std::vector<std::vector<double>> real(m.size());
  for (std::size_t g = 1; g < m.size(); ++g) {
    real[g].assign(static_cast<std::size_t>(d) * d, 0.0);
    for (int r = 0; r < n; ++r)
      for (int c = 0; c < n; ++c) {
        const Cx z = m[g][r * n + c];
        real[g][r * d + c] = z.real();
        real[g][r * d + n + c] = z.imag();
        real[g][(n + r) * d + c] = -z.imag();
        real[g][(n + r) * d + n + c] = z.real();
      }
  }
  return real;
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
  const auto& range = gwendral::PIR_SG_Table[group];
  int next = range.First_Record;
  ++counts.Groups;
  // Thirds only on hexagonal axes (the corners of the hexagonal zone).
  const double values[5] = {0.0, 0.5, 1.0, 1.0 / 3, 2.0 / 3};
  const int n_values = State.Space_Group.Hexagonal_Axes ? 5 : 3;
  std::vector<std::array<double, 3>> taken;
  int point = 0;
  for (int a = 0; a < n_values; ++a)
    for (int b = 0; b < n_values; ++b)
      for (int c = 0; c < n_values; ++c) {
        const std::array<double, 3> k = {values[a], values[b], values[c]};
        const std::array<double, 3> minus = {-k[0], -k[1], -k[2]};
        bool seen = false;
        for (const auto& t : taken) seen = seen || Equivalent_K(t, k, centrings) || Equivalent_K(t, minus, centrings);
        if (seen || !One_Arm(k, n_op, cosets, centrings)) continue;
        taken.push_back(k);
        const std::string point_label = point == 0 ? std::string("GM") : std::string("K").append(std::to_string(point));
        ++point;
        ++counts.Points;
        const quellix::Vec3f kf = {static_cast<float>(k[0]), static_cast<float>(k[1]), static_cast<float>(k[2])};
        Little_Group_From_Cosets(Listing_Unit, kf, point_label, lattice, n_op, cosets, 0);
        const bool real_k = Equivalent_K(k, minus, centrings);
        std::vector<Complex_Matrices> irreps(static_cast<std::size_t>(State.Num_Irreps) + 1);
        for (int nu = 1; nu <= State.Num_Irreps; ++nu) irreps[nu] = Irrep_Matrices(nu);
        std::vector<bool> partner_done(irreps.size(), false);
        for (int nu = 1; nu <= State.Num_Irreps; ++nu) {
          if (partner_done[nu]) continue;
          const int n = State.Irrep_Dim[nu];
          const Complex_Matrices& m = irreps[nu];
          int type = 3;
          if (real_k) {
            const int indicator = Indicator(m, n);
            type = indicator == 1 ? 1 : indicator == -1 ? 3 : 2;
          } else {
            type = 2;
          }
          if (type == 2 && real_k) {
            // Its conjugate among the later irreps gives the same real representation.
            for (int mu = nu + 1; mu <= State.Num_Irreps; ++mu) {
              if (State.Irrep_Dim[mu] != n) continue;
              bool conjugate = true;
              for (int g = 1; g <= State.Num_Ops && conjugate; ++g)
                conjugate = std::abs(Character(irreps[mu], g, n) - std::conj(Character(m, g, n))) < 1e-3;
              if (conjugate) {
                partner_done[mu] = true;
                break;
              }
            }
          }
          std::vector<std::vector<double>> real;
          int d = n;
          if (type == 1) {
            bool is_real = true;
            real.resize(m.size());
            for (int g = 1; g <= State.Num_Ops; ++g)
              for (const Cx& z : m[g]) {
                is_real = is_real && std::fabs(z.imag()) < 1e-5;
                real[g].push_back(z.real());
              }
            if (!is_real) {
              ++counts.Not_Real_Basis;
              continue;
            }
          } else {
            real = Real_Form(m, n);
            d = 2 * n;
          }
          const std::string label = point == 1 ? point_label + std::to_string(nu) : point_label + "_" + std::to_string(nu);
          if (next > range.Last_Record) {
            ++counts.Over_Range;
            continue;
          }
          const std::string text = Record_Text(next, group, range.Symbol, label, k, real, d, type);
          if (text.empty()) {
            ++counts.Not_Constant;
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
    std::cerr << "usage: make_pir_data OUTPUT_FILE [GROUP_NUMBER ...]\n";
    return 2;
  }
  const std::string output = argv[1];
  std::vector<int> groups;
  for (int i = 2; i < argc; ++i) {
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
    file << "Physically irreducible representations of the space groups at the k points of one-arm stars\n"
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
  std::cout << " Groups: " << counts.Groups << ", one-arm k points: " << counts.Points << '\n'
            << " Left out: real-type irreps without real matrices " << counts.Not_Real_Basis
            << ", entries outside the constants " << counts.Not_Constant << ", beyond the group's range "
            << counts.Over_Range << '\n';
  return 0;
}

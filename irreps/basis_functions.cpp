// Basis functions of the irreps contained in the representation of a site, by projection
// operators applied to unit vectors on the first atom; the symbolic Fourier coefficients of the
// atoms and the block of lines for the refinement control file.
#include <cmath>
#include <complex>
#include <iostream>
#include <numbers>

#include "math/comparisons.h"
#include "math/math_state.h"
#include "strings/fixed_text.h"
#include "system/format_engine.h"
#include "system/units.h"
#include "wendral.h"

namespace wendral {

namespace sys = quellix::system;
using quellix::math::Is_Integer;
using Cf = std::complex<float>;
using Cd = std::complex<double>;

namespace {

constexpr double Two_Pi = 2.0 * std::numbers::pi;
constexpr std::string_view Coefficient_Letters = "uvwpqrabcdefglmnstUVWPQRABCDEFGLMNST";
// Prefixes of the two-character constant symbols r0 .. t9, then further letters that name no
// coefficient, so that every constant has a symbol of its own.
constexpr std::string_view Constant_Prefixes = "rpqsthjkoxyz";

void Listing(std::string_view line) { sys::Write_Record(Listing_Unit, line); }
void Block(std::string_view line) { sys::Write_Record(Block_Unit, line); }

// An integer right-aligned in `width` columns, or in as many as it needs.
std::string Field(int value, int width) {
  std::string text = std::to_string(value);
  return text.size() < static_cast<std::size_t>(width) ? std::string(width - text.size(), ' ') + text : text;
}

std::string Coefficient_Symbol(int n) {
  if (n <= static_cast<int>(Coefficient_Letters.size())) return std::string(1, Coefficient_Letters[n - 1]);
  return "k" + std::to_string(n);
}

std::string Constant_Symbol(int k) {
  const int prefix = (k - 1) / 10;
  if (prefix >= static_cast<int>(Constant_Prefixes.size())) {
    Stop_Run(" => More than 120 distinct real constants in the basis functions: no symbols are left to name them!");
  }
  return std::string(1, Constant_Prefixes[prefix]) + std::to_string((k - 1) % 10);
}

bool All_Integral(const std::vector<float>& values) {
  for (const float v : values)
    if (!Is_Integer(v)) return false;
  return true;
}

// Basis functions of the current irrep: component c = 3(a−1)+β of function n.
struct Basis {
  int m = 0;
  int rows = 0;
  quellix::Slot_Vector<std::vector<Cf>> columns;  // functions 1..m
  quellix::Slot_Vector<bool> imaginary;
  std::vector<float> constants;
};

// The three values of atom j of function n, real or imaginary parts.
void Atom_Values(const Basis& b, int n, int j, bool imaginary, float v[3]) {
  for (int beta = 0; beta < 3; ++beta) {
    const Cf z = b.columns[n][3 * (j - 1) + beta];
    v[beta] = imaginary ? z.imag() : z.real();
  }
}

// The BASR or BASI line of atom j and its three component expressions.
std::string Coefficient_Set(const Basis& b, int j, bool imaginary, std::array<std::string, 3>& parts) {
  std::string line = imaginary ? "BASI " : "BASR ";
  parts = {"", "", ""};
  for (int n = 1; n <= b.m; ++n) {
    float v[3];
    Atom_Values(b, n, j, imaginary, v);
    const std::string symbol = Coefficient_Symbol(n);
    if (Is_Integer(v[0]) && Is_Integer(v[1]) && Is_Integer(v[2])) {
      line += sys::Write_Format("(3i3,1x)", Nint(v[0]), Nint(v[1]), Nint(v[2]));
      for (int c = 0; c < 3; ++c) {
        const int value = Nint(v[c]);
        if (value == 0) continue;
        parts[c] += (value < 0 ? "-" : "+") + (std::abs(value) != 1 ? std::to_string(std::abs(value)) : "") + symbol;
      }
    } else {
      line += sys::Write_Format("(3f8.4,1x)", v[0], v[1], v[2]);
      for (int c = 0; c < 3; ++c) {
        const float y = v[c];
        if (std::fabs(y) <= 0.001f) continue;
        std::string term = y > 0 ? "+" : "-";
        if (Is_Integer(y)) {
          if (std::abs(Nint(y)) != 1) term += std::to_string(std::abs(Nint(y)));
        } else {
          for (std::size_t k = 0; k < b.constants.size(); ++k) {
            if (std::fabs(std::fabs(y) - b.constants[k]) < 0.001f) {
              term += Constant_Symbol(static_cast<int>(k) + 1) + ".";
              break;
            }
          }
        }
        parts[c] += term + symbol;
      }
    }
  }
  if (!parts[0].empty() || !parts[1].empty() || !parts[2].empty()) {
    for (auto& p : parts) {
      if (p.empty()) {
        p = "0";
      } else if (p[0] == '+') {
        p[0] = ' ';
      }
    }
  }
  return std::string(quellix::strings::Trim_Right(line));
}

// The value of the constant of a two-character symbol; 0 when none has it.
float Constant_Value(const Basis& b, std::string_view symbol) {
  for (std::size_t k = 0; k < b.constants.size(); ++k)
    if (Constant_Symbol(static_cast<int>(k) + 1) == symbol) return b.constants[k];
  return 0.0f;
}

// Negates each comma-separated component of a vector text on its leading sign.
std::string Negate_Components(const std::string& text) {
  std::string out;
  std::size_t from = 0;
  for (int c = 0; c < 3; ++c) {
    const auto comma = c < 2 ? text.find(',', from) : std::string::npos;
    std::string part = Without_Blanks(text.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
    if (!part.empty() && part[0] == '-') {
      part.erase(0, 1);
    } else if (part != "0") {
      part = "-" + part;
    }
    out += (c > 0 ? "," : "") + part;
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  return out;
}

// The Sk line of atom j from its real and imaginary texts: paired as (cR±i.cI).(A) when both
// parts share their vector, with the phase of that complex constant.
std::string Sk_Line(const Basis& b, const std::string& real_text, const std::string& imag_text) {
  std::string e = Without_Blanks(real_text) + Without_Blanks(imag_text);
  const auto p1 = e.find('.'), p2 = e.rfind('.'), q = e.find('i');
  if (p1 != std::string::npos && p1 != p2 && q != std::string::npos && q >= p1 + 4 && p2 + 2 < e.size()) {
    const std::string a = e.substr(p1 + 2, q - 3 - (p1 + 2) + 1);
    const std::string bvec = e.substr(p2 + 2, e.size() - 1 - (p2 + 2));
    const auto colon = e.find(':');
    const std::string c_r = e.substr(colon + 1, p1 - colon - 1);
    const std::string c_i = e.substr(q + 1, p2 - q - 1);
    const std::string label = e.substr(0, colon + 1);
    if (a == bvec) {
      e = label + " (" + c_r + "+i." + c_i + ").(" + a + ")";
    } else if (Negate_Components(bvec) == a) {
      e = label + " (" + c_r + "-i." + c_i + ").(" + a + ")";
    }
  }
  if (const auto colon = e.find(':'); colon != std::string::npos && (colon + 1 >= e.size() || e[colon + 1] != ' ')) {
    e.insert(colon + 1, " ");
  }
  if (const auto i = e.find('i'); i != std::string::npos && (i + 1 >= e.size() || e[i + 1] != '.'))
    e.insert(i + 1, ".");
  if (const auto o = e.find(").("); o != std::string::npos && o >= 7) {
    float c_r = Constant_Value(b, e.substr(o - 7, 2));
    float c_i = Constant_Value(b, e.substr(o - 2, 2));
    if (e[o - 5] == '-') c_i = -c_i;
    const float phi = std::atan2(c_i, c_r) * 0.15915494f;
    std::string tail =
        sys::Write_Format("(a,f10.7,a)", phi >= 0 ? " . exp{ 2.pi.i." : " . exp{-2.pi.i.", std::fabs(phi), "}");
    e += " = " + e.substr(o + 2, 40) + tail;
  }
  return e;
}

}  // namespace

void Factor_Common_Constant(const std::array<std::string, 3>& parts_in, std::string& text) {
  std::array<std::string, 3> parts;
  for (int i = 0; i < 3; ++i) parts[i] = std::string(quellix::strings::Trim_Right(parts_in[i]));
  text = "(" + parts[0] + "," + parts[1] + "," + parts[2] + ")";
  const auto dot = text.find('.');
  if (dot == std::string::npos || dot < 2) return;
  const std::string f = text.substr(dot - 2, 2);
  for (const auto& part : parts) {
    std::vector<std::size_t> signs;
    for (std::size_t p = 0; p < part.size(); ++p)
      if (part[p] == '+' || part[p] == '-') signs.push_back(p);
    if (signs.empty()) {
      if (part.find(f) == std::string::npos && part != "0") return;
      continue;
    }
    // Terms: from the start (or the first sign) up to and including the next sign.
    std::vector<std::size_t> starts{0};
    for (const auto sgn : signs)
      if (sgn != 0) starts.push_back(sgn);
    for (std::size_t t = 0; t < starts.size(); ++t) {
      const std::size_t end = t + 1 < starts.size() ? starts[t + 1] + 1 : part.size();
      if (part.substr(starts[t], end - starts[t]).find(f) == std::string::npos) return;
    }
  }
  for (auto& part : parts) {
    for (auto p = part.find(f); p != std::string::npos; p = part.find(f, p)) {
      part.replace(p, std::min<std::size_t>(3, part.size() - p), std::min<std::size_t>(3, part.size() - p), ' ');
    }
    part = Without_Blanks(part);
  }
  text = f + ".(" + parts[0] + "," + parts[1] + "," + parts[2] + ")";
}

namespace {

// The basis functions of irrep nu (of dimension d) on the rows = 3 na atomic components of the
// site: the projection operators applied to the unit vectors alpha on the first atom, each
// function kept when it is independent of those kept before.
Basis Project_Basis_Functions(int nu, int d, int rows) {
  const auto& s = State;
  const auto& rep = Site_Rep;
  Basis b;
  b.rows = rows;
  std::vector<Cd> w(rows);
  std::vector<std::vector<Cd>> orthonormal;
  for (int lambda = 1; lambda <= d; ++lambda)
    for (int mu = 1; mu <= d; ++mu)
      for (int alpha = 1; alpha <= 3; ++alpha) {
        std::fill(w.begin(), w.end(), Cd{});
        for (int g = 1; g <= s.Num_Ops; ++g) {
          const float turns = rep.Atom_Phase[g][1] + s.Irrep_Phase(lambda, mu, nu, g);
          const double angle = -Two_Pi * static_cast<double>(turns);
          const Cd z = static_cast<double>(s.Irrep_Amp(lambda, mu, nu, g)) * Cd(std::cos(angle), std::sin(angle));
          const int a = rep.Atom_Image[g][1];
          for (int beta = 1; beta <= 3; ++beta) {
            w[3 * (a - 1) + beta - 1] += z * static_cast<double>(rep.Vector_Rep_Matrix[g][beta - 1][alpha - 1]);
          }
        }
        double s1 = 0, s2 = 0;
        for (const Cd& c : w) {
          s1 += std::abs(c);
          s2 += std::fabs(c.imag());
        }
        if (s1 <= 0.002) continue;
        // Dependence on the kept functions: the part of W outside their span, relative to W. The
        // matrices of the irreps are single precision, so a projection that depends on the kept
        // ones still carries a remainder of about 1e-6 of its length; a relative 1e-4 separates
        // that rounding from a new function (a singular-value test with an absolute 1e-6
        // threshold keeps such remainders as new functions).
        double length = 0;
        for (const Cd& c : w) length += std::norm(c);
        length = std::sqrt(length);
        std::vector<Cd> rest(w.size());
        for (std::size_t c = 0; c < w.size(); ++c) rest[c] = w[c] / length;
        for (int pass = 0; pass < 2; ++pass)
          for (const auto& q : orthonormal) {
            Cd dot{};
            for (std::size_t c = 0; c < rest.size(); ++c) dot += std::conj(q[c]) * rest[c];
            for (std::size_t c = 0; c < rest.size(); ++c) rest[c] -= dot * q[c];
          }
        double remainder = 0;
        for (const Cd& c : rest) remainder += std::norm(c);
        remainder = std::sqrt(remainder);
        if (remainder < 1e-4) continue;
        for (Cd& c : rest) c /= remainder;
        orthonormal.push_back(rest);
        std::vector<Cf> column(rows);
        for (int c = 0; c < rows; ++c) column[c] = Cf(w[c]);
        b.columns.Push_Back(column);
        b.imaginary.Push_Back(s2 > 0.002);
        ++b.m;
      }
  return b;
}

// Normalisation by the largest real part (a function without real part by its largest
// modulus); then the constants: the distinct moduli of the parts that are not whole numbers.
void Normalise_Basis_Functions(Basis& b) {
  for (int n = 1; n <= b.m; ++n) {
    std::vector<Cf>& column = b.columns[n];
    float largest = 0, largest_modulus = 0;
    for (const Cf& c : column) {
      largest = std::max(largest, std::fabs(c.real()));
      largest_modulus = std::max(largest_modulus, std::abs(c));
    }
    const float divisor = largest > 0.002f ? largest : largest_modulus;
    for (Cf& c : column) c /= divisor;
  }
  for (int n = 1; n <= b.m; ++n) {
    for (int part = 0; part < 2; ++part)
      for (const Cf& c : b.columns[n]) {
        const float x = part == 0 ? c.real() : c.imag();
        if (Is_Integer(x)) continue;
        bool listed = false;
        for (const float k : b.constants) listed = listed || std::fabs(k - std::fabs(x)) < 0.001f;
        if (!listed) b.constants.push_back(std::fabs(x));
      }
  }
}

// The head of an irrep in the listing and in the block file (the atoms of the site before the
// first irrep), with a warning when the count of functions is not the one expected.
void Write_Irrep_Head(int nu, int d, int n_nu, int site, int na, const Basis& b) {
  const auto& s = State;
  const std::string plusses = "   " + std::string(87, '+');
  const std::string irrep_line = sys::Write_Format("(a,i2,a,i2,a,i2,a)", " => Basis functions of Representation IRrep(",
                                                   nu, ") of dimension ", d, " contained", n_nu, " times in GAMMA");
  Listing("");
  Listing(plusses);
  Listing(irrep_line);
  Listing(plusses);
  Listing("");
  if (nu == 1) {
    Block(sys::Write_Format("(a,i2)", "                 X       Y       Z           for site: ", site));
    for (int j = 1; j <= na; ++j) {
      const auto& x = s.Site_Atom_Pos(j, site);
      Block(" -> " + quellix::strings::Fit_Text(s.Site_Atom_Label(j, site), 8) + ": " +
            sys::Write_Format("(3f8.4)", x[0], x[1], x[2]) + "  : " +
            quellix::strings::Fit_Text(s.Site_Atom_Generator(j, site), 60));
    }
  }
  Block("");
  Block(irrep_line);
  Block(sys::Write_Format("(a,i2,a,i2)", "    Representation number    : ", nu, " for Site: ", site));
  Block("    Number of basis functions: " + Field(b.m, 2));
  if (s.Full_Group_Irreps || s.Extended_Group_Irreps) return;
  const int expected = n_nu * d;
  if (b.m > expected) {
    const char* warning = " => Warning! more basis functions than allowed! Look for linear dependencies ...";
    std::cout << warning << '\n';
    Listing("");
    Listing(warning);
    Block(warning);
  } else if (b.m < expected) {
    const char* warning = " => Warning! less basis functions than expected ... continue ...";
    std::cout << warning << '\n';
    Listing("");
    Listing(warning);
    Block(" => Warning! less basis functions than allowed! ");
  }
}

// The components of the functions on the atoms, four atoms to a row, whole numbers where every
// part of a function is one.
void List_Basis_Vectors(const Basis& b, int site, int na) {
  const auto& s = State;
  for (int j1 = 1; j1 <= std::max(na, 1); j1 += 4) {
    const int j2 = std::min(j1 + 3, na);
    std::string symm = "              SYMM  ", atoms = "              Atoms:    ";
    for (int j = j1; j <= j2; ++j) {
      symm += std::string(quellix::strings::Trim_Right(s.Site_Atom_Symm(j, site))) + "   ";
      atoms += "  " + quellix::strings::Fit_Text(s.Site_Atom_Label(j, site), 8) + std::string(8, ' ');
    }
    Listing(symm);
    Listing(atoms);
    for (int n = 1; n <= b.m; ++n) {
      for (int part = 0; part < 2; ++part) {
        if (part == 1 && !b.imaginary[n]) continue;
        std::vector<float> all;
        for (const Cf& c : b.columns[n]) all.push_back(part == 0 ? c.real() : c.imag());
        const bool integral = All_Integral(all);
        std::string row = part == 0 ? " BsV(" + Field(n, 2) + "," + Field(j1, 2) + ":" + Field(j2, 2) + "):Re "
                                    : std::string("               Im ");
        for (int j = j1; j <= j2; ++j) {
          float v[3];
          Atom_Values(b, n, j, part == 1, v);
          row += "(" +
                 (integral ? sys::Write_Format("(3i5)", Nint(v[0]), Nint(v[1]), Nint(v[2]))
                           : sys::Write_Format("(3f5.2)", v[0], v[1], v[2])) +
                 ") ";
        }
        Listing(row);
      }
    }
    Listing(" ");
  }
}

// The head of the block of lines for the control file: group, counts and the real or imaginary
// indicators of the coefficients.
void Write_Block_Head(const Basis& b, int na) {
  const auto& s = State;
  Block("");
  Block(" ----- Block-of-lines for PCR start just below this line");
  const char lattice = !s.Spg_Symbol.empty() && s.Spg_Symbol[0] != ' ' ? s.Spg_Symbol[0] : s.Lattice_Symbol;
  Block(std::string(1, lattice) + " -1" + std::string(27, ' ') + "<--Space group symbol for hkl generation");
  Block("! Nsym   Cen  Laue Ireps N_Bas ");
  Block(sys::Write_Format("(5i6)", na, 1, 1, -1, b.m));
  Block("! Real(0)-Imaginary(1) indicator for Ci");
  if (b.m == 0) {
    Block("");
    return;
  }
  std::string line;
  for (int n = 1; n <= b.m; ++n) {
    line += "  0";
    if (n % 9 == 0 || n == b.m) {
      Block(line);
      line.clear();
    }
  }
}

// The Fourier coefficient Sk(j) of each atom of the site: its SYMM line and basis lines in the
// block, its symbolic expression in the listing.
void Write_Atom_Coefficients(const Basis& b, int site, int na) {
  const auto& s = State;
  for (int j = 1; j <= na; ++j) {
    const auto& x = s.Site_Atom_Pos(j, site);
    Block("SYMM " + quellix::strings::Fit_Text(s.Site_Atom_Symm(j, site), 60));
    Listing("");
    Listing("       SYMM " + quellix::strings::Fit_Text(s.Site_Atom_Symm(j, site), 60) + "   Atom: " +
            quellix::strings::Fit_Text(s.Site_Atom_Label(j, site), 8) + sys::Write_Format("(3f8.4)", x[0], x[1], x[2]));
    std::array<std::string, 3> real_parts, imag_parts;
    Block(Coefficient_Set(b, j, false, real_parts));
    std::string l = sys::Write_Format("(a,i2,a)", "       Sk(", j, "): ");
    if (!real_parts[0].empty() || !real_parts[1].empty() || !real_parts[2].empty()) {
      std::string text;
      Factor_Common_Constant(real_parts, text);
      l += text;
    }
    const std::string basi = Coefficient_Set(b, j, true, imag_parts);
    std::string m_text;
    if (!imag_parts[0].empty() || !imag_parts[1].empty() || !imag_parts[2].empty()) {
      std::string text;
      Factor_Common_Constant(imag_parts, text);
      m_text = (quellix::strings::Trim_Right(l).size() >= 16 ? "  + i  " : "    i  ") + text;
    }
    Block(basi);
    Listing("       " + Sk_Line(b, l, m_text));
  }
}

// The values of the real constants r0, r1, ... of the expressions, ten to a line.
void List_Real_Constants(const Basis& b) {
  Listing("");
  Listing("");
  Listing("        Values of real constants r0,r1,...");
  std::string line(10, ' ');
  for (std::size_t k = 0; k < b.constants.size(); ++k) {
    line += "    " + Constant_Symbol(static_cast<int>(k) + 1) + " = " + sys::Write_Format("(f10.6)", b.constants[k]);
    if ((k + 1) % 10 == 0 || k + 1 == b.constants.size()) {
      Listing(line);
      line.clear();
    }
  }
  if (State.Long_Output) {
    Listing("");
    Listing(
        "        To simplify the expressions of the Fourier vector coefficients Sk(j), check combinations of values by pairs ");
    Listing(
        "        Usually these real constants are related to k-vector, they can constitute real and/or imaginary parts of exp{+/-2.pi.i.K.T },");
    Listing("        being T the translation associated to a symmetry operator");
    Listing("        In many simple cases r0=cos(2.pi.k.t) and r1=sin(2.pi.k.t), etc ...");
    Listing("        Look for common factors and conjugation operations to further simplify the expressions ");
  }
}

}  // namespace

void Calc_Basis_Functions(int site) {
  auto& s = State;
  const auto& rep = Site_Rep;
  const int na = s.Site_Num_Atoms[site];
  const int rows = 3 * na;
  Listing("");
  Listing(std::string(80, '-'));
  Listing("");
  Listing(" => Atomic components of the BASIS FUNCTIONS using PROJECTION OPERATORS: ");
  Listing(sys::Write_Format("(a,i2)", "                    Calculation for SITE number: ", site));
  Listing("                (Only non-null functions are written) ");
  Listing("");
  quellix::math::Set_Math_Tolerance(0.002f);
  for (int nu = 1; nu <= s.Num_Irreps; ++nu) {
    const int n_nu = rep.N_nu[nu];
    if (n_nu == 0) continue;
    const int d = s.Irrep_Dim[nu];
    quellix::math::Reset_Math_Error();
    Basis b = Project_Basis_Functions(nu, d, rows);
    Normalise_Basis_Functions(b);
    Write_Irrep_Head(nu, d, n_nu, site, na, b);
    List_Basis_Vectors(b, site, na);

    // The Fourier coefficients of the atoms and the block of lines for the control file.
    Listing("");
    Listing(
        " ----- The Fourier coefficients are LINEAR COMBINATIONS of Basis Functions: coefficients u,v,w,p,q ....(may be complex!)");
    Listing("       ");
    Listing("       The general expressions of the Fourier coefficients Sk(j) of the atoms non-related ");
    Listing("       by lattice translations are the following:");
    Write_Block_Head(b, na);
    Write_Atom_Coefficients(b, site, na);
    if (!b.constants.empty()) List_Real_Constants(b);
    Block(" ----- End-of-block of lines for PCR ");
  }
  Listing(std::string(80, '-'));
}

}  // namespace wendral

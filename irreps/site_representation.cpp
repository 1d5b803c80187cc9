// The representation of a site: how every operator of the little group permutes the atoms of
// the site and acts on their axial or polar vectors, the characters of the vector, permutation
// and total representations, and the decomposition of the total one into irreps.
#include <cmath>
#include <complex>
#include <iostream>
#include <numbers>

#include "math/comparisons.h"
#include "spacegroups/operator_algebra.h"
#include "spacegroups/point_rotations.h"
#include "strings/fixed_text.h"
#include "system/format_engine.h"
#include "system/units.h"
#include "wendral.h"
#include "system/one_based.h"

namespace wendral {

namespace sys = quellix::system;
namespace sg = quellix::spacegroups;
using quellix::Vec3f;

// Works out how the operators in State act on the atoms of one site and splits the resulting
// representation into irreps. Calc_Site_Representations moves each atom by each operator, asks
// Find_Returning_Vector which atom of the site it lands on, and stores images, phases and
// characters in Site_Rep. Decompose_Site_Representation then projects those characters on the
// irrep characters. Site_Rep holds one site at a time, so the decomposition has to follow the
// calculation of its own site, and both need the determinants and irrep characters that
// Standardise_And_List_Irreps puts in State.
Site_Representation_Type Site_Rep;

namespace {

constexpr double Two_Pi = 2.0 * std::numbers::pi;

void Listing(std::string_view line) { sys::Write_Record(Listing_Unit, line); }

std::string Position_Text(const Vec3f& x) { return sys::Write_Format("(3f8.4)", x[0], x[1], x[2]); }

// " +n Irep_k(ν)" terms of the non-zero multiplicities, the first "+" blanked.
std::string Terms(const quellix::Slots<int, Max_Irreps>& n) {
  // Multiplicities 1, 0, 2 first give " + 1 Irep_k( 1) + 2 Irep_k( 3)"; blanking position 1
  // removes the leading plus and keeps the width. If all are zero the result is empty, which the
  // exchange listing uses as its test.
  std::string buffer;
  for (int nu = 1; nu <= State.Num_Irreps; ++nu) {
    if (n[nu] == 0) continue;
    buffer += sys::Write_Format("(a,i2,a,i2,a)", " +", n[nu], " Irep_k(", nu, ")");
  }
  if (buffer.size() > 1) buffer[1] = ' ';
  const auto last = buffer.find_last_not_of(' ');
  return last == std::string::npos ? std::string() : buffer.substr(0, last + 1);
}

// The multiplicity from its real and imaginary parts, with the console warnings.
int Checked_Multiplicity(std::complex<double> s, std::string_view non_integer, std::string_view imaginary,
                         float limit) {
  // Amplitudes far beyond those of unitary matrices give sums beyond the range of a float: the
  // warning says so rather than showing an infinity.
  const auto shown = [](double v) {
    return std::isfinite(static_cast<float>(v)) ? sys::Write_Format("(f8.5)", static_cast<float>(v))
                                                : std::string(" not a finite number");
  };
  // The warnings go to the console and do not stop the run: the rounded real part is returned in
  // either case.
  const float re = static_cast<float>(s.real());
  if (!quellix::math::Is_Integer(re)) std::cout << non_integer << shown(s.real()) << '\n';
  // Written as a negated comparison so that a NaN imaginary part also gives the warning; a plain
  // greater-than test would let it pass.
  if (!(std::fabs(s.imag()) <= limit)) std::cout << imaginary << shown(s.imag()) << '\n';
  return Nint(re);
}

std::complex<double> Chi(int nu, int g) { return {State.Irrep_Char_Re(nu, g), State.Irrep_Char_Im(nu, g)}; }

}  // namespace

// Looks for the atom j of the site for which r_j - position is a lattice translation, centring
// included, and returns j with that difference in tau. With an atom at (0.25,0,0), a position of
// (1.25,0,0) gives tau = (-1,0,0). The first match in atom order wins.
void Find_Returning_Vector(int site, const Vec3f& position, int& image, Vec3f& tau) {
  const auto& s = State;
  const int na = s.Site_Num_Atoms[site];
  const std::string lattice(1, s.Lattice_Symbol);
  image = na;
  for (int j = 1; j <= na; ++j) {
    const Vec3f& r = s.Site_Atom_Pos(j, site);
    tau = {r[0] - position[0], r[1] - position[1], r[2] - position[2]};
    if (sg::Is_Lattice_Translation(tau, lattice)) {
      image = j;
      return;
    }
  }
  const std::string warning = " => Warning! no returning vector found for atom at: " + Position_Text(position);
  std::cout << warning << '\n';
  Listing(warning);
  Listing(" subsequent calculations are wrong!!!");
  Listing(" => Check the list of atoms in your input file!");
  // The negative sign tells the caller that nothing matched. The value is then minus the last atom
  // number, and tau is still the difference from that atom.
  image = -image;
}

// Fills Site_Rep for every operator: the vector matrix and its character, the image, returning
// vector and phase of each atom, and the character of the permutation representation.
void Calc_Site_Representations(int site) {
  auto& s = State;
  auto& rep = Site_Rep;
  const int na = s.Site_Num_Atoms[site];
  const bool complex_case = !s.K_Equiv_Minus_K;
  Listing("");
  Listing("");
  Listing("     ========================== ");
  Listing(sys::Write_Format("(a,i2)", "     CALCULATIONS FOR SITE :", site));
  Listing("     ========================== ");
  Listing("");
  if (s.Long_Output) {
    Listing(std::string(80, '='));
    Listing("       Sym.Op.     Atoms Numbers, phases and returning Vectors");
    Listing("      Vector Rep.    Character(V)    Character(Perm)(r,i)  ChM ");
    Listing(std::string(80, '='));
  }
  bool missing = false;
  for (int g = 1; g <= s.Num_Ops; ++g) {
    std::string symbol, action;
    sg::Get_Point_Operator_Symbol(s.Op_Rot[g], symbol);
    // An axial vector takes an extra factor det(R) compared with a polar one. For the inversion R
    // = -1 and det = -1, so the axial matrix is the identity with character 3, while the polar one
    // has character -3.
    const int f = s.Polar_Vectors == 0 ? s.Op_Determinant[g] : 1;
    quellix::Mat3i v{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) v[i][j] = f * s.Op_Rot[g][i][j];
    rep.Vector_Rep_Matrix[g] = v;
    rep.Char_Vector[g] = static_cast<float>(v[0][0] + v[1][1] + v[2][2]);
    rep.Char_Perm_Re[g] = rep.Char_Perm_Im[g] = 0.0f;
    sg::Get_Point_Operator_Number(v, action);
    for (int i = 1; i <= na; ++i) {
      const Vec3f& r = s.Site_Atom_Pos(i, site);
      Vec3f y{};
      // The moved position is R r + t. The translation t has to be the same one for which the
      // irrep phases were corrected, since a different lattice shift would change tau and so the
      // phase.
      for (int m = 0; m < 3; ++m) {
        y[m] = s.Op_Trans[g][m];
        for (int n = 0; n < 3; ++n) y[m] += static_cast<float>(s.Op_Rot[g][m][n]) * r[n];
      }
      int image = 0;
      Vec3f tau{};
      Find_Returning_Vector(site, y, image, tau);
      // A missing image is only noted here and its index made positive, so that the remaining
      // atoms and operators are still checked and reported before the run stops.
      if (image < 0) {
        missing = true;
        image = -image;
      }
      rep.Atom_Image[g][i] = image;
      rep.Returning_Vector[g][i] = tau;
      const float phi = s.Kvec[0] * tau[0] + s.Kvec[1] * tau[1] + s.Kvec[2] * tau[2];
      rep.Atom_Phase[g][i] = phi;
      if (complex_case) {
        // Atoms that move to another atom lie off the diagonal of the permutation matrix, so only
        // those mapped on themselves add to its trace, each with exp(-2 pi i k.tau).
        if (image == i) {
          rep.Char_Perm_Re[g] += static_cast<float>(std::cos(-Two_Pi * phi));
          rep.Char_Perm_Im[g] += static_cast<float>(std::sin(-Two_Pi * phi));
        }
      } else {
        // When k and -k are equivalent, k.tau is a multiple of 1/2 and the phase factor is +1 or
        // -1, so rounding the cosine is enough. With k = (0.5,0,0) and tau = (-1,0,0), phi is -0.5
        // and c is -1. The imaginary character stays zero.
        const int c = Nint(std::cos(Two_Pi * phi));
        if (c > 0) rep.Phase_Sign[i] = '+';
        // The sign is kept per atom and not per operator: the next operator overwrites it, so it
        // must be listed within this pass.
        if (c < 0) rep.Phase_Sign[i] = '-';
        if (image == i) rep.Char_Perm_Re[g] += static_cast<float>(c);
      }
    }
    if (!s.Long_Output) continue;
    Listing(" " + quellix::strings::Fit_Text(s.Op_Label[g], 10) + ": " + quellix::strings::Fit_Text(s.Op_Text[g], 30) +
            " : " + quellix::strings::Fit_Text(symbol, 30));
    // Four atoms go on a line group.
    for (int first = 1; first <= na; first += 4) {
      const int last = std::min(first + 3, na);
      std::string atoms = first == 1 ? "       Atoms:" : std::string(11, ' ');
      std::string phases = "       Phase:";
      std::string vectors = "      Vector:";
      if (!complex_case) phases += std::string(10, ' ');
      for (int i = first; i <= last; ++i) {
        // The first number ends in column 24 on every line, as 13 + 11 or as 11 + 13 characters,
        // and each further atom takes 16 columns, as in the phase and vector lines.
        const int width = i == first ? (first == 1 ? 11 : 13) : 16;
        atoms += sys::Write_Format("(i" + std::to_string(width) + ")", rep.Atom_Image[g][i]);
        if (complex_case) {
          phases += sys::Write_Format("(f13.4,3x)", rep.Atom_Phase[g][i]);
        } else {
          phases += (i == first ? "" : std::string(15, ' ')) + std::string(1, rep.Phase_Sign[i]);
        }
        const Vec3f& t = rep.Returning_Vector[g][i];
        vectors += sys::Write_Format("(4x,3f4.1)", t[0], t[1], t[2]);
      }
      Listing(atoms);
      Listing(phases);
      Listing(vectors);
    }
    Listing("      Vector Representation: " + action);
    // The total representation is the product of the vector and permutation ones, so its character
    // is the product of theirs; the vector character is real.
    const float cv = rep.Char_Vector[g], pr = rep.Char_Perm_Re[g], pi = rep.Char_Perm_Im[g];
    if (complex_case) {
      Listing(sys::Write_Format("(5x,a,f6.3,a,f6.3,a,f6.3,a,f6.3,a,f6.3)", " Ch(V): ", cv, " Chr(P): ", pr,
                                " Chi(P): ", pi, " Chr(T): ", cv * pr, " Chi(T): ", cv * pi));
    } else {
      Listing(sys::Write_Format("(5x,a,f4.1,a,f4.1,a,f4.1)", " Ch(V): ", cv, "  Chr(P): ", pr, "  Chr(T): ", cv * pr));
    }
    Listing(std::string(80, '-'));
  }
  // Images that are not atoms of the site make every later result wrong: the run ends here.
  if (missing) {
    Stop_Run(" => The atoms of the site do not form one orbit of the group in use: the analysis stops!");
  }
}

// Uses the reduction formula: the multiplicity of irrep nu is the mean over the operators of the
// character times the conjugate irrep character. For two operators with total characters 3 and -1,
// irrep (1,1) gives (3 - 1)/2 = 1 and irrep (1,-1) gives (3 + 1)/2 = 2.
void Decompose_Site_Representation() {
  auto& s = State;
  auto& rep = Site_Rep;
  const int n_op = s.Num_Ops;
  // Clearing the whole arrays removes what an earlier site left behind.
  rep.N_nu.fill(0);
  rep.N_nu_Perm.fill(0);
  for (int nu = 1; nu <= s.Num_Irreps; ++nu) {
    std::complex<double> total{}, perm{};
    for (int g = 1; g <= n_op; ++g) {
      const std::complex<double> chi_p(rep.Char_Perm_Re[g], rep.Char_Perm_Im[g]);
      total += static_cast<double>(rep.Char_Vector[g]) * chi_p * std::conj(Chi(nu, g));
      perm += chi_p * std::conj(Chi(nu, g));
    }
    total /= n_op;
    perm /= n_op;
    rep.N_nu[nu] =
        Checked_Multiplicity(total, " => Warning! Non-integer N_nu! ->", " => Warning! Imaginary N_nu! ->", 0.0002f);
    rep.N_nu_Perm[nu] = Checked_Multiplicity(perm, " => Warning! Non-integer N_nu(Perm)! ->",
                                             " => Warning! Imaginary N_nu(Perm)! ->", 0.0002f);
  }
  Listing("");
  Listing(" => Decomposition of the Magnetic/Mechanic representation:");
  Listing("");
  auto table_heads = [&](std::string head) {
    // Each heading is nine characters wide, like the 1x,2f4.1 of the values below it, and the row
    // starts are ten wide, so the columns line up.
    for (int g = 1; g <= n_op; ++g) head += sys::Write_Format("(a,i2,a)", "    G(", g, ")");
    return head;
  };
  if (s.Long_Output) {
    Listing(" -> Characters of GAMMA and IRreps:");
    Listing("");
    Listing(table_heads("  GAMMA   "));
    std::string values(10, ' ');
    for (int g = 1; g <= n_op; ++g) {
      values += sys::Write_Format("(1x,2f4.1)", rep.Char_Vector[g] * rep.Char_Perm_Re[g],
                                  rep.Char_Vector[g] * rep.Char_Perm_Im[g]);
    }
    Listing(values);
    for (int nu = 1; nu <= s.Num_Irreps; ++nu) {
      Listing("");
      Listing(table_heads(sys::Write_Format("(a,i2,a)", "Irep_k(", nu, ")")));
      std::string line(10, ' ');
      for (int g = 1; g <= n_op; ++g)
        line += sys::Write_Format("(1x,2f4.1)", s.Irrep_Char_Re(nu, g), s.Irrep_Char_Im(nu, g));
      Listing(line);
    }
  }
  Listing("");
  Listing((s.Polar_Vectors == 0 ? " -> GAMMA(Magnetic):" : " -> GAMMA(Mechanic):") + Terms(rep.N_nu));
  Listing("  ");
  Listing(std::string(80, '-'));
  // The permutation multiplicities are stored even for the short output; just their listing is
  // left out.
  if (!s.Long_Output) return;
  Listing("");
  Listing(" => Decomposition of the Permutational Representation:");
  Listing("");
  Listing(" -> GAMMA(Permutation):" + Terms(rep.N_nu_Perm));
  if (s.Polar_Vectors == 0) {
    Listing("");
    Listing(" => Exchange multiplets: ");
    bool any = false;
    for (int nu = 1; nu <= s.Num_Irreps; ++nu) {
      // An irrep absent from the permutation representation gives no exchange multiplet. For the
      // others the product with the axial character is reduced over all irreps mu.
      if (rep.N_nu_Perm[nu] == 0) continue;
      quellix::Slots<int, Max_Irreps> m{};
      for (int mu = 1; mu <= s.Num_Irreps; ++mu) {
        std::complex<double> e{};
        for (int g = 1; g <= n_op; ++g)
          e += Chi(nu, g) * static_cast<double>(rep.Char_Vector[g]) * std::conj(Chi(mu, g));
        e /= n_op;
        m[mu] = Checked_Multiplicity(e, " => Warning! Non-integer N_nu! (In exchange Multiplets) ->",
                                     " => Warning! Imaginary N_nu! (In exchange Multiplets) ->", 0.0002f);
      }
      const std::string terms = Terms(m);
      if (terms.empty()) continue;
      any = true;
      Listing("");
      Listing(sys::Write_Format("(a,i2,a)", "    Representation Irep_k(", nu, ") x Axial:") + terms);
    }
    if (!any) Listing("    No mixing of representations allowed for isotropic exchange   ");
  }
  Listing("  ");
  Listing(std::string(80, '-'));
}

}  // namespace wendral

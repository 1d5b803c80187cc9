// Listing of a magnetic structure described by propagation vectors.
#include "magnetic/magnetic_structure_listing.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "magnetic/moment_operators.h"
#include "math/vector_matrix.h"
#include "math3d/rotations.h"
#include "reflections/propagation_vector.h"
#include "spacegroups/operator_algebra.h"
#include "spacegroups/symmetry_elements.h"
#include "strings/fixed_text.h"
#include "strings/fractions.h"
#include "system/format_engine.h"
#include "system/units.h"

namespace quellix::magnetic {

namespace {

using Complex3 = std::array<std::complex<float>, 3>;
constexpr double Two_Pi = 6.283185307179586;

template <class T>
std::string F(std::string_view format, const T& value) {
  return system::Write_Format(format, value);
}

// Copies the three components into a list so that one format with a repeat count, such as (3f8.4),
// covers them all.
std::string Vector_Text(std::string_view format, const Vec3f& v) {
  return system::Write_Format(format, std::vector<float>(v.begin(), v.end()));
}

void Line(int unit, std::string_view text) { system::Write_Record(unit, text); }

// The real and imaginary parts of a complex vector as "1/2 {(re) + i (im)}".
std::string Complex_Text(std::string_view format, const Complex3& s) {
  return "1/2 {(" + Vector_Text(format, {s[0].real(), s[1].real(), s[2].real()}) + ") + i (" +
         Vector_Text(format, {s[0].imag(), s[1].imag(), s[2].imag()}) + ")}";
}

// The phase is counted in turns, not radians: 0.25 gives the angle -pi/2 and the factor (0, -1).
// The angle is worked out in double and narrowed only at the end.
std::complex<float> Phase_Factor(float phase) {
  const double angle = -Two_Pi * static_cast<double>(phase);
  return {static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle))};
}

// Centring translations two to a 100-character line.
void Centring_Lines(int unit, const Magnetic_Symmetry_K_Type& s) {
  // Num_Lat counts the null translation in slot 0, which is not listed, so the loop starts at 1
  // and the heading shows one less. An F lattice has n = 4 and gets two rows: translations 1 and 2
  // share the first, 3 stands alone in the second.
  const int n = std::min(s.Num_Lat, Max_K_Centrings);
  Line(unit, " => Centring vectors:" + F("(i3)", s.Num_Lat - 1));
  std::vector<std::string> work(1 + (n - 1) / 2, std::string(100, ' '));
  std::size_t current = 0;
  for (int j = 1; j < n; ++j) {
    const std::string piece =
        " => Latt(" + F("(i2)", j) + "): " + std::string(strings::Trim_Right(strings::Write_Fraction_Vector(s.Ltr[j])));
    // Odd translations go to column 0 and even ones to column 50, and an even one completes the
    // row. A piece is cut to 50 characters so that overwriting never lengthens the 100-character
    // row.
    const std::size_t column = j % 2 == 1 ? 0 : 50;
    work[current].replace(column, std::min<std::size_t>(50, piece.size()), piece.substr(0, 50));
    if (j % 2 == 0) ++current;
  }
  for (const std::string& w : work) Line(unit, w);
}

void Operator_Lines(int unit, const Magnetic_Symmetry_K_Type& s) {
  Line(unit, "");
  Line(unit, " => List of all Symmetry Operators and Symmetry Symbols");
  Line(unit, "");
  // The count is limited by the texts really held, so a record whose Num_Ops exceeds its symbol
  // list is still listed without reading past the end.
  const int nops = std::min<int>(s.Num_Ops, static_cast<int>(s.Symop_Symb.size()));
  for (int i = 0; i < nops; ++i) {
    const std::size_t ii = i;
    std::string symbol;
    spacegroups::Describe_Operator_Text(s.Symop_Symb[ii], symbol);
    std::string text = " => SYMM(" + F("(i3)", i + 1) + "): " + std::string(strings::Trim_Right(s.Symop_Symb[ii]));
    text = strings::Fit_Text(text, 49) + "Symbol: " + std::string(strings::Trim_Right(symbol));
    Line(unit, text);
    // Without representations the operators carry moment matrices, printed here; otherwise they
    // carry basis functions, printed below. An operator with fewer moment texts than Num_MSym
    // simply gets fewer lines.
    if (s.Num_Irreps == 0) {
      for (int j = 0; j < s.Num_MSym && ii < s.MSymop_Symb.size() && j < static_cast<int>(s.MSymop_Symb[ii].size());
           ++j)
        Line(unit, "    MSYMM(" + F("(i2)", i + 1) + "," + F("(i2)", j + 1) +
                       "): " + std::string(strings::Trim_Right(s.MSymop_Symb[ii][j])));
      continue;
    }
    // The basis functions are held for at most Max_K_Operators operators, so any operator beyond
    // that gets its symbol line only.
    if (i >= Max_K_Operators) continue;
    for (int r = 0; r < std::min(s.Num_Irreps, Max_K_Irreps); ++r) {
      const int nb = std::min(std::abs(s.Num_Basis[r]), Max_K_Basis);
      // A negative Num_Basis marks complex functions and its absolute value is their number. With
      // -2 the loop runs twice: a BASR line with two real triples, then a BASI line with the two
      // imaginary ones.
      for (int part = 0; part < (s.Num_Basis[r] < 0 ? 2 : 1); ++part) {
        std::string text = (part == 0 ? "    BASR(" : "    BASI(") + F("(i2)", i + 1) + "," + F("(i2)", r + 1) + "): ";
        for (int b = 0; b < nb; ++b) {
          const auto& f = s.Basis[r][ii][b];
          if (b > 0) text += "  ";
          text += part == 0 ? Vector_Text("(3f9.4)", {f[0].real(), f[1].real(), f[2].real()})
                            : Vector_Text("(3f9.4)", {f[0].imag(), f[1].imag(), f[2].imag()});
        }
        Line(unit, text);
      }
    }
  }
}

std::string Atom_Line(const atoms::Mag_Atom_Type& a) {
  return "   Atom " + strings::Fit_Text(a.Label, 10) + strings::Fit_Text(a.Sfac_Symbol, 4) +
         system::Write_Format("(5f10.5)", a.X[0], a.X[1], a.X[2], a.Biso, a.Occ);
}

// Writes the atoms as they were given, in one of three forms: susceptibility tensors for a
// field-induced structure, Fourier vectors when there are no representations, and basis-function
// coefficients otherwise. The first two return early, so the order of the tests decides the form.
void Asymmetric_Unit(int unit, const Magnetic_Symmetry_K_Type& s, const atoms::Mag_Atom_List_Type& list) {
  for (const char* text :
       {"", "====================================", "== Magnetic Structure Information ==",
        "====================================", "", " ", "== Magnetic Asymmetric Unit Data ==", " ", ""})
    Line(unit, text);
  const std::string lattice(1, s.Lattice);
  // The field form needs both conditions: a structure with representations is listed through its
  // coefficients even if a field is set.
  if (s.Num_Irreps == 0 && list.Field_Induced) {
    Line(unit, "  The magnetic structure is induced by an applied magnetic field of " +
                   F("(f8.3)", list.Applied_Field) + " Tesla");
    Line(unit, "  The direction of the applied magnetic field is: [" + Vector_Text("(3f8.3)", list.Field_Direction) +
                   " ] in crystal space");
    for (const atoms::Mag_Atom_Type& a : list.Atom) {
      Line(unit, Atom_Line(a));
      Line(unit, "     Chi-Tensor( Chi11,Chi22,Chi33,Chi12,Chi13,Chi23) =  (" +
                     system::Write_Format("(6f10.5)", std::vector<float>(a.Chi.begin(), a.Chi.end())) + ")");
    }
    return;
  }
  if (s.Num_Irreps == 0) {
    Line(unit, "  The Fourier coefficients are of the form: Sk(j) = 1/2 { Rk(j) + i Ik(j) } exp {-2pi i Mphask(j)}");
    Line(unit,
         "  They are written for each atom j as Sk( j)= 1/2 {(Rx Ry Rz)+i( Ix Iy Iz)} exp{-2pi i Mphask} -> "
         "MagMatrix # imat");
    Line(unit, "  In case of k=2H (H reciprocal lattice vector) Sk(j)= (Rx Ry Rz)");
    for (const atoms::Mag_Atom_Type& a : list.Atom) {
      Line(unit, Atom_Line(a));
      // Coefficient k is paired with propagation vector k. The limit of 12 matches the number of
      // sets the keyword reader accepts for an atom.
      for (int k = 0; k < std::min(a.N_Sk, 12); ++k) {
        const std::string tail = "  -> MagMatrix #" + F("(i4)", a.Imat[k]);
        // When k and -k are equivalent the coefficient is real, so only Rk is shown, without the
        // factor 1/2, the imaginary part or the phase.
        if (reflections::Is_K_Equiv_Minus_K(s.Kv[k], lattice))
          Line(unit, "     Sk(" + F("(i2)", k + 1) + ") =  (" + Vector_Text("(3f11.5)", a.Rk[k]) + ")" + tail);
        else
          Line(unit, "     Sk(" + F("(i2)", k + 1) + ") = 1/2 {(" + Vector_Text("(3f11.5)", a.Rk[k]) + ") + i (" +
                         Vector_Text("(3f11.5)", a.Ik[k]) + ")}  exp { -2pi i " + F("(f9.5)", a.Mphask[k]) + "}" +
                         tail);
      }
    }
    return;
  }
  Line(unit, "  The Fourier coefficients are of the form: Sk(j) = 1/2 Sum(i){Ci* Basf(i,imat)} exp {-2pi i Mphask(j)}");
  Line(unit, "  Where Ci are coefficients given below, Basf are the basis functions given above -> Irrep# imat");
  for (const atoms::Mag_Atom_Type& a : list.Atom) {
    Line(unit, Atom_Line(a));
    for (int k = 0; k < std::min(a.N_Sk, 12); ++k) {
      const int r = a.Imat[k];
      // Imat holds a representation number counted from 1. A number outside 1 to Max_K_Irreps
      // gives n = 0, which keeps Num_Basis from being indexed out of range and still prints the
      // line.
      const int n = r >= 1 && r <= Max_K_Irreps ? std::min(std::abs(s.Num_Basis[r - 1]), Max_K_Basis) : 0;
      std::vector<float> c;
      for (int b = 0; b < n; ++b) c.push_back(a.Coef_BasF[b][k]);
      // A representation without basis functions gets an empty coefficient list.
      const std::string coefficients = c.empty() ? std::string() : system::Write_Format("(12f11.5)", c);
      Line(unit, "  Coef_BasF(" + F("(i2)", k + 1) + ") = 1/2 {(" + coefficients + ")}  exp { -2pi i " +
                     F("(f9.5)", a.Mphask[k]) + "}  -> Irrep #" + F("(i4)", r));
    }
  }
}

// Applies every operator to every atom, keeps one image for each distinct site, and prints the
// moment or the Fourier coefficients transformed by the operator that first reached the site.
void Primitive_Cell(int unit, const Magnetic_Symmetry_K_Type& s, const atoms::Mag_Atom_List_Type& list,
                    const metrics::Cell_Type* cell) {
  for (const char* text : {"", " ", "== List of all atoms and Fourier coefficients in the primitive cell ==", " ", ""})
    Line(unit, text);
  const std::string lattice(1, s.Lattice);
  // Induced moments need the cell to scale the field direction. Without a cell a field-induced
  // structure falls through to the Fourier-coefficient branch.
  const bool field = s.Num_Irreps == 0 && list.Field_Induced && cell != nullptr;
  Vec3f h{};
  if (field) {
    // Scales the direction to the strength of the field. With orthogonal axes, c = 4, direction
    // (0, 0, 2) and field 5, the length is 8 and h is (0, 0, 1.25), whose Cartesian length is
    // again 5. A direction of zero length gives a zero field instead of a division by zero.
    const float length = math3d::Get_Cartesian_Length(cell->Cr_Orth_cel, list.Field_Direction);
    for (int c = 0; c < 3; ++c) h[c] = length > 0 ? list.Applied_Field * list.Field_Direction[c] / length : 0.0f;
  }
  const int nops = std::min<int>(s.Num_Ops, static_cast<int>(s.Symop.size()));
  for (const atoms::Mag_Atom_Type& a : list.Atom) {
    // Only the field listing brings positions into the cell; the other listings show them just as
    // the operator produces them.
    const Vec3f x = field ? math::Reduce_Vector_Modulo_One(a.X) : a.X;
    std::vector<Vec3f> orbit;
    for (int i = 0; i < nops; ++i) {
      const std::size_t ii = i;
      Vec3f y = spacegroups::Apply_Symmetry_Operator(s.Symop[ii], x);
      if (field) y = math::Reduce_Vector_Modulo_One(y);
      // Two images that differ by a lattice translation, centring included, are the same atom of
      // the primitive cell. In a C lattice (0.5, 0.5, 0) is dropped once (0, 0, 0) is known, so an
      // atom on a special position gets fewer entries than there are operators.
      bool known = false;
      for (const Vec3f& p : orbit)
        if (spacegroups::Is_Lattice_Translation(Vec3f{p[0] - y[0], p[1] - y[1], p[2] - y[2]}, lattice)) known = true;
      if (known) continue;
      orbit.push_back(y);
      const std::string head = " =>  Atom " + strings::Fit_Text(a.Label, 10) + "(" + F("(i2)", i + 1) + ") :";
      const Mat3i& rot = s.Symop[ii].Rotation;
      if (field) {
        // Chi is stored as 11, 22, 33, 12, 13, 23 and is unfolded here into the full symmetric
        // matrix.
        const Mat3f chi{
            {{a.Chi[0], a.Chi[3], a.Chi[4]}, {a.Chi[3], a.Chi[1], a.Chi[5]}, {a.Chi[4], a.Chi[5], a.Chi[2]}}};
        Mat3f local{};
        // Turns the tensor with the site: local = R chi R^T. For a twofold axis along z, R =
        // diag(-1, -1, 1) leaves the 12 term alone and changes the sign of 13 and 23.
        for (int p = 0; p < 3; ++p)
          for (int q = 0; q < 3; ++q)
            for (int u = 0; u < 3; ++u)
              for (int v = 0; v < 3; ++v)
                local[p][q] += static_cast<float>(rot[p][u]) * chi[u][v] * static_cast<float>(rot[q][v]);
        Vec3f m{};
        // The induced moment is the turned tensor times the scaled field, so it can point away
        // from the field when the tensor is anisotropic.
        for (int p = 0; p < 3; ++p) m[p] = local[p][0] * h[0] + local[p][1] * h[1] + local[p][2] * h[2];
        Line(unit, head + Vector_Text("(3f11.5)", y) + "   Induced moment: [" + Vector_Text("(3f11.5)", m) + " ]");
        Line(unit, "             Local Susceptibility Tensor: ");
        for (int p = 0; p < 3; ++p) Line(unit, std::string(28, ' ') + Vector_Text("(3f14.5)", local[p]));
        continue;
      }
      if (s.Num_Irreps == 0) {
        Line(unit, head + Vector_Text("(3f8.5)", y));
        for (int k = 0; k < std::min(a.N_Sk, 12); ++k) {
          // The component goes with the matrix set its number names; the k-th set otherwise.
          int j = a.Imat[k] - 1;
          // With two matrix sets, k = 3 and Imat = 5, j starts at 4, is out of range and becomes
          // min(3, 1) = 1. With no sets at all j ends at -1 and the coefficient is skipped by the
          // next test.
          if (j < 0 || j >= s.Num_MSym) j = std::min(k, s.Num_MSym - 1);
          if (j < 0 || ii >= s.MSymop.size() || j >= static_cast<int>(s.MSymop[ii].size())) continue;
          Complex3 v{};
          for (int c = 0; c < 3; ++c) v[c] = {a.Rk[k][c], a.Ik[k][c]};
          // The moment operator acts on the bare coefficient first; the atom's own phase then
          // multiplies all three components.
          Complex3 w = Apply_Moment_Operator(s.MSymop[ii][j], v);
          for (auto& e : w) e *= Phase_Factor(a.Mphask[k]);
          Line(unit, "     Sk(" + F("(i2)", k + 1) + ") = " + Complex_Text("(3f10.5)", w));
        }
      } else {
        Line(unit, head + Vector_Text("(3f9.5)", y));
        for (int k = 0; k < std::min(a.N_Sk, 12); ++k) {
          const int r = a.Imat[k];
          // Both the representation number and the operator index select slots of Basis, so a
          // value outside either range leaves the coefficient out.
          if (r < 1 || r > Max_K_Irreps || i >= Max_K_Operators) continue;
          const int n = std::min(std::abs(s.Num_Basis[r - 1]), Max_K_Basis);
          Complex3 w{};
          for (int b = 0; b < n; ++b) {
            // Basis_Kind says whether a coefficient is real (0) or imaginary (1). The factor (1 -
            // kind, kind) is then 1 or i, so a stored 0.7 of kind 1 enters the sum as 0.7i.
            const int kind = s.Basis_Kind[r - 1][b];
            const std::complex<float> c =
                a.Coef_BasF[b][k] * std::complex<float>(static_cast<float>(1 - kind), static_cast<float>(kind));
            for (int q = 0; q < 3; ++q) w[q] += c * s.Basis[r - 1][ii][b][q];
          }
          for (auto& e : w) e *= Phase_Factor(a.Mphask[k]);
          Line(unit, "     Sk(" + F("(i2)", k + 1) + ") = " + Complex_Text("(3f11.5)", w));
        }
      }
    }
    if (!field) Line(unit, "  ");
  }
}

}  // namespace

// Writes the symmetry first, then the atoms, then the domains. The atom sections refer back to the
// matrix and representation numbers printed by the operator section, so that one must come before
// them. Null domains leave out the last section; a null cell only switches off the induced
// moments.
void Write_Magnetic_Structure(int unit, const Magnetic_Symmetry_K_Type& s, const atoms::Mag_Atom_List_Type& atoms,
                              const Magnetic_Domain_Type* domains, const metrics::Cell_Type* cell) {
  for (const char* text : {"", "===================================", "== Magnetic Symmetry Information ==",
                           "===================================", ""})
    Line(unit, text);
  Line(unit, " => Magnetic  model name: " + std::string(strings::Trim_Right(s.Model_Name)));
  Line(unit, " => Crystal lattice type: " + std::string(1, s.Lattice));
  if (s.Num_Irreps == 0) {
    Line(unit, " => Number of Magnetic operators/Crystallographic operator: " + F("(i2)", s.Num_MSym));
  } else {
    Line(unit, " => Number of Irreducible Representations: " + F("(i2)", s.Num_Irreps));
    for (int r = 0; r < std::min(s.Num_Irreps, Max_K_Irreps); ++r) {
      std::string text = " => Number of basis functions of Irreducible Representation #" + F("(i3)", r + 1) + " :" +
                         F("(i3)", s.Num_Basis[r]) + "  Indicators for real(0)/imaginary(1): ";
      for (int b = 0; b < std::min(std::abs(s.Num_Basis[r]), Max_K_Basis); ++b) text += F("(i2)", s.Basis_Kind[r][b]);
      Line(unit, text);
    }
  }
  // Both the count and the list must say there are atoms, because the centre lines and the two
  // atom sections depend on this single test.
  const bool any_atom = atoms.Natoms > 0 && !atoms.Atom.empty();
  if (any_atom) {
    Line(unit, s.Centred == 2 ? " => The crystallographic structure is centric (-1 at origin) "
                              : " => The crystallographic structure is acentric  ");
    // Anti-centric means that the crystal has a centre but the magnetic structure does not share
    // it. That is the case in which the keyword reader negates the moment operators of the
    // inverted operations.
    Line(unit, s.MCentred == 2  ? " => The magnetic structure is centric "
               : s.Centred == 2 ? " => The magnetic structure is anti-centric  "
                                : " => The magnetic structure is acentric  ");
  }
  Line(unit, " => Number of propagation vectors: " + F("(i2)", s.Num_Kv));
  for (int k = 0; k < std::min(s.Num_Kv, Max_K_Vectors); ++k)
    Line(unit, " => Propagation vectors #" + F("(i2)", k + 1) + " = (" + Vector_Text("(3f8.4)", s.Kv[k]) + " )");
  if (s.Num_Lat > 1) Centring_Lines(unit, s);
  if (s.Num_Ops > 0) Operator_Lines(unit, s);
  if (any_atom) {
    Asymmetric_Unit(unit, s, atoms);
    Primitive_Cell(unit, s, atoms, cell);
  }
  if (domains != nullptr) {
    Line(unit, " => Magnetic S-Domains are present");
    if (domains->Chirality) Line(unit, "    Chirality domains are also present                     Chir-1      Chir-2");
    // Each domain prints its population and then its matrix row by row. The second population has
    // a meaning only with chirality domains, so otherwise only entry 0 is shown.
    for (int d = 0; d < std::min(domains->Num_Domains, Max_Magnetic_Domains); ++d) {
      const std::string head = "      Matrix of Magnetic Domain #:" + F("(i2)", d + 1);
      if (domains->Chirality)
        Line(unit, head + " -> Populations: " +
                       system::Write_Format("(2f12.4)", domains->Population[d][0], domains->Population[d][1]));
      else Line(unit, head + " -> Population: " + F("(f12.4)", domains->Population[d][0]));
      for (const auto& row : domains->Domain_Matrix[d])
        Line(unit, std::string(20, ' ') + system::Write_Format("(3i4)", row[0], row[1], row[2]));
    }
  }
}

}  // namespace quellix::magnetic

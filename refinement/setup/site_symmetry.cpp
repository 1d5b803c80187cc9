// Symmetry listings of a phase and the site symmetry of its atoms.
#include "setup/site_symmetry.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "magnetic/magnetic_orbits.h"
#include "math/vector_matrix.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "base/setup_output.h"
#include "base/setup_state.h"
#include "settings/group_reports.h"
#include "spacegroups/class_names.h"
#include "spacegroups/lattice_centring.h"
#include "spacegroups/operator_text.h"
#include "spacegroups/orbits.h"
#include "spacegroups/point_rotations.h"
#include "spacegroups/symmetry_elements.h"
#include "strings/fixed_text.h"
#include "system/format_engine.h"
#include "model/pcr_codes.h"
#include "base/run_units.h"

namespace tarnvale {

using quellix::system::Write_Format_To_Unit;

namespace {}

int Phase_Site_Multiplicity(const PCR_Phase_Type& ph, const quellix::Vec3f& x) {
  // A magnetic space group lists every operator, the copies of its centrings and
  // anti-centrings included: the site holds the distinct positions they give (the lattice
  // letter of its record, taken from the BNS symbol, knows none of those translations).
  const auto& magnetic = ph.Magnetic.Mag_Group;
  if (ph.Isy == Isy_Shubnikov && ph.Magnetic.Shubnikov_Input && magnetic.Multip > 0) {
    int count = 0;
    std::vector<quellix::Vec3f> positions;
    quellix::magnetic::Generate_Magnetic_Position_Orbit(x, magnetic, count, positions);
    return count;
  }
  return quellix::spacegroups::Get_Site_Multiplicity(x, ph.Magnetic.SpG);
}

int Store_Site_Values(int phase, int atom) {
  const PCR_Phase_Type& ph = PCR_Phases[phase];
  const PCR_Atom_Type& a = PCR_Atoms[atom];
  const auto& group = ph.Magnetic.SpG;
  const int m = Phase_Site_Multiplicity(ph, {a.Atom_Par[apar::X], a.Atom_Par[apar::Y], a.Atom_Par[apar::Z]});
  Setup_State.Site_Multiplicity[atom] = m;
  Setup_State.Site_Occupation[atom] =
      m > 0 ? a.Atom_Par[apar::Occ] * static_cast<float>(group.Multiplicity) / static_cast<float>(m) : 0.0f;
  return m;
}

void List_Site_Symmetry(int phase, int atom) {
  const PCR_Phase_Type& ph = PCR_Phases[phase];
  const PCR_Atom_Type& a = PCR_Atoms[atom];
  const auto& group = ph.Magnetic.SpG;
  const quellix::Vec3f x{a.Atom_Par[apar::X], a.Atom_Par[apar::Y], a.Atom_Par[apar::Z]};
  const int m = Store_Site_Values(phase, atom);
  if (PCR.Sym != 1) return;

  const quellix::Vec3f p = quellix::math::Reduce_Vector_Modulo_One(x);
  const std::size_t room = std::max(group.Multiplicity, 1);
  std::vector<quellix::Vec3f> orbit(room), translations(room);
  std::vector<int> orbit_ops(room), site_ops(room);
  int n_orbit = 0, n_site = 0;
  quellix::spacegroups::Generate_Orbit(p, group, n_orbit, orbit, orbit_ops);
  quellix::spacegroups::Find_Site_Symmetry(p, group, n_site, site_ops, translations);

  Write_Format_To_Unit(Symmetry_Unit, "(/,a,a,a,3f10.5,a,i3)",
                       "  -> Information on Atom: ", quellix::strings::Fit_Text(a.Atom, 6), " at position: ", x[0],
                       x[1], x[2], "  Multiplicity: ", m);
  if (n_site < 2) {
    Write_Format_To_Unit(Symmetry_Unit, "(a)",
                         "     The above atom is in a general position (no constraints in atom positions)");
  } else {
    Write_Format_To_Unit(Symmetry_Unit, "(a)",
                         "     List of symmetry operators and symmetry elements of the site point group:");
    for (int j = 1; j < n_site; ++j) {
      const auto& op = group.Operators[site_ops[j]];
      const quellix::Vec3f& lt = translations[j];
      const quellix::Vec3f t{op.Translation[0] + lt[0], op.Translation[1] + lt[1], op.Translation[2] + lt[2]};
      const std::string text = quellix::spacegroups::Format_Operator_Text(op.Rotation, t);
      quellix::Mat3i rotation{};
      quellix::Vec3f translation{};
      quellix::spacegroups::Parse_Operator_Text(text, 0, rotation, &translation);
      std::string symbol;
      quellix::spacegroups::Describe_Symmetry_Element(rotation, translation, symbol);
      Write_Format_To_Unit(Symmetry_Unit, "(a,i2,a,t20,a,t50,a)", "     Operator ", j + 1, ": ", text, symbol);
    }
    if (PCR.Aut) {
      Write_Format_To_Unit(Symmetry_Unit, "(a,3f10.4)",
                           "     Codes for atom coordinates  (Automatic Constraints):", a.Atom_Codes[apar::X],
                           a.Atom_Codes[apar::Y], a.Atom_Codes[apar::Z]);
      Write_Format_To_Unit(Symmetry_Unit, "(a,6f10.4)",
                           "     Codes for anisotropic betas (Automatic Constraints):", a.Atom_Codes[apar::bet11],
                           a.Atom_Codes[apar::bet22], a.Atom_Codes[apar::bet33], a.Atom_Codes[apar::bet12],
                           a.Atom_Codes[apar::bet13], a.Atom_Codes[apar::bet23]);
    }
  }
  Write_Format_To_Unit(Symmetry_Unit, "(/,a,a,/)", "     --> Complete orbit of the atom: ", a.Atom);
  const std::string head = "         " + a.Atom + "(";
  for (int i = 0; i < n_orbit; ++i) {
    const auto& q = orbit[i];
    const std::string& op_text = group.Operator_Texts[orbit_ops[i]];
    Write_Format_To_Unit(Symmetry_Unit, "(a,i3,a,t20,3f9.5,4x,a)", head, i + 1, ")", q[0], q[1], q[2], op_text);
  }
}

namespace {

// Operator line k of a listing: its code c picks the entry of the hexagonal or the cubic table.
void Write_Operator_Line(int unit, int k, int c, const quellix::Vec3f& t, bool hexagonal) {
  int entry = 0;
  std::string_view symbol, rotation;
  if (hexagonal) {
    // Hexagonal codes 25..36 (proper) and -25..-36 (times the inversion).
    entry = c > 0 ? c - 24 : -12 - c;
    if (entry < 1 || entry > 24) return;
    symbol = quellix::spacegroups::Hexagonal_Operations[entry - 1].Symbol;
    rotation = quellix::spacegroups::Hexagonal_Operations[entry - 1].Xyz;
  } else {
    entry = c > 0 ? c : 24 - c;
    if (entry < 1 || entry > 48) return;
    symbol = quellix::spacegroups::Cubic_Operations[entry - 1].Symbol;
    rotation = quellix::spacegroups::Cubic_Operations[entry - 1].Xyz;
  }
  Write_Format_To_Unit(unit, "(i4,a,i2,a,a14,a,a14,a,3f8.4,a)", k, ": (", entry, ") ",
                       quellix::strings::Fit_Text(symbol, 14), " --> ",
                       std::string(14 - std::min<std::size_t>(14, rotation.size()), ' ') + std::string(rotation),
                       " + {", t[0], t[1], t[2], "}");
}

// The moment text (Mx, My, Mz) of a matrix code in a listing: in the hexagonal listing codes of
// magnitude up to 24 name a cubic entry and those above a hexagonal one, in the cubic listing
// every code names a cubic entry; negative codes name the entries times the inversion. Empty for
// a code that names none.
std::string_view Moment_Text(int c, bool hexagonal) {
  if (c == 0) return {};
  if (hexagonal && std::abs(c) > 24) {
    const int entry = c > 0 ? c - 24 : -12 - c;
    if (entry < 1 || entry > 24) return {};
    return quellix::spacegroups::Hexagonal_Operations[entry - 1].Moment;
  }
  const int entry = c > 0 ? c : 24 - c;
  if (entry < 1 || entry > 48) return {};
  return quellix::spacegroups::Cubic_Operations[entry - 1].Moment;
}

bool Is_Magnetic(const PCR_Phase_Type& ph) {
  const int a = std::abs(ph.Jbt);
  return a == Jbt_Magnetic || a == Jbt_Conical || a == Jbt_Nuclear_Magnetic || a == Jbt_Modulated;
}

bool Basis_Function_Mode(const PCR_Phase_Type& ph) { return ph.Isy == Isy_Basis_Functions && Is_Magnetic(ph); }

// The first row of the phase's representations in the basis-function table: the representations
// of the phases before it come first.
int Representation_Base(int phase) {
  int base = 0;
  for (int k = 1; k < phase; ++k) base += std::abs(PCR_Phases[k].Magnetic.MagMat);
  return base;
}

// The basis vectors of operator k, a line (and its continuation past six vectors) per
// representation, the imaginary parts after the real ones when the phase has complex ones.
void Write_Basis_Vectors(int unit, int phase, int k) {
  const auto& mag = PCR_Phases[phase].Magnetic;
  const int base = Representation_Base(phase);
  const int nb = std::clamp(mag.N_Bas, 0, Max_Basis_Functions);
  auto& values = quellix::system::detail::Value_Scratch();
  for (int r = 1; r <= std::abs(mag.MagMat); ++r) {
    const int set = base + r;
    if (set > Irrep_Basis.Bas_Real.Last1() || k > Irrep_Basis.Bas_Real.Last2()) return;
    for (const bool imaginary : {false, true}) {
      if (imaginary && mag.MagMat >= 0) continue;
      const Basis_Function_Set& vectors = imaginary ? Irrep_Basis.Bas_Imag(set, k) : Irrep_Basis.Bas_Real(set, k);
      values.clear();
      values.emplace_back(imaginary ? "  Basis Vectors (Imag) : " : "  Basis Vectors (Real) : ");
      for (int b = 1; b <= nb; ++b) {
        values.emplace_back("(");
        for (int c = 0; c < 3; ++c) values.emplace_back(vectors[b][c]);
        values.emplace_back(") ");
      }
      quellix::system::Write_Format_Unit(unit, "(1X,A,6(A,3F8.4,A),/,26X,6(A,3F8.4,A))", values);
    }
  }
}

// The matrices attached to operator k: of the displacements of a modulated phase (" DPhas: ")
// and of the moments of a magnetic phase (" MPhas: "), each with its phase.
void Write_Operator_Matrices(int unit, int phase, int k, bool hexagonal) {
  const PCR_Phase_Type& ph = PCR_Phases[phase];
  const auto& mag = ph.Magnetic;
  const char* format = hexagonal ? "(4X,A,I2,A,A19,A,F12.4)" : "(4X,A,I2,A,A13,A,F12.4)";
  const int width = hexagonal ? 19 : 13;
  if (std::abs(ph.Jbt) == Jbt_Modulated) {
    for (int i = 1; i <= mag.DepMat && i <= mag.DepMat_Index.Last1() && k <= mag.DepMat_Index.Last2(); ++i) {
      const std::string_view text = Moment_Text(mag.DepMat_Index(i, k), hexagonal);
      if (text.empty()) continue;
      Write_Format_To_Unit(unit, format, "  (", i,
                           "): ", quellix::strings::Fit_Text(quellix::spacegroups::Displacement_Text(text), width),
                           " DPhas: ", mag.DepMat_Phase(i, k));
    }
  }
  for (int i = 1; i <= mag.MagMat && i <= mag.MagMat_Index.Last1() && k <= mag.MagMat_Index.Last2(); ++i) {
    const std::string_view text = Moment_Text(mag.MagMat_Index(i, k), hexagonal);
    if (text.empty()) continue;
    Write_Format_To_Unit(unit, format, "  (", i, "): ", quellix::strings::Fit_Text(text, width),
                         " MPhas: ", mag.MagMat_Phase(i, k));
  }
}

// What follows the line of operator k of a magnetic phase: its basis vectors in basis-function
// mode, else its displacement and moment matrices.
void Write_Operator_Attachments(int unit, int phase, int k, bool hexagonal) {
  const PCR_Phase_Type& ph = PCR_Phases[phase];
  if (!Is_Magnetic(ph)) return;
  if (Basis_Function_Mode(ph)) Write_Basis_Vectors(unit, phase, k);
  else Write_Operator_Matrices(unit, phase, k, hexagonal);
}

// After the operators: the real or imaginary kind of each basis-function coefficient, and whether
// the centre of a centric magnetic group carries time reversal. The second is the sign given for
// the centre after those of the operators; a group without a centre, or whose signs were not
// given, says nothing of it.
void Write_Symmetry_Closing(int unit, int phase, bool hexagonal) {
  const PCR_Phase_Type& ph = PCR_Phases[phase];
  const auto& mag = ph.Magnetic;
  if (Basis_Function_Mode(ph)) {
    Write_Format_To_Unit(unit, "(/,A)", " => Real(0)-Imaginary(1) indicators of basis functions coefficients");
    auto& values = quellix::system::detail::Value_Scratch();
    values.clear();
    for (int i = 1; i <= std::clamp(mag.N_Bas, 0, Max_Basis_Functions); ++i) {
      values.emplace_back("  C");
      values.emplace_back(i);
      values.emplace_back(":");
      values.emplace_back(mag.Ci_Imag[i]);
      values.emplace_back(hexagonal ? "  " : ",");
    }
    quellix::system::Write_Format_Unit(unit, "(4X,9(A,I1,A,I1,A))", values);
  }
  if (mag.Cen == 1 || mag.Nsym < 0 || mag.Nsym + 1 > mag.Time_Rev.Last()) return;
  const int centre = mag.Time_Rev[mag.Nsym + 1];
  if (centre == -1) Write_Format_To_Unit(unit, "(/,A,/)", " => The magnetic structure is non-centrosymmetric");
  if (centre == 1) Write_Format_To_Unit(unit, "(/,A,/)", " => The magnetic structure is centrosymmetric");
}

// Lattice descriptions by lattice index 1..8 (P, A, B, C, I, R, F, Z).
constexpr std::array<const char*, 9> Lattice_Descriptions = {"",
                                                             "  P: { 000 }                                       ",
                                                             "  A: { 000;  0  1/2 1/2 }+                         ",
                                                             "  B: { 000; 1/2  0  1/2 }+                         ",
                                                             "  C: { 000; 1/2 1/2  0  }+                         ",
                                                             "  I: { 000; 1/2 1/2 1/2 }+                         ",
                                                             "  R: { 000; 2/3 1/3 1/3; 1/3 2/3 2/3   }+          ",
                                                             "  F: { 000;  0  1/2 1/2; 1/2  0  1/2; 1/2 1/2  0 }+",
                                                             "  Z: { 000;  Unconventional Z-centering vectors  }+"};

int Lattice_Index(char letter) {
  const std::string letters = "PABCIRFZ";
  const std::size_t at = letters.find(letter);
  return at == std::string::npos ? 8 : static_cast<int>(at) + 1;
}

}  // namespace

void Write_Operator_Lines(int phase, int unit) {
  const PCR_Phase_Type& ph = PCR_Phases[phase];
  const auto& mag = ph.Magnetic;
  const bool hexagonal = mag.Laue >= 8 && mag.Laue <= 12;
  for (int k = 1; k <= mag.Nsym; ++k) {
    Write_Operator_Line(unit, k, mag.Sym_Index[k], mag.Sym_Trans[k], hexagonal);
    Write_Operator_Attachments(unit, phase, k, hexagonal);
  }
}

void Write_Phase_Symmetry_Info(int phase, int unit) {
  PCR_Phase_Type& ph = PCR_Phases[phase];
  auto& mag = ph.Magnetic;
  const auto& g = mag.SpG;
  const char* head = "  No.  IT   Symmetry symbol    Rotation part";
  const char* tail = "     Associated Translation";
  if (ph.Isy == Isy_Symbol) {
    mag.Laue = quellix::spacegroups::Get_Laue_Class_Number(g.Laue_Class);
    mag.Cen = std::max(g.Centre_Code, 1);
    Write_Format_To_Unit(unit, "(/,a,a)", " => Symmetry information on space group: ", mag.SpG_Symbol);
    if (g.Group_Number == 0) {
      Stop_Setup(" Space Group Symbol " + std::string(quellix::strings::Trim_Right(mag.SpG_Symbol)) +
                 " is illegal: reflections cannot be generated!");
    }
    quellix::spacegroups::Make_Centring_Vectors(std::string(1, g.Lattice_Type));
    Write_Format_To_Unit(unit, "(a,i4)", " -> The multiplicity of the general position is:", g.Multiplicity);
    Write_Format_To_Unit(unit, "(a,a)", " -> The space group is ", quellix::strings::Fit_Text(g.Centre_Text, 25));
    Write_Format_To_Unit(unit, "(a,a51)", " -> Lattice type",
                         std::string(Lattice_Descriptions[Lattice_Index(g.Lattice_Type)]));
    Write_Format_To_Unit(unit, "(a,/)", " -> Reduced set of symmetry operators:");
    Write_Format_To_Unit(unit, "(a,a)", head, tail);
    // The reduced operators, each found by its rotation in the table of the group's axes, become
    // the phase's operator codes as if they had been read, with the lattice factor of the group.
    // A centre away from the origin is no factor of the sums: its images, which follow the
    // reduced operators in the group's list, are operators of the phase as well (Cen stays 1).
    const bool hexagonal = g.Hexagonal_Axes;
    const int reduced =
        g.Centre_Code == 0 && g.Multiplicity >= 2 * g.Num_Reduced_Ops ? 2 * g.Num_Reduced_Ops : g.Num_Reduced_Ops;
    const int nred = std::min({reduced, static_cast<int>(g.Operators.size()), Max_Operators});
    mag.Nsym = nred;
    for (int k = 1; k <= nred; ++k) {
      const auto& op = g.Operators[k - 1];
      int code = 0;
      quellix::spacegroups::Search_Point_Operator(op.Rotation, hexagonal ? 25 : 1, hexagonal ? 36 : 24, code);
      mag.Sym_Index[k] = code;
      mag.Sym_Trans[k] = op.Translation;
      Write_Operator_Line(unit, k, code, op.Translation, hexagonal);
      Write_Operator_Attachments(unit, phase, k, hexagonal);
    }
    const int lattice = mag.Cen * std::max(g.Num_Centrings, 1);
    mag.Lattice_Factor = static_cast<float>(lattice);
    mag.Lattice_Factor_Sq = lattice * lattice;
    Write_Symmetry_Closing(unit, phase, hexagonal);
    return;
  }
  if (ph.Isy == Isy_Shubnikov) {
    Write_Format_To_Unit(unit, "(/,a,/)", " => Symmetry operators read from file as a Shubnikov group");
    for (int i = 1; i <= mag.N_Mag_Group_Text; ++i)
      Write_Format_To_Unit(unit, "(a)", "      " + std::string(quellix::strings::Trim_Right(mag.Mag_Group_Text[i])));
    Write_Format_To_Unit(unit, "(a)", "      ");
    // A nuclear and magnetic phase lists its group's operators in the group's own report.
    if (std::abs(ph.Jbt) == Jbt_Nuclear_Magnetic) return Write_Symmetry_Closing(unit, phase, false);
  } else {
    Write_Format_To_Unit(unit, "(/,a,/)", " => Symmetry operators read from file");
    Write_Format_To_Unit(unit, "(a,i3,a,i3,/)", "  => NUMSPG:", mag.Laue, " NMAGR:", mag.MagMat);
    Write_Format_To_Unit(unit, "(a,i4)", " -> The multiplicity of the general position is:", mag.Nsym);
    Write_Format_To_Unit(unit, "(a,a20)", " -> The structure is treated as",
                         mag.Cen == 1 ? std::string(" non-centrosymmetric") : std::string(" centrosymmetric"));
    Write_Format_To_Unit(unit, "(/,a,a)", head, tail);
  }
  Write_Operator_Lines(phase, unit);
  Write_Symmetry_Closing(unit, phase, mag.Laue >= 8 && mag.Laue <= 12);
}

void List_Phase_Symmetry(int phase) {
  PCR_Phase_Type& ph = PCR_Phases[phase];
  Write_Phase_Symmetry_Info(phase, Listing_Unit);
  if (std::abs(ph.Jbt) == Jbt_Magnetic) {
    Write_Format_To_Unit(Listing_Unit, "(/,a)", "  --------------------------------------------------------------");
    Write_Format_To_Unit(Listing_Unit, "(a)", "  GENERATED SPACE GROUP WITH OPERATORS GIVEN IN A MAGNETIC PHASE");
    Write_Format_To_Unit(Listing_Unit, "(a,/)", "  --------------------------------------------------------------");
    quellix::settings::Report_SpaceGroup(ph.Magnetic.SpG, Listing_Unit, true);
  } else if (ph.Magnetic.Shubnikov_Input) {
    quellix::settings::Report_Magnetic_Group(ph.Magnetic.Mag_Group, Listing_Unit, true);
  } else {
    quellix::settings::Report_SpaceGroup(ph.Magnetic.SpG, Listing_Unit);
  }
  if (PCR.Sym == 1) {
    Write_Format_To_Unit(Symmetry_Unit, "(/,a)", "            --------------------------------");
    Write_Format_To_Unit(Symmetry_Unit, "(a,i2)", "            SYMMETRY INFORMATION ON PHASE:", phase);
    Write_Format_To_Unit(Symmetry_Unit, "(a,/)", "            --------------------------------");
    Write_Phase_Symmetry_Info(phase, Symmetry_Unit);
    quellix::settings::Report_SpaceGroup(ph.Magnetic.SpG, Symmetry_Unit, true);
    Write_Format_To_Unit(Symmetry_Unit, "(/,a)", "       -------------------------------------------------");
    Write_Format_To_Unit(Symmetry_Unit, "(a,i2)", "       INFORMATION ON SITE SYMMETRY OF ATOMS IN PHASE:", phase);
    Write_Format_To_Unit(Symmetry_Unit, "(a,/)", "       -------------------------------------------------");
  }
}

}  // namespace tarnvale

// The scene file of the 3-D viewer: nuclear scene, magnetic block and nuclear-and-magnetic scene.
#include "output/orx_scene.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "math/trigonometry.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "spacegroups/operator_text.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "strings/trimming.h"
#include "system/format_engine.h"
#include "system/units.h"
#include "model/pcr_codes.h"

namespace tarnvale {

using quellix::Mat3f;
using quellix::Mat3i;
using quellix::Vec3f;
using quellix::system::Write_Format_To_Unit;
namespace qs = quellix::strings;

// Writes the scene of one crystal phase as keyword records on an open output unit: a nuclear
// scene, a nuclear frame with a magnetic block, a combined scene, or a magnetic block alone.
// Write_ORX_File is the entry point; it first loads the cell lengths, the conversion matrix and
// the view and background texts into the shared Work object, which the helpers then read. Header,
// symmetry, cell and atom records come before the magnetic block, whose records stand between
// braces. Display directives travel inside the free-text comments of cell and atoms, and are cut
// out by keyword position. Because Work is shared state, two calls must not run at the same time.
const std::array<ORX_Colour, 20> ORX_Colour_Table = {{
    {"", 0.0f, 0.0f, 0.0f},
    {"BLACK    ", 0.00f, 0.00f, 0.00f},
    {"WHITE    ", 1.00f, 1.00f, 1.00f},
    {"YELLOW   ", 1.00f, 1.00f, 0.00f},
    {"RED      ", 1.00f, 0.00f, 0.00f},
    {"GREEN    ", 0.00f, 1.00f, 0.00f},
    {"BLUE     ", 0.00f, 0.00f, 1.00f},
    {"GREY     ", 0.50f, 0.50f, 0.50f},
    {"VIOLET   ", 0.90f, 0.50f, 0.90f},
    {"CYAN     ", 0.00f, 1.00f, 1.00f},
    {"BROWN    ", 0.54f, 0.27f, 0.07f},
    {"DARKGREEN", 0.00f, 0.39f, 0.00f},
    {"SEAGREEN ", 0.18f, 0.54f, 0.34f},
    {"ORANGE   ", 1.00f, 0.64f, 0.00f},
    {"SALMON   ", 0.97f, 0.50f, 0.44f},
    {"PINK     ", 1.00f, 0.75f, 0.79f},
    {"DEEPPINK ", 1.00f, 0.08f, 0.57f},
    {"MAGENTA  ", 1.00f, 0.00f, 1.00f},
    {"PURPLE   ", 0.63f, 0.12f, 0.94f},
    {"GOLD     ", 1.00f, 0.84f, 0.00f},
}};

namespace {

// Width to which directive texts are padded before a colour search, and the length of the part of
// the phase name searched for view keywords.
constexpr std::size_t Work_Length = 132;

// The colour entry (19 down to 1) whose padded name occurs in the text, and where; 0 for none.
int Find_Colour(const std::string& text, std::size_t& at) {
  // The downward order matters because names overlap: "DEEPPINK" followed by blanks also contains
  // the padded "PINK", so entry 16 has to be tested before 15, and likewise 12 and 11 before GREEN
  // at 5. The trailing blanks are part of the match, so callers pad the text first; a name with
  // other text close behind it is not found.
  for (int e = 19; e >= 1; --e) {
    const std::size_t p = text.find(ORX_Colour_Table[e].Name);
    if (p != std::string::npos) {
      at = p;
      return e;
    }
  }
  return 0;
}

// Gives four fields of width 5, the last one fixed at 1.0; RED becomes " 1.00 0.00 0.00 1.00".
std::string Colour_Values(int e) {
  const ORX_Colour& c = ORX_Colour_Table[e];
  return quellix::system::Write_Format("(4f5.2)", c.Red, c.Green, c.Blue, 1.0f);
}

// A comment as the directives read it: what follows the "#" of its line (a stored leading "#"
// is dropped), in 80 characters.
std::string Directive_Text(std::string_view comment) {
  if (!comment.empty() && comment.front() == '#') comment.remove_prefix(1);
  return qs::Fit_Text(comment, 80);
}

// 1-based position of `key` in `text`, 0 when absent.
std::size_t Position(const std::string& text, std::string_view key) {
  // Returning 0 for "absent" lets callers use h + 1 as a start column whether or not the mark
  // exists: without it the text starts at column 1.
  const std::size_t p = text.find(key);
  return p == std::string::npos ? 0 : p + 1;
}

// Characters from..to (1-based, inclusive) of the text; empty when the range is empty.
std::string Slice(const std::string& text, std::size_t from, std::size_t to) {
  if (to > text.size()) to = text.size();
  // Callers rely on this for keywords in column 1: an end of b - 1 = 0 lies before the start and
  // gives an empty text rather than an error.
  if (from < 1 || to < from) return {};
  return text.substr(from - 1, to - from + 1);
}

// State shared by the writers of one scene. View, Background, Abc and P are set at the start of
// Write_ORX_File; Envelope changes from atom to atom while the magnetic records are written.
struct Scene_Work {
  std::string View, Background, Envelope;
  Vec3f Abc{};
  Mat3f P{};
};
Scene_Work Work;

// Takes the view and background directives out of the phase name. Keywords are looked up in an
// upper-case copy, but the view text is cut from the stored one, so it keeps its own case; both
// copies share the same columns.
void Derive_View_And_Background(const std::string& name) {
  Work.View.clear();
  Work.Background.clear();
  const std::string stored = qs::Fit_Text(name, 164);
  const std::string U = qs::Make_Upper_Case(stored.substr(0, Work_Length));
  // A later key overwrites an earlier hit, so the order decides. "SVIEW" also contains "VIEW" one
  // column further on; testing SVIEW afterwards restores the full keyword.
  for (const char* key : {"ROTAX", "VIEW", "SVIEW", "ROTXYZ"}) {
    const std::size_t p = Position(U, key);
    if (p > 0) Work.View = Slice(stored, p, p + Work_Length - 1);
  }
  if (!qs::Trim_Right(Work.View).empty()) {
    const std::size_t q = Position(Work.View, "BKG");
    // The position is 1-based, so q + 2 is the 0-based index just behind "BKG". For "VIEW 1 0 0
    // BKG RED", q is 12: the background becomes " RED" from index 14, and the view keeps the first
    // 11 characters.
    if (q > 0) {
      Work.Background = Work.View.substr(q + 2);
      Work.View = Work.View.substr(0, q - 1);
    }
  } else {
    // Without a view directive the background is taken from the upper-case copy of the name
    // instead.
    const std::size_t q = Position(U, "BKG");
    if (q > 0) Work.Background = U.substr(q + 2);
  }
}

// Splits the cell comment into display options, which end the CELL record, and a BOX record.
// MULTCELL ends whichever part it follows and is not written itself.
void Write_Cell_And_Box(int unit, const PCR_Phase_Type& ph) {
  const std::string T = Directive_Text(ph.Cell_Info);
  const std::string C = qs::Make_Upper_Case(T);
  const std::size_t b = Position(C, "BOX"), m = Position(C, "MULTCELL"), h = Position(C, "#");
  std::string display, box;
  // With no BOX keyword a default box of -0.15 to 1.15 along each axis is used. The display text
  // then needs a "#" beyond the leading one that Directive_Text has already dropped; otherwise the
  // default display option stands in.
  if (b == 0) {
    if (h == 0) {
      display = " DISPLAY MULTIPLE";
    } else {
      display = m == 0 ? Slice(T, h + 1, 80) : Slice(T, h + 1, m - 1);
    }
    box = "BOX   -0.15  1.15   -0.15  1.15    -0.15  1.15 ";
  } else {
    display = Slice(T, h + 1, b - 1);
    box = m == 0 ? Slice(T, b, 80) : Slice(T, b, m - 1);
  }
  const auto& L = ph.Phase_Cell.Lengths;
  const auto& A = ph.Phase_Cell.Angles;
  Write_Format_To_Unit(unit, "(a,3f12.6,3f9.4,2x,a)", "CELL ", L[0], L[1], L[2], A[0], A[1], A[2],
                       std::string(qs::Trim_Right(display)));
  Write_Format_To_Unit(unit, "(a)", std::string(qs::Trim_Right(box)));
}

void Write_View_And_Background(int unit) {
  if (!qs::Trim_Right(Work.View).empty()) Write_Format_To_Unit(unit, "(a)", qs::Trim_Right(Work.View));
  if (!qs::Trim_Right(Work.Background).empty()) {
    std::size_t at = 0;
    // Padding to the full width lets a colour name at the very end of the text match its
    // blank-filled table entry. When no name is found, the text goes out as it stands, so numeric
    // values pass through.
    const int e = Find_Colour(qs::Fit_Text(Work.Background, Work_Length), at);
    if (e > 0) Work.Background = Colour_Values(e);
    Write_Format_To_Unit(unit, "(a)", "BKG " + std::string(qs::Trim_Right(Work.Background)));
  }
}

// Coordinates as stored with the atom, without any displacement or reduction into the cell.
Vec3f Position_Of(const PCR_Atom_Type& a) { return {a.Atom_Par[apar::X], a.Atom_Par[apar::Y], a.Atom_Par[apar::Z]}; }

void Write_Atom_Record(int unit, const PCR_Atom_Type& a, const Vec3f& r, bool magnetic) {
  const std::string style = Atom_Style_Text(a.Comment, true);
  Write_Scene_Record(unit, "(a,a,2x,a,2x,3f9.5,a,a)", "ATOM ", qs::Fit_Text(a.Atom, 6),
                     Normalise_Element_Symbol(a.Typ, magnetic), r[0], r[1], r[2], "  ", qs::Trim_Right(style));
}

// The atoms of a phase occupy offset + 1 to offset + nat in PCR_Atoms, an indexing the other
// writers share. A comment holding several of the keywords gives one line per keyword, in the
// order of the list and not of the text.
void Write_Bond_Lines(int unit, int offset, int nat) {
  for (int i = 1; i <= nat; ++i) {
    const std::string& c = PCR_Atoms[offset + i].Comment;
    if (qs::Trim_Right(c).empty()) continue;
    const std::string T = Directive_Text(c);
    const std::string U = qs::Make_Upper_Case(T);
    for (const char* key : {"BOND", "CONN", "POLY"}) {
      const std::size_t p = Position(U, key);
      if (p > 0) Write_Format_To_Unit(unit, "(a)", qs::Trim_Right(Slice(T, p, 80)));
    }
  }
}

// When true, the magnetic block is written with lattice P instead of the letter of the phase.
bool Shubnikov_Flag(const PCR_Phase_Type& ph) {
  return (std::abs(ph.Jbt) == Jbt_Nuclear_Magnetic && ph.Isy == Isy_Shubnikov) || ph.Jbt == -Jbt_Modes;
}

// With the negative flag set, half of the stored vectors are written: for Nvk = 4 these are
// Kvec[1] and Kvec[2].
int Written_Vector_Count(const PCR_Phase_Type& ph) { return ph.Nvk_Negative == 'Y' ? ph.Nvk / 2 : ph.Nvk; }

// Opens the magnetic block; whoever calls this has to write the closing brace after the atoms.
void Write_Lattice_And_Vectors(int unit, const PCR_Phase_Type& ph, bool shubnikov) {
  Write_Format_To_Unit(unit, "(a)", " ");
  Write_Format_To_Unit(unit, "(a)", "{");
  if (shubnikov) {
    Write_Format_To_Unit(unit, "(a)", "LATTICE  P");
  } else {
    Write_Format_To_Unit(unit, "(a,a)", "LATTICE ", std::string(1, Phase_Lattice_Letter(ph.Magnetic)));
  }
  const int n = Written_Vector_Count(ph);
  // A zero vector is written when there is none, so that the vector number in the SKP records,
  // which is at least 1, has a K record to refer to.
  if (n <= 0) {
    Write_Format_To_Unit(unit, "(a)", "K     0.00000   0.00000   0.00000");
  } else {
    for (int j = 1; j <= n; ++j) {
      const Vec3f& k = ph.Magnetic.Kvec[j];
      Write_Format_To_Unit(unit, "(a,3f10.5)", "K  ", k[0], k[1], k[2]);
    }
  }
}

// The stored SYMM and MSYM lines of the phase.
std::vector<std::string> Stored_Operator_Lines(const PCR_Phase_Type& ph) {
  std::vector<std::string> lines;
  const auto& m = ph.Magnetic;
  // Entry 0 of the text list is not used, hence the start at 1 and the second bound on the size.
  for (int i = 1; i <= m.N_Mag_Group_Text && i < static_cast<int>(m.Mag_Group_Text.size()); ++i) {
    const std::string& t = m.Mag_Group_Text[i];
    const std::string word = qs::Make_Upper_Case(Operator_Text_Squeeze(t).substr(0, 4));
    if (word == "SYMM" || word == "MSYM") lines.push_back(t);
  }
  return lines;
}

// Writes the stored lines once, and for a centrosymmetric group (Cen equal to 2) a second time
// combined with inversion. Keeping the order of the lines in the second pass leaves each MSYM
// behind the SYMM it belongs to.
void Write_Stored_Operators(int unit, const PCR_Phase_Type& ph, const std::vector<std::string>& lines) {
  for (const std::string& l : lines) Write_Format_To_Unit(unit, "(a)", Operator_Text_Squeeze(l));
  if (ph.Magnetic.Cen != 2) return;
  for (const std::string& l : lines) {
    const std::string left(qs::Trim_Left(l));
    if (qs::Make_Upper_Case(left.substr(0, 4)) == "SYMM") {
      Mat3i r{};
      Vec3f t{};
      quellix::spacegroups::Parse_Operator_Text(left, 4, r, &t);
      // Inversion changes the sign of both rotation and translation: -x,y+1/2,-z turns into
      // x,-y-1/2,z. The MSYM lines are repeated unchanged below, since a magnetic moment is an
      // axial vector and inversion leaves it alone.
      for (auto& row : r)
        for (auto& v : row) v = -v;
      for (auto& v : t) v = -v;
      Write_Format_To_Unit(unit, "(a)", "SYMM " + quellix::spacegroups::Format_Operator_Text(r, t));
    } else {
      Write_Format_To_Unit(unit, "(a)", Operator_Text_Squeeze(l));
    }
  }
}

// The identity for positions and moments, used where no operator list applies or where the atoms
// are already expanded over the group.
void Write_Fixed_Operators(int unit) {
  Write_Format_To_Unit(unit, "(a)", "SYMM  x,y,z");
  Write_Format_To_Unit(unit, "(a)", "MSYM  u,v,w,0.0");
}

// Style and envelope texts of a magnetic atom.
std::string Magnetic_Style(const PCR_Atom_Type& a, bool poly_ends) {
  const std::string T = Directive_Text(a.Comment);
  const std::size_t e = Position(qs::Make_Upper_Case(T), "ENVELOP");
  if (e > 0) {
    // Side effect: the envelope stays in Work and applies to this atom and the following ones
    // until another comment replaces it. Such a comment yields no style text. Callers therefore
    // clear Envelope before their atom loop, and call this function before Write_MAtom.
    Work.Envelope = Slice(T, e, 80);
    return {};
  }
  return Atom_Style_Text(a.Comment, poly_ends);
}

void Write_MAtom(int unit, const std::string& label, const std::string& element, const Vec3f& r) {
  Write_Scene_Record(unit, "(a,a,2x,a,2x,3f9.5,a)", "MATOM ", label, element, r[0], r[1], r[2],
                     "  SCALE 1.0 GROUP " + std::string(qs::Trim_Right(Work.Envelope)));
}

void Write_SKP(int unit, int i1, int i2, const Vec3f& R, const Vec3f& I, float phase, const std::string* style) {
  if (style) {
    Write_Scene_Record(unit, "(a,2i3,3f9.5,2x,3f9.5,2x,f9.5,a)", "SKP         ", i1, i2, R[0], R[1], R[2], I[0], I[1],
                       I[2], phase, "  " + std::string(qs::Trim_Right(*style)));
  } else {
    Write_Scene_Record(unit, "(a,2i3,3f9.5,2x,3f9.5,2x,f9.5)", "SKP         ", i1, i2, R[0], R[1], R[2], I[0], I[1],
                       I[2], phase);
  }
}

// Turns Cartesian components into components along the cell axes: the matrix is applied first,
// then each result is multiplied by its cell length. If P were diagonal with 1/a, 1/b, 1/c, the
// factors would cancel and u would come back unchanged. Work.P and Work.Abc must belong to the
// phase being written.
Vec3f Convert(const Vec3f& u) {
  Vec3f m{};
  for (int i = 0; i < 3; ++i) {
    float s = 0.0f;
    for (int j = 0; j < 3; ++j) s += Work.P[i][j] * u[j];
    m[i] = Work.Abc[i] * s;
  }
  return m;
}

float Cosd(float x) { return quellix::math::Cos_Deg(x); }
float Sind(float x) { return quellix::math::Sin_Deg(x); }

// Real and imaginary parts of a helix given by Mr, Mi, Chi, Phi and Theta.
void Helix_Parts(const PCR_Atom_Type& a, Vec3f& R, Vec3f& I) {
  const auto& p = a.Atom_Par;
  const float mr = p[apar::Mr], mi = p[apar::Mi], chi = p[apar::HChi], phi = p[apar::HPhi], theta = p[apar::HThet];
  // t and f are perpendicular unit vectors spanning the plane normal to the direction (phi,
  // theta), and chi turns the pair within that plane. With the three angles at 0, the real part is
  // (Mr, 0, 0) and the imaginary part (0, Mi, 0) before conversion.
  const Vec3f t{Cosd(phi) * Cosd(theta), Sind(phi) * Cosd(theta), -Sind(theta)};
  const Vec3f f{-Sind(phi), Cosd(phi), 0.0f};
  Vec3f r{}, i{};
  for (int c = 0; c < 3; ++c) {
    r[c] = mr * (Cosd(chi) * t[c] + Sind(chi) * f[c]);
    i[c] = mi * (-Sind(chi) * t[c] + Cosd(chi) * f[c]);
  }
  R = Convert(r);
  I = Convert(i);
}

// Step 6a: the moments of a basis-function phase expanded over the operators of its group.
void Write_Basis_Function_Atoms(int unit, int phase, int offset, bool poly_ends) {
  const PCR_Phase_Type& ph = PCR_Phases[phase];
  const auto& m = ph.Magnetic;
  // The basis functions of the phases lie one after another in a common table. The sizes of the
  // earlier phases add up to the start of this one: sizes 2 and -1 give a base of 3, so the first
  // set of phase 3 is 4.
  int irrep_base = 0;
  for (int k = 1; k < phase; ++k) irrep_base += std::abs(PCR_Phases[k].Magnetic.MagMat);
  const int nsym =
      m.Nsym < static_cast<int>(m.SpG.Operators.size()) ? m.Nsym : static_cast<int>(m.SpG.Operators.size());
  for (int i = 1; i <= ph.Nat; ++i) {
    const PCR_Atom_Type& a = PCR_Atoms[offset + i];
    // Atoms of type 0 and 2 carry no magnetic part.
    if (a.N_t == 0 || a.N_t == 2) continue;
    const std::string style = Magnetic_Style(a, poly_ends);
    const auto& p = a.Atom_Par;
    // Element 0 is a filler, so that C[j] uses the same numbering from 1 as the basis functions.
    const float C[10] = {0.0f,          p[apar::C(1)], p[apar::C(2)], p[apar::C(3)], p[apar::C(4)],
                         p[apar::C(5)], p[apar::C(6)], p[apar::C(7)], p[apar::C(8)], p[apar::C(9)]};
    const int set = irrep_base + (a.Mag > 0 ? a.Mag : 1);
    const Vec3f r0 = Position_Of(a);
    for (int s = 1; s <= nsym; ++s) {
      const auto& op = m.SpG.Operators[s - 1];
      Vec3f r{};
      for (int c = 0; c < 3; ++c) {
        // The equivalent position is translation plus rotated position, and is not brought back
        // into the cell.
        r[c] = op.Translation[c];
        for (int j = 0; j < 3; ++j) r[c] += static_cast<float>(op.Rotation[c][j]) * r0[j];
      }
      // The operator number is joined to the atom name and the padding of the number field
      // removed, so "Fe_" with operator 1 becomes "Fe_1".
      const std::string label =
          qs::Remove_Blanks(quellix::system::Write_Format("(a,i3)", std::string(qs::Trim_Right(a.Atom)) + "_", s));
      std::complex<float> S[3];
      // If the set or operator lies outside the table, the sum is skipped and S keeps its initial
      // zeros; the atom is still written, with a zero moment.
      const bool in_table = set >= 1 && set <= Irrep_Basis.Bas_Real.Last1() && s <= Irrep_Basis.Bas_Real.Last2();
      for (int j = 1; j <= m.N_Bas && j <= 9 && in_table; ++j) {
        // A flag of 1 makes the coefficient purely imaginary. A coefficient of 2 on the real
        // vector (1, 0, 0) then gives R = (0, 0, 0) and I = (2, 0, 0).
        const std::complex<float> cj =
            m.Ci_Imag[j] == 1 ? std::complex<float>(0.0f, C[j]) : std::complex<float>(C[j], 0.0f);
        const Vec3f& br = Irrep_Basis.Bas_Real(set, s)[j];
        const Vec3f& bi = Irrep_Basis.Bas_Imag(set, s)[j];
        for (int c = 0; c < 3; ++c) S[c] += cj * std::complex<float>(br[c], bi[c]);
      }
      Write_MAtom(unit, qs::Fit_Text(label, 10), Normalise_Element_Symbol(a.Typ, true), r);
      const Vec3f R{S[0].real(), S[1].real(), S[2].real()}, I{S[0].imag(), S[1].imag(), S[2].imag()};
      // The operator number is fixed at 1 because the moment has already been worked out for this
      // particular equivalent atom.
      Write_SKP(unit, std::max(std::abs(a.Vek), 1), 1, R, I, p[apar::Mphas], &style);
    }
  }
}

// Step 6b (and the magnetic atoms of mode -10): one record set per magnetic atom.
void Write_Moment_Atoms(int unit, int phase, int offset, bool poly_ends, bool combined) {
  const PCR_Phase_Type& ph = PCR_Phases[phase];
  std::vector<Vec3f> written;
  for (int i = 1; i <= ph.Nat; ++i) {
    const PCR_Atom_Type& a = PCR_Atoms[offset + i];
    // Clearing bit 2 lets types 1 and 3 through, the same magnetic atoms that
    // Write_Basis_Function_Atoms keeps.
    if (combined && (a.N_t & ~2) != 1) continue;
    const std::string style = Magnetic_Style(a, poly_ends);
    const auto& p = a.Atom_Par;
    Vec3f R{p[apar::Rx], p[apar::Ry], p[apar::Rz]}, I{p[apar::Ix], p[apar::Iy], p[apar::Iz]};
    // The helix test comes first, so its parameters win over the spherical description. If none of
    // the cases applies, the components read from the atom are written unconverted.
    if (ph.Hel == 2) {
      Helix_Parts(a, R, I);
    } else if (ph.Jbt == -Jbt_Magnetic || (combined && ph.Jbt == -Jbt_Nuclear_Magnetic)) {
      R = Spherical_To_Crystal_Moment(p[apar::Rmom], p[apar::RPhi], p[apar::RThet], Work.P, Work.Abc);
      I = Spherical_To_Crystal_Moment(p[apar::Imon], p[apar::IPhi], p[apar::IThet], Work.P, Work.Abc);
    } else if (combined && ph.Jbt == -Jbt_Modes) {
      // The moments of a symmetry-mode phase come from its structure factor, which does not
      // publish them yet: the scene shows the magnetic sites without moment.
      R = Vec3f{};
      I = Vec3f{};
    }
    const Vec3f r = Position_Of(a);
    bool duplicate = false;
    for (const Vec3f& q : written) {
      // Atoms on the same site share one MATOM record, while each still adds its own SKP record.
      // The comparison uses the stored coordinates, so 0.0 and 1.0 count as different positions.
      if (std::fabs(q[0] - r[0]) + std::fabs(q[1] - r[1]) + std::fabs(q[2] - r[2]) < 0.001f) duplicate = true;
    }
    written.push_back(r);
    if (!duplicate) Write_MAtom(unit, qs::Fit_Text(a.Atom, 6), Normalise_Element_Symbol(a.Typ, true), r);
    Write_SKP(unit, std::max(std::abs(a.Vek), 1), a.Mag, R, I, p[apar::Mphas], &style);
  }
}

// Writes a conical structure as a constant part along the cone axis and a part rotating in the
// plane normal to it.
void Write_Cone_Block(int unit, int phase, int offset, bool mode_minus_one) {
  const PCR_Phase_Type& ph = PCR_Phases[phase];
  Write_Format_To_Unit(unit, "(a)", " ");
  Write_Format_To_Unit(unit, "(a)", "{");
  Write_Format_To_Unit(unit, "(a,a)", "LATTICE ", std::string(1, Phase_Lattice_Letter(ph.Magnetic)));
  const int irf = ph.Irf[1];
  // With generated reflections the zero vector comes first and carries the constant part, and the
  // propagation vector becomes number 2. Otherwise the propagation vector is number 1. The SKP
  // numbers further down depend on this order.
  if (irf == Irf_Generated) Write_Format_To_Unit(unit, "(a)", "K     0.00000   0.00000   0.00000");
  const Vec3f& k = ph.Magnetic.Kvec[1];
  Write_Format_To_Unit(unit, "(a,3f10.5)", "K  ", k[0], k[1], k[2]);
  Write_Fixed_Operators(unit);
  Work.Envelope.clear();
  if (ph.Nat >= 1) {
    // The cone axis is read from the first atom and serves the whole phase.
    const auto& p1 = PCR_Atoms[offset + 1].Atom_Par;
    const float Phi = p1[apar::PhCon], Theta = p1[apar::ThCon];
    // e1, e2 and e3 are perpendicular unit vectors, e3 being the cone axis.
    const Vec3f e1{Cosd(Phi) * Cosd(Theta), Sind(Phi) * Cosd(Theta), -Sind(Theta)};
    const Vec3f e2{-Sind(Phi), Cosd(Phi), 0.0f};
    const Vec3f e3{Cosd(Phi) * Sind(Theta), Sind(Phi) * Sind(Theta), Cosd(Theta)};
    for (int i = 1; i <= ph.Nat; ++i) {
      const PCR_Atom_Type& a = PCR_Atoms[offset + i];
      const std::string style = Magnetic_Style(a, !mode_minus_one);
      const auto& p = a.Atom_Par;
      const float mom = p[apar::Rmom], phic = p[apar::RPhi], phase_c = p[apar::Cone_Mphas];
      Vec3f u1{}, u2{}, u3{};
      for (int c = 0; c < 3; ++c) {
        // The half angle of the cone splits the moment: a moment of 2 at 30 degrees gives 1 in the
        // plane along e1 and e2, and 1.732 along the axis.
        u1[c] = mom * Sind(phic) * e1[c];
        u2[c] = mom * Sind(phic) * e2[c];
        u3[c] = mom * Cosd(phic) * e3[c];
      }
      const Vec3f R = Convert(u1), I = Convert(u2), F = Convert(u3);
      const Vec3f r = Position_Of(a);
      // The phase includes k·r of the atom: k = (0, 0, 0.25) and z = 0.5 contribute 0.125, to
      // which the two stored phases are added.
      const float pk = k[0] * r[0] + k[1] * r[1] + k[2] * r[2] + phase_c + p[apar::Mphas];
      Write_MAtom(unit, qs::Fit_Text(a.Atom, 6), Normalise_Element_Symbol(a.Typ, true), r);
      if (irf == Irf_Generated) {
        Write_SKP(unit, 1, 1, F, Vec3f{}, 0.0f, &style);
        Write_SKP(unit, 2, 1, R, I, pk, mode_minus_one ? nullptr : &style);
      } else {
        Write_SKP(unit, 1, 1, R, I, pk, &style);
      }
    }
  }
  Write_Format_To_Unit(unit, "(a)", "}");
}

// The magnetic block of modes -1 and n >= 1.
void Write_Magnetic_Block(int unit, int phase, int offset, bool mode_minus_one) {
  const PCR_Phase_Type& ph = PCR_Phases[phase];
  // Conical phases have their own complete block, braces included, so nothing may be written
  // before this branch.
  if (std::abs(ph.Jbt) == Jbt_Conical) {
    Write_Cone_Block(unit, phase, offset, mode_minus_one);
    return;
  }
  Write_Lattice_And_Vectors(unit, ph, Shubnikov_Flag(ph));
  const std::vector<std::string> lines = Stored_Operator_Lines(ph);
  // Basis-function phases take the identity operators even when lines are stored: their atoms are
  // expanded over the group later, and the stored operators would apply the symmetry a second
  // time.
  if (!lines.empty() && ph.Isy != Isy_Basis_Functions) {
    Write_Stored_Operators(unit, ph, lines);
  } else {
    Write_Fixed_Operators(unit);
  }
  Work.Envelope.clear();
  if (ph.Isy == Isy_Basis_Functions) {
    Write_Basis_Function_Atoms(unit, phase, offset, !mode_minus_one);
  } else {
    Write_Moment_Atoms(unit, phase, offset, !mode_minus_one, false);
  }
  Write_Format_To_Unit(unit, "(a)", "}");
}

// The symmetry records of a nuclear-and-magnetic scene.
void Write_Combined_Symmetry(int unit, const PCR_Phase_Type& ph) {
  const auto& m = ph.Magnetic;
  // Here the group is handed over as generators: the stored SYMM lines without their keyword, then
  // inversion if present, then the centring translations.
  if (ph.Isy == -Isy_Operators) {
    for (const std::string& l : Stored_Operator_Lines(ph)) {
      if (l.find("MSYM") != std::string::npos) continue;
      const std::string squeezed = Operator_Text_Squeeze(l);
      const std::size_t blank = squeezed.find(' ');
      Write_Format_To_Unit(unit, "(a)",
                           "GENR " + (blank == std::string::npos ? std::string() : squeezed.substr(blank + 1)));
    }
    if (m.Cen == 2) Write_Format_To_Unit(unit, "(a)", "GENR -x,-y,-z");
    const char c = Phase_Lattice_Letter(m);
    switch (c) {
      case 'A': Write_Format_To_Unit(unit, "(a)", "GENR x,y+1/2,z+1/2"); break;
      case 'B': Write_Format_To_Unit(unit, "(a)", "GENR x+1/2,y,z+1/2"); break;
      case 'C': Write_Format_To_Unit(unit, "(a)", "GENR x+1/2,y+1/2,z"); break;
      case 'I': Write_Format_To_Unit(unit, "(a)", "GENR x+1/2,y+1/2,z+1/2"); break;
      // The second translation is twice the first, reduced into the cell: (4/3, 2/3, 2/3) becomes
      // (1/3, 2/3, 2/3).
      case 'R':
        Write_Format_To_Unit(unit, "(a)", "GENR x+2/3,y+1/3,z+1/3");
        Write_Format_To_Unit(unit, "(a)", "GENR x+1/3 ,y+2/3,z+2/3");
        break;
      // Two translations are enough for F: their sum (1, 1/2, 1/2) is the third one, up to a whole
      // cell.
      case 'F':
        Write_Format_To_Unit(unit, "(a)", "GENR x+1/2,y+1/2,z");
        Write_Format_To_Unit(unit, "(a)", "GENR x+1/2,y,z+1/2");
        break;
      default: break;
    }
  } else if (ph.Isy == Isy_Shubnikov) {
    Write_Format_To_Unit(
        unit, "(a)",
        "!Symmetry Operators of the Shubnikov Group: " + std::string(qs::Trim_Right(m.Mag_Group.BNS_Symbol)));
    // The viewer takes a SYMM list as the group's complete list of operators: every operator is
    // written, the centred and inverted ones included.
    const int n = std::min<int>(m.SpG.Multiplicity, static_cast<int>(m.SpG.Operator_Texts.size()));
    for (int k = 1; k <= n; ++k) {
      Write_Format_To_Unit(unit, "(a)", "SYMM  " + std::string(qs::Trim_Right(m.SpG.Operator_Texts[k - 1])));
    }
  } else {
    Write_Format_To_Unit(unit, "(a,a)", "SPACEG ", m.SpG_Symbol);
  }
}

// Chooses the moment operators by source: stored lines, the tables of a Shubnikov group, the space
// group with time-reversal signs, or the plain identity.
void Write_Combined_Operators(int unit, const PCR_Phase_Type& ph) {
  const auto& m = ph.Magnetic;
  const std::vector<std::string> lines = Stored_Operator_Lines(ph);
  if (!lines.empty() && ph.Isy != Isy_Basis_Functions && ph.Isy != Isy_Shubnikov) {
    Write_Stored_Operators(unit, ph, lines);
  } else if (ph.Isy == Isy_Shubnikov) {
    const auto& g = m.Mag_Group;
    // Limiting the count to the shorter list means each SYMM written here has its MSYM.
    const int n = std::min<int>(g.Multip, static_cast<int>(std::min(g.Symop_Symb.size(), g.MSymop_Symb.size())));
    for (int k = 0; k < n; ++k) {
      Write_Format_To_Unit(unit, "(a)", "SYMM  " + std::string(qs::Trim_Right(g.Symop_Symb[k])));
      Write_Format_To_Unit(unit, "(a)", "MSYM  " + std::string(qs::Trim_Right(g.MSymop_Symb[k])) + ",0.0");
    }
  } else if (m.Time_Rev[1] == 1) {
    const int n = std::min<int>(m.SpG.Num_Reduced_Ops, static_cast<int>(m.SpG.Operators.size()));
    // Operators are numbered from 1 here, as in Time_Rev, while the operator lists start at 0.
    auto pair = [&](int k, int t) {
      const std::size_t i = k - 1;
      const std::string text = i < m.SpG.Operator_Texts.size() ? m.SpG.Operator_Texts[i] : std::string();
      Write_Format_To_Unit(unit, "(a)", "SYMM " + qs::Fit_Text(text, 50));
      Write_Format_To_Unit(
          unit, "(a)",
          "MSYM " + std::string(qs::Trim_Right(Get_Moment_Operator_Text(m.SpG.Operators[i].Rotation, t))) + ",0.0");
    };
    for (int k = 1; k <= n; ++k) pair(k, m.Time_Rev[k]);
    // The inverted operators follow the n reduced ones. Their sign is that of the inversion, entry
    // n + 1, times that of the matching reduced operator: with n = 4, operator 6 uses Time_Rev[5]
    // * Time_Rev[2].
    if (m.SpG.Centre_Code == 2) {
      for (int k = n + 1; k <= 2 * n && k <= static_cast<int>(m.SpG.Operators.size()); ++k) {
        pair(k, m.Time_Rev[n + 1] * m.Time_Rev[k - n]);
      }
    }
  } else {
    Write_Fixed_Operators(unit);
  }
}

// Positions of a symmetry-mode phase displaced by its modes.
Vec3f Displaced_Position(int phase, const PCR_Atom_Type& a) {
  Vec3f r = Position_Of(a);
  const PCR_Phase_Type& ph = PCR_Phases[phase];
  // Phases of another kind, or beyond the columns of the mode table, keep their stored position.
  if (ph.Jbt != -Jbt_Modes || Mode_Tables.Vector_Modes.Last2() < phase) return r;
  const std::string label = qs::Fit_Text(a.Atom, 6);
  for (int row = 1; row <= ph.N_vector_modes && row <= Mode_Tables.Vector_Modes.Last1(); ++row) {
    const Vector_Mode_Type& v = Mode_Tables.Vector_Modes(row, phase);
    if (qs::Fit_Text(v.Atm, 6) != label) continue;
    // Mode amplitudes follow the default profile parameters in PAR. A slot outside the array
    // counts as amplitude 0; otherwise an amplitude of 0.02 with coefficient 0.5 and Vx = 1 shifts
    // x by 0.01.
    const int slot = Default_PAR_Last_Used + v.Nm;
    const float amp = slot >= 1 && slot <= PCR_Max_Profile_Parameters ? ph.PAR(slot, 1) : 0.0f;
    r[0] += amp * v.Coeff * v.Vx;
    r[1] += amp * v.Coeff * v.Vy;
    r[2] += amp * v.Coeff * v.Vz;
  }
  return r;
}

}  // namespace

// Acts only if the text contains "COLOR" and a table name, and otherwise returns it right-trimmed.
// The position found in the upper-case copy is valid in the original too. "COLOR RED" becomes
// "COLOR  1.00 0.00 0.00 1.00", and whatever followed the name is dropped.
std::string Replace_Colour_Name(std::string_view style) {
  std::string S = qs::Fit_Text(style, Work_Length);
  const std::string U = qs::Make_Upper_Case(S);
  if (U.find("COLOR") == std::string::npos) return std::string(qs::Trim_Right(S));
  std::size_t at = 0;
  const int e = Find_Colour(U, at);
  if (e == 0) return std::string(qs::Trim_Right(S));
  return S.substr(0, at) + Colour_Values(e);
}

std::string Atom_Style_Text(std::string_view comment, bool poly_ends) {
  const std::string T = Directive_Text(comment);
  const std::string U = qs::Make_Upper_Case(T);
  const std::size_t h = Position(U, "#");
  const std::size_t bond = Position(U, "BOND"), conn = Position(U, "CONN"), poly = Position(U, "POLY");
  // The style ends before the first keyword present in the order BOND, CONN, POLY, whichever
  // stands leftmost. Cutting there before the colour search matters: in "COLOR RED BOND ..." the
  // name is then followed by blanks and can match.
  std::size_t end = 80;
  if (bond > 0) {
    end = bond - 1;
  } else if (conn > 0) {
    end = conn - 1;
  } else if (poly_ends && poly > 0) {
    end = poly - 1;
  }
  // Nothing is left between the "#" and the keyword, for instance when BOND starts in column 1.
  if (end <= h) return {};
  return Replace_Colour_Name(Slice(T, h + 1, end));
}

// Magnetic species names carry one extra leading character, which is skipped: "MFE3" gives "Fe",
// as does a nuclear "FE". A digit in second place is blanked, so "O2" gives "O". The result is
// padded to four characters.
std::string Normalise_Element_Symbol(std::string_view species, bool magnetic) {
  const std::string s = qs::Fit_Text(species, 4);
  const char a = s[magnetic ? 1 : 0], b = s[magnetic ? 2 : 1];
  std::string e(4, ' ');
  e[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(a)));
  e[1] = std::isdigit(static_cast<unsigned char>(b)) ? ' '
                                                     : static_cast<char>(std::tolower(static_cast<unsigned char>(b)));
  return e;
}

// Keeps one blank after the keyword and removes the others: "SYMM  x, y+1/2, z" becomes "SYMM
// x,y+1/2,z". A line without a blank gets one at its end.
std::string Operator_Text_Squeeze(std::string_view line) {
  const std::string left(qs::Trim_Left(line));
  const std::size_t blank = left.find(' ');
  if (blank == std::string::npos) return left + " ";
  return left.substr(0, blank) + " " + std::string(qs::Trim_Right(qs::Remove_Blanks(left.substr(blank + 1))));
}

// Builds the moment operator belonging to a rotation, with t as the time-reversal sign. Inversion
// with t = 1 has determinant -1, so its matrix is negated to the identity and the moment is
// unchanged. The translation is passed as zero, since it does not act on a moment.
std::string Get_Moment_Operator_Text(const Mat3i& rotation, int t) {
  const int det = rotation[0][0] * (rotation[1][1] * rotation[2][2] - rotation[1][2] * rotation[2][1]) -
                  rotation[0][1] * (rotation[1][0] * rotation[2][2] - rotation[1][2] * rotation[2][0]) +
                  rotation[0][2] * (rotation[1][0] * rotation[2][1] - rotation[1][1] * rotation[2][0]);
  // An axial vector: the rotation times the sign of its determinant (0 counts as positive).
  const int c = det < 0 ? -t : t;
  Mat3i m = rotation;
  for (auto& row : m)
    for (auto& v : row) v *= c;
  std::string text = quellix::spacegroups::Format_Operator_Text(m, Vec3f{});
  for (char& c : text) {
    if (c == 'x') c = 'u';
    else if (c == 'y') c = 'v';
    else if (c == 'z') c = 'w';
  }
  return qs::Fit_Text(text, 20);
}

// Theta is measured from the Cartesian z axis and phi from x in the plane. The last step is the
// same as in Convert, but with matrix and lengths given by the caller, so it does not depend on
// Work.
Vec3f Spherical_To_Crystal_Moment(float m, float phi, float theta, const Mat3f& p, const Vec3f& abc) {
  const Vec3f u{m * Cosd(phi) * Sind(theta), m * Sind(phi) * Sind(theta), m * Cosd(theta)};
  Vec3f r{};
  for (int i = 0; i < 3; ++i) {
    float s = 0.0f;
    for (int j = 0; j < 3; ++j) s += p[i][j] * u[j];
    r[i] = abc[i] * s;
  }
  return r;
}

// Direct form for cells whose c axis is perpendicular to a and b, with x along a. A unit moment at
// theta = phi = 90 and gamma = 120 gives about (0.577, 1.155, 0); at gamma = 90 the Cartesian
// components remain. Gamma must not be 0 or 180, where the sine in the divisor vanishes.
Vec3f Spherical_To_Cell_Moment(float m, float phi, float theta, float gamma) {
  const float st = Sind(theta), ct = Cosd(theta), sp = Sind(phi), cp = Cosd(phi);
  const float sg = Sind(gamma), cg = Cosd(gamma);
  const float cot = cg / sg;
  return {m * st * cp - cot * (m * st * sp), m * st * sp / sg, m * ct};
}

// Computes a·v + n·t, so n says how many times the translation is added; 0 leaves the rotation
// alone.
Vec3f Apply_Affine_Operator(const Mat3f& a, const Vec3f& v, const Vec3f& t, int n) {
  const float fn = static_cast<float>(n);
  Vec3f r{};
  for (int i = 0; i < 3; ++i) r[i] = a[i][0] * v[0] + a[i][1] * v[1] + a[i][2] * v[2] + fn * t[i];
  return r;
}

void Transform_To_Local_Frame(const Mat3f& a, const Vec3f& o, Vec3f& p) {
  // The difference is copied first because p is overwritten in place. The matrix is used
  // transposed, so each new component is the product of q with one column of a.
  const Vec3f q{p[0] - o[0], p[1] - o[1], p[2] - o[2]};
  for (int i = 0; i < 3; ++i) p[i] = a[0][i] * q[0] + a[1][i] * q[1] + a[2][i] * q[2];
}

std::string Magnetic_Phase_Tag(int n) {
  return qs::Fit_Text(quellix::system::Write_Format(n < 10 ? "(a,i1)" : "(a,i2)", "magph", n), 7);
}

void Write_ORX_File(int phase, int atom_offset, int unit, ORX_Write_Mode mode) {
  const PCR_Phase_Type& ph = PCR_Phases[phase];
  // These assignments have to come before any writer runs, as Convert and the view writer read
  // Work and would otherwise use the previous phase.
  Work.Abc = ph.Phase_Cell.Lengths;
  Work.P = ph.Phase_Cell.Orth_Cr_cel;
  Derive_View_And_Background(ph.Phase_Name);
  // Any other mode adds just a magnetic block, without header, cell or atoms.
  if (mode != 0 && mode != -1 && mode != -10) {
    Write_Magnetic_Block(unit, phase, atom_offset, false);
    return;
  }
  Write_Format_To_Unit(unit, "(a)", "!   FILE for Orrimex: generated automatically by Tarnvale ");
  const std::string& symbol = ph.Magnetic.SpG_Symbol;
  if (mode == -10) {
    Write_Format_To_Unit(unit, "(a)", "!Title: " + std::string(qs::Trim_Right(ph.Phase_Name)));
    Write_Combined_Symmetry(unit, ph);
  } else {
    Write_Format_To_Unit(unit, "(a,a)", "!Title: ", ph.Phase_Name);
    // A nuclear frame without a centre is reduced to the lattice letter and group 1, for example
    // "P 1"; with Cen equal to 2 the full symbol is kept.
    if (mode == -1 && ph.Magnetic.Cen != 2) {
      Write_Format_To_Unit(unit, "(a,a)", "SPACEG ", std::string(1, Phase_Lattice_Letter(ph.Magnetic)) + " 1");
    } else {
      Write_Format_To_Unit(unit, "(a,a)", "SPACEG ", symbol);
    }
  }
  Write_Cell_And_Box(unit, ph);
  Write_View_And_Background(unit);
  if (mode == 0 || mode == -10) {
    for (int i = 1; i <= ph.Nat; ++i) {
      const PCR_Atom_Type& a = PCR_Atoms[atom_offset + i];
      const bool magnetic = mode == -10 && (a.N_t & ~2) == 1;
      Write_Atom_Record(unit, a, mode == -10 ? Displaced_Position(phase, a) : Position_Of(a), magnetic);
    }
    Write_Bond_Lines(unit, atom_offset, ph.Nat);
  }
  if (mode == 0) return;
  if (mode == -1) {
    Write_Magnetic_Block(unit, phase, atom_offset, true);
    return;
  }
  // Mode -10: the magnetic block with the operators of the combined description.
  Write_Lattice_And_Vectors(unit, ph, ph.Isy == Isy_Shubnikov || ph.Jbt == -Jbt_Modes);
  Write_Combined_Operators(unit, ph);
  // The envelope of an earlier block must not carry over to the first atom here.
  Work.Envelope.clear();
  if (ph.Isy == Isy_Basis_Functions) {
    Write_Basis_Function_Atoms(unit, phase, atom_offset, true);
  } else {
    Write_Moment_Atoms(unit, phase, atom_offset, false, true);
  }
  Write_Format_To_Unit(unit, "(a)", "}");
}

}  // namespace tarnvale

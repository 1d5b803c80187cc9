/*
 * Writes what the annealing search reports: the .anl and .cfg records, the .snl animation, the
 * simann.orx scene, and the tables for screen, listing and summary. Open_SA_Files comes first,
 * since it sets the cost label and the pattern of the animation; Write_SA_Phase_Headers then
 * relies on both the open units and that pattern. Writers test whether their unit is connected, so
 * a file that failed to open is passed over. Animation and Frame_Files remember across calls which
 * labels and headers have already gone out. Parameter values pass through SA_Shown_Value on their
 * way to a table or record.
 */
#include "search/annealing_files.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "data/integrated_intensities.h"
#include "output/orx_scene.h"
#include "pcr/profile_points_file.h"
#include "spacegroups/orbits.h"
#include "spacegroups/point_rotations.h"
#include "strings/value_sigma_format.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "base/run_arrays.h"
#include "base/screen_messages.h"
#include "base/shell_state.h"
#include "strings/fixed_text.h"
#include "system/format_engine.h"
#include "system/one_based.h"
#include "system/units.h"
#include "model/pcr_codes.h"
#include "base/run_units.h"

namespace tarnvale {
namespace {

namespace sys = quellix::system;

const std::string Run_Header = "! Simulated Anneling Run from Tarnvale 2000";

// A line to the screen and then to the listing and the summary, written with "(a)".
void Screen_And_Files(const std::string& line) {
  Write_Screen_Message(line);
  for (int unit : {Listing_Unit, Summary_Unit})
    if (sys::Is_Unit_Connected(unit)) sys::Write_Format_To_Unit(unit, "(a)", line);
}

// The format comes from the caller and must take exactly one text item; the slashes in it give the
// blank lines that the screen version does without.
void Files(std::string_view format, const std::string& text) {
  for (int unit : {Listing_Unit, Summary_Unit})
    if (sys::Is_Unit_Connected(unit)) sys::Write_Format_To_Unit(unit, format, text);
}

// A parameter's name as its limits line gives it (the reader may keep the blanks that led the
// name there: they are not part of it).
std::string Parameter_Name(int np) {
  std::string_view name = Refined_Params.NAMPAR[np];
  while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
  return std::string(quellix::strings::Trim_Right(name));
}

// The width of a parameter's column, at least `narrowest` and wide enough for its whole name
// after `gap` blanks: names of eight characters keep the columns of eight, and a longer one
// (PhiIn_M10, the torsion of atom 10 of a group) widens its own column rather than losing
// the characters that tell it from PhiIn_M1.
int Column_Width(const std::string& name, int narrowest, int gap) {
  // With narrowest 10 and gap 2, a name of eight characters gives a column of 10 and PhiIn_M10,
  // with nine, gives 11.
  return std::max(narrowest, static_cast<int>(name.size()) + gap);
}

// The format is put together from the width, so a column of 9 is written with (i9) here and with
// (f9.4) for its values, and both end at the same place.
std::string Right_Field(int value, int width) { return sys::Write_Format("(i" + std::to_string(width) + ")", value); }
std::string Value_Field(float value, int width) {
  return sys::Write_Format("(f" + std::to_string(width) + ".4)", value);
}

// The record columns of the .anl and .cfg files: the names over the values, each column ten
// characters or as wide as its name and two blanks.
std::vector<int> Record_Widths() {
  const Refined_Params_Type& rp = Refined_Params;
  std::vector<int> widths;
  // ILI turns the running position i into the parameter's number, under which its name is stored.
  // The cap limits how many parameters a record line can carry; names and values both take their
  // widths from here and so stop at the same column.
  for (int i = 1; i <= std::min(PCR.Nre, SA_Max_Record_Parameters); ++i)
    widths.push_back(Column_Width(Parameter_Name(rp.ILI[i]), 10, 2));
  return widths;
}

std::string Record_Names() {
  const Refined_Params_Type& rp = Refined_Params;
  const std::vector<int> widths = Record_Widths();
  std::string line;
  // Two blanks and a name padded to the width less two fill one column exactly, which keeps the
  // names above the numbers of Record_Values.
  for (std::size_t i = 0; i < widths.size(); ++i)
    line += "  " + quellix::strings::Fit_Text(Parameter_Name(rp.ILI[static_cast<int>(i) + 1]),
                                              static_cast<std::size_t>(widths[i] - 2));
  return line;
}

// Values 1..min(n, 46) of the parameters, as the control file gives them, in their record columns.
std::string Record_Values(const std::vector<SA_Parameter>& p, bool averages) {
  const Refined_Params_Type& rp = Refined_Params;
  const std::vector<int> widths = Record_Widths();
  std::string line;
  // p counts from 0 and ILI from 1, so p[0] belongs to ILI[1]. The shorter of the two lists ends
  // the line.
  for (std::size_t i = 0; i < std::min(p.size(), widths.size()); ++i)
    line += Value_Field(SA_Shown_Value(rp.ILI[static_cast<int>(i) + 1], averages ? p[i].avg : p[i].x), widths[i]);
  return line;
}

}  // namespace

float SA_Shown_Value(int np, float value) {
  const Refined_Params_Type& rp = Refined_Params;
  // A non-zero VL_Ch marks a parameter held in radians. Its number is checked against the table
  // first, and without a table or an entry the value is shown unchanged.
  const bool radians = np >= 1 && Exists(rp.VL_Ch) && np <= rp.VL_Ch.Last() && rp.VL_Ch[np] != 0;
  // A marked value of 1.5708 is shown as 90.
  return radians ? value * static_cast<float>(180.0 / std::numbers::pi) : value;
}

std::vector<std::string> SA_Parameter_Group_Lines(const std::vector<std::vector<float>>& rows) {
  const Refined_Params_Type& rp = Refined_Params;
  const int n = PCR.Nre;
  std::vector<std::string> lines;
  // The table is cut into blocks of eight parameters: ten of them give one block for 1..8 and
  // another for 9..10. Each block has a line of names, a line of parameter numbers and then one
  // line per row, so with three rows it takes five lines.
  for (int g = 1; g <= n; g += 8) {
    const int last = std::min(n, g + 7);
    std::vector<int> widths;
    std::string names = "  ", numbers = "  ";
    for (int i = g; i <= last; ++i) {
      const std::string name = Parameter_Name(rp.ILI[i]);
      widths.push_back(Column_Width(name, 9, 1));
      names += " " + quellix::strings::Fit_Text(name, static_cast<std::size_t>(widths.back() - 1));
      numbers += Right_Field(rp.ILI[i], widths.back());
    }
    lines.push_back(names);
    lines.push_back(numbers);
    for (const std::vector<float>& row : rows) {
      std::string values = "  ";
      // A row shorter than the parameter list is filled with zeros. widths restarts with each
      // block, hence the index i - g, while the row is indexed over the whole list.
      for (int i = g; i <= last; ++i)
        values += Value_Field(i - 1 < static_cast<int>(row.size()) ? SA_Shown_Value(rp.ILI[i], row[i - 1]) : 0.0f,
                              widths[static_cast<std::size_t>(i - g)]);
      lines.push_back(values);
    }
  }
  return lines;
}

namespace {
// The animation of the search's frames.
struct Animation_State {
  bool Frames_Labelled = false;  // the first frame of the program carries the labels
  int Snl_Pattern = 0;           // the pattern whose Ls2 opened the animation (0: none)
};
// One state serves the whole program. Open_SA_Files resets the pattern but leaves Frames_Labelled,
// so labels are not repeated when the files are opened again.
Animation_State Animation;
}  // namespace

void Write_Phase_Orbits(int phase, int offset, int unit) {
  if (!sys::Is_Unit_Connected(unit)) return;
  const PCR_Phase_Type& f = PCR_Phases[phase];
  const auto& g = f.Magnetic.SpG;
  sys::Write_Format_To_Unit(unit, "(a)", "   ");
  // Room is made for the full multiplicity of the group, and for at least one point when the
  // multiplicity is not positive. An atom on a special position returns fewer points in n.
  std::vector<quellix::Vec3f> orbit(std::max(g.Multiplicity, 1));
  for (int a = 1; a <= f.Nat; ++a) {
    const PCR_Atom_Type& atom = PCR_Atoms[offset + a];
    int n = 0;
    quellix::spacegroups::Generate_Orbit({atom.Atom_Par[apar::X], atom.Atom_Par[apar::Y], atom.Atom_Par[apar::Z]}, g, n,
                                         orbit);
    // Later frames carry 16 blanks in place of the label, so the lines keep the same length in
    // each frame.
    const std::string label =
        Animation.Frames_Labelled
            ? std::string(16, ' ')
            : quellix::strings::Fit_Text(
                  quellix::strings::Fit_Text(atom.Typ, 4) + "  " + quellix::strings::Fit_Text(atom.Atom, 6), 16);
    for (int k = 0; k < n && k < static_cast<int>(orbit.size()); ++k)
      sys::Write_Format_To_Unit(unit, "(3f14.8,10x,a)", orbit[k][0], orbit[k][1], orbit[k][2], label);
  }
  // Set after the last atom, not inside the loop, so that all atoms of the first frame get their
  // labels.
  Animation.Frames_Labelled = true;
}

void Write_SA_Structure(int phase, int unit) {
  const PCR_Phase_Type& f = PCR_Phases[phase];
  if (f.Nat < 1 || !sys::Is_Unit_Connected(unit)) return;
  int offset = 0;
  // Atoms of all phases stand in one list; those of this phase begin after the atoms of the phases
  // before it.
  for (int p = 1; p < phase; ++p) offset += PCR_Phases[p].Nat;
  namespace qs = quellix::strings;
  sys::Write_Format_To_Unit(unit, "(a)", "!Title: Current Structure output by Simulated Annealing");
  sys::Write_Format_To_Unit(unit, "(a)", qs::Fit_Text("SPACEG " + qs::Fit_Text(f.Magnetic.SpG_Symbol, 20), 80));
  sys::Write_Format_To_Unit(
      unit, "(a)",
      qs::Fit_Text(
          sys::Write_Format("(a,3f12.5,3f12.3)", "CELL ", f.Cell_Pattern(1, 1), f.Cell_Pattern(2, 1),
                            f.Cell_Pattern(3, 1), f.Cell_Pattern(4, 1), f.Cell_Pattern(5, 1), f.Cell_Pattern(6, 1)),
          80));
  sys::Write_Format_To_Unit(unit, "(a)", "box -0.29 1.29  -0.31 1.31 -0.25 1.25");
  // The count drops to 0 when the mode table has no column for this phase, and is otherwise held
  // to the rows that exist, so the look-up below stays inside the table.
  const int nvec =
      Mode_Tables.Vector_Modes.Last2() >= phase ? std::min(f.N_vector_modes, Mode_Tables.Vector_Modes.Last1()) : 0;
  for (int a = 1; a <= f.Nat; ++a) {
    const PCR_Atom_Type& atom = PCR_Atoms[offset + a];
    std::string record = qs::Fit_Text("Atom " + qs::Fit_Text(atom.Atom, 6) + " " + qs::Fit_Text(atom.Typ, 4), 16);
    // The record is 16 characters of name and type followed by three fields of 12, in all 52,
    // blank until the coordinates are laid in.
    record.resize(52, ' ');
    const std::string label = qs::Fit_Text(atom.Atom, 6);
    for (int t = apar::X; t <= apar::Z; ++t) {
      float x = atom.Atom_Par[t];
      for (int row = 1; row <= nvec; ++row) {
        const Vector_Mode_Type& e = Mode_Tables.Vector_Modes(row, phase);
        // Names are compared after both are brought to six characters, so trailing blanks do not
        // matter.
        if (qs::Fit_Text(e.Atm, 6) != label) continue;
        const float component = t == apar::X ? e.Vx : t == apar::Y ? e.Vy : e.Vz;
        // The displacement is the sum over the atom's modes of coefficient, vector component and
        // amplitude. The amplitude is the phase parameter that lies Nm places after
        // Default_PAR_Last_Used, taken from pattern 1. With Coeff 0.5, component 1 and amplitude
        // 0.02 the coordinate moves by 0.01.
        x += e.Coeff * component * f.PAR(Default_PAR_Last_Used + e.Nm, 1);
      }
      const std::string text(qs::Trim_Right(qs::Format_Value_Sigma(x, 0.0f, 12)));
      // The fields start at 16, 28 and 40, which relies on the coordinate parameters being
      // numbered 1 to 3. Only as many characters are replaced as the text has, at most 12, so the
      // record keeps its length.
      record.replace(16 + 12 * (t - 1), std::min<std::size_t>(text.size(), 12), text.substr(0, 12));
    }
    const std::string style(qs::Trim_Right(Replace_Colour_Name(Atom_Style_Text(atom.Comment))));
    sys::Write_Format_To_Unit(unit, "(a)", std::string(qs::Trim_Right(record)) + "  " + style);
  }
  for (int a = 1; a <= f.Nat; ++a) {
    const std::string remark = qs::Fit_Text(PCR_Atoms[offset + a].Comment, 80);
    if (qs::Trim_Right(remark).empty()) continue;
    // Keywords are sought in an upper-case copy, but the text written comes from the original,
    // starting at the keyword: "red bond Fe O" gives "bond Fe O". A comment holding two of the
    // keywords gives two lines.
    std::string upper = remark;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const char* key : {"BOND", "CONN", "POLY"}) {
      const std::size_t k = upper.find(key);
      if (k != std::string::npos) sys::Write_Format_To_Unit(unit, "(a)", std::string(qs::Trim_Right(remark.substr(k))));
    }
  }
}

namespace {

// The operator list of a magnetic phase's frames, built by its first frame and kept for the
// program's life: rotation, translation and, per operator, the index into the phase's magnetic
// matrices (negative for the inverse of operator k, which uses k's matrices).
struct Frame_Operator {
  quellix::Mat3i R{};
  quellix::Vec3f t{};
  int source = 1;
};
// Per phase, the operators of its frames and whether their header was written.
struct Frame_Files_State {
  quellix::Slots<std::vector<Frame_Operator>, 16> Frame_Operators;
  // Set once per phase and not cleared in this code, so the operator list of the first frame stays
  // in use for later ones.
  quellix::Slots<bool, 16> Frame_Header_Written{};
};
Frame_Files_State Frame_Files;

// Brings a coordinate into the cell and reports the whole cells removed, so that the old value
// equals the result plus shift: -0.3 becomes 0.7 with shift -1, and 1.25 becomes 0.25 with shift
// 1. The limit just under 1 makes a coordinate that misses 1 by rounding count as 0.
float Into_Cell(float x, float& shift) {
  shift = 0.0f;
  while (x < 0.0f) x += 1.0f, shift -= 1.0f;
  while (x >= 0.99999f) x -= 1.0f, shift += 1.0f;
  return x;
}

// The number's size picks one of 36 tabulated rotations and its sign adds the inversion. Zero or a
// number beyond 36 gives the identity.
quellix::Mat3i Signed_Point_Rotation(int c) {
  quellix::Mat3i r{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  const int n = std::abs(c);
  if (n >= 1 && n <= 36) {
    r = quellix::spacegroups::Point_Rotation_Matrices[n - 1];
    if (c < 0)
      for (auto& row : r)
        for (int& v : row) v = -v;
  }
  return r;
}

}  // namespace

void Write_SA_Magnetic_Atoms(int phase, int offset, int unit) {
  // The per-phase tables have 16 entries, so the phase number is checked before they are indexed.
  if (!sys::Is_Unit_Connected(unit) || phase < 1 || phase > 16) return;
  const PCR_Phase_Type& f = PCR_Phases[phase];
  const Magnetic_Phase_Model& m = f.Magnetic;
  const auto& g = m.SpG;
  auto& ops = Frame_Files.Frame_Operators[phase];
  const int n = std::min(g.Num_Reduced_Ops, static_cast<int>(g.Operators.size()));
  if (!Frame_Files.Frame_Header_Written[phase]) {
    ops.clear();
    // A conical phase gets no group operators here and falls through to the single identity below;
    // its atoms are written at their own positions.
    if (f.Jbt != Jbt_Conical) {
      for (int k = 1; k <= n; ++k) ops.push_back({g.Operators[k - 1].Rotation, g.Operators[k - 1].Translation, k});
      if (m.Cen == 2)
        for (int k = 1; k <= n; ++k) {
          Frame_Operator inv = ops[k - 1];
          for (auto& row : inv.R)
            for (int& v : row) v = -v;
          for (float& v : inv.t) v = -v;
          inv.source = -k;
          // A centred group doubles the list: with four operators, entry 5 is the inverse of entry
          // 1 and has source -1. The sign tells it apart, while the size still leads to the
          // matrices of operator 1.
          ops.push_back(inv);
        }
    }
    if (ops.empty()) ops.push_back({quellix::Mat3i{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {}, 1});
    // The first number counts the inverses as well, the second does not; the SYMM lines that
    // follow list just the n reduced operators.
    sys::Write_Format_To_Unit(unit, "(a,2i3)", "MULT ", static_cast<int>(ops.size()), n);
    for (int k = 1; k <= n; ++k)
      sys::Write_Format_To_Unit(
          unit, "(a,a)", "SYMM ",
          quellix::strings::Fit_Text(
              k - 1 < static_cast<int>(g.Operator_Texts.size()) ? g.Operator_Texts[k - 1] : std::string(), 50));
    Frame_Files.Frame_Header_Written[phase] = true;
  }
  sys::Write_Format_To_Unit(unit, "(a,i3)", "   ", static_cast<int>(ops.size()));
  const int nvk = f.Nvk;
  const auto k_of = [&](int v) {
    // A vector number outside the table is replaced by 1 instead of being used as an index.
    if (v < 1 || v > Max_Vector_Slots) v = 1;
    return m.Kvec[v];
  };
  const bool conical = std::abs(f.Jbt) == Jbt_Conical;
  const PCR_Atom_Type& lead = PCR_Atoms[offset + 1];
  for (int a = 1; a <= f.Nat; ++a) {
    const PCR_Atom_Type& atom = PCR_Atoms[offset + a];
    // Atoms with any other N_t are left out of the frame.
    if (atom.N_t != 1) continue;
    const std::string label = quellix::strings::Fit_Text(atom.Atom, 6),
                      species = quellix::strings::Fit_Text(atom.Typ, 4);
    const auto& p = atom.Atom_Par;
    quellix::Vec3f x{p[apar::X], p[apar::Y], p[apar::Z]}, T{};
    quellix::Vec3f S1{}, S2{}, F{}, R{p[apar::Rx], p[apar::Ry], p[apar::Rz]}, I{p[apar::Ix], p[apar::Iy], p[apar::Iz]};
    int v = 1;
    float phase0 = p[apar::Mphas];
    if (conical) {
      const float phi = lead.Atom_Par[apar::PhCon], theta = lead.Atom_Par[apar::ThCon], gamma = f.Phase_Cell.Angles[2];
      // S1 and S2 span the plane perpendicular to the cone axis. For an axis at (phi, theta), the
      // direction (phi + 180, 90 - theta) has product -sin(theta) cos(theta) + cos(theta)
      // sin(theta) = 0 with it, and (phi - 90, 90) lies at right angles as well. The axis angles
      // come from the phase's first atom and apply to all its atoms.
      S1 = Spherical_To_Cell_Moment(p[apar::Rmom], phi + 180.0f, 90.0f - theta, gamma);
      S2 = Spherical_To_Cell_Moment(p[apar::Rmom], phi - 90.0f, 90.0f, gamma);
      const quellix::Vec3f axis = Spherical_To_Cell_Moment(1.0f, phi, theta, gamma);
      // The part of the moment along the cone axis, with RPhi in degrees: for 60 degrees it is
      // half of Rmom.
      const float c = std::cos(p[apar::RPhi] * 3.14159265f / 180.0f) * p[apar::Rmom];
      if (f.Irf[1] == Irf_Generated) F = {c * axis[0], c * axis[1], c * axis[2]};
    } else {
      // Folding the atom into the cell moves it by whole cells T, and a modulated moment changes
      // phase on such a move. T is therefore kept for the phase term below.
      for (int c = 0; c < 3; ++c) x[c] = Into_Cell(x[c], T[c]);
      // Zero means vector 1 and a positive Vek is used directly. A negative one selects the
      // opposite vector: with four vectors stored in +/- halves, -1 gives 1 + 4 / 2 = 3; without
      // that arrangement it gives 2.
      v = atom.Vek == 0  ? 1
          : atom.Vek > 0 ? atom.Vek
                         : (f.Nvk_Negative == 'Y' ? std::abs(atom.Vek) + nvk / 2 : std::abs(atom.Vek) + 1);
      const quellix::Vec3f kv = k_of(v);
      phase0 += T[0] * kv[0] + T[1] * kv[1] + T[2] * kv[2];
      // These negative types hold the moments as modulus and two angles, which must become
      // components along the crystal axes before the symmetry matrices can act on them.
      if (f.Jbt == -Jbt_Magnetic || f.Jbt == -Jbt_Nuclear_Magnetic || f.Jbt == -Jbt_Modulated) {
        R = Spherical_To_Crystal_Moment(p[apar::Rmom], p[apar::RPhi], p[apar::RThet], f.Phase_Cell.Orth_Cr_cel,
                                        f.Phase_Cell.Lengths);
        I = Spherical_To_Crystal_Moment(p[apar::Imon], p[apar::IPhi], p[apar::IThet], f.Phase_Cell.Orth_Cr_cel,
                                        f.Phase_Cell.Lengths);
      }
    }
    // The positions already written for this atom. On a special position several operators lead to
    // the same point, and only the first of them supplies the moment.
    std::vector<quellix::Vec3f> written;
    for (const Frame_Operator& op : ops) {
      quellix::Vec3f y = x;
      if (!conical)
        for (int r = 0; r < 3; ++r) y[r] = op.R[r][0] * x[0] + op.R[r][1] * x[1] + op.R[r][2] * x[2] + op.t[r];
      quellix::Vec3f Tp{};
      // The image is folded before the comparison, since equivalent points one cell apart would
      // otherwise pass as different. Tp starts at zero for each operator and supplies the phase of
      // this second move.
      for (int c = 0; c < 3; ++c) y[c] = Into_Cell(y[c], Tp[c]);
      bool seen = false;
      for (const quellix::Vec3f& w : written)
        if (std::fabs(w[0] - y[0]) + std::fabs(w[1] - y[1]) + std::fabs(w[2] - y[2]) <= 0.0003f) seen = true;
      if (seen) continue;
      written.push_back(y);
      if (conical) {
        sys::Write_Format_To_Unit(unit, "(a,a,1x,3f12.5,5x,a)", "ATOM ", label, y[0], y[1], y[2], species);
        // The constant part along the axis goes out first, with zero phase, ahead of the rotating
        // part of the same atom.
        if (f.Irf[1] == Irf_Generated)
          sys::Write_Format_To_Unit(unit, "(a,5x,6f12.5,f9.5)", "Sk_j ", F[0], F[1], F[2], 0.0f, 0.0f, 0.0f, 0.0f);
        const quellix::Vec3f k1 = k_of(1);
        // Both phase parameters are added, the cell translation contributes Tp.k, and the product
        // of position and k is taken off. All use the first propagation vector.
        const float phi = p[apar::Cone_Mphas] + p[apar::Mphas] +
                          (nvk != 0 ? Tp[0] * k1[0] + Tp[1] * k1[1] + Tp[2] * k1[2] : 0.0f) -
                          (y[0] * k1[0] + y[1] * k1[1] + y[2] * k1[2]);
        sys::Write_Format_To_Unit(unit, "(a,5x,6f12.5,f9.5)", "Sk_j ", S1[0], S1[1], S1[2], S2[0], S2[1], S2[2], phi);
        continue;
      }
      // An inverse operator carries a negative source but shares the matrices of the operator it
      // came from.
      const int source = std::abs(op.source);
      const int c = atom.Mag != 0 ? m.MagMat_Index(std::clamp(atom.Mag, 1, Max_Rotation_Sets),
                                                   std::clamp(source, 1, Max_Operators))
                                  : 1;
      // With Mag = 0 the moment is copied to all images without rotation, and no matrix phase is
      // added further down.
      const quellix::Mat3i M =
          atom.Mag != 0 ? Signed_Point_Rotation(c) : quellix::Mat3i{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
      quellix::Vec3f Rp{}, Ip{};
      for (int r = 0; r < 3; ++r) {
        Rp[r] = static_cast<float>(M[r][0]) * R[0] + static_cast<float>(M[r][1]) * R[1] +
                static_cast<float>(M[r][2]) * R[2];
        Ip[r] = static_cast<float>(M[r][0]) * I[0] + static_cast<float>(M[r][1]) * I[1] +
                static_cast<float>(M[r][2]) * I[2];
      }
      const quellix::Vec3f kv = k_of(v);
      // A fold by one cell along a with k = (0.5, 0, 0) adds 0.5 to the phase, in cycles. phase0
      // already contains the share of the atom's own move into the cell.
      float phi = phase0 + (nvk != 0 ? Tp[0] * kv[0] + Tp[1] * kv[1] + Tp[2] * kv[2] : 0.0f);
      if (atom.Mag != 0)
        phi += m.MagMat_Phase(std::clamp(atom.Mag, 1, Max_Rotation_Sets), std::clamp(source, 1, Max_Operators));
      // Entries with a |Vek| of 2 or more write only the Sk_j record, without an ATOM record of
      // their own.
      if (std::abs(atom.Vek) < 2)
        sys::Write_Format_To_Unit(unit, "(a,a,1x,3f12.5,5x,a,/,a,5x,6f12.5,f9.5)", "ATOM ", label, y[0], y[1], y[2],
                                  species, "Sk_j ", Rp[0], Rp[1], Rp[2], Ip[0], Ip[1], Ip[2], phi);
      else
        sys::Write_Format_To_Unit(unit, "(a,5x,6f12.5,f9.5)", "Sk_j ", Rp[0], Rp[1], Rp[2], Ip[0], Ip[1], Ip[2], phi);
    }
  }
}

void Write_SA_Cycle_Views(int pattern, int phase, int offset) {
  const int ls2 = PCR_Patterns[pattern].Ls2;
  const int jbt = std::abs(PCR_Phases[phase].Jbt);
  if (ls2 == 4 || ls2 == 5) {
    // The mode picks the scene writer: 6 goes to Write_SA_Structure, 1 means that no scene is
    // made, and the others are passed on to Write_ORX_File. The sign of Jbt was removed above, so
    // both forms of a type share a mode.
    const int mode = (jbt == Jbt_Crystal || jbt == Jbt_Rigid_Bodies) ? 0
                     : (jbt == Jbt_Magnetic || jbt == Jbt_Conical)   ? -1
                     : jbt == Jbt_Nuclear_Magnetic                   ? -10
                     : jbt == Jbt_Modes                              ? 6
                                                                     : 1;
    if (mode != 1) {
      sys::Open_Options o;
      o.status = sys::File_Status::Replace;
      o.action = sys::File_Action::Write;
      if (sys::Is_Unit_Connected(SA_Scene_Unit)) sys::Close_Unit(SA_Scene_Unit);
      // A scene that cannot be opened is skipped for this cycle.
      // The old scene is removed first: a file truncated and rewritten is flushed to the disk on
      // closing by some file systems, which would cost more than the whole trial.
      const std::string scene = Run_Place.Directory + "simann.orx";
      std::remove(scene.c_str());
      if (sys::Open_Unit(SA_Scene_Unit, scene, o) == 0) {
        if (mode == 6) Write_SA_Structure(phase, SA_Scene_Unit);
        else Write_ORX_File(phase, offset, SA_Scene_Unit, mode);
        sys::Flush_Unit(SA_Scene_Unit);
        // The scene is closed within the cycle, so it is complete between cycles; the animation
        // unit below stays open and gains a frame per call.
        sys::Close_Unit(SA_Scene_Unit);
      }
    }
  }
  if (ls2 == 6 && (jbt == Jbt_Crystal || jbt == Jbt_Rigid_Bodies)) Write_Phase_Orbits(phase, offset, SA_Snl_Unit);
  if (ls2 == 6 && (jbt == Jbt_Magnetic || jbt == Jbt_Conical || jbt == Jbt_Nuclear_Magnetic))
    Write_SA_Magnetic_Atoms(phase, offset, SA_Snl_Unit);
}

void Open_SA_Files(int pattern) {
  const int ipr = PCR_Patterns[pattern].Ipr;
  // Ipr of -1 or -2 means that the cost is taken over profile points, so the label names the
  // pattern's R-factor. Set_SA_Cost_Label may overwrite it and must therefore be called later.
  SA_Cost_Label = (ipr == -1 || ipr == -2) ? "<Rp-Factor(y)> " : "<R-factor(F2)> ";
  const std::string code = Run_Place.Directory + std::string(quellix::strings::Trim_Right(Shell_Files.Names[1]));
  for (auto [unit, ext] : {std::pair{SA_Anl_Unit, ".anl"}, std::pair{SA_Cfg_Unit, ".cfg"}}) {
    // A unit left connected by an earlier search is closed first, so that the open below does not
    // meet it in use.
    if (sys::Is_Unit_Connected(unit)) sys::Close_Unit(unit);
    sys::Open_Options o;
    o.status = sys::File_Status::Unknown;
    o.action = sys::File_Action::Write;
    if (sys::Open_Unit(unit, code + ext, o) == 0) sys::Write_Format_To_Unit(unit, "(a)", Run_Header);
  }
  // Cleared before the attempt, so the pattern stays 0 when no animation is wanted or the open
  // fails; Write_SA_Phase_Headers then skips the animation part.
  Animation.Snl_Pattern = 0;
  if (PCR_Patterns[pattern].Ls2 == 6) {
    if (sys::Is_Unit_Connected(SA_Snl_Unit)) sys::Close_Unit(SA_Snl_Unit);
    sys::Open_Options o;
    o.action = sys::File_Action::Write;
    if (sys::Open_Unit(SA_Snl_Unit, code + ".snl", o) == 0) Animation.Snl_Pattern = pattern;
  }
}

void Set_SA_Cost_Label(int phase, int pattern, bool chi2) {
  if (Integrated_Data[phase][pattern].Itypdata == 2 || PCR_Settings.itypd == 2) SA_Cost_Label = "<R-factor(Flip)>";
  // Tested last, so chi-squared wins over the flipping-ratio label. When neither applies, the
  // label from Open_SA_Files stays.
  if (chi2) SA_Cost_Label = "<Chi-squared>  ";
}

void Write_SA_Phase_Headers(int phase, int n) {
  (void)n;
  const std::string names = Record_Names();
  const std::string& name = PCR_Phases[phase].Phase_Name;
  if (sys::Is_Unit_Connected(SA_Anl_Unit)) {
    sys::Write_Format_To_Unit(SA_Anl_Unit, "(a,a30)", "! ", quellix::strings::Fit_Text(name, 164));
    // The headings stand over the numbers written by Write_SA_Step_Listing, and the appended names
    // over its record values; a change of either format must be made in both places.
    sys::Write_Format_To_Unit(SA_Anl_Unit, "(a)", "! NT    Temp  <R-Factor>   %Accpt     <Step>     Cp   " + names);
  }
  if (sys::Is_Unit_Connected(SA_Cfg_Unit))
    sys::Write_Format_To_Unit(SA_Cfg_Unit, "(a)", "! NT    Temp   R-optimum" + names);
  if (Animation.Snl_Pattern == 0 || !sys::Is_Unit_Connected(SA_Snl_Unit)) return;
  // The animation's header of the phase.
  const PCR_Phase_Type& f = PCR_Phases[phase];
  const PCR_Run_Settings_Type& s = PCR_Settings;
  const int u = SA_Snl_Unit;
  sys::Write_Format_To_Unit(
      u, "(a)", "   Tarnvale Simulated Annealing for: " + std::string(quellix::strings::Trim_Right(PCR.Title)));
  // The product is formed in 64 bits so that it cannot overflow an int, then cut to 9999, the
  // largest number that fits the four-character field: 60 temperatures of 200 cycles give 12000
  // and are written as 9999.
  const long long frames = static_cast<long long>(s.NumTemps) * s.NCyclM;
  sys::Write_Format_To_Unit(u, "(a,i4)", "NFRAMES ", static_cast<int>(std::min<long long>(frames, 9999)));
  std::vector<float> cell;
  for (int k = 1; k <= 6; ++k) cell.push_back(f.Cell_Pattern(k, Animation.Snl_Pattern));
  sys::Write_Format_To_Unit(u, "(a,6f12.7)", "CELL ", cell);
  sys::Write_Format_To_Unit(u, "(a,a)", "LATT ", std::string(1, f.Magnetic.SpG.Lattice_Type));
  const int jbt = std::abs(f.Jbt);
  if (f.Jbt == Jbt_Crystal || f.Jbt == Jbt_Rigid_Bodies) sys::Write_Format_To_Unit(u, "(a)", "Crystal Structure ");
  if (jbt == Jbt_Magnetic || jbt == Jbt_Conical) {
    sys::Write_Format_To_Unit(u, "(a)", "Magnetic Structure ");
    int nk = std::abs(f.Nvk);
    // When the vectors are stored with their negatives, just the first half is announced and
    // listed: four stored vectors give two Vk lines.
    if (f.Nvk_Negative == 'Y') nk /= 2;
    sys::Write_Format_To_Unit(u, "(a,i3)", "VECK ", nk);
    for (int k = 1; k <= std::min(nk, Max_Vector_Slots); ++k) {
      const auto& v = f.Magnetic.Kvec[k];
      sys::Write_Format_To_Unit(u, "(a,i1,a,3f9.5)", "Vk_", k, " ", v[0], v[1], v[2]);
    }
  }
}

void Write_SA_Initial_Listing(float cost, const std::vector<float>& x) {
  const std::string title = " **** SIMULATED ANNEALING SEARCH FOR STARTING CONFIGURATION ****";
  Write_Screen_Message("");
  Write_Screen_Message(title);
  Files("(/,a,/)", title);
  Write_Screen_Message("");
  Screen_And_Files(sys::Write_Format("(a,f8.2)", " => Initial configuration cost: ", cost));
  Screen_And_Files(" => Initial configuration state vector: ");
  // The state vector is passed as a single row, so each block shows names, numbers and one line of
  // values.
  for (const std::string& line : SA_Parameter_Group_Lines({x})) Screen_And_Files(line);
}

void Write_SA_Cycle_Record(int nt, float t, float cost, const std::vector<SA_Parameter>& p) {
  // The record takes the current values x of the parameters, whereas the .anl record takes their
  // averages.
  if (sys::Is_Unit_Connected(SA_Cfg_Unit))
    sys::Write_Format_To_Unit(SA_Cfg_Unit, "(i4,2f10.4,a)", nt, t, cost, Record_Values(p, false));
}

void Write_SA_Step_Listing(const SA_Temperature_Step& r, const std::vector<SA_Parameter>& p) {
  const std::string line = quellix::strings::Fit_Text(
      sys::Write_Format("(a,i4,4(a,f8.4))", " => NT:", r.NT, " Temp:", r.T, " (%Acc):", r.Acceptance,
                        "  <Step>:", r.Mean_Step, "  " + SA_Cost_Label + ":", r.Mean_Cost),
      132);
  Write_Screen_Message(line);
  Files("(/,a)", line);
  Screen_And_Files(sys::Write_Format("(a,f10.4,a,g14.5,a,i10)", "   Abs|R-F|:", r.Mean_Abs_Delta, "     Cp:", r.Cp,
                                     "     Num-RF-Evaluations: ", r.Evaluations));
  // The table of averages goes to the two files alone; the screen gets just the two summary lines
  // above.
  Files("(a)", " => Average value of parameters, sigmas and steps:");
  std::vector<float> avg, sig, step;
  for (const SA_Parameter& q : p) {
    avg.push_back(q.avg);
    sig.push_back(q.sigma);
    step.push_back(q.step);
  }
  // The three rows come out in this order under each block of names. Sigmas and steps pass through
  // the same conversion as the averages, so an angle has all three in degrees.
  for (const std::string& l : SA_Parameter_Group_Lines({avg, sig, step})) Files("(a)", l);
  if (sys::Is_Unit_Connected(SA_Anl_Unit))
    sys::Write_Format_To_Unit(SA_Anl_Unit, "(i4,5f10.4,a)", r.NT, r.T, r.Mean_Cost, r.Acceptance, r.Mean_Step, r.Cp,
                              Record_Values(p, true));
}

void Write_SA_Best_Listing(int phase, int num_ref, const SA_Best_List& best, int n) {
  const Refined_Params_Type& rp = Refined_Params;
  const std::string head = "BEST CONFIGURATIONS FOUND BY Simulated Annealing FOR PHASE:";
  Write_Screen_Message("");
  Write_Message_Value(head, phase, 0.0f, 1);
  for (int unit : {Listing_Unit, Summary_Unit})
    if (sys::Is_Unit_Connected(unit)) sys::Write_Format_To_Unit(unit, "(/,5x,a,i3,/)", head, phase);
  std::string line = " -> Configuration parameters (       reflections):";
  // Position 30 is the first place after the opening bracket. The six-character number takes six
  // of the seven blanks there and leaves one before the word that follows.
  line.replace(30, 6, sys::Write_Format("(i6)", num_ref));
  Write_Screen_Message(line);
  Files("(a,/)", line);
  const std::string label(quellix::strings::Trim_Right(SA_Cost_Label));
  for (int s = 1; s <= best.Nsolu; ++s) {
    Write_Screen_Message("   " +
                         sys::Write_Format("(a,i2,a,f8.3,a)", " Sol#:", s, " " + label + ": ", best.Cost[s], " :: "));
    for (int unit : {Summary_Unit, Listing_Unit})
      if (sys::Is_Unit_Connected(unit))
        sys::Write_Format_To_Unit(unit, "(/,a,i2,a,f8.3,a)", " Sol#:", s, " " + label + ": ", best.Cost[s], " :: ");
    std::vector<float> v;
    // SOLUC is indexed by the parameter's number and the solution, so ILI has to translate i
    // first; v is then in the order that SA_Parameter_Group_Lines expects.
    for (int i = 1; i <= n; ++i) v.push_back(rp.SOLUC(rp.ILI[i], s));
    for (const std::string& l : SA_Parameter_Group_Lines({v})) Screen_And_Files(l);
  }
}

void Write_SA_Profile_Listing() {
  if (!sys::Is_Unit_Connected(Listing_Unit)) return;
  const std::string hyphens(92, '-');
  sys::Write_Format_To_Unit(Listing_Unit, "(/,/,a)", hyphens);
  sys::Write_Format_To_Unit(
      Listing_Unit, "(a)",
      "--- OBSERVED AND CALCULATED PROFILE FOR THE BEST CONFIGURATION USING SIMULATED ANNEALING ---");
  sys::Write_Format_To_Unit(Listing_Unit, "(a,/,/)", hyphens);
  for (int j = 1; j <= std::min(Spr_Data.Npoints, Spr_Data.Points.Last()); ++j) {
    const Spr_Point_Type& q = Spr_Data.Points[j];
    // The fit works on values without background, so Backg is added back to both curves here. Ycal
    // is what the last run of SA_Profile_Cost left, so the best configuration must be the one
    // evaluated last before this call.
    sys::Write_Format_To_Unit(Listing_Unit, "(4f14.5)", q.X_Pos, q.Yobs + q.Backg, q.Ycal + q.Backg, q.Backg);
  }
}

void Close_SA_Files() {
  // Testing each unit first lets this be called when some of the files were never opened. The
  // listing and summary units are not touched.
  for (int unit : {SA_Anl_Unit, SA_Cfg_Unit, SA_Snl_Unit})
    if (sys::Is_Unit_Connected(unit)) sys::Close_Unit(unit);
}

}  // namespace tarnvale

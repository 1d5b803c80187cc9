// Structures of a phase described by symmetry modes: the structures of single modes or single
// irreducible representations as viewer scenes (and VESTA files), the global amplitude of each
// representation, and the final distorted structure as a keyword structure file, in the
// listings and written back into the phase's atoms.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "exchange/vesta_file.h"
#include "output/cycle_moments.h"
#include "output/final_writers.h"
#include "output/orx_scene.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "base/run_arrays.h"
#include "base/run_files.h"
#include "base/screen_messages.h"
#include "spacegroups/operator_text.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "strings/trimming.h"
#include "strings/value_sigma_format.h"
#include "system/format_engine.h"
#include "system/one_based.h"
#include "system/units.h"
#include "base/run_units.h"

namespace tarnvale {

namespace {

namespace qy = quellix::system;
namespace qs = quellix::strings;
namespace qx = tarnvale::exchange;

std::size_t Position(const std::string& text, std::string_view key) {
  const std::size_t p = text.find(key);
  return p == std::string::npos ? 0 : p + 1;
}
std::string Instruction_Text(const std::string& comment) {
  std::string_view c = comment;
  if (!c.empty() && c.front() == '#') c.remove_prefix(1);
  return qs::Fit_Text(c, 80);
}

int Open_For_Writing(const std::string& name) {
  int u = -1;
  qs::Get_Free_Logical_Unit(u);
  if (u < 0) return -1;
  qy::Open_Options o;
  o.status = qy::File_Status::Replace;
  o.action = qy::File_Action::Write;
  return qy::Open_Unit(u, name, o) == 0 ? u : -1;
}

float Parameter_Value(int i, float fallback) {
  if (i < 1 || i > PCR.Num_Refined || i >= Refined_Params.VALX.Last()) return fallback;
  return Refined_Params.VALX[i];
}
float Parameter_Sigma(int i) {
  if (i < 1 || i > PCR.Num_Refined || i >= Refined_Params.SVALX.Last()) return 0.0f;
  return Refined_Params.SVALX[i];
}

// Amplitude k of the phase's list (displacive, magnetic, occupational in turn): value, name and
// the number of its refined parameter.
struct Amplitude {
  float Value = 0.0f;
  int Parameter = 0;
  std::string Name;
};
Amplitude Amplitude_Of(const PCR_Phase_Type& ph, int k) {
  Amplitude a;
  const int slot = Default_PAR_Last_Used + k;
  if (k < 1 || slot > PCR_Max_Profile_Parameters) return a;
  a.Value = ph.PAR(slot, 1);
  a.Parameter = static_cast<int>(std::lround(ph.PAR_Aux(slot, 1)));
  if (static_cast<std::size_t>(k) < ph.Furth_Name.size()) a.Name = ph.Furth_Name[k];
  return a;
}

// The rotation part of an operator text in u, v, w: translation terms and blanks removed.
std::string Rotation_Part_Text(std::string_view op) {
  std::string text;
  for (char c : op.substr(0, std::min<std::size_t>(op.size(), 40)))
    if (c != ' ') text += c;
  std::string out;
  std::size_t start = 0;
  for (int component = 0; component < 3; ++component) {
    const std::size_t end = text.find(',', start);
    const std::string part = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::string kept;
    std::size_t i = 0;
    while (i < part.size()) {
      std::size_t j = i + 1;
      while (j < part.size() && part[j] != '+' && part[j] != '-') ++j;
      const std::string term = part.substr(i, j - i);
      if (term.find_first_of("xyzXYZ") != std::string::npos) kept += term;
      i = j;
    }
    if (!kept.empty() && kept.front() == '+') kept.erase(0, 1);
    for (char& c : kept) {
      if (c == 'x' || c == 'X') c = 'u';
      if (c == 'y' || c == 'Y') c = 'v';
      if (c == 'z' || c == 'Z') c = 'w';
    }
    if (component > 0) out += ',';
    out += kept;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

// The colour of an atom from its instruction text: the colour part written after the atom line
// and the "(3I4)" text of its red, green and blue.
struct Atom_Colour {
  std::string Part;
  std::string Text = "   0   0 255";
};
Atom_Colour Colour_Of(const PCR_Atom_Type& a) {
  Atom_Colour c;
  // The colour part as written: after "#", up to BOND, CONN or POLY.
  const std::string T = Instruction_Text(a.Comment);
  const std::string TU = qs::Make_Upper_Case(T);
  const std::size_t hash = Position(TU, "#"), bond = Position(TU, "BOND"), conn = Position(TU, "CONN"),
                    poly = Position(TU, "POLY");
  const std::size_t end = bond > 0 ? bond - 1 : (conn > 0 ? conn - 1 : (poly > 0 ? poly - 1 : 80));
  const std::string part = end > hash ? T.substr(hash, end - hash) : std::string();
  c.Part = Replace_Colour_Name(part);
  const std::string U = qs::Make_Upper_Case(qs::Fit_Text(part, 90));
  if (U.find("COLOR") == std::string::npos) return c;
  for (int e = 19; e >= 1; --e) {
    const ORX_Colour& col = ORX_Colour_Table[e];
    if (U.find(qs::Fit_Text(col.Name, 9)) == std::string::npos) continue;
    c.Text = qy::Write_Format("(3i4)", static_cast<int>(std::lround(col.Red * 255.0f)),
                              static_cast<int>(std::lround(col.Green * 255.0f)),
                              static_cast<int>(std::lround(col.Blue * 255.0f)));
    break;
  }
  return c;
}

std::string Scene_Species(const PCR_Atom_Type& a) {
  if (a.N_t == 1 || a.N_t == 3) return qs::Fit_Text(Normalise_Element_Symbol(a.Typ, true), 4);
  return qs::Fit_Text(a.Typ, 4);
}

// Scene symmetry lines of a phase.
struct Scene_Symmetry {
  std::string Spaceg, Cell;
  std::vector<std::string> Symm, Msym, Msym2;
};

Scene_Symmetry Prepare_Symmetry(const PCR_Phase_Type& ph, bool shubnikov) {
  Scene_Symmetry s;
  const auto& g = ph.Magnetic.SpG;
  const auto& mg = ph.Magnetic.Mag_Group;
  s.Spaceg = qs::Fit_Text("SPACEG " + qs::Fit_Text(g.HM_Symbol, 20), 80);
  const auto& L = ph.Phase_Cell.Lengths;
  const auto& A = ph.Phase_Cell.Angles;
  s.Cell = qs::Fit_Text(qy::Write_Format("(a,3f11.5,3f11.4)", "CELL ", L[0], L[1], L[2], A[0], A[1], A[2]), 80);
  int n = g.Num_Reduced_Ops * g.Centre_Code;
  if (n == 0) n = 2 * g.Num_Reduced_Ops;
  if (shubnikov) n = mg.Multip;
  const auto& texts = shubnikov ? mg.Symop_Symb : g.Operator_Texts;
  n = std::min<int>(n, static_cast<int>(texts.size()));
  for (int i = 0; i < n; ++i) {
    const std::string& t = texts[i];
    s.Symm.push_back(qs::Fit_Text("SYMM " + qs::Fit_Text(t, 50), 80));
    s.Msym.push_back(qs::Fit_Text("MSYM " + Rotation_Part_Text(t) + ", 0.0", 80));
    if (shubnikov) {
      const std::string m =
          static_cast<std::size_t>(i) < mg.MSymop_Symb.size() ? std::string(qs::Trim_Right(mg.MSymop_Symb[i])) : "";
      s.Msym2.push_back(qs::Fit_Text("MSYM " + m + ", 0.0", 80));
    }
  }
  return s;
}

// One structure of the phase: the positions shown, the displacements and the arrows.
struct Structure_View {
  quellix::Slot_Vector<Vec3f> Shown, D, Arrow;  // atoms 1..n
  quellix::Slot_Vector<float> Dist;
  float Scale = 0.0f;
};

}  // namespace

void Write_Modes_VESTA(const std::string& name, const std::vector<exchange::VESTA_Vector>& vectors,
                       const std::vector<std::string>& types, float scale, int phase) {
  qx::VESTA_File_Spec spec;
  spec.Title = "Symmetry Modes: " + std::string(qs::Trim_Right(name));
  const std::string code(qs::Trim_Right(Shell_Files.Names[1]));
  spec.Imports = {code + "_parent.cif"};
  spec.Import_Density = true;
  const int p = phase >= 1 ? phase : 1;
  const PCR_Phase_Type& ph = PCR_Phases[p];
  const std::string T = Instruction_Text(ph.Cell_Info);
  const std::string U = qs::Make_Upper_Case(T);
  const std::size_t box = Position(U, "BOX"), mult = Position(U, "MULTCELL");
  if (box > 0) {
    const std::size_t from = box + 3, to = mult > from ? mult - 1 : T.size();
    spec.Bound = to >= from ? T.substr(from - 1, to - from + 1) : T.substr(from - 1, 1);
  }
  // Bonds and polyhedra from the instructions of the structure's own atoms.
  std::vector<std::string> instructions;
  const int offset = Atom_Offset(p);
  for (int i = 1; i <= ph.Nat; ++i) {
    const std::string t = Instruction_Text(PCR_Atoms[offset + i].Comment);
    const std::string u = qs::Make_Upper_Case(t);
    const std::size_t conn = Position(u, "CONN"), poly = Position(u, "POLY");
    if (conn > 0) instructions.push_back(t.substr(conn - 1));
    if (poly > 0) instructions.push_back(t.substr(poly - 1));
  }
  qx::VESTA_File_Spec commands;
  qx::Read_VESTA_Commands(instructions, commands);
  spec.Bonds = commands.Bonds;
  spec.Polyhedra = commands.Polyhedra;
  spec.Vectors = true;
  for (const auto& v : vectors)
    for (const std::string& line : qx::VESTA_Vector_Entry(v)) spec.Vector_Lines.push_back(line);
  spec.Vector_Types = types;
  spec.Vector_Scale = scale;
  // Phase numbers in full: a phase from 10 on does not overwrite the file of another.
  const std::string file =
      std::string(qs::Trim_Right(name)) + (phase >= 1 ? std::to_string(phase) : std::string()) + ".vesta";
  if (qx::Write_VESTA(file, spec) != 0) Write_Screen_Message(" => Error opening the file: " + file);
}

namespace {

// What every step of the mode structures reads: the phase, its atoms, the scenes' symmetry and
// colours, the moments of the last cycle and the structure file being written.
struct Mode_Listing {
  int Phase;
  PCR_Phase_Type& Ph;
  int Offset;
  int Nat;
  bool Shubnikov;
  std::string Code;
  std::string Base;
  Scene_Symmetry Sym;
  // An atom's colour text changes once its moment arrow is drawn, for the scenes that follow.
  quellix::Slot_Vector<Atom_Colour> Colours;
  const std::vector<Stored_Moment>& Moments;
  float M_Max;
  int Nvec;
  int Namp;
  int Xtd = -1;

  PCR_Atom_Type& Atom(int j) const { return PCR_Atoms[Offset + j]; }
  const quellix::metrics::Cell_Type& Cell() const { return Ph.Phase_Cell; }
  // A line of the keyword structure file, when it could be opened.
  void Write_Structure_Line(const std::string& s) const {
    if (Xtd >= 0) qy::Write_Format_To_Unit(Xtd, "(a)", std::string(qs::Trim_Right(s)));
  }
};

const std::string Equals_Line = "   =======================================================================";
const std::string Column_Header =
    "                         X           Y           Z           dx         dy        dz       Dist(A)";

std::string Label6(const std::string& s) { return qs::Fit_Text(s, 6); }

Mode_Listing Start_Mode_Listing(int phase, int nat) {
  PCR_Phase_Type& ph = PCR_Phases[phase];
  const int offset = Atom_Offset(phase);
  nat = std::clamp(nat, 0, PCR_Max_Atoms - offset);
  const bool shubnikov = ph.Magnetic.Shubnikov_Input;
  quellix::Slot_Vector<Atom_Colour> colours(nat);
  for (int j = 1; j <= nat; ++j) colours[j] = Colour_Of(PCR_Atoms[offset + j]);
  // Moments of the magnetic atoms, as the cycle listing left them, over their largest component.
  const std::vector<Stored_Moment>& moments = Moment_Store[phase];
  float m_max = 0.0f;
  for (const Stored_Moment& m : moments)
    for (float v : m.M) m_max = std::max(m_max, std::fabs(v));
  return Mode_Listing{
      .Phase = phase,
      .Ph = ph,
      .Offset = offset,
      .Nat = nat,
      .Shubnikov = shubnikov,
      .Code = std::string(qs::Trim_Right(Shell_Files.Names[1])),
      .Base = XTD_Structure_Name(phase),
      .Sym = Prepare_Symmetry(ph, shubnikov),
      .Colours = std::move(colours),
      .Moments = moments,
      .M_Max = m_max,
      .Nvec =
          Mode_Tables.Vector_Modes.Last2() >= phase ? std::min(ph.N_vector_modes, Mode_Tables.Vector_Modes.Last1()) : 0,
      .Namp = std::max(ph.N_Amplitudes, 0),
  };
}

void Write_Mode_Headers(int phase) {
  qy::Write_Format_To_Unit(Listing_Unit, "(/,a)", Equals_Line);
  qy::Write_Format_To_Unit(Listing_Unit, "(a,i3)",
                           "   === FINAL ATOMS POSITIONS CALCULATED FROM SYMMETRY MODES FOR PHASE: ", phase);
  qy::Write_Format_To_Unit(Listing_Unit, "(a)",
                           "   ===    Preceded by the structures corresponding to single modes     ===");
  qy::Write_Format_To_Unit(Listing_Unit, "(a,/)", Equals_Line);
  qy::Write_Format_To_Unit(Summary_Unit, "(/,a)", Equals_Line);
  qy::Write_Format_To_Unit(Summary_Unit, "(a,i3)",
                           "   === FINAL ATOMS POSITIONS CALCULATED FROM SYMMETRY MODES FOR PHASE: ", phase);
  qy::Write_Format_To_Unit(Summary_Unit, "(a,/)", Equals_Line);
}

// The Shubnikov group's operators, as the structure file and the scenes give them.
template <class Write>
void Write_Shubnikov_Operators(const PCR_Phase_Type& ph, Write&& w) {
  const auto& mg = ph.Magnetic.Mag_Group;
  w("! Symmetry operators of the Shubnikov Group " + std::string(qs::Trim_Right(mg.BNS_Symbol)));
  for (int i = 0; i < mg.Multip && i < static_cast<int>(mg.Symop_Symb.size()); ++i)
    w("SYMM  " + std::string(qs::Trim_Right(mg.Symop_Symb[i])));
}

// Opens the keyword structure file and writes its title, cell and symmetry.
void Open_Structure_File(Mode_Listing& L) {
  L.Xtd = Open_For_Writing(L.Base + ".xtd");
  if (L.Xtd < 0) Write_Screen_Message(" => Error opening the file: " + L.Base + ".xtd");
  const auto wx = [&L](const std::string& s) { L.Write_Structure_Line(s); };
  const auto& cell = L.Cell();
  wx("!");
  wx("Title  XTD-file generated from Tarnvale for phase: " + std::string(qs::Trim_Right(L.Ph.Phase_Name)));
  std::string line = "CELL";
  for (int i = 0; i < 3; ++i)
    line += " " + std::string(qs::Trim_Right(qs::Format_Value_Sigma(cell.Lengths[i], cell.Lengths_Sigma[i], 20)));
  for (int i = 0; i < 3; ++i)
    line += " " + std::string(qs::Trim_Right(qs::Format_Value_Sigma(cell.Angles[i], cell.Angles_Sigma[i], 20)));
  wx(line);
  if (!L.Shubnikov) wx("SpGR  " + std::string(qs::Trim_Right(L.Ph.Magnetic.SpG.HM_Symbol)));
  else Write_Shubnikov_Operators(L.Ph, wx);
  wx("!");
}

// Length of a fractional displacement in the cell's direct metric.
float Displacement_Length(const quellix::metrics::Cell_Type& cell, const Vec3f& d) {
  float dist2 = 0.0f;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) dist2 += d[r] * cell.GD[r][c] * d[c];
  return std::sqrt(std::max(dist2, 0.0f));
}

// The structure with each mode's amplitude as take(mode) gives it: the parent's positions (or the
// distorted ones), the displacements and the arrows scaled to the largest.
template <class Take>
Structure_View View_Of(const Mode_Listing& L, Take&& take, bool parent) {
  const int nat = L.Nat;
  const auto& cell = L.Cell();
  Structure_View v;
  v.Shown.Resize(nat);
  v.D.Resize(nat);
  v.Arrow.Resize(nat);
  v.Dist.Resize(nat);
  float largest = 0.0f;
  for (int j = 1; j <= nat; ++j) {
    const PCR_Atom_Type& a = L.Atom(j);
    const Vec3f x{a.Atom_Par[apar::X], a.Atom_Par[apar::Y], a.Atom_Par[apar::Z]};
    Vec3f d{};
    const std::string label = Label6(a.Atom);
    for (int row = 1; row <= L.Nvec; ++row) {
      const Vector_Mode_Type& e = Mode_Tables.Vector_Modes(row, L.Phase);
      if (Label6(e.Atm) != label) continue;
      const float f = take(e);
      if (f == 0.0f) continue;
      d[0] += f * e.Coeff * e.Vx;
      d[1] += f * e.Coeff * e.Vy;
      d[2] += f * e.Coeff * e.Vz;
    }
    v.D[j] = d;
    v.Dist[j] = Displacement_Length(cell, d);
    v.Shown[j] = parent ? x : Vec3f{x[0] + d[0], x[1] + d[1], x[2] + d[2]};
    for (int i = 0; i < 3; ++i) {
      v.Arrow[j][i] = 10.0f * d[i] * cell.Lengths[i];
      largest = std::max(largest, std::fabs(v.Arrow[j][i]));
    }
  }
  // A structure without displacements has no arrows to scale.
  v.Scale = largest > 0.0f ? 1.2f / largest : 0.0f;
  return v;
}

std::string Atom_Line(const Mode_Listing& L, int j, const Vec3f& p) {
  const PCR_Atom_Type& a = L.Atom(j);
  std::string line = "Atom " + Label6(a.Atom) + " " + Scene_Species(a);
  line = Place_Field(line, 17, qs::Format_Value_Sigma(p[0], 0.0f, 12));
  line = Place_Field(line, 29, qs::Format_Value_Sigma(p[1], 0.0f, 12));
  line = Place_Field(line, 41, qs::Format_Value_Sigma(p[2], 0.0f, 12));
  return std::string(qs::Trim_Right(line));
}

void List_View_Atoms(const Mode_Listing& L, const Structure_View& v) {
  for (int j = 1; j <= L.Nat; ++j) {
    std::string line = Atom_Line(L, j, v.Shown[j]);
    line.resize(std::max<std::size_t>(line.size() + 1, 51), ' ');
    line += qy::Write_Format("(3f10.5,f12.5)", v.D[j][0], v.D[j][1], v.D[j][2], v.Dist[j]);
    qy::Write_Format_To_Unit(Listing_Unit, "(5x,a)", line);
  }
}

// The moment of the q-th magnetic atom over the largest component; without any moment there is
// nothing to draw.
Vec3f Scaled_Moment(const Mode_Listing& L, int q) {
  const Vec3f m = static_cast<std::size_t>(q) < L.Moments.size() ? L.Moments[q].M : Vec3f{};
  const float f = L.M_Max > 0.0f ? 1.0f / L.M_Max : 0.0f;
  return Vec3f{m[0] * f, m[1] * f, m[2] * f};
}

bool Is_Magnetic(const PCR_Atom_Type& a) { return a.N_t == 1 || a.N_t == 3; }

// The scene's arrow block: lattice, operators, and for each atom its displacement (and moment).
template <class Write>
void Write_Arrow_Block(int u, const Mode_Listing& L, const Structure_View& v, Write&& w) {
  const bool shubnikov = L.Shubnikov;
  const Scene_Symmetry& sym = L.Sym;
  w("arrow_disp");
  w("{");
  w(shubnikov ? "LATTICE  P" : "LATTICE " + std::string(1, Phase_Lattice_Letter(L.Ph.Magnetic)));
  w("K   0.0   0.0   0.0");
  for (std::size_t i = 0; i < sym.Symm.size(); ++i) {
    w(sym.Symm[i]);
    w(sym.Msym[i]);
    if (shubnikov) w(sym.Msym2[i]);
  }
  // Each atom's lines follow its MATOM: the viewer gives a SKP line to the MATOM before it, so
  // the moment of an atom (operator set 2) stands right after its displacement (set 1).
  int q = 0;
  for (int j = 1; j <= L.Nat; ++j) {
    const PCR_Atom_Type& a = L.Atom(j);
    std::string line = "MATOM " + Label6(a.Atom) + " " + Scene_Species(a);
    line.resize(17, ' ');
    line += qy::Write_Format("(3f10.5)", a.Atom_Par[apar::X], a.Atom_Par[apar::Y], a.Atom_Par[apar::Z]);
    qy::Write_Format_To_Unit(u, "(a,f8.4)", std::string(qs::Trim_Right(line)) + "   Scale ", v.Scale);
    const Vec3f& r = v.Arrow[j];
    qy::Write_Format_To_Unit(u, "(a,3f10.5,a)", "SKP    1   1     ", r[0], r[1], r[2],
                             "  0.00000  0.00000  0.00000    0.00000");
    if (!shubnikov) continue;
    if (Is_Magnetic(a)) {
      const Vec3f m = Scaled_Moment(L, q++);
      qy::Write_Format_To_Unit(u, "(a,3f10.5,a)", "SKP    1   2     ", m[0], m[1], m[2],
                               "  0.00000  0.00000  0.00000    0.00000");
    } else {
      w("SKP    1   2        0.00000   0.00000   0.00000  0.00000  0.00000  0.00000    0.00000");
    }
  }
}

// The arrows of a scene as VESTA vectors and their types: each atom's displacement, and in a
// Shubnikov group each magnetic atom's moment.
void Collect_VESTA_Vectors(Mode_Listing& L, const Structure_View& v, std::vector<qx::VESTA_Vector>& vectr,
                           std::vector<std::string>& vectt) {
  int count = 0;
  int q = 0;
  for (int j = 1; j <= L.Nat; ++j) {
    const Vec3f& r = v.Arrow[j];
    Atom_Colour& colour = L.Colours[j];
    ++count;
    vectr.push_back({count, {r[0], r[1], r[2]}, 1, j});
    vectt.push_back(qy::Write_Format("(i3,f7.3,a,i3)", count, 0.3f, std::string(qs::Trim_Right(colour.Text)), 2));
    if (!(L.Shubnikov && Is_Magnetic(L.Atom(j)))) continue;
    const Vec3f m = Scaled_Moment(L, q++);
    ++count;
    vectr.push_back({count, {m[0], m[1], m[2]}, 0, j});
    if (colour.Text == "   0   0 255") colour.Text = " 255   0   0";
    vectt.push_back(qy::Write_Format("(i3,f7.3,a,i3)", count, 0.4f, std::string(qs::Trim_Right(colour.Text)), 1));
  }
}

// Mode scene file: title, symmetry, cell, box, atoms, instructions and the arrow block.
void Write_Scene(Mode_Listing& L, const std::string& file, const std::string& title, const Structure_View& v,
                 bool arrows, std::vector<qx::VESTA_Vector>* vectr, std::vector<std::string>* vectt) {
  const int u = Open_For_Writing(file);
  if (u < 0) {
    Write_Screen_Message(" => Error opening the file: " + file);
    return;
  }
  const auto w = [u](const std::string& s) { qy::Write_Format_To_Unit(u, "(a)", s); };
  w(title);
  if (!L.Shubnikov) {
    w(L.Sym.Spaceg);
  } else {
    Write_Shubnikov_Operators(L.Ph, w);
    w("!");
  }
  w(L.Sym.Cell);
  w("box -0.29 1.29  -0.31 1.31 -0.25 1.25");
  for (int j = 1; j <= L.Nat; ++j)
    w(Atom_Line(L, j, v.Shown[j]) + "  " + std::string(qs::Trim_Right(L.Colours[j].Part)));
  for (int j = 1; j <= L.Nat; ++j) {
    const std::string T = Instruction_Text(L.Atom(j).Comment);
    if (qs::Trim_Right(T).empty()) continue;
    const std::string U = qs::Make_Upper_Case(T);
    for (const char* key : {"BOND", "CONN", "POLY"}) {
      const std::size_t p = Position(U, key);
      if (p > 0) w(T.substr(p - 1));
    }
  }
  if (arrows) {
    Write_Arrow_Block(u, L, v, w);
    if (vectr != nullptr && vectt != nullptr) Collect_VESTA_Vectors(L, v, *vectr, *vectt);
    w("}");
  }
  qy::Close_Unit(u);
}

// The structures of single modes, listed and written as scenes (a negative switch leaves a mode
// out; switch 1 draws the arrows on the parent).
void Write_Single_Mode_Structures(Mode_Listing& L) {
  const PCR_Phase_Type& ph = L.Ph;
  for (int k = 1; k <= L.Namp && k <= Max_Amplitude_Switches; ++k) {
    const int fk = ph.Amp_State[k];
    if (fk < 0) continue;
    const Amplitude amp = Amplitude_Of(ph, k);
    const Structure_View v = View_Of(
        L, [&](const Vector_Mode_Type& e) { return e.Nm == k ? amp.Value : 0.0f; }, fk == 1);
    const std::string title_tail = " with amplitude " + std::string(qs::Trim_Right(amp.Name)) + " :";
    qy::Write_Format_To_Unit(Listing_Unit, "(/,a,i3,a,f10.5)", " => Structure corresponding to the single mode #", k,
                             title_tail, amp.Value);
    qy::Write_Format_To_Unit(Listing_Unit, "(a)", Column_Header);
    List_View_Atoms(L, v);
    // Mode numbers in full: modes from 100 on get files of their own.
    Write_Scene(L, L.Base + "_mode_" + std::to_string(k) + ".orx",
                qy::Write_Format("(a,i3,a,f10.5)", "!Title: Structure corresponding to the single mode #", k,
                                 title_tail, amp.Value),
                v, fk == 1, nullptr, nullptr);
    qy::Write_Format_To_Unit(Listing_Unit, "(a)", "");
  }
}

// The irreducible representations of the phase's modes, in the order met, with the global
// amplitude of each (the root of the sum of its modes' squared amplitudes) and its deviation.
struct Irrep_Amplitudes {
  std::vector<std::string> Irreps;
  std::vector<float> G, Sigma;
};

Irrep_Amplitudes Global_Amplitudes(const Mode_Listing& L) {
  const PCR_Phase_Type& ph = L.Ph;
  Irrep_Amplitudes out;
  std::vector<std::string>& irreps = out.Irreps;
  for (int row = 1; row <= L.Nvec; ++row) {
    const std::string r = qs::Fit_Text(Mode_Tables.Vector_Modes(row, L.Phase).Irrep, 12);
    if (std::find(irreps.begin(), irreps.end(), r) == irreps.end()) irreps.push_back(r);
  }
  out.G.assign(irreps.size(), 0.0f);
  out.Sigma.assign(irreps.size(), 0.0f);
  quellix::Slot_Vector<bool> used(L.Namp);
  for (std::size_t r = 0; r < irreps.size(); ++r) {
    double S = 0.0, T = 0.0;
    for (int row = 1; row <= L.Nvec; ++row) {
      const Vector_Mode_Type& e = Mode_Tables.Vector_Modes(row, L.Phase);
      if (qs::Fit_Text(e.Irrep, 12) != irreps[r]) continue;
      if (e.Nm < 1 || e.Nm > L.Namp || used[e.Nm]) continue;
      used[e.Nm] = true;
      const Amplitude amp = Amplitude_Of(ph, e.Nm);
      // An amplitude that is not refined takes its own value with no deviation.
      const double a = Parameter_Value(amp.Parameter, amp.Value), s = Parameter_Sigma(amp.Parameter);
      S += a * a;
      T += (a * s) * (a * s);
    }
    const double g = std::sqrt(S);
    out.G[r] = static_cast<float>(g);
    out.Sigma[r] = static_cast<float>(g > 1.0e-6 ? std::sqrt(T) / g : T);
  }
  return out;
}

// The structures of single representations with their global amplitudes, as scenes and VESTA
// files (switch 2 draws the arrows on the parent).
void Write_Single_Irrep_Structures(Mode_Listing& L, const Irrep_Amplitudes& amplitudes, int f1) {
  const PCR_Phase_Type& ph = L.Ph;
  for (std::size_t r = 0; r < amplitudes.Irreps.size(); ++r) {
    const std::string irrep = amplitudes.Irreps[r];
    const std::string name(qs::Trim_Right(irrep));
    const Structure_View v = View_Of(
        L,
        [&](const Vector_Mode_Type& e) {
          return qs::Fit_Text(e.Irrep, 12) == irrep ? Amplitude_Of(ph, e.Nm).Value : 0.0f;
        },
        f1 == 2);
    qy::Write_Format_To_Unit(Listing_Unit, "(/,a)",
                             " => Structure corresponding to the single Irreducible representation:" + name);
    qy::Write_Format_To_Unit(Listing_Unit, "(a)", Column_Header);
    List_View_Atoms(L, v);
    const std::string global =
        "   => Global Amplitude of Representation " + irrep + " : " +
        std::string(qs::Trim_Right(qs::Format_Value_Sigma(amplitudes.G[r], amplitudes.Sigma[r], 20)));
    qy::Write_Format_To_Unit(Listing_Unit, "(/,a)", global);
    qy::Write_Format_To_Unit(Summary_Unit, "(a)", global);
    std::vector<qx::VESTA_Vector> vectr;
    std::vector<std::string> vectt;
    Write_Scene(L, L.Base + "_Irrep_" + name + ".orx",
                "!Title: Structure corresponding to the single Irreducible representation:" + name, v, f1 == 2, &vectr,
                &vectt);
    qy::Write_Format_To_Unit(Listing_Unit, "(a)", "");
    Write_Modes_VESTA(L.Code + "_Irrep_" + name, vectr, vectt, v.Scale, L.Phase > 1 ? L.Phase : 0);
  }
  qy::Write_Format_To_Unit(Summary_Unit, "(a)", " ");
}

// An atom's final position with every displacive mode, and the variance of each coordinate from
// the refined amplitudes.
struct Final_Position {
  Vec3f P;
  double Variance[3] = {0.0, 0.0, 0.0};
};

Final_Position Position_With_Modes(const Mode_Listing& L, const PCR_Atom_Type& a) {
  Final_Position out{Vec3f{a.Atom_Par[apar::X], a.Atom_Par[apar::Y], a.Atom_Par[apar::Z]}};
  const std::string label = Label6(a.Atom);
  for (int row = 1; row <= L.Nvec; ++row) {
    const Vector_Mode_Type& e = Mode_Tables.Vector_Modes(row, L.Phase);
    if (Label6(e.Atm) != label) continue;
    const Amplitude amp = Amplitude_Of(L.Ph, e.Nm);
    const float v[3] = {e.Vx, e.Vy, e.Vz};
    for (int i = 0; i < 3; ++i) out.P[i] += amp.Value * e.Coeff * v[i];
    if (amp.Parameter != 0) {
      const double sv = Parameter_Sigma(amp.Parameter);
      for (int i = 0; i < 3; ++i) out.Variance[i] += (e.Coeff * v[i] * sv) * (e.Coeff * v[i] * sv);
    }
  }
  return out;
}

// An atom's final occupancy with every occupational mode (the amplitudes after the displacive
// and magnetic ones), and its deviation.
struct Final_Occupancy {
  float O, Sigma;
};

Final_Occupancy Occupancy_With_Modes(const Mode_Listing& L, const PCR_Atom_Type& a) {
  const PCR_Phase_Type& ph = L.Ph;
  Final_Occupancy out{a.Atom_Par[apar::Occ], Parameter_Sigma(static_cast<int>(std::lround(a.Atom_Aux[apar::Occ])))};
  if (!(ph.N_scalar_modes > 0 && Mode_Tables.Scalar_Modes.Last2() >= L.Phase)) return out;
  const int nmag = std::max(ph.N_Mag_Amplitudes, 0);
  const std::string label = Label6(a.Atom);
  double so = 0.0;
  for (int row = 1; row <= std::min(ph.N_scalar_modes, Mode_Tables.Scalar_Modes.Last1()); ++row) {
    const Scalar_Mode_Type& e = Mode_Tables.Scalar_Modes(row, L.Phase);
    if (Label6(e.Atm) != label) continue;
    const Amplitude amp = Amplitude_Of(ph, L.Namp + nmag + e.No);
    out.O += amp.Value * e.Occ_funct;
    if (amp.Parameter != 0) {
      const double sv = Parameter_Sigma(amp.Parameter);
      so += (e.Occ_funct * sv) * (e.Occ_funct * sv);
    }
  }
  out.Sigma = static_cast<float>(std::sqrt(so));
  return out;
}

// The species an atom is written with: in a bond-valence phase its cation or anion name.
std::string Final_Species(const PCR_Phase_Type& ph, const PCR_Atom_Type& a) {
  if (ph.BV_Calc != "BVS") return a.Typ;
  if (a.Spc >= 1 && a.Spc <= ph.N_cations) return ph.Cation_Name[a.Spc];
  if (a.Spc > ph.N_cations && a.Spc - ph.N_cations <= Max_Bond_Valence_Ions) return ph.Anion_Name[a.Spc - ph.N_cations];
  return a.Typ;
}

// The final structure with every mode: listed, summarised, written to the structure file and
// back into the atoms.
void Write_Final_Structure(const Mode_Listing& L) {
  qy::Write_Format_To_Unit(Listing_Unit, "(/,a)", " => Final Complete Structure with contribution of all modes ");
  qy::Write_Format_To_Unit(
      7, "(a)",
      std::string(
          "                           X             Y             Z           Biso           Occ             dx        dy        dz") +
          "       Dist(A)");
  qy::Write_Format_To_Unit(
      Summary_Unit, "(/,a)",
      "                           X             Y             Z           Biso           Occ     ");
  L.Write_Structure_Line("!  Atom-strings in the order: Label, Species, x, y, z, Biso, Occ [,2*Spin, charge]");
  for (int j = 1; j <= L.Nat; ++j) {
    PCR_Atom_Type& a = L.Atom(j);
    const Vec3f x{a.Atom_Par[apar::X], a.Atom_Par[apar::Y], a.Atom_Par[apar::Z]};
    const Final_Position fp = Position_With_Modes(L, a);
    const Vec3f& P = fp.P;
    const Final_Occupancy fo = Occupancy_With_Modes(L, a);
    std::string line = Structure_Atom_Record(a.Atom, Final_Species(L.Ph, a));
    line = Place_Field(line, 19, qs::Format_Value_Sigma(P[0], static_cast<float>(std::sqrt(fp.Variance[0])), 20));
    line = Place_Field(line, 33, qs::Format_Value_Sigma(P[1], static_cast<float>(std::sqrt(fp.Variance[1])), 20));
    line = Place_Field(line, 47, qs::Format_Value_Sigma(P[2], static_cast<float>(std::sqrt(fp.Variance[2])), 20));
    line =
        Place_Field(line, 61,
                    qs::Format_Value_Sigma(a.Atom_Par[apar::Biso],
                                           Parameter_Sigma(static_cast<int>(std::lround(a.Atom_Aux[apar::Biso]))), 20));
    line = Place_Field(line, 75, qs::Format_Value_Sigma(fo.O, fo.Sigma, 20));
    line = std::string(qs::Trim_Right(line));
    L.Write_Structure_Line(line);
    qy::Write_Format_To_Unit(Summary_Unit, "(5x,a)", line);
    const Vec3f d{P[0] - x[0], P[1] - x[1], P[2] - x[2]};
    std::string listed = line;
    listed.resize(std::max<std::size_t>(listed.size() + 1, 88), ' ');
    listed += qy::Write_Format("(3f10.5,f12.5)", d[0], d[1], d[2], Displacement_Length(L.Cell(), d));
    qy::Write_Format_To_Unit(Listing_Unit, "(5x,a)", listed);
    a.Atom_Par[apar::X] = P[0];
    a.Atom_Par[apar::Y] = P[1];
    a.Atom_Par[apar::Z] = P[2];
    a.Atom_Par[apar::Occ] = fo.O;
  }
}

// The structure file's closing records (the distance program's instructions) and the blank lines
// after the listings.
void Close_Structure_File(const Mode_Listing& L) {
  L.Write_Structure_Line("!");
  qy::Write_Format_To_Unit(Summary_Unit, "(a)", "");
  qy::Write_Format_To_Unit(Listing_Unit, "(a)", "");
  if (L.Xtd < 0) return;
  const PCR_Phase_Type& ph = L.Ph;
  qy::Write_Format_To_Unit(L.Xtd, "(a)", "!   Draskel instructions ");
  if (ph.Jdi != 4) {
    qy::Write_Format_To_Unit(L.Xtd, "(a)", "DISTANCE ");
    qy::Write_Format_To_Unit(L.Xtd, "(a)", "RESTRAINTS ");
  }
  qy::Write_Format_To_Unit(L.Xtd, "(a,2f8.4)", "DMAX ", ph.Max_dst, ph.Max_Ang);
  qy::Write_Format_To_Unit(L.Xtd, "(a,f8.4)", "TOL  ", ph.Tolerance);
  qy::Close_Unit(L.Xtd);
}

}  // namespace

void Write_Symmetry_Mode_Structures(int phase, int nat) {
  Mode_Listing L = Start_Mode_Listing(phase, nat);
  Write_Mode_Headers(phase);
  Open_Structure_File(L);
  // Amplitude switch 1 of -1..1 lists single modes; +-2 single representations.
  const int f1 = L.Namp >= 1 ? L.Ph.Amp_State[1] : 0;
  if (std::abs(f1) < 2) Write_Single_Mode_Structures(L);
  const Irrep_Amplitudes amplitudes = Global_Amplitudes(L);
  if (std::abs(f1) == 2) Write_Single_Irrep_Structures(L, amplitudes, f1);
  Write_Final_Structure(L);
  Close_Structure_File(L);
}

}  // namespace tarnvale

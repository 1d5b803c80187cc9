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
#include "pcr/pcr_model.h"
#include "pcr/pcr_phase_model.h"
#include "shell/run_arrays.h"
#include "shell/run_files.h"
#include "shell/screen_messages.h"
#include "spacegroups/operator_text.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "strings/trimming.h"
#include "strings/value_sigma_format.h"
#include "system/format_engine.h"
#include "system/units.h"
#include "shell/run_units.h"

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
  if (i < 1 || i > PCR.Num_Refined || i >= Refined_Params.VALX.extent[0]) return fallback;
  return Refined_Params.VALX[i];
}
float Parameter_Sigma(int i) {
  if (i < 1 || i > PCR.Num_Refined || i >= Refined_Params.SVALX.extent[0]) return 0.0f;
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
  std::vector<Vec3f> Shown, D, Arrow;
  std::vector<float> Dist;
  float Scale = 0.0f;
};

}  // namespace

void Write_Modes_VESTA(const std::string& name, const std::vector<exchange::VESTA_Vector>& vectors,
                       const std::vector<std::string>& types, float scale, int phase) {
  qx::VESTA_File_Spec spec;
  spec.Title = "Symmetry Modes: " + std::string(qs::Trim_Right(name));
  const std::string code(qs::Trim_Right(Run_File_Names[1]));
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

void Write_Mode_Structures(int phase, int nat) {
  PCR_Phase_Type& ph = PCR_Phases[phase];
  const int offset = Atom_Offset(phase);
  nat = std::clamp(nat, 0, PCR_Max_Atoms - offset);
  const std::string code(qs::Trim_Right(Run_File_Names[1]));
  const std::string base = XTD_Structure_Name(phase);
  const bool shubnikov = ph.Magnetic.Shubnikov_Input;
  const auto& cell = ph.Phase_Cell;
  const std::string equals = "   =======================================================================";
  const auto atom = [&](int j) -> PCR_Atom_Type& { return PCR_Atoms[offset + j]; };
  const auto label6 = [](const std::string& s) { return qs::Fit_Text(s, 6); };

  // 1. Listing headers.
  qy::Write_Format_To_Unit(Listing_Unit, "(/,a)", equals);
  qy::Write_Format_To_Unit(Listing_Unit, "(a,i3)",
                           "   === FINAL ATOMS POSITIONS CALCULATED FROM SYMMETRY MODES FOR PHASE: ", phase);
  qy::Write_Format_To_Unit(Listing_Unit, "(a)",
                           "   ===    Preceded by the structures corresponding to single modes     ===");
  qy::Write_Format_To_Unit(Listing_Unit, "(a,/)", equals);
  qy::Write_Format_To_Unit(Summary_Unit, "(/,a)", equals);
  qy::Write_Format_To_Unit(Summary_Unit, "(a,i3)",
                           "   === FINAL ATOMS POSITIONS CALCULATED FROM SYMMETRY MODES FOR PHASE: ", phase);
  qy::Write_Format_To_Unit(Summary_Unit, "(a,/)", equals);

  // 2. Structure file header.
  const int xtd = Open_For_Writing(base + ".xtd");
  if (xtd < 0) Write_Screen_Message(" => Error opening the file: " + base + ".xtd");
  const auto wx = [xtd](const std::string& s) {
    if (xtd >= 0) qy::Write_Format_To_Unit(xtd, "(a)", std::string(qs::Trim_Right(s)));
  };
  wx("!");
  wx("Title  XTD-file generated from Tarnvale for phase: " + std::string(qs::Trim_Right(ph.Phase_Name)));
  {
    std::string line = "CELL";
    for (int i = 0; i < 3; ++i)
      line += " " + std::string(qs::Trim_Right(qs::Format_Value_Sigma(cell.Lengths[i], cell.Lengths_Sigma[i], 20)));
    for (int i = 0; i < 3; ++i)
      line += " " + std::string(qs::Trim_Right(qs::Format_Value_Sigma(cell.Angles[i], cell.Angles_Sigma[i], 20)));
    wx(line);
  }
  const auto& mg = ph.Magnetic.Mag_Group;
  if (!shubnikov) {
    wx("SpGR  " + std::string(qs::Trim_Right(ph.Magnetic.SpG.HM_Symbol)));
  } else {
    wx("! Symmetry operators of the Shubnikov Group " + std::string(qs::Trim_Right(mg.BNS_Symbol)));
    for (int i = 0; i < mg.Multip && i < static_cast<int>(mg.Symop_Symb.size()); ++i)
      wx("SYMM  " + std::string(qs::Trim_Right(mg.Symop_Symb[i])));
  }
  wx("!");

  // 3. Scene symmetry lines.
  const Scene_Symmetry sym = Prepare_Symmetry(ph, shubnikov);
  std::vector<Atom_Colour> colours(nat + 1);
  for (int j = 1; j <= nat; ++j) colours[j] = Colour_Of(atom(j));
  // Moments of the magnetic atoms, as the cycle listing left them, over their largest component.
  const std::vector<Stored_Moment>& moments = Moment_Store[phase];
  float m_max = 0.0f;
  for (const Stored_Moment& m : moments)
    for (float v : m.M) m_max = std::max(m_max, std::fabs(v));

  const int nvec = Vector_Modes.n2 >= phase ? std::min(ph.N_vector_modes, Vector_Modes.n1) : 0;
  const int namp = std::max(ph.N_Amplitudes, 0);
  const auto view_of = [&](auto&& take, bool parent) {
    Structure_View v;
    v.Shown.resize(nat + 1);
    v.D.resize(nat + 1);
    v.Arrow.resize(nat + 1);
    v.Dist.resize(nat + 1);
    float largest = 0.0f;
    for (int j = 1; j <= nat; ++j) {
      const PCR_Atom_Type& a = atom(j);
      const Vec3f x{a.Atom_Par[1], a.Atom_Par[2], a.Atom_Par[3]};
      Vec3f d{};
      const std::string label = label6(a.Atom);
      for (int row = 1; row <= nvec; ++row) {
        const Vector_Mode_Type& e = Vector_Modes(row, phase);
        if (label6(e.Atm) != label) continue;
        const float f = take(e);
        if (f == 0.0f) continue;
        d[0] += f * e.Coeff * e.Vx;
        d[1] += f * e.Coeff * e.Vy;
        d[2] += f * e.Coeff * e.Vz;
      }
      float dist2 = 0.0f;
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) dist2 += d[r] * cell.GD[r][c] * d[c];
      const std::size_t jj = j;
      v.D[jj] = d;
      v.Dist[jj] = std::sqrt(std::max(dist2, 0.0f));
      v.Shown[jj] = parent ? x : Vec3f{x[0] + d[0], x[1] + d[1], x[2] + d[2]};
      for (int i = 0; i < 3; ++i) {
        v.Arrow[jj][i] = 10.0f * d[i] * cell.Lengths[i];
        largest = std::max(largest, std::fabs(v.Arrow[jj][i]));
      }
    }
    // A structure without displacements has no arrows to scale.
    v.Scale = largest > 0.0f ? 1.2f / largest : 0.0f;
    return v;
  };
  const auto atom_line = [&](int j, const Vec3f& p) {
    const PCR_Atom_Type& a = atom(j);
    std::string line = "Atom " + label6(a.Atom) + " " + Scene_Species(a);
    line = Place_Field(line, 17, qs::Format_Value_Sigma(p[0], 0.0f, 12));
    line = Place_Field(line, 29, qs::Format_Value_Sigma(p[1], 0.0f, 12));
    line = Place_Field(line, 41, qs::Format_Value_Sigma(p[2], 0.0f, 12));
    return std::string(qs::Trim_Right(line));
  };
  const std::string column_header =
      "                         X           Y           Z           dx         dy        dz       Dist(A)";
  const auto list_atoms = [&](const Structure_View& v) {
    for (int j = 1; j <= nat; ++j) {
      const std::size_t jj = j;
      std::string line = atom_line(j, v.Shown[jj]);
      line.resize(std::max<std::size_t>(line.size() + 1, 51), ' ');
      line += qy::Write_Format("(3f10.5,f12.5)", v.D[jj][0], v.D[jj][1], v.D[jj][2], v.Dist[jj]);
      qy::Write_Format_To_Unit(Listing_Unit, "(5x,a)", line);
    }
  };
  // Mode scene file: title, symmetry, cell, box, atoms, instructions and the arrow block.
  const auto write_scene = [&](const std::string& file, const std::string& title, const Structure_View& v, bool arrows,
                               std::vector<qx::VESTA_Vector>* vectr, std::vector<std::string>* vectt) {
    const int u = Open_For_Writing(file);
    if (u < 0) {
      Write_Screen_Message(" => Error opening the file: " + file);
      return;
    }
    const auto w = [u](const std::string& s) { qy::Write_Format_To_Unit(u, "(a)", s); };
    w(title);
    if (!shubnikov) {
      w(sym.Spaceg);
    } else {
      w("! Symmetry operators of the Shubnikov Group " + std::string(qs::Trim_Right(mg.BNS_Symbol)));
      for (int i = 0; i < mg.Multip && i < static_cast<int>(mg.Symop_Symb.size()); ++i)
        w("SYMM  " + std::string(qs::Trim_Right(mg.Symop_Symb[i])));
      w("!");
    }
    w(sym.Cell);
    w("box -0.29 1.29  -0.31 1.31 -0.25 1.25");
    for (int j = 1; j <= nat; ++j) w(atom_line(j, v.Shown[j]) + "  " + std::string(qs::Trim_Right(colours[j].Part)));
    for (int j = 1; j <= nat; ++j) {
      const std::string T = Instruction_Text(atom(j).Comment);
      if (qs::Trim_Right(T).empty()) continue;
      const std::string U = qs::Make_Upper_Case(T);
      for (const char* key : {"BOND", "CONN", "POLY"}) {
        const std::size_t p = Position(U, key);
        if (p > 0) w(T.substr(p - 1));
      }
    }
    if (arrows) {
      w("arrow_disp");
      w("{");
      w(shubnikov ? "LATTICE  P" : "LATTICE " + std::string(1, Phase_Lattice_Letter(ph.Magnetic)));
      w("K   0.0   0.0   0.0");
      for (std::size_t i = 0; i < sym.Symm.size(); ++i) {
        w(sym.Symm[i]);
        w(sym.Msym[i]);
        if (shubnikov) w(sym.Msym2[i]);
      }
      // Each atom's lines follow its MATOM: the viewer gives a SKP line to the MATOM before it, so
      // the moment of an atom (operator set 2) stands right after its displacement (set 1).
      int q = 0;
      for (int j = 1; j <= nat; ++j) {
        const PCR_Atom_Type& a = atom(j);
        std::string line = "MATOM " + label6(a.Atom) + " " + Scene_Species(a);
        line.resize(17, ' ');
        line += qy::Write_Format("(3f10.5)", a.Atom_Par[1], a.Atom_Par[2], a.Atom_Par[3]);
        qy::Write_Format_To_Unit(u, "(a,f8.4)", std::string(qs::Trim_Right(line)) + "   Scale ", v.Scale);
        const Vec3f& r = v.Arrow[j];
        qy::Write_Format_To_Unit(u, "(a,3f10.5,a)", "SKP    1   1     ", r[0], r[1], r[2],
                                 "  0.00000  0.00000  0.00000    0.00000");
        if (shubnikov) {
          if (a.N_t == 1 || a.N_t == 3) {
            const Vec3f m = static_cast<std::size_t>(q) < moments.size() ? moments[q].M : Vec3f{};
            ++q;
            // Without any moment there is nothing to draw.
            const float f = m_max > 0.0f ? 1.0f / m_max : 0.0f;
            qy::Write_Format_To_Unit(u, "(a,3f10.5,a)", "SKP    1   2     ", m[0] * f, m[1] * f, m[2] * f,
                                     "  0.00000  0.00000  0.00000    0.00000");
          } else {
            w("SKP    1   2        0.00000   0.00000   0.00000  0.00000  0.00000  0.00000    0.00000");
          }
        }
      }
      if (vectr != nullptr && vectt != nullptr) {
        int count = 0;
        q = 0;
        for (int j = 1; j <= nat; ++j) {
          const Vec3f& r = v.Arrow[j];
          Atom_Colour& colour = colours[j];
          ++count;
          vectr->push_back({count, {r[0], r[1], r[2]}, 1, j});
          vectt->push_back(
              qy::Write_Format("(i3,f7.3,a,i3)", count, 0.3f, std::string(qs::Trim_Right(colour.Text)), 2));
          const PCR_Atom_Type& a = atom(j);
          if (shubnikov && (a.N_t == 1 || a.N_t == 3)) {
            const Vec3f m = static_cast<std::size_t>(q) < moments.size() ? moments[q].M : Vec3f{};
            ++q;
            const float f = m_max > 0.0f ? 1.0f / m_max : 0.0f;
            ++count;
            vectr->push_back({count, {m[0] * f, m[1] * f, m[2] * f}, 0, j});
            if (colour.Text == "   0   0 255") colour.Text = " 255   0   0";
            vectt->push_back(
                qy::Write_Format("(i3,f7.3,a,i3)", count, 0.4f, std::string(qs::Trim_Right(colour.Text)), 1));
          }
        }
      }
      w("}");
    }
    qy::Close_Unit(u);
  };

  // 4-5. Structures of single modes.
  const int f1 = namp >= 1 ? ph.Amp_State[1] : 0;
  if (std::abs(f1) < 2) {
    for (int k = 1; k <= namp && k <= Max_Amplitude_Switches; ++k) {
      const int fk = ph.Amp_State[k];
      if (fk < 0) continue;
      const Amplitude amp = Amplitude_Of(ph, k);
      const Structure_View v =
          view_of([&](const Vector_Mode_Type& e) { return e.Nm == k ? amp.Value : 0.0f; }, fk == 1);
      const std::string title_tail = " with amplitude " + std::string(qs::Trim_Right(amp.Name)) + " :";
      qy::Write_Format_To_Unit(Listing_Unit, "(/,a,i3,a,f10.5)", " => Structure corresponding to the single mode #", k,
                               title_tail, amp.Value);
      qy::Write_Format_To_Unit(Listing_Unit, "(a)", column_header);
      list_atoms(v);
      // Mode numbers in full: modes from 100 on get files of their own.
      write_scene(base + "_mode_" + std::to_string(k) + ".orx",
                  qy::Write_Format("(a,i3,a,f10.5)", "!Title: Structure corresponding to the single mode #", k,
                                   title_tail, amp.Value),
                  v, fk == 1, nullptr, nullptr);
      qy::Write_Format_To_Unit(Listing_Unit, "(a)", "");
    }
  }

  // 6. Global amplitudes of the irreducible representations.
  std::vector<std::string> irreps;
  for (int row = 1; row <= nvec; ++row) {
    const std::string r = qs::Fit_Text(Vector_Modes(row, phase).Irrep, 12);
    if (std::find(irreps.begin(), irreps.end(), r) == irreps.end()) irreps.push_back(r);
  }
  std::vector<float> G(irreps.size(), 0.0f), sigma(irreps.size(), 0.0f);
  {
    std::vector<char> used(std::max(namp, 0) + 1, 0);
    for (std::size_t r = 0; r < irreps.size(); ++r) {
      double S = 0.0, T = 0.0;
      for (int row = 1; row <= nvec; ++row) {
        const Vector_Mode_Type& e = Vector_Modes(row, phase);
        if (qs::Fit_Text(e.Irrep, 12) != irreps[r]) continue;
        if (e.Nm < 1 || e.Nm > namp || used[e.Nm]) continue;
        used[e.Nm] = 1;
        const Amplitude amp = Amplitude_Of(ph, e.Nm);
        // An amplitude that is not refined takes its own value with no deviation.
        const double a = Parameter_Value(amp.Parameter, amp.Value), s = Parameter_Sigma(amp.Parameter);
        S += a * a;
        T += (a * s) * (a * s);
      }
      const double g = std::sqrt(S);
      G[r] = static_cast<float>(g);
      sigma[r] = static_cast<float>(g > 1.0e-6 ? std::sqrt(T) / g : T);
    }
  }

  // 7. Structures of single representations.
  if (std::abs(f1) == 2) {
    for (std::size_t r = 0; r < irreps.size(); ++r) {
      const std::string irrep = irreps[r];
      const Structure_View v = view_of(
          [&](const Vector_Mode_Type& e) {
            return qs::Fit_Text(e.Irrep, 12) == irrep ? Amplitude_Of(ph, e.Nm).Value : 0.0f;
          },
          f1 == 2);
      qy::Write_Format_To_Unit(
          7, "(/,a)",
          " => Structure corresponding to the single Irreducible representation:" + std::string(qs::Trim_Right(irrep)));
      qy::Write_Format_To_Unit(Listing_Unit, "(a)", column_header);
      list_atoms(v);
      const std::string global = "   => Global Amplitude of Representation " + irrep + " : " +
                                 std::string(qs::Trim_Right(qs::Format_Value_Sigma(G[r], sigma[r], 20)));
      qy::Write_Format_To_Unit(Listing_Unit, "(/,a)", global);
      qy::Write_Format_To_Unit(Summary_Unit, "(a)", global);
      std::vector<qx::VESTA_Vector> vectr;
      std::vector<std::string> vectt;
      write_scene(base + "_Irrep_" + std::string(qs::Trim_Right(irrep)) + ".orx",
                  "!Title: Structure corresponding to the single Irreducible representation:" +
                      std::string(qs::Trim_Right(irrep)),
                  v, f1 == 2, &vectr, &vectt);
      qy::Write_Format_To_Unit(Listing_Unit, "(a)", "");
      Write_Modes_VESTA(code + "_Irrep_" + std::string(qs::Trim_Right(irrep)), vectr, vectt, v.Scale,
                        phase > 1 ? phase : 0);
    }
    qy::Write_Format_To_Unit(Summary_Unit, "(a)", " ");
  }

  // 8. The final structure with every mode, written back into the atoms.
  qy::Write_Format_To_Unit(Listing_Unit, "(/,a)", " => Final Complete Structure with contribution of all modes ");
  qy::Write_Format_To_Unit(
      7, "(a)",
      std::string(
          "                           X             Y             Z           Biso           Occ             dx        dy        dz") +
          "       Dist(A)");
  qy::Write_Format_To_Unit(
      8, "(/,a)", "                           X             Y             Z           Biso           Occ     ");
  wx("!  Atom-strings in the order: Label, Species, x, y, z, Biso, Occ [,2*Spin, charge]");
  const bool bvs = ph.BV_Calc == "BVS";
  const int nmag = std::max(ph.N_Mag_Amplitudes, 0);
  const bool occupational = ph.N_scalar_modes > 0 && Scalar_Modes.n2 >= phase;
  for (int j = 1; j <= nat; ++j) {
    PCR_Atom_Type& a = atom(j);
    std::string species = a.Typ;
    if (bvs) {
      if (a.Spc >= 1 && a.Spc <= ph.N_cations) species = ph.Cation_Name[a.Spc];
      else if (a.Spc > ph.N_cations && a.Spc - ph.N_cations <= Max_Bond_Valence_Ions)
        species = ph.Anion_Name[a.Spc - ph.N_cations];
    }
    const Vec3f x{a.Atom_Par[1], a.Atom_Par[2], a.Atom_Par[3]};
    Vec3f P = x;
    double s2[3] = {0.0, 0.0, 0.0};
    const std::string label = label6(a.Atom);
    for (int row = 1; row <= nvec; ++row) {
      const Vector_Mode_Type& e = Vector_Modes(row, phase);
      if (label6(e.Atm) != label) continue;
      const Amplitude amp = Amplitude_Of(ph, e.Nm);
      const float v[3] = {e.Vx, e.Vy, e.Vz};
      for (int i = 0; i < 3; ++i) P[i] += amp.Value * e.Coeff * v[i];
      if (amp.Parameter != 0) {
        const double sv = Parameter_Sigma(amp.Parameter);
        for (int i = 0; i < 3; ++i) s2[i] += (e.Coeff * v[i] * sv) * (e.Coeff * v[i] * sv);
      }
    }
    float O = a.Atom_Par[5];
    float sO = Parameter_Sigma(static_cast<int>(std::lround(a.Atom_Aux[5])));
    if (occupational) {
      double so = 0.0;
      for (int row = 1; row <= std::min(ph.N_scalar_modes, Scalar_Modes.n1); ++row) {
        const Scalar_Mode_Type& e = Scalar_Modes(row, phase);
        if (label6(e.Atm) != label) continue;
        const Amplitude amp = Amplitude_Of(ph, namp + nmag + e.No);
        O += amp.Value * e.Occ_funct;
        if (amp.Parameter != 0) {
          const double sv = Parameter_Sigma(amp.Parameter);
          so += (e.Occ_funct * sv) * (e.Occ_funct * sv);
        }
      }
      sO = static_cast<float>(std::sqrt(so));
    }
    std::string line = Structure_Atom_Record(a.Atom, species);
    line = Place_Field(line, 19, qs::Format_Value_Sigma(P[0], static_cast<float>(std::sqrt(s2[0])), 20));
    line = Place_Field(line, 33, qs::Format_Value_Sigma(P[1], static_cast<float>(std::sqrt(s2[1])), 20));
    line = Place_Field(line, 47, qs::Format_Value_Sigma(P[2], static_cast<float>(std::sqrt(s2[2])), 20));
    line = Place_Field(
        line, 61,
        qs::Format_Value_Sigma(a.Atom_Par[4], Parameter_Sigma(static_cast<int>(std::lround(a.Atom_Aux[4]))), 20));
    line = Place_Field(line, 75, qs::Format_Value_Sigma(O, sO, 20));
    line = std::string(qs::Trim_Right(line));
    wx(line);
    qy::Write_Format_To_Unit(Summary_Unit, "(5x,a)", line);
    const Vec3f d{P[0] - x[0], P[1] - x[1], P[2] - x[2]};
    float dist2 = 0.0f;
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) dist2 += d[r] * cell.GD[r][c] * d[c];
    std::string listed = line;
    listed.resize(std::max<std::size_t>(listed.size() + 1, 88), ' ');
    listed += qy::Write_Format("(3f10.5,f12.5)", d[0], d[1], d[2], std::sqrt(std::max(dist2, 0.0f)));
    qy::Write_Format_To_Unit(Listing_Unit, "(5x,a)", listed);
    a.Atom_Par[1] = P[0];
    a.Atom_Par[2] = P[1];
    a.Atom_Par[3] = P[2];
    a.Atom_Par[5] = O;
  }

  // 9. Closing records.
  wx("!");
  qy::Write_Format_To_Unit(Summary_Unit, "(a)", "");
  qy::Write_Format_To_Unit(Listing_Unit, "(a)", "");
  if (xtd >= 0) {
    qy::Write_Format_To_Unit(xtd, "(a)", "!   Draskel instructions ");
    if (ph.Jdi != 4) {
      qy::Write_Format_To_Unit(xtd, "(a)", "DISTANCE ");
      qy::Write_Format_To_Unit(xtd, "(a)", "RESTRAINTS ");
    }
    qy::Write_Format_To_Unit(xtd, "(a,2f8.4)", "DMAX ", ph.Max_dst, ph.Max_Ang);
    qy::Write_Format_To_Unit(xtd, "(a,f8.4)", "TOL  ", ph.Tolerance);
    qy::Close_Unit(xtd);
  }
}

}  // namespace tarnvale

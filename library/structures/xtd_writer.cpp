// Writing of keyword structure files.
#include "structures/xtd_writer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "metrics/displacements.h"
#include "spacegroups/set_spacegroup.h"
#include "strings/fixed_text.h"
#include "strings/trimming.h"
#include "strings/value_sigma_format.h"
#include "system/format_engine.h"
#include "system/units.h"

namespace quellix::structures {
namespace {

using strings::Fit_Text;
using strings::Trim_Right;
using system::Write_Format;

constexpr std::string_view Column_Titles =
    "Atom  Type     x/a           y/b           z/c           Biso          Occ           Spin    Charge    Info";

void Put(int unit, std::string_view line) { system::Write_Record(unit, line.empty() ? std::string_view(" ") : line); }

// The value with its uncertainty, as its leftmost `width` characters. A value without one that
// its text would round by more than a millionth of itself (a cell edge of 5.431025 written
// 5.43103, a position of 0.123456 written 0.12346) takes the few more decimals that give it back,
// so that a file written from one read is the model it was read into.
std::string Value_Text(float value, float sigma, std::size_t width) {
  std::string text = strings::Format_Value_Sigma(value, sigma, 30);
  if (sigma > 0.0f || !std::isfinite(value)) return Fit_Text(text, width);
  const std::string shown(strings::Trim_Blanks(text));
  char* end = nullptr;
  const float read = std::strtof(shown.c_str(), &end);
  if (end != shown.c_str() && std::fabs(read - value) <= 1.0e-6f * std::fabs(value)) return Fit_Text(text, width);
  const std::size_t point = shown.find('.');
  const int decimals = point == std::string::npos ? 0 : static_cast<int>(shown.size() - point - 1);
  text = system::Write_Fixed_Within_A_Millionth(value, 1, decimals);
  return Fit_Text(strings::Trim_Blanks(text), width);
}

// The occupancy with its uncertainty; one known exactly, with the digits that give it back when
// the five decimals do not: an occupancy weighed by the site's multiplicity (1/48 of a site of P m
// -3 m) cut to five decimals changes the sums the file is read for.
std::string Occupancy_Text(float occ, float sigma) {
  std::string text = Value_Text(occ, sigma, 14);
  if (sigma > 0.0f || !std::isfinite(occ)) return text;
  const std::string shown(Trim_Right(text));
  char* end = nullptr;
  if (std::strtof(shown.c_str(), &end) == occ && end != shown.c_str()) return text;
  std::array<char, 32> digits{};
  const auto written = std::to_chars(digits.data(), digits.data() + digits.size(), occ, std::chars_format::fixed);
  if (written.ec != std::errc()) return text;
  return Fit_Text(std::string_view(digits.data(), static_cast<std::size_t>(written.ptr - digits.data())), 14);
}

// A text right-justified in `width` columns (its leftmost characters when longer).
std::string Right_Justified(std::string_view text, std::size_t width) {
  if (text.size() >= width) return std::string(text.substr(0, width));
  return std::string(width - text.size(), ' ') + std::string(text);
}

// A refinement value of the codes line: an integer when it is one, else with its decimals, so
// that the block reader gets back what the molecule held.
std::string Code_Field(float value) {
  if (value == std::round(value) && std::fabs(value) < 1.0e9f) return Write_Format("(i10)", static_cast<int>(value));
  return Write_Format("(f10.4)", value);
}

// True when the Hermann-Mauguin symbol builds a group with the same operators.
bool Symbol_Rebuilds(const spacegroups::Spg_Type& spg) {
  if (Trim_Right(spg.HM_Symbol).empty()) return false;
  spacegroups::Spg_Type rebuilt;
  spacegroups::Set_SpaceGroup(spg.HM_Symbol, rebuilt);
  const bool failed = spacegroups::Symmetry_Error_Flag;
  spacegroups::Reset_Error_Symmetry();
  if (failed || rebuilt.Multiplicity != spg.Multiplicity) return false;
  const std::set<std::string> a(spg.Operator_Texts.begin(), spg.Operator_Texts.end());
  const std::set<std::string> b(rebuilt.Operator_Texts.begin(), rebuilt.Operator_Texts.end());
  return a == b;
}

void Write_Header(int unit, const metrics::Cell_Type& cell, const spacegroups::Spg_Type& spg,
                  std::optional<std::string_view> title) {
  if (title) Put(unit, "TITLE " + std::string(Trim_Right(*title)));
  Put(unit, "!  Automatically generated XTD file (Write_XTD)");
  Put(unit, "!         a               b               c            alpha           beta            gamma");
  std::string line = "Cell ";
  for (int k = 0; k < 3; ++k) line += Value_Text(cell.Lengths[k], cell.Lengths_Sigma[k], 16);
  for (int k = 0; k < 3; ++k) line += Value_Text(cell.Angles[k], cell.Angles_Sigma[k], 16);
  Put(unit, line);
  Put(unit, "!     Space Group # " + Write_Format("(i3)", spg.Group_Number));
  // A group that its symbol does not rebuild (one made from operators) is given by its
  // operators, which the reader takes when the Spgr line is blank.
  const bool by_symbol = Symbol_Rebuilds(spg);
  Put(unit, "Spgr  " + Fit_Text(by_symbol ? spg.HM_Symbol : std::string(), 20));
  if (!by_symbol)
    for (const std::string& op : spg.Operator_Texts) Put(unit, "Gen  " + std::string(Trim_Right(op)));
}

// The six values in 14 columns each, after the given line head.
std::string Aniso_Line(std::string_view head, const metrics::Aniso& u, const metrics::Aniso& s) {
  std::string line(head);
  for (std::size_t k = 0; k < 6; ++k) line += Value_Text(u[k], s[k], 14);
  return line;
}

// Steps 2 to 5 of the atom block over atoms[0..n-1].
void Write_Atom_Lines(int unit, const std::vector<atoms::Atom_Type>& atoms, int n, const metrics::Cell_Type* cell) {
  std::size_t longest = 4;
  for (int i = 0; i < n; ++i) longest = std::max(longest, Trim_Right(atoms[i].Label).size());
  const std::size_t L = std::min<std::size_t>(longest, 20);
  Put(unit, "!     " + std::string(L - 3, ' ') + std::string(Column_Titles));
  for (int i = 0; i < n; ++i) {
    const atoms::Atom_Type& a = atoms[i];
    std::string line = "Atom   " + Right_Justified(Trim_Right(a.Label), L + 1) + "  " + Fit_Text(a.Chem, 2) + "   ";
    for (int k = 0; k < 3; ++k) line += Value_Text(a.X[k], a.X_Std[k], 14);
    line += Value_Text(a.Biso, a.Biso_Std, 14);
    line += Occupancy_Text(a.Occ, a.Occ_Std);
    line += Write_Format("(2f8.2)", a.Moment, a.Charge);
    line += "   # " + Fit_Text(a.Info, 40);
    Put(unit, line);
    if (a.Thermal_Type != "aniso") continue;
    if (a.U_Type == "beta") {
      Put(unit, Aniso_Line("Beta   ", a.U, a.U_Std));
      if (cell)
        Put(unit,
            Aniso_Line("!U_ij  ", metrics::Convert_Beta_to_U(a.U, *cell), metrics::Convert_Beta_to_U(a.U_Std, *cell)));
    } else if (a.U_Type == "u_ij") {
      Put(unit, Aniso_Line("U_ij  ", a.U, a.U_Std));
      if (cell)
        Put(unit,
            Aniso_Line("!Beta  ", metrics::Convert_U_to_Beta(a.U, *cell), metrics::Convert_U_to_Beta(a.U_Std, *cell)));
    }
  }
}

std::string_view Molecule_Column_Comment(char type) {
  switch (type) {
    case 'C':
    case 'c': return "!Atom   Type        XC          YC          ZC    N1  N2  N3      Biso        Occ ";
    case 'F':
    case 'f': return "!Atom   Type        X           Y           Z     N1  N2  N3      Biso        Occ ";
    case 'S':
    case 's': return "!Atom   Type    distance      Theta       Phi     N1  N2  N3      Biso        Occ ";
    case 'Z':
    case 'z': return "!Atom   Type    distance  Bond-Angle Torsion-Ang  N1  N2  N3      Biso        Occ ";
    default: return "!Atom   Type      Coor1       Coor2       Coor3   N1  N2  N3      Biso        Occ ";
  }
}

// A molecule name as one word of the header: quoted when it holds blanks or is empty.
std::string Name_Word(std::string_view name) {
  const std::string_view trimmed = Trim_Right(name);
  if (!trimmed.empty() && trimmed.find(' ') == std::string_view::npos) return std::string(trimmed);
  return "\"" + std::string(trimmed) + "\"";
}

template <std::size_t N>
std::string Numbers_Line(const std::array<float, N>& values) {
  std::string line;
  for (float v : values) line += Write_Format("(f12.6)", v);
  return line;
}

template <std::size_t N>
std::string Codes_Line(const std::array<float, N>& values) {
  std::string line;
  for (float v : values) line += Code_Field(v);
  return line;
}

std::array<float, 9> Rows_Of(const Mat3f& m) {
  std::array<float, 9> v{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) v[3 * i + j] = m[i][j];
  return v;
}

void Write_Molecule(int unit, const molecules::Molecule_Type& m) {
  Put(unit, " ");
  const char type = m.Coordinates_Type.empty() ? ' ' : m.Coordinates_Type[0];
  Put(unit, "MOLEX  " + Write_Format("(i3)", m.N_Atoms) + "  " + Name_Word(m.Name) + "  " + std::string(1, type));
  Put(unit, "!    Xc         Yc          Zc        Phi        Theta      Chi     TypeAngles TypeThermal");
  // A blank thermal type would leave the placement line one word short; ISO asks for no tensor.
  std::string thermal = Fit_Text(m.Thermal_Type, 3);
  if (Trim_Right(thermal).empty()) thermal = "ISO";
  const char angles = m.Angles_Type.empty() ? ' ' : m.Angles_Type[0];
  Put(unit, Write_Format("(6f11.5)", m.Centre[0], m.Centre[1], m.Centre[2], m.Orient_Angles[0], m.Orient_Angles[1],
                         m.Orient_Angles[2]) +
                "      " + std::string(1, angles) + std::string(10, ' ') + thermal);
  std::string codes;
  for (int k = 0; k < 3; ++k) codes += Code_Field(m.Centre_Mult[k]);
  for (int k = 0; k < 3; ++k) codes += Code_Field(m.Orient_Mult[k]);
  Put(unit, codes + "  " + " ! Refinemencodes");
  // The tensors of a rigid-body thermal model, each followed by its codes, as the block reader
  // expects them after the codes line.
  if (thermal[0] == 'T') {
    Put(unit, Numbers_Line(m.T_Tensor) + "   ! T tensor");
    Put(unit, Codes_Line(m.T_Mult));
  }
  if (thermal[1] == 'L') {
    Put(unit, Numbers_Line(m.L_Tensor) + "   ! L tensor");
    Put(unit, Codes_Line(m.L_Mult));
  }
  if (thermal[2] == 'S') {
    Put(unit, Numbers_Line(Rows_Of(m.S_Tensor)) + "   ! S tensor");
    Put(unit, Codes_Line(Rows_Of(m.S_Mult)));
  }
  Put(unit, Molecule_Column_Comment(type));
  for (int i = 0; i < m.N_Atoms; ++i) {
    const std::size_t k = i;
    const Vec3f& c = m.Atom_Coord[k];
    const Vec3i& n = m.Atom_Conn[k];
    std::string line =
        Fit_Text(m.Atom_Label[k], 20) + "  " + Fit_Text(m.Atom_Species[k], 4) +
        Write_Format("(3f12.5,3i4,2f12.5)", c[0], c[1], c[2], n[0], n[1], n[2], m.Atom_Biso[k], m.Atom_Occ[k]);
    const Vec3f& cm = m.Atom_Coord_Mult[k];
    const bool refined = cm[0] != 0 || cm[1] != 0 || cm[2] != 0 || m.Atom_Biso_Mult[k] != 0 || m.Atom_Occ_Mult[k] != 0;
    if (!refined) {
      Put(unit, line);
      continue;
    }
    // Refinement codes of the atom go on a line of their own announced by VARY.
    Put(unit, line + "  VARY");
    Put(unit, Code_Field(cm[0]) + Code_Field(cm[1]) + Code_Field(cm[2]) + Code_Field(m.Atom_Biso_Mult[k]) +
                  Code_Field(m.Atom_Occ_Mult[k]));
  }
}

}  // namespace

void Write_XTD(int unit, const metrics::Cell_Type& cell, const spacegroups::Spg_Type& spg,
               const atoms::Atom_List_Type& atm, std::optional<std::string_view> title) {
  Write_Header(unit, cell, spg, title);
  Write_XTD_Atoms(atm, unit, &cell);
}

void Write_XTD_Molecular(int unit, const molecules::Molecular_Crystal_Type& molcrys,
                         std::optional<std::string_view> title) {
  Write_Header(unit, molcrys.Cell, molcrys.SpG, title);
  Write_XTD_Molecular_Atoms(molcrys, unit);
}

void Write_XTD_Atoms(const atoms::Atom_List_Type& atm, std::optional<int> unit, const metrics::Cell_Type* cell) {
  const int u = unit.value_or(system::Standard_Output_Unit);
  const int n = std::min(atm.Natoms, static_cast<int>(atm.Atom.size()));
  if (n <= 0) {
    Put(u, "!  No atoms ...");
    return;
  }
  Write_Atom_Lines(u, atm.Atom, n, cell);
}

void Write_XTD_Atoms(const molecules::Molecular_Crystal_Type& molcrys, std::optional<int> unit) {
  const int u = unit.value_or(system::Standard_Output_Unit);
  const int n = std::min(molcrys.N_Free, static_cast<int>(molcrys.Atm.size()));
  if (n <= 0) {
    Put(u, "!  No atoms ...");
    return;
  }
  Write_Atom_Lines(u, molcrys.Atm, n, &molcrys.Cell);
}

void Write_XTD_Molecular_Atoms(const molecules::Molecular_Crystal_Type& molcrys, std::optional<int> unit) {
  const int u = unit.value_or(system::Standard_Output_Unit);
  const int n = std::min(molcrys.N_Free, static_cast<int>(molcrys.Atm.size()));
  if (n > 0) Write_Atom_Lines(u, molcrys.Atm, n, &molcrys.Cell);
  const int nm = std::min(molcrys.N_Mol, static_cast<int>(molcrys.Mol.size()));
  for (int k = 0; k < nm; ++k) Write_Molecule(u, molcrys.Mol[k]);
}

}  // namespace quellix::structures

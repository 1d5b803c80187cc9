// The texts of the calculator's dialog and their reading back into the model.
#include "dialog_fields.h"

#include <algorithm>
#include <cmath>

#include "messages/message_boxes.h"
#include "pattern_calculator.h"
#include "spacegroups/orbits.h"
#include "spacegroups/set_spacegroup.h"
#include "strings/trimming.h"
#include "structures/structure_file_frame.h"
#include "system/format_engine.h"
#include "system/list_directed.h"

namespace ostrevan {

namespace qs = quellix::system;

namespace {

// A value in its field's decimals, or with the more digits that give it back: a field read back
// unedited then leaves the value as it was (an occupancy of 1/48 is not taken back as 0.0208).
std::string real_text(float v, int width, int decimals) {
  return std::string(quellix::strings::Trim_Line(qs::Write_Fixed_Within_A_Millionth(v, width, decimals)));
}

// A real from a field: one finite number and nothing else.
bool read_real(const std::string& text, float& v) {
  if (quellix::strings::Trim_Line(text).empty()) return false;
  float x = 0.0f;
  if (qs::Read_List(text, x) != 0 || !std::isfinite(x)) return false;
  v = x;
  return true;
}

// An integer field, tested as a real first so that a huge value is refused, not cast.
bool read_integer(const std::string& text, int lo, int hi, int& v) {
  float x = 0.0f;
  if (!read_real(text, x) || x != std::trunc(x) || x < static_cast<float>(lo) || x > static_cast<float>(hi))
    return false;
  v = static_cast<int>(x);
  return true;
}

bool fail(const char* message) {
  quellix::messages::Show_Error_Box(message);
  State.Status = 1;
  return false;
}

}  // namespace

int Atom_Table_Rows(int natoms) { return std::max(natoms, 5); }

Dialog_Fields Show_Model_Fields(const std::string& current_directory) {
  const auto& c = Conditions;
  const auto& s = State;
  Dialog_Fields f;
  f.Title = c.Title.substr(0, 140);
  f.Space_Group = std::string(quellix::strings::Trim_Line(Model.Spg.HM_Symbol.substr(0, 20)));
  if (f.Space_Group.empty()) f.Space_Group = std::string(quellix::strings::Trim_Line(Model.Spg_Text));
  for (int i = 0; i < 3; ++i) {
    // The cell's parameters are those the cell made of them gives, a unit of the last float digit
    // off the ones typed: well within the millionth that keeps their text.
    f.Cell[i] = real_text(Model.Cell.Lengths[i], 14, 5);
    f.Cell[i + 3] = real_text(Model.Cell.Angles[i], 8, 3);
  }
  f.Super_Cell = s.Super_Cell;
  if (s.Super_Cell) {
    f.Distortion = real_text(s.Random_Distortion, 10, 2);
    f.N = {std::to_string(s.N1), std::to_string(s.N2), std::to_string(s.N3)};
  }
  f.Number_Of_Atoms = std::to_string(Model.Atoms.Natoms);
  for (int i = 0; i < Model.Atoms.Natoms; ++i) {
    const auto& a = Model.Atoms.Atom[i];
    f.Atoms.push_back({a.Label.substr(0, 20), a.Chem.substr(0, 2), real_text(a.X[0], 10, 4), real_text(a.X[1], 10, 4),
                       real_text(a.X[2], 10, 4), real_text(a.Biso, 12, 4), real_text(a.Occ, 10, 4)});
  }
  f.Lambda = real_text(c.Lambda, 12, 5);
  f.Radiation = c.Radiation == 1 ? 1 : 0;
  f.UVWX = {real_text(c.U, 10, 5), real_text(c.V, 10, 5), real_text(c.W, 10, 5), real_text(c.X, 10, 5)};
  f.Range = {real_text(c.Thmin, 12, 2), real_text(c.Step, 12, 4), real_text(c.Thmax, 12, 2)};
  f.Background = real_text(c.Bkg, 12, 3);
  f.Ls = real_text(c.Ls, 12, 3);
  f.Gs = real_text(c.Gs, 12, 3);
  f.Work_Directory = current_directory;
  if (!quellix::strings::Trim_Line(s.Pattern_File).empty())
    f.Pattern_File = std::string(quellix::strings::Trim_Line(s.Pattern_File));
  else if (!quellix::strings::Trim_Line(s.Code).empty())
    f.Pattern_File = std::string(quellix::strings::Trim_Line(s.Code)) + "_ostrevan.dat";
  f.Save_Atoms = s.Save_Atoms;
  f.Reflection_List = s.Reflection_List;
  return f;
}

void Read_Model_Fields(const Dialog_Fields& f) {
  auto& c = Conditions;
  auto& s = State;
  auto& m = Model;
  s.Status = 0;
  c.Title = f.Title.substr(0, 140);
  m.Spg_Text = std::string(quellix::strings::Trim_Line(f.Space_Group)).substr(0, 40);
  quellix::spacegroups::Symmetry_Error_Flag = false;
  quellix::spacegroups::Set_SpaceGroup(m.Spg_Text, m.Spg);
  if (quellix::spacegroups::Symmetry_Error_Flag || m.Spg.Multiplicity <= 0) {
    // Reported here: a calculation on what the builder left would be meaningless.
    m.Spg = {};
    fail("Unknown space group symbol!");
    return;
  }
  std::array<float, 6> cell{};
  for (int i = 0; i < 6; ++i)
    if (!read_real(f.Cell[i], cell[i])) return (void)fail("Problems reading cell parameters!");
  for (int i = 0; i < 3; ++i)
    if (!(cell[i] > 0.0f) || !(cell[i + 3] > 0.0f) || !(cell[i + 3] < 180.0f))
      return (void)fail("Problems reading cell parameters!");
  if (quellix::structures::Edge_Beyond_Bound({cell[0], cell[1], cell[2]}) >= 0)
    return (void)fail("Problems reading cell parameters!");
  // Angles that make no cell leave the record's metric as it was: the flag says so, where the
  // volume of the cell read before let them pass.
  quellix::metrics::Reset_Metrics_Error();
  quellix::metrics::Set_Cell_From_Parameters({cell[0], cell[1], cell[2]}, {cell[3], cell[4], cell[5]}, m.Cell);
  const bool no_cell = quellix::metrics::Metrics_Error_State.Flag;
  quellix::metrics::Reset_Metrics_Error();
  if (no_cell || !(m.Cell.Volume > 1.0e-3f) || !std::isfinite(m.Cell.Volume))
    return (void)fail("Problems reading cell parameters!");
  if (f.Super_Cell) {
    s.Super_Cell = true;
    float d = 0.0f;
    if (!read_real(f.Distortion, d) || d < 0.0f) return (void)fail("Problem reading Random distortion parameter!");
    s.Random_Distortion = d;
    std::array<int, 3> n{};
    for (int i = 0; i < 3; ++i)
      if (!read_integer(f.N[i], 1, 200, n[i])) return (void)fail("Problem reading the SuperCell dimensions!");
    s.N1 = n[0], s.N2 = n[1], s.N3 = n[2];
  } else {
    s.Super_Cell = false;
  }
  int natoms = 0;
  if (!read_integer(f.Number_Of_Atoms, 0, 1000000, natoms) || natoms == 0) return (void)fail("No atoms was defined!");
  if (natoms > static_cast<int>(f.Atoms.size())) return (void)fail("Problem reading atoms parameters!");
  quellix::atoms::Atom_List_Type atoms;
  quellix::atoms::Allocate_Atom_List(natoms, atoms);
  for (int i = 0; i < natoms; ++i) {
    const auto& row = f.Atoms[i];
    auto& a = atoms.Atom[i];
    a.Label = std::string(quellix::strings::Trim_Line(row[0])).substr(0, 20);
    a.Chem = std::string(quellix::strings::Trim_Line(row[1])).substr(0, 2);
    a.Sfac_Symbol = a.Chem;
    float v[5]{};
    for (int k = 0; k < 5; ++k)
      if (!read_real(row[k + 2], v[k])) return (void)fail("Problem reading atoms parameters!");
    a.X = {v[0], v[1], v[2]};
    a.Biso = v[3];
    a.Occ = v[4];
    a.Mult = quellix::spacegroups::Get_Site_Multiplicity(a.X, m.Spg);
  }
  m.Atoms = std::move(atoms);
  c.Radiation = f.Radiation == 1 ? 1 : 0;
  if (!read_real(f.Lambda, c.Lambda)) return (void)fail("Problem reading wavelength value!");
  float u[4]{};
  for (int i = 0; i < 4; ++i)
    if (!read_real(f.UVWX[i], u[i])) return (void)fail("Problem reading UVW, X parameters!");
  c.U = u[0], c.V = u[1], c.W = u[2], c.X = u[3];
  float r[3]{};
  for (int i = 0; i < 3; ++i)
    if (!read_real(f.Range[i], r[i]) || r[i] < 0.0f)
      return (void)fail("Problem reading Thmin, Step, Thmax parameters!");
  c.Thmin = r[0], c.Step = r[1], c.Thmax = r[2];
  c.Sinthl_Max = Max_Sinthl(c);
  if (!read_real(f.Background, c.Bkg)) return (void)fail("Problem reading Background level!");
  if (!read_real(f.Ls, c.Ls) || !read_real(f.Gs, c.Gs))
    return (void)fail("Problem reading Lorentzian/Gaussian size parameter!");
  s.Work_Directory = std::string(quellix::strings::Trim_Line(f.Work_Directory)).substr(0, 255);
  std::string pf = std::string(quellix::strings::Trim_Line(f.Pattern_File)).substr(0, 80);
  if (pf.empty()) pf = std::string(quellix::strings::Trim_Line(s.Code)) + "_ostrevan";
  if (pf.find(".dat") == std::string::npos) pf += ".dat";
  s.Pattern_File = pf;
  if (s.Super_Cell) s.Save_Atoms = f.Save_Atoms;
  s.Reflection_List = f.Reflection_List;
}

}  // namespace ostrevan

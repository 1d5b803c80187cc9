#include "complex_moments_page.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <utility>

#include "atoms_page.h"
#include "dialog_fields.h"
#include "magnetic_atom_rows.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "system/format_engine.h"
#include "model_slots.h"

namespace tarnvale::editor {

namespace {

constexpr const char* Format = Magnetic_Cell_Format;
constexpr const char* Undefined = "Some Cells are undefined";
constexpr const char* Too_Many_Waves = " => An atom holds at most 6 displacement waves (Ndvk)";

int Row_Kind(const Complex_Moments_Page& page, int phase, int row) {
  return Magnetic_Row_Kind(page.Option, phase, row);
}
// The rows a kind takes, as the control-file reader reads the atoms of this phase type: a moment
// line for every kind but 0, 2, 4 and 5 (and -2, whose Biso the refinement turns into betas),
// betas for 2 and 5 only. The reader keeps no betas for kind 3 here, so none are offered.
bool Has_Moment(int kind) { return kind != 0 && kind != 2 && kind != 4 && kind != 5 && kind != -2; }
bool Has_Betas(int kind) { return kind == 2 || kind == 5; }

// The number of waves a row's column 16 asks for, within what an atom holds.
int Waves_Of(const Complex_Moments_Page& page, int row) {
  int n = 0;
  if (!page.Atoms.Has(16, row) || !Cell_Integer(page.Atoms.At(16, row).Text, n)) return 0;
  return std::clamp(n, 0, Max_Modulation_Waves);
}

void Fill_Wave_Row(Code_Grid& g, int row, const PCR_Atom_Type& a, int wave, const Shared_Code_Counts& counts) {
  Fill_Code_Slots(g, row, a, apar::Wave_First(wave), apar::Wave_Slot_Count, counts);
  g.At(15, row).Text = std::to_string(a.Dep[wave]);
  g.At(16, row).Text = std::to_string(a.Dvek[wave]);
}

// Grids 1366, 1367 and 1368 laid out from the kinds and wave numbers of rows 1..Count. An atom
// (or a wave) that had a row keeps its cells; one new to a grid shows the model's values.
void Lay_Out(Complex_Moments_Page& page, int phase, bool from_model) {
  const Shared_Code_Counts counts = Count_Model_Codes();
  std::map<int, int> old_moment, old_betas;
  std::map<std::pair<int, int>, int> old_wave;
  if (!from_model) {
    for (int r = 1; r <= page.Moments_Atom.Last() && r <= page.Moments.Rows; ++r) old_moment[page.Moments_Atom[r]] = r;
    for (int r = 1; r <= page.Betas_Atom.Last() && r <= page.Betas.Rows; ++r) old_betas[page.Betas_Atom[r]] = r;
    for (int r = 1; r <= page.Waves_Atom.Last() && r <= page.Waves.Rows; ++r)
      old_wave[{page.Waves_Atom[r], page.Waves_Wave[r]}] = r;
  }
  const Code_Grid old_moments = page.Moments, old_betas_grid = page.Betas, old_waves = page.Waves;
  page.Moments_Atom.Resize(0);
  page.Betas_Atom.Resize(0);
  page.Waves_Atom.Resize(0);
  page.Waves_Wave.Resize(0);
  for (int i = 1; i <= page.Count; ++i) {
    const int kind = Row_Kind(page, phase, i);
    if (Has_Moment(kind)) page.Moments_Atom.Push_Back(i);
    if (Has_Betas(kind)) page.Betas_Atom.Push_Back(i);
    for (int k = 1; k <= Waves_Of(page, i); ++k) {
      page.Waves_Atom.Push_Back(i);
      page.Waves_Wave.Push_Back(k);
    }
  }
  const int moment_rows = page.Moments_Atom.Last();
  const int beta_rows = page.Betas_Atom.Last();
  const int wave_rows = page.Waves_Atom.Last();
  page.Moments = Code_Grid(page.Moments.Id, 14, moment_rows);
  page.Betas = Code_Grid(page.Betas.Id, 14, beta_rows);
  page.Waves = Code_Grid(page.Waves.Id, 16, wave_rows);
  page.Moments_Enabled = moment_rows > 0;
  page.Betas_Enabled = beta_rows > 0;
  page.Waves_Enabled = wave_rows > 0;
  for (int r = 1; r <= moment_rows; ++r) {
    const int i = page.Moments_Atom[r];
    page.Moments.Row_Labels[r] = Magnetic_Left_Label(i);
    const auto old = old_moment.find(i);
    if (old != old_moment.end()) Copy_Code_Row(old_moments, old->second, page.Moments, r);
    else Fill_Code_Slots(page.Moments, r, Phase_Model_Atom(phase, i), apar::Rx, 7, counts);
  }
  for (int r = 1; r <= beta_rows; ++r) {
    const int i = page.Betas_Atom[r];
    page.Betas.Row_Labels[r] = Magnetic_Left_Label(i);
    const auto old = old_betas.find(i);
    if (old != old_betas.end()) Copy_Code_Row(old_betas_grid, old->second, page.Betas, r);
    else Fill_Code_Slots(page.Betas, r, Phase_Model_Atom(phase, i), apar::bet11, apar::Beta_Count, counts);
  }
  for (int r = 1; r <= wave_rows; ++r) {
    const int i = page.Waves_Atom[r], k = page.Waves_Wave[r];
    page.Waves.Row_Labels[r] = Magnetic_Atom_Label(i);
    const auto old = old_wave.find({i, k});
    if (old != old_wave.end()) Copy_Code_Row(old_waves, old->second, page.Waves, r);
    else Fill_Wave_Row(page.Waves, r, Phase_Model_Atom(phase, i), k, counts);
  }
}

}  // namespace

Complex_Moments_Page Fill_Complex_Moments_Page(int phase) {
  Complex_Moments_Page page;
  const PCR_Phase_Type& f = Phase(phase);
  page.Title = "Atoms Information: Phase " + quellix::system::Write_Format("(i2)", phase);
  const char* cartesian[] = {"Re[x]", "Re[y]", "Re[z]", "Im[x]", "Im[y]", "Im[z]"};
  const char* spherical[] = {"Re[m]", "Re[Phi]", "Re[Thet]", "Im[m]", "Im[Phi]", "Im[Thet]"};
  const char** labels = f.Jbt > 0 ? cartesian : spherical;
  for (int j = 0; j < 6; ++j) page.Moment_Labels[2 * j + 1] = labels[j];
  page.Moment_Labels[13] = "MPhase";
  const char* betas[] = {"B11", "B22", "B33", "B12", "B13", "B23"};
  for (int j = 0; j < 6; ++j) page.Betas_Labels[2 * j + 1] = betas[j];
  page.Betas_Labels[13].assign(1, ' ');
  // A phase of more atoms than the spinner offers still shows them all: an OK never drops atoms.
  page.Count = std::clamp(f.Nat, 0, PCR_Max_Atoms);
  page.Atoms_Enabled = page.Count > 0;
  Fill_Magnetic_Atom_Rows(page.Atoms, page.Option, phase, page.Count, &PCR_Atom_Type::Nki);
  Lay_Out(page, phase, true);
  return page;
}

void Complex_Moments_Type_Changed(Complex_Moments_Page& page, int phase, int row, int option) {
  if (Set_Magnetic_Atom_Option(page.Atoms, page.Option, page.Count, row, option)) Lay_Out(page, phase, false);
}

void Complex_Moments_Waves_Changed(Complex_Moments_Page& page, int phase) { Lay_Out(page, phase, false); }

void Complex_Moments_Count_Changed(Complex_Moments_Page& page, int phase, int count) {
  // The rows of the atoms kept keep their cells; atoms beyond the new count leave the grids.
  page.Count = Resize_Magnetic_Atom_Rows(page.Atoms, page.Option, page.Count, count);
  Lay_Out(page, phase, false);
  page.Atoms_Enabled = page.Count > 0;
}

void Complex_Moments_Cell_Changed(Complex_Moments_Page& page, int phase) {
  const Event_Record& e = Last_Event;
  if (e.Kind != Event_Kind::Field_Changed || e.Field_Left != e.Field_Entered) return;
  if (e.Field_Left == Complex_Atoms_Grid_Id) {
    const int column = Cell_Column(e.Cell_Left);
    if (column == 16) Complex_Moments_Waves_Changed(page, phase);
    else if (column >= 6 && column <= 14) Update_Code_Cell(page.Atoms, 2, Format);
  } else if (e.Field_Left == Complex_Parts_Grid_Id) {
    Update_Code_Cell(page.Moments, 2, Format);
  } else if (e.Field_Left == Complex_Betas_Grid_Id) {
    Update_Code_Cell(page.Betas, 2, Format);
  } else if (e.Field_Left == Complex_Waves_Grid_Id) {
    // Columns 15 and 16 hold Dep and Dvek, no boxes.
    if (Cell_Column(e.Cell_Entered) <= 14) Update_Code_Cell(page.Waves, 2, Format);
  }
}

void Complex_Moments_Button(Complex_Moments_Page& page, int button) {
  const int n = page.Count;
  if (button == 1269) Paint_Code_Columns(page.Atoms, {5, 7, 9}, n, "refin");
  if (button == 1509) Paint_Code_Columns(page.Atoms, {11}, n, "refin");
  if (button == 1510 && page.Betas_Enabled)
    Paint_Code_Columns(page.Betas, {1, 3, 5, 7, 9, 11}, page.Betas.Rows, "refin");
  if (button == 1343) {
    Paint_Code_Columns(page.Atoms, {5, 7, 9, 11, 13}, n, "fixed");
    if (page.Moments_Enabled) Paint_Code_Columns(page.Moments, {1, 3, 5, 7, 9, 11, 13}, page.Moments.Rows, "fixed");
    if (page.Betas_Enabled) Paint_Code_Columns(page.Betas, {1, 3, 5, 7, 9, 11}, page.Betas.Rows, "fixed");
    if (page.Waves_Enabled) Paint_Code_Columns(page.Waves, {1, 3, 5, 7, 9, 11, 13}, page.Waves.Rows, "fixed");
  }
}

bool Store_Complex_Moments_Page(int phase, const Complex_Moments_Page& page, std::string& message) {
  // Every cell is read into copies first: a refused OK stores nothing. Slots 19 to 60 hold six
  // waves: a seventh would run past the atom's parameters.
  quellix::Slot_Vector<PCR_Atom_Type> atoms;
  if (!Read_Magnetic_Atom_Rows(page.Atoms, page.Option, phase, page.Count, &PCR_Atom_Type::Nki, Max_Modulation_Waves,
                               Too_Many_Waves, atoms, message))
    return false;
  if (!Read_Code_Slot_Rows(page.Moments, page.Moments_Atom, atoms, 6, 7) ||
      !Read_Code_Slot_Rows(page.Betas, page.Betas_Atom, atoms, 13, 6)) {
    message = Undefined;
    return false;
  }
  // Every wave an atom now has needs its row.
  std::map<std::pair<int, int>, int> wave_row;
  for (int r = 1; r <= page.Waves_Atom.Last() && r <= page.Waves.Rows; ++r)
    wave_row[{page.Waves_Atom[r], page.Waves_Wave[r]}] = r;
  for (int i = 1; i <= atoms.Last(); ++i) {
    PCR_Atom_Type& a = atoms[i];
    for (int k = 1; k <= a.Nki; ++k) {
      const auto found = wave_row.find({i, k});
      bool ok = found != wave_row.end();
      const int r = ok ? found->second : 0;
      for (int j = 0; j < 7 && ok; ++j) ok = Read_Code_Slot(page.Waves, 2 * j + 1, r, a, 18 + 7 * (k - 1) + 1 + j);
      ok =
          ok && Cell_Integer(page.Waves.At(15, r).Text, a.Dep[k]) && Cell_Integer(page.Waves.At(16, r).Text, a.Dvek[k]);
      if (!ok) {
        message = Undefined;
        return false;
      }
    }
  }
  return Replace_Phase_Atoms(phase, atoms, message);
}

}  // namespace tarnvale::editor

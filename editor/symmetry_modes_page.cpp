/*
 * Carries a phase's polarisation vectors and symmetry-mode amplitudes from the model to a page of
 * text cells and back. The fill function builds the page, the change functions resize or recode
 * its grids, and the read function stores it. Vectors live in the shared Mode_Tables, indexed by
 * row and phase, while amplitudes sit in the phase's own PAR slots just above
 * Default_PAR_Last_Used. Storing parses the vectors and amplitudes into local buffers, then hands
 * over the atoms, and only then writes the rest.
 */
#include "symmetry_modes_page.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "atoms_page.h"
#include "dialog_fields.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "system/format_engine.h"
#include "model_slots.h"

namespace tarnvale::editor {

namespace {

// The model value goes in with the text, and when the parsed result equals it the model's own
// float is returned. On unreadable text value is left untouched. Callers pass the same variable as
// model and value, which works because model is a copy.
bool Real_Of(const std::string& text, float model, float& value) {
  double v = model;
  if (!Field_Real_Value(text, model, Modes_Format, v)) return false;
  value = v == static_cast<double>(model) ? model : static_cast<float>(v);
  return true;
}

void Label(Code_Grid& g, const char* word) {
  for (int r = 1; r <= g.Rows; ++r) g.Row_Labels[r] = word + quellix::system::Write_Format("(i3)", r);
}

// Amplitude r occupies PAR slot Default_PAR_Last_Used + r, so the slots left above that base limit
// how many a phase can have.
constexpr int Max_Amplitudes = PCR_Max_Profile_Parameters - Default_PAR_Last_Used;

}  // namespace

Symmetry_Modes_Page Fill_Symmetry_Modes_Page(int phase) {
  Symmetry_Modes_Page page;
  const PCR_Phase_Type& f = Phase(phase);
  page.Atoms = Fill_Atoms_Page(phase);
  page.Atoms.Title = "Atoms Information (Symmetry Modes): Phase " + quellix::system::Write_Format("(i2)", phase) + "  ";
  // A phase without atoms keeps both counts at 0 and both grids without rows.
  if (f.Nat <= 0) return page;
  page.Vector_Count = std::clamp(f.N_vector_modes, 0, Mode_Tables.Vector_Modes.Last1());
  page.Vectors.Resize(1065, 7, page.Vector_Count);
  Label(page.Vectors, "Vector #");
  // A phase beyond the table's second dimension has no block yet; its rows then stay blank.
  for (int r = 1; r <= page.Vector_Count && phase <= Mode_Tables.Vector_Modes.Last2(); ++r) {
    const Vector_Mode_Type& m = Mode_Tables.Vector_Modes(r, phase);
    page.Vectors.At(1, r).Text = std::to_string(m.Nm);
    page.Vectors.At(2, r).Text = m.Atm;
    page.Vectors.At(3, r).Text = m.Irrep;
    const float v[] = {m.Vx, m.Vy, m.Vz, m.Coeff};
    for (int c = 0; c < 4; ++c) page.Vectors.At(4 + c, r).Text = Field_Real_Text(v[c], Modes_Format);
  }
  page.Amplitude_Count = std::clamp(f.N_Amplitudes, 0, Max_Amplitudes);
  page.Amplitudes.Resize(1066, 4, page.Amplitude_Count);
  Label(page.Amplitudes, "Mode #");
  const Shared_Code_Counts counts = Count_Model_Codes();
  for (int r = 1; r <= page.Amplitude_Count; ++r) {
    page.Amplitudes.At(1, r).Text = f.Furth_Name[r];
    Put_Code_Cell(page.Amplitudes, 2, r, f.PAR(Default_PAR_Last_Used + r, 1),
                  Get_Code_State(f.PAR_Code(Default_PAR_Last_Used + r, 1), counts), Modes_Format);
    // Amp_State ends at Max_Amplitude_Switches, so later rows show "0"; the reader skips the same
    // rows when storing.
    page.Amplitudes.At(4, r).Text = r <= Max_Amplitude_Switches ? std::to_string(f.Amp_State[r]) : "0";
  }
  return page;
}

void Symmetry_Modes_Count_Changed(Symmetry_Modes_Page& page, int phase, int count) {
  Atoms_Count_Changed(page.Atoms, phase, count);
  page.Vectors_Enabled = false;
}

void Symmetry_Modes_Vectors_Changed(Symmetry_Modes_Page& page, int count) {
  // Only negative counts are cut here, because the vector table grows on storing. Amplitudes are
  // clamped at both ends, as their PAR slots are limited.
  page.Vector_Count = std::max(count, 0);
  page.Vectors.Resize(1065, 7, page.Vector_Count);
  Label(page.Vectors, "Vector #");
}

void Symmetry_Modes_Amplitudes_Changed(Symmetry_Modes_Page& page, int count) {
  page.Amplitude_Count = std::clamp(count, 0, Max_Amplitudes);
  page.Amplitudes.Resize(1066, 4, page.Amplitude_Count);
  Label(page.Amplitudes, "Mode #");
}

void Symmetry_Modes_Amplitude_Button(Symmetry_Modes_Page& page, int button) {
  if (button != 1060 && button != 1063) return;
  Set_All_Code_Cells(page.Amplitudes, 3, button == 1060 ? "refin" : "fixed", Modes_Format);
}

bool Read_Ref_Atoms_Symmetry_Modes(int phase, int atoms_before, const Symmetry_Modes_Page& page, std::string& message) {
  message.clear();
  PCR_Phase_Type& f = Phase(phase);
  // Vectors and amplitudes are read before anything is stored.
  const int nv = page.Vector_Count;
  quellix::Slot_Vector<Vector_Mode_Type> vectors(nv);
  if (nv > 0 && page.Vectors.Rows < nv) {
    message = "Some cells are undefined (III)";
    return false;
  }
  for (int r = 1; r <= nv; ++r) {
    Vector_Mode_Type& m = vectors[r];
    // Starting from the stored entry gives Real_Of the current numbers to compare with. Rows new
    // to the table start from a default entry.
    if (r <= Mode_Tables.Vector_Modes.Last1() && phase <= Mode_Tables.Vector_Modes.Last2())
      m = Mode_Tables.Vector_Modes(r, phase);
    // Longer names are cut without a message, here to 6 characters and below to 12.
    m.Atm = Trimmed_Cell(page.Vectors.At(2, r).Text).substr(0, 6);
    m.Irrep = Trimmed_Cell(page.Vectors.At(3, r).Text).substr(0, 12);
    if (!Cell_Integer(page.Vectors.At(1, r).Text, m.Nm) || !Real_Of(page.Vectors.At(4, r).Text, m.Vx, m.Vx) ||
        !Real_Of(page.Vectors.At(5, r).Text, m.Vy, m.Vy) || !Real_Of(page.Vectors.At(6, r).Text, m.Vz, m.Vz) ||
        !Real_Of(page.Vectors.At(7, r).Text, m.Coeff, m.Coeff)) {
      message = "Some cells are undefined (III)";
      return false;
    }
  }
  const int na = page.Amplitude_Count;
  if (na > 0 && page.Amplitudes.Rows < na) {
    message = "Some cells are undefined (IV)";
    return false;
  }
  quellix::Slot_Vector<float> values(na), codes(na);
  quellix::Slot_Vector<int> orx(na);
  for (int r = 1; r <= na; ++r) {
    codes[r] = f.PAR_Code(Default_PAR_Last_Used + r, 1);
    orx[r] = r <= Max_Amplitude_Switches ? f.Amp_State[r] : 0;
    // The switch cell has to hold an integer even in rows past Max_Amplitude_Switches, where the
    // value is later dropped.
    if (!Get_Cell_Value(page.Amplitudes, 2, r, f.PAR(Default_PAR_Last_Used + r, 1), Modes_Format, values[r]) ||
        !Cell_Integer(page.Amplitudes.At(4, r).Text, orx[r])) {
      message = "Some cells are undefined (IV)";
      return false;
    }
    Get_Cell_Refine_Multiplier(page.Amplitudes, 3, r, codes[r]);
  }
  // Last step that can fail: the vector and amplitude writes below it run only once the atoms are
  // accepted.
  if (!Read_Ref_Atoms(phase, atoms_before, page.Atoms, message)) return false;
  // The phase's own block of the vector table: the table grows for it, keeping every phase's rows.
  if (nv > Mode_Tables.Vector_Modes.Last1() || phase > Mode_Tables.Vector_Modes.Last2()) {
    // Both dimensions take the larger of old and needed, so the table never shrinks. The + 1
    // leaves room for the unused index 0: 12 vectors in a table ending at row 10 ask for 13 rows.
    quellix::Table2<Vector_Mode_Type, 0, 0> grown(std::max(nv, Mode_Tables.Vector_Modes.Last1()) + 1,
                                                  std::max(PCR_Max_Phases, Mode_Tables.Vector_Modes.Last2()) + 1);
    for (int p = 1; p <= Mode_Tables.Vector_Modes.Last2(); ++p)
      for (int r = 1; r <= Mode_Tables.Vector_Modes.Last1(); ++r) grown(r, p) = Mode_Tables.Vector_Modes(r, p);
    Mode_Tables.Vector_Modes = std::move(grown);
  }
  for (int r = 1; r <= nv; ++r) Mode_Tables.Vector_Modes(r, phase) = vectors[r];
  // Rows left from a longer earlier list stay in the table; this count is what ends the list.
  f.N_vector_modes = nv;
  f.N_Amplitudes = na;
  f.Furth = na;
  // The used range has to end at the last amplitude: with 3 of them it is Default_PAR_Last_Used +
  // 3.
  f.PAR_Last_Used = Default_PAR_Last_Used + f.Furth;
  for (int r = 1; r <= na; ++r) {
    f.Furth_Name[r] = Trimmed_Cell(page.Amplitudes.At(1, r).Text).substr(0, 14);
    f.PAR(Default_PAR_Last_Used + r, 1) = values[r];
    f.PAR_Code(Default_PAR_Last_Used + r, 1) = codes[r];
    if (r <= Max_Amplitude_Switches) f.Amp_State[r] = orx[r];
  }
  return true;
}

}  // namespace tarnvale::editor

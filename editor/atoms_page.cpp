/*
 * Moves the atoms of one phase between the global model and the text grids of an editor page.
 * Fill_Atoms_Page builds the page from the model; the count, grid and button handlers then adjust
 * the page; Read_Ref_Atoms checks its cells into copies and stores them through
 * Replace_Phase_Atoms. All phases share the array PCR_Atoms, where a phase's atoms are the run
 * after Atom_Offset(phase), so a changed count shifts the later phases. Rows, options and atoms
 * count from 1. In the atoms grid, parameter k has its value in column 2k + 1 and its refinement
 * code in column 2k + 2.
 */
#include "atoms_page.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "dialog_fields.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "strings/trimming.h"
#include "system/format_engine.h"
#include "model_slots.h"

namespace tarnvale::editor {

namespace {

constexpr const char* Undefined_Atoms = "Some cells are undefined (II)";
constexpr const char* Undefined_Sash = "Some cells are undefined (III)";
constexpr const char* Misplaced_Atoms = " => The atoms of this phase do not follow those of the phases before it";
// The checks compare with PCR_Max_Atoms, while the number in this text is written out, so the two
// have to be changed together.
constexpr const char* Too_Many_Atoms = " => The atoms of all phases would exceed the 830 the model holds";

// The whole trimmed text must be a number: "12" gives 12, while "12a" stops at the "a" and is
// refused. On failure value is left as it was.
bool Integer_Of(const std::string& text, int& value) {
  const std::string t(quellix::strings::Trim_Blanks(text));
  if (t.empty()) return false;
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it, so a value left by an earlier call would
  // look like an overflow.
  errno = 0;
  const long v = std::strtol(t.c_str(), &end, 10);
  // Where long is wider than int, 3000000000 converts without ERANGE and is caught by the INT_MAX
  // comparison.
  if (*end != '\0' || errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
  value = static_cast<int>(v);
  return true;
}

// A real typed as text: the model's value while the text is the one shown for it.
bool Text_Value(const std::string& text, float model, const char* format, float& value) {
  double v = model;
  if (!Field_Real_Value(text, model, format, v)) return false;
  value = v == static_cast<double>(model) ? model : static_cast<float>(v);
  return true;
}

std::string Atom_Label(int i) { return "Atom #" + quellix::system::Write_Format("(i3)", i); }

// The model's atom shown in row i: the phase's own atom, or a blank one for a row added.
PCR_Atom_Type Model_Atom(int phase, int i) {
  if (i >= 1 && i <= Phase(phase).Nat) {
    // With an offset of 10, row 3 is PCR_Atoms[13]. The second range test guards the array when
    // the counts of the model add up to more than it holds.
    const int g = Atom_Offset(phase) + i;
    if (g >= 1 && g <= PCR_Max_Atoms) return PCR_Atoms[g];
  }
  return PCR_Atom_Type{};
}

// An option is the place of the kind in Thermal_Kinds counted from 1, and 0 means a kind the list
// does not show. The order of that table matters: the page code pairs option 2 with N_t 2
// (anisotropic) and option 3 with N_t 4 (special form factor). Read_Ref_Atoms turns the option
// back into the kind.
int Option_Of(int n_t) {
  for (std::size_t k = 0; k < Thermal_Kinds.size(); ++k)
    if (Thermal_Kinds[k] == n_t) return static_cast<int>(k) + 1;
  return 0;
}

// This is a test of the beginning only and is case-sensitive: "SASH1" passes, "sash" does not.
bool Is_Sash(const std::string& type) { return std::string(quellix::strings::Trim_Blanks(type)).rfind("SASH", 0) == 0; }

// Cells, options and species are indexed by the same row number, so they are resized together.
void Set_Rows(Atoms_Page& page, int rows) {
  page.Atoms.Resize(Atoms_Grid_Id, 14, rows);
  page.Option.Resize_Keeping(rows, 1);
  page.Species.Resize_Keeping(rows, 0);
  for (int r = 1; r <= rows; ++r) page.Atoms.Row_Labels[r] = Atom_Label(r);
}

// Grid 1354 laid out for the options of rows 1..Count and filled from the model.
void Layout_Terms(Atoms_Page& page, int phase) {
  int aniso = 0, form = 0;
  for (int r = 1; r <= page.Count; ++r) {
    aniso += page.Option[r] == 2;
    form += page.Option[r] == 3;
  }
  const int rows = aniso + form;
  page.Terms_Enabled = rows > 0;
  // Going through zero rows drops the old cells, so no text stays behind in a row that now belongs
  // to another atom. The 28 columns hold 14 pairs of value and code for form factors; without such
  // atoms 14 columns are enough for the betas.
  page.Terms.Resize(Atoms_Terms_Grid_Id, form == 0 ? 14 : 28, 0);
  page.Terms.Resize(Atoms_Terms_Grid_Id, form == 0 ? 14 : 28, rows);
  page.Terms_Atom.Resize(rows, 0);
  static constexpr std::array<const char*, 6> betas{"B11", "B22", "B33", "B12", "B13", "B23"};
  // One column can serve both kinds of atom, so its label depends on the mix: for k = 2 it is "F
  // 2" with form factors only, "B22" with anisotropic atoms only, and "B22/F2" with both.
  for (int k = 1; k <= 14; ++k) {
    std::string& label = page.Terms_Labels[k - 1];
    const std::string f = "F" + quellix::system::Write_Format("(i2)", k);
    if (aniso == 0) label = f;
    else if (form == 0) label = k <= 6 ? betas[k - 1] : " ";
    else label = k <= 6 ? std::string(betas[k - 1]) + "/F" + std::to_string(k) : f;
  }
  const Shared_Code_Counts counts = Count_Model_Codes();
  int row = 0;
  for (int i = 1; i <= page.Count; ++i) {
    const int option = page.Option[i];
    if (option != 2 && option != 3) continue;
    ++row;
    // Only atoms with option 2 or 3 get a row, so row and atom numbers differ: with options 1, 2,
    // 3 the rows 1 and 2 belong to atoms 2 and 3. Read_Ref_Atoms inverts this table to find an
    // atom's row.
    page.Terms_Atom[row] = i;
    page.Terms.Row_Labels[row] = Atom_Label(i);
    const PCR_Atom_Type a = Model_Atom(phase, i);
    const int first = option == 2 ? apar::bet11 : apar::FF1, n = option == 2 ? apar::Beta_Count : 14;
    for (int j = 0; j < n; ++j) {
      const std::size_t s = first + j;
      Put_Code_Cell(page.Terms, 2 * j + 1, row, a.Atom_Par[s], Get_Code_State(a.Atom_Codes[s], counts), Atoms_Format);
    }
  }
  page.Last_Terms = rows;
}

// Counts from the options and type texts now on the page, not from the model, so that
// Atoms_Grid_Changed notices an edit not yet stored.
int Sash_Count(const Atoms_Page& page) {
  int n = 0;
  for (int r = 1; r <= page.Count; ++r) n += page.Option[r] == 3 && Is_Sash(page.Atoms.At(2, r).Text);
  return n;
}

// The atoms grid of the page's count of rows, the grid of the anisotropic and special-form-factor
// terms and the blocks of the "SASH" atoms, from the model of the phase.
void Fill_Atom_Grids(Atoms_Page& page, int phase) {
  const int count = page.Count;
  Set_Rows(page, count);
  const Shared_Code_Counts counts = Count_Model_Codes();
  for (int i = 1; i <= count; ++i) {
    const PCR_Atom_Type a = Model_Atom(phase, i);
    page.Atoms.At(1, i).Text = a.Atom;
    page.Atoms.At(2, i).Text = a.Typ;
    for (int k = apar::X; k <= apar::Occ; ++k)
      Put_Code_Cell(page.Atoms, 2 * k + 1, i, a.Atom_Par[k], Get_Code_State(a.Atom_Codes[k], counts), Atoms_Format);
    const int option = Option_Of(a.N_t);
    page.Option[i] = option;
    // An anisotropic atom shows a Biso of 0 that is not refined, whatever the model holds.
    // Read_Ref_Atoms skips these two cells, so the display does not overwrite the stored value.
    if (option == 2) {
      page.Atoms.At(9, i).Text = Field_Real_Text(0.0, Atoms_Format);
      page.Atoms.At(10, i).Checked = false;
    }
    page.Species[i] = a.Spc;
    if (a.N_t == 4 && Is_Sash(a.Typ)) {
      Sash_Block b;
      b.Atom = i;
      b.Record = a.Spc;
      // For such an atom Spc is the number of its form-factor record. A number outside the records
      // in use still gives a block, but one with its default contents.
      if (b.Record >= 1 && b.Record <= std::min(Form_Factor_Records.N_SASH, Max_Form_Factor_Records)) {
        const SASH_Record& rec = Form_Factor_Records.SASH_Records[b.Record];
        b.Kind = rec.SASH_Type == "ylmp" ? 1 : quellix::strings::Trim_Blanks(rec.SASH_Type) == "klj" ? 2 : 0;
        for (int r = 0; r < 3; ++r)
          for (int c = 0; c < 3; ++c) b.Matrix[r][c] = Field_Real_Text(rec.Rotation[r][c], Atoms_Matrix_Format);
        b.Terms = std::to_string(rec.N_Terms);
        // The count is clamped to the size of the index table, so a larger N_Terms in the model
        // cannot read past it. Terms count from 1 in the record and from 0 in the block; type
        // "klj" has two indices a term.
        for (int t = 1; t <= std::clamp(rec.N_Terms, 0, Max_SASH_Terms); ++t)
          for (int r = 0; r < (b.Kind == 2 ? 2 : 3); ++r) b.Indices[r][t - 1] = std::to_string(rec.Indices[t][r]);
      }
      page.Sash.push_back(b);
    }
  }
  Layout_Terms(page, phase);
  page.Last_Sash = static_cast<int>(page.Sash.size());
  page.Sash_Enabled = page.Last_Sash > 0;
}

}  // namespace

bool Atoms_Biso_Read_Only(const Atoms_Page& page, int row) {
  return row >= 1 && row <= page.Option.Last() && page.Option[row] == 2;
}

Atoms_Page Fill_Atoms_Page(int phase) {
  Atoms_Page page;
  const PCR_Phase_Type& f = Phase(phase);
  page.Title = "Atoms Information: Phase " + quellix::system::Write_Format("(i2)", phase) + "  ";
  page.Species_Editable = (f.Jdi == 3 || f.Jdi == 4) && f.BV_Calc == "BVS";
  // The offset is kept with the page because rows map to atoms only while it holds; Read_Ref_Atoms
  // refuses an offset that no longer matches the model.
  page.Atoms_Before = Atom_Offset(phase);
  const int count = std::clamp(f.Nat, 0, PCR_Max_Atoms);
  page.Count = count;
  page.Atoms_Enabled = count > 0;
  Fill_Atom_Grids(page, phase);
  return page;
}

void Atoms_Count_Changed(Atoms_Page& page, int phase, int count) {
  if (count <= 0) {
    page.Atoms_Enabled = page.Terms_Enabled = page.Sash_Enabled = false;
    return;
  }
  count = std::min(count, Max_Page_Atoms);
  // Set_Rows changes Atoms.Rows, so the old number is taken first. Growing from 3 to 5 rows then
  // gives rows 4 and 5 option 1 and species 0; when the grid shrinks the loop does not run.
  const int before = page.Atoms.Rows;
  Set_Rows(page, count);
  for (int r = before + 1; r <= count; ++r) {
    page.Option[r] = 1;
    page.Species[r] = 0;
  }
  // The count has to be set before Atoms_Grid_Changed, which loops over page.Count.
  page.Count = count;
  page.Atoms_Enabled = true;
  if (page.Last_Terms != 0 || count != before) Atoms_Grid_Changed(page, phase);
}

void Atoms_Grid_Changed(Atoms_Page& page, int phase) {
  int terms = 0;
  for (int r = 1; r <= page.Count; ++r) {
    const int option = page.Option[r];
    if (option == 2) {
      page.Atoms.At(9, r).Text = Field_Real_Text(0.0, Atoms_Format);
      page.Atoms.At(10, r).Checked = false;
    }
    terms += option == 2 || option == 3;
  }
  if (terms != page.Last_Terms) Layout_Terms(page, phase);
  const int sash = Sash_Count(page);
  if (sash != page.Last_Sash) {
    // The blocks follow the "SASH" atoms now shown; a block keeps what it held for its atom.
    std::vector<Sash_Block> blocks;
    for (int r = 1; r <= page.Count; ++r) {
      if (page.Option[r] != 3 || !Is_Sash(page.Atoms.At(2, r).Text)) continue;
      Sash_Block b;
      // Old blocks are matched by atom row, so entries typed for an atom survive when another
      // "SASH" atom appears or goes.
      for (const Sash_Block& old : page.Sash)
        if (old.Atom == r) b = old;
      b.Atom = r;
      // A block without a record number takes the one the model has for the atom in this row.
      if (b.Record == 0) b.Record = Model_Atom(phase, r).Spc;
      blocks.push_back(b);
    }
    page.Sash = std::move(blocks);
    page.Last_Sash = sash;
  }
  page.Sash_Enabled = page.Last_Sash > 0;
}

void Atoms_Button(Atoms_Page& page, int button) {
  // Put_Code_Cell writes the text anew from the number, so the typed text is saved and put back: a
  // button changes the state of a cell and not its digits. Cells that are absent or do not read as
  // a number are passed over.
  auto paint = [](Code_Grid& g, int column, int row, const char* state) {
    double value = 0;
    if (!g.Has(column, row) || !Field_Real_Value(g.At(column, row).Text, 0.0, Atoms_Format, value)) return;
    const std::string text = g.At(column, row).Text;
    Put_Code_Cell(g, column, row, value, state, Atoms_Format);
    g.At(column, row).Text = text;
  };
  const int rows = std::min(page.Count, page.Atoms.Rows);
  switch (button) {
    case 1269:
      // Columns 3, 5 and 7 are the values of the three coordinates.
      for (int r = 1; r <= rows; ++r)
        for (int c : {3, 5, 7}) paint(page.Atoms, c, r, "refin");
      break;
    case 1509:
      for (int r = 1; r <= rows; ++r) {
        const int option = page.Option[r];
        // Biso is set to refine only for options 1 and 4; the anisotropic and special-form-factor
        // atoms are left to the button for their terms.
        if (option == 1 || option == 4) paint(page.Atoms, 9, r, "refin");
      }
      break;
    case 1510:
      if (page.Terms_Enabled) Set_All_Code_Cells(page.Terms, 2, "refin", Atoms_Format);
      break;
    case 1343:
      // Fixing covers the coordinates, Biso and occupancy of every row whatever its option, and
      // the terms grid as well when it is in use.
      for (int r = 1; r <= rows; ++r)
        for (int c : {3, 5, 7, 9, 11}) paint(page.Atoms, c, r, "fixed");
      if (page.Terms_Enabled) Set_All_Code_Cells(page.Terms, 2, "fixed", Atoms_Format);
      break;
    default: break;
  }
}

namespace {

// The form-factor records of the page's "SASH" blocks, each with the number of the record it
// replaces; false (and the message) when a block cannot be read.
bool Read_Sash_Records(const Atoms_Page& page, int count, const quellix::Slot_Vector<PCR_Atom_Type>& atoms,
                       std::vector<std::pair<int, SASH_Record>>& records, std::string& message) {
  for (const Sash_Block& b : page.Sash) {
    // A block whose atom was removed, or is no longer a "SASH" atom with a valid record, is
    // skipped and not treated as an error. The test uses the atoms just read from the page, so
    // they must be filled before this call.
    if (b.Atom < 1 || b.Atom > count) continue;
    const PCR_Atom_Type& a = atoms[b.Atom];
    if (a.N_t != 4 || !Is_Sash(a.Typ) || b.Record < 1 ||
        b.Record > std::min(Form_Factor_Records.N_SASH, Max_Form_Factor_Records))
      continue;
    // Work starts from a copy of the stored record, so fields the page does not show keep their
    // values, and a Kind of 0 leaves the type alone.
    SASH_Record rec = Form_Factor_Records.SASH_Records[b.Record];
    if (b.Kind == 1) rec.SASH_Type = "ylmp";
    if (b.Kind == 2) rec.SASH_Type = "klj";
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) {
        float& m = rec.Rotation[r][c];
        if (!Text_Value(b.Matrix[r][c], m, Atoms_Matrix_Format, m)) {
          message = Undefined_Sash;
          return false;
        }
      }
    int terms = 0;
    if (!Integer_Of(b.Terms, terms) || terms < 0) {
      message = Undefined_Sash;
      return false;
    }
    // The limit is tested before the indices are read, since the loops below index the block's
    // table by the term number.
    if (terms > Max_SASH_Terms) {
      message = " => A special form factor holds at most 12 coefficients";
      return false;
    }
    rec.N_Terms = terms;
    const int index_rows = rec.SASH_Type == "ylmp" ? 3 : 2;
    for (int t = 1; t <= terms; ++t)
      for (int r = 0; r < index_rows; ++r)
        if (!Integer_Of(b.Indices[r][t - 1], rec.Indices[t][r])) {
          message = Undefined_Sash;
          return false;
        }
    // The record is only queued here. If two atoms name the same record, both entries are stored
    // in turn and the later block wins.
    records.emplace_back(b.Record, rec);
  }
  return true;
}

}  // namespace

bool Read_Ref_Atoms(int phase, int atoms_before, const Atoms_Page& page, std::string& message) {
  message.clear();
  PCR_Phase_Type& f = Phase(phase);
  // The page's rows are the phase's atoms only where the phases before it end.
  if (atoms_before != Atom_Offset(phase)) {
    message = Misplaced_Atoms;
    return false;
  }
  const int count = std::max(page.Count, 0);
  const int old_count = std::clamp(f.Nat, 0, PCR_Max_Atoms);
  if (count > Max_Page_Atoms || (count > 0 && page.Atoms.Rows < count)) {
    message = Undefined_Atoms;
    return false;
  }
  int total = 0;
  for (int p = 1; p <= std::clamp(PCR.Nph, 0, PCR_Max_Phases); ++p) total += std::max(PCR_Phases[p].Nat, 0);
  // The phase's old atoms are taken out before the new ones are added: with 825 in all, 10 of them
  // old and 16 new, the sum is 831 and exceeds the 830 of the message.
  if (total - old_count + count > PCR_Max_Atoms) {
    message = Too_Many_Atoms;
    return false;
  }
  // Every cell is read into copies first: a refused OK stores nothing.
  quellix::Slot_Vector<PCR_Atom_Type> atoms(count);
  // Maps an atom to its row in the terms grid, with 0 for none.
  quellix::Slot_Vector<int> term_row(count, 0);
  for (int r = 1; r <= page.Terms_Atom.Last(); ++r) {
    const int i = page.Terms_Atom[r];
    if (i >= 1 && i <= count) term_row[i] = r;
  }
  for (int i = 1; i <= count; ++i) {
    PCR_Atom_Type& a = atoms[i];
    // Starting from the model's atom keeps the fields the page does not show; a row added on the
    // page starts from a blank atom.
    a = Model_Atom(phase, i);
    // N_t is overwritten further down, and the old kind is needed there to tell an atom that has
    // just become anisotropic from one that already was.
    const int model_kind = a.N_t;
    a.Atom = std::string(quellix::strings::Trim_Blanks(page.Atoms.At(1, i).Text)).substr(0, 6);
    a.Typ = std::string(quellix::strings::Trim_Blanks(page.Atoms.At(2, i).Text)).substr(0, 4);
    const int option = page.Option[i];
    for (int k = 1; k <= 5; ++k) {
      const std::size_t s = k;
      if (k == 4 && option == 2) continue;  // Biso of an anisotropic atom: below
      // The stored parameter is passed both as the model value and as the target, so the cell is
      // read against what the model holds for it.
      if (!Get_Cell_Value(page.Atoms, 2 * k + 1, i, a.Atom_Par[s], Atoms_Format, a.Atom_Par[s])) {
        message = Undefined_Atoms;
        return false;
      }
      Get_Cell_Refine_Multiplier(page.Atoms, 2 * k + 2, i, a.Atom_Codes[s]);
    }
    if (page.Species_Editable) a.Spc = page.Species[i];
    // An option the list does not show keeps the atom's kind.
    if (option >= 1 && option <= 4) a.N_t = Thermal_Kinds[option - 1];
    if (option == 2 && model_kind != 2) {
      // An atom turned anisotropic: its Biso is 0 and fixed.
      a.Atom_Par[apar::Biso] = 0.0f;
      a.Atom_Codes[apar::Biso] = 0.0f;
    }
    if (option == 2 || option == 3) {
      const int row = term_row[i];
      const int first = option == 2 ? apar::bet11 : apar::FF1, n = option == 2 ? apar::Beta_Count : 14;
      for (int j = 0; j < n; ++j) {
        const std::size_t s = first + j;
        // The row is tested first, so an atom without a row in the terms grid is refused before
        // any cell of row 0 is read.
        if (row == 0 || !Get_Cell_Value(page.Terms, 2 * j + 1, row, a.Atom_Par[s], Atoms_Format, a.Atom_Par[s])) {
          message = Undefined_Atoms;
          return false;
        }
        Get_Cell_Refine_Multiplier(page.Terms, 2 * j + 2, row, a.Atom_Codes[s]);
      }
    }
  }
  // The form-factor records of the "SASH" atoms: the record the reader gave the atom.
  std::vector<std::pair<int, SASH_Record>> records;
  if (!Read_Sash_Records(page, count, atoms, records, message)) return false;
  // Both steps that can fail come before the records are stored, so a refusal leaves atoms and
  // form-factor records alike unchanged.
  if (!Replace_Phase_Atoms(phase, atoms, message)) return false;
  for (const auto& [k, rec] : records) Form_Factor_Records.SASH_Records[k] = rec;
  return true;
}

bool Replace_Phase_Atoms(int phase, const quellix::Slot_Vector<PCR_Atom_Type>& atoms, std::string& message) {
  PCR_Phase_Type& f = Phase(phase);
  const int count = std::max(atoms.Last(), 0);
  const int old_count = std::clamp(f.Nat, 0, PCR_Max_Atoms);
  int total = 0;
  for (int p = 1; p <= std::clamp(PCR.Nph, 0, PCR_Max_Phases); ++p) total += std::max(PCR_Phases[p].Nat, 0);
  if (total - old_count + count > PCR_Max_Atoms) {
    message = Too_Many_Atoms;
    return false;
  }
  // A changed count moves the atoms of the later phases so that each phase keeps its own.
  const int offset = Atom_Offset(phase);
  // The number of atoms in later phases. With offset 5, 3 old atoms and 12 in all, it is 12 - 5 -
  // 3 = 4.
  const int after = std::max(total - offset - old_count, 0);
  if (count != old_count && after > 0) {
    const int from = offset + old_count + 1, to = offset + count + 1;
    // Source and target can overlap, hence the copy. In the same example, growing to 5 atoms moves
    // slots 9 to 12 to 11 to 14, and a direct forward copy would overwrite slots 11 and 12 before
    // reading them.
    std::vector<PCR_Atom_Type> later(PCR_Atoms.begin() + from, PCR_Atoms.begin() + from + after);
    for (int k = 0; k < after; ++k) PCR_Atoms[to + k] = later[k];
  }
  // Blanks the slots freed at the end when the phase shrinks: going from 3 atoms to 1 in that
  // example clears slots 11 and 12. When it grows the loop is empty.
  for (int g = offset + count + after + 1; g <= std::min(total, PCR_Max_Atoms); ++g) PCR_Atoms[g] = PCR_Atom_Type{};
  // The new atoms go in after the move, since a longer list would otherwise overwrite the first
  // atoms of the next phase.
  for (int i = 1; i <= count; ++i) PCR_Atoms[offset + i] = atoms[i];
  f.Nat = count;
  return true;
}

// These three give code outside this file access to helpers that the unnamed namespace keeps
// local.
PCR_Atom_Type Phase_Model_Atom(int phase, int i) { return Model_Atom(phase, i); }
std::string Trimmed_Cell(const std::string& text) { return std::string(quellix::strings::Trim_Blanks(text)); }
bool Cell_Integer(const std::string& text, int& value) { return Integer_Of(text, value); }

}  // namespace tarnvale::editor

// Load, remove and key look-ups of the bond-valence module's built-in tables.
#include "bondvalence/bv_tables.h"

#include "bondvalence/bv_table_rows.h"
#include "strings/fixed_text.h"

namespace quellix::bondvalence {

namespace {

// First row whose key equals `key`, trailing blanks ignored on both sides, -1 if none.
template <typename Rows>
int Find_Key(const Rows& rows, std::string_view key) {
  // The scan runs from the front, so the first of several equal keys wins. A table that is not
  // loaded is empty and gives -1, the same answer as an unknown key.
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (strings::Equal_Trimmed(rows[i].Key, key)) return static_cast<int>(i);
  return -1;
}

}  // namespace

// The result indexes the per-anion arrays of the table entries, such as D0, B and Ref; -1 must be
// tested before it is used so.
int BV_Anion_Column(std::string_view key) {
  for (int k = 0; k < BV_Anion_Count; ++k)
    if (strings::Equal_Trimmed(BV_Anion_Keys[k], key)) return k;
  return -1;
}

void Load_BV_Table() {
  // The vector is sized only when empty. A repeated load overwrites the rows in place, which
  // restores the built-in values.
  if (BV_Table.empty()) BV_Table.resize(BV_Table_Count);
  for (int i = 0; i < BV_Table_Count; ++i) {
    const BV_Entry_Row& row = BV_Table_Rows[i];
    BV_Entry& entry = BV_Table[i];
    // Keys are fitted to four characters here; the oxide table uses five.
    entry.Key = strings::Fit_Text(row.key, 4);
    entry.D0 = row.d0;
    entry.B = row.b;
    entry.Ref = row.ref;
  }
}

// Swapping with an empty temporary gives the memory back, which clear() need not do. Look-ups then
// return -1 until the table is loaded again.
void Remove_BV_Table() { std::vector<BV_Entry>().swap(BV_Table); }

int Find_BV_Table_Row(std::string_view key) { return Find_Key(BV_Table, key); }

void Load_Ionic_Species_Table() {
  if (Ionic_Species_Table.empty()) Ionic_Species_Table.resize(Ionic_Species_Count);
  for (int i = 0; i < Ionic_Species_Count; ++i) {
    const Ionic_Species_Row& row = Ionic_Species_Rows[i];
    Ionic_Species_Entry& entry = Ionic_Species_Table[i];
    entry.Z = row.z;
    entry.Key = strings::Fit_Text(row.key, 4);
    entry.Ox_State = row.ox_state;
    entry.Elem_Valence = row.elem_valence;
    entry.Mass = row.mass;
    entry.N_Quantum = row.n_quantum;
    entry.Group = row.group;
    entry.Block = row.block;
    entry.Ion_Radius = row.ion_radius;
    entry.Softness = row.softness;
  }
}

void Remove_Ionic_Species_Table() { std::vector<Ionic_Species_Entry>().swap(Ionic_Species_Table); }

int Find_Ionic_Species_Row(std::string_view key) { return Find_Key(Ionic_Species_Table, key); }

// The result is never below 0.01: an unknown key, a table not loaded and a stored radius under
// 0.01 all give 1.0, so a caller cannot tell this default from a real radius of 1.0.
void Get_Species_Table_Radius(std::string_view key, float& radius) {
  radius = 0.0f;
  const int row = Find_Ionic_Species_Row(key);
  if (row >= 0) radius = Ionic_Species_Table[row].Ion_Radius;
  if (radius < 0.01f) radius = 1.0f;
}

void Load_Usual_Oxidation_States() {
  // assign replaces the whole content, so this loader can be repeated without an emptiness test.
  Usual_Oxidation_States.assign(Usual_Oxidation_Rows.begin(), Usual_Oxidation_Rows.end());
}

void Load_Reported_Oxidation_States() {
  Reported_Oxidation_States.assign(Reported_Oxidation_Rows.begin(), Reported_Oxidation_Rows.end());
}

void Load_Electronegativity_Table() {
  Electronegativity_Table.assign(Electronegativity_Rows.begin(), Electronegativity_Rows.end());
}

void Load_BVEL_Oxide_Table() {
  if (BVEL_Oxide_Table.empty()) BVEL_Oxide_Table.resize(BVEL_Oxide_Count);
  for (int i = 0; i < BVEL_Oxide_Count; ++i) {
    const BVEL_Oxide_Row& row = BVEL_Oxide_Rows[i];
    BVEL_Oxide_Entry& entry = BVEL_Oxide_Table[i];
    // Five characters are kept, one more than in the other tables, so longer keys stay distinct.
    entry.Key = strings::Fit_Text(row.key, 5);
    entry.Coord = row.coord;
    entry.R0 = row.r0;
    entry.Rcutoff = row.rcutoff;
    entry.D0 = row.d0;
    entry.Rmin = row.rmin;
    entry.Alpha = row.alpha;
    entry.Ref = row.ref;
  }
}

// Each field except the key holds one value per anion column, to be read with the index from
// BV_Anion_Column.
void Load_SoftBV_Table() {
  if (SoftBV_Table.empty()) SoftBV_Table.resize(SoftBV_Count);
  for (int i = 0; i < SoftBV_Count; ++i) {
    const SoftBV_Row& row = SoftBV_Rows[i];
    SoftBV_Entry& entry = SoftBV_Table[i];
    entry.Key = strings::Fit_Text(row.key, 4);
    entry.R0 = row.r0;
    entry.B = row.b;
    entry.Coord = row.coord;
    entry.Rcutoff = row.rcutoff;
    entry.Ref = row.ref;
  }
}

void Remove_BVEL_Oxide_Table() { std::vector<BVEL_Oxide_Entry>().swap(BVEL_Oxide_Table); }

void Remove_SoftBV_Table() { std::vector<SoftBV_Entry>().swap(SoftBV_Table); }

int Find_BVEL_Oxide_Row(std::string_view key) { return Find_Key(BVEL_Oxide_Table, key); }

int Find_SoftBV_Row(std::string_view key) { return Find_Key(SoftBV_Table, key); }

}  // namespace quellix::bondvalence

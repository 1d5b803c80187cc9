// The bond-valence module's built-in tables: the anion columns and source references, the
// bond-valence parameter table, the ionic species table, and the soft bond-valence and BVEL
// oxide tables, each with its load and remove operation.
//
// A table is "not loaded" while its vector is empty; a load creates the rows the first time and
// rewrites them from the constant data on every call (the storage is kept). Rows and anion
// columns are 0-based here; reference numbers are values, 0 to 35, into BV_References.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace quellix::bondvalence {

inline constexpr int BV_Anion_Count = 14;
inline constexpr int BV_Reference_Count = 36;

// The 14 anion keys naming the per-anion columns ("O-2 ", "F-1 ", ..., "SE-1"), blank-padded to 4.
extern const std::array<std::string_view, BV_Anion_Count> BV_Anion_Keys;
// Radius in angstrom of each anion of BV_Anion_Keys, same order.
extern const std::array<float, BV_Anion_Count> BV_Anion_Radii;
// Source texts without trailing blanks; entry 0 is "Unknown".
extern const std::array<std::string_view, BV_Reference_Count> BV_References;

// Column of an anion key in BV_Anion_Keys (trailing blanks ignored, letters exact), -1 if none.
int BV_Anion_Column(std::string_view key);

// ---------------------------------------------------------------- bond-valence parameters

// One cation: d0 and b (angstrom) and source number of its bond to each anion column.
// A pair without parameter holds d0 0, b 0.37, Ref 0.
struct BV_Entry {
  std::string Key;  // 4 characters, blank-padded ("B+3 ", "FE+3")
  std::array<float, BV_Anion_Count> D0{};
  std::array<float, BV_Anion_Count> B{};
  std::array<int, BV_Anion_Count> Ref{};
};

inline std::vector<BV_Entry> BV_Table;  // 246 rows while loaded

// Creates the 246 rows when not loaded, then writes every row from the built-in values.
void Load_BV_Table();
// Releases the table when loaded; otherwise does nothing.
void Remove_BV_Table();
// Row of a cation key in BV_Table (first match, trailing blanks ignored), -1 if none.
int Find_BV_Table_Row(std::string_view key);

// ------------------------------------------------------------------------ ionic species

struct Ionic_Species_Entry {
  int Z = 0;             // atomic number; -1 for "NH+1" and "DU-1"
  std::string Key;       // 4 characters, blank-padded
  int Ox_State = 0;      // signed charge of the key
  int Elem_Valence = 0;  // characteristic valence of the element
  float Mass = 0;        // g/mol
  int N_Quantum = 0;     // principal quantum number, 1 to 7
  int Group = 0;         // 1..8; 0 for lanthanides and actinides
  int Block = 0;         // 0 H, NH4, dummy; 1 main group; 2 transition metal; 3 f block
  float Ion_Radius = 0;  // angstrom
  float Softness = 0;    // absolute softness
};

inline std::vector<Ionic_Species_Entry> Ionic_Species_Table;  // 183 rows while loaded

// Creates the 183 rows when not loaded, then writes every row from the built-in values.
void Load_Ionic_Species_Table();
// Releases the table when loaded; otherwise does nothing.
void Remove_Ionic_Species_Table();
// Row of a species key (first match, trailing blanks ignored, case-sensitive), -1 if none;
// the table must be loaded.
int Find_Ionic_Species_Row(std::string_view key);
// Ion_Radius of the key's row, or 1.0 when no row matches or its radius is below 0.01. The
// table must be loaded; this routine does not load it.
void Get_Species_Table_Radius(std::string_view key, float& radius);

// Element tables indexed by atomic number: entry Z-1 belongs to element Z (1..108). Once
// loaded they stay loaded. Unused places of the state lists hold 0.
inline std::vector<std::array<int, 8>> Usual_Oxidation_States;
inline std::vector<std::array<int, 11>> Reported_Oxidation_States;  // ascending
inline std::vector<double> Electronegativity_Table;                 // Pauling; 0 where none

void Load_Usual_Oxidation_States();
void Load_Reported_Oxidation_States();
void Load_Electronegativity_Table();

// ------------------------------------------------------------ soft bond valence and BVEL

// Morse parameters of one cation paired with "O-2".
struct BVEL_Oxide_Entry {
  std::string Key;    // 5 characters, blank-padded ("NH4+1", "B+3  ")
  float Coord = 0;    // average coordination number by oxygen
  float R0 = 0;       // angstrom
  float Rcutoff = 0;  // angstrom
  float D0 = 0;       // eV
  float Rmin = 0;     // angstrom
  float Alpha = 0;    // 1/angstrom, 1/b
  int Ref = 0;
};

// Soft bond-valence parameters of one cation against each anion column. A pair is defined when
// R0 + B >= 1e-5; an undefined pair is 0 in all five arrays.
struct SoftBV_Entry {
  std::string Key;  // 4 characters, blank-padded
  std::array<float, BV_Anion_Count> R0{};
  std::array<float, BV_Anion_Count> B{};
  std::array<float, BV_Anion_Count> Coord{};  // 0: not given
  std::array<float, BV_Anion_Count> Rcutoff{};
  std::array<int, BV_Anion_Count> Ref{};
};

inline std::vector<BVEL_Oxide_Entry> BVEL_Oxide_Table;  // 132 rows while loaded
inline std::vector<SoftBV_Entry> SoftBV_Table;          // 168 rows while loaded, sorted by key

void Load_BVEL_Oxide_Table();
void Load_SoftBV_Table();
void Remove_BVEL_Oxide_Table();
void Remove_SoftBV_Table();
// Rows of a cation key (linear scan, first match, trailing blanks ignored), -1 if none.
int Find_BVEL_Oxide_Row(std::string_view key);
int Find_SoftBV_Row(std::string_view key);

}  // namespace quellix::bondvalence

// The constant rows from which the loaders write the bond-valence module's built-in tables.
//
// The rows are generated data (bv_parameter_rows.cpp, ionic_species_rows.cpp, soft_bv_rows.cpp,
// with their sources named at their top); the loaders copy them into the module tables.
#pragma once

#include <array>
#include <string_view>

#include "bondvalence/bv_tables.h"

namespace quellix::bondvalence {

inline constexpr int BV_Table_Count = 246;
inline constexpr int Ionic_Species_Count = 183;
inline constexpr int BVEL_Oxide_Count = 132;
inline constexpr int SoftBV_Count = 168;
inline constexpr int Element_Valence_Count = 108;

// One cation of the bond-valence parameter table, per anion column of BV_Anion_Keys.
struct BV_Entry_Row {
  std::string_view key;
  std::array<float, BV_Anion_Count> d0, b;
  std::array<int, BV_Anion_Count> ref;
};

// One cation of the soft bond-valence table, per anion column of BV_Anion_Keys.
struct SoftBV_Row {
  std::string_view key;
  std::array<float, BV_Anion_Count> r0, b, coord, rcutoff;
  std::array<int, BV_Anion_Count> ref;
};

// One ionic species, fields as in Ionic_Species_Entry.
struct Ionic_Species_Row {
  int z;
  std::string_view key;
  int ox_state, elem_valence;
  float mass;
  int n_quantum, group, block;
  float ion_radius, softness;
};

// One cation of the BVEL oxide table, fields as in BVEL_Oxide_Entry.
struct BVEL_Oxide_Row {
  std::string_view key;
  float coord, r0, rcutoff, d0, rmin, alpha;
  int ref;
};

extern const std::array<BV_Entry_Row, BV_Table_Count> BV_Table_Rows;
extern const std::array<Ionic_Species_Row, Ionic_Species_Count> Ionic_Species_Rows;
extern const std::array<BVEL_Oxide_Row, BVEL_Oxide_Count> BVEL_Oxide_Rows;
extern const std::array<SoftBV_Row, SoftBV_Count> SoftBV_Rows;
extern const std::array<std::array<int, 8>, Element_Valence_Count> Usual_Oxidation_Rows;
extern const std::array<std::array<int, 11>, Element_Valence_Count> Reported_Oxidation_Rows;
extern const std::array<double, Element_Valence_Count> Electronegativity_Rows;

}  // namespace quellix::bondvalence

// The bond-valence atom list (atoms of the asymmetric unit with their distinct ionic species and
// radii), the bond-valence module's error state, and the valence of one bond.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "atoms/atom_types.h"
#include "system/error_state.h"

namespace quellix::bondvalence {

// Most distinct species a list holds; further species are not listed.
inline constexpr int Max_BV_Species = 50;

// Atoms and species of one structure. A species key is the upper-case symbol, the sign and one
// charge digit, blank-padded to 4 ("CA+2", "O-2 "); cations come first, then anions, each group
// in ascending character order. Species, Radius: entries 0 .. Num_Species-1.
struct BV_Atom_List_Type {
  int Num_Atoms = 0;
  int Num_Species = 0;
  int Num_Anions = 0;
  int Num_Cations = 0;
  float Radius_Tol = 20.0f;    // percent, applied to sums of radii of bonded neighbours
  float N_Atoms_UCell = 0.0f;  // sum of multiplicity times site occupancy
  std::vector<std::string> Species;
  std::vector<float> Radius;  // angstrom, parallel to Species
  std::vector<atoms::Atom_Type> Atom;
};

// The module's error state. No routine clears it but Reset_BV_Error.
inline bool BV_Error = false;
inline std::string BV_Error_Message;
inline void Reset_BV_Error() { Clear_Error(BV_Error, BV_Error_Message); }

// Sets the counts (Num_Atoms = n), Radius_Tol 20 and N_Atoms_UCell 0, and makes records
// 0 .. n-1 of Atom default atoms (the record array is created or, when too short, grown).
void Allocate_BV_Atom_List(int n, BV_Atom_List_Type& list);
// Frees Atom and zeroes the four counts; the rest is left as it is.
void Deallocate_BV_Atom_List(BV_Atom_List_Type& list);

// Builds the species list and their radii, sets each atom's species number (Aux_Index[0],
// 0-based; -1 for an atom of no listed species), site occupancy (Free_Value[0]) and its uncertainty (Free_Value[1]), and
// N_Atoms_UCell. gen_mult scales occupancies to the first atom; tol replaces Radius_Tol.
// Radii: ionic by default, covalent with `covalent`, the ionic species table with both flags.
// Fails (BV_Error) on an atom whose charge rounds to 0 or beyond +-9.
void Set_BV_Species_List(BV_Atom_List_Type& list, std::optional<int> gen_mult = std::nullopt,
                         std::optional<float> tol = std::nullopt, bool covalent = false, bool soft = false);

// Valence s = exp((d0 - d) / b0) of a bond of length d, and its uncertainty s * sigma_d / b0.
// A b0 that is not positive gives s = sigma_s = 0 and sets BV_Error.
void Calc_Bond_Valence(float d0, float b0, float d, float sigma_d, float& s, float& sigma_s);

}  // namespace quellix::bondvalence

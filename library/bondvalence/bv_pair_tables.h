// Species-pair parameter matrices of the bond-valence module: bond-valence d0 and b with their
// sources, and the Morse parameters of the bond-valence energy landscape. The matrices are square
// over the species of the atom list they were built for (cations first, then anions; 0-based
// here) and always filled symmetrically.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "bondvalence/bv_atom_list.h"
#include "math/small_types.h"

namespace quellix::bondvalence {

// Unset bond-valence pairs hold d0 0, b 0.37, reference 0; the energy matrices hold 0.
struct BV_Parameter_Tables_Type {
  Matrix<float> BV_D0;         // angstrom
  Matrix<float> BV_B;          // angstrom
  Matrix<int> BV_Ref;          // into BV_References; shared by the two builders, last one wins
  Matrix<float> BVEL_Coord;    // average coordination number of the cation by the anion
  Matrix<float> BVEL_R0;       // angstrom
  Matrix<float> BVEL_Rcutoff;  // angstrom
  Matrix<float> BVEL_D0;       // eV, Morse well depth
  Matrix<float> BVEL_Rmin;     // angstrom, Morse minimum
  Matrix<float> BVEL_Alpha;    // 1/angstrom
};

// The module's one set of pair matrices; each builder recreates the matrices it owns.
inline BV_Parameter_Tables_Type BV_Parameter_Tables;

// User lines: words "cation anion d0 [b]" (bond valence) or "cation anion Nc R0 Rcutoff D0 Rmin
// alpha" (energy); the two keys in either order, compared in upper case on four characters. The
// count n_user_lines is clamped to the lines given; without lines nothing is applied.

// Builds BV_D0, BV_B and BV_Ref for the species of a: from SoftBV_Table first when soft, else
// from BV_Table; a cation in neither table is covered by the user lines or is an error.
void Set_BV_Table(const BV_Atom_List_Type& a, std::optional<int> n_user_lines = std::nullopt,
                  const std::vector<std::string>* user_lines = nullptr, bool soft = false);

// Writes the pairs the user lines name into the matrices of Set_BV_Table (which must have run
// for the same list). A line of three words gives b 0.37, the value of an unset pair.
void Set_User_BV_Parameters(const BV_Atom_List_Type& a, int n_user_lines, const std::vector<std::string>& user_lines);

// The cation-anion pairs of a that hold no bond-valence parameter in the matrices of
// Set_BV_Table (d0 0: the table gives none and no user line did), as "TI+4-TE-2 V+5-SE-2",
// empty when every pair has one; and the warning the programs show for them on the screen and
// in their listing, empty when there is none.
std::string BV_Pairs_Without_Parameters(const BV_Atom_List_Type& a);
std::string BV_Missing_Pairs_Warning(const BV_Atom_List_Type& a);

// Builds the six Morse matrices and BV_Ref for the species of a: from BVEL_Oxide_Table (oxides
// only), or with soft from SoftBV_Table and Ionic_Species_Table; missing cations as above.
void Set_BVEL_Table(const BV_Atom_List_Type& a, std::optional<int> n_user_lines = std::nullopt,
                    const std::vector<std::string>* user_lines = nullptr, bool soft = false);

// Writes the pairs the energy user lines name into the matrices of Set_BVEL_Table.
void Set_User_BVEL_Parameters(const BV_Atom_List_Type& a, int n_user_lines, const std::vector<std::string>& user_lines);

}  // namespace quellix::bondvalence

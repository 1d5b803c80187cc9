// Bond-valence sums, coordination, polyhedron distortion and global instability indices of a
// bond-valence atom list, as a listing and a one-line-per-atom summary file.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bondvalence/bv_atom_list.h"

namespace quellix::bondvalence {

// Reads the neighbours the geometry module's last search stored (same atom numbering as a) and
// the pair matrices of Set_BV_Table; user lines, when given, override table pairs first. Writes
// the long report to the open unit lun when given and the summary file <file_code>_sum.bvs
// (summary.bvs without a code). Clears the error state on entry; sets it only when the summary
// file cannot be written or N_Atoms_UCell is not positive (the normalised indices are then 0).
void Calc_BVS(const BV_Atom_List_Type& a, std::optional<int> lun = std::nullopt,
              std::optional<int> n_user_lines = std::nullopt, const std::vector<std::string>* user_lines = nullptr,
              std::optional<std::string> file_code = std::nullopt);

// Writes, for every cation and anion species pair, the parameter line and the radius line of
// the pair followed by a blank line (the pair table of the reports and map files).
void Write_BV_Pair_Table(int unit, const BV_Atom_List_Type& a);
// The radius line of the pair of species i and k (0-based).
void Write_BV_Radius_Line(int unit, const BV_Atom_List_Type& a, int i, int k);
// Reference text of a reference number, "Unknown" for a number outside the list.
std::string_view BV_Reference_Text(int ref);

}  // namespace quellix::bondvalence

// Refinement instructions FIX, VARY and EQUAL on an atom list: the reader of a range of lines,
// the splitting of a line into groups, one group, one atom, deletion of a parameter.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "atoms/atom_types.h"
#include "refinement_codes/models.h"
#include "spacegroups/spg_types.h"
#include "structures/structure_file_frame.h"

namespace quellix::refinement_codes {

// Reads lines first to last (1-based, inclusive) of a file held in memory: FIX/FIXED and VARY
// groups and EQUAL lines set the atoms' codes and fill the list of refinable parameters, DFIX,
// AFIX and TFIX lines the restraint lists. The reading stops at a failing FIX or VARY group; a
// failing EQUAL or restraint line does not stop it, and the first such failure is what the
// error state holds at the end.
void Read_Refinement_Codes_Atoms(const structures::File_Lines_Type& lines, int first, int last,
                                 atoms::Atom_List_Type& atoms, const spacegroups::Spg_Type& spg);

// Splits a FIX or VARY line without its keyword into groups: the labels before the first
// directive word (XYZ, OCC, BISO, BANI, ALL, CENT, ORIE, THER, any case), then one group per
// directive word. More than five groups is refused with an error.
void Get_Code_Words(std::string_view text, int& count, std::vector<std::string>& groups);

// Applies one group: directive number 0 (labels and code names) to 5 (all), directive "fix" or
// "var".
void Apply_Fix_Vary_Atoms(int directive_number, std::string_view directive, std::string_view group,
                          atoms::Atom_List_Type& atoms, const spacegroups::Spg_Type& spg);

// Fixes or frees the quantities of atom `atom_number` (1-based) selected by the directive
// number or, for directive 0, by the code-name number.
void Set_Code_Atom(int directive_number, std::string_view directive, int atom_number, int code_name_number, float lower,
                   float upper, float step, int condition, atoms::Atom_List_Type& atoms,
                   const spacegroups::Spg_Type& spg);

// Fixes every quantity of the atom list with code n, lowers the codes above n, and, when the
// atoms held n, renumbers the other models bound to the list and removes entry n from it.
void Delete_Code_Atoms(int n, atoms::Atom_List_Type& atoms);

// Ties the quantities named after the first (the father) to it, each with its factor (the
// number after it) or the father's multiplier.
void Read_EQUAL_Atoms(std::string_view text, atoms::Atom_List_Type& atoms);

// Number (1 to 21) of the code name that opens `word` (the part up to its first "_"), 0 when
// the word has no "_" or the name is unknown.
int Code_Name_Number(std::string_view word);

}  // namespace quellix::refinement_codes

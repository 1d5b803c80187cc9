// Refinement instructions FIX, VARY and EQUAL on a magnetic atom list and its domains: the Fourier
// components of the moments, the magnetic phases and the basis-function coefficients of each
// atom's last propagation vector (number N_Sk), and the domain populations.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "atoms/atom_types.h"
#include "magnetic/magnetic_structure_listing.h"
#include "refinement_codes/models.h"
#include "structures/structure_file_frame.h"

namespace quellix::refinement_codes {

// Reads lines first to last (1-based, inclusive): FIX/FIXED and VARY groups (keys rxyz, ixyz,
// mxyz for the atoms, magd for the domains) and EQUAL lines (between domains when the last group
// read was a magd group). Restraint lines are passed over. The reading stops at a failing group;
// a failing EQUAL line does not stop it, and the first such failure is what the error state
// holds at the end.
void Read_Refinement_Codes_Magnetic(const structures::File_Lines_Type& lines, int first, int last,
                                    atoms::Mag_Atom_List_Type& atoms, magnetic::Magnetic_Domain_Type& domains);

// Splits a FIX or VARY line without its keyword into groups at the words that begin with rxyz,
// ixyz, mxyz or magd (any case) and hold no "_".
void Get_Code_Words_Magnetic(std::string_view text, int& count, std::vector<std::string>& groups);

// Applies one group: directive number 0 (labels and code names), 1 real, 2 imaginary, 3 all six
// moment components; directive "fix" or "var".
void Apply_Fix_Vary_Magnetic_Atoms(int directive_number, std::string_view directive, std::string_view group,
                                   atoms::Mag_Atom_List_Type& atoms);

// Fixes or frees the quantities of magnetic atom `atom_number` (1-based) selected by the directive
// number or, for directive 0, by the code-name number of Magnetic_Code_Name_Table.
void Set_Code_Magnetic_Atom(int directive_number, std::string_view directive, int atom_number, int code_name_number,
                            float lower, float upper, float step, int condition, atoms::Mag_Atom_List_Type& atoms);

// Fixes every magnetic quantity with code n (all propagation vectors 1 to N_Sk), lowers the codes
// above n and, when the atoms held n, renumbers the other bound models and removes entry n.
void Delete_Code_Magnetic_Atoms(int n, atoms::Mag_Atom_List_Type& atoms);

// Ties the magnetic quantities named after the first (the father) to it, each with its factor
// (the number after it) or the father's multiplier.
void Read_EQUAL_Magnetic(std::string_view text, atoms::Mag_Atom_List_Type& atoms);

// Number (1 to 25) of the magnetic code name that opens `word`, 0 when none.
int Magnetic_Code_Name_Number(std::string_view word);

}  // namespace quellix::refinement_codes

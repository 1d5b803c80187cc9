// FIX, VARY and EQUAL on the populations of magnetic domains (entry 1: the domain's population,
// entry 2: its chirality partner's, in use only when chirality is set). Entries are named by
// their labels.
#pragma once

#include <string_view>

#include "magnetic/magnetic_structure_listing.h"
#include "refinement_codes/models.h"

namespace quellix::refinement_codes {

// Applies a group led by its key word ("magd ..."): every entry in use whose label is a word of
// the group is fixed or freed (bounds 0 and 1, step 0.01, condition 1).
void Set_Code_Magnetic_Domains(int directive_number, std::string_view directive, std::string_view group,
                               magnetic::Magnetic_Domain_Type& domains);

// Fixes or frees one entry (domain from 1, entry 1 or 2); only directive number 4 acts.
void Set_Code_Domain(int directive_number, std::string_view directive, int domain, int entry, float lower, float upper,
                     float step, int condition, magnetic::Magnetic_Domain_Type& domains);

// Fixes the entries with code n, lowers the codes above n, and, when the domains held n,
// renumbers the other bound models (the magnetic atoms among them) and removes entry n.
void Delete_Code_Magnetic_Domains(int n, magnetic::Magnetic_Domain_Type& domains);

// Ties the populations named after the first to it, each with its factor or the father's
// multiplier.
void Read_EQUAL_Magnetic_Domains(std::string_view text, magnetic::Magnetic_Domain_Type& domains);

}  // namespace quellix::refinement_codes

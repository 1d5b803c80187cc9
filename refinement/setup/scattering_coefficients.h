// Scattering data of the chemical species of every phase in every pattern: the pattern's species
// list (the user's sets first, then species from the library's tables), the species index of
// each atom, and the X-ray coefficients of a user set named after a table species.
#pragma once

#include <string_view>

namespace tarnvale {

// The object keywords: form factors of user-supplied objects (1..8) and the refinable magnetic
// form-factor models (9..15); 0 for any other species field.
int Object_Keyword_Number(std::string_view species);

// Gives each atom of the phase its place in the pattern's species list (X-rays and electrons:
// form-factor coefficients with the anomalous terms of the anode; neutrons: scattering lengths,
// and magnetic form factors for magnetic phases), adding what the library's tables hold and
// listing it; a species found nowhere stops the run. radiation is |Jtyp| of the phase (1 or 3
// neutrons, 4 electrons, other values X-rays), anode 1..5 (0: no anomalous terms).
void Set_Scattering_Coefficients(int pattern, int phase, int atoms, int user_sets, int anode, int radiation);

// The nine X-ray coefficients of user set j of the pattern, from the table species of its
// (lower-cased) name; a name the table does not hold stops the run.
void Set_Xray_Coefficients_By_Name(int set, int pattern);

}  // namespace tarnvale

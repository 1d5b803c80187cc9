// What the atom-line forms of a phase share: the sanity warnings, the comment of a first line,
// the beta block, and the checks of numbers that index tables of the model.
#pragma once

#include <string>
#include <string_view>

#include "model/pcr_phase_model.h"

namespace tarnvale {

// Coordinates beyond 1.2 (in a phase without layer axis when honour_layer_axis is set); the
// spelling of the warning differs between the forms that give it.
void Warn_Coordinates(int ph, int a, bool honour_layer_axis, bool misspelt = true);
void Warn_Biso_And_Occupation(int a);
void Warn_Moments(int a);

// Beyond these magnitudes a value is none of its quantity: Biso in A^2, the occupancy (the
// site's share times its chemical occupancy), a moment component in muB (or an angle of its
// spherical components, in degrees).
inline constexpr float Biso_Limit = 5000.0f;
inline constexpr float Occupancy_Limit = 1000.0f;
inline constexpr float Moment_Limit = 1.0e4f;
// The warnings above, then false with an input error at the given line when Biso or the
// occupancy (Atom_Par 4 and 5), or a moment component (Atom_Par 6 to 11), is beyond its limit.
[[nodiscard]] bool Check_Biso_And_Occupation(int a, int line);
[[nodiscard]] bool Check_Moments(int a, int line);
void Warn_Betas(int a);

// The text of the fetched line from its first "#" (80 characters kept); nothing without "#".
void Take_Atom_Comment(int a);

// Six betas into Atom_Par(13..18) with their warnings, then their six codes.
[[nodiscard]] bool Read_Beta_Block(int a, std::string_view code_pattern = "ffffff");
// Rounds r = 1..rounds of a value line and a code line of seven: slots 12+7r .. 18+7r.
[[nodiscard]] bool Read_Form_Factor_Rounds(int a, int rounds);

// Marks the propagation vector of a magnetic atom as used (vector 1 for Vek 0); a magnetic
// matrix number (Mag) beyond the phase's sets or a vector number outside the tables is refused
// at the atom's first line.
[[nodiscard]] bool Mark_Magnetic_Vector(int ph, int a, int line);

}  // namespace tarnvale

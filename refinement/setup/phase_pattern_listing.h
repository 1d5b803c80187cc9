// What the set-up lists and settles of a phase's parameters in one pattern before the first
// cycle: the codewords of scale, profile, extinction, strain and size parameters with the
// symmetry-mode bounds, and the starting values of integrated-intensity data (scale factors,
// domain fractions, extinction, cell, lambda/2) and of time-of-flight profiles, the fixed scale
// of profile matching, the first preferred-orientation parameter and the absorption
// coefficients of a time-of-flight bank.
#pragma once

#include <string_view>

namespace tarnvale {

// The five-character name of the Laue class of a Strain-Model (its sign dropped); blank for a
// number outside 1..14.
std::string_view Strain_Model_Class_Name(int strain_model);

// The codewords of the phase in the pattern; clamps bounded symmetry-mode amplitudes. Nothing
// for a phase that takes no part in the pattern.
void Write_Codeword_Listing(int phase, int pattern);

// The banner of integrated-intensity data, in place of the profile banner.
void Write_Integrated_Banner(int pattern);
// The cylinder-absorption coefficients of a time-of-flight bank at its Bragg angle.
void Set_TOF_Bank_Absorption(int phase, int pattern);
// A profile-matching phase (|Jbt| 2) keeps its scale: the code of slot 1 becomes 0.
void Fix_Profile_Matching_Scale(int phase, int pattern);
// Scale factors or domain fractions, extinction, cell and lambda/2 of integrated data.
void List_Integrated_Starting_Values(int phase, int pattern);
// Under the March-Dollase model a refined first parameter of exactly 1 starts at 0.999.
void Adjust_First_Preferred_Orientation(int phase, int pattern);
// The starting values of a time-of-flight profile.
void List_TOF_Profile_Parameters(int phase, int pattern);

}  // namespace tarnvale

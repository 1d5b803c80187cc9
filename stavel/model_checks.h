// Checks of the layer-stack model before a calculation and the flags derived from it, the
// threshold intensity with the sampling limits of the symmetry tests, and the engine's
// subtractive random generator.
#pragma once

#include <string_view>

#include "engine_state.h"

namespace stavel {

// Validates the model and derives the shortcut flags, the layer-count digits, the lateral-width
// table, the threshold intensity and the integration wedge of the current symmetry.
void OPTIMZ(std::string_view input_file, bool& ok);

// Sampling limits and threshold intensity from random points (lambda restored on every exit).
void THRESH(bool& ok);

// Largest h and k of the trial points (lambda halved until both reach 2) and the largest l;
// returns the l limit before its cap of 10.
double Set_Trial_Limits();

// Whether one per-transition table holds the same magnitude on every possible transition.
bool Test_Uniform_Factor(const Transition_Table<double>& C, double& mean);

// Knuth's subtractive generator (floating-point form): the raw value and the deviate in [0, 1).
// A negative seed, or the first call, restarts the table and sets the seed to 1.
double Draw_Uniform_Raw(int& seed);
double Draw_Uniform_Deviate(int& seed);

}  // namespace stavel

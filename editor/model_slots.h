// The model's phase and pattern slots as the editor's pages reach them.
#pragma once

#include <algorithm>

#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"

namespace tarnvale::editor {

// Phase ph and pattern p of the model; a number outside 1..the most the model holds is taken as
// the nearer end, so that a page drawn before its phase or pattern exists reads slot 1.
inline PCR_Phase_Type& Phase(int ph) { return PCR_Phases[std::clamp(ph, 1, PCR_Max_Phases)]; }
inline PCR_Pattern_Type& Pattern(int p) { return PCR_Patterns[std::clamp(p, 1, PCR_Max_Patterns)]; }

}  // namespace tarnvale::editor

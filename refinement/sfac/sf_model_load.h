// The structure-factor store filled from the control-file model and the run set-up.
#pragma once

#include <string>

#include "sfac/sf_model.h"

namespace tarnvale {

// Fills SF_Data for phases 1..PCR.Nph and patterns 1..PCR.NPATT from the control-file model
// (phases, symmetry and magnetic descriptions, propagation vectors, basis functions, modes and
// their amplitudes, cells) and the set-up's species lists and atom species. The amplitudes and
// cells are copies: the cycle calls it again at the start of every cycle, after the model has
// taken the new values. Returns an empty text, or the reason why a phase cannot be evaluated
// (the checks of the structure factors: basis functions, mode numbers, modulation waves and
// supercell); listing receives the supercell lines of modulated phases.
std::string Load_Structure_Factor_Model(std::string* listing = nullptr);

}  // namespace tarnvale

// The control-file writer: the model (with the engine's current, possibly refined, values) as a
// stacking-faults control file that the reader reads back.
#pragma once

#include <ostream>

#include "layer_stack_model.h"

namespace stavel {

// Writes the whole control file on the open stream; the codes are composed back first (so the
// writer runs once per run). False, with a screen line, for a profile or calculation kind the
// file cannot express (the file then stops short).
bool Write_Flts_File(const Layer_Stack_Model& model, std::ostream& out);

}  // namespace stavel

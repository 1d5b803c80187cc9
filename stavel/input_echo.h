// The echo of the engine's input in the run's listing.
#pragma once

#include <ostream>
#include <string_view>

namespace stavel {

// Title, cell, instrument, layers with their atoms and scattering data, composition, stacking,
// transitions and the calculation, as the engine will compute with them; a fit ends with its
// observed data file, excluded regions and file format.
void DUMP(std::string_view input_file, std::ostream& out);

}  // namespace stavel

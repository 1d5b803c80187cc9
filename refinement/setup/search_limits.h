// Box limits of the refined parameters and the set-up of the global searches: the listing of
// the limits read, the conversion of limits on cell lengths and angles into limits on the
// reciprocal-metric coefficients that the cycles refine, and the Monte-Carlo and
// simulated-annealing listings.
#pragma once

namespace tarnvale {

// Converts the limits of every cell parameter (phase positions 6..11) of each pattern in use
// into limits on G*11, G*22, G*33, 2G*23, 2G*13, 2G*12 (the coefficients of h^2, k^2, l^2, kl,
// hl, hk that the cycles refine) from the two limit cells, lower bound the smaller of the two
// coefficients; keeps the limit cells in the phase. True when some limit entry names a cell
// parameter.
[[nodiscard]] bool Check_Cell_Limits();

// The limits read, the converted cell limits and the listing of the search of Cry 2 or 3.
void List_Limits_And_Search();

}  // namespace tarnvale

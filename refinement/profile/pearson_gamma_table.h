// Table of the Gamma-function ratio of the Pearson VII normalisation and its derivative.
#pragma once

#include <array>

namespace tarnvale {

// Entries 1..52 for m = 0.60, 0.62, ..., 1.62 (entry 0 unused): R(m) = Gamma(m)/Gamma(m - 1/2)
// and dR/dm.
extern const std::array<float, 53> Pearson_Gamma_Ratio;
extern const std::array<float, 53> Pearson_Gamma_Ratio_Slope;

}  // namespace tarnvale

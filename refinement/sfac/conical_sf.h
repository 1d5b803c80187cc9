// Magnetic structure factor of a conical spiral given in real space (no symmetry operators).
#pragma once

#include <optional>

#include "sfac/sf_common.h"

namespace tarnvale {

// fm: the axial scattering at nuclear positions (kv 0), the rotating one at satellites; not
// multiplied by Lattice_Factor_Sq; derivatives times the code's multiplier.
void Calc_Conical_Magnetic_SF(int pattern, int reflection, int phase, int nat, int offset,
                              const std::array<int, 3>& hint, const Vec3f& h, float s2, float& fm,
                              std::optional<int> kv = std::nullopt);

}  // namespace tarnvale

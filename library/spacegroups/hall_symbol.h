// Hall symbols ("-P 2ac 2n", "P 61 2 (0 0 -1)") read into the reduced operator list of their
// group, with centre of symmetry, lattice and crystal system.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "math/small_types.h"

namespace quellix::spacegroups {

// Reads a Hall symbol (its first 16 characters, any case). The reduced list holds one operator
// per class modulo the centring and, for a centric group, the inversion; the inversion itself is
// given by the centre code (2 at the origin, 0 at `centre`). Sets the current lattice; clears
// the module error state first and sets it on failure.
void Parse_Hall_Symbol(int& crystal_system, int& centre_code, int& lattice_index, int& count,
                       std::span<Mat3i> rotations, std::span<Vec3f> translations, std::string& lattice_symbol,
                       Vec3f& centre, int& generator_count, std::string_view hall);

}  // namespace quellix::spacegroups

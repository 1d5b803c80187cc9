// Text reports of a space group (symbols, classes, counts, asymmetric unit, centring vectors,
// operators with their symmetry symbols, Wyckoff positions), of its special Wyckoff positions,
// of one operator in four notations, and of a magnetic space group.
#pragma once

#include <optional>
#include <string_view>

#include "magnetic/magnetic_types.h"
#include "math/small_types.h"
#include "spacegroups/spg_types.h"

namespace quellix::settings {

// The report of a built group on the unit (standard output when absent). With full, every
// operator with its symbol, the centring vectors and the Wyckoff positions; without it, the
// reduced operators only.
void Report_SpaceGroup(const spacegroups::Spg_Type& g, std::optional<int> unit = std::nullopt, bool full = false);

// The special Wyckoff positions of the set under "Special Wyckoff Positions for <symbol>", the
// last orbit first with the last letter; with sorted, ordered by their numbers of positions.
void Write_Wyckoff_Positions(const spacegroups::Wyckoff_Set_Type& w, std::string_view symbol,
                             std::optional<int> unit = std::nullopt, bool sorted = false);

// One operator: number, symbol, code, coordinate text and Seitz symbol; with with_moment a
// second line with the image of a moment and the phase. A rotation of neither point-rotation
// list sets the module error and writes nothing.
void Write_Symmetry_Operator_Line(int unit, int number, const Mat3i& rotation, const Vec3f& translation, float phase,
                                  bool with_moment);

// The report of a magnetic space group: numbers and symbols, parent group, transformations,
// lattice, counts, centring and anti-centring vectors, then its operators (all with full,
// else the reduced set) with moment parts, time-reversal signs and symbols, primed where the
// operator reverses time.
void Report_Magnetic_Group(const magnetic::Magnetic_Space_Group_Type& m, std::optional<int> unit = std::nullopt,
                           bool full = false);

}  // namespace quellix::settings

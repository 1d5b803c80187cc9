// A molecule's own frame: chosen reference atoms moved to the front of its atom list, and its
// Cartesian coordinates re-expressed with atom 1 at the origin, atom 2 on +x and atom 3 in the
// xy-plane on the side of +y.
#pragma once

#include <optional>

#include "math/small_types.h"
#include "molecules/molecule_types.h"

namespace quellix::molecules {

// Puts atoms origin, x_axis and xy_plane (numbers from 1) at places 1, 2 and 3, the others
// following in their order; every per-atom array moves with its atom and, when
// Connectivity_Set is true, Atom_Conn is renumbered. Clears the error state at entry; the
// result replaces the molecule unless a result record is given.
void Fix_Reference(Molecule_Type& molecule, Molecule_Type* result = nullptr, std::optional<int> origin = std::nullopt,
                   std::optional<int> x_axis = std::nullopt, std::optional<int> xy_plane = std::nullopt);

// Fix_Reference, then a translation and a proper rotation of the Cartesian coordinates into
// the frame of the three reference atoms; frame (when given) receives e1, e2, e3 as columns.
void Fix_Orient_Cartesian(Molecule_Type& molecule, Molecule_Type* result = nullptr,
                          std::optional<int> origin = std::nullopt, std::optional<int> x_axis = std::nullopt,
                          std::optional<int> xy_plane = std::nullopt, Mat3f* frame = nullptr);

}  // namespace quellix::molecules

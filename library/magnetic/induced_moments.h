// Magnetic moments induced by an applied field through the atoms' susceptibility tensors.
#pragma once

#include <optional>

#include "atoms/atom_types.h"
#include "metrics/cell.h"
#include "spacegroups/spg_types.h"

namespace quellix::magnetic {

// For every atom: its susceptibility constrained to the site symmetry, then m = chi B with the
// field B of Cartesian length `field` along `direction` (crystal axes); m becomes the real part
// of the first Fourier coefficient, the imaginary part zero. With a unit the field, the
// constraints and the moments are listed. A zero direction sets Err_Magnetic and changes nothing.
void Calc_Induced_Moments(const metrics::Cell_Type& cell, const spacegroups::Spg_Type& group, float field,
                          const Vec3f& direction, atoms::Mag_Atom_List_Type& atoms,
                          std::optional<int> unit = std::nullopt);

}  // namespace quellix::magnetic

// Peak search of a periodic density map: the highest maxima, refined between grid points and
// listed once per symmetry-independent position inside the asymmetric unit.
#pragma once

#include <span>
#include <vector>

#include "densitymaps/density_grid.h"
#include "metrics/cell.h"
#include "spacegroups/spg_types.h"
#include "system/one_based.h"

namespace quellix::densitymaps {

// A list of peaks, column p (1-based) holding peak p as x, y, z, density in rows 1..4; further
// rows are left at zero for the caller. Storage is column-major.
struct Rho_Peak_List : Table2<float> {
  Rho_Peak_List() : Table2<float>(4, 0) {}
  // At least 4 rows; a negative count of peaks counts as 0.
  Rho_Peak_List(int rows, int peaks) : Table2<float>(rows < 4 ? 4 : rows, peaks) {}
};

// Closest peaks of one list, in angstrom: a new point nearer than this to an image of a listed
// peak is that peak.
inline constexpr float Rho_Peak_Merge_Distance = 0.25f;

// Enters `point` (x, y, z fractional, density) into the list of `count` peaks: its first image by
// the group's operators that falls in the asymmetric unit (each coordinate reduced to [0, 1)),
// or the image by the last operator when none does, is stored as column count + 1 unless it lies
// within Rho_Peak_Merge_Distance of an image of a listed peak. Distances take the nearest
// lattice translation, so that the two sides of a cell face are one place. The list must hold
// one more column.
void Add_Rho_Peak(const std::array<float, 4>& point, const spacegroups::Spg_Type& spg, const metrics::Cell_Type& cell,
                  int& count, Rho_Peak_List& peaks);

// Finds up to n_peaks (in: wanted; out: found) maxima of the map, scaled so that its largest
// absolute value is 1000 and rounded to integers (with `absolute` their absolute values, so that
// deep minima count too), within the asymmetric unit's index range: a point above every earlier
// neighbour and not below any later one of its 18 face and edge neighbours, refined as
// Refine_Grid_Peak_Position does and entered by the step of Add_Rho_Peak with its map value.
// Peaks come in bands of 10 scaled units from the highest down, in scan order (third index
// outermost) inside a band. The list is zeroed first; the module error is cleared. A map of
// zeros gives no peak; a request below 1, or above the list's columns, is cut to what fits.
void Search_Rho_Peaks(const Rho_Grid& rho, const spacegroups::Spg_Type& spg, const metrics::Cell_Type& cell,
                      int& n_peaks, Rho_Peak_List& peaks, bool absolute = false);

}  // namespace quellix::densitymaps

// Distance, angle and torsion restraints of a phase as weighted residuals of the PDF fit.
#pragma once

#include <array>
#include <span>

#include "atoms/atom_types.h"
#include "math/small_types.h"
#include "metrics/cell.h"
#include "spacegroups/spg_types.h"

namespace pelgrin {

// Per phase (entry 0 unused): the first restraint of the module lists that the phase's reading
// added, and how many; the counts become 0 when NOREST_DIST / NOREST_ANGL switch them off.
inline std::array<int, 22> Dist_First{}, Dist_Count{}, Angle_First{}, Angle_Count{};

// Restraints first..last (module numbering from 1) into rows row, row + 1, ... (from 0) of the
// residuals f, or of the Jacobian fjac (m rows, column k for code k + 1), with r = (obs - calc)
// / sigma; sum receives the sum of r^2 of the residual pass. Atoms are the phase's
// asymmetric-unit atoms; every atom but the first is moved by its symmetry code.
void Distance_Restraints_Cost(int first, int last, int row, const quellix::metrics::Cell_Type& cell,
                              const quellix::atoms::Atom_List_Type& atoms, const quellix::spacegroups::Spg_Type& group,
                              std::span<float> f, float* sum, std::span<float> fjac = {}, int m = 0);
void Angle_Restraints_Cost(int first, int last, int row, const quellix::metrics::Cell_Type& cell,
                           const quellix::atoms::Atom_List_Type& atoms, const quellix::spacegroups::Spg_Type& group,
                           std::span<float> f, float* sum, std::span<float> fjac = {}, int m = 0);
// Sum of squared weighted residuals of every torsion restraint, the difference taken in
// [-180, 180).
void Torsion_Restraints_Cost(const quellix::metrics::Cell_Type& cell, const quellix::atoms::Atom_List_Type& atoms,
                             const quellix::spacegroups::Spg_Type& group, float& sum);
// The angle in degrees at p2 between p1 and p3 with the metric g; 0 when an arm is below 1e-5.
float Calc_Angle_Metric_Points(const quellix::Vec3f& p1, const quellix::Vec3f& p2, const quellix::Vec3f& p3,
                               const quellix::Mat3f& g);

}  // namespace pelgrin

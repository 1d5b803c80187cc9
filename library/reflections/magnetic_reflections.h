// Magnetic reflections: the magnetic extinction test and the generation of a list of
// reflections classified as nuclear, magnetic or both for a magnetic space group.
//
// The magnetic group is given by its parts: its type (1 to 4; 2 the grey group), the rotation
// and translation of every operator (the first general_multiplicity of them, the reduced ones
// first), the matrix each operator applies to a magnetic moment (time reversal in its sign),
// its centring translations (the null one first) and its anti-centring translations (those
// combined with time reversal).
#pragma once

#include <span>
#include <vector>

#include "magnetic/magnetic_types.h"
#include "math/small_types.h"
#include "metrics/cell.h"
#include "reflections/reflection_types.h"
#include "spacegroups/spg_types.h"

namespace quellix::reflections {

// True when magnetic scattering is forbidden at h: over the operators that leave h unchanged,
// the sum of cos(2 pi h.t) times the trace of the moment matrix vanishes (no operators:
// absent). Types 1, 3 and 4 (type 4 over the anti-translated operators too, added from the
// first anti-centring translation when the list lacks them; no anti-centring: absent); type 2
// always; any other type: false.
bool Is_Mag_Hkl_Absent(const Vec3i& h, int magnetic_type,
                       std::span<const spacegroups::Symmetry_Operator_Type> operators,
                       std::span<const Mat3i> moment_rotations, int general_multiplicity,
                       std::span<const Vec3f> anti_centrings);
// The same for a magnetic space-group record (Mag_Type, Symop and MSymop up to Multip, the
// first Num_ALat anti-centring translations).
bool Is_Mag_Hkl_Absent(const Vec3i& h, const magnetic::Magnetic_Space_Group_Type& mg);

// One reflection per class of equivalents (under the first num_reduced_ops operators, Friedel's
// law applying) of the sphere s <= smax, with Code 0 nuclear only, 1 magnetic only, 2 both;
// reflections neither nuclear nor magnetic, and those the second centring translation
// forbids, are left out. hkl is refilled with exactly num records in ascending s.
void Generate_Mag_Reflection_List(const metrics::Cell_Type& cell, int magnetic_type,
                                  std::span<const spacegroups::Symmetry_Operator_Type> operators,
                                  std::span<const Mat3i> moment_rotations, int num_reduced_ops,
                                  int general_multiplicity, std::span<const Vec3f> centrings,
                                  std::span<const Vec3f> anti_centrings, float smax, int& num,
                                  std::vector<Hkl_Record_Type>& hkl);
// The same for a magnetic space-group record; the operators that are not centring copies
// (Num_Ops of them) stand for the reduced ones in the equivalence of reflections, which
// Friedel's law makes blind to the inversion.
void Generate_Mag_Reflection_List(const metrics::Cell_Type& cell, const magnetic::Magnetic_Space_Group_Type& mg,
                                  float smax, int& num, std::vector<Hkl_Record_Type>& hkl);

}  // namespace quellix::reflections

// Orbits of positions, site multiplicities and occupancy factors, site symmetry, and the
// splitting of an orbit into the orbits of a subgroup. Operator indices are 0-based positions
// in the group's Operators (the identity is 0).
#pragma once

#include <span>

#include "math/small_types.h"
#include "spacegroups/spg_types.h"

namespace quellix::spacegroups {

// The distinct images of x under all operators, in operator order, x itself first (unreduced).
// Images are reduced to [0,1) unless no_reduction; positions are merged modulo integer
// translations, or modulo the group's centrings too with conventional_lattice; centred_box
// brings every point into [-0.5,0.5). The orbit (and the index array when given) must have
// room for the group's Multiplicity; points beyond it are not written.
void Generate_Orbit(const Vec3f& x, const Spg_Type& g, int& n, std::span<Vec3f> orbit,
                    std::span<int> operator_index = {}, bool conventional_lattice = false, bool centred_box = false,
                    bool no_reduction = false);

// Number of positions of the orbit in the cell, centring copies included (tolerance 1e-3 while
// it counts; the caller's tolerance afterwards).
int Get_Site_Multiplicity(const Vec3f& x, const Spg_Type& g);
// The site multiplicity divided by the general multiplicity.
float Get_Occupancy_Factor(const Vec3f& x, const Spg_Type& g);

// Operators (index) with lattice translations (-1, 0, 1 per component) that map x onto itself,
// the identity first; both arrays are cleared over their whole extent.
void Find_Site_Symmetry(const Vec3f& x, const Spg_Type& g, int& n, std::span<int> operator_index,
                        std::span<Vec3f> translations);

// The orbit of x and the label 1, 2, ... of the suborbit of each point under the subgroup given
// by operator indices (the list ends at its size or at the first -1). Positions are merged
// modulo the group's lattice, or modulo integer translations with integer_translations_only.
void Split_Orbit_By_Subgroup(const Vec3f& x, const Spg_Type& g, std::span<const int> subgroup, int& n,
                             std::span<Vec3f> orbit, std::span<int> labels, bool integer_translations_only = false,
                             bool no_reduction = false);

}  // namespace quellix::spacegroups

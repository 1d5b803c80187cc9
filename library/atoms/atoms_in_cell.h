// Atoms of the unit cell from an asymmetric set: expansion of an atom list by the group's
// operators, the orbits of every atom with Cartesian coordinates, and the merging of density
// peaks with the atoms of a model.
//
// Positions are compared modulo lattice translations: two images that lie on either side of a
// cell face (x = 0.9999 and x = 0.0001) are one position.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "atoms/atom_types.h"
#include "math/small_types.h"
#include "metrics/cell.h"
#include "spacegroups/spg_types.h"

namespace quellix::atoms {

// The positions of one atom in the conventional cell.
struct Orbit_Type {
  int Mult = 0;
  std::string Chem;                // [2]
  std::vector<std::string> Names;  // [20] label_1, label_2, ...
  std::vector<Vec3f> Positions;    // fractional, in [0, 1)
};

// A density peak: fractional x, y, z and the height.
using Peak_Type = std::array<float, 4>;

// Cell_List receives every distinct image of the active atoms of List: over all operators with
// conventional, else over the primitive set (reduced operators and, in a centric group, their
// products with the inversion), images that differ by a centring vector then being one atom.
// An image landing on a position already found adds the source atom's Occ to that record.
void Expand_Atom_List_To_Cell(const spacegroups::Spg_Type& spg, const Atom_List_Type& list, Atom_List_Type& cell_list,
                              bool conventional);

// One orbit per atom of List (active or not) over all operators; with a unit, the listing of
// fractional and Cartesian coordinates.
void Write_Atoms_In_Cell(const spacegroups::Spg_Type& spg, const metrics::Cell_Type& cell, const Atom_List_Type& list,
                         std::vector<Orbit_Type>& orbits, std::optional<int> unit = std::nullopt);

// Merged: the atoms of List that lie within 0.25 angstrom of an image of one of the first
// n_peaks peaks (Chem holding the number of the last such peak), then the other atoms, then one
// pseudo-atom "Pk_n" per peak near no atom (Occ the height, Chem "**").
void Merge_Peaks_With_Atoms(const metrics::Cell_Type& cell, const Atom_List_Type& list, int n_peaks,
                            std::span<const Peak_Type> peaks, const spacegroups::Spg_Type& spg, Atom_List_Type& merged);

}  // namespace quellix::atoms

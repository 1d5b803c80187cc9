// The module's coordination record: the neighbours of every atom of the last atom list searched,
// its sizing rule, and the silent searches that fill it (all spheres, or the update after one
// atom has moved).
#pragma once

#include <vector>

#include "atoms/atom_types.h"
#include "math/small_types.h"
#include "metrics/cell.h"
#include "spacegroups/spg_types.h"

namespace quellix::geometry {

// Neighbour k of atom i (both 0-based) is operator Neighbour_Operator(i, k) of the group
// applied to atom Neighbour_Atom(i, k), plus Neighbour_Translation(i, k).
struct Coordination_Info_Type {
  int Atom_Count = 0;
  int Max_Coordination = 0;  // neighbour places per atom
  std::vector<int> Coordination_Number;
  Matrix<int> Neighbour_Atom;        // (atom, k): 0-based index in the atom list
  Matrix<int> Neighbour_Operator;    // (atom, k): 0-based index in the group's full operator list
  Matrix<float> Neighbour_Distance;  // (atom, k), in the length unit of the cell
  Matrix<float> Neighbour_Distance_Sigma;
  Matrix<Vec3f> Neighbour_Translation;  // (atom, k), fractional
};

// The one record of the module; every search re-creates or overwrites it.
inline Coordination_Info_Type Coordination_Info;

// Re-creates the record, all zero, for n_atoms atoms and max_coord neighbours each: the larger of
// n_atoms x n_ops and trunc((d_max / 0.4)^3), the number of atoms at least 0.4 apart that fit in
// a sphere of radius d_max.
void Allocate_Coordination_Info(int n_atoms, int n_ops, float d_max, int& max_coord);
// Frees the arrays; both counts become 0.
void Deallocate_Coordination_Info();

// Fills the spheres of every atom (counts, atoms, operators, distances, translations) with the
// images of all atoms by every operator within dmax. The record must have been allocated for the
// atom list. Writes nothing. An atom with more neighbours than the record holds keeps the first
// Max_Coordination of them and sets the module's error state.
void Set_Coordination_Info(int max_coor, float dmax, const metrics::Cell_Type& cell, const spacegroups::Spg_Type& spg,
                           const atoms::Atom_List_Type& atoms);
// After atom iat (0-based) has moved: recomputes its sphere and those of its neighbours before
// and after the move (counts, atoms, operators and distances; translations are left as they
// were), as Set_Coordination_Info would store them.
void Update_Coordination_Info_Atom(int iat, int max_coor, float dmax, const metrics::Cell_Type& cell,
                                   const spacegroups::Spg_Type& spg, const atoms::Atom_List_Type& atoms);

}  // namespace quellix::geometry

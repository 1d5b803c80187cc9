// The module's coordination record: the neighbours of every atom of the last atom list searched,
// its sizing rule, and the silent searches that fill it (all spheres, or the update after one
// atom has moved).
#pragma once

#include <cstddef>
#include <vector>

#include "atoms/atom_types.h"
#include "math/small_types.h"
#include "metrics/cell.h"
#include "spacegroups/spg_types.h"

namespace quellix::geometry {

// One row per atom, addressed (atom, k) from 0 as a matrix is, but each row as long as the
// neighbours stored in it: a slot is made (zero) when it is first addressed through a writable
// table, so the record takes the memory of the neighbours found, not of the bound on them. A
// slot never stored reads as zero, as in a record sized whole (a search that leaves the
// uncertainties of the distances alone leaves them zero).
template <class T>
struct Neighbour_Rows {
  std::vector<std::vector<T>> rows;

  Neighbour_Rows() = default;
  explicit Neighbour_Rows(int n_rows) : rows(static_cast<std::size_t>(n_rows)) {}
  // n_rows rows of n_slots slots each holding value.
  Neighbour_Rows(int n_rows, int n_slots, T value)
      : rows(static_cast<std::size_t>(n_rows), std::vector<T>(static_cast<std::size_t>(n_slots), value)) {}

  T& operator()(int i, int k) {
    std::vector<T>& row = rows[static_cast<std::size_t>(i)];
    if (static_cast<std::size_t>(k) >= row.size()) row.resize(static_cast<std::size_t>(k) + 1);
    return row[static_cast<std::size_t>(k)];
  }
  const T& operator()(int i, int k) const {
    static const T zero{};
    const std::vector<T>& row = rows[static_cast<std::size_t>(i)];
    return static_cast<std::size_t>(k) < row.size() ? row[static_cast<std::size_t>(k)] : zero;
  }
  // The slots made in every row together.
  std::size_t Stored() const {
    std::size_t n = 0;
    for (const std::vector<T>& row : rows) n += row.size();
    return n;
  }
};

// Neighbour k of atom i (both 0-based) is operator Neighbour_Operator(i, k) of the group
// applied to atom Neighbour_Atom(i, k), plus Neighbour_Translation(i, k).
struct Coordination_Info_Type {
  int Atom_Count = 0;
  int Max_Coordination = 0;  // the most neighbours one atom may have
  std::vector<int> Coordination_Number;
  Neighbour_Rows<int> Neighbour_Atom;        // (atom, k): 0-based index in the atom list
  Neighbour_Rows<int> Neighbour_Operator;    // (atom, k): 0-based index in the group's full operator list
  Neighbour_Rows<float> Neighbour_Distance;  // (atom, k), in the length unit of the cell
  Neighbour_Rows<float> Neighbour_Distance_Sigma;
  Neighbour_Rows<Vec3f> Neighbour_Translation;  // (atom, k), fractional
};

// The one record of the module; every search re-creates or overwrites it.
inline Coordination_Info_Type Coordination_Info;

// The largest distance limit of a search: the bound on the neighbours of one atom within it,
// trunc((d_max / 0.4)^3), must be a count the record holds.
inline constexpr float Max_Search_Distance = 500.0f;

// True when d_max is a number no larger than Max_Search_Distance; otherwise false, with the
// module's error state set to a message that names the limit.
bool Search_Distance_Fits(float d_max);

// Re-creates the record, empty, for n_atoms atoms with room for max_coord neighbours each: the
// larger of n_atoms x n_ops and trunc((d_max / 0.4)^3), the number of atoms at least 0.4 apart
// that fit in a sphere of radius d_max. The rows take memory only as neighbours are stored. A
// d_max that is not a number or lies above Max_Search_Distance, or a product n_atoms x n_ops
// beyond the counts of the record, leaves the record empty (max_coord 0) and sets the module's
// error state.
void Allocate_Coordination_Info(int n_atoms, int n_ops, float d_max, int& max_coord);
// Frees the arrays; both counts become 0.
void Deallocate_Coordination_Info();

// Fills the spheres of every atom (counts, atoms, operators, distances, translations) with the
// images of all atoms by every operator within dmax. The record must have been allocated for the
// atom list. Writes nothing. An atom with more neighbours than the record holds keeps the first
// Max_Coordination of them and sets the module's error state; so do a dmax that
// Search_Distance_Fits refuses (nothing is searched) and a failed allocation of the rows.
void Set_Coordination_Info(int max_coor, float dmax, const metrics::Cell_Type& cell, const spacegroups::Spg_Type& spg,
                           const atoms::Atom_List_Type& atoms);
// After atom iat (0-based) has moved: recomputes its sphere and those of its neighbours before
// and after the move (counts, atoms, operators and distances; translations are left as they
// were), as Set_Coordination_Info would store them.
void Update_Coordination_Info_Atom(int iat, int max_coor, float dmax, const metrics::Cell_Type& cell,
                                   const spacegroups::Spg_Type& spg, const atoms::Atom_List_Type& atoms);

}  // namespace quellix::geometry

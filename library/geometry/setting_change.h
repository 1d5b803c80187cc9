// The asymmetric unit of a structure in another cell and another space group: sets of positions
// (images of one old atom each) transformed, completed for a larger cell, grouped into orbits of
// the new group and returned as one atom per orbit.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "atoms/atom_types.h"
#include "math/small_types.h"
#include "spacegroups/spg_types.h"

namespace quellix::geometry {

// Positions that count as images of one atom, labelled root_number.
struct Position_Set_Type {
  int Np = 0;
  int Second = 0;                   // kept for the callers, not read here
  std::vector<std::string> Labels;  // [20]
  std::vector<Vec3f> Coordinates;
};

struct Position_Set_List_Type {
  int N = 0;  // sets in use
  std::vector<Position_Set_Type> Sets;
};

// With x = M x' + origin, M = mat when matkind starts "it" or "IT" (columns: the new basis
// vectors), else its transpose (rows). Each set gives its root label for the orbit of its first
// position and the root followed by a, b, c, ... for further orbits, with site multiplicity and
// occupancy (multiplicity / general multiplicity). Failures set the module's error state; atoms
// is then left empty. With debug the trace of every transformed position is appended to it.
void Change_Setting_SG(const spacegroups::Spg_Type& spg, const Position_Set_List_Type& sets, const Mat3f& mat,
                       const Vec3f& origin, atoms::Atom_List_Type& atoms, std::string_view matkind = "",
                       std::vector<std::string>* debug = nullptr);

}  // namespace quellix::geometry

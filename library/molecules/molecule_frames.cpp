// Reference atoms of a molecule and the frame they fix.
#include "molecules/molecule_frames.h"

#include <algorithm>
#include <cmath>

#include "math3d/primitives.h"

namespace quellix::molecules {
namespace {

// Moves the atom at index from (0-based) to index to (to < from), shifting the atoms between up.
void Move_Atom(Molecule_Type& m, int to, int from) {
  // With to = 0 and from = 2 the atoms A B C D become C A B D. Atom_Conn is rotated too, so each
  // partner triple travels with its atom, but the numbers inside it stay old until Renumber runs.
  For_Each_Atom_Array(
      m, [&](auto& array) { std::rotate(array.begin() + to, array.begin() + from, array.begin() + from + 1); });
}

// Partner numbers (from 1) after atom `old_number` moved to `target`.
void Renumber(Molecule_Type& m, int target, int old_number) {
  for (Vec3i& partners : m.Atom_Conn)
    for (int& c : partners) {
      // Moving atom 4 to place 1 turns 4 into 1, and 1, 2, 3 into 2, 3, 4; 5 stays, and so does 0
      // (no partner), as target is at least 1. Without the else, the number just set to target
      // would be raised again.
      if (c == old_number) c = target;
      else if (c >= target && c < old_number) ++c;
    }
}

float Length(const Vec3f& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }
float Dot(const Vec3f& a, const Vec3f& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

}  // namespace

void Fix_Reference(Molecule_Type& molecule, Molecule_Type* result, std::optional<int> origin, std::optional<int> x_axis,
                   std::optional<int> xy_plane) {
  if (result == &molecule) result = nullptr;  // the molecule itself receives the result
  if (result) *result = Molecule_Type{};
  int o = origin.value_or(1), x = x_axis.value_or(2), p = xy_plane.value_or(3);
  Reset_Error_Molecules();
  if (o == x) return Set_Molecule_Error("The atom defining origin and X axis is the same");
  if (p == o || p == x)
    return Set_Molecule_Error("The atom defining the Plane XY is equal to the origin or that define the X axis");
  // A number that causes a move must name an atom of the molecule.
  const int n = molecule.N_Atoms;
  // The length of Atom_Conn stands for all per-atom arrays, so a count without arrays behind it
  // never reaches the rotation.
  const bool sized = static_cast<int>(molecule.Atom_Conn.size()) == n;
  auto outside = [&](int k) { return k < 1 || k > n || !sized; };
  if ((o != 1 && outside(o)) || (x != 2 && outside(x)) || (p != 3 && outside(p)))
    return Set_Molecule_Error("Error in Fix_Reference: a reference atom is not in the molecule");

  Molecule_Type w = molecule;
  if (o != 1) {
    Move_Atom(w, 0, o - 1);
    if (w.Connectivity_Set) Renumber(w, 1, o);
    // x and p name atoms by their old places, so those in front of the moved origin shift by one.
    // With o = 3, x = 1, p = 2 they become 2 and 3, and no further move is needed.
    if (x < o) ++x;
    if (p < o) ++p;
  }
  if (x != 2) {
    Move_Atom(w, 1, x - 1);
    if (w.Connectivity_Set) Renumber(w, 2, x);
    if (p < x) ++p;
  }
  if (p != 3) {
    Move_Atom(w, 2, p - 1);
    if (w.Connectivity_Set) Renumber(w, 3, p);
  }
  if (result) {
    if (w.N_Atoms <= 0) return Set_Molecule_Error("Error in Fix_Reference: The optional variable was not dimensioned!");
    *result = std::move(w);
  } else {
    molecule = std::move(w);
  }
}

void Fix_Orient_Cartesian(Molecule_Type& molecule, Molecule_Type* result, std::optional<int> origin,
                          std::optional<int> x_axis, std::optional<int> xy_plane, Mat3f* frame) {
  if (result == &molecule) result = nullptr;
  if (result) *result = Molecule_Type{};
  Molecule_Type w;
  Fix_Reference(molecule, &w, origin, x_axis, xy_plane);
  if (Molecule_Error) return;
  std::vector<Vec3f>& x = w.Atom_Coord;
  if (x.empty()) {
    if (frame) *frame = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  } else {
    const Vec3f x1 = x[0];
    for (Vec3f& v : x)
      for (int k = 0; k < 3; ++k) v[k] -= x1[k];
    x[0] = {0, 0, 0};
  }
  if (x.size() >= 2) {
    const float d2 = Length(x[1]);
    // Written as a negation so that a NaN length is refused along with zero.
    if (!(d2 > 0.0f) || !std::isfinite(d2))
      return Set_Molecule_Error("Error in Fix_Orient_Cartesian: the origin and X-axis atoms coincide");
    const Vec3f e1{x[1][0] / d2, x[1][1] / d2, x[1][2] / d2};
    // Without a third atom the plane is free: the coordinate axis least along e1 fixes it.
    Vec3f third{};
    if (x.size() >= 3) {
      third = x[2];
    } else {
      // For e1 = (0.8, 0, 0.6) this picks y. The smallest component of a unit vector is at most
      // 0.58 in size, so the cross product below cannot vanish.
      int k = 0;
      for (int a = 1; a < 3; ++a)
        if (std::fabs(e1[a]) < std::fabs(e1[k])) k = a;
      third[k] = 1.0f;
    }
    const Vec3f t = math3d::Cross_Product_Real(e1, third);
    const float lt = Length(t);
    if (!(lt > 0.0f) || !std::isfinite(lt))
      return Set_Molecule_Error("Error in Fix_Orient_Cartesian: the three reference atoms lie on one line");
    const Vec3f e3{t[0] / lt, t[1] / lt, t[2] / lt};
    // e3 and e1 are perpendicular unit vectors, so e2 has unit length without a division.
    const Vec3f e2 = math3d::Cross_Product_Real(e3, e1);
    if (frame)
      for (int r = 0; r < 3; ++r) (*frame)[r] = {e1[r], e2[r], e3[r]};
    // The dot products apply the transpose of frame, so frame times a new coordinate gives back
    // the old one relative to atom 1.
    for (std::size_t j = 1; j < x.size(); ++j) x[j] = {Dot(e1, x[j]), Dot(e2, x[j]), Dot(e3, x[j])};
  } else if (frame) {
    *frame = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  }

  // The molecule is first written here, so every error return above leaves it unchanged.
  if (result) *result = std::move(w);
  else molecule = std::move(w);
}

}  // namespace quellix::molecules

// Z-matrix values of one atom (distance, bond angle, torsion angle) against three reference
// positions, and the placement of an atom from them. Positions Cartesian in angstrom, angles
// in degrees; the torsion has the sign opposite to the IUPAC dihedral angle.
#pragma once

#include "math/small_types.h"

namespace quellix::molecules {

// The angle in degrees (0 to 180) between u and v, taken as atan2(|u x v|, u . v), which keeps
// its precision near 0 and 180 where an arc cosine loses half the digits; 0 when either is zero.
float Angle_Between(const Vec3f& u, const Vec3f& v);

// values = (|p - a|, angle at a between p and b, torsion of the chain p-a-b-c), the torsion in
// (-180, 180]. False, values untouched, when a and b coincide or when p lies off the line a-b
// while a, b and c lie on one line: the angles are then undefined.
[[nodiscard]] bool Calc_Zmatrix_Values(Vec3f& values, const Vec3f& p, const Vec3f& a, const Vec3f& b, const Vec3f& c);

// x = the position at distance values[0] from a, making the angle values[1] at a with b and the
// torsion values[2] about a-b towards c (0: cis, on the side of c), any torsion taken modulo 360
// (t, t + 360 and t - 360 place the same atom) and a bond angle beyond 0..180 as the direction it
// points (200 places the atom of 160 with the torsion turned by 180). False, x untouched, when a
// and b coincide or, for an atom off the line a-b, when a, b and c lie on one line.
[[nodiscard]] bool Place_Atom_By_Zmatrix(const Vec3f& values, Vec3f& x, const Vec3f& a, const Vec3f& b, const Vec3f& c);

}  // namespace quellix::molecules

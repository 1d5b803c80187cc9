// Structure factor of rigid-body phases (Jbt 4): free atoms and rigid-body groups, TLS thermal
// motion of whole groups, with the derivatives of the intensity with respect to every refined
// parameter of the phase (free atoms, group origins, angles, internal coordinates, satellite
// groups, TLS tensors and object parameters); the lean twin of the global search; the small
// calculus of group positions and TLS exponents.
#pragma once

#include <array>

#include "sfac/sf_common.h"

namespace tarnvale {

// The cycle number of the last rigid-body structure factor (either routine): a new number clears
// every phase's set-up flag.
inline int RB_Last_Cycle = -1;

// The squared structure factor of reflection `reflection` of rigid-body phase `phase` times the
// phase's Lattice_Factor_Sq; ASFA, BSFA (and FHASEN when asked) of the reflection; derivatives
// added to DERIV when the run refines the phase's atoms.
void Calc_RigidBody_Structure_Factor(int pattern, int reflection, int phase, int nsym, int nat, int offset, int cen,
                                     const Vec3f& h, float s2, float& result);

// The intensity alone for the global search: no TLS, no objects, no phase, no derivatives.
void Calc_RigidBody_Structure_Factor_SA(int pattern, int reflection, int phase, int nsym, int nat, int offset, int cen,
                                        const Vec3f& h, float s2, float& result);

// The positions of the group atoms of rigid-body phase `phase` regenerated from the phase's
// current group parameters (origins, angles in radians, internal coordinates), as the global
// search computes them; the phase's set-up flag is left set. Nothing is done before the
// structure-factor set-up has given the phase its cell.
void Regenerate_Rigid_Body_Positions(int phase, int nat, int offset);

// The same placement in the cell of the given lengths and angles (a refined cell the structure
// factors have not taken yet), the structure factors' cell of the phase left as it was; in their
// cell when the given one is no cell.
void Place_Rigid_Body_Groups_In_Cell(int phase, int nat, int offset, const Vec3f& lengths, const Vec3f& angles);

// J[(i - 1) 6 + p - 1] = d x_i / d q_p of x = Rz(Phi) Ry(Theta) u, u = (r sin t cos(f + chi),
// r sin t sin(f + chi), r cos t), q = (Theta, Phi, chi, r, t, f).
void Get_TLS_Atom_Derivatives(float theta_g, float phi_g, float chi_g, float r, float theta, float phi,
                              std::array<float, 18>& j);

// The derivatives of the exponent E = -2 pi^2 hc^T U hc (hc = O^T v, the Cartesian reflection
// vector of v = h R; O the Cartesian-to-fractional matrix), U = T + A L A^T + A S + S^T A^T of an
// atom at (x, y, z) from the TLS centre, with respect to T (6), L (6), S (9) in the stored orders
// (T11 T22 T33 T12 T13 T23, the same for L, S11 S22 S33 S12 S13 S23 S21 S31 S32). S22 is held at
// -(S11 + S33): d(13) and d(15) are the derivatives with respect to S11 and S33 under that
// constraint, d(14), of the dependent S22, is 0.
void Calc_TLS_Temperature_Terms(const Vec3f& v, const Mat3f& o, float x, float y, float z, std::array<float, 21>& d);

// U (Cartesian, symmetric, 6 elements 11 22 33 12 13 23) of an atom at r from the TLS centre.
std::array<float, 6> TLS_U_Matrix(const std::array<float, 6>& t, const std::array<float, 6>& l,
                                  const std::array<float, 9>& s, const Vec3f& r);

}  // namespace tarnvale

// Standard uncertainties of a distance, a bond angle and a torsion angle by first-order
// propagation of the s.u. of fractional positions (and, for distances and angles, of the cell
// parameters), correlations ignored.
//
// d holds the derivatives of Cr_Orth_cel with respect to a, b, c, alpha, beta, gamma (angles per
// radian), as Get_Orth_Matrix_Derivatives gives them for the same cell. Angles in degrees.
#pragma once

#include <array>

#include "math/small_types.h"
#include "metrics/cell.h"

namespace quellix::geometry {

// A distance of at most this counts as zero.
inline constexpr float Zero_Distance = 1.0e-4f;

// Distance between x0 and x1 and its s.u. Coincident positions (distance at most 1e-4) give
// sdist = 0 and set the module's error state; the state is otherwise left alone.
void Calc_Distance_Sigma(const metrics::Cell_Type& cell, const std::array<Mat3f, 6>& d, const Vec3f& x0,
                         const Vec3f& x1, const Vec3f& s0, const Vec3f& s1, float& dist, float& sdist);
// Angle at xb of xa-xb-xc and its s.u.; clears the error state first. A zero distance among the
// three gives 0, 0 with "Some of the distances between atoms are zero! ".
void Calc_Angle_Sigma(const metrics::Cell_Type& cell, const std::array<Mat3f, 6>& d, const Vec3f& xa, const Vec3f& xb,
                      const Vec3f& xc, const Vec3f& sa, const Vec3f& sb, const Vec3f& sc, float& angle, float& sangle);
// Torsion angle of x1-x2-x3-x4 with the sign of the triple product b1.(b2 x b3) of the bonds
// (the opposite of Calc_Torsion_Angle) and its s.u. from the position s.u. only; clears the
// error state first and answers degenerate chains with 0, 0 and the error set.
void Calc_Torsion_Sigma(const metrics::Cell_Type& cell, const Vec3f& x1, const Vec3f& x2, const Vec3f& x3,
                        const Vec3f& x4, const Vec3f& s1, const Vec3f& s2, const Vec3f& s3, const Vec3f& s4, float& tau,
                        float& stau);

}  // namespace quellix::geometry

// What every profile sum does after its peaks: the background derivatives, YC, the point's
// weight and its terms of the normal equations. One copy for every kind of pattern.
#pragma once

namespace tarnvale {

// A variance of zero would give an infinite weight: it counts as 1, as the data readers store it.
inline float Floor_Variance(float v) { return v < 1.0e-5f ? 1.0f : v; }

// Point i of pattern n at x, whose peaks sum to yc and whose peak derivatives are in Point_Deriv:
// adds the background derivatives, stores YC(i,n) and, unless the job only calculates, weighs
// the point by the pattern's scheme Iwg and adds it to VX and the upper triangle of RJAC over
// the parameters it touched.
void Finish_Profile_Point(int i, int n, float x, float yc);

}  // namespace tarnvale

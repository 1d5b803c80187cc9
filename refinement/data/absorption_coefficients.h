// Coefficients of the cylindrical-sample absorption correction of a time-of-flight bank,
// evaluated at the sine of the bank's Bragg angle.
#pragma once

namespace tarnvale {

// a1, a2: the two-term exponential form exp(-(a1 y + a2 y^2)); c0..c3: the series
// exp(-y (c0 + y (c1 + y (c2 + y c3)))) below muR = 3; u, v, g, p: the form
// u + (v - u)/((y - 3) g + 1)^p from muR = 3 on.
struct Cylinder_Absorption_Coefficients {
  float a1 = 0.0f, a2 = 0.0f;
  float c0 = 0.0f, c1 = 0.0f, c2 = 0.0f, c3 = 0.0f;
  float u = 0.0f, v = 0.0f, g = 0.0f, p = 0.0f;
};

inline Cylinder_Absorption_Coefficients Absorption_Coefficients;

// Stores the coefficients for s = sin(theta) of the bank.
void Set_Absorption_Coefficients(float s);

}  // namespace tarnvale

// The powder spectrum of the layer stack and its instrumental broadening: the common l spacing
// of sharp reflections, the list of sharp reflections, spreading by finite lateral width, the
// unbroadened spectrum rod by rod, and the Gaussian, Lorentzian and pseudo-Voigt convolutions.
#pragma once

#include <string_view>

#include "rod_integration.h"

namespace stavel {

// Common l spacing of the closed stacking loops (sets l_step_valid); 0 when there is none.
double L_STEP(bool& ok);

// Records (h, k, nint(l)) with its 2theta when l lies within 0.01 of a whole number.
void Add_Bragg_Position(int h, int k, double l);

// Adds the intensity x of spectrum step i spread by the finite lateral width of the layers.
void Spread_Lateral_Width(int h, int k, double l0, double l1, double x, int i, int n);

// The unbroadened spectrum over th2_min..th2_max into spectrum(1..n_points).
bool GETSPC(Rod_Integrator integrator, std::string_view input_name);

// The calculated powder pattern: GETSPC, the near-origin cut-off and the broadening.
void GOSPEC(std::string_view input_name, std::string_view output_name, bool& ok);

// The broadening steps alone; each may reset its cut-off angle (radians) to 0.
void GAUSSN(double& th2_low);
void LORNZN(double& th2_low);
// PV: each point's pseudo-Voigt (Thompson-Cox-Hastings width and mixing at its angle, and the
// second wavelength) in full within a few widths of it; the Lorentzian tails beyond, where the
// Gaussians have vanished, for all points at once by the fast transform of their series in
// 1 / k: the same spectrum within single-precision rounding, in a time about linear in points.
void PV(double& th2_low);

}  // namespace stavel

// What the cycle driver needs of the per-cycle listing: the shifts applied to the refined
// values within their box limits, and the residual sum of a profile pattern.
#pragma once

#include <array>

namespace tarnvale {

// S_n = sum over the points of pattern n outside the excluded regions of (y - yc - b)^2 / var,
// left by Calc_Serial_Correlation; index 1..80.
inline std::array<float, 81> Pattern_Residual_Sum{};

// Applies shift x factor to value for parameter p, held within the box limits of p: the first
// time in a cycle a limited parameter is shifted the applied shift is kept (SHF, IANA) and a
// value beyond a limit is set to it (JPOUT records p, negative for the lower limit); later uses
// of p in the same cycle add the kept shift times their factor.
void Apply_Shift_With_Limits(float& value, float shift, float factor, int p, int& count);

// Applies the shifts VX to every refined value of the model (multiplier times the relaxation
// factor of its kind: R_at atom positions, R_an the other atom parameters, R_pr profile and
// phase parameters, R_gl global parameters), then re-estimates the Fourier-filtered
// backgrounds. With the final flag 123 nothing is shifted.
void List_Cycle_Atoms(int cycle, int final_flag);

// The residual sum S_n of profile pattern n (Pattern_Residual_Sum).
void Calc_Serial_Correlation(int n, int cycle, int final_flag);

}  // namespace tarnvale

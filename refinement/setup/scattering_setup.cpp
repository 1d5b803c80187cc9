// Per phase and pattern, the starting quantities of the reflection builders.
#include "setup/scattering_setup.h"

#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "setup/reflection_sort.h"
#include "base/setup_state.h"
#include "base/run_arrays.h"
#include "model/pcr_codes.h"
#include "base/parameter_slots.h"

namespace tarnvale {

// Prepares the state the reflection work starts from, in three independent steps.
// Set_Pattern_Working_Quantities copies one phase's parameters into Setup_Patterns, which has one
// entry per pattern, so the next phase overwrites it. Set_Plot_Range settles limits that belong to
// the pattern alone. Apply_Multiplicity_To_LP scales stored factors in place, so a second call on
// the same block would multiply them twice.
void Set_Pattern_Working_Quantities(int phase, int pattern) {
  Setup_Pattern_State& st = Setup_State.Setup_Patterns[pattern];
  const PCR_Pattern_Type& pat = PCR_Patterns[pattern];
  for (int iw = 1; iw <= 2; ++iw) {
    // U, V, W, or those of lambda(2).
    const int base = iw == 2 && pat.Ratio_Negative != 0 ? par::U_Lam2 : par::U;
    st.U[iw] = PAR(phase, base, pattern);
    st.V[iw] = PAR(phase, base + 1, pattern);
    st.W[iw] = PAR(phase, base + 2, pattern);
  }
  // With another profile, X and Y keep whatever the pattern's state held before.
  if (PCR_Phases[phase].Npr[pattern] == Npr_TCH) {
    st.X = PAR(phase, par::X, pattern);
    st.Y = PAR(phase, par::Y, pattern);
  }
  // Cell_A..Cell_F, the coefficients of 1/d^2 = A h^2 + B k^2 + C l^2 + D kl + E hl + F hk.
  st.Q = {};
  // Only the upper triangle is filled and the cross terms go in undoubled, so summing Q[i][j] h_i
  // h_j over all i and j gives 1/d^2 directly.
  st.Q[0][0] = PAR(phase, par::Cell_A, pattern);
  st.Q[1][1] = PAR(phase, par::Cell_B, pattern);
  st.Q[2][2] = PAR(phase, par::Cell_C, pattern);
  st.Q[1][2] = PAR(phase, par::Cell_D, pattern);
  st.Q[0][2] = PAR(phase, par::Cell_E, pattern);
  st.Q[0][1] = PAR(phase, par::Cell_F, pattern);
}

void Set_Plot_Range(int pattern) {
  PCR_Pattern_Type& pat = PCR_Patterns[pattern];
  float g = pat.Thmin, h = pat.Thmax;
  if (pat.Nex >= 1) {
    // Data from 10 with a first region 0..12 start at 12.
    if (pat.Thmin >= pat.Excl_Low[1] && pat.Thmin < pat.Excl_High[1]) g = pat.Excl_High[1];
    const std::size_t last = pat.Nex;
    if (pat.Thmax > pat.Excl_Low[last] && pat.Thmax <= pat.Excl_High[last]) h = pat.Excl_Low[last];
  }
  // A range narrower than 1% of Thmax counts as not given: with Thmax 150, anything under 1.5.
  if (pat.Th2_TOF2 - pat.Th1_TOF1 < 0.01f * pat.Thmax) {
    pat.Th1_TOF1 = g;
    pat.Th2_TOF2 = h;
  }
  if (pat.Th1_TOF1 <= 0.0f || pat.Th1_TOF1 < g) pat.Th1_TOF1 = g;
  if (pat.Th2_TOF2 <= 0.0f || pat.Th2_TOF2 > h) pat.Th2_TOF2 = h;
}

void Apply_Multiplicity_To_LP(int phase, int pattern) {
  int first = 1, count = 0;
  Reflection_Block(pattern, phase, first, count);
  for (int n = first; n < first + count; ++n)
    Refl_Arrays.REFS(n, 3, pattern) *= static_cast<float>(Refl_Arrays.MLT(n, pattern));
}

}  // namespace tarnvale

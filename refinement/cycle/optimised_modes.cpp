// The calculation modes' choice of routine family and the restricted shape selector.
#include "cycle/optimised_modes.h"

#include "profile/peak_shapes.h"
#include "model/pcr_model.h"
#include "profiles/pseudo_voigt.h"
#include "base/setup_state.h"
#include "base/screen_messages.h"

namespace tarnvale {

CW_Family Pattern_Family(int n, const Setup_State_Type& setup) {
  const int mode = setup.Setup_Patterns[n].Calc_Mode;
  // Modes matching neither test, such as 0, 3 or 7, fall through to the general pair.
  if (mode == 1 || mode == 5) return CW_Family::Fast_Nuclear;
  if (mode >= 10) return CW_Family::Pseudo_Voigt;
  return CW_Family::General;
}

float Calc_Profile_Function_Opt(int n, int nprof, float u) {
  Profile_Point_State_Type& s = Profile_Point_State;
  s.Shape_Slope = 0.0f;
  // The caller must have set Iph and filled Shape_Eta for this phase and pattern beforehand.
  const int p = s.Iph;
  const float eta = Shape_Eta[p][n];
  switch (nprof) {
    case Npr_Pseudo_Voigt: {
      const float v = Pseudo_Voigt_Value(eta, u);
      // The slope is kept relative to the value, so the width divided out below cancels from it; a
      // zero value gives 0 instead of a division by zero.
      s.Shape_Slope = v != 0.0f ? Pseudo_Voigt_Slope(eta, u) / v : 0.0f;
      return v / s.Fwhm;
    }
    case Npr_TCH:
    // Here u goes unused and the result is returned without dividing by Fwhm.
    case Npr_PV_Axial: return Asymmetric_PV_Shape(eta);
    default: Show_Stop_Warning(" Illegal profile function request", 1); return 0.0f;
  }
}

}  // namespace tarnvale

// Peak positions of the reflections on the x axes of their patterns.
#include "profile/peak_position.h"

#include <cmath>

#include "base/parameter_slots.h"
#include "base/reflection_code.h"
#include "base/run_arrays.h"
#include "data/resolution_file.h"
#include "model/pcr_codes.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"

namespace tarnvale {

namespace {
constexpr float Deg = 57.29578f;  // 180/pi
}  // namespace

// The angle comes in degrees and is divided by Deg for the radian functions. At two_theta = 60 the
// sine term is 0.866; the cosine term is 0.5 with Debye_Scherrer set and 0.866 without.
Displacement_Factors CW_Displacement_Factors(int n, float two_theta) {
  const PCR_Pattern_Type& pat = PCR_Patterns[n];
  return {pat.Debye_Scherrer ? std::cos(two_theta / Deg) : std::cos(two_theta / (2.0f * Deg)),
          std::sin(two_theta / Deg)};
}

float Peak_Position(int n, int p, float centre, float d) {
  const PCR_Pattern_Type& pat = PCR_Patterns[n];
  // Guards each PCR_Phases[p] below. A p out of range is no error: the peak then gets the
  // pattern's own terms alone.
  const bool phase = p >= 1 && p <= PCR.Nph && p <= PCR_Max_Phases;
  switch (pat.Uni) {
    case Uni_Angle: {
      const bool shifts = phase && PCR_Phases[p].Ph_Shift[n] != 0;
      auto shift = [&](int s) { return shifts ? PCR_Phases[p].PAR(s, n) : 0.0f; };
      // Taken at the stored centre, not at the displaced position, so the sum is explicit and
      // needs no iteration.
      const Displacement_Factors f = CW_Displacement_Factors(n, centre);
      return pat.GLB[glb::Zero] + centre + shift(par::phZero) +
             (pat.GLB[glb::SySin] + shift(par::phSySin)) * f.sin_term +
             (pat.GLB[glb::SyCos] + shift(par::phSyCos)) * f.cos_term;
    }
    case Uni_TOF: {
      // Must come before the general sum, which would add the zeros and the d^2 term to a finished
      // position.
      if (phase && PCR_Phases[p].Npr[n] == Npr_TOF_Epithermal) return centre;
      const float zero = pat.GLB[glb::Zero] + IRF[n].Zero_i;
      return zero + centre + pat.Dtt2_Total * d * d;
    }
    case Uni_Energy: {
      const float zero = pat.GLB[glb::Zero] + IRF[n].Zero_i;
      // A d of zero or less drops the term instead of dividing by zero. With Dtt2_Total = 8 and d
      // = 2 it adds 2.
      return zero + centre + (d > 0.0f ? pat.Dtt2_Total / (d * d) : 0.0f);
    }
    default: return centre;
  }
}

float Reflection_Peak_Position(int n, int k) {
  const Refl_Arrays_Type& ra = Refl_Arrays;
  return Peak_Position(n, Decode_Reflection_Code(ra.IREFS(k, n)).phase, ra.REFS(k, 2, n), ra.REFS(k, 4, n));
}

}  // namespace tarnvale

// Single-crystal extinction corrections and their derivatives.
#include "data/sx_extinction.h"

#include <cmath>

#include "model/pcr_phase_model.h"
#include "base/run_arrays.h"
#include "base/shell_state.h"
#include "system/format_engine.h"
#include "base/parameter_slots.h"

namespace tarnvale {

namespace {

// Turns one reflection's F^2 and geometry into an extinction factor in CORR and puts the matching
// parameter derivatives in DERIV. Calc_Extinction_SX first settles the factor a, then leaves early
// for reflections that need no model, and otherwise branches into the Shelx-like root or the
// Becker-Coppens expression. Geometry that a model cannot take goes through Warn, which raises the
// shared Extinction_Warning with the indices, and the reflection falls back to CORR = a with DERIV
// untouched.
void Warn(const std::array<float, 3>& h) {
  Extinction_Warning.Raised = true;
  Extinction_Warning.Line = quellix::system::Write_Format(
      "(a,3f8.2,a)", " ----> WARNING!: Extinction correction fixed to 1.0 for reflection: ", h[0], h[1], h[2],
      "  Check cell parameters !!!");
}

// DERIV(number of slot) = value when the slot's parameter is refined.
void Set_Derivative(int phase, int slot, int pattern, float value) {
  // PAR_Aux holds the parameter number as a float; a slot that is not refined has none above 0,
  // and the test keeps such a number from indexing DERIV.
  const int number = static_cast<int>(PAR_Aux(phase, slot, pattern));
  if (number > 0) Refined_Params.DERIV[number] = value;
}

}  // namespace

const char* Extinction_Model_Name(int model) {
  switch (model) {
    case 1: return "Shelx-like Isotropic     ";
    case 2: return "Becker-Coppens Gaussian  ";
    case 3: return "Becker-Coppens Lorentzian";
    case 4: return "Shelx-like Anisotropic   ";
    default: return "No correction            ";
  }
}

void Calc_Extinction_SX(int pattern, int n, int phase, const std::array<float, 3>& h, float s, float lambda) {
  PCR_Phase_Type& ph = PCR_Phases[phase];
  Refl_Arrays_Type& ra = Refl_Arrays;
  float& corr = ra.CORR(n, pattern);
  const int jtyp = ph.Jtyp[pattern];
  // 1. Intensity factor: merged satellites count Nvk times; time-of-flight entries carry their own.
  float a = 1.0f;
  if (ph.Nvk_Negative == 'Y' && ph.Magnetic.Mag_Merge && ra.IHKL(n, pattern) != 0) a = static_cast<float>(ph.Nvk);
  if (jtyp == -1 && ra.REFS(n, 6, pattern) > 0.0f) a *= ra.REFS(n, 6, pattern);
  // 2-4. Null reflection, powder integrated data, no model.
  if (std::fabs(h[0]) + std::fabs(h[1]) + std::fabs(h[2]) <= 1.0e-5f) {
    corr = a;
    return;
  }
  if (std::abs(Integrated_Data_Kind[phase][pattern]) > 1) {
    corr = ra.REFS(n, 1, pattern);
    return;
  }
  const int model = ph.Ext_Model;
  if (model < 1 || model > 4) {
    corr = a;
    return;
  }
  const float f2 = ra.FF(n, pattern);
  const float sin_t = lambda * std::sqrt(s);
  const bool cw = jtyp != -1;
  // Outside the reach of the geometry (or 2theta = 180 degrees, where sin 2theta vanishes).
  if (!(std::fabs(sin_t) <= 1.0f) && (cw || model == 1 || model == 4)) {
    Warn(h);
    corr = a;
    return;
  }
  // Becker-Coppens time-of-flight reflections get here even with sin_t above 1, because their Q
  // comes from s alone; the clamp keeps asin from returning NaN.
  const float theta = std::asin(std::fmin(sin_t, 1.0f));
  const float sin_2t = std::sin(2.0f * theta);
  auto Ext = [&](int j) -> float& { return PAR(phase, par::Ext1 + j - 1, pattern); };

  if (model == 1 || model == 4) {
    if (std::fabs(sin_2t) < 1.0e-6f) {
      Warn(h);
      corr = a;
      return;
    }
    const float l3 = lambda * lambda * lambda;
    float q = 0.0f, y = 0.0f;
    std::array<float, 7> m{};
    if (model == 1) {
      // With lambda = 1, F^2 = 1000 and sin 2theta = 0.5, y is 2; Ext1 = 1.5 then gives E =
      // 1/sqrt(1 + 3) = 0.5 and a derivative entry of -0.5 * 2 * 0.25 * 1000 = -250.
      y = 0.001f * l3 * f2 / sin_2t;
      // Ext refers to PAR itself, so a negative isotropic parameter is reset in the model too, not
      // just for this reflection.
      if (Ext(1) < 0.0f) Ext(1) = 1.0e-5f;
      q = Ext(1);
      m[1] = 1.0f;
    } else {
      const float c = (jtyp == 0 || jtyp == 2) ? 1.0e-6f : 1.0e-3f;
      // s cannot be 0 here: it would make theta and sin 2theta 0, and the test above has then
      // already returned.
      y = 0.25f * c * l3 * f2 / (s * sin_2t);
      m = {0.0f, h[0] * h[0], h[1] * h[1], h[2] * h[2], h[0] * h[1], h[0] * h[2], h[1] * h[2]};
      for (int j = 1; j <= 6; ++j) q += Ext(j) * m[j];
    }
    // Negative anisotropic parameters are allowed, but not a negative argument of the root.
    if (!(1.0f + q * y > 0.0f)) {
      Warn(h);
      corr = a;
      return;
    }
    const float e = 1.0f / std::sqrt(1.0f + q * y);
    corr = a * e;
    // dE/dExt_j = -y E^3 m_j / 2.
    const int last = model == 1 ? 1 : 6;
    for (int j = 1; j <= last; ++j) Set_Derivative(phase, par::Ext1 + j - 1, pattern, -0.5f * y * e * e * m[j] * f2);
    return;
  }

  // Becker-Coppens, models 2 and 3.
  const float ext1 = Ext(1), ext2 = Ext(2);
  if (ext2 == 0.0f || (cw && std::fabs(sin_2t) < 1.0e-6f)) {
    Warn(h);
    corr = a;
    return;
  }
  const float Q = cw ? lambda / sin_2t : 1.0f / s;
  const float u = 1.5f * ext1 / Q;
  float g = 0.0f, w = 0.0f;
  if (model == 2) {
    g = 1.0f / std::sqrt(1.0f + u * u / (2.0f * ext2 * ext2));
    w = u * g / (2.0f * ext2 * ext2);
  } else {
    g = 1.0f / (1.0f + u / (1.5f * ext2));
    w = 1.0f / (1.5f * ext2);
  }
  const float x_per_ext1 = ra.REFS(n, 1, pattern) * f2 * g / Q;  // x / Ext1, defined at Ext1 = 0
  const float x = x_per_ext1 * ext1;
  const float A = ra.REFS(n, 2, pattern), B = ra.REFS(n, 3, pattern);
  const float D = 1.0f + B * x;
  const float T = 1.0f + 2.0f * x + A * x * x / D;
  const float e = 1.0f / std::sqrt(T);
  corr = a * e;
  // dE/dx = -E^3 (1 + A x (1 + B x / 2) / D^2), the derivative of T^(-1/2).
  const float de_dx = -(1.0f + A * x * (1.0f + 0.5f * B * x) / (D * D)) * e * e * e;
  // u g w is minus the logarithmic derivative of g by u, which lets both models share the two
  // lines below. For a Gaussian with u = 2 and Ext2 = 1, g = w = 0.577 and ugw = 0.667, so x grows
  // with Ext1 at a third of x_per_ext1.
  const float ugw = u * g * w;
  Set_Derivative(phase, par::Ext1, pattern, f2 / e * de_dx * x_per_ext1 * (1.0f - ugw));
  Set_Derivative(phase, par::Ext1 + 1, pattern, f2 / e * de_dx * x * ugw / ext2);
}

}  // namespace tarnvale

// Per-reflection intensity factors of powder data with their derivatives.
#include "setup/pref_orientation.h"

#include <cmath>
#include <algorithm>
#include <cstddef>

#include "codes/refinement_codes.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "base/run_arrays.h"
#include "base/setup_state.h"
#include "base/screen_messages.h"
#include "model/pcr_codes.h"
#include "base/parameter_slots.h"

namespace tarnvale {

using quellix::Mat3f;
using quellix::Vec3f;

namespace {

// The square of a 90 degree angle in radians, used when the reflection is perpendicular to the
// axis and the arctangent below would divide by zero.
constexpr float Half_Pi_Squared = 2.4674013f;

// The parameter number that a refinement code carries (0: not refined).
int Parameter_Of(float code) {
  // The sign is dropped before the number is read: 21.0 gives 2 and -31.0 gives 3. The small
  // addition before truncation keeps a code stored as 29.99999 from falling to 2 instead of 3.
  const float a = std::fabs(code);
  if (a < 1.0e-5f) return 0;
  return static_cast<int>((a + 1.0e-4f) / 10.0f);
}

// The parameter number of a slot and the factor of its derivative: in the cycles the codes are
// decoded (the code slot holds the multiplier, the third table the number); in the composed form
// the code is 10 x number + multiplier.
struct Refined_Slot {
  // Number 0 marks a slot that is not refined; the functions that add derivatives skip it.
  int number = 0;
  float multiplier = 1.0f;
};
Refined_Slot Slot_Of(float code, float aux) {
  // Once the codes are decoded, the code slot no longer contains a number, so dividing it by ten
  // would give a wrong parameter; the number must come from the third table.
  if (Codes_Decoded) return {static_cast<int>(aux), code};
  return {Parameter_Of(code), code < 0.0f ? -1.0f : 1.0f};
}
int Phase_Parameter(int phase, int slot, int pattern) {
  return Slot_Of(PAR_Code(phase, slot, pattern), PAR_Aux(phase, slot, pattern)).number;
}
// DERIV(number) (the thread's derivative row) += v times the multiplier of a refined phase slot, or of a global slot.
void Add_Phase_Derivative(int phase, int slot, int pattern, float v) {
  const Refined_Slot r = Slot_Of(PAR_Code(phase, slot, pattern), PAR_Aux(phase, slot, pattern));
  // The term is added, not assigned, because several slots may carry the same parameter number and
  // their contributions must sum.
  if (r.number > 0) Deriv_Row()[r.number] += v * r.multiplier;
}
void Add_Global_Derivative(int pattern, int slot, float v) {
  const PCR_Pattern_Type& pat = PCR_Patterns[pattern];
  const Refined_Slot r = Slot_Of(pat.GLB_Code[slot], pat.GLB_Aux[slot]);
  if (r.number > 0) Deriv_Row()[r.number] += v * r.multiplier;
}

// h.G*.H for the symmetric reciprocal metric.
inline float Metric_Product(const Vec3f& h, const Mat3f& g, const float* axis) {
  // Each off-diagonal element serves both of its symmetric partners, so only the upper triangle of
  // the metric is read.
  return h[0] * axis[0] * g[0][0] + h[1] * axis[1] * g[1][1] + h[2] * axis[2] * g[2][2] +
         (h[0] * axis[1] + h[1] * axis[0]) * g[0][1] + (h[0] * axis[2] + h[2] * axis[0]) * g[0][2] +
         (h[1] * axis[2] + h[2] * axis[1]) * g[1][2];
}

// cos^2 between h and the axis: (h.G*.H)^2 / (|h|^2 |H|^2).
inline float Cosine_Squared(const Vec3f& h, const Mat3f& g, const float* axis, float h2, float axis2) {
  // A zero length of either vector gives 0 instead of a division by zero, which the callers then
  // treat as a perpendicular axis.
  const float denominator = h2 * axis2;
  if (denominator <= 0.0f) return 0.0f;
  const float p = Metric_Product(h, g, axis);
  return p * p / denominator;
}

// March-Dollase term e^(-3/2) and its derivative factor (2 r c2 - |1 - c2|/r^2) e^(-5/2).
inline void March_Dollase(float r, float c2, float& term, float& factor) {
  // Needs r > 0, which the callers check. For r = 0.5 and c2 = 1, e = 0.25 and the term is 1/(0.25
  // x 0.5) = 8; for c2 = 0, e = 2 and the term is about 0.354. The factor lacks the -3/2 of the
  // derivative, which the callers apply. The absolute value absorbs a c2 rounded slightly above 1.
  const float sin2 = std::fabs(1.0f - c2);
  const float e = r * r * c2 + sin2 / r;
  const float root = std::sqrt(e);
  term = 1.0f / (e * root);
  factor = (2.0f * r * c2 - sin2 / (r * r)) * term / e;
}

// Equivalents of h over which the multi-axial and March-Dollase averages run.
int Average_Count(const PCR_Phase_Type& ph) {
  const auto& g = ph.Magnetic.SpG;
  const int m = g.Num_Reduced_Ops;
  // A centre code of 0 would wipe out the product, so it counts double like code 2: 8 reduced
  // operators give 16 in both cases, and 8 for code 1. The count is then held to the operators
  // present, and 0 tells the caller to use h alone.
  int n = g.Centre_Code == 0 ? 2 * m : m * g.Centre_Code;
  if (ph.Magnetic.Sym_Fixed) n = m;
  if (n > static_cast<int>(g.Operators.size())) n = static_cast<int>(g.Operators.size());
  return n < 1 ? 0 : n;
}

// The index is multiplied as a row vector from the left, h R, which is how reflection indices
// transform under a rotation given for coordinates.
inline Vec3f Row_Times(const Vec3f& h, const quellix::Mat3i& r) {
  return {h[0] * r[0][0] + h[1] * r[1][0] + h[2] * r[2][0], h[0] * r[0][1] + h[1] * r[1][1] + h[2] * r[2][1],
          h[0] * r[0][2] + h[1] * r[1][2] + h[2] * r[2][2]};
}

}  // namespace

Pref_Orientation_Result Pref_Orientation_Factor(int pattern, int phase, Pref_Orientation_Kind kind, const Vec3f& h,
                                                const Mat3f& gr, float inv_d2, float sin_theta, bool derivatives) {
  Pref_Orientation_Result out;
  const PCR_Pattern_Type& pat = PCR_Patterns[pattern];
  PCR_Phase_Type& ph = PCR_Phases[phase];
  const int nor = pat.Nor;
  const float g1 = PAR(phase, par::Pref1, pattern), g2 = PAR(phase, par::Pref2, pattern);
  const bool g1_refined = Phase_Parameter(phase, par::Pref1, pattern) > 0,
             g2_refined = Phase_Parameter(phase, par::Pref2, pattern) > 0;
  // With both parameters zero and unrefined the exponential model would give exactly 1, so the
  // work is skipped. A refined parameter counts even at zero, since its derivative is needed.
  bool active = std::fabs(g1) >= 1.0e-7f || g1_refined || std::fabs(g2) >= 1.0e-7f || g2_refined;
  // The multi-axial models keep their ratios and fractions in other slots, so Pref1 and Pref2
  // cannot tell whether they are in use.
  if (kind != Pref_Orientation_Kind::Energy && nor > 1) active = true;

  // Models each routine knows; the others end the run.
  if (kind == Pref_Orientation_Kind::Energy) {
    // For energy-dispersive data an unsupported model matters only when it is active; the other
    // two kinds reject a bad model number even without a correction.
    if (nor == Nor_Multi_Axial && active) Show_Stop_Warning(" P.Orient. Model not available ", 1);
    if (nor != Nor_Exponential && nor != Nor_March_Dollase && active) Show_Stop_Warning(" Illegal value of NORI  ", 1);
  } else if (kind == Pref_Orientation_Kind::Time_Of_Flight) {
    if (nor == Nor_Multi_Axial_Wright) Show_Stop_Warning(" Illegal value of NORI for TOF ", 1);
    if (nor < 0 || nor > 3) Show_Stop_Warning(" Illegal value of NORI  ", 1);
  } else if (nor < 0 || nor > 3) {
    Show_Stop_Warning(" Illegal value of NORI  ", 1);
  }
  if (!active) return out;

  const auto& axis1 = ph.Pref_hkl(1, pattern);
  if (nor == Nor_Exponential) {
    const float c2 = Cosine_Squared(h, gr, &axis1[1], inv_d2, axis1[4]);
    const float limit = kind == Pref_Orientation_Kind::Energy ? 1.0e-7f : 1.0e-8f;
    float alpha2 = Half_Pi_Squared;
    if (std::fabs(c2) >= limit) {
      // The angle between h and the axis follows from its tangent: c2 = 0.25 gives atan(sqrt(3)) =
      // 1.0472, so alpha2 is about 1.0966.
      const float alpha = std::atan(std::sqrt(std::fabs((1.0f - c2) / c2)));
      alpha2 = alpha * alpha;
    }
    const float e = std::exp(g1 * alpha2);
    // P mixes a constant part g2 with the textured part, so g2 = 1 means no correction. The
    // derivatives are those of this sum: alpha2 (1 - g2) e for g1 and 1 - e for g2.
    out.P = g2 + (1.0f - g2) * e;
    out.dG1 = alpha2 * (1.0f - g2) * e;
    out.dG2 = 1.0f - e;
    return out;
  }

  const int n_eq = kind == Pref_Orientation_Kind::Energy ? 1 : Average_Count(ph);
  const auto& ops = ph.Magnetic.SpG.Operators;
  auto equivalent = [&](int j) {
    // The first equivalent is h itself, so the operator list is not touched when the average count
    // is 0 and the loop runs once.
    return kind == Pref_Orientation_Kind::Energy || j == 0 ? h : Row_Times(h, ops[j].Rotation);
  };

  if (nor == Nor_March_Dollase) {
    // A ratio of zero or below describes no distribution: no correction.
    if (g1 <= 0.0f) return out;
    float term_sum = 0.0f, factor_sum = 0.0f;
    const int count = n_eq > 0 ? n_eq : 1;
    for (int j = 0; j < count; ++j) {
      // The same inv_d2 serves all equivalents, because symmetry operations keep the length of h.
      const float c2 = Cosine_Squared(equivalent(j), gr, &axis1[1], inv_d2, axis1[4]);
      float term, factor;
      March_Dollase(g1, c2, term, factor);
      term_sum += term;
      factor_sum += factor;
    }
    const float term = term_sum / static_cast<float>(count), factor = factor_sum / static_cast<float>(count);
    out.P = g2 + (1.0f - g2) * term;
    out.dG1 = (1.0f - g2) * -1.5f * factor;
    out.dG2 = 1.0f - term;
    return out;
  }

  // Multi-axial models: the last fraction completes the others to 1.
  const int naxes = std::max(1, std::min(ph.naxes[pattern], Max_Preferred_Axes));
  float fraction[Max_Preferred_Axes + 1]{}, pj[Max_Preferred_Axes + 1]{}, dj[Max_Preferred_Axes + 1]{};
  float rest = 1.0f;
  for (int j = 1; j < naxes; ++j) {
    fraction[j] = PAR(phase, par::PO_Frac(j), pattern);
    rest -= fraction[j];
  }
  // With three axes and fractions 0.5 and 0.3 the last becomes 0.2; a single axis gets 1. The
  // stored fraction of the last axis is not read.
  fraction[naxes] = rest;
  // At least one step, since the sums are divided by this number.
  const int steps = nor == Nor_Multi_Axial_Wright ? std::max(1, ph.N_Int_steps[pattern]) : 0;
  const float sin2 = sin_theta * sin_theta;
  const int count = n_eq > 0 ? n_eq : 1;
  for (int a = 1; a <= naxes; ++a) {
    const float r = PAR(phase, par::PO_MDol(a), pattern);
    const auto& axis = ph.Pref_hkl(a, pattern);
    // Such an axis contributes its fraction unchanged, and skipping it also avoids dividing by r.
    if (r <= 0.0f) {  // no distribution along this axis
      pj[a] = 1.0f;
      dj[a] = 0.0f;
      continue;
    }
    float term_sum = 0.0f, factor_sum = 0.0f;
    for (int j = 0; j < count; ++j) {
      const float c2 = Cosine_Squared(equivalent(j), gr, &axis[1], inv_d2, axis[4]);
      if (nor == Nor_Multi_Axial) {
        float term, factor;
        March_Dollase(r, c2, term, factor);
        term_sum += term;
        factor_sum += factor;
      } else {
        // Wright's integration over the azimuth phi_k = 2 pi k / N of the sample.
        float t_sum = 0.0f, f_sum = 0.0f;
        for (int k = 1; k <= steps; ++k) {
          const float phi = 6.2831853f * static_cast<float>(k) / static_cast<float>(steps);
          const float sp = std::sin(phi);
          // This is the squared cosine for one azimuth. With four steps sin^2(phi) takes the
          // values 1, 0, 1, 0, so the term alternates between the two extremes. At c2 = 1 the
          // azimuth drops out and sin2 remains.
          const float ck = std::fabs(1.0f - c2) * std::fabs(1.0f - sin2) * sp * sp + c2 * sin2;
          float term, factor;
          March_Dollase(r, ck, term, factor);
          t_sum += term;
          f_sum += factor;
        }
        term_sum += t_sum / static_cast<float>(steps);
        factor_sum += f_sum / static_cast<float>(steps);
      }
    }
    pj[a] = term_sum / static_cast<float>(count);
    // Here the -3/2 is already included, so dR below needs only the fraction.
    dj[a] = -1.5f * factor_sum / static_cast<float>(count);
  }
  out.P = 0.0f;
  for (int a = 1; a <= naxes; ++a) out.P += fraction[a] * pj[a];
  if (derivatives) {
    for (int a = 1; a <= naxes; ++a) {
      out.dR[a] = fraction[a] * dj[a];
      // Raising one fraction lowers the last by the same amount, hence the difference. For the
      // last axis itself it is 0, so a code on that slot adds nothing.
      out.dF[a] = pj[a] - pj[naxes];
    }
  }
  return out;
}

namespace {

// Scales the derivative vector by F and adds the preferred-orientation terms I (dP/dp)/P.
void Add_Pref_Orientation_Derivatives(int pattern, int phase, const Pref_Orientation_Result& po, float intensity) {
  const int nor = PCR_Patterns[pattern].Nor;
  if (po.P == 0.0f) return;
  // The intensity passed in already contains P, so dividing by P gives the factor of dP/dp. The
  // derivative row must have been scaled before this call, and P = 0 leaves the row alone.
  const float scale = intensity / po.P;
  if (nor <= 1) {
    Add_Phase_Derivative(phase, par::Pref1, pattern, scale * po.dG1);
    Add_Phase_Derivative(phase, par::Pref2, pattern, scale * po.dG2);
    return;
  }
  const int naxes = std::max(1, std::min(PCR_Phases[phase].naxes[pattern], Max_Preferred_Axes));
  for (int a = 1; a <= naxes; ++a) {
    Add_Phase_Derivative(phase, par::PO_MDol(a), pattern, scale * po.dR[a]);
    Add_Phase_Derivative(phase, par::PO_Frac(a), pattern, scale * po.dF[a]);
  }
}

// Without refined parameters the derivative row has nothing to fill, whatever the caller asks for.
bool Derivatives_Wanted(bool derivatives) { return derivatives && PCR.Num_Refined > 0; }

void Scale_Derivatives(float f) {
  auto& deriv = Deriv_Row();
  for (int i = 1; i <= PCR.Num_Refined; ++i) deriv[i] *= f;
}

float& Correction(int n, int pattern) { return Refl_Arrays.CORR(n, pattern); }

}  // namespace

void Calc_Pref_Orientation_CW(int pattern, int n, int iw, int phase, float inv_d2, float s2, const Vec3f& h,
                              const Mat3f& gr, float sin_theta, float& intensity, bool derivatives) {
  const bool want = Derivatives_Wanted(derivatives);
  const PCR_Pattern_Type& pat = PCR_Patterns[pattern];
  const Pref_Orientation_Result po = Pref_Orientation_Factor(pattern, phase, Pref_Orientation_Kind::Constant_Wavelength,
                                                             h, gr, inv_d2, sin_theta, want);

  // Surface roughness of a flat sample in reflection.
  float sr = 1.0f, x = 0.0f, t = 0.0f;
  const float p0 = pat.GLB[glb::P0_mabs], cp = pat.GLB[glb::Cp_mabs], tau = pat.GLB[glb::Tau_mabs];
  // The correction applies to X-ray data in the listed geometries. A positive sine is required
  // because x divides by it.
  const bool roughness = (pat.MORE == 1 || pat.MORE == 3) &&
                         (pat.Ilo == Ilo_Bragg_Brentano || pat.Ilo == Ilo_Synchrotron_Debye_Scherrer ||
                          pat.Ilo == Ilo_Corrected || pat.Ilo == Ilo_Debye_Scherrer_Xray) &&
                         (pat.Job == Job_Xray || pat.Job == Job_Xray_Calc) && sin_theta > 0.0f;
  if (roughness) {
    x = 1.0f / sin_theta;
    t = tau * x;
    // With p0 = 0, cp = 0.1, tau = 0.2 and sin_theta = 0.5, t is 0.4 and sr = 1 - 0.1 x 0.4 x 0.6
    // = 0.976.
    sr = 1.0f - p0 - cp * t * (1.0f - t);
  }
  const float bov = PAR(phase, par::Bover, pattern);
  const float temperature = std::exp(-2.0f * bov * s2);
  const float w = iw == 2 ? pat.Ratio[2] : 1.0f;
  const float f = temperature * po.P * sr * w;
  // The factor is stored for the reflection even when no derivatives are wanted.
  Correction(n, pattern) = f;
  intensity *= f;
  if (!want) return;

  Scale_Derivatives(f);
  // Only the second wavelength's intensity depends on the intensity ratio.
  if (iw == 2 && w != 0.0f) {
    Add_Global_Derivative(pattern, glb::Lambda_rat, intensity / w);
  }
  Add_Phase_Derivative(phase, par::Bover, pattern, -2.0f * s2 * intensity);
  Add_Pref_Orientation_Derivatives(pattern, phase, po, intensity);
  if (roughness && sr != 0.0f) {
    // Taking sr out of the intensity leaves the factor for its derivatives: -1 for p0, -t(1 - t)
    // for cp and -x cp (1 - 2t) for tau, the x coming from t = tau x.
    const float ip = intensity / sr;
    Add_Global_Derivative(pattern, glb::P0_mabs, -ip);
    Add_Global_Derivative(pattern, glb::Cp_mabs, -t * (1.0f - t) * ip);
    Add_Global_Derivative(pattern, glb::Tau_mabs, -x * cp * (1.0f - 2.0f * t) * ip);
  }
}

Log_Factor TOF_Absorption_Factor(int k, const TOF_Absorption_Coefficients& c, float abscor1, float abscor2,
                                 float lambda) {
  // g1 and g2 are derivatives of the logarithm, so the caller multiplies them by the corrected
  // intensity. Only model 1 uses the second coefficient; the others leave g2 untouched.
  Log_Factor a;
  const float y = abscor1 * lambda;
  switch (k) {
    case 1: {
      const float x = abscor1 * lambda + abscor2;
      float q;
      // Close to zero the quotient loses its digits and then divides by zero, so the series 1 - x
      // + 2x^2/3 takes over. For x = 0.5 the closed form gives 0.632 and q = -0.836.
      if (x > 0.001f) {
        a.value = (1.0f - std::exp(-2.0f * x)) / (2.0f * x);
        q = (std::exp(-2.0f * x) / a.value - 1.0f) / x;
      } else {
        a.value = 1.0f - x * (1.0f - 2.0f * x / 3.0f);
        q = (4.0f * x / 3.0f - 1.0f) / a.value;
      }
      a.g2 = q;
      a.g1 = lambda * q;
      break;
    }
    case 2:
      a.value = std::exp(-(c.a1 * y + c.a2 * y * y));
      a.g1 = -lambda * (c.a1 + 2.0f * c.a2 * y);
      break;
    case 3:
      a.value = std::exp(-y);
      a.g1 = -lambda;
      break;
    case 4:
      // At y = 3 the base w3 is 1 and the value is t0, so t0 has to agree with the polynomial
      // branch there for the factor to be continuous.
      if (y >= 3.0f) {
        const float w3 = (y - 3.0f) * c.kt + 1.0f;
        a.value = c.ti + (c.t0 - c.ti) / std::pow(w3, c.at);
        a.g1 = -c.kt * lambda * c.at * (c.t0 - c.ti) / (std::pow(w3, c.at + 1.0f) * a.value);
      } else {
        a.value = std::exp(-y * (c.k0 + y * (c.k1 + y * (c.k2 + y * c.k3))));
        a.g1 = -lambda * (c.k0 + y * (2.0f * c.k1 + y * (3.0f * c.k2 + 4.0f * c.k3 * y)));
      }
      break;
    default: break;
  }
  return a;
}

Log_Factor TOF_Extinction(float extinc, float ff, float lambda, float volume, float sin2_bank) {
  Log_Factor e;
  // Without extinction or a usable cell volume the default result is returned, before the division
  // by the volume.
  if (extinc <= 0.0f || volume <= 0.0f) return e;
  const float ratio = lambda / volume;
  const float q = ff * ratio * ratio;
  const float x = extinc * q;
  const float eb = 1.0f / std::sqrt(1.0f + x);
  float el, del;
  // The small-x series is used below 1 and an expansion in 1/x from 1 on, where the powers of x
  // would grow without limit. Each branch gives its own derivative, so a change to one expression
  // needs the matching change in del.
  if (x < 1.0f) {
    el = 1.0f - x / 2.0f + x * x / 4.0f - (5.0f / 48.0f) * x * x * x;
    del = -0.5f + x / 2.0f - (5.0f / 16.0f) * x * x;
  } else {
    const float z = 1.0f / x;
    const float f = 1.0f - z * (0.125f + z * (3.0f / 128.0f + (15.0f / 1024.0f) * z));
    const float rz = std::sqrt(z);
    el = 0.7978846f * f * rz;  // sqrt(2/pi)
    // d(EL)/dx through z = 1/x, with f'(z) = -(1/8 + z (3/64 + (45/1024) z)).
    del = -z * z * (0.3989423f * f / rz - 0.7978846f * rz * (0.125f + z * (0.046875f + 0.0439453f * z)));
  }
  // The bank angle weights the two parts: sin2_bank = 1 leaves only eb, 0 only el. The derivative
  // uses the same weights, times q for dx/d(extinc), and is divided by the value to become
  // logarithmic.
  e.value = el + (eb - el) * sin2_bank;
  // d(EB)/dx = -EB^3/2.
  e.g1 = q * (sin2_bank * (-0.5f * eb * eb * eb - del) + del) / e.value;
  return e;
}

void Calc_Pref_Orientation_TOF(int pattern, int n, int phase, float inv_d2, float s2, const Vec3f& h, const Mat3f& gr,
                               float& intensity, bool derivatives) {
  const bool want = Derivatives_Wanted(derivatives);
  const PCR_Pattern_Type& pat = PCR_Patterns[pattern];
  const Pref_Orientation_Result po =
      Pref_Orientation_Factor(pattern, phase, Pref_Orientation_Kind::Time_Of_Flight, h, gr, inv_d2, 0.0f, want);
  const float bank = pat.GLB[glb::TOF_2Theta];
  const float d = inv_d2 > 0.0f ? 1.0f / std::sqrt(inv_d2) : 0.0f;
  // Bragg's law, lambda = 2 d sin(theta), with the bank value already holding 2 sin(theta). That
  // is also why a quarter of its square is passed on as sin^2(theta) for the extinction.
  const float lambda = bank * d;
  const Log_Factor absorption =
      TOF_Absorption_Factor(pat.Abs_Switch, TOF_Absorption[pattern], PAR(phase, par::TOF_Abs1, pattern),
                            PAR(phase, par::TOF_Abs2, pattern), lambda);
  const float volume = Setup_State.PH_VOL[phase][pattern][1];
  const Log_Factor extinction =
      TOF_Extinction(PAR(phase, par::ExtTOF, pattern), Refl_Arrays.FF(n, pattern), lambda, volume, 0.25f * bank * bank);
  const float temperature = std::exp(-2.0f * PAR(phase, par::Bover, pattern) * s2);
  const float f = absorption.value * po.P * temperature * extinction.value;
  Correction(n, pattern) = f;
  intensity *= f;
  if (!want) return;
  Scale_Derivatives(f);
  Add_Phase_Derivative(phase, par::Bover, pattern, -2.0f * s2 * intensity);
  Add_Pref_Orientation_Derivatives(pattern, phase, po, intensity);
  // The intensity already carries the full correction, so the logarithmic derivatives need no
  // further division.
  Add_Phase_Derivative(phase, par::TOF_Abs1, pattern, absorption.g1 * intensity);
  Add_Phase_Derivative(phase, par::TOF_Abs2, pattern, absorption.g2 * intensity);
  Add_Phase_Derivative(phase, par::ExtTOF, pattern, extinction.g1 * intensity);
}

void Calc_Pref_Orientation_ED(int pattern, int n, int phase, float inv_d2, float s2, const Vec3f& h, const Mat3f& gr,
                              float& intensity, bool derivatives) {
  const bool want = Derivatives_Wanted(derivatives);
  const Pref_Orientation_Result po =
      Pref_Orientation_Factor(pattern, phase, Pref_Orientation_Kind::Energy, h, gr, inv_d2, 0.0f, want);
  // Energy-dispersive data get only the temperature and orientation factors here, so the
  // derivative terms below cover just those two.
  const float f = std::exp(-2.0f * PAR(phase, par::Bover, pattern) * s2) * po.P;
  Correction(n, pattern) = f;
  intensity *= f;
  if (!want) return;
  Scale_Derivatives(f);
  Add_Phase_Derivative(phase, par::Bover, pattern, -2.0f * s2 * intensity);
  Add_Pref_Orientation_Derivatives(pattern, phase, po, intensity);
}

}  // namespace tarnvale

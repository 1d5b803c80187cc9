// The constant-wavelength peak model and its residual callback.
#include "cw_peak_model.h"

#include <algorithm>
#include <cmath>

#include "peak_fit_residuals.h"
#include "profiles/pseudo_voigt.h"

namespace vistrell {

namespace {

constexpr double Deg_To_Rad = 3.14159265358979323846 / 180.0;

// Width and its derivatives at Bragg angle theta (radians).
void Width_At(const LSQ_State_Vector_Type& vs, double theta, float shift, bool derivatives,
              CW_Fit_Model::Component& c) {
  const float u = vs.value[3], v = vs.value[4], w = vs.value[5], z = vs.value[6];
  const float t = static_cast<float>(std::tan(theta));
  const float cos_theta = static_cast<float>(std::cos(theta));
  // This is the square root of U tan² + V tan + W. A negative sum gives NaN, which passes into the
  // width.
  const float s = std::sqrt((u * t + v) * t + w);
  c.width = s + z / cos_theta + shift;
  // The derivative fields then keep their earlier contents, so a pass that needs derivatives must
  // ask for them at point 1 already.
  if (!derivatives) return;
  // The derivatives divide by s, so a vanishing or non-finite root gets zeros instead.
  if (s <= 1.0e-4f || !std::isfinite(s)) {
    c.d_u = c.d_v = c.d_w = 0.0f;
  } else {
    c.d_u = t * t / (2.0f * s);
    c.d_v = t / (2.0f * s);
    c.d_w = 1.0f / (2.0f * s);
  }
  // The Z term always enters the width, but its derivative counts only above 1e-6.
  c.d_z = z <= 1.0e-6f ? 0.0f : 1.0f / cos_theta;
}

void Peak_Tables(LSQ_State_Vector_Type& vs, int nb, bool derivatives) {
  CW_Fit_Model& f = CW_Fit();
  const int np = CW_Peak_Count(vs, nb);
  f.k1.resize(np);
  f.k2.resize(np);
  f.position_factor.resize(np);
  const float ratio = vs.value[0], eta0 = vs.value[7], eta_x = vs.value[8];
  for (int j = 0; j < np; ++j) {
    // With nb = 2, the second peak (j = 1) starts at index 15, which is parameter 16 in the
    // 1-based numbering.
    const int base = 9 + nb + 4 * j;  // 0-based index of 2theta_j
    const float pos = vs.value[base];
    const float intensity = vs.value[base + 1];
    const float dh = vs.value[base + 2];
    const float de = vs.value[base + 3];
    auto& a = f.k1[j];
    auto& b = f.k2[j];
    const double theta = 0.5 * pos * Deg_To_Rad;
    a.position = pos;
    Width_At(vs, theta, dh, derivatives, a);
    a.eta = eta0 + eta_x * pos + de;
    // The refined intensity is the total of both components: a total of 150 with ratio 0.5 gives
    // 100 here and 50 for the second.
    a.intensity = intensity / (1.0f + ratio);
    if (f.doublet) {
      // Both wavelengths diffract from the same plane spacing, so by Bragg's law the sines scale
      // as the wavelengths. The clamp keeps asin defined when the product exceeds 1.
      const double s2 = std::sin(theta) * f.lambda_ratio;
      const double theta2 = std::asin(std::clamp(s2, -1.0, 1.0));
      // The factor is 360/pi, turning theta in radians into 2theta in degrees.
      b.position = static_cast<float>(114.59156 * theta2);
      Width_At(vs, theta2, dh, derivatives, b);
      b.eta = eta0 + eta_x * b.position + de;
      b.intensity = a.intensity * ratio;
      // Only the first position is a parameter. This is the rate at which the second position
      // follows it, obtained by differentiating Bragg's law.
      f.position_factor[j] = static_cast<float>(f.lambda_ratio * std::cos(theta) / std::cos(theta2));
    } else {
      b = {};
      b.position = pos;
      f.position_factor[j] = 1.0f;
    }
  }
}

}  // namespace

CW_Fit_Model& CW_Fit() {
  // Built on the first call and kept until the program ends, so tables and points of the last fit
  // remain until overwritten.
  static CW_Fit_Model model;
  return model;
}

// A full state has 9 + nb + 4 np parameters, so the numerator is 4 np + 3 and integer division
// drops the 3. With nb = 2 and 23 parameters, 15 / 4 gives 3 peaks.
int CW_Peak_Count(const LSQ_State_Vector_Type& vs, int nb) { return std::max(0, (vs.n_par - nb - 6) / 4); }

void Calc_CW_Profile_Point(int i, float x, float& y, LSQ_State_Vector_Type& vs, bool derivatives, float* peaks_only) {
  CW_Fit_Model& f = CW_Fit();
  const int nb = static_cast<int>(f.bkg_x.size());
  // Other points reuse these tables, so after any change to the parameters point 1 must be
  // evaluated first.
  if (i == 1) Peak_Tables(vs, nb, derivatives);
  const std::size_t n_par = std::max(0, vs.n_par);
  // The peak loop adds into these entries, so values from the previous point must be cleared.
  if (derivatives) std::fill(vs.derivative.begin(), vs.derivative.begin() + static_cast<std::ptrdiff_t>(n_par), 0.0f);
  const peak_fit::Background_Point background = peak_fit::Interpolate_Background(f.bkg_x, vs, 9, x);
  const float b = background.value;
  // An index below 1 evaluates the model without storing a background value.
  if (i >= 1) {
    if (f.background.size() < static_cast<std::size_t>(i)) f.background.resize(i, 0.0f);
    f.background[i - 1] = b;
  }
  const float s_l = vs.value[1], d_l = f.single_parameter ? 0.0f : vs.value[2];
  const int np = CW_Peak_Count(vs, nb);
  float sum = 0.0f, sum2 = 0.0f;  // all components; the K-alpha-2 ones
  float d_ratio = 0.0f;
  const float ratio = vs.value[0];
  for (int j = 0; j < np; ++j) {
    const std::size_t base = 9 + nb + 4 * j;
    const float total_intensity = vs.value[base + 1];
    float p1 = 0.0f, p2 = 0.0f;
    for (int comp = 0; comp < (f.doublet ? 2 : 1); ++comp) {
      const CW_Fit_Model::Component& c = comp == 0 ? f.k1[j] : f.k2[j];
      // The distance is measured in half widths, so a component is dropped beyond 40 full widths:
      // with a width of 0.1 that is 4 degrees. The negated test below also skips a component whose
      // width is NaN.
      const float reach = std::fabs(2.0f * (x - c.position) / c.width);
      if (!(comp == 0 ? reach < 80.0f : reach <= 80.0f)) continue;
      const float eta = comp == 0 ? std::max(c.eta, 1.0e-6f) : c.eta;
      float dpos = 0, dh = 0, deta = 0, dsl = 0, ddl = 0, p = 0;
      quellix::profiles::Calc_Asymmetric_PV_With_Derivatives(eta, c.width, s_l, d_l, x, c.position, dpos, dh, deta, dsl,
                                                             ddl, p, f.asymmetry, f.single_parameter);
      const float contribution = c.intensity * p;
      sum += contribution;
      if (comp == 1) sum2 += contribution;
      (comp == 0 ? p1 : p2) = p;
      if (!derivatives) continue;
      const float ic = c.intensity;
      const float factor = comp == 1 ? f.position_factor[j] : 1.0f;
      // For the second component the chain rule brings in the position factor, since it moves with
      // the first one's 2theta.
      vs.derivative[base] += ic * dpos * factor;
      // The model is linear in the intensity, so dividing by it gives the derivative. At zero
      // intensity the shares are used directly: ratio 0.5 gives 2/3 and 1/3 of the profiles.
      if (total_intensity != 0.0f) vs.derivative[base + 1] += contribution / total_intensity;
      else vs.derivative[base + 1] += p * (comp == 0 ? 1.0f / (1.0f + ratio) : ratio / (1.0f + ratio));
      vs.derivative[base + 2] += ic * dh;
      // The mixing clamp: below 1e-6 the K-alpha-1 profile does not move with eta.
      const float ideta = (comp == 0 && c.eta < 1.0e-6f) ? 0.0f : ic * deta;
      vs.derivative[base + 3] += ideta;
      vs.derivative[1] += ic * dsl;
      if (!f.single_parameter) vs.derivative[2] += ic * ddl;
      // U, V, W and Z act through the width alone, so the profile's width derivative is multiplied
      // by the component's own table entries.
      vs.derivative[3] += ic * dh * c.d_u;
      vs.derivative[4] += ic * dh * c.d_v;
      vs.derivative[5] += ic * dh * c.d_w;
      vs.derivative[6] += ic * dh * c.d_z;
      vs.derivative[7] += ideta;
      // X multiplies the 2theta of the component itself in eta, hence the component's position and
      // not the peak's.
      vs.derivative[8] += ideta * c.position;
    }
    // dR of I/(1+R) P1 + I R/(1+R) P2: I (P2 - P1)/(1+R)^2, defined at R = 0 too.
    if (f.doublet) d_ratio += total_intensity * (p2 - p1) / ((1.0f + ratio) * (1.0f + ratio));
  }
  (void)sum2;
  y = b + sum;
  if (peaks_only) *peaks_only = sum;
  if (!derivatives) return;
  peak_fit::Add_Background_Derivatives(background, nb, 9, vs);
  // With a single wavelength the ratio has no effect, so its derivative is 0.
  vs.derivative[0] = f.doublet ? d_ratio : 0.0f;
}

void Reset_CW_Fit_Progress() { peak_fit::Reset_Progress(CW_Fit()); }

void CW_Fit_Residuals(const LSQ_State_Vector_Type& vs, int m, int n, std::span<const float> x, std::span<float> fvec,
                      std::span<float> fjac, int& iflag) {
  // The adapter fixes the argument list the shared residual routine calls and leaves out
  // peaks_only. The state it receives must be writable, because the point evaluation stores
  // derivatives in it.
  const auto point = [](int i, float xi, float& y, LSQ_State_Vector_Type& w, bool derivatives) {
    Calc_CW_Profile_Point(i, xi, y, w, derivatives);
  };
  peak_fit::Fit_Residuals(CW_Fit(), point, true, vs, m, n, x, fvec, fjac, iflag);
}

}  // namespace vistrell

// Streak scans and their instrumental profile.
#include "streak_scans.h"

#include <algorithm>
#include <cmath>

#include "engine_routines.h"
#include "layer_intensity.h"
#include "profiles/peak_shapes.h"

namespace stavel {

// Integrates the intensity along rods of fixed h and k and then broadens it with a pseudo-Voigt
// profile. The scan fills Eng.spectrum and, under the same index, this array of angles in degrees;
// the convolution reads both and adds into Eng.brd_spectrum. The scan must therefore run first and
// the sum be cleared in between, which the last function takes care of. Streaks own separate index
// blocks given by npts.
quellix::Slot_Vector<float> streak_2theta(Max_Spectrum, 0.0f);

// Combines a Gaussian width hg and a Lorentzian width hl into one width h and a mixing share eta.
// With hl zero, h equals hg; with hg zero, h equals hl and eta is 1.36603 - 0.47719 + 0.11116 = 1.
void Calc_TCH_Parameters(float hg, float hl, float& h, float& eta) {
  h = std::pow(std::pow(hg, 5.0f) + 2.69269f * std::pow(hg, 4.0f) * hl + 2.42843f * std::pow(hg, 3.0f) * hl * hl +
                   4.47163f * hg * hg * hl * hl * hl + 0.07842f * hg * std::pow(hl, 4.0f) + std::pow(hl, 5.0f),
               0.2f);
  // Avoids dividing by zero when both widths vanish; eta then falls to its lower limit.
  const float q = h > 0.0f ? hl / h : 0.0f;
  eta = std::max(1.0e-6f, 1.36603f * q - 0.47719f * q * q + 0.11116f * q * q * q);
}

// Sets ok to false on failure but does not set it to true, so the caller has to initialise it. A
// failure leaves the later streaks unscanned.
void Streak_Scan(const Streak_Set& st, Rod_Integrator fn, bool& ok) {
  for (int s = 1; s <= st.n_streaks; ++s) {
    const int h = st.h[s], k = st.k[s];
    const double l0 = st.l0[s], l1 = st.l1[s];
    double dl = st.dl[s];
    if (l0 == l1) {
      // Nothing to scan is a failure of the streak, not a silent success.
      Screen_Line(" => Illegal input: l0 equals l1");
      Screen_Format("(A,F10.5)", " => ERROR encountered in streak integration at l = ", l0);
      ok = false;
      return;
    }
    if (dl == 0.0) {
      // The difference keeps its sign, so the step already points from l0 to l1: 0 to 1 gives
      // 0.002.
      dl = (l1 - l0) / 500.0;
      Screen_Line(" => Illegal zero value of dl entered");
      Screen_Format("(A,F10.5,A)", " => A value of ", dl, " is assumed");
    } else if (l0 < l1 && dl < 0.0) {
      Screen_Line(" => l1 is greater than l0. +ve dl assumed");
      dl = -dl;
    } else if (l0 > l1 && dl > 0.0) {
      Screen_Line(" => l0 is greater than l1. -ve dl assumed");
      dl = -dl;
    }
    if (h == 0 && k == 0 && l0 * l1 <= 0.0 && Eng.radiation_code == Electron) {
      Screen_Line(" => Cannot scan the origin with electron radiation");
      Screen_Line(" => Origin will be skipped.");
    }
    for (double l : {l0, l1})
      if (Q2_At(h, k, l) > 4.0 / (Eng.lambda * Eng.lambda))
        Screen_Format("(1X,2I3,F10.5,A)", h, k, l, " exceeds 180 degree scattering angle!");
    Set_HK_Phases(h, k);
    Set_HK_Stacking_Factors(h, k);
    // Counts both ends: from 0 to 1 in steps of 0.1 there are 11 points.
    const long long N = Nint((l1 - l0) / dl + 1.0);
    // The points stay inside this streak's block and inside the spectrum.
    const int first = st.npts[s];
    // A block ends just before the next one starts. For the last streak the extra npts entry is
    // itself the last index, so nothing is subtracted.
    const int block_end = s < st.n_streaks ? st.npts[s + 1] - 1 : st.npts[st.n_streaks + 1];
    for (long long j = 0; j < N; ++j) {
      const long long p = first + j;
      if (p > block_end || p > Max_Spectrum) break;
      const double la = l0 + j * dl;
      // Passes the lower limit first whichever way the scan runs: at l = 1 with dl = -0.1 the
      // interval is 0.9 to 1.
      const double a = dl > 0 ? la : la + dl, b = dl > 0 ? la + dl : la;
      bool fine = true;
      double x = fn(h, k, a, b, fine);
      if (!fine) {
        Screen_Format("(A,F10.5)", " => ERROR encountered in streak integration at l = ", la);
        ok = false;
        return;
      }
      // The angle is taken at the middle of the integrated interval, not at its start.
      const double lm = la + 0.5 * dl;
      const double sn = 0.5 * Eng.lambda * std::sqrt(std::max(0.0, Q2_At(h, k, lm)));
      // Beyond 180 degrees the point keeps the angle 180 instead of an undefined one.
      const double theta = sn >= 1.0 ? 0.5 * Eng.pi : std::asin(sn);
      if (Eng.radiation_code == X_Ray) {
        const double c = std::cos(2.0 * theta);
        x *= 0.5 * (1.0 + c * c);
      }
      Eng.spectrum[p] = x;
      streak_2theta[p] = static_cast<float>(2.0 * theta * Eng.rad2deg);
    }
  }
}

void Convolve_Streaks(const Streak_Set& st) {
  const float lam = static_cast<float>(Eng.lambda), r2d = static_cast<float>(Eng.rad2deg);
  const float pi = static_cast<float>(Eng.pi);
  // The size terms do not depend on the angle, so they are worked out once. This one is a squared
  // width and is later divided by cos squared; the Lorentzian one is a plain width divided by cos.
  // A wavelength of 1.5 and pv_dl of 500 give about 0.109 degrees.
  const float g_size = 4.0f * 0.69314718f * lam * lam * r2d * r2d / (pi * Eng.pv_dg * Eng.pv_dg);
  const float l_size = 2.0f * lam * r2d / (pi * Eng.pv_dl);
  for (int s = 1; s <= st.n_streaks; ++s) {
    const int first = st.npts[s];
    const int last = std::min(s < st.n_streaks ? st.npts[s + 1] - 1 : st.npts[st.n_streaks + 1], Max_Spectrum);
    for (int j = first; j <= last; ++j) {
      const float theta = 0.5f * static_cast<float>(Eng.deg2rad) * streak_2theta[j];
      const float c = std::cos(theta), t = std::tan(theta);
      const float hg2 = static_cast<float>((Eng.pv_u * t + Eng.pv_v) * t + Eng.pv_w) + g_size / (c * c);
      const float hl = Eng.pv_x * t + l_size / c;
      float H, eta;
      // The quadratic in tan can turn negative for some U, V and W, so it is cut at zero before
      // the square root.
      Calc_TCH_Parameters(std::sqrt(std::max(hg2, 0.0f)), hl, H, eta);
      if (!(H > 0.0f) || Eng.spectrum[j] == 0.0) continue;
      const float par[2] = {H, eta};
      // Spreads point j over its own streak's block, so neighbouring streaks do not mix.
      for (int p = first; p <= last; ++p)
        Eng.brd_spectrum[p] +=
            Eng.spectrum[j] * quellix::profiles::Pseudo_Voigt_Profile(streak_2theta[p] - streak_2theta[j], par);
    }
  }
}

void Calc_Streak_Intensity(const Streak_Set& st, bool& ok) {
  Screen_Line(" ");
  Streak_Scan(st, st.adapt_quad == 1 ? AGLQ16 : GLQ16, ok);
  if (st.unbroaden) {
    Eng.brd_spectrum = Eng.spectrum;
    return;
  }
  const int n = std::min(st.npts[st.n_streaks + 1], Max_Spectrum);
  // The convolution adds to what is there, so the entries up to the last point are zeroed first.
  std::fill(Eng.brd_spectrum.begin(), Eng.brd_spectrum.begin() + n + 1, 0.0);
  // Both sizes are divisors in the convolution; without positive values the broadened spectrum
  // stays zero.
  if (!(Eng.pv_dg > 0.0f) || !(Eng.pv_dl > 0.0f)) return;
  Convolve_Streaks(st);
}

}  // namespace stavel

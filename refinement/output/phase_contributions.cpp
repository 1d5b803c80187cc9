// The phase-contribution file: the peak sum of one phase's reflections at every point.
#include "output/phase_contributions.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "profile/peak_shapes.h"
#include "math/trigonometry.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "profile/peak_position.h"
#include "base/reflection_code.h"
#include "base/run_arrays.h"
#include "base/run_dimensions.h"
#include "base/run_files.h"
#include "base/screen_messages.h"
#include "base/shell_state.h"
#include "strings/fixed_text.h"
#include "system/format_engine.h"
#include "system/units.h"
#include "model/pcr_codes.h"
#include "base/parameter_slots.h"
#include "base/run_units.h"

namespace tarnvale {

using quellix::system::Write_Format_To_Unit;

// Every point gets its own sum over the reflections listed for it that belong to the phase,
// weighted by scale, intensity, profile value, asymmetry and correction. The sums go through the
// VAR column of the pattern, so what that column held before is lost, and a later listing that
// prints VAR shows the phase sum instead.
void Write_Phase_Contributions(int pattern, int phase, int flag) {
  const int p = pattern, k = phase;
  PCR_Pattern_Type& pat = PCR_Patterns[p];
  const PCR_Phase_Type& ph = PCR_Phases[k];
  // Each phase has a file of its own: the catalogue names it by the phase and the pattern.
  Open_Run_File(run_file::Phase_Profile, p, k);
  if (Run_Error) {
    Show_Stop_Warning(Run_Error_Message, 1);
    return;
  }
  Write_Message_Value(" Contribution to Yi for phase: ", k, 0.0f, 1);
  const int n = pat.NPTS;
  const float zero = pat.GLB[glb::Zero];
  const std::string name30 = quellix::strings::Fit_Text(ph.Phase_Name, 30);
  // With a constant step the heading carries start, step and end, already less the zero shift,
  // because the intensities that follow are written without an abscissa. Otherwise the heading
  // names only the phase and each later line carries its own position.
  if (pat.Constant_Step == 1) {
    Write_Format_To_Unit(Phase_Profile_Unit, "(f10.4,f10.6,f10.4,a,i3,1x,a)", pat.Thmin - zero, pat.Step,
                         pat.Thmax - zero, "   ! Phase No: ", k, name30);
  } else {
    Write_Format_To_Unit(Phase_Profile_Unit, "(a,i3,1x,a)", "! Phase No.: ", k, name30);
  }
  auto& A = Pattern_Arrays;
  auto& R = Refl_Arrays;
  const int npr = ph.Npr[p];
  const float wdt2 = pat.Wdt * pat.Wdt;
  auto par = [&](int slot) { return PCR_Phases[k].PAR(slot, p); };
  const float scale = par(par::Scale);
  Profile_Point_State_Type& s = Profile_Point_State;
  // This state is shared with the profile function. The fields a shape needs have to be set before
  // Calc_Profile_Function is called for the reflection, or it would work with those of the
  // previous one.
  s.Iph = k;
  for (int i = 1; i <= n; ++i) {
    double sum = 0.0;
    // Points beyond the extent of KR get an empty range, and a zero First or Last also means no
    // reflections; the point is then written with a sum of zero.
    const Point_Reflections range = i <= A.KR.n1 ? A.KR(i, p) : Point_Reflections{};
    if (range.First != 0 && range.Last != 0 && !Point_Skipped(range)) {
      const float x = A.TXV(i, p);
      for (int j = range.First; j <= range.Last; ++j) {
        if (Decode_Reflection_Code(R.IREFS(j, p)).phase != k) continue;
        const float tt = R.REFS(j, 2, p);
        float H = R.REFS(j, 1, p);
        const float theta = tt / 57.29578f / 2.0f;
        const bool asym = pat.Uni != Uni_TOF && tt <= pat.AsyLim;
        switch (npr) {
          case Npr_Pseudo_Voigt:
          case Npr_Split_PV:
          case Npr_PV_Axial:
            // The shape depends on the reflection position, so it is set again for each
            // reflection. With X = 0.001, EtaPV = 0.2 and tt = 50 the value is 0.25.
            Shape_Eta[k][p] = par(par::X) * tt + par(par::EtaPV);
            if (npr == Npr_Split_PV) {
              Shape_Eta_Right[k][p] = par(par::X_Rght) * tt + par(par::EtaRght0);
              s.Fwhm_Right = R.HALFL(j, p);
            }
            if (npr == Npr_PV_Axial) {
              s.SL_Eff = R.SL_I(j, p) + par(par::SL_asym);
              s.DL_Eff = R.DL_I(j, p) + par(par::DL_asym);
            }
            break;
          case Npr_Pearson_VII:
            // With X = 0.5, Shape1 = 1, Y = 0.01 and tt = 50 the terms are 1 + 1 + 0.04 = 2.04.
            Shape_Eta[k][p] = 100.0f * par(par::X) / tt + par(par::Shape1) + 10000.0f * par(par::Y) / (tt * tt);
            Check_Pearson_M(p);
            break;
          case Npr_TCH:
            if (pat.Uni == Uni_TOF) {
              s.TOF_Shape = {0.0f, 0.0f, 0.0f, H, R.GAM(j, p), R.REFS(j, 4, p), 0.0f};
            } else {
              Shape_Eta[k][p] = R.GAM(j, p);
              s.SL_Eff = R.SL_I(j, p) + par(par::SL_asym);
              s.DL_Eff = R.DL_I(j, p) + par(par::DL_asym);
            }
            break;
          case Npr_TOF_Exp_PV:
          case Npr_TOF_Epithermal:
          case Npr_TOF_Ikeda_Carpenter:
            s.TOF_Shape = {0.0f, R.REFS(j, 5, p), R.REFS(j, 6, p), H, R.GAM(j, p), R.REFS(j, 4, p), par(par::Beta1)};
            break;
          default: break;
        }
        const float P = Reflection_Peak_Position(p, j);
        const float delta = x - P;
        // The split shape takes the right-hand width only above the peak and only if it is
        // positive; otherwise H serves for both sides.
        const float width = npr == Npr_Split_PV && delta > 0.0f && s.Fwhm_Right > 0.0f ? s.Fwhm_Right : H;
        if (width <= 0.0f) continue;
        const float r = delta * delta / (width * width);
        // Here r is the squared distance in widths, so no root is needed. With Wdt = 8 and a width
        // of 0.1, points more than 0.8 from the peak add nothing.
        if (r > wdt2) continue;
        float asym_factor = 1.0f;
        if (asym) {
          const float z = delta / H;
          const float fa = 2.0f * z * std::exp(-z * z);
          const float fb = fa * (4.0f * z * z - 3.0f);
          const float t2 = std::fabs(tt - 90.0f) < 1.0e-5f ? 1.0e37f : std::tan(2.0f * theta);
          asym_factor = 1.0f - (par(par::Asym1) * fa + par(par::Asym2) * fb) / std::tan(theta) -
                        (par(par::Asym3) * fa + par(par::Asym4) * fb) / t2;
          // The floor keeps a strong asymmetry from turning the contribution negative.
          if (asym_factor <= 0.0f) asym_factor = 1.0e-4f;
        }
        s.Fwhm = H;
        s.Delta = delta;
        s.X_Point = x;
        s.T_Refl = P;
        s.Asym_On = asym;
        const float omega = Calc_Profile_Function(p, npr, r, P);
        float F = R.FF(j, p);
        if (flag % 2 != 0) {
          // The intensities for an odd flag lie in the last MaxREFLX places of the background
          // column: with MaxPOINT 1000, MaxREFLX 200 and j = 5 the index is 805. An index outside
          // the column gives zero.
          const std::int64_t m = static_cast<std::int64_t>(Run_Dimensions.MaxPOINT) - Run_Dimensions.MaxREFLX + j;
          F = m >= 1 && m <= A.BK.n1 ? A.BK(m, p) : 0.0f;
        }
        sum += static_cast<double>(scale) * R.REFS(j, 3, p) * omega * asym_factor * F * R.CORR(j, p);
      }
    }
    A.VAR(i, p) = static_cast<float>(sum);
  }
  std::vector<float> values(n > 0 ? n : 0);
  for (int i = 1; i <= n; ++i) {
    values[i - 1] = pat.Ipr == 2 ? A.VAR(i, p) : A.VAR(i, p) + A.BK(i, p);
  }
  if (pat.Constant_Step == 1) {
    std::vector<int> counts(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
      const float v = values[i];
      // Values that are not finite or reach 2.0e9 are written as 0, since they may not fit an int;
      // halves round away from zero, 2.5 to 3.
      counts[i] = std::isfinite(v) && std::fabs(v) < 2.0e9f ? static_cast<int>(std::lround(v)) : 0;
    }
    if (!counts.empty()) Write_Format_To_Unit(Phase_Profile_Unit, "(10i8)", counts);
  } else if (pat.Uni == Uni_Angle) {
    for (int i = 1; i <= n; ++i) {
      const float x = A.TXV(i, p);
      // The point taken back to the Bragg angle of a peak there, by the displacement terms the
      // profile applies at that angle.
      const Displacement_Factors f = CW_Displacement_Factors(p, x);
      const float xc = x - (zero + pat.GLB[glb::SyCos] * f.cos_term + pat.GLB[glb::SySin] * f.sin_term);
      Write_Format_To_Unit(Phase_Profile_Unit, "(f14.6,f14.4)", xc, values[i - 1]);
    }
  } else if (pat.Uni == Uni_TOF) {
    for (int i = 1; i <= n; ++i) {
      Write_Format_To_Unit(Phase_Profile_Unit, "(f14.6,f14.4)", A.TXV(i, p) - zero, values[i - 1]);
    }
  }
  quellix::system::Close_Unit(Phase_Profile_Unit);
}

}  // namespace tarnvale

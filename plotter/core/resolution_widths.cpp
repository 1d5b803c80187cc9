// Gaussian and Lorentzian widths of a pseudo-Voigt by Brent's root search.
#include "resolution_widths.h"

#include <algorithm>
#include <cmath>

#include "cw_peak_model.h"
#include "system/format_engine.h"
#include "system/units.h"
#include "strings/string_utilities.h"

namespace vistrell {

// Here b is the best estimate so far, a the one before it, and c the end on the other side of the
// root. The steps try interpolation and fall back on halving the interval.
float Find_Root_Brent(const std::function<float(float)>& f, float x1, float x2, float t, bool& bracketed) {
  constexpr float Eps = 3.0e-8f;
  float a = x1, b = x2, c = x2, d = 0.0f, e = 0.0f;
  float fa = f(a), fb = f(b);
  // A zero at either end counts as bracketed.
  bracketed = !((fa > 0.0f && fb > 0.0f) || (fa < 0.0f && fb < 0.0f));
  float fc = fb;
  for (int iter = 0; iter < 100; ++iter) {
    // When b and c lie on the same side, c moves to the previous point to restore the bracket.
    // This also sets up c on the first pass, where fc equals fb.
    if ((fb > 0.0f && fc > 0.0f) || (fb < 0.0f && fc < 0.0f)) {
      c = a;
      fc = fa;
      e = d = b - a;
    }
    if (std::fabs(fc) < std::fabs(fb)) {
      a = b;
      b = c;
      c = a;
      fa = fb;
      fb = fc;
      fc = fa;
    }
    // The tolerance grows with the estimate: b = 1 and t = 1e-6 give about 5.6e-7.
    const float t1 = 2.0f * Eps * std::fabs(b) + 0.5f * t;
    const float xm = 0.5f * (c - b);
    if (std::fabs(xm) <= t1 || std::fabs(fb) < Eps) return b;
    if (std::fabs(e) >= t1 && std::fabs(fa) > std::fabs(fb)) {
      float p, q, r;
      const float s = fb / fa;
      // With a and c together there are two distinct points, which allow a secant step; three
      // allow inverse quadratic interpolation.
      if (std::fabs(a - c) < Eps) {
        p = 2.0f * xm * s;
        q = 1.0f - s;
      } else {
        q = fa / fc;
        r = fb / fc;
        p = s * (2.0f * xm * q * (q - r) - (b - a) * (r - 1.0f));
        q = (q - 1.0f) * (r - 1.0f) * (s - 1.0f);
      }
      if (p > 0.0f) q = -q;
      p = std::fabs(p);
      // The step p / q is taken when it stays within about three quarters of the way to c and is
      // under half the step before last. Otherwise the interval is halved.
      if (2.0f * p < std::min(3.0f * xm * q - std::fabs(t1 * q), std::fabs(e * q))) {
        e = d;
        d = p / q;
      } else {
        d = xm;
        e = d;
      }
    } else {
      d = xm;
      e = d;
    }
    a = b;
    fa = fb;
    // A step smaller than the tolerance is raised to it, towards c, so the search keeps moving.
    b += std::fabs(d) > t1 ? d : (xm >= 0.0f ? std::fabs(t1) : -std::fabs(t1));
    fb = f(b);
  }
  return b;
}

// The root search passes one argument, so the residuals take their other inputs from this shared
// object. One split must finish before another begins.
Width_Split_Inputs& Width_Split() {
  static Width_Split_Inputs inputs;
  return inputs;
}

float Eta_Ratio_Residual(float q) {
  // The coefficients add up to 1, so the residual is eta at q = 0 and eta - 1 at q = 1. An eta
  // between 0 and 1 therefore has its root in that range.
  return Width_Split().eta - (1.36603f * q - 0.47719f * q * q + 0.11116f * q * q * q);
}

float Gauss_Width_Residual(float hg) {
  const float l = Width_Split().hl;
  const double g = hg;
  const double sum = std::pow(g, 5) + 2.69269 * std::pow(g, 4) * l + 2.42843 * std::pow(g, 3) * l * l +
                     4.47163 * g * g * std::pow(l, 3) + 0.07842 * g * std::pow(l, 4) + std::pow(l, 5);
  // A negative sum would turn the fractional power into NaN, so it is held at zero.
  return Width_Split().h - static_cast<float>(std::pow(std::max(sum, 0.0), 0.2));
}

std::string Resolution_Line(float two_theta, float h, float eta, float s_l, float d_l) {
  if (h < 1.0e-6f || eta > 1.0f || eta < 1.0e-6f)
    return quellix::system::Write_Format("(1X,F12.6,1X,2A,2F12.6)", two_theta, std::string("    ******"),
                                         std::string("    ******"), s_l, d_l);
  Width_Split_Inputs& in = Width_Split();
  in.eta = eta;
  in.h = h;
  bool bracketed = false;
  const float q = Find_Root_Brent(Eta_Ratio_Residual, 0.0f, 1.0f, 1.0e-6f, bracketed);
  // HL must be stored before the second search, whose residual reads it. With eta = 0.5 the ratio
  // is about 0.422, so H = 0.1 gives HL = 0.0422.
  in.hl = h * q;
  const float hg = Find_Root_Brent(Gauss_Width_Residual, 0.0f, h, 1.0e-6f, bracketed);
  return quellix::system::Write_Format("(1X,F12.6,1X,4F12.6)", two_theta, hg, in.hl, s_l, d_l);
}

std::string Write_CW_Resolution_List(const std::string& base, int np, float s_l, float d_l) {
  namespace sys = quellix::system;
  const std::string name = base + "_pf.irf";
  // This is asked before opening, which may create the file. The answer selects the open status
  // and whether head lines are written.
  const bool exists = sys::File_Exists(name);
  int unit = 0;
  quellix::strings::Get_Free_Logical_Unit(unit);
  if (unit < 0) return {};
  sys::Open_Options options;
  options.status = exists ? sys::File_Status::Old : sys::File_Status::New;
  options.action = sys::File_Action::Write;
  options.position = sys::File_Position::Append;
  if (sys::Open_Unit(unit, name, options) != 0) return {};
  int status = 0;
  if (!exists) {
    status =
        sys::Write_Record(unit, "! Resolution function (IRESO=8) : 2theta(deg.)   HG(deg.)   HL(deg.)   S_L   D_L");
    if (status == 0)
      status = sys::Write_Format_To_Unit(unit, "(5X,I3,A)", np,
                                         std::string("    <<<< Include number of points in the following list"));
  }
  const CW_Fit_Model& f = CW_Fit();
  for (int j = 0; j < np && j < static_cast<int>(f.k1.size()) && status == 0; ++j) {
    const auto& c = f.k1[j];
    status = sys::Write_Record(unit, Resolution_Line(c.position, c.width, c.eta, s_l, d_l));
  }
  if (status == 0) status = sys::Flush_Unit(unit);
  // The unit is closed after a failed write too, and a failed close also gives the empty name.
  const int closed = sys::Close_Unit(unit);
  return status == 0 && closed == 0 ? name : std::string();
}

}  // namespace vistrell

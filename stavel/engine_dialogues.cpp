// The engine's console dialogues and small operations.
#include "engine_dialogues.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>

#include "engine_routines.h"
#include "engine_state.h"
#include "layer_intensity.h"
#include "system/format_engine.h"
#include "system/one_based.h"

namespace stavel {

namespace {
// The next answer line; false at the end of the input.
bool Answer(std::istream& in, std::string& line) { return static_cast<bool>(std::getline(in, line)); }

// Values are separated by blanks and read left to right; the result is false as soon as one is
// missing or unreadable, so "1, 0, 2" fails at the comma. Text after the last value is ignored.
template <class... T>
bool Read_Answer(const std::string& line, T&... v) {
  std::istringstream s(line);
  return static_cast<bool>((s >> ... >> v));
}

// Shared by all calls of POINT. Slot 0 is unused, so data() + 1 hands the routines a pointer to
// layer 1.
quellix::Slots<Complex, Max_Layers> f_work, psi_work;
}  // namespace

// A line that cannot be read just brings the prompt back, while a failed calculation or the end of
// the input leaves the dialogue.
void POINT(bool& ok, std::istream& in) {
  ok = false;
  for (;;) {
    Screen_Line("  ");
    int h = 0, k = 0;
    double l = 0;
    std::string line;
    for (;;) {
      Screen_Line(" Enter h, k, l : ");
      if (!Answer(in, line)) return;  // the end of the input ends the dialogue
      if (Read_Answer(line, h, k, l)) {
        const double q2 = Q2_At(h, k, l);
        if (q2 < 0.0) {
          Screen_Format("(1x,a,g12.5)", "ERROR: In POINT(), 1/d**2 = ", q2);
          ok = false;
          return;
        }
        // sin(theta) = lambda / (2 d) may not exceed 1, so 1/d**2 may not exceed 4 / lambda**2; at
        // lambda = 2 the limit is 1.
        if (q2 > 4.0 / (Eng.lambda * Eng.lambda)) {
          Screen_Format("(1x,2i3,g12.5,a)", h, k, l, " exceeds 180 degree scattering angle!");
          Screen_Line(" Re-enter. . . ");
          continue;
        }
        if (h == 0 && k == 0 && Eng.radiation_code == Electron && q2 <= 0.0001) {
          Screen_Line(" Cannot integrate across the origin for electron radiation");
          Screen_Line(" Re-enter. . .");
          continue;
        }
        break;
      }
    }
    const double q2 = Q2_At(h, k, l);
    Set_HK_Phases(h, k);
    Set_HK_Stacking_Factors(h, k);
    Calc_Layer_Form_Factors(f_work.data() + 1, q2, l);
    const int n = Eng.n_layers;
    double x = 0.0;
    if (Eng.recursive) {
      x = INTENS(f_work.data() + 1, h, k, l, ok);
      if (!ok) return;
      // INTENS gave back only the intensity, and the listing below also needs the wavefunction of
      // each layer. The stacking factors and matrix are built again for that second solution;
      // psi_work goes in as -f and comes out holding the wavefunctions.
      Set_HK_Stacking_Factors(h, k);
      Calc_Stacking_Matrix(h, k, l);
      for (int i = 1; i <= n; ++i) psi_work[i] = -f_work[i];
      ok = Eng.infinite_stack ? GET_S(f_work.data() + 1, psi_work.data() + 1, h, k, l)
                              : GET_S2(f_work.data() + 1, psi_work.data() + 1, h, k, l);
      if (!ok) return;
    } else {
      x = INTEN2(f_work.data() + 1, h, k, l, ok);
      if (!ok) return;
    }
    // The clamp keeps rounding at the 180 degree limit from pushing the argument of asin past 1.
    const double theta = std::asin(std::clamp(Eng.lambda * std::sqrt(q2) / 2.0, -1.0, 1.0));
    // Polarization factor of unpolarized X-rays, (1 + cos**2(2 theta)) / 2: 1 in the forward
    // direction, 0.5 at 2 theta = 90 degrees.
    if (Eng.radiation_code == X_Ray) x *= 0.5 * (1.0 + std::cos(2.0 * theta) * std::cos(2.0 * theta));
    Screen_Format("(1x,a,g12.5,a)", "2theta = ", 2.0 * theta * Eng.rad2deg, " degrees");
    if (q2 > 0.0) Screen_Format("(1x,a,g12.5)", "d = ", 1.0 / std::sqrt(q2));
    Screen_Format("(1x,a,g12.5)", "1/d = ", std::sqrt(q2));
    Screen_Line(" ");
    Screen_Line(" Layer scattering factors");
    for (int i = 1; i <= n; ++i)
      Screen_Format("(1x,'f(',i2,') = (',g14.7,',',g14.7,')')", i, f_work[i].real(), f_work[i].imag());
    Screen_Line(" ");
    if (Eng.recursive) {
      Screen_Line(" Average scattered wavefunctions");
      for (int i = 1; i <= n; ++i)
        Screen_Format("(1x,'psi(',i2,') = (',g14.7,',',g14.7,')')", i, psi_work[i].real(), psi_work[i].imag());
    } else {
      // An explicit sequence has one wavefunction for the whole crystal, not one for each layer
      // type.
      Screen_Format("(1x,a,' psi = (',g14.7,',',g14.7,')')", "Crystal wavefunction", Eng.psi_crystal.real(),
                    Eng.psi_crystal.imag());
    }
    Screen_Line(" ");
    Screen_Format("(1x,a,2i3,g12.5,a,g14.7)", "Intensity at ", h, k, l, " = ", x);
    Screen_Line("Another point? (y/n)");
    if (!Answer(in, line) || line.empty() || (line[0] != 'y' && line[0] != 'Y')) return;
  }
}

void Integrate_Along_L(Rod_Integrator integrator, bool& ok, std::istream& in) {
  ok = false;
  int h = 0, k = 0;
  double l0 = 0, l1 = 0;
  const double limit = (2.0 / Eng.lambda) * (2.0 / Eng.lambda);
  for (;;) {
    Screen_Line(" Enter h, k, l0, l1: ");
    std::string line;
    if (!Answer(in, line)) return;  // the end of the input ends the dialogue
    if (!Read_Answer(line, h, k, l0, l1)) continue;
    if (l0 == l1) {
      Screen_Line(" Illegal input: l1 equals l0");
      continue;
    }
    // A product of zero or less means that the interval contains l = 0 or ends there: -0.5 to 0.5
    // gives -0.25.
    if (h == 0 && k == 0 && Eng.radiation_code == Electron && l0 * l1 <= 0.0) {
      Screen_Line(" Cannot integrate across the origin for electron radiation");
      Screen_Line(" Re-enter. . . ");
      continue;
    }
    bool beyond = false;
    for (double l : {l0, l1})
      if (Q2_At(h, k, l) > limit) {
        Screen_Format("(1x,2i3,g12.5,a)", h, k, l, " exceeds 180 degree scattering angle!");
        beyond = true;
      }
    if (!beyond) break;
  }
  struct Pass {
    int h, k;
    double la, lb;
  };
  std::vector<Pass> passes;
  // The steps below get l from a square root, which is never negative, so a stretch at negative l
  // is replaced by its inverse (-h, -k, -l). For h, k = 1, 0 and l from -0.5 to 2, the passes are
  // (-1, 0) from 0 to 0.5 and (1, 0) from 0 to 2.
  if (l0 <= 0.0 && l1 <= 0.0) {
    passes.push_back({-h, -k, std::min(-l1, -l0), std::max(-l1, -l0)});
  } else if (l0 < 0.0 && l1 > 0.0) {
    passes.push_back({-h, -k, 0.0, -l0});
    passes.push_back({h, k, 0.0, l1});
  } else {
    passes.push_back({h, k, std::min(l0, l1), std::max(l0, l1)});
  }
  double sum = 0.0;
  // The steps are equal in theta, 0.001 degrees each, so their length in l varies along the rod.
  const double delta = 0.001 * Eng.deg2rad;
  for (const Pass& p : passes) {
    // Phases and stacking factors belong to one h, k pair, and the passes can differ in its sign,
    // so they are set again for each pass.
    Set_HK_Phases(p.h, p.k);
    Set_HK_Stacking_Factors(p.h, p.k);
    const double lam = Eng.lambda;
    auto theta_of = [&](double l) {
      return std::asin(std::clamp(lam * std::sqrt(std::max(Q2_At(p.h, p.k, l), 0.0)) / 2.0, -1.0, 1.0));
    };
    const double ta = theta_of(p.la), tb = theta_of(p.lb);
    // Rounds so that a remainder gets a step of its own: a width of 2.3 delta gives Nint(3.3) = 3
    // steps, of delta, delta and 0.3 delta. The min below shortens the last one so that it ends at
    // tb.
    const long long n = Nint((tb - 1.0e-14 - ta) / delta + 1.0);
    double l_prev = p.la;
    const double hk = Eng.a0 * p.h * p.h + Eng.b0 * p.k * p.k + Eng.d0 * p.h * p.k;
    for (long long i = 0; i < n; ++i) {
      const double ti = ta + static_cast<double>(i) * delta;
      const double d = std::min(delta, tb - ti);
      const double s = std::sin(ti + d);
      // Inverts 1/d**2 = hk + c0 * l**2 for the angle at the end of the step, with 1/d**2 = 4
      // sin**2(theta) / lambda**2. The max catches a slightly negative difference near l = 0.
      const double l_next = std::sqrt(std::max((s * s * limit - hk) / Eng.c0, 0.0));
      double x = integrator(p.h, p.k, l_prev, l_next, ok);
      if (!ok) return;
      // 2 ti + d is the scattering angle at the middle of the step, so one polarization factor
      // serves the whole step.
      if (Eng.radiation_code == X_Ray) x *= 0.5 * (1.0 + std::cos(2.0 * ti + d) * std::cos(2.0 * ti + d));
      sum += x;
      l_prev = l_next;
    }
  }
  ok = true;
  Screen_Format("(1x,a,g15.8)", "Integrated intensity = ", sum);
}

void Run_L_Integration(bool& ok, std::istream& in) {
  ok = false;
  for (;;) {
    int choice = 0;
    for (;;) {
      Screen_Line(" ");
      Screen_Line(" INTEGRATING INTENSITY IN AN INTERVAL ALONG l. . .");
      Screen_Line(" Enter 1 for adaptive quadrature.");
      std::string line;
      if (!Answer(in, line)) return;
      if (Read_Answer(line, choice)) break;
    }
    // Any integer other than 1 selects GLQ16.
    Integrate_Along_L(choice == 1 ? AGLQ16 : GLQ16, ok, in);
    if (!ok) return;
    int again = 0;
    for (;;) {
      Screen_Line(" Enter 1 to integrate another interval.");
      std::string line;
      if (!Answer(in, line)) return;
      if (Read_Answer(line, again)) break;
    }
    if (again != 1) return;
  }
}

// Climbs the rod from l = 0 in steps of d_l to the first intensity of at least 1.0e-4, then
// compares it with a point just beyond. False stands for a broad spot, for no spot and for a
// failed intensity alike.
bool Test_Sharp_Spot(int h, int k, double d_l) {
  bool ok = true;
  double l = 0.0;
  double x = PNTINT(h, k, l, ok);
  if (!ok) return false;
  const double hk = h * h * Eng.a0 + k * k * Eng.b0 + h * k * Eng.d0;
  while (x < 1.0e-4) {
    const double l_next = l + d_l;
    const double arg = Eng.lambda / 2.0 * std::sqrt(std::max(hk + l_next * l_next * Eng.c0, 0.0));
    // On or beyond the limiting sphere there is no spot to find.
    if (!(arg < 1.0) || !(std::asin(arg) < Eng.pi / 2.0) || !(d_l > 0.0)) return false;
    l = l_next;
    x = PNTINT(h, k, l, ok);
    if (!ok) return false;
  }
  const double theta = std::asin(std::min(1.0, Eng.lambda / 2.0 * std::sqrt(std::max(hk + l * l * Eng.c0, 0.0))));
  // The angle is moved on by one step of the pattern, or less where th2_max / 2 comes first.
  const double delta = std::min(Eng.d_theta, Eng.th2_max / 2.0 - theta);
  const double B = 2.0 * std::sin(theta + delta) / Eng.lambda;
  // Moves l by one hundredth of the l that belongs to the shifted angle: with l = 1 and a shifted
  // value of 1.02, l2 is 1.0102.
  const double l2 = l + 0.01 * std::sqrt(std::max((B * B - hk) / Eng.c0, 0.0));
  const double x2 = PNTINT(h, k, l2, ok);
  if (!ok) return false;
  // Sharp means that the intensity falls to less than half over that small move: 10 followed by 4
  // is sharp, 10 followed by 5 is not.
  return 2.0 * x2 < x;
}

std::string Make_Suffixed_Name(const std::string& name, const std::string& suffix) {
  const std::string s = suffix.substr(0, Get_Word_Length(suffix));
  // The name is cut at its first dot, not the last: "a.b.flts" with suffix "spc" gives "a.spc".
  // Without a dot the first blank ends it, and without either at most 30 characters are kept.
  std::size_t d = name.find('.');
  if (d == std::string::npos) d = name.find(' ');
  std::string part;
  if (d != std::string::npos) {
    part = name.substr(0, d);
  } else {
    part = name.size() >= 31 ? name.substr(0, 30) : name;
  }
  return part + "." + s;
}

}  // namespace stavel

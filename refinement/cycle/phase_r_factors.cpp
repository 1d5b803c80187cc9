// Phase R-factors of the powder patterns.
#include "cycle/phase_r_factors.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "cycle/cw_profile.h"
#include "cycle/cycle_background.h"
#include "cycle/sweep_threads.h"
#include "profile/peak_shapes.h"
#include "cycle/tof_profile.h"
#include "data/resolution_file.h"
#include "math/vector_matrix.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "base/reflection_code.h"
#include "setup/reflection_sort.h"
#include "base/run_arrays.h"
#include "base/run_dimensions.h"
#include "base/run_statistics.h"
#include "base/screen_messages.h"
#include "system/column_view.h"
#include "system/format_engine.h"
#include "system/one_based.h"
#include "system/units.h"
#include "base/parameter_slots.h"
#include "model/pcr_codes.h"
#include "base/run_units.h"

namespace tarnvale {

namespace {

constexpr float Deg = 57.29578f;

void Line(bool listing, const char* text, int value) {
  Write_Message_Value(text, value, 0.0f, 1);
  if (listing && quellix::system::Is_Unit_Connected(Listing_Unit))
    quellix::system::Write_Format_To_Unit(Listing_Unit, "(a,i4)", text, value);
}
void Line(bool listing, const char* text, float value) {
  Write_Message_Value(text, 0, value, 2);
  if (listing && quellix::system::Is_Unit_Connected(Listing_Unit))
    quellix::system::Write_Format_To_Unit(Listing_Unit, "(a,f10.3)", text, value);
}

// The point of abscissa x, tx the abscissae of the pattern's points 1..npts.
int Point_Of(const PCR_Pattern_Type& pat, quellix::Column_View<const float> tx, int npts, float x) {
  if (pat.Constant_Step == 1 && pat.Step > 0.0f) {
    const double v = (static_cast<double>(x) - pat.Thmin) / pat.Step + 1.5;
    return static_cast<int>(std::clamp(v, -1.0e9, 1.0e9));
  }
  return quellix::math::Locate_In_Sorted_Array(std::span<const float>(&tx[1], npts), npts, x) + 1;
}

// The shares of the last R-factor pass: per pattern whether a pass was made, per reflection the
// calculated intensity over the measured points (negative: the reflection did not count).
struct Measured_Shares_Type {
  quellix::Table2<float> Icalc;     // (reflection, pattern)
  quellix::Slot_Vector<bool> Made;  // patterns 1..NPATT
};
Measured_Shares_Type Measured_Shares;

// The shares sized to the reflections of refl and the patterns of pcr.
void Prepare_Measured_Shares(const PCR_Control_Type& pcr, const Refl_Arrays_Type& refl) {
  const int rows = static_cast<int>(std::max<std::int64_t>(refl.IREFS.n1, 0));
  const int patterns = std::max(pcr.NPATT, 0);
  quellix::Table2<float>& icalc = Measured_Shares.Icalc;
  if (icalc.n1 != rows || icalc.n2 != patterns) icalc.Resize(rows, patterns, -1.0f);
  if (Measured_Shares.Made.Last() < pcr.NPATT) Measured_Shares.Made.Resize_Keeping(pcr.NPATT);
}

}  // namespace

bool Reflection_In_Measured_Range(int n, float x, const PCR_Pattern_List& patterns, const Pattern_Arrays_Type& points) {
  const PCR_Pattern_Type& pat = patterns[n];
  const int npts = pat.NPTS;
  if (npts < 1) return false;
  const float first = points.TXV(1, n), last = points.TXV(npts, n);
  if (!(x >= std::min(first, last) && x <= std::max(first, last))) return false;
  for (int j = 1; j <= std::min(pat.Nex, PCR_Max_Excluded_Regions); ++j)
    if (x >= pat.Excl_Low[j] && x <= pat.Excl_High[j]) return false;
  return true;
}

Measured_Share Measured_Reflection_Share(int n, int k) {
  Measured_Share s;
  if (n < 1 || n > Measured_Shares.Made.Last() || !Measured_Shares.Made[n]) return s;
  if (k < 1 || k > Measured_Shares.Icalc.n1 || n > Measured_Shares.Icalc.n2) return s;
  s.Made = true;
  const float v = Measured_Shares.Icalc(k, n);
  s.Counted = v >= 0.0f;
  s.Icalc = s.Counted ? v : 0.0f;
  return s;
}

namespace {

// What a point gives the share of every reflection over it.
struct Point_Share {
  bool summed = false;      // reached by reflections and not excluded
  bool fitted = false;      // calculated counts above the floor of 1e-6 of the pattern's maximum
  bool positive = false;    // calculated counts above 0
  double net_over_yc = 0;   // (y - background) / calculated counts
  double var_over_yc2 = 0;  // |variance| / calculated counts squared
};

// The points of pattern n, point i at [i] as in the tables, at the calculated pattern of the cycle
// in points, into point_shares (the run's thread), on the sweep's threads in blocks of points.
void Make_Point_Shares(int n, std::vector<Point_Share>& point_shares, const PCR_Pattern_List& patterns,
                       const Pattern_Arrays_Type& points, const Background_Modes_Type& background) {
  const Pattern_Arrays_Type& pa = points;
  const int npts = patterns[n].NPTS;
  const float floor = 1.0e-6f * patterns[n].Ymax;
  point_shares.resize(static_cast<std::size_t>(std::max(npts, 0)) + 1);
  point_shares[0] = Point_Share{};
  constexpr int Block = 512;
  Run_Sweep_Ranges(1, npts, Block, [&](int first, int last) {
    for (int i = first; i <= last; ++i) {
      const Point_Reflections& kr = pa.KR(i, n);
      Point_Share& pt = point_shares[static_cast<std::size_t>(i)];
      pt = Point_Share{};
      if (kr.First == 0 || Point_Skipped(kr)) continue;
      const float yc = pa.YC(i, n);
      pt.summed = true;
      pt.fitted = std::fabs(yc) > floor;
      pt.positive = yc > 0.0f;
      pt.net_over_yc = static_cast<double>(pa.Y(i, n) - Get_Background_Value(patterns, background, points, i, n)) / yc;
      pt.var_over_yc2 = std::fabs(pa.VAR(i, n)) / (static_cast<double>(yc) * yc);
    }
  });
}

// The sums of a reflection's share over its window: e of its profile, g of its share of the net
// counts, v of the variance of that share.
struct Window_Sums {
  double e = 0, g = 0, v = 0;
};

// Point pt's terms of weight w (the profile times the step) in the share sums. at_floor: a
// profile-matching reflection at the intensity floor, which takes its share of every point with
// positive counts.
inline void Add_Point_Share(Window_Sums& sums, const Point_Share& pt, double w, bool at_floor) {
  sums.e += w;
  if (pt.fitted || (at_floor && pt.positive)) {
    sums.g += w * pt.net_over_yc;
    sums.v += w * w * pt.var_over_yc2;
  } else {
    sums.g += w;
  }
}

// The share sums of a reflection at xk of width H whose profile values at points i1 .. i2 (of
// x, point i at x[i - 1]) are values[i - i1], at the summed points within the window of wdt
// widths: each point weighed by its step, the points in order.
Window_Sums Axial_Window_Sums(const std::vector<Point_Share>& point_shares, std::span<const float> x, int i1, int i2,
                              float xk, float H, float wdt, bool at_floor, std::span<const float> values) {
  Window_Sums sums;
  const int npts = static_cast<int>(x.size());
  const Window_Test window(H, wdt);
  for (int i = i1; i <= i2; ++i) {
    const Point_Share& pt = point_shares[static_cast<std::size_t>(i)];
    if (!pt.summed) continue;
    const float xi = x[static_cast<std::size_t>(i - 1)];
    if (!window.Holds(xi - xk)) continue;
    const float dx = i < npts ? x[static_cast<std::size_t>(i)] - xi : xi - x[static_cast<std::size_t>(i - 2)];
    const double w = static_cast<double>(values[static_cast<std::size_t>(i - i1)]) * dx;
    Add_Point_Share(sums, pt, w, at_floor);
  }
  return sums;
}

// What reflection k takes of the observed counts of its points: its calculated intensity ik
// (without the profile) and the sums of its profile e, of its share of the net counts g and of
// their variance v; counted false when it lies outside the measured range or has no width.
struct Reflection_Share {
  bool counted = false, at_floor = false;
  double ik = 0, e = 0, g = 0, v = 0;
};

// Measures the share of reflection k of phase p on pattern n over the points' shares, through
// the profile state of the calling thread. Its code begins on a cache line: with the loops over a
// window's points where a change elsewhere in the program leaves them, a cycle of the X-ray PbSO4
// fit on one thread took 2 % longer (the routine 30 % longer) than with them a line's start apart.
[[gnu::aligned(64)]] void Measure_Share(int n, int p, int k, const std::vector<Point_Share>& point_shares,
                                        Reflection_Share& out, const PCR_Pattern_List& patterns,
                                        const PCR_Phase_List& phases, const Refl_Arrays_Type& refl,
                                        const Pattern_Arrays_Type& points, const quellix::Slots<IRF_Type, 80>& irf) {
  const Refl_Arrays_Type& ra = refl;
  const PCR_Pattern_Type& pat = patterns[n];
  const PCR_Phase_Type& ph = phases[p];
  const bool energy = pat.Uni == Uni_Energy;
  const bool tof = pat.Uni == Uni_TOF;
  const int npts = pat.NPTS;
  const auto tx = quellix::Column_Of(points.TXV, n);
  const int nprof = ph.Npr[n];
  auto value = [&](int s) { return ph.PAR(s, n); };
  Profile_Point_State_Type& st = Profile_Point_State;
  const float H = ra.REFS(k, 1, n);
  const float tk = ra.REFS(k, 2, n);
  const float xk = Reflection_Peak_Position(n, k);
  // A reflection outside the measured range, or without a width, has no observed share.
  if (!(H > 0.0f) || !Reflection_In_Measured_Range(n, xk, patterns, points)) return;
  const float hr = nprof == Npr_Split_PV ? ra.HALFL(k, n) : H;
  float hl_w = pat.Wdt * H, hr_w = pat.Wdt * hr;
  if (tof && nprof != Npr_TCH) {
    const float alpha = ra.REFS(k, 5, n), beta = ra.REFS(k, 6, n);
    if (alpha > 0.0f) hl_w = pat.Wdt * (H + 1.3862944f / alpha);
    if (beta > 0.0f) hr_w = pat.Wdt * (H + 1.3862944f / beta);
  }
  st.Iph = p;
  switch (nprof) {
    case Npr_Pseudo_Voigt:
    case Npr_Split_PV:
    case Npr_PV_Axial:
      Shape_Eta[p][n] = value(par::EtaPV) + value(par::X) * tk + (energy ? 0.0f : value(par::LorStr) * H);
      if (nprof == Npr_Split_PV) Shape_Eta_Right[p][n] = value(par::EtaRght0) + value(par::X_Rght) * tk;
      break;
    case Npr_Pearson_VII:
      Shape_Eta[p][n] = value(par::Shape1) + 100.0f * value(par::X) / tk + 10000.0f * value(par::Y) / (tk * tk);
      Check_Pearson_M(n);
      break;
    case Npr_TCH: Shape_Eta[p][n] = ra.GAM(k, n); break;
    default: break;
  }
  const float tan_t = std::tan(tk / (2.0f * Deg)), tan_2t = std::tan(tk / Deg);
  if (nprof == Npr_Triple_PV) {
    st.Split_Shift = value(par::Shp1) * Deg * tan_t;
    Shape_Eta[p][n] = value(par::Shape1);
    st.Weight_Plus = value(par::X);
    st.Weight_Minus = value(par::Shp2) * tan_t + value(par::Y);
  }
  st.SL_Eff = energy ? 0.0f : ra.SL_I(k, n) + value(par::SL_asym);
  st.DL_Eff = energy ? 0.0f : ra.DL_I(k, n) + value(par::DL_asym);
  st.Fwhm = H;
  st.Fwhm_Right = hr;
  st.T_Refl = xk;
  st.Asym_On = !energy && !tof && pat.AsyLim >= tk;
  st.Asym_Mode = 0;
  // The shares need the shape's value only, with the reflection's own divergence set-up.
  st.Value_Only = true;
  st.Axial_Setup = nullptr;
  st.Axial_Batch = nullptr;
  int i1 = std::max(Point_Of(pat, tx, npts, xk - hl_w), 1);
  int i2 = std::min(Point_Of(pat, tx, npts, xk + hr_w), npts);
  const float r3 = ra.REFS(k, 3, n), scale = value(par::Scale);
  const double ik = static_cast<double>(ra.FF(k, n)) * ra.CORR(k, n) * scale * r3;
  // A reflection of profile matching at the intensity floor (its window held no net counts,
  // under a background above the data) has almost no calculated profile: where the points
  // count as fitted it would never get counts back. It takes its share of every point where
  // anything is calculated, however little: once the background is below the data its
  // intensity comes back, shared with its neighbours at the floor as their profiles say.
  const bool at_floor = std::abs(ph.Jbt) == Jbt_Profile_Fixed_Scale && ik < 1.0e-6;
  Window_Sums sums;
  // Without asymmetry coefficients the factor 1 - (A1 Fa + A2 Fb)/tan(theta) - (A3 Fa +
  // A4 Fb)/tan(2theta) is 1 at every point, exactly as computed: Fa and Fb are finite where
  // Delta/H is at most the window (the split shape's right side can reach beyond it).
  const bool asym_factor = st.Asym_On && !(nprof != Npr_Split_PV && value(par::Asym1) == 0.0f &&
                                           value(par::Asym2) == 0.0f && value(par::Asym3) == 0.0f &&
                                           value(par::Asym4) == 0.0f && 1.0f - 0.0f / tan_t - 0.0f / tan_2t == 1.0f);
  // The asymmetric pseudo-Voigt over the whole window at once.
  const bool axial = !tof && (nprof == Npr_TCH || nprof == Npr_PV_Axial);
  thread_local std::vector<float> window_values;
  if (axial && i2 >= i1) {
    const std::size_t count = static_cast<std::size_t>(i2 - i1 + 1);
    window_values.resize(count);
    Asymmetric_PV_Values(k, Shape_Eta[p][n], std::span<const float>(&tx[i1], count), window_values);
    if (!asym_factor) {
      const Window_Sums window =
          Axial_Window_Sums(point_shares, std::span<const float>(&tx[1], static_cast<std::size_t>(npts)), i1, i2, xk, H,
                            pat.Wdt, at_floor, window_values);
      out = {true, at_floor, ik, window.e, window.g, window.v};
      return;
    }
  }
  const Window_Test left(H, pat.Wdt), right(nprof == Npr_Split_PV ? hr : H, pat.Wdt);
  for (int i = i1; i <= i2; ++i) {
    const Point_Share& pt = point_shares[i];
    if (!pt.summed) continue;
    const float x = tx[i];
    const float d = x - xk;
    const bool on_right = nprof == Npr_Split_PV && d > 0.0f;
    const float hs = on_right ? hr : H;
    if (!(on_right ? right : left).Holds(d)) continue;
    const float x2 = d * d / (hs * hs);
    float om = 0.0f;
    if (axial) {
      om = window_values[i - i1];
    } else {
      st.Delta = d;
      st.X_Point = x;
      st.Points_Ahead = std::span<const float>(&tx[i], static_cast<std::size_t>(i2 - i + 1));
      om = tof ? TOF_Peak_Value(patterns, phases, refl, irf, n, k, d) : Calc_Profile_Function(n, nprof, x2, xk);
    }
    if (asym_factor) {
      const float z = d / H;
      // exp(-z^2) below the smallest normal float adds nothing to the factor.
      const float fa = z * z < 87.3f ? 2.0f * z * std::exp(-z * z) : 0.0f, fb = (4.0f * z * z - 3.0f) * fa;
      float a = 1.0f - (value(par::Asym1) * fa + value(par::Asym2) * fb) / tan_t -
                (value(par::Asym3) * fa + value(par::Asym4) * fb) / tan_2t;
      if (a <= 0.0f) a = 1.0e-4f;
      om *= a;
    }
    const float dx = i < npts ? tx[i + 1] - x : x - tx[i - 1];
    Add_Point_Share(sums, pt, static_cast<double>(om) * dx, at_floor);
  }
  out = {true, at_floor, ik, sums.e, sums.g, sums.v};
}

}  // namespace

void Clear_Measured_Shares() { std::fill(Measured_Shares.Made.begin(), Measured_Shares.Made.end(), false); }

void Calc_Phase_R_Factors(int listing_flag, int /*option*/, const PCR_Control_Type& pcr,
                          const PCR_Pattern_List& patterns, const PCR_Phase_List& phases, Refl_Arrays_Type& refl,
                          const Pattern_Arrays_Type& points, Run_Statistics_Type& stats,
                          const Background_Modes_Type& background, const quellix::Slots<IRF_Type, 80>& irf) {
  const bool listing = (listing_flag & 1) != 0;
  Refl_Arrays_Type& ra = refl;
  for (int n = 1; n <= pcr.NPATT; ++n) {
    const PCR_Pattern_Type& pat = patterns[n];
    if (!(pcr.Pattern_Refined[n] != 0 || pcr.NPATT == 1)) continue;
    // Constant-wavelength and energy-dispersive patterns (the same normalised shapes) and
    // time-of-flight patterns (their own shapes).
    if ((pat.Uni != Uni_Angle && pat.Uni != Uni_TOF && pat.Uni != Uni_Energy) || pat.NPTS < 2) continue;
    const bool tof = pat.Uni == Uni_TOF;
    Line(listing, " => ---------> Pattern#", n);
    int first = 1, nr = 0;
    Reflection_Block(n, Sort_All_Phases, first, nr);
    Prepare_Measured_Shares(pcr, refl);
    Measured_Shares.Made[n] = true;
    for (int k = 1; k <= nr && k <= Measured_Shares.Icalc.n1; ++k) Measured_Shares.Icalc(k, n) = -1.0f;
    static std::vector<Point_Share> point_shares;  // the run's thread only
    Make_Point_Shares(n, point_shares, patterns, points, background);
    for (int p = 1; p <= pcr.Nph; ++p) {
      const PCR_Phase_Type& ph = phases[p];
      if (ph.Contrib[n] == 0) continue;
      if (std::abs(ph.Irf[n]) == Irf_Integrated || pcr.Cry == Cry_All_Integrated) continue;
      auto value = [&](int s) { return ph.PAR(s, n); };
      double s_obs = 0, s_di = 0, s_f = 0, s_df = 0;
      // The shares of the reflections, each from its own points (on several threads: the sums
      // of one reflection are taken in the order of its points whatever the thread), then the
      // sums of the phase in the order of the reflections.
      quellix::Slot_Vector<Reflection_Share> shares(nr);
      std::vector<int> mine;
      for (int k = 1; k <= nr; ++k)
        if (Decode_Reflection_Code(ra.IREFS(k, n)).phase == p) mine.push_back(k);
      // From the last reflection down: the windows widen towards the end of a pattern, so the
      // last ones taken are short. The point state is left as the sweep expects it.
      auto measure_one = [&](int j) {
        const int k = mine[mine.size() - 1 - static_cast<std::size_t>(j)];
        Measure_Share(n, p, k, point_shares, shares[k], patterns, phases, refl, points, irf);
        Profile_Point_State.Value_Only = false;
        Profile_Point_State.Axial_Setup = nullptr;
        Profile_Point_State.Axial_Batch = nullptr;
        Profile_Point_State.Points_Ahead = {};
      };
      const int count = static_cast<int>(mine.size());
      if (tof) {
        for (int j = 0; j < count; ++j) measure_one(j);
      } else {
        // Eight reflections a block, so that the threads seldom meet at the count of the blocks
        // taken. An exception of a reflection comes back to this thread.
        constexpr int Block = 8;
        Run_Sweep_Ranges(0, count - 1, Block, [&](int from, int to) {
          for (int j = from; j <= to; ++j) measure_one(j);
        });
      }
      for (int k = 1; k <= nr; ++k) {
        const Reflection_Code_Parts code = Decode_Reflection_Code(ra.IREFS(k, n));
        if (code.phase != p) continue;
        const Reflection_Share& sh = shares[k];
        if (!sh.counted) {
          ra.FOBS(k, n) = 0.0f;
          ra.SIGM(k, n) = 0.0f;
          continue;
        }
        const float r3 = ra.REFS(k, 3, n), scale = value(par::Scale);
        const double ik = sh.ik, e_sum = sh.e, g_sum = sh.g, v_sum = sh.v;
        const bool at_floor = sh.at_floor;
        const double i_obs = std::max(1.0e-8, ik * g_sum), i_calc = std::max(1.0e-8, ik * e_sum);
        // The shared-out observed intensity and its deviation, kept for the final reflection listing.
        ra.FOBS(k, n) = static_cast<float>(i_obs);
        ra.SIGM(k, n) = static_cast<float>(std::fabs(ik) * std::sqrt(v_sum));
        if (k <= Measured_Shares.Icalc.n1) Measured_Shares.Icalc(k, n) = static_cast<float>(i_calc);
        s_obs += i_obs;
        s_di += std::fabs(i_obs - i_calc);
        const double den = std::fabs(static_cast<double>(r3) * scale);
        const double f_obs = den > 0 ? std::sqrt(i_obs / den) : 0.0, f_calc = den > 0 ? std::sqrt(i_calc / den) : 0.0;
        s_f += f_obs;
        s_df += std::fabs(f_obs - f_calc);
        if (std::abs(ph.Jbt) == Jbt_Profile_Fixed_Scale) {
          const double ike = ik * e_sum;
          if (ike > 1.0e-8 && !(ik * g_sum > 1.0e-8)) {
            // No net counts under it in this cycle (a background still above the data, or noise
            // over a weak peak): halved rather than set to the floor at once, so that it comes back
            // once the background is below the data, and falls to the floor only when it stays
            // without counts.
            ra.FF(k, n) *= 0.5f;
          } else if (ike > 1.0e-8 || (at_floor && ike > 0.0)) {
            ra.FF(k, n) = static_cast<float>(ra.FF(k, n) * (i_obs / ike));
          }
          if (code.iw > 1) {
            for (int j = k - 1; j >= 1; --j) {
              const Reflection_Code_Parts o = Decode_Reflection_Code(ra.IREFS(j, n));
              if (o.phase == p && o.h == code.h && o.k == code.k && o.l == code.l && o.iw == 1 &&
                  ra.IHKL(j, n) == ra.IHKL(k, n)) {
                ra.FF(k, n) = ra.FF(j, n);
                break;
              }
            }
          }
        }
      }
      const float rb = static_cast<float>(100.0 * s_di / std::max(1.0, s_obs));
      const float rf = static_cast<float>(100.0 * s_df / std::max(1.0, s_f));
      stats.Bragg_R_Table[p][n] = rb;
      Line(listing, " => Phase:", p);
      if (std::abs(ph.Jbt) == Jbt_Magnetic || std::abs(ph.Jbt) == Jbt_Conical) {
        Line(listing, " => Magnetic R-factor:", rb);
      } else {
        Line(listing, " =>    Bragg R-factor:", rb);
        Line(listing, " =>    RF-factor     :", rf);
      }
    }
  }
}

Reflection_Intensities Final_Reflection_Intensities(int p, int k, int j, const PCR_Phase_List& phases,
                                                    const Refl_Arrays_Type& refl, const Pattern_Arrays_Type& points,
                                                    const Run_Dimensions_Type& dims) {
  const auto& R = refl;
  Reflection_Intensities r;
  r.F2 = R.FF(j, p);
  const float factor = phases[k].PAR(par::Scale, p) * R.REFS(j, 3, p) * R.CORR(j, p);
  r.Icalc = factor * r.F2;
  if (std::abs(phases[k].Jbt) == Jbt_Nuclear_Magnetic) {
    const std::int64_t m = static_cast<std::int64_t>(dims.MaxPOINT) - dims.MaxREFLX + j;
    if (m >= 1 && m <= points.BK.n1) r.Imag = factor * points.BK(m, p);
  }
  return r;
}

Final_Reflection Final_Reflection_Values(int p, int k, int j, const PCR_Pattern_List& patterns,
                                         const PCR_Phase_List& phases, const Refl_Arrays_Type& refl,
                                         const Pattern_Arrays_Type& points, const Run_Dimensions_Type& dims) {
  Final_Reflection r;
  const auto& R = refl;
  const Reflection_Code_Parts c = Decode_Reflection_Code(R.IREFS(j, p));
  r.Code = c.iw;
  r.H = c.h;
  r.K = c.k;
  r.L = c.l;
  r.Ivk = R.IHKL(j, p);
  r.Mult = R.MLT(j, p);
  r.Hw = R.REFS(j, 1, p);
  r.Position = R.REFS(j, 2, p);
  r.D = R.REFS(j, 4, p);
  r.Eta = R.GAM(j, p);
  r.HwG = R.HALFG(j, p);
  r.HwL = R.HALFL(j, p);
  r.Corr = R.CORR(j, p);
  const Reflection_Intensities in = Final_Reflection_Intensities(p, k, j, phases, refl, points, dims);
  r.F2 = in.F2;
  r.Icalc = in.Icalc;
  r.Imag = in.Imag;
  r.A = R.ASFA(j, p);
  r.B = R.BSFA(j, p);
  const PCR_Phase_Type& ph = phases[k];
  const float factor = ph.PAR(par::Scale, p) * R.REFS(j, 3, p) * r.Corr;
  r.Iobs = R.FOBS(j, p);
  r.Sigma = R.SIGM(j, p);
  r.Fcalc = std::sqrt(std::fabs(r.F2));
  r.Fobs = factor > 0.0f && r.Iobs > 0.0f ? std::sqrt(r.Iobs / factor) : 0.0f;
  const int vk = r.Ivk;
  if (vk >= 1 && vk <= Max_Vector_Slots) {
    const Vec3f& kv = ph.Magnetic.Kvec[vk];
    r.H1 = r.H + kv[0];
    r.H2 = r.K + kv[1];
    r.H3 = r.L + kv[2];
  } else {
    r.H1 = static_cast<float>(r.H);
    r.H2 = static_cast<float>(r.K);
    r.H3 = static_cast<float>(r.L);
  }
  r.EtaR = ph.PAR(par::X_Rght, p) * r.Position + ph.PAR(par::EtaRght0, p);
  if (patterns[p].Uni == Uni_TOF) {
    // The centre the profile sum draws the peak at (Zero + Dtt1 d + Dtt2 d^2 with the shifts, or
    // the two-regime position) and its rise and decay coefficients, tables included.
    r.Position = Reflection_Peak_Position(p, j);
    r.Alpha = R.REFS(j, 5, p);
    r.Beta = R.REFS(j, 6, p);
  }
  return r;
}

}  // namespace tarnvale

// The profile sum of a constant-wavelength pattern at one point, its derivatives and its
// contribution to the normal equations.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>
#include <cmath>

#include "cycle/cw_profile.h"
#include "system/line_storage.h"
#include "cycle/cycle_background.h"
#include "cycle/instruction_set_routines.h"
#include "cycle/optimised_modes.h"
#include "profile/peak_shapes.h"
#include "cycle/point_normal_equations.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "base/run_arrays.h"
#include "base/run_dimensions.h"
#include "base/parameter_slots.h"

namespace tarnvale {

namespace {

constexpr float Deg = 57.29578f;

// The asymmetry factor A = 1 - A_s(z) of a reflection at Delta, z = Delta/H, never below 1e-4,
// with Fa, Fb and dA_s/dz; moves: A moves with z (its derivative terms count).
struct Asymmetry_Factor {
  float A = 1.0f, fa = 0.0f, fb = 0.0f, dAs_dz = 0.0f;
  bool moves = false;
};

inline Asymmetry_Factor Asymmetry_Of(const CW_Ring_Slot& slot, bool on, float delta, float H) {
  Asymmetry_Factor f;
  if (!on) return f;
  const float ca = slot.Asym_Ca, cb = slot.Asym_Cb;
  if (ca == 0.0f && cb == 0.0f && !slot.Has_Asym_Entries) {
    f.moves = true;  // A = 1 with no derivative: Fa and Fb are not needed
    return f;
  }
  const float z = delta / H;
  // exp(-z^2) below the smallest normal float adds nothing to A.
  const float e = z * z < 87.3f ? std::exp(-z * z) : 0.0f;
  f.fa = 2.0f * z * e;
  f.fb = (4.0f * z * z - 3.0f) * f.fa;
  const float as = ca * f.fa + cb * f.fb;
  const float dfa = 2.0f * e * (1.0f - 2.0f * z * z);
  const float dfb = 8.0f * z * f.fa + (4.0f * z * z - 3.0f) * dfa;
  f.dAs_dz = ca * dfa + cb * dfb;
  f.A = 1.0f - as;
  f.moves = f.A > 0.0f;
  if (!f.moves) f.A = 1.0e-4f;
  return f;
}

// The shape of a reflection: the general selector, or the restricted one of the optimised modes.
template <CW_Family Family>
inline float Shape_Value(int n, int nprof, float x2, float T) {
  // The asymmetric pseudo-Voigt straight away, as both selectors give it (it has no slope).
  if (nprof == Npr_TCH || nprof == Npr_PV_Axial) {
    Profile_Point_State.Shape_Slope = 0.0f;
    return Asymmetric_PV_Shape(Shape_Eta[Profile_Point_State.Iph][n]);
  }
  if constexpr (Family == CW_Family::General) return Calc_Profile_Function(n, nprof, x2, T);
  else return Calc_Profile_Function_Opt(n, nprof, x2);
}

// One body for the three routine families (see Reflection_Params): the optimised ones evaluate
// only the pseudo-Voigt shapes, the pseudo-Voigt family only profile 7.
template <CW_Family Family>
void Profile_Points(const Sweep_Records& sweep, int i, int n, float x, int first, int last) {
  const Refl_Arrays_Type& ra = sweep.arrays.refl;
  const PCR_Pattern_Type& pat = sweep.model.patterns[n];
  const PCR_Phase_List& phases = sweep.model.phases;
  const quellix::Slot_Vector<CW_Ring_Slot>& cw_ring = sweep.cw_ring;
  const CW_Row_Layout_List& layouts = sweep.layouts;
  const bool want = std::abs(pat.Job) < 2 && Refined_Count(sweep.model.pcr) > 0;
  const int maxo = CW_Ring_Size(cw_ring);
  Point_Derivatives& pd = Point_Deriv;
  pd.Clear();
  Profile_Point_State_Type& st = Profile_Point_State;
  st.X_Point = x;
  const float wdt2 = pat.Wdt * pat.Wdt;
  float yc = 0.0f;
  Segment_Factor_Array G{};  // the factors of the quantities, 0 past them

  if (first > 0 && last >= first) {
    // The ring slot of reflection k (CW_Slot) follows k without a division.
    int ring = first % maxo + 1;
    for (int k = first; k <= last; ++k, ring = ring == maxo ? 1 : ring + 1) {
      const CW_Ring_Slot& slot = cw_ring[ring];
      if (slot.k != k) continue;  // beyond 180 degrees, or a phase switched off
      const int p = slot.phase;
      const PCR_Phase_Type& ph = phases[p];
      const int nprof = Family == CW_Family::Pseudo_Voigt ? 7 : ph.Npr[n];
      auto value = [&](int s) { return ph.PAR(s, n); };
      st.Iph = p;
      const float H = slot.H;
      const float tk = slot.Tk;
      if (!(H > 0.0f)) continue;
      float eta_dtk = 0.0f;  // d(eta)/d(2theta_k)
      switch (nprof) {
        case Npr_Pseudo_Voigt:
        case Npr_Split_PV:
        case Npr_PV_Axial:
          Shape_Eta[p][n] = value(par::EtaPV) + value(par::X) * tk + value(par::LorStr) * H;
          eta_dtk = value(par::X);
          if (nprof == Npr_Split_PV) Shape_Eta_Right[p][n] = value(par::EtaRght0) + value(par::X_Rght) * tk;
          break;
        case Npr_Pearson_VII:
          Shape_Eta[p][n] = value(par::Shape1) + 100.0f * value(par::X) / tk + 10000.0f * value(par::Y) / (tk * tk);
          eta_dtk = -100.0f * value(par::X) / (tk * tk) - 20000.0f * value(par::Y) / (tk * tk * tk);
          Check_Pearson_M(n);
          break;
        case Npr_TCH: Shape_Eta[p][n] = slot.Eta; break;
        default: break;
      }
      st.Asym_On = slot.Asym_On;
      st.Fwhm = H;
      const float T = slot.T;
      st.T_Refl = T;
      const float delta = x - T;
      st.Delta = delta;
      float hs = H;
      if (nprof == Npr_TCH || nprof == Npr_PV_Axial) {
        st.SL_Eff = slot.SL;
        st.DL_Eff = slot.DL;
      }
      const float hr = nprof == Npr_Split_PV ? ra.HALFL(k, n) : 0.0f;
      if (nprof == Npr_Split_PV) {
        st.Fwhm_Right = hr;
        if (delta > 0.0f) hs = hr;
      }
      const float x2 = delta * delta / (hs * hs);
      if (x2 > wdt2) continue;
      const float tan_t = slot.Tan_Theta;
      if (nprof == Npr_Triple_PV) {
        st.Split_Shift = value(par::Shp1) * Deg * tan_t;
        Shape_Eta[p][n] = value(par::Shape1);
        st.Weight_Plus = value(par::X);
        st.Weight_Minus = value(par::Shp2) * tan_t + value(par::Y);
      }
      const Asymmetry_Factor af = Asymmetry_Of(slot, st.Asym_On, delta, H);
      const float A = af.A, fa = af.fa, fb = af.fb, dAs_dz = af.dAs_dz;
      if (nprof == Npr_TCH || nprof == Npr_PV_Axial) Use_Reflection_Axial_Setup(k, 0);
      const float omega = Shape_Value<Family>(n, nprof, x2, T);
      const float rs = slot.Rs;
      const float ck = omega * rs * A;
      yc += slot.Intensity * ck;
      if (!want || slot.entries.empty()) continue;

      // Derivatives of Omega by T, by the width(s) and by the mixing.
      float dO_dT = 0.0f, dO_dH = 0.0f, dO_deta = 0.0f, dO_dHR = 0.0f, dO_detaR = 0.0f;
      float dO_dSL = 0.0f, dO_dDL = 0.0f, dO_dwp = 0.0f, dO_dwm = 0.0f, dO_dsplit = 0.0f;
      const float f = st.Shape_Slope;
      switch (nprof) {
        case Npr_TCH:
        case Npr_PV_Axial:
          dO_dT = st.dOmega_dT;
          dO_dH = st.dOmega_dH;
          dO_deta = st.dOmega_dEta;
          dO_dSL = st.dOmega_dSL;
          dO_dDL = st.dOmega_dDL;
          if (st.Asym_On && slot.Has_Axial_Entries) {
            // The shape's own derivatives by S_L and D_L leave out the move of the weight function's
            // inflection, which its kink makes felt: these two are central differences of the shape's
            // value (the value alone, bit for bit that of the form with derivatives).
            const float sl = st.SL_Eff, dl = st.DL_Eff;
            auto value_at = [&](int variant, float a, float b) {
              st.SL_Eff = a;
              st.DL_Eff = b;
              st.Value_Only = true;
              Use_Reflection_Axial_Setup(k, variant);
              return Shape_Value<Family>(n, nprof, x2, T);
            };
            const float hs_l = std::max(2.5e-2f * std::fabs(sl), 1.0e-5f),
                        hd = std::max(2.5e-2f * std::fabs(dl), 1.0e-5f);
            const Profile_Point_State_Type keep = st;
            dO_dSL = (value_at(1, sl + hs_l, dl) - value_at(2, sl - hs_l, dl)) / (2.0f * hs_l);
            dO_dDL = (value_at(3, sl, dl + hd) - value_at(4, sl, dl - hd)) / (2.0f * hd);
            st = keep;
          }
          break;
        case Npr_Triple_PV: {
          const float eta = Shape_Eta[p][n];
          const float d = st.Split_Shift;
          const float u[3] = {(delta + d) / H, delta / H, (delta - d) / H};
          const float wgt[3] = {st.Weight_Plus, 1.0f - st.Weight_Plus - st.Weight_Minus, st.Weight_Minus};
          float sT = 0.0f, sH = 0.0f;
          for (int j = 0; j < 3; ++j) {
            const float sl = Pseudo_Voigt_Slope(eta, u[j] * u[j]);
            sT += wgt[j] * 2.0f * u[j] * sl;
            sH += wgt[j] * 2.0f * u[j] * u[j] * sl;
          }
          dO_dT = sT / (H * H);
          dO_dH = -omega / H + sH / (H * H);
          Calc_PV3_Derivatives(n, 1, dO_deta);
          Calc_PV3_Derivatives(n, 2, dO_dwp);
          Calc_PV3_Derivatives(n, 3, dO_dwm);
          Calc_PV3_Derivatives(n, 4, dO_dsplit);
          dO_deta /= H;
          dO_dwp /= H;
          dO_dwm /= H;
          dO_dsplit /= H;
          break;
        }
        case Npr_Split_PV: {
          const float el = Shape_Eta[p][n], er = Shape_Eta_Right[p][n];
          const float nl = 0.25f * (1.0126586f * el + 2.128934f), nr = 0.25f * (1.0126586f * er + 2.128934f);
          const float norm = nl * H + nr * hr;
          if (norm <= 0.0f) break;
          const bool right = delta > 0.0f;
          dO_dT = omega * f * 2.0f * delta / (hs * hs);
          dO_dH = (right ? 0.0f : omega * 2.0f * f * x2 / H) - omega * nl / norm;
          dO_dHR = (right ? omega * 2.0f * f * x2 / hr : 0.0f) - omega * nr / norm;
          const float shape_eta = 1.0f / (1.0f + 4.0f * x2) - std::exp(-2.7725887f * x2);
          dO_deta = (right ? 0.0f : shape_eta / norm) - omega * 0.25f * 1.0126586f * H / norm;
          dO_detaR = (right ? shape_eta / norm : 0.0f) - omega * 0.25f * 1.0126586f * hr / norm;
          break;
        }
        default:
          dO_dT = omega * f * 2.0f * delta / (H * H);
          dO_dH = omega * (2.0f * f * x2 - 1.0f) / H;
          if (nprof == Npr_Pseudo_Voigt) dO_deta = Pseudo_Voigt_Eta_Derivative(x2) / H;
          if (nprof == Npr_Pearson_VII) {
            const Pearson_VII_Constants_Type& c = Pearson_VII_Constants[p][n];
            const float big_m = 1.0f + c.Four_W2 * x2;
            dO_deta = omega * (c.Dlog_Norm - std::log(big_m) + c.Ln2_Term * x2 / big_m);
          }
          break;
      }
      // The asymmetry factor moves with T and H through z.
      const float dA_dT = af.moves ? dAs_dz / H : 0.0f;
      const float dA_dH = af.moves ? dAs_dz * (delta / H) / H : 0.0f;
      const float gT = rs * (A * dO_dT + omega * dA_dT);
      float gH = rs * (A * dO_dH + omega * dA_dH);  // d/dH of Omega A
      const float gEta = rs * A * dO_deta;
      // eta of profiles 5, 11, 12 grows with H through LorStr.
      if (nprof == Npr_Pseudo_Voigt || nprof == Npr_Split_PV || nprof == Npr_PV_Axial) gH += gEta * value(par::LorStr);
      G[Q_Intensity] = ck;
      G[Q_Peak_Shift] = gT;
      G[Q_Refl_Position] =
          gT * slot.dT_dTk + gEta * eta_dtk + (nprof == Npr_Split_PV ? rs * A * dO_detaR * value(par::X_Rght) : 0.0f);
      G[Q_Eta] = gEta;
      G[Q_Eta_Right] = rs * A * dO_detaR;
      G[Q_Right2] = hr > 0.0f ? rs * A * dO_dHR / (2.0f * hr) : 0.0f;
      G[Q_SL] = rs * A * dO_dSL;
      G[Q_DL] = rs * A * dO_dDL;
      G[Q_Asym_Fa] = af.moves ? -rs * omega * fa : 0.0f;
      G[Q_Asym_Fb] = af.moves ? -rs * omega * fb : 0.0f;
      G[Q_Weight_Plus] = rs * A * dO_dwp;
      G[Q_Weight_Minus] = rs * A * dO_dwm;
      G[Q_Split] = rs * A * dO_dsplit;
      if (nprof == Npr_TCH) {
        // H and eta follow HG and HL (Thompson-Cox-Hastings).
        const float hg = slot.HG;
        const float g_hg = gH * slot.TCH_dH_dHG + gEta * slot.TCH_dEta_dHG;
        G[Q_Gauss2] = hg > 0.0f ? g_hg / (2.0f * hg) : 0.0f;
        G[Q_Lorentz] = gH * slot.TCH_dH_dHL + gEta * slot.TCH_dEta_dHL;
      } else {
        G[Q_Gauss2] = gH / (2.0f * H);
        G[Q_Lorentz] = 0.0f;
      }
      Add_Slot_Row(pd, layouts, slot, G);
    }
  }

  Finish_Profile_Point(sweep, i, n, x, yc);
}

}  // namespace

namespace {

// Points per pass of a block sum: the terms of their pairs stay in the core's cache.
constexpr std::size_t Block_Sum_Points = 64;

// Points whose derivative rows a block sum adds side by side, one vector lane per point.
constexpr std::size_t Row_Lanes = 8;
constexpr std::size_t Lane_Groups = (Block_Sum_Points + Row_Lanes - 1) / Row_Lanes;
using Row_Lane_Floats = float __attribute__((vector_size(Row_Lanes * sizeof(float))));
using Row_Lane_Ints = std::int32_t __attribute__((vector_size(Row_Lanes * sizeof(std::int32_t))));

// The factors of one reflection's pairs with a group of Row_Lanes points of a block, quantity by
// quantity, one lane per point, and which lanes take the reflection (bit l for lane l): any, its
// profile value times Rs A (factor Q_Intensity), rows, its derivative row too. A lane that takes
// no row of the reflection holds +0 in every factor.
struct Lane_Factors {
  alignas(32) std::array<float, Segment_Factors * Row_Lanes> factor;
  std::uint8_t any, rows;
};

// A row waiting to be added to the lanes: its slot, the values and quantities of its segments
// and its factors (Segment_Factors quantities, Row_Lanes floats each).
struct Waiting_Row {
  const CW_Ring_Slot* slot;
  const float* values;
  const std::uint8_t* kinds;
  const float* factor;
};
// Rows a group of lanes keeps before it adds them, in their order: the sums of a number then
// stay in registers over them.
constexpr std::size_t Waiting_Rows = 64;
constexpr std::size_t Lane_Factor_Floats = Segment_Factors * Row_Lanes;

// What the lanes keep across a group of points: the derivatives of every lane by number, and
// each lane's marks and numbers met in order, as Point_Derivatives keeps them for one point.
// Between groups every value is +0 and no number is marked.
struct Row_Lanes_State {
  std::vector<float> value;  // Row_Lanes for each number 0 .. max_param: +0 outside a group
  std::array<std::vector<std::uint8_t>, Row_Lanes> mark;
  std::array<std::vector<int>, Row_Lanes> index;
  // By row layout: the group whose lanes layout_lanes holds, and the lanes (bit l for lane l)
  // that marked the layout's numbers in it. Both are written at every reflection of a block and
  // are small: in the thread's heap they would lie beside the small blocks of the ring's rows that
  // the thread packed, which the other threads read all through the sweep. On lines of their own,
  // their writes take no line from the other threads' caches.
  quellix::system::Line_Vector<std::uint32_t> layout_group;
  quellix::system::Line_Vector<std::uint8_t> layout_lanes;
  std::uint32_t group = 0;
  Row_Lane_Floats yc{};  // the lanes' profile sums
  // The rows met and not yet added, in their order, their factors at factors[Lane_Factor_Floats
  // j] for row j (room for Waiting_Rows of them).
  std::vector<Waiting_Row> waiting;
  std::vector<float> factors;
};

// Bit l of lane l, and the lanes of the bits set in a mask of Row_Lanes bits (-1 in a lane whose
// bit is set, else 0).
static_assert(Row_Lanes == 8, "one bit of a byte for each lane");
[[gnu::always_inline]] inline void Lanes_Of_Bits(unsigned bits, Row_Lane_Ints& lanes) {
  const Row_Lane_Ints lane_bit = {1, 2, 4, 8, 16, 32, 64, 128};
  lanes = (lane_bit & static_cast<std::int32_t>(bits)) != 0;
}

// dst[q + t] += values[t] * factor[kinds[t]] lane by lane over the row's segments, the lanes of
// number q (of kind q) at dst + Row_Lanes q (factor + Row_Lanes q), taken through locals (the
// containers keep only a float's alignment): in every lane the multiply and add of
// Add_Segment_Values, one lane per point (AVX where the processor has it: the same operations,
// rounded apart).
// Eight numbers of a segment whose quantities are all one (mostly so: a structure's parameters
// enter the intensity alone) take that quantity's factors once.
[[gnu::always_inline]] inline void Add_Row_Lanes_Body(const CW_Ring_Slot& slot, const float* factor, float* dst) {
  const float* const values = slot.segment_values.data();
  const std::uint8_t* const kinds = slot.segment_kinds.data();
  constexpr std::uint64_t all_bytes = 0x0101010101010101ull;
  for (const CW_Ring_Slot::Segment& sg : slot.segments) {
    float* d = dst + static_cast<std::size_t>(sg.q) * Row_Lanes;
    const float* v = values + sg.first;
    const std::uint8_t* k = kinds + sg.first;
    for (std::uint32_t o = sg.octs; o > 0; --o, v += 8, k += 8, d += 8 * Row_Lanes) {
      std::uint64_t eight;
      std::memcpy(&eight, k, sizeof eight);
      if (eight == k[0] * all_bytes) {
        Row_Lane_Floats f;
        std::memcpy(&f, factor + static_cast<std::size_t>(k[0]) * Row_Lanes, sizeof f);
        for (std::size_t t = 0; t < 8; ++t) {
          Row_Lane_Floats sum;
          std::memcpy(&sum, d + t * Row_Lanes, sizeof sum);
          sum += v[t] * f;
          std::memcpy(d + t * Row_Lanes, &sum, sizeof sum);
        }
        continue;
      }
      for (std::size_t t = 0; t < 8; ++t) {
        Row_Lane_Floats f, sum;
        std::memcpy(&f, factor + static_cast<std::size_t>(k[t]) * Row_Lanes, sizeof f);
        std::memcpy(&sum, d + t * Row_Lanes, sizeof sum);
        sum += v[t] * f;
        std::memcpy(d + t * Row_Lanes, &sum, sizeof sum);
      }
    }
  }
}
using Add_Row_Lanes_Routine = decltype(&Add_Row_Lanes_Body);

// Add_Row_Lanes_Body for rows 0 .. count - 1 in turn, rows whose segments are those given, no
// two of them sharing a number (so that a row adds at most once to a number): eight numbers at
// a time, the sums of their lanes held in registers over all the rows, each number taking the
// rows' products in the rows' order, as row after row adds them.
[[gnu::always_inline]] inline void Add_Rows_Lanes_Body(const Waiting_Row* rows, std::size_t count,
                                                       const CW_Ring_Slot::Segment* segments, std::size_t n,
                                                       float* dst) {
  constexpr std::uint64_t all_bytes = 0x0101010101010101ull;
  for (std::size_t s = 0; s < n; ++s) {
    const CW_Ring_Slot::Segment& sg = segments[s];
    float* d = dst + static_cast<std::size_t>(sg.q) * Row_Lanes;
    for (std::uint32_t o = 0; o < sg.octs; ++o, d += 8 * Row_Lanes) {
      const std::size_t at = sg.first + 8 * static_cast<std::size_t>(o);
      Row_Lane_Floats sum[8];
      for (std::size_t t = 0; t < 8; ++t) std::memcpy(&sum[t], d + t * Row_Lanes, sizeof sum[t]);
      for (std::size_t j = 0; j < count; ++j) {
        const float* v = rows[j].values + at;
        const std::uint8_t* k = rows[j].kinds + at;
        const float* factor = rows[j].factor;
        std::uint64_t eight;
        std::memcpy(&eight, k, sizeof eight);
        if (eight == k[0] * all_bytes) {
          Row_Lane_Floats f;
          std::memcpy(&f, factor + static_cast<std::size_t>(k[0]) * Row_Lanes, sizeof f);
          for (std::size_t t = 0; t < 8; ++t) sum[t] += v[t] * f;
          continue;
        }
        for (std::size_t t = 0; t < 8; ++t) {
          Row_Lane_Floats f;
          std::memcpy(&f, factor + static_cast<std::size_t>(k[t]) * Row_Lanes, sizeof f);
          sum[t] += v[t] * f;
        }
      }
      for (std::size_t t = 0; t < 8; ++t) std::memcpy(d + t * Row_Lanes, &sum[t], sizeof sum[t]);
    }
  }
}
using Add_Rows_Lanes_Routine = decltype(&Add_Rows_Lanes_Body);

#if defined(__x86_64__)
// Add_Rows_Lanes_Body with 512-bit registers: each holds the lanes of two numbers, the row's
// value of each taken to its eight lanes by a permute and the factors of the eight lanes to both
// halves; the same products and sums lane by lane.
using Two_Lane_Floats = float __attribute__((vector_size(2 * Row_Lanes * sizeof(float))));
[[gnu::target("avx512f")]] void Add_Rows_Lanes_Avx512(const Waiting_Row* rows, std::size_t count,
                                                      const CW_Ring_Slot::Segment* segments, std::size_t n,
                                                      float* dst) {
  constexpr std::uint64_t all_bytes = 0x0101010101010101ull;
  for (std::size_t s = 0; s < n; ++s) {
    const CW_Ring_Slot::Segment& sg = segments[s];
    float* d = dst + static_cast<std::size_t>(sg.q) * Row_Lanes;
    for (std::uint32_t o = 0; o < sg.octs; ++o, d += 8 * Row_Lanes) {
      const std::size_t at = sg.first + 8 * static_cast<std::size_t>(o);
      Two_Lane_Floats sum[4];
      for (std::size_t p = 0; p < 4; ++p) std::memcpy(&sum[p], d + 2 * p * Row_Lanes, sizeof sum[p]);
      for (std::size_t j = 0; j < count; ++j) {
        const std::uint8_t* k = rows[j].kinds + at;
        const float* factor = rows[j].factor;
        Row_Lane_Floats v, a, b;
        std::memcpy(&v, rows[j].values + at, sizeof v);
        __builtin_prefetch(rows[j].values + at + 16);  // the row's values two numbers' eights on
        // Each number's value in the eight lanes of its half.
        const Two_Lane_Floats value[4] = {
            __builtin_shufflevector(v, v, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1),
            __builtin_shufflevector(v, v, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3),
            __builtin_shufflevector(v, v, 4, 4, 4, 4, 4, 4, 4, 4, 5, 5, 5, 5, 5, 5, 5, 5),
            __builtin_shufflevector(v, v, 6, 6, 6, 6, 6, 6, 6, 6, 7, 7, 7, 7, 7, 7, 7, 7)};
        std::uint64_t eight;
        std::memcpy(&eight, k, sizeof eight);
        if (eight == k[0] * all_bytes) {
          std::memcpy(&a, factor + static_cast<std::size_t>(k[0]) * Row_Lanes, sizeof a);
          const Two_Lane_Floats f = __builtin_shufflevector(a, a, 0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7);
          for (std::size_t p = 0; p < 4; ++p) sum[p] += value[p] * f;
          continue;
        }
        for (std::size_t p = 0; p < 4; ++p) {
          std::memcpy(&a, factor + static_cast<std::size_t>(k[2 * p]) * Row_Lanes, sizeof a);
          std::memcpy(&b, factor + static_cast<std::size_t>(k[2 * p + 1]) * Row_Lanes, sizeof b);
          const Two_Lane_Floats f = __builtin_shufflevector(a, b, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
          sum[p] += value[p] * f;
        }
      }
      for (std::size_t p = 0; p < 4; ++p) std::memcpy(d + 2 * p * Row_Lanes, &sum[p], sizeof sum[p]);
    }
  }
}
#endif

// Whether the block sums take the widest form of Add_Rows_Lanes_Body the processor runs.
bool Widest_Block_Rows = true;

// The form of Add_Rows_Lanes_Body the block sums take: with 512-bit registers where the processor
// has them and the widest form is asked for, else with AVX where the processor has it.
Add_Rows_Lanes_Routine Rows_Lanes_Routine() {
#if defined(__x86_64__)
  static const bool avx512 = __builtin_cpu_supports("avx512f");
  if (avx512 && Widest_Block_Rows) return Add_Rows_Lanes_Avx512;
#endif
  return With_Avx<Add_Rows_Lanes_Body>();
}

// Whether two rows are laid out in the same segments.
bool Same_Segments(const CW_Ring_Slot& a, const CW_Ring_Slot& b) {
  if (a.segments.size() != b.segments.size()) return false;
  for (std::size_t s = 0; s < a.segments.size(); ++s) {
    const CW_Ring_Slot::Segment &x = a.segments[s], &y = b.segments[s];
    if (x.q != y.q || x.first != y.first || x.octs != y.octs) return false;
  }
  return true;
}

// Whether no two segments of a row share a number.
bool Segments_Apart(const CW_Ring_Slot& slot) {
  const std::vector<CW_Ring_Slot::Segment>& sg = slot.segments;
  for (std::size_t a = 0; a < sg.size(); ++a)
    for (std::size_t b = a + 1; b < sg.size(); ++b) {
      const std::int64_t a0 = sg[a].q, a1 = a0 + 8 * static_cast<std::int64_t>(sg[a].octs);
      const std::int64_t b0 = sg[b].q, b1 = b0 + 8 * static_cast<std::int64_t>(sg[b].octs);
      if (a0 < b1 && b0 < a1) return false;
    }
  return true;
}

// The inputs of a reflection's factors at the points of a block, by point: Delta, the profile
// value and its derivatives, the asymmetry factor with Fa, Fb and dA_s/dz and whether A moves
// (-1) or not (0).
struct Lane_Inputs {
  alignas(32) std::array<float, Block_Sum_Points> delta{}, omega{}, d_t{}, d_h{}, d_eta{}, d_sl{}, d_dl{};
  alignas(32) std::array<float, Block_Sum_Points> a{}, fa{}, fb{}, das{};
  alignas(32) std::array<std::int32_t, Block_Sum_Points> moves{};
};

// The factors of a reflection at the points from .. from + Row_Lanes - 1 of a block, one lane
// per point, each lane with the arithmetic of the point loop (no multiply fused with an add):
// only the profile value times Rs A where the reflection has no rows; +0 in the lanes of the
// points that do not take it (bit l of taken_bits unset). asymmetry: the asymmetry factor differs from lane to lane (else
// it is 1 everywhere, moving with z where the asymmetry is on).
[[gnu::always_inline]] inline void Lane_Factors_Body(const CW_Ring_Slot& slot, const Lane_Inputs& in, std::size_t from,
                                                     unsigned taken_bits, bool rows, bool asymmetry, float* out) {
  // Taken through locals and references: the containers keep only a float's alignment, and
  // the vectors stay out of the calling convention of a build without AVX.
  Row_Lane_Ints taken, moves;
  Row_Lane_Floats omega, A, fa, fb, das, delta, d_t, d_h, d_eta, d_sl, d_dl;
  auto load = [from](auto& v, const auto& a) { std::memcpy(&v, a.data() + from, sizeof v); };
  auto fill = [](Row_Lane_Floats& v, float s) {
    for (std::size_t l = 0; l < Row_Lanes; ++l) v[l] = s;
  };
  const Row_Lane_Floats zero{};
  Row_Lane_Floats one, rs, minus_rs, H;
  fill(one, 1.0f);
  fill(rs, slot.Rs);
  fill(minus_rs, -slot.Rs);
  fill(H, slot.H);
  Lanes_Of_Bits(taken_bits, taken);
  load(omega, in.omega);
  if (asymmetry) {
    load(A, in.a);
    load(fa, in.fa);
    load(fb, in.fb);
    load(das, in.das);
    load(moves, in.moves);
  } else {
    A = one;
    fa = fb = das = zero;
    moves = Row_Lane_Ints{} + (slot.Asym_On ? -1 : 0);
  }
  auto put = [&](int q, const Row_Lane_Floats& v) {
    const Row_Lane_Floats kept = taken != 0 ? v : zero;
    std::memcpy(out + static_cast<std::size_t>(q) * Row_Lanes, &kept, sizeof kept);
  };
  put(Q_Intensity, omega * rs * A);
  if (!rows) return;
  load(delta, in.delta);
  load(d_t, in.d_t);
  load(d_h, in.d_h);
  load(d_eta, in.d_eta);
  load(d_sl, in.d_sl);
  load(d_dl, in.d_dl);
  const Row_Lane_Floats dA_dT = moves != 0 ? das / H : zero;
  const Row_Lane_Floats dA_dH = moves != 0 ? das * (delta / H) / H : zero;
  const Row_Lane_Floats gT = rs * (A * d_t + omega * dA_dT);
  const Row_Lane_Floats gH = rs * (A * d_h + omega * dA_dH);
  const Row_Lane_Floats rs_a = rs * A;
  const Row_Lane_Floats gEta = rs_a * d_eta;
  put(Q_Peak_Shift, gT);
  put(Q_Refl_Position, gT * slot.dT_dTk + gEta * zero + zero);
  put(Q_Eta, gEta);
  put(Q_Eta_Right, rs_a * zero);
  put(Q_Right2, zero);
  put(Q_SL, rs_a * d_sl);
  put(Q_DL, rs_a * d_dl);
  const Row_Lane_Floats minus_rs_omega = minus_rs * omega;
  put(Q_Asym_Fa, moves != 0 ? minus_rs_omega * fa : zero);
  put(Q_Asym_Fb, moves != 0 ? minus_rs_omega * fb : zero);
  put(Q_Weight_Plus, rs_a * zero);
  put(Q_Weight_Minus, rs_a * zero);
  put(Q_Split, rs_a * zero);
  // H and eta follow HG and HL (Thompson-Cox-Hastings).
  const float hg = slot.HG;
  const Row_Lane_Floats g_hg = gH * slot.TCH_dH_dHG + gEta * slot.TCH_dEta_dHG;
  put(Q_Gauss2, hg > 0.0f ? g_hg / (2.0f * hg) : zero);
  put(Q_Lorentz, gH * slot.TCH_dH_dHL + gEta * slot.TCH_dEta_dHL);
  for (int q = Q_Count; q < Segment_Factors; ++q) put(q, zero);
}

// The points of a block by lane: their abscissae and the range first .. last of reflections each
// may take (1 .. 0 where it takes none, 0 .. 0 past the block's points).
struct Block_Lanes {
  alignas(32) std::array<float, Block_Sum_Points> x{};
  alignas(32) std::array<std::int32_t, Block_Sum_Points> first{}, last{};
};

// The points of groups 0 .. groups - 1 of a block that take reflection k at T of width H (bit j
// for point j), as the point loop chooses them: k within the point's range and Delta = x - T
// within the window (Window_Test's inside and wdt2, lane by lane); each point's Delta into delta.
[[gnu::always_inline]] inline std::uint64_t Taken_Points_Body(const Block_Lanes& b, std::size_t groups, int k, float T,
                                                              float H, float inside, float wdt2, float* delta) {
  std::uint64_t bits = 0;
  const float h2 = H * H;
  for (std::size_t g = 0; g < groups; ++g) {
    const std::size_t from = g * Row_Lanes;
    Row_Lane_Floats x;
    Row_Lane_Ints first, last;
    std::memcpy(&x, b.x.data() + from, sizeof x);
    std::memcpy(&first, b.first.data() + from, sizeof first);
    std::memcpy(&last, b.last.data() + from, sizeof last);
    const Row_Lane_Floats d = x - T;
    const Row_Lane_Ints near = (d <= inside) & (d >= -inside);
    const Row_Lane_Ints taken = (first <= k) & (last >= k) & (near | ~(d * d / h2 > wdt2));
    std::memcpy(delta + from, &d, sizeof d);
    for (std::size_t l = 0; l < Row_Lanes; ++l) bits |= static_cast<std::uint64_t>(taken[l] & 1) << (from + l);
  }
  return bits;
}

// The numbers of the lanes back to +0 and unmarked. Only a number some lane marked holds
// anything but +0 (a lane adds +0 to the numbers of the rows it does not take): the lanes of
// every number up to the highest marked are cleared at once.
void Clear_Lanes(Row_Lanes_State& ls) {
  int top = -1;
  for (std::size_t l = 0; l < Row_Lanes; ++l) {
    std::uint8_t* mk = ls.mark[l].data();
    for (int q : ls.index[l]) {
      mk[q] = 0;
      top = std::max(top, q);
    }
    ls.index[l].clear();
  }
  if (top >= 0) std::fill_n(ls.value.begin(), static_cast<std::ptrdiff_t>(top + 1) * Row_Lanes, 0.0f);
}

// A group of Row_Lanes points of a block sum begun: the lanes' storage for every number, at +0
// and unmarked (a group an exception ended leaves its numbers, cleared here), and a new group
// for the marks of the row layouts.
void Begin_Lanes(Row_Lanes_State& ls) {
  const std::size_t numbers = Point_Deriv.mark.size();
  if (ls.value.size() < numbers * Row_Lanes) ls.value.resize(numbers * Row_Lanes, 0.0f);
  if (++ls.group == 0) {
    std::fill(ls.layout_group.begin(), ls.layout_group.end(), 0u);
    ls.group = 1;
  }
  Clear_Lanes(ls);
  for (std::size_t l = 0; l < Row_Lanes; ++l)
    if (ls.mark[l].size() < numbers) ls.mark[l].resize(numbers, 0);
  ls.yc = Row_Lane_Floats{};
  ls.waiting.clear();
  ls.factors.resize(Waiting_Rows * Lane_Factor_Floats);
}

// The numbers q .. end marked in a lane's marks, each not marked before listed in their order;
// the marks tested eight at a time (they are 0 or 1: eight set read as one word of ones).
void Mark_Lane_Range(std::uint8_t* mk, std::vector<int>& index, int q, int end) {
  constexpr std::uint64_t ones = 0x0101010101010101ull;
  auto mark = [&](int t) {
    if (!mk[t]) {
      mk[t] = 1;
      index.push_back(t);
    }
  };
  int t = q;
  for (; t + 7 <= end; t += 8) {
    std::uint64_t eight;
    std::memcpy(&eight, mk + t, sizeof eight);
    if (eight == ones) continue;
    for (int s = t; s < t + 8; ++s) mark(s);
  }
  for (; t <= end; ++t) mark(t);
}

// Where the next row's factors of a group go: the storage after its waiting rows.
float* Next_Lane_Factors(Row_Lanes_State& ls) { return ls.factors.data() + ls.waiting.size() * Lane_Factor_Floats; }

// The waiting rows of a group added to its lanes in their order: each run of rows laid out in
// the same segments, no two of which share a number, eight numbers at a time over all of its
// rows; any other row by itself.
void Add_Waiting_Rows(Row_Lanes_State& ls, Add_Row_Lanes_Routine add_row, Add_Rows_Lanes_Routine add_rows) {
  const std::vector<Waiting_Row>& w = ls.waiting;
  float* dst = ls.value.data();
  for (std::size_t a = 0; a < w.size();) {
    std::size_t b = a + 1;
    while (b < w.size() && Same_Segments(*w[a].slot, *w[b].slot)) ++b;
    if (b - a > 1 && Segments_Apart(*w[a].slot)) {
      add_rows(w.data() + a, b - a, w[a].slot->segments.data(), w[a].slot->segments.size(), dst);
    } else {
      for (std::size_t j = a; j < b; ++j) add_row(*w[j].slot, w[j].factor, dst);
    }
    a = b;
  }
  ls.waiting.clear();
}

// Reflection k's factors (at Next_Lane_Factors) added at the lanes that take it (bit l of any
// for lane l), its row at those of rows, as the point loop adds them at each point: the profile
// value times the intensity to the lane's sum, the row's numbers marked at the lane's first row
// of their layout, and the row added for all lanes at once, once Waiting_Rows rows wait or the
// group ends. A lane that takes no row of the reflection adds +0 times the row, which leaves its
// sums as they are (begun at +0, they are never -0).
void Add_Lanes(Row_Lanes_State& ls, const CW_Row_Layout_List& layouts, const CW_Ring_Slot& slot, unsigned any,
               unsigned rows, Add_Row_Lanes_Routine add_row, Add_Rows_Lanes_Routine add_rows) {
  const float* factor = Next_Lane_Factors(ls);
  Row_Lane_Ints taken;
  Lanes_Of_Bits(any, taken);
  Row_Lane_Floats value;
  std::memcpy(&value, factor + Q_Intensity * Row_Lanes, sizeof value);
  ls.yc = taken != 0 ? ls.yc + slot.Intensity * value : ls.yc;
  if (rows == 0) return;
  const std::size_t layout = static_cast<std::size_t>(slot.layout);
  if (layout >= ls.layout_group.size()) {
    ls.layout_group.resize(layout + 1, 0u);
    ls.layout_lanes.resize(layout + 1, 0);
  }
  if (ls.layout_group[layout] != ls.group) {
    ls.layout_group[layout] = ls.group;
    ls.layout_lanes[layout] = 0;
  }
  const unsigned unmarked = rows & ~static_cast<unsigned>(ls.layout_lanes[layout]);
  ls.layout_lanes[layout] = static_cast<std::uint8_t>(ls.layout_lanes[layout] | rows);
  for (unsigned b = unmarked; b != 0; b &= b - 1) {
    const unsigned l = static_cast<unsigned>(std::countr_zero(b));
    std::uint8_t* mk = ls.mark[l].data();
    for (const CW_Number_Range& r : layouts.Layouts[slot.layout])
      Mark_Lane_Range(mk, ls.index[l], r.q, r.q + static_cast<int>(r.count) - 1);
  }
  ls.waiting.push_back({&slot, slot.segment_values.data(), slot.segment_kinds.data(), factor});
  if (ls.waiting.size() == Waiting_Rows) Add_Waiting_Rows(ls, add_row, add_rows);
}

// Points j0 .. j0 + lanes - 1 of a block ended: each point's derivatives to the point's
// accumulator, the numbers in the order met, and the point ended as the point loop ends it.
void End_Lanes(const Sweep_Records& sweep, Row_Lanes_State& ls, int n, std::span<const Sweep_Point> points,
               const float* x, std::size_t j0, std::size_t lanes, Add_Row_Lanes_Routine add_row,
               Add_Rows_Lanes_Routine add_rows) {
  Add_Waiting_Rows(ls, add_row, add_rows);
  Point_Derivatives& pd = Point_Deriv;
  Profile_Point_State_Type& st = Profile_Point_State;
  for (std::size_t l = 0; l < lanes; ++l) {
    const std::size_t j = j0 + l;
    pd.Clear();
    for (int q : ls.index[l]) {
      pd.Mark(pd.mark.data(), q);
      pd.value[q] = ls.value[static_cast<std::size_t>(q) * Row_Lanes + l];
    }
    st.X_Point = x[j];
    Finish_Profile_Point(sweep, points[j].i, n, x[j], ls.yc[l]);
  }
  Clear_Lanes(ls);
}

void Sum_Points_By_Reflections(const Sweep_Records& sweep, int n, std::span<const Sweep_Point> points, const float* x) {
  const PCR_Pattern_Type& pat = sweep.model.patterns[n];
  const quellix::Slot_Vector<CW_Ring_Slot>& cw_ring = sweep.cw_ring;
  const CW_Row_Layout_List& layouts = sweep.layouts;
  const int npar = Refined_Count(sweep.model.pcr);
  const bool want = std::abs(pat.Job) < 2 && npar > 0;
  const int maxo = CW_Ring_Size(cw_ring);
  Profile_Point_State_Type& st = Profile_Point_State;
  const std::size_t m = points.size();
  const std::size_t groups = (m + Row_Lanes - 1) / Row_Lanes;

  int kmin = 0, kmax = 0;
  for (const Sweep_Point& e : points) {
    if (e.first <= 0 || e.last < e.first) continue;
    kmin = kmin == 0 ? e.first : std::min(kmin, e.first);
    kmax = std::max(kmax, e.last);
  }
  // The rows go side by side where every row of the block is laid out in segments within the
  // storage, with finite values (+0 times a value that is not finite would not leave a sum as
  // it is): each reflection's factors go to the lanes as they are made.
  bool lanes_possible = want;
  for (int k = kmin; lanes_possible && kmin > 0 && k <= kmax; ++k) {
    const CW_Ring_Slot& slot = cw_ring[k % maxo + 1];
    if (slot.k != k || slot.entries.empty()) continue;
    if (!slot.packed || slot.segments.empty() || slot.layout < 0 || !slot.segment_values_finite ||
        slot.segment_last > Point_Deriv.mark.Last())
      lanes_possible = false;
  }
  thread_local std::array<Row_Lanes_State, Lane_Groups> lane_states;
  // Else each point adds its reflections one by one, the factors of reflection k with the points
  // of group g kept at cell (k - kmin) groups + g.
  thread_local std::vector<Lane_Factors> cells;
  if (lanes_possible) {
    for (std::size_t g = 0; g < groups; ++g) Begin_Lanes(lane_states[g]);
  } else {
    const std::size_t ncells = static_cast<std::size_t>(kmax - kmin + 1) * groups;
    if (cells.size() < ncells) cells.resize(ncells);
    for (std::size_t c = 0; c < ncells; ++c) cells[c].any = cells[c].rows = 0;
  }

  // Each reflection at all of its points of the block, as Profile_Points takes it at one.
  Block_Lanes block;
  for (std::size_t j = 0; j < m; ++j) {
    const Sweep_Point& e = points[j];
    block.x[j] = x[j];
    block.first[j] = e.first > 0 ? e.first : 1;
    block.last[j] = e.first > 0 ? e.last : 0;
  }
  Lane_Inputs in;
  const auto taken_points = With_Avx2<Taken_Points_Body>();
  const auto lane_factors = With_Avx2<Lane_Factors_Body>();
  const auto add_row = With_Avx<Add_Row_Lanes_Body>();
  const auto add_rows = Rows_Lanes_Routine();
  for (int k = kmin; kmin > 0 && k <= kmax; ++k) {
    const CW_Ring_Slot& slot = cw_ring[k % maxo + 1];
    if (slot.k != k) continue;  // beyond 180 degrees, or a phase switched off
    const int p = slot.phase;
    const float H = slot.H;
    if (!(H > 0.0f)) continue;
    const float T = slot.T;
    const Window_Test window(H, pat.Wdt);
    const std::uint64_t taken = taken_points(block, groups, k, T, H, window.inside, window.wdt2, in.delta.data());
    if (taken == 0) continue;
    st.Iph = p;
    Shape_Eta[p][n] = slot.Eta;
    st.Asym_On = slot.Asym_On;
    st.Fwhm = H;
    st.T_Refl = T;
    st.SL_Eff = slot.SL;
    st.DL_Eff = slot.DL;
    // The shape from the first point that takes the reflection to the last, by column into the
    // lanes (points between them that do not take it are left out of the factors).
    const auto from = static_cast<std::size_t>(std::countr_zero(taken));
    const auto count = static_cast<std::size_t>(std::bit_width(taken)) - from;
    auto column = [from, count](std::array<float, Block_Sum_Points>& a) {
      return std::span<float>(a.data() + from, count);
    };
    Asymmetric_PV_Shapes(
        k, Shape_Eta[p][n], std::span<const float>(x + from, count),
        {column(in.omega), column(in.d_t), column(in.d_h), column(in.d_eta), column(in.d_sl), column(in.d_dl)});
    const bool rows = want && !slot.entries.empty();
    // Where the asymmetry factor is 1 at every point it needs no lanes of its own.
    const bool asymmetry = slot.Asym_On && !(slot.Asym_Ca == 0.0f && slot.Asym_Cb == 0.0f && !slot.Has_Asym_Entries);
    if (asymmetry) {
      for (std::uint64_t b = taken; b != 0; b &= b - 1) {
        const auto j = static_cast<std::size_t>(std::countr_zero(b));
        const Asymmetry_Factor af = Asymmetry_Of(slot, true, in.delta[j], H);
        in.a[j] = af.A;
        in.fa[j] = af.fa;
        in.fb[j] = af.fb;
        in.das[j] = af.dAs_dz;
        in.moves[j] = af.moves ? -1 : 0;
      }
    }
    for (std::size_t g = 0; g < groups; ++g) {
      const auto bits = static_cast<std::uint8_t>(taken >> (g * Row_Lanes));
      if (bits == 0) continue;
      if (lanes_possible) {
        lane_factors(slot, in, g * Row_Lanes, bits, rows, asymmetry, Next_Lane_Factors(lane_states[g]));
        Add_Lanes(lane_states[g], layouts, slot, bits, rows ? bits : 0u, add_row, add_rows);
        continue;
      }
      Lane_Factors& cell = cells[static_cast<std::size_t>(k - kmin) * groups + g];
      cell.any = bits;
      cell.rows = rows ? bits : 0;
      lane_factors(slot, in, g * Row_Lanes, bits, rows, asymmetry, cell.factor.data());
    }
  }

  // Each point: its reflections in their order, then the point's own terms.
  if (lanes_possible) {
    for (std::size_t g = 0; g < groups; ++g)
      End_Lanes(sweep, lane_states[g], n, points, x, g * Row_Lanes, std::min(Row_Lanes, m - g * Row_Lanes), add_row,
                add_rows);
    return;
  }
  Point_Derivatives& pd = Point_Deriv;
  for (std::size_t j = 0; j < m; ++j) {
    const Sweep_Point& e = points[j];
    pd.Clear();
    st.X_Point = x[j];
    float yc = 0.0f;
    if (e.first > 0 && e.last >= e.first) {
      const std::size_t g = j / Row_Lanes, l = j % Row_Lanes;
      const unsigned bit = 1u << l;
      int ring = e.first % maxo + 1;
      for (int k = e.first; k <= e.last; ++k, ring = ring == maxo ? 1 : ring + 1) {
        const Lane_Factors& cell = cells[static_cast<std::size_t>(k - kmin) * groups + g];
        if ((cell.any & bit) == 0) continue;
        const CW_Ring_Slot& slot = cw_ring[ring];
        yc += slot.Intensity * cell.factor[Q_Intensity * Row_Lanes + l];
        if ((cell.rows & bit) == 0) continue;
        Segment_Factor_Array G;
        for (std::size_t q = 0; q < G.size(); ++q) G[q] = cell.factor[q * Row_Lanes + l];
        Add_Slot_Row(pd, layouts, slot, G);
      }
    }
    Finish_Profile_Point(sweep, e.i, n, x[j], yc);
  }
}

}  // namespace

bool CW_Block_Sums_Possible(const quellix::Slot_Vector<CW_Ring_Slot>& ring, const PCR_Phase_List& phases, int n,
                            Profile_Points_Routine points, int last) {
  return last < CW_Ring_Size(ring) && CW_Block_Sums_Possible(ring, phases, n, points, 1, last);
}

bool CW_Block_Sums_Possible(const quellix::Slot_Vector<CW_Ring_Slot>& ring, const PCR_Phase_List& phases, int n,
                            Profile_Points_Routine points, int first, int last) {
  const bool pv = points == Calc_Profile_Points_PV;
  if (!pv && points != Calc_Profile_Points_CW && points != Calc_Profile_Points_Opt) return false;
  const int maxo = CW_Ring_Size(ring);
  if (last - first >= maxo) return false;
  for (int k = first; k <= last; ++k) {
    const CW_Ring_Slot& slot = ring[k % maxo + 1];
    if (slot.k != k) continue;
    if (slot.Has_Axial_Entries) return false;
    if (!pv && phases[slot.phase].Npr[n] != Npr_TCH) return false;
  }
  return true;
}

void Use_Widest_Block_Rows(bool widest) { Widest_Block_Rows = widest; }

void Calc_Profile_Block_CW(const Sweep_Records& sweep, int n, std::span<const Sweep_Point> points, const float* x) {
  for (std::size_t b = 0; b < points.size(); b += Block_Sum_Points) {
    const std::size_t count = std::min(Block_Sum_Points, points.size() - b);
    Sum_Points_By_Reflections(sweep, n, points.subspan(b, count), x + b);
  }
}

void Calc_Profile_Points_CW(const Sweep_Records& sweep, int i, int n, float x, int first, int last) {
  Profile_Points<CW_Family::General>(sweep, i, n, x, first, last);
}

void Calc_Profile_Points_Opt(const Sweep_Records& sweep, int i, int n, float x, int first, int last) {
  Profile_Points<CW_Family::Fast_Nuclear>(sweep, i, n, x, first, last);
}

void Calc_Profile_Points_PV(const Sweep_Records& sweep, int i, int n, float x, int first, int last) {
  Profile_Points<CW_Family::Pseudo_Voigt>(sweep, i, n, x, first, last);
}

}  // namespace tarnvale

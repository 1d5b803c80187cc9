// The normalised peak shapes of the profile sums and their helpers.
#include "profile/peak_shapes.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "profile/pearson_gamma_table.h"
#include "base/parameter_slots.h"
#include "model/pcr_model.h"
#include "profiles/pseudo_voigt.h"
#include "profiles/tof_moderator.h"
#include "profiles/tof_profiles.h"
#include "profile/numerical_profile_tables.h"
#include "base/screen_messages.h"
#include "system/format_engine.h"
#include "base/run_units.h"

namespace tarnvale {

namespace {

// Three pseudo-Voigts at -d, 0, +d (profile 4): value and weighted slope sum.
void three_peak_sums(float eta, float& value, float& slope) {
  const Profile_Point_State_Type& s = Profile_Point_State;
  const float h = s.Fwhm;
  const float up = (s.Delta + s.Split_Shift) / h;
  const float u0 = s.Delta / h;
  const float um = (s.Delta - s.Split_Shift) / h;
  const float wp = s.Weight_Plus;
  const float wm = s.Weight_Minus;
  const float w0 = 1.0f - wp - wm;
  value = wp * Pseudo_Voigt_Value(eta, up * up) + w0 * Pseudo_Voigt_Value(eta, u0 * u0) +
          wm * Pseudo_Voigt_Value(eta, um * um);
  slope = wp * Pseudo_Voigt_Slope(eta, up * up) + w0 * Pseudo_Voigt_Slope(eta, u0 * u0) +
          wm * Pseudo_Voigt_Slope(eta, um * um);
}

// Numerical profile (profile 8): the tables blended by the reflection position, interpolated on
// the grid of Delta/H.
float numerical_profile(float T) {
  Profile_Point_State_Type& s = Profile_Point_State;
  const Numerical_Profile_Tables_Type& tab = Numerical_Profile_Tables;
  const float h = s.Fwhm;
  const float u = s.Delta / h;
  const int g = tab.Points;
  const int t = tab.Tables;
  if (g < 2 || t < 1) return 0.0f;
  // Table interval b with blend fraction f. Beyond the last tabulated position the last table
  // is used (the interval b, b+1 must exist), before the first one the first.
  int b = 1;
  float f = 0.0f;
  if (t >= 2) {
    if (T <= tab.Positions[1]) {
      b = 1;
      f = 0.0f;
    } else if (T >= tab.Positions[t]) {
      b = t - 1;
      f = 1.0f;
    } else {
      int lo = 1, hi = t;
      while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        if (T >= tab.Positions[mid]) lo = mid;
        else hi = mid;
      }
      b = lo;
      const float span = tab.Positions[b + 1] - tab.Positions[b];
      f = span > 0.0f ? (T - tab.Positions[b]) / span : 0.0f;
    }
  }
  // Grid interval j with grid(j) <= u < grid(j+1); outside the grid the profile is 0.
  if (u < tab.Grid[1] || u >= tab.Grid[g]) return 0.0f;
  int lo = 1, hi = g;
  while (hi - lo > 1) {
    const int mid = (lo + hi) / 2;
    if (u >= tab.Grid[mid]) lo = mid;
    else hi = mid;
  }
  const int j = lo;
  auto blended = [&](int d) {
    if (t < 2) return tab.Values[d][1];
    return tab.Values[d][b] + f * (tab.Values[d][b + 1] - tab.Values[d][b]);
  };
  const float v1 = blended(j);
  const float v2 = blended(j + 1);
  const float slope = (v2 - v1) / (tab.Grid[j + 1] - tab.Grid[j]);
  const float v = v1 + (u - tab.Grid[j]) * slope;
  s.Shape_Slope = (std::fabs(u) > 1.0e-5f && v > 1.0e-5f) ? -0.5f * slope / (u * v) : 0.0f;
  return v / h;
}

// Split pseudo-Voigt (profile 11): each side its own width and eta, one common normalisation.
float split_pseudo_voigt(int n, float x) {
  Profile_Point_State_Type& s = Profile_Point_State;
  const int p = s.Iph;
  const float eta_l = Shape_Eta[p][n];
  const float eta_r = Shape_Eta_Right[p][n];
  const float eta = s.Delta <= 0.0f ? eta_l : eta_r;
  const float lor = 1.0f / (1.0f + 4.0f * x);
  const float gau = Gaussian_Tail(x);
  const float v = eta * lor + (1.0f - eta) * gau;
  const float norm =
      0.25f * ((1.0126586f * eta_l + 2.128934f) * s.Fwhm + (1.0126586f * eta_r + 2.128934f) * s.Fwhm_Right);
  s.Shape_Slope = std::fabs(v) > 1.0e-6f ? (4.0f * eta * lor * lor + 2.7725887f * (1.0f - eta) * gau) / v : 0.0f;
  return norm > 0.0f ? v / norm : 0.0f;
}

}  // namespace

namespace {

// A reflection's set-up of one variant and the results kept with it, its table in the storage
// of the thread's tables (Reflection_Axial_Table::Table).
struct Reflection_Axial_Slot {
  Axial_Point_Batch batch;
  quellix::profiles::Axial_Asymmetry_Setup setup;
};

// A thread's set-ups, direct-mapped by reflection and variant: a slot is given its place when
// first used, the next of the chunk of places allocated last, and its table the storage its rule
// takes, the next of the block of tables allocated last. The places and the tables in use lie
// one after another in the order the reflections were first met, each table the size of its
// rule (mostly a few hundred values), as the thread's own heap would give them one by one;
// allocated a chunk and a block at a time, they do not grow the heap a few pages at a time (each
// growth holding up the page faults of every thread of the process).
struct Reflection_Axial_Table {
  static constexpr std::size_t Slots = 4096, Chunk = 64, Block_Floats = std::size_t{1} << 16;
  std::vector<Reflection_Axial_Slot*> slot = std::vector<Reflection_Axial_Slot*>(Slots, nullptr);
  std::vector<std::unique_ptr<Reflection_Axial_Slot[]>> chunks;
  std::size_t used = Chunk;  // places of the last chunk given out
  std::vector<std::unique_ptr<float[]>> blocks;
  std::size_t block_used = Block_Floats;  // values of the last block given out

  // Storage for a table of `floats` values (at most Axial_Table_Floats_Max), on a line of its own.
  float* Table(int floats) {
    const std::size_t n = (static_cast<std::size_t>(floats) + 15) / 16 * 16;
    if (block_used + n > Block_Floats) {
      // Not cleared: a set-up writes the part of its table its rule uses.
      blocks.push_back(std::make_unique_for_overwrite<float[]>(Block_Floats + 16));
      block_used = 0;
    }
    float* base = blocks.back().get();
    // The block's first line begins within its first 16 values.
    const std::size_t skip = (64 - reinterpret_cast<std::uintptr_t>(base) % 64) % 64 / sizeof(float);
    float* t = base + skip + block_used;
    block_used += n;
    return t;
  }
};
// The calling thread's set-ups.
Reflection_Axial_Table& Axial_Table() {
  thread_local Reflection_Axial_Table table;
  return table;
}

Reflection_Axial_Slot& reflection_axial_slot(int k, int variant) {
  Reflection_Axial_Table& table = Axial_Table();
  const std::size_t i = (static_cast<std::size_t>(k < 0 ? -k : k) * 5 + variant) % Reflection_Axial_Table::Slots;
  Reflection_Axial_Slot*& slot = table.slot[i];
  if (slot == nullptr) {
    if (table.used == Reflection_Axial_Table::Chunk) {
      table.chunks.push_back(std::make_unique<Reflection_Axial_Slot[]>(Reflection_Axial_Table::Chunk));
      table.used = 0;
    }
    slot = &table.chunks.back()[table.used++];
  }
  return *slot;
}

inline std::uint32_t bits_of(float v) { return std::bit_cast<std::uint32_t>(v); }

// The result the batch holds for the state's point and these arguments, or none.
const quellix::profiles::Asymmetric_PV_Result* kept_result(Axial_Point_Batch& b, float eta) {
  const Profile_Point_State_Type& s = Profile_Point_State;
  if (b.count == 0 || bits_of(b.eta) != bits_of(eta) || bits_of(b.fwhm) != bits_of(s.Fwhm) ||
      bits_of(b.two_theta0) != bits_of(s.T_Refl) || bits_of(b.sl) != bits_of(s.SL_Eff) ||
      bits_of(b.dl) != bits_of(s.DL_Eff) || b.asym_on != s.Asym_On || b.asym_mode != s.Asym_Mode ||
      b.value_only != s.Value_Only)
    return nullptr;
  for (int j = b.next; j < b.count; ++j) {
    if (bits_of(b.x[j]) == bits_of(s.X_Point)) {
      b.next = j + 1;
      return &b.results[j];
    }
  }
  return nullptr;
}

// The batch evaluated afresh at the points ahead (the first of them the state's point) with the
// state's set-up; the result at the state's point.
const quellix::profiles::Asymmetric_PV_Result& new_batch(Axial_Point_Batch& b,
                                                         quellix::profiles::Axial_Asymmetry_Setup& setup, float eta) {
  const Profile_Point_State_Type& s = Profile_Point_State;
  b.eta = eta;
  b.fwhm = s.Fwhm;
  b.two_theta0 = s.T_Refl;
  b.sl = s.SL_Eff;
  b.dl = s.DL_Eff;
  b.asym_on = s.Asym_On;
  b.asym_mode = s.Asym_Mode;
  b.value_only = s.Value_Only;
  b.count = static_cast<int>(std::min<std::size_t>(s.Points_Ahead.size(), Axial_Point_Batch::Capacity));
  b.next = 1;
  std::copy_n(s.Points_Ahead.begin(), b.count, b.x.begin());
  const std::span<const float> x(b.x.data(), b.count);
  if (s.Value_Only) {
    std::array<float, Axial_Point_Batch::Capacity> values;
    quellix::profiles::Calc_Asymmetric_PV_Values(eta, s.Fwhm, s.SL_Eff, s.DL_Eff, x, s.T_Refl, s.Asym_On,
                                                 s.Asym_Mode != 0, setup, values);
    for (int j = 0; j < b.count; ++j) b.results[j].value = values[j];
  } else {
    quellix::profiles::Calc_Asymmetric_PV_Points(eta, s.Fwhm, s.SL_Eff, s.DL_Eff, x, s.T_Refl, s.Asym_On,
                                                 s.Asym_Mode != 0, setup, b.results);
  }
  return b.results[0];
}

// The shape's results into the state: the value returned, the derivatives unless Value_Only.
float shape_result(const quellix::profiles::Asymmetric_PV_Result& r) {
  Profile_Point_State_Type& s = Profile_Point_State;
  if (!s.Value_Only) {
    s.dOmega_dT = r.d_two_theta0;
    s.dOmega_dH = r.d_fwhm;
    s.dOmega_dEta = r.d_eta;
    s.dOmega_dSL = r.d_asym1;
    s.dOmega_dDL = r.d_asym2;
  }
  return r.value;
}

// The set-up made for the state's reflection unless it holds that key already. A kept set-up
// serves its own key only, bit for bit. The library lets keys within 1e-6 share one, and which
// nearby key a thread's table met last depends on how the reflections were shared out among the
// threads (and, from cycle to cycle, on which thread took a reflection): made afresh for every
// other key, the shape is a function of its arguments alone.
void set_up_for_state(quellix::profiles::Axial_Asymmetry_Setup& setup) {
  const Profile_Point_State_Type& s = Profile_Point_State;
  const bool half_sums = s.Asym_Mode != 0 || s.DL_Eff < 1.0e-6f;
  if (s.Asym_On && std::fabs(s.T_Refl - 90.0f) >= 0.4f &&
      (!setup.filled || setup.sum_difference != half_sums || setup.two_theta0 != s.T_Refl || setup.asym1 != s.SL_Eff ||
       setup.asym2 != s.DL_Eff)) {
    if (!quellix::profiles::Quadrature_Tables_Ready) quellix::profiles::Init_Quadrature_Tables();
    // A table too small for the key's rule takes new storage, at least twice the old, so that a
    // slot whose reflections move between rules soon keeps one.
    const int floats = quellix::profiles::Axial_Asymmetry_Table_Floats(s.T_Refl, s.SL_Eff, s.DL_Eff, half_sums);
    if (floats > setup.table_floats) {
      const int size = std::min(std::max(floats, 2 * setup.table_floats), quellix::profiles::Axial_Table_Floats_Max);
      setup.table = Axial_Table().Table(size);
      setup.table_floats = size;
    }
    quellix::profiles::Set_Up_Axial_Asymmetry(setup, s.T_Refl, s.SL_Eff, s.DL_Eff, half_sums);
  }
}

}  // namespace

quellix::profiles::Axial_Asymmetry_Setup& Reflection_Axial_Setup(int k, int variant) {
  return reflection_axial_slot(k, variant).setup;
}

Axial_Point_Batch& Reflection_Axial_Batch(int k, int variant) { return reflection_axial_slot(k, variant).batch; }

void Use_Reflection_Axial_Setup(int k, int variant) {
  Reflection_Axial_Slot& slot = reflection_axial_slot(k, variant);
  Profile_Point_State.Axial_Setup = &slot.setup;
  Profile_Point_State.Axial_Batch = &slot.batch;
}

float Asymmetric_PV_Shape(float eta) {
  Profile_Point_State_Type& s = Profile_Point_State;
  // With the points ahead known, the reflection is evaluated at several of them at once; being
  // a function of its arguments alone, the shape gives there what it gives point by point.
  const bool batched = s.Axial_Batch && s.Axial_Setup && !s.Points_Ahead.empty() &&
                       bits_of(s.Points_Ahead.front()) == bits_of(s.X_Point);
  if (batched) {
    if (const quellix::profiles::Asymmetric_PV_Result* kept = kept_result(*s.Axial_Batch, eta))
      return shape_result(*kept);
  }
  quellix::profiles::Axial_Asymmetry_Setup& setup =
      s.Axial_Setup ? *s.Axial_Setup : quellix::profiles::Axial_Asymmetry_Cache;
  set_up_for_state(setup);
  if (batched) return shape_result(new_batch(*s.Axial_Batch, setup, eta));
  if (s.Value_Only)
    return quellix::profiles::Calc_Asymmetric_PV_Value(eta, s.Fwhm, s.SL_Eff, s.DL_Eff, s.X_Point, s.T_Refl, s.Asym_On,
                                                       s.Asym_Mode != 0, setup);
  float value = 0.0f;
  quellix::profiles::Calc_Asymmetric_PV_With_Derivatives(eta, s.Fwhm, s.SL_Eff, s.DL_Eff, s.X_Point, s.T_Refl,
                                                         s.dOmega_dT, s.dOmega_dH, s.dOmega_dEta, s.dOmega_dSL,
                                                         s.dOmega_dDL, value, s.Asym_On, s.Asym_Mode != 0, setup);
  return value;
}

void Asymmetric_PV_Values(int k, float eta, std::span<const float> x, std::span<float> values) {
  const Profile_Point_State_Type& s = Profile_Point_State;
  quellix::profiles::Axial_Asymmetry_Setup& setup = Reflection_Axial_Setup(k, 0);
  set_up_for_state(setup);
  quellix::profiles::Calc_Asymmetric_PV_Values(eta, s.Fwhm, s.SL_Eff, s.DL_Eff, x, s.T_Refl, s.Asym_On,
                                               s.Asym_Mode != 0, setup, values);
}

void Asymmetric_PV_Shapes(int k, float eta, std::span<const float> x,
                          const quellix::profiles::Asymmetric_PV_Columns& results) {
  const Profile_Point_State_Type& s = Profile_Point_State;
  quellix::profiles::Axial_Asymmetry_Setup& setup = Reflection_Axial_Setup(k, 0);
  set_up_for_state(setup);
  quellix::profiles::Calc_Asymmetric_PV_Points(eta, s.Fwhm, s.SL_Eff, s.DL_Eff, x, s.T_Refl, s.Asym_On,
                                               s.Asym_Mode != 0, setup, results);
}

float Calc_Profile_Function(int n, int nprof, float x, float T) {
  Profile_Point_State_Type& s = Profile_Point_State;
  s.Shape_Slope = 0.0f;
  const float h = s.Fwhm;
  const int p = s.Iph;
  switch (nprof) {
    case Npr_Gaussian: s.Shape_Slope = 2.7725887f; return 0.93943727f * Gaussian_Tail(x) / h;
    case Npr_Lorentzian: {
      const float d = 1.0f + 4.0f * x;
      s.Shape_Slope = 4.0f / d;
      return 0.63661975f / d / h;
    }
    case Npr_Modified_Lorentzian: {
      const float d = 1.0f + 1.6568543f * x;
      s.Shape_Slope = 3.3137085f / d;
      return 0.81944966f / (d * d) / h;
    }
    case Npr_Intermediate_Lorentzian: {
      const float d = 1.0f + 2.3496041f * x;
      s.Shape_Slope = 3.5244062f / d;
      return 0.76642096f / (d * std::sqrt(d)) / h;
    }
    case Npr_Triple_PV: {
      float v = 0.0f, slope = 0.0f;
      three_peak_sums(Shape_Eta[p][n], v, slope);
      s.Shape_Slope = v != 0.0f ? slope / v : 0.0f;
      return v / h;
    }
    case Npr_Pseudo_Voigt: {
      const float eta = Shape_Eta[p][n];
      const float v = Pseudo_Voigt_Value(eta, x);
      s.Shape_Slope = v != 0.0f ? Pseudo_Voigt_Slope(eta, x) / v : 0.0f;
      return v / h;
    }
    case Npr_Pearson_VII: {
      const Pearson_VII_Constants_Type& c = Pearson_VII_Constants[p][n];
      const float m = Shape_Eta[p][n];
      const float big_m = 1.0f + c.Four_W2 * x;
      s.Shape_Slope = c.Four_M_W2 / big_m;
      return c.Norm * std::pow(big_m, -m) / h;
    }
    case Npr_TCH:
    case Npr_PV_Axial: return Asymmetric_PV_Shape(Shape_Eta[p][n]);
    case Npr_Numerical: return numerical_profile(T);
    case Npr_TOF_Exp_PV:
    case Npr_TOF_Epithermal: {
      float value = 0.0f;
      quellix::profiles::Calc_BackToBack_PV_Profile(s.Delta, s.TOF_Shape[1], s.TOF_Shape[2], s.TOF_Shape[3],
                                                    s.TOF_Shape[4], value);
      return value;
    }
    case Npr_Split_PV: return split_pseudo_voigt(n, x);
    case Npr_TOF_Ikeda_Carpenter: {
      float value = 0.0f;
      // The bank factor 2 sin(theta_B) of a time-of-flight pattern.
      const float bank = PCR_Patterns[n].GLB[glb::TOF_2Theta];
      quellix::profiles::Calc_TOF_Moderator_PV_Profile(s.Delta, s.TOF_Shape[5], s.TOF_Shape[1], s.TOF_Shape[2],
                                                       s.TOF_Shape[3], s.TOF_Shape[4], s.TOF_Shape[6], bank, value);
      return value;
    }
    default: Show_Stop_Warning(" Illegal profile function request", 1); return 0.0f;
  }
}

void Calc_TCH_Width_Eta(float hg, float hl, float& h, float& eta) {
  const float g2 = hg * hg, l2 = hl * hl;
  const float poly = g2 * g2 * hg + 2.69269f * g2 * g2 * hl + 2.42843f * g2 * hg * l2 + 4.47163f * g2 * l2 * hl +
                     0.07842f * hg * l2 * l2 + l2 * l2 * hl;
  h = std::pow(poly, 0.2f);
  const float q = h > 0.0f ? hl / h : 0.0f;
  eta = 1.36603f * q - 0.47719f * q * q + 0.11116f * q * q * q;
  if (eta < 1.0e-6f) eta = 1.0e-6f;
}

void Calc_TCH_Derivatives(float hg, float hl, float h, float& dh_dhg, float& dh_dhl, float& deta_dhg, float& deta_dhl) {
  if (h <= 0.0f) {
    dh_dhg = dh_dhl = deta_dhg = deta_dhl = 0.0f;
    return;
  }
  const float g2 = hg * hg, l2 = hl * hl;
  const float h2 = h * h;
  const float p = 0.2f / (h2 * h2);
  dh_dhg = p * (5.0f * g2 * g2 + 10.77076f * g2 * hg * hl + 7.28529f * g2 * l2 + 8.94326f * hg * l2 * hl +
                0.07842f * l2 * l2);
  dh_dhl = p * (2.69269f * g2 * g2 + 4.85686f * g2 * hg * hl + 13.41489f * g2 * l2 + 0.31368f * hg * l2 * hl +
                5.0f * l2 * l2);
  const float q = hl / h;
  const float e1 = 1.36603f - 0.95438f * q + 0.33348f * q * q;
  deta_dhg = -e1 * q * dh_dhg / h;
  deta_dhl = (1.0f - q * dh_dhl) * e1 / h;
}

void Calc_TCH_Shape(int mode, float hg, float hl, float& h, float& q, float* eta, float* dh_dhg, float* dh_dhl,
                    float* deta_dq) {
  const float g2 = hg * hg, l2 = hl * hl;
  switch (mode) {
    case 0: {
      const float poly = g2 * g2 * hg + 2.69269f * g2 * g2 * hl + 2.42843f * g2 * hg * l2 + 4.47163f * g2 * l2 * hl +
                         0.07842f * hg * l2 * l2 + l2 * l2 * hl;
      h = std::pow(std::fabs(poly), 0.2f);
      q = h > 0.0f ? hl / h : 0.0f;
      if (eta) {
        *eta = 1.36603f * q - 0.47719f * q * q + 0.11116f * q * q * q;
        if (*eta < 1.0e-6f) *eta = 1.0e-6f;
      }
      break;
    }
    case 1: {
      if (!dh_dhg || !dh_dhl) return;
      if (h <= 0.0f) {
        *dh_dhg = *dh_dhl = 0.0f;
        return;
      }
      const float h2 = h * h;
      const float p = 0.2f / (h2 * h2);
      *dh_dhg = p * (5.0f * g2 * g2 + 10.77076f * g2 * hg * hl + 7.28529f * g2 * l2 + 8.94326f * hg * l2 * hl +
                     0.07842f * l2 * l2);
      *dh_dhl = p * (2.69269f * g2 * g2 + 4.85686f * g2 * hg * hl + 13.41489f * g2 * l2 + 0.31368f * hg * l2 * hl +
                     5.0f * l2 * l2);
      break;
    }
    case 2:
      if (deta_dq) *deta_dq = 1.36603f - 0.95438f * q + 0.33348f * q * q;
      break;
    default: break;
  }
}

void Check_Pearson_M(int n) {
  const int p = Profile_Point_State.Iph;
  const float m = Shape_Eta[p][n];
  if (!(m >= 0.6f)) {
    quellix::system::Write_Format_To_Unit(Listing_Unit, "(a,g14.6)",
                                          " => Unacceptable M value in calculating Pearson VII function", m);
    Show_Stop_Warning(" Pearson VII M-value unacceptable!", 1);
    return;
  }
  // Interpolate R(m') and dR/dm' in the table of 0.6 <= m' < 1.6, then recur upward to m.
  const int i = static_cast<int>(m - 0.6f);
  const float mp = m - static_cast<float>(i);
  int e = static_cast<int>((mp - 0.6f) / 0.02f + 1.0001f);
  if (e < 1) e = 1;
  if (e > 51) e = 51;
  const float o = mp - 0.58f - 0.02f * static_cast<float>(e);
  // Cubic Hermite interpolation on the tabulated values and slopes: R(m) is smooth, and dR/dm
  // is the slope of the value computed.
  const float u0 = o / 0.02f;
  const float r0 = Pearson_Gamma_Ratio[e], r1 = Pearson_Gamma_Ratio[e + 1];
  const float d0 = 0.02f * Pearson_Gamma_Ratio_Slope[e], d1 = 0.02f * Pearson_Gamma_Ratio_Slope[e + 1];
  const float t2 = u0 * u0, t3 = t2 * u0;
  float r = (2 * t3 - 3 * t2 + 1) * r0 + (t3 - 2 * t2 + u0) * d0 + (3 * t2 - 2 * t3) * r1 + (t3 - t2) * d1;
  float dr =
      ((6 * t2 - 6 * u0) * r0 + (3 * t2 - 4 * u0 + 1) * d0 + (6 * u0 - 6 * t2) * r1 + (3 * t2 - 2 * u0) * d1) / 0.02f;
  for (int j = 0; j < i; ++j) {
    const float t = static_cast<float>(j) + mp;
    const float u = t - 0.5f;
    dr = dr * t / u - 0.5f * r / (u * u);
    r = r * t / u;
  }
  const float v = std::pow(2.0f, 1.0f / m);
  const float w = std::sqrt(v - 1.0f);
  Pearson_VII_Constants_Type& c = Pearson_VII_Constants[p][n];
  c.W = w;
  c.Norm = 2.0f * r * w / 1.7724538f;
  c.Four_W2 = 4.0f * w * w;
  c.Four_M_W2 = 4.0f * m * w * w;
  c.Ln2_Term = 2.7725887f * v / m;
  c.Half_Ln2_Term = 0.6931472f * v / (2.0f * w * w);
  c.Dlog_Norm = dr / r - 0.6931472f * v / (2.0f * w * w * m * m);
}

void Calc_PV3_Derivatives(int n, int mode, float& result) {
  const Profile_Point_State_Type& s = Profile_Point_State;
  const float eta = Shape_Eta[s.Iph][n];
  const float h = s.Fwhm;
  const float up = (s.Delta + s.Split_Shift) / h;
  const float u0 = s.Delta / h;
  const float um = (s.Delta - s.Split_Shift) / h;
  const float wp = s.Weight_Plus;
  const float wm = s.Weight_Minus;
  switch (mode) {
    case 1:
      result = wp * Pseudo_Voigt_Eta_Derivative(up * up) + (1.0f - wp - wm) * Pseudo_Voigt_Eta_Derivative(u0 * u0) +
               wm * Pseudo_Voigt_Eta_Derivative(um * um);
      break;
    case 2: result = Pseudo_Voigt_Value(eta, up * up) - Pseudo_Voigt_Value(eta, u0 * u0); break;
    case 3: result = Pseudo_Voigt_Value(eta, um * um) - Pseudo_Voigt_Value(eta, u0 * u0); break;
    case 4:
      result = 2.0f * (-wp * up * Pseudo_Voigt_Slope(eta, up * up) + wm * um * Pseudo_Voigt_Slope(eta, um * um)) / h;
      break;
    default: break;
  }
}

void Stop_Without_TOF_Exponential(int phase, int pattern, bool rise, float c0, float c1, float value, float d) {
  namespace qs = quellix::system;
  const char* const what =
      rise ? " => The rise coefficient alpha = alph0 + alph1/d of the back-to-back exponentials is "
           : " => The decay coefficient beta = beta0 + beta1/d^4 of the back-to-back exponentials is ";
  const char* const names = rise ? "alph0 = " : "beta0 = ";
  const char* const second = rise ? ", alph1 = " : ", beta1 = ";
  std::string line;
  std::string advice;
  if (value == 0.0f) {
    line = qs::Write_Format("(a,a,i0,a,i0,a,a,g0,a,g0)", what, "zero for phase ", phase, " in pattern ", pattern, ": ",
                            names, c0, second, c1);
    advice = std::string("    Give ") + (rise ? "alph0 or alph1" : "beta0 or beta1") +
             " a positive value (line Pref1 Pref2 alph0 beta0 alph1 beta1 of the phase, or ALFBE of the resolution "
             "file)";
  } else {
    // A negative (or no) coefficient: the exponentials grow without end instead of decaying.
    auto text = [](const char* format, float x) {
      char buffer[32];
      std::snprintf(buffer, sizeof buffer, format, static_cast<double>(x));
      return std::string(buffer);
    };
    line = std::string(what) + "not positive for phase " + std::to_string(phase) + " in pattern " +
           std::to_string(pattern) + (rise ? ": alpha = " : ": beta = ") + text("%.6g", value) +
           " at d = " + text("%.4f", d) + ", " + names + text("%.6g", c0) + second + text("%.6g", c1);
    advice = std::string("    Give ") + (rise ? "alph0 and alph1" : "beta0 and beta1") +
             " values that keep it positive over the d-range of the reflections; a refined constant that crossed "
             "zero is hardly determined by the pattern: fix it, or refine it within limits (Nre)";
  }
  qs::Write_Record(Listing_Unit, line);
  qs::Write_Record(Listing_Unit, advice);
  Show_Stop_Warning(line + "\n" + advice, 1);
}

}  // namespace tarnvale

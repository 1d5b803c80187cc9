// Record-level operations on loaded profiles.
#include "profile_records.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vistrell {

void Copy_Diffraction_Pattern(const Diffraction_Pattern& source, Diffraction_Pattern& target) {
  if (&source == &target) return;
  // Element-wise assignment reuses the target's buffers where their capacity suffices.
  target = source;
}

void Copy_Prf_Profile(const Profile_PRF_Type& source, Profile_PRF_Type& target) {
  if (&source == &target) return;
  target = source;
}

void Clear_Diffraction_Pattern(Diffraction_Pattern& pattern) {
  pattern.title.clear();
  pattern.scat_var.clear();
  pattern.n_points = 0;
  pattern.x_min = pattern.x_max = pattern.y_min = pattern.y_max = 0.0f;
  pattern.wave.fill(0.0f);
  for (std::vector<float>* array : {&pattern.x, &pattern.y, &pattern.calc, &pattern.sigma, &pattern.background}) {
    std::vector<float>().swap(*array);
  }
  pattern.alloc_x = pattern.alloc_y = pattern.alloc_calc = pattern.alloc_sigma = pattern.alloc_background = false;
}

void Clear_Prf_Profile(Profile_PRF_Type& profile) { profile = Profile_PRF_Type{}; }

bool Has_Point_Sigma(const Diffraction_Pattern& pattern, int n_points) {
  return n_points >= 0 && pattern.sigma.size() >= static_cast<std::size_t>(n_points);
}

float Point_Variance(const Diffraction_Pattern& pattern, std::size_t i) {
  const float s = pattern.sigma[i];
  return pattern.sigma_is_variance ? s : s * s;
}

void Store_Point_Variance(Diffraction_Pattern& pattern, std::size_t i, float variance) {
  pattern.sigma[i] = pattern.sigma_is_variance ? variance : std::sqrt(std::max(variance, 0.0f));
}

void Scale_Sigma(Diffraction_Pattern& pattern, float factor) {
  const float sigma_factor = pattern.sigma_is_variance ? factor * factor : std::fabs(factor);
  for (float& v : pattern.sigma) v *= sigma_factor;
}

void Divide_Point_Sigma(Diffraction_Pattern& pattern, std::size_t i, float divisor) {
  pattern.sigma[i] /= pattern.sigma_is_variance ? divisor * divisor : std::fabs(divisor);
}

void Drop_Sigma(Diffraction_Pattern& pattern) {
  pattern.sigma.clear();
  pattern.has_sigma = pattern.alloc_sigma = false;
}

void Swap_Diffraction_Patterns(Diffraction_Pattern& a, Diffraction_Pattern& b) { std::swap(a, b); }

void Swap_Prf_Profiles(Profile_PRF_Type& a, Profile_PRF_Type& b) { std::swap(a, b); }

void Sort_Loaded_Profiles(int mode, quellix::Slot_Vector<float>& keys) {
  if (mode != 1 && mode != 2) return;
  Plotter_State& s = State();
  const int n = std::min(s.nperfiles, keys.Last());
  auto out_of_order = [&](int j) { return mode == 1 ? keys[j] > keys[j + 1] : keys[j + 1] > keys[j]; };
  // Exchange sort by neighbours: equal keys (and keys that do not compare) never move.
  for (int pass = 1; pass <= n; ++pass) {
    bool exchanged = false;
    for (int j = 1; j < n; ++j) {
      if (!out_of_order(j)) continue;
      Swap_Diffraction_Patterns(s.PAT[j], s.PAT[j + 1]);
      Swap_Prf_Profiles(s.Prf_Profiles[j], s.Prf_Profiles[j + 1]);
      std::swap(keys[j], keys[j + 1]);
      std::swap(s.Profile_Shown[j], s.Profile_Shown[j + 1]);
      std::swap(s.Profile_Has_Ycalc[j], s.Profile_Has_Ycalc[j + 1]);
      std::swap(s.Profile_Has_Background[j], s.Profile_Has_Background[j + 1]);
      std::swap(s.YMult_Total[j], s.YMult_Total[j + 1]);
      std::swap(s.XShift_Total[j], s.XShift_Total[j + 1]);
      exchanged = true;
    }
    if (!exchanged) break;  // a further pass would change nothing
  }
}

void Reallocate_Pattern_Arrays(Diffraction_Pattern& pattern) {
  const std::size_t n = std::max(pattern.n_points, 0);
  auto resize = [n](std::vector<float>& array, bool& allocated) {
    if (!allocated) return;
    array.resize(n, 0.0f);
    array.shrink_to_fit();
  };
  resize(pattern.x, pattern.alloc_x);
  resize(pattern.y, pattern.alloc_y);
  resize(pattern.calc, pattern.alloc_calc);
}

}  // namespace vistrell

// Grouping of symmetry-equivalent observations and their weighted averages.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "math/comparisons.h"
#include "reflections/asymmetric_units.h"
#include "reflections/hkl_symmetry.h"
#include "sorbane.h"

namespace sorbane {

namespace {

// The first star vector k_i (1-based) for which h - k_i is integral, 0 when none.
int Star_Vector_Of(const Vec3f& h, const quellix::reflections::Group_K_Type& gk, quellix::Vec3i& H) {
  for (int i = 0; i < gk.Nk; ++i) {
    const Vec3f d{h[0] - gk.Stark[i][0], h[1] - gk.Stark[i][1], h[2] - gk.Stark[i][2]};
    if (quellix::math::Is_Integer_Vector(std::span<const float>(d.data(), 3))) {
      H = {static_cast<int>(std::lround(d[0])), static_cast<int>(std::lround(d[1])),
           static_cast<int>(std::lround(d[2]))};
      return i + 1;
    }
  }
  H = {static_cast<int>(std::lround(h[0])), static_cast<int>(std::lround(h[1])), static_cast<int>(std::lround(h[2]))};
  return 0;
}

// Where the equivalents of an observation can be. An observation whose indices are whole
// numbers is equivalent to another such one only when both have the same representative in the
// asymmetric unit of the Laue class: `next` chains each to the next position with that
// representative (-1 at the end of a chain), so that a leader meets only its own class. Observations with other indices (or indices too
// large for the key) may be equivalent to any observation within the tolerance: `other` lists
// their positions in ascending order.
struct Equivalence_Chains {
  std::vector<char> whole;
  std::vector<int> next;
  std::vector<int> other;
};

constexpr float Largest_Keyed_Index = 262144.0f;  // images stay within the 21 bits of a key part

Equivalence_Chains Chain_Equivalents(const Observation_List_Type& obs, const quellix::spacegroups::Spg_Type& spg) {
  const int n = obs.n;
  Equivalence_Chains c;
  c.whole.assign(n, 0);
  c.next.assign(n, -1);
  std::unordered_map<std::uint64_t, int> first_after;
  first_after.reserve(static_cast<std::size_t>(n));
  const quellix::reflections::Asym_Unit_Rule rule = quellix::reflections::Asym_Unit_Rule_Of(spg);
  for (int i = n - 1; i >= 0; --i) {
    const Vec3f& h = obs.hkl[i];
    bool whole = true;
    for (const float x : h) whole = whole && x == std::round(x) && std::fabs(x) < Largest_Keyed_Index;
    if (!whole) {
      c.other.push_back(i);
      continue;
    }
    c.whole[i] = 1;
    // The image in the asymmetric unit is the class's member or its Friedel mate: the greater
    // of the two names the class.
    const quellix::Vec3i image = quellix::reflections::Get_Equiv_Hkl_In_Asym_Unit(
        {static_cast<int>(h[0]), static_cast<int>(h[1]), static_cast<int>(h[2])}, spg, rule);
    const quellix::Vec3i r = std::max(image, quellix::Vec3i{-image[0], -image[1], -image[2]});
    std::uint64_t key = 0;
    for (const int x : r) key = (key << 21) | static_cast<std::uint64_t>((x + (1 << 20)) & ((1 << 21) - 1));
    const auto [at, inserted] = first_after.try_emplace(key, i);
    if (!inserted) {
      c.next[i] = at->second;
      at->second = i;
    }
  }
  std::reverse(c.other.begin(), c.other.end());
  return c;
}

// The agreement factors over the reflections of two or more members, and the mean intensity and
// deviation (sigma_sum the sum of the deviations) of the independent reflections.
void Set_Agreement_Factors(const Observation_List_Type& obs, double sigma_sum, Averaging_Result& result) {
  double s1 = 0, s2 = 0, s3 = 0, s4 = 0;
  result.nobs = 0;
  for (const auto& v : result.reflections) {
    for (int i = v.ini; i <= v.fin; ++i) {
      if (result.owner[i] != v.ini) continue;
      if (v.neqv < 2) continue;
      const double s = obs.sigma[i];
      const double d = v.mean - obs.I[i];
      ++result.nobs;
      s1 += std::fabs(d);
      s2 += obs.I[i];
      s3 += d * d / (v.weight_sum * s * s);
      s4 += double(obs.I[i]) * obs.I[i] / (v.weight_sum * s * s);
    }
  }
  const int N = static_cast<int>(result.reflections.size());
  result.r_internal = N == 0 ? 0.0f : static_cast<float>(100.0 * s1 / std::max(1.0, s2));
  result.r_weighted = N == 0 ? 0.0f : static_cast<float>(100.0 * std::sqrt(s3 / std::max(1.0, s4)));
  // With no independent reflection the two averages are 0 rather than a division by zero.
  result.mean_intensity = N == 0 ? 0.0f : static_cast<float>(s2 / N);
  result.mean_sigma = N == 0 ? 0.0f : static_cast<float>(sigma_sum / N);
}

}  // namespace

void Average_Equivalents(const Observation_List_Type& obs, const quellix::spacegroups::Spg_Type& spg,
                         const Reduction_Control_Type& ctl, Averaging_Result& result,
                         const quellix::reflections::Group_K_Type* gk) {
  using quellix::reflections::Is_Hkl_Absent_Real;
  using quellix::reflections::Is_Hkl_Equivalent_Real;
  const int n = obs.n;
  result.owner.assign(n, -1);
  result.star.assign(n, 0);
  const bool sxd = ctl.format_code == 7 && static_cast<int>(obs.lam.size()) == n;
  result.reflections.clear();
  result.absent.clear();
  result.reflections.reserve(n);
  const Equivalence_Chains chains = gk ? Equivalence_Chains{} : Chain_Equivalents(obs, spg);
  double sigma_sum = 0.0;
  for (int g = 0; g < n; ++g) {
    if (result.owner[g] >= 0) continue;
    const Vec3f lead{std::round(obs.hkl[g][0]), std::round(obs.hkl[g][1]), std::round(obs.hkl[g][2])};
    Independent_Reflection v;
    if (gk) {
      v.ivk = Star_Vector_Of(obs.hkl[g], *gk, v.H);
      result.star[g] = v.ivk;
    } else if (Is_Hkl_Absent_Real(lead, spg)) {
      result.absent.push_back(g);
      continue;
    }
    v.ini = v.fin = g;
    v.neqv = 1;
    result.owner[g] = g;
    double W = 1.0 / (double(obs.sigma[g]) * obs.sigma[g]);
    // Observation l after g within 0.2 of its tth: a member when equivalent.
    auto test = [&](int l) {
      if (sxd && std::fabs(obs.lam[g] - obs.lam[l]) > 0.1f) return;
      if (gk) {
        quellix::Vec3i H;
        const int i = Star_Vector_Of(obs.hkl[l], *gk, H);
        if (i > 0) {
          if (i != v.ivk || !quellix::reflections::Is_K_In_Star(obs.hkl[g], obs.hkl[l], *gk, ctl.friedel)) return;
        } else if (v.ivk != 0 || !Is_Hkl_Equivalent_Real(obs.hkl[g], obs.hkl[l], spg, ctl.friedel)) {
          return;
        }
        result.star[l] = i;
      } else if (!Is_Hkl_Equivalent_Real(obs.hkl[g], obs.hkl[l], spg, ctl.friedel)) {
        return;
      }
      result.owner[l] = g;
      ++v.neqv;
      v.fin = l;
      W += 1.0 / (double(obs.sigma[l]) * obs.sigma[l]);
    };
    auto beyond = [&](int l) { return std::fabs(obs.tth[g] - obs.tth[l]) > 0.2f; };
    if (gk || !chains.whole[g]) {
      for (int l = g + 1; l < n && !beyond(l); ++l) test(l);
    } else {
      // The same observations in the same order, less those that cannot be equivalent: the
      // chain of g's representative and the observations of other indices, merged by position.
      int same = chains.next[g];
      auto other = std::upper_bound(chains.other.begin(), chains.other.end(), g);
      if (same >= 0 && beyond(same)) same = -1;
      if (other != chains.other.end() && beyond(*other)) other = chains.other.end();
      while (same >= 0 || other != chains.other.end()) {
        if (other == chains.other.end() || (same >= 0 && same < *other)) {
          test(same);
          same = chains.next[same];
          if (same >= 0 && beyond(same)) same = -1;
        } else {
          test(*other);
          if (++other != chains.other.end() && beyond(*other)) other = chains.other.end();
        }
      }
    }
    v.weight_sum = W;
    double mean = 0.0;
    for (int i = v.ini; i <= v.fin; ++i)
      if (result.owner[i] == g) mean += (1.0 / (double(obs.sigma[i]) * obs.sigma[i]) / W) * obs.I[i];
    double ext = 0.0, stat = 0.0, plain = 0.0;
    for (int i = v.ini; i <= v.fin; ++i) {
      const double s = obs.sigma[i];
      stat += s * s;
      plain += s;
      if (result.owner[i] != g) continue;
      const double d = mean - obs.I[i];
      ext += (1.0 / (s * s) / W) * d * d;
      if (std::fabs(d) / mean > ctl.warning) v.dubious = true;
    }
    const int span = v.fin - v.ini + 1;
    const double sigma_stat = std::sqrt(stat) / span;
    const double sigma_mean = plain / span;
    v.mean = static_cast<float>(mean);
    v.sigma = static_cast<float>(ctl.statistics ? sigma_stat : std::max(sigma_mean, std::sqrt(ext)));
    sigma_sum += v.sigma;
    result.reflections.push_back(v);
  }
  Set_Agreement_Factors(obs, sigma_sum, result);
}

}  // namespace sorbane

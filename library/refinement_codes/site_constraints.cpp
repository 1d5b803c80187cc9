// Site-symmetry constraints on coordinate and anisotropic-displacement codes.
#include "refinement_codes/site_constraints.h"

#include <cmath>
#include <vector>

#include "atoms/tensor_constraints.h"
#include "spacegroups/orbits.h"

namespace quellix::refinement_codes {

namespace {

// The average of R v over the site operators: the projection of v onto the directions in
// which the site may move. Two generic vectors tell fixed and proportional coordinates apart.
Vec3d Site_Projection(const spacegroups::Spg_Type& spg, const std::vector<int>& ops, int n, const Vec3d& v) {
  Vec3d s{0, 0, 0};
  for (int k = 0; k < n; ++k) {
    const int op = ops[k];
    if (op < 0 || op >= std::ssize(spg.Operators)) continue;
    const Mat3i& r = spg.Operators[op].Rotation;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) s[i] += r[i][j] * v[j];
  }
  for (double& c : s) c /= std::max(n, 1);
  return s;
}

// The ratio a / b when it is one of 1, -1, 2, 0.5 (the only ties crystallographic sites give
// between fractional coordinates), else 0.
double Allowed_Ratio(double a, double b) {
  if (std::fabs(b) < 1e-9) return 0;
  const double r = a / b;
  for (double c : {1.0, -1.0, 2.0, 0.5, -2.0, -0.5})
    if (std::fabs(r - c) < 1e-6) return c;
  return 0;
}

}  // namespace

void Set_Position_Constraints(const Vec3f& x, const spacegroups::Spg_Type& spg, int& param_count, Vec3i& codes,
                              Vec3f& multipliers) {
  for (int i = 0; i < 3; ++i)
    if (codes[i] <= 0 && std::fabs(multipliers[i]) > 0.001f) codes[i] = ++param_count;

  const std::size_t room = std::max(spg.Multiplicity, 1);
  std::vector<int> ops(room, 0);
  std::vector<Vec3f> translations(room);
  int n = 0;
  spacegroups::Find_Site_Symmetry(x, spg, n, ops, translations);
  if (n <= 1) return;

  const Vec3d s1 = Site_Projection(spg, ops, n, {0.1234, 0.3917, 0.7321});
  const Vec3d s2 = Site_Projection(spg, ops, n, {0.8513, 0.0273, 0.4468});
  std::array<int, 3> leader{-1, -1, -1};  // member whose code the set follows
  std::array<double, 3> ratio{1, 1, 1};   // coordinate / leader, along the site's directions
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(s1[i]) < 1e-6 && std::fabs(s2[i]) < 1e-6) {
      codes[i] = 0;
      multipliers[i] = 0;
      continue;
    }
    for (int j = 0; j < i && leader[i] < 0; ++j) {
      if (leader[j] != j) continue;
      const double r1 = Allowed_Ratio(s1[i], s1[j]);
      if (r1 != 0 && std::fabs(Allowed_Ratio(s2[i], s2[j]) - r1) < 1e-9) {
        leader[i] = j;
        ratio[i] = r1;
      }
    }
    if (leader[i] < 0) leader[i] = i;
  }
  // Within a set, the first member that carries a code leads; the others follow it.
  for (int lead = 0; lead < 3; ++lead) {
    if (leader[lead] != lead) continue;
    int first = -1;
    for (int i = lead; i < 3; ++i)
      if (leader[i] == lead && codes[i] > 0 && first < 0) first = i;
    if (first < 0) continue;
    for (int i = lead; i < 3; ++i) {
      if (leader[i] != lead || i == first) continue;
      codes[i] = codes[first];
      multipliers[i] = static_cast<float>(multipliers[first] * ratio[i] / ratio[first]);
    }
  }
  for (int i = 0; i < 3; ++i)
    if (std::fabs(multipliers[i]) < 0.001f) codes[i] = 0;
}

void Set_Beta_Constraints(const Vec3f& x, std::array<float, 6>& beta, const spacegroups::Spg_Type& spg,
                          int& param_count, std::array<int, 6>& codes, std::array<float, 6>& multipliers) {
  for (int i = 0; i < 6; ++i)
    if (codes[i] < 1 && std::fabs(multipliers[i]) > 0.01f) codes[i] = ++param_count;
  // The site's pattern, read off a probe in which every component is free: equal probe codes
  // mark a set of tied components, probe multipliers their ratios, code 0 a zero component.
  std::array<int, 6> probe{1, 2, 3, 4, 5, 6};
  std::array<float, 6> ratio{1, 1, 1, 1, 1, 1};
  int probe_count = 6;
  std::array<float, 6> values = beta;
  atoms::Set_Tensor_Symmetry_Constraints(x, values, spg, probe_count, probe, ratio);
  for (int set = 1; set <= 6; ++set) {
    // Within a set, the first member that carries a code leads; the others follow it.
    int first = -1;
    for (int i = 0; i < 6; ++i)
      if (probe[i] == set && codes[i] > 0 && first < 0) first = i;
    for (int i = 0; i < 6; ++i) {
      if (probe[i] != set) continue;
      if (first < 0) {
        multipliers[i] = 0;
        continue;
      }
      const float r = ratio[i] / ratio[first];
      if (i != first) {
        codes[i] = codes[first];
        multipliers[i] = multipliers[first] * r;
        beta[i] = r * beta[first];
      }
    }
  }
  for (int i = 0; i < 6; ++i)
    if (probe[i] == 0) {
      codes[i] = 0;
      multipliers[i] = 0;
      beta[i] = 0;
    }
}

}  // namespace quellix::refinement_codes

// Site-symmetry constraints of a second-rank tensor by the test-tensor method: a symmetric
// tensor with no special relations, summed over the site operators as R T0 R^T, keeps exactly
// the relations that the site imposes; they are read off its six components.
#include "atoms/tensor_constraints.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "spacegroups/orbits.h"
#include "system/format_engine.h"
#include "system/units.h"

namespace quellix::atoms {
namespace {

// The test tensor: no two components equal and no simple ratios among them.
constexpr Mat3d Test_Tensor = {{{17, 7, 3}, {7, 13, 5}, {3, 5, 11}}};

// A relation pattern: equal letters mark components tied to one another (the letter names the
// leading component, 'a' for 11 to 'f' for 23), '0' a component fixed at zero; the multipliers
// give each component's ratio to its leading one.
struct Relation {
  const char* pattern;
  std::array<float, 6> multipliers;
};

constexpr Relation Unconstrained = {"abcdef", {1, 1, 1, 1, 1, 1}};

// The relations of the summed tensor, from its components scaled by 1000 and rounded (they are
// whole numbers, so the rounding is exact). Halving truncates toward zero.
Relation Classify(const std::array<long, 6>& t) {
  const long t11 = t[0], t22 = t[1], t33 = t[2], t12 = t[3], t13 = t[4], t23 = t[5];
  const bool off_zero = t12 == 0 && t13 == 0 && t23 == 0;
  if (t11 == t22 && t22 == t33) {
    if (off_zero) return {"aaa000", {1, 1, 1, 0, 0, 0}};
    if (t12 != 0 && t13 == t12 && t23 == t12) return {"aaaddd", {1, 1, 1, 1, 1, 1}};
    if (t12 != 0 && t13 == t12 && t23 == -t12) return {"aaaddd", {1, 1, 1, 1, 1, -1}};
    if (t12 != 0 && t13 == -t12 && t23 == t12) return {"aaaddd", {1, 1, 1, 1, -1, 1}};
    if (t12 != 0 && t13 == -t12 && t23 == -t12) return {"aaaddd", {1, 1, 1, 1, -1, -1}};
    return Unconstrained;
  }
  if (t11 == t22) {
    if (off_zero) return {"aac000", {1, 1, 1, 0, 0, 0}};
    if (t13 != 0 && t13 == t23) return {"aacdee", {1, 1, 1, 1, 1, 1}};
    if (t13 == 0 && t23 == 0 && t12 == t11 / 2) return {"aaca00", {1, 1, 1, 0.5f, 0, 0}};
    if (t13 == 0 && t23 == 0) return {"aacd00", {1, 1, 1, 1, 0, 0}};
    if (t13 == -t23) return {"aacdee", {1, 1, 1, 1, 1, -1}};
    return Unconstrained;
  }
  if (t11 == t33) {
    if (t12 != 0 && t23 == t12) return {"abaded", {1, 1, 1, 1, 1, 1}};
    if (t12 == 0 && t23 == 0 && t13 != 0) return {"aba0e0", {1, 1, 1, 0, 1, 0}};
    if (off_zero) return {"aba000", {1, 1, 1, 0, 0, 0}};
    if (t23 == -t12) return {"abaded", {1, 1, 1, 1, 1, -1}};
    return Unconstrained;
  }
  if (t22 == t33) {
    if (t12 != 0 && t13 == t12) return {"abbddf", {1, 1, 1, 1, 1, 1}};
    if (t12 == 0 && t13 == 0 && t23 != 0) return {"abb00f", {1, 1, 1, 0, 0, 1}};
    if (off_zero) return {"abb000", {1, 1, 1, 0, 0, 0}};
    if (t13 == -t12) return {"abbddf", {1, 1, 1, 1, -1, 1}};
    return Unconstrained;
  }
  if (off_zero) return {"abc000", {1, 1, 1, 0, 0, 0}};
  if (t12 == 0 && t13 == 0) return {"abc00f", {1, 1, 1, 0, 0, 1}};
  if (t13 == 0 && t23 == 0 && t12 == t11 / 2) return {"abca00", {1, 1, 1, 0.5f, 0, 0}};
  if (t13 == 0 && t23 == 0 && t12 == t22 / 2) return {"abcb00", {1, 1, 1, 0.5f, 0, 0}};
  if (t13 == 0 && t23 == 0) return {"abcd00", {1, 1, 1, 1, 0, 0}};
  if (t12 == 0 && t23 == 0) return {"abc0e0", {1, 1, 1, 0, 1, 0}};
  if (t12 == t11 / 2 && t13 == 0) return {"abca0f", {1, 1, 1, 0.5f, 0, 1}};
  if (t12 == t22 / 2 && t23 == 0) return {"abcbe0", {1, 1, 1, 0.5f, 1, 0}};
  if (t12 == t22 / 2 && t13 == t23 / 2) return {"abcbff", {1, 1, 1, 0.5f, 0.5f, 1}};
  if (t12 == t11 / 2 && t23 == t13 / 2) return {"abcaee", {1, 1, 1, 0.5f, 1, 0.5f}};
  return Unconstrained;
}

void Add_Rotated(const Mat3i& r, Mat3d& sum) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double s = 0;
      for (int k = 0; k < 3; ++k)
        for (int l = 0; l < 3; ++l) s += r[i][k] * Test_Tensor[k][l] * r[j][l];
      sum[i][j] += s;
    }
}

}  // namespace

void Set_Tensor_Symmetry_Constraints(const Vec3f& x, std::array<float, 6>& tens_val, const spacegroups::Spg_Type& spg,
                                     int& code_count, std::array<int, 6>& codes, std::array<float, 6>& multipliers,
                                     std::optional<int> n_site_ops, std::optional<std::span<const int>> site_ops,
                                     std::optional<int> unit) {
  for (int i = 0; i < 6; ++i)
    if (codes[i] < 1 && std::fabs(multipliers[i]) > 0.01f) codes[i] = ++code_count;

  std::vector<int> ops;
  if (n_site_ops && site_ops) {
    const std::size_t n = std::min(static_cast<std::size_t>(std::max(*n_site_ops, 0)), site_ops->size());
    ops.assign(site_ops->begin(), site_ops->begin() + static_cast<std::ptrdiff_t>(n));
  } else {
    const std::size_t room = std::max(spg.Multiplicity, 1);
    ops.assign(room, 0);
    std::vector<Vec3f> translations(room);
    int n = 0;
    spacegroups::Find_Site_Symmetry(x, spg, n, ops, translations);
    ops.resize(std::max(n, 0));
  }

  // The first site operator is the identity and contributes the test tensor itself.
  Mat3d total = Test_Tensor;
  for (std::size_t k = 1; k < ops.size(); ++k)
    if (ops[k] >= 0 && ops[k] < std::ssize(spg.Operators)) Add_Rotated(spg.Operators[ops[k]].Rotation, total);
  const std::array<long, 6> t = {std::lround(1000 * total[0][0]), std::lround(1000 * total[1][1]),
                                 std::lround(1000 * total[2][2]), std::lround(1000 * total[0][1]),
                                 std::lround(1000 * total[0][2]), std::lround(1000 * total[1][2])};

  const Relation rel = Classify(t);
  multipliers = rel.multipliers;
  for (int i = 0; i < 6; ++i) {
    const char c = rel.pattern[i];
    if (c == '0') {
      tens_val[i] = 0;
      codes[i] = 0;
      continue;
    }
    const int lead = c - 'a';
    if (lead == i) continue;
    // Leading components are never themselves tied, so their values are still the given ones.
    tens_val[i] = multipliers[i] * tens_val[lead];
    codes[i] = codes[lead];
  }
  for (int i = 0; i < 6; ++i)
    if (std::fabs(multipliers[i]) < 0.01f) codes[i] = 0;

  if (unit) {
    system::Write_Format_To_Unit(*unit, "(a,6i5)", "     Codes on TensVal       :  ", codes[0], codes[1], codes[2],
                                 codes[3], codes[4], codes[5]);
    std::string letters;
    for (int i = 0; i < 6; ++i) letters.append(1, rel.pattern[i]).append(1, ' ');
    system::Write_Format_To_Unit(*unit, "(a,a,6f7.3)", "     Codes and multipliers:  ", letters, multipliers[0],
                                 multipliers[1], multipliers[2], multipliers[3], multipliers[4], multipliers[5]);
    system::Write_Record(*unit, "     Tensor_TOT matrix:  ");
    for (const auto& row : total)
      system::Write_Format_To_Unit(*unit, "(22x,3f12.4)", static_cast<float>(row[0]), static_cast<float>(row[1]),
                                   static_cast<float>(row[2]));
  }
}

}  // namespace quellix::atoms

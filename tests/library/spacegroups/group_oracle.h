// Test-side group arithmetic: whole groups as sets of operators in 24ths, built from our
// reduced lists and from gemmi's Hall-symbol parser (the independent oracle).
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "math/small_types.h"
#include "spacegroups/spg_types.h"

#include <gemmi/symmetry.hpp>

namespace oracle {

struct Op24 {
  std::array<std::array<int, 3>, 3> rot{};
  std::array<int, 3> tran{};  // 0..23
  auto operator<=>(const Op24&) const = default;
};

inline int Wrap24(int t) { return ((t % 24) + 24) % 24; }
inline int To24(float t) { return Wrap24(static_cast<int>(std::lround(24.0f * t))); }

inline Op24 Make(const quellix::Mat3i& r, const quellix::Vec3f& t) {
  Op24 op;
  op.rot = r;
  for (int i = 0; i < 3; ++i) op.tran[i] = To24(t[i]);
  return op;
}

inline Op24 Multiply(const Op24& a, const Op24& b) {
  Op24 p;
  for (int i = 0; i < 3; ++i) {
    int t = a.tran[i];
    for (int j = 0; j < 3; ++j) {
      int s = 0;
      for (int k = 0; k < 3; ++k) s += a.rot[i][k] * b.rot[k][j];
      p.rot[i][j] = s;
      t += a.rot[i][j] * b.tran[j];
    }
    p.tran[i] = Wrap24(t);
  }
  return p;
}

// The whole group from a reduced list, the centre code and position and centring vectors:
// reduced operators, their products with the inversion, and all their centring copies. The
// vector size tells whether the parts overlap (it is the product of the counts only when not).
inline std::vector<Op24> Expand(std::span<const quellix::Mat3i> rot, std::span<const quellix::Vec3f> tra, int count,
                                int centre_code, const quellix::Vec3f& centre,
                                std::span<const quellix::Vec3f> centrings) {
  std::vector<Op24> reduced;
  for (int k = 0; k < count; ++k) reduced.push_back(Make(rot[k], tra[k]));
  if (centre_code != 1) {
    quellix::Mat3i minus{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};
    const quellix::Vec3f t2 =
        centre_code == 0 ? quellix::Vec3f{2 * centre[0], 2 * centre[1], 2 * centre[2]} : quellix::Vec3f{0, 0, 0};
    const Op24 inv = Make(minus, t2);
    for (int k = 0; k < count; ++k) reduced.push_back(Multiply(inv, reduced[k]));
  }
  std::vector<Op24> all;
  for (const auto& c : centrings)
    for (Op24 op : reduced) {
      for (int i = 0; i < 3; ++i) op.tran[i] = Wrap24(op.tran[i] + To24(c[i]));
      all.push_back(op);
    }
  return all;
}

// Distinct operators of a list, sorted.
inline std::vector<Op24> Distinct(std::vector<Op24> ops) {
  std::sort(ops.begin(), ops.end());
  ops.erase(std::unique(ops.begin(), ops.end()), ops.end());
  return ops;
}

// The current lattice's centring vectors.
inline std::vector<quellix::Vec3f> Current_Centrings() {
  namespace qs = quellix::spacegroups;
  return std::vector<quellix::Vec3f>(qs::Current_Centring_Vectors.begin(),
                                     qs::Current_Centring_Vectors.begin() + qs::Current_Num_Centrings);
}

inline Op24 From_Gemmi(const gemmi::Op& op) {
  Op24 r;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) r.rot[i][j] = op.rot[i][j] / gemmi::Op::DEN;
    r.tran[i] = Wrap24(op.tran[i] * 24 / gemmi::Op::DEN);
  }
  return r;
}

// Every operator of the group of a Hall symbol, by gemmi.
inline std::vector<Op24> Gemmi_Group(const std::string& hall) {
  const gemmi::GroupOps ops = gemmi::symops_from_hall(hall.c_str());
  std::vector<Op24> all;
  for (const auto& op : ops.all_ops_sorted()) all.push_back(From_Gemmi(op));
  return Distinct(all);
}

// gemmi's generators of a Hall symbol (inversion included) and its centring vectors.
inline void Gemmi_Generators(const std::string& hall, std::vector<Op24>& gens, std::vector<std::array<int, 3>>& cen) {
  const gemmi::GroupOps ops = gemmi::generators_from_hall(hall.c_str());
  gens.clear();
  cen.clear();
  for (const auto& op : ops.sym_ops) gens.push_back(From_Gemmi(op));
  for (const auto& c : ops.cen_ops)
    cen.push_back(
        {Wrap24(c[0] * 24 / gemmi::Op::DEN), Wrap24(c[1] * 24 / gemmi::Op::DEN), Wrap24(c[2] * 24 / gemmi::Op::DEN)});
}

}  // namespace oracle

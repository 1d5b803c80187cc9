// Test-side helpers of the settings tests: groups built by symbol, operator sets in 24ths and
// gemmi's change of basis of a whole group (the independent oracle).
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <string>
#include <utility>

#include "math/small_types.h"
#include "spacegroups/set_spacegroup.h"
#include "spacegroups/spg_types.h"

#include <gemmi/symmetry.hpp>

namespace settings_test {

namespace qs = quellix::spacegroups;

inline qs::Spg_Type Group(const std::string& symbol) {
  qs::Spg_Type g;
  qs::Set_SpaceGroup(symbol, g);
  EXPECT_FALSE(qs::Symmetry_Error_Flag) << symbol << ": " << qs::Symmetry_Error_Text;
  return g;
}

inline int Wrap24(int n) { return ((n % 24) + 24) % 24; }
inline int To24(float t) { return Wrap24(static_cast<int>(std::lround(24.0f * t))); }

// An operator as (integer rotation, translation in 24ths within the cell).
using Op24 = std::pair<quellix::Mat3i, std::array<int, 3>>;

inline Op24 Make_Op24(const quellix::Mat3i& rotation, const quellix::Vec3f& translation) {
  return {rotation, {To24(translation[0]), To24(translation[1]), To24(translation[2])}};
}

inline std::set<Op24> Set_Of(const qs::Spg_Type& g) {
  std::set<Op24> s;
  for (int k = 0; k < g.Multiplicity; ++k) s.insert(Make_Op24(g.Operators[k].Rotation, g.Operators[k].Translation));
  return s;
}

// gemmi's view of a change of setting: every operator of the group carried into the cell whose
// axes are the rows of `rows` (old coordinates) with origin `origin`, the lattice points of a
// larger cell added, as a set of distinct operators.
inline std::set<Op24> Gemmi_Changed(const qs::Spg_Type& g, const quellix::Mat3f& rows, const quellix::Vec3f& origin) {
  gemmi::GroupOps ops;
  for (int k = 0; k < g.Multiplicity; ++k) {
    gemmi::Op op;
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) op.rot[i][j] = g.Operators[k].Rotation[i][j] * gemmi::Op::DEN;
      op.tran[i] = To24(g.Operators[k].Translation[i]) * gemmi::Op::DEN / 24;
    }
    ops.sym_ops.push_back(op);
  }
  ops.cen_ops = {{0, 0, 0}};
  // x = P x' + o, P holding the new axes as columns; its inverse is the change of coordinates.
  gemmi::Op back;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) back.rot[i][j] = static_cast<int>(std::lround(rows[j][i] * gemmi::Op::DEN));
    back.tran[i] = static_cast<int>(std::lround(origin[i] * gemmi::Op::DEN));
  }
  ops.change_basis_backward(back);
  std::set<Op24> s;
  for (const auto& op : ops.all_ops_sorted()) {
    Op24 r;
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) r.first[i][j] = op.rot[i][j] / gemmi::Op::DEN;
      r.second[i] = Wrap24(op.tran[i] * 24 / gemmi::Op::DEN);
    }
    s.insert(r);
  }
  return s;
}

}  // namespace settings_test

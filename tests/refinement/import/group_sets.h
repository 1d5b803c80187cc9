// Groups as sets of operators in 48ths of the cell edges, for the import tests that compare the
// groups of records with gemmi's: the operators of a record, and the group the control-file
// reader makes of an imported phase's symbol.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <string>

#include "spacegroups/set_spacegroup.h"
#include "spacegroups/spg_types.h"
#include "strings/fixed_text.h"
#include "strings/trimming.h"

namespace import_test {

namespace qg = quellix::spacegroups;

// An operator with its translation in 48ths of the cell edges, 0..47.
struct Op48 {
  std::array<std::array<int, 3>, 3> rot{};
  std::array<int, 3> tran{};
  auto operator<=>(const Op48&) const = default;
};

inline int Wrap(int t, int n) { return ((t % n) + n) % n; }

// The operators of a record in 48ths (translations of its float texts taken to the nearest).
inline std::set<Op48> Operators_Of(const qg::Spg_Type& g) {
  std::set<Op48> ops;
  for (int k = 0; k < g.Multiplicity; ++k) {
    Op48 op;
    op.rot = g.Operators[k].Rotation;
    for (int i = 0; i < 3; ++i)
      op.tran[i] = Wrap(static_cast<int>(std::lround(48.0f * g.Operators[k].Translation[i])), 48);
    ops.insert(op);
  }
  return ops;
}

// The group the control-file reader makes of an imported phase's symbol.
inline qg::Spg_Type Control_File_Group(const std::string& symbol) {
  qg::Spg_Type g;
  qg::Reset_Error_Symmetry();
  if (symbol.starts_with("HALL"))
    qg::Set_SpaceGroup(std::string(quellix::strings::Trim_Blanks(quellix::strings::Fit_Text(symbol, 20).substr(4))), g,
                       nullptr, -1, "HAL");
  else qg::Set_SpaceGroup(symbol, g);
  EXPECT_FALSE(qg::Symmetry_Error_Flag) << symbol << qg::Symmetry_Error_Text;
  qg::Reset_Error_Symmetry();
  return g;
}

}  // namespace import_test

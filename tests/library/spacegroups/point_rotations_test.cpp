// The point-rotation table and its lookups.
#include "spacegroups/point_rotations.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "math3d/primitives.h"
#include "spacegroups/operator_text.h"
#include "spacegroups/spg_types.h"

namespace qs = quellix::spacegroups;
using quellix::Mat3i;

namespace {
// Gives the rotation part alone, as no translation is passed to the reader.
Mat3i Rot(const std::string& text) {
  Mat3i r{};
  qs::Parse_Operator_Text(text, 0, r);
  return r;
}
}  // namespace

TEST(PointRotations, TableIsTwoGroups) {
  // The 24 cubic entries and the 12 hexagonal ones are distinct proper rotations, each set closed
  // under multiplication; the x,y,z texts read back to the matrices.
  for (auto [first, last] : {std::pair{0, 24}, std::pair{24, 36}}) {
    // Both ranges are half open and count from 0, whereas the search tested below takes its limits
    // from 1, both included.
    std::set<Mat3i> set;
    for (int i = first; i < last; ++i) {
      EXPECT_EQ(quellix::math3d::Determinant_Int3(qs::Point_Rotation_Matrices[i]), 1);
      set.insert(qs::Point_Rotation_Matrices[i]);
    }
    // A repeated matrix would be stored once in the set and make it smaller than the range.
    EXPECT_EQ(static_cast<int>(set.size()), last - first);
    for (const auto& a : set)
      for (const auto& b : set) {
        Mat3i p{};
        for (int i = 0; i < 3; ++i)
          for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) p[i][j] += a[i][k] * b[k][j];
        // A finite set of invertible matrices that contains all its products is a group, so
        // identity and inverses need no check of their own.
        EXPECT_TRUE(set.count(p));
      }
  }
  for (int i = 0; i < 24; ++i)
    EXPECT_EQ(Rot(std::string(qs::Cubic_Operations[i].Xyz.substr(1, 8))), qs::Point_Rotation_Matrices[i]);
  EXPECT_EQ(qs::Displacement_Text(qs::Cubic_Operations[0].Moment), "( Dx, Dy, Dz)");
}

TEST(PointRotations, Search) {
  struct Case {
    std::string op;
    int first, last, result;
  };
  // The result is the entry number from 1, negative when the entry matches after a change of sign,
  // and 0 when nothing matches. So x,y,-z gives -2, being minus entry 2 (-x,-y,z). The rotation
  // -y,-x,-z stands at both 14 and 34: a search over 1 to 36 returns 14, and y,x,z searched over
  // 25 to 36 gives -34.
  const std::vector<Case> cases = {
      {"x,y,z", 1, 24, 1},   {"-x,-y,-z", 1, 24, -1},  {"x,y,-z", 1, 24, -2},   {"-y,x-y,z", 1, 24, 0},
      {"x,y,z", 25, 36, 25}, {"-y,x-y,z", 25, 36, 26}, {"-y,-x,-z", 1, 36, 14}, {"y,x,z", 25, 36, -34},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.op);
    int r = 99;
    qs::Search_Point_Operator(Rot(c.op), c.first, c.last, r);
    EXPECT_EQ(r, c.result);
    // The error flag follows each search, so a success after a failure has to clear it.
    EXPECT_EQ(qs::Symmetry_Error_Flag, c.result == 0);
  }
  int r = 0;
  qs::Search_Point_Operator(Rot("-y,x-y,z"), 1, 24, r);
  EXPECT_EQ(qs::Symmetry_Error_Text,
            " Try to re-write your S.O. using a rotational part identical to a S.O. of the space group P m -3 m");
}

TEST(PointRotations, TextLookups) {
  struct Case {
    std::string op;
    bool hexagonal;
    std::string label, symbol, moment;
  };
  // The h number depends on the axes. The twofold axis is h4 in both settings, but its negative
  // x,y,-z is h28 = 24 + 4 on cubic axes and h16 = 12 + 4 on hexagonal ones.
  const std::vector<Case> cases = {
      {"-x,-y,z", false, "  2 ( 0, 0, z)", "  2 ( 0, 0, z) ->  h4", "(-Mx,-My, Mz)      "},
      {"-x,-y,z", true, "  2 ( 0, 0, z)", "  2 ( 0, 0, z) ->  h4", "(-Mx,-My, Mz)      "},
      {"x,y,-z", false, "  m ( x, y, 0)", "  m ( x, y, 0) -> h28", "( Mx, My,-Mz)      "},
      {"x,y,-z", true, "  m ( x, y, 0)", "  m ( x, y, 0) -> h16", "( Mx, My,-Mz)      "},
      {"-y,x,z", false, " 4+ ( 0, 0, z)", " 4+ ( 0, 0, z) -> h14", "(-My, Mx, Mz)      "},
      {"-x,-y,-z", false, " -1           ", " -1            -> h25", "(-Mx,-My,-Mz)      "},
      {"x-y,x,z", true, " 6+ ( 0, 0, z)", " 6+ ( 0, 0, z) ->  h2", "( Mx-My, Mx   , Mz)"},
      {"-z,-y,-x", false, "  2 (-x, 0, x)", "  2 (-x, 0, x) -> h21", "(-Mz,-My,-Mx)      "},
      {"z,y,x", false, "  m ( x, y, x)", "  m ( x, y, x) -> h45", "( Mz, My, Mx)      "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.op);
    // The lookups read the kind of axes from this global and not from an argument, so it must be
    // set before them.
    qs::Current_Hexagonal_Axes = c.hexagonal;
    std::string label, symbol, moment;
    qs::Get_Point_Operator_Label(Rot(c.op), label);
    // The label is 14 characters wide: a longer expected text is cut and a shorter one is filled
    // with blanks.
    EXPECT_EQ(label, c.label.substr(0, 14) + std::string(14 - std::min<std::size_t>(14, c.label.size()), ' '));
    qs::Get_Point_Operator_Symbol(Rot(c.op), symbol);
    EXPECT_EQ(symbol, c.symbol);
    qs::Get_Point_Operator_Moment_Text(Rot(c.op), moment);
    EXPECT_EQ(moment, c.moment);
    EXPECT_FALSE(qs::Symmetry_Error_Flag);
  }
  // Puts the shared setting back for later tests. The lookup below also needs it, because -y,x-y,z
  // is missing from the cubic entries but present in the hexagonal ones.
  qs::Current_Hexagonal_Axes = false;
  std::string label;
  qs::Get_Point_Operator_Label(Rot("-y,x-y,z"), label);
  EXPECT_TRUE(qs::Symmetry_Error_Flag);
  // A failed lookup still returns a label of full width.
  EXPECT_EQ(label.size(), 14u);
}

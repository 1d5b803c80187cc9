// Reflection records: sin(theta)/lambda, multiplicities, list initialisation, the error state.
#include "reflections/reflection_types.h"

#include <gtest/gtest.h>

#include "group_fixtures.h"

namespace quellix::reflections {
namespace {

using reftest::Make_Cell;
using reftest::Make_Group;

TEST(ReflectionTypes, SinThetaLambda) {
  const auto cubic = Make_Cell(4, 4, 4, 90, 90, 90);
  EXPECT_EQ(Get_SinTheta_Lambda({0, 0, 0}, cubic), 0.0f);
  // In a cubic cell d = a / sqrt(h^2 + k^2 + l^2) and s = 1 / (2d), so 1 0 0 with a = 4 gives 1/8.
  EXPECT_NEAR(Get_SinTheta_Lambda({1, 0, 0}, cubic), 0.125f, 1e-7f);
  EXPECT_NEAR(Get_SinTheta_Lambda({2, 1, 1}, cubic), 0.5f * std::sqrt(6.0f) / 4.0f, 1e-6f);
  // Hexagonal: 1/d^2 = 4/3 (h^2 + hk + k^2)/a^2 + l^2/c^2.
  const auto hex = Make_Cell(5, 5, 8, 90, 90, 120);
  // For 1 2 3 the sum is 0.3733 + 0.1406 = 0.5140, which makes s about 0.3585.
  const double inv_d2 = 4.0 / 3.0 * (1 + 2 + 4) / 25.0 + 9.0 / 64.0;
  EXPECT_NEAR(Get_SinTheta_Lambda({1, 2, 3}, hex), 0.5 * std::sqrt(inv_d2), 2e-6);
  // Indices whose squares are beyond the int range (a reflection file may hold them).
  EXPECT_NEAR(Get_SinTheta_Lambda({0, 2, 596744}, cubic), 0.5 * std::sqrt(4.0 + 596744.0 * 596744.0) / 4.0, 1.0);
  // The square is 4e12, while a 32-bit int ends near 2.1e9. The sign drops out and s = 2000000 / 8
  // = 250000; single-precision values there are 1/64 apart, so the tolerance spans about six
  // steps.
  EXPECT_NEAR(Get_SinTheta_Lambda({-2000000, 0, 0}, cubic), 250000.0f, 0.1f);
}

TEST(ReflectionTypes, Multiplicity) {
  struct Case {
    const char* group;
    Vec3i h;
    bool friedel;
    int expected;
  };
  // Friedel's law enlarges a class only when the operators do not already give -h. P 1 goes from 1
  // to 2, but P 1 2/m 1 stays at 4, and so does 1 0 3 in P 1 2 1 at 2, since its twofold axis
  // takes it to -1 0 -3. Indices left unchanged by an operator count once, as 0 1 0 does there.
  const std::vector<Case> cases = {
      {"P 1", {1, 2, 3}, false, 1},       {"P 1", {1, 2, 3}, true, 2},        {"P 1 2/m 1", {1, 2, 3}, false, 4},
      {"P 1 2/m 1", {1, 2, 3}, true, 4},  {"P 1 2/m 1", {1, 0, 3}, false, 2}, {"P 1 2/m 1", {0, 3, 0}, false, 2},
      {"P 1 2 1", {1, 2, 3}, false, 2},   {"P 1 2 1", {1, 0, 3}, false, 2},   {"P 1 2 1", {1, 0, 3}, true, 2},
      {"P 1 2 1", {0, 1, 0}, false, 1},   {"P 1 2 1", {0, 0, 0}, false, 1},   {"F 2 3", {1, 1, 1}, false, 4},
      {"P n -3:1", {1, 1, 0}, false, 12}, {"P n -3:2", {1, 1, 0}, false, 12}, {"F m -3 m", {1, 0, 0}, true, 6},
      {"F m -3 m", {1, 1, 1}, false, 8},  {"F m -3 m", {3, 2, 1}, false, 48},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.group);
    EXPECT_EQ(Get_Hkl_Multiplicity(c.h, Make_Group(c.group), c.friedel), c.expected);
  }
  // A group centric away from the origin holds -h in the class of h as one centric at the origin.
  const auto pnnn = Make_Group("P n n n:1");
  // Centre_Code 0 marks the inversion that lies off the origin. The class still has all 8 sign
  // combinations of 1 2 3, so friedel must not double it.
  ASSERT_EQ(pnnn.Centre_Code, 0);
  EXPECT_EQ(Get_Hkl_Multiplicity({1, 2, 3}, pnnn, false), 8);
  EXPECT_EQ(Get_Hkl_Multiplicity({1, 2, 3}, pnnn, true), 8);
}

TEST(ReflectionTypes, InitReflectionList) {
  Reflection_List_Type list;
  Init_Reflection_List(list, 100);
  ASSERT_EQ(list.Ref.size(), 100u);
  // A value left in a record, so that the later initialisations have something to clear.
  list.Ref[7].Fo = 3;
  Init_Reflection_List(list);
  EXPECT_EQ(list.Nref, 0);
  EXPECT_TRUE(list.Ref.empty());
  Init_Reflection_List(list, 0);
  EXPECT_EQ(list.Nref, 0);
  EXPECT_TRUE(list.Ref.empty());
  Init_Reflection_List(list, 5);
  // Nref starts at the full size, not at zero; a caller who fills fewer records has to lower it.
  EXPECT_EQ(list.Nref, 5);
  ASSERT_EQ(list.Ref.size(), 5u);
  for (const Reflection_Type& r : list.Ref) {
    EXPECT_EQ(r.H, (Vec3i{0, 0, 0}));
    EXPECT_EQ(r.Mult, 0);
    EXPECT_EQ(r.Fo + r.Fc + r.SFo + r.S, 0.0f);
    for (float a : r.Aux) EXPECT_EQ(a, 0.0f);
  }
}

// Flag and message must be cleared together, or a later reader could find the text of an error
// that no longer holds.
TEST(ReflectionTypes, ResetError) {
  Set_Error(Reflections_Error, Reflections_Error_Message, " SpaceGroup Laue Wrong");
  EXPECT_TRUE(Reflections_Error);
  Reset_Reflections_Error();
  EXPECT_FALSE(Reflections_Error);
  EXPECT_TRUE(Reflections_Error_Message.empty());
}

}  // namespace
}  // namespace quellix::reflections

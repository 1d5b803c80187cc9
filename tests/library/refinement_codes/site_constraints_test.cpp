// VARY xyz and VARY bani on special positions: the parameters and ties the site symmetry
// allows (International Tables, Vol. A, site-symmetry restrictions of coordinates and of the
// anisotropic displacement tensor).
#include <gtest/gtest.h>

#include <array>

#include "fixture.h"

using namespace quellix;
using namespace quellix::refinement_codes;
using namespace refcodes_test;

namespace {

struct Special_Position {
  const char* group;
  const char* wyckoff;
  Vec3f x;
  int coordinates;  // independent parameters
  Vec3i x_codes;
  Vec3f x_mult;
  int adp;
  std::array<int, 6> u_codes;
  std::array<float, 6> u_mult;
};

const Special_Position Positions[] = {
    {"P n m a", "4c x,1/4,z", {0.1f, 0.25f, 0.3f}, 2, {1, 0, 2}, {1, 0, 1}, 4, {1, 2, 3, 0, 4, 0}, {1, 1, 1, 0, 1, 0}},
    {"P 42/m n m", "4f x,x,0", {0.3f, 0.3f, 0.0f}, 1, {1, 1, 0}, {1, 1, 0}, 3, {1, 1, 2, 3, 0, 0}, {1, 1, 1, 1, 0, 0}},
    {"R -3 m",
     "18h x,-x,z",
     {0.15f, -0.15f, 0.3f},
     2,
     {1, 1, 2},
     {1, -1, 1},
     4,
     {1, 1, 2, 3, 4, 4},
     {1, 1, 1, 1, 1, -1}},
    {"F d -3 m:2",
     "8a 1/8,1/8,1/8",
     {0.125f, 0.125f, 0.125f},
     0,
     {0, 0, 0},
     {0, 0, 0},
     1,
     {1, 1, 1, 0, 0, 0},
     {1, 1, 1, 0, 0, 0}},
    {"F d -3 m:2", "32e x,x,x", {0.3f, 0.3f, 0.3f}, 1, {1, 1, 1}, {1, 1, 1}, 2, {1, 1, 1, 2, 2, 2}, {1, 1, 1, 1, 1, 1}},
    {"P 63/m m c",
     "2c 1/3,2/3,1/4",
     {1.0f / 3, 2.0f / 3, 0.25f},
     0,
     {0, 0, 0},
     {0, 0, 0},
     2,
     {1, 1, 2, 1, 0, 0},
     {1, 1, 1, 0.5f, 0, 0}},
};

TEST(SpecialPositions, VaryCreatesTheIndependentParametersWithTheirTies) {
  for (const Special_Position& p : Positions) {
    SCOPED_TRACE(std::string(p.group) + " " + p.wyckoff);
    const auto g = Group(p.group);
    // A general-position atom first, so that the special one's parameters do not start at 1.
    auto atoms = Make_Atoms({{"Gen", {0.0123f, 0.1357f, 0.2469f}}, {"Sp", p.x}});
    Read({"VARY X_Gen", "VARY xyz Sp", "VARY bani Sp"}, atoms, g);
    ASSERT_FALSE(Refcodes_Error) << Message();
    const auto& l = Refinable_Parameter_List;
    EXPECT_EQ(l.Param_Count, 1 + p.coordinates + p.adp);
    const auto& a = atoms.Atom[1];
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(a.X_Code[i], p.x_codes[i] ? 1 + p.x_codes[i] : 0) << "coordinate " << i;
      EXPECT_NEAR(a.X_Multiplier[i], p.x_mult[i], 1e-6) << "coordinate " << i;
    }
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(a.U_Code[i], p.u_codes[i] ? 1 + p.coordinates + p.u_codes[i] : 0) << "component " << i;
      EXPECT_NEAR(a.U_Multiplier[i], p.u_mult[i], 1e-6) << "component " << i;
    }
    // Every entry belongs to one quantity that created it, named after it.
    for (int n = 2; n <= l.Param_Count; ++n) EXPECT_EQ(l.Param_Owner[n], 2);
    if (p.coordinates > 0) {
      EXPECT_EQ(Name(2), "X_Sp");
    }
    EXPECT_EQ(Name(2 + p.coordinates), "B11_Sp");
    // Freeing the tied coordinates again creates nothing.
    const int before = l.Param_Count;
    Apply_Fix_Vary_Atoms(0, "var", "Y_Sp Z_Sp", atoms, g);
    EXPECT_EQ(l.Param_Count, before);
  }
}

TEST(SpecialPositions, SingleCoordinatesAndComponentsFollowTheSite) {
  const auto g = Group("P 42/m n m");
  auto atoms = Make_Atoms({{"Ti", {0.3f, 0.3f, 0.0f}}});
  // Freeing y alone on x,x,0 still gives one parameter that x shares.
  Read({"VARY Y_Ti", "VARY B22_Ti B33_Ti B13_Ti"}, atoms, g);
  ASSERT_FALSE(Refcodes_Error) << Message();
  const auto& a = atoms.Atom[0];
  EXPECT_EQ(a.X_Code, (Vec3i{1, 1, 0}));
  EXPECT_EQ(Name(1), "Y_Ti");
  // B22 takes B11 along with it; B13 is zero on this site; B12 stays fixed.
  EXPECT_EQ(a.U_Code, (std::array<int, 6>{2, 2, 3, 0, 0, 0}));
  EXPECT_EQ(Refinable_Parameter_List.Param_Count, 3);
  // Fixing x fixes y, which shares its parameter, and renumbers the rest.
  Apply_Fix_Vary_Atoms(0, "fix", "X_Ti", atoms, g);
  EXPECT_EQ(a.X_Code, (Vec3i{0, 0, 0}));
  EXPECT_EQ(a.U_Code, (std::array<int, 6>{1, 1, 2, 0, 0, 0}));
  EXPECT_EQ(Name(1), "B22_Ti");
}

}  // namespace

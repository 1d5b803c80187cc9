// Orbits, stabilisers and moment codes on groups of the database.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../common/temp_path.h"
#include "magnetic/magnetic_lookup.h"
#include "magnetic/magnetic_orbits.h"
#include "magnetic_test_support.h"
#include "system/units.h"

using namespace quellix;
using namespace quellix::magnetic;
namespace qs = quellix::system;

namespace {

Magnetic_Space_Group_Type Group(const char* symbol) {
  quellix::testing_support::Point_Tarnvale_At_Build_Suite();
  Magnetic_Space_Group_Type g;
  Lookup_Magnetic_Group(symbol, "", g);
  EXPECT_FALSE(Err_Magnetic) << Err_Magnetic_Mess;
  return g;
}

}  // namespace

TEST(MagneticOrbits, PositionsAndMoments) {
  const Magnetic_Space_Group_Type pnma = Group("Pnma");
  struct Case {
    Vec3f position;
    int count;
  };
  for (const Case& c : std::vector<Case>{{{0.1f, 0.2f, 0.3f}, 8}, {{0.1f, 0.25f, 0.3f}, 4}, {{0, 0, 0}, 4}}) {
    int count = 0;
    std::vector<Vec3f> positions;
    std::vector<int> ops;
    Generate_Magnetic_Position_Orbit(c.position, pnma, count, positions, &ops);
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(std::ssize(positions), count);
    EXPECT_EQ(ops[0], 0);
  }
  // A position outside the cell stands unreduced first; its lattice images are not added.
  int count = 0;
  std::vector<Vec3f> positions, moments;
  Generate_Magnetic_Position_Orbit({1.1f, -0.8f, 0.3f}, pnma, count, positions);
  EXPECT_EQ(count, 8);
  EXPECT_EQ(positions[0], (Vec3f{1.1f, -0.8f, 0.3f}));

  // P2_1'/c': the screw axis with time reversal turns (1,2,3) into (1,-2,3).
  const Magnetic_Space_Group_Type g = Group("P2_1'/c'");
  std::vector<int> ops;
  Generate_Magnetic_Orbit({0.1f, 0.2f, 0.3f}, {1, 2, 3}, g, count, positions, moments, &ops);
  ASSERT_EQ(count, 4);
  EXPECT_EQ(moments[0], (Vec3f{1, 2, 3}));
  for (int k = 1; k < count; ++k) {
    const Mat3i& R = g.Symop[ops[k]].Rotation;
    if (R == Mat3i{{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}}) {
      EXPECT_EQ(moments[k], (Vec3f{1, -2, 3}));
    }
    if (R == Mat3i{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}) {
      EXPECT_EQ(moments[k], (Vec3f{1, 2, 3}));
    }
  }
}

TEST(MagneticOrbits, StabilizerOfASpecialPosition) {
  const Magnetic_Space_Group_Type pnma = Group("Pnma");
  int order = 0;
  std::vector<int> ops;
  std::vector<Vec3f> shifts;
  Get_Magnetic_Stabilizer({0.1f, 0.25f, 0.3f}, pnma, order, ops, shifts);
  ASSERT_EQ(order, 2);
  EXPECT_EQ(ops[0], 0);
  EXPECT_EQ(pnma.Symop[ops[1]].Rotation, (Mat3i{{{1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}));
  EXPECT_EQ(shifts[1], (Vec3f{0, 0, 0}));
  Get_Magnetic_Stabilizer({0, 0, 0}, pnma, order, ops, shifts);
  EXPECT_EQ(order, 2);  // the inversion
}

TEST(MagneticOrbits, MomentCodes) {
  struct Case {
    const char* group;
    Vec3f position, moment, codes;
    int count_before, count_after;
    Vec3f want_codes, want_moment;
  };
  const std::vector<Case> cases = {
      // general position: nothing tied, parameters numbered for the codes below 10
      {"Pnma", {0.1f, 0.2f, 0.3f}, {1, 2, 3}, {11, 21, 1}, 3, 4, {11, 21, 41}, {1, 2, 3}},
      // the mirror m_y keeps only the moment along b
      {"Pnma", {0.1f, 0.25f, 0.3f}, {1, 2, 3}, {11, 21, 31}, 3, 3, {0, 21, 0}, {0, 2, 0}},
      // with m_y' only the moment in the plane survives
      {"Pnm'a", {0.1f, 0.25f, 0.3f}, {1, 2, 3}, {11, 21, 31}, 3, 3, {11, 0, 31}, {1, 0, 3}},
      // threefold axis along [111]: one parameter for the three components
      {"P23", {0.1f, 0.1f, 0.1f}, {1, 2, 3}, {1, 1, 1}, 5, 8, {61, 61, 61}, {1, 1, 1}},
      // codes 0: nothing changes
      {"P23", {0.1f, 0.1f, 0.1f}, {1, 2, 3}, {0, 0, 0}, 5, 5, {0, 0, 0}, {1, 2, 3}},
      // a component not refined keeps code 0 but its value follows the constraint
      {"P23", {0.1f, 0.1f, 0.1f}, {1, 2, 3}, {11, 0, 11}, 1, 1, {11, 0, 11}, {1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.group) + " codes " + std::to_string(c.codes[0]));
    const Magnetic_Space_Group_Type g = Group(c.group);
    Vec3f moment = c.moment, codes = c.codes;
    int count = c.count_before;
    Derive_Moment_Codes(c.position, moment, g, count, codes);
    EXPECT_EQ(count, c.count_after);
    EXPECT_EQ(codes, c.want_codes);
    EXPECT_EQ(moment, c.want_moment);
  }
}

TEST(MagneticOrbits, MomentCodeListing) {
  const Magnetic_Space_Group_Type g = Group("Pnma");
  const std::string path = quellix::testing_support::Unique_Temp_Path("tv_moment_codes");
  qs::Open_Unit(82, path, {qs::File_Status::Replace, qs::File_Action::Write});
  Vec3f moment{1, 2, 3}, codes{11, 21, 31};
  int count = 3;
  int order = 0;
  std::vector<int> ops;
  std::vector<Vec3f> shifts;
  Get_Magnetic_Stabilizer({0.1f, 0.25f, 0.3f}, g, order, ops, shifts);
  Derive_Moment_Codes({0.1f, 0.25f, 0.3f}, moment, g, count, codes, order, std::span<const int>(ops),
                      std::span<const Vec3f>(shifts), 82);
  qs::Close_Unit(82);
  qs::Open_Unit(82, path, {qs::File_Status::Old, qs::File_Action::Read});
  std::vector<std::string> lines;
  for (std::string line; qs::Read_Record(82, line) == 0;) lines.push_back(line);
  qs::Close_Unit(82, true);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], " => Magnetic stabilizer without identity, order:  2");
  EXPECT_EQ(lines[1].substr(0, 19), "     Operator  2:  ");
  EXPECT_EQ(lines[1].substr(19, 10), "x,-y+1/2,z");
  EXPECT_EQ(lines[1].substr(54), "-u,v,-w   -17.0     7.0    -5.0");
  EXPECT_EQ(lines[2], "     Codes on Moments     :     0.0000   21.0000    0.0000");
  EXPECT_EQ(lines[3], "     Codes and multipliers: 0    b    0      0.000  1.000  0.000");
  EXPECT_EQ(lines[4], "     Moment_TOT vector    :       0.0000     14.0000      0.0000");
}

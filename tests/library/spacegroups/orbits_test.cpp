// Orbits, multiplicities, occupancy factors, site symmetry and suborbits.
#include "spacegroups/orbits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "group_oracle.h"
#include "math/math_state.h"
#include "math/vector_matrix.h"
#include "sgtables/space_group_info.h"
#include "sgtables/wyckoff_table.h"
#include "spacegroups/lattice_centring.h"
#include "spacegroups/operator_text.h"
#include "strings/fixed_text.h"
#include "test_groups.h"

namespace qs = quellix::spacegroups;
using quellix::Mat3i;
using quellix::Vec3f;

// The group is given by its Hall symbol, and the expected counts follow from the products of
// rotations, inversion and centring.
TEST(Orbits, TriclinicAndCentred) {
  const auto p1 = testgroups::From_Hall("P 1");
  // The largest groups have 48 operators times 4 centrings, 192 in all, so these buffers hold any
  // orbit in a conventional cell. The -5 shows which index entries a call has written.
  std::vector<Vec3f> orbit(192);
  std::vector<int> index(192, -5);
  int n = 0;
  qs::Generate_Orbit({0.1f, 0.2f, 0.3f}, p1, n, orbit, index);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(qs::Get_Site_Multiplicity({0.1f, 0.2f, 0.3f}, p1), 1);
  EXPECT_FLOAT_EQ(qs::Get_Occupancy_Factor({0.1f, 0.2f, 0.3f}, p1), 1.0f);
  std::vector<Vec3f> trans(192);
  qs::Find_Site_Symmetry({0.1f, 0.2f, 0.3f}, p1, n, index, trans);
  EXPECT_EQ(n, 1);

  // A twofold axis, the inversion and the C centring give 2 x 2 x 2 = 8 operators.
  const auto c2m = testgroups::From_Hall("-C 2y");
  ASSERT_EQ(c2m.Multiplicity, 8);
  const Vec3f general{0.11f, 0.23f, 0.37f};
  qs::Generate_Orbit(general, c2m, n, orbit, index);
  EXPECT_EQ(n, 8);
  EXPECT_EQ(index[0], 0);
  // With the centring flag set, points that differ by (1/2,1/2,0) count as one, so 8 points become
  // 4.
  qs::Generate_Orbit(general, c2m, n, orbit, index, true);
  EXPECT_EQ(n, 4);
  EXPECT_EQ(qs::Get_Site_Multiplicity(general, c2m), 8);
  EXPECT_FLOAT_EQ(qs::Get_Occupancy_Factor(general, c2m), 1.0f);
  // The eight operators send the origin to (0,0,0) or (1/2,1/2,0), hence 2 points. The occupancy
  // factor is the site multiplicity over the general one, 2/8 = 0.25.
  EXPECT_EQ(qs::Get_Site_Multiplicity({0, 0, 0}, c2m), 2);
  EXPECT_FLOAT_EQ(qs::Get_Occupancy_Factor({0, 0, 0}, c2m), 0.25f);
}

TEST(Orbits, SiteSymmetryOfInversionCentres) {
  const auto p1bar = testgroups::From_Hall("-P 1");
  std::vector<int> index(8, -5);
  // The 9s cannot be mistaken for a translation found by the search, so the checks below see real
  // output.
  std::vector<Vec3f> trans(8, Vec3f{9, 9, 9});
  int n = 0;
  qs::Find_Site_Symmetry({0, 0, 0}, p1bar, n, index, trans);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(index[1], 1);
  EXPECT_EQ(trans[1], (Vec3f{0, 0, 0}));
  EXPECT_EQ(index[2], 0);  // cleared over the whole extent
  // The inversion sends (1/2,1/2,1/2) to (-1/2,-1/2,-1/2), and the stored translation (1,1,1)
  // brings it back onto the site.
  qs::Find_Site_Symmetry({0.5f, 0.5f, 0.5f}, p1bar, n, index, trans);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(trans[1], (Vec3f{1, 1, 1}));
  // From (1,1,1) the image is (-1,-1,-1), which needs a translation of 2 along each axis. That one
  // is not counted, so just the identity remains: positions have to be reduced into the cell
  // before this call.
  qs::Find_Site_Symmetry({1, 1, 1}, p1bar, n, index, trans);
  EXPECT_EQ(n, 1);
}

TEST(Orbits, OptionsOfTheOrbit) {
  const auto p1bar = testgroups::From_Hall("-P 1");
  std::vector<Vec3f> orbit(4);
  int n = 0;
  // An empty index list is accepted when the operator numbers are not wanted. The last flag set
  // here asks for coordinates centred on zero: -0.75 becomes 0.25, while -0.5 stays as it is.
  qs::Generate_Orbit({0.25f, 0.5f, 0.75f}, p1bar, n, orbit, {}, false, true);
  ASSERT_EQ(n, 2);
  EXPECT_FLOAT_EQ(orbit[1][0], -0.25f);
  EXPECT_FLOAT_EQ(orbit[1][1], -0.5f);
  EXPECT_FLOAT_EQ(orbit[1][2], 0.25f);
  // The final flag turns reduction off, so the image keeps -0.2 and does not become 0.8.
  qs::Generate_Orbit({0.2f, 0.1f, 0.3f}, p1bar, n, orbit, {}, false, false, true);
  ASSERT_EQ(n, 2);
  EXPECT_FLOAT_EQ(orbit[1][0], -0.2f);
  // Merged modulo integer translations even without reduction.
  qs::Generate_Orbit({0.5f, 0.5f, 0.5f}, p1bar, n, orbit, {}, false, false, true);
  EXPECT_EQ(n, 1);
}

TEST(Orbits, MultiplicityKeepsTheCallersTolerance) {
  const auto p1bar = testgroups::From_Hall("-P 1");
  quellix::math::Set_Math_Tolerance(2.0e-4f);
  // The image of 0.0003 is -0.0003, a distance of 0.0006. That is beyond the tolerance of 2e-4 set
  // above but within the 1e-3 used for counting, so the two merge.
  EXPECT_EQ(qs::Get_Site_Multiplicity({0.0003f, 0, 0}, p1bar), 1);  // within 1e-3 while counting
  EXPECT_FLOAT_EQ(quellix::math::Math_Tolerance, 2.0e-4f);
  qs::Get_Occupancy_Factor({0.1f, 0, 0}, p1bar);
  EXPECT_FLOAT_EQ(quellix::math::Math_Tolerance, 2.0e-4f);
  // The tolerance is global state, and a changed value would leak into the tests that run after
  // this one.
  quellix::math::Reset_Math_Tolerance();
}

TEST(Orbits, UnconventionalCentringOfTheGroupItself) {
  // A group centred by (1/4,1/4,0) and its multiples: the lattice built afterwards must not
  // change what its positions count.
  auto z = testgroups::From_Hall("P 1");
  z.Lattice_Type = 'Z';
  // The vectors are closed under addition modulo 1: twice (1/4,1/4,0) is (1/2,1/2,0), and four
  // times it is a whole translation.
  z.Centring_Vectors = {{0, 0, 0}, {0.25f, 0.25f, 0}, {0.5f, 0.5f, 0}, {0.75f, 0.75f, 0}};
  z.Num_Centrings = 4;
  z.Operators.clear();
  // The record is filled by hand, so operators, centring count and multiplicity must agree: one
  // identity for each centring vector, four in all.
  for (const auto& c : z.Centring_Vectors) z.Operators.push_back({Mat3i{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, c});
  z.Multiplicity = 4;
  qs::Make_Centring_Vectors("C");  // another group built since
  std::vector<Vec3f> orbit(8);
  int n = 0;
  qs::Generate_Orbit({0.1f, 0.2f, 0.3f}, z, n, orbit, {}, true);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(qs::Get_Site_Multiplicity({0.1f, 0.2f, 0.3f}, z), 4);
}

TEST(Orbits, SplitBySubgroup) {
  const auto p4m = testgroups::From_Hall("-P 4");
  std::vector<Vec3f> orbit(16);
  std::vector<int> labels(16, 7);
  int n = 0;
  const Vec3f x{0.1f, 0.2f, 0.3f};
  // The list {0,-1} amounts to the identity alone, so no two points are joined and each gets its
  // own label, counted from 1.
  qs::Split_Orbit_By_Subgroup(x, p4m, std::vector<int>{0, -1}, n, orbit, labels);
  ASSERT_EQ(n, 8);
  for (int p = 0; p < n; ++p) EXPECT_EQ(labels[p], p + 1);
  // Labels past the end of the orbit are cleared, so the 7 put there beforehand is gone.
  EXPECT_EQ(labels[8], 0);
  // The subgroup 4 (operators 0..3) splits the orbit of 4/m into two orbits of four points.
  qs::Split_Orbit_By_Subgroup(x, p4m, std::vector<int>{0, 1, 2, 3}, n, orbit, labels);
  ASSERT_EQ(n, 8);
  // The fourfold rotations keep z = 0.3 and the other four operators give z = -0.3, so each label
  // must occur four times.
  int ones = 0, twos = 0;
  for (int p = 0; p < n; ++p) {
    ones += labels[p] == 1;
    twos += labels[p] == 2;
  }
  EXPECT_EQ(ones, 4);
  EXPECT_EQ(twos, 4);
}

// Every tabulated special position: its orbit, counted with gemmi's operators in double
// precision, has our multiplicity, and its site symmetry has the order that goes with it.
TEST(Orbits, WyckoffPositionsMatchGemmiOrbits) {
  quellix::sgtables::Load_Space_Group_Info_Table();
  quellix::sgtables::Load_Wyckoff_Table();
  int checked = 0;
  for (const auto& w : quellix::sgtables::Wyckoff_Table) {
    std::string hall;
    for (const auto& e : quellix::sgtables::Space_Group_Info_Table)
      if (quellix::strings::Equal_Trimmed(e.HM_Symbol, w.HM_Symbol)) {
        hall = std::string(quellix::strings::Trim_Right(e.Hall_Symbol));
        break;
      }
    if (hall.empty()) continue;
    SCOPED_TRACE(hall);
    const auto g = testgroups::From_Hall(hall);
    const auto ops = gemmi::symops_from_hall(hall.c_str()).all_ops_sorted();
    for (int k = 0; k < w.Num_Orbits; ++k) {
      const std::string text(quellix::strings::Trim_Right(w.Orbit_Text[k]));
      SCOPED_TRACE(text);
      Mat3i r{};
      Vec3f t{};
      // The check is turned off because a special position such as x,x,z has a singular matrix,
      // which would otherwise be reported as an error.
      qs::Parse_Operator_Text(text, 0, r, &t, false);
      // Three unrelated values keep the free coordinates from landing on a position of higher
      // symmetry by accident, which would lower the count.
      const Vec3f free{0.1234f, 0.3071f, 0.4419f};
      Vec3f x{};
      for (int i = 0; i < 3; ++i) x[i] = r[i][0] * free[0] + r[i][1] * free[1] + r[i][2] * free[2] + t[i];
      std::vector<std::array<double, 3>> images;
      for (const auto& op : ops) {
        std::array<double, 3> y{};
        for (int i = 0; i < 3; ++i) {
          // gemmi stores rotations and translations as integers in units of 1/DEN, so both are
          // divided before use.
          double s = static_cast<double>(op.tran[i]) / gemmi::Op::DEN;
          for (int j = 0; j < 3; ++j) s += static_cast<double>(op.rot[i][j]) / gemmi::Op::DEN * x[j];
          y[i] = s - std::floor(s);
        }
        bool seen = false;
        for (const auto& u : images) {
          double d = 0;
          for (int i = 0; i < 3; ++i) {
            const double e = std::fabs(u[i] - y[i]);
            // Distance is taken around the cell edge: 0.99999 and 0.00001 differ by 0.99998
            // directly, but by 0.00002 through the edge.
            d += std::min(e, 1 - e);
          }
          seen = seen || d < 1e-4;
        }
        if (!seen) images.push_back(y);
      }
      const int m = qs::Get_Site_Multiplicity(x, g);
      EXPECT_EQ(m, static_cast<int>(images.size()));
      std::vector<Vec3f> orbit(g.Multiplicity);
      int n = 0;
      qs::Generate_Orbit(x, g, n, orbit);
      EXPECT_EQ(n, m);
      std::vector<int> index(g.Multiplicity);
      std::vector<Vec3f> trans(g.Multiplicity);
      // The site symmetry search is given a position inside the cell, since its translations reach
      // only so far.
      qs::Find_Site_Symmetry(quellix::math::Reduce_Vector_Modulo_One(x), g, n, index, trans);
      // Orbit size times site symmetry order equals the group order. At the origin of -C 2y this
      // reads 2 x 4 = 8.
      EXPECT_EQ(n * m, g.Multiplicity);
      ++checked;
    }
  }
  // Entries without a matching Hall symbol are skipped, so this lower bound stops the test from
  // passing with hardly anything compared.
  EXPECT_GT(checked, 1000);
}

namespace {

// Distinct points modulo whole translations among the images of x under every operator.
int Distinct_Images_Modulo_One(const Vec3f& x, const qs::Spg_Type& g) {
  std::vector<Vec3f> seen;
  for (const auto& op : g.Operators) {
    Vec3f y{};
    for (int i = 0; i < 3; ++i) {
      y[i] = op.Translation[i];
      for (int j = 0; j < 3; ++j) y[i] += static_cast<float>(op.Rotation[i][j]) * x[j];
    }
    bool known = false;
    for (const Vec3f& s : seen) {
      bool same = true;
      for (int i = 0; i < 3; ++i) {
        const float d = y[i] - s[i];
        // Subtracting the nearest integer removes whole translations: a difference of 1.0002
        // leaves 0.0002 and counts as the same point.
        same = same && std::fabs(d - std::round(d)) < 1e-3f;
      }
      known = known || same;
    }
    if (!known) seen.push_back(y);
  }
  return static_cast<int>(seen.size());
}

}  // namespace

TEST(Orbits, MultiplicityOfCentredGroupsWhateverTheOrderOfTheirOperators) {
  // Built groups list each centring's copies of the first block after it, and counting reads
  // that block alone; the same operators in another order are counted in full: both agree with
  // the images counted one by one.
  struct Case {
    const char* hall;
    Vec3f x;
  };
  const Case cases[] = {{"-F 4 2 3", {0.11f, 0.23f, 0.37f}},    {"-F 4 2 3", {0.25f, 0.25f, 0.25f}},
                        {"-I 4bd 2c 3", {0.125f, 0.0f, 0.25f}}, {"-I 4bd 2c 3", {0.1f, 0.2f, 0.3f}},
                        {"-R 3 2\"", {0.0f, 0.0f, 0.3f}},       {"-C 2yc", {0.0f, 0.3f, 0.25f}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hall);
    const auto built = testgroups::From_Hall(c.hall);
    // Without a centring there would be no copies of the first block, and the two ways of counting
    // could not differ.
    ASSERT_GT(built.Num_Centrings, 1);
    auto mixed = built;
    // Reversing brings operators of the last centring into the first block, which then no longer
    // stands for the whole group.
    std::reverse(mixed.Operators.begin() + 1, mixed.Operators.end());  // the identity stays first
    const int expected = Distinct_Images_Modulo_One(c.x, built);
    EXPECT_EQ(qs::Get_Site_Multiplicity(c.x, built), expected);
    EXPECT_EQ(qs::Get_Site_Multiplicity(c.x, mixed), expected);
  }
}

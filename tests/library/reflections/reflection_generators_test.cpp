// Reflection-list generators: the worked cubic example, limits and capacity, scanning order, and
// counts per group compared with gemmi's reciprocal asymmetric unit and absences.
#include "reflections/reflection_generators.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "group_fixtures.h"
#include "reflections/asymmetric_units.h"
#include "reflections/hkl_symmetry.h"

namespace quellix::reflections {
namespace {

using reftest::Make_Cell;
using reftest::Make_Group;

TEST(ReflectionGenerators, CubicExample) {
  const auto cell = Make_Cell(4, 4, 4, 90, 90, 90);
  const auto spg = Make_Group("P m -3 m");
  Reflection_List_Type list;
  int status = 99;
  Generate_Reflection_List(cell, spg, true, 0.0f, 0.3f, "s", 100, list, false, &status);
  EXPECT_EQ(status, -1);
  struct Row {
    Vec3i h;
    float s;
    int mult;
  };
  const std::vector<Row> expected = {{{1, 0, 0}, 0.125f, 6},
                                     {{1, 1, 0}, 0.1768f, 12},
                                     {{1, 1, 1}, 0.2165f, 8},
                                     {{2, 0, 0}, 0.25f, 6},
                                     {{2, 1, 0}, 0.2795f, 24}};
  ASSERT_EQ(list.Nref, 5);
  ASSERT_EQ(list.Ref.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(list.Ref[i].H, expected[i].h);
    EXPECT_NEAR(list.Ref[i].S, expected[i].s, 1e-4f);
    EXPECT_EQ(list.Ref[i].Mult, expected[i].mult);
    EXPECT_EQ(list.Ref[i].Fo, 0.0f);
  }
  // The same as d-spacings, in either order: 1/(2 x 3.0) and 1/(2 x 1.0).
  Reflection_List_Type by_d, by_d_swapped, by_s;
  Generate_Reflection_List(cell, spg, true, 1.0f, 3.0f, "R", 100, by_d);
  Generate_Reflection_List(cell, spg, true, 3.0f, 1.0f, "r", 100, by_d_swapped);
  Generate_Reflection_List(cell, spg, true, 1.0f / 6.0f, 0.5f, "", 100, by_s);
  ASSERT_EQ(by_d.Nref, by_s.Nref);
  ASSERT_EQ(by_d_swapped.Nref, by_s.Nref);
  for (int i = 0; i < by_s.Nref; ++i) {
    EXPECT_EQ(by_d.Ref[i].S, by_s.Ref[i].S);
    EXPECT_EQ(by_d_swapped.Ref[i].S, by_s.Ref[i].S);
  }
  // d-spacings that are not positive describe no shell.
  Generate_Reflection_List(cell, spg, true, 0.0f, 3.0f, "R", 100, by_d, false, &status);
  EXPECT_EQ(by_d.Nref, 0);
  EXPECT_EQ(status, -1);
}

TEST(ReflectionGenerators, LimitIsInclusive) {
  const auto cell = Make_Cell(4, 4, 4, 90, 90, 90);
  const auto spg = Make_Group("P m -3 m");
  const float s200 = Get_SinTheta_Lambda({2, 0, 0}, cell);
  Reflection_List_Type list;
  Generate_Reflection_List(cell, spg, true, 0.0f, s200, "", 100, list);
  ASSERT_GT(list.Nref, 0);
  EXPECT_EQ(list.Ref.back().H, (Vec3i{2, 0, 0}));
  Generate_Reflection_List(cell, spg, true, std::nextafter(s200, 1.0f), 1.0f, "", 100, list);
  ASSERT_GT(list.Nref, 0);
  EXPECT_NE(list.Ref.front().H, (Vec3i{2, 0, 0}));
}

TEST(ReflectionGenerators, CapacityAndOrder) {
  const auto cell = Make_Cell(4, 4, 4, 90, 90, 90);
  const auto spg = Make_Group("P m -3 m");
  Reflection_List_Type list;
  int status = 99;
  Generate_Reflection_List(cell, spg, true, 0.0f, 0.3f, "", 3, list, false, &status);
  EXPECT_EQ(status, 0);
  ASSERT_EQ(list.Nref, 3);
  // The three of lowest s, sorted by s.
  EXPECT_EQ(list.Ref[0].H, (Vec3i{1, 0, 0}));
  EXPECT_EQ(list.Ref[1].H, (Vec3i{1, 1, 0}));
  EXPECT_EQ(list.Ref[2].H, (Vec3i{1, 1, 1}));
  // With a short c the scan meets 0 0 1, 0 0 2 first, yet a list cut short holds the innermost
  // reflections: 1 0 0, 1 1 0, 2 0 0, in scanning order when no sort is asked for.
  const auto flat = Make_Cell(10, 10, 4, 90, 90, 90);
  const auto tetragonal = Make_Group("P 4/m m m");
  for (bool no_order : {false, true}) {
    SCOPED_TRACE(no_order);
    status = 99;
    Generate_Reflection_List(flat, tetragonal, true, 0.0f, 0.5f, "", 3, list, no_order, &status);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(list.Nref, 3);
    EXPECT_EQ(list.Ref[0].H, (Vec3i{1, 0, 0}));
    EXPECT_EQ(list.Ref[1].H, (Vec3i{1, 1, 0}));
    EXPECT_EQ(list.Ref[2].H, (Vec3i{2, 0, 0}));
  }
  // Scanning order: h from its lower bound, then k, then l.
  std::vector<Hkl_Record_Type> records(10);
  int num = 0;
  Generate_Hkl_Records_By_Limits(cell, spg, true, 0.0f, 0.3f, "", num, records, true, &status);
  EXPECT_EQ(status, -1);
  ASSERT_EQ(num, 5);
  EXPECT_EQ(records[0].H, (Vec3i{1, 0, 0}));
  EXPECT_EQ(records[1].H, (Vec3i{1, 1, 0}));
  EXPECT_EQ(records[2].H, (Vec3i{1, 1, 1}));
  EXPECT_EQ(records[3].H, (Vec3i{2, 0, 0}));
  EXPECT_EQ(records[4].H, (Vec3i{2, 1, 0}));
  EXPECT_EQ(records[5].Mult, 0);  // the rest of the array cleared
  // Into an array of reflections: nothing but H, Mult and S changes.
  std::vector<Reflection_Type> refs(7);
  for (auto& r : refs) r.Fo = 9;
  Generate_Reflections_Into_Array(cell, spg, true, 0.0f, 0.3f, "", num, refs);
  ASSERT_EQ(num, 5);
  EXPECT_EQ(refs[4].H, (Vec3i{2, 1, 0}));
  EXPECT_EQ(refs[4].Mult, 24);
  for (const auto& r : refs) EXPECT_EQ(r.Fo, 9.0f);
}

TEST(ReflectionGenerators, TriclinicWithoutFriedel) {
  const auto cell = Make_Cell(4, 4, 4, 90, 90, 90);
  const auto p1 = Make_Group("P 1");
  Reflection_List_Type with, without;
  Generate_Reflection_List(cell, p1, true, 0.0f, 0.2f, "", 1000, with);
  Generate_Reflection_List(cell, p1, false, 0.0f, 0.2f, "", 1000, without);
  // Without Friedel's law h and -h are classes of their own: each is listed once, class size 1.
  ASSERT_EQ(without.Nref, 2 * with.Nref);
  std::map<Vec3i, int> seen;
  for (const auto& r : without.Ref) {
    ++seen[r.H];
    EXPECT_EQ(r.Mult, 1);
  }
  EXPECT_EQ(static_cast<int>(seen.size()), without.Nref);
  for (const auto& r : with.Ref) {
    EXPECT_EQ(seen[r.H], 1);
    EXPECT_EQ((seen[Vec3i{-r.H[0], -r.H[1], -r.H[2]}]), 1);
  }
  // Generate_Hkl_Records lists the same classes.
  std::vector<Hkl_Record_Type> records(1000);
  int num = 0;
  Generate_Hkl_Records(cell, p1, false, 0.2f, 0.0f, num, records);
  EXPECT_EQ(num, without.Nref);
  EXPECT_EQ(records[0].Mult, 1);
}

TEST(ReflectionGenerators, MonoclinicLetters) {
  const auto cell = Make_Cell(5, 6, 7, 90, 100, 90);
  auto spg = Make_Group("P 1 2/m 1");
  Reflection_List_Type b_list, c_list, minus_c_list, blank_list;
  Generate_Reflection_List(cell, spg, true, 0.0f, 0.3f, "", 1000, b_list);
  // Unique axis c, named "c" or "-c1".
  auto c_group = Make_Group("P 1 1 2/m");
  const auto c_cell = Make_Cell(5, 6, 7, 90, 90, 100);
  Generate_Reflection_List(c_cell, c_group, true, 0.0f, 0.3f, "", 1000, c_list);
  c_group.Setting_Choice = "-c1";
  Generate_Reflection_List(c_cell, c_group, true, 0.0f, 0.3f, "", 1000, minus_c_list);
  ASSERT_EQ(minus_c_list.Nref, c_list.Nref);
  for (int i = 0; i < c_list.Nref; ++i) {
    EXPECT_EQ(minus_c_list.Ref[i].H, c_list.Ref[i].H);
    EXPECT_FALSE(c_list.Ref[i].H[1] == 0 && c_list.Ref[i].H[0] < 0);
  }
  // A blank setting ("Gen." likewise): the unique axis of the operators, every member alike.
  for (const char* setting : {"", "Gen."}) {
    spg.Setting_Choice = setting;
    Generate_Reflection_List(cell, spg, true, 0.0f, 0.3f, "", 1000, blank_list);
    std::vector<Hkl_Record_Type> records(1000);
    int num = 0;
    Generate_Hkl_Records(cell, spg, true, 0.0f, 0.3f, num, records);
    EXPECT_EQ(num, b_list.Nref);
    ASSERT_EQ(blank_list.Nref, b_list.Nref);
    for (int i = 0; i < b_list.Nref; ++i) EXPECT_EQ(blank_list.Ref[i].H, b_list.Ref[i].H);
  }
}

TEST(ReflectionGenerators, RangeMembers) {
  const auto cell = Make_Cell(4, 4, 4, 90, 90, 90);
  const auto p1 = Make_Group("P 1");
  const Hkl_Limits box{Vec3i{-1, -1, -1}, Vec3i{1, 1, 1}};
  std::vector<Hkl_Record_Type> records(30);
  int num = 0;
  Generate_Hkl_Records_In_Range(cell, p1, 0.0f, 5.0f, num, records, std::nullopt, box);
  ASSERT_EQ(num, 26);
  EXPECT_EQ(records[0].H, (Vec3i{-1, -1, -1}));
  EXPECT_EQ(records[1].H, (Vec3i{-1, -1, 0}));  // l innermost
  EXPECT_EQ(records[25].H, (Vec3i{1, 1, 1}));
  for (int i = 0; i < num; ++i) EXPECT_EQ(records[i].Mult, 1);
  Generate_Hkl_Records_In_Range(cell, p1, 0.0f, 5.0f, num, records, Vec3i{1, 2, 3}, box);
  EXPECT_EQ(records[1].H, (Vec3i{0, -1, -1}));  // h fastest
  // smin above smax takes nothing: the limits are not swapped.
  Generate_Hkl_Records_In_Range(cell, p1, 0.3f, 0.1f, num, records);
  EXPECT_EQ(num, 0);
  // Absent reflections are left out; the list form matches the array form.
  const auto fcc = Make_Group("F m -3 m");
  Generate_Hkl_Records_In_Range(cell, fcc, 0.0f, 0.3f, num, records);
  Reflection_List_Type list;
  int list_num = 0;
  Generate_Hkl_List_In_Range(cell, fcc, 0.0f, 0.3f, list_num, list);
  ASSERT_EQ(list_num, num);
  ASSERT_EQ(list.Nref, num);
  for (int i = 0; i < num; ++i) {
    EXPECT_FALSE(Is_Hkl_Absent(list.Ref[i].H, fcc));
    EXPECT_EQ(list.Ref[i].H, records[i].H);
  }
  EXPECT_EQ(num, 8 + 6);  // the members of 1 1 1 and 2 0 0; 2 2 0 has s = 0.354
}

TEST(ReflectionGenerators, UnnumberedGroupsAndDegenerateInput) {
  const auto numbered = Make_Group("P -3 1 m");
  const auto cell = reftest::Cell_For(numbered);
  auto unnumbered = numbered;
  unnumbered.Group_Number = 0;
  Reflection_List_Type a, b;
  Generate_Reflection_List(cell, numbered, true, 0.0f, 0.4f, "", 5000, a);
  Generate_Reflection_List(cell, unnumbered, true, 0.0f, 0.4f, "", 5000, b);
  ASSERT_GT(a.Nref, 0);
  EXPECT_EQ(b.Nref, a.Nref);  // the box of the numbered class-"-31m" groups: no class lost
  // A Laue symbol without a rule: the members of the orbits, every class once.
  unnumbered.Laue_Class = "-3m1";
  Generate_Reflection_List(cell, unnumbered, true, 0.0f, 0.4f, "", 5000, b);
  EXPECT_EQ(b.Nref, a.Nref);
  // No finite box, no capacity, an order that is not a permutation.
  int status = 99;
  Generate_Reflection_List(cell, numbered, true, 0.0f, std::nanf(""), "", 5000, b, false, &status);
  EXPECT_EQ(b.Nref, 0);
  EXPECT_EQ(status, -1);
  Generate_Reflection_List(cell, numbered, true, 0.0f, 0.4f, "", -3, b, false, &status);
  EXPECT_EQ(b.Nref, 0);
  EXPECT_EQ(status, 0);
  std::vector<Hkl_Record_Type> r1(100), r2(100);
  int n1 = 0, n2 = 0;
  Generate_Hkl_Records_In_Range(cell, numbered, 0.0f, 0.2f, n1, r1);
  Generate_Hkl_Records_In_Range(cell, numbered, 0.0f, 0.2f, n2, r2, Vec3i{1, 1, 3});
  ASSERT_EQ(n1, n2);
  for (int i = 0; i < n1; ++i) EXPECT_EQ(r1[i].H, r2[i].H);
}

TEST(ReflectionGenerators, ApplyOperator) {
  spacegroups::Symmetry_Operator_Type op;
  op.Rotation = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  op.Translation = {0.5f, 0, 0};
  Vec3i h;
  float phase = 0;
  Apply_Operator_Hkl({1, 0, 0}, 0.0f, op, h, phase);
  EXPECT_EQ(h, (Vec3i{1, 0, 0}));
  EXPECT_FLOAT_EQ(phase, 180.0f);
  op.Rotation = {{{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}};
  op.Translation = {0, 0, 1.0f / 3.0f};
  Vec3f hr;
  Apply_Operator_Hkl_Real({1, 2, 1}, 30.0f, op, hr, phase);
  EXPECT_EQ(hr, (Vec3f{2, -3, 1}));
  EXPECT_NEAR(phase, 270.0f, 1e-3f);
}

// One reflection per class of equivalents that is not absent: the count up to a limit equals the
// number of non-absent reflections of gemmi's reciprocal asymmetric unit in the shell, and every
// multiplicity is the size of the class.
TEST(ReflectionGenerators, CountsAgreeWithGemmi) {
  for (const std::string& name : reftest::Oracle_Groups()) {
    SCOPED_TRACE(name);
    const auto spg = Make_Group(name);
    const auto cell = reftest::Cell_For(spg);
    const gemmi::SpaceGroup* sg = gemmi::find_spacegroup_by_name(name);
    const auto ops = sg->operations();
    const gemmi::ReciprocalAsu asu(sg);
    const float smax = 0.45f;
    Reflection_List_Type list;
    int status = 0;
    Generate_Reflection_List(cell, spg, true, 0.0f, smax, "", 20000, list, false, &status);
    ASSERT_EQ(status, -1);
    int expected = 0;
    for (int h = -10; h <= 10; ++h)
      for (int k = -10; k <= 10; ++k)
        for (int l = -10; l <= 10; ++l) {
          if (h == 0 && k == 0 && l == 0) continue;
          if (Get_SinTheta_Lambda({h, k, l}, cell) > smax) continue;
          if (asu.is_in({h, k, l}) && !ops.is_systematically_absent({h, k, l})) ++expected;
        }
    EXPECT_EQ(list.Nref, expected);
    std::set<Vec3i> stored;
    for (int i = 0; i < list.Nref; ++i) {
      const auto& r = list.Ref[i];
      EXPECT_TRUE(stored.insert(r.H).second);
      ASSERT_EQ(r.Mult, static_cast<int>(reftest::Laue_Orbit(ops, r.H).size()));
      if (i > 0) {
        ASSERT_LE(list.Ref[i - 1].S, r.S);
      }
    }
    std::vector<Hkl_Record_Type> records(20000);
    int num = 0;
    Generate_Hkl_Records(cell, spg, true, smax, 0.0f, num, records);
    EXPECT_EQ(num, expected);
  }
}

}  // namespace
}  // namespace quellix::reflections

namespace quellix::reflections {
namespace {

TEST(ReflectionGenerators, OuterLimitExactlyAtAReflection) {
  // With smax equal to the s of a reflection it is listed; one step of single precision below,
  // it is not; nothing beyond smax is ever listed.
  struct Case {
    const char* group;
    float a, b, c, alpha, beta, gamma;
    Vec3i h;
  };
  const Case cases[] = {{"P m -3 m", 4, 4, 4, 90, 90, 90, {2, 1, 0}},
                        {"F m -3 m", 5.64f, 5.64f, 5.64f, 90, 90, 90, {3, 1, 1}},
                        {"P 63/m m c", 6, 6, 10, 90, 90, 120, {2, 1, 3}},
                        {"P -1", 7, 8, 9, 80, 85, 95, {3, -2, 4}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.group);
    const auto cell = Make_Cell(k.a, k.b, k.c, k.alpha, k.beta, k.gamma);
    const auto spg = Make_Group(k.group);
    const Vec3i target = Get_Asym_Unit_Hkl(k.h, spg);
    ASSERT_NE(target, (Vec3i{0, 0, 0}));
    const float s = Get_SinTheta_Lambda(k.h, cell);
    auto listed = [&](float smax) {
      Reflection_List_Type list;
      Generate_Reflection_List(cell, spg, true, 0.0f, smax, "s", 1000000, list);
      bool found = false;
      for (int i = 0; i < list.Nref; ++i) {
        EXPECT_LE(list.Ref[i].S, smax);
        found = found || list.Ref[i].H == target;
      }
      return found;
    };
    EXPECT_TRUE(listed(s));
    EXPECT_FALSE(listed(std::nextafter(s, 0.0f)));
  }
}

}  // namespace
}  // namespace quellix::reflections

namespace quellix::reflections {
namespace {

TEST(ReflectionGenerators, ObliqueCellsListEveryReflectionWithinTheSphere) {
  // Strongly oblique cells, where the extent of l inside the sphere moves far from the box's
  // middle as h and k change: every pair h, -h whose s lies within the shell is listed once, by
  // its member in the asymmetric unit, nothing else is, and the list is in ascending s. The box
  // searched here is twice the scan's.
  struct Case {
    const char* group;
    float a, b, c, alpha, beta, gamma, smin, smax;
  };
  const Case cases[] = {{"P -1", 4.1f, 5.3f, 6.2f, 62, 118, 71, 0.0f, 0.9f},
                        {"P -1", 3.0f, 9.5f, 4.4f, 109, 63, 121, 0.3f, 1.1f},
                        {"P 1", 5.0f, 5.5f, 6.0f, 55, 60, 65, 0.2f, 0.7f}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.group) + " smax " + std::to_string(k.smax));
    const auto cell = Make_Cell(k.a, k.b, k.c, k.alpha, k.beta, k.gamma);
    const auto spg = Make_Group(k.group);
    Reflection_List_Type list;
    Generate_Reflection_List(cell, spg, true, k.smin, k.smax, "", 1000000, list);
    std::set<Vec3i> listed;
    for (int i = 0; i < list.Nref; ++i) {
      EXPECT_TRUE(listed.insert(list.Ref[i].H).second);
      if (i > 0) {
        EXPECT_LE(list.Ref[i - 1].S, list.Ref[i].S);
      }
    }
    std::set<Vec3i> expected;
    const int hmax = static_cast<int>(4.0f * k.a * k.smax) + 2, kmax = static_cast<int>(4.0f * k.b * k.smax) + 2,
              lmax = static_cast<int>(4.0f * k.c * k.smax) + 2;
    for (int h = -hmax; h <= hmax; ++h)
      for (int kk = -kmax; kk <= kmax; ++kk)
        for (int l = -lmax; l <= lmax; ++l) {
          const Vec3i v{h, kk, l};
          const float s = Get_SinTheta_Lambda(v, cell);
          if ((h == 0 && kk == 0 && l == 0) || s > k.smax || s < k.smin) continue;
          expected.insert(Get_Asym_Unit_Hkl(v, spg));  // the one member of h, -h listed
        }
    EXPECT_EQ(listed, expected);
  }
}

}  // namespace
}  // namespace quellix::reflections

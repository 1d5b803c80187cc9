// Absences, equivalence, multiplicities and equivalent lists, checked against gemmi's operators
// for a table of groups, and the metric helpers.
#include "reflections/hkl_symmetry.h"

#include <gtest/gtest.h>

#include <cmath>

#include "group_fixtures.h"

namespace quellix::reflections {
namespace {

using reftest::Make_Cell;
using reftest::Make_Group;

// Runs through 729 index triples for each group. The expected values come from gemmi's operators,
// independently of the library routines; the ASSERT macros end the whole test at the first
// difference, and the traces name the group and reflection.
TEST(HklSymmetry, AbsencesAndMultiplicitiesAgreeWithGemmi) {
  for (const std::string& name : reftest::Oracle_Groups()) {
    SCOPED_TRACE(name);
    const auto spg = Make_Group(name);
    const auto ops = gemmi::find_spacegroup_by_name(name)->operations();
    for (int h = -4; h <= 4; ++h)
      for (int k = -4; k <= 4; ++k)
        for (int l = -4; l <= 4; ++l) {
          const Vec3i c{h, k, l};
          SCOPED_TRACE(testing::Message() << h << " " << k << " " << l);
          ASSERT_EQ(Is_Hkl_Absent(c, spg), ops.is_systematically_absent({h, k, l}));
          // The same indices as floats: on whole numbers the real-valued routines must give the
          // integer answers.
          const Vec3f cr{float(h), float(k), float(l)};
          ASSERT_EQ(Is_Hkl_Absent_Real(cr, spg), ops.is_systematically_absent({h, k, l}));
          // The null reflection is tested for absence only. Its orbit has one member, while the
          // library's multiplicity for it follows another count, pinned in NullReflection.
          if (c == Vec3i{}) continue;
          const int laue = static_cast<int>(reftest::Laue_Orbit(ops, c).size());
          const int without = static_cast<int>(reftest::Point_Orbit(ops, c).size());
          ASSERT_EQ(Get_Hkl_Multiplicity(c, spg, true), laue);
          ASSERT_EQ(Get_Hkl_Multiplicity(c, spg, false), without);
          ASSERT_EQ(Get_Hkl_Multiplicity_Real(cr, spg, false), without);
          // This routine has no Friedel argument. Given the reduced operators alone, it must still
          // reach the size of the full Laue orbit.
          ASSERT_EQ(Get_Hkl_Multiplicity_In_Mag_Group(c, spg.Operators, spg.Num_Reduced_Ops), laue);
          int count = 0;
          std::vector<Vec3i> list;
          Get_Equiv_Hkl_List(c, spg, true, count, list);
          ASSERT_EQ(count, laue);
          // Only the first count entries are read. Together with the count check this ties the
          // list to the equivalence test.
          for (int i = 0; i < count; ++i) ASSERT_TRUE(Is_Hkl_Equivalent(c, list[i], spg, true));
        }
  }
}

TEST(HklSymmetry, AbsenceOfCentredGroupAndPhaseTolerance) {
  const auto c2 = Make_Group("C 1 2 1");
  // The centring vector (1/2, 1/2, 0) gives 1 0 0 a phase of 1/2, hence absent, and 1 1 0 a phase
  // of 1, hence present.
  EXPECT_TRUE(Is_Hkl_Absent({1, 0, 0}, c2));
  EXPECT_FALSE(Is_Hkl_Absent({1, 1, 0}, c2));
  EXPECT_FALSE(Is_Hkl_Absent({0, 0, 0}, c2));
  // A translation that gives a phase of 0.9999 for 1 0 0 is integral, 0.9997 is not.
  auto g = Make_Group("P 1");
  // An identity rotation maps each reflection onto itself, so its translation alone decides. The
  // phases lie 0.0001 and 0.0003 from 1, which puts the tolerance between those two.
  g.Operators.push_back({{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0.9999f, 0, 0}});
  g.Multiplicity = 2;
  EXPECT_FALSE(Is_Hkl_Absent({1, 0, 0}, g));
  g.Operators[1].Translation[0] = 0.9997f;
  EXPECT_TRUE(Is_Hkl_Absent({1, 0, 0}, g));
  EXPECT_TRUE(Is_Hkl_Absent_In_Mag_Group({1, 0, 0}, g.Operators, 2));
  // With a count of 1 only the plain identity is looked at, and it forbids nothing.
  EXPECT_FALSE(Is_Hkl_Absent_In_Mag_Group({1, 0, 0}, g.Operators, 1));
  EXPECT_TRUE(Is_Hkl_Absent_In_Mag_Group({1, 0, 0}, g.Operators, 7));  // count bounded by the list
}

TEST(HklSymmetry, Equivalence) {
  const auto p2 = Make_Group("P 1 2 1");
  // The twofold axis along b takes h k l to -h k -l. The mate 1 -2 3 is the negative of that
  // image, so it is accepted only with Friedel's law.
  EXPECT_TRUE(Is_Hkl_Equivalent({1, 2, 3}, {-1, 2, -3}, p2));
  EXPECT_FALSE(Is_Hkl_Equivalent({1, 2, 3}, {1, -2, 3}, p2));
  EXPECT_TRUE(Is_Hkl_Equivalent({1, 2, 3}, {1, -2, 3}, p2, true));
  // A difference of 0.0001 in an index passes and 0.001 does not.
  EXPECT_TRUE(Is_Hkl_Equivalent_Real({1, 2, 3.0001f}, {1, -2, 3}, p2, true));
  EXPECT_FALSE(Is_Hkl_Equivalent_Real({1, 2, 3.001f}, {1, -2, 3}, p2, true));
  EXPECT_TRUE(Is_Hkl_Equivalent_In_Mag_Group({1, 2, 3}, {1, -2, 3}, p2.Operators, p2.Num_Reduced_Ops));
  // Centric at the origin: the inverted operators count too.
  const auto p2m = Make_Group("P 1 2/m 1");
  EXPECT_TRUE(Is_Hkl_Equivalent({1, 2, 3}, {1, -2, 3}, p2m));
  EXPECT_TRUE(Hkl_Equal_Real({1, 2, 3}, {1.00015f, 2, 3}));
  EXPECT_FALSE(Hkl_Equal_Real({1, 2, 3}, {1.0003f, 2, 3}));
}

TEST(HklSymmetry, EquivalentLists) {
  const auto p222 = Make_Group("P 2 2 2");
  int count = 0;
  std::vector<Vec3i> list;
  Get_Equiv_Hkl_List({1, 2, 3}, p222, true, count, list);
  ASSERT_EQ(count, 8);
  // The negatives form the second half, in the order of their partners: entry 4 + i is minus entry
  // i.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(list[4 + i], (Vec3i{-list[i][0], -list[i][1], -list[i][2]}));
  EXPECT_EQ(list[0], (Vec3i{1, 2, 3}));
  const auto p2m = Make_Group("P 1 2/m 1");
  // The count is 4 without Friedel's law because the group itself contains the inversion. With k =
  // 0 the mirror leaves the reflection in place, so the next list shrinks to 2.
  Get_Equiv_Hkl_List({1, 2, 3}, p2m, false, count, list);
  EXPECT_EQ(count, 4);
  Get_Equiv_Hkl_List({1, 0, 3}, p2m, false, count, list);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(list[0], (Vec3i{1, 0, 3}));
  EXPECT_EQ(list[1], (Vec3i{-1, 0, -3}));
  std::vector<Vec3f> real_list;
  Get_Equiv_Hkl_List_Real({0.5f, 0.25f, 0}, p222, false, count, real_list);
  EXPECT_EQ(count, 4);  // without Friedel's law a negative image is a member of its own
}

TEST(HklSymmetry, NullReflection) {
  const auto p2m = Make_Group("P 1 2/m 1");
  const auto p2 = Make_Group("P 1 2 1");
  // These values count operators, not distinct images: 1 for the acentric group, doubled by
  // Friedel's law, and 2 when the group has its own centre.
  EXPECT_EQ(Get_Hkl_Multiplicity_Real({0, 0, 0}, p2, false), 1);
  EXPECT_EQ(Get_Hkl_Multiplicity_Real({0, 0, 0}, p2, true), 2);
  EXPECT_EQ(Get_Hkl_Multiplicity_Real({0, 0, 0}, p2m, false), 2);
  EXPECT_FALSE(Is_Hkl_Absent({0, 0, 0}, Make_Group("I a -3 d")));
}

TEST(HklSymmetry, PhaseHalfInteger) {
  const std::vector<Vec3f> t = {{0, 0, 0}, {0.5f, 0.5f, 0}};
  // The second translation gives 1 0 0 a phase of 1/2 and 1 1 0 a phase of 1. With a count of 1,
  // only the zero translation is left.
  EXPECT_TRUE(Is_Phase_Half_Integer({1, 0, 0}, t, 2));
  EXPECT_FALSE(Is_Phase_Half_Integer({1, 1, 0}, t, 2));
  EXPECT_FALSE(Is_Phase_Half_Integer({1, 0, 0}, t, 1));
  // The count exceeds the span, and the span must set the limit.
  EXPECT_FALSE(Is_Phase_Half_Integer({1, 0, 0}, std::span<const Vec3f>(t).first(1), 2));
}

TEST(HklSymmetry, MetricHelpers) {
  const auto cell = Make_Cell(5, 6, 7, 80, 95, 110);
  const Vec3f h{1, -2, 3};
  EXPECT_FLOAT_EQ(Get_SinTheta_Lambda_Real(h, cell), Get_SinTheta_Lambda({1, -2, 3}, cell));
  EXPECT_EQ(Hkl_Times_Matrix_Real(h, Mat3i{{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}}), (Vec3f{-2, 1, -3}));
  // The unit vector has length 1 and is normal to the lattice plane: orthogonal to every direct
  // vector u with h.u = 0, here u = (2, 1, 0).
  const Vec3f v = Get_Unit_Hkl_Cartesian(h, cell);
  EXPECT_NEAR(v[0] * v[0] + v[1] * v[1] + v[2] * v[2], 1.0f, 1e-5f);
  Vec3f u{};
  // Adds twice the first column and once the second, the Cartesian form of u = (2, 1, 0); h.u is 1
  // * 2 - 2 * 1 = 0.
  for (int i = 0; i < 3; ++i) u[i] = cell.Cr_Orth_cel[i][0] * 2 + cell.Cr_Orth_cel[i][1] * 1;
  EXPECT_NEAR(u[0] * v[0] + u[1] * v[1] + u[2] * v[2], 0.0f, 1e-5f);
  EXPECT_EQ(Get_Unit_Hkl_Cartesian_Int({1, -2, 3}, cell), v);
  // The null reflection has no direction. The expected answer is the zero vector, not the result
  // of a division by zero length.
  EXPECT_EQ(Get_Unit_Hkl_Cartesian_Int({0, 0, 0}, cell), (Vec3f{0, 0, 0}));
}

TEST(HklSymmetry, MaxNumReflections) {
  // 1.05 * 4 pi 100 / 3 is 439.8, cut to 439. The next two results fit 439 * 2 / 4 = 219 and, with
  // 0 taken as 1, 439 * 2 = 878; doubling before the cut would give 879.
  EXPECT_EQ(Get_Max_Num_Reflections(0.5f, 100.0f), 439);
  EXPECT_EQ(Get_Max_Num_Reflections(0.5f, 100.0f, std::nullopt, 4), 219);
  EXPECT_EQ(Get_Max_Num_Reflections(0.5f, 100.0f, std::nullopt, 0), 878);
  EXPECT_EQ(Get_Max_Num_Reflections(0.5f, 100.0f, 0.25f), 387);  // (1.05 - 0.125) 4 pi 100 / 3
  // The estimate here is far beyond the range of int and must be held at the largest value.
  EXPECT_EQ(Get_Max_Num_Reflections(1.0e6f, 1.0e6f), INT_MAX);
}

}  // namespace
}  // namespace quellix::reflections

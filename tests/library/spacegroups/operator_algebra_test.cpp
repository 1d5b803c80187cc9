// Operator arithmetic, lattice translations, group comparison and cosets.
#include "spacegroups/operator_algebra.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "math/math_state.h"
#include "spacegroups/lattice_centring.h"
#include "spacegroups/operator_text.h"
#include "test_groups.h"

namespace qs = quellix::spacegroups;
using quellix::Mat3i;
using quellix::Vec3f;

namespace {
// Builds an operator from its text without looking for a parse error, so the texts must be
// readable ones.
qs::Symmetry_Operator_Type Op(const std::string& text) {
  qs::Symmetry_Operator_Type op;
  qs::Parse_Operator_Text(text, 0, op.Rotation, &op.Translation);
  return op;
}
}  // namespace

TEST(LatticeTranslation, ByLetter) {
  const float t = 1.0f / 3.0f, tt = 2.0f / 3.0f;
  struct Case {
    Vec3f v;
    std::string letter;
    bool want;
  };
  // Whole cells are taken off first: (1.5,-0.5,2) becomes (1/2,1/2,0), and (-1/3,1/3,1/3) becomes
  // the R vector (2/3,1/3,1/3). Case and trailing blanks of the letter do not matter, but CC is
  // not read as C. A whole-cell vector passes even for a letter such as Q.
  const std::vector<Case> cases = {
      {{0.5f, 0.5f, 0}, "C", true},     {{0.5f, 0.5f, 0}, "c", true},    {{0.5f, 0.5f, 0}, "CC", false},
      {{0.5f, 0.5f, 0}, "C   ", true},  {{1.5f, -0.5f, 2}, "C", true},   {{0.5f, 0.5f, 0}, "P", false},
      {{0, 0, 1}, "P", true},           {{0, 0, 1}, "Q", true},          {{tt, t, t}, "R", true},
      {{-t, t, t}, "R", true},          {{t, t, tt}, "R", false},        {{0.5f, 0, 0.5f}, "F", true},
      {{0.5f, 0.5f, 0.5f}, "F", false}, {{0.5f, 0.5f, 0.5f}, "i", true}, {{0, 0.5f, 0.5f}, "A", true},
      {{0.5f, 0, 0.5f}, "B", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.letter + " " + std::to_string(c.v[0]));
    EXPECT_EQ(qs::Is_Lattice_Translation(c.v, c.letter), c.want);
    EXPECT_EQ(qs::Is_Lattice_Vector(c.v, c.letter), c.want);
  }
}

TEST(LatticeTranslation, UnconventionalLettersUseTheirVectors) {
  const std::vector<Vec3f> quarter = {{0.25f, 0.25f, 0}, {0.5f, 0.5f, 0}, {0.75f, 0.75f, 0}};
  qs::Make_Centring_Vectors("Z", 3, quarter);
  // Reduces to (3/4,3/4,0), the third of the vectors just set.
  EXPECT_TRUE(qs::Is_Lattice_Translation({0.75f, -0.25f, 1}, "Z"));
  EXPECT_FALSE(qs::Is_Lattice_Translation({0.75f, 0.75f, 0}, "z"));  // lower case: no vectors
  // Replaces the current vectors, so the same question about Z gets another answer below. Without
  // an own list, the result for Z depends on the last lattice built.
  qs::Make_Centring_Vectors("P");
  EXPECT_FALSE(qs::Is_Lattice_Translation({0.75f, 0.75f, 0}, "Z"));
  EXPECT_TRUE(qs::Is_Lattice_Translation({1, 0, 0}, "Z"));
  // A group's own vectors, whatever lattice was built last.
  const std::vector<Vec3f> group_vectors = {{0, 0, 0}, {0.25f, 0.25f, 0}, {0.5f, 0.5f, 0}, {0.75f, 0.75f, 0}};
  // The current lattice is still P here, so the answer has to come from the list passed in.
  EXPECT_TRUE(qs::Is_Lattice_Translation({0.25f, 0.25f, 0}, "Z", group_vectors));
  EXPECT_FALSE(qs::Is_Lattice_Translation({0.25f, 0.5f, 0}, "Z", group_vectors));
}

TEST(OperatorAlgebra, ApplyCompareMultiply) {
  const auto a = Op("-x,-y,z+1/2");
  // The rotation squares to the identity and the halves add up to a whole cell, which stays in the
  // product as z+1. Translations are not reduced.
  const auto p = qs::Multiply_Symmetry_Operators(a, a);
  EXPECT_EQ(qs::Format_Operator_Text(p.Rotation, p.Translation), "x,y,z+1");
  // The right operand acts first: x+1/2,y,-z put into -y,x,z+1/4 gives -y,x+1/2,-z+1/4. The other
  // order would give -y+1/2,x,-z-1/4.
  const auto q = qs::Multiply_Symmetry_Operators(Op("-y,x,z+1/4"), Op("x+1/2,y,-z"));
  EXPECT_EQ(qs::Format_Operator_Text(q.Rotation, q.Translation), "-y,x+1/2,-z+1/4");
  // The result is not brought back into the cell: the third coordinate stays at -0.3.
  const Vec3f y = qs::Apply_Symmetry_Operator(Op("-y+1/2,x,-z"), {0.1f, 0.2f, 0.3f});
  EXPECT_FLOAT_EQ(y[0], 0.3f);
  EXPECT_FLOAT_EQ(y[1], 0.1f);
  EXPECT_FLOAT_EQ(y[2], -0.3f);

  auto shifted = Op("x,y,z");
  // 2e-4 and the 3e-4 below lie on either side of the tolerance for translations.
  shifted.Translation[0] = 2.0e-4f;
  EXPECT_TRUE(qs::Equal_Symmetry_Operators(Op("x,y,z"), shifted));
  shifted.Translation[0] = 3.0e-4f;
  EXPECT_FALSE(qs::Equal_Symmetry_Operators(Op("x,y,z"), shifted));
  // Plain equality does not overlook whole cells; that is left to Equal_Operators_Modulo_Lattice.
  EXPECT_FALSE(qs::Equal_Symmetry_Operators(Op("x,y,z"), Op("x+1,y,z")));
  EXPECT_FALSE(qs::Equal_Symmetry_Operators(Op("x,y,z"), Op("-x,y,z")));
  // The translations differ by (1/2,-1/2,0), which is a C vector modulo the cell. For P, in the
  // next line, just whole cells are overlooked.
  EXPECT_TRUE(qs::Equal_Operators_Modulo_Lattice(Op("x+1/2,y+1/2,z"), Op("x,y+1,z"), "C"));
  EXPECT_FALSE(qs::Equal_Operators_Modulo_Lattice(Op("x+1/2,y+1/2,z"), Op("x,y,z"), "P"));

  const std::vector<qs::Symmetry_Operator_Type> list = {Op("x,y,z"), Op("-x,-y,z")};
  // With a count of 0 nothing is compared, so the operator is new although the list holds it.
  EXPECT_TRUE(qs::Is_New_Operator(Op("x,y,z"), 0, list));
  EXPECT_FALSE(qs::Is_New_Operator(Op("-x,-y,z"), 2, list));
  // Only the first `n` entries are compared, and the match is the second one.
  EXPECT_TRUE(qs::Is_New_Operator(Op("-x,-y,z"), 1, list));
}

TEST(OperatorAlgebra, HexagonalAxes) {
  EXPECT_TRUE(qs::Has_Hexagonal_Axes(2, std::vector<Mat3i>{Op("x,y,z").Rotation, Op("-y,x-y,z").Rotation}));
  // The rotation that gave a yes above gives a no when it is the only operator counted.
  EXPECT_FALSE(qs::Has_Hexagonal_Axes(1, std::vector<Mat3i>{Op("-y,x-y,z").Rotation}));
  const auto cubic = testgroups::From_Hall("-P 4 2 3");
  std::vector<Mat3i> rotations;
  for (const auto& op : cubic.Operators) rotations.push_back(op.Rotation);
  EXPECT_EQ(rotations.size(), 48u);
  // The cubic group has threefold rotations too, but they permute the axes, as z,x,y does, with no
  // row such as x-y. A threefold rotation alone is therefore not enough for a yes.
  EXPECT_FALSE(qs::Has_Hexagonal_Axes(48, rotations));
}

TEST(OperatorAlgebra, GroupsAndCosets) {
  const auto c2m = testgroups::From_Hall("-C 2y");
  auto reordered = c2m;
  // Only the texts are reversed, so the comparison must not depend on their order.
  std::reverse(reordered.Operator_Texts.begin(), reordered.Operator_Texts.end());
  EXPECT_TRUE(qs::Equal_Space_Groups(c2m, reordered));
  EXPECT_FALSE(qs::Equal_Space_Groups(c2m, testgroups::From_Hall("-P 2y")));
  // Two groups without operators do not count as equal, and Same_Operator_Sets below keeps the
  // same rule.
  EXPECT_FALSE(qs::Equal_Space_Groups(qs::Spg_Type{}, qs::Spg_Type{}));

  // Filled with junk and an impossible count, so that output the call fails to write is noticed.
  std::vector<std::string> texts(8, "junk");
  int n = -1;
  // A blank operator gives a count of 0 and clears the first text.
  qs::Get_Coset_Operator_Texts(c2m, "  ", n, texts);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(texts[0], "");
  // The identity's coset in P 2/m lists every operator once.
  const auto p2m = testgroups::From_Hall("-P 2y");
  // Leading blanks in front of the operator are accepted.
  qs::Get_Coset_Operator_Texts(p2m, "  x,y,z", n, texts);
  ASSERT_EQ(n, 4);
  EXPECT_EQ(texts[0], "x,y,z");
  EXPECT_EQ(texts[1], "-x,y,-z");
  // In C 2/m the centring copies do not count as new.
  qs::Get_Coset_Operator_Texts(c2m, "x,y,z", n, texts);
  // The group has 8 operators, and 4 remain when those that differ by the C vector are taken as
  // one.
  EXPECT_EQ(n, 4);
  EXPECT_FALSE(qs::Symmetry_Error_Flag);
  // Even a text with an unknown letter has to leave the error flag clear.
  qs::Get_Coset_Operator_Texts(p2m, "x,y,q", n, texts);
  EXPECT_FALSE(qs::Symmetry_Error_Flag);
}

TEST(OperatorAlgebra, SameOperatorSets) {
  const auto p21c = testgroups::From_Hall("-P 2ybc");
  auto reordered = p21c;
  std::reverse(reordered.Operators.begin(), reordered.Operators.end());
  // Translations that differ by whole cells, and by less than the tolerance.
  auto shifted = p21c;
  shifted.Operators[1].Translation[1] += 1.0f;
  shifted.Operators[2].Translation[2] -= 2.0f;
  // This much is still overlooked here, while Equal_Symmetry_Operators already tells 3e-4 apart.
  shifted.Operators[3].Translation[0] += 5.0e-4f;
  auto moved = p21c;
  moved.Operators[1].Translation[2] += 0.25f;  // a glide of another length
  auto short_list = p21c;
  short_list.Operators.resize(2);  // fewer operators than the multiplicity says
  // A centred group, whose rotations come four times each: in another order, and with one
  // centring copy moved off its lattice vector.
  const auto c2c = testgroups::From_Hall("-C 2yc");
  auto c2c_reordered = c2c;
  std::reverse(c2c_reordered.Operators.begin(), c2c_reordered.Operators.end());
  auto c2c_moved = c2c_reordered;
  // A quarter along x is neither a whole cell nor the C vector (1/2,1/2,0), so this copy no longer
  // matches any operator of the group.
  c2c_moved.Operators[1].Translation[0] += 0.25f;
  // A rotation with an entry beyond -1..1 (no group of the tables has one), in another order.
  auto stretched = p21c;
  stretched.Operators[1].Rotation[0][1] = 2;
  auto stretched_reordered = stretched;
  std::reverse(stretched_reordered.Operators.begin(), stretched_reordered.Operators.end());
  struct Case {
    const char* name;
    // References, not copies: the groups above must outlive the table of cases.
    const qs::Spg_Type& a;
    const qs::Spg_Type& b;
    bool same;
  };
  // -P 2xbc has as many operators as -P 2ybc, but its twofold axis runs along x, so the count
  // cannot tell them apart. P 2yb has no inversion and half as many operators.
  const qs::Spg_Type empty, p21a = testgroups::From_Hall("-P 2xbc"), p21 = testgroups::From_Hall("P 2yb");
  const Case cases[] = {
      {"itself", p21c, p21c, true},
      {"other order", p21c, reordered, true},
      {"lattice translations apart", p21c, shifted, true},
      {"one translation moved", p21c, moved, false},
      {"other rotations", p21c, p21a, false},
      {"other multiplicity", p21c, p21, false},
      {"no operators", empty, empty, false},
      {"list shorter than the multiplicity", p21c, short_list, false},
      {"centred, other order", c2c, c2c_reordered, true},
      {"centred, a centring copy moved", c2c, c2c_moved, false},
      {"a rotation entry of 2, other order", stretched, stretched_reordered, true},
      {"a rotation entry of 2 against 0", stretched, reordered, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(qs::Same_Operator_Sets(c.a, c.b), c.same) << c.name;
    // Asked both ways round, as a shorter list or a changed operator may stand on either side.
    EXPECT_EQ(qs::Same_Operator_Sets(c.b, c.a), c.same) << c.name << " (swapped)";
  }
}

TEST(OperatorAlgebra, IntegerVectorList) {
  qs::Integer_Vector_List_Type list;
  // A negative count is stored as given, while the matrix gets no columns.
  qs::Allocate_Integer_Vector_List(list, -3);
  EXPECT_EQ(list.Count, -3);
  EXPECT_EQ(list.Vectors.cols, 0);
  EXPECT_EQ(list.Vectors.rows, 3);
  // The same list is allocated again with a new size, and the extra argument adds a fourth row to
  // the usual three.
  qs::Allocate_Integer_Vector_List(list, 5, true);
  EXPECT_EQ(list.Vectors.rows, 4);
  EXPECT_EQ(list.Vectors.cols, 5);
  EXPECT_EQ(list.Second, 0);
}

// Copying a group in a non-conventional setting back into a space-group record.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "settings/nonconv_group.h"
#include "spacegroups/spg_types.h"

namespace qs = quellix::spacegroups;
using quellix::Mat3f;
using quellix::settings::Copy_NonConv_To_Spg;
using quellix::settings::NonConv_Spg_Type;

namespace {

// A two-operator record (identity and a second operator with the given rotation).
NonConv_Spg_Type Two_Operators(const Mat3f& second) {
  NonConv_Spg_Type g;
  g.Group_Number = 3;
  g.HM_Symbol = "From:P 1 2 1";
  g.Lattice_Type = 'P';
  g.Lattice_Symbol = "mP";
  g.Num_Centrings = 1;
  g.Centring_Vectors = {{0, 0, 0}};
  g.Centre_Code = 1;
  g.Num_Reduced_Ops = 2;
  g.Multiplicity = 2;
  g.Operators = {{Mat3f{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0, 0}}, {second, {0, 0.5f, 0}}};
  g.Operator_Texts = {"x,y,z", "second"};
  return g;
}

}  // namespace

TEST(NonConvCopy, RotationEntriesDecideTheCopy) {
  struct Case {
    const char* name;
    float entry;  // placed at row 0, column 1 of an otherwise diagonal (-1, 1, -1) rotation
    bool copied;
    int rounded;
  };
  const std::vector<Case> cases = {
      {"zero", 0.0f, true, 0},
      {"small", 0.004f, true, 0},
      {"almost one", 0.996f, true, 1},
      {"almost minus one", -0.996f, true, -1},
      {"one", 1.0f, true, 1},
      {"half", 0.5f, false, 0},
      {"just above the tolerance", 0.006f, false, 0},
      // Entries of magnitude above 1 are no rotations of a conventional record: refused rather
      // than rounded into one.
      {"one and a half", 1.5f, false, 0},
      {"two", 2.0f, false, 0},
      {"minus two", -2.0f, false, 0},
      {"not a number", std::nanf(""), false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Mat3f rotation{{{-1, c.entry, 0}, {0, 1, 0}, {0, 0, -1}}};
    const NonConv_Spg_Type source = Two_Operators(rotation);
    qs::Spg_Type copy;
    copy.HM_Symbol = "stale";
    copy.Operators.resize(5);
    Copy_NonConv_To_Spg(source, copy);
    if (c.copied) {
      ASSERT_FALSE(qs::Symmetry_Error_Flag) << qs::Symmetry_Error_Text;
      EXPECT_EQ(copy.Multiplicity, 2);
      ASSERT_EQ(copy.Operators.size(), 2u);
      EXPECT_EQ(copy.Operators[1].Rotation[0][1], c.rounded);
      EXPECT_EQ(copy.Operators[1].Rotation[2][2], -1);
      EXPECT_EQ(copy.Operators[1].Translation[1], 0.5f);
      EXPECT_EQ(copy.HM_Symbol, "From:P 1 2 1");
      EXPECT_EQ(copy.Operator_Texts, source.Operator_Texts);
    } else {
      EXPECT_TRUE(qs::Symmetry_Error_Flag);
      EXPECT_EQ(qs::Symmetry_Error_Text, "No copy was possible for SpgN to Spg");
      EXPECT_EQ(copy.Multiplicity, 0);
      EXPECT_TRUE(copy.Operators.empty());
      EXPECT_TRUE(copy.HM_Symbol.empty());
    }
  }
}

TEST(NonConvCopy, MissingArraysAndShortRecords) {
  NonConv_Spg_Type source = Two_Operators(Mat3f{{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}});
  source.Operator_Texts.clear();
  qs::Spg_Type copy;
  Copy_NonConv_To_Spg(source, copy);
  ASSERT_FALSE(qs::Symmetry_Error_Flag);
  EXPECT_TRUE(copy.Operator_Texts.empty());
  EXPECT_EQ(copy.Centring_Vectors.size(), 1u);

  // (The message's trailing blank is not stored.) A record that lists fewer operators than its multiplicity says cannot be copied.
  source.Multiplicity = 4;
  Copy_NonConv_To_Spg(source, copy);
  EXPECT_EQ(qs::Symmetry_Error_Text, "No copy was possible for SpgN to Spg");
  EXPECT_EQ(copy.Multiplicity, 0);
}

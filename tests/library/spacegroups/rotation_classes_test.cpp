// Rotation orders, Laue classes and point groups of reduced operator lists.
#include "spacegroups/rotation_classes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "group_oracle.h"
#include "sgtables/space_group_info.h"
#include "spacegroups/hall_symbol.h"
#include "spacegroups/operator_text.h"
#include "strings/fixed_text.h"

namespace qs = quellix::spacegroups;
using quellix::Mat3i;
using quellix::Vec3f;

namespace {

Mat3i Rot(const std::string& text) {
  Mat3i r{};
  qs::Parse_Operator_Text(text, 0, r);
  return r;
}

// On hexagonal axes some operator mixes two axes, so one of the first two columns has more than
// one nonzero entry. In -y,x-y,z the second column is (-1,-1,0), with the sum 2. Operators that
// only permute axes or change signs give 1 in each column. The first operator is skipped as the
// identity.
bool Hexagonal(const std::vector<qs::Symmetry_Operator_Type>& ops) {
  for (std::size_t k = 1; k < ops.size(); ++k)
    for (int c = 0; c < 2; ++c) {
      int s = 0;
      for (int r = 0; r < 3; ++r) s += std::abs(ops[k].Rotation[r][c]);
      if (s > 1) return true;
    }
  return false;
}

// Builds a record with just the fields filled below. The inversion is not listed among the
// operators but carried by the centre code: in the cases here 1 means no inversion, while 0 and 2
// mean that there is one.
qs::Spg_Type Group_Of(const std::vector<std::string>& texts, int centre_code) {
  qs::Spg_Type g;
  for (const auto& t : texts) {
    qs::Symmetry_Operator_Type op;
    qs::Parse_Operator_Text(t, 0, op.Rotation, &op.Translation);
    g.Operators.push_back(op);
  }
  // The operators given are already the reduced list, so the count is their number.
  g.Num_Reduced_Ops = static_cast<int>(texts.size());
  g.Centre_Code = centre_code;
  g.Hexagonal_Axes = Hexagonal(g.Operators);
  return g;
}

// The reduced list of a Hall symbol as a record.
qs::Spg_Type Group_Of_Hall(const std::string& hall) {
  // The parser fills work arrays of fixed size and reports in count how many entries are in use.
  // Just those are copied into the record.
  std::vector<Mat3i> rot(qs::Max_Work_Operators);
  std::vector<Vec3f> tra(qs::Max_Work_Operators);
  int system = 0, centre_code = 0, index = 0, count = 0, generators = 0;
  std::string symbol;
  Vec3f centre{};
  qs::Parse_Hall_Symbol(system, centre_code, index, count, rot, tra, symbol, centre, generators, hall);
  qs::Spg_Type g;
  for (int k = 0; k < count; ++k) g.Operators.push_back({rot[k], tra[k]});
  g.Num_Reduced_Ops = count;
  g.Centre_Code = centre_code;
  g.Hexagonal_Axes = Hexagonal(g.Operators);
  return g;
}

}  // namespace

TEST(RotationOrder, SignedOrders) {
  // The sign is that of the determinant, and the trace of the proper part gives the order. For
  // x-y,x,z the trace is 1 + 0 + 1 = 2, a sixfold axis; for z,x,y it is 0, a threefold one. For
  // x,y,-z the determinant is -1 and the negated matrix has trace -1, so the order is -2.
  const std::vector<std::pair<std::string, int>> cases = {
      {"x,y,z", 1},  {"-x,-y,-z", -1}, {"x,y,-z", -2},   {"z,x,y", 3},       {"x-y,x,z", 6},
      {"-y,x,z", 4}, {"y,-x,-z", -4},  {"-z,-x,-y", -3}, {"-x+y,-x,-z", -6}, {"-x,-y,z", 2},
  };
  for (const auto& [text, order] : cases) EXPECT_EQ(qs::Find_Rotation_Order(Rot(text)), order) << text;
  // Zero means that the matrix is no crystallographic rotation: the first has determinant 0 and
  // the second 2.
  EXPECT_EQ(qs::Find_Rotation_Order(Mat3i{}), 0);
  EXPECT_EQ(qs::Find_Rotation_Order(Mat3i{{{1, 0, 0}, {0, 1, 0}, {0, 0, 2}}}), 0);
}

TEST(LauePointGroup, TableOfCases) {
  struct Case {
    std::vector<std::string> ops;
    int centre_code;
    std::string laue, pg;
  };
  // The position of a symbol tells the orientation: a twofold axis along x gives 2mm, along z mm2
  // and along y m2m. Likewise -4m2 and -42m have the same number of operators of each order and
  // differ in whether the twofold axes lie on the diagonals or along x and y. The five operators
  // of the last case form no point group, and both names come back empty without an error.
  const std::vector<Case> cases = {
      {{"x,y,z"}, 1, "-1", "1"},
      {{"x,y,z"}, 2, "-1", "-1"},
      {{"x,y,z"}, 0, "-1", "-1"},
      {{"x,y,z", "-x,y,-z"}, 1, "2/m", "2"},
      {{"x,y,z", "x,-y,z"}, 1, "2/m", "m"},
      {{"x,y,z", "-x,y,-z"}, 2, "2/m", "2/m"},
      {{"x,y,z", "x,-y,-z", "x,-y,z", "x,y,-z"}, 1, "mmm", "2mm"},
      {{"x,y,z", "-x,-y,z", "-x,y,z", "x,-y,z"}, 1, "mmm", "mm2"},
      {{"x,y,z", "-x,y,-z", "-x,y,z", "x,y,-z"}, 1, "mmm", "m2m"},
      {{"x,y,z", "-x,-y,z", "y,-x,-z", "-y,x,-z", "-x,y,z", "x,-y,z", "-y,-x,-z", "y,x,-z"}, 1, "4/mmm", "-4m2"},
      {{"x,y,z", "-x,-y,z", "y,-x,-z", "-y,x,-z", "-y,-x,z", "y,x,z", "-x,y,-z", "x,-y,-z"}, 1, "4/mmm", "-42m"},
      {{"x,y,z", "-y,x-y,z", "-x+y,-x,z", "-y,-x,-z", "-x+y,y,-z", "x,x-y,-z"}, 1, "-31m", "312"},
      {{"x,y,z", "-y,x-y,z", "-x+y,-x,z", "y,x,-z", "x-y,-y,-z", "-x,-x+y,-z"}, 1, "-3m", "32"},
      {{"x,y,z", "z,x,y", "y,z,x", "-y,-x,-z", "-x,-z,-y", "-z,-y,-x"}, 1, "-3m", "32"},
      // Centric on hexagonal axes: the twofold axes stand for the mirrors normal to them.
      {{"x,y,z", "-y,x-y,z", "-x+y,-x,z", "y,x,-z", "x-y,-y,-z", "-x,-x+y,-z"}, 2, "-3m", "-3m"},
      // The orientation follows from any twofold axis, not only the first listed.
      {{"x,y,z", "-y,x-y,z", "-x+y,-x,z", "-x+y,y,-z", "-y,-x,-z", "x,x-y,-z"}, 1, "-31m", "312"},
      {{"x,y,z", "-y,x-y,z", "-x+y,-x,z", "-y,-x,-z", "-x+y,y,-z", "x,x-y,-z"}, 2, "-31m", "-31m"},
      {{"x,y,z", "-y,x-y,z", "-x+y,-x,z", "y,x,z", "x-y,-y,z", "-x,-x+y,z"}, 2, "-31m", "-31m"},
      {{"x,y,z", "-x,-y,z", "-y,x,z", "y,-x,z", "x,y,-z"}, 1, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pg + " " + std::to_string(c.ops.size()));
    const qs::Spg_Type g = Group_Of(c.ops, c.centre_code);
    // Starting from "x" shows that an empty result was really written by the call.
    std::string laue = "x", pg = "x";
    qs::Deduce_Laue_And_Point_Group(g, laue, pg);
    EXPECT_FALSE(qs::Symmetry_Error_Flag);
    EXPECT_EQ(laue, c.laue);
    EXPECT_EQ(pg, c.pg);
  }
  qs::Spg_Type empty;
  std::string laue, pg;
  qs::Deduce_Laue_And_Point_Group(empty, laue, pg);
  EXPECT_EQ(qs::Symmetry_Error_Text, " No symmetry operators are given");
  qs::Spg_Type bad = Group_Of({"x,y,z"}, 1);
  // The matrix now has determinant 2, so its rotation order is 0 and the class cannot be
  // determined.
  bad.Operators[0].Rotation[2][2] = 2;
  qs::Deduce_Laue_And_Point_Group(bad, laue, pg);
  EXPECT_EQ(qs::Symmetry_Error_Text, " Rotation Not Determined");
  EXPECT_EQ(laue, "");
}

TEST(LauePointGroup, TabulatedOrientations) {
  // The mark \" in a Hall symbol turns the twofold axis or mirror by 90 degrees in the plane,
  // which separates 32 from 312 and 3m from 31m. Order matters too: -4 -2 puts the mirror along
  // the axes, -4 2 the twofold axis.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"P -4 -2", "-4m2"}, {"P -4 2", "-42m"}, {"P 3 2", "312"},    {"P 3 2\"", "32"},
      {"P 3 -2\"", "3m"},  {"P 3 -2", "31m"},  {"P -6 2", "-6m2"},  {"P -6 -2", "-62m"},
      {"-P 6 2", "6/mmm"}, {"-P 3 2", "-31m"}, {"-P 3 2\"", "-3m"}, {"-R 3 2\"", "-3m"},
  };
  for (const auto& [hall, pg] : cases) {
    SCOPED_TRACE(hall);
    std::string laue, point;
    qs::Deduce_Laue_And_Point_Group(Group_Of_Hall(hall), laue, point);
    EXPECT_EQ(point, pg);
  }
}

TEST(LauePointGroup, EveryTabulatedGroupMatchesGemmi) {
  // gemmi names the class without its orientation.
  const std::map<std::string, std::string> plain = {{"-4m2", "-42m"}, {"312", "32"},  {"31m", "3m"},   {"-31m", "-3m"},
                                                    {"2mm", "mm2"},   {"m2m", "mm2"}, {"-6m2", "-62m"}};
  // A name that is not in the map is returned unchanged. The same map serves point groups and Laue
  // classes, since -31m occurs as both.
  auto unoriented = [&](const std::string& s) {
    const auto it = plain.find(s);
    return it == plain.end() ? s : it->second;
  };
  quellix::sgtables::Load_Space_Group_Info_Table();
  int compared = 0;
  for (const auto& entry : quellix::sgtables::Space_Group_Info_Table) {
    // The tabulated symbol may end in blanks, which are removed before both parsers read it.
    const std::string hall(quellix::strings::Trim_Right(entry.Hall_Symbol));
    SCOPED_TRACE(hall);
    std::string laue, pg;
    qs::Deduce_Laue_And_Point_Group(Group_Of_Hall(hall), laue, pg);
    // gemmi derives its own operators from the same Hall symbol and finds the group by them, so
    // the expected class does not depend on the reduction tested here.
    const gemmi::SpaceGroup* sg = gemmi::find_spacegroup_by_ops(gemmi::symops_from_hall(hall.c_str()));
    if (sg == nullptr) continue;  // centred triclinic settings, which gemmi does not tabulate
    ++compared;
    EXPECT_EQ(unoriented(pg), sg->point_group_hm());
    EXPECT_EQ(unoriented(laue), sg->laue_str());
  }
  // Counts the groups that gemmi knows, so that many failed lookups cannot pass as agreement.
  EXPECT_GT(compared, 590);
}

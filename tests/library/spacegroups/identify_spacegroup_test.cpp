// Identification of a group from its operators: documented cases, refusals, and every tabulated
// setting given by gemmi's operators of its Hall symbol.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../sgtables/symmetry_helpers.h"
#include "sgtables/space_group_info.h"
#include "spacegroups/identify_spacegroup.h"
#include "spacegroups/spg_types.h"
#include "strings/fixed_text.h"

using namespace quellix::spacegroups;
using quellix::Mat3i;
using quellix::Vec3f;

namespace {

Symmetry_Operator_Type From_Op(const sgtest::Op& op) {
  Symmetry_Operator_Type s;
  for (int i = 0; i < 3; ++i) {
    s.Translation[i] = static_cast<float>(op.tran[i]) / sgtest::DEN;
    for (int j = 0; j < 3; ++j) s.Rotation[i][j] = op.rot[i][j];
  }
  return s;
}

// A record holding only what the identification reads.
Spg_Type Group_Of(const std::vector<std::string>& triplets, char lattice, int centre_code, Vec3f centre = {}) {
  Spg_Type g;
  for (const auto& t : triplets) {
    sgtest::Op op;
    EXPECT_TRUE(sgtest::parse_triplet(t, op)) << t;
    g.Operators.push_back(From_Op(sgtest::wrapped(op)));
  }
  g.Num_Reduced_Ops = static_cast<int>(triplets.size());
  g.Multiplicity = g.Num_Reduced_Ops;
  g.Lattice_Type = lattice;
  g.Centre_Code = centre_code;
  g.Centre_Coord = centre;
  return g;
}

class IdentifySpaceGroup : public ::testing::Test {
 protected:
  void SetUp() override {
    quellix::sgtables::Load_Space_Group_Info_Table();
    Reset_Error_Symmetry();
  }
};

}  // namespace

TEST_F(IdentifySpaceGroup, DocumentedGroups) {
  struct Case {
    std::vector<std::string> ops;
    char lattice;
    int centre_code;
    std::string hall;  // derived text
    int number;        // 0: not in the table
    std::string hm;
  };
  const std::vector<Case> cases = {
      {{"x,y,z"}, 'P', 1, " P 1", 1, "P 1"},
      {{"x,y,z"}, 'P', 2, "-P 1", 2, "P -1"},
      {{"x,y,z", "-y,x,z+1/4", "-x,-y,z+1/2", "y,-x,z+3/4"}, 'P', 1, " P 4w", 76, "P 41"},
      {{"x,y,z", "-x,-y,z", "-x,y,-z", "x,-y,-z"}, 'P', 1, " P 2 2", 16, "P 2 2 2"},
      {{"x,y,z", "-x,y,-z"}, 'P', 1, " P 2y", 3, "P 1 2 1"},
      {{"x,y,z", "-x,y+1/2,-z+1/2"}, 'P', 2, "-P 2ybc", 14, "P 1 21/C 1"},
      // In a C lattice 1/2,1/2,1/2 along a twofold z is reduced by the centring to 0,0,1/2.
      {{"x,y,z", "-x,-y,z+1/2", "-x,y,-z+1/2", "x,-y,-z"}, 'C', 1, " C 2c 2", 20, "C 2 2 21"},
      {{"x,y,z", "-x+1/2,-y+1/2,z+1/2", "-x,y,-z+1/2", "x+1/2,-y+1/2,-z"}, 'C', 1, " C 2c 2", 20, "C 2 2 21"},
      // Only the recognised twofold of three operators: the entry of P 2 2 2 needs four.
      {{"x,y,z", "-x,-y,z", "x,-y,-z"}, 'P', 1, " P 2 2", 0, "Unknown"},
      // Group 149 and up stand whatever the count.
      {{"x,y,z", "-y,x-y,z", "-x+y,-x,z", "-y,-x,-z", "-x+y,y,-z", "x,x-y,-z"}, 'P', 1, " P 3 2", 149, "P 3 1 2"},
      {{"x,y,z", "-y,x-y,z", "-y,-x,-z"}, 'P', 1, " P 3 2", 149, "P 3 1 2"},
      // A shifted origin: P 21 21 21 with its screws moved is no tabulated setting.
      {{"x,y,z", "x+1/2,-y,-z", "-x,y+1/2,-z", "-x,-y,z+1/2"}, 'P', 1, " P 2c 2a", 0, "Unknown"},
      // The centre away from the origin gives the -1 generator (origin choice 1 of P n n n).
      {{"x,y,z", "-x,-y,z", "-x,y,-z", "x,-y,-z"}, 'P', 0, " P 2 2 -1n", 48, "P N N N:1"},
      // The two mirrors of an acentric group keep their signs.
      {{"x,y,z", "x,y,-z", "-x,y,z", "-x,y,-z"}, 'P', 1, " P -2 -2", 25, "P M 2 M"},
      // A mirror standing for its twofold partner in a centrosymmetric group.
      {{"x,y,z", "x,-y,z"}, 'P', 2, "-P 2y", 10, "P 1 2/M 1"},
      {{"x,y,z", "x,-y+1/2,z+1/2"}, 'P', 2, "-P 2ybc", 14, "P 1 21/C 1"},
      // Rhombohedral axes: one face-diagonal twofold axis follows 3*.
      {{"x,y,z", "z,x,y", "y,z,x", "-y,-x,-z", "-x,-z,-y", "-z,-y,-x"}, 'P', 1, " P 3* 2", 155, "R 3 2:R"},
      // A tabulated Hall symbol with an origin shift (P 31 2c (0 0 1)).
      {{"x,y,z", "-y,x-y,z+1/3", "-x+y,-x,z+2/3", "-y,-x,-z+2/3", "-x+y,y,-z+1/3", "x,x-y,-z"},
       'P',
       1,
       " P 31 2c",
       151,
       "P 31 1 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hall);
    Vec3f centre = c.centre_code == 0 ? Vec3f{0.25f, 0.25f, 0.25f} : Vec3f{};
    Spg_Type g = Group_Of(c.ops, c.lattice, c.centre_code, centre);
    g.Group_Number = -5;
    g.Hall_Symbol = "kept";
    std::string hall;
    Identify_SpaceGroup(g, &hall);
    EXPECT_FALSE(Symmetry_Error_Flag) << Symmetry_Error_Text;
    EXPECT_EQ(hall, c.hall);
    EXPECT_EQ(g.HM_Symbol, c.hm);
    if (c.number > 0) {
      EXPECT_EQ(g.Group_Number, c.number);
      EXPECT_EQ(g.Setting_Type, "Tabulated Setting");
      EXPECT_NE(g.Hall_Symbol, "kept");
      EXPECT_FALSE(g.Laue_Class.empty());
      EXPECT_FALSE(g.Point_Group.empty());
    } else {
      EXPECT_EQ(g.Group_Number, -5);
      EXPECT_EQ(g.Hall_Symbol, "kept");
      EXPECT_EQ(g.Setting_Choice, "Gen.");
      EXPECT_EQ(g.Setting_Type, "Non-standard Setting");
    }
    EXPECT_EQ(g.Operators.size(), c.ops.size()) << "the operators are never changed";
  }
}

TEST_F(IdentifySpaceGroup, TabulatedFieldsOfAMatch) {
  Spg_Type g = Group_Of({"x,y,z", "-x,y+1/2,-z+1/2"}, 'P', 2);
  Identify_SpaceGroup(g);
  const auto& entry = quellix::sgtables::Space_Group_Info_Table[std::size_t{0}];
  (void)entry;
  const auto it =
      std::find_if(quellix::sgtables::Space_Group_Info_Table.begin(), quellix::sgtables::Space_Group_Info_Table.end(),
                   [](const auto& e) { return quellix::strings::Equal_Trimmed(e.Hall_Symbol, "-P 2ybc"); });
  ASSERT_NE(it, quellix::sgtables::Space_Group_Info_Table.end());
  EXPECT_EQ(g.Hall_Symbol, "-P 2ybc");
  EXPECT_EQ(g.Laue_Class, "2/m");
  EXPECT_EQ(g.Point_Group, "2/m");
  EXPECT_EQ(g.Setting_Choice, std::string(quellix::strings::Trim_Right(it->Setting_Choice)));
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(g.Asym_Unit[0][i], it->Asym_Unit_Box[i] / 24.0f);
    EXPECT_FLOAT_EQ(g.Asym_Unit[1][i], it->Asym_Unit_Box[i + 3] / 24.0f);
  }
}

TEST_F(IdentifySpaceGroup, MoreThanFourGeneratorsLeaveTheRecord) {
  // Two threefold axes and three twofold axes, all chosen in a trigonal-type selection.
  Spg_Type g = Group_Of({"x,y,z", "-y,x-y,z", "z,x,y", "-x,-y,z", "x,-y,-z", "-y,-x,-z"}, 'P', 0, {0.25f, 0, 0});
  g.HM_Symbol = "before";
  g.Setting_Type = "before";
  std::string hall = "untouched";
  Identify_SpaceGroup(g, &hall);
  EXPECT_TRUE(Symmetry_Error_Flag);
  EXPECT_EQ(Symmetry_Error_Text, " Error in generators");
  EXPECT_EQ(g.HM_Symbol, "before");
  EXPECT_EQ(g.Setting_Type, "before");
  EXPECT_EQ(hall, "untouched");
}

// Every tabulated setting, given by the reduced operators of gemmi's reading of its Hall symbol
// (proper rotations standing for the pairs of a centrosymmetric group), is found as an entry of
// the same group, with two exceptions left unknown.
TEST_F(IdentifySpaceGroup, EveryTabulatedSetting) {
  const auto& table = quellix::sgtables::Space_Group_Info_Table;
  int found = 0, unknown = 0;
  std::vector<std::string> missed;
  for (std::size_t k = 0; k < table.size(); ++k) {
    const auto& row = table[k];
    const std::string hall(quellix::strings::Trim_Right(row.Hall_Symbol));
    SCOPED_TRACE(hall);
    const gemmi::GroupOps ops = gemmi::symops_from_hall(hall.c_str());
    Spg_Type g;
    g.Lattice_Type = hall[0] == '-' ? hall[1] : hall[0];
    g.Centre_Code = 1;
    for (const gemmi::Op& op : ops.sym_ops) {
      sgtest::Op o;
      for (int i = 0; i < 3; ++i) {
        o.tran[i] = sgtest::mod_den(op.tran[i] * sgtest::DEN / gemmi::Op::DEN);
        for (int j = 0; j < 3; ++j) o.rot[i][j] = op.rot[i][j] / gemmi::Op::DEN;
      }
      if (sgtest::det(o.rot) < 0 && ops.is_centrosymmetric()) {
        bool inversion = true;
        for (int i = 0; i < 3; ++i)
          for (int j = 0; j < 3; ++j) inversion = inversion && o.rot[i][j] == (i == j ? -1 : 0);
        if (inversion && g.Centre_Code != 2) {
          g.Centre_Code = 0;
          for (int i = 0; i < 3; ++i) g.Centre_Coord[i] = static_cast<float>(o.tran[i]) / (2 * sgtest::DEN);
        }
        continue;
      }
      g.Operators.push_back(From_Op(o));
    }
    // An inversion at the origin, possibly only with a centring translation, gives code 2.
    for (const gemmi::Op& op : ops.all_ops_sorted())
      if (op.rot == gemmi::Op::identity().negated_rot() && op.tran == gemmi::Op::Tran{0, 0, 0}) {
        g.Centre_Code = 2;
        g.Centre_Coord = {};
      }
    g.Num_Reduced_Ops = static_cast<int>(g.Operators.size());
    std::string derived;
    Reset_Error_Symmetry();
    Identify_SpaceGroup(g, &derived);
    ASSERT_FALSE(Symmetry_Error_Flag) << Symmetry_Error_Text;
    if (g.HM_Symbol == "Unknown") {
      ++unknown;
      missed.push_back(hall + " -> " + derived);
      continue;
    }
    ++found;
    EXPECT_EQ(g.Group_Number, row.Group_Number);
    EXPECT_EQ(sgtest::group_from_hall(g.Hall_Symbol), sgtest::group_from_hall(hall)) << derived;
  }
  // Two "origin choice 1" rows whose inversion is at the origin once a centring is added: the
  // derived symbol names the inversion by the lattice's "-", which no row spells that way.
  const std::vector<std::string> expected_missed = {"B 2ab 2c -1ac -> -B 2ab 2c", "C 2bc 2n -1ab -> -C 2bc 2c"};
  EXPECT_EQ(missed, expected_missed);
  EXPECT_EQ(found, 610);
  EXPECT_EQ(unknown, 2);
}

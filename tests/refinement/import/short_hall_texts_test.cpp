// A group the control file names by a Hall symbol is named by a short one wherever one exists:
// every tabulated setting, as it stands and with its origin moved by twelfths, given as its
// operator loop and as its Hall symbol alone, is written under a text the control-file reader
// turns into the same operators, or refused with why; a refusal is checked against a search of
// every Hall text of the type that fits the field, read by gemmi.
#include <gemmi/symmetry.hpp>
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "../../common/operator_lists.h"
#include "group_sets.h"
#include "pcr/structure_import.h"
#include "sgtables/space_group_info.h"
#include "spacegroups/set_spacegroup.h"
#include "spacegroups/spg_types.h"
#include "strings/trimming.h"

namespace {

namespace qg = quellix::spacegroups;

using import_test::Control_File_Group;
using import_test::Op48;
using import_test::Operators_Of;

// Every operator of a Hall symbol's group by gemmi; empty for a text gemmi does not read.
std::set<Op48> Gemmi_Group(const std::string& hall) {
  std::set<Op48> group;
  try {
    for (const gemmi::Op& g : gemmi::symops_from_hall(hall.c_str()).all_ops_sorted()) {
      Op48 op;
      for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) op.rot[i][j] = g.rot[i][j] / gemmi::Op::DEN;
        op.tran[i] = import_test::Wrap(2 * g.tran[i] * 24 / gemmi::Op::DEN, 48);
      }
      group.insert(op);
    }
  } catch (const std::exception&) {
    group.clear();
  }
  return group;
}

// Whether some Hall text of the type, a tabulated symbol with or without an origin shift in
// twelfths, fits the control file's field (15 characters after HALL, a blank before the shift
// not needed) and gives the group, by gemmi.
bool Short_Text_Exists(const std::set<Op48>& group, int type) {
  for (const auto& row : quellix::sgtables::Space_Group_Info_Table) {
    if (row.Group_Number != type) continue;
    std::string bare(quellix::strings::Trim_Blanks(row.Hall_Symbol));
    bare = bare.substr(0, bare.find(" ("));
    if (bare.size() <= 15 && Gemmi_Group(bare) == group) return true;
    for (int x = -5; x <= 11; ++x)
      for (int y = -5; y <= 11; ++y)
        for (int z = -5; z <= 11; ++z) {
          const std::string shift = "(" + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z) + ")";
          if (bare.size() + shift.size() <= 15 && Gemmi_Group(bare + " " + shift) == group) return true;
        }
  }
  return false;
}

// The group of a CIF block holding the lines given (the loop or the Hall symbol).
qg::Spg_Type CIF_Group(const std::vector<std::string>& symmetry) {
  std::string error, warning;
  qg::Spg_Type spg = quellix::testing_support::Read_CIF_Group(symmetry, error, warning);
  EXPECT_EQ(error, "");
  return spg;
}

}  // namespace

TEST(ShortHallTexts, EverySettingMovedByTwelfthsIsWrittenShortWhereAShortTextExists) {
  quellix::sgtables::Load_Space_Group_Info_Table();
  const auto& table = quellix::sgtables::Space_Group_Info_Table;
  ASSERT_EQ(table.size(), 612u);
  std::mt19937 random(1757);
  std::uniform_int_distribution<int> any12(0, 11);
  int written = 0, refused = 0, through_shift = 0;
  for (const auto& row : table) {
    const std::string hall(quellix::strings::Trim_Blanks(row.Hall_Symbol));
    const std::string bare = hall.substr(0, hall.find(" ("));
    for (int trial = 0; trial < 3; ++trial) {
      const std::string moved = trial == 0
                                    ? hall
                                    : bare + " (" + std::to_string(any12(random)) + " " +
                                          std::to_string(any12(random)) + " " + std::to_string(any12(random)) + ")";
      SCOPED_TRACE(moved);
      const std::set<Op48> group = Gemmi_Group(moved);
      ASSERT_FALSE(group.empty());
      std::vector<std::string> loop = {"loop_", "_space_group_symop_operation_xyz"};
      qg::Spg_Type built;
      qg::Set_SpaceGroup(moved, built, nullptr, -1, "HAL");
      for (int k = 0; k < built.Multiplicity; ++k) loop.push_back("'" + built.Operator_Texts[k] + "'");
      // The operator loop, and the Hall symbol alone.
      for (const std::vector<std::string>& symmetry :
           {loop, std::vector<std::string>{"_space_group_name_Hall '" + moved + "'"}}) {
        const qg::Spg_Type spg = CIF_Group(symmetry);
        ASSERT_EQ(Operators_Of(spg), group);
        const std::string symbol = tarnvale::Control_File_Group_Symbol(spg);
        if (!symbol.empty()) {
          EXPECT_LE(symbol.size(), 20u) << symbol;
          EXPECT_EQ(Operators_Of(Control_File_Group(symbol)), group) << symbol;
          if (symbol.find('(') != std::string::npos) ++through_shift;
          ++written;
          continue;
        }
        ++refused;
        EXPECT_FALSE(Short_Text_Exists(group, row.Group_Number)) << symmetry.back();
        const std::string name = tarnvale::Control_File_Group_Name(spg);
        EXPECT_NE(name.find("; its shortest Hall symbol, "), std::string::npos) << name;
      }
    }
  }
  EXPECT_EQ(written + refused, 2 * 3 * 612);
  EXPECT_GT(through_shift, 612);
  EXPECT_GT(refused, 0);
}

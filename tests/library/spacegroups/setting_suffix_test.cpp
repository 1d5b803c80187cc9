// Setting suffixes on every Hermann-Mauguin symbol of the table: ":1" and ":2" are read only for
// the groups with two origins, ":R" and ":H" only for the rhombohedral ones, a bare colon never;
// a full symbol with a suffix names the setting of its short symbol with that suffix, and
// subscript marks of full symbols are read.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "sgtables/space_group_info.h"
#include "spacegroups/operator_algebra.h"
#include "spacegroups/set_spacegroup.h"
#include "strings/fixed_text.h"

namespace {

namespace qs = quellix::spacegroups;
namespace qt = quellix::sgtables;

struct Built {
  bool ok;
  std::string error, hall;
};

Built Build(const std::string& symbol) {
  qs::Spg_Type g;
  qs::Reset_Error_Symmetry();
  qs::Set_SpaceGroup(symbol, g);
  return {!qs::Symmetry_Error_Flag, qs::Symmetry_Error_Text, std::string(quellix::strings::Trim_Right(g.Hall_Symbol))};
}

TEST(SettingSuffix, EverySuffixThatNamesNoSettingIsRefused) {
  qt::Load_Space_Group_Info_Table();
  std::set<std::string> with_choice, with_axes;
  for (const auto& e : qt::Space_Group_Info_Table) {
    const std::string hm(quellix::strings::Trim_Right(e.HM_Symbol));
    const std::size_t colon = hm.find(':');
    if (colon == std::string::npos) continue;
    (hm.substr(colon + 1) == "1" ? with_choice : with_axes).insert(hm.substr(0, colon));
  }
  ASSERT_GE(with_choice.size(), 24u);  // the 24 groups, some in several settings
  ASSERT_EQ(with_axes.size(), 7u);
  int refused = 0;
  for (const auto& e : qt::Space_Group_Info_Table) {
    const std::string hm(quellix::strings::Trim_Right(e.HM_Symbol));
    if (hm.find(':') != std::string::npos) continue;
    SCOPED_TRACE(hm);
    const Built plain = Build(hm);
    if (!plain.ok) continue;  // rows named only by their Hall symbol
    const bool two_origins = with_choice.count(hm) > 0, rhombohedral = with_axes.count(hm) > 0;
    for (const std::string suffix : {":1", ":2", ":R", ":H", ":"}) {
      SCOPED_TRACE(suffix);
      const bool names =
          ((suffix == ":1" || suffix == ":2") && two_origins) || ((suffix == ":R" || suffix == ":H") && rhombohedral);
      const Built b = Build(hm + suffix);
      ASSERT_EQ(b.ok, names) << b.error;
      if (!names) {
        EXPECT_NE(b.error.find("names no setting of " + hm), std::string::npos) << b.error;
        ++refused;
      } else if (suffix == ":2" || suffix == ":H") {
        EXPECT_EQ(b.hall, plain.hall);  // the table's default setting
      }
    }
  }
  EXPECT_GT(refused, 2000);
}

TEST(SettingSuffix, FullSymbols) {
  // With a suffix: the setting of the short symbol with that suffix.
  for (const auto& [full, short_symbol] : std::vector<std::pair<std::string, std::string>>{
           {"P 4/n 2/b 2/m:1", "P 4/n b m:1"}, {"P 4/n 2/b 2/m", "P 4/n b m"}, {"F 41/d -3 2/m:1", "F d -3 m:1"}}) {
    SCOPED_TRACE(full);
    const Built a = Build(full), b = Build(short_symbol);
    ASSERT_TRUE(a.ok) << a.error;
    ASSERT_TRUE(b.ok) << b.error;
    EXPECT_EQ(a.hall, b.hall);
  }
  // Subscript marks are read, and full cubic symbols name the rows of their short ones.
  const std::vector<std::pair<std::string, std::string>> same = {
      {"P 2_1/n 2_1/m 2_1/a", "P 21/n 21/m 21/a"},
      {"I 4_1/a 2/m 2/d", "I 41/a 2/m 2/d"},
      {"F 4_1/d -3 2/m", "F d -3 m"},
      {"P 4_2/m -3 2/n", "P m -3 n"},
      {"I 4_1/a -3 2/d", "I a -3 d"},
      {"P 4/m -3 2/m", "P m -3 m"},
  };
  for (const auto& [marked, plain] : same) {
    SCOPED_TRACE(marked);
    qs::Spg_Type a, b;
    qs::Reset_Error_Symmetry();
    qs::Set_SpaceGroup(marked, a);
    ASSERT_FALSE(qs::Symmetry_Error_Flag) << qs::Symmetry_Error_Text;
    qs::Set_SpaceGroup(plain, b);
    ASSERT_FALSE(qs::Symmetry_Error_Flag) << qs::Symmetry_Error_Text;
    EXPECT_TRUE(qs::Same_Operator_Sets(a, b));
  }
  // A four-fold part that is not the group's is no full symbol of it.
  EXPECT_FALSE(Build("P 4_2/n 3 2/n").ok);
  EXPECT_FALSE(Build("F 4/d -3 2/m").ok);
}

}  // namespace

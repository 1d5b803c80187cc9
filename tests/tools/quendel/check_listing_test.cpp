// The space-group check listing: conditions, reflections with their flags, the summary and the
// group table in the columns of the file, screen lines without trailing blanks.
#include "check_listing.h"
#include "system/format_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

using namespace quendel;

namespace {

std::vector<Check_Reflection> small_list() {
  // Orthorhombic: h00 with h odd absent, everything else strong.
  std::vector<Check_Reflection> list;
  for (int h = 1; h <= 6; ++h) list.push_back({{h, 0, 0}, h % 2 == 1 ? 0.1f : 80.0f, 1.0f});
  for (int k = 1; k <= 4; ++k) list.push_back({{1, k, 1}, 50.0f + k, 1.0f});
  return list;
}

TEST(CheckListing, FileAndScreenCarryTheConditionsReflectionsAndGroups) {
  const auto list = small_list();
  Check_Settings st;
  st.Crystal_System = 'O';
  st.Check_Centred = false;
  const Check_Result r = Select_Space_Groups(list, 80.0f, st);
  ASSERT_TRUE(r.Refusal.empty());
  Check_Listing out;
  List_Check_Conditions(out, "test.hkl  ", "a title   ", st, list, r);
  List_Check_Groups(out, 80.0f, st, r);
  auto has = [](const std::vector<std::string>& v, const std::string& l) {
    return std::find(v.begin(), v.end(), l) != v.end();
  };
  EXPECT_TRUE(has(out.File, "                Crystal System      : Orthorhombic"));
  EXPECT_TRUE(has(out.File, "                Check centred cells?: N"));
  EXPECT_TRUE(has(out.File, "                Threshold in %      :     1.00"));
  EXPECT_TRUE(has(out.Screen, " => Title of the hkl file: a title"));
  EXPECT_TRUE(has(out.File, "       1   0   0      0.1000      1.0000   0"));
  EXPECT_TRUE(has(out.File, "       2   0   0     80.0000      1.0000   1"));
  EXPECT_TRUE(has(out.File, " => Number of good reflections  :     7"));
  EXPECT_TRUE(has(out.File, "    Minimum (for observed)      :       0.8000"));
  for (const auto& l : out.Screen)
    EXPECT_TRUE(l.empty() || l.back() != ' ' || l.find_first_not_of(' ') == std::string::npos) << "[" << l << "]";
  // The group table: Pnma (h00: h = 2n) is possible with its three absences, its symbol in
  // lower case after the lattice letter.
  bool pnma = false;
  for (const auto& l : out.File)
    if (l.size() == 74 && l.substr(0, 10) == "        62") {
      pnma = true;
      EXPECT_EQ(l.substr(29, 12), "P n m a     ") << l;
      EXPECT_EQ(l.substr(51, 15), "-P 2ac 2n      ") << l;
      EXPECT_EQ(l.substr(66), "       3") << l;
    }
  EXPECT_TRUE(pnma);
  const std::string total = " => LIST OF POSSIBLE SPACE GROUPS, a total of " +
                            quellix::system::Write_Format("(i3)", static_cast<int>(r.Ranked.size())) +
                            " groups are possible";
  EXPECT_TRUE(has(out.File, total));

  // The file reads back line for line; a blank code names it ".spg".
  const auto dir = std::filesystem::temp_directory_path() / "quendel_listing";
  std::filesystem::create_directories(dir);
  const auto old = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  ASSERT_TRUE(Write_Spg_File("", out));
  std::ifstream in(".spg");
  std::vector<std::string> back;
  for (std::string l; std::getline(in, l);) back.push_back(l);
  EXPECT_EQ(back, out.File);
  std::filesystem::current_path(old);
  std::filesystem::remove_all(dir);
}

TEST(CheckListing, PowderMeritsFillTheirColumns) {
  Check_Result r;
  r.Ranked = {{554, 0, 3, 10.0f}};
  r.Tested = 59;
  Check_Settings st;
  st.Powder = true;
  st.Crystal_System = 'C';
  Check_Listing out;
  List_Check_Groups(out, 100.0f, st, r);
  ASSERT_FALSE(out.File.empty());
  EXPECT_EQ(out.File.back().substr(out.File.back().size() - 8), "   10.00");
  EXPECT_EQ(out.File[out.File.size() - 2],
            "     ---------------------------------------------------------------------");
}

}  // namespace

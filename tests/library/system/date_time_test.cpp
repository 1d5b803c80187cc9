// Date and time stamps and the work directory.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>

#include "system/date_time.h"
#include "system/units.h"

namespace qs = quellix::system;

namespace {

// True when `text` has the shape of `pattern`, where each '9' stands for a digit.
bool Matches_Shape(const std::string& text, const std::string& pattern) {
  // Equal lengths come first, since the loop indexes both strings by the same i and a shorter
  // pattern would be read past its end.
  if (text.size() != pattern.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A '9' in the pattern accepts any digit, so it cannot demand a literal 9. The cast matters
    // because std::isdigit is undefined for a negative char.
    if (pattern[i] == '9' ? !std::isdigit(static_cast<unsigned char>(text[i])) : text[i] != pattern[i]) return false;
  }
  return true;
}

}  // namespace

TEST(DateTime, StampLinesOnAUnitAndInAText) {
  const std::string path = (std::filesystem::temp_directory_path() / "tv_stamp_test.txt").string();
  ASSERT_EQ(qs::Open_Unit(31, path, {qs::File_Status::Replace, qs::File_Action::Write}), 0);
  const int unit = 31;
  // Filling with 'x' makes the padding visible: the 40-character stamp must overwrite the
  // remaining 20 characters with blanks.
  std::string text(60, 'x');
  qs::Write_Date_Time_Stamp(&unit, &text);
  ASSERT_EQ(qs::Close_Unit(31), 0);
  ASSERT_EQ(qs::Open_Unit(31, path, {qs::File_Status::Old, qs::File_Action::Read}), 0);
  // On a unit the stamp is two records, an empty one and then the line itself.
  std::string first, second;
  ASSERT_EQ(qs::Read_Record(31, first), 0);
  ASSERT_EQ(qs::Read_Record(31, second), 0);
  qs::Close_Unit(31, true);
  EXPECT_EQ(first, "");
  EXPECT_TRUE(Matches_Shape(second, " => Date: 99/99/9999  Time: 99:99:99.999")) << second;
  EXPECT_EQ(second.size(), 40u);
  ASSERT_EQ(text.size(), 60u) << "the text keeps its length";
  EXPECT_TRUE(Matches_Shape(text.substr(0, 40), "#   Date: 99/99/9999  Time: 99:99:99.999")) << text;
  EXPECT_EQ(text.substr(40), std::string(20, ' '));

  // Thirty characters cut the stamp inside its time: 10 for the label, 10 for the date, 8 for the
  // second label, then two of the time.
  std::string short_text(30, ' ');
  qs::Write_Date_Time_Stamp(nullptr, &short_text);
  EXPECT_EQ(short_text.size(), 30u);
  EXPECT_EQ(short_text.substr(0, 10), "#   Date: ");
  EXPECT_EQ(short_text.substr(20, 8), "  Time: ");
  qs::Write_Date_Time_Stamp(nullptr, nullptr);  // nothing to do
}

TEST(DateTime, WorkDirectory) {
  EXPECT_FALSE(qs::Set_Work_Directory("   "));
  EXPECT_TRUE(qs::Work_Directory.empty());
  const std::string tmp = std::filesystem::temp_directory_path().string();
  EXPECT_TRUE(qs::Set_Work_Directory(tmp));
  EXPECT_EQ(qs::Work_Directory, tmp + "\\");
  EXPECT_TRUE(qs::Set_Work_Directory(tmp + "\\"));
  EXPECT_EQ(qs::Work_Directory, tmp + "\\") << "a final backslash is kept, not doubled";
  // A false result does not mean the variable is unchanged: the refused path is still stored, with
  // its backslash.
  EXPECT_FALSE(qs::Set_Work_Directory("/no/such/directory/here"));
  EXPECT_EQ(qs::Work_Directory, "/no/such/directory/here\\");
}

// Lookups in the Laue-class and point-group name lists.
#include "spacegroups/class_names.h"

#include "spacegroups/spg_types.h"
#include "strings/fixed_text.h"

namespace quellix::spacegroups {
namespace {

// The first five characters of the left-adjusted name, trailing blanks dropped.
std::string_view Key(std::string_view name) {
  const std::size_t first = name.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  // Cutting comes before trimming: "  m3 " gives "m3", and characters past the fifth are ignored.
  // The result views the caller's text, so it must not outlive it.
  return strings::Trim_Right(name.substr(first, 5));
}

template <std::size_t N>
int Find(const std::array<std::string_view, N>& list, std::string_view name) {
  const std::string_view key = Key(name);
  // The comparison is exact, letter case included, and the first match wins; its index plus one is
  // the symbol number.
  for (std::size_t i = 0; i < N; ++i)
    if (list[i] == key) return static_cast<int>(i) + 1;
  return 0;
}

}  // namespace

int Get_Laue_Class_Number(std::string_view name) {
  const int n = Find(Laue_Class_Names, name);
  // The unbarred spellings fold onto the barred classes: "m3" is found as 15 and returned as 13.
  return n == 15 ? 13 : n == 16 ? 14 : n;
}

int Get_Point_Group_Number(std::string_view name) {
  const int n = Find(Point_Group_Names, name);
  return n == 40 ? 36 : n == 41 ? 39 : n;
}

void Get_Laue_Class_Name(int number, std::string& name) {
  Reset_Error_Symmetry();
  if (number < 1 || number > Laue_Class_Count) {
    Set_Symmetry_Error(" Laue Number Incorrect");
    return;
  }
  name.assign(Laue_Class_Names[number - 1]);
}

void Get_Point_Group_Name(int number, std::string& name) {
  Reset_Error_Symmetry();
  // Numbers 40 and 41 pass here although the lookup by name never returns them; they yield the
  // unbarred spellings of 36 and 39.
  if (number < 1 || number > Point_Group_Count) {
    Set_Symmetry_Error(" Point Group Number Incorrect");
    return;
  }
  name.assign(Point_Group_Names[number - 1]);
}

}  // namespace quellix::spacegroups

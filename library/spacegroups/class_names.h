// Laue-class and point-group names and their numbers in the space-group information table.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace quellix::spacegroups {

inline constexpr int Laue_Class_Count = 16;
inline constexpr int Point_Group_Count = 41;
// Entry i-1 holds symbol number i; the last two of each list are the unbarred cubic forms.
extern const std::array<std::string_view, Laue_Class_Count> Laue_Class_Names;
extern const std::array<std::string_view, Point_Group_Count> Point_Group_Names;

// Number (1..14, or 0 when unknown) of a Laue-class symbol; "m3" and "m3m" count as "m-3", "m-3m".
int Get_Laue_Class_Number(std::string_view name);
// Number (1..39, or 0) of a point-group symbol, likewise.
int Get_Point_Group_Number(std::string_view name);
// Symbol of a number; an out-of-range number sets the symmetry error and leaves name alone.
void Get_Laue_Class_Name(int number, std::string& name);
void Get_Point_Group_Name(int number, std::string& name);

}  // namespace quellix::spacegroups

// The constant rows from which the loaders write the space-group and Wyckoff tables.
//
// The rows themselves are generated data (the *_rows.cpp files of this folder); the loaders
// copy them into the module tables, which hold the blank-padded fixed-width fields.
#pragma once

#include <array>
#include <string_view>

namespace quellix::sgtables {

inline constexpr int Space_Group_Info_Count = 612;
inline constexpr int Point_Operator_Count = 230;
inline constexpr int Generator_Count = 230;
inline constexpr int Wyckoff_Count = 273;
inline constexpr int Wyckoff_Max_Orbits = 26;

// One tabulated setting: texts without their blank padding.
struct Space_Group_Info_Row {
  int number;
  std::string_view hm_symbol;
  std::string_view hall_symbol;
  int laue_index;
  int point_group_index;
  std::array<int, 6> box;
  std::string_view setting;
};

// One group's Schoenflies symbol and transformation texts, each placed in its field as stored
// (KO, BC and ZA texts may begin with a blank) but without the padding after it.
struct Point_Operator_Row {
  std::string_view schoenflies;
  std::string_view ml;
  std::string_view ko;
  std::string_view bc;
  std::string_view za;
};

// One Wyckoff row: key, number of special positions and their representative triplets.
struct Wyckoff_Row {
  std::string_view hm_symbol;
  int num_orbits;
  std::array<std::string_view, Wyckoff_Max_Orbits> orbits;
};

extern const std::array<Space_Group_Info_Row, Space_Group_Info_Count> Space_Group_Info_Rows;
extern const std::array<Point_Operator_Row, Point_Operator_Count> Point_Operator_Rows;
// Row n-1 is the generator row of group n: symbol in columns 1-10, ":", a blank, generators;
// trailing blanks are not stored.
extern const std::array<std::string_view, Generator_Count> Generator_Rows;
extern const std::array<Wyckoff_Row, Wyckoff_Count> Wyckoff_Rows;

}  // namespace quellix::sgtables

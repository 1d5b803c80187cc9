// The point-rotation table (the proper rotations of m-3m and 6/mmm with the texts of all their
// operations) and the lookups of a rotation in it.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "math/small_types.h"

namespace quellix::spacegroups {

// Texts of one operation: image of (x,y,z), symbol with the element's location, the image of a
// moment (Mx,My,Mz) and the code h1.. of a second numbering.
struct Point_Operation_Texts {
  std::string_view Xyz;
  std::string_view Symbol;
  std::string_view Moment;
  std::string_view Code;
};

// Entries 1..36 (element k-1): the 24 cubic proper rotations, then the 12 hexagonal ones.
extern const std::array<Mat3i, 36> Point_Rotation_Matrices;
// Positions 1..48 (cubic) and 1..24 (hexagonal): proper operations first, then their negatives.
extern const std::array<Point_Operation_Texts, 48> Cubic_Operations;
extern const std::array<Point_Operation_Texts, 24> Hexagonal_Operations;

// The displacement text of a moment text: D in place of every M.
std::string Displacement_Text(std::string_view moment);

// Signed entry number of the rotation among entries first..last (1..36): +i when it equals
// entry i, -i when it equals its negative, 0 (with the module error set) when neither.
void Search_Point_Operator(const Mat3i& rotation, int first, int last, int& result);
// Symbol of the operation (14 characters), from the list of the current axes.
void Get_Point_Operator_Label(const Mat3i& rotation, std::string& text);
// Symbol, " -> " and the code: 21 characters.
void Get_Point_Operator_Symbol(const Mat3i& rotation, std::string& text);
// The operation applied to a moment (19 characters).
void Get_Point_Operator_Moment_Text(const Mat3i& rotation, std::string& text);
// The same operation as Get_Point_Operator_Moment_Text, under the name the irreps program uses.
inline void Get_Point_Operator_Number(const Mat3i& rotation, std::string& text) {
  Get_Point_Operator_Moment_Text(rotation, text);
}

}  // namespace quellix::spacegroups

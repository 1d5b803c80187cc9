// Symmetry operators as coordinate-triplet texts ("-x,y+1/2,-z"), moment texts ("-u,v,-w,+1")
// and the symmetry codes _n.klm of distance listings. Failures go to Symmetry_Error_Flag/Text.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "math/small_types.h"

namespace quellix::spacegroups {

// Reads an operator text from position `start` (0-based). With det_check a singular rotation is
// an error. Clears the module error state first.
void Parse_Operator_Text(std::string_view text, int start, Mat3i& rotation, Vec3f* translation = nullptr,
                         bool det_check = true);

// The text of an integer operator ("x,y,z", "-x,y+1/2,-z").
std::string Format_Operator_Text(const Mat3i& rotation, const Vec3f& translation);
// The same text, held by the module until the thread ends; valid until the next call when over
// 65536 distinct operators have been written.
const std::string& Operator_Text_Of(const Mat3i& rotation, const Vec3f& translation);
// The same text written into a string, whose storage is reused.
void Write_Operator_Text_Into(const Mat3i& rotation, const Vec3f& translation, std::string& text);

// Translations on the grid of 24ths: k when t is k/24 as computed in float (k = 0..23), else -1.
int Translation_Step(float t);
// k/24 as computed in float, for k = 0..23.
float Step_Value(int k);
// Write_Operator_Text_Into for an operator whose translation components are known to lie at the
// given steps (Translation_Step of each; -1 where unknown or off the grid).
void Write_Operator_Text_Into(const Mat3i& rotation, const Vec3f& translation, const std::array<int, 3>& steps,
                              std::string& text);

// The coordinate text of a real matrix and translation ("x,0,1/2", "2x,x,1/4").
std::string Format_Matrix_Text(const Mat3f& matrix, const Vec3f& translation);

// Checks that a generator text is an integer matrix of determinant +1 or -1; with `element`,
// names the kind of rotation. Clears the module error state first.
void Validate_Generator_Text(std::string_view text, bool& ok, std::string* element = nullptr);

// A plain operator text (signed letters x, y, z and constants: "-x+1/2,y,-z+0.25"), which
// Validate_Generator_Text accepts and Parse_Operator_Text reads, read in one pass into the
// rotation and translation those give it. False, with rotation and translation unspecified, for
// any other text and for a rotation whose determinant is not +1 or -1: the two readers then
// tell what it is. The module's error state is not touched.
bool Read_Plain_Generator_Text(std::string_view text, Mat3i& rotation, Vec3f& translation);

// Reads a moment text "u,v,w,number" (optionally after "msym " or "dsym ").
void Parse_Magnetic_Operator_Text(std::string_view text, Mat3i& matrix, float& number, bool det_check = false);

// Reads "_n.klm" (or "n.klm", "n") into the operator number and the lattice translation
// (k-5, l-5, m-5).
void Parse_Symmetry_Code(std::string_view text, int& number, Vec3f& translation);
// Writes "_n.klm"; blank for the identity without translation.
std::string Format_Symmetry_Code(int number, const Vec3f& translation);

}  // namespace quellix::spacegroups

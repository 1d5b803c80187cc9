// Geometric symbols of symmetry operations (kind of element, glide or screw part, location) in
// the notation of the symmetry-operation listings of International Tables, and the operators
// that stand for the directions of a Hermann-Mauguin symbol.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "math/small_types.h"
#include "spacegroups/spg_types.h"

namespace quellix::spacegroups {

// The symbol of the operation p -> W p + t: "1", "t (1/2,1/2,0)", "-1 0,0,0", "m x,y,1/4",
// "a x,y,0", "n (1/2,1/2,0) x,y,0", "2 (0,0,1/2) 0,0,z", "4+ 0,0,z", "-4+ 0,0,z; 0,0,0".
// Empty for a matrix that is no crystallographic rotation. Clears the module error state.
void Describe_Symmetry_Element(const Mat3i& rotation, const Vec3f& translation, std::string& symbol);
// The same on an operator record.
void Describe_Symmetry_Operator(const Symmetry_Operator_Type& op, std::string& symbol);
// The same on an operator text ("-y,x,z+1/4"); a malformed text is described as parsed.
void Describe_Operator_Text(std::string_view text, std::string& symbol);
// One line of the calculators' operator listings: "SymmOp", the number (i4) and ":", the
// operator text from column 14 and "Symbol: " with the symbol from column 45, or one blank after
// an operator text that reaches column 44.
std::string Operator_Symbol_Line(int number, std::string_view operator_text, std::string_view symbol);

// A point, line or plane written without blanks ("x,0,1/4", "-x+1/2,x,1/4", "2x,x,z"):
// coordinate i is point[i] + coefficients[i] * (parameter indices[i]: 1 x, 2 y, 3 z, 0 none).
void Format_Element_Location(const Vec3f& point, const Vec3f& coefficients, const Vec3i& indices, std::string& text);

// For each symmetry direction of the group's Hermann-Mauguin symbol (components other than 1,
// screws taken by their order), the first operator (0-based, the identity skipped) whose symbol
// kind contains the component, and its text; -1 and a blank text where none does.
void Get_Operators_For_HM_Symbol(const Spg_Type& group, std::vector<std::string>& texts, std::vector<int>& numbers,
                                 int& count);

}  // namespace quellix::spacegroups

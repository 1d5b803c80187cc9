// Pieces of layout shared by the distance listings: headings, the block of operators combined
// with the inversion, the short labels and the angles of a triangle.
#pragma once

#include <string>
#include <string_view>

#include "math/small_types.h"
#include "spacegroups/spg_types.h"

namespace quellix::geometry {

// Two blank lines, the rule, "    Distances less than" dmax "  to atom: " label x, the rule,
// four blank lines, the column heading and two blank lines.
void Write_Distance_Heading(int unit, float dmax, std::string_view label, const Vec3f& xo,
                            std::string_view column_heading);
// " => Symmetry operators combined with inversion centre:" and the operators m+1..2m, two per
// line, then a blank line (at most 12 lines in all).
void Write_Inversion_Operators(int unit, const spacegroups::Spg_Type& spg);
// Two blank lines, the rule, "   -  Angles around atom: " label x, the rule and a blank line.
void Write_Angle_Heading(int unit, std::string_view label, const Vec3f& xo);

// The first 6 characters of a label, with two leading blanks for one character, one for two to
// five, none for six or more.
std::string Aligned_Label(std::string_view label);

// Angles (degrees) of the triangle with sides d12 (centre-p), d23 (centre-q) and d13 (p-q): at
// the centre (opposite d13), at q (opposite d12) and at p.
void Triangle_Angles(float d12, float d23, float d13, float& at_centre, float& at_q, float& at_p);

}  // namespace quellix::geometry

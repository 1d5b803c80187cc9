// Short texts of magnetic operators and setting transformations: Seitz symbols, database
// point-operator names, coordinate and moment parts with the time-reversal sign, setting
// transformations and translation vectors.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "math/small_types.h"

namespace quellix::spacegroups {

// Labels of the point operations in the database's numbering (element n-1 for number n).
extern const std::array<std::string_view, 48> Cubic_Database_Labels;
extern const std::array<std::string_view, 24> Hexagonal_Database_Labels;

// "{-x,-y, z|  0   0  1/2}": the x,y,z text of position n (1-based) of the cubic (48) or
// hexagonal (24) operation list, chosen by Current_Hexagonal_Axes, and the translation as
// fractions of the Seitz table (a component matching none is left out).
void Format_Seitz_Symbol(int n, const Vec3f& t, std::string& text);

// "(2x|1/2,0,0)", primed "(2x|1/2,0,0)'" when time_reversal is -1: the database label of point
// operator n (1-based) and the translation.
void Format_Point_Op_Name(int n, int time_reversal, const Vec3f& t, std::string& text);

// Coordinate and moment parts of a magnetic operator: "(-x,y,-z;-u,v,-w)", or with moment_form
// "-x,y,-z -mx,my,-mz +1". The sign is +1 when the moment rotation is det(rotation) times the
// rotation, -1 otherwise; it is also returned through time_reversal when given.
void Format_Magnetic_Operator_Text(const Mat3i& rotation, const Mat3i& moment_rotation, const Vec3f& t,
                                   std::string& text, bool moment_form = false, int* time_reversal = nullptr);

// A setting transformation: "(0,0,1/2; a,b,c)", or with basis_first "(a,b,c; 0,0,1/2)".
void Format_Transformation_Text(const Mat3i& matrix, const Vec3f& origin, std::string& text, bool basis_first = false);

// "( 1/2,0,-1/4)": components as fractions, a positive one keeping a blank for its sign.
void Format_Translation_Text(const Vec3f& v, std::string& text);

}  // namespace quellix::spacegroups

// Asymmetric units of reciprocal space for the eleven Laue classes, and the image of a reflection
// in the asymmetric unit of a group.
//
// Each test looks at one Friedel mate: of h and -h the one whose first non-zero index, in the
// class's order, is positive. The mate is returned when it lies in the asymmetric unit, else
// 0 0 0 (the null reflection is never in it). Trigonal and hexagonal rules are on hexagonal axes;
// a rhombohedral group on rhombohedral axes is decided in the obverse hexagonal frame.
#pragma once

#include <string_view>

#include "math/small_types.h"
#include "spacegroups/spg_types.h"

namespace quellix::reflections {

// The asymmetric units: one per Laue class, three for "2/m" by unique axis, two for "-3m".
enum class Reciprocal_Unit {
  Unknown,
  L_1,
  L2m_b,
  L2m_c,
  L2m_a,
  Lmmm,
  L4m,
  L4mmm,
  L3,
  L3m,
  L31m,
  L6m,
  L6mmm,
  Lm3,
  Lm3m
};

// The unit of a group: by group number (the monoclinic unique axis by Monoclinic_Unique_Axis,
// Unknown when it lies along none of a, b, c), or for an unnumbered group by its Laue_Class,
// compared exactly.
Reciprocal_Unit Reciprocal_Unit_Of(const spacegroups::Spg_Type& spg);
// The unique axis of a monoclinic group, 'a', 'b' or 'c': the letter of Setting_Choice (its first
// character, the second after a minus sign) when it is one of these, else the axis of the group's
// two-fold rotation or the normal of its mirror (a setting given by its operators, a Hall symbol
// with an origin shift); ' ' when that lies along none of the cell's axes.
char Monoclinic_Unique_Axis(const spacegroups::Spg_Type& spg);
// True when the unit's rule is written for the group's Laue group: the reduced rotations and
// their negatives are the rotations of the class on the axes of the rule.
bool Unit_Fits_Group(Reciprocal_Unit unit, const spacegroups::Spg_Type& spg);
// Reciprocal_Unit_Of when the unit fits the group, else Unknown.
Reciprocal_Unit Fitting_Unit_Of(const spacegroups::Spg_Type& spg);
// For a group no unit fits: h when it is the greatest of its images h R and -h R over the reduced
// operators (indices compared in order), else 0 0 0; one member of each class of equivalents.
Vec3i Asym_Unit_Hkl_Of_Orbit(const Vec3i& h, const spacegroups::Spg_Type& spg);
// The mate of h in the given unit, or 0 0 0 (always 0 0 0 for Unknown).
Vec3i Asym_Unit_Hkl_In(const Vec3i& h, Reciprocal_Unit unit);

// A rhombohedral group (146, 148, 155, 160, 161, 166, 167) given on rhombohedral axes.
bool Has_Rhombohedral_Axes(const spacegroups::Spg_Type& spg);
// For indices on rhombohedral axes and the unit L3 or L3m: the mate of h whose obverse hexagonal
// indices H = h - k, K = k - l, L = h + k + l lie in the unit with H >= 0, L >= 0 (and K >= 0
// for L3m), which holds one member of each class of equivalents; else 0 0 0 (always for
// another unit).
Vec3i Asym_Unit_Hkl_Rhombohedral(const Vec3i& h, Reciprocal_Unit unit);

// "-1": the mate chosen in the order l, h, k.
Vec3i Asym_Unit_Hkl_Triclinic(const Vec3i& h);
// "2/m" with the unique axis named by the first non-blank letter of axis (any case; blank means
// b); 0 0 0 for a letter other than a, b or c.
Vec3i Asym_Unit_Hkl_Monoclinic(const Vec3i& h, std::string_view axis = "");
// "mmm".
Vec3i Asym_Unit_Hkl_Orthorhombic(const Vec3i& h);
// The classes of a family by their symbol (leading blanks and case ignored): "4/m", "4/mmm";
// "-3", "-3m" (or "-3m1"), "-31m"; "6/m", "6/mmm"; "m-3" (or "m3"), "m-3m" (or "m3m").
// Another symbol, or a blank one, gives 0 0 0.
Vec3i Asym_Unit_Hkl_Tetragonal(const Vec3i& h, std::string_view laue);
Vec3i Asym_Unit_Hkl_Trigonal(const Vec3i& h, std::string_view laue);
Vec3i Asym_Unit_Hkl_Hexagonal(const Vec3i& h, std::string_view laue);
Vec3i Asym_Unit_Hkl_Cubic(const Vec3i& h, std::string_view laue);

// The test of the group's Laue class, chosen by group number (the monoclinic unique axis by
// Monoclinic_Unique_Axis; rhombohedral axes through Asym_Unit_Hkl_Rhombohedral), or for an
// unnumbered group by its Laue_Class; for a group whose class has no rule on its axes (an unknown
// class, a two-fold axis along a cell diagonal) Asym_Unit_Hkl_Of_Orbit.
Vec3i Get_Asym_Unit_Hkl(const Vec3i& h, const spacegroups::Spg_Type& spg);

// The first image h R_i (reduced operators in order) whose mate is in the asymmetric unit; when
// none is, the image under the last reduced operator (h itself with no operators). For a group
// whose class has no rule on its axes, the greatest of the images h R and -h R.
Vec3i Get_Equiv_Hkl_In_Asym_Unit(const Vec3i& h, const spacegroups::Spg_Type& spg);
// What Get_Equiv_Hkl_In_Asym_Unit decides from the group alone, for many reflections of one group.
struct Asym_Unit_Rule {
  Reciprocal_Unit unit = Reciprocal_Unit::Unknown;  // Fitting_Unit_Of the group
  bool rhombohedral = false;                        // Has_Rhombohedral_Axes
};
Asym_Unit_Rule Asym_Unit_Rule_Of(const spacegroups::Spg_Type& spg);
Vec3i Get_Equiv_Hkl_In_Asym_Unit(const Vec3i& h, const spacegroups::Spg_Type& spg, const Asym_Unit_Rule& rule);

// The unique-axis letter of a monoclinic Setting_Choice: its first character, or its second
// after a minus sign; ' ' when there is none.
char Monoclinic_Axis_Letter(std::string_view setting);

}  // namespace quellix::reflections

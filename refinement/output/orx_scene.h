// The scene file of the 3-D viewer (.orx) of a phase: the nuclear scene from the control-file
// model and the viewer directives of its comments, the magnetic block of a magnetic phase, and
// the scene of a nuclear-and-magnetic phase; with the text helpers the scene writers share.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "math/small_types.h"
#include "pcr/pcr_writer_lines.h"
#include "system/units.h"

namespace tarnvale {

struct ORX_Colour {
  const char* Name;  // 9 characters with trailing blanks
  float Red, Green, Blue;
};
// Entries 1..19 (entry 0 unused), searched from 19 down to 1.
extern const std::array<ORX_Colour, 20> ORX_Colour_Table;

// Writing modes of Write_ORX_File: 0 nuclear scene, -1 magnetic scene, -10 nuclear-and-magnetic
// scene, any other value (a phase number n >= 1) the magnetic block appended to phase n's scene.
using ORX_Write_Mode = int;

// One record of a scene through the format, with every number apart from its neighbours
// (pcr_writer::Format): the viewer reads the numbers of a line by the blanks between them, and a
// coordinate or moment component that fills its field (-10.00000 in F9.5) was glued to the one
// before it.
template <class... Args>
void Write_Scene_Record(int unit, std::string_view format, const Args&... values) {
  quellix::system::Write_Record(unit, pcr_writer::Format(format, values...));
}

// The style text with its first colour name (when it contains COLOR) replaced by the colour's
// red, green and blue values and 1.00, each "f5.2".
std::string Replace_Colour_Name(std::string_view style);
// The style text of an atom comment: the text after its first "#" up to the first of the
// terminating keywords BOND, CONN and (when `poly_ends` is set) POLY, in that priority.
std::string Atom_Style_Text(std::string_view comment, bool poly_ends = true);
// The 4-character element field of a species: two letters, the first upper case, the second lower
// case or a blank for a digit; a magnetic atom's form-factor code (MFE3) gives its 2nd and 3rd.
std::string Normalise_Element_Symbol(std::string_view species, bool magnetic = false);
// A stored operator line reduced to its first word, one blank and the operator without blanks.
std::string Operator_Text_Squeeze(std::string_view line);
// The moment part of a magnetic operator: the rotation times its determinant and the time
// reversal t, as an operator text in u, v, w (for example -u,v,-w).
std::string Get_Moment_Operator_Text(const quellix::Mat3i& rotation, int t);
// Components along the cell axes of a moment of modulus m, azimuth phi and polar angle theta
// (degrees) for a cell of lengths abc and Cartesian-to-fractional matrix p.
quellix::Vec3f Spherical_To_Crystal_Moment(float m, float phi, float theta, const quellix::Mat3f& p,
                                           const quellix::Vec3f& abc);
// A moment of modulus m, azimuth phi from a in the a-b plane and polar angle theta from the
// normal of that plane (degrees), on unit vectors along a and b (angle gamma between them) and
// the unit normal: the plain Cartesian components when gamma is 90 degrees.
quellix::Vec3f Spherical_To_Cell_Moment(float m, float phi, float theta, float gamma);
// a v + n t: n = 0 for a moment (the translation dropped), n = 1 (or the number of lattice
// translations to add) for a position.
quellix::Vec3f Apply_Affine_Operator(const quellix::Mat3f& a, const quellix::Vec3f& v, const quellix::Vec3f& t, int n);
// p becomes the components of p - o along the columns of a (the local axes): a^T (p - o).
void Transform_To_Local_Frame(const quellix::Mat3f& a, const quellix::Vec3f& o, quellix::Vec3f& p);

// Writes the scene of phase `phase` (atoms atom_offset + 1 .. atom_offset + Nat) on the open
// text unit in the given mode; neither opens nor closes the unit.
void Write_ORX_File(int phase, int atom_offset, int unit, ORX_Write_Mode mode);

// The 7-character tag that a phase name carries to receive the magnetic block of phase n.
std::string Magnetic_Phase_Tag(int n);

}  // namespace tarnvale

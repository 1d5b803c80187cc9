// The Hermann-Mauguin symbol parser: from a short symbol (P 21/c, F d -3 m, R -3 m) to the
// crystal system, lattice, centre code and reduced operators of its group, with the syntax check
// of the symmetry directions and the parser's small character tests.
//
// Groups are built with the inversion at the origin (origin choice 2 where there are two),
// rhombohedral groups on hexagonal axes, and a one-direction monoclinic symbol with b unique.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "math/small_types.h"
#include "spacegroups/hm_operators.h"

namespace quellix::spacegroups {

// Reads the first 20 characters of `symbol` (case ignored). Outputs: crystal-system code 1..7
// (triclinic..cubic); centre code 1 (acentric) or 2 (inversion at the origin); lattice index
// 1..7 for P A B C I R F (0 until the letter is read); the number of reduced operators and their
// rotations and translations (in [0,1)), which need room for Max_HM_Operators; the lattice
// symbol ("mP", "hR", "cF"). Sets the module's current lattice from the letter. A symbol that
// names no space group is refused. On failure the symmetry error is set, count is 1 with the
// identity first and zero operators after it, the centre code and the current lattice are
// untouched. A caller that knows the text to be a symbol of the space-group table passes
// `tabulated`: the syntax checks and the check that the symbol names the group built, which every
// table symbol passes, are then left out of its first reading.
void Parse_HM_Symbol(int& crystal_system, int& centre_code, int& lattice_index, int& count, std::span<Mat3i> rotations,
                     std::span<Vec3f> translations, std::string& lattice_symbol, std::string_view symbol,
                     bool tabulated = false);

// The syntax checks of the symmetry directions; clears the module error state first and sets
// it at the first fault.
void Check_HM_Symbol_Syntax(const HM_Direction_Table& directions);

// Character tests: a text of one character (trailing blanks ignored) among 1-6, among
// A B C D M N, among x X y Y z Z; and a text found whole inside "0123456789" (an empty text is
// no digit).
bool Is_Axis_Digit(std::string_view text);
bool Is_Plane_Letter(std::string_view text);
bool Is_Decimal_Digit(std::string_view text);
bool Is_Axis_Letter(std::string_view text);

// Brings the first n vectors into [0,1); the optional centre code receives 2 - acentric.
void Reduce_Vectors_To_Cell(int n, int acentric, std::span<Vec3f> vectors, int* centre_code = nullptr);

// Forgets the readings kept for the symbols read so far: each is read in full again.
void Forget_HM_Readings();

}  // namespace quellix::spacegroups

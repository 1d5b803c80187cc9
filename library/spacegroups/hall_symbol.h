// Hall symbols ("-P 2ac 2n", "P 61 2 (0 0 -1)") read into the reduced operator list of their
// group, with centre of symmetry, lattice and crystal system.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "math/small_types.h"

namespace quellix::spacegroups {

// Reads a Hall symbol in any case: its first 16 characters, or the whole of a longer symbol
// with no two blanks in a row. A shift moves an explicit inversion ("-1n") as it moves every
// other generator; a part with two screw digits is refused. The reduced list holds one operator
// per class modulo the centring and, for a centric group, the inversion; the inversion itself is
// given by the centre code (2 at the origin, 0 at `centre`). Sets the current lattice; clears
// the module error state first and sets it on failure. The lists hold the operators, zeros after
// them. A caller that keeps its lists may pass zero_from: on entry the place from which they are
// zero already (fewer entries are then cleared), on return the place from which they are zero.
void Parse_Hall_Symbol(int& crystal_system, int& centre_code, int& lattice_index, int& count,
                       std::span<Mat3i> rotations, std::span<Vec3f> translations, std::string& lattice_symbol,
                       Vec3f& centre, int& generator_count, std::string_view hall, std::size_t* zero_from = nullptr);

// Forgets the readings kept for the symbols read so far: each is read in full again.
void Forget_Hall_Readings();

// The reading Parse_Hall_Symbol gives of the Hall symbol of row `row` (0-based) of the
// space-group table, taken from the readings compiled into the library, without parse and
// closure: the same results, lists and current lattice. False, nothing changed, when the row
// has no compiled reading, when `hall` (16 characters, left-adjusted, any case) is not the symbol
// it was made from, or when the lists are too short.
bool Read_Tabulated_Hall_Symbol(int row, int& crystal_system, int& centre_code, int& lattice_index, int& count,
                                std::span<Mat3i> rotations, std::span<Vec3f> translations, std::string& lattice_symbol,
                                Vec3f& centre, int& generator_count, std::string_view hall,
                                std::size_t* zero_from = nullptr);

// The text in the form the parser reads when it is a Hall symbol by Hall's grammar (Hall, Acta
// Cryst. A37, 1981; International Tables Vol. B, 1.4): an optional "-", the lattice letter, one
// to four rotation parts (an optional "-", the order 1, 2, 3, 4 or 6, at most one axis x, y, z,
// ', " or *, then translation letters a, b, c, n, u, v, w, d or screw digits 1 to 5) and an
// optional origin shift of three whole numbers of twelfths, each with its sign, in parentheses.
// Blanks may be left out where the grammar needs none: after the lattice letter, before a part
// that opens with "-" and before the shift. Upper case, one blank between the pieces; empty when
// the text is no Hall symbol or is longer than 64 characters. (A part with two screw digits,
// "P 312", has this form; the parser refuses it.)
std::string Hall_Symbol_Form(std::string_view text);

}  // namespace quellix::spacegroups

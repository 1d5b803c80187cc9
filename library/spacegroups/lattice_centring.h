// Lattice centring: the centring vectors of each lattice letter, recognition of a letter from
// centring vectors, the crystal system of a set of rotations, and the lattice and centre of
// symmetry of a given operator list. Results go into the module's current lattice.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "math/small_types.h"

namespace quellix::spacegroups {

// Message of a centring list that outgrows the current lattice.
inline constexpr std::string_view Too_Many_Centrings_Message =
    " Too many centring vectors: at most 191 besides the zero vector";

// Twelfths of a cell edge: nint(12 t), halves away from zero (no reduction).
Vec3i To_Twelfths(const Vec3f& t);

// Sets the current lattice from the first character of the text that is neither a blank nor a
// minus sign: P, A, B, C, I, R or F (either case). Z or X fail in this form. Clears the module
// error state first.
void Make_Centring_Vectors(std::string_view lattice);
// As above; Z or X take the first `count` of the given vectors as the non-zero centrings.
void Make_Centring_Vectors(std::string_view lattice, int count, std::span<const Vec3f> vectors);

// Cleans (duplicates and zero vectors out) and closes under addition modulo 1 the first `count`
// vectors in place, and names the lattice letter of the result (P, A, B, C, I, R, F or Z).
// A closure that outgrows the list sets the module error and gives Z.
void Deduce_Lattice_Symbol(int& count, std::span<Vec3f> vectors, char& letter);

// Crystal-system code 1..7 (triclinic .. cubic) and family letter (a m o t h h c) of the rotations
// of a group, each listed once. A rotation of no crystallographic order sets the module error
// and leaves the outputs as they were.
void Deduce_Crystal_System(int n, std::span<const Mat3i> rotations, int& code, char& letter);
// As above, the rotations read from operator texts.
void Deduce_Crystal_System(int n, std::span<const std::string> texts, int& code, char& letter);

// Lattice, centre of symmetry and crystal system of a complete operator list; sets the current
// lattice. With a given letter every pure translation is kept as a centring vector (letter Z).
void Deduce_Lattice_From_Operators(int& code, int& centre_code, int& lattice_index, int n,
                                   std::span<const Mat3i> rotations, std::span<const Vec3f> translations,
                                   std::string& lattice_symbol, Vec3f& centre, std::string& lattice_text,
                                   char given_lattice = ' ');

// Lattice letter of a complete list of centring vectors: Z for any vector that is not a
// conventional centring or for more than three vectors.
char Get_Lattice_Letter_Strict(int count, std::span<const Vec3f> vectors);
// Lattice letter of the conventional centrings among the vectors; never Z.
char Get_Lattice_Letter_Lenient(int count, std::span<const Vec3f> vectors);

}  // namespace quellix::spacegroups

// Closure of symmetry generators into the reduced operator list of a space group, with the
// lattice, centre of symmetry, crystal system and lattice symbol found on the way.
//
// The closure is exact: translations are held in twelfths of the cell edges, operators are
// compared modulo the centring lattice, and a product that reveals a pure translation outside
// the lattice enlarges the lattice, so any generating set closes to its group.
#pragma once

#include <array>
#include <bitset>
#include <span>
#include <string>
#include <vector>

#include "math/small_types.h"
#include "spacegroups/spg_types.h"

namespace quellix::spacegroups {

// Most operators of one group modulo its centring: the 48 of m-3m.
inline constexpr int Max_Closure_Operators = 48;

// An operator with its translation in twelfths, each component in 0..11.
struct Twelfths_Operator {
  Mat3i Rotation{};
  Vec3i Translation{};
};

// A centring lattice in twelfths: its vectors (the zero vector first) and a membership table
// over the 12 x 12 x 12 translations of the cell.
struct Twelfths_Lattice {
  int Index = 1;  // 1..8 for P, A, B, C, I, R, F, Z
  int Count = 1;  // vectors, the zero vector included
  std::array<Vec3i, Max_Centring_Vectors> Vectors{};
  std::bitset<1728> Member;
};

// The lattice of a conventional letter index 1..7.
void Set_Conventional_Lattice(Twelfths_Lattice& lattice, int index);
// Adds a translation and everything it generates with the lattice; false (lattice unchanged
// beyond the limit) when the result would exceed the 192 centring vectors.
bool Extend_Lattice(Twelfths_Lattice& lattice, const Vec3i& translation);

// Closes a table of operators: the identity, the generators, their powers, then products with
// the generators and the `extra` ones (inversions, which enter the products only). Operators
// are the same when their rotations are equal and their translations differ by a lattice
// vector; a difference outside the lattice enlarges it and the closure starts again. Returns
// false after setting the module error when the table overflows (message (I) while entering
// generators and powers, (II) for products, with the count when `count_in_message`) or the
// lattice outgrows its 192 vectors. `n` receives the number of entries.
bool Close_Operator_Table(std::span<const Twelfths_Operator> generators, std::span<const Twelfths_Operator> extra,
                          Twelfths_Lattice& lattice, std::span<Twelfths_Operator> table, int& n, bool count_in_message);

// Moves the proper rotations to the front, in order, when the table holds the inversion (they
// are then one representative of each pair R, -R); returns their count, or n without the
// inversion, whose translation goes to `inversion`.
int Split_Proper_Half(std::span<Twelfths_Operator> table, int n, bool& has_inversion, Vec3i& inversion);

// Turns generators into the reduced operator list of their group (count in: generators; out:
// reduced operators) and deduces lattice, centre and crystal system; sets the current lattice.
void Generate_Group_From_Generators(int& crystal_system, int& centre_code, int& lattice_index, int& count,
                                    std::span<Mat3i> rotations, std::span<Vec3f> translations,
                                    std::string& lattice_symbol, Vec3f& centre, int& generator_count,
                                    std::string& lattice_letter, int* centring_count = nullptr,
                                    std::vector<Vec3f>* centring_vectors = nullptr);

}  // namespace quellix::spacegroups

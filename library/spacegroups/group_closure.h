// Closure of symmetry generators into the reduced operator list of a space group, with the
// lattice, centre of symmetry, crystal system and lattice symbol found on the way.
//
// The closure is exact: translations are held in 24ths of the cell edges (the grid of every
// space-group operator in a setting with a rational origin, a mirror at z = 1/16 included),
// operators are compared modulo the centring lattice, and a product that reveals a pure
// translation outside the lattice enlarges the lattice, so any generating set on that grid
// closes to its group. Products of operators on the grid stay on it.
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

// Steps of the closure's grid along each cell edge, and the translations of one cell on it.
inline constexpr int Grid_Steps = 24;
inline constexpr int Grid_Cells = Grid_Steps * Grid_Steps * Grid_Steps;

// The steps of a translation on the closure's grid: nint(24 t), halves away from zero (no
// reduction).
Vec3i To_Grid_Steps(const Vec3f& t);

// An operator with its translation in steps of the grid, each component in 0..23.
struct Grid_Operator {
  Mat3i Rotation{};
  Vec3i Translation{};
};

// A centring lattice on the grid: its vectors (the zero vector first) and a membership table
// over the 24 x 24 x 24 translations of the cell.
struct Grid_Lattice {
  int Index = 1;  // 1..8 for P, A, B, C, I, R, F, Z
  int Count = 1;  // vectors, the zero vector included
  std::array<Vec3i, Max_Centring_Vectors> Vectors{};
  std::bitset<Grid_Cells> Member;
};

// The lattice of a conventional letter index 1..7.
void Set_Conventional_Lattice(Grid_Lattice& lattice, int index);
// Adds a translation and everything it generates with the lattice; false (lattice unchanged
// beyond the limit) when the result would exceed the 192 centring vectors.
bool Extend_Lattice(Grid_Lattice& lattice, const Vec3i& translation);

// Closes a table of operators: the identity, the generators, their powers, then products with
// the generators and the `extra` ones (inversions, which enter the products only). Operators
// are the same when their rotations are equal and their translations differ by a lattice
// vector; a difference outside the lattice enlarges it and the closure starts again. Returns
// false after setting the module error when the table overflows (message (I) while entering
// generators and powers, (II) for products, with the count when `count_in_message`) or the
// lattice outgrows its 192 vectors. `n` receives the number of entries.
bool Close_Operator_Table(std::span<const Grid_Operator> generators, std::span<const Grid_Operator> extra,
                          Grid_Lattice& lattice, std::span<Grid_Operator> table, int& n, bool count_in_message);

// Moves the proper rotations to the front, in order, when the table holds the inversion (they
// are then one representative of each pair R, -R); returns their count, or n without the
// inversion, whose translation goes to `inversion`.
int Split_Proper_Half(std::span<Grid_Operator> table, int n, bool& has_inversion, Vec3i& inversion);

// Turns generators into the reduced operator list of their group (count in: generators; out:
// reduced operators) and deduces lattice, centre and crystal system; sets the current lattice.
void Generate_Group_From_Generators(int& crystal_system, int& centre_code, int& lattice_index, int& count,
                                    std::span<Mat3i> rotations, std::span<Vec3f> translations,
                                    std::string& lattice_symbol, Vec3f& centre, int& generator_count,
                                    std::string& lattice_letter, int* centring_count = nullptr,
                                    std::vector<Vec3f>* centring_vectors = nullptr);

}  // namespace quellix::spacegroups

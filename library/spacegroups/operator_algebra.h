// Small operations on symmetry operators: application, comparison (exact or modulo a lattice),
// products, lattice translations, novelty in a list, hexagonal axes, group equality by texts,
// cosets, and the integer vector list record.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "math/small_types.h"
#include "spacegroups/spg_types.h"

namespace quellix::spacegroups {

// Rotation x + Translation, not reduced to the cell.
Vec3f Apply_Symmetry_Operator(const Symmetry_Operator_Type& op, const Vec3f& x);
// Equal rotations and translations within 2e-4 per component (no reduction modulo 1).
bool Equal_Symmetry_Operators(const Symmetry_Operator_Type& op1, const Symmetry_Operator_Type& op2);
// Equal rotations and translations differing by a lattice translation of the letter.
bool Equal_Operators_Modulo_Lattice(const Symmetry_Operator_Type& op1, const Symmetry_Operator_Type& op2,
                                    std::string_view lattice);
// op1 applied after op2; the translation is not reduced.
Symmetry_Operator_Type Multiply_Symmetry_Operators(const Symmetry_Operator_Type& op1,
                                                   const Symmetry_Operator_Type& op2);

// The non-zero centring vectors of a conventional lattice letter given as a whole text (A B C I R
// F in either case); false for a letter that has none (P, Z).
bool Conventional_Lattice_Vectors(std::string_view letter, std::span<const Vec3f>& out);

// True when v is an integer vector or differs from one by a centring vector of the letter
// (A B C I R F in either case; "Z" the current lattice's vectors).
bool Is_Lattice_Translation(const Vec3f& v, std::string_view lattice);
// The same test, with `centrings` (the zero vector first, as in a group record) standing for
// the vectors of "Z": a group's own lattice rather than the one built last.
bool Is_Lattice_Translation(const Vec3f& v, std::string_view lattice, std::span<const Vec3f> centrings);
// The same operation as Is_Lattice_Translation.
bool Is_Lattice_Vector(const Vec3f& v, std::string_view lattice);

// False when op equals one of the first n operators of the list.
bool Is_New_Operator(const Symmetry_Operator_Type& op, int n, std::span<const Symmetry_Operator_Type> list);
// True when a rotation 2..n has a first or second column whose absolute entries sum above 1.
bool Has_Hexagonal_Axes(int n, std::span<const Mat3i> rotations);
// Same multiplicity and every operator text of g1 among those of g2.
bool Equal_Space_Groups(const Spg_Type& g1, const Spg_Type& g2);
// Same multiplicity and every operator of a matched by one of b with the same rotation and a
// translation equal modulo integer translations (within 1e-3 per component).
bool Same_Operator_Sets(const Spg_Type& a, const Spg_Type& b);
// The operator text, then the distinct texts of g_j op, one per class modulo the centrings.
void Get_Coset_Operator_Texts(const Spg_Type& g, std::string_view op_text, int& n, std::span<std::string> texts);

// A list of integer vectors: count, a second integer, and the vectors as the columns of a
// 3-row (or 4-row) array.
struct Integer_Vector_List_Type {
  int Count = 0;
  int Second = 0;
  Matrix<int> Vectors;
};
// Fresh zero array of max(n, 0) columns (4 rows when four_rows is true), Count = n, Second = 0.
void Allocate_Integer_Vector_List(Integer_Vector_List_Type& list, int n, std::optional<bool> four_rows = std::nullopt);

}  // namespace quellix::spacegroups

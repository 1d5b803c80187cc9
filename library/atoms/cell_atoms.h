// The cell-atom list: every atom of the unit cell as plain arrays with room for a neighbour
// table, and the label-pair keys of its distinct distances.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "atoms/atom_types.h"
#include "math/small_types.h"
#include "spacegroups/spg_types.h"

namespace quellix::atoms {

// n atoms, m neighbour places each (both fixed at allocation). Neighbours[a][k] is the 0-based
// index of neighbour k of atom a.
struct Cell_Atom_List_Type {
  int Natoms = 0;
  std::vector<std::string> Names;  // [20]
  std::vector<Vec3f> Positions;
  std::vector<float> Charges;
  std::vector<float> Moments;
  std::vector<std::array<float, 10>> Free_Values;
  std::vector<int> N_Neighbours;
  std::vector<std::vector<int>> Neighbours;      // [atom][k]
  std::vector<std::vector<float>> Distances;     // [atom][k]
  std::vector<std::vector<Vec3f>> Translations;  // [atom][k]
  int N_Distinct = 0;
  std::vector<float> Distinct_Distances;  // m x n
  std::vector<std::string> Pair_Keys;     // m x n, the key in the first 8 characters
};

// Sizes the list for n x mult atoms and a neighbour extent from the sphere of radius dmax;
// arrays already present keep their sizes and are cleared.
void Allocate_Cell_Atom_List(int n, int mult, float dmax, Cell_Atom_List_Type& list);
void Deallocate_Cell_Atom_List(Cell_Atom_List_Type& list);

// Writes the images of every atom into the list (names label_1, label_2, ...), sets each atom's
// Mult and, with print, lists them on the unit. The conventional set uses every operator, the
// primitive one the operators without centring copies.
void Fill_Cell_Atom_List(int unit, bool print, bool conventional, const spacegroups::Spg_Type& spg,
                         Atom_List_Type& atoms, Cell_Atom_List_Type& list);

void Atom_List_To_Cell_Atom_List(const Atom_List_Type& atoms, Cell_Atom_List_Type& list);
// Copies the cell atoms into the existing records of atoms.
void Cell_Atom_List_To_Atom_List(const Cell_Atom_List_Type& list, Atom_List_Type& atoms);

// The 8-character key: the stems (text before the first "_") of the two labels, four
// characters each.
std::string Get_Label_Pair_Key(std::string_view label1, std::string_view label2);
// True when the stems of both labels form the key's pair in either order.
bool Match_Label_Pair(std::string_view label1, std::string_view label2, std::string_view key);

}  // namespace quellix::atoms

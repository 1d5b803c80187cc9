// Scattering weights of the species and the pair-weight table of every pattern and phase.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <array>

#include "atoms/atom_types.h"
#include "math/small_types.h"
#include "metrics/cell.h"
#include "system/one_based.h"

namespace pelgrin {

// The pair data of one pattern and phase; pairs numbered from 1 (entry 0 unused),
// The pair number of asymmetric-unit atoms i and k (from 1) is Pair_Number(k, i), a symmetric
// table 0..nat by 0..nat; the per-pair records run from 1.
struct Pair_Weight_Set {
  int Nat = 0;
  quellix::Slot_Vector<std::string> Pair_Label;  // [20] "label_i-label_j"
  quellix::Slot_Vector<float> Pair_Weight;       // b_i b_j / <b>^2
  quellix::Table2<int, 0, 0> Pair_Number;
  quellix::Slot_Vector<float> Site_Weight_I, Site_Weight_J;
  quellix::Slot_Vector<std::array<float, 6>> Pair_Tensor;  // per pair, filled by Calc_Pair_Displacement_Tensors
  int Number(int i, int k) const { return Pair_Number(k, i); }
};

// Pair_Weights[pattern][phase], both from 1.
inline quellix::Slot_Vector<quellix::Slot_Vector<Pair_Weight_Set>> Pair_Weights;

// The atomic number (radiation 0, X-rays) or the coherent neutron scattering length in
// 10^-12 cm (radiation 1) of a species; any other radiation ends the run.
float Get_Scattering_Weight(int radiation, std::string_view symbol);

// Builds Pair_Weights for every pattern and phase of the model. A phase whose mean scattering
// weight is 0 for a pattern has no pair weights and ends the run with a message.
void Set_Radiation_Type();

// The formula of an atom list: each chemical symbol in order of first appearance followed by
// its summed occupancy x n written with f10.3 ("C1.000O2.000"); blank for an empty list.
void Build_Chemical_Formula(const quellix::atoms::Atom_List_Type& atoms, int n, std::string& text);
// Mass density (g/cm^3) and number density (atoms per A^3) of an atom list in volume v, each
// atom counted occupancy x n times; both 0 without atoms or without a positive volume.
void Calc_Densities(const quellix::atoms::Atom_List_Type& atoms, int n, float v, float& number_density,
                    float& mass_density);

// The per-atom arrays of a phase's unit-cell atoms expanded into the atom list of its na x nb x nc
// super-cell (labels label_iaibic, coordinates ((ia + x) / na, ...)), with the generating
// operator and the parent (from 1) of every copy in column f of the given tables.
struct Cell_Atom_Arrays {
  std::vector<std::string> Label, Chem, Sfac, Thermal;
  std::vector<float> Occ, Biso;
  std::vector<quellix::Vec3f> X;
  std::vector<std::array<float, 6>> U;
  std::vector<int> Operator, Parent;
};
void Build_Supercell_Atom_List(int f, const Cell_Atom_Arrays& atoms, const std::array<int, 3>& supcel,
                               quellix::atoms::Atom_List_Type& list,
                               quellix::Slot_Vector<quellix::Slot_Vector<int>>& atom_operator,
                               quellix::Slot_Vector<quellix::Slot_Vector<int>>& atom_parent);
// Pair_Tensor of every site pair of the set: R = GD N (U_i + U_j) N GD (N = diag(a*, b*, c*)),
// stored 11, 22, 33, 12, 13, 23, so that delta^T R delta / d^2 is the pair's mean-square
// displacement along delta.
void Calc_Pair_Displacement_Tensors(const quellix::atoms::Atom_List_Type& atoms,
                                    const quellix::metrics::Cell_Type& cell, Pair_Weight_Set& set);

}  // namespace pelgrin

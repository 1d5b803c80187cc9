// Soft geometric restraints of a structure (DFIX distances, AFIX angles, TFIX torsion angles):
// the lists, their sizing from the lines of the input, the line readers and the report.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "atoms/atom_types.h"
#include "structures/structure_file_frame.h"
#include "system/one_based.h"

namespace quellix::refinement_codes {

// A restraint on n atoms (2, 3 or 4): Atoms are positions in the atom list (from 1); the
// symmetry codes ("_n.klm", 8 characters, blank for none) belong to atoms 2 to n.
template <int N>
struct Restraint_Record {
  float Target = 0;
  float Calc = 0;
  float Sigma = 0;
  std::array<int, N> Atoms{};
  std::array<std::string, N - 1> Sym_Codes{};
};
using Dist_Restr_Type = Restraint_Record<2>;
using Angle_Restr_Type = Restraint_Record<3>;
using Torsion_Restr_Type = Restraint_Record<4>;

struct Restraint_Lists_Type {
  int N_Dist_Restr = 0;
  int N_Angle_Restr = 0;
  int N_Torsion_Restr = 0;
  Slot_Vector<Dist_Restr_Type> Dist_Restraints;  // numbered from 1; empty when none was counted
  Slot_Vector<Angle_Restr_Type> Angle_Restraints;
  Slot_Vector<Torsion_Restr_Type> Torsion_Restraints;
};

// ---- Module state ------------------------------------------------------------------------------
inline Restraint_Lists_Type Restraint_Lists;

// Empties the lists and sizes them from the AFIX, DFIX and TFIX lines of the file (by word
// counts: the atom groups each line can hold).
void Allocate_Restraint_Lists(const structures::File_Lines_Type& lines);
// The same over several files; element f of each count array becomes the number of DFIX, AFIX,
// TFIX lines of file f. The number of files is the size of n_dfix.
void Allocate_Restraint_Lists_Args(const std::vector<structures::File_Lines_Type>& files, std::vector<int>& n_dfix,
                                   std::vector<int>& n_afix, std::vector<int>& n_tfix);

// Read one restraint line after its keyword: a value, an optional sigma, then groups of atom
// names (the first of each group a plain label, later ones label_code). A failure leaves the
// lists unchanged and sets the module error state; a full list is refused the same way.
void Read_DFIX_Line(std::string_view text, const atoms::Atom_List_Type& atoms);
void Read_AFIX_Line(std::string_view text, const atoms::Atom_List_Type& atoms);
void Read_TFIX_Line(std::string_view text, const atoms::Atom_List_Type& atoms);

// Imposed and calculated values of every restraint, with the cost of each kind.
void Write_Restraints_ObsCalc(const atoms::Atom_List_Type& atoms, std::optional<int> unit = std::nullopt);

}  // namespace quellix::refinement_codes

// The refinable parameters of a Pelgrin run: the non-atomic parameter list, the fit conditions,
// the GVARY and VARY lines, the free status of every parameter, and the cell constraints that put
// a parameter vector back into the model.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "leastsquares/lsq_types.h"
#include "pdf_model.h"
#include "refinement_codes/nonatomic_types.h"
#include "system/one_based.h"

namespace pelgrin {

using Fit_Conditions_Type = quellix::leastsquares::LSQ_Control_Type;

inline constexpr int Max_Instruction_Lines = 50;

// Three entries per pattern (Scalef_, Qdamp_, Qbroad_), then eleven per phase (xfract_, delta1_,
// delta2_, Cell-a_ .. Cell-gamma_, Size_, Sharpf_), each name followed by its two-digit number.
inline quellix::refinement_codes::NonAtomic_Parameter_List_Type NonAtomic_Params;
inline Fit_Conditions_Type Fit_Conditions;
inline std::vector<std::string> GVary_Lines, Vary_Lines;
inline int N_GVary = 0, N_Vary = 0;
// Cosines and sines of alpha, beta, gamma per phase (entry 0 unused).
inline quellix::Slot_Vector<std::array<float, 3>> Cell_Angle_Cos, Cell_Angle_Sin;
// Free status: one flag per non-atomic entry (from 1), and per phase eleven per atom in the
// order occupancy, Biso, x, y, z, U11, U22, U33, U12, U13, U23. Flags are 1 or 0.
inline quellix::Slot_Vector<char> Free_NonAtomic;
struct Atom_Free_Flags_Type {
  int Natoms = 0;
  std::vector<std::array<bool, 11>> Flags;
};
inline quellix::Slot_Vector<Atom_Free_Flags_Type> Free_Atoms;
// Restraints of each phase's file: distances, angles and torsions (entry 0 unused).
inline quellix::Slots<int, Max_Phases> N_Dfix_Phase{}, N_Afix_Phase{}, N_Tfix_Phase{};

// Index (from 1) of a phase's entry of NonAtomic_Params: k = 1 xfract .. 11 Sharpf.
inline int Phase_Entry(int phase, int k, int n_patterns) { return 3 * n_patterns + 11 * (phase - 1) + k; }

// Builds the parameter list, reads the lsq_conditions block, the GVARY/VARY lines and the codes;
// refine tells whether anything is to be refined. With a unit the conditions and the list of all
// parameters are written on it.
void Read_Codes_And_Conditions(bool& refine, std::optional<int> unit = std::nullopt, int* n_vary = nullptr,
                               std::vector<std::string>* vary_lines = nullptr);
// The free status of every parameter and the list of all parameters with codes, on the unit.
void Write_All_Parameters(int unit);
// The non-atomic list with n entries (at least 3 N_Patterns + 11 N_Phases), without codes.
void Build_NonAtomic_Parameter_List(int n);

// Puts the parameter vector (mode "v" values, otherwise "s" shifts) into the model, ties each
// cell to its crystal system and rebuilds the cells and super-cell atoms.
void Apply_Cell_Constraints(std::optional<std::string_view> mode = std::nullopt);
// The cell part alone for phase k, from the records as they stand.
void Apply_Cell_Constraints_Phase(int k);

}  // namespace pelgrin

// The per-cycle result routine of the least-squares refinement: the shifts of every refined
// value applied to the model (atoms, profile and global parameters of each phase and pattern,
// the pattern's global parameters), the values, shifts and standard deviations stored per
// refined parameter, and their listings in the listing (.out, unit 7), summary (.sum, unit 8)
// and results (.rpa, unit 2) files.
#pragma once

#include <array>
#include <string>

#include "pcr/pcr_model.h"
#include "pcr/pcr_phase_model.h"
#include "base/run_arrays.h"
#include "system/one_based.h"

namespace tarnvale {

// The flags of a cycle listing: final (the last cycle or the convergence pass) and list (final,
// or Sho 0).
struct Cycle_Flags {
  bool Final = false;
  bool List = false;
  int Cycle = 0;
};

// Work arrays of one (phase, pattern) pair of the profile listing, rewritten by every call of
// List_Cycle_Profile_Parameters; entries 1..1800 (slots), cells 1..6.
struct Profile_Work_Type {
  quellix::Slot_Vector<float> PAR_SIG{PCR_Max_Profile_Parameters};
  quellix::Slot_Vector<float> PAR_SHIFT{PCR_Max_Profile_Parameters};
  quellix::Slots<float, 6> NEW_CELL{};
  quellix::Slots<quellix::Slots<float, 6>, 6> CELL_COV{};
  // Shifts and deviations of the propagation-vector components, one row per vector slot.
  quellix::Slots<Vec3f, Max_Vector_Slots> Kvec_Shift{}, Kvec_Sigma{};
};
inline Profile_Work_Type Profile_Work;

// The method labels of the patterns: "L.S.", or "M.L." for refined patterns with Iwg 1.
inline quellix::Slots<std::string, PCR_Max_Patterns> Pattern_Method_Label;

// The cycle driver's entry: applies and lists the shifts of the cycle (completion 123: the
// convergence pass, shifts zero, everything listed as final).
void List_Cycle_Atoms(int cycle, int completion);

// Shifts, guards, cell and listing of the profile and global parameters of phase in pattern.
void List_Cycle_Profile_Parameters(int pattern, int phase, int& NPOUT, bool list_out, bool list_sum);

// The further blocks of a (phase, pattern) pair: the guards of the multi-axial preferred
// orientation (diverging r or fractions back to their values before the cycle with halved
// multipliers, the last fraction what the others leave), its table, shift, strain and size
// listings; a further parameter of pattern 1; the blocks of an integrated-intensity phase.
void Multi_Axial_Guards(int phase, int pattern);
void List_Multi_Axial_And_Microstructure(int phase, int pattern, bool list_out, bool list_sum);
void List_Further_Parameter(int phase, int e, bool list_out, bool list_sum);
// The S_HKL strain parameters of the phase's Laue class (Strain-Model), from slot 18 on.
void List_SHKL_Strain(int phase, int pattern, bool list_out, bool list_sum);
void List_Integrated_Intensity_Phase(int phase, int pattern, bool list_out, bool list_sum);

// Starts a cycle of the profile listings: the propagation vectors of each phase move once in it,
// in the call of the first pattern that holds the phase.
void Next_Profile_Cycle();

// Principal axes of the displacement tensor of an anisotropic atom of phase p from its betas
// times 10^4 (b11, b22, b33, b12, b13, b23), listed in the listing file.
void List_U_Eigenvalues(int p, const std::array<float, 6>& betas);

// The pattern part of the cycle listing: global parameters, backgrounds and R-factors of every
// refined pattern, the linear restraints, the out-of-limits list and the chi-square line.
void List_Cycle_Pattern_Parameters(const Cycle_Flags& flags);

// ---- the common update of one refined value, shared by the listings

// A refined-parameter number within the run's parameter arrays.
inline bool Valid_Parameter(int i) { return i >= 1 && i <= Refined_Params.RJAC.n1; }
// Standard deviation |m sqrt|RJAC(i,i)||, 0 for i = 0.
float Refined_Sigma(int i, float m);
// Stores VALX, SVALX, DVX of parameter i: a value with a positive multiplier defines them (the
// first one met); a parameter met only with negative multipliers keeps its first value.
void Record_Refined_Value(int i, float value, float sigma, float shift, float m);
// Shifts value (refined-parameter number i, multiplier m, relaxation r) and records it; shift and
// sigma are returned (0 for a value that is not refined).
void Update_Refined_Value(float& value, int i, float m, float r, float& shift, float& sigma);

// Reflection count of phase p in pattern n.
int Phase_Reflections(int p, int n);
// The phase contributes to pattern n.
bool Phase_In_Pattern(int p, int n);
// Pattern n is refined and holds powder data.
bool Pattern_Refined(int n);

}  // namespace tarnvale

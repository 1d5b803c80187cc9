// The cost terms of the optimizer: their selection and weights from the input lines, the two
// listings, the twelve term routines and the combined cost function with its incremental path.
#pragma once

#include <span>

#include "structures/structure_file_frame.h"

namespace varcosin {

// Fills Cost_Function_Parameters from the input lines and the expected coordination numbers of
// the atoms of A; builds Ac and the coordination tables when C5, C6 or C9 is selected. Failure:
// Cost_Function_Parameters.Error and .Message.
void Readn_Set_CostFunctPars(const quellix::structures::File_Lines_Type& file_cost);
void List_Cost_Terms(int unit);
void List_Final_Costs(int unit);

// ---- Terms (the model must be current) ---------------------------------------------------------
void Cost_F2obs_F2cal(float& cost);
void Cost_Fobs_Fcal(float& cost);
void Cost_Distance_Restraints(float& cost);
void Cost_Distance_Restraints_Atom(int atom, float& cost);  // atom numbered from 1
void Cost_Angle_Restraints(float& cost);
void Cost_Angle_Restraints_Atom(int atom, float& cost);
void Cost_Torsion_Restraints(float& cost);
void Cost_Torsion_Restraints_Atom(int atom, float& cost);
void Cost_FoFc_Powder(float& cost);
void Cost_Coordination(float& cost);
void Cost_Anti_Bump(float& cost);
void Cost_Powder_Profile(float& cost);

// A torsion-angle difference brought into [-180, 180).
float Reduced_Angle_Difference(float obs, float calc);

// ---- Combined cost -------------------------------------------------------------------------------
// The weighted sum of the selected terms for the parameter values v (entries 0 .. NP-1 are
// parameters 1 .. NP). A trial that differs from the previous one in exactly one parameter
// owned by one atom recomputes only what depends on that atom; every other trial is evaluated
// in full. Both give the same value.
void Optimizer_Cost(std::span<const float> v, float& cost);
// Forgets the previous trial and the owners of the parameters: the next call takes the full
// path. To be called after the refinement codes or the model change.
void Reset_Optimizer_Cost();
// Forces the full path on every call (for comparisons and benchmarks).
inline bool Optimizer_Cost_Full_Only = false;

}  // namespace varcosin

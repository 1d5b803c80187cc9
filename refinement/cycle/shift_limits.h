// Parameter shifts held inside their box limits, the per-cycle marks they use, and the common
// update of one refined value: its shift, deviation and the values recorded per parameter.
#pragma once

#include <cstdint>
#include <vector>

#include "base/run_arrays.h"
#include "model/pcr_model.h"
#include "system/one_based.h"

namespace tarnvale {

// Work lists of the shifts of one cycle, rebuilt at the start of every cycle's shifts.
struct Cycle_Work_Type {
  int NPOUT = 0;                            // entries of JPOUT recorded in this cycle
  quellix::Slot_Vector<Run_Flag> Recorded;  // 1..1800: VALX, SVALX, DVX of parameter i stored
  // The code multiplier of the first value of each limited parameter met in this cycle: later
  // values of the parameter move by SHF(i) * m / that multiplier, so constrained values keep
  // their relation when the first one is cut at a limit.
  quellix::Slot_Vector<float> First_Multiplier;
};
inline Cycle_Work_Type Cycle_Work;

inline constexpr int Recorded_Slots = 1800;

// Clears the Recorded and NPOUT of work, and IANA(1..nfitpar) of params when box limits are in use.
void Start_Cycle_Work(int nfitpar, bool limits_in_use, Refined_Params_Type& params, Cycle_Work_Type& work);

// Moves value by shift, or, for a parameter with box limits, tests the first value of parameter
// i met in the cycle against VLIM1(i)..VLIM2(i) (a value beyond is set to the limit and recorded
// in JPOUT as -i or +i) and moves every later value by the same effective shift scaled by its
// multiplier relative to the first one's. An angle of a rigid group (VL_Ch(i) set: held in
// radians) is first taken by whole turns to its equivalent within the limits (or nearest them).
// The limits, IANA, SHF and JPOUT are those of params, the first multipliers and NPOUT those of
// work.
void Apply_Shift_With_Limits(float& value, float shift, float multiplier, int i, Refined_Params_Type& params,
                             Cycle_Work_Type& work);

// The equivalent of an angle (radians) by whole turns that lies within lower..upper; when none
// does (limits less than a turn apart), the equivalent nearest to them, just beyond the nearer
// limit. An angle within the limits, limits that are no finite range and an angle that is no
// number come back as they are.
float Angle_Within_Limits(float angle, float lower, float upper);

// The common update of a refined value: shift = R m VX(i), through the limits when Nre of pcr is
// not 0 and i <= NFITPAR, else added; returns the shift.
float Shift_Refined_Value(float& value, float relaxation, float multiplier, int i, const PCR_Control_Type& pcr,
                          Refined_Params_Type& params, Cycle_Work_Type& work);

// A refined-parameter number within the parameter arrays of params.
inline bool Valid_Parameter(int i, const Refined_Params_Type& params) { return i >= 1 && i <= params.RJAC.n1; }
// Standard deviation |m sqrt|RJAC(i,i)|| of params, 0 for i = 0.
float Refined_Sigma(int i, float m, const Refined_Params_Type& params);
// Stores VALX, SVALX, DVX of parameter i in params: a value with a positive multiplier defines
// them (the first one met); a parameter met only with negative multipliers keeps its first value.
// The parameters stored so far are the Recorded of work.
void Record_Refined_Value(int i, float value, float sigma, float shift, float m, Refined_Params_Type& params,
                          Cycle_Work_Type& work);
// Shifts value (refined-parameter number i, multiplier m, relaxation r) and records it; shift and
// sigma are returned (0 for a value that is not refined), through the box limits of work.
void Update_Refined_Value(float& value, int i, float m, float r, float& shift, float& sigma,
                          const PCR_Control_Type& pcr, Refined_Params_Type& params, Cycle_Work_Type& work);

}  // namespace tarnvale

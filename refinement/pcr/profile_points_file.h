// The profile points of a pattern for a simulated-annealing search (a ".spr" file): observed,
// calculated and background values, variance and position of each point with the contribution
// factors of the reflections that reach it.
#pragma once

#include "base/step_status.h"
#include "system/one_based.h"

namespace tarnvale {

struct Spr_Point_Type {
  float Yobs = 0.0f;
  float Ycal = 0.0f;
  float Backg = 0.0f;
  float Sigma2 = 0.0f;
  float X_Pos = 0.0f;
  int N_Contrib = 0;  // NRef2 - NRef1 + 1
  int Ref_Lo = 0;     // max(MaxREFLX - NRef2, 0) + 1
  // Contrib(k), k = 1..N_Contrib: the factor of reflection NRef1 + k - 1 (entry 0 unused).
  quellix::Slot_Vector<float> Contrib = quellix::Slot_Vector<float>(0);
};

// The last file read: its records 1..Npoints (entry 0 unused), the sum of the observed values
// and the mean variance.
struct Spr_Data_Type {
  quellix::Slot_Vector<Spr_Point_Type> Points = quellix::Slot_Vector<Spr_Point_Type>(0);
  int Npoints = 0;
  float Sum_Yobs = 0.0f;
  float Mean_Sigma2 = 0.0f;
};

inline Spr_Data_Type Spr_Data;

// Reads the profile-points file named by Spr_File of the pattern (".spr" added to a name without
// a dot). Reads PCR_Patterns[pattern].Spr_File, PCR_Settings.Num_Ref and the run dimensions
// (MaxPOINT, MaxREFLX); writes Spr_Data and, when
// it was 0, PCR_Settings.Num_Ref. Format_Error: the file could not be opened or read; the line
// decoder's error code is 100 with one message line naming the file, and the data of an earlier
// reading are kept when the file could not be opened.
[[nodiscard]] Step_Status Read_Profile_Points_File(int pattern);

}  // namespace tarnvale

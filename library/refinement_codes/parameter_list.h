// The one list of refinable parameters shared by every model that carries codes, and the
// module's error state.
//
// A refinable quantity of a model carries an integer code and a real multiplier: code 0 means
// fixed, code n means the quantity equals its multiplier times Param_Value[n]. Arrays are
// numbered from 1 (slot 0 unused).
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "system/one_based.h"

namespace quellix::refinement_codes {

struct Refinable_Parameter_List_Type {
  int Param_Count = 0;
  int Param_Max = 0;
  int Equal_Count = 0;
  Slot_Vector<float> Param_Value;
  Slot_Vector<std::string> Param_Name;             // [20], blank-padded
  Slot_Vector<std::array<float, 3>> Param_Bounds;  // lower bound, upper bound, step
  Slot_Vector<int> Param_Condition;
  Slot_Vector<int> Param_Owner;
  Slot_Vector<float> Param_Sigma;
  Slot_Vector<float> Param_Shift;
};

// ---- Module state ------------------------------------------------------------------------------
inline Refinable_Parameter_List_Type Refinable_Parameter_List;
inline bool Refcodes_Error = false;
inline std::string Refcodes_Error_Message = std::string(150, ' ');

// Clears the error flag and blanks the message.
void Reset_Refcodes_Error();
// Sets the error flag and the message (cut or padded to 150 characters).
void Set_Refcodes_Error(std::string_view message);

// Gives the list room for n entries, all cleared, and empties it (both counts back to 0, so that
// a smaller list is never overrun by old counts). n <= 0 leaves the arrays absent.
void Allocate_Refinable_Parameters(int n);

// Removes entry n (1 to Param_Count): every later entry moves down one place in all arrays,
// standard deviations and shifts included. Other values of n change nothing.
void Delete_Refinable_Parameter(int n);

// Appends an entry (value, name cut at 20 characters, bounds, step, condition, owner) and
// returns its number; a full list is refused with an error and 0 is returned.
int Add_Refinable_Parameter(float value, std::string_view name, float lower, float upper, float step, int condition,
                            int owner);

}  // namespace quellix::refinement_codes

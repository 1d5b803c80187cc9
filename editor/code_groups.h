// The names of the coded values of one family as the constraint and restraint dialogs list them
// (20 characters each, over the counts of code_cells.h), and the code a symbolic name stands for.
#pragma once

#include <string>

#include "system/one_based.h"

namespace tarnvale::editor {

inline constexpr int Group_Name_Length = 20;

// The group's list after Count_Codes_In_Group: names 1..count (slot 0 unused), each padded to 20.
// Only slot 0 after a release; empty for a word of no family.
quellix::Slot_Vector<std::string> Group_Parameter_List(const std::string& word);
// Releases the four lists (counts 0, no names), so that a later dialog never sees stale names.
void Free_Group_Parameter_Lists();

// The code of the value a symbolic name stands for (blanks and anything from "Factor:" on
// ignored), or nullptr when the name resolves to no value of the model.
float* Parameter_Code(const std::string& name);
// The parameter number of that code; 0 when the name resolves to none or carries no number.
int Parameter_Number_Of(const std::string& name);

}  // namespace tarnvale::editor

// The list of refinable parameters and the module's error state.
#include "refinement_codes/parameter_list.h"

#include "refinement_codes/models.h"
#include "strings/fixed_text.h"

namespace quellix::refinement_codes {

// Keeps the parallel arrays of the refinable-parameter list in step and records failures as a flag
// with a fixed-width message. Allocation sets the capacity; entries are then appended after the
// last one or removed by closing the gap, so the used slots run from 1 to Param_Count without
// holes. The error flag stays set until it is reset, and a later successful append does not clear
// it.
void Reset_Refcodes_Error() {
  Refcodes_Error = false;
  Refcodes_Error_Message.assign(150, ' ');
}

void Set_Refcodes_Error(std::string_view message) {
  Refcodes_Error = true;
  Refcodes_Error_Message = strings::Fit_Text(message, 150);
}

void Allocate_Refinable_Parameters(int n) {
  auto& l = Refinable_Parameter_List;
  // Slots 0..n, or none at all for n <= 0.
  const auto make = [n](auto& array, const auto& value) {
    array = {};
    if (n > 0) array.Resize(n, value);
  };
  make(l.Param_Value, 0.0f);
  make(l.Param_Name, std::string(20, ' '));
  make(l.Param_Bounds, std::array<float, 3>{});
  make(l.Param_Condition, 0);
  make(l.Param_Owner, 0);
  make(l.Param_Sigma, 0.0f);
  make(l.Param_Shift, 0.0f);
  l.Param_Max = n > 0 ? n : 0;
  l.Param_Count = 0;
  l.Equal_Count = 0;
  Release_Bound_Models();  // the models' codes pointed into the old list
}

void Delete_Refinable_Parameter(int n) {
  auto& l = Refinable_Parameter_List;
  if (n < 1 || n > l.Param_Count) return;
  // Ascending order matters, since each slot is read before it is overwritten: with five entries
  // and n = 3, slot 4 goes to 3, then 5 to 4.
  for (int i = n; i < l.Param_Count; ++i) {
    l.Param_Value[i] = l.Param_Value[i + 1];
    l.Param_Name[i] = l.Param_Name[i + 1];
    l.Param_Bounds[i] = l.Param_Bounds[i + 1];
    l.Param_Condition[i] = l.Param_Condition[i + 1];
    l.Param_Owner[i] = l.Param_Owner[i + 1];
    l.Param_Sigma[i] = l.Param_Sigma[i + 1];
    l.Param_Shift[i] = l.Param_Shift[i + 1];
  }
  // The old last slot still holds a duplicate, or the deleted entry itself when n was the last.
  const int last = l.Param_Count;
  l.Param_Value[last] = 0;
  l.Param_Name[last].assign(20, ' ');
  l.Param_Bounds[last] = {0, 0, 0};
  l.Param_Condition[last] = 0;
  l.Param_Owner[last] = 0;
  l.Param_Sigma[last] = 0;
  l.Param_Shift[last] = 0;
  --l.Param_Count;
}

int Add_Refinable_Parameter(float value, std::string_view name, float lower, float upper, float step, int condition,
                            int owner) {
  auto& l = Refinable_Parameter_List;
  // Before any allocation Param_Max is 0, so the first append is refused as well.
  if (l.Param_Count >= l.Param_Max) {
    Set_Refcodes_Error(std::string("The list of refinable parameters is full: no room for ") +
                       std::string(strings::Trim_Right(name)));
    return 0;
  }
  const int n = ++l.Param_Count;
  l.Param_Value[n] = value;
  l.Param_Name[n] = strings::Fit_Text(name, 20);
  l.Param_Bounds[n] = {lower, upper, step};
  l.Param_Condition[n] = condition;
  l.Param_Owner[n] = owner;
  return n;
}

}  // namespace quellix::refinement_codes

#include "patterns_dialog.h"

#include <algorithm>
#include <string>

#include "dialog_fields.h"
#include "editor_state.h"
#include "model_operations.h"
#include "model/pcr_model.h"
#include "model/pattern_operations.h"
#include "base/run_arrays.h"
#include "model/pcr_codes.h"

namespace tarnvale::editor {

namespace {

void Show(Patterns_Controls& c) {
  const int n = PCR.NPATT;
  // One digit each for the dialog's seven patterns; a model read with more shows its count whole.
  c.Label = "Pattern: " + std::to_string(c.Current) + "/" + std::to_string(n);
  if (c.Current >= 1) c.Weight = Field_Real_Text(PCR.W_PAT[c.Current], Weight_Format);
  c.First = c.Previous = c.Current > 1;
  c.Next = c.Last = c.Current >= 1 && c.Current < n;
  c.Delete = c.Current >= 1;
  c.Pages = n >= 1 && c.Current >= 1;
  c.Background = c.Pages && PCR.Cry == Cry_Profile;
  c.Weight_Enabled = c.Pages && !(n == 1 && PCR.Single_Pattern_Form);
  c.Add = n < Dialog_Max_Patterns;
}

void Store_Weight(const Patterns_Controls& c) {
  if (c.Current < 1 || !c.Weight_Enabled) return;
  float& w = PCR.W_PAT[c.Current];
  float v = w;
  if (Store_Field_Real(c.Weight, v, Weight_Format) && v >= 0.0f && v <= 1.0f) w = v;
}

}  // namespace

Patterns_Controls Open_Patterns() {
  Patterns_Controls c;
  c.Current = PCR.NPATT > 0 ? 1 : 0;
  c.Weight = "1.0000";
  Show(c);
  return c;
}

void Patterns_Step(Patterns_Controls& c, Patterns_Command command) {
  const int n = PCR.NPATT;
  if (command != Patterns_Command::Add) Store_Weight(c);
  switch (command) {
    case Patterns_Command::First: c.Current = std::min(1, n); break;
    case Patterns_Command::Last: c.Current = n; break;
    case Patterns_Command::Previous: c.Current = std::max(c.Current - 1, std::min(1, n)); break;
    case Patterns_Command::Next: c.Current = std::min(c.Current + 1, n); break;
    case Patterns_Command::Add: {
      Store_Weight(c);
      // The dialog shows seven patterns; a model holding more keeps them as read. Run arrays
      // that cannot be given the room are told in the error box.
      std::string message;
      if (n < Dialog_Max_Patterns && Add_Pattern_Slot(&message)) {
        PCR.NPATT = n + 1;
        PCR.W_PAT[n + 1] = 1.0f;
        c.Current = n + 1;
      } else {
        c.Current = n;
        if (!message.empty()) Show_Error(message);
      }
      break;
    }
    case Patterns_Command::Delete:
      if (c.Current < 1) break;
      if (c.Current == n) {
        // The last pattern: its columns of the run arrays go, and its slot is reset so that a
        // later Add does not bring its values back.
        std::string message;
        if (Run_Array_State.Allocated && n >= 2 && !Decrease_Patterns(n, &message)) {
          Show_Error(message);
          break;
        }
        Reset_Pattern_Slot(n);
        PCR.NPATT = std::max(n - 1, 0);
        c.Current = PCR.NPATT;
      } else {
        // A failure leaves the model as it was and is told in the error box.
        std::string message;
        if (Delete_Pattern(c.Current, &message)) {
          PCR.NPATT = std::max(n - 1, 0);
        } else if (!message.empty()) {
          Show_Error(message);
        }
      }
      break;
  }
  Show(c);
}

void Close_Patterns(const Patterns_Controls& c) {
  Store_Weight(c);
  if (PCR.NPATT != 1) PCR.Single_Pattern_Form = false;
}

}  // namespace tarnvale::editor

// The Patterns dialog (107) without its window: the pattern shown, its label and weight, the
// states of the navigation and page buttons, and the commands First, Previous, Add, Delete, Next,
// Last and OK over the model.
#pragma once

#include <string>

namespace tarnvale::editor {

inline constexpr int Dialog_Max_Patterns = 7;
inline constexpr const char* Weight_Format = "(f6.4)";

struct Patterns_Controls {
  int Current = 0;
  std::string Label;   // 1035, "Pattern: c/n"
  std::string Weight;  // 1132
  bool Weight_Enabled = false;
  bool First = false, Previous = false, Add = true, Delete = false, Next = false, Last = false;
  bool Pages = false;       // 1022, 1133, 1134, 1039, 1129
  bool Background = false;  // 1133 (also off for single-crystal data)
};

enum class Patterns_Command { First, Previous, Add, Delete, Next, Last };

Patterns_Controls Open_Patterns();
// A navigation, Add or Delete button: the weight field is stored for the pattern shown first
// (the text as shown keeps the model's weight). Add stops at seven patterns; a new pattern
// starts from a reset slot with weight 1. Patterns beyond the dialog's seven are kept as read.
// A Delete whose run arrays cannot be resized leaves the model as it was and shows the failure
// in the error box.
void Patterns_Step(Patterns_Controls& controls, Patterns_Command command);
// OK: the weight stored; a model of more than one pattern leaves the single-pattern form.
void Close_Patterns(const Patterns_Controls& controls);

}  // namespace tarnvale::editor

// The Phases dialog (101) without its window: the phase shown, its name, calculation kind and
// weight-percentage coefficient, the states of the navigation and per-phase buttons, and the
// commands First, Previous, Add, Delete, Next, Last and OK over the model.
#pragma once

#include <string>

namespace tarnvale::editor {

inline constexpr int Dialog_Max_Phases = 16;
inline constexpr int Phase_Name_Length = 164;
inline constexpr int Calculation_Items = 13;
inline constexpr const char* ATZ_Format = "(f8.2)";
inline constexpr const char* Phases_Rule_Note =
    "OK stores the name, calculation and coefficient of the phase shown; moving to another phase drops "
    "what was typed";

// The text of item 1..13 of the list 1270 and the calculation kind it stands for.
const char* Calculation_Text(int item);
int Calculation_Jbt(int item);
// The item of a calculation kind; 0 for a kind the list does not hold (such a kind is shown
// with no item selected and kept as read unless an item is chosen).
int Calculation_Item(int jbt);

struct Phases_Controls {
  int Current = 0;
  std::string Title = "Phase Information: Phase 1";
  std::string Name;         // 1239
  int Item = 1;             // 1270, 0 none selected
  bool Automatic = false;   // 1205 selected (else 1206)
  std::string Coefficient;  // 1268
  bool Coefficient_Enabled = false;
  bool Phase_Fields = false;   // 1239, 1270, 1232
  bool Contributions = false;  // 1283
  bool First = false, Previous = false, Add = true, Delete = false, Next = false, Last = false;
  // The line under the fields that says what OK stores, and which phase's typing a move dropped.
  std::string Note = Phases_Rule_Note;
};

enum class Phases_Command { First, Previous, Add, Delete, Next, Last };

Phases_Controls Open_Phases();
// A navigation, Add or Delete button, with the controls as the user left them. What was typed
// for the phase left is dropped, and the note then names that phase; the phase shown gets its
// stored name, kind and coefficient, the radio buttons following its ATZ. Add stops at 16 phases;
// a new phase starts from a reset slot with no atoms.
void Phases_Step(Phases_Controls& controls, Phases_Command command);
// A click on 1205 (automatic) or 1206 (provided by user).
void Phases_Radio(Phases_Controls& controls, bool automatic);
// The kind the buttons "Symmetry" pass on: that of the item selected, else the stored one.
int Selected_Jbt(const Phases_Controls& controls);
// OK: the name, kind and coefficient of the phase shown (a coefficient text left as shown keeps
// the model's value; a text that is not a number in 0..1e15 keeps it too). Nothing with no phase.
// A new kind frees the codes it refines no more (Free_Codes_Of_Phase_Kind).
void Close_Phases(const Phases_Controls& controls);

}  // namespace tarnvale::editor

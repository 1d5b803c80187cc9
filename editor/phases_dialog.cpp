/*
 * Runs the Phases dialog as plain state: one Phases_Controls value is filled from the global PCR
 * and PCR_Phases, changed by the user, and read back on OK. Open_Phases fills it first, then
 * Phases_Step moves, adds or deletes and refills it through Show, and Close_Phases writes the
 * phase shown back. Add and Delete change the model at once, while the name, kind and coefficient
 * reach it only through Close_Phases. Phase numbers start at 1, and a Current of 0 means no phase.
 */
#include "phases_dialog.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "dialog_fields.h"
#include "model_operations.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"

namespace tarnvale::editor {

namespace {

struct Calculation_Kind {
  const char* Text;
  int Jbt;
};

// Position is meaning here: list item i is Kinds[i - 1], so reordering rows renumbers the items.
// Each Jbt must stay unique, since Calculation_Item returns the first match; -3, for example,
// gives item 7.
constexpr std::array<Calculation_Kind, Calculation_Items> Kinds{{
    {"Structural Model (Rietveld Method)", 0},
    {"Magnetic Phase (Rietveld Method)", 1},
    {"Magnetic Phase with magnetic moments in spherical mode (Rietveld Method)", -1},
    {"Profile Matching with constant scale factor", 2},
    {"Profile Matching with constant scale factor using CODFILn.HKL external file", -2},
    {"Profile Matching with constant relative intensities", 3},
    {"Profile Matching with constant relative intensities using CODFILn.HKL external file", -3},
    {"Intensities of nuclear reflections are calculated using Rigid Body", 4},
    {"Intensities of magnetic reflections are calculated using conical magnetic structures in real space", 5},
    {"Nuclear and Magnetic phase", 10},
    {"Nuclear and Magnetic phase using spherical components", -10},
    {"Commensurate modulated crystal structure", 15},
    {"Commensurate modulated structure with spherical components for magnetic contribution", -15},
}};

// Both sides of a name comparison use this cut, so a stored name of 170 characters, shown as its
// first 164, does not count as edited.
std::string Name_Cell(const std::string& name) {
  return name.size() > static_cast<std::size_t>(Phase_Name_Length) ? name.substr(0, Phase_Name_Length) : name;
}

// The text is rebuilt from the stored ATZ, not from what was typed, so switching to automatic and
// back brings the model's value again.
void Show_Coefficient(Phases_Controls& c) {
  const double atz = c.Current >= 1 ? PCR_Phases[c.Current].ATZ : 0.0;
  c.Coefficient = Field_Real_Text(c.Automatic ? 0.0 : atz, ATZ_Format);
  c.Coefficient_Enabled = !c.Automatic;
}

void Show(Phases_Controls& c) {
  const int n = PCR.Nph;
  c.Title = "Phase Information: Phase " + std::to_string(c.Current);
  if (c.Current >= 1) {
    const PCR_Phase_Type& ph = PCR_Phases[c.Current];
    c.Name = Name_Cell(ph.Phase_Name);
    c.Item = Calculation_Item(ph.Jbt);
    // The radio buttons follow the phase shown, so that an OK there keeps its coefficient.
    c.Automatic = std::fabs(ph.ATZ) <= 0.001f;
  }
  Show_Coefficient(c);
  c.Phase_Fields = n >= 1 && c.Current >= 1;
  c.Contributions = c.Phase_Fields && PCR.NPATT >= 1;
  c.First = c.Previous = c.Current > 1;
  c.Next = c.Last = c.Current >= 1 && c.Current < n;
  c.Delete = c.Current >= 1;
  c.Add = n < Dialog_Max_Phases;
}

// Whether the controls hold anything OK would store for the phase shown.
bool Typed_For_Phase(const Phases_Controls& c) {
  if (c.Current < 1 || c.Current > PCR.Nph) return false;
  const PCR_Phase_Type& ph = PCR_Phases[c.Current];
  if (c.Name != Name_Cell(ph.Phase_Name)) return true;
  if (c.Item >= 1 && c.Item <= Calculation_Items && Calculation_Jbt(c.Item) != ph.Jbt) return true;
  if (c.Automatic) return std::fabs(ph.ATZ) > 0.001f;
  double v = ph.ATZ;
  return Field_Real_Value(c.Coefficient, ph.ATZ, ATZ_Format, v) && v != static_cast<double>(ph.ATZ);
}

// With one phase and one pattern the phase has to contribute to that pattern, so the flag is set
// both on opening and on OK.
void Single_Contribution() {
  if (PCR.Nph == 1 && PCR.NPATT == 1) PCR_Phases[1].Contrib[1] = 1;
}

}  // namespace

const char* Calculation_Text(int item) { return item >= 1 && item <= Calculation_Items ? Kinds[item - 1].Text : ""; }

// An item out of range gives 0, which is also the kind of item 1, so callers here check the range
// first.
int Calculation_Jbt(int item) { return item >= 1 && item <= Calculation_Items ? Kinds[item - 1].Jbt : 0; }

int Calculation_Item(int jbt) {
  for (int i = 1; i <= Calculation_Items; ++i)
    if (Kinds[i - 1].Jbt == jbt) return i;
  return 0;
}

Phases_Controls Open_Phases() {
  Phases_Controls c;
  c.Current = PCR.Nph >= 1 ? 1 : 0;
  c.Automatic = false;
  Show(c);
  // Show has just written "Phase 0" for an empty model; this replaces it.
  if (c.Current == 0) c.Title = "Phase Information: Phase 1";
  Single_Contribution();
  return c;
}

void Phases_Step(Phases_Controls& c, Phases_Command command) {
  const int n = PCR.Nph;
  const int left = c.Current;
  // Taken before the switch, because the commands change Current and Show then overwrites the
  // typed fields.
  const bool typed = command != Phases_Command::Delete && Typed_For_Phase(c);
  switch (command) {
    case Phases_Command::First: c.Current = std::min(1, n); break;
    case Phases_Command::Last: c.Current = n; break;
    // The inner minimum is the lowest valid number: 1 with phases, 0 without. From phase 1 of 3
    // this gives max(0, 1) = 1.
    case Phases_Command::Previous: c.Current = std::max(c.Current - 1, std::min(1, n)); break;
    case Phases_Command::Next: c.Current = std::min(c.Current + 1, n); break;
    case Phases_Command::Add:
      if (n >= Dialog_Max_Phases) return;
      // A new phase starts from a reset slot: nothing of a phase deleted before comes back.
      Reset_Phase_Slot(n + 1);
      PCR.Nph = n + 1;
      c.Current = n + 1;
      break;
    case Phases_Command::Delete:
      if (c.Current < 1) return;
      // Deleting the last phase needs only a slot reset, and the view steps back: 3 of 3 leaves 2
      // phases with phase 2 shown. Otherwise Current keeps its number, and the count drops only if
      // Delete_Phase succeeds.
      if (c.Current == n) {
        Reset_Phase_Slot(n);
        PCR.Nph = std::max(n - 1, 0);
        c.Current = PCR.Nph;
      } else if (Delete_Phase(c.Current)) {
        PCR.Nph = std::max(n - 1, 0);
      }
      break;
  }
  Show(c);
  c.Note = typed && c.Current != left ? "What was typed for phase " + std::to_string(left) +
                                            " was dropped: OK stores the name, calculation and coefficient of the "
                                            "phase shown"
                                      : Phases_Rule_Note;
}

void Phases_Radio(Phases_Controls& c, bool automatic) {
  c.Automatic = automatic;
  Show_Coefficient(c);
}

int Selected_Jbt(const Phases_Controls& c) {
  if (c.Item >= 1 && c.Item <= Calculation_Items) return Calculation_Jbt(c.Item);
  return c.Current >= 1 ? PCR_Phases[c.Current].Jbt : 0;
}

void Close_Phases(const Phases_Controls& c) {
  if (c.Current < 1 || c.Current > PCR.Nph) return;
  PCR_Phase_Type& ph = PCR_Phases[c.Current];
  // A name left as shown keeps the model's text whole.
  if (c.Name != Name_Cell(ph.Phase_Name)) ph.Phase_Name = Name_Cell(c.Name);
  // Codes are freed only on a real change of kind; item 0 leaves the stored kind alone.
  if (c.Item >= 1 && c.Item <= Calculation_Items && ph.Jbt != Calculation_Jbt(c.Item)) {
    ph.Jbt = Calculation_Jbt(c.Item);
    Free_Codes_Of_Phase_Kind(c.Current, ph.Jbt);
  }
  // Zero is how automatic is stored: Show selects that button for any ATZ within 0.001 of zero, so
  // a typed 0.00 also comes back as automatic.
  if (c.Automatic) {
    ph.ATZ = 0.0f;
  } else {
    double v = ph.ATZ;
    if (Field_Real_Value(c.Coefficient, ph.ATZ, ATZ_Format, v) && v >= 0.0 && v <= 1e15 &&
        v != static_cast<double>(ph.ATZ))
      ph.ATZ = static_cast<float>(v);
  }
  Single_Contribution();
}

}  // namespace tarnvale::editor

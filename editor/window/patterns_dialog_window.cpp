/*
 * Registers and runs the dialog that steps through the patterns, edits the weight of the current
 * one and opens its further dialogs. A Patterns_Controls from Open_Patterns carries the state: Put
 * draws it, Take_Weight reads back the one editable field, and Patterns_Step carries out the
 * first, previous, add, delete, next and last commands. The weight has to be read before each step
 * and before Close_Patterns, because the record otherwise still holds the old text.
 */
#include "window/patterns_dialog_window.h"

#include <string>

#include "dialogs.h"
#include "editor.h"
#include "editor_state.h"
#include "events.h"
#include "kit_types.h"
#include "patterns_dialog.h"
#include "window/background_dialogs_window.h"
#include "window/dialog_tables.h"
#include "window/geometry_page_window.h"
#include "window/profile_data_window.h"
#include "window/scattering_sets_window.h"

namespace tarnvale::editor::window {

namespace {

constexpr int Label_Field = 1035, Weight_Field = 1132, Profile_Button = 1022, Background_Button = 1133,
              Excluded_Button = 1134, Geometry_Button = 1039, Scattering_Button = 1129, First = 1136, Previous = 1137,
              Add = 1138, Delete = 1139, Next = 1140, Last = 1141;
constexpr int Dark_Blue = 128 * 65536;

void State(int field, bool on) { kit::WDialogFieldState(field, on ? kit::Enabled : kit::Disabled); }

// Redraws the dialog from c. The button flags come ready-made in c, so nothing is decided here
// about which steps are possible.
void Put(const Patterns_Controls& c) {
  kit::WDialogSelect(Patterns_Dialog);
  kit::WDialogPutString(Label_Field, c.Label);
  // With no current pattern the weight field keeps the text it has, which on opening is the 1.0000
  // put there by Edit_Patterns.
  if (c.Current >= 1) kit::WDialogPutString(Weight_Field, c.Weight);
  State(Weight_Field, c.Weight_Enabled);
  State(First, c.First);
  State(Previous, c.Previous);
  State(Add, c.Add);
  State(Delete, c.Delete);
  State(Next, c.Next);
  State(Last, c.Last);
  for (const int b : {Profile_Button, Excluded_Button, Geometry_Button, Scattering_Button}) State(b, c.Pages);
  State(Background_Button, c.Background);
}

void Take_Weight(Patterns_Controls& c) {
  kit::WDialogSelect(Patterns_Dialog);
  kit::WDialogGetString(Weight_Field, c.Weight);
}

}  // namespace

void Register_Patterns_Dialog() {
  kit::Dialog_Resource d;
  d.Id = Patterns_Dialog;
  d.Caption = "Patterns Information";
  // The range 0 to 1 is set on the control here and again on the loaded dialog in Edit_Patterns,
  // so change both together.
  kit::Control weight = Real_Control(Weight_Field, Weight_Format);
  weight.Min = 0;
  weight.Max = 1;
  d.Controls = {Label_Control(Label_Field, "Pattern:"),
                Label_Control(0, "Weight:"),
                weight,
                Button_Control(Profile_Button, "Data file/Peak shape"),
                Button_Control(Background_Button, "Background Type"),
                Button_Control(Excluded_Button, "Excluded Regions"),
                Button_Control(Geometry_Button, "Geometry/IRF"),
                Button_Control(Scattering_Button, "User Scatt. Factors"),
                Button_Control(First, "First Pattern"),
                Label_Control(1012, "Initial"),
                Button_Control(Previous, "Previous Pattern"),
                Label_Control(1013, "Previous"),
                Button_Control(Add, "Add Pattern"),
                Label_Control(1014, "Add"),
                Button_Control(Delete, "Delete Pattern"),
                Label_Control(1056, "Del"),
                Button_Control(Next, "Next Pattern"),
                Label_Control(1021, "Next"),
                Button_Control(Last, "Last Pattern"),
                Label_Control(1057, "Last"),
                Button_Control(kit::Id_OK, "OK"),
                Button_Control(kit::Id_Cancel, "Cancel")};
  kit::Register_Dialog(d);
}

void Edit_Patterns() {
  kit::WDialogLoad(Patterns_Dialog);
  kit::WDialogRangeReal(Weight_Field, 0, 1);
  for (const int caption : {1012, 1013, 1014, 1056, 1021, 1057}) kit::WDialogColour(caption, -1, Dark_Blue);
  kit::WDialogPutString(Weight_Field, "1.0000");
  Patterns_Controls c = Open_Patterns();
  Put(c);
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  for (;;) {
    int kind = 0;
    kit::Win_Message m;
    kit::Event_Wait(kind, m, Patterns_Dialog);
    kit::WDialogSelect(Patterns_Dialog);
    if (kind == kit::Close_Request) break;
    if (kind != kit::Push_Button) continue;
    const int button = m.Command_Value;
    const struct {
      int Button;
      Patterns_Command Command;
    } steps[] = {{First, Patterns_Command::First}, {Previous, Patterns_Command::Previous},
                 {Add, Patterns_Command::Add},     {Delete, Patterns_Command::Delete},
                 {Next, Patterns_Command::Next},   {Last, Patterns_Command::Last}};
    bool stepped = false;
    // The six buttons have different numbers, so at most one entry matches and a press makes at
    // most one step.
    for (const auto& s : steps) {
      if (s.Button != button) continue;
      // Read the weight while c still stands on the old pattern; once Patterns_Step has run, Put
      // overwrites the typed text with the weight then held in c.
      Take_Weight(c);
      Patterns_Step(c, s.Command);
      // A step marks the model changed at once, and a later Cancel does not take that mark back.
      Mark_Model_Changed();
      Put(c);
      stepped = true;
    }
    if (stepped) continue;
    // The dialogs below get only the current pattern's number; a weight typed but not yet read
    // stays in its field meanwhile.
    if (button == Background_Button) {
      Edit_Background_Type(c.Current);
    } else if (button == Excluded_Button) {
      Edit_Excluded_Regions(c.Current);
    } else if (button == Scattering_Button) {
      Edit_Scattering_Sets(c.Current);
    } else if (button == Geometry_Button) {
      Edit_Pattern_Geometry(c.Current);
    } else if (button == Profile_Button) {
      Edit_Profile_Data(c.Current);
    } else if (button == kit::Id_Help) {
      kit::WHelpFile(Editor.Help_Dir + "dialog_patterns.htm");
    } else if (button == kit::Id_OK) {
      Take_Weight(c);
      Close_Patterns(c);
      Mark_Model_Changed();
      break;
    } else if (button == kit::Id_Cancel) {
      // Leaves without reading the weight or calling Close_Patterns.
      break;
    }
    // A dialog opened above may leave another one selected, so this one is made current again.
    kit::WDialogSelect(Patterns_Dialog);
  }
  kit::WDialogUnload(Patterns_Dialog);
}

}  // namespace tarnvale::editor::window

/*
 * Runs the Phases dialog on a Phases_Controls record that stands between the kit's fields and the
 * phase logic. Register_Phases_Dialog declares the layout that Edit_Phases later loads.
 * Edit_Phases gets the record from Open_Phases and then loops on events: Take reads the fields
 * into the record, Phases_Step or Phases_Radio changes it, and Put writes it back. OK hands the
 * record to Close_Phases, while steps and the symmetry dialog mark the model changed as they
 * happen.
 */
#include "window/phases_dialog_window.h"

#include <string>
#include <vector>

#include "dialogs.h"
#include "editor.h"
#include "editor_state.h"
#include "events.h"
#include "kit_types.h"
#include "phases_dialog.h"
#include "window/dialog_tables.h"
#include "window/pattern_contributions_window.h"
#include "window/phase_symmetry_window.h"

namespace tarnvale::editor::window {

namespace {

constexpr int Name_Field = 1239, Kind_List = 1270, Coefficient_Field = 1268, Automatic_Radio = 1205, User_Radio = 1206,
              Contributions_Button = 1283, Symmetry_Button = 1232, First = 1136, Previous = 1137, Add = 1138,
              Delete = 1139, Next = 1140, Last = 1141, Note_Label = 1284;
// Blue is the highest of the three colour parts, so 128 * 65536 = 8388608 is blue 128 with no red
// or green.
constexpr int Dark_Blue = 128 * 65536;

void State(int field, bool on) { kit::WDialogFieldState(field, on ? kit::Enabled : kit::Disabled); }

// The field calls name no dialog, so the dialog is selected first. With Current below 1 there is
// no phase to show, and the name and kind fields keep what they held.
void Put(const Phases_Controls& c) {
  kit::WDialogSelect(Phases_Dialog);
  kit::WDialogTitle(c.Title);
  kit::WDialogPutString(Note_Label, c.Note);
  if (c.Current >= 1) {
    kit::WDialogPutString(Name_Field, c.Name);
    kit::WDialogPutOption(Kind_List, c.Item);
  }
  kit::WDialogPutRadioButton(c.Automatic ? Automatic_Radio : User_Radio);
  kit::WDialogPutString(Coefficient_Field, c.Coefficient);
  State(Coefficient_Field, c.Coefficient_Enabled);
  State(First, c.First);
  State(Previous, c.Previous);
  State(Add, c.Add);
  State(Delete, c.Delete);
  State(Next, c.Next);
  State(Last, c.Last);
  for (const int f : {Name_Field, Kind_List, Symmetry_Button}) State(f, c.Phase_Fields);
  State(Contributions_Button, c.Contributions);
}

void Take(Phases_Controls& c) {
  kit::WDialogSelect(Phases_Dialog);
  kit::WDialogGetString(Name_Field, c.Name);
  int item = 0;
  kit::WDialogGetMenu(Kind_List, item);
  c.Item = item;
  kit::WDialogGetString(Coefficient_Field, c.Coefficient);
  // The kit answers with the position in the radio group counted from the id given: 1 is
  // Automatic_Radio, 2 is User_Radio.
  int radio = 0;
  kit::WDialogGetRadioButton(Automatic_Radio, radio);
  c.Automatic = radio == 1;
}

}  // namespace

void Register_Phases_Dialog() {
  kit::Dialog_Resource d;
  d.Id = Phases_Dialog;
  d.Caption = "Phases Information";
  std::vector<std::string> kinds;
  // Items count from 1, so a list position is also the calculation item that Put writes and Take
  // reads.
  for (int i = 1; i <= Calculation_Items; ++i) kinds.emplace_back(Calculation_Text(i));
  kit::Control coefficient = Real_Control(Coefficient_Field, ATZ_Format);
  coefficient.Min = 0;
  coefficient.Max = 1e15;
  kit::Control name = String_Control(Name_Field);
  d.Controls = {Group_Control("General Information on Phases"),
                Label_Control(0, "Name of Phase :"),
                name,
                Label_Control(0, "Calculation:"),
                List_Control(Kind_List, kinds),
                Label_Control(0, "Coefficient to calculate the weight percentage of the Phase:"),
                coefficient,
                Radio_Control(Automatic_Radio, "Calculated automatically", true),
                Radio_Control(User_Radio, "Provided by user"),
                Label_Control(0, "Contribution to patterns, preferred orientation direction, reflection list, ..."),
                Button_Control(Contributions_Button, "Contribution to Patterns"),
                Label_Control(0, "Space Group symbol/number, symmetry operators, basis functions, etc"),
                Button_Control(Symmetry_Button, "Symmetry"),
                Button_Control(First, "First Phase"),
                Label_Control(1026, "Initial"),
                Button_Control(Previous, "Previous Phase"),
                Label_Control(1058, "Previous"),
                Button_Control(Add, "Add Phase"),
                Label_Control(1014, "Add"),
                Button_Control(Delete, "Delete Phase"),
                Label_Control(1056, "Del"),
                Button_Control(Next, "Next Phase"),
                Label_Control(1021, "Next"),
                Button_Control(Last, "Last Phase"),
                Label_Control(1057, "Last"),
                Label_Control(Note_Label, Phases_Rule_Note),
                Button_Control(kit::Id_OK, "OK"),
                Button_Control(kit::Id_Cancel, "Cancel")};
  kit::Register_Dialog(d);
}

void Edit_Phases() {
  kit::WDialogLoad(Phases_Dialog);
  kit::WDialogRangeReal(Coefficient_Field, 0, 1e15);
  for (const int caption : {1026, 1058, 1014, 1056, 1021, 1057}) kit::WDialogColour(caption, -1, Dark_Blue);
  // Gives the list a choice of its own, because Put leaves the list alone when there is no phase.
  kit::WDialogPutOption(Kind_List, 1);
  Phases_Controls c = Open_Phases();
  Put(c);
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  const bool events_were_on = kit::Event_Is_Enabled(kit::Field_Changed);
  kit::Event_Enable(kit::Field_Changed, true);
  for (;;) {
    int kind = 0;
    kit::Win_Message m;
    kit::Event_Wait(kind, m, Phases_Dialog);
    kit::WDialogSelect(Phases_Dialog);
    if (kind == kit::Close_Request) break;
    // Equal ids mean a change inside one field; two different ids mean that the focus moved from
    // one field to another.
    if (kind == kit::Field_Changed && m.Command_Value == m.Value2) {
      if (m.Command_Value == Automatic_Radio || m.Command_Value == User_Radio) {
        // The fields are read first, or the Put below would overwrite a name or coefficient just
        // typed.
        Take(c);
        Phases_Radio(c, m.Command_Value == Automatic_Radio);
        Put(c);
      }
      continue;
    }
    if (kind != kit::Push_Button) continue;
    const int button = m.Command_Value;
    const struct {
      int Button;
      Phases_Command Command;
    } steps[] = {{First, Phases_Command::First},   {Previous, Phases_Command::Previous}, {Add, Phases_Command::Add},
                 {Delete, Phases_Command::Delete}, {Next, Phases_Command::Next},         {Last, Phases_Command::Last}};
    bool stepped = false;
    for (const auto& s : steps) {
      if (s.Button != button) continue;
      // A move marks the model only when the phase number differs afterwards: Last pressed on the
      // last phase, with Current staying 3, marks nothing. Add and Delete mark it whatever the
      // number does.
      const int before = c.Current;
      // What the fields hold now, so that the step can say when it drops what was typed.
      Take(c);
      Phases_Step(c, s.Command);
      if (s.Command == Phases_Command::Add || s.Command == Phases_Command::Delete || c.Current != before)
        Mark_Model_Changed();
      Put(c);
      stepped = true;
    }
    if (stepped) continue;
    if (button == Contributions_Button) {
      if (c.Current >= 1) Pattern_Contributions_Dialog(c.Current);
    } else if (button == Symmetry_Button) {
      if (c.Current >= 1) {
        // The kind now chosen in the list decides the jbt passed on, so the list has to be read
        // before the symmetry dialog opens.
        Take(c);
        if (Phase_Symmetry_Dialog(c.Current, Selected_Jbt(c))) Mark_Model_Changed();
      }
    } else if (button == kit::Id_Help) {
      kit::WHelpFile(Editor.Help_Dir + "dialog_phases.htm");
    } else if (button == kit::Id_OK) {
      Take(c);
      Close_Phases(c);
      Mark_Model_Changed();
      break;
    } else if (button == kit::Id_Cancel) {
      break;
    }
    // A dialog opened from a button may have left another one selected.
    kit::WDialogSelect(Phases_Dialog);
  }
  // The event switch is global to the kit, so the opener gets back the setting it had.
  kit::Event_Enable(kit::Field_Changed, events_were_on);
  kit::WDialogUnload(Phases_Dialog);
}

}  // namespace tarnvale::editor::window

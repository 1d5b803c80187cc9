// The symmetry calculator's window on the kit.
#include "symcalc_window.h"

#include <string>

#include "dialogs.h"
#include "events.h"
#include "grids.h"
#include "kit_types.h"
#include "message_box.h"
#include "resources.h"
#include "symcalc_requests.h"
#include "windows.h"

namespace symcalc::window {

namespace {

using kit::Control;
using kit::Control_Kind;
using kit::Control_Of;

constexpr int Operator_Grid = 1034;
// The one state behind the window. The button handlers pass it to the requests, which change it,
// and the Show functions then copy it into the dialog, so a request never touches a field itself.
Symcalc_State State;

// The get and put calls of the kit name a field but no dialog, so Main_Dialog is selected before
// each use. The other helpers here do the same for that reason.
std::string Field(int id) {
  kit::WDialogSelect(Main_Dialog);
  std::string text;
  kit::WDialogGetString(id, text);
  return text;
}

// The ending is cut from a copy: "abc \r\n\r\n" is shown as "abc" while State.Text keeps its line
// ends. A text of nothing but blanks and line ends has no last character to find and is shown
// empty.
void Show_Text() {
  kit::WDialogSelect(Main_Dialog);
  std::string text = State.Text;
  const auto last = text.find_last_not_of(" \r\n");
  text = last == std::string::npos ? std::string{} : text.substr(0, last + 1);
  kit::WDialogPutString(1036, text);
}

// The three radio buttons form a group addressed by its first member, 1032. The answer is a
// position in the group, not a control id, and a value other than 2 or 3 falls back to the full
// list.
void Read_Choice() {
  kit::WDialogSelect(Main_Dialog);
  int choice = 1;
  kit::WDialogGetRadioButton(1032, choice);
  State.Choice =
      choice == 2 ? List_Choice::Reduced_Set : (choice == 3 ? List_Choice::No_Centring : List_Choice::Full_List);
}

// The list choice is read first because Show_Space_Group builds the grid rows from it; reversed,
// the grid would follow the previous choice. The call also writes the setting and centring lines
// into State.Text, so a report shown earlier in the text area is replaced.
void Show_Display() {
  Read_Choice();
  Show_Space_Group(State);
  kit::WDialogSelect(Main_Dialog);
  const Group_Display& d = State.Display;
  kit::WDialogPutInteger(1023, d.Number);
  kit::WDialogPutString(1026, d.HM_Symbol);
  kit::WDialogPutString(1027, d.Hall_Symbol);
  kit::WDialogPutString(1044, d.General_Symbol);
  kit::WDialogPutString(1005, d.Crystal_System);
  kit::WDialogPutString(1029, d.Laue_Class);
  kit::WDialogPutString(1030, d.Point_Group);
  kit::WDialogPutString(1031, d.Lattice);
  kit::WDialogPutInteger(1024, d.Reduced_Operators);
  kit::WDialogPutInteger(1025, d.Multiplicity);
  kit::WDialogPutString(1028, d.Centrosymmetry);
  const int rows = static_cast<int>(d.Row_Texts.size());
  kit::WGridRows(Operator_Grid, rows);
  // Grid rows count from 1 and the vectors from 0, hence r - 1. With 4 operators listed the
  // display has 6 rows: rows 1 to 4 are enabled, rows 5 and 6 are blank and read-only. Row_Labels
  // must be as long as Row_Texts, since one count serves both.
  for (int r = 1; r <= rows; ++r) {
    kit::WGridLabelRow(Operator_Grid, r, d.Row_Labels[r - 1]);
    kit::WGridPutCellString(Operator_Grid, 1, r, d.Row_Texts[r - 1]);
    kit::WGridStateCell(Operator_Grid, 1, r, r <= d.Listed ? kit::Enabled : kit::Read_Only);
  }
  Show_Text();
}

// The field is rewritten only when a request changed the setting, as it does when it fills in a
// blank one.
void Put_Setting(const std::string& before, const std::string& after) {
  kit::WDialogSelect(Main_Dialog);
  if (before != after) kit::WDialogPutString(1043, after);
}

void Handle_Button(int button) {
  std::string setting = Field(1043);
  // The requests take `setting` by reference and may replace it, so the text as typed is kept for
  // Put_Setting to compare with.
  const std::string typed = setting;
  switch (button) {
    case 1009: {
      // The setting goes back to its field even when the build fails, but the display is refreshed
      // only after a success: a failed build leaves the current group, and so what is shown, as it
      // was.
      const bool built = Go_Request(State, Field(1008), setting);
      Put_Setting(typed, setting);
      if (built) Show_Display();
      break;
    }
    case 1004: {
      const bool built = Generators_Request(State, Field(1037), setting);
      Put_Setting(typed, setting);
      if (built) Show_Display();
      break;
    }
    case 1006:
      // The choice is taken afresh from the radio buttons before the report is made from State.
      Read_Choice();
      List_Operator_Symbols(State);
      Show_Text();
      break;
    case 1002:
      List_Wyckoff_Positions(State);
      Show_Text();
      break;
    case 1039:
      List_Extinctions(State);
      Show_Text();
      break;
    case 1040:
      List_Position_Orbit(State, Field(1042));
      Show_Text();
      break;
    case 1051:
      Metrics_Request(State, Field(1045), Field(1048), setting);
      Put_Setting(typed, setting);
      Show_Text();
      break;
    default: break;
  }
}

}  // namespace

// Must run before the window is opened, because the window names this dialog as its content. The
// ids given here are the ones that Field, Show_Display, Handle_Button and the event loop use, so a
// changed id must be changed there too.
void Register_Symcalc_Dialog() {
  kit::Dialog_Resource d{Main_Dialog, "Symmetry Calculator", {}, 0, 0};
  auto& c = d.Controls;
  c.push_back(Control_Of(1038, Control_Kind::Group_Box, "Space Group Information"));
  c.push_back(Control_Of(1008, Control_Kind::String, "Space Group:"));
  c.push_back(Control_Of(1009, Control_Kind::Push_Button, "Go!"));
  c.push_back(Control_Of(1043, Control_Kind::String, "(Hermman-Mauguin, Hall, IT Number)   Setting:"));
  c.push_back(Control_Of(1037, Control_Kind::String, "Generators (separated by \";\")"));
  c.push_back(Control_Of(1004, Control_Kind::Push_Button, "SG from Generators"));
  c.push_back(Control_Of(1010, Control_Kind::Group_Box, "General Information"));
  c.push_back(Control_Of(1023, Control_Kind::Integer, "Number of Sp.Group:"));
  c.push_back(Control_Of(1026, Control_Kind::String, "Hermann-Mauguin:"));
  c.push_back(Control_Of(1027, Control_Kind::String, "Hall Symbol:"));
  c.push_back(Control_Of(1044, Control_Kind::String, "General Symbol:"));
  c.push_back(Control_Of(1005, Control_Kind::String, "Crystal System:"));
  c.push_back(Control_Of(1029, Control_Kind::String, "Laue class:"));
  c.push_back(Control_Of(1030, Control_Kind::String, "Point group:"));
  c.push_back(Control_Of(1031, Control_Kind::String, "Bravais Lattice:"));
  c.push_back(Control_Of(1024, Control_Kind::Integer, "Reduced # of S.O.:"));
  c.push_back(Control_Of(1025, Control_Kind::Integer, "General multiplicity:"));
  c.push_back(Control_Of(1028, Control_Kind::String, "Centrosymmetry:"));
  c.push_back(Control_Of(1045, Control_Kind::String, "Cell axes"));
  c.push_back(Control_Of(1048, Control_Kind::String, "Cell angles"));
  c.push_back(Control_Of(1011, Control_Kind::Group_Box, "Symmetry Operators"));
  // The three radio buttons are added one after another in the order that Read_Choice decodes as
  // 1, 2 and 3; another order would swap the lists.
  c.push_back(Control_Of(1032, Control_Kind::Radio, "Full List", true));
  c.push_back(Control_Of(1046, Control_Kind::Radio, "Reduced set"));
  c.push_back(Control_Of(1047, Control_Kind::Radio, "No centring"));
  Control grid = Control_Of(Operator_Grid, Control_Kind::Grid);
  kit::Grid_Column column;
  column.Header = "Symmetry Operators";
  column.Width = 260;
  grid.Columns = {column};
  // Six is also the least number of rows a display has, so a short operator list does not shrink
  // the grid.
  grid.Rows = 6;
  c.push_back(grid);
  c.push_back(Control_Of(1003, Control_Kind::Group_Box, "Calculations"));
  c.push_back(Control_Of(1006, Control_Kind::Push_Button, "Symbol Operators"));
  c.push_back(Control_Of(1051, Control_Kind::Push_Button, "Metrics Data"));
  c.push_back(Control_Of(1002, Control_Kind::Push_Button, "Wyckoff positions"));
  c.push_back(Control_Of(1039, Control_Kind::Push_Button, "Systematic Extinctions"));
  c.push_back(Control_Of(1040, Control_Kind::Push_Button, "Orbit of an Atom"));
  c.push_back(Control_Of(1042, Control_Kind::String, "(x, y, z)"));
  c.push_back(Control_Of(1033, Control_Kind::Group_Box, "Other Information"));
  Control text = Control_Of(1036, Control_Kind::String);
  text.Multi_Line = true;
  text.Fixed_Pitch = true;  // the reports are columns of fixed width
  c.push_back(text);
  kit::Register_Dialog(d);
}

int Symcalc_Main(int argc, char** argv) {
  kit::Kit_Init("", argc, argv);
  Register_Symcalc_Dialog();
  // After the box is closed the main dialog is selected again, so that the get and put calls that
  // follow in the interrupted handler still reach its fields.
  Error_Box_Hook = [](const std::string& text) {
    kit::WMessageBox(kit::Ok_Only, kit::Stop_Icon, 1, text, "Error Message");
    kit::WDialogSelect(Main_Dialog);
  };
  Info_Box_Hook = [](const std::string& text) {
    kit::WMessageBox(kit::Ok_Only, kit::Information_Icon, 1, text, "Information Message");
    kit::WDialogSelect(Main_Dialog);
  };
  State = Symcalc_State{};
  kit::Window_Spec spec;
  spec.X = 20;
  spec.Y = 125;
  spec.Title = "Symmetry Calculator";
  spec.Dialog = Main_Dialog;
  kit::WindowOpen(spec);
  kit::WDialogSelect(Main_Dialog);
  kit::WDialogPutString(1043, "a,b,c ;  0,0,0");
  kit::WDialogPutString(1042, "Enter coordinates in this field");
  kit::WDialogPutRadioButton(1032);
  for (int id : {1023, 1026, 1027, 1044, 1005, 1029, 1030, 1031, 1024, 1025, 1028, 1036})
    kit::WDialogFieldState(id, kit::Read_Only);
  // The first display is made from an empty group, before change events of the fields are enabled.
  Show_Display();
  kit::Event_Enable(kit::Field_Changed, true);
  for (;;) {
    int kind = 0;
    kit::Win_Message m;
    kit::Event_Wait(kind, m);
    if (kind == kit::Close_Request) break;
    if (kind == kit::Push_Button && m.Window_Id == Main_Dialog) Handle_Button(m.Command_Value);
    // Only a change to one of the three radio buttons rebuilds the display; typing in a text field
    // has no effect until a button is pushed.
    if (kind == kit::Field_Changed && m.Window_Id == Main_Dialog &&
        (m.Value2 == 1032 || m.Value2 == 1046 || m.Value2 == 1047))
      Show_Display();
  }
  // The hooks are dropped before the kit is closed, so that no later error or information text
  // tries to open a box on it.
  Error_Box_Hook = nullptr;
  Info_Box_Hook = nullptr;
  kit::Kit_Close();
  return 0;
}

}  // namespace symcalc::window

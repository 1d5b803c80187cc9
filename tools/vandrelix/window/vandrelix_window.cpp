// The magnetic-symmetry calculator's window on the kit.
#include "vandrelix_window.h"

#include <string>

#include "calculator_requests.h"
#include "dialogs.h"
#include "events.h"
#include "kit_types.h"
#include "magnetic/magnetic_database.h"
#include "message_box.h"
#include "resources.h"
#include "windows.h"

namespace vandrelix::window {

namespace {

using kit::Control;
using kit::Control_Kind;
using kit::Control_Of;

// Shared by all handlers below and by the requests they call; the window holds no other copy of
// the results, so each answer is shown by copying from here into the fields.
Calculator_State State;
bool End_Requested = false;

// Reads from whichever dialog is currently selected, so the main dialog must be selected before
// the call.
std::string Field(int id) {
  std::string text;
  kit::WDialogGetString(id, text);
  return text;
}

// Only trailing blanks are cut: the search is for the last character other than ' ', so closing CR
// LF pairs stay. A text that is empty or all blanks is shown as empty.
void Show_Output_Text() {
  kit::WDialogSelect(Main_Dialog);
  std::string text = State.Output_Text;
  const auto last = text.find_last_not_of(' ');
  text = last == std::string::npos ? std::string{} : text.substr(0, last + 1);
  kit::WDialogPutString(1036, text);
}

void Show_Summary_Fields() {
  kit::WDialogSelect(Main_Dialog);
  const Summary_Fields& f = State.Fields;
  kit::WDialogPutInteger(1011, f.Number);
  kit::WDialogPutString(1017, f.BNS_Symbol);
  kit::WDialogPutString(1021, f.OG_Symbol);
  kit::WDialogPutString(1005, f.Crystal_System);
  kit::WDialogPutString(1030, f.Point_Group);
  kit::WDialogPutString(1024, f.Lattice_Type);
  kit::WDialogPutInteger(1025, f.Multiplicity);
  kit::WDialogPutString(1028, f.Centrosymmetry);
}

// A results file that could not be created or written: the box is cleared, so that it does not
// claim that the answers go into the file.
void Clear_Failed_File_Box() {
  if (!State.Clear_File_Box) return;
  State.Clear_File_Box = false;
  kit::WDialogSelect(Main_Dialog);
  kit::WDialogPutCheckBox(1027, 0);
}

// The returned bool can be ignored because a failure also sets Clear_File_Box, which the next call
// turns into an unticked box.
void Apply_Check_Box() {
  kit::WDialogSelect(Main_Dialog);
  int ticked = 0;
  kit::WDialogGetCheckBox(1027, ticked);
  Apply_File_Check_Box(State, ticked != 0);
  Clear_Failed_File_Box();
}

}  // namespace

// Describes both dialogs to the kit and must run before either is opened or loaded. The numeric
// identifiers are the only link between a control and the code that reads, fills or handles it, so
// a changed number has to be changed there too.
void Register_Calculator_Dialogs() {
  kit::Dialog_Resource main{Main_Dialog, "Magnetic Symmetry Calculator", {}, 0, 0};
  auto& c = main.Controls;
  c.push_back(Control_Of(1027, Control_Kind::Check_Box, "Write into File: Trelvik.txt"));
  c.push_back(Control_Of(1004, Control_Kind::Push_Button, "List Magnetic Groups"));
  c.push_back(Control_Of(1008, Control_Kind::Push_Button, "Family Groups (BNS)"));
  c.push_back(Control_Of(1026, Control_Kind::Push_Button, "Family Groups (OG)"));
  c.push_back(Control_Of(1054, Control_Kind::Check_Box, "Full Info OG"));
  c.push_back(Control_Of(1001, Control_Kind::String, "Magnetic Space Group:"));
  c.push_back(Control_Of(1043, Control_Kind::String, "(BNS symbol, OG symbol, number)          Setting:"));
  c.push_back(Control_Of(1009, Control_Kind::Push_Button, "Go!"));
  c.push_back(Control_Of(1003, Control_Kind::Group_Box, "Calculations"));
  c.push_back(Control_Of(1006, Control_Kind::Push_Button, "Symbol Operators"));
  c.push_back(Control_Of(1051, Control_Kind::Push_Button, "Metrics Data"));
  c.push_back(Control_Of(1002, Control_Kind::Push_Button, "Full Info + Wyckoff"));
  c.push_back(Control_Of(1040, Control_Kind::Push_Button, "Orbit of an Atom"));
  c.push_back(Control_Of(1042, Control_Kind::String, "x  y  z    mx  my mz"));
  c.push_back(Control_Of(1010, Control_Kind::Group_Box, "General Information"));
  c.push_back(Control_Of(1011, Control_Kind::Integer, "Number of Group:"));
  c.push_back(Control_Of(1017, Control_Kind::String, "BNS symbol:"));
  c.push_back(Control_Of(1021, Control_Kind::String, "OG Symbol:"));
  c.push_back(Control_Of(1023, Control_Kind::String, "Trf. to standard:"));
  c.push_back(Control_Of(1005, Control_Kind::String, "Crystal System:"));
  c.push_back(Control_Of(1030, Control_Kind::String, "Mag. Point Group:"));
  c.push_back(Control_Of(1024, Control_Kind::String, "Lattice Type:"));
  c.push_back(Control_Of(1025, Control_Kind::Integer, "General multiplicity:"));
  c.push_back(Control_Of(1028, Control_Kind::String, "Centrosymmetry:"));
  c.push_back(Control_Of(1045, Control_Kind::String, "Cell axes"));
  c.push_back(Control_Of(1048, Control_Kind::String, "Cell angles"));
  c.push_back(Control_Of(1033, Control_Kind::Group_Box, "Output Information"));
  Control output = Control_Of(1036, Control_Kind::String);
  output.Multi_Line = true;
  c.push_back(output);
  c.push_back(Control_Of(1055, Control_Kind::Push_Button, "Exit"));
  kit::Register_Dialog(main);

  kit::Dialog_Resource selection{Selection_Dialog, "Selection of Magnetic Groups", {}, 0, 0};
  auto& s = selection.Controls;
  s.push_back(Control_Of(1007, Control_Kind::Label, "Selection of the Crystal System"));
  // The order matters, not the identifiers: the choice is read back as a position, and position 4,
  // Tetragonal, must agree with system 4 in Crystal_System_Range.
  const std::pair<int, const char*> systems[] = {{1029, "Triclinic"},  {1031, "Monoclinic"}, {1032, "Orthorhombic"},
                                                 {1034, "Tetragonal"}, {1037, "Trigonal"},   {1038, "Hexagonal"},
                                                 {1039, "Cubic"}};
  // The flag is true for the first button only; 1029 is also the identifier through which the
  // whole set is read later, as 1044 is for the types.
  for (const auto& [id, caption] : systems) s.push_back(Control_Of(id, Control_Kind::Radio, caption, id == 1029));
  s.push_back(Control_Of(1012, Control_Kind::Label, "Selection of the Magnetic Space Group Type"));
  // Position 1 is "All" and position n+1 is type n, the offset that List_Groups_By_System takes
  // off again.
  const std::pair<int, const char*> types[] = {{1044, "All"},
                                               {1046, "Type 1 (Colorless)"},
                                               {1047, "Type 2 (Paramagnetic)"},
                                               {1052, "Type 3 (Black and White 1)"},
                                               {1053, "Type 4 (Black and White 2)"}};
  for (const auto& [id, caption] : types) s.push_back(Control_Of(id, Control_Kind::Radio, caption, id == 1044));
  s.push_back(Control_Of(1, Control_Kind::Push_Button, "OK"));
  s.push_back(Control_Of(2, Control_Kind::Push_Button, "Cancel"));
  kit::Register_Dialog(selection);
}

void Open_Calculator_Window() {
  kit::Window_Spec spec;
  spec.X = 20;
  spec.Y = 125;
  spec.Title = "Magnetic Symmetry Calculator";
  spec.Dialog = Main_Dialog;
  kit::WindowOpen(spec);
  kit::WDialogSelect(Main_Dialog);
  kit::WDialogPutString(1043, Standard_Setting);
  kit::WDialogPutString(1042, "Enter coordinates & moments in this field as 6 real numbers");
  // The group number 1011 is not in this list, because Full Info takes its number from that field
  // and one may be typed there without a Go! first.
  for (int id : {1017, 1021, 1023, 1005, 1030, 1024, 1025, 1028, 1036}) kit::WDialogFieldState(id, kit::Read_Only);
}

// Runs one request and then shows its output text. Exit and unknown identifiers return early and
// leave the shown text as it is.
void Handle_Calculator_Button(int button) {
  kit::WDialogSelect(Main_Dialog);
  switch (button) {
    case 1009:
      Go_Request(State, Field(1001), Field(1043));
      // Refreshed whatever the outcome of the lookup, since the request fills the summary in every
      // case.
      Show_Summary_Fields();
      break;
    case 1002: {
      int number = 0;
      // The number comes from the field, not from the current group in State, so the two can
      // differ.
      kit::WDialogGetInteger(1011, number);
      int og = 0;
      kit::WDialogGetCheckBox(1054, og);
      Full_Info_Request(State, number, og != 0, Field(1043));
      break;
    }
    case 1006: List_Magnetic_Operators(State); break;
    case 1040: List_Atom_Orbit(State, Field(1042)); break;
    case 1051: {
      std::string setting = Field(1043);
      // Kept to detect a setting replaced by the request: a blank one comes back as the standard
      // setting and is written to the field, while an unchanged one is not rewritten.
      const std::string typed = setting;
      Metrics_Request(State, Field(1045), Field(1048), setting);
      kit::WDialogSelect(Main_Dialog);
      if (setting != typed) kit::WDialogPutString(1043, setting);
      break;
    }
    case 1008: Family_Request(State, Field(1001), false); break;
    case 1026: Family_Request(State, Field(1001), true); break;
    case 1004: {
      kit::WDialogLoad(Selection_Dialog);
      // Both sets are put back to their first button, Triclinic and All, so an earlier selection
      // does not carry over.
      kit::WDialogPutRadioButton(1029);
      kit::WDialogPutRadioButton(1044);
      kit::WDialogShow(-1, -1, 0, kit::Modal);
      int system = 1, type = 1;
      // The choices must be read before the dialog is unloaded, and the main dialog selected again
      // before its fields are used.
      kit::WDialogGetRadioButton(1029, system);
      kit::WDialogGetRadioButton(1044, type);
      kit::WDialogUnload(Selection_Dialog);
      kit::WDialogSelect(Main_Dialog);
      // OK and Cancel both list.
      List_Request(State, system < 1 ? 1 : system, type < 1 ? 1 : type);
      break;
    }
    case 1055: End_Requested = true; return;
    default: return;
  }
  // A request may have failed to write the results file, so the box is brought up to date before
  // the answer is shown.
  Clear_Failed_File_Box();
  Show_Output_Text();
}

// Returns false only when the database cannot be loaded, which ends the program with status 1;
// leaving by Exit or by closing the window returns true.
bool Run_Calculator_Loop() {
  quellix::magnetic::Load_Magnetic_Database_Text();
  if (!quellix::magnetic::MagDB_Loaded) {
    Show_Error_Box(quellix::magnetic::Err_MagDB_Mess.substr(0, 256));
    return false;
  }
  // Field changes are delivered as events too, so the loop also wakes for them and looks at the
  // file check box without waiting for a button.
  kit::Event_Enable(kit::Field_Changed, true);
  while (!End_Requested) {
    int kind = 0;
    kit::Win_Message message;
    kit::Event_Wait(kind, message);
    // Done on every event and before the button is handled, so that a newly ticked box already
    // applies to the answer of that button.
    Apply_Check_Box();
    if (kind == kit::Push_Button && message.Window_Id == Main_Dialog) Handle_Calculator_Button(message.Command_Value);
    else if (kind == kit::Close_Request) break;
  }
  return true;
}

int Magnetic_Calculator_Main(int argc, char** argv) {
  kit::Kit_Init("", argc, argv);
  Register_Calculator_Dialogs();
  // The message box may change the selected dialog, so the previous one is selected again;
  // otherwise the field calls of an interrupted handler could reach the wrong dialog.
  Error_Box_Hook = [](const std::string& text) {
    const int current = kit::Dialog_Current();
    kit::WMessageBox(kit::Ok_Only, kit::Stop_Icon, 1, text, "Error Message");
    if (current > 0) kit::WDialogSelect(current);
  };
  // State and the exit flag outlive a call, so both are reset to let a second run in the same
  // process start afresh.
  State = Calculator_State{};
  End_Requested = false;
  Open_Calculator_Window();
  const bool loaded = Run_Calculator_Loop();
  if (State.Results.is_open()) State.Results.close();
  // Cleared before the kit closes, so that a later error is recorded instead of opening a box
  // without the kit.
  Error_Box_Hook = nullptr;
  kit::Kit_Close();
  return loaded ? 0 : 1;
}

}  // namespace vandrelix::window

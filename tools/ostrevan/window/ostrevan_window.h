// The powder-pattern calculator's window: menu 30001, tool bar 30101 and dialog 102 as the
// client area, the commands and the dialog transfers.
#pragma once

namespace ostrevan::window {

inline constexpr int Main_Menu = 30001, Main_Toolbar = 30101, Main_Dialog = 102;

void Register_Calculator_Resources();
void Open_Main_Window();
// Commands Close, Save, Save as, Print, Pattern Calculation and the dialog fields to the state.
void Set_Command_States(bool enabled);
void Show_Model_In_Dialog();
void Read_Model_From_Dialog();
void New_Pattern_Model();
void Handle_Field_Change(int field);
void Select_Work_Directory();
void Dispatch_Pattern_Command(int command);
// The event loop until Exit or a close request.
void Run_Calculator_Loop();
int Pattern_Calculator_Main(int argc, char** argv);

}  // namespace ostrevan::window

// The window kit's public constants and the event record every event call fills (no Qt here, so
// that a window program's own headers stay free of it).
#pragma once

#include <string>
#include <vector>

namespace kit {

// ---- Event kinds, in the numbering the window programs dispatch on.
inline constexpr int Key_Down = 1;
inline constexpr int Menu_Select = 2;        // menu or tool-bar command
inline constexpr int Push_Button = 3;        // dialog push button (or a dialog command)
inline constexpr int Mouse_Button_Down = 4;  // wheel steps arrive as buttons 4 (up) and 5 (down)
inline constexpr int Mouse_Button_Up = 5;
inline constexpr int Mouse_Move = 6;
inline constexpr int Expose = 7;
inline constexpr int Resize = 8;
inline constexpr int Close_Request = 9;
inline constexpr int Timer_Expired = 10;
inline constexpr int Field_Changed = 11;  // Command_Value = field left, Value2 = field entered
inline constexpr int Tab_Changed = 12;    // Command_Value = tab control, Value2 = page left, Value3 = page entered
inline constexpr int Event_Kinds = 13;

// Mouse buttons and the state bits of mouse moves (Command_Value of a move; Value2 of a press).
inline constexpr int Left_Button = 1, Middle_Button = 2, Right_Button = 3, Wheel_Up = 4, Wheel_Down = 5;
inline constexpr int Ctrl_Bit = 1, Shift_Bit = 2, Left_Bit = 4, Middle_Bit = 8, Right_Bit = 16;

// A grid cell as the field-changed event reports it (columns and rows from 1).
inline constexpr int Grid_Cell_Packing = 262144;
inline constexpr int Pack_Grid_Cell(int column, int row) { return column * Grid_Cell_Packing + row; }

// The record an event call fills. Window_Id is 0 for the main window, the handle of a child
// window or pane, or the resource number of the dialog an event came from.
struct Win_Message {
  int Window_Id = 0;
  int Command_Value = 0;  // command or control identifier; mouse button; move state bits; timer id
  int Value2 = 0;         // field entered; modifier bits of a press or release; key modifiers
  int Value3 = 0;         // grid cell left (packed), page entered, new width
  int Value4 = 0;         // grid cell entered (packed), new height
  int X = 0, Y = 0;       // pointer in pixels of the window's drawing area
  float GX = 0, GY = 0;   // pointer in the window's graphics units
};

// ---- Window style flags (sums are passed, as 7, 39 or 103).
inline constexpr int System_Menu = 1, Min_Button = 2, Max_Button = 4, Status_Bar = 32, Fixed_Frame = 64,
                     Hide_Window = 256, Keep_On_Top = 512;

// ---- Dialog display types of WDialogShow.
inline constexpr int Modeless = 1, Modal = 2, Semi_Modeless = 3;
// The standard push buttons of a dialog.
inline constexpr int Id_OK = 1, Id_Cancel = 2, Id_Help = 9;

// ---- Field states of WDialogFieldState and grid states.
inline constexpr int Disabled = 0, Enabled = 1, Read_Only = 2;

// ---- Menu-item properties of WMenuSetState / WMenuGetState.
inline constexpr int Item_Enabled = 1, Item_Checked = 2;

// ---- Message-box codes of WMessageBox.
inline constexpr int Ok_Only = 0, Ok_Cancel = 1, Yes_No_Cancel = 2, Yes_No = 3;
inline constexpr int Stop_Icon = 1, Question_Icon = 2, Exclamation_Icon = 3, Information_Icon = 4;

// ---- Items of the information queries.
inline constexpr int Exit_Button = 4;  // Dialog_Info: button that left the last dialog, box or chooser
inline constexpr int Current_Dialog_Item = 1;

// ---- File chooser flags of WSelectFile.
inline constexpr int Save_Dialog = 1, Prompt_On_Overwrite = 2, Multiple_Files = 4, Dir_Change = 8,
                     Append_Extension = 32, Must_Exist = 128;

// ---- Run-command options of IOsCommand.
inline constexpr int Process_Hidden = 1, Process_Wait = 2;

// ---- Operating-system query items of Os_Info.
inline constexpr int Os_Kind = 1, Os_Argument_Count = 2, Os_Separator_Code = 6, Os_Family = 19;
inline constexpr int Os_Windows = 6, Os_Unix = 11, Os_Linux = 14, Os_Mac = 15;

}  // namespace kit

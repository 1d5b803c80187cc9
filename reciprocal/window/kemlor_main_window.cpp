// The viewer's spine: main routine, main window, status bar, about box and event loop.
#include "kemlor_main_window.h"

#include <csignal>
#include <string>

#include "dialogs.h"
#include "events.h"
#include "kemlor_resources.h"
#include "kit_types.h"
#include "menus.h"
#include "os_calls.h"
#include "viewer_settings.h"
#include "windows.h"

namespace reciprocal::window {

namespace {

volatile std::sig_atomic_t Termination_Requested = 0;
void Request_Termination(int) { Termination_Requested = 1; }
constexpr int Termination_Timer = 85;

void Write_Status_Labels() {
  kit::Status_Bar_Text(1, "Cell Parameters:");
  kit::Status_Bar_Text(3, "Space group:");
  kit::Status_Bar_Text(5, "HKL:");
}

}  // namespace

void Init_Status_Bar() {
  kit::Window_Select(0);
  kit::Status_Bar_Parts({900, 5000, 720, 850, 290, 600, -1});
  Write_Status_Labels();
}

void Open_Viewer_Window() {
  Register_Viewer_Resources();
  kit::Window_Spec spec;
  spec.Flags |= kit::Status_Bar;
  spec.Menu = Main_Menu;
  spec.Toolbars = {Main_Toolbar};
  spec.Title = "Kemlor Program";
  kit::WindowOpen(spec);
  Init_Status_Bar();
  Window_State.Map_Window = -1;
}

void Show_Cell_Status(const quellix::metrics::Cell_Type& cell) {
  kit::Window_Select(0);
  kit::Status_Bar_Text(2, Cell_Status_Text(cell));
}

void Show_Space_Group_Status(const quellix::spacegroups::Spg_Type& group) {
  kit::Window_Select(0);
  kit::Status_Bar_Text(4, Space_Group_Status_Text(group));
}

void Show_Hkl_Status(int h, int k, int l) {
  kit::Window_Select(0);
  kit::Status_Bar_Text(6, Hkl_Status_Text(h, k, l));
}

void Show_About_Box() {
  kit::WDialogLoad(About_Dialog);
  kit::WDialogPutString(1180, "02.00");
  kit::WDialogPutString(1181, "June - 2013");
  kit::WDialogShow(-1, -1, 0, kit::Modal);
  kit::Window_Select(0);
}

void Handle_Menu_Command(int command) {
  Window_State.Quit_Requested = command == Cmd_Exit ? 1 : 0;
  switch (command) {
    case Cmd_About: Show_About_Box(); break;
    default: break;
  }
}

void Run_Event_Loop() {
  Window_State.Quit_Requested = 0;
  kit::Window_Select(0);
  // No file is loaded: the commands that need one are greyed.
  for (int command : {Cmd_Close, Cmd_Print, Cmd_View_2D, Cmd_View_3D}) kit::WMenuSetState(command, kit::Item_Enabled, 0);
  kit::Event_Enable(kit::Field_Changed, true);
  kit::Event_Enable(kit::Mouse_Move, true);
  kit::Event_Enable(kit::Timer_Expired, true);
  kit::Timer_Start(250, Termination_Timer);
  for (;;) {
    int kind = 0;
    kit::Win_Message message;
    kit::Event_Wait(kind, message);
    if (Termination_Requested) break;
    if (kind == kit::Menu_Select) {
      Handle_Menu_Command(message.Command_Value);
      if (Window_State.Quit_Requested == 1) break;
    } else if (kind == kit::Close_Request) {
      if (Window_State.Map_Window >= 1 && message.Window_Id == Window_State.Map_Window) {
        kit::WindowCloseChild(Window_State.Map_Window);
        Window_State.Map_Window = -1;
        continue;
      }
      break;
    }
  }
  kit::Timer_Stop(Termination_Timer);
  kit::Event_Enable(kit::Mouse_Move, false);
  kit::Event_Enable(kit::Field_Changed, false);
}

int Run_Kemlor(int argc, char** argv) {
  kit::Kit_Init("", argc, argv);
  Read_Viewer_Settings();
  Use_Command_Line_Directory(argc > 1 ? argv[1] : "");
  Open_Viewer_Window();
  Termination_Requested = 0;
  std::signal(SIGTERM, Request_Termination);
  Run_Event_Loop();
  std::signal(SIGTERM, SIG_DFL);
  Write_Viewer_Settings();
  kit::Kit_Close();
  return 0;
}

}  // namespace reciprocal::window

// The window forms of the run's messages.
#include "window/window_messages.h"

#include <string>

#include "editor.h"
#include "events.h"
#include "message_box.h"
#include "messages/message_boxes.h"
#include "base/live_plot.h"
#include "window/run_start.h"
#include "base/screen_messages.h"
#include "window/live_plot_window.h"
#include "window/window_state.h"
#include "windows.h"

namespace tarnvale::window {

void Append_Text_Pane_Line(std::string_view line) {
  if (Window_State.Text_Pane < 1) return;
  const int current = kit::Window_Current();
  kit::Window_Select(Window_State.Text_Pane);
  std::string text(line);
  text.push_back('\n');
  kit::WEditPutTextPart(text, kit::Editor_Info(2) + 1);
  kit::Window_Select(current);
  // A run writes its lines from inside a menu handler: the pane repaints meanwhile, and Exit
  // chosen meanwhile is answered.
  kit::Kit_Pump();
  Take_Exit_During_Run();
}

void Install_Window_Forms() {
  quellix::messages::Set_Message_Backend(kit::Window_Message_Backend());
  Set_Screen_Line_Writer(Append_Text_Pane_Line);
  Console_Screen_Form = false;
  Set_User_Answer_Reader(nullptr);
  Set_Live_Plot_Drawer(Window_Update_Live_Plot);
}

}  // namespace tarnvale::window

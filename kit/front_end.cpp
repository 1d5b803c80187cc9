// The shared parts of the front ends of the console programs, on the kit's calls.
#include "front_end.h"

#include "choosers.h"
#include "dialogs.h"
#include "editor.h"
#include "events.h"
#include "message_box.h"
#include "messages/message_boxes.h"
#include "os_calls.h"
#include "strings/trimming.h"
#include "system/units.h"
#include "windows.h"

namespace kit {

// The kit comes up first, then the message backend, so a library box raised while the program
// registers its resources already goes to the kit's windows.
void Start_Front_End(int argc, char** argv, const std::function<void()>& register_resources) {
  Kit_Init("", argc, argv);
  quellix::messages::Set_Message_Backend(Window_Message_Backend());
  register_resources();
}

void Open_Front_End_Window(const Front_End& front_end, const std::string& title, int menu) {
  Window_Spec spec;
  spec.X = 15;
  spec.Y = 15;
  spec.Title = title;
  spec.Menu = menu;
  spec.Dialog = front_end.Main_Dialog;
  WindowOpen(spec);
}

void Find_Front_End_Settings(Front_End& front_end, std::size_t suite_length) {
  const int family = Os_Info(Os_Family);
  // A family that is neither Windows nor Linux counts as "MACO"; there is no unknown kind.
  front_end.OS_Kind = family == Os_Windows ? "WIND" : (family == Os_Linux ? "LINU" : "MACO");
  const std::string separator = Os_Separator();
  // Only the first character of the system's separator is kept, and an empty answer falls back to
  // '/', so paths can be joined in either case.
  front_end.Separator = separator.empty() ? '/' : separator[0];
  std::string suite;
  IOsVariable("TARNVALE", suite);
  // The blanks go before the cut, so leading ones do not use up the length: with suite_length 4, "
  // /opt/x" gives "/opt".
  front_end.Suite_Directory = std::string(quellix::strings::Trim_Blanks(suite)).substr(0, suite_length);
  // This comes last because the lookup needs the kind and the separator found above.
  front_end.Settings = quellix::system::Load_Toolbar_Settings(front_end.OS_Kind, front_end.Separator);
}

void Show_Front_End_Boxes(const Front_End& front_end, std::vector<quellix::messages::Queued_Box>& boxes) {
  quellix::messages::Show_Queued_Boxes(boxes);
  WDialogSelect(front_end.Main_Dialog);
}

void View_Result_File(Front_End& front_end, const std::string& name) {
  if (!quellix::system::File_Exists(name)) {
    quellix::messages::Show_Info_Box("The file " + name + " does not exist!");
    // The early way out selects the main dialog too, so the caller finds the same dialog selected
    // whether or not the file existed.
    WDialogSelect(front_end.Main_Dialog);
    return;
  }
  front_end.Last_Viewed = name;
  View_Text_File(name, front_end.Viewer_Title);
  WDialogSelect(front_end.Main_Dialog);
}

void Open_Front_End_Help(const Front_End& front_end, const std::string& chm_page, const std::string& html_page) {
  if (front_end.Suite_Directory.empty()) return;
  const std::string separator(1, front_end.Separator);
  // The directory was trimmed before it was cut to length, so the cut itself can leave a blank at
  // the end: "ab cd" cut to 3 is "ab ". Trimming again keeps that blank out of the path.
  const std::string base(quellix::strings::Trim_Blanks(front_end.Suite_Directory));
  WHelpFile(front_end.OS_Kind == "WIND" ? base + separator + "Help" + separator + chm_page
                                        : base + separator + "Html" + separator + html_page);
}

std::string Choose_Front_End_File(const Front_End& front_end, const std::string& filter, int flags,
                                  const std::string& title) {
  std::string name;
  WSelectFile(filter, flags, name, title);
  WDialogSelect(front_end.Main_Dialog);
  // A name of nothing but blanks counts as no choice; any other name goes back as the chooser gave
  // it, blanks included.
  return quellix::strings::Trim_Blanks(name).empty() ? std::string() : name;
}

std::string Choose_Front_End_Save_Name(const Front_End& front_end, const std::string& filter, const std::string& preset,
                                       const std::string& title) {
  std::string name = preset;
  WSelectFile(filter, Save_Dialog, name, title);
  // The button is asked for straight after the chooser, before the next dialog call, since the
  // name alone cannot tell a cancel from an accepted preset.
  const bool chosen = Dialog_Info(Exit_Button) == 1;
  WDialogSelect(front_end.Main_Dialog);
  return !chosen || quellix::strings::Trim_Blanks(name).empty() ? std::string() : name;
}

std::filesystem::file_time_type Run_Waited(const Front_End& front_end, const std::vector<std::string>& argv,
                                           const std::string& status_text, int running_dialog) {
  WCursorShape(1);
  if (!status_text.empty()) Status_Bar_Text(1, status_text);
  if (running_dialog != 0) {
    WDialogLoad(running_dialog);
    WDialogShow(-1, -1, 0, Modeless);
  }
  // Taken before the command starts, so the time the run itself needs cannot make its own files
  // look older than the start.
  const auto start = std::filesystem::file_time_type::clock::now();
  IOsCommand(argv, Process_Wait);
  if (running_dialog != 0) WDialogUnload(running_dialog);
  WCursorShape(0);
  if (!status_text.empty()) Status_Bar_Text(1, "");
  // Only loading the running dialog took the selection away from the main dialog; without one the
  // selection is left as it was.
  if (running_dialog != 0) WDialogSelect(front_end.Main_Dialog);
  return start;
}

int Run_Front_End_Loop(Front_End& front_end, const Front_End_Handlers& handlers) {
  // Done is looked at between events, so a handler that sets it still runs to its end, and the
  // loop stops before the next wait.
  while (!front_end.Done) {
    int kind = 0;
    Win_Message m;
    Event_Wait(kind, m);
    if (kind == Close_Request) break;
    if (kind == Menu_Select) {
      // An empty std::function throws when called, so a program may leave out a handler it has no
      // use for.
      if (handlers.Menu) handlers.Menu(m.Command_Value);
    } else if (kind == Push_Button && m.Window_Id == front_end.Main_Dialog) {
      if (handlers.Button) handlers.Button(m.Command_Value);
    } else if (kind == Field_Changed && m.Window_Id == front_end.Main_Dialog) {
      if (handlers.Field_Changed) handlers.Field_Changed(m);
    }
  }
  // Reached by Done and by a close request alike, so both ways out switch the event off before the
  // kit closes.
  Event_Enable(Field_Changed, false);
  Kit_Close();
  return 0;
}

}  // namespace kit

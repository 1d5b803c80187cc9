// What the window front ends of the console programs share: the record each keeps between its
// events (the system, the suite directory and settings, the file last shown), the start of the
// kit with the program's resources and its main window, the boxes the kit-free routines queued,
// the result views, the help file, the file choosers, a waited run of the program and the
// event loop.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "kit_types.h"
#include "messages/queued_boxes.h"
#include "system/toolbar_settings.h"

namespace kit {

struct Front_End {
  // What the program gives: its main dialog (the main window's content) and the title of its
  // result views.
  int Main_Dialog = 0;
  std::string Viewer_Title;
  // What Find_Front_End_Settings finds.
  std::string OS_Kind = "LINU";  // "WIND", "LINU" or "MACO", as the settings file names them
  char Separator = '/';
  std::string Suite_Directory;  // TARNVALE without blanks around it (blank when unset)
  // The suite's settings (tarnbar.set, read as the launcher reads it): the run's suite directory
  // and console prefix, and the programs a front end starts beside its own.
  quellix::system::Toolbar_Settings_Type Settings;
  std::string Last_Viewed;  // the file the last result view showed (blank when none)
  bool Done = false;        // Exit chosen: the loop ends
};

// The kit started on the program's arguments, the library's boxes sent to its windows, and the
// program's menus and dialogs registered.
void Start_Front_End(int argc, char** argv, const std::function<void()>& register_resources);
// The main window at 15,15 with its menu and, as its content, the main dialog.
void Open_Front_End_Window(const Front_End& front_end, const std::string& title, int menu);
// The system's kind and separator, the suite directory (cut to suite_length characters) and the
// suite's settings file.
void Find_Front_End_Settings(Front_End& front_end, std::size_t suite_length);

// The boxes queued, shown in their order (the queue emptied), and the main dialog selected again.
void Show_Front_End_Boxes(const Front_End& front_end, std::vector<quellix::messages::Queued_Box>& boxes);
// A result file in a text view titled with the viewer title; a file that does not exist gets an
// information box instead and is not noted as viewed.
void View_Result_File(Front_End& front_end, const std::string& name);
// The program's help: Help/<chm_page> of the suite directory on "WIND", else Html/<html_page>;
// nothing without a suite directory.
void Open_Front_End_Help(const Front_End& front_end, const std::string& chm_page, const std::string& html_page);

// A file chosen in the file chooser (flags as WSelectFile takes them), the main dialog selected
// again; blank when the chooser was cancelled.
std::string Choose_Front_End_File(const Front_End& front_end, const std::string& filter, int flags,
                                  const std::string& title);
// A name chosen in the save chooser, which starts on `preset`; blank when the chooser was
// cancelled, though it keeps the preset name then.
std::string Choose_Front_End_Save_Name(const Front_End& front_end, const std::string& filter, const std::string& preset,
                                       const std::string& title);

// A run of the program, waited for under the busy cursor, with a text in the first part of the
// status bar and a modeless running dialog while it runs (none when blank or 0). Returns the time
// just before the start, against which the files the run wrote are told from older ones.
std::filesystem::file_time_type Run_Waited(const Front_End& front_end, const std::vector<std::string>& argv,
                                           const std::string& status_text = "", int running_dialog = 0);

// What the loop hands the program: menu commands, buttons and changed fields of the main dialog.
struct Front_End_Handlers {
  std::function<void(int command)> Menu;
  std::function<void(int button)> Button;
  std::function<void(const Win_Message& message)> Field_Changed;
};
// Waits for events and hands them on until Exit (Done) or a close of the main window; then the
// kit is closed. Returns the program's exit status, 0.
int Run_Front_End_Loop(Front_End& front_end, const Front_End_Handlers& handlers);

}  // namespace kit

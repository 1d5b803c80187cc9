// Start-up of the plotter and its message loop.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace vistrell {

// The operations of the file and preference readers the start-up calls. Until they are set the
// start-up keeps the defaults when a preference file exists and opens no command-line file.
struct Start_Up_Services {
  std::function<void(const std::string& path, bool& error, std::string& message)> read_preferences;
  std::function<void(const std::string& file)> open_prf_file;
  std::function<void(const std::string& file)> load_data_file;
};
Start_Up_Services& Start_Up();

// Handler of the messages of one window or dialog (by its identifier).
using Window_Handler = std::function<void()>;
// The handler of the main window (0), of the Quick View and editor child windows, and of the
// modeless dialogs 128 and 156; the main window's default ends the program on a close request or
// the exit command and repaints the plot on an expose.
void Set_Window_Handler(int which, Window_Handler handler);
inline constexpr int Root_Handler = 0, Quick_View_Handler = 1, Editor_Handler = 2, Clipboard_Handler = 3,
                     HKL_Gen_Handler = 4;

// Steps of the start-up after the kit is running: configuration, directories, defaults,
// preference file, main window with menu, tool and status bars, start screen, mode "none", and
// the file named by arguments[0] (window width and height in arguments[1] and [2]).
void Plotter_Start_Up(const std::vector<std::string>& arguments);

// One turn of the message loop: waits for a message and hands it to its window's handler.
void Plotter_Dispatch_One();

// The program: the kit, the start-up, then the message loop for ever.
[[noreturn]] void Plotter_Main(int argc, char** argv);

}  // namespace vistrell

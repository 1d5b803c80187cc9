// Sessions of the real window programs on an X server of their own (Xvfb at 1280 x 1024 with
// the openbox window manager), driven by real X input sent with xdotool. The programs tell
// where their windows and controls are through the kit's screen map (TARNVALE_KIT_SCREEN_MAP);
// every window seen while the session runs, once the window manager has placed it, must fit the
// screen with its buttons in sight.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace x_sessions {

struct Server_Link;

inline constexpr int Screen_Width = 1280;
inline constexpr int Screen_Height = 1024;

struct Box {
  int X = 0, Y = 0, Width = 0, Height = 0;
  int Centre_X() const { return X + Width / 2; }
  int Centre_Y() const { return Y + Height / 2; }
};

struct Control {
  int Field = 0;
  std::string Kind;  // button, field or other
  Box Where;
  bool Visible = false;
  std::string Caption;
};

struct Window {
  unsigned long Id = 0;  // the X window
  Box Frame;             // with the window manager's decorations, as the X server has it
  Box Inner;
  // The client area as the program had it when it wrote the map with the places of its controls.
  Box Program_Inner;
  // The window manager has framed, placed and mapped it (see Server_Window): only then does the
  // server's geometry say where the user sees the window.
  bool Placed = false;
  std::string Title;
  std::vector<Control> Controls;
  const Control* Button(const std::string& caption) const;
  const Control* Field(int id) const;
  // The drawing area of the kit window with that handle (0 for the main window), or nullptr.
  const Control* Canvas(int handle) const;
};

// The fault the screen check finds in a window (empty when none): a window placed by the window
// manager whose client area or title bar leaves the screen, or a button out of sight (clipped, or
// outside the client area) once the program has its window where the server has it. A window not
// yet placed is not judged.
std::string Screen_Fault(const Window& w);

// Runs a program (no shell) and returns its standard output; status gets its exit status.
std::string Run_Tool(const std::vector<std::string>& argv, int* status = nullptr);

// The whole text of a file (empty when it cannot be read).
std::string Text_Of(const std::filesystem::path& file);

// What a pass of the wheel went over: the fields, and how many of each kind (field, option,
// spin, slider, tab, other).
struct Wheeled {
  int Fields = 0;
  std::map<std::string, int> Kinds;
};

class X_Session : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts a program in the session's folder, the screen map on; extra is NAME=value pairs.
  pid_t Start(const std::vector<std::string>& argv, const std::vector<std::string>& extra = {});
  // The windows of the program now shown (each is also checked against the screen).
  std::vector<Window> Windows();
  // Waits (polling) until a window whose title holds the text is shown and, with focused, has
  // the focus (input from the keyboard goes there).
  Window Wait_Window(const std::string& title, double seconds = 20, bool focused = true);
  // Waits for a window whose title is not empty and holds none of the texts (a dialog opened).
  Window Wait_Other_Window(const std::vector<std::string>& known, double seconds = 20);
  // Answers the terminal a shown console run waits in ("press <cr> to finish") with Return.
  void Answer_Terminal(const std::string& title, double seconds = 60);
  // Gives the window the focus and closes it as the window manager's close button does.
  void Close_Window(const Window& w);
  // Clicks the first of the buttons the window has.
  void Click_First_Of(const Window& w, const std::vector<std::string>& captions);
  // Waits until no window whose title holds the text is shown.
  void Wait_Gone(const std::string& title, double seconds = 20);
  // Closes the window whose title holds the text as Close_Window does and waits until none is
  // shown, closing it again while it stays: on a loaded machine the close can reach a window
  // before it takes input, and is then lost.
  void Close_Until_Gone(const std::string& title, double seconds = 60);
  // Waits until the program has ended; returns its exit status (-1 when it does not end).
  int Wait_Exit(double seconds = 20);
  // Waits until the file exists and is not empty.
  bool Wait_File(const std::filesystem::path& file, double seconds = 30);
  // Waits until a file of the extension, not empty, is in the folder, answering with OK every
  // message box (a window with an OK button whose title holds none of the known texts) until
  // none has come for a second and a half.
  bool Wait_File_Answering(const std::filesystem::path& dir, const std::string& extension,
                           const std::vector<std::string>& known, double seconds = 60);
  // The drawing area of a window once it has kept its place and size for a moment (tool bars
  // and layouts settle after a mode change).
  Box Settled_Canvas(const std::string& title, int handle, double seconds = 20);
  // True when the window manager stacks window a above window b.
  bool Stacked_Above(const Window& a, const Window& b);
  // The text of a message box (as the screen map has it), which is then closed with OK.
  std::string Box_Text(const Window& box);
  // The fault noted for the window of that title (empty when none), which is then the test's to
  // judge: it no longer fails the session.
  std::string Take_Fault(const std::string& title);

  // Real input: keys in xdotool's names ("Return", "ctrl+a"), typed text, mouse clicks.
  void Key(const std::string& keys);
  void Type(const std::string& text);
  void Click(int x, int y, int button = 1);
  void Click_Button(const Window& w, const std::string& caption);
  // Clicks a control of any kind (a tool-bar button, a radio button) by its caption.
  void Click_Control(const Window& w, const std::string& caption);
  // The pointer over every field of the window (title) in sight, tabs too but not buttons, labels
  // or grid cells, and wheel notches there, down and then up, as a user scrolling the page past
  // it does; then over the fields the page has brought into sight, until none is new.
  Wheeled Wheel_Over_Fields(const std::string& title, int notches_down = 3, int notches_up = 2);
  // Clicks into a kit field, selects all its text and types the new one.
  void Fill_Field(const Window& w, int field, const std::string& text);
  // The text of a kit field, copied through the X clipboard.
  std::string Read_Field(const Window& w, int field);
  // Chooses a menu item with the mouse: the menu bar's entry (of the window whose title holds
  // in_window, when given), then each item of the path in the menus opened.
  void Choose_Menu(const std::vector<std::string>& path, const std::string& in_window = "");
  // Waits for the kit's file chooser (Open or Save, and Cancel) and answers it with a path.
  void Choose_File(const std::string& path);

  // Copies files of the source tree into the session's folder.
  void Copy_From_Source(const std::vector<std::string>& files);
  // A suite folder (for TARNVALE) in the session's folder: links to the given files.
  std::filesystem::path Suite(const std::vector<std::string>& files);

  std::filesystem::path Dir;  // the session's working folder
  pid_t Program = -1;

 private:
  void Check(const std::vector<Window>& shown);
  bool Menu_Item_Shown(const std::string& caption);
  pid_t Server_ = -1, Manager_ = -1;
  Server_Link* Link_ = nullptr;
  std::filesystem::path Map_;
  std::map<std::string, std::string> Faults_;  // one note per window title (emptied when taken)
  std::string Largest_;
  long Largest_Area_ = 0;
};

}  // namespace x_sessions

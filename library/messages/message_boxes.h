// Message boxes, yes/no questions and the Info Window through which library code and programs
// talk to the user, behind a small front-end interface. The console front end (the default)
// writes to the screen and reads answers from standard input; a window front end binds the
// same interface to its GUI kit.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quellix::messages {

enum class Box_Kind { Information, Warning, Error };
enum class Question_Icon { Question, Stop };

// Answers of a question: the exit button pressed.
inline constexpr int Answer_Yes = 1;
inline constexpr int Answer_No = 2;

// What a front end provides. Texts and titles arrive without trailing blanks.
struct Message_Backend {
  // A modal box with one OK button, shown until the user closes it.
  std::function<void(Box_Kind kind, std::string_view title, std::string_view text)> Show_Box;
  // A modal Yes/No question, Yes the default; returns Answer_Yes or Answer_No.
  std::function<int(Question_Icon icon, std::string_view title, std::string_view text)> Ask;
  // Opens an Info Window titled "Info Window", half the screen high, with an editor of style
  // 0 or 1; returns its handle.
  std::function<int(int mode)> Open_Info_Window;
  // Appends one line at the end of the window's text.
  std::function<void(int handle, std::string_view line)> Append_Info_Line;
  std::function<void(int handle)> Close_Info_Window;
  // Ends the program with a normal stop. A real front end does not return.
  std::function<void()> Stop_Program;
  // Ends the program with an exit status (0 a finished run, non-zero a stop on an error). A
  // front end that leaves it empty gets the default: every unit closed, then the process exits.
  std::function<void(int status)> Exit_Program;
};

// The console front end: boxes and Info Window lines go to output_unit (the screen), questions
// read their answer, a line beginning with Y or y meaning Yes, from input_unit.
Message_Backend Console_Backend(int input_unit = 5, int output_unit = 6);

// Installs the front end used by every routine below (the console one until then).
void Set_Message_Backend(Message_Backend backend);
// The front end in use, for a caller that installs another for a while and puts it back.
const Message_Backend& Current_Message_Backend();

// ---- Module state
inline int Info_Window_Handle = -1;  // -1 while the Info Window is closed
inline bool Info_Window_Open = false;
inline std::string Yes_No_Title;  // titles of the last questions, 80 characters
inline std::string Yes_No_Stop_Title;
inline int Last_Answer = 0;  // exit button of the last question

// Boxes under the titles "Information Message", "Warning Message", "Error Message". With a
// unit, the text is copied to it after the box is closed, as " **** WARNING: text" etc.
void Show_Info_Box(std::string_view text, std::optional<int> unit = std::nullopt);
void Show_Warning_Box(std::string_view text, std::optional<int> unit = std::nullopt);
// With fatal true the program stops after the box (and after the copy, when a unit is given,
// ending with " **** The Program Will Stop Here.").
void Show_Error_Box(std::string_view text, std::optional<int> unit = std::nullopt,
                    std::optional<std::string_view> routine = std::nullopt, bool fatal = false);

// A box with the caller's own title (the kind chooses the icon: Error the stop sign, Warning
// the exclamation mark).
void Show_Titled_Box(Box_Kind kind, std::string_view title, std::string_view text);

// Ends the program with the given exit status through the front end; does not return.
[[noreturn]] void Exit_Program(int status);

// Yes/No questions with the question or the stop icon; the title (cut to 80 characters) is
// blank when absent. Return the answer, also kept in Last_Answer.
int Ask_Yes_No(std::string_view text, std::optional<std::string_view> title = std::nullopt);
int Ask_Yes_No_Stop(std::string_view text, std::optional<std::string_view> title = std::nullopt);

// Appends a line to the Info Window, opening it first (editor style `mode`: 1, or 0 for any
// other value) when it is closed.
void Append_Info_Window(std::string_view text, int mode = 0);
// Closes the Info Window if it is open; the next append opens a fresh one.
void Close_Info_Window();

}  // namespace quellix::messages

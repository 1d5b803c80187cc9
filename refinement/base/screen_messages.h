// Screen messages of a run, the stop/warning box and the error box, and the end of the program.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnvale {

// What receives a line while Message_Unit is 6: the run window's text in the window build, the
// console (and its optional log copy) in the console build. The default writes to unit 6; an
// empty writer puts the default back.
using Screen_Line_Writer = std::function<void(std::string_view line)>;
void Set_Screen_Line_Writer(Screen_Line_Writer writer);

// The console build shows its screen lines as a redirected unit receives them: leading blanks
// kept after the " => " prefix, a blank text as a line of two blanks.
inline bool Console_Screen_Form = false;

// Appends one line (without trailing blanks) to the run window.
void Append_Edit_Line(std::string_view text);

// One message line: " => " in front unless the first or second character is "="; a blank text
// gives an empty line on the screen and a record of two blanks on a redirected unit.
void Write_Screen_Message(std::string_view text);

// One line of a text and values: kind 1 the integer in 8 columns, kind 2 the real in the
// 12-column form of G12.4, kind 3 both joined by " and "; any other kind the text alone. The
// tail, when given, follows after a blank (kinds 1 to 3).
void Write_Message_Value(std::string_view text, int ivalue, float rvalue, int kind,
                         std::optional<std::string_view> tail = std::nullopt);

// A screen line held back: the arguments of the call that was to write it (Append_Edit_Line,
// Write_Screen_Message or Write_Message_Value), written by the same call later.
struct Held_Screen_Message {
  enum class Call { Edit_Line, Screen_Message, Message_Value } call = Call::Screen_Message;
  std::string text;
  int ivalue = 0;
  float rvalue = 0.0f;
  int kind = 0;
  std::optional<std::string> tail;
};
// While held is set on the calling thread, its screen lines go there in their order instead of
// to the screen, nothing of them formatted (the format engine is then free for another thread);
// nullptr writes them again. Write_Held_Screen_Messages writes the held lines as their calls
// would have written them.
void Hold_Screen_Messages(std::vector<Held_Screen_Message>* held);
void Write_Held_Screen_Messages(const std::vector<Held_Screen_Message>& held);

// Shows the text in the "Stop/Warning Box"; with stop non-zero the program then ends with a
// non-zero exit status and the call does not return.
void Show_Stop_Warning(std::string_view text, int stop);

// Shows the text in the error box, titled "Error Message" unless a title is given; returns.
void Show_Error_Message_Box(std::string_view text, std::optional<std::string_view> title = std::nullopt);

// The answer to a prompt of the control-file reader, at most `length` characters: what the
// installed reader gives (a line of standard input in the console build), blank by default (the
// window build never waits for an answer; an empty reader puts that back). The switch does not
// change the result.
using User_Answer_Reader = std::function<std::string()>;
void Set_User_Answer_Reader(User_Answer_Reader reader);
void Read_User_Answer(std::string& answer, int switch_value, int length);

// Ends the program: every unit closed, the given exit status.
[[noreturn]] void End_Program(int status);

}  // namespace tarnvale

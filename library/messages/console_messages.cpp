// Console message routines of the companion programs.
#include "messages/console_messages.h"

#include <string>

#include "messages/message_boxes.h"
#include "strings/fixed_text.h"
#include "system/units.h"

namespace quellix::messages {

namespace {

constexpr std::string_view Enter_Prompt = " => Press <enter> to finish ";

int Target(std::optional<int> unit) { return unit ? *unit : system::Standard_Output_Unit; }

// The prompt on the screen, then one line of the keyboard; at the end of input there is
// nothing to wait for, so the caller stops at once either way.
void Wait_For_Enter() {
  system::Write_Record(system::Standard_Output_Unit, Enter_Prompt);
  system::Flush_Unit(system::Standard_Output_Unit);
  std::string answer;
  system::Read_Record(system::Standard_Input_Unit, answer);
}

}  // namespace

void Write_Info_Window(std::string_view text) {
  system::Write_Record(system::Standard_Output_Unit, strings::Trim_Right(text));
}

void Error_Message(std::string_view text, std::optional<int> unit, std::optional<std::string_view> routine, bool fatal,
                   int exit_status) {
  const int u = Target(unit);
  if (routine) {
    system::Write_Record(u, " => Error in Subroutine: " + std::string(strings::Trim_Right(*routine)));
  }
  system::Write_Record(u, " => Message Error: " + std::string(strings::Trim_Right(text)));
  if (!fatal) return;
  system::Write_Record(u, " => Fatal error: the program stops here.");
  system::Flush_Unit(u);
  Wait_For_Enter();
  Exit_Program(exit_status);
}

void Info_Message(std::string_view text, std::optional<int> unit) {
  system::Write_Record(Target(unit), " => " + std::string(text));
}

void Stop_Converter(int exit_status) {
  system::Write_Record(system::Standard_Output_Unit, "");
  Wait_For_Enter();
  Exit_Program(exit_status);
}

}  // namespace quellix::messages

// The console front end of the message routines: boxes as lines on the screen, questions
// answered on standard input, the Info Window as lines on the screen.
#include <cstdlib>
#include <string>

#include "messages/message_boxes.h"
#include "system/format_engine.h"
#include "system/units.h"

namespace quellix::messages {

Message_Backend Console_Backend(int input_unit, int output_unit) {
  Message_Backend b;
  b.Show_Box = [output_unit](Box_Kind, std::string_view title, std::string_view text) {
    system::Write_Format_To_Unit(output_unit, "(1x,a,': ',a)", title, text);
  };
  b.Ask = [input_unit, output_unit](Question_Icon, std::string_view title, std::string_view text) {
    if (!title.empty()) system::Write_Format_To_Unit(output_unit, "(1x,a)", title);
    system::Write_Format_To_Unit(output_unit, "(1x,a,' (Yes/No)')", text);
    system::Flush_Unit(output_unit);
    std::string answer;
    if (system::Read_Record(input_unit, answer) != 0) return Answer_No;
    const std::size_t first = answer.find_first_not_of(' ');
    return first != std::string::npos && (answer[first] == 'Y' || answer[first] == 'y') ? Answer_Yes : Answer_No;
  };
  b.Open_Info_Window = [](int) {
    static int handles = 0;
    return ++handles;
  };
  b.Append_Info_Line = [output_unit](int, std::string_view line) { system::Write_Record(output_unit, line); };
  b.Close_Info_Window = [](int) {};
  // Both ends name every output file that could not be written, and fail then.
  b.Stop_Program = [] { std::exit(system::Finish_Output_Files(0)); };
  b.Exit_Program = [](int status) { std::exit(system::Finish_Output_Files(status)); };
  return b;
}

}  // namespace quellix::messages

// Console message routines of the companion programs (converters, Fourier and reduction tools,
// annealing engines): information and error lines on a unit or the screen, and the stop that
// waits for the Enter key before the program ends.
#pragma once

#include <optional>
#include <string_view>

namespace quellix::messages {

// The text without its trailing blanks as one line on standard output (a blank text gives an
// empty line).
void Write_Info_Window(std::string_view text);

// " => Error in Subroutine: " and the trimmed routine name when one is given, then
// " => Message Error: " and the trimmed text, on the unit (absent: the screen). With fatal true
// it then writes " => Fatal error: the program stops here." on the unit, prompts
// " => Press <enter> to finish " on the screen, reads one line (end of input does not wait) and
// ends the program with exit_status; a fatal stop is an error, so the status is non-zero unless
// the caller asks otherwise. Without fatal it returns.
void Error_Message(std::string_view text, std::optional<int> unit = std::nullopt,
                   std::optional<std::string_view> routine = std::nullopt, bool fatal = false, int exit_status = 1);

// " => " and the text on the unit (absent: the screen).
void Info_Message(std::string_view text, std::optional<int> unit = std::nullopt);

// An empty line and " => Press <enter> to finish " on the screen, one line read (end of input
// does not wait), then the program ends with exit_status: 0 a finished run, non-zero when the
// caller stops on an error.
[[noreturn]] void Stop_Converter(int exit_status = 0);

}  // namespace quellix::messages

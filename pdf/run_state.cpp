// Pelgrin's banner and the stops of a failed run.
#include "run_state.h"

#include <cerrno>
#include <cstring>

#include "pdf_model.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "strings/trimming.h"
#include "system/units.h"

namespace pelgrin {

namespace sys = quellix::system;

namespace {

// Handles the text records of a run and its failed ends. Screen and Listing write single records,
// and the banner goes to a chosen unit. Both stops pass through one routine that writes its lines
// to the screen first and then throws Program_Stopped with the trimmed message, so neither returns
// to its caller. Open_Or_Stop builds on this: its caller gets a connected unit or no return at
// all.
[[noreturn]] void End_With(std::string_view message, std::string_view second) {
  Screen("");
  Screen(" => " + std::string(quellix::strings::Trim_Right_Of(message, quellix::strings::Blanks_NUL)));
  Screen(second);
  Screen("");
  Screen(" => Press <enter> to finish ");
  throw Program_Stopped(std::string(quellix::strings::Trim_Right_Of(message, quellix::strings::Blanks_NUL)));
}

}  // namespace

void Screen(std::string_view text) { sys::Write_Record(sys::Standard_Output_Unit, text); }

// Text is dropped silently while the listing unit is not connected, so callers need not test for
// it.
void Listing(std::string_view text) {
  if (sys::Is_Unit_Connected(Lun_Out)) sys::Write_Record(Lun_Out, text);
}

void Write_Banner(std::optional<int> unit) {
  const int u = unit.value_or(sys::Standard_Output_Unit);
  static const char* const lines[] = {"",
                                      "",
                                      "                      ------ PROGRAM: Pelgrin  ------",
                                      "                    ---- Version 0.7 October 2016 ----",
                                      "    **********************************************************************",
                                      "    *       Refinement of PDF patterns from *.XTD and *.GR  files        *",
                                      "    *              with Restraints on distances and angles               *",
                                      "    **********************************************************************",
                                      "                Tarnvale crystallographic suite, molecular PDF program",
                                      ""};
  for (const char* line : lines) sys::Write_Record(u, line);
}

void Abort_Program(std::string_view message) { End_With(message, " => Pelgrin aborted! "); }

void Stop_Program(std::string_view message) { End_With(message, " => Program terminated! "); }

int Open_Or_Stop(const std::string& name, const sys::Open_Options& options, int unit) {
  // A unit still at 0 or below after this call means that none was free.
  if (unit <= 0) quellix::strings::Get_Free_Logical_Unit(unit);
  if (unit <= 0) Stop_Program("Error opening the file: " + name + " (no free file unit)");
  // Cleared so that a value left by an earlier call cannot be reported as the reason of this
  // failure.
  errno = 0;
  const int status = sys::Open_Unit(unit, name, options);
  // Saved at once, because later library calls may change errno.
  const int error_number = errno;
  if (status == 0) return unit;
  // The system's reason of a failed opening; a missing file is one whatever errno holds.
  std::string reason = sys::IO_Status_Text(status);
  if (status == sys::IO_File_Missing) reason = std::strerror(ENOENT);
  else if (status == sys::IO_Open_Failed && error_number != 0) reason = std::strerror(error_number);
  // No return follows, since Stop_Program throws.
  Stop_Program("Error opening the file: " + name + " (" + reason + ")");
}

// The typed text and the read status are both ignored.
void Wait_For_Enter() {
  std::string answer;
  sys::Read_Record(sys::Standard_Input_Unit, answer);  // end of input is the same as Enter
}

}  // namespace pelgrin

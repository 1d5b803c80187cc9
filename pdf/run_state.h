// Pelgrin's run state, its banner and the two ends of a failed run.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "system/units.h"

namespace pelgrin {

// The state that belongs to the main routine for the whole run.
struct PDF_Run_State {
  std::string code;        // file code: first argument without its extension, or the typed answer
  std::string xtd_file;    // code + ".xtd"; reused for the names of written keyword files
  std::string base_name;   // code up to its first "_new"; every result file is named from it
  std::string second_arg;  // second command-line word, empty when there is none
  bool refine = true;
  bool new_file = false;
  bool have_data = true;
  bool fit_done = false;  // a least-squares fit produced chi2
  float chi2 = 0.0f;
  std::string info_text;
  double cpu_start = 0.0;
};

inline PDF_Run_State Run_State;

// Thrown by the stops once their lines are on the screen; the main routine catches it, waits
// for Enter (end of input counts as Enter) and ends the process with a failure status.
struct Program_Stopped : std::runtime_error {
  explicit Program_Stopped(const std::string& what) : std::runtime_error(what) {}
};

// Two empty lines, the seven banner lines and an empty line, on the unit (the screen when absent).
void Write_Banner(std::optional<int> unit = std::nullopt);

// " => " + message, " => Pelgrin aborted! ", an empty line and " => Press <enter> to finish ",
// then the failure end of the run.
[[noreturn]] void Abort_Program(std::string_view message);
// The same with " => Program terminated! " as its second line.
[[noreturn]] void Stop_Program(std::string_view message);

// The screen and the listing (unit Lun_Out) as text records.
void Screen(std::string_view text);
void Listing(std::string_view text);

// Waits for the Enter key; end of input counts as Enter.
void Wait_For_Enter();

// Opens `name` on `unit` (a free one when 0 or below) with `options` and returns the unit; when
// that fails, the run stops with "Error opening the file: " + name and the system's reason
// ("Error opening the file: ni_pdf.out (Permission denied)").
int Open_Or_Stop(const std::string& name, const quellix::system::Open_Options& options, int unit = 0);

}  // namespace pelgrin

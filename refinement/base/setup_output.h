// The files the set-up writes to (listing, summary, symmetry and results files), formatted lines
// to one or both of them, and the set-up's stop.
#pragma once

#include <string_view>

#include "system/format_engine.h"
#include "base/run_units.h"
#include "base/step_status.h"

namespace tarnvale {

template <class... Args>
void List_Line(std::string_view format, const Args&... values) {
  quellix::system::Write_Format_To_Unit(Listing_Unit, format, values...);
}
template <class... Args>
void Summary_Line(std::string_view format, const Args&... values) {
  quellix::system::Write_Format_To_Unit(Summary_Unit, format, values...);
}
// The listing first, then the summary.
template <class... Args>
void Both_Lines(std::string_view format, const Args&... values) {
  quellix::system::Write_Format_To_Unit(Listing_Unit, format, values...);
  quellix::system::Write_Format_To_Unit(Summary_Unit, format, values...);
}

// Writes the message to the listing, shows it in the stop box and ends the run.
[[noreturn]] void Stop_Setup(std::string_view message);

// Stops with the run's open-error message when the last file catalogue call failed.
void Stop_On_Open_Error();

// The stop of a set-up file reader: writes the message to the listing, shows it in the stop box
// and returns Stopped, which
// the reader returns and its callers pass up to the driver, which ends the run.
[[nodiscard]] Read_Status Setup_Reading_Stopped(std::string_view message);

// Setup_Reading_Stopped with the run's open-error message when the last file catalogue call
// failed, Done otherwise.
[[nodiscard]] Read_Status Open_Error_Stop();

}  // namespace tarnvale

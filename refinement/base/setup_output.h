// The files the set-up writes to (listing, summary, symmetry and results files), formatted lines
// to one or both of them, and the set-up's stop.
#pragma once

#include <string_view>

#include "system/format_engine.h"
#include "base/run_units.h"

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

// Shows the message in the stop box and ends the run.
[[noreturn]] void Stop_Setup(std::string_view message);

// Stops with the run's open-error message when the last file catalogue call failed.
void Stop_On_Open_Error();

}  // namespace tarnvale

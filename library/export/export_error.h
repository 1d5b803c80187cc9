// The error state shared by the grid and structure exports: a flag and a message of at most
// 132 characters ("Error opening the file: " and the file name, for instance). Every export
// also returns whether it wrote its file, so callers need not read the state.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quellix::exports {

inline constexpr std::size_t Export_Error_Message_Length = 132;

// True once an export has failed, until Reset_Export_Error.
inline bool Export_Error = false;
// Message of the last failure, without trailing blanks.
inline std::string Export_Error_Message;

inline void Reset_Export_Error() {
  Export_Error = false;
  Export_Error_Message.clear();
}

// Raises the flag and stores the message cut to 132 characters.
inline void Set_Export_Error(std::string_view text) {
  Export_Error = true;
  Export_Error_Message.assign(text.substr(0, Export_Error_Message_Length));
  while (!Export_Error_Message.empty() && Export_Error_Message.back() == ' ') Export_Error_Message.pop_back();
}

}  // namespace quellix::exports

// The error channel every library module keeps: a flag and a message of at most 150 characters.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quellix {

// Length of every module's error-message buffer.
inline constexpr std::size_t Error_Message_Length = 150;

// Raises a module's flag and stores its message, cut to the buffer length.
// Messages are kept without trailing padding: a blank message is the empty string.
inline void Set_Error(bool& flag, std::string& message, std::string_view text) {
  flag = true;
  message.assign(text.substr(0, Error_Message_Length));
  while (!message.empty() && message.back() == ' ') message.pop_back();
}

// Lowers a module's flag and blanks its message.
inline void Clear_Error(bool& flag, std::string& message) {
  flag = false;
  message.clear();
}

}  // namespace quellix

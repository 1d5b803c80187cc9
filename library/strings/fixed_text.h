// Blank-padded text: trimmed length, padding to a declared length, comparison ignoring trailing blanks.
//
// A std::string's size() plays the role of a declared text length wherever that length is
// visible (fixed columns, results "of the caller's length"). Only the blank (code 32) pads.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quellix::strings {

// Position of the last character that is not a blank (1-based), 0 for an all-blank text.
inline int Len_Trim(std::string_view text) {
  std::size_t n = text.size();
  while (n > 0 && text[n - 1] == ' ') --n;
  return static_cast<int>(n);
}

// The text without its trailing blanks.
inline std::string_view Trim_Right(std::string_view text) { return text.substr(0, Len_Trim(text)); }

// The text blank-padded or cut on the right to exactly `length` characters.
inline std::string Fit_Text(std::string_view text, std::size_t length) {
  std::string out(text.substr(0, length));
  out.resize(length, ' ');
  return out;
}

// The text blank-padded on the right to at least `length` characters; a longer text is kept whole.
inline std::string Pad_Right(std::string_view text, std::size_t length) {
  std::string out(text);
  if (out.size() < length) out.resize(length, ' ');
  return out;
}

// Assigns `text` into `target`, keeping target's length (padding with blanks or cutting).
inline void Assign_Fixed(std::string& target, std::string_view text) {
  const std::size_t length = target.size();
  target.assign(text.substr(0, length));
  target.resize(length, ' ');
}

// Equality of two texts when trailing blanks are ignored (Fortran comparison rule).
inline bool Equal_Trimmed(std::string_view a, std::string_view b) { return Trim_Right(a) == Trim_Right(b); }

// Moves the text left: leading blanks removed and as many appended, length kept.
inline void Adjust_Left(std::string& text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos || first == 0) return;
  const std::size_t length = text.size();
  text.erase(0, first);
  text.resize(length, ' ');
}

}  // namespace quellix::strings

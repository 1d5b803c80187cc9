// Trimming rules: which characters a trim removes, and from which end.
//
// Each rule has its own name so that a caller says which characters it means to lose. Every
// function returns a view into its argument (keep the argument alive while the view is used);
// bytes above 127 are never trimmed.
#pragma once

#include <string_view>

#include "strings/fixed_text.h"

namespace quellix::strings {

// The character sets the rules use.
inline constexpr std::string_view Blanks_Tabs = " \t";
inline constexpr std::string_view Blanks_Tabs_CR = " \t\r";
// A Windows line (CR LF) or a NUL-padded record may leave these at the end of a text.
inline constexpr std::string_view Blanks_Tabs_CR_LF = " \t\r\n";
inline constexpr std::string_view Blanks_Tabs_NUL = std::string_view(" \t\0", 3);
inline constexpr std::string_view Blanks_NUL = std::string_view(" \0", 2);
// The separators of a list-directed record.
inline constexpr std::string_view Blanks_Commas_Tabs = " ,\t";

// The text without the leading characters that belong to `set`.
constexpr std::string_view Trim_Left_Of(std::string_view text, std::string_view set) {
  const std::size_t first = text.find_first_not_of(set);
  return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

// The text without the trailing characters that belong to `set`.
constexpr std::string_view Trim_Right_Of(std::string_view text, std::string_view set) {
  const std::size_t last = text.find_last_not_of(set);
  return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

// Blanks only (code 32), from the left. Trim_Right (fixed_text.h) is the right-hand rule.
constexpr std::string_view Trim_Left(std::string_view text) { return Trim_Left_Of(text, " "); }

// Blanks only, from both ends.
constexpr std::string_view Trim_Blanks(std::string_view text) { return Trim_Right_Of(Trim_Left_Of(text, " "), " "); }

// Blanks and tabs, from the left.
constexpr std::string_view Trim_Left_Blanks_Tabs(std::string_view text) { return Trim_Left_Of(text, Blanks_Tabs); }

// Blanks and tabs, from both ends.
constexpr std::string_view Trim_Blanks_Tabs(std::string_view text) {
  return Trim_Right_Of(Trim_Left_Of(text, Blanks_Tabs), Blanks_Tabs);
}

// Blanks, tabs and carriage returns, from the right.
constexpr std::string_view Trim_Right_Blanks_Tabs_CR(std::string_view text) {
  return Trim_Right_Of(text, Blanks_Tabs_CR);
}

// Blanks, tabs and carriage returns, from both ends.
constexpr std::string_view Trim_Blanks_Tabs_CR(std::string_view text) {
  return Trim_Right_Of(Trim_Left_Of(text, Blanks_Tabs_CR), Blanks_Tabs_CR);
}

// Blanks, tabs, carriage returns and line feeds, from both ends.
constexpr std::string_view Trim_Blanks_Tabs_CR_LF(std::string_view text) {
  return Trim_Right_Of(Trim_Left_Of(text, Blanks_Tabs_CR_LF), Blanks_Tabs_CR_LF);
}

// A line read from a file: blanks and tabs from both ends, and the CR a Windows file leaves
// at the end (a CR at the start stays).
constexpr std::string_view Trim_Line(std::string_view text) {
  return Trim_Right_Of(Trim_Left_Of(text, Blanks_Tabs), Blanks_Tabs_CR);
}

// A record of a binary-padded file: blanks and tabs from the right, and the NUL bytes a
// fixed-length record is padded with.
constexpr std::string_view Trim_Right_Record(std::string_view text) { return Trim_Right_Of(text, Blanks_Tabs_NUL); }

// The same record trimmed at both ends: blanks and tabs from the left (a leading NUL stays).
constexpr std::string_view Trim_Record(std::string_view text) { return Trim_Left_Blanks_Tabs(Trim_Right_Record(text)); }

}  // namespace quellix::strings

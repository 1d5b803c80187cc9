// String-utilities module state and the basic operations on blank-padded texts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "system/error_state.h"

namespace quellix::strings {

// True once a routine of the string module has failed, until Reset_String_Error.
inline bool String_Error_Flag = false;
// Message of the last failure (at most 150 characters), blank while the flag is false.
inline std::string String_Error_Message;

inline void Reset_String_Error() { Clear_Error(String_Error_Flag, String_Error_Message); }
inline void Set_String_Error(std::string_view text) { Set_Error(String_Error_Flag, String_Error_Message, text); }

// One character with ASCII a-z turned to A-Z (or A-Z to a-z); any other byte is returned as it is,
// whatever the locale.
constexpr char Upper_Case_Char(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char Lower_Case_Char(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// True when both texts have one length and the same characters once ASCII a-z are read as A-Z;
// bytes above 127 must match exactly.
constexpr bool Equal_Ignoring_Case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t j = 0; j < a.size(); ++j)
    if (Upper_Case_Char(a[j]) != Upper_Case_Char(b[j])) return false;
  return true;
}

// Copies of the text with ASCII a-z turned to A-Z (or A-Z to a-z); nothing else changes.
std::string Make_Upper_Case(std::string_view text);
std::string Make_Lower_Case(std::string_view text);
// The same, in place.
void Change_To_Upper_Case(std::string& text);
void Change_To_Lower_Case(std::string& text);

// The non-blank characters in order, padded to the input's trimmed length.
std::string Remove_Blanks(std::string_view text);

// True when both lists hold the same number of texts, of one declared length, and every text
// of list1 (first size1) equals some text among the first size2 of list2.
bool Equal_String_Sets(const std::vector<std::string>& list1, int size1, const std::vector<std::string>& list2,
                       int size2);

// Non-overlapping occurrences of the trimmed part in the trimmed text (0 for a blank part).
int Count_Occurrences(std::string_view text, std::string_view part);
// What stands before the last occurrence of the trimmed part, padded to the text's trimmed
// length; the whole trimmed text when the part does not occur.
std::string Get_Text_Before_Last(std::string_view text, std::string_view part);
// What stands after the first character of the last occurrence of the trimmed part; the whole
// text when the part does not occur.
std::string Get_Text_After_Last(std::string_view text, std::string_view part);
// What stands before the last "\" (or "/") of a path; the whole path when there is none.
std::string Get_Directory_Part(std::string_view path);
// The extension from the last "." (with or without the point); blank when there is no ".".
std::string Get_File_Extension(std::string_view name, bool with_dot = true);

// The smallest unit from 1 to 499 not connected to a file, or -1 when all are.
void Get_Free_Logical_Unit(int& unit);

}  // namespace quellix::strings

// The one matcher of the keywords of the control file's "VARY" and "FIX" lines: a keyword is a
// whole word of the line (words are separated by blanks, tabs and commas), matched without
// regard to case, so "dtt1t" never stands for "dtt1" and "Zero" finds "zero".
#pragma once

#include <optional>
#include <string_view>

namespace tarnvale {

// True when the keyword is one of the words of the line.
bool Has_Keyword(std::string_view line, std::string_view keyword);

// For a keyword that is followed by a count ("back_6", "flux_ 8", "abs_12"): the count, written
// right after the keyword or as the next word; empty when the keyword is absent or no integer
// follows it.
std::optional<int> Keyword_Count(std::string_view line, std::string_view keyword);

// Sets a refinement code to 1 when its magnitude is below 0.001 (a VARY keyword).
inline void Vary_Code(float& code) {
  if (code > -0.001f && code < 0.001f) code = 1.0f;
}

}  // namespace tarnvale

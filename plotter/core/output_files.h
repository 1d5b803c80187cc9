// The small text files the profile operations write into the working directory, and the rule
// that guards files of the same name the plotter did not write.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace vistrell {

// First line of the efficiency files ("vistrell-2006.eff", "vistrell-2006_shift.eff"); the
// efficiency reader skips it.
inline constexpr std::string_view Efficiency_Header = "! vistrell-2006 efficiency: point, x shift, y divisor";
// First line of "background.xy" and "peak.aps" starts with this.
inline constexpr std::string_view Detection_Header = "! Data file: ";

// Asked before a file that exists and does not start with the expected header is replaced;
// true to replace it. An empty question refuses.
using Replace_Question = std::function<bool(const std::string& file_name)>;

// The question asked when a call gives none (the window program sets a yes/no box); without one
// a foreign file is kept.
void Set_Replace_Question(Replace_Question ask);

// True when `path` may be written: it does not exist, its first line starts with `header`, or
// the question (`ask`, else the one set), asked with the name, says yes.
bool May_Replace_File(const std::string& path, std::string_view header, const Replace_Question& ask);

// The question's text in the window program.
std::string Replace_Question_Text(const std::string& file_name);

}  // namespace vistrell

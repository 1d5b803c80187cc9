// Words and numbers of the program's input lines.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace fourier {

// A word made only of digits, ".", signs and the exponent letters e, E, d and D (d and D read as
// e, as the free-format decoder reads them), read as a double; false when it is no number. The
// value may be infinite (a word such as 1e400).
bool Read_Number_Text(std::string_view word, double& value);
// Such a word read as a finite number of single precision.
bool Read_Number(std::string_view word, float& value);
// The numbers at the start of a text, up to its first word that is not a number; the rest of
// `values` is zero. Returns their count.
int Read_Numbers(std::string_view text, std::array<float, 15>& values);
// The text after its first word, without leading blanks.
std::string Rest_After_First_Word(std::string_view text);

}  // namespace fourier

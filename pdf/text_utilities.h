// Pelgrin's text utilities and the chemical-formula decoder.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pelgrin {

// Left-adjusts the text, turns each run of blanks and tabs into one blank and drops the other
// control characters; characters from "!" upward are kept.
void Compress_Blanks(std::string& text);
// Left-adjusts the text and removes every character of code 32 or below.
void Delete_Blanks(std::string& text);
// Removes the first occurrence of the piece (its trimmed length); no occurrence changes nothing.
void Remove_First_Substring(std::string& text, std::string_view piece);
// Repeats Remove_First_Substring while the piece occurs; a blank piece changes nothing.
void Remove_All_Substrings(std::string& text, std::string_view piece);
// Case conversion outside single- or double-quoted parts (an unclosed quote protects the rest).
std::string Upper_Case_Outside_Quotes(std::string_view text);
std::string Lower_Case_Outside_Quotes(std::string_view text);
// "1.500" -> "1.5", "2.000" -> "2.0", "1.5000E+01" -> "1.5E+01"; "100" and "0" stay.
std::string Strip_Trailing_Zeros(std::string_view number);
bool Is_Letter(char c);
bool Is_Digit(char c);

// Number of a text with a status: 3 for a dangling exponent ("1.5E"), 15 for a magnitude
// beyond the target type, otherwise 0 on success or the read's failure status. The value is
// changed only on success.
void Read_Real4_From_Text(std::string_view text, float& value, int& status);
void Read_Int4_From_Text(std::string_view text, int& value, int& status);

// Decodes a chemical formula: element symbols (an upper-case letter and an optional lower-case
// one), each optionally followed by a count (digits and points; blanks between a symbol and
// its count are allowed), parenthesised groups followed by a multiplier, nested at any depth
// ("Ca(OH)2", "(NH4)2SO4", "P(C6H5)3"). Entries are not merged. Fills at most `capacity`
// entries: a formula that needs more writes " Formula is too long! Limited to ..." and fills
// none. Returns false, with no entries, for a formula that does not follow the grammar or holds
// too many entries.
bool Decode_Chemical_Formula(std::string_view formula, std::vector<std::string>& symbols,
                             std::vector<float>& counts, int* n_distinct = nullptr, int capacity = 20);

}  // namespace pelgrin

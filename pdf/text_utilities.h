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
// Left-adjusts and keeps only the letters A-Z and a-z.
void Keep_Letters_Only(std::string& text);
// Left-adjusts and removes each escaping backslash, keeping the character after it.
void Remove_Escapes(std::string& text);
// Moves the text right (positive shift, blanks in front, the end cut off) or left (negative),
// keeping its length; a shift as long as the text gives a blank text.
void Shift_Text(std::string& text, int shift);
// Writes the trimmed piece at position pos (from 1) and moves the former tail right by its
// length; what passes the end of the text is lost.
void Insert_Text(std::string& text, std::string_view piece, int pos);

// Splits the text into words at any of the delimiter characters (a backslash protects the next
// character); at most words.size() are stored, count tells how many the text held.
void Split_Delimited_Words(std::string_view text, std::string_view delimiters, std::vector<std::string>& words,
                           int& count, std::size_t word_length = 40);
// The first word of the text up to a delimiter (escapes kept); the text keeps the rest,
// left-adjusted; separator receives the delimiter that ended the word (a blank at the end).
void Cut_Next_Token(std::string& text, std::string_view delimiters, std::string& token, char* separator = nullptr);

void Read_Real8_From_Text(std::string_view text, double& value, int& status);
void Read_Int8_From_Text(std::string_view text, long long& value, int& status);

// The value written with the edit descriptor ("f10.4", "i5", "e12.5", ...), left-adjusted; a
// descriptor the format engine refuses gives an empty text and false.
bool Write_Value_To_Text(double value, std::string& text, std::string_view descriptor);
bool Write_Value_To_Text(float value, std::string& text, std::string_view descriptor);
bool Write_Value_To_Text(long long value, std::string& text, std::string_view descriptor);
bool Write_Value_To_Text(int value, std::string& text, std::string_view descriptor);
// One line " name = value" on the unit, the value without insignificant zeros.
void Write_Name_Value(int unit, std::string_view name, double value, std::string_view descriptor);

// The next line of the unit that is neither blank nor a comment ("!" first, or after a "!"
// cut off); status as the read gives it.
void Read_Next_Data_Line(int unit, std::string& line, int& status);
// The position (from 1) of the bracket matching the one at pos: (), [], {}, <>; the output is
// unchanged, with a message on the screen, for another character or no match.
void Find_Matching_Delimiter(std::string_view text, int pos, int& match);
// The entries of one group without parentheses (symbols with counts), consumed from the text.
void Decode_Formula_Group(std::string& formula, std::vector<std::string>& symbols, std::vector<float>& counts, int& n,
                          int capacity = 20);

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
bool Decode_Chemical_Formula(std::string_view formula, std::vector<std::string>& symbols, std::vector<float>& counts,
                             int* n_distinct = nullptr, int capacity = 20);

}  // namespace pelgrin

// Words and numbers in blank-padded text: the first word, quoted words, numbers and
// value(uncertainty) pairs such as "1.234(5)".
//
// Only the blank separates words; a TAB is an ordinary character. Failures are reported
// through String_Error_Flag and String_Error_Message.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "strings/string_utilities.h"

namespace quellix::strings {

// Cuts the first word off `text` (whose length is kept) and moves the rest left. Gives the
// trimmed length of what is left, the whole word and its length; absent outputs are not set.
// Never fails.
void Cut_First_Word(std::string& text, int* rest_length = nullptr, std::string* word = nullptr,
                    int* word_length = nullptr);

// The words of a line in order; a word may also be a run between double quotes. At most
// words.size() words are stored (words beyond the last one stored keep their contents); count
// is words.size()+1 when the line holds more. Errors "Non balanced quotes!" and "Dimension of
// DIRE exceeded".
void Split_Into_Words(std::string_view line, std::vector<std::string>& words, int& count);

// The words of a text separated by runs of any of the characters of `separators` (no quotes,
// no empty words), appended to `words`, or returned as a new list.
void Append_Words_At(std::string_view text, std::string_view separators, std::vector<std::string>& words);
std::vector<std::string> Split_Words_At(std::string_view text, std::string_view separators);

// True for a word that reads as a number single precision cannot hold: nan, inf or infinity (any
// case, with a sign or none) or a real beyond its range (1e39, 1d39). A reader that takes a word
// that is no number for the end of its data, or for a value it defaults, refuses such a word
// instead.
bool Not_Finite_Number_Word(std::string_view word);

// True when a word of the text (the words parted by any of the separators) is such a word: a line
// that a reader cannot take as a record, and would take for the end of its data, is refused
// instead when it holds one (an index or a position given as nan).
bool Holds_Not_Finite_Number_Word(std::string_view text, std::string_view separators);

// Reads every word of `text` as a number: reals[i] its value, integers[i] the part of its
// mantissa before the point, for i < count. Both arrays are cleared over their whole size and
// at most the smaller size is filled. Errors "The variable cannot be computed as a number in
// GETNUM " and "Limits of digit variable exceeded in GETNUM".
void GETNUM(std::string_view text, std::vector<float>& reals, std::vector<int>& integers, int& count);

// Reads the numbers of a line, each optionally followed by its standard uncertainty in units of
// its last written place ("1.234(5)": 1.234 and 0.005). Text after the first "!" (or else the
// first "#") is a comment. Errors "Blank line", "Bad format" and "Wrong format using Standard
// values".
void Get_Numbers_Sigma(std::string_view line, std::vector<float>& values, std::vector<float>& sigmas, int& count);
// The one number of a word without blanks, "!" or "#", with its uncertainty as Get_Numbers_Sigma
// reads it (0 without one): false where Get_Numbers_Sigma would fail on the word. No error is
// set.
bool Read_Number_Sigma_Word(std::string_view word, float& value, float& sigma);

// The number of items of a text separated by `separator` (blank by default): the text is taken
// without its leading and trailing blanks; an empty or blank text has no items; otherwise one
// item, plus one for every separator followed by a character other than the separator (the
// position after the last character counts as a blank). Never fails.
int Count_Line_Items(std::string_view text, char separator = ' ');

}  // namespace quellix::strings

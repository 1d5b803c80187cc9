// Text files loaded whole into arrays of lines, keyword look-ups over those lines, and the value
// of one keyword line.
//
// Line indices are 0-based array indices: a search covers lines[index] to lines[last]
// inclusive, stopping at the array's end, and skips blank lines and lines whose first
// non-blank character is "!" or the caller's comment character. The keyword matches anywhere
// in a line, ignoring case; what follows the word that holds it is the line's text.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "strings/string_utilities.h"

namespace quellix::strings {

// Number of lines of a file, or of those before the first line that (moved left) begins with
// the trimmed stop text, ignoring case; 0 for a missing file. Touches the error state only for
// a line longer than any record (Max_Record_Length), which it sets; the count stops before it.
void Count_File_Lines(std::string_view file_name, int& count, std::optional<std::string_view> stop_text = std::nullopt);

// The first count lines of a file, as read, into lines[0..count-1]; fails for a missing or
// unreadable file, a file shorter than count lines, an array smaller than count, or a line
// after them longer than any record (a count that stopped there).
void Read_File_Lines(std::string_view file_name, int count, std::vector<std::string>& lines);

// Every line of a file, read once: the lines Count_File_Lines and Read_File_Lines give together.
// A missing or unreadable file sets the error and gives no line; a line longer than any record
// sets the error and ends the lines before it.
void Read_Whole_File(std::string_view file_name, std::vector<std::string>& lines);

// The text after the keyword, in the line's own case, and in index the line that holds it.
// A search that finds nothing leaves index unchanged and the text blank.
void Get_Keyword_Text(const std::vector<std::string>& lines, int& index, int last, std::string_view keyword,
                      std::string& text, char comment = ' ');

// As Get_Keyword_Text; when reals, integers and count are all given, also the numbers of the
// text (read by GETNUM).
void Get_Keyword_Numbers(const std::vector<std::string>& lines, int& index, int last, std::string_view keyword,
                         std::string& text, std::vector<float>* reals = nullptr, std::vector<int>* integers = nullptr,
                         int* count = nullptr, char comment = ' ');

// The numbers after the keyword and, when asked for, the text in lower case; index moves to the
// line only when its numbers were read without error.
void Find_Keyword_Numbers(const std::vector<std::string>& lines, int& index, int last, std::string_view keyword,
                          std::vector<float>& reals, std::vector<int>& integers, int& count, char comment = ' ',
                          std::string* text = nullptr);

// The numbers after the keyword with their standard uncertainties, read as Get_Numbers_Sigma
// reads a line; index moves to the line only when they were read without error.
void Get_Keyword_Numbers_Sigma(const std::vector<std::string>& lines, int& index, int last, std::string_view keyword,
                               std::vector<float>& values, std::vector<float>& sigmas, int& count, char comment = ' ');

// The text after its first blank, without blanks around it (empty when it holds no blank): the
// value of a keyword line such as "INPFIL  c2c.hkl".
std::string Text_After_First_Blank(std::string_view text);
// The text from character `from` (counted from 1) on, without blanks around it (empty when the
// text ends before it): the value of a line whose keyword takes fixed columns.
std::string Trimmed_From(std::string_view text, std::size_t from);

}  // namespace quellix::strings

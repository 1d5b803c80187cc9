// The reader of the stacking-faults control file (.flts): the file held as lines, its
// sections, its title, the line grammar the section readers share, and the decoding of the
// refinement codes into parameter numbers and multipliers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "layer_stack_model.h"

namespace stavel {

// Section numbers of Reader.sect_line.
enum Section {
  Title_Section = 1,
  Instrumental_Section,
  Structural_Section,
  Layer_Section,
  Stacking_Section,
  Transitions_Section,
  Calculation_Section,
  Experimental_Section
};

// Holds the file as lines (cut at 132 characters); false with the reader's message when the
// file is missing or empty.
bool Load_Control_Lines(std::string_view file_name);
// Holds the given text as the control file's lines (tests, fuzzing).
void Set_Control_Lines(const std::vector<std::string>& lines);

// Line numbers of the section keyword lines, each searched after the previous one.
void Find_Sections();

// Load_Control_Lines, then Find_Sections: false, with the reader's message, when the file is
// missing or empty.
bool Read_File_And_Find_Sections(std::string_view file_name);

// The last non-comment line between TITLE and INSTRUMENTAL, left-adjusted, case kept.
void Read_Title();

// First and last line of a section (0, -1 when it has no lines).
void Section_Range(int section, int& first, int& last);

// One line of a section as the readers see it: upper-cased left-adjusted copy, keyword, rest.
struct Control_Line {
  std::string written;  // left-adjusted, case kept
  std::string upper;    // left-adjusted, upper-cased
  std::string keyword;  // first word of upper, at most 25 characters
  std::string rest;     // upper after the keyword, left-adjusted
  std::string rest_written;
};
bool Is_Comment_Line(std::string_view line);
Control_Line Split_Control_Line(std::string_view line);

// Free-format reads of n numbers from a text ("/" ends the list early; fewer numbers fail). A
// '/' with a number after it fails, the values left as they were: free format ended the numbers
// there ("0.5/2" was 0.5), and Reader_Error then names the text.
bool Read_Reals(std::string_view text, float* values, int n);

// Whether text holds a '/' with a number after it, which free format takes as the end of its
// numbers; when it does, the text is kept for the next Reader_Error. The second says whether a
// read since the last Reader_Error so failed.
bool Slash_Ends_Numbers(std::string_view text);
bool Numbers_Ended_By_Slash();
bool Read_Integers(std::string_view text, int* values, int n);

// Whether the last read failed on a number that is not finite (nan, inf, 1e400: no integer reads
// it, and a real is refused like a letter), or a read since the last Reader_Error on a '/'. A
// reader that keeps its defaults for a line it cannot read stops at such a line instead: a
// refinement code, a coefficient, a count or a layer of a sequence given as nan was taken as the
// default, or ended the sequence there, without a word.
bool Numbers_Unusable();

// The refinement codes of a keyword line: read from the line after it, whatever it holds.
bool Read_Codes_Line(int line_number, float* codes, int n);

// Sets the reader's error flag and message and returns false; after a read that a '/' ended, the
// message says so with its text.
bool Reader_Error(std::string_view message);

// Splits every code into parameter number and multiplier, numbers the values with a code of
// their own and closes the gaps (sets Codes.n_par). False, with the reader's message, for a code
// that is not a finite number or names a parameter beyond Max_Parameter_Number.
bool Decode_Refinement_Codes();
// The largest parameter number a refinement code may give (its code 10 x number + multiplier).
inline constexpr int Max_Parameter_Number = 32767;

// The numbering of the codes once split: on entry the largest parameter number in use, on return
// the number of parameters (gaps closed, values with a code 0.001 < |c| < 10 numbered on their own
// with a multiplier above 1.001 reduced by 1).
void Number_Free_Codes(int& n);

// The written codes from the split ones: sign(m) (10 p + |m|) for a parameter number p, the
// multiplier alone for p = 0; in place over the global slots, the atoms and the transitions.
void Compose_Faults_Codes();

}  // namespace stavel

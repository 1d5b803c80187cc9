/*
 * Walks a range of instruction lines, sorts them by their first four characters and passes the
 * work to the callbacks in Instruction_Readers. A FIX or VARY line goes through Before_Groups,
 * Split and then Group for each piece, while other known keys go to Keyword_Line. All of them
 * report through the shared refinement error state, which is cleared before each such line is
 * read, so the first keyword failure is kept aside and restored at the end.
 */
#include "refinement_codes/instruction_lines.h"

#include <algorithm>

#include "refinement_codes/instruction_text.h"
#include "refinement_codes/parameter_list.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "strings/trimming.h"
#include "strings/words_and_numbers.h"

namespace quellix::refinement_codes::detail {

void Read_Instruction_Lines(const structures::File_Lines_Type& lines, int first, int last,
                            const Instruction_Readers& readers) {
  std::string first_failure;  // of a keyword line, kept past the lines that clear the state
  auto finish = [&] {
    if (!first_failure.empty()) Set_Refcodes_Error(first_failure);
  };
  for (int i = std::max(first, 1); i <= last && i <= static_cast<int>(lines.Line.size()); ++i) {
    const std::string line = Instruction_Line(lines.Line[i - 1]);
    if (line.empty()) continue;
    // Padding to four characters makes a bare "fix" compare as "fix ", while "VARY" becomes
    // "vary".
    const std::string key = strings::Make_Lower_Case(strings::Fit_Text(line, 4));
    std::string rest = line;
    strings::Cut_First_Word(rest);
    if (key == "fix " || key == "fixe" || key == "vary") {
      const std::string dir = key == "vary" ? "var" : "fix";
      if (readers.Before_Groups) readers.Before_Groups(rest);
      int count = 0;
      std::vector<std::string> groups;
      Reset_Refcodes_Error();
      readers.Split(rest, count, groups);
      // A failed split or a refused group returns without finish(), so its own error is not
      // replaced by an earlier keyword failure.
      if (Refcodes_Error) return;
      for (std::string group : groups) {
        if (!readers.Group(dir, group)) return;
        if (Refcodes_Error) return finish();
      }
    } else if (std::find(readers.Keywords.begin(), readers.Keywords.end(), key) != readers.Keywords.end()) {
      Reset_Refcodes_Error();
      readers.Keyword_Line(key, rest);
      if (Refcodes_Error && first_failure.empty())
        first_failure = std::string(strings::Trim_Right(Refcodes_Error_Message));
    }
  }
  finish();
}

bool Split_EQUAL_Words(const std::string& text, std::vector<std::string>& words) {
  constexpr int max_words = 30;
  words.assign(max_words, std::string());
  int nw = 0;
  strings::Split_Into_Words(text, words, nw);
  if (nw > max_words) {
    Set_Refcodes_Error("More than 30 words in " + text);
    return false;
  }
  // The count is checked before the resize, which therefore only ever shrinks the vector to 2 to
  // 30 words.
  if (nw < 2) {
    Set_Refcodes_Error("EQUAL keyword needs two labels: " + text);
    return false;
  }
  words.resize(nw);
  for (std::string& w : words) w = std::string(strings::Trim_Blanks(w));
  return true;
}

}  // namespace quellix::refinement_codes::detail

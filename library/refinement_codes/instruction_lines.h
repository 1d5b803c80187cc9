// The one reader of FIX/VARY/EQUAL lines that the atom, magnetic and molecule readers share: it
// walks the lines, splits FIX and VARY lines into groups and hands every group and every other
// keyword line to the caller.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "refinement_codes/parameter_list.h"
#include "structures/structure_file_frame.h"

namespace quellix::refinement_codes::detail {

struct Instruction_Readers {
  // Splits a FIX or VARY line without its keyword into groups (Get_Code_Words or a variant).
  void (*Split)(std::string_view text, int& count, std::vector<std::string>& groups) = nullptr;
  // Optional: sees the rest of a FIX or VARY line before it is split (a selector word it takes
  // off, say).
  std::function<void(std::string& rest)> Before_Groups;
  // One group of a FIX ("fix") or VARY ("var") line. False when the group is refused outright:
  // the reading stops there and the group's error stands. Otherwise an error the group leaves
  // stops the reading too, and the error state then holds the first failure of a keyword line
  // read before, if any.
  std::function<bool(const std::string& directive, std::string& group)> Group;
  // The four-letter keys (lower case, blank-padded) of the other lines the caller reads, and
  // its reader of their rest. A failure there does not stop the reading.
  std::vector<std::string_view> Keywords;
  std::function<void(const std::string& key, const std::string& rest)> Keyword_Line;
};

// Reads lines first to last (1-based, inclusive); at the end the error state holds the first
// failure of a keyword line, if any.
void Read_Instruction_Lines(const structures::File_Lines_Type& lines, int first, int last,
                            const Instruction_Readers& readers);

// The words of an EQUAL line without its keyword, each trimmed: the father's name, then the
// followers', each optionally followed by its factor. False, with the error set, for more than
// 30 words or fewer than two.
bool Split_EQUAL_Words(const std::string& text, std::vector<std::string>& words);

// Ties a follower of an EQUAL line to its father's parameter with `factor`. A follower that
// already shares that parameter only takes the factor, since deleting the common parameter would
// fix the father as well; one refined on its own has its parameter deleted first
// (`delete_code(code)`, which renumbers the codes above it: `father_code()` is read after it).
template <class Father_Code, class Delete_Code>
void Tie_EQUAL_Follower(int& code, float& multiplier, Father_Code&& father_code, float factor,
                        Delete_Code&& delete_code) {
  if (code != 0 && code != father_code()) delete_code(code);
  code = father_code();
  multiplier = factor;
  ++Refinable_Parameter_List.Equal_Count;
}

}  // namespace quellix::refinement_codes::detail

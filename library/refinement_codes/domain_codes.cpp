// Codes of magnetic-domain populations.
#include "refinement_codes/domain_codes.h"

#include <algorithm>
#include <string>
#include <vector>

#include "refinement_codes/instruction_lines.h"
#include "refinement_codes/models.h"
#include "refinement_codes/parameter_list.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "strings/trimming.h"
#include "strings/words_and_numbers.h"

namespace quellix::refinement_codes {

namespace {

using magnetic::Magnetic_Domain_Type;
using magnetic::Max_Magnetic_Domains;

int Domains_In_Use(const Magnetic_Domain_Type& d) { return std::clamp(d.Num_Domains, 0, Max_Magnetic_Domains); }
int Entries_In_Use(const Magnetic_Domain_Type& d) { return d.Chirality ? 2 : 1; }

// Callers upper-case their own word as well, so labels match whatever their case; trailing blanks
// of the stored label do not count.
std::string Upper_Label(const Magnetic_Domain_Type& d, int i, int e) {
  return strings::Make_Upper_Case(strings::Trim_Right(d.Label[i][e]));
}

// n keeps the count reported by the splitter, while the vector is cut to at most 30 words, so a
// caller can still tell that a line had too many.
std::vector<std::string> Words(const std::string& text, int& n) {
  std::vector<std::string> words(30);
  strings::Split_Into_Words(text, words, n);
  words.resize(std::clamp(n, 0, 30));
  for (auto& w : words) w = std::string(strings::Trim_Blanks(w));
  return words;
}

// value is written only when the word holds exactly one number. Read_EQUAL_Magnetic_Domains relies
// on this: it passes a preset factor that must survive a word that is no number.
bool Is_Number(std::string_view word, float& value) {
  std::vector<float> reals(5);
  std::vector<int> ints(5);
  int n = 0;
  strings::GETNUM(word, reals, ints, n);
  if (n == 1) value = reals[0];
  return n == 1;
}

// The entry a word of an EQUAL line names: the word up to 8 characters past its first "d",
// compared with the labels; the last domain with a match, its first matching entry.
bool Find_Entry(const Magnetic_Domain_Type& d, const std::string& word, int& domain, int& entry) {
  // The search comes before the upper-casing, so it looks for a lower-case "d". With the "d" at
  // index 3 the key is the first 12 characters; the limit of 11 on the index keeps the key within
  // 20.
  const std::size_t k = word.find('d');
  if (k == std::string::npos || k > 11) return false;
  const std::string key = strings::Make_Upper_Case(word.substr(0, std::min<std::size_t>(k + 9, 20)));
  bool found = false;
  for (int i = 0; i < Domains_In_Use(d); ++i)
    for (int e = 0; e < Entries_In_Use(d); ++e)
      if (Upper_Label(d, i, e) == key) {
        // The break leaves only the loop over entries, so a later domain with the same label still
        // overwrites this result.
        domain = i;
        entry = e;
        found = true;
        break;
      }
  return found;
}

}  // namespace

// n is taken by value because callers pass a population's own code, which the renumbering changes
// while n is still needed for the second step.
void Delete_Code_Magnetic_Domains(int n, Magnetic_Domain_Type& d) {
  if (Renumber_Codes(n, d)) Remove_Parameter_From_Models(n, &d);
}

void Set_Code_Domain(int directive_number, std::string_view directive, int domain, int entry, float lower, float upper,
                     float step, int condition, Magnetic_Domain_Type& d) {
  Reset_Refcodes_Error();
  if (domain < 1) return Set_Refcodes_Error("Number of domains no defined");
  const std::string dir = strings::Make_Lower_Case(std::string(strings::Trim_Blanks(directive))).substr(0, 3);
  if (dir != "fix" && dir != "var") return;
  // These numbers are reported as errors, whereas 1 and negative numbers reach the next line and
  // return with no error and no change.
  if (directive_number == 0 || directive_number == 2 || directive_number == 3 || directive_number >= 5)
    return Set_Refcodes_Error("Option not defined");
  if (directive_number != 4) return;
  // Outside the record nothing is written.
  if (domain > Max_Magnetic_Domains || entry < 1 || entry > 2) return;
  const std::size_t i = domain - 1, e = entry - 1;
  int& code = d.Pop_Code[i][e];
  if (dir == "fix") {
    // Deleting the parameter also fixes the other entries that share this code, not just the one
    // named.
    if (code != 0) Delete_Code_Magnetic_Domains(code, d);
    return;
  }
  // An entry already refined keeps its code, multiplier and bounds, so freeing it twice adds no
  // second parameter.
  if (code != 0) return;
  const int n = Add_Refinable_Parameter(d.Population[i][e], std::string(strings::Trim_Blanks(d.Label[i][e])), lower,
                                        upper, step, condition, 0);
  // A result of 0 means there is no parameter to refer to, so the entry stays fixed with its old
  // multiplier.
  if (n == 0) return;
  code = n;
  d.Pop_Multiplier[i][e] = 1;
}

void Set_Code_Magnetic_Domains(int directive_number, std::string_view directive, std::string_view group,
                               Magnetic_Domain_Type& d) {
  Reset_Refcodes_Error();
  int nw = 0;
  const std::vector<std::string> words = Words(std::string(strings::Trim_Blanks(group)), nw);
  bool failed = false;
  std::string first_failure;
  for (int i = 0; i < Domains_In_Use(d); ++i)
    for (int e = 0; e < Entries_In_Use(d); ++e)
      for (const std::string& w : words) {
        if (strings::Make_Upper_Case(w) != Upper_Label(d, i, e) || Upper_Label(d, i, e).empty()) continue;
        Set_Code_Domain(directive_number, directive, i + 1, e + 1, 0, 1, 0.01f, 1, d);
        // Set_Code_Domain clears the error state on entry, so the next match would wipe this
        // failure. The first message is saved here, the remaining entries are still processed, and
        // the message is put back at the end.
        if (Refcodes_Error && !failed) {
          failed = true;
          first_failure = std::string(strings::Trim_Right(Refcodes_Error_Message));
        }
      }
  if (failed) Set_Refcodes_Error(first_failure);
}

void Read_EQUAL_Magnetic_Domains(std::string_view text_in, Magnetic_Domain_Type& d) {
  Reset_Refcodes_Error();
  const std::string text(strings::Trim_Blanks(text_in));
  int nw = 0;
  const std::vector<std::string> words = Words(text, nw);
  if (nw > 30) return Set_Refcodes_Error("More than 30 words in " + text);
  if (nw < 2) return Set_Refcodes_Error("EQUAL keyword needs two labels: " + text);
  const std::string& father = words[0];
  if (father.find('d') == std::string::npos)
    return Set_Refcodes_Error("The name " + father + " does not fit any known code-name of Quellix ");
  int fd = -1, fe = -1;
  const bool has_father = Find_Entry(d, father, fd, fe);
  // The code is looked up at each call, since deleting a follower's parameter can shift it. With
  // the father at code 5 and a follower at 3, deleting 3 lowers the father to 4, and 4 is what the
  // follower must take.
  auto father_code = [&] { return has_father ? d.Pop_Code[fd][fe] : 0; };
  const float father_mult = has_father ? d.Pop_Multiplier[fd][fe] : 0.0f;
  for (std::size_t k = 1; k < words.size(); ++k) {
    const std::string& w = words[k];
    if (w.find('d') == std::string::npos) return Set_Refcodes_Error("No Quellix code-name was found for " + w);
    int id = -1, ie = -1;
    // Followers tied before a failing word stay tied; the return only stops the rest of the line.
    if (!Find_Entry(d, w, id, ie)) return Set_Refcodes_Error("No magnetic domain is labelled " + w);
    float factor = father_mult;
    // A number after a follower is its factor and is stepped over. In "d1 d2 0.5 d3", d2 takes 0.5
    // and the loop goes on with d3 instead of reading 0.5 as a name.
    if (k + 1 < words.size() && Is_Number(words[k + 1], factor)) ++k;
    detail::Tie_EQUAL_Follower(d.Pop_Code[id][ie], d.Pop_Multiplier[id][ie], father_code, factor,
                               [&](int code) { Delete_Code_Magnetic_Domains(code, d); });
  }
}

}  // namespace quellix::refinement_codes

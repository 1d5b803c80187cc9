// Reading of the constraint directives of a phase.
#include "codes/constraint_directives.h"

#include "codes/code_items.h"
#include "codes/refinement_codes.h"
#include "base/screen_messages.h"
#include "strings/fixed_text.h"
#include "strings/words_and_numbers.h"
#include "system/format_engine.h"
#include "system/list_directed.h"

namespace tarnvale {
namespace {

// A blank-separated word of a text and where it starts.
struct Word {
  std::string_view text;
  std::size_t position;
};

std::vector<Word> Words_Of(std::string_view text) {
  std::vector<Word> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    const std::size_t begin = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
    if (i > begin) words.push_back({text.substr(begin, i - begin), begin});
  }
  return words;
}

// The text after a word, to the end of the line.
std::string_view Rest_After(std::string_view text, const Word& w) { return text.substr(w.position + w.text.size()); }

// A multiplier read from the start of the rest of the line; 1.0 when nothing readable follows.
float Multiplier_After(std::string_view text, const Word& w) {
  float m = 1.0f;
  if (quellix::system::Read_List(std::string(Rest_After(text, w)), m) != 0) m = 1.0f;
  return m;
}

// A label of a "xyz_", "x_", "y_", "z_" or "b_" word appended to its list, the list's room kept.
void Append_Label(std::vector<std::string>& list, std::string_view label, std::string_view directive) {
  if (label.empty()) return;
  if (list.size() >= Max_Directive_Labels) {
    Write_Screen_Message(" => W A R N I N G: more than 48 labels in a " + std::string(directive) +
                         " list, label not taken: " + std::string(label));
    return;
  }
  list.emplace_back(label.substr(0, 6));
}

// The label words of a VARY or FIX command line.
void Read_Labels(const std::vector<Word>& words, std::array<std::vector<std::string>, 5>& lists,
                 std::string_view directive) {
  static constexpr std::array<std::pair<std::string_view, Directive_List>, 5> prefixes = {
      {{"xyz_", List_xyz}, {"x_", List_x}, {"y_", List_y}, {"z_", List_z}, {"b_", List_b}}};
  for (const Word& w : words)
    for (const auto& [prefix, list] : prefixes)
      if (w.text.starts_with(prefix)) {
        Append_Label(lists[list], w.text.substr(prefix.size()), directive);
        break;
      }
}

// Words from column `column` (1-based) of the working line, at most `room`, each cut to `length`.
std::vector<std::string> Words_From_Column(const std::string& line, std::size_t column, std::size_t room,
                                           std::size_t length) {
  std::vector<std::string> out;
  if (line.size() < column) return out;
  std::vector<std::string> words(room);
  int count = 0;
  quellix::strings::Split_Into_Words(std::string_view(line).substr(column - 1), words, count);
  const std::size_t n = std::min<std::size_t>(std::max(count, 0), room);
  for (std::size_t i = 0; i < n; ++i) out.push_back(words[i].substr(0, std::min(words[i].size(), length)));
  return out;
}

}  // namespace

void Apply_DLIM_Directives(int phase, std::string_view text) {
  PCR_Phase_Type& ph = PCR_Phases[phase];
  for (const Word& w : Words_Of(text)) {
    if (w.text != "DLIM") continue;
    int n_pat = 0;
    float dlim = 0.0f;
    const int status = quellix::system::Read_List(std::string(Rest_After(text, w)), n_pat, dlim);
    Write_Screen_Message(
        quellix::system::Write_Format("(a,i3,f8.3)", std::string(" Values of n_pat and dlim: "), n_pat, dlim));
    if (status != 0) {
      Write_Screen_Message(" => W A R N I N G: Dlim not applied!");
    } else if (n_pat < 1 || n_pat > Patterns_In_Use()) {
      // A pattern the run does not have: nothing is stored.
      Write_Screen_Message(" => W A R N I N G: Dlim not applied! No pattern with that number");
    } else {
      ph.DLIM[n_pat] = dlim;
    }
  }
}

void Read_Phase_Directives(int phase, Phase_Directives& d) {
  d = Phase_Directives{};
  PCR_Phase_Type& ph = PCR_Phases[phase];

  // Name line: VARY region up to FIX (empty when FIX comes first), FIX region to the end.
  const std::string_view name = ph.Phase_Name;
  const std::vector<Word> words = Words_Of(name);
  int iV = -1, iF = -1;
  for (int i = 0; i < static_cast<int>(words.size()); ++i) {
    if (iV < 0 && words[i].text == "VARY") iV = i;
    if (iF < 0 && words[i].text == "FIX") iF = i;
  }
  if (iV >= 0) {
    const int stop = iF >= 0 ? iF : static_cast<int>(words.size());
    for (int i = iV + 1; i < stop; ++i) {
      const Word& w = words[i];
      if (w.text == "xyz") d.Vary_xyz = true, d.M_xyz = Multiplier_After(name, w);
      if (w.text == "mxmymz") d.Vary_Moments = true, d.M_Moments = Multiplier_After(name, w);
      if (w.text == "b") d.Vary_B = true;
      if (w.text == "cell") d.Vary_Cell = true;
    }
  }
  if (iF >= 0) {
    for (std::size_t i = iF + 1; i < words.size(); ++i) {
      const std::string_view t = words[i].text;
      if (t == "xyz") d.Fix_xyz = true;
      if (t == "mxmymz") d.Fix_Moments = true;
      if (t == "b") d.Fix_B = true;
      if (t == "cell") d.Fix_Cell = true;
    }
  }

  // Command lines, by their first four characters.
  const int lines = std::clamp(ph.Ncommands, 0, Max_Command_Lines);
  for (int c = 1; c <= lines; ++c) {
    std::string& stored = ph.Command_Text[c];
    const std::size_t lead = std::min(stored.find_first_not_of(' '), stored.size());
    std::string line = quellix::strings::Fit_Text(std::string_view(stored).substr(lead), 132);
    const std::string_view key = std::string_view(line).substr(0, 4);
    const std::vector<Word> cw = Words_Of(line);
    if (key == "DLIM") {
      Apply_DLIM_Directives(phase, line);
    } else if (key == "VARY") {
      for (const Word& w : cw) {
        if (w.text == "xyz") d.Vary_xyz = true, d.M_xyz = Multiplier_After(line, w);
        if (w.text == "mxmymz") d.Vary_Moments = true, d.M_Moments = Multiplier_After(line, w);
        if (w.text == "b") d.Vary_B = true;
        if (w.text == "cell") d.Vary_Cell = true;
      }
      Read_Labels(cw, d.Vary_Labels, "VARY");
    } else if (key == "FIX_") {
      d.Fix_Types = Words_From_Column(line, 8, Max_Fix_Types, 4);
    } else if (key == "SAME") {
      d.Same_Words = Words_From_Column(line, 10, Max_Same_Words, 12);
      // The sign of a value asks for |value| as the common B of the type, once: it is blanked in
      // the stored line, and only there (an ion type such as O-2 keeps its sign).
      const std::vector<Word> from10 = Words_Of(std::string_view(line).substr(9));
      for (std::size_t i = 1; i < from10.size() && i < Max_Same_Words; i += 2) {
        const std::size_t at = lead + 9 + from10[i].position;
        if (from10[i].text[0] == '-' && at < stored.size() && stored[at] == '-') stored[at] = ' ';
      }
      const int pairs = static_cast<int>(d.Same_Words.size()) / 2;
      d.Same_Numbers.clear();
      for (int j = 1; j <= pairs; ++j) d.Same_Numbers.push_back(Maximum_Lcode + j);
      Maximum_Lcode += pairs;
    } else if (key == "FIX ") {
      for (const Word& w : cw) {
        if (w.text == "xyz") d.Fix_xyz = true;
        if (w.text == "b") d.Fix_B = true;
        if (w.text == "cell") d.Fix_Cell = true;
      }
      Read_Labels(cw, d.Fix_Labels, "FIX");
    }
  }
}

}  // namespace tarnvale

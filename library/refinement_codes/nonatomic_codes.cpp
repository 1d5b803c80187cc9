// GFIX and GVARY on non-atomic parameters.
#include "refinement_codes/nonatomic_codes.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "refinement_codes/code_names.h"
#include "refinement_codes/instruction_text.h"
#include "refinement_codes/parameter_list.h"
#include "strings/string_utilities.h"

namespace quellix::refinement_codes {

namespace {

// Both limits refuse input instead of cutting it: six groups on a line or 31 words in a group set
// the error state.
constexpr int Max_Groups = 5;
constexpr int Max_Words = 30;

// The position of a word plus one is its directive number, so the order must match the cases of
// Selected: "cell" at index 1 becomes directive 2, which Vary_Cell and Set_Code_NonAtomic also
// test by number.
constexpr std::array<std::string_view, 8> Directive_Words = {"bkg",     "cell",    "uvw",     "asize",
                                                             "astrain", "extinct", "scalefs", "all"};

std::string Lower_Name(const NonAtomic_Parameter_Type& p) {
  return strings::Make_Lower_Case(std::string(strings::Trim_Blanks(p.Name)));
}

// The stored count is clamped to the storage, so loops from 1 to this value stay inside Par even
// when NPar is negative or too large.
int Members(const NonAtomic_Parameter_List_Type& list) {
  return std::clamp(list.NPar, 0, static_cast<int>(list.Par.size()));
}

// Members are numbered from 1 and the index is not checked here; callers keep i between 1 and
// Members(list).
NonAtomic_Parameter_Type& Member(NonAtomic_Parameter_List_Type& list, int i) { return list.Par[i - 1]; }

bool Starts(const std::string& name, std::string_view prefix) { return name.compare(0, prefix.size(), prefix) == 0; }
bool Contains(const std::string& name, std::string_view part) { return name.find(part) != std::string::npos; }

// Two digits of a model number, empty without one.
std::string Model_Text(std::optional<int> model) {
  if (!model) return {};
  char text[16];
  // Model 3 gives "03", the form that is looked for inside member names.
  std::snprintf(text, sizeof text, "%02d", *model);
  return text;
}

// Expects the name in lower case, as Lower_Name gives it. The model text narrows the cell
// directive alone; the other directives select members of every model.
bool Selected(int directive, const std::string& name, bool releasing, const std::string& model_text) {
  switch (directive) {
    case 1: return Starts(name, "bkg");
    case 2: return Contains(name, "cell") && (model_text.empty() || Contains(name, model_text));
    case 3: return name == "up" || name == "vp" || name == "wp";
    case 4: return Starts(name, "siz") || Starts(name, "gsiz");
    case 5: return Starts(name, "str") || Starts(name, "lstr");
    // Names starting with "bcext" are released together with the extinction members by GFIX, but
    // GVARY extinct does not free them.
    case 6: return Starts(name, "ext") || (releasing && Starts(name, "bcext"));
    case 7: return Starts(name, "sc");
    case 8: return true;
    default: return false;
  }
}

// Carries the list and the numbers of one instruction, so that each entry made for it gets the
// same limits, step and condition. The list is held by reference and changed in place.
struct Coding {
  NonAtomic_Parameter_List_Type& list;
  float lower, upper, step;
  int condition;

  // A new entry for member i, which it follows with multiplier 1.
  void Add_Code_NonAtomic(int i) {
    NonAtomic_Parameter_Type& p = Member(list, i);
    const int n =
        Add_Refinable_Parameter(p.Value, std::string(strings::Trim_Blanks(p.Name)), lower, upper, step, condition, i);
    // Number 0 means that no entry was made; the member then keeps its old code and multiplier.
    if (n == 0) return;
    p.Code = n;
    p.Multiplier = 1;
  }
  // Member i keeps the entry it has, or gets a new one.
  void Keep_Or_Add(int i) {
    if (Member(list, i).Code == 0) Add_Code_NonAtomic(i);
  }
  // Member i follows member `to` with multiplier 1, giving up an entry of its own first.
  void Tie_Code_NonAtomic(int i, int to) {
    NonAtomic_Parameter_Type& p = Member(list, i);
    // An entry that both members already share must not be deleted, since that would release the
    // target as well.
    if (p.Code != 0 && p.Code != Member(list, to).Code) Delete_Code_NonAtomic(p.Code, list);
    // The target's code is read again after the deletion, because the deletion lowers later codes:
    // if member i held code 2 and the target code 5, the target now has code 4, and that is the
    // number to copy.
    p.Code = Member(list, to).Code;
    p.Multiplier = p.Code != 0 ? 1.0f : 0.0f;
  }
};

// GVARY cell under the rules of a crystal system. The block is the first member carrying "cell"
// (and the model's text) and the five after it; without such a member, or with fewer than six
// members from it, nothing is done. Members that already follow an entry keep it.
void Vary_Cell(Coding& c, std::string_view crystal_system, const std::string& model_text) {
  const std::string text = std::string(strings::Trim_Blanks(crystal_system));
  const std::size_t blank = text.find(' ');
  // "Monoclinic b" is split at the first blank into system "Monoclinic" and axis "b". Without a
  // blank, the text up to 15 characters is the system and the axis stays empty. The comparisons
  // below are case-sensitive, and an unknown system changes nothing.
  const std::string system = text.substr(0, std::min<std::size_t>(blank, 15));
  const std::string axis = blank == std::string::npos
                               ? std::string()
                               : std::string(strings::Trim_Blanks(text.substr(blank + 1))).substr(0, 5);
  int start = 0;
  for (int i = 1; i <= Members(c.list) && start == 0; ++i)
    if (Selected(2, Lower_Name(Member(c.list, i)), false, model_text)) start = i;
  // Six members are needed from the start: with start 3 the last is member 8, so a list of seven
  // is left alone. Only the first is tested by name; the other five are taken by position as b, c,
  // alpha, beta and gamma.
  if (start == 0 || start + 5 > Members(c.list)) return;
  const int a = start, b = start + 1, cc = start + 2, alpha = start + 3, beta = start + 4, gamma = start + 5;
  auto value = [&](int i) -> float& { return Member(c.list, i).Value; };
  auto right = [&](std::initializer_list<int> angles) {
    for (int i : angles) value(i) = 90;
  };
  if (system == "Triclinic") {
    for (int i = a; i <= gamma && !Refcodes_Error; ++i) c.Keep_Or_Add(i);
  } else if (system == "Monoclinic") {
    for (int i = a; i <= cc && !Refcodes_Error; ++i) c.Keep_Or_Add(i);
    int angle = 0;
    // The axis letter picks the one free angle and the other two are set to 90. With no axis
    // letter the lengths are still freed, but no angle is set or freed.
    if (Contains(axis, "b")) right({alpha, gamma}), angle = beta;
    else if (Contains(axis, "c")) right({alpha, beta}), angle = gamma;
    else if (Contains(axis, "a")) right({beta, gamma}), angle = alpha;
    if (angle != 0 && !Refcodes_Error) c.Keep_Or_Add(angle);
  } else if (system == "Orthorhombic") {
    right({alpha, beta, gamma});
    for (int i = a; i <= cc && !Refcodes_Error; ++i) c.Keep_Or_Add(i);
  } else if (system == "Tetragonal" || system == "Trigonal" || system == "Hexagonal") {
    // The values are made equal before the codes are tied, because a tie copies only the code and
    // the multiplier, not the value.
    value(b) = value(a);
    if (system == "Tetragonal") {
      right({alpha, beta, gamma});
    } else {
      right({alpha, beta});
      value(gamma) = 120;
    }
    c.Keep_Or_Add(a);
    // Without a code on a there is nothing for b to follow, so the tie is made only after a has
    // its entry.
    if (Refcodes_Error) return;
    c.Tie_Code_NonAtomic(b, a);
    c.Keep_Or_Add(cc);
  } else if (system == "Cubic") {
    value(b) = value(cc) = value(a);
    right({alpha, beta, gamma});
    c.Keep_Or_Add(a);
    if (Refcodes_Error) return;
    c.Tie_Code_NonAtomic(b, a);
    c.Tie_Code_NonAtomic(cc, a);
  }
}

}  // namespace

void Delete_Code_NonAtomic(int n, NonAtomic_Parameter_List_Type& list) {
  // Renumber_Codes handles this list and tells whether it held n; only then is the shared entry
  // removed and the other models renumbered.
  if (Renumber_Codes(n, list)) Remove_Parameter_From_Models(n, &list);
}

void Set_Code_NonAtomic(int directive, std::string_view mode_in, std::string_view name_in, float lower, float upper,
                        float step, int condition, NonAtomic_Parameter_List_Type& list,
                        std::optional<std::string_view> crystal_system, std::optional<int> model) {
  // Each call clears the error state, so a caller running several in a row must look at it after
  // each one, or a later success would hide an earlier failure.
  Reset_Refcodes_Error();
  const std::string name = strings::Make_Lower_Case(std::string(strings::Trim_Blanks(name_in)));
  // A name is required even when the directive alone selects the members.
  if (name.empty()) return Set_Refcodes_Error("No name for a parameter to be refined");
  if (directive >= 9)
    return Set_Refcodes_Error("Incompatible information for this Non-atomic parameter " +
                              std::string(strings::Trim_Blanks(name_in)));
  // Four letters decide the mode, so both "gvary" and "gvar" are accepted. An unknown mode or a
  // negative directive returns without an error.
  const std::string mode = strings::Make_Lower_Case(std::string(strings::Trim_Blanks(mode_in))).substr(0, 4);
  if (directive < 0 || (mode != "gfix" && mode != "gvar")) return;
  const std::string model_text = Model_Text(model);
  Coding c{list, lower, upper, step, condition};

  if (mode == "gfix") {
    if (directive == 0) {
      for (int i = 1; i <= Members(list); ++i)
        if (Lower_Name(Member(list, i)) == name) {
          if (Member(list, i).Code != 0) Delete_Code_NonAtomic(Member(list, i).Code, list);
          // Only the first member of that name is considered, whether or not it had a code. An
          // unknown name is no error here.
          return;
        }
      return;
    }
    // Every selected member is released (each deletion renumbers the later codes).
    for (int i = 1; i <= Members(list); ++i)
      if (Selected(directive, Lower_Name(Member(list, i)), true, model_text) && Member(list, i).Code != 0)
        Delete_Code_NonAtomic(Member(list, i).Code, list);
    return;
  }

  if (directive == 0) {
    // A member that already has a code is passed over, so its entry keeps its earlier limits.
    for (int i = 1; i <= Members(list); ++i)
      if (Lower_Name(Member(list, i)) == name && Member(list, i).Code == 0) return c.Add_Code_NonAtomic(i);
    return;
  }
  // Without a crystal system, the general loop below frees each cell member on its own, with no
  // ties and no angles set.
  if (directive == 2 && crystal_system) return Vary_Cell(c, *crystal_system, model_text);
  for (int i = 1; i <= Members(list) && !Refcodes_Error; ++i)
    if (Selected(directive, Lower_Name(Member(list, i)), false, model_text)) c.Keep_Or_Add(i);
}

void Apply_Fix_Vary_NonAtomic(int directive, std::string_view mode, std::string_view group_in, std::string_view name,
                              NonAtomic_Parameter_List_Type& list, std::optional<std::string_view> crystal_system,
                              std::optional<int> model) {
  Reset_Refcodes_Error();
  const std::string group = std::string(strings::Trim_Blanks(group_in));
  // A directive without labels or numbers is applied with limits, step and condition all zero.
  if (group.empty()) return Set_Code_NonAtomic(directive, mode, name, 0, 0, 0, 0, list, crystal_system, model);

  std::vector<std::string> words(Max_Words);
  int nw = 0;
  strings::Split_Into_Words(group, words, nw);
  if (nw > Max_Words) return Set_Refcodes_Error("More than 30 words in " + group);
  words.resize(std::max(nw, 0));
  std::vector<bool> number(words.size());
  bool any_label = false;
  for (std::size_t k = 0; k < words.size(); ++k) {
    words[k] = std::string(strings::Trim_Blanks(words[k]));
    number[k] = detail::Is_Number(words[k]);
    any_label = any_label || !number[k];
  }

  if (!any_label) {
    // There is room for one number more than the four allowed, so that a count of five can be told
    // apart and refused.
    std::vector<float> v(5);
    std::vector<int> iv(5);
    int n = 0;
    strings::GETNUM(group, v, iv, n);
    if (n < 1 || n > 4) return Set_Refcodes_Error("Maximum of 4 numbers in " + std::string(strings::Trim_Blanks(name)));
    detail::Group_Numbers g;
    for (int k = 0; k < n; ++k) g.Take(k, v[k], iv[k]);
    return Set_Code_NonAtomic(directive, mode, name, g.lower, g.upper, g.step, g.condition, list, crystal_system,
                              model);
  }

  const std::string model_text = Model_Text(model);
  for (std::size_t k = 0; k < words.size(); ++k) {
    // Numbers are read by the label they follow, in the inner loop below, so they are passed over
    // here.
    if (number[k]) continue;
    std::string label = strings::Make_Upper_Case(words[k]);
    if (label.size() > 20) label.resize(20);
    label = std::string(strings::Trim_Right(label));
    // With model 3 the label "SC" becomes "SC_03", while a label that already contains "03" stays
    // as it is.
    if (!model_text.empty() && !Contains(label, model_text)) label += "_" + model_text;
    // A member named exactly by the label comes first; otherwise the first whose name holds it.
    int member = 0;
    // Exact names are tried over the whole list first; otherwise the label "SC1" could be caught
    // by an earlier member "SC10".
    for (int i = 1; i <= Members(list) && member == 0; ++i)
      if (strings::Make_Upper_Case(std::string(strings::Trim_Blanks(Member(list, i).Name))) == label) member = i;
    for (int i = 1; i <= Members(list) && member == 0; ++i)
      if (Contains(strings::Make_Upper_Case(std::string(strings::Trim_Blanks(Member(list, i).Name))), label))
        member = i;
    if (member == 0) return Set_Refcodes_Error(" NonAtomic label not found for " + group);
    detail::Group_Numbers g;
    int taken = 0;
    // Numbers are counted afresh for each label and end at the next label, so each label has its
    // own limits, step and condition.
    for (std::size_t j = k + 1; j < words.size() && number[j]; ++j, ++taken) {
      float value = 0;
      int integer = 0;
      detail::Is_Number(words[j], &value, &integer);
      g.Take(taken, value, integer);
    }
    // The member's full name is passed, not the label, because directive 0 compares whole names
    // and the label may be only a part of one.
    Set_Code_NonAtomic(directive, mode, std::string(strings::Trim_Blanks(Member(list, member).Name)), g.lower, g.upper,
                       g.step, g.condition, list, crystal_system, model);
    // The next Set_Code_NonAtomic call would clear the error, so it is tested here. Labels handled
    // before the failure stay applied.
    if (Refcodes_Error) return;
  }
}

void Get_Code_Words_NonAtomic(std::string_view text_in, int& count, std::vector<std::string>& groups) {
  count = 0;
  groups.clear();
  // The text is brought to a fixed width of 150, and positions found in the upper-case copy are
  // used to cut this one, so both must keep the same length.
  const std::string text = strings::Fit_Text(text_in, 150);
  const std::string upper = strings::Make_Upper_Case(text);
  // A name opens a group where a word begins with it and at least ten characters less its length
  // of blanks follow it (the text is padded with blanks).
  std::vector<std::size_t> starts;
  for (std::string_view name : NonAtomic_Name_Table) {
    const std::string key = strings::Fit_Text(strings::Make_Upper_Case(name), 10);
    for (std::size_t p = upper.find(key); p != std::string::npos; p = upper.find(key, p + 1))
      if (p == 0 || upper[p - 1] == ' ') {
        starts.push_back(p);
        // Only the first fitting place of a name counts, so a name opens at most one group on a
        // line.
        break;
      }
  }
  // Positions were found in the order of the name table and must be in line order for cutting. Two
  // names agreeing in their first ten characters would give the same position twice.
  std::sort(starts.begin(), starts.end());
  starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
  auto add = [&](std::size_t from, std::size_t to) {
    const std::string g = std::string(strings::Trim_Blanks(text.substr(from, to - from)));
    // Blank pieces are dropped, except that a blank first piece is kept, so the result has at
    // least one group.
    if (!g.empty() || groups.empty()) groups.push_back(strings::Fit_Text(g, 132));
  };
  // Text before the first known name, or the whole text when no name is found, forms a group of
  // its own.
  if (starts.empty() || starts.front() > 0) add(0, starts.empty() ? text.size() : starts.front());
  for (std::size_t k = 0; k < starts.size(); ++k) add(starts[k], k + 1 < starts.size() ? starts[k + 1] : text.size());
  if (groups.empty()) groups.push_back(std::string(132, ' '));
  count = static_cast<int>(groups.size());
  // The groups and their true count are still returned; the refusal shows only in the error state.
  if (count > Max_Groups)
    Set_Refcodes_Error("More than five groups of instructions in " + std::string(strings::Trim_Blanks(text)));
}

// Each line is split into groups, each group gets a directive number, Apply_Fix_Vary_NonAtomic
// resolves its labels and numbers, and Set_Code_NonAtomic changes the codes. Nothing is rolled
// back on failure: groups applied earlier keep their effect.
void Read_Refinement_Codes_NonAtomic(const structures::File_Lines_Type& lines, int first, int last,
                                     NonAtomic_Parameter_List_Type& list,
                                     std::optional<std::string_view> crystal_system, std::optional<int> model) {
  Reset_Refcodes_Error();
  // The list is bound before any code is given out, so that deleting an entry through another
  // model also renumbers this one.
  Bind_Model(list);
  for (int i = std::max(first, 1); i <= last && i <= static_cast<int>(lines.Line.size()); ++i) {
    const std::string line = detail::Instruction_Line(lines.Line[i - 1]);
    if (line.empty()) continue;
    // The blank in "gfix " is part of the comparison: a bare "gfix" is padded to match, while
    // "gfixed" is passed over.
    const std::string key = strings::Make_Lower_Case(strings::Fit_Text(line, 5));
    if (key != "gfix " && key != "gvary") continue;
    const std::string mode = key == "gvary" ? "gvar" : "gfix";
    std::string rest = line;
    strings::Cut_First_Word(rest);
    int count = 0;
    std::vector<std::string> groups;
    Get_Code_Words_NonAtomic(rest, count, groups);
    if (Refcodes_Error) return;
    for (std::string group : groups) {
      std::string name = strings::Make_Lower_Case(std::string(strings::Trim_Blanks(group)));
      if (name.size() > 20) name.resize(20);
      int directive = 0;
      for (std::size_t d = 0; d < Directive_Words.size(); ++d)
        if (name == Directive_Words[d]) directive = static_cast<int>(d) + 1;
      // The directive word has to go, or Apply_Fix_Vary_NonAtomic would look it up as a member
      // label.
      if (directive > 0) strings::Cut_First_Word(group);
      if (mode == "gvar") Apply_Fix_Vary_NonAtomic(directive, mode, group, name, list, crystal_system, model);
      else Apply_Fix_Vary_NonAtomic(directive, mode, group, name, list, std::nullopt, model);
      if (Refcodes_Error) return;
    }
  }
}

}  // namespace quellix::refinement_codes

// FIX, VARY and EQUAL on atom lists.
#include "refinement_codes/atom_codes.h"

#include <algorithm>
#include <array>

#include "refinement_codes/code_names.h"
#include "refinement_codes/instruction_lines.h"
#include "refinement_codes/instruction_text.h"
#include "refinement_codes/models.h"
#include "refinement_codes/parameter_list.h"
#include "refinement_codes/restraints.h"
#include "refinement_codes/site_constraints.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "strings/words_and_numbers.h"

namespace quellix::refinement_codes {

namespace {

using atoms::Atom_List_Type;
using atoms::Atom_Type;

// Limits on one instruction line: groups per line in Get_Code_Words, words per group in
// Apply_Fix_Vary_Atoms.
constexpr int Max_Groups = 5;
constexpr int Max_Words = 30;

// Code, multiplier and value of quantity q (code-name numbers 1 to 11) of an atom.
struct Quantity {
  int* code;
  float* multiplier;
  float* value;
};

// Quantities 1 to 3 are the coordinates, 4 is Biso, 5 the occupation and 6 to 11 the six U
// components. The pointers lead into the atom itself, so writing through them changes it, and they
// must not outlive a resizing of the atom list. q must be within 1 to 11: number 12, the whole U
// block, has to be expanded by the caller.
Quantity Atom_Quantity(Atom_Type& a, int q) {
  if (q <= 3) return {&a.X_Code[q - 1], &a.X_Multiplier[q - 1], &a.X[q - 1]};
  if (q == 4) return {&a.Biso_Code, &a.Biso_Multiplier, &a.Biso};
  if (q == 5) return {&a.Occ_Code, &a.Occ_Multiplier, &a.Occ};
  return {&a.U_Code[q - 6], &a.U_Multiplier[q - 6], &a.U[q - 6]};
}

using detail::Is_Number;

// The bounds, step and condition of up to four numbers: one number is both bounds.
void Group_Numbers(const std::vector<float>& v, const std::vector<int>& iv, int n, float& lower, float& upper,
                   float& step, int& condition) {
  lower = upper = step = 0;
  condition = 0;
  // The later assignments override the earlier ones: 0.1 0.9 0.01 1 gives lower 0.1, upper 0.9,
  // step 0.01 and condition 1, while 0.5 alone gives both bounds 0.5 and step 0.
  if (n >= 1) lower = upper = v[0];
  if (n >= 2) upper = v[1];
  if (n >= 3) step = v[2];
  if (n >= 4) condition = iv[3];
}

// 1-based number of the first atom whose label equals `label` in upper case, 0 when none.
int Find_Atom(const Atom_List_Type& atoms, std::string_view label) {
  const std::string wanted = strings::Make_Upper_Case(strings::Trim_Right(label));
  // A blank name must not match an atom whose label is blank.
  if (wanted.empty()) return 0;
  for (int i = 0; i < atoms.Natoms; ++i)
    if (strings::Make_Upper_Case(strings::Trim_Right(atoms.Atom[i].Label)) == wanted) return i + 1;
  return 0;
}

std::string Parameter_Name(int q, const Atom_Type& a) {
  return std::string(Code_Name_Table[q - 1]) + std::string(strings::Trim_Blanks(a.Label));
}

// Creates the entry for quantity q of atom `number` whose code is 0: plain quantities.
void Plain_Procedure(Atom_Type& a, int number, int q, float lower, float upper, float step, int condition) {
  Quantity v = Atom_Quantity(a, q);
  // A nonzero code means the quantity is already refined, perhaps tied to another one; a second
  // VARY leaves it and its bounds as they are.
  if (*v.code != 0) return;
  const int n = Add_Refinable_Parameter(*v.value, Parameter_Name(q, a), lower, upper, step, condition, number);
  // When the list refuses the entry the atom is left untouched, so no code points to an entry that
  // does not exist.
  if (n == 0) return;
  *v.multiplier = 1;
  *v.code = n;
}

// Frees coordinate i (0 to 2) as far as the site symmetry allows. A multiplier of 1 marks it as
// wanted, Set_Position_Constraints gives out the codes, and an entry is created when coordinate i
// itself received the new number.
void Coordinate_Procedure(Atom_Type& a, int number, int i, float lower, float upper, float step, int condition,
                          const spacegroups::Spg_Type& spg) {
  if (a.X_Code[i] != 0) return;
  auto& list = Refinable_Parameter_List;
  // Checked before the constraints run, because they write codes into the atom, and a refusal
  // after that would leave codes without an entry.
  if (list.Param_Count >= list.Param_Max) {
    Add_Refinable_Parameter(0, Parameter_Name(i + 1, a), 0, 0, 0, 0, number);  // reports the full list
    return;
  }
  a.X_Multiplier[i] = 1;
  Set_Position_Constraints(a.X, spg, list.Param_Count, a.X_Code, a.X_Multiplier);
  // The number taken during the constraints is handed back first, so that Add_Refinable_Parameter
  // starts from the old count and its entry gets the number n already stored in the code. If
  // coordinate i has another code, being fixed or tied by symmetry, the count simply stays where
  // it was.
  const int n = list.Param_Count--;
  if (a.X_Code[i] == n)
    Add_Refinable_Parameter(a.X[i], Parameter_Name(i + 1, a), lower, upper, step, condition, number);
  for (int k = 0; k < 3; ++k)
    if (a.X_Code[k] == 0) a.X_Multiplier[k] = 0;
}

// Every component whose code is 0 keeps multiplier 0, so that a later call numbers only the
// components meant to be freed.
void Clear_Fixed_Multipliers(Atom_Type& a) {
  for (int k = 0; k < 6; ++k)
    if (a.U_Code[k] == 0) a.U_Multiplier[k] = 0;
}

// Frees the six U components together. The constraints work on provisional numbers above the
// current count; the count is then reset and every distinct provisional number becomes one entry
// of the list.
void Anisotropic_Block(Atom_Type& a, int number, float lower, float upper, float step, int condition,
                       const spacegroups::Spg_Type& spg) {
  auto& list = Refinable_Parameter_List;
  const int start = list.Param_Count;
  a.U_Multiplier.fill(1);
  Set_Beta_Constraints(a.X, a.U, spg, list.Param_Count, a.U_Code, a.U_Multiplier);
  list.Param_Count = start;
  // The provisional numbers above the start become consecutive entries; components tied to
  // one component keep sharing its entry.
  std::array<int, 6> provisional{};
  std::array<int, 6> final_code{};
  int used = 0;
  for (int k = 0; k < 6; ++k) {
    // Codes up to start are either 0 (fixed) or belong to entries that existed before this call;
    // both are kept.
    if (a.U_Code[k] <= start) continue;
    int found = 0;
    for (int j = 0; j < used; ++j)
      if (provisional[j] == a.U_Code[k]) found = final_code[j];
    // With start = 10 and provisional codes 11, 11 and 13, the first component creates entry 11,
    // the second finds it in the table and shares it, and the third creates entry 12. The gap left
    // by 12 disappears, so the codes match the entries.
    if (found == 0) {
      found = Add_Refinable_Parameter(a.U[k], Parameter_Name(6 + k, a), lower, upper, step, condition, number);
      // A refused entry fixes the component again. It is not recorded in the table, so a component
      // sharing its number asks for an entry of its own.
      if (found == 0) {
        a.U_Code[k] = 0;
        continue;
      }
      provisional[used] = a.U_Code[k];
      final_code[used++] = found;
    }
    a.U_Code[k] = found;
  }
  for (int k = 0; k < 6; ++k)
    if (a.U_Code[k] > list.Param_Count) a.U_Code[k] = 0;
  Clear_Fixed_Multipliers(a);
}

// Frees one U component (k from 0 to 5) in the same way as Coordinate_Procedure does for a
// coordinate, with the full-list test again ahead of the constraints.
void Single_Component(Atom_Type& a, int number, int k, float lower, float upper, float step, int condition,
                      const spacegroups::Spg_Type& spg) {
  if (a.U_Code[k] != 0) return;
  auto& list = Refinable_Parameter_List;
  if (list.Param_Count >= list.Param_Max) {
    Add_Refinable_Parameter(0, Parameter_Name(6 + k, a), 0, 0, 0, 0, number);
    return;
  }
  // Clearing before the request leaves component k as the one uncoded component with a nonzero
  // multiplier; clearing afterwards resets it if symmetry gave it no code.
  Clear_Fixed_Multipliers(a);
  a.U_Multiplier[k] = 1;
  Set_Beta_Constraints(a.X, a.U, spg, list.Param_Count, a.U_Code, a.U_Multiplier);
  const int n = list.Param_Count--;
  if (a.U_Code[k] == n)
    Add_Refinable_Parameter(a.U[k], Parameter_Name(6 + k, a), lower, upper, step, condition, number);
  Clear_Fixed_Multipliers(a);
}

// Fixes quantity q: deletes its parameter together with everything sharing it.
void Fix_Quantity(Atom_List_Type& atoms, Atom_Type& a, int q) {
  // The code is read at the moment of deletion, since an earlier deletion may have lowered or
  // cleared it.
  const int code = *Atom_Quantity(a, q).code;
  if (code != 0) Delete_Code_Atoms(code, atoms);
}

}  // namespace

int Code_Name_Number(std::string_view word) {
  const std::size_t bar = word.find('_');
  if (bar == std::string_view::npos) return 0;
  // The underscore is kept in the name because the table entries end with it. The part after it,
  // usually an atom label, plays no role here.
  const std::string name = strings::Make_Upper_Case(word.substr(0, bar + 1));
  for (std::size_t i = 0; i < Code_Name_Table.size(); ++i)
    if (strings::Make_Upper_Case(Code_Name_Table[i]) == name) return static_cast<int>(i) + 1;
  return 0;
}

// A directive word closes the group being collected and opens the next: "Fe1 XYZ O1 OCC O2" gives
// "Fe1", "XYZ O1" and "OCC O2". Words are compared whole, so a label that merely begins with a
// directive word does not split the line.
void Get_Code_Words(std::string_view text, int& count, std::vector<std::string>& groups) {
  count = 0;
  groups.clear();
  static constexpr std::array<std::string_view, 11> keys = {"XYZ",  "OCC",  "BISO", "BANI", "ALL", "CENT",
                                                            "ORIE", "THER", "CEN",  "ORI",  "THE"};
  std::string current;
  std::size_t i = 0;
  // Does nothing when no text has been collected, so a line that opens with a directive word has
  // no empty group in front.
  auto flush = [&] {
    const std::string g = std::string(strings::Trim_Blanks(current));
    if (!g.empty()) groups.push_back(strings::Fit_Text(g, 132));
    current.clear();
  };
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    if (i >= text.size()) break;
    std::size_t end = text.find(' ', i);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view word = text.substr(i, end - i);
    const std::string upper = strings::Make_Upper_Case(word);
    if (std::find(keys.begin(), keys.end(), upper) != keys.end()) flush();
    if (!current.empty()) current += ' ';
    current += word;
    i = end;
  }
  flush();
  // A blank line still counts as one group, made of blanks, so count is at least 1.
  if (groups.empty()) groups.push_back(std::string(132, ' '));
  count = static_cast<int>(groups.size());
  // The groups stay filled on this error; callers have to look at the error state, not at count.
  if (count > Max_Groups)
    Set_Refcodes_Error("More than five groups of instructions in " + std::string(strings::Trim_Blanks(text)));
}

void Delete_Code_Atoms(int n, Atom_List_Type& atoms) {
  // The other models and the list are touched only when these atoms held code n, which is what
  // Renumber_Codes reports.
  if (Renumber_Codes(n, atoms)) Remove_Parameter_From_Models(n, &atoms);
}

void Set_Code_Atom(int directive_number, std::string_view directive, int atom_number, int code_name_number, float lower,
                   float upper, float step, int condition, Atom_List_Type& atoms, const spacegroups::Spg_Type& spg) {
  // Every call clears the error state, so a caller that loops over atoms must test it after each
  // call or a refusal is lost.
  Reset_Refcodes_Error();
  if (atom_number < 1 || atom_number > atoms.Natoms) {
    Set_Refcodes_Error("Number of atom no defined");
    return;
  }
  if (directive_number < 0 || code_name_number < 0) return;
  Atom_Type& a = atoms.Atom[atom_number - 1];
  // Three letters are enough to tell the directives apart: FIX and FIXED both give "fix", VARY
  // gives "var". Any other word ends the call without an error.
  const std::string dir = strings::Make_Lower_Case(std::string(strings::Trim_Blanks(directive))).substr(0, 3);

  if (dir == "fix") {
    std::vector<int> qs;
    // The code name matters only for directive 0; directives 1 to 5 name the quantities
    // themselves. Note the crossed numbering: directive 2 is quantity 5 (occupation) and directive
    // 3 is quantity 4 (Biso).
    switch (directive_number) {
      case 0:
        if (code_name_number == 0) return Set_Refcodes_Error("Option not defined");
        if (code_name_number >= 13) return Set_Refcodes_Error("Option not defined for this type of variable ");
        if (code_name_number == 12) qs = {6, 7, 8, 9, 10, 11};
        else qs = {code_name_number};
        break;
      case 1: qs = {1, 2, 3}; break;
      case 2: qs = {5}; break;
      case 3: qs = {4}; break;
      case 4: qs = {6, 7, 8, 9, 10, 11}; break;
      case 5: qs = {1, 2, 3, 5, 4, 6, 7, 8, 9, 10, 11}; break;
      default: return Set_Refcodes_Error("Incompatible information for this type of variable ");
    }
    // Each deletion lowers the codes above it. With x, y and z on codes 4, 5 and 6, removing 4
    // turns the others into 4 and 5, so y is deleted as 4 and then z as 4 too.
    for (int q : qs) Fix_Quantity(atoms, a, q);
    return;
  }
  if (dir != "var") return;

  auto coordinates = [&] {
    // One coordinate at a time, so that each gets its own entry unless symmetry ties or fixes it.
    // The loop stops at the first error, as when the list is full.
    for (int i = 0; i < 3 && !Refcodes_Error; ++i)
      Coordinate_Procedure(a, atom_number, i, lower, upper, step, condition, spg);
  };
  switch (directive_number) {
    case 0:
      if (code_name_number == 0) return Set_Refcodes_Error("Option not defined");
      if (code_name_number >= 13) return Set_Refcodes_Error("Option Not defined by this type of variables");
      if (code_name_number <= 3)
        Coordinate_Procedure(a, atom_number, code_name_number - 1, lower, upper, step, condition, spg);
      else if (code_name_number <= 5) Plain_Procedure(a, atom_number, code_name_number, lower, upper, step, condition);
      else if (code_name_number <= 11)
        Single_Component(a, atom_number, code_name_number - 6, lower, upper, step, condition, spg);
      else Anisotropic_Block(a, atom_number, lower, upper, step, condition, spg);
      return;
    case 1: coordinates(); return;
    case 2: Plain_Procedure(a, atom_number, 5, lower, upper, step, condition); return;
    case 3: Plain_Procedure(a, atom_number, 4, lower, upper, step, condition); return;
    case 4: Anisotropic_Block(a, atom_number, lower, upper, step, condition, spg); return;
    case 5:
      // This order decides the numbering of the new parameters: coordinates, occupation, Biso,
      // then the U components. Coordinates freed before an error stay freed.
      coordinates();
      if (!Refcodes_Error) Plain_Procedure(a, atom_number, 5, lower, upper, step, condition);
      if (!Refcodes_Error) Plain_Procedure(a, atom_number, 4, lower, upper, step, condition);
      if (!Refcodes_Error) Anisotropic_Block(a, atom_number, lower, upper, step, condition, spg);
      return;
    default: Set_Refcodes_Error("Option Not defined by this type of variables");
  }
}

void Apply_Fix_Vary_Atoms(int directive_number, std::string_view directive, std::string_view group,
                          Atom_List_Type& atoms, const spacegroups::Spg_Type& spg) {
  Reset_Refcodes_Error();
  const std::string text = std::string(strings::Trim_Blanks(group));
  // Passes code name 0, so it works for directives 1 to 5; with directive 0 Set_Code_Atom refuses
  // the first atom, which is how a FIX or VARY group with neither labels nor a directive word ends
  // in an error.
  auto every_atom = [&](float lo, float up, float st, int cond) {
    for (int i = 1; i <= atoms.Natoms; ++i) {
      Set_Code_Atom(directive_number, directive, i, 0, lo, up, st, cond, atoms, spg);
      if (Refcodes_Error) return;  // a refusal stays visible instead of being cleared by the next atom
    }
  };
  // A directive word without labels, such as "VARY XYZ", applies to the whole atom list with zero
  // bounds and step.
  if (text.empty()) return every_atom(0, 0, 0, 0);

  std::vector<std::string> words(Max_Words);
  int nw = 0;
  strings::Split_Into_Words(text, words, nw);
  // Must precede the resize, which would otherwise extend the list with words that were not
  // stored.
  if (nw > Max_Words) return Set_Refcodes_Error("More than 30 words in " + text);
  words.resize(nw);
  std::vector<bool> number(words.size());
  bool any_label = false;
  for (std::size_t k = 0; k < words.size(); ++k) {
    number[k] = Is_Number(words[k]);
    any_label = any_label || !number[k];
  }

  // Numbers without a label are bounds, step and condition for all atoms.
  if (!any_label) {
    std::vector<float> v(5);
    std::vector<int> iv(5);
    int n = 0;
    strings::GETNUM(text, v, iv, n);
    if (n < 1 || n > 4) return Set_Refcodes_Error("Only numbers in " + text);
    float lo, up, st;
    int cond;
    Group_Numbers(v, iv, n, lo, up, st, cond);
    return every_atom(lo, up, st, cond);
  }

  for (std::size_t k = 0; k < words.size(); ++k) {
    if (number[k]) continue;
    const std::string label = std::string(strings::Trim_Blanks(words[k]));
    int code_name = 0;
    std::string atom_label = label;
    const std::size_t bar = label.find('_');
    // A word with an underscore is a code name joined to a label, and both halves must be known. A
    // bare label keeps code name 0, which Set_Code_Atom accepts for directives 1 to 5 and refuses
    // for directive 0.
    if (bar != std::string::npos) {
      code_name = Code_Name_Number(label);
      if (code_name == 0) return Set_Refcodes_Error("Code-name not found for " + label);
      atom_label = label.substr(bar + 1);
    }
    const int atom = Find_Atom(atoms, atom_label);
    if (atom == 0) return Set_Refcodes_Error(" Atom label not found for " + text);
    std::vector<float> v(5, 0.0f);
    std::vector<int> iv(5, 0);
    int n = 0;
    // The numbers up to the next label belong to this label alone. In "Fe1 0.1 0.9 O1", Fe1 gets
    // the bounds 0.1 and 0.9 and O1 gets zeros.
    for (std::size_t j = k + 1; j < words.size() && number[j]; ++j) {
      if (n < 4) Is_Number(words[j], &v[n], &iv[n]);
      ++n;
    }
    float lo, up, st;
    int cond;
    Group_Numbers(v, iv, std::min(n, 4), lo, up, st, cond);
    Set_Code_Atom(directive_number, directive, atom, code_name, lo, up, st, cond, atoms, spg);
    // Labels handled before a failing one keep their new codes.
    if (Refcodes_Error) return;
  }
}

// The first word names the father, whose quantity must already be refined; each later name becomes
// a follower sharing its code. A failure stops the line, but the followers tied before it stay
// tied.
void Read_EQUAL_Atoms(std::string_view text_in, Atom_List_Type& atoms) {
  Reset_Refcodes_Error();
  const std::string text = std::string(strings::Trim_Blanks(text_in));
  std::vector<std::string> words;
  if (!detail::Split_EQUAL_Words(text, words)) return;

  const std::string& father = words[0];
  const std::size_t bar = father.find('_');
  if (bar == std::string::npos)
    return Set_Refcodes_Error("The name " + father + " does not fit any known code-name of Quellix ");
  const int father_atom = Find_Atom(atoms, father.substr(bar + 1));
  if (father_atom == 0) return Set_Refcodes_Error(" Atom label not found for " + text);
  const int fq = Code_Name_Number(father);
  if (fq == 0) return Set_Refcodes_Error("Code-name not found for parameter name: " + father);
  if (fq == 12) return Set_Refcodes_Error("No refinable parameter was selected for " + father);
  if (fq >= 13) return Set_Refcodes_Error("Incompatible Code-name for parameter name: " + father);
  // Looked up afresh at each use, because freeing a follower from its old parameter can renumber
  // the father's code.
  auto father_quantity = [&] { return Atom_Quantity(atoms.Atom[father_atom - 1], fq); };
  if (*father_quantity().code == 0) return Set_Refcodes_Error("No refinable parameter was selected for " + father);

  // The father's code is passed as a function, not a number, so that it can be read after the
  // deletion. If the father has code 5 and the follower held 3, deleting 3 lowers the father to 4,
  // and 4 is the code to share.
  auto tie = [&](Quantity q, auto father_code, float factor) {
    detail::Tie_EQUAL_Follower(*q.code, *q.multiplier, father_code, factor,
                               [&](int code) { Delete_Code_Atoms(code, atoms); });
  };

  for (std::size_t k = 1; k < words.size(); ++k) {
    const std::string& w = words[k];
    const std::size_t b = w.find('_');
    if (b == std::string::npos) return Set_Refcodes_Error("No Quellix code-name was found for " + w);
    const int atom = Find_Atom(atoms, w.substr(b + 1));
    if (atom == 0) return Set_Refcodes_Error(" Atom label not found for " + w);
    const int q = Code_Name_Number(w);
    if (q == 0) return Set_Refcodes_Error("Code-name not found for " + w);
    if (q >= 13) return Set_Refcodes_Error("Incompatible Code-name for parameter name: " + w);
    float factor = *father_quantity().multiplier;
    // A number after a name is that follower's factor and is skipped as a name: after the father,
    // "A 0.5 B" (A and B standing for names) gives A the factor 0.5 and B the father's multiplier.
    if (k + 1 < words.size() && Is_Number(words[k + 1], &factor)) ++k;
    Atom_Type& a = atoms.Atom[atom - 1];
    if (q <= 11) {
      tie(
          Atom_Quantity(a, q), [&] { return *father_quantity().code; }, factor);
    } else {
      // Code name 12 ties the whole U block: each component follows the component of the same
      // number on the father's atom, all with the one factor.
      Atom_Type& fa = atoms.Atom[father_atom - 1];
      for (int c = 6; c <= 11; ++c)
        tie(
            Atom_Quantity(a, c), [&] { return *Atom_Quantity(fa, c).code; }, factor);
    }
  }
}

// Supplies the common line reader with the parts that are particular to atoms: how a line is
// split, how a group is applied and what the other keywords do. The callbacks hold references to
// atoms and spg, which is sound because they are used before this function returns.
void Read_Refinement_Codes_Atoms(const structures::File_Lines_Type& lines, int first, int last, Atom_List_Type& atoms,
                                 const spacegroups::Spg_Type& spg) {
  Reset_Refcodes_Error();
  Bind_Model(atoms);
  detail::Instruction_Readers readers;
  readers.Split = Get_Code_Words;
  readers.Group = [&](const std::string& dir, std::string& group) {
    // Padding to four characters lets short words be compared with their trailing blank, so "xyz "
    // is not matched by a longer word starting with xyz.
    const std::string gkey = strings::Make_Lower_Case(strings::Fit_Text(std::string(strings::Trim_Blanks(group)), 4));
    int number = 0;
    if (gkey == "xyz ") number = 1;
    else if (gkey == "occ ") number = 2;
    else if (gkey == "biso") number = 3;
    else if (gkey == "bani") number = 4;
    else if (gkey == "all ") number = 5;
    else if (gkey == "cent" || gkey == "orie" || gkey == "ther" || gkey == "cen " || gkey == "ori " || gkey == "the ") {
      Set_Refcodes_Error("Directive of molecules not allowed for atoms: " + std::string(strings::Trim_Blanks(group)));
      return false;
    }
    // The directive word is removed so that it is not taken for an atom label: "XYZ Fe1 O1"
    // becomes directive 1 with "Fe1 O1". A group without one goes on whole as directive 0.
    if (number > 0) strings::Cut_First_Word(group);
    Apply_Fix_Vary_Atoms(number, dir, group, atoms, spg);
    return true;
  };
  // Keyword_Line treats whatever is not one of the first three as TFIX, so a keyword added here
  // needs its own branch there.
  readers.Keywords = {"equa", "dfix", "afix", "tfix"};
  readers.Keyword_Line = [&](const std::string& key, const std::string& rest) {
    if (key == "equa") Read_EQUAL_Atoms(rest, atoms);
    else if (key == "dfix") Read_DFIX_Line(rest, atoms);
    else if (key == "afix") Read_AFIX_Line(rest, atoms);
    else Read_TFIX_Line(rest, atoms);
  };
  detail::Read_Instruction_Lines(lines, first, last, readers);
}

}  // namespace quellix::refinement_codes

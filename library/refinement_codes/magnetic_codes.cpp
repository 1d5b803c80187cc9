// FIX, VARY and EQUAL on magnetic atom lists.
#include "refinement_codes/magnetic_codes.h"

#include <algorithm>
#include <array>

#include "refinement_codes/code_names.h"
#include "refinement_codes/domain_codes.h"
#include "refinement_codes/instruction_lines.h"
#include "refinement_codes/instruction_text.h"
#include "refinement_codes/parameter_list.h"
#include "strings/string_utilities.h"

namespace quellix::refinement_codes {

namespace {

using atoms::Mag_Atom_List_Type;
using atoms::Mag_Atom_Type;

// Turns FIX, VARY and EQUAL instructions into the codes and multipliers held by magnetic atoms,
// where code 0 means fixed and a positive code numbers an entry in the list of refinable
// parameters. A line is split into groups, a group is resolved into atoms and limits, and the
// selected quantities of each atom's last propagation vector are fixed or freed one at a time.
// Fixing removes a parameter and shifts higher codes down in the bound models, so codes are read
// again after a removal. Failures go to the shared Refcodes_Error state.
constexpr int Max_Groups = 5;
constexpr int Max_Words = 30;
constexpr int Last_Quantity = 22;  // C10_ to C12_ name no quantity

// Code and multiplier of quantity q (1 to 22) of propagation vector k (0-based) of an atom, and
// the value a new parameter of that name starts from.
struct Quantity {
  int* code;
  float* multiplier;
  float value;
};

// Numbers 7 to 12 share codes and multipliers with 1 to 6 and differ only in the start value,
// taken from the derived components: q = 8 gives Rk_Code[k][1] with Rk_Derived[k][1], so freeing q
// = 2 makes q = 8 count as free too. From 14 on the coefficient is the first index, so q = 16 is
// row 2. The caller must have checked k and kept q within 1 to Last_Quantity.
Quantity Magnetic_Quantity(Mag_Atom_Type& a, std::size_t k, int q) {
  if (q <= 3) return {&a.Rk_Code[k][q - 1], &a.Rk_Multiplier[k][q - 1], a.Rk[k][q - 1]};
  if (q <= 6) return {&a.Ik_Code[k][q - 4], &a.Ik_Multiplier[k][q - 4], a.Ik[k][q - 4]};
  if (q <= 9) return {&a.Rk_Code[k][q - 7], &a.Rk_Multiplier[k][q - 7], a.Rk_Derived[k][q - 7]};
  if (q <= 12) return {&a.Ik_Code[k][q - 10], &a.Ik_Multiplier[k][q - 10], a.Ik_Derived[k][q - 10]};
  if (q == 13) return {&a.Mphask_Code[k], &a.Mphask_Multiplier[k], a.Mphask[k]};
  const std::size_t j = q - 14;
  return {&a.Coef_BasF_Code[j][k], &a.Coef_BasF_Multiplier[j][k], a.Coef_BasF[j][k]};
}

// 0-based slot of the atom's last propagation vector, -1 when it has none.
int Last_Vector(const Mag_Atom_Type& a) { return a.N_Sk >= 1 && a.N_Sk <= 12 ? a.N_Sk - 1 : -1; }

int Atom_Count(const Mag_Atom_List_Type& atoms) {
  return std::clamp(atoms.Natoms, 0, static_cast<int>(atoms.Atom.size()));
}

// 1-based number of the first atom whose whole label equals `label` in upper case, 0 when none.
int Find_Atom(const Mag_Atom_List_Type& atoms, std::string_view label) {
  const std::string wanted = strings::Make_Upper_Case(std::string(strings::Trim_Blanks(label)));
  // A blank name must not match an atom whose label is blank.
  if (wanted.empty()) return 0;
  for (int i = 0; i < Atom_Count(atoms); ++i)
    if (strings::Make_Upper_Case(std::string(strings::Trim_Blanks(atoms.Atom[i].Label))) == wanted) return i + 1;
  return 0;
}

std::string Label_Part(const std::string& word) {
  // Only the first underscore cuts, so a label may hold further ones: C10_Fe_1 gives Fe_1.
  const std::size_t bar = word.find('_');
  return bar == std::string::npos ? word : word.substr(bar + 1);
}

// Frees quantity q of atom `number` (1-based) when its code is 0.
void Free(Mag_Atom_Type& a, int number, std::size_t k, int q, float lower, float upper, float step, int condition) {
  Quantity v = Magnetic_Quantity(a, k, q);
  // A quantity that already has a code keeps its parameter and multiplier, so a repeated VARY adds
  // no second entry.
  if (*v.code != 0) return;
  const std::string name = std::string(Magnetic_Code_Name_Table[q - 1]) + std::string(strings::Trim_Blanks(a.Label));
  const int n = Add_Refinable_Parameter(v.value, name, lower, upper, step, condition, number);
  // On 0 there is no entry to point to, so the quantity must stay fixed.
  if (n == 0) return;
  *v.code = n;
  *v.multiplier = 1;
}

}  // namespace

int Magnetic_Code_Name_Number(std::string_view word) {
  const std::size_t bar = word.find('_');
  if (bar == std::string_view::npos) return 0;
  // The underscore stays in the compared text, so C1_ does not match C10_.
  const std::string name = strings::Make_Upper_Case(word.substr(0, bar + 1));
  for (std::size_t i = 0; i < Magnetic_Code_Name_Table.size(); ++i)
    if (strings::Make_Upper_Case(Magnetic_Code_Name_Table[i]) == name) return static_cast<int>(i) + 1;
  return 0;
}

void Get_Code_Words_Magnetic(std::string_view text_in, int& count, std::vector<std::string>& groups) {
  count = 0;
  groups.clear();
  const std::string text = strings::Fit_Text(text_in, 150);
  const std::string upper = strings::Make_Upper_Case(text);
  static constexpr std::array<std::string_view, 4> keys = {"RXYZ", "IXYZ", "MXYZ", "MAGD"};
  // A key opens a group where a word begins with it, unless that word is a code name (holds "_").
  std::vector<std::size_t> starts;
  // Each key opens one group at most, at its first accepted occurrence; a later repeat stays
  // inside the group it falls in.
  for (std::string_view key : keys)
    for (std::size_t p = upper.find(key); p != std::string::npos; p = upper.find(key, p + 1)) {
      if (p > 0 && upper[p - 1] != ' ') continue;
      const std::size_t end = std::min(upper.find(' ', p), p + 10);
      if (upper.substr(p, end - p).find('_') != std::string::npos) continue;
      starts.push_back(p);
      break;
    }
  // Positions were collected in key order, but the cutting below needs text order: "Fe1 mxyz Fe2
  // rxyz" yields 13 then 4, sorted to 4 and 13, and so the groups "Fe1", "mxyz Fe2" and "rxyz".
  std::sort(starts.begin(), starts.end());
  auto add = [&](std::size_t from, std::size_t to) {
    const std::string g = std::string(strings::Trim_Blanks(text.substr(from, to - from)));
    if (!g.empty()) groups.push_back(strings::Fit_Text(g, 132));
  };
  if (starts.empty() || starts.front() > 0) add(0, starts.empty() ? text.size() : starts.front());
  for (std::size_t k = 0; k < starts.size(); ++k) add(starts[k], k + 1 < starts.size() ? starts[k + 1] : text.size());
  if (groups.empty()) groups.push_back(std::string(132, ' '));
  count = static_cast<int>(groups.size());
  if (count > Max_Groups)
    Set_Refcodes_Error("More than five groups of instructions in " + std::string(strings::Trim_Blanks(text)));
}

void Delete_Code_Magnetic_Atoms(int n, Mag_Atom_List_Type& atoms) {
  // The atoms must hold n, as they do when Set_Code_Magnetic_Atom passes a code just read from
  // one: Renumber_Codes lowers the codes above n even when n is not found, while the other models
  // and the list change only when it is. Passing &atoms keeps these atoms from being renumbered a
  // second time.
  if (Renumber_Codes(n, atoms)) Remove_Parameter_From_Models(n, &atoms);
}

void Set_Code_Magnetic_Atom(int directive_number, std::string_view directive, int atom_number, int code_name_number,
                            float lower, float upper, float step, int condition, Mag_Atom_List_Type& atoms) {
  Reset_Refcodes_Error();
  if (atom_number < 1 || atom_number > Atom_Count(atoms)) return Set_Refcodes_Error("Number of atom no defined");
  if (directive_number < 0 || code_name_number < 0) return;
  // Three letters decide, so FIX and FIXED act alike; another directive changes nothing and sets
  // no error.
  const std::string dir = strings::Make_Lower_Case(std::string(strings::Trim_Blanks(directive))).substr(0, 3);
  const bool fixing = dir == "fix";
  if (!fixing && dir != "var") return;

  std::vector<int> qs;
  switch (directive_number) {
    case 0:
      if (code_name_number == 0) return Set_Refcodes_Error("Option not defined");
      if (code_name_number > Last_Quantity)
        return Set_Refcodes_Error(fixing ? "Option not defined for this type of variable "
                                         : "Option Not defined by this type of variables");
      qs = {code_name_number};
      break;
    case 1: qs = {1, 2, 3}; break;
    case 2: qs = {4, 5, 6}; break;
    case 3: qs = {1, 2, 3, 4, 5, 6}; break;
    default:
      return Set_Refcodes_Error(fixing ? "Incompatible information for this type of variable "
                                       : "Option Not defined by this type of variables");
  }
  Mag_Atom_Type& a = atoms.Atom[atom_number - 1];
  const int k = Last_Vector(a);
  if (k < 0) return;  // no propagation vector: nothing to fix or free
  // The code is read inside the loop because each removal moves the rest. With codes 4, 5 and 6,
  // removing 4 leaves 4 and 5 on the other two, so 4 is removed three times in turn. Quantities
  // that shared one code are all zeroed by the first removal and skipped afterwards.
  for (int q : qs) {
    if (fixing) {
      const int code = *Magnetic_Quantity(a, k, q).code;
      // Code 0 must not be deleted: it would match every fixed quantity and lower every positive
      // code.
      if (code != 0) Delete_Code_Magnetic_Atoms(code, atoms);
    } else {
      Free(a, atom_number, k, q, lower, upper, step, condition);
      if (Refcodes_Error) return;
    }
  }
}

void Apply_Fix_Vary_Magnetic_Atoms(int directive_number, std::string_view directive, std::string_view group,
                                   Mag_Atom_List_Type& atoms) {
  Reset_Refcodes_Error();
  const std::string text = std::string(strings::Trim_Blanks(group));
  // Set_Code_Magnetic_Atom clears the error state on entry, so going on to the next atom would
  // erase a refusal. Code name 0 is passed, which directive 0 refuses with "Option not defined".
  auto every_atom = [&](const detail::Group_Numbers& g) {
    for (int i = 1; i <= Atom_Count(atoms); ++i) {
      Set_Code_Magnetic_Atom(directive_number, directive, i, 0, g.lower, g.upper, g.step, g.condition, atoms);
      if (Refcodes_Error) return;  // the first refusal stays visible
    }
  };
  if (text.empty()) return every_atom({});

  std::vector<std::string> words(Max_Words);
  int nw = 0;
  strings::Split_Into_Words(text, words, nw);
  if (nw > Max_Words) return Set_Refcodes_Error("More than 30 words in " + text);
  words.resize(std::max(nw, 0));
  std::vector<bool> number(words.size());
  bool any_label = false;
  for (std::size_t k = 0; k < words.size(); ++k) {
    words[k] = std::string(strings::Trim_Blanks(words[k]));
    number[k] = detail::Is_Number(words[k]);
    any_label = any_label || !number[k];
  }
  if (!any_label) {
    std::vector<float> v(5);
    std::vector<int> iv(5);
    int n = 0;
    strings::GETNUM(text, v, iv, n);
    if (n < 1 || n > 4) return Set_Refcodes_Error("Only numbers in " + text);
    detail::Group_Numbers g;
    for (int k = 0; k < n; ++k) g.Take(k, v[k], iv[k]);
    return every_atom(g);
  }
  for (std::size_t k = 0; k < words.size(); ++k) {
    // Numbers are taken together with the label before them; those met here are already used or
    // stand before the first label and have no effect.
    if (number[k]) continue;
    const std::string& label = words[k];
    // Stays 0 for a bare label, which only directives 1 to 3 accept. With those a code name must
    // still be known, but it does not narrow the components chosen.
    int code_name = 0;
    if (label.find('_') != std::string::npos) {
      code_name = Magnetic_Code_Name_Number(label);
      if (code_name == 0) return Set_Refcodes_Error("Code-name not found for " + label);
    }
    const int atom = Find_Atom(atoms, Label_Part(label));
    if (atom == 0) return Set_Refcodes_Error(" Atom label not found for " + text);
    detail::Group_Numbers g;
    int taken = 0;
    // Numbers belong to the nearest label before them: in "Fe1 0 1 Fe2", Fe1 takes 0 and 1 while
    // Fe2 keeps the defaults.
    for (std::size_t j = k + 1; j < words.size() && number[j]; ++j, ++taken) {
      float value = 0;
      int integer = 0;
      detail::Is_Number(words[j], &value, &integer);
      g.Take(taken, value, integer);
    }
    Set_Code_Magnetic_Atom(directive_number, directive, atom, code_name, g.lower, g.upper, g.step, g.condition, atoms);
    if (Refcodes_Error) return;
  }
}

void Read_EQUAL_Magnetic(std::string_view text_in, Mag_Atom_List_Type& atoms) {
  Reset_Refcodes_Error();
  const std::string text = std::string(strings::Trim_Blanks(text_in));
  std::vector<std::string> words;
  if (!detail::Split_EQUAL_Words(text, words)) return;

  const std::string& father = words[0];
  if (father.find('_') == std::string::npos)
    return Set_Refcodes_Error("The name " + father + " does not fit any known code-name of Quellix ");
  const int father_atom = Find_Atom(atoms, Label_Part(father));
  if (father_atom == 0) return Set_Refcodes_Error(" Atom label not found for " + text);
  const int fq = Magnetic_Code_Name_Number(father);
  if (fq == 0) return Set_Refcodes_Error("Code-name not found for parameter name: " + father);
  if (fq > Last_Quantity) return Set_Refcodes_Error("Incompatible Code-name for parameter name: " + father);
  Mag_Atom_Type& fa = atoms.Atom[father_atom - 1];
  const int fk = Last_Vector(fa);
  // Looked up afresh at each use, since removing a follower's old parameter can lower the father's
  // code: with the father at 5, removing 2 makes it 4, and the follower must receive 4.
  auto father_quantity = [&] { return Magnetic_Quantity(fa, fk, fq); };
  // The test of fk comes first because the lookup indexes the arrays with it.
  if (fk < 0 || *father_quantity().code == 0)
    return Set_Refcodes_Error("No refinable parameter was selected for " + father);

  for (std::size_t k = 1; k < words.size(); ++k) {
    const std::string& w = words[k];
    if (w.find('_') == std::string::npos) return Set_Refcodes_Error("No Quellix code-name was found for " + w);
    const int atom = Find_Atom(atoms, Label_Part(w));
    if (atom == 0) return Set_Refcodes_Error(" Atom label not found for " + w);
    const int q = Magnetic_Code_Name_Number(w);
    if (q == 0) return Set_Refcodes_Error("Code-name not found for " + w);
    if (q > Last_Quantity) return Set_Refcodes_Error("Incompatible Code-name for parameter name: " + w);
    Mag_Atom_Type& a = atoms.Atom[atom - 1];
    const int ak = Last_Vector(a);
    if (ak < 0) return Set_Refcodes_Error("No propagation vector for " + w);
    float factor = *father_quantity().multiplier;
    // A number after the name replaces the father's multiplier for that follower alone, and is
    // stepped over so that it is not read as a name.
    if (k + 1 < words.size() && detail::Is_Number(words[k + 1], &factor)) ++k;
    Quantity v = Magnetic_Quantity(a, ak, q);
    detail::Tie_EQUAL_Follower(
        *v.code, *v.multiplier, [&] { return *father_quantity().code; }, factor,
        [&](int code) { Delete_Code_Magnetic_Atoms(code, atoms); });
  }
}

void Read_Refinement_Codes_Magnetic(const structures::File_Lines_Type& lines, int first, int last,
                                    Mag_Atom_List_Type& atoms, magnetic::Magnetic_Domain_Type& domains) {
  Reset_Refcodes_Error();
  // Both models are bound before any line is read, so that removing a parameter through the atoms
  // also renumbers the domains.
  Bind_Model(atoms);
  Bind_Model(domains);
  // Carried from the group reader to the EQUAL reader, whose lines do not say whether they mean
  // atoms or domains; before any group they go to the atoms.
  int last_directive = 0;
  detail::Instruction_Readers readers;
  readers.Split = Get_Code_Words_Magnetic;
  readers.Group = [&](const std::string& dir, std::string& group) {
    const std::string gkey = strings::Make_Lower_Case(strings::Fit_Text(std::string(strings::Trim_Blanks(group)), 4));
    int number = 0;
    if (gkey == "rxyz") number = 1;
    else if (gkey == "ixyz") number = 2;
    else if (gkey == "mxyz") number = 3;
    else if (gkey == "magd") number = 4;
    last_directive = number;
    if (number == 4) {
      Set_Code_Magnetic_Domains(4, dir, group, domains);
    } else {
      // The key must go, or it would be looked up as an atom label; without a key the first word
      // is already a label or number.
      if (number > 0) strings::Cut_First_Word(group);
      Apply_Fix_Vary_Magnetic_Atoms(number, dir, group, atoms);
    }
    return true;
  };
  readers.Keywords = {"equa"};
  readers.Keyword_Line = [&](const std::string&, const std::string& rest) {
    if (last_directive == 4) Read_EQUAL_Magnetic_Domains(rest, domains);
    else Read_EQUAL_Magnetic(rest, atoms);
  };
  detail::Read_Instruction_Lines(lines, first, last, readers);
}

}  // namespace quellix::refinement_codes

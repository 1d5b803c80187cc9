// Parsing of symbolic parameter names into the family, index, atom, vector, phase and pattern
// they stand for.
#include "codes/parameter_name_parsing.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "codes/code_items.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "system/list_directed.h"

namespace tarnvale {
namespace {

// The longest base name of the table with which `u` begins; nullptr when none.
template <std::size_t N>
const Base_Name_Entry* Longest_Prefix(const std::array<Base_Name_Entry, N>& table, const std::string& u) {
  const Base_Name_Entry* best = nullptr;
  for (const Base_Name_Entry& e : table) {
    const std::string key = quellix::strings::Make_Upper_Case(quellix::strings::Trim_Right(e.name));
    // Upper-casing the key makes the match independent of case, provided the caller passes `u` in
    // upper case. A blank entry would be a prefix of any text, so it is skipped.
    if (key.empty() || u.compare(0, key.size(), key) != 0) continue;
    // The longest match wins because one base name can begin another; between equal lengths the
    // earlier entry stays.
    if (!best || key.size() > quellix::strings::Trim_Right(best->name).size()) best = &e;
  }
  return best;
}

// A free-format integer read from characters [from, to) of the text; an empty or negative
// range fails like a read of nothing.
int Read_Integer(std::string_view text, std::ptrdiff_t from, std::ptrdiff_t to, int& value) {
  value = 0;
  // Reading an empty string gives the caller the reader's own status for missing input, so a
  // missing field and an unreadable one travel the same path.
  if (from < 0 || to > static_cast<std::ptrdiff_t>(text.size()) || to <= from)
    return quellix::system::Read_List(std::string(), value);
  return quellix::system::Read_List(std::string(text.substr(from, to - from)), value);
}

// Families whose number names a member: the index of member n from the index of the first.
struct Member_Family {
  // Member n has the index of the first member plus step * (n - 1). A step of 2 serves families
  // whose slots alternate with those of another family.
  std::string_view base;
  int step;
  int members;
};
constexpr std::array<Member_Family, 5> Member_Families = {
    {{"SHF", 1, 21}, {"D2_SHF", 1, 6}, {"D4_SHF", 1, 15}, {"PO_MDOL_", 2, 5}, {"PO_FRAC_", 2, 5}}};

}  // namespace

// The suffixes choose the family: "_ph" with "_pat" is a profile parameter, "_pat" alone a global
// one, and the rest are vector components or atom parameters. Number fields are range-checked
// before they index a model array.
int Parse_Parameter_Name(std::string_view name, Parsed_Parameter_Name& result) {
  result = {};
  int status = 0;
  auto unresolved = [&] {
    result = {};
    return 1;
  };
  const std::size_t lead = name.find_first_not_of(' ');
  const std::string_view n = lead == std::string_view::npos ? std::string_view() : name.substr(lead);
  // `u` serves the case-blind table lookups, while `n` keeps its case for the suffixes and atom
  // labels. The padding to 30 matters: Read_Integer refuses a range beyond the text, and 30 is the
  // stop used below when no underscore follows.
  std::string u = quellix::strings::Make_Upper_Case(n.substr(0, std::min<std::size_t>(n.size(), 30)));
  u.resize(30, ' ');

  const std::size_t P = n.find("_pat");
  const std::size_t H = n.find("_ph");
  const bool has_p = P != std::string_view::npos, has_h = H != std::string_view::npos;
  const auto iP = static_cast<std::ptrdiff_t>(P), iH = static_cast<std::ptrdiff_t>(H);
  const auto end = static_cast<std::ptrdiff_t>(n.size());
  const int phases = Phases_In_Use(), patterns = Patterns_In_Use();

  if (has_p && has_h) {
    result.Family = Family_Profile;
    int phase = 0, pattern = 0;
    Read_Integer(n, iH + 3, iP, phase);
    status = Read_Integer(n, iP + 4, end, pattern);
    result.Phase = phase;
    result.Pattern = pattern;
    if (status != 0) return status;
    if (phase < 1 || phase > phases || pattern < 1 || pattern > patterns) return unresolved();
    const PCR_Phase_Type& ph = PCR_Phases[phase];

    static constexpr std::array<std::string_view, 5> special = {"DHG2_REF", "DHLO_REF", "SHFT_REF", "DUS1_REF",
                                                                "DYG2_REF"};
    // Special-reflection slots lie after PAR_Last_Used in blocks of five, one block per reflection
    // and in the order of this table. With PAR_Last_Used 97, "DYG2_ref2" has r = 4 and k = 2,
    // giving 97 + 5 + 4 + 1 = 107.
    for (std::size_t r = 0; r < special.size(); ++r) {
      if (u.compare(0, special[r].size(), special[r]) != 0) continue;
      if (ph.Nsp_Ref[pattern] <= 0) return unresolved();
      const std::size_t next = u.find('_', 9);
      int k = 0;
      if (Read_Integer(u, 8, next == std::string::npos ? 30 : static_cast<std::ptrdiff_t>(next), k) != 0)
        return unresolved();
      result.Index = ph.PAR_Last_Used + 5 * (k - 1) + static_cast<int>(r) + 1;
      return 0;
    }

    if (const Base_Name_Entry* e = Longest_Prefix(Profile_Base_Names, u)) {
      int index = e->index;
      // A numbered family names its member (Shf7 is index 70, PO_Frac_2 index 88), not the
      // first one: a constraint picked by name must land on that parameter.
      const std::string key = quellix::strings::Make_Upper_Case(e->name);
      for (const Member_Family& f : Member_Families) {
        if (key != f.base) continue;
        // The search starts behind the base, so underscores inside "PO_MDOL_" or "D2_SHF" are not
        // taken for the end of the number. If no number can be read, the index of the table entry
        // stands.
        const std::size_t next = u.find('_', f.base.size());
        int member = 0;
        const auto stop = next == std::string::npos ? std::ptrdiff_t{30} : static_cast<std::ptrdiff_t>(next);
        if (Read_Integer(u, static_cast<std::ptrdiff_t>(f.base.size()), stop, member) == 0) {
          if (member < 1 || member > f.members) return unresolved();
          index = e->index + f.step * (member - 1);
        }
      }
      result.Index = index;
      return status;
    }

    // Names taken from Furth_Name are in no constant table, so the whole name is rebuilt with its
    // suffix and compared without case. Entry j has index 97 + j, as in
    // Get_Profile_Parameter_Name.
    const std::string s = "_PH" + std::to_string(phase) + "_PAT" + std::to_string(pattern);
    const std::string trimmed(quellix::strings::Trim_Right(u));
    for (int j = 1; j <= ph.Furth && j < static_cast<int>(ph.Furth_Name.size()); ++j) {
      if (quellix::strings::Make_Upper_Case(quellix::strings::Trim_Right(ph.Furth_Name[j])) + s == trimmed) {
        result.Index = 97 + j;
        return status;
      }
    }
    return unresolved();
  }

  if (has_p) {
    result.Family = Family_Global;
    int pattern = 0;
    status = Read_Integer(n, iP + 4, end, pattern);
    result.Pattern = pattern;
    if (status != 0) return status;
    if (pattern < 1 || pattern > patterns) return unresolved();
    const Base_Name_Entry* e = Longest_Prefix(Global_Base_Names, u);
    if (!e) return unresolved();
    // Indices up to 13 come straight from the table. Beyond them the number between character 4
    // and "_pat" counts: "Bck_3_pat1" gives 14 + 3 = 17, the reverse of Get_Global_Parameter_Name.
    if (e->index <= 13) {
      result.Index = e->index;
      return status;
    }
    int background = 0;
    status = Read_Integer(n, 4, iP, background);
    if (status == 0) result.Index = 14 + background;
    return status;
  }

  // This test comes before the atom branch, so a name starting with these two letters is never
  // looked up as an atom parameter. In "Ky_1_ph2" the index is 2, the vector 1 and the phase 2.
  const std::string first_two = quellix::strings::Make_Upper_Case(n.substr(0, std::min<std::size_t>(2, n.size())));
  if (first_two == "KX" || first_two == "KY" || first_two == "KZ") {
    result.Family = Family_Kvector;
    result.Index = first_two[1] - 'X' + 1;
    int phase = 0, vector = 0;
    status = has_h ? Read_Integer(n, iH + 3, end, phase) : Read_Integer(n, 0, 0, phase);
    result.Phase = phase;
    const std::size_t underscore = n.find('_');
    status = Read_Integer(n, underscore == std::string_view::npos ? 0 : static_cast<std::ptrdiff_t>(underscore) + 1,
                          has_h ? iH : 0, vector);
    result.Vector = vector;
    if (status != 0) return status;
    if (phase < 1 || phase > phases) return unresolved();
    return status;
  }

  result.Family = Family_Atom;
  int phase = 0;
  status = has_h ? Read_Integer(n, iH + 3, end, phase) : Read_Integer(n, 0, 0, phase);
  result.Phase = phase;
  if (status != 0) return status;
  if (phase < 1 || phase > phases) return unresolved();
  const Base_Name_Entry* e = Longest_Prefix(Atom_Base_Names, u);
  if (!e) return unresolved();
  std::size_t label_start = quellix::strings::Trim_Right(e->name).size();
  if (e->index <= 18) {
    result.Index = e->index;
  } else {
    // Form-factor names carry their number in the base: "FF2_Fe1_ph1" gives j = 2, index 20, and
    // the label starts after the first underscore.
    const std::size_t underscore = n.find('_');
    int j = 0;
    status = Read_Integer(n, 2, underscore == std::string_view::npos ? 0 : static_cast<std::ptrdiff_t>(underscore), j);
    if (status == 0) result.Index = 18 + j;
    label_start = underscore == std::string_view::npos ? n.size() : underscore + 1;
  }
  // Without this test the unsigned difference below would wrap. With a base of "X_", the name
  // "X_ph1" has "_ph" at 1, before the label start at 2.
  if (!has_h || H < label_start) return unresolved();
  const std::string_view label = n.substr(label_start, H - label_start);
  int offset = 0;
  // Atoms are numbered through all phases, so those of the earlier phases are skipped first. The
  // label must then match with its case, and the first atom carrying it is taken.
  for (int ph = 1; ph < phase; ++ph) offset += Atoms_Of(ph);
  for (int a = offset + 1; a <= std::min(offset + Atoms_Of(phase), PCR_Max_Atoms); ++a) {
    if (quellix::strings::Trim_Right(PCR_Atoms[a].Atom) == label) {
      result.Atom = a;
      return status;
    }
  }
  return unresolved();
}

}  // namespace tarnvale

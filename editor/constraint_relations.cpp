/*
 * Finds which values of the model carry the same parameter number in their refinement codes and
 * lays them out as relations of fixed-width text lines. Count_Model_Codes first gathers the
 * numbers into one sorted list; Visit_Family then walks the chosen family, and a number shared
 * with at least one other value opens a relation. Fill_Relation_Lines walks the model again over
 * all families, so a relation opened from an atom value can list profile or global values as
 * members. The model is only read here, and its codes are taken as they stand.
 */
#include "constraint_relations.h"

#include <algorithm>
#include <climits>
#include <cctype>
#include <cmath>

#include "codes/code_arithmetic.h"
#include "codes/code_items.h"
#include "codes/parameter_names.h"
#include "base/parameter_slots.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "strings/fixed_text.h"
#include "system/format_engine.h"

namespace tarnvale::editor {

// The multiplier's sign moves to the whole code: n = 12 and m = -0.5 give -120.5. |m| has to stay
// below 10, since 12 with a multiplier of 10 gives 130, which reads back as number 13.
float Make_Refinement_Code(int n, float m) {
  const float magnitude = 10.0f * static_cast<float>(n) + std::fabs(m);
  return m < 0.0f ? -magnitude : magnitude;
}

Shared_Code_Counts Count_Model_Codes() {
  Shared_Code_Counts counts;
  std::vector<int>& numbers = counts.Numbers;
  // Values with number 0 belong to no parameter and are dropped, so they never count as sharing
  // one.
  const auto add = [&numbers](float code) {
    const int n = Code_Number(code);
    if (n != 0) numbers.push_back(n);
  };
  const int patterns = Patterns_In_Use(), phases = Phases_In_Use();
  for (int i = 1; i <= patterns; ++i) {
    const PCR_Pattern_Type& p = PCR_Patterns[i];
    for (std::size_t k = 1; k < p.GLB_Code.size(); ++k) add(p.GLB_Code[k]);
    for (int j = 1; j <= phases; ++j) {
      const PCR_Phase_Type& ph = PCR_Phases[j];
      for (int k = 1; k <= ph.PAR_Code.Last1(); ++k) add(ph.PAR_Code(k, i));
    }
  }
  for (int j = 1; j <= phases; ++j) {
    const int first = Atom_Offset(j);
    // The atoms of all phases lie in one array, those of phase j after Atom_Offset(j); the second
    // bound keeps the walk inside that array.
    for (int a = first + 1; a <= first + Atoms_Of(j) && a <= PCR_Max_Atoms; ++a) {
      const PCR_Atom_Type& atom = PCR_Atoms[a];
      for (std::size_t k = 1; k < atom.Atom_Codes.size(); ++k) add(atom.Atom_Codes[k]);
    }
    const Magnetic_Phase_Model& m = PCR_Phases[j].Magnetic;
    for (int v = 1; v <= Vectors_Of(j); ++v)
      for (const float c : m.Kvec_Code[v]) add(c);
  }
  // Count_Shared_Codes searches this list with equal_range, which needs it sorted.
  std::sort(numbers.begin(), numbers.end());
  return counts;
}

int Count_Shared_Codes(const Shared_Code_Counts& counts, float code) {
  // The code asked about is rounded to the nearest whole number first; the model's codes are not.
  const double r = std::round(std::fabs(static_cast<double>(code)));
  // The negated comparison also catches NaN, and it refuses a value too large for int before the
  // cast.
  if (!(r < static_cast<double>(INT_MAX))) return -1;
  const int e = static_cast<int>(r) / 10;
  if (e == 0) return -1;
  // The length of the run of equal numbers is how many values have number e. With 12 present three
  // times, code 121.0 gives e = 12 and the result 2.
  const auto range = std::equal_range(counts.Numbers.begin(), counts.Numbers.end(), e);
  return static_cast<int>(range.second - range.first) - 1;
}

int Count_Shared_Codes(float code) { return Count_Shared_Codes(Count_Model_Codes(), code); }

namespace {

// The number and multiplier a relation shows: nint(|c|) div 10 and mod(c, 10).
int Split_Number(float code) {
  const double r = std::round(std::fabs(static_cast<double>(code)));
  return r < static_cast<double>(INT_MAX) ? static_cast<int>(r) / 10 : 0;
}
// fmod keeps the sign of its first argument, so -120.5 gives back -0.5, the multiplier
// Make_Refinement_Code put in.
float Split_Multiplier(float code) { return std::fmod(code, 10.0f); }

// name in the first `width` columns, then "Factor:" and the multiplier, the whole 50 wide.
std::string Relation_Line(const std::string& name, int width, float multiplier) {
  // "Factor:" takes 7 columns and the number up to 12, so after a name of 29 columns the text ends
  // by column 48 and the last resize only pads.
  std::string line = name.substr(0, width);
  line.resize(width, ' ');
  line += "Factor:" + std::string(quellix::strings::Trim_Right(quellix::system::Write_Format("(f12.4)", multiplier)));
  line.resize(Relation_Line_Length, ' ');
  return line;
}

// Every coded value of one family, or of all of them in the members' order, with its name.
template <class Visit>
void Visit_Family(char family, Visit&& visit) {
  const int patterns = Patterns_In_Use(), phases = Phases_In_Use();
  // One buffer serves every name. The visitor receives a callable and not the name itself, so a
  // name is built only for the values it asks about; the callable returns a copy, which later
  // names do not overwrite.
  std::string name;
  auto global = [&](int i) {
    for (int k = glb::Zero; k <= PCR_Max_Global_Parameters; ++k)
      visit(PCR_Patterns[i].GLB_Code[k], [&] {
        Get_Global_Parameter_Name(k, i, name);
        return name;
      });
  };
  auto profile = [&](int i, int j) {
    for (int k = 1; k <= PCR_Phases[j].PAR_Code.Last1(); ++k)
      visit(PAR_Code(j, k, i), [&] {
        Get_Profile_Parameter_Name(j, k, i, name);
        return name;
      });
  };
  auto atoms = [&](int j) {
    const int first = Atom_Offset(j);
    for (int a = first + 1; a <= std::min(first + Atoms_Of(j), PCR_Max_Atoms); ++a)
      for (int k = 1; k <= PCR_Max_Atom_Parameters; ++k)
        visit(PCR_Atoms[a].Atom_Codes[k], [&] {
          Get_Atom_Parameter_Name(a, k, j, name);
          return name;
        });
  };
  auto vectors = [&](int j) {
    // Vectors count from 1, but the components inside a vector are stored from 0, hence c - 1.
    for (int v = 1; v <= Vectors_Of(j); ++v)
      for (int c = 1; c <= 3; ++c)
        visit(PCR_Phases[j].Magnetic.Kvec_Code[v][c - 1], [&] {
          Get_Kvector_Parameter_Name(j, v, c, name);
          return name;
        });
  };
  switch (family) {
    case 'g':
      for (int i = 1; i <= patterns; ++i) global(i);
      break;
    case 'x':
      for (int j = 1; j <= phases; ++j) atoms(j);
      break;
    case 'p':
      for (int i = 1; i <= patterns; ++i)
        for (int j = 1; j <= phases; ++j) profile(i, j);
      break;
    case 'n':
      for (int j = 1; j <= phases; ++j) vectors(j);
      break;
    default:  // all families, in the order of the member lines
      // Fill_Relation_Lines numbers its lines as the values are met, so a change of this order
      // reorders the members of each relation.
      for (int i = 1; i <= patterns; ++i) {
        for (int j = 1; j <= phases; ++j) profile(i, j);
        global(i);
      }
      for (int j = 1; j <= phases; ++j) {
        atoms(j);
        vectors(j);
      }
  }
}

std::string Name_Of(const quellix::Slot_Vector<std::string>& names, int n) {
  return n >= 1 && n <= names.Last() ? names[n] : std::string();
}

}  // namespace

void Fill_Relation_Lines(const quellix::Slot_Vector<std::string>& names, Constraint_Relation& relation, int n) {
  // The number's own value is recognised by its name alone, so both names lose their trailing
  // blanks before they are compared.
  const std::string own(quellix::strings::Trim_Right(Name_Of(names, n)));
  int q = 0;
  Visit_Family('*', [&](float code, auto&& name_of) {
    // Number 0 is turned away first; otherwise n = 0 would collect the values that have no
    // parameter number.
    if (Split_Number(code) == 0 || Split_Number(code) != n) return;
    const std::string name(quellix::strings::Trim_Right(name_of()));
    if (name == own || q >= Relation_Max_Members) return;
    ++q;
    relation.Lines[q] = Relation_Line(name, 27, Split_Multiplier(code));
  });
}

bool Build_Constraint_Relations(const std::string& word, const quellix::Slot_Vector<std::string>& names,
                                Relation_Page& page) {
  std::string w = word.substr(0, 2);
  for (char& ch : w) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  char family = 0;
  if (w == "gl") family = 'g';
  else if (w == "xl") family = 'x';
  else if (w == "pa") family = 'p';
  else if (w == "nv") family = 'n';
  else return false;
  // Counted once for the whole page; the one-argument Count_Shared_Codes would scan the model
  // again for every value visited.
  const Shared_Code_Counts counts = Count_Model_Codes();
  quellix::Slot_Vector<bool> marked(static_cast<int>(names.size()));
  // The page is cleared only after the word is accepted. Slot 0 is then kept as a filler, so that
  // the first Push_Back lands in slot 1 and relation r sits at index r.
  page = Relation_Page{};
  page.Relations.Resize_Keeping(0);
  std::vector<int> crowded;
  bool full = false;
  Visit_Family(family, [&](float code, auto&&) {
    const int shared = Count_Shared_Codes(counts, code);
    if (shared < 1) return;
    const int n = Split_Number(code);
    // The first value met with a number opens its relation and gives the title its multiplier;
    // marked stops later values with that number from opening it again.
    if (n < 1 || n > marked.Last() || marked[n]) return;
    marked[n] = true;
    // The number is already marked here, so a crowded one is listed once in the message however
    // many values share it.
    if (shared > Relation_Max_Members) {
      crowded.push_back(n);
      return;
    }
    // Only the adding stops at the limit; the walk goes on, so crowded numbers further along still
    // reach the message.
    if (page.Count >= Max_Relations_Per_Page) {
      full = true;
      return;
    }
    Constraint_Relation rel;
    rel.Identifier = ++page.Count;
    rel.Title = Relation_Line(Name_Of(names, n), 29, Split_Multiplier(code));
    rel.Members = shared;
    // Member 2 of relation 3 gets 3002. With at most 999 relations the titles stay below 1000 and
    // cannot be taken for members.
    for (int m = 1; m <= shared; ++m) rel.Member_Id[m] = 1000 * rel.Identifier + m;
    for (int m = 1; m <= Relation_Max_Members; ++m) rel.Lines[m] = std::string(Relation_Line_Length, ' ');
    Fill_Relation_Lines(names, rel, n);
    page.Relations.Push_Back(std::move(rel));
  });
  if (!crowded.empty()) {
    page.Message = "Parameters shared by more than 50 values are not shown:";
    for (const int n : crowded) page.Message += " " + std::to_string(n);
  }
  if (full) page.Message += std::string(page.Message.empty() ? "" : "; ") + "Only the first 999 relations are shown";
  return true;
}

}  // namespace tarnvale::editor

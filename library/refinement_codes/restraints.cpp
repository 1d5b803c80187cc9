// Restraint lists, the DFIX, AFIX and TFIX readers and the restraint report.
#include "refinement_codes/restraints.h"

#include <algorithm>
#include <cmath>

#include "refinement_codes/parameter_list.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "strings/trimming.h"
#include "strings/words_and_numbers.h"
#include "system/format_engine.h"

namespace quellix::refinement_codes {

namespace {

// A torsion in degrees as the angle it means modulo 360, in (-180, 180], the range of the
// calculated torsions: a target of 200 is one of -160, and -190 one of 170.
float Torsion_In_Range(float degrees) {
  // fmod keeps the sign of its argument and stays inside (-360, 360), so a single correction by
  // 360 is enough. The half-open range gives the half turn one form: -180 becomes 180, and 540 is
  // 180 already.
  double t = std::fmod(static_cast<double>(degrees), 360.0);
  if (t > 180.0) t -= 360.0;
  if (t <= -180.0) t += 360.0;
  return static_cast<float>(t);
}

// Number of words of a restraint line after its keyword (41 when it holds more than 40).
int Count_Words(std::string_view rest) {
  std::vector<std::string> words(40);
  int n = 0;
  strings::Split_Into_Words(rest, words, n);
  return n;
}

// Adds the restraint lines of one file to the estimates (angle, distance, torsion).
void Count_File(const structures::File_Lines_Type& f, std::array<int, 3>& estimate, std::array<int, 3>& lines) {
  // The line counts start afresh for each file, while the estimate keeps adding up over successive
  // calls.
  lines = {0, 0, 0};
  for (const std::string& raw : f.Line) {
    std::string line(strings::Trim_Blanks(raw));
    // Only the first 132 characters of a line count towards the sizing.
    if (line.size() > 132) line.resize(132);
    const std::string key = strings::Make_Upper_Case(strings::Fit_Text(line, 4));
    // These numbers index both arrays: 0 angles, 1 distances, 2 torsions.
    const int kind = key == "AFIX" ? 0 : key == "DFIX" ? 1 : key == "TFIX" ? 2 : -1;
    if (kind < 0) continue;
    // The keyword has to go first, or it would be counted as one of the words below.
    strings::Cut_First_Word(line);
    const int n = Count_Words(line);
    int groups = 0;
    // The words are a target, perhaps a sigma, then N names per group. For three or four names
    // integer division absorbs the optional sigma: 7 or 8 AFIX words both give 2 groups. With
    // pairs the parity tells: 5 words are a target and 2 pairs, 6 have a sigma too. The lower
    // limit of 0 covers a bare DFIX, where (0 - 2) / 2 is -1.
    if (kind == 0) groups = n / 3;
    else if (kind == 1) groups = std::max(n % 2 == 1 ? (n - 1) / 2 : (n - 2) / 2, 0);
    else groups = n / 4;
    estimate[kind] += groups;
    ++lines[kind];
  }
}

void Size_Lists(const std::array<int, 3>& estimate) {
  auto& r = Restraint_Lists;
  // This also sets the three restraint counts back to 0, so reading starts again at slot 1.
  r = Restraint_Lists_Type{};
  auto size = [](auto& list, int n) {
    // A kind without groups keeps an empty list, which Read_Line takes as the sign to ignore its
    // lines.
    if (n > 0) list.Resize(n);
  };
  size(r.Angle_Restraints, estimate[0]);
  size(r.Dist_Restraints, estimate[1]);
  size(r.Torsion_Restraints, estimate[2]);
  for (auto& d : r.Dist_Restraints) d.Sym_Codes.fill(std::string(8, ' '));
  for (auto& a : r.Angle_Restraints) a.Sym_Codes.fill(std::string(8, ' '));
  for (auto& t : r.Torsion_Restraints) t.Sym_Codes.fill(std::string(8, ' '));
}

// What differs between the three keywords apart from the number of atoms; Read_Line takes its
// limits and messages from here.
struct Kind_Texts {
  const char* name;
  int max_words;
  float default_sigma, minimum_sigma;
  const char* first_atom;  // message when the first atom of a group carries a code
  const char* not_found;
};

// Parses the whole line into a local set of groups and appends them only once every name is
// resolved and all of them fit. Each error return comes before the append, so a refused line
// leaves neither a partial group nor a changed count.
template <int N>
void Read_Line(std::string_view text_in, const atoms::Atom_List_Type& atoms, Slot_Vector<Restraint_Record<N>>& list,
               int& count, const Kind_Texts& k) {
  const std::string text(strings::Trim_Blanks(text_in));
  if (text.empty()) return;
  std::vector<std::string> words(k.max_words);
  int nw = 0;
  strings::Split_Into_Words(text, words, nw);
  // No word at all: the line opens a quote it never closes (and so counted no group).
  if (nw == 0) return Set_Refcodes_Error(std::string("Error in ") + k.name + " line: " + text);
  if (list.empty()) return;
  if (nw > k.max_words) return Set_Refcodes_Error(std::string("Too many words in ") + k.name + " line: " + text);
  words.resize(nw);
  // Words are cut at 30 characters before numbers or labels are read from them.
  for (auto& w : words) w = std::string(strings::Trim_Blanks(w)).substr(0, 30);
  std::vector<float> v(5);
  std::vector<int> iv(5);
  int n = 0;
  strings::GETNUM(words[0], v, iv, n);
  if (n != 1) return Set_Refcodes_Error(std::string("Error in ") + k.name + " line: " + text);
  // A bond angle lies in 0..180, which the calculated angles never leave: a target of 200 or -30
  // could never be met.
  if (N == 3 && !(v[0] >= 0.0f && v[0] <= 180.0f))
    return Set_Refcodes_Error(std::string(" The ") + k.name + " angle must lie between 0 and 180: " + text);
  // Only torsions are periodic here; distances and bond angles keep the value as read.
  const float target = N == 4 ? Torsion_In_Range(v[0]) : v[0];
  float sigma = k.default_sigma;
  std::size_t first = 1;
  if (nw >= 2) {
    // The second word is a sigma only if it reads as exactly one number; otherwise it is the first
    // atom name and the default sigma stays. The lower limit keeps sigma above zero for the
    // divisions in Write_Rows: a DFIX sigma of 0 becomes 0.0001.
    strings::GETNUM(words[1], v, iv, n);
    if (n == 1) {
      sigma = std::max(v[0], k.minimum_sigma);
      first = 2;
    }
  }
  // The line holds a target, or a target and a sigma, but no atom names.
  if (words.size() <= first) return Set_Refcodes_Error(std::string("Illegal ") + k.name + " command  " + text);

  std::vector<Restraint_Record<N>> groups;
  for (std::size_t g = first; g < words.size(); g += N) {
    Restraint_Record<N> rec;
    rec.Target = target;
    rec.Sigma = sigma;
    std::array<std::string, N> labels;
    for (int m = 0; m < N; ++m) {
      // An incomplete last group is refused with the same message as an unknown atom: in "1.5 C1
      // C2 C3" the second pair starts at C3 and has no partner.
      const std::size_t w = g + m;
      if (w >= words.size())
        return Set_Refcodes_Error(std::string(k.not_found) + text + " not found in the asymmetric unit");
      // The label ends at the first underscore and the code keeps it: "C2_3.556" gives label C2
      // and code "_3.556", padded to 8. The first atom may have no code, as the record has room
      // for N - 1 only.
      const std::size_t bar = words[w].find('_');
      if (m == 0 && bar != std::string::npos) return Set_Refcodes_Error(k.first_atom + text);
      labels[m] = strings::Make_Upper_Case(words[w].substr(0, bar));
      if (m > 0)
        rec.Sym_Codes[m - 1] = strings::Fit_Text(
            bar == std::string::npos ? std::string_view{} : std::string_view(words[w]).substr(bar), 8);
    }
    // The first atom at which every label has been met ends the search.
    for (int i = 0; i < atoms.Natoms; ++i) {
      const std::string label = strings::Make_Upper_Case(strings::Trim_Right(atoms.Atom[i].Label));
      bool all = true;
      for (int m = 0; m < N; ++m) {
        // With repeated labels in the atom list a later match replaces an earlier one until the
        // group is complete. If C1 is atoms 1 and 4, the pair C1 C2 takes atom 1 when C2 is atom
        // 2, but atom 4 when C2 is atom 5.
        if (labels[m] == label) rec.Atoms[m] = i + 1;
        all = all && rec.Atoms[m] > 0;
      }
      if (all) break;
    }
    for (int m = 0; m < N; ++m)
      if (rec.Atoms[m] == 0)
        return Set_Refcodes_Error(std::string(k.not_found) + text + " not found in the asymmetric unit");
    groups.push_back(rec);
  }
  // The groups of a line go in together or not at all, even if some of them would still fit.
  if (count + static_cast<int>(groups.size()) > list.Last())
    return Set_Refcodes_Error(std::string("The list of ") + k.name + " restraints is full: " + text);
  // The count is raised before use because the slots are numbered from 1.
  for (const auto& rec : groups) list[++count] = rec;
}

// The columns of a restraint row: atom 1 its label, later atoms label and code, 14 each.
template <int N>
void Write_Rows(const atoms::Atom_List_Type& atoms, const Slot_Vector<Restraint_Record<N>>& list, int count, int unit,
                float& cost) {
  cost = 0;
  for (int i = 1; i <= count; ++i) {
    const auto& r = list[i];
    std::string columns;
    for (int m = 0; m < N; ++m) {
      // Atoms holds positions from 1, while the atom array is indexed from 0.
      std::string c(strings::Trim_Right(atoms.Atom[r.Atoms[m] - 1].Label));
      if (m > 0) c += r.Sym_Codes[m - 1];
      columns += strings::Fit_Text(c, 14);
    }
    // A torsion's difference is taken on the circle, as the fits take it: a target of 180 is
    // met by a calculated -179.9.
    const float difference = N == 4 ? Torsion_In_Range(r.Target - r.Calc) : r.Target - r.Calc;
    // For a torsion target of 180, a calculated -179.9 and sigma 0.5, the raw 359.9 becomes -0.1,
    // delta is -0.2 and the row adds 0.04 to the cost.
    const float delta = difference / r.Sigma;
    system::Write_Format_To_Unit(unit, "(i6,4x,a,4f12.5)", i, columns, r.Target, r.Calc, r.Sigma, delta);
    cost += difference * difference / (r.Sigma * r.Sigma);
  }
}

// The numbers are the word limit, the default sigma and the smallest sigma. Twenty words leave
// room for a target, a sigma and 9 pairs.
const Kind_Texts Dfix = {"DFIX",
                         20,
                         0.02f,
                         0.0001f,
                         " The first atom in DFIX command must belong to the asymmetric unit: ",
                         "  Some atom names in"};
// Thirty words hold at most 9 groups of three, with or without a sigma.
const Kind_Texts Afix = {"AFIX",
                         30,
                         0.2f,
                         0.001f,
                         " The first atom in AFIX command must belong to the asymmetric unit: ",
                         "  Some atom names in "};
// Thirty words hold a target, a sigma and exactly 7 groups of four.
const Kind_Texts Tfix = {
    "TFIX", 30, 0.5f, 0.02f, " The first atom in TFIX must belong to the asymmetric unit: ", "  Some atom names in"};

}  // namespace

void Allocate_Restraint_Lists(const structures::File_Lines_Type& lines) {
  std::array<int, 3> estimate{0, 0, 0}, counts{};
  // The line counts are needed only by the version for several files and are dropped here.
  Count_File(lines, estimate, counts);
  Size_Lists(estimate);
}

void Allocate_Restraint_Lists_Args(const std::vector<structures::File_Lines_Type>& files, std::vector<int>& n_dfix,
                                   std::vector<int>& n_afix, std::vector<int>& n_tfix) {
  // Files beyond the size of n_dfix are neither counted nor given room in the lists.
  const std::size_t nf = std::min(n_dfix.size(), files.size());
  std::fill(n_dfix.begin(), n_dfix.end(), 0);
  std::fill(n_afix.begin(), n_afix.end(), 0);
  std::fill(n_tfix.begin(), n_tfix.end(), 0);
  std::array<int, 3> estimate{0, 0, 0};
  for (std::size_t f = 0; f < nf; ++f) {
    std::array<int, 3> counts{};
    Count_File(files[f], estimate, counts);
    // The counts come in the order angle, distance, torsion, hence index 1 for DFIX.
    n_dfix[f] = counts[1];
    if (f < n_afix.size()) n_afix[f] = counts[0];
    if (f < n_tfix.size()) n_tfix[f] = counts[2];
  }
  // Sizing waits until all files are counted, because it empties the lists and one set serves them
  // all.
  Size_Lists(estimate);
}

void Read_DFIX_Line(std::string_view text, const atoms::Atom_List_Type& atoms) {
  // The atom number, list, counter and texts must all belong to the same kind; the same holds for
  // the two readers below.
  Read_Line<2>(text, atoms, Restraint_Lists.Dist_Restraints, Restraint_Lists.N_Dist_Restr, Dfix);
}

void Read_AFIX_Line(std::string_view text, const atoms::Atom_List_Type& atoms) {
  Read_Line<3>(text, atoms, Restraint_Lists.Angle_Restraints, Restraint_Lists.N_Angle_Restr, Afix);
}

void Read_TFIX_Line(std::string_view text, const atoms::Atom_List_Type& atoms) {
  Read_Line<4>(text, atoms, Restraint_Lists.Torsion_Restraints, Restraint_Lists.N_Torsion_Restr, Tfix);
}

// Prints Calc as stored and computes no geometry. Read_Line leaves Calc at 0, so the calculated
// values must be filled in before the report means anything.
void Write_Restraints_ObsCalc(const atoms::Atom_List_Type& atoms, std::optional<int> unit_arg) {
  using system::Write_Format_To_Unit;
  const int unit = unit_arg.value_or(6);
  const auto& r = Restraint_Lists;
  struct Section {
    int count, rule;
    const char *title, *header, *cost_text;
  };
  const Section sections[] = {
      {r.N_Dist_Restr, 60, "   Distance Restraints: Atoms, Dobs, Dcalc, Sigma, delt/Sigma",
       " Rest#    Atom1         Atom2              Dobs        Dcalc       Sigma   (Do-Dc)/Sigma",
       "   Distance Restraints Cost = Sum{[(dobs-dcalc)/Sigma]^2} = "},
      {r.N_Angle_Restr, 61, "   Angle Restraints: Atoms, Angobs, Angcalc, Sigma, delt/Sigma",
       " Rest#    Atom1         Atom2          Atom3            Ang_obs    Ang_calc      Sigma   (Ao-Ac)/Sigma",
       "   Angle Restraints Cost = Sum{[(Ang_obs-Ang_calc)/Sigma]^2} = "},
      {r.N_Torsion_Restr, 69, "   Torsion Angle Restraints: Atoms, Angobs, Angcalc, Sigma, delt/Sigma",
       " Rest#    Atom1         Atom2          Atom3          Atom4            Ang_obs    Ang_calc      Sigma   "
       "(Ao-Ac)/Sigma",
       "   Torsion Angle Restraints Cost = Sum{[(Ang_obs-Ang_calc)/Sigma]^2} ="},
  };
  for (int s = 0; s < 3; ++s) {
    const Section& sec = sections[s];
    // A kind without restraints is left out entirely, headings and cost included.
    if (sec.count < 1) continue;
    const std::string rule = " " + std::string(sec.rule, '=');
    Write_Format_To_Unit(unit, "(a)", "");
    Write_Format_To_Unit(unit, "(a)", rule);
    Write_Format_To_Unit(unit, "(a)", sec.title);
    Write_Format_To_Unit(unit, "(a)", rule);
    Write_Format_To_Unit(unit, "(a)", "");
    Write_Format_To_Unit(unit, "(a)", sec.header);
    float cost = 0;
    // The number of atoms is a template argument, so each kind needs its own call; the tests on s
    // must follow the order of the sections table.
    if (s == 0) Write_Rows<2>(atoms, r.Dist_Restraints, sec.count, unit, cost);
    if (s == 1) Write_Rows<3>(atoms, r.Angle_Restraints, sec.count, unit, cost);
    if (s == 2) Write_Rows<4>(atoms, r.Torsion_Restraints, sec.count, unit, cost);
    Write_Format_To_Unit(unit, "(a)", "");
    // The cost is known only after the rows, since Write_Rows sums it while printing.
    Write_Format_To_Unit(unit, "(a,f12.5)", sec.cost_text, cost);
  }
}

}  // namespace quellix::refinement_codes

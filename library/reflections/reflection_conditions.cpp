// Reflection conditions from the absences of small boxes of reflections.
#include "reflections/reflection_conditions.h"

#include <cstdlib>

#include "reflections/hkl_symmetry.h"
#include "strings/fixed_text.h"
#include "system/format_engine.h"
#include "system/units.h"

namespace quellix::reflections {

using spacegroups::Spg_Type;

namespace {

// The moduli of the rules are 2, 3, 4 and 6, so -6 to 6 covers a full period of each. Holds and
// Violates_Reflection_Condition both use this limit, so a change alters the answers of both.
constexpr int Box = 6;  // running indices from -Box to Box

// A negative odd number has remainder -1, so the test is against zero; comparing with 1 would miss
// the odd indices of the negative half of the box.
bool Odd(int x) { return x % 2 != 0; }
bool Not_Multiple(int x, int m) { return x % m != 0; }

bool Starts(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

// Flags that decide which tests a group is offered. They overlap: a cubic group has M, TC, C and
// MOC set. A crystal system other than the four named in Families_Of can only have H and Six set.
struct Families {
  bool M, TC, C, H, MOC, Six;
};

Families Families_Of(const Spg_Type& spg) {
  const std::string_view cs = spg.Crystal_System;
  const bool mono = Starts(cs, "Monoclinic"), ortho = Starts(cs, "Orthorhombic"), tetra = Starts(cs, "Tetragonal"),
             cubic = Starts(cs, "Cubic");
  Families f{};
  f.M = mono || tetra || ortho || cubic;
  f.TC = tetra || cubic;
  f.C = cubic;
  f.H = !spg.Lattice_Symbol.empty() && spg.Lattice_Symbol[0] == 'h';
  f.MOC = mono || ortho || cubic;
  // A prefix test, so both 6/m and 6/mmm qualify.
  f.Six = Starts(spg.Laue_Class, "6/m");
  return f;
}

// One condition: the reflections it takes (those it forbids unless they are absent) and the
// families of groups it is offered to.
struct Condition_Test {
  // Counted from 1; entry number - 1 of the condition texts describes the test.
  int number;
  // These are plain function pointers, so a lambda used here must not capture anything.
  bool (*applies)(const Families&);
  Vec3i (*zone)(int, int, int);  // the reflections of its zone or axis from running indices
  int dimensions;                // 3 integral, 2 zonal, 1 serial
  // Receives the running indices, not the reflection: in a test on (h,k,k) the second argument is
  // k, and the third is unused and stays 0.
  bool (*taken)(int, int, int);
};

bool Any(const Families&) { return true; }
bool Mono_Up(const Families& f) { return f.M; }
bool Tetra_Cubic(const Families& f) { return f.TC; }
bool Tetra(const Families& f) { return f.TC && !f.C; }
bool Cubic(const Families& f) { return f.C; }
bool Hexagonal_Axes(const Families& f) { return f.H; }
bool Mono_Ortho_Cubic(const Families& f) { return f.MOC; }
bool Six_Fold(const Families& f) { return f.H && f.Six; }

// The tests in the order the report gives them.
// The tests of the zonal conditions (0kl, h0l, hk0, hhl and their kin): the glide planes.
std::vector<Condition_Test> Zonal_Tests() {
  const auto zero_kl = [](int a, int b, int) { return Vec3i{0, a, b}; };
  const auto h_zero_l = [](int a, int b, int) { return Vec3i{a, 0, b}; };
  const auto hk_zero = [](int a, int b, int) { return Vec3i{a, b, 0}; };
  const auto h_minus_h_l = [](int a, int b, int) { return Vec3i{a, -a, b}; };
  const auto h_h_l = [](int a, int b, int) { return Vec3i{a, a, b}; };
  const auto h_k_k = [](int a, int b, int) { return Vec3i{a, b, b}; };
  const auto h_k_h = [](int a, int b, int) { return Vec3i{a, b, a}; };
  const auto h_k_minus_k = [](int a, int b, int) { return Vec3i{a, b, -b}; };
  const auto minus_h_k_h = [](int a, int b, int) { return Vec3i{-a, b, a}; };
  const auto first_odd = [](int a, int, int) { return Odd(a); };
  const auto second_odd = [](int, int b, int) { return Odd(b); };
  const auto sum_odd = [](int a, int b, int) { return Odd(a + b); };
  const auto sum_not_4 = [](int a, int b, int) { return Not_Multiple(a + b, 4); };
  // For (h,h,l) and its kin a is the repeated index and b the single one: (1,1,0) gives 2 and is
  // taken, (1,1,2) gives 4 and is not.
  const auto twice_first_not_4 = [](int a, int b, int) { return Not_Multiple(2 * a + b, 4); };
  // The same rule for zones such as (h,k,k), where b is the repeated index: 2k + h.
  const auto twice_second_not_4 = [](int a, int b, int) { return Not_Multiple(2 * b + a, 4); };
  // Several entries repeat a test for another family under a number of its own, so one glide can
  // be reported more than once: in a tetragonal group, (h,h,l) absent for l odd gives both 25 and
  // 28. The order here, with 59 and 60 last, is the order of the report.
  return {
      {7, Mono_Up, zero_kl, 2, first_odd},
      {8, Mono_Up, zero_kl, 2, second_odd},
      {9, Mono_Up, zero_kl, 2, sum_odd},
      // A d glide of a centred lattice perpendicular to a or b is a tetragonal group's too
      // (C -4 b 2 on its C cell, F -4 d 2).
      {10, Mono_Up, zero_kl, 2, sum_not_4},
      {11, Mono_Up, h_zero_l, 2, first_odd},
      {12, Mono_Up, h_zero_l, 2, second_odd},
      {13, Mono_Up, h_zero_l, 2, sum_odd},
      {14, Mono_Up, h_zero_l, 2, sum_not_4},
      {15, Mono_Up, hk_zero, 2, first_odd},
      {16, Mono_Up, hk_zero, 2, second_odd},
      {17, Mono_Up, hk_zero, 2, sum_odd},
      {18, Mono_Up, hk_zero, 2, sum_not_4},
      {19, Hexagonal_Axes, h_minus_h_l, 2, second_odd},
      {20, Hexagonal_Axes, zero_kl, 2, second_odd},
      {21, Hexagonal_Axes,
       [](int a, int b, int) {
         // a runs over both signs, so the minus sign does not change which reflections are tested.
         return Vec3i{-a, 0, b};
       },
       2, second_odd},
      {22, Hexagonal_Axes, h_h_l, 2, second_odd},
      {23, Hexagonal_Axes,
       [](int a, int b, int) {
         // The box limits the running indices, not the reflection: a = 6 gives h = -12.
         return Vec3i{-2 * a, a, b};
       },
       2, second_odd},
      {24, Hexagonal_Axes,
       [](int a, int b, int) {
         return Vec3i{a, -2 * a, b};
       },
       2, second_odd},
      {25, Any, h_h_l, 2, second_odd},
      {26, Any, h_k_k, 2, first_odd},
      {27, Any, h_k_h, 2, second_odd},
      {28, Tetra_Cubic, h_h_l, 2, second_odd},
      {29, Tetra_Cubic, h_h_l, 2, twice_first_not_4},
      {30, Tetra_Cubic, h_minus_h_l, 2, second_odd},
      {31, Tetra_Cubic, h_minus_h_l, 2, twice_first_not_4},
      {32, Cubic, h_k_k, 2, first_odd},
      {33, Cubic, h_k_k, 2, twice_second_not_4},
      {34, Cubic, h_k_minus_k, 2, first_odd},
      {35, Cubic, h_k_minus_k, 2, twice_second_not_4},
      {36, Cubic, h_k_h, 2, second_odd},
      {37, Cubic, h_k_h, 2, twice_first_not_4},
      {38, Cubic, minus_h_k_h, 2, second_odd},
      {39, Cubic, minus_h_k_h, 2, twice_first_not_4},
      // The glides perpendicular to the face diagonals of a tetragonal group on a centred cell
      // (C -4 b 2, the P -4 b 2 of the cell turned by 45 degrees).
      {59, Tetra, h_h_l, 2, first_odd},
      {60, Tetra, h_minus_h_l, 2, first_odd},
  };
}

// The tests of the serial conditions (h00, 0k0, 00l, hh0): the screw axes.
std::vector<Condition_Test> Serial_Tests() {
  const auto h00 = [](int a, int, int) { return Vec3i{a, 0, 0}; };
  const auto k00 = [](int a, int, int) { return Vec3i{0, a, 0}; };
  const auto l00 = [](int a, int, int) { return Vec3i{0, 0, a}; };
  const auto hh0 = [](int a, int, int) { return Vec3i{a, a, 0}; };
  const auto h_minus_h0 = [](int a, int, int) { return Vec3i{a, -a, 0}; };
  const auto odd = [](int a, int, int) { return Odd(a); };
  const auto not_4 = [](int a, int, int) { return Not_Multiple(a, 4); };
  const auto not_3 = [](int a, int, int) { return Not_Multiple(a, 3); };
  const auto not_6 = [](int a, int, int) { return Not_Multiple(a, 6); };
  // Screws with the same absences share a test, so pairs such as 42 and 43 hold together. Weaker
  // rules hold along with stronger ones: in a tetragonal group with 00l absent unless l = 4n, 49,
  // 50 and 51 are all reported.
  return {
      {40, Mono_Up, h00, 1, odd},
      {41, Cubic, h00, 1, odd},
      {42, Cubic, h00, 1, not_4},
      {43, Cubic, h00, 1, not_4},
      {44, Mono_Up, k00, 1, odd},
      {45, Cubic, k00, 1, odd},
      {46, Cubic, k00, 1, not_4},
      {47, Cubic, k00, 1, not_4},
      {48, Mono_Ortho_Cubic, l00, 1, odd},
      {49, Tetra_Cubic, l00, 1, odd},
      {50, Tetra_Cubic, l00, 1, not_4},
      {51, Tetra_Cubic, l00, 1, not_4},
      {52, Hexagonal_Axes, l00, 1, odd},
      {53, Hexagonal_Axes, l00, 1, not_3},
      {54, Hexagonal_Axes, l00, 1, not_3},
      {55, Six_Fold, l00, 1, not_3},
      {56, Six_Fold, l00, 1, not_3},
      {57, Six_Fold, l00, 1, not_6},
      {58, Six_Fold, l00, 1, not_6},
      // The two-fold screws along the face diagonals of a tetragonal group on a centred cell
      // (C 4 2 21, the P 4 21 2 of the cell turned by 45 degrees).
      {61, Tetra, hh0, 1, odd},
      {62, Tetra, h_minus_h0, 1, odd},
  };
}

const std::vector<Condition_Test>& Condition_Tests() {
  // Built once, on first use, and shared by later calls; the order integral, zonal, serial is
  // kept.
  static const std::vector<Condition_Test> tests = [] {
    const auto hkl = [](int a, int b, int c) { return Vec3i{a, b, c}; };
    std::vector<Condition_Test> t = {
        {1, Any, hkl, 3, [](int h, int k, int) { return Odd(h + k); }},
        {2, Any, hkl, 3, [](int, int k, int l) { return Odd(k + l); }},
        {3, Any, hkl, 3, [](int h, int, int l) { return Odd(h + l); }},
        {4, Any, hkl, 3, [](int h, int k, int l) { return Odd(h + k + l); }},
        {5, Any, hkl, 3,
         [](int h, int k, int l) {
           // Taken when the parities are mixed: (1,1,2) is, (1,1,3) and (2,0,2) are not.
           const bool all_even = !Odd(h) && !Odd(k) && !Odd(l), all_odd = Odd(h) && Odd(k) && Odd(l);
           return !all_even && !all_odd;
         }},
        {6, Any, hkl, 3, [](int h, int k, int l) { return Not_Multiple(-h + k + l, 3); }},
    };
    const std::vector<Condition_Test> zonal = Zonal_Tests();
    t.insert(t.end(), zonal.begin(), zonal.end());
    const std::vector<Condition_Test> serial = Serial_Tests();
    t.insert(t.end(), serial.begin(), serial.end());
    return t;
  }();
  return tests;
}

// Every reflection of the test's zone within the box (indices -6 to 6) that it takes is absent.
bool Holds(const Spg_Type& spg, const Condition_Test& t) {
  // Indices the zone does not use stay at 0, so a serial test visits at most 13 index triples, a
  // zonal one 169 and an integral one 2197.
  const int nb = t.dimensions >= 2 ? Box : 0, nc = t.dimensions == 3 ? Box : 0;
  // Only one direction is checked: the reflections taken must be absent, while those not taken may
  // be absent too. So an F lattice satisfies 1, 2 and 3 beside 5, and in a monoclinic group C
  // centring alone makes 8 hold, since (0,k,l) with k odd has h + k odd, though no glide is
  // present. The first taken reflection found present ends the search.
  for (int a = -Box; a <= Box; ++a)
    for (int b = -nb; b <= nb; ++b)
      for (int c = -nc; c <= nc; ++c)
        if (t.taken(a, b, c) && !Is_Hkl_Absent(t.zone(a, b, c), spg)) return false;
  return true;
}

// The numbers of the tests of one kind that hold, in order.
std::vector<int> Holding(const Spg_Type& spg, int dimensions) {
  const Families f = Families_Of(spg);
  std::vector<int> found;
  for (const Condition_Test& t : Condition_Tests())
    if (t.dimensions == dimensions && t.applies(f) && Holds(spg, t)) found.push_back(t.number);
  return found;
}

std::vector<int> Integral_Holding(const Spg_Type& spg) { return Holding(spg, 3); }
std::vector<int> Zonal_Holding(const Spg_Type& spg) { return Holding(spg, 2); }
std::vector<int> Serial_Holding(const Spg_Type& spg) { return Holding(spg, 1); }

// A free-format record of a text: one leading blank.
std::string Free_Format(std::string_view text) {
  std::string record(1, ' ');
  record.append(text);
  return record;
}

// The records of one block: four heading records, then a line per condition or the closing line.
std::vector<std::string> Block_Records(std::string_view header, int rule, const std::vector<int>& numbers,
                                       std::string_view closing) {
  std::vector<std::string> records = {Free_Format(" "), Free_Format(header), Free_Format(std::string(rule, '-')),
                                      Free_Format(" ")};
  // Reads the condition texts, so they must have been filled before; each public function that
  // builds records checks this first.
  for (int n : numbers)
    records.push_back(system::Write_Format("(5x,'#',i2,': ',a)", n, Reflection_Condition_Texts[n - 1]));
  if (numbers.empty()) records.push_back(Free_Format(closing));
  return records;
}

std::vector<std::string> Integral_Records(const Spg_Type& spg) {
  return Block_Records(" >>> Integral reflections conditions for centred lattices:", 58, Integral_Holding(spg),
                       "     =====>>> no general reflection condition");
}
std::vector<std::string> Zonal_Records(const Spg_Type& spg) {
  return Block_Records(" >>> Zonal reflections conditions for glide planes:", 51, Zonal_Holding(spg),
                       "     =====>>> no zonal reflection condition");
}
std::vector<std::string> Serial_Records(const Spg_Type& spg) {
  return Block_Records(" >>> Serial reflections conditions for screw axes:", 51, Serial_Holding(spg),
                       "     =====>>> no serial reflection condition");
}

void Write_Records(const std::vector<std::string>& records, std::optional<int> unit) {
  // The records are complete by now, so a call without a unit still runs the tests and fills the
  // texts, but writes nothing.
  if (!unit) return;
  for (const std::string& r : records) system::Write_Record(*unit, r);
}

}  // namespace

void Init_Reflection_Condition_Texts() {
  for (int i = 0; i < Num_Reflection_Conditions; ++i)
    Reflection_Condition_Texts[i] = strings::Fit_Text(Reflection_Condition_Rows[i], 80);
  // Set last, once all the texts are in place; the flag and the texts are shared by the whole
  // program.
  Reflection_Condition_Texts_Set = true;
}

// The writers fill the texts themselves when needed, so none writes a blank condition text.
void Write_Integral_Conditions(const Spg_Type& spg, std::optional<int> unit) {
  if (!Reflection_Condition_Texts_Set) Init_Reflection_Condition_Texts();
  Write_Records(Integral_Records(spg), unit);
}

void Write_Glide_Plane_Conditions(const Spg_Type& spg, std::optional<int> unit) {
  if (!Reflection_Condition_Texts_Set) Init_Reflection_Condition_Texts();
  Write_Records(Zonal_Records(spg), unit);
}

void Write_Screw_Axis_Conditions(const Spg_Type& spg, std::optional<int> unit) {
  if (!Reflection_Condition_Texts_Set) Init_Reflection_Condition_Texts();
  Write_Records(Serial_Records(spg), unit);
}

void Write_Reflection_Conditions(const Spg_Type& spg, std::optional<int> unit) {
  Write_Integral_Conditions(spg, unit);
  Write_Glide_Plane_Conditions(spg, unit);
  Write_Screw_Axis_Conditions(spg, unit);
}

// Needs no texts, as only numbers are returned. They are in report order, not ascending: 59 and 60
// come before 40.
std::vector<int> Reflection_Conditions_Holding(const Spg_Type& spg) {
  std::vector<int> all = Integral_Holding(spg);
  for (int n : Zonal_Holding(spg)) all.push_back(n);
  for (int n : Serial_Holding(spg)) all.push_back(n);
  return all;
}

// An unknown number gives false, as does a reflection outside the zone. For condition 29, h =
// (1,1,0) is found at a = 1, b = 0, and 2 * 1 + 0 is no multiple of 4, so the answer is true;
// (1,1,2) gives 4 and the answer is false.
bool Violates_Reflection_Condition(int number, const Vec3i& h) {
  for (const Condition_Test& t : Condition_Tests()) {
    if (t.number != number) continue;
    // In integral tests the running indices are h, k and l themselves, so no search is needed,
    // only the box limits.
    if (t.dimensions == 3)
      return std::abs(h[0]) <= Box && std::abs(h[1]) <= Box && std::abs(h[2]) <= Box && t.taken(h[0], h[1], h[2]);
    const int nb = t.dimensions >= 2 ? Box : 0, nc = 0;
    // Looks for the running indices that produce h. Each zone gives different reflections for
    // different indices, so the first match is the only one; without a match the loops run out and
    // the result is false.
    for (int a = -Box; a <= Box; ++a)
      for (int b = -nb; b <= nb; ++b)
        for (int c = -nc; c <= nc; ++c)
          if (t.zone(a, b, c) == h) return t.taken(a, b, c);
  }
  return false;
}

// Earlier contents of lines are discarded. Each block has four heading records and at least one
// more, so count is never below 15, even when no condition holds.
void Search_Extinctions(const Spg_Type& spg, int& count, std::vector<std::string>& lines) {
  count = 0;
  lines.clear();
  if (!Reflection_Condition_Texts_Set) Init_Reflection_Condition_Texts();
  for (const auto& block : {Integral_Records(spg), Zonal_Records(spg), Serial_Records(spg)})
    for (const std::string& r : block) lines.push_back(r.substr(0, 132));
  count = static_cast<int>(lines.size());
}

}  // namespace quellix::reflections

// Reflection conditions from the absences of small boxes of reflections.
#include "reflections/reflection_conditions.h"

#include <functional>

#include "reflections/hkl_symmetry.h"
#include "strings/fixed_text.h"
#include "system/format_engine.h"
#include "system/units.h"

namespace quellix::reflections {

using spacegroups::Spg_Type;

namespace {

constexpr int Box = 6;  // running indices from -Box to Box

bool Odd(int x) { return x % 2 != 0; }
bool Not_Multiple(int x, int m) { return x % m != 0; }

bool Starts(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

struct Families {
  bool M, OC, TC, C, H, MOC, Six;
};

Families Families_Of(const Spg_Type& spg) {
  const std::string_view cs = spg.Crystal_System;
  const bool mono = Starts(cs, "Monoclinic"), ortho = Starts(cs, "Orthorhombic"), tetra = Starts(cs, "Tetragonal"),
             cubic = Starts(cs, "Cubic");
  Families f{};
  f.M = mono || tetra || ortho || cubic;
  f.OC = ortho || cubic;
  f.TC = tetra || cubic;
  f.C = cubic;
  f.H = !spg.Lattice_Symbol.empty() && spg.Lattice_Symbol[0] == 'h';
  f.MOC = mono || ortho || cubic;
  f.Six = Starts(spg.Laue_Class, "6/m");
  return f;
}

// Every reflection of the box h, k, l in -6..6 that taken() selects is absent.
bool Holds_3(const Spg_Type& spg, const std::function<bool(int, int, int)>& taken) {
  for (int h = -Box; h <= Box; ++h)
    for (int k = -Box; k <= Box; ++k)
      for (int l = -Box; l <= Box; ++l)
        if (taken(h, k, l) && !Is_Hkl_Absent({h, k, l}, spg)) return false;
  return true;
}

// Every reflection zone(a, b), a and b in -6..6, that taken(a, b) selects is absent.
bool Holds_2(const Spg_Type& spg, const std::function<Vec3i(int, int)>& zone,
             const std::function<bool(int, int)>& taken) {
  for (int a = -Box; a <= Box; ++a)
    for (int b = -Box; b <= Box; ++b)
      if (taken(a, b) && !Is_Hkl_Absent(zone(a, b), spg)) return false;
  return true;
}

// Every reflection axis(a), a in -6..6, that taken(a) selects is absent.
bool Holds_1(const Spg_Type& spg, const std::function<Vec3i(int)>& axis, const std::function<bool(int)>& taken) {
  for (int a = -Box; a <= Box; ++a)
    if (taken(a) && !Is_Hkl_Absent(axis(a), spg)) return false;
  return true;
}

std::vector<int> Integral_Holding(const Spg_Type& spg) {
  std::vector<int> found;
  const std::array<std::function<bool(int, int, int)>, 6> tests = {
      [](int h, int k, int) { return Odd(h + k); },
      [](int, int k, int l) { return Odd(k + l); },
      [](int h, int, int l) { return Odd(h + l); },
      [](int h, int k, int l) { return Odd(h + k + l); },
      [](int h, int k, int l) {
        const bool all_even = !Odd(h) && !Odd(k) && !Odd(l), all_odd = Odd(h) && Odd(k) && Odd(l);
        return !all_even && !all_odd;
      },
      [](int h, int k, int l) { return Not_Multiple(-h + k + l, 3); },
  };
  for (int i = 0; i < 6; ++i)
    if (Holds_3(spg, tests[i])) found.push_back(i + 1);
  return found;
}

std::vector<int> Zonal_Holding(const Spg_Type& spg) {
  const Families f = Families_Of(spg);
  struct Test {
    bool applies;
    std::function<Vec3i(int, int)> zone;
    std::function<bool(int, int)> taken;
  };
  const auto zero_kl = [](int a, int b) { return Vec3i{0, a, b}; };
  const auto h_zero_l = [](int a, int b) { return Vec3i{a, 0, b}; };
  const auto hk_zero = [](int a, int b) { return Vec3i{a, b, 0}; };
  const auto h_minus_h_l = [](int a, int b) { return Vec3i{a, -a, b}; };
  const auto h_h_l = [](int a, int b) { return Vec3i{a, a, b}; };
  const auto h_k_k = [](int a, int b) { return Vec3i{a, b, b}; };
  const auto h_k_h = [](int a, int b) { return Vec3i{a, b, a}; };
  const auto first_odd = [](int a, int) { return Odd(a); };
  const auto second_odd = [](int, int b) { return Odd(b); };
  const auto sum_odd = [](int a, int b) { return Odd(a + b); };
  const auto sum_not_4 = [](int a, int b) { return Not_Multiple(a + b, 4); };
  const auto twice_first_not_4 = [](int a, int b) { return Not_Multiple(2 * a + b, 4); };
  const auto twice_second_not_4 = [](int a, int b) { return Not_Multiple(2 * b + a, 4); };
  const std::vector<Test> tests = {
      {f.M, zero_kl, first_odd},       // 7
      {f.M, zero_kl, second_odd},      // 8
      {f.M, zero_kl, sum_odd},         // 9
      {f.OC, zero_kl, sum_not_4},      // 10
      {f.M, h_zero_l, first_odd},      // 11
      {f.M, h_zero_l, second_odd},     // 12
      {f.M, h_zero_l, sum_odd},        // 13
      {f.OC, h_zero_l, sum_not_4},     // 14
      {f.M, hk_zero, first_odd},       // 15
      {f.M, hk_zero, second_odd},      // 16
      {f.M, hk_zero, sum_odd},         // 17
      {f.OC, hk_zero, sum_not_4},      // 18
      {f.H, h_minus_h_l, second_odd},  // 19
      {f.H, zero_kl, second_odd},      // 20
      {f.H,
       [](int a, int b) {
         return Vec3i{-a, 0, b};
       },
       second_odd},              // 21
      {f.H, h_h_l, second_odd},  // 22
      {f.H,
       [](int a, int b) {
         return Vec3i{-2 * a, a, b};
       },
       second_odd},  // 23
      {f.H,
       [](int a, int b) {
         return Vec3i{a, -2 * a, b};
       },
       second_odd},                            // 24
      {true, h_h_l, second_odd},               // 25
      {true, h_k_k, first_odd},                // 26
      {true, h_k_h, second_odd},               // 27
      {f.TC, h_h_l, second_odd},               // 28
      {f.TC, h_h_l, twice_first_not_4},        // 29
      {f.TC, h_minus_h_l, second_odd},         // 30
      {f.TC, h_minus_h_l, twice_first_not_4},  // 31
      {f.C, h_k_k, first_odd},                 // 32
      {f.C, h_k_k, twice_second_not_4},        // 33
      {f.C,
       [](int a, int b) {
         return Vec3i{a, b, -b};
       },
       first_odd},  // 34
      {f.C,
       [](int a, int b) {
         return Vec3i{a, b, -b};
       },
       twice_second_not_4},             // 35
      {f.C, h_k_h, second_odd},         // 36
      {f.C, h_k_h, twice_first_not_4},  // 37
      {f.C,
       [](int a, int b) {
         return Vec3i{-a, b, a};
       },
       second_odd},  // 38
      {f.C,
       [](int a, int b) {
         return Vec3i{-a, b, a};
       },
       twice_first_not_4},  // 39
  };
  std::vector<int> found;
  for (std::size_t i = 0; i < tests.size(); ++i)
    if (tests[i].applies && Holds_2(spg, tests[i].zone, tests[i].taken)) found.push_back(static_cast<int>(i) + 7);
  return found;
}

std::vector<int> Serial_Holding(const Spg_Type& spg) {
  const Families f = Families_Of(spg);
  const auto h00 = [](int a) { return Vec3i{a, 0, 0}; };
  const auto k00 = [](int a) { return Vec3i{0, a, 0}; };
  const auto l00 = [](int a) { return Vec3i{0, 0, a}; };
  const auto odd = [](int a) { return Odd(a); };
  const auto not_4 = [](int a) { return Not_Multiple(a, 4); };
  std::vector<int> found;
  const auto test = [&](bool applies, const std::function<Vec3i(int)>& axis, const std::function<bool(int)>& taken,
                        std::initializer_list<int> numbers) {
    if (!applies || !Holds_1(spg, axis, taken)) return false;
    found.insert(found.end(), numbers);
    return true;
  };
  test(f.M, h00, odd, {40});
  test(f.C, h00, odd, {41});
  test(f.C, h00, not_4, {42, 43});
  test(f.M, k00, odd, {44});
  test(f.C, k00, odd, {45});
  test(f.C, k00, not_4, {46, 47});
  test(f.MOC, l00, odd, {48});
  test(f.TC, l00, odd, {49});
  test(f.TC, l00, not_4, {50, 51});
  test(f.H, l00, odd, {52});
  if (test(f.H, l00, [](int a) { return Not_Multiple(a, 3); }, {53, 54}) && f.Six) found.insert(found.end(), {55, 56});
  test(f.H && f.Six, l00, [](int a) { return Not_Multiple(a, 6); }, {57, 58});
  return found;
}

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
  if (!unit) return;
  for (const std::string& r : records) system::Write_Record(*unit, r);
}

}  // namespace

void Init_Reflection_Condition_Texts() {
  for (int i = 0; i < Num_Reflection_Conditions; ++i)
    Reflection_Condition_Texts[i] = strings::Fit_Text(Reflection_Condition_Rows[i], 80);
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

std::vector<int> Reflection_Conditions_Holding(const Spg_Type& spg) {
  std::vector<int> all = Integral_Holding(spg);
  for (int n : Zonal_Holding(spg)) all.push_back(n);
  for (int n : Serial_Holding(spg)) all.push_back(n);
  return all;
}

void Search_Extinctions(const Spg_Type& spg, int& count, std::vector<std::string>& lines) {
  count = 0;
  lines.clear();
  if (!Reflection_Condition_Texts_Set) Init_Reflection_Condition_Texts();
  for (const auto& block : {Integral_Records(spg), Zonal_Records(spg), Serial_Records(spg)})
    for (const std::string& r : block) lines.push_back(r.substr(0, 132));
  count = static_cast<int>(lines.size());
}

}  // namespace quellix::reflections

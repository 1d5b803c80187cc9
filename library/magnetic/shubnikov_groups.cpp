// Shubnikov groups from primed Hermann-Mauguin symbols, and their listing.
//
// Each element of the symbol (a rotation, screw, mirror or glide standing for its direction) is
// matched to the first operator of the unprimed space group whose geometric symbol shows that
// element in that direction. A primed element carries time reversal. The signs of the other
// operators follow by multiplication, since time reversal is a homomorphism onto {+1, -1}:
// products, centred copies and the inversion obtain the signs that the group law demands.
#include "magnetic/shubnikov_groups.h"

#include <cmath>
#include <deque>
#include <vector>

#include "math/vector_matrix.h"
#include "spacegroups/operator_algebra.h"
#include "spacegroups/set_spacegroup.h"
#include "spacegroups/symmetry_elements.h"
#include "strings/fixed_text.h"
#include "strings/fractions.h"
#include "strings/string_utilities.h"
#include "system/format_engine.h"
#include "system/units.h"

namespace quellix::magnetic {
namespace {

// Turns a primed symbol into a space group plus one time-reversal sign per operator, and prints
// the space group. Set_Shubnikov_Group strips the primes while it splits the symbol, has the plain
// symbol built into operators, lets Fits choose operators for the symbol's elements and hands the
// signed choices to Close_Signs, which spreads them over the group. Operators, their texts, their
// descriptions and Time_Reversal share one index, with the identity expected at 0. Failures are
// reported through the module's error flag, so check it before using the signs.
struct Symbol_Element {
  std::string text;  // without primes
  int direction = 0;
  bool primed = false;
};

bool Contains(std::string_view s, std::string_view t) { return s.find(t) != std::string_view::npos; }
bool One_Of(std::string_view e, std::initializer_list<std::string_view> list) {
  for (std::string_view x : list)
    if (e == x) return true;
  return false;
}

// Whether the geometric symbol S shows element E of direction D in a group of crystal system
// `sys` (first four letters of its name).
bool Fits(std::string_view E, int D, std::string_view S, std::string_view sys) {
  // A doubled slash, as in "P 2//m", leaves an element without text; it has to fail here, before
  // E[0] is read.
  if (E.empty()) return false;
  const std::string e(1, E[0]);
  if (E[0] == '-') {
    const std::string need = std::string(E.substr(0, 2)) + "+";
    return Contains(S, need) && (sys != "Cubi" || Contains(S, "x,x,x"));
  }
  const bool two = One_Of(E, {"2", "21"});
  const bool plane = One_Of(E, {"m", "a", "b", "c", "d", "n"});
  // The direction is ignored, so the element matches whether the symbol is short ("P 21/c",
  // direction 1) or full ("P 1 21/c 1", direction 2).
  if (sys == "Mono") return Contains(S, e);
  if (sys == "Orth") {
    const char* axis[4] = {"", "x", "y", "z"};
    if (D < 1 || D > 3) return false;
    if (two) return Contains(S, e) && Contains(S, axis[D]);
    // A plane is named by its normal, and its locus lacks that coordinate: for direction 1, "m
    // 0,y,z" fits and "m x,0,z" does not. An axis is the opposite case and must show its own
    // coordinate.
    if (plane) return Contains(S, e) && !Contains(S, axis[D]);
    return false;
  }
  if (sys == "Tetr") {
    // Only the positive rotation is accepted. Its inverse gets the same sign later through
    // multiplication.
    if (One_Of(E, {"4", "41", "42", "43"})) return Contains(S, "4+");
    if (two && D == 2) return Contains(S, e) && Contains(S, "x");
    if (two && D == 3) return Contains(S, e) && Contains(S, "-x");
    if (plane && D == 1) return Contains(S, e) && !Contains(S, "z");
    if (plane && D == 2) return Contains(S, e) && !Contains(S, "x");
    if (plane && D == 3) return Contains(S, e) && !Contains(S, "-x");
    return false;
  }
  if (sys == "Trig" || sys == "Hexa") {
    if (sys == "Trig" && One_Of(E, {"3", "31", "32"})) return Contains(S, "3+");
    if (sys == "Hexa" && One_Of(E, {"6", "61", "62", "63", "64", "65"})) return Contains(S, "6+");
    if (two && D == 2) return Contains(S, e) && Contains(S, "x,0");
    if (two && D == 3) return Contains(S, e) && Contains(S, "-x");
    const bool mc = One_Of(E, {"m", "c"});
    if (mc && D == 1) return Contains(S, e) && !Contains(S, "z");
    if (mc && D == 2) return Contains(S, e) && !Contains(S, "x");
    if (mc && D == 3) return Contains(S, e) && !Contains(S, "-x");
    return false;
  }
  if (sys == "Cubi") {
    if (One_Of(E, {"4", "41", "42", "43"})) return Contains(S, "4+") && Contains(S, "z");
    if (E == "3") return Contains(S, "3+") && Contains(S, "x,x,x");
    if (two && D == 1) return Contains(S, e) && Contains(S, "z");
    if (two && D == 3) return Contains(S, e) && Contains(S, "-x");
    if (plane && D == 1) return Contains(S, e) && Contains(S, "x,y,0");
    if (plane && D == 3) return Contains(S, e) && Contains(S, "x,x,z");
    return false;
  }
  // Any other system ends here, triclinic included; the element -1 is matched by the caller
  // without Fits.
  return false;
}

// Index of the product a*b among the group's operators (translations modulo 1), -1 if none.
int Product_Index(const spacegroups::Spg_Type& g, int a, int b) {
  const Symmetry_Operator_Type p = spacegroups::Multiply_Symmetry_Operators(g.Operators[a], g.Operators[b]);
  for (int k = 0; k < g.Multiplicity; ++k) {
    const auto& C = g.Operators[k];
    if (C.Rotation != p.Rotation) continue;
    bool same = true;
    for (int c = 0; c < 3 && same; ++c) {
      const float d = C.Translation[c] - p.Translation[c];
      // Whole lattice steps do not count: a difference of 0.9999 rounds to 1 and leaves 0.0001,
      // which passes. The tolerance absorbs the rounding of fractions such as 1/3.
      same = std::fabs(d - std::round(d)) < 0.001f;
    }
    if (same) return k;
  }
  return -1;
}

// Signs of all operators from signed generators; false at a contradiction or when the
// generators do not reach every operator.
bool Close_Signs(const spacegroups::Spg_Type& g, const std::vector<std::pair<int, int>>& generators,
                 std::vector<int>& sign) {
  // Zero means "not reached yet", which cannot be confused with a real sign of +1 or -1.
  sign.assign(g.Multiplicity, 0);
  if (g.Multiplicity == 0) return false;
  sign[0] = 1;
  std::deque<int> queue{0};
  while (!queue.empty()) {
    const int a = queue.front();
    queue.pop_front();
    for (const auto& [k, s] : generators) {
      const int p = Product_Index(g, a, k);
      if (p < 0) return false;
      const int value = sign[a] * s;
      int& known = sign[p];
      if (known == 0) {
        known = value;
        // An operator is queued only when it first receives a sign, so each is expanded at most
        // once and the loop ends.
        queue.push_back(p);
      } else if (known != value) {
        // A primed threefold axis fails here: its first power gets -1, its second +1, and its
        // third is the identity with -1, against the +1 set at the start.
        return false;
      }
    }
  }
  for (int s : sign)
    if (s == 0) return false;
  return true;
}

}  // namespace

// The error flag is raised here but not lowered, so a caller that tests it needs
// Reset_Error_Magnetic first.
void Set_Shubnikov_Group(std::string_view symbol, Shubnikov_Group_Type& group, Magnetic_Symmetry_K_Type& model) {
  group = Shubnikov_Group_Type{};
  group.Time_Reversal.fill(1);
  Clear_Magnetic_Symmetry_K(model);

  // The symbol left-adjusted, cut at 50; lower case from its first blank on.
  std::string s(symbol.substr(std::min(symbol.size(), symbol.find_first_not_of(' '))));
  s = std::string(strings::Trim_Right(s.substr(0, 50)));
  const std::size_t b1 = s.find(' ');
  // The lattice letter keeps its case, so "P M' M' M" becomes "P m' m' m". Without a blank the
  // direction stays 0 below and no elements are collected.
  if (b1 != std::string::npos) s = s.substr(0, b1) + strings::Make_Lower_Case(s.substr(b1));
  group.Shubnikov_Symbol = s;

  // Elements: the words after the lattice part, each split at "/".
  std::vector<Symbol_Element> elements;
  std::string unprimed;
  int direction = 0;
  for (std::size_t i = 0; i < s.size();) {
    if (s[i] == ' ') {
      while (i < s.size() && s[i] == ' ') ++i;
      // A run of blanks counts as one step, so the direction is the position of the word after the
      // lattice part. A "1" is not stored as an element but still holds its position: in "P 1 21
      // 1" the screw axis has direction 2.
      ++direction;
      unprimed += ' ';
      continue;
    }
    std::size_t end = i;
    while (end < s.size() && s[end] != ' ' && s[end] != '/') ++end;
    Symbol_Element e;
    for (std::size_t k = i; k < end; ++k) {
      if (s[k] == '\'') e.primed = true;
      else e.text += s[k];
    }
    e.direction = direction;
    unprimed += e.text;
    if (direction > 0 && e.text != "1") elements.push_back(e);
    // The slash must be stepped over, or the next pass would start on it and never advance. The
    // direction does not change, so "21'/c'" yields two primed elements of direction 1.
    if (end < s.size() && s[end] == '/') unprimed += '/', ++end;
    i = end;
  }
  // Only the lattice letter stands before the first blank.
  if (const std::size_t blank = unprimed.find(' '); blank != std::string::npos && blank > 1) {
    unprimed.erase(1, blank - 1);
  }
  if (unprimed.size() > 20) unprimed.resize(20);
  spacegroups::Set_SpaceGroup(unprimed, group.SpG);
  const spacegroups::Spg_Type& g = group.SpG;
  if (spacegroups::Symmetry_Error_Flag || g.Multiplicity == 0) {
    Set_Error_Magnetic(" => The space group of the Shubnikov symbol cannot be built: " + s);
    return;
  }
  const std::string sys = g.Crystal_System.substr(0, 4);
  const int N = g.Num_Reduced_Ops, M = std::min(g.Multiplicity, Max_Shubnikov_Operators);
  std::vector<std::string> described(M);
  for (int k = 1; k < M; ++k) {
    spacegroups::Describe_Operator_Text(g.Operator_Texts[k], described[k]);
    described[k] = strings::Fit_Text(described[k], 40);
  }

  // Match every element; a primed one takes an operator no other prime took.
  std::vector<std::pair<int, int>> generators;
  std::vector<bool> taken(M, false);
  bool unmatched_prime = false;
  for (const Symbol_Element& e : elements) {
    int found = -1;
    if (e.text == "-1") {
      // The inversion is looked for only at N, directly after the reduced operators. The bound
      // covers groups that end there, and the rotation test rejects a different operator at that
      // place. The translation is not compared, so an inversion centre away from the origin
      // matches too.
      if (N < M && g.Operators[N].Rotation == Mat3i{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}) found = N;
    } else {
      // Only primed elements skip taken operators. If an unprimed element lands on one, the same
      // operator enters the generators with both signs and Close_Signs returns false.
      for (int k = 1; k < M && found < 0; ++k)
        if (!(e.primed && taken[k]) && Fits(e.text, e.direction, described[k], sys)) found = k;
    }
    if (found < 0) {
      // A lost prime would silently drop time reversal, so it is fatal. An unmatched unprimed
      // element may be redundant; if it was needed, Close_Signs finds operators it cannot reach.
      unmatched_prime = unmatched_prime || e.primed;
      continue;
    }
    if (e.primed) {
      taken[found] = true;
      group.Time_Reversal[found] = -1;
    }
    generators.emplace_back(found, e.primed ? -1 : 1);
  }
  // The centring translations carry no time reversal.
  for (int k = 1; k < M; ++k)
    if (g.Operators[k].Rotation == Mat3i{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}) generators.emplace_back(k, 1);

  std::vector<int> sign;
  if (unmatched_prime || !Close_Signs(g, generators, sign)) {
    Set_Error_Magnetic(" => The time reversal of the Shubnikov symbol is not consistent with its group: " + s);
    return;
  }
  // These signs replace the provisional marks set during matching. With two primed mirrors and one
  // plain mirror, as in "P m' m' m", the twofold axis from both primed mirrors gets (-1)(-1) = +1,
  // an axis from a primed and the plain mirror gets -1, and the inversion, the product of all
  // three, gets +1.
  for (int k = 0; k < M; ++k) group.Time_Reversal[k] = sign[k];
}

void Write_Shubnikov_Group(const Shubnikov_Group_Type& group, std::optional<int> unit) {
  const int u = unit.value_or(system::Standard_Output_Unit);
  const spacegroups::Spg_Type& g = group.SpG;
  auto line = [&](const std::string& text) { system::Write_Record(u, text.empty() ? std::string(" ") : text); };
  auto with_int = [&](std::string_view label, int v) { line(system::Write_Format("(a,i3)", std::string(label), v)); };
  auto with_text = [&](std::string_view label, std::string_view v, std::size_t w) {
    line(std::string(label) + strings::Fit_Text(v, w));
  };
  line(" ");
  line(" ");
  line("        Information on Space Group: ");
  line("        --------------------------- ");
  line(" ");
  with_text(" =>       Shubnikov Symbol: ", group.Shubnikov_Symbol, 50);
  with_int(" =>  Number of Space group: ", g.Group_Number);
  with_text(" => Hermann-Mauguin Symbol: ", g.HM_Symbol, 20);
  with_text(" =>            Hall Symbol: ", g.Hall_Symbol, 16);
  with_text(" =>   Table Setting Choice: ", g.Setting_Choice, 5);
  with_text(" =>           Setting Type: ", g.Setting_Type, 90);
  with_text(" =>         Crystal System: ", g.Crystal_System, 12);
  with_text(" =>             Laue Class: ", g.Laue_Class, 5);
  with_text(" =>            Point Group: ", g.Point_Group, 5);
  with_text(" =>        Bravais Lattice: ", std::string(1, g.Lattice_Type), 1);
  with_text(" =>         Lattice Symbol: ", g.Lattice_Symbol, 2);
  with_int(" => Reduced Number of S.O.: ", g.Num_Reduced_Ops);
  with_int(" =>   General multiplicity: ", g.Multiplicity);
  with_text(" =>         Centrosymmetry: ", g.Centre_Text, 80);
  with_int(" => Generators (exc. -1&L): ", g.Num_Generators);
  const char* names[3] = {" <= x <= ", " <= y <= ", " <= z <= "};
  // Row 0 of Asym_Unit holds the lower limits and row 1 the upper ones. The 28 blanks match the
  // label's width, so the y and z lines align under x.
  for (int c = 0; c < 3; ++c)
    line(system::Write_Format("(a,f6.3,a,f6.3)",
                              std::string(c == 0 ? " =>        Asymmetric unit: " : std::string(28, ' ')),
                              g.Asym_Unit[0][c], std::string(names[c]), g.Asym_Unit[1][c]));
  if (g.Centre_Code == 0)
    line(" =>              Centre at: " +
         std::string(strings::Trim_Right(strings::Write_Signed_Fraction_Vector(g.Centre_Coord))));

  // Centring vectors, two to a line of 100 characters.
  const int count = g.Num_Centrings;
  // The conventional count leaves out entry 0, the null translation: 4 stored entries are reported
  // as 3.
  if (g.Lattice_Type == 'Z') with_int(" => Non-conventional Centring vectors:", count);
  else with_int(" => Centring vectors:", count - 1);
  const int vectors = std::max(count - 1, 0);
  // An even number of vectors leaves a blank last line: 0 gives one blank line, 2 give one filled
  // and one blank, and 3 fill both lines partly or fully.
  std::vector<std::string> work(1 + vectors / 2, std::string(100, ' '));
  for (int k = 1; k < count; ++k) {
    const int n = k;
    std::string text = system::Write_Format("(a,i2,a)", std::string(" => Latt("), n, std::string("): ")) +
                       std::string(strings::Trim_Right(strings::Write_Signed_Fraction_Vector(g.Centring_Vectors[k])));
    text = strings::Fit_Text(text, 50);
    // Vectors 1 and 2 go to columns 0 and 50 of the first line, vector 3 to column 0 of the
    // second. The piece must be exactly 50 characters, or the right column would shift.
    work[(n - 1) / 2].replace(n % 2 == 1 ? 0 : 50, 50, text);
  }
  for (const std::string& w : work) line(w);

  line(" ");
  line(" => List of all Symmetry Operators and Symmetry Symbols");
  line(" ");
  for (int i = 0; i < g.Multiplicity; ++i) {
    std::string symbol;
    spacegroups::Describe_Operator_Text(g.Operator_Texts[i], symbol);
    std::string text = system::Write_Format("(a,i3,a)", std::string(" => SYMM("), i + 1, std::string("): ")) +
                       std::string(strings::Trim_Right(g.Operator_Texts[i]));
    text = strings::Fit_Text(text, 49);
    line(text + "Symbol: " + std::string(strings::Trim_Right(symbol)));
  }
}

}  // namespace quellix::magnetic

// Symmetry-element symbols: listed cases, and every operator of every tabulated setting checked
// against an independent derivation (gemmi's operators from the Hall symbols; the intrinsic
// part, the fixed set and the sense computed here).
#include "spacegroups/symmetry_elements.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "group_oracle.h"
#include "sgtables/space_group_info.h"
#include "spacegroups/operator_text.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "test_groups.h"

namespace {

using quellix::Mat3i;
using quellix::Vec3f;
using quellix::Vec3i;
namespace qs = quellix::spacegroups;

std::string Describe(std::string_view text) {
  std::string symbol;
  qs::Describe_Operator_Text(text, symbol);
  return symbol;
}

TEST(SymmetryElements, ListedOperators) {
  struct Case {
    const char* op;
    const char* symbol;
  };
  const std::vector<Case> cases = {
      {"x,y,z", "1"},
      {"x+1/2,y+1/2,z", "t (1/2,1/2,0)"},
      {"-x,-y,-z", "-1 0,0,0"},
      {"-x+1/2,-y+1/2,-z+1/2", "-1 1/4,1/4,1/4"},
      {"-x,-y,z", "2 0,0,z"},
      {"-x,-y,z+1/2", "2 (0,0,1/2) 0,0,z"},
      {"-x,-y,z-1/2", "2 (0,0,-1/2) 0,0,z"},
      {"-y,x,z", "4+ 0,0,z"},
      {"y,-x,z", "4- 0,0,z"},
      {"-y,x,z+1/4", "4+ (0,0,1/4) 0,0,z"},
      {"-y,x-y,z", "3+ 0,0,z"},
      {"x-y,x,z", "6+ 0,0,z"},
      // The threefold axes of m-3m along the body diagonals International Tables uses.
      {"z,x,y", "3+ x,x,x"},
      {"z,-x,-y", "3+ -x,x,-x"},
      {"-z,-x,y", "3+ x,-x,-x"},
      {"-z,x,-y", "3+ -x,-x,x"},
      {"y,z,x", "3- x,x,x"},
      {"-y,z,-x", "3- x,-x,-x"},
      {"y,-z,-x", "3- -x,-x,x"},
      {"-y,-z,x", "3- -x,x,-x"},
      {"-z,x,y", "-3+ -x,x,-x; 0,0,0"},
      {"x,z,-y", "4- x,0,0"},
      {"-z,y,x", "4- 0,y,0"},
      {"-x,z,y", "2 0,y,y"},
      {"x,x-y,-z", "2 2x,x,0"},
      {"x,y,-z", "m x,y,0"},
      {"x,y,-z+1/2", "m x,y,1/4"},
      {"x+1/2,y,-z", "a x,y,0"},
      // The same plane and glide as x+1/2,y,-z, one lattice translation along a apart.
      {"x-1/2,y,-z", "a x,y,0"},
      {"x,-y+1/2,z+1/2", "c x,1/4,z"},
      {"x+1/2,y+1/2,-z", "n (1/2,1/2,0) x,y,0"},
      {"x-1/2,y+1/2,-z", "n (-1/2,1/2,0) x,y,0"},
      {"-x+1/2,y+1/2,z+1/2", "n (0,1/2,1/2) 1/4,y,z"},
      // Diagonal planes: c/2 is c, (a+b)/2 is g (as in P4bm), (a+b+c)/2 is n.
      {"y,x,z+1/2", "c x,x,z"},
      {"y+1/2,x+1/2,z", "g (1/2,1/2,0) x,x,z"},
      {"y+1/2,x+1/2,z+1/2", "n (1/2,1/2,1/2) x,x,z"},
      {"-y+1/2,-x+1/2,z+1/2", "c x,-x+1/2,z"},
      // Diamond glides, on an axial and on a diagonal plane.
      {"x+1/4,y+1/4,-z", "d (1/4,1/4,0) x,y,0"},
      {"x+3/4,y+1/4,-z", "d (3/4,1/4,0) x,y,0"},
      {"y+1/4,x+1/4,z+1/4", "d (1/4,1/4,1/4) x,x,z"},
      {"y,-x,-z", "-4+ 0,0,z; 0,0,0"},
      {"-y,x,-z", "-4- 0,0,z; 0,0,0"},
      {"y,-x+y,-z", "-3+ 0,0,z; 0,0,0"},
      {"-y,x-y,-z", "-6- 0,0,z; 0,0,0"},
      {"-x+y,y,z", "m x,2x,z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op);
    EXPECT_EQ(Describe(c.op), c.symbol);
  }
}

TEST(SymmetryElements, TranslationThresholdAndRejectedMatrix) {
  std::string symbol;
  qs::Describe_Symmetry_Element(Mat3i{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, Vec3f{0.0003f, 0.0003f, 0.0f}, symbol);
  EXPECT_EQ(symbol, "1");
  qs::Describe_Symmetry_Element(Mat3i{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, Vec3f{0.0004f, 0.0003f, 0.0f}, symbol);
  EXPECT_EQ(symbol.substr(0, 3), "t (");
  qs::Describe_Symmetry_Element(Mat3i{{{2, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, Vec3f{}, symbol);
  EXPECT_EQ(symbol, "");
}

TEST(SymmetryElements, LocationText) {
  struct Case {
    Vec3f p, c;
    Vec3i k;
    const char* text;
  };
  const std::vector<Case> cases = {
      {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, "0,0,0"},
      {{0.5f, -0.25f, 1}, {0, 0, 0}, {0, 0, 0}, "1/2,-1/4,1"},
      {{0, 0, 0.25f}, {1, 0, 0}, {1, 0, 0}, "x,0,1/4"},
      {{0.5f, 0, 0.25f}, {-1, 1, 0}, {1, 1, 0}, "-x+1/2,x,1/4"},
      // A coefficient of 1/2 doubles them all.
      {{0, 0, 0}, {1, 0.5f, 1}, {1, 1, 3}, "2x,x,2z"},
      {{0, 0.5f, 0}, {-2, 1, 0}, {1, 1, 0}, "-2x,x+1/2,0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string text;
    qs::Format_Element_Location(c.p, c.c, c.k, text);
    EXPECT_EQ(text, c.text);
  }
}

// ---- independent derivation ------------------------------------------------------------------

double Fraction(std::string_view s) {
  if (s.empty()) return 0.0;
  const std::size_t slash = s.find('/');
  if (slash == std::string_view::npos) return std::stod(std::string(s));
  return std::stod(std::string(s.substr(0, slash))) / std::stod(std::string(s.substr(slash + 1)));
}

// One coordinate "-2x+1/3": coefficient, letter index (0 none, 1..3 x..z) and constant.
struct Term {
  double coefficient = 0, constant = 0;
  int letter = 0;
};

std::optional<Term> Parse_Coordinate(std::string_view s) {
  Term t;
  std::size_t start = 0;
  while (start < s.size()) {
    std::size_t end = start + 1;
    while (end < s.size() && s[end] != '+' && s[end] != '-') ++end;
    std::string_view piece = s.substr(start, end - start);
    const std::size_t letter = piece.find_first_of("xyz");
    if (letter == std::string_view::npos) {
      t.constant += Fraction(piece[0] == '+' ? piece.substr(1) : piece);
    } else {
      if (letter + 1 != piece.size() || t.letter != 0) return std::nullopt;
      std::string_view f = piece.substr(0, letter);
      double sign = 1;
      if (!f.empty() && (f[0] == '+' || f[0] == '-')) {
        sign = f[0] == '-' ? -1 : 1;
        f.remove_prefix(1);
      }
      t.coefficient = sign * (f.empty() ? 1.0 : Fraction(f));
      t.letter = static_cast<int>(piece[letter] - 'x') + 1;
    }
    start = end;
  }
  return t;
}

std::optional<std::array<Term, 3>> Parse_Location(std::string_view s) {
  std::array<Term, 3> out;
  for (int i = 0; i < 3; ++i) {
    const std::size_t comma = s.find(',');
    if ((i < 2) != (comma != std::string_view::npos)) return std::nullopt;
    auto t = Parse_Coordinate(s.substr(0, comma));
    if (!t) return std::nullopt;
    out[i] = *t;
    if (i < 2) s.remove_prefix(comma + 1);
  }
  return out;
}

using Vec3d = std::array<double, 3>;

Vec3d Evaluate(const std::array<Term, 3>& l, const Vec3d& params) {
  Vec3d r{};
  for (int i = 0; i < 3; ++i) r[i] = l[i].constant + (l[i].letter ? l[i].coefficient * params[l[i].letter - 1] : 0.0);
  return r;
}

int Free_Letters(const std::array<Term, 3>& l) {
  bool used[4] = {};
  for (const Term& t : l)
    if (t.letter && t.coefficient != 0) used[t.letter] = true;
  return used[1] + used[2] + used[3];
}

Vec3d Apply(const Mat3i& w, const Vec3d& v) {
  Vec3d r{};
  for (int i = 0; i < 3; ++i) r[i] = w[i][0] * v[0] + w[i][1] * v[1] + w[i][2] * v[2];
  return r;
}

Mat3i Mul(const Mat3i& a, const Mat3i& b) {
  Mat3i p{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) p[i][j] += a[i][k] * b[k][j];
  return p;
}

bool Near(const Vec3d& a, const Vec3d& b) {
  return std::fabs(a[0] - b[0]) < 1e-4 && std::fabs(a[1] - b[1]) < 1e-4 && std::fabs(a[2] - b[2]) < 1e-4;
}

bool Integral(const Vec3d& v) {
  for (double x : v)
    if (std::fabs(x - std::round(x)) > 1e-4) return false;
  return true;
}

// Every point of the location is fixed by X -> W X + s.
bool Fixed_By(const std::array<Term, 3>& l, const Mat3i& w, const Vec3d& s) {
  for (const Vec3d& params : {Vec3d{0, 0, 0}, Vec3d{0.13, 0.29, 0.41}, Vec3d{-0.7, 1.3, 0.35}}) {
    const Vec3d x = Evaluate(l, params);
    Vec3d y = Apply(w, x);
    for (int i = 0; i < 3; ++i) y[i] += s[i];
    if (!Near(x, y)) return false;
  }
  return true;
}

// Signed order from determinant and trace.
int Order(const Mat3i& w) {
  const int det = w[0][0] * (w[1][1] * w[2][2] - w[1][2] * w[2][1]) -
                  w[0][1] * (w[1][0] * w[2][2] - w[1][2] * w[2][0]) + w[0][2] * (w[1][0] * w[2][1] - w[1][1] * w[2][0]);
  const int tr = det * (w[0][0] + w[1][1] + w[2][2]);
  static constexpr int by_trace[5] = {2, 3, 4, 6, 1};  // trace -1, 0, 1, 2, 3 of the proper part
  return det * by_trace[tr + 1];
}

// The glide letter named in International Tables' table of symmetry planes, written from the
// plane's normal (the row of W - I): on a plane normal to an axis the diagonal glide is half
// the sum of the two other axes and the diamond glide a quarter of it (either sign); on a
// diagonal plane the diagonal glide has all three components 1/2 and the diamond glide all
// three 1/4.
char Letter_From_Normal(const Mat3i& w, const Vec3d& g) {
  Vec3i normal{};
  for (int i = 0; i < 3 && normal == Vec3i{}; ++i)
    for (int j = 0; j < 3; ++j) normal[j] = w[i][j] - (i == j ? 1 : 0);
  auto in_plane = [&](const Vec3d& v) {
    return std::fabs(normal[0] * v[0] + normal[1] * v[1] + normal[2] * v[2]) < 1e-6;
  };
  auto equivalent = [&](const Vec3d& v) {
    return in_plane(v) && Integral(Vec3d{g[0] - v[0], g[1] - v[1], g[2] - v[2]});
  };
  const char letters[3] = {'a', 'b', 'c'};
  for (int k = 0; k < 3; ++k) {
    Vec3d e{};
    e[k] = 0.5;
    if (equivalent(e)) return letters[k];
  }
  const int zeros = (normal[0] == 0) + (normal[1] == 0) + (normal[2] == 0);
  const bool axial = zeros == 2;
  const bool diagonal = zeros == 1 && std::abs(normal[0]) + std::abs(normal[1]) + std::abs(normal[2]) == 2;
  for (int s0 : {1, -1})
    for (int s1 : {1, -1})
      for (int s2 : {1, -1}) {
        const Vec3d signs{double(s0), double(s1), double(s2)};
        for (double f : {0.5, 0.25}) {
          Vec3d v{};
          for (int i = 0; i < 3; ++i) v[i] = (axial && normal[i] != 0) ? 0.0 : f * signs[i];
          if ((axial || diagonal) && equivalent(v)) return f == 0.5 ? 'n' : 'd';
        }
      }
  return 'g';
}

struct Parsed_Symbol {
  std::string kind;
  std::optional<Vec3d> vector;
  std::string location, point;
};

Parsed_Symbol Split(const std::string& s) {
  Parsed_Symbol p;
  std::size_t blank = s.find(' ');
  p.kind = s.substr(0, blank);
  if (blank == std::string::npos) return p;
  std::string rest = s.substr(blank + 1);
  if (!rest.empty() && rest[0] == '(') {
    const std::size_t close = rest.find(')');
    auto v = Parse_Location(rest.substr(1, close - 1));
    if (v) p.vector = Evaluate(*v, Vec3d{});
    rest = close + 1 < rest.size() ? rest.substr(close + 2) : "";
  }
  const std::size_t semi = rest.find("; ");
  p.location = rest.substr(0, semi);
  if (semi != std::string::npos) p.point = rest.substr(semi + 2);
  return p;
}

// Checks one operation; returns an empty text when the symbol agrees with the derivation.
std::string Check(const Mat3i& w, const Vec3f& tf) {
  std::string symbol;
  qs::Describe_Symmetry_Element(w, tf, symbol);
  const Vec3d t{tf[0], tf[1], tf[2]};
  const int n = Order(w);
  const Parsed_Symbol p = Split(symbol);
  // Intrinsic part: (1/m) sum of W^k t, m the order of W (2 for reflections).
  const int m = n == -2 ? 2 : std::abs(n);
  Vec3d g{};
  if (n > 0 || n == -2) {
    Mat3i power{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    for (int k = 0; k < m; ++k) {
      const Vec3d wt = Apply(power, t);
      for (int i = 0; i < 3; ++i) g[i] += wt[i] / m;
      power = Mul(power, w);
    }
  }
  const bool has_glide = std::fabs(g[0]) > 2e-4 || std::fabs(g[1]) > 2e-4 || std::fabs(g[2]) > 2e-4;
  const Vec3d located{t[0] - g[0], t[1] - g[1], t[2] - g[2]};
  auto fail = [&](const char* why) { return symbol + ": " + why; };

  if (n == 1)
    return (has_glide ? p.kind == "t" && p.vector && Near(*p.vector, t) : symbol == "1") ? "" : fail("translation");
  if (n == -1) {
    auto c = Parse_Location(p.location);
    return p.kind == "-1" && c && Free_Letters(*c) == 0 && Fixed_By(*c, w, t) ? "" : fail("centre");
  }
  auto loc = Parse_Location(p.location);
  if (!loc) return fail("location unreadable");
  if (n == -2) {
    const char letter = has_glide ? Letter_From_Normal(w, g) : 'm';
    if (p.kind != std::string(1, letter)) return fail("letter");
    const bool written = letter == 'n' || letter == 'd' || letter == 'g';
    if (written != p.vector.has_value() || (written && !Near(*p.vector, g))) return fail("glide vector");
    return Free_Letters(*loc) == 2 && Fixed_By(*loc, w, located) ? "" : fail("plane");
  }
  // Axes: the order, the sense against the direction the location is written in, the screw part.
  const Mat3i axis_matrix = n > 0 ? w : Mul(w, w);
  Vec3d axis_shift = located;
  if (n < 0) {
    const Vec3d wt = Apply(w, t);
    for (int i = 0; i < 3; ++i) axis_shift[i] = wt[i] + t[i];
  }
  if (Free_Letters(*loc) != 1 || !Fixed_By(*loc, axis_matrix, axis_shift)) return fail("axis");
  if (n < 0) {
    auto c = Parse_Location(p.point);
    if (!c || Free_Letters(*c) != 0 || !Fixed_By(*c, w, t)) return fail("inversion point");
  } else if (has_glide != p.vector.has_value() || (has_glide && !Near(*p.vector, g))) {
    return fail("screw part");
  }
  std::string kind = std::to_string(n);
  if (std::abs(n) > 2) {
    const Vec3d x0 = Evaluate(*loc, Vec3d{0, 0, 0}), x1 = Evaluate(*loc, Vec3d{1, 1, 1});
    const Vec3d u{x1[0] - x0[0], x1[1] - x0[1], x1[2] - x0[2]};
    // Body diagonals are written along [111], [-11-1], [1-1-1] or [-1-11].
    if (u[0] * u[1] * u[2] < 0) return fail("body-diagonal direction");
    Mat3i r = w;
    if (n < 0)
      for (auto& row : r)
        for (int& e : row) e = -e;
    double det = 0;
    for (const Vec3d& v : {Vec3d{1, 0, 0}, Vec3d{0, 1, 0}, Vec3d{0, 0, 1}}) {
      const Vec3d rv = Apply(r, v);
      det = u[0] * (v[1] * rv[2] - v[2] * rv[1]) - u[1] * (v[0] * rv[2] - v[2] * rv[0]) +
            u[2] * (v[0] * rv[1] - v[1] * rv[0]);
      if (std::fabs(det) > 1e-6) break;
    }
    kind += det > 0 ? '+' : '-';
  }
  return p.kind == kind ? "" : fail("order or sense");
}

TEST(SymmetryElements, EveryOperatorOfEverySetting) {
  quellix::sgtables::Load_Space_Group_Info_Table();
  int checked = 0;
  for (const auto& entry : quellix::sgtables::Space_Group_Info_Table) {
    const std::string hall(quellix::strings::Trim_Right(entry.Hall_Symbol));
    SCOPED_TRACE(hall);
    const gemmi::GroupOps ops = gemmi::symops_from_hall(hall.c_str());
    for (const gemmi::Op& op : ops) {
      Mat3i w{};
      Vec3f t{};
      for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) w[i][j] = op.rot[i][j] / gemmi::Op::DEN;
        t[i] = static_cast<float>(op.tran[i]) / gemmi::Op::DEN;
      }
      // The operation itself and the same operation one lattice step back along each axis
      // (x-1/2,y,-z style texts).
      for (int shift = -1; shift < 3; ++shift) {
        Vec3f ts = t;
        if (shift >= 0) ts[shift] -= 1.0f;
        const std::string why = Check(w, ts);
        EXPECT_EQ(why, "") << quellix::spacegroups::Format_Operator_Text(w, ts);
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 30000);
}

// Each symmetry direction of every tabulated symbol is represented by an operator whose symbol
// carries the symbol's letter or order: the glide letters agree with the Hermann-Mauguin names.
// Left out: two tabulated symbols whose letters are not the glides of their setting (the group
// construction builds them from their Hall symbols for that reason), and the rhombohedral-axes
// settings of R3c and R-3c, whose c names the glide (a+b+c)/2 by its hexagonal-axes letter (it
// is an n glide on rhombohedral axes).
TEST(SymmetryElements, OperatorsForEveryTabulatedSymbol) {
  quellix::sgtables::Load_Space_Group_Info_Table();
  const std::vector<std::string> left_out = {"B A M B", "C -4 B 2", "R 3 C:R", "R -3 C:R"};
  for (const auto& entry : quellix::sgtables::Space_Group_Info_Table) {
    const std::string hm(quellix::strings::Trim_Right(entry.HM_Symbol));
    if (std::find(left_out.begin(), left_out.end(), hm) != left_out.end()) continue;
    SCOPED_TRACE(hm);
    qs::Spg_Type g = testgroups::From_Hall(std::string(quellix::strings::Trim_Right(entry.Hall_Symbol)));
    g.HM_Symbol = hm.substr(0, 1) + quellix::strings::Make_Lower_Case(hm.substr(1));
    std::vector<std::string> texts;
    std::vector<int> numbers;
    int count = -1;
    qs::Get_Operators_For_HM_Symbol(g, texts, numbers, count);
    ASSERT_EQ(static_cast<int>(numbers.size()), count);
    for (int j = 0; j < count; ++j) {
      EXPECT_GE(numbers[j], 1) << "component " << j;
      if (numbers[j] >= 1) {
        EXPECT_EQ(texts[j], g.Operator_Texts[numbers[j]]);
      }
    }
  }
}

TEST(SymmetryElements, OperatorsForSymbolComponents) {
  qs::Spg_Type g = testgroups::From_Hall("-P 2ybc");
  g.HM_Symbol = "P 1 21/c 1";
  std::vector<std::string> texts;
  std::vector<int> numbers;
  int count = 0;
  qs::Get_Operators_For_HM_Symbol(g, texts, numbers, count);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(Describe(texts[0]).substr(0, 2), "2 ");
  EXPECT_EQ(Describe(texts[1]).substr(0, 2), "c ");

  // Rhombohedral axes: the glide of R-3c is (a+b+c)/2 on the plane x,x,z.
  EXPECT_EQ(Describe("y+1/2,x+1/2,z+1/2"), "n (1/2,1/2,1/2) x,x,z");

  // A group of the identity alone matches nothing: number -1, blank text.
  qs::Spg_Type p1 = testgroups::From_Hall("P 1");
  p1.HM_Symbol = "P 2";
  qs::Get_Operators_For_HM_Symbol(p1, texts, numbers, count);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(numbers[0], -1);
  EXPECT_EQ(texts[0], "");
}

}  // namespace

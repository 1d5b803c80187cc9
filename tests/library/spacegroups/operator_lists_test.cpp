// Groups built from operator lists as files write them: every tabulated setting and its forms with
// the origin moved, the whole list or the generators and centring vectors alone, with every
// constant spelled in one of the ways files spell it (a fraction, a decimal, a term before the
// letters, a sum with a whole number). Each list gives gemmi's group of the Hall symbol; a list
// with a translation off the grid of 24ths is refused with its operator named.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "group_oracle.h"
#include "sgtables/space_group_info.h"
#include "spacegroups/operator_text.h"
#include "spacegroups/set_spacegroup.h"
#include "strings/fixed_text.h"

namespace {

namespace qs = quellix::spacegroups;
using oracle::Op24;

// The letters of one row of a rotation ("-x+y", "" for a zero row).
std::string Row_Letters(const std::array<int, 3>& row) {
  std::string text;
  for (int j = 0; j < 3; ++j) {
    if (row[j] == 0) continue;
    if (row[j] < 0) text += '-';
    else if (!text.empty()) text += '+';
    if (std::abs(row[j]) > 1) text += std::to_string(std::abs(row[j]));
    text += "xyz"[j];
  }
  return text;
}

// n/d in lowest terms for n/24.
std::string Fraction(int n24) {
  int n = n24, d = 24;
  for (int g : {2, 2, 2, 3})
    if (n % g == 0 && d % g == 0) {
      n /= g;
      d /= g;
    }
  return d == 1 ? std::to_string(n) : std::to_string(n) + "/" + std::to_string(d);
}

// One component, its translation t/24 (0..23) spelled in the way `style` picks.
std::string Component(const std::array<int, 3>& row, int t, int style) {
  const std::string letters = Row_Letters(row);
  const auto signed_letters = [&] { return letters[0] == '-' ? letters : "+" + letters; };
  if (t == 0) {
    switch (style % 3) {
      case 0: return letters;
      case 1: return letters + "+1-1";
      default: return "1" + signed_letters() + "-1";
    }
  }
  switch (style % 7) {
    case 0: return letters + "+" + Fraction(t);
    case 1: return Fraction(t) + signed_letters();
    case 2: return letters + "+" + Fraction(t + 24);
    case 3: return letters + "+" + Fraction(t) + "+1";
    case 4: return letters + "-" + Fraction(24 - t);
    case 5: {
      // Four decimals, as many files write thirds and sixths.
      char text[16];
      std::snprintf(text, sizeof text, "%.4f", t / 24.0);
      return letters + "+" + text;
    }
    default: return letters + "-1+" + Fraction(t);
  }
}

std::string Spelled(const Op24& op, int& style) {
  std::string text;
  for (int i = 0; i < 3; ++i) text += (i ? "," : "") + Component(op.rot[i], op.tran[i], style++);
  return text;
}

std::vector<Op24> Group_Of(const std::vector<std::string>& texts, std::string& message) {
  qs::Spg_Type g;
  qs::Reset_Error_Symmetry();
  qs::Set_SpaceGroup(" ", g, &texts, static_cast<int>(texts.size()), "GEN");
  message = qs::Symmetry_Error_Flag ? qs::Symmetry_Error_Text : std::string();
  qs::Reset_Error_Symmetry();
  std::vector<Op24> ops;
  for (const qs::Symmetry_Operator_Type& op : g.Operators) ops.push_back(oracle::Make(op.Rotation, op.Translation));
  return oracle::Distinct(ops);
}

}  // namespace

TEST(OperatorLists, EverySettingAndShiftedFormReadsAsGemmiReadsItsHallSymbol) {
  quellix::sgtables::Load_Space_Group_Info_Table();
  const auto table = quellix::sgtables::Space_Group_Info_Table;
  const std::vector<std::string> shifts = {"", "(0 0 1)", "(1 2 3)", "(0 0 6)", "(-7 5 11)", "(6 -6 0)", "(0 0 -1)"};
  int style = 0, compared = 0;
  for (const auto& row : table) {
    std::string base(quellix::strings::Trim_Right(row.Hall_Symbol));
    base = base.substr(0, base.find(" ("));
    for (const std::string& shift : shifts) {
      const std::string hall =
          shift.empty() ? std::string(quellix::strings::Trim_Right(row.Hall_Symbol)) : base + " " + shift;
      SCOPED_TRACE(hall);
      std::vector<Op24> group;
      try {
        group = oracle::Gemmi_Group(hall);
      } catch (const std::exception&) {
        continue;
      }
      // The whole list, as a CIF loop gives it.
      std::vector<std::string> all;
      for (const Op24& op : group) all.push_back(Spelled(op, style));
      std::string message;
      EXPECT_EQ(Group_Of(all, message), group) << message << " " << all[1];
      // The generators and the centring vectors alone.
      std::vector<Op24> generators;
      std::vector<std::array<int, 3>> centrings;
      oracle::Gemmi_Generators(hall, generators, centrings);
      std::vector<std::string> few;
      for (const Op24& op : generators) few.push_back(Spelled(op, style));
      for (const auto& c : centrings) {
        Op24 t;
        t.rot = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
        t.tran = c;
        few.push_back(Spelled(t, style));
      }
      EXPECT_EQ(Group_Of(few, message), group) << message << " " << few.back();
      ++compared;
    }
  }
  EXPECT_EQ(compared, static_cast<int>(table.size() * shifts.size()));
  EXPECT_EQ(table.size(), 612u);
}

// Translations no setting of a space group has are refused, the operator named; decimals close
// to a 24th are that 24th.
TEST(OperatorLists, TranslationsOffTheGridAreRefusedWithTheirOperator) {
  struct Case {
    std::vector<std::string> ops;
    std::string refused;  // the operator the message names, empty when the list is read
  };
  const std::vector<Case> cases = {
      {{"x,y,z+1/5"}, "x,y,z+1/5"},
      {{"-x,-y,-z", "-x+0.1,y,-z"}, "-x+0.1,y,-z"},
      {{"x,y+0.33,z"}, "x,y+0.33,z"},
      {{"-x,y+1/7,-z"}, "-x,y+1/7,-z"},
      {{"x,y,z+0.3333", "-y,x-y,z+0.6667"}, ""},
      {{"-x,y+0.5,-z+1.5"}, ""},
      // A constant beyond any real number of single precision.
      {{"x,y,z", "-" + std::string(44, '1') + "-y,x,z"}, "-" + std::string(44, '1') + "-y,x,z"},
      {{"5555555555555555555555555555555555555555555555-X,Z,Y"},
       "5555555555555555555555555555555555555555555555-X,Z,Y"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ops.back());
    qs::Spg_Type g;
    qs::Reset_Error_Symmetry();
    qs::Set_SpaceGroup(" ", g, &c.ops, static_cast<int>(c.ops.size()), "GEN");
    if (c.refused.empty()) {
      EXPECT_FALSE(qs::Symmetry_Error_Flag) << qs::Symmetry_Error_Text;
      for (const qs::Symmetry_Operator_Type& op : g.Operators)
        for (float t : op.Translation) EXPECT_NEAR(24.0f * t, std::round(24.0f * t), 1e-4f) << t;
    } else {
      EXPECT_TRUE(qs::Symmetry_Error_Flag);
      EXPECT_NE(qs::Symmetry_Error_Text.find(c.refused), std::string::npos) << qs::Symmetry_Error_Text;
      EXPECT_NE(qs::Symmetry_Error_Text.find("1/24"), std::string::npos) << qs::Symmetry_Error_Text;
    }
    qs::Reset_Error_Symmetry();
  }
}

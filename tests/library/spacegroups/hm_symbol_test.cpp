// The Hermann-Mauguin symbol parser: the operators of documented symbols, every tabulated setting
// against gemmi's group of the same name, refused symbols and their messages, and the helpers.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "../sgtables/symmetry_helpers.h"
#include "sgtables/space_group_info.h"
#include "spacegroups/hm_operators.h"
#include "spacegroups/hm_symbol.h"
#include "spacegroups/lattice_centring.h"
#include "spacegroups/spg_types.h"
#include "strings/fixed_text.h"

using namespace quellix::spacegroups;
using quellix::Mat3i;
using quellix::Vec3f;

namespace {

// One call of the parser with room for the operators.
struct Parsed {
  int system = -7, centre = -7, lattice = -7, count = -7;
  // The tests index both arrays up to Max_HM_Operators, so that bound must not exceed 384. They
  // start zeroed, and checks on the unused slots rely on it.
  std::array<Mat3i, 384> rotations{};
  std::array<Vec3f, 384> translations{};
  std::string lattice_symbol = "??";
};

// Returns only what the parser hands back through its arguments. The error flag and text and the
// current lattice stay in globals that the next call overwrites, so they have to be looked at
// before another symbol is parsed.
Parsed Parse(const std::string& symbol) {
  Parsed p;
  Parse_HM_Symbol(p.system, p.centre, p.lattice, p.count, p.rotations, p.translations, p.lattice_symbol, symbol);
  return p;
}

// Moves an operator to integer translations in units of 1/DEN, so that operators can be compared
// exactly. Rounding matters here: a float such as 2/3 may lie just below its grid point, and plain
// truncation would then give the numerator one too low.
sgtest::Op To_Op(const Mat3i& r, const Vec3f& t) {
  sgtest::Op op;
  for (int i = 0; i < 3; ++i) {
    op.tran[i] = sgtest::mod_den(static_cast<int>(std::lround(t[i] * sgtest::DEN)));
    for (int j = 0; j < 3; ++j) op.rot[i][j] = r[i][j];
  }
  return op;
}

// Reads an expected operator and wraps it, so that it compares equal to a result of To_Op. A text
// that cannot be read is reported as a failure with the text itself; EXPECT is used because ASSERT
// cannot leave a function that returns a value.
sgtest::Op Triplet(const std::string& text) {
  sgtest::Op op;
  EXPECT_TRUE(sgtest::parse_triplet(text, op)) << text;
  return sgtest::wrapped(op);
}

// The whole group a record would hold: reduced operators, their products with the inversion at
// the origin for centre code 2, and the copies by the current centring vectors.
std::vector<sgtest::Op> Expanded(const Parsed& p) {
  std::vector<sgtest::Op> reduced;
  for (int k = 0; k < p.count; ++k) {
    reduced.push_back(To_Op(p.rotations[k], p.translations[k]));
    // The product of (R, t) with the inversion at the origin is (-R, -t). For P 21/c the operator
    // -x,y+1/2,-z+1/2 gives x,-y-1/2,z-1/2, which wraps to x,-y+1/2,z+1/2, the c glide.
    if (p.centre == 2) {
      // A copy, not a reference: the push_back that follows may move the vector's storage.
      sgtest::Op inv = reduced.back();
      for (int i = 0; i < 3; ++i) {
        inv.tran[i] = sgtest::mod_den(-inv.tran[i]);
        for (int j = 0; j < 3; ++j) inv.rot[i][j] = -inv.rot[i][j];
      }
      reduced.push_back(inv);
    }
  }
  std::vector<sgtest::Op> all;
  // The centrings come from the globals of the latest parse, not from p. Expanded must therefore
  // run before any other symbol is parsed or centring set. For F d -3 m the sizes are 24 reduced
  // operators, 48 with the inversion and 192 with the four F centrings.
  for (int c = 0; c < Current_Num_Centrings; ++c) {
    // Just the translation of this operator is used, so its rotation can stay zero.
    const sgtest::Op shift = To_Op({}, Current_Centring_Vectors[c]);
    for (sgtest::Op op : reduced) {
      for (int i = 0; i < 3; ++i) op.tran[i] = sgtest::mod_den(op.tran[i] + shift.tran[i]);
      all.push_back(op);
    }
  }
  // Sorting makes the result independent of the order of generation, so two groups can be compared
  // with ==. Duplicates are kept, hence an operator produced twice shows up as a difference.
  std::sort(all.begin(), all.end());
  return all;
}

}  // namespace

// A row names the operators worth pinning down, not the full list; the remaining ones are covered
// by the count and the range check on their translations. The numbering of the operators is part
// of what is tested, since each triplet is looked up by its position.
TEST(HMSymbol, DocumentedSymbols) {
  struct Case {
    std::string symbol;
    // In these rows system runs from 1 (triclinic) to 7 (cubic), with 5 trigonal and 6 hexagonal.
    // Centre is 2 with an inversion at the origin and 1 without one. Lattice is 1 for P, 4 for C,
    // 5 for I, 6 for R and 7 for F. Count leaves out the inversion and the centring copies, so F d
    // -3 m has 24.
    int system, centre, lattice, count;
    std::string lattice_symbol;
    std::vector<std::pair<int, std::string>> ops;  // 1-based operator number and its triplet
  };
  const std::vector<Case> cases = {
      {"P 21/c", 2, 2, 1, 2, "mP", {{1, "x,y,z"}, {2, "-x,y+1/2,-z+1/2"}}},
      {"P21/c", 2, 2, 1, 2, "mP", {{1, "x,y,z"}, {2, "-x,y+1/2,-z+1/2"}}},
      {"  p 21/c", 2, 2, 1, 2, "mP", {{2, "-x,y+1/2,-z+1/2"}}},
      {"P 1 1 21/b", 2, 2, 1, 2, "mP", {{2, "-x,-y+1/2,z+1/2"}}},
      {"C 2/c", 2, 2, 4, 2, "mC", {{2, "-x,y,-z+1/2"}}},
      {"P 1", 1, 1, 1, 1, "aP", {{1, "x,y,z"}}},
      {"P -1", 1, 2, 1, 1, "aP", {{1, "x,y,z"}}},
      {"P n n n", 3, 2, 1, 4, "oP", {{2, "x,-y+1/2,-z+1/2"}, {3, "-x+1/2,y,-z+1/2"}, {4, "-x+1/2,-y+1/2,z"}}},
      {"F d d 2", 3, 1, 7, 4, "oF", {{2, "-x+1/4,y+1/4,z+1/4"}, {3, "x+1/4,-y+1/4,z+1/4"}, {4, "-x,-y,z"}}},
      {"F d d d", 3, 2, 7, 4, "oF", {{2, "x,-y+1/4,-z+1/4"}, {3, "-x+1/4,y,-z+1/4"}, {4, "-x+1/4,-y+1/4,z"}}},
      {"I b a m", 3, 2, 5, 4, "oI", {{2, "x+1/2,-y+1/2,-z"}, {3, "-x+1/2,y+1/2,-z"}, {4, "-x,-y,z"}}},
      {"C m m a", 3, 2, 4, 4, "oC", {{2, "x+1/2,-y+1/2,-z"}, {3, "-x+1/2,y,-z"}, {4, "-x,-y+1/2,z"}}},
      {"C m c a", 3, 2, 4, 4, "oC", {{2, "x+1/2,-y+1/2,-z"}, {3, "-x+1/2,y,-z+1/2"}, {4, "-x,-y+1/2,z+1/2"}}},
      {"P m n 21", 3, 1, 1, 4, "oP", {{2, "-x,y,z"}, {3, "x+1/2,-y,z+1/2"}, {4, "-x+1/2,-y,z+1/2"}}},
      {"P c a 21", 3, 1, 1, 4, "oP", {{2, "-x+1/2,y,z+1/2"}, {3, "x+1/2,-y,z"}, {4, "-x,-y,z+1/2"}}},
      {"P 21 21 21", 3, 1, 1, 4, "oP", {{2, "x+1/2,-y+1/2,-z"}, {3, "-x,y+1/2,-z+1/2"}, {4, "-x+1/2,-y,z+1/2"}}},
      {"P 21 21 2", 3, 1, 1, 4, "oP", {{2, "x+1/2,-y+1/2,-z"}, {3, "-x+1/2,y+1/2,-z"}, {4, "-x,-y,z"}}},
      {"P 2 2 21", 3, 1, 1, 4, "oP", {{2, "x,-y,-z"}, {3, "-x,y,-z+1/2"}, {4, "-x,-y,z+1/2"}}},
      {"P 41 21 2", 4, 1, 1, 8, "tP", {{2, "-y+1/2,x+1/2,z+1/4"}, {5, "y,x,-z"}}},
      {"P 41 2 2", 4, 1, 1, 8, "tP", {{5, "y,x,-z+3/4"}}},
      {"P 42/n n m", 4, 2, 1, 8, "tP", {{2, "-y+1/2,x,z+1/2"}, {5, "-x,y+1/2,z+1/2"}}},
      {"I 41/a m d", 4, 2, 5, 8, "tI", {{2, "-y+1/4,x+3/4,z+1/4"}}},
      {"I 41/a", 4, 2, 5, 4, "tI", {{2, "-y+3/4,x+1/4,z+1/4"}}},
      {"R -3 m",
       5,
       2,
       6,
       6,
       "hR",
       {{1, "x,y,z"}, {2, "-y,x-y,z"}, {3, "-x+y,-x,z"}, {4, "-y,-x,z"}, {5, "-x+y,y,z"}, {6, "x,x-y,z"}}},
      {"P 63/m m c", 6, 2, 1, 12, "hP", {{2, "x-y,x,z+1/2"}, {7, "-y,-x,z"}, {8, "-x,-x+y,z+1/2"}}},
      {"P -6 2 c",
       6,
       1,
       1,
       12,
       "hP",
       {{4, "x,y,-z+1/2"}, {5, "-y,x-y,-z+1/2"}, {6, "-x+y,-x,-z+1/2"}, {7, "y,x,-z"}, {10, "y,x,z+1/2"}}},
      {"P 65 2 2", 6, 1, 1, 12, "hP", {{7, "y,x,-z+2/3"}}},
      {"P 31 1 2", 5, 1, 1, 6, "hP", {{4, "-y,-x,-z+2/3"}}},
      {"P 61 2 2", 6, 1, 1, 12, "hP", {{7, "y,x,-z+1/3"}}},
      {"F d -3 m", 7, 2, 7, 24, "cF", {{2, "x,-y+1/4,-z+1/4"}, {6, "-y+1/4,-z+1/4,x"}, {13, "y,x,z"}}},
      {"P 43 3 2", 7, 1, 1, 24, "cP", {{2, "x+1/2,-y+1/2,-z"}, {13, "y+1/4,x+3/4,-z+3/4"}}},
      {"P 41 3 2", 7, 1, 1, 24, "cP", {{13, "y+3/4,x+1/4,-z+1/4"}}},
      {"I 41 3 2", 7, 1, 5, 24, "cI", {{13, "y+1/4,x+3/4,-z+3/4"}}},
      {"F 41 3 2", 7, 1, 7, 24, "cF", {{13, "y+1/4,x+1/4,-z+1/4"}}},
      {"P n -3 n", 7, 2, 1, 24, "cP", {{13, "y+1/2,x+1/2,z+1/2"}}},
      {"F d -3 c", 7, 2, 7, 24, "cF", {{13, "y,x,z+1/2"}}},
      {"P 65", 6, 1, 1, 6, "hP", {{2, "x-y,x,z+5/6"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.symbol);
    const Parsed p = Parse(c.symbol);
    // A refusal here ends the whole test, because the outputs of a refused symbol hold just the
    // identity and the comparisons below would add nothing but noise.
    ASSERT_FALSE(Symmetry_Error_Flag) << Symmetry_Error_Text;
    EXPECT_EQ(p.system, c.system);
    EXPECT_EQ(p.centre, c.centre);
    EXPECT_EQ(p.lattice, c.lattice);
    EXPECT_EQ(p.count, c.count);
    EXPECT_EQ(p.lattice_symbol, c.lattice_symbol);
    // The parser also has to make the lattice it read the current one; Expanded depends on that
    // global state.
    EXPECT_EQ(Current_Lattice_Index, c.lattice);
    for (const auto& [number, text] : c.ops) {
      SCOPED_TRACE(text);
      EXPECT_EQ(To_Op(p.rotations[number - 1], p.translations[number - 1]), Triplet(text));
    }
    // The raw floats are checked because To_Op wraps translations: a 1.0 or a -0.25 left by the
    // parser would pass the triplet comparison unnoticed.
    for (int k = 0; k < p.count; ++k)
      for (float t : p.translations[k]) EXPECT_TRUE(t >= 0.0f && t < 1.0f);
    // Catches rotations written past the count, for instance ones generated and then dropped.
    for (int k = p.count; k < Max_HM_Operators; ++k) EXPECT_EQ(p.rotations[k], Mat3i{});
  }
}

// Every tabulated symbol that the parser reads (the origin-choice-1 and rhombohedral-axes rows
// are built from their Hall symbols instead) gives, with the inversion and the centrings,
// exactly gemmi's group of that name; the origin is at the inversion centre (choice 2).
TEST(HMSymbol, EveryTabulatedSymbolGivesGemmisGroup) {
  // The table has to be loaded before the loop walks it.
  quellix::sgtables::Load_Space_Group_Info_Table();
  const auto& table = quellix::sgtables::Space_Group_Info_Table;
  int compared = 0;
  std::vector<std::string> refused;
  for (const auto& row : table) {
    // The blanks that pad the table's names are cut off; otherwise neither the comparison with
    // ":1" names nor the lookup by name would work on the bare symbol.
    const std::string hm = std::string(quellix::strings::Trim_Right(row.HM_Symbol));
    if (hm.find(':') != std::string::npos) continue;
    SCOPED_TRACE(hm);
    // A plain name that also has a ":1" row means origin choice 2 in this table, which is asked of
    // gemmi with ":2". With a row "P N N N:1" present, "P N N N" is looked up as "P N N N:2".
    const bool has_choice_1 = std::any_of(table.begin(), table.end(), [&](const auto& other) {
      return std::string(quellix::strings::Trim_Right(other.HM_Symbol)) == hm + ":1";
    });
    const gemmi::SpaceGroup* sg = gemmi::find_spacegroup_by_name(has_choice_1 ? hm + ":2" : hm);
    std::vector<sgtest::Op> expected;
    if (sg) {
      expected = sgtest::group_from_hall(sg->hall);
      EXPECT_EQ(sg->number, row.Group_Number);
    } else {
      // Settings gemmi does not name (centred triclinic cells and the like): its reading of the
      // table's Hall symbol.
      expected = sgtest::group_from_hall(std::string(quellix::strings::Trim_Right(row.Hall_Symbol)));
    }
    const Parsed p = Parse(hm);
    // Refusals are collected in table order instead of failing at once, and the whole list is
    // compared after the loop.
    if (Symmetry_Error_Flag) {
      refused.push_back(hm + "  [" + Symmetry_Error_Text + "]");
      continue;
    }
    ++compared;
    // This uses the centrings set by the Parse call for this same row, so no other parse may come
    // between the two.
    EXPECT_EQ(Expanded(p), expected);
  }
  // Guards against a loop that passes because it skipped nearly everything.
  EXPECT_GT(compared, 400);
  // Four tabulated names whose group the symbol rules do not build; the builder of space groups
  // takes them from their Hall symbols. The parser refuses them instead of building another
  // group (C -4 b 2 would be C -4 m 2, C 4 2 21 would be C 4 2 2).
  const std::vector<std::string> expected_refusals = {
      "B A M B  [ The symbol names no space group: B A M B]",
      "C 4 2 21  [ The symbol names no space group: C 4 2 21]",
      "C -4 B 2  [ The symbol names no space group: C -4 B 2]",
      "F -4 D 2  [ The symbol names no space group: F -4 D 2]",
  };
  // Comparing the full list fails in both directions: when another symbol is refused, and when one
  // of these four starts to be accepted.
  EXPECT_EQ(refused, expected_refusals);
}

// Refused symbols: the message, and the state left behind (identity and zeros, the centre code
// and the current lattice untouched; crystal system, lattice index and lattice symbol as far as
// the reading got).
TEST(HMSymbol, RefusedSymbols) {
  // Two of the messages have a carriage return in the middle. Holding it in a std::string also
  // lets the literals around it be joined with +.
  const std::string cr(1, '\r');
  // This message ends with the symbol in upper case, whatever case was given.
  const std::string no_group = " The symbol names no space group: ";
  struct Case {
    std::string symbol, message;
    // These show how far the reading got. "P 5" fails after the system was set to 2 and the
    // lattice to 1, while "X 21/c" fails at the lattice letter, with the system still at its
    // starting -7 and the lattice index at 0.
    int system, lattice;
    std::string lattice_symbol;
  };
  const std::vector<Case> cases = {
      {"P 5", " The fivefold axis is not allowed", 2, 1, "mP"},
      {"P 12", " Screw axis: 1 2 not allowed", 1, 1, "aP"},
      {"P 22", " The symbol: 2 has been repeated within the same symmetry direction", 2, 1, "mP"},
      {"P 2m",
       " A rotation axis cannot be immediately followed by a plane" + cr + " within the same symmetry direction", 2, 1,
       "mP"},
      {"P m2",
       " A mirror plane cannot be immediately followed by a rotation axis" + cr + " within the same symmetry direction",
       2, 1, "mP"},
      {"Pmna", " There is more than one plane within the same symmetry direction", 2, 1, "mP"},
      {"P e", " The symbol: E is not allowed", 2, 1, "mP"},
      {"R -3 m :H", " The symbol: : is not allowed", 5, 6, "hR"},
      {"X 21/c", " Wrong space-group symbol: X 21/c", -7, 0, "??"},
      {"  ", " Wrong space-group symbol:", -7, 0, "??"},
      // Symbols that pass the syntax checks but name no space group.
      {"P 4/m -3 2/m", no_group + "P 4/M -3 2/M", 4, 1, "tP"},  // full symbol of P m -3 m, read as tetragonal
      {"P 2 2 2 2", no_group + "P 2 2 2 2", 3, 1, "oP"},        // a fourth direction
      {"P 21/cc", no_group + "P 21/CC", 2, 1, "mP"},            // a word longer than any direction
      {"P63/mmc", no_group + "P63/MMC", 6, 1, "hP"},
      {"P", no_group + "P", 2, 1, "mP"},
      {"P 1 1 1", no_group + "P 1 1 1", 2, 1, "mP"},
      {"P 3 2 2", no_group + "P 3 2 2", 5, 1, "hP"},  // twofold axes along [100] and [1-10] make a sixfold
      {"P 4 2", no_group + "P 4 2", 4, 1, "tP"},
      {"P m m", no_group + "P M M", 3, 1, "oP"},
      {"P 2 2 1", no_group + "P 2 2 1", 3, 1, "oP"},
      {"A 4", no_group + "A 4", 4, 2, "tA"},  // the A centring is not kept by the fourfold axis
      {"I 3", no_group + "I 3", 5, 5, "hI"},
      {"P 2/4", no_group + "P 2/4", 4, 1, "tP"},
      {"P -2", no_group + "P -2", 1, 1, "aP"},
      {"P 4 a m", no_group + "P 4 A M", 4, 1, "tP"},  // the rules build P 4 m m
      {"P 3/m", no_group + "P 3/M", 5, 1, "hP"},
      {"P b 2 2", no_group + "P B 2 2", 3, 1, "oP"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.symbol);
    // F is set before each case because no symbol in the list has an F lattice. A refused call
    // that replaced the current lattice would then be seen in the letter or in the number of
    // centrings.
    Make_Centring_Vectors("F");
    const Parsed p = Parse(c.symbol);
    EXPECT_TRUE(Symmetry_Error_Flag);
    EXPECT_EQ(Symmetry_Error_Text, c.message);
    EXPECT_EQ(p.system, c.system);
    EXPECT_EQ(p.lattice, c.lattice);
    EXPECT_EQ(p.lattice_symbol, c.lattice_symbol);
    EXPECT_EQ(p.centre, -7);
    EXPECT_EQ(p.count, 1);
    EXPECT_EQ(To_Op(p.rotations[0], p.translations[0]), sgtest::identity());
    for (int k = 1; k < Max_HM_Operators; ++k) {
      EXPECT_EQ(p.rotations[k], Mat3i{});
      EXPECT_EQ(p.translations[k], Vec3f{});
    }
    EXPECT_EQ(Current_Lattice_Letter, 'F');
    EXPECT_EQ(Current_Num_Centrings, 4);
  }
  // A successful call clears an earlier error.
  Parse("P 21/c");
  // The last case of the loop left the flag set, and nothing but this call of the parser has run
  // since.
  EXPECT_FALSE(Symmetry_Error_Flag);
  EXPECT_TRUE(Symmetry_Error_Text.empty());
  EXPECT_EQ(Current_Lattice_Letter, 'P');
}

// The same group whatever the spelling: blanks, case, the full monoclinic form.
TEST(HMSymbol, SpellingsOfOneGroup) {
  const std::vector<std::vector<std::string>> groups = {
      {"P 21/c", "P21/c", "p 21/c", "   P 1 21/c 1", "P 1 21/C 1"},
      {"P 21 21 21", "p 21 21 21"},
      {"F d -3 m", "f d -3 m", "F D 3 M"},
      {"P 2/m 2/m 2/m", "P m m m"},
  };
  for (const auto& spellings : groups) {
    const Parsed first = Parse(spellings[0]);
    ASSERT_FALSE(Symmetry_Error_Flag) << spellings[0];
    // Taken before the other spellings are parsed, since Expanded reads the current centrings.
    // Whole groups are compared, so a spelling may arrive at other reduced operators or another
    // order and still agree.
    const auto reference = Expanded(first);
    for (const auto& s : spellings) {
      SCOPED_TRACE(s);
      const Parsed p = Parse(s);
      ASSERT_FALSE(Symmetry_Error_Flag) << Symmetry_Error_Text;
      EXPECT_EQ(p.system, first.system);
      EXPECT_EQ(p.lattice_symbol, first.lattice_symbol);
      EXPECT_EQ(Expanded(p), reference);
    }
  }
}

TEST(HMSymbol, SyntaxCheckOnItsOwn) {
  HM_Direction_Table d;
  // The table is declared without values, so each direction is filled with blanks, which mark
  // unused places, before any characters are set.
  for (auto& row : d) row.fill(' ');
  d[0] = {'2', '1', '/', 'C'};
  // An error left from before must be cleared by the check itself, with no reset by the caller.
  Set_Symmetry_Error("earlier");
  Check_HM_Symbol_Syntax(d);
  EXPECT_FALSE(Symmetry_Error_Flag);
  // In a screw axis the second digit has to be smaller than the first: 65 passes, while 24 below
  // does not.
  d[2] = {'6', '5', ' ', ' '};
  Check_HM_Symbol_Syntax(d);
  EXPECT_FALSE(Symmetry_Error_Flag) << "65 is a screw axis";
  d[2] = {'4', '2', '/', 'N'};
  Check_HM_Symbol_Syntax(d);
  EXPECT_FALSE(Symmetry_Error_Flag);
  // The directions on both sides are still valid, so the message has to come from the middle one.
  d[1] = {'2', '4', ' ', ' '};
  Check_HM_Symbol_Syntax(d);
  EXPECT_EQ(Symmetry_Error_Text, " Screw axis: 2 4 not allowed");
}

// The cases fix how blanks and case count. Trailing blanks do not matter for axis digits, plane
// letters and axis letters ("3  ", "D ", "Z "), but "3  " is no decimal digit although "3" is.
// Plane letters must be upper case, while "x" and "Z " both pass as axis letters. An empty text
// fails all four tests.
TEST(HMSymbol, CharacterTests) {
  struct Case {
    std::string text;
    bool axis_digit, plane_letter, decimal_digit, axis_letter;
  };
  const std::vector<Case> cases = {
      {"3", true, false, true, false},    {"3  ", true, false, false, false}, {"7", false, false, true, false},
      {"33", false, false, false, false}, {"12", false, false, true, false},  {"M", false, true, false, false},
      {"m", false, false, false, false},  {"d ", false, false, false, false}, {"D ", false, true, false, false},
      {"x", false, false, false, true},   {"Z ", false, false, false, true},  {"w", false, false, false, false},
      {"", false, false, false, false},
  };
  for (const auto& c : cases) {
    // The quotes make trailing blanks and the empty text visible in a failure message.
    SCOPED_TRACE("'" + c.text + "'");
    EXPECT_EQ(Is_Axis_Digit(c.text), c.axis_digit);
    EXPECT_EQ(Is_Plane_Letter(c.text), c.plane_letter);
    EXPECT_EQ(Is_Decimal_Digit(c.text), c.decimal_digit);
    EXPECT_EQ(Is_Axis_Letter(c.text), c.axis_letter);
  }
}

TEST(HMSymbol, ReduceVectorsToCell) {
  std::vector<Vec3f> v = {{-0.25f, 1.0f, 2.5f}, {0.5f, -3.0f, 0.0f}, {1.5f, 1.5f, 1.5f}};
  int centre = -1;
  // The first argument limits how many vectors are reduced, and the second selects the code
  // written to centre: 0 gives 2 and 1 gives 1. Reduction brings -0.25 to 0.75, 2.5 to 0.5, and
  // 1.0 and -3.0 to 0. These values are exact in binary, so plain equality is enough.
  Reduce_Vectors_To_Cell(2, 0, v, &centre);
  EXPECT_EQ(centre, 2);
  EXPECT_EQ(v[0], (Vec3f{0.75f, 0.0f, 0.5f}));
  EXPECT_EQ(v[1], (Vec3f{0.5f, 0.0f, 0.0f}));
  EXPECT_EQ(v[2], (Vec3f{1.5f, 1.5f, 1.5f})) << "only the first n";
  // With a count of zero no vector changes, but the centre code is still written.
  Reduce_Vectors_To_Cell(0, 1, v, &centre);
  EXPECT_EQ(centre, 1);
  EXPECT_EQ(v[2], (Vec3f{1.5f, 1.5f, 1.5f}));
  Reduce_Vectors_To_Cell(10, 1, v);  // a count beyond the list stops at its end
  EXPECT_EQ(v[2], (Vec3f{0.5f, 0.5f, 0.5f}));
}

TEST(HMOperators, ProductWithAndWithoutReduction) {
  // A twofold screw axis along z. Applied twice, its translation is R t + t = 0,0,1/2 + 0,0,1/2 =
  // 0,0,1, which reduces to zero; with the last argument false the full 1 is kept.
  Symmetry_Operator_Type screw{{{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}, {0.0f, 0.0f, 0.5f}};
  const Symmetry_Operator_Type reduced = Multiply_Symmetry_Operators_Reduced(screw, screw);
  EXPECT_EQ(reduced.Rotation, (Mat3i{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}));
  EXPECT_EQ(reduced.Translation, (Vec3f{0.0f, 0.0f, 0.0f}));
  EXPECT_EQ(Multiply_Symmetry_Operators_Reduced(screw, screw, false).Translation, (Vec3f{0.0f, 0.0f, 1.0f}));
  // op1 after op2: the translation of op2 is turned by op1.
  Symmetry_Operator_Type four{{{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}}, {0.0f, 0.0f, 0.25f}};
  // The fourfold rotation turns 1/2,0,0 into 0,1/2,0, and adding its own 1/4 along z gives
  // 0,1/2,1/4. The opposite order would give 1/2,0,1/4, so this pair tells the two conventions
  // apart.
  Symmetry_Operator_Type shift{{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0.5f, 0.0f, 0.0f}};
  EXPECT_EQ(Multiply_Symmetry_Operators_Reduced(four, shift).Translation, (Vec3f{0.0f, 0.5f, 0.25f}));
}

TEST(HMSymbol, ReadAgainGivesTheSameOperatorsAndLattice) {
  // A symbol read again (after others, in other case and spacing, after a refused one) leaves the
  // same results, operators and current lattice; a refused symbol stays refused.
  struct Seen {
    Parsed p;
    char letter;
    int index;
    std::vector<Vec3f> vectors;
  };
  auto read = [](const std::string& symbol) {
    // Braced initialisers are evaluated from left to right, so the symbol is parsed before the
    // lattice letter and index are read. Reordering the fields of Seen would store the lattice of
    // the previous symbol.
    Seen s{Parse(symbol), Current_Lattice_Letter, Current_Lattice_Index, {}};
    // Copies just the entries in use; whatever lies beyond the current number of centrings is not
    // part of the result.
    s.vectors.assign(Current_Centring_Vectors.begin(), Current_Centring_Vectors.begin() + Current_Num_Centrings);
    EXPECT_FALSE(Symmetry_Error_Flag) << symbol << ": " << Symmetry_Error_Text;
    return s;
  };
  // Stricter than comparing expanded groups: the operators must agree in order and in exact float
  // value, and the unused slots are compared as well.
  auto expect_same = [](const Seen& a, const Seen& b) {
    EXPECT_EQ(a.p.system, b.p.system);
    EXPECT_EQ(a.p.centre, b.p.centre);
    EXPECT_EQ(a.p.lattice, b.p.lattice);
    EXPECT_EQ(a.p.count, b.p.count);
    EXPECT_EQ(a.p.lattice_symbol, b.p.lattice_symbol);
    EXPECT_EQ(a.p.rotations, b.p.rotations);
    EXPECT_EQ(a.p.translations, b.p.translations);
    EXPECT_EQ(a.letter, b.letter);
    EXPECT_EQ(a.index, b.index);
    EXPECT_EQ(a.vectors, b.vectors);
  };
  const std::vector<std::vector<std::string>> spellings = {{"F d -3 m", "f d -3 m", "  F D -3 M"},
                                                           {"R -3 c", "r -3 c"},
                                                           {"P 21/c", " p 21/C"},
                                                           {"I 41/a m d", "i 41/A M D"}};
  for (const auto& names : spellings) {
    SCOPED_TRACE(names[0]);
    const Seen first = read(names[0]);
    // Moves the current lattice away from that of the first reading, so the following reads have
    // to set it again themselves and cannot merely find it in place.
    read("P 1");
    Make_Centring_Vectors("F");
    for (const std::string& other : names) expect_same(first, read(other));
    Make_Centring_Vectors("I");
    const Parsed refused = Parse("P 4 3 3");
    EXPECT_TRUE(Symmetry_Error_Flag);
    EXPECT_EQ(refused.count, 1);
    EXPECT_EQ(Current_Lattice_Letter, 'I');
    // A refusal in between must not disturb a later reading of a good symbol.
    expect_same(first, read(names[0]));
  }
  // The same symbol was refused in each pass of the loop, with accepted ones read in between; it
  // must be refused again and still give just the identity.
  const Parsed again = Parse("P 4 3 3");
  EXPECT_TRUE(Symmetry_Error_Flag);
  EXPECT_EQ(again.count, 1);
}

// Pelgrin's formula decoder against periodictable's parser, and its text utilities.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "text_utilities.h"

namespace {

using namespace pelgrin;

// Checks the formula decoder and the text helpers by calling them directly and comparing what they
// leave in their output arguments. Element totals are first compared with a table of formulas read
// from the test data, then hand-written formulas fix the order of entries, the handling of blanks
// and the refusals. The later tests run small strings through the cleaning, number, word and
// bracket helpers. Output variables are reused from call to call, so each call has to replace what
// the one before it left, and the order of the calls matters.
TEST(PelgrinFormula, ElementCountsAgreeWithPeriodictable) {
  std::ifstream in(std::string(TARNVALE_TEST_DATA) + "/pelgrin/formulas.txt");
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::string formula, pair;
    s >> formula;
    // The rest of a line holds symbol:count pairs, so "H2O H:2 O:1" would give expected["H"] = 2
    // and expected["O"] = 1.
    std::map<std::string, double> expected;
    while (s >> pair) expected[pair.substr(0, pair.find(':'))] = std::stod(pair.substr(pair.find(':') + 1));
    std::vector<std::string> symbols;
    std::vector<float> counts;
    int distinct = 0;
    ASSERT_TRUE(Decode_Chemical_Formula(formula, symbols, counts, &distinct)) << formula;
    std::map<std::string, double> got;
    // The decoder returns one entry per occurrence, so repeats are summed first: CH3COOH lists H
    // with 3 and again with 1, which makes 4.
    for (std::size_t k = 0; k < symbols.size(); ++k) got[symbols[k]] += counts[k];
    EXPECT_EQ(distinct, std::ssize(expected)) << formula;
    // The sizes must agree before the loop below, because got[el] inserts a zero for a symbol that
    // is absent.
    ASSERT_EQ(got.size(), expected.size()) << formula;
    for (const auto& [el, c] : expected) EXPECT_NEAR(got[el], c, 1e-5) << formula << " " << el;
    ++n;
  }
  // A data file that cannot be opened ends the loop at once with n = 0, and this check turns that
  // into a failure.
  EXPECT_GE(n, 15);
}

TEST(PelgrinFormula, EntriesInOrderBlanksSkippedAndLimits) {
  std::vector<std::string> s;
  std::vector<float> c;
  int d = 0;
  ASSERT_TRUE(Decode_Chemical_Formula("CH3COOH", s, c, &d));
  EXPECT_EQ(s, (std::vector<std::string>{"C", "H", "C", "O", "O", "H"}));
  EXPECT_EQ(d, 3);
  ASSERT_TRUE(Decode_Chemical_Formula("(OH)(H2O)", s, c, &d));
  EXPECT_EQ(s, (std::vector<std::string>{"O", "H", "H", "O"}));
  EXPECT_EQ(c, (std::vector<float>{1, 1, 2, 1}));
  EXPECT_EQ(d, 2);
  // A blank between a symbol and its count, or between two symbols, is no species.
  ASSERT_TRUE(Decode_Chemical_Formula("Ti2.000O 4.000", s, c, &d));
  EXPECT_EQ(s, (std::vector<std::string>{"Ti", "O"}));
  EXPECT_EQ(c, (std::vector<float>{2, 4}));
  ASSERT_TRUE(Decode_Chemical_Formula("H2 O", s, c, &d));
  EXPECT_EQ(s, (std::vector<std::string>{"H", "O"}));
  // More entries than the tables hold, unbalanced or foreign text: refused, nothing filled.
  EXPECT_FALSE(Decode_Chemical_Formula("HHHHHHHHHHHHHHHHHHHHH", s, c, &d, 20));
  // s still held the entries of "H2 O" before the refused call, so an empty list shows that
  // refusal clears old results.
  EXPECT_TRUE(s.empty());
  EXPECT_TRUE(Decode_Chemical_Formula("HHHHHHHHHHHHHHHHHHHH", s, c, &d, 20));
  // In turn: a bracket left open, one closed without opening, a symbol without its capital, a
  // number with two points, and a foreign character.
  for (const char* bad : {"Ca(OH", "Ca)2", "ca", "Fe2..", "Fe$"})
    EXPECT_FALSE(Decode_Chemical_Formula(bad, s, c, &d)) << bad;
}

TEST(PelgrinText, CleaningAndNumbers) {
  struct Row {
    std::string in, compressed, deleted;
  };
  for (const Row& r : std::vector<Row>{{"  a\tb  c ", "a b c", "abc"},
                                       {"   ", "", ""},
                                       {" a\x01"
                                        "b",
                                        "ab", "ab"}}) {
    std::string a = r.in, b = r.in;
    Compress_Blanks(a);
    Delete_Blanks(b);
    EXPECT_EQ(a, r.compressed) << r.in;
    EXPECT_EQ(b, r.deleted) << r.in;
  }
  const std::vector<std::pair<std::string, std::string>> zeros = {
      {"1.500", "1.5"}, {"2.000", "2.0"}, {"1.5000E+01", "1.5E+01"}, {"100", "100"}, {"0", "0"}};
  // One digit stays after the point, so 2.000 becomes 2.0, an exponent is kept, and 100 has no
  // point and is left alone.
  for (const auto& [in, out] : zeros) EXPECT_EQ(Strip_Trailing_Zeros(in), out) << in;
  // The value -7 is a marker: it must survive both failing reads below.
  float v = -7;
  int st = 0;
  Read_Real4_From_Text("1.5E", v, st);
  EXPECT_EQ(st, 3);
  // 1.0E39 is well formed but exceeds the largest float, about 3.4E38, so its status differs from
  // that of the incomplete exponent.
  Read_Real4_From_Text("1.0E39", v, st);
  EXPECT_EQ(st, 15);
  EXPECT_FLOAT_EQ(v, -7);
  Read_Real4_From_Text("2.5", v, st);
  EXPECT_EQ(st, 0);
  EXPECT_FLOAT_EQ(v, 2.5f);
  int i = 0;
  // Halves round away from zero; truncation or rounding to even would give 2 for 2.5.
  for (const auto& [text, expected] : std::vector<std::pair<std::string, int>>{{"2.5", 3}, {"-2.5", -3}, {"7", 7}}) {
    Read_Int4_From_Text(text, i, st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(i, expected) << text;
  }
  Read_Int4_From_Text("3000000000", i, st);
  EXPECT_EQ(st, 15);
  std::string t = "gvary scalef cell xfract";
  Remove_First_Substring(t, "cell");
  // The blanks on both sides of the removed word stay, which leaves two in a row.
  EXPECT_EQ(t, "gvary scalef  xfract");
  EXPECT_EQ(Upper_Case_Outside_Quotes("ab 'cd' \"ef\" gh"), "AB 'cd' \"ef\" GH");
  // A quote that is not closed protects the text up to its end.
  EXPECT_EQ(Lower_Case_Outside_Quotes("AB 'CD"), "ab 'CD");
}

TEST(PelgrinText, WordsShiftsBracketsAndValues) {
  std::vector<std::string> w(5);
  int n = 0;
  Split_Delimited_Words("ab  cd", " ", w, n);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(w[0], "ab");
  EXPECT_EQ(w[1], "cd");
  // The text is a\,b,c: the escaped comma stays in the word and loses its backslash.
  Split_Delimited_Words("a\\,b,c", ",", w, n);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(w[0], "a,b");
  Split_Delimited_Words("(OH)(H2O)", "()", w, n);
  // A delimiter at the very start yields an empty first word, whereas the run of two blanks above
  // counted as one separator.
  EXPECT_EQ(w[0], "");
  EXPECT_EQ(w[1], "OH");
  std::vector<std::string> one(1);
  Split_Delimited_Words("a b c", " ", one, n);
  EXPECT_EQ(n, 3);  // counted beyond the capacity
  std::string t = "x ,y z", token;
  char sep = 0;
  Cut_Next_Token(t, ",", token, &sep);
  EXPECT_EQ(token, "x ");
  EXPECT_EQ(sep, ',');
  EXPECT_EQ(t, "y z");
  std::string s = "abcd";
  Shift_Text(s, 2);
  EXPECT_EQ(s, "  ab");
  s = "abcd";
  Shift_Text(s, -2);
  EXPECT_EQ(s, "cd  ");
  s = "abcd";
  Shift_Text(s, 4);
  EXPECT_EQ(s, "    ");
  s = "abcdef";
  Insert_Text(s, "XY ", 3);
  // Columns count from 1 and the length stays 6: XY goes in at column 3 without its trailing
  // blank, and e and f fall off the end.
  EXPECT_EQ(s, "abXYcd");
  s = "  a1b\\\\c";
  Remove_Escapes(s);
  EXPECT_EQ(s, "a1b\\c");
  Keep_Letters_Only(s);
  EXPECT_EQ(s, "abc");
  int match = -1;
  // Positions count from 1, so the outer brackets are at 2 and 8; starting on the closing one
  // searches backwards.
  Find_Matching_Delimiter("a(b(c)d)e", 2, match);
  EXPECT_EQ(match, 8);
  Find_Matching_Delimiter("a(b(c)d)e", 8, match);
  EXPECT_EQ(match, 2);
  // Without this reset match would keep the 2 of the last call if a start on a letter leaves it
  // untouched.
  match = -1;
  Find_Matching_Delimiter("a(b(c)d)e", 1, match);
  EXPECT_EQ(match, -1);
  Find_Matching_Delimiter("a(bc", 2, match);
  EXPECT_EQ(match, -1);
  std::string text;
  EXPECT_TRUE(Write_Value_To_Text(3.14159, text, "f8.3"));
  EXPECT_EQ(text, "3.142");
  EXPECT_TRUE(Write_Value_To_Text(42, text, "i5"));
  EXPECT_EQ(text, "42");
  long long big = 0;
  int st = 0;
  Read_Int8_From_Text("5000000000.4", big, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(big, 5000000000LL);
  std::string group = "H2O";
  std::vector<std::string> sy;
  std::vector<float> co;
  int entries = 0;
  Decode_Formula_Group(group, sy, co, entries);
  EXPECT_EQ(entries, 2);
  EXPECT_EQ(co, (std::vector<float>{2, 1}));
  // The group text is consumed while it is decoded.
  EXPECT_TRUE(group.empty());
}

}  // namespace

// First words, quoted words, numbers and value(uncertainty) pairs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "strings/fixed_text.h"
#include "strings/trimming.h"
#include "strings/words_and_numbers.h"

using namespace quellix::strings;

// Exercises the readers that take words and numbers out of a line, from cutting one word to
// reading values with uncertainties. Split_Into_Words, GETNUM and Get_Numbers_Sigma fill arrays
// sized by the caller, return a count and report faults through String_Error_Flag and
// String_Error_Message. Read_Number_Sigma_Word reports by its return value instead and is checked
// against Get_Numbers_Sigma. Arrays and outputs often start with odd values, so that an element
// left unwritten can be told from one set to zero.
TEST(CutFirstWord, TakesWordsOffTheFrontAndMovesTheRestLeft) {
  std::string text = "  ab  cd";
  int rest = -1, length = -1;
  std::string word = "junk";
  Cut_First_Word(text, &rest, &word, &length);
  EXPECT_EQ(word, "ab");
  EXPECT_EQ(length, 2);
  // The text keeps its 8 characters: "cd" moves to the front and six blanks follow. The value in
  // rest counts only what is left without padding, here 2, so a loop can cut words until it
  // reaches 0.
  EXPECT_EQ(text, "cd      ");
  EXPECT_EQ(rest, 2);

  Cut_First_Word(text, &rest, &word, &length);
  EXPECT_EQ(word, "cd");
  EXPECT_EQ(text, std::string(8, ' '));
  EXPECT_EQ(rest, 0);

  Cut_First_Word(text, &rest, &word, &length);
  EXPECT_EQ(word, "") << "a blank word";
  EXPECT_EQ(length, 0);
  EXPECT_EQ(rest, 0);
  EXPECT_EQ(text.size(), 8u);
}

TEST(CutFirstWord, WholeTextWordsOneCharacterTextsAndTabs) {
  std::string text = "abcdef";
  std::string word;
  int length = 0;
  // A null pointer for rest is accepted, and the length argument may be left out, as in the call
  // on "a\tb c" below.
  Cut_First_Word(text, nullptr, &word, &length);
  EXPECT_EQ(Fit_Text(word, 3), "abc") << "a caller with a 3-character word cuts it";
  EXPECT_EQ(length, 6) << "the length counts the whole word";
  EXPECT_EQ(text, "      ");

  text = "x";
  Cut_First_Word(text, nullptr, &word, &length);
  EXPECT_EQ(word, "x");
  EXPECT_EQ(text, " ");

  text = "a\tb c";
  int rest = 0;
  Cut_First_Word(text, &rest, &word);
  EXPECT_EQ(word, "a\tb") << "a TAB does not split a word";
  EXPECT_EQ(rest, 1);

  text = "";
  Cut_First_Word(text, &rest, &word, &length);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(text, "");
}

TEST(SplitIntoWords, PlainAndQuotedWords) {
  struct Case {
    std::string line;
    std::size_t size;
    std::vector<std::string> expected;
    int count;
    std::string message;
  };
  // When the array is full the count still includes the word that did not fit: "a b c" with size 2
  // stores "a" and "b" and gives 3. A caller must therefore check the error flag before using
  // count as an index limit. Quoted words keep leading blanks but lose trailing ones.
  const std::vector<Case> cases = {
      {R"(C1 "Fe 2" x)", 5, {"C1", "Fe 2", "x"}, 3, ""},
      {R"(a"b c")", 5, {"a\"b", "c\""}, 2, ""},  // a quote inside a word is ordinary
      {R"("ab"cd)", 5, {"ab", "cd"}, 2, ""},     // the closing quote ends the word
      {R"(" lead  " z)", 5, {" lead", "z"}, 2, ""},
      {R"(p ")", 5, {"p"}, 1, "Non balanced quotes!"},
      {R"(a "" b)", 5, {"a"}, 1, ""},  // an empty pair ends the split
      {R"(a "   " b)", 5, {"a"}, 1, ""},
      {"a b c", 2, {"a", "b"}, 3, "Dimension of DIRE exceeded"},
      {"a", 0, {}, 1, "Dimension of DIRE exceeded"},
      {"     ", 3, {}, 0, ""},
      {"", 3, {}, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // Elements past the last word must still read "old": the split leaves them alone, unlike
    // GETNUM, which sets unused elements to zero.
    std::vector<std::string> words(c.size, "old");
    int count = -1;
    Split_Into_Words(c.line, words, count);
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(String_Error_Flag, !c.message.empty());
    EXPECT_EQ(String_Error_Message, c.message);
    for (std::size_t i = 0; i < c.size; ++i)
      EXPECT_EQ(words[i], i < c.expected.size() ? c.expected[i] : "old") << "element " << i;
  }
}

TEST(GETNUM, ReadsEveryWordAsRealAndInteger) {
  struct Case {
    std::string text;
    std::vector<float> reals;
    std::vector<int> integers;
  };
  // The integer is the mantissa cut toward zero, without the exponent: "-3.5" gives -3, and "1e2"
  // gives the real 100 but the integer 1.
  const std::vector<Case> cases = {
      {" 12  -3.5 1e2 ", {12.0f, -3.5f, 100.0f}, {12, -3, 1}},
      {"1.5E+3", {1500.0f}, {1}},
      {"1.5E-3", {0.0015f}, {1}},
      {"2.5E3 -7.9", {2500.0f, -7.9f}, {2, -7}},  // the integer is never scaled
      {".5 5. -.25", {0.5f, 5.0f, -0.25f}, {0, 5, 0}},
      {"1E 1E- 1e+", {1.0f, 1.0f, 1.0f}, {1, 1, 1}},      // an empty exponent is 0
      {"0E50 1E-50", {0.0f, 0.0f}, {0, 1}},               // zero stays zero; underflow gives zero
      {"123456789012", {123456789012.0f}, {2147483647}},  // the integer saturates
      {"", {}, {}},
      {"    ", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Starting from 9 shows that elements beyond the numbers read are set to zero and do not keep
    // old contents.
    std::vector<float> reals(5, 9.0f);
    std::vector<int> integers(5, 9);
    int count = -1;
    GETNUM(c.text, reals, integers, count);
    EXPECT_FALSE(String_Error_Flag) << String_Error_Message;
    ASSERT_EQ(count, static_cast<int>(c.reals.size()));
    for (std::size_t i = 0; i < 5; ++i) {
      EXPECT_FLOAT_EQ(reals[i], i < c.reals.size() ? c.reals[i] : 0.0f) << "element " << i;
      EXPECT_EQ(integers[i], i < c.integers.size() ? c.integers[i] : 0) << "element " << i;
    }
  }
}

TEST(GETNUM, AgreesWithTheCLibraryOnWellFormedNumbers) {
  const std::vector<std::string> words = {"3.14159", "-0.000123", "6.02214E23", "1.602E-19", "98765.4321",
                                          "7",       "-42.0",     "0.1",        "2.5e+10",   "1234567.8"};
  for (const auto& w : words) {
    SCOPED_TRACE(w);
    std::vector<float> reals(1);
    std::vector<int> integers(1);
    int count = 0;
    GETNUM(w, reals, integers, count);
    ASSERT_EQ(count, 1);
    const float expected = std::strtof(w.c_str(), nullptr);
    // The relative tolerance is a few units of single precision, so the result need not equal that
    // of strtof to the last bit.
    EXPECT_NEAR(reals[0], expected, 4e-7f * std::fabs(expected));
    // The integer is the mantissa's part before the point.
    const std::string mantissa = w.substr(0, w.find_first_of("eE"));
    // Using the mantissa alone keeps the conversion in range: "6.02214E23" is compared as 6, where
    // converting the full value to int would be undefined.
    EXPECT_EQ(integers[0], static_cast<int>(std::trunc(std::strtod(mantissa.c_str(), nullptr))));
  }
}

TEST(GETNUM, RefusesWordsThatAreNotNumbers) {
  // Messages are kept without their trailing blank.
  const std::string not_a_number = "The variable cannot be computed as a number in GETNUM";
  const std::string limits = "Limits of digit variable exceeded in GETNUM";
  struct Case {
    std::string text;
    std::string message;
    int count;  // numbers read before the failing word
  };
  // A leading plus sign is refused, though one inside an exponent is read, as in "1e+". Misplaced
  // minus signs and faults in the exponent give the limits message, as do values above about
  // 3.4e38. Reading stops at the first bad word: "4 5-6 7" gives a count of 1 and the 7 is not
  // counted.
  const std::vector<Case> cases = {
      {"+5", not_a_number, 0},       {"x1", not_a_number, 0},
      {"1,5", not_a_number, 0},      {"7 1+2", not_a_number, 1},
      {"4 5-6 7", limits, 1},        {"--1", limits, 0},
      {"1E2.5", limits, 0},          {"1E2E3", limits, 0},
      {"2 1.2.3", not_a_number, 1},  // a second point is no number, not 1.23
      {"E", not_a_number, 0},        // nor is a word without a digit
      {"-", not_a_number, 0},        {".", not_a_number, 0},
      {"-.", not_a_number, 0},       {"E5", not_a_number, 0},
      {"-E", not_a_number, 0},       {"1E39", limits, 0},  // beyond single precision
      {"-3E99999999999", limits, 0}, {"1" + std::string(40, '0'), limits, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<float> reals(4);
    std::vector<int> integers(4);
    int count = -1;
    GETNUM(c.text, reals, integers, count);
    EXPECT_TRUE(String_Error_Flag);
    EXPECT_EQ(String_Error_Message, c.message);
    EXPECT_EQ(count, c.count);
  }
}

TEST(GETNUM, NeverWritesBeyondTheArrays) {
  // The arrays differ in size on purpose: the shorter one sets the limit, so the third number is
  // refused and reals[2] stays 0 although it has room.
  std::vector<float> reals(3);
  std::vector<int> integers(2);
  int count = 0;
  GETNUM("1 2 3", reals, integers, count);
  EXPECT_TRUE(String_Error_Flag);
  EXPECT_EQ(String_Error_Message, "Too many numbers for the arrays in GETNUM");
  EXPECT_EQ(count, 2);
  EXPECT_EQ(reals, (std::vector<float>{1.0f, 2.0f, 0.0f}));

  // Empty arrays are no fault by themselves as long as the text holds no number.
  std::vector<float> none;
  std::vector<int> no_integers;
  GETNUM("   ", none, no_integers, count);
  EXPECT_FALSE(String_Error_Flag);
  EXPECT_EQ(count, 0);
}

TEST(GetNumbersSigma, ValuesWithUncertaintiesInUnitsOfTheLastPlace) {
  struct Case {
    std::string line;
    std::vector<float> values;
    std::vector<float> sigmas;
  };
  // The digits in parentheses count units of the value's last decimal place: "1.2345(12)" has four
  // decimals, so 12 stands for 0.0012. An exponent shifts both parts: "1.25e-2(4)" gives 4 times
  // 10^-2 times 10^-2, or 0.0004. A line with only a comment succeeds with a count of 0, while an
  // empty line is a fault.
  const std::vector<Case> cases = {
      {"1.2345(12) -0.05(3) 7 ! comment", {1.2345f, -0.05f, 7.0f}, {0.0012f, 0.03f, 0.0f}},
      {"12(3) 1.234(5) 5.(2)", {12.0f, 1.234f, 5.0f}, {3.0f, 0.005f, 2.0f}},
      {"2(1)x", {2.0f}, {1.0f}},        // after the ")" the word is ignored
      {"1.5E2(3)", {150.0f}, {30.0f}},  // the exponent scales the uncertainty too
      {"1.25e-2(4) 3E1(2)", {0.0125f, 30.0f}, {0.0004f, 20.0f}},
      {"! only a comment", {}, {}},
      {"  4 # 5", {4.0f}, {0.0f}},
      {"1.0(0)", {1.0f}, {0.0f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<float> values(4, 9.0f), sigmas(4, 9.0f);
    int count = -1;
    Get_Numbers_Sigma(c.line, values, sigmas, count);
    EXPECT_FALSE(String_Error_Flag) << String_Error_Message;
    ASSERT_EQ(count, static_cast<int>(c.values.size()));
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_FLOAT_EQ(values[i], i < c.values.size() ? c.values[i] : 0.0f) << "element " << i;
      EXPECT_FLOAT_EQ(sigmas[i], i < c.sigmas.size() ? c.sigmas[i] : 0.0f) << "element " << i;
    }
  }
}

TEST(GetNumbersSigma, Faults) {
  struct Case {
    std::string line;
    std::string message;
    int count;
  };
  // Parentheses are matched before the value is read, so "1.0(" fails with a count of 0. In
  // "1.0()" the value is already stored when the empty uncertainty fails, which leaves 1. A caller
  // must look at the flag, because a count above 0 does not mean the line was good.
  const std::vector<Case> cases = {
      {"1.0(", "Wrong format using Standard values", 0},
      {"1.0)", "Wrong format using Standard values", 0},
      {"1.0)(5", "Wrong format using Standard values", 0},
      {"(5)", "Bad format", 0},
      {"1.0()", "Bad format", 1},  // the value stays counted
      {"1.0(x)", "Bad format", 1},
      {"1.0(-5)", "Bad format", 1},  // an uncertainty is never negative
      {"   ", "Blank line", 0},
      {"", "Blank line", 0},
      {"3 # 4 ! 5", "Bad format", 1},  // the cut is at the "!", so "#" is read as a word
      {"1 abc", "Bad format", 1},
      {"1.2.3(4)", "Bad format", 0},
      {"1 2 3 4 5", "Too many numbers for the arrays", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<float> values(4), sigmas(4);
    int count = -1;
    Get_Numbers_Sigma(c.line, values, sigmas, count);
    EXPECT_TRUE(String_Error_Flag);
    EXPECT_EQ(String_Error_Message, c.message);
    EXPECT_EQ(count, c.count);
  }
}

// The one-word reader gives what the line reader gives for that word alone, values, their
// uncertainties and refusals alike, and never sets the module's error.
TEST(ReadNumberSigmaWord, AgreesWithTheLineReaderOnOneWord) {
  const std::vector<std::string> words = {
      "1", "-0.05(3)", "1.5E2(3)", "1.25e-2(4)", "5.(2)", "2(1)x", "1.0(0)", "1.0(", "1.0)", "(5)", "1.0()", "1.0(-5)",
      "1.2.3", "abc", "+1", "1e40", ".5", "0.1234567890123456789", "-", "1d5", "1#2", "1!2", "1 2", "",
      // The plain decimal forms, read on a road of their own, and words just outside them.
      "-0", "-0.0(1)", "12", "0.00012(3)", "-12.5(15)", "3.(1)", "-.5(1)", "1.(0)", "0.25(10)", "7(0)",
      "123456789012345678901234567890123456789012", "1(99999999999999999999999999999999999999999)",
      "0.000000000000000000000000000000000000000000000000000000000000000000000012(3)", "1.5(3)(4)", "1.5(3", "--1",
      "1-", "1.5(3.5)", "1.5( 3)", "-(1)", ".(1)", "1.5((3))"};
  for (const std::string& word : words) {
    SCOPED_TRACE(word);
    std::vector<float> values(1), sigmas(1);
    int count = 0;
    Get_Numbers_Sigma(word, values, sigmas, count);
    // Arrays of one element make "1 2" an error here, so a successful line read stands for exactly
    // one number.
    const bool line_read = !String_Error_Flag && count == 1;
    // Any error of the line reader must be cleared first, or the check after the word reader could
    // not show that it leaves the flag alone.
    Reset_String_Error();
    float value = -7.0f, sigma = -7.0f;
    const bool read = Read_Number_Sigma_Word(word, value, sigma);
    EXPECT_FALSE(String_Error_Flag);
    // Words with a blank, "!" or "#" are refused though the line reader cuts them.
    const bool cut = word.find_first_of(" !#") != std::string::npos;
    // "1!2" and "1#2" are read as 1 by the line reader, which drops the comment, but the word
    // reader must refuse them.
    EXPECT_EQ(read, line_read && !cut);
    // After a refusal nothing is asked of value and sigma.
    if (!read) continue;
    // Exact equality is intended: both readers must round the same way, including on words with
    // far more digits than a float holds.
    EXPECT_EQ(value, values[0]);
    // Since -0.0 equals 0.0 in a comparison, the sign of words such as "-0" needs its own check.
    EXPECT_EQ(std::signbit(value), std::signbit(values[0]));
    EXPECT_EQ(sigma, sigmas[0]);
  }
}

TEST(SplitWordsAt, RunsOfSeparatorsMakeOneBreakAndNoEmptyWords) {
  struct Case {
    std::string text;
    std::string_view separators;
    std::vector<std::string> words;
  };
  // Quotes have no meaning here, unlike in Split_Into_Words: "\"a b\"" breaks at the blank. A
  // comma separates only if the given set holds it, so "x,y" stays one word with Blanks_Tabs_CR.
  const std::vector<Case> cases = {
      {"", Blanks_Tabs_CR, {}},         {" \t\r ", Blanks_Tabs_CR, {}},
      {"a", Blanks_Tabs_CR, {"a"}},     {"\tfmap  1.5\r", Blanks_Tabs_CR, {"fmap", "1.5"}},
      {"x,y", Blanks_Tabs_CR, {"x,y"}}, {"1, 2,,3\t4 ", Blanks_Commas_Tabs, {"1", "2", "3", "4"}},
      {",,", Blanks_Commas_Tabs, {}},   {"\"a b\"", Blanks_Commas_Tabs, {"\"a", "b\""}},
  };
  for (const Case& c : cases) EXPECT_EQ(Split_Words_At(c.text, c.separators), c.words) << '"' << c.text << '"';

  // Append_Words_At adds behind what the vector already holds, so one vector can collect the words
  // of several lines.
  std::vector<std::string> words = {"kept"};
  Append_Words_At("u v", Blanks_Commas_Tabs, words);
  EXPECT_EQ(words, (std::vector<std::string>{"kept", "u", "v"}));
}

// A word single precision cannot hold as a number (nan, an infinity, a real beyond its range, in
// any case, with a sign or an exponent letter d or q) is told from a finite number and from a
// word that is no number; a line holds one when any of its words is one.
TEST(NotFiniteNumberWord, TellsUnusableNumbersFromFiniteOnesAndFromOtherWords) {
  // The largest single precision value is about 3.4028e38, so "3.4e38" is finite and "1e39" is
  // not. Underflow counts as finite, as "1e-50" shows. "0x1p200" would be far too large if read as
  // hexadecimal, but that notation is no number here.
  const struct {
    const char* word;
    bool not_finite;
  } cases[] = {{"nan", true},      {"-NaN", true},   {"inf", true},         {"+Infinity", true},
               {"1e39", true},     {"-1d39", true},  {"2q40", true},        {"1e400", true},
               {"3.4e38", false},  {"1e-50", false}, {"2147483648", false}, {"12.5", false},
               {"0x1p200", false}, {"nano", false},  {"", false},           {"1 e39", false}};
  for (const auto& c : cases) EXPECT_EQ(Not_Finite_Number_Word(c.word), c.not_finite) << '"' << c.word << '"';
  // The separators decide what a word is, so the answer depends on them as much as on the text.
  EXPECT_TRUE(Holds_Not_Finite_Number_Word("   1 inf   1   10.00", " ,\t\r"));
  EXPECT_TRUE(Holds_Not_Finite_Number_Word("1,2,nan", " ,\t\r"));
  EXPECT_FALSE(Holds_Not_Finite_Number_Word("1,2,nan", " \t\r"));  // "1,2,nan" is one word, no number
  EXPECT_FALSE(Holds_Not_Finite_Number_Word("  0 1 0 10.0 1.0  title", " ,\t\r"));
}

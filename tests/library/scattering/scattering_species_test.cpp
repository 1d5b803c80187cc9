// Species lines of an input file: the three kinds of line, symbols, failures with their
// messages, the limit on the number of entries, allocation, and the form factor.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "scattering/scattering_species.h"

namespace qs = quellix::scattering;

namespace {

// NLines is set next to Line because the structure keeps the count apart from the vector, and the
// two must agree.
quellix::structures::File_Lines_Type lines_of(const std::vector<std::string>& text) {
  quellix::structures::File_Lines_Type lines;
  lines.Line = text;
  lines.NLines = static_cast<int>(text.size());
  return lines;
}

struct Read_Result {
  qs::Scattering_Species_Type list;
  bool ok = false;
  std::string mess;
};

// The three entries allocated beforehand stand for an earlier result. With them in place, a list
// that comes back empty shows that the read cleared it, on success as on failure.
Read_Result read(const std::vector<std::string>& text, bool prefill = true) {
  Read_Result r;
  if (prefill) qs::Allocate_Scattering_Species(3, r.list);  // a read starts from an empty list
  qs::Read_Scattering_Species(lines_of(text), r.list, r.ok, r.mess);
  return r;
}

// The count and the arrays are stored separately, so both are checked.
void expect_empty(const qs::Scattering_Species_Type& list) {
  EXPECT_EQ(list.Num_Species, 0);
  EXPECT_TRUE(list.Symb.empty());
  EXPECT_TRUE(list.Br.empty());
  EXPECT_TRUE(list.Xcoef.empty());
}

}  // namespace

TEST(ScatteringSpecies, LinesOfEachKindGiveOneEntryEach) {
  // Four lines count: the keyword may be indented or in lower case, as in "   b_Fe". The title,
  // the "!" comment, the blank line and CELL are passed over without an error.
  const Read_Result r = read({"TITLE a test", "! B_Xx 9 9 comment", "   b_Fe  0.5  0.0", "DELT_Fe -1.5 3.5",
                              "XCOEFF_Abcdef 1 2 3 4 5 6 7 8 9", "B_ 0.25,0.125", "", "CELL 5 5 5 90 90 90"});
  ASSERT_TRUE(r.ok) << r.mess;
  EXPECT_EQ(r.mess, "");
  ASSERT_EQ(r.list.Num_Species, 4);
  // Symbols keep at most four characters and are padded to six, so "Abcdef" becomes "Abcd  " and a
  // bare "B_" gives six blanks. The two Fe lines stay separate entries; they are not merged by
  // symbol.
  EXPECT_EQ(r.list.Symb, (std::vector<std::string>{"Fe    ", "Fe    ", "Abcd  ", "      "}));
  // Entries follow line order, and values a line does not supply stay zero. The comma in
  // "0.25,0.125" separates numbers as a blank does.
  EXPECT_EQ(r.list.Br, (std::vector<float>{0.5f, 0.0f, 0.0f, 0.25f}));
  EXPECT_EQ(r.list.Bi, (std::vector<float>{0.0f, 0.0f, 0.0f, 0.125f}));
  EXPECT_EQ(r.list.Dfp, (std::vector<float>{0.0f, -1.5f, 0.0f, 0.0f}));
  EXPECT_EQ(r.list.Dfpp, (std::vector<float>{0.0f, 3.5f, 0.0f, 0.0f}));
  for (int k : {0, 1, 3}) {
    EXPECT_EQ(r.list.Xcoef[k].a, (std::array<float, 4>{}));
    EXPECT_EQ(r.list.Xcoef[k].c, 0.0f);
  }
  // The nine numbers fill a, then b, then c. Label carries no padding, unlike Symb, and Z stays 0
  // after a read.
  const qs::Xray_Form_Factor_Type& x = r.list.Xcoef[2];
  EXPECT_EQ(x.Label, "Abcd");
  EXPECT_EQ(x.Z, 0);
  EXPECT_EQ(x.a, (std::array<float, 4>{1, 2, 3, 4}));
  EXPECT_EQ(x.b, (std::array<float, 4>{5, 6, 7, 8}));
  EXPECT_EQ(x.c, 9.0f);
}

TEST(ScatteringSpecies, NoSpeciesLinesGiveAnEmptyList) {
  for (const auto& text : {std::vector<std::string>{}, std::vector<std::string>{"TITLE x", "  ", "BOX 1 2 3"}}) {
    const Read_Result r = read(text);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.mess, "");
    expect_empty(r.list);
  }
}

TEST(ScatteringSpecies, UnreadableValuesFailWithTheirLine) {
  struct Case {
    std::string line, message;
  };
  // Too few numbers fail just as a word in place of a number does. The message quotes the line
  // without its outer blanks.
  const std::vector<Case> cases = {
      {"B_Fe 0.5", "Error reading scattering length on line containing: B_Fe 0.5"},
      {"  DELT_O -1.5 x   ", "Error reading anomalous scattering terms on line containing: DELT_O -1.5 x"},
      {"XCOEFF_C 1 2 3 4 5 6 7 8",
       "Error reading X-ray scattering coefficients on line containing: XCOEFF_C 1 2 3 4 5 6 7 8"},
      {"B_Fe", "Error reading scattering length on line containing: B_Fe"},
  };
  for (const Case& c : cases) {
    // The valid line before the bad one must not survive as a partial list.
    const Read_Result r = read({"B_Ni 1.03 0.0", c.line, "B_Cu 0.77 0.0"});
    EXPECT_FALSE(r.ok) << c.line;
    EXPECT_EQ(r.mess, c.message);
    expect_empty(r.list);
  }
}

TEST(ScatteringSpecies, TwentyLinesAreTheLimit) {
  std::vector<std::string> text;
  for (int i = 0; i < 20; ++i) text.push_back("B_S" + std::to_string(i) + " " + std::to_string(i) + " 0");
  Read_Result r = read(text);
  ASSERT_TRUE(r.ok) << r.mess;
  ASSERT_EQ(r.list.Num_Species, 20);
  EXPECT_EQ(r.list.Symb[19], "S19   ");
  EXPECT_EQ(r.list.Br[19], 19.0f);
  // The 21st entry is of another kind, so the limit covers all kinds together.
  text.push_back("DELT_Fe 1 2");
  r = read(text);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.mess, "The number of additional scattering factors is limited to  20 !!!");
  expect_empty(r.list);
  // A bad line beyond the limit reports its own fault.
  text.push_back("B_Fe 1");
  // Reading therefore has to go on past the 21st entry, or this line would never be parsed.
  r = read(text);
  EXPECT_EQ(r.mess, "Error reading scattering length on line containing: B_Fe 1");
}

TEST(ScatteringSpecies, AllocationGivesZeroedEntries) {
  qs::Scattering_Species_Type list;
  qs::Allocate_Scattering_Species(2, list);
  // These values lie inside the new size, where a plain vector resize would keep them.
  list.Br[1] = 4.0f;
  list.Xcoef[0].a[2] = 1.0f;
  list.Symb[0] = "Fe    ";
  qs::Allocate_Scattering_Species(3, list);
  EXPECT_EQ(list.Num_Species, 3);
  ASSERT_EQ(list.Br.size(), 3u);
  EXPECT_EQ(list.Br[1], 0.0f);
  EXPECT_EQ(list.Xcoef[0].a[2], 0.0f);
  EXPECT_EQ(list.Symb[0], "      ");
  EXPECT_EQ(list.Dfpp.size(), 3u);
  // A negative count gives empty arrays.
  qs::Allocate_Scattering_Species(-2, list);
  EXPECT_TRUE(list.Br.empty());
}

TEST(ScatteringSpecies, XrayFormFactor) {
  // Fe coefficients of the usual four-Gaussian fit.
  const std::array<float, 4> a = {11.7695f, 7.3573f, 3.5222f, 2.3045f}, b = {4.7611f, 0.3072f, 15.3535f, 76.8805f};
  const float c = 1.0369f;
  // At s = 0 each exponential is 1, which leaves the sum of a plus c, 25.9904.
  EXPECT_FLOAT_EQ(qs::Calc_Xray_Form_Factor(0.0f, a, b, c), 11.7695f + 7.3573f + 3.5222f + 2.3045f + 1.0369f);
  const float s = 0.3f;
  double expected = c;
  // The function takes s and squares it itself: with b = 4.7611 and s = 0.3 the exponent is about
  // -0.4285.
  for (int i = 0; i < 4; ++i) expected += a[i] * std::exp(-b[i] * s * s);
  EXPECT_NEAR(qs::Calc_Xray_Form_Factor(s, a, b, c), expected, 1e-5);
}

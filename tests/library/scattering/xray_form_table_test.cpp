// X-ray form-factor table: printed entries, search by label, evaluation and agreement with an
// independent evaluation of the same published coefficients.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "scattering/xray_form_table.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"

namespace sc = quellix::scattering;

namespace {

// Gives each test a freshly loaded table and empties it afterwards. The table is a global of the
// scattering namespace, so a test that edits a row, as the one clearing Tabulated does, relies on
// this free and reload to keep its change from the next test.
class XrayFormTable : public ::testing::Test {
 protected:
  void SetUp() override { sc::Load_Xray_Form_Table(); }
  void TearDown() override { sc::Free_Xray_Form_Table(); }
  // Returns the row by reference, so the result is usable just while the table stays loaded. A
  // miss is recorded with EXPECT, since the fatal ASSERT macros need a function returning void,
  // and row 0 then stands in so that the caller still has a row to read.
  static const sc::Xray_Form_Factor_Type& Entry(std::string_view key) {
    const int i = sc::Find_Xray_Form_Factor(key);
    EXPECT_GE(i, 0) << key;
    return sc::Xray_Form_Table.at(i < 0 ? 0 : i);
  }
};

// Electrons of a species: Z minus the charge of an ion label ("fe+3", "o-2").
int Electrons(const sc::Xray_Form_Factor_Type& e) {
  // The sign is searched for because its place depends on the length of the element symbol: index
  // 2 in "fe+3", index 1 in "o-2 ".
  const std::size_t sign = e.Label.find_first_of("+-");
  if (sign == std::string::npos) return e.Z;
  // One digit is read after the sign, so "fe+3" gives 26 - 3 = 23 electrons and "o-2 " gives 8 + 2
  // = 10.
  const int charge = e.Label[sign + 1] - '0';
  return e.Label[sign] == '+' ? e.Z - charge : e.Z + charge;
}

}  // namespace

TEST_F(XrayFormTable, PrintedEntriesAreStoredExactly) {
  struct Row {
    // Numbered from one, while the table is indexed from zero: entry 54 ("fe+3") is index 53, the
    // value the lookup tests expect.
    int entry;
    const char* label;
    int z;
    std::array<float, 4> a, b;
    float c;
  };
  // The sample takes in rows with negative coefficients, a row whose fourth term is zero (mo+6)
  // and the three rows 212 to 214 that follow the atomic-number sequence.
  const std::vector<Row> rows = {
      {1, "h   ", 1, {0.493002f, 0.322912f, 0.140191f, 0.040810f}, {10.5109f, 26.1257f, 3.14236f, 57.7997f}, 0.003038f},
      {9, "c   ", 6, {2.31f, 1.02f, 1.5886f, 0.865f}, {20.8439f, 10.2075f, 0.5687f, 51.6512f}, 0.2156f},
      {10, "cv  ", 6, {2.26069f, 1.56165f, 1.05075f, 0.839259f}, {22.6907f, 0.656665f, 9.75618f, 55.5949f}, 0.286977f},
      {12, "o   ", 8, {3.0485f, 2.2868f, 1.5463f, 0.867f}, {13.2771f, 5.7011f, 0.3239f, 32.9089f}, 0.2508f},
      {13, "o-1 ", 8, {4.1916f, 1.63969f, 1.52673f, -20.307f}, {12.8573f, 4.17236f, 47.0179f, -0.01404f}, 21.9412f},
      {32, "k+1 ", 19, {7.9578f, 7.4917f, 6.359f, 1.1915f}, {12.6331f, 0.7674f, -0.002f, 31.9128f}, -4.9978f},
      {52, "fe  ", 26, {11.7695f, 7.3573f, 3.5222f, 2.3045f}, {4.7611f, 0.3072f, 15.3535f, 76.8805f}, 1.0369f},
      {54, "fe+3", 26, {11.1764f, 7.3863f, 3.3948f, 0.0724f}, {4.6147f, 0.3005f, 11.6729f, 38.5566f}, 0.9707f},
      {89, "mo+6", 42, {17.8871f, 11.175f, 6.57891f, 0}, {1.03649f, 8.48061f, 0.058881f, 0}, 0.344941f},
      {212, "o-2 ", 8, {3.75040f, 2.84294f, 1.54298f, 1.62091f}, {16.5151f, 6.59203f, 0.319201f, 43.3486f}, 0.242060f},
      {213, "ze  ", 1, {0, 0, 0, 0}, {0, 0, 0, 0}, 0},
      {214,
       "d   ",
       1,
       {0.493002f, 0.322912f, 0.140191f, 0.040810f},
       {10.5109f, 26.1257f, 3.14236f, 57.7997f},
       0.003038f},
  };
  // Fatal on purpose: the loop indexes the table without a bounds check.
  ASSERT_EQ(sc::Xray_Form_Table.size(), 214u);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.entry);
    const sc::Xray_Form_Factor_Type& e = sc::Xray_Form_Table[r.entry - 1];
    EXPECT_EQ(e.Label, r.label);
    EXPECT_EQ(e.Z, r.z);
    // Compared without a tolerance, so a coefficient that differs in its last float bit fails.
    EXPECT_EQ(e.a, r.a);
    EXPECT_EQ(e.b, r.b);
    EXPECT_EQ(e.c, r.c);
    EXPECT_TRUE(e.Tabulated);
  }
}

TEST_F(XrayFormTable, LabelsAreUniqueLowerCaseAndInAtomicNumberOrder) {
  std::set<std::string> labels;
  int previous_z = 0;
  // Stops before the last three rows, o-2, ze and d, whose Z of 8, 1 and 1 would break the order
  // after californium at index 210.
  for (int i = 0; i < 211; ++i) {
    const sc::Xray_Form_Factor_Type& e = sc::Xray_Form_Table[i];
    labels.insert(e.Label);
    EXPECT_EQ(e.Label.size(), 4u);
    EXPECT_EQ(quellix::strings::Make_Lower_Case(e.Label), e.Label);
    EXPECT_NE(e.Label[0], ' ');
    // Equal numbers are allowed because an atom and its ions share one Z.
    EXPECT_GE(e.Z, previous_z) << e.Label;
    previous_z = e.Z;
  }
  EXPECT_EQ(sc::Xray_Form_Table[210].Label, "cf  ");
  EXPECT_EQ(sc::Xray_Form_Table[210].Z, 98);
  // The set drops duplicates, so 211 labels left from 211 rows means that no two are equal.
  EXPECT_EQ(labels.size(), 211u);
}

TEST_F(XrayFormTable, FindByLabel) {
  using quellix::strings::Adjust_Left;
  // Adjust_Left works in place and turns this into a key that is found at 51, while the same text
  // with its leading blank is expected to miss.
  std::string left = " fe ";
  Adjust_Left(left);
  struct Case {
    std::string key;
    int index;
  };
  // Lookup is case-sensitive, so callers have to lower the key first. Padding works one way: "fe"
  // is found, but the five characters of "fe+3 " are not, although the extra one is a blank.
  for (const Case& c : std::vector<Case>{{"fe+3", 53},
                                         {quellix::strings::Make_Lower_Case("FE+3"), 53},
                                         {"FE+3", -1},
                                         {"fe3 ", -1},
                                         {"fe3+", -1},
                                         {" fe ", -1},
                                         {left, 51},
                                         {"fe", 51},  // a shorter key is taken blank-padded
                                         {"fe+3 ", -1},
                                         {"d", 213},
                                         {"d   ", 213},
                                         {"ze  ", 212},
                                         {"xx  ", -1}}) {
    // The brackets make leading and trailing blanks of the key visible in a failure message.
    SCOPED_TRACE("[" + c.key + "]");
    EXPECT_EQ(sc::Find_Xray_Form_Factor(c.key), c.index);
  }
}

TEST_F(XrayFormTable, EveryEntryIsTabulatedAndAnUntabulatedOneIsNeverFound) {
  for (std::size_t i = 0; i < sc::Xray_Form_Table.size(); ++i) {
    const sc::Xray_Form_Factor_Type& e = sc::Xray_Form_Table[i];
    EXPECT_TRUE(e.Tabulated) << e.Label;
    // Getting back its own index also shows that no earlier row shares the label, this time over
    // the whole table.
    EXPECT_EQ(sc::Find_Xray_Form_Factor(e.Label), static_cast<int>(i)) << e.Label;
  }
  // A row whose coefficients were not tabulated must not be taken for a form factor.
  ASSERT_EQ(sc::Xray_Form_Table[52].Label, "fe+2");
  // Edits the shared table directly; the fixture frees it after the test, so the row is not left
  // cleared.
  sc::Xray_Form_Table[52].Tabulated = false;
  EXPECT_EQ(sc::Find_Xray_Form_Factor("fe+2"), -1);
}

// Every row against cctbx's copy of the table (scripts/reference/make_xray_it1992_reference.py):
// each coefficient equal to the table's within its printed digits (half a unit of its last
// decimal), and f(s) as cctbx evaluates it up to s = 2, O2- (whose row once tended to 1.594
// instead of the core's 0.67) among them. The rows the table does not hold are the program's own:
// the zero scatterer and deuterium (hydrogen's row).
TEST_F(XrayFormTable, EveryRowEqualsTheTableWithinItsPrintedDigits) {
  std::ifstream in(std::string(TARNVALE_TEST_DATA) + "/scattering/xray_it1992_reference.txt");
  ASSERT_TRUE(in) << "missing reference table";
  std::string line;
  std::vector<float> s_values;
  std::set<std::string> compared;
  while (std::getline(in, line)) {
    if (line.starts_with("# s = ")) {
      // The s values follow the colon of this header line. They must be read before the first data
      // row, which uses them.
      std::istringstream header(line.substr(line.find(':') + 1));
      for (float s; header >> s;) s_values.push_back(s);
    }
    if (line.starts_with("#")) continue;
    std::istringstream row(line);
    std::string label;
    int z = 0;
    row >> label >> z;
    SCOPED_TRACE(label);
    const int i = sc::Find_Xray_Form_Factor(quellix::strings::Fit_Text(label, 4));
    // Must be fatal, because -1 would be used as an index on the next line.
    ASSERT_GE(i, 0);
    const sc::Xray_Form_Factor_Type& e = sc::Xray_Form_Table[i];
    EXPECT_EQ(e.Z, z);
    // Laid out as a1..a4, b1..b4, c, the order in which the row lists its nine coefficients.
    std::vector<float> stored(e.a.begin(), e.a.end());
    stored.insert(stored.end(), e.b.begin(), e.b.end());
    stored.push_back(e.c);
    for (float value : stored) {
      // Read as text rather than as a number, because the count of printed decimals sets the
      // tolerance.
      std::string printed;
      row >> printed;
      const std::size_t point = printed.find('.');
      // For "2.31" the size is 4 and the point is at 1, which leaves 2 decimals and a tolerance of
      // 0.005. The small relative term added below allows for float rounding of the stored value.
      const int decimals = point == std::string::npos ? 0 : static_cast<int>(printed.size() - point - 1);
      EXPECT_NEAR(value, std::stod(printed), 0.5 * std::pow(10.0, -decimals) + 1e-6 * std::fabs(value)) << printed;
    }
    ASSERT_EQ(s_values.size(), 6u);
    for (float s : s_values) {
      double expected = 0.0;
      row >> expected;
      // The tolerance is absolute up to 1 and relative above it: 1e-4 for an expected 0.5, 1e-3
      // for an expected 10.
      EXPECT_NEAR(sc::Xray_Form_Factor(e, s), expected, 1e-4 * std::max(1.0, std::fabs(expected))) << "s=" << s;
      // The label here is the bare token from the file, without the padding blank that the stored
      // label has.
      if (label == "o-2") {
        EXPECT_NEAR(sc::Xray_Form_Factor(e, s), expected, 0.01 * expected) << "s=" << s;
      }
    }
    compared.insert(e.Label);
  }
  // 214 rows less the two that are the program's own; a row repeated in the file would not raise
  // the count.
  EXPECT_EQ(compared.size(), 212u);
  EXPECT_EQ(compared.count("o-2 "), 1u);
  std::vector<std::string> not_in_source;
  for (const sc::Xray_Form_Factor_Type& e : sc::Xray_Form_Table)
    if (compared.count(e.Label) == 0) not_in_source.push_back(e.Label);
  EXPECT_EQ(not_in_source, (std::vector<std::string>{"ze  ", "d   "}));
}

TEST_F(XrayFormTable, ValuesAtZeroAndAtHalf) {
  struct Case {
    const char* key;
    // NAN in f_half marks a species for which just the value at zero is checked.
    float f0, f_half;
  };
  for (const Case& c : std::vector<Case>{{"h   ", 0.999953f, 0.1030f},
                                         {"c   ", 5.9992f, 1.6858f},
                                         {"o   ", 7.9994f, NAN},
                                         {"fe  ", 25.9904f, 11.5057f},
                                         {"fe+3", 23.0006f, NAN},
                                         {"o-2 ", 9.99929f, 2.27419f},
                                         {"ze  ", 0.0f, 0.0f},
                                         {"d   ", 0.999953f, 0.1030f}}) {
    SCOPED_TRACE(c.key);
    const sc::Xray_Form_Factor_Type& e = Entry(c.key);
    // At s = 0 each exponential is 1, so the result is the sum of the a values plus c: for o-2,
    // 9.75723 + 0.24206 = 9.99929.
    EXPECT_NEAR(sc::Xray_Form_Factor(e, 0.0f), c.f0, 2e-4f);
    if (!std::isnan(c.f_half)) {
      EXPECT_NEAR(sc::Xray_Form_Factor(e, 0.5f), c.f_half, 1e-4f);
    }
  }
  // Follows from the X-ray value as 0.023934 (Z - f) / s^2: 0.023934 * (6 - 1.6858) / 0.25 =
  // 0.4130.
  EXPECT_NEAR(sc::Electron_Form_Factor(Entry("c   "), 0.5f), 0.4130f, 1e-4f);
  EXPECT_EQ(sc::Xray_Form_Factor(Entry("ze  "), 1.3f), 0.0f);
  // At s = 0 the neutral-atom limit 0.023934 sum a_i b_i stands for the 0/0 of the formula.
  const sc::Xray_Form_Factor_Type& c = Entry("c   ");
  // The sum of the products is about 104.14, so the limit is about 2.4926.
  EXPECT_NEAR(sc::Electron_Form_Factor(c, 0.0f),
              0.023934f * (2.31f * 20.8439f + 1.02f * 10.2075f + 1.5886f * 0.5687f + 0.865f * 51.6512f), 1e-4f);
}

TEST_F(XrayFormTable, ElectronCountAtZero) {
  for (const sc::Xray_Form_Factor_Type& e : sc::Xray_Form_Table) {
    // The zero scatterer has Z = 1 but scatters nothing, so its f(0) of 0 would fail the electron
    // count.
    if (!e.Tabulated || e.Label == "ze  ") continue;
    SCOPED_TRACE(e.Label);
    // The coefficients are a fit, so f(0) comes close to a whole number without reaching it:
    // 23.0006 for fe+3 against 23.
    EXPECT_NEAR(sc::Xray_Form_Factor(e, 0.0f), static_cast<float>(Electrons(e)), 0.06f);
    EXPECT_GE(e.Z, 1);
    EXPECT_LE(e.Z, 98);
  }
}

// The reference holds f(s) of the neutral atoms as evaluated by gemmi from its own copy of the
// published coefficients (scripts/reference/make_scattering_reference.py).
TEST_F(XrayFormTable, AgreesWithIndependentEvaluation) {
  std::ifstream in(std::string(TARNVALE_TEST_DATA) + "/scattering/xray_form_reference.txt");
  ASSERT_TRUE(in) << "missing reference table";
  std::string line;
  std::getline(in, line);
  // The first line is skipped by overwriting it; the second holds the s values after its colon.
  std::getline(in, line);
  std::vector<float> s_values;
  {
    std::istringstream header(line.substr(line.find(':') + 1));
    float s;
    while (header >> s) s_values.push_back(s);
  }
  ASSERT_EQ(s_values.size(), 10u);
  int elements = 0;
  while (std::getline(in, line)) {
    std::istringstream row(line);
    std::string symbol;
    int z;
    row >> symbol >> z;
    const int i = sc::Find_Xray_Form_Factor(quellix::strings::Fit_Text(symbol, 4));
    ASSERT_GE(i, 0) << symbol;
    const sc::Xray_Form_Factor_Type& e = sc::Xray_Form_Table[i];
    EXPECT_EQ(e.Z, z);
    for (float s : s_values) {
      double expected;
      row >> expected;
      SCOPED_TRACE(symbol + " s=" + std::to_string(s));
      // Scales with the electron count, since f does: for iron the limit is 2e-5 * 26 + 1e-5 =
      // 5.3e-4.
      EXPECT_NEAR(sc::Xray_Form_Factor(e, s), expected, 2e-5 * z + 1e-5);
    }
    ++elements;
  }
  // One row for each element from hydrogen to californium; a truncated file would otherwise pass
  // unnoticed.
  EXPECT_EQ(elements, 98);
}

// A plain TEST, because the fixture would add its own load and free around the calls being
// checked.
TEST(XrayFormTableLifecycle, LoadFreeReload) {
  sc::Free_Xray_Form_Table();
  // Freeing an already empty table has to be harmless.
  sc::Free_Xray_Form_Table();
  EXPECT_TRUE(sc::Xray_Form_Table.empty());
  EXPECT_EQ(sc::Find_Xray_Form_Factor("fe  "), -1);
  sc::Load_Xray_Form_Table();
  const auto* first = sc::Xray_Form_Table.data();
  // Spoils one coefficient of iron so that the second load can be seen to restore it. The
  // unchanged data address shows that loading over a loaded table refills the same storage.
  sc::Xray_Form_Table[51].c = 0.0f;
  sc::Load_Xray_Form_Table();
  EXPECT_EQ(sc::Xray_Form_Table.data(), first);
  EXPECT_EQ(sc::Xray_Form_Table.size(), 214u);
  EXPECT_EQ(sc::Xray_Form_Table[51].c, 1.0369f);
  sc::Free_Xray_Form_Table();
  EXPECT_TRUE(sc::Xray_Form_Table.empty());
  sc::Load_Xray_Form_Table();
  EXPECT_EQ(sc::Find_Xray_Form_Factor("fe+3"), 53);
  sc::Free_Xray_Form_Table();
}

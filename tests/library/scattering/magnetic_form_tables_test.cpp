// Magnetic form-factor tables: printed rows, the alignment of the four tables, the search by
// label, the keys of magnetic CIF atom types and the values at s = 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "scattering/magnetic_form_tables.h"
#include "strings/fixed_text.h"

namespace sc = quellix::scattering;

namespace {

// The four tables are shared state of the namespace. Each test gets them freshly loaded and leaves
// them empty, so no test depends on the order in which they run.
class MagneticTables : public ::testing::Test {
 protected:
  void SetUp() override { sc::Load_Magnetic_Form_Tables(); }
  void TearDown() override { sc::Free_Magnetic_Form_Tables(); }
};

}  // namespace

TEST_F(MagneticTables, SizesAndAlignment) {
  // The sizes are asserted because the loop below indexes the first 97 records of three tables
  // without further checks.
  ASSERT_EQ(sc::Magnetic_J0_Table.size(), 119u);
  ASSERT_EQ(sc::Magnetic_J2_Table.size(), 97u);
  ASSERT_EQ(sc::Magnetic_J4_Table.size(), 97u);
  ASSERT_EQ(sc::Magnetic_J6_Table.size(), 39u);
  // The first 97 records of the <j0>, <j2> and <j4> tables describe the same ion at the same
  // index. The <j0> records from 97 on have no partner in the other tables.
  for (int i = 0; i < 97; ++i) {
    const std::string& j0 = sc::Magnetic_J0_Table[i].Label;
    EXPECT_EQ(j0[0], 'M');
    // A <j0> label is "M" followed by the ion, so the rest must be padded back to four characters
    // before comparing: "MFE3" gives "FE3" and then "FE3 ".
    EXPECT_EQ(quellix::strings::Fit_Text(j0.substr(1), 4), sc::Magnetic_J2_Table[i].Label) << i;
    EXPECT_EQ(sc::Magnetic_J2_Table[i].Label, sc::Magnetic_J4_Table[i].Label) << i;
    EXPECT_EQ(sc::Magnetic_J2_Record(i), i);
    // The <j6> table covers only the tail of the block, from index 58: 97 - 58 = 39 records, its
    // full size. Earlier ions give -1, which must not be used as an index.
    const int j6 = sc::Magnetic_J6_Record(i);
    if (i >= 58) {
      ASSERT_EQ(j6, i - 58);
      EXPECT_EQ(sc::Magnetic_J6_Table[j6].Label, sc::Magnetic_J2_Table[i].Label) << i;
    } else {
      EXPECT_EQ(j6, -1) << i;
    }
  }
  // Index 97 is the first <j0> record beyond the aligned block, so it has no higher orders.
  EXPECT_EQ(sc::Magnetic_J2_Record(97), -1);
  EXPECT_EQ(sc::Magnetic_J6_Record(98), -1);
  EXPECT_EQ(sc::Magnetic_J2_Table[49].Label, "MO1 ");  // molybdenum 1+ in the <j2> table
  EXPECT_EQ(sc::Magnetic_J6_Table[0].Label, "CE2 ");
}

TEST_F(MagneticTables, PrintedRowsAreStoredExactly) {
  struct Row {
    // The order selects the table, and the record counts from 1, unlike the indices that the
    // search functions return.
    int order, record;
    const char* label;
    // Three pairs of amplitude and exponent, then a constant. At s = 0 the exponentials are 1, so
    // <j0> is the sum of entries 0, 2, 4 and 6.
    std::array<float, 7> coeff;
  };
  // JHO2 is stored twice, as records 111 and 112. Both are listed because dropping one would shift
  // every later record, and with it the indices expected in the other tests.
  const std::vector<Row> rows = {
      {0, 1, "MSC0", {0.2512f, 90.0296f, 0.3290f, 39.4021f, 0.4235f, 14.3222f, -0.0043f}},
      {0, 14, "MCR1", {-0.0977f, 0.0470f, 0.4544f, 26.0054f, 0.5579f, 7.4892f, 0.0831f}},
      {0, 20, "MMN2", {0.4220f, 17.6840f, 0.5948f, 6.0050f, 0.0043f, -0.6090f, -0.0219f}},
      {0, 23, "MMN5", {0.7405f, 5.07409f, 0.29237f, 11.66547f, -1.78834f, 0.00593f, 1.75568f}},
      {0, 27, "MFE3", {0.3972f, 13.2442f, 0.6295f, 4.9034f, -0.0314f, 0.3496f, 0.0044f}},
      {0, 41, "MCU2", {0.0232f, 34.9686f, 0.4023f, 11.5640f, 0.5882f, 3.8428f, -0.0137f}},
      {0, 73, "MHO3", {0.0566f, 18.3176f, 0.3365f, 7.6880f, 0.6317f, 2.9427f, -0.0248f}},
      {0, 97, "MPR3", {0.0504f, 24.9989f, 0.2572f, 12.0377f, 0.7142f, 5.0039f, -0.0219f}},
      {2, 20, "MN2 ", {2.0515f, 15.556f, 1.8841f, 6.063f, 0.4787f, 2.232f, 0.0027f}},
      {2, 23, "MN5 ", {-0.11904f, 6.59893f, -0.23941f, 10.73086f, 0.35048f, 1.49116f, 0.00776f}},
      {2, 27, "FE3 ", {1.3602f, 11.998f, 1.5188f, 5.003f, 0.4705f, 1.991f, 0.0038f}},
      {2, 73, "HO3 ", {0.2188f, 18.516f, 1.0240f, 6.707f, 0.9251f, 2.161f, 0.0268f}},
      {4, 23, "MN5 ", {0.19236f, 0.32487f, 1.67062f, 6.65663f, -1.82036f, 6.19424f, -0.04334f}},
      {4, 27, "FE3 ", {-0.5507f, 11.493f, 0.2153f, 4.906f, 0.3468f, 1.523f, 0.0095f}},
      {4, 73, "HO3 ", {-0.2717f, 9.731f, 0.0474f, 4.638f, 0.2292f, 1.047f, 0.0124f}},
      {2, 97, "PR3 ", {0.8734f, 18.9876f, 1.5594f, 6.0872f, 0.8142f, 2.4150f, 0.0111f}},
      {4, 97, "PR3 ", {-0.3970f, 10.9919f, 0.0818f, 5.9897f, 0.3656f, 1.5021f, 0.0110f}},
      {6, 15, "HO3 ", {-0.0289f, 6.050f, -0.1545f, 2.230f, 0.1550f, 1.260f, 0.0177f}},
      {6, 39, "PR3 ", {-0.0224f, 7.9931f, -0.1202f, 3.9406f, 0.1299f, 0.8938f, 0.0051f}},
      {0, 98, "MO1 ", {0.115285f, 85.1973f, 0.556229f, 25.2522f, 0.332476f, 6.36207f, -0.00460676f}},
      {0, 99, "MXX1", {0, 0, 0, 0, 0, 0, 0}},
      {0, 100, "MXX2", {0, 0, 0, 0, 0, 0, 0}},
      {0, 101, "JCE2", {0.031972f, 8.926222f, 0.265792f, 7.67851f, 0.682151f, 2.329783f, 0.020578f}},
      {0, 102, "JCE3", {0.051183f, 6.115375f, 0.277738f, 7.952485f, 0.654079f, 2.287f, 0.016355f}},
      {0, 103, "JPR3", {0.023288f, 0.582954f, 0.349391f, 5.601756f, 0.615363f, 1.932779f, 0.011454f}},
      {0, 104, "JND2", {0.089354f, 2.282004f, 0.206157f, 1.708607f, 0.669916f, 2.297662f, 0.04839f}},
      {0, 105, "JND3", {0.073287f, 4.412361f, 0.371485f, 4.019648f, 0.539459f, 1.557985f, 0.017335f}},
      {0, 106, "JGD3", {0.060537f, 10.775218f, 0.271475f, 13.097898f, 0.665241f, 3.162837f, 0.001566f}},
      {0, 107, "JTB2", {0.049801f, 18.734161f, 0.277437f, 10.084129f, 0.661194f, 2.745624f, 0.010774f}},
      {0, 108, "JTB3", {0.049792f, 15.112189f, 0.270644f, 9.158312f, 0.679388f, 2.88026f, -0.000131f}},
      {0, 109, "JDY2", {0.175586f, 5.938148f, 0.228867f, 11.464046f, 0.583298f, 2.167554f, 0.011186f}},
      {0, 110, "JDY3", {0.146536f, 12.639305f, 0.375822f, 5.511785f, 0.515731f, 2.090789f, 0.093576f}},
      {0, 111, "JHO2", {0.023234f, 0.70324f, 0.270745f, 9.993475f, 0.677581f, 2.521403f, 0.027101f}},
      {0, 112, "JHO2", {0.023234f, 0.70324f, 0.270745f, 9.993475f, 0.677581f, 2.521403f, 0.027101f}},
      {0, 113, "JHO3", {0.043204f, 0.910121f, 0.279392f, 8.683387f, 0.668537f, 2.417518f, 0.008207f}},
      {0, 114, "JER2", {0.037734f, 6.081446f, 0.256447f, 9.598846f, 0.679204f, 2.139296f, 0.025543f}},
      {0, 115, "JER3", {0.038871f, 5.311772f, 0.259781f, 8.173226f, 0.678414f, 2.082836f, 0.022169f}},
      {0, 116, "JTM2", {0.03767f, 4.455198f, 0.254184f, 9.151058f, 0.677308f, 2.021746f, 0.029718f}},
      {0, 117, "JTM3", {0.028279f, 2.291633f, 0.265583f, 7.7767f, 0.67572f, 2.018924f, 0.029883f}},
      {0, 118, "JYB3", {0.09238f, 2.046342f, 0.258408f, 7.471918f, 0.609716f, 1.913869f, 0.038824f}},
      {0, 119, "JO1 ", {0.115285f, 85.1973f, 0.556229f, 25.2522f, 0.332476f, 6.36207f, -0.00460676f}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.order) + "/" + std::to_string(r.record));
    // An order other than 0, 2 or 4 falls through to the <j6> table.
    const auto& table = r.order == 0   ? sc::Magnetic_J0_Table
                        : r.order == 2 ? sc::Magnetic_J2_Table
                        : r.order == 4 ? sc::Magnetic_J4_Table
                                       : sc::Magnetic_J6_Table;
    EXPECT_EQ(table[r.record - 1].Label, r.label);
    EXPECT_EQ(table[r.record - 1].Coeff, r.coeff);
  }
}

TEST_F(MagneticTables, FindByLabel) {
  struct Case {
    const char* key;
    int record;
  };
  // The search covers the <j0> labels and returns an index from 0, or -1. Short keys are padded
  // ("MO1" finds "MO1 "), but case counts, a leading blank is kept and a longer key is not cut to
  // fit. Of the two JHO2 records the first is returned, index 110.
  for (const Case& c : std::vector<Case>{{"MFE3", 26},
                                         {"MHO3", 72},
                                         {"MPR3", 96},
                                         {"MO1 ", 97},
                                         {"MMO1", 49},
                                         {"JHO2", 110},
                                         {"MXX1", 98},
                                         {"JO1 ", 118},
                                         {"mfe3", -1},
                                         {"FE3 ", -1},
                                         {"MO1", 97},
                                         {" MO1", -1},
                                         {"MFE3 x", -1},
                                         {"JSM3", -1}}) {
    EXPECT_EQ(sc::Find_Magnetic_Form_Factor(c.key), c.record) << c.key;
  }
  // A key leads to a <j0> index and from there to the <j6> index: MHO3 is at 72, and 72 - 58 = 14.
  // Index 96 reaches the last <j6> record, 38, while MFE3 at 26 has none.
  EXPECT_EQ(sc::Magnetic_J6_Record(72), 14);
  EXPECT_EQ(sc::Magnetic_J6_Table[14].Label, "HO3 ");
  EXPECT_EQ(sc::Magnetic_J6_Record(96), 38);
  EXPECT_EQ(sc::Magnetic_J6_Record(26), -1);
  // MXX1 has only zero coefficients, so its form factor is 0 at every s rather than 1 at the
  // origin. It lies outside the first 97 records, which ValuesAtZero holds to a value near 1.
  const sc::Magnetic_Form_Factor_Type& xx = sc::Magnetic_J0_Table[98];
  for (float s2 : {0.0f, 0.1f, 1.0f}) EXPECT_EQ(sc::Magnetic_J0(xx, s2), 0.0f);
}

TEST_F(MagneticTables, MagneticCifKeys) {
  struct Case {
    const char* symbol;
    const char* key;
    int record;  // -1: reported as a miss
    const char* key_found;
  };
  // A symbol without a charge gets a default one: Fe becomes MFE2 and Ho becomes JHO3. Ho, Nd, Sm
  // and Eu ask for a "J" record, the other symbols here for an "M" record.
  for (const Case& c : std::vector<Case>{{"Fe3+", "MFE3", 26, "MFE3"},
                                         {"V3+", "MV3 ", 10, "MV3 "},
                                         {"Fe", "MFE2", 25, "MFE2"},
                                         {"Ho3+", "JHO3", 112, "JHO3"},
                                         {"ho3+", "JHO3", 112, "JHO3"},
                                         {"Ho", "JHO3", 112, "JHO3"},
                                         {"Nd2+", "JND2", 103, "JND2"},
                                         {"Cu2+", "MCU2", 40, "MCU2"},
                                         {"Mn+", "MMN3", 20, "MMN3"},
                                         // no "J" fit: the ion's <j0> of the "M" records
                                         {"Sm3+", "JSM3", 62, "MSM3"},
                                         {"Eu3+", "JEU3", 64, "MEU3"},
                                         {"Xx3+", "MXX3", -1, ""},
                                         {"Sm5+", "JSM5", -1, ""}}) {
    SCOPED_TRACE(c.symbol);
    // The key is built from the symbol alone and may name no record: Xx3+ still gives MXX3.
    EXPECT_EQ(sc::Magnetic_Cif_Key(c.symbol), c.key);
    std::string found = "old";
    // The search may settle on another key than the one built: Sm3+ asks for JSM3 but gets MSM3 at
    // index 62, so the key actually used is reported separately. Sm5+ has neither form and gives
    // -1.
    EXPECT_EQ(sc::Magnetic_Cif_Form_Factor(c.symbol, &found), c.record);
    // On a miss the text is cleared, so the "old" set above must not survive.
    EXPECT_EQ(found, c.key_found);
  }
}

// This key always starts with "M" and adds no default charge: "Ho" gives "MHO " here, but JHO3
// from the magnetic CIF route. It is formed from the text, so no tables are loaded.
TEST(MagneticSpeciesKey, FromChemicalType) {
  struct Case {
    const char* type;
    const char* key;
  };
  for (const Case& c :
       std::vector<Case>{{"Fe3+", "MFE3"}, {"V3+", "MV3 "}, {"mn2+", "MMN2"}, {"Y0", "MY0 "}, {"Ho", "MHO "}})
    EXPECT_EQ(sc::Magnetic_Species_Key(c.type), c.key) << c.type;
}

TEST_F(MagneticTables, ValuesAtZero) {
  // Only the aligned block is checked, because the index also serves the <j2> and <j4> tables.
  for (int i = 0; i < 97; ++i) {
    const sc::Magnetic_Form_Factor_Type& r = sc::Magnetic_J0_Table[i];
    SCOPED_TRACE(r.Label);
    const float j0 = sc::Magnetic_J0(r, 0.0f);
    // The bounds are the extremes of the rounded published coefficients, whose sums miss 1
    // slightly; the 1e-5 leaves room for float summation.
    EXPECT_GE(j0, 0.9977f - 1e-5f);
    EXPECT_LE(j0, 1.0022f + 1e-5f);
    // Exactly 0 is expected although the coefficients do not cancel: for FE3 they sum to 1.3602 +
    // 1.5188 + 0.4705 + 0.0038 = 3.3533. The zero comes from the factor s squared.
    EXPECT_EQ(sc::Magnetic_Jl(sc::Magnetic_J2_Table[i], 0.0f), 0.0f);
    EXPECT_EQ(sc::Magnetic_Jl(sc::Magnetic_J4_Table[i], 0.0f), 0.0f);
    // The form factor falls off with s.
    EXPECT_LT(sc::Magnetic_J0(r, 0.25f), j0);
  }
  // MFE3: 0.3972 + 0.6295 - 0.0314 + 0.0044 = 0.9997.
  EXPECT_NEAR(sc::Magnetic_J0(sc::Magnetic_J0_Table[26], 0.0f), 0.9997f, 1e-5f);
  // MCR1, the lowest sum: -0.0977 + 0.4544 + 0.5579 + 0.0831 = 0.9977.
  EXPECT_NEAR(sc::Magnetic_J0(sc::Magnetic_J0_Table[13], 0.0f), 0.9977f, 1e-5f);
  for (const auto& r : sc::Magnetic_J6_Table) EXPECT_EQ(sc::Magnetic_Jl(r, 0.0f), 0.0f);
}

TEST(MagneticTablesLifecycle, LoadTwiceAndFree) {
  sc::Free_Magnetic_Form_Tables();
  sc::Free_Magnetic_Form_Tables();
  EXPECT_TRUE(sc::Magnetic_J0_Table.empty());
  EXPECT_TRUE(sc::Magnetic_J6_Table.empty());
  // With the tables freed, the search reports a miss and does not load them, unlike the element
  // lookups; callers must load first.
  EXPECT_EQ(sc::Find_Magnetic_Form_Factor("MFE3"), -1);
  sc::Load_Magnetic_Form_Tables();
  const auto* first = sc::Magnetic_J4_Table.data();
  // A full copy, taken before the next line spoils a coefficient; a reference would change along
  // with the table and prove nothing.
  const std::vector<sc::Magnetic_Form_Factor_Type> copy = sc::Magnetic_J4_Table;
  sc::Magnetic_J4_Table[26].Coeff[0] = 5.0f;
  sc::Load_Magnetic_Form_Tables();
  // The second load must restore the values in the same storage, so record pointers held by
  // callers stay valid.
  EXPECT_EQ(sc::Magnetic_J4_Table.data(), first);
  for (std::size_t i = 0; i < copy.size(); ++i) EXPECT_EQ(sc::Magnetic_J4_Table[i].Coeff, copy[i].Coeff);
  sc::Free_Magnetic_Form_Tables();
  EXPECT_TRUE(sc::Magnetic_J2_Table.empty());
  EXPECT_TRUE(sc::Magnetic_J4_Table.empty());
}

// The reference holds <jl>(s) evaluated with numpy from the published coefficients of the data
// file (International Tables Vol. C, 4.4.5; scripts/reference/make_magnetic_reference.py), independently of
// the library's tables and of their evaluation. Every row the tables hold agrees to a few
// hundred-thousandths: the rows taken from the data file exactly, the few rows given in full with
// the four-decimal exponents of the printed tables (Fe3+, Ho3+ <j0> among them) within their rounding.
TEST_F(MagneticTables, AgreesWithThePublishedCoefficients) {
  std::ifstream in(std::string(TARNVALE_TEST_DATA) + "/scattering/magnetic_form_reference.txt");
  ASSERT_TRUE(in) << "missing reference table";
  std::string line;
  // The first line is skipped; the second holds the s values after a colon.
  std::getline(in, line);
  std::getline(in, line);
  std::vector<float> s_values;
  {
    std::istringstream header(line.substr(line.find(':') + 1));
    float s;
    while (header >> s) s_values.push_back(s);
  }
  // Disagreeing rows are collected instead of failing one by one, so a failure prints the whole
  // list.
  std::set<std::string> differing;
  int compared = 0;
  while (std::getline(in, line)) {
    // A row holds the order, the ion and then one value for each s of the header, in the same
    // order.
    std::istringstream row(line);
    int order;
    std::string ion;
    row >> order >> ion;
    const std::string label = quellix::strings::Fit_Text(ion, 4);
    const sc::Magnetic_Form_Factor_Type* record = nullptr;
    // The <j2> labels serve as the index for every order, since they name the ion without a
    // leading "M". The "J" records of the <j0> table are thus left out of the comparison.
    for (int i = 0; i < 97; ++i) {
      if (sc::Magnetic_J2_Table[i].Label != label) continue;
      if (order == 0) record = &sc::Magnetic_J0_Table[i];
      if (order == 2) record = &sc::Magnetic_J2_Table[i];
      if (order == 4) record = &sc::Magnetic_J4_Table[i];
      // The <j6> table is shorter, so its index goes through Magnetic_J6_Record, and an ion
      // without a record stays null.
      if (order == 6 && sc::Magnetic_J6_Record(i) >= 0) record = &sc::Magnetic_J6_Table[sc::Magnetic_J6_Record(i)];
    }
    if (record == nullptr) continue;  // an ion these tables do not hold (O-, the 5d ions)
    ++compared;
    double worst = 0.0;
    for (float s : s_values) {
      double expected;
      row >> expected;
      // The reference is tabulated in s, whereas both functions take s squared.
      const float value = order == 0 ? sc::Magnetic_J0(*record, s * s) : sc::Magnetic_Jl(*record, s * s);
      worst = std::max(worst, std::fabs(value - expected));
    }
    // The largest deviation along the row decides, so a single bad s value is enough to list it.
    if (worst > 1e-4) differing.insert(std::to_string(order) + " " + std::string(quellix::strings::Trim_Right(label)));
  }
  // Guards against a pass with nothing compared, as the set of differences would then be empty
  // too. The searched block offers 3 * 97 + 39 = 330 records.
  EXPECT_GT(compared, 300);
  EXPECT_EQ(differing, std::set<std::string>{});
}

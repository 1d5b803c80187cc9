// Anomalous-dispersion table: printed rows, record order, the wavelength's column and reads.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "scattering/anomalous_table.h"

namespace sc = quellix::scattering;

namespace {

// The table is one global that tests can write to, so it is loaded before each test of this
// fixture and emptied after it. Tests of the wavelength rule and of the tube lines use plain TEST,
// because they read only the line table, which needs no load.
class AnomalousTable : public ::testing::Test {
 protected:
  void SetUp() override { sc::Load_Anomalous_Table(); }
  void TearDown() override { sc::Free_Anomalous_Table(); }
};

}  // namespace

// Floats are compared with EXPECT_EQ, without tolerance: a stored value has to be the same float
// as the printed decimal, so a digit lost in the table shows up here. Symbols are compared with
// their padding, so one-letter elements carry a trailing blank.
TEST_F(AnomalousTable, PrintedRowsAreStoredExactly) {
  struct Row {
    int z;
    const char* symbol;
    // Holds columns 0 to 4 only (Cr, Fe, Cu, Mo, Ag). Columns 5 and 6, cobalt and nickel, are
    // outside this comparison.
    std::array<float, 5> dfp, dfpp;
  };
  const std::vector<Row> rows = {
      {1, "h ", {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
      {6, "c ", {0.035f, 0.026f, 0.017f, 0.002f, 0.000f}, {0.021f, 0.015f, 0.009f, 0.002f, 0.001f}},
      {8, "o ", {0.090f, 0.069f, 0.047f, 0.008f, 0.003f}, {0.073f, 0.052f, 0.032f, 0.006f, 0.004f}},
      {23, "v ", {-3.841f, -0.896f, 0.035f, 0.267f, 0.194f}, {0.459f, 3.070f, 2.110f, 0.530f, 0.338f}},
      {26, "fe", {-1.339f, -2.095f, -1.179f, 0.301f, 0.244f}, {0.764f, 0.566f, 3.204f, 0.845f, 0.545f}},
      {29, "cu", {-0.795f, -1.129f, -2.019f, 0.263f, 0.265f}, {1.196f, 0.888f, 0.589f, 1.266f, 0.826f}},
      {42, "mo", {-0.063f, -0.012f, -0.191f, -1.825f, -1.416f}, {5.353f, 4.043f, 2.735f, 0.688f, 3.103f}},
      {64, "gd", {-5.779f, -7.565f, -9.242f, -0.564f, -0.774f}, {5.773f, 4.427f, 11.946f, 3.904f, 2.595f}},
      {92, "u ", {-10.930f, -7.126f, -5.359f, -10.673f, -6.735f}, {23.121f, 18.879f, 13.409f, 9.654f, 10.637f}},
      {97, "bk", {-14.827f, -10.539f, -6.498f, -7.990f, -7.485f}, {26.801f, 21.942f, 16.317f, 4.908f, 7.931f}},
  };
  // 98 elements and the zero scatterer. The assertion stops the test before the indexing below
  // could run past the end of a shorter table.
  ASSERT_EQ(sc::Anomalous_Table.size(), 99u);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.symbol);
    const sc::Anomalous_Scattering_Type& e = sc::Anomalous_Table[r.z - 1];
    EXPECT_EQ(e.Symbol, r.symbol);
    for (int k = 0; k < 5; ++k) {
      // Hydrogen's row is all zeros and still counts as tabulated: the flag, not the value,
      // separates a printed zero from a missing entry.
      EXPECT_TRUE(e.Tabulated[k]) << k;
      EXPECT_EQ(e.Dfp[k], r.dfp[k]) << k;
      EXPECT_EQ(e.Dfpp[k], r.dfpp[k]) << k;
    }
  }
  const sc::Anomalous_Scattering_Type& ze = sc::Anomalous_Table[98];
  EXPECT_EQ(ze.Symbol, "ze");
  for (int k = 0; k < sc::Anomalous_Columns; ++k) EXPECT_EQ(ze.Dfp[k] + ze.Dfpp[k], 0.0f);
  EXPECT_EQ(sc::Anomalous_Table[1].Symbol, "he");
  EXPECT_EQ(sc::Anomalous_Table[1].Dfpp[2], 0.0f);
}

TEST_F(AnomalousTable, RecordsFollowAtomicNumberAndAbsorptionIsPositive) {
  // Record Z-1 is element Z: californium takes record 97, the zero scatterer comes after it.
  EXPECT_EQ(sc::Anomalous_Table[97].Symbol, "cf");
  EXPECT_EQ(sc::Anomalous_Table[25].Symbol, "fe");
  // The range ends at uranium because heavier records may have gaps, as berkelium has at the
  // cobalt line. Below neon an f'' of exactly zero is accepted; from Z = 10 on it must be positive
  // in all columns.
  for (int z = 3; z <= 92; ++z) {
    const sc::Anomalous_Scattering_Type& e = sc::Anomalous_Table[z - 1];
    SCOPED_TRACE(e.Symbol);
    for (bool known : e.Tabulated) ASSERT_TRUE(known);
    for (int k = 0; k < sc::Anomalous_Columns; ++k) {
      EXPECT_GE(e.Dfpp[k], 0.0f) << k;
      if (z >= 10) {
        EXPECT_GT(e.Dfpp[k], 0.0f) << k;
      }
    }
  }
  // Iron at the cobalt line lies just above iron's K edge: f' is deeply negative there.
  EXPECT_LT(sc::Anomalous_Table[25].Dfp[5], -3.0f);
  EXPECT_GT(sc::Anomalous_Table[25].Dfpp[5], 0.0f);
}

TEST(AnomalousColumn, OneRuleForEveryWavelength) {
  struct Case {
    float wavelength;
    int column;
  };
  // The nearest K-alpha1 line wins if it is less than 1000 angstrom away: 1000.0 is about 997.7
  // from chromium's line and gives column 0, while 1200.0 is too far. Zero and negative
  // wavelengths are refused even though they lie close to the lines, and so are NaN and infinity.
  for (const Case& c : std::vector<Case>{{1.5406f, 2},
                                         {1.54059f, 2},
                                         {0.5f, 4},
                                         {0.71073f, 3},
                                         {2.3f, 0},
                                         {1.79f, 5},  // cobalt K-alpha: the cobalt column
                                         {1.78919f, 5},
                                         {1.65805f, 6},
                                         {1.93604f, 1},
                                         {10.0f, 0},
                                         {1000.0f, 0},
                                         {1200.0f, -1},  // 1000 angstrom or more from every line
                                         {0.0f, -1},
                                         {-1.54f, -1},
                                         {NAN, -1},
                                         {INFINITY, -1}}) {
    SCOPED_TRACE(c.wavelength);
    EXPECT_EQ(sc::Anomalous_Column(c.wavelength), c.column);
  }
  // Halfway between two neighbouring lines the longer wavelength wins (pairs whose float
  // midpoint is an exact tie), and on either side of the midpoint the nearer line.
  std::vector<int> order = {0, 1, 5, 6, 2, 3, 4};  // Cr, Fe, Co, Ni, Cu, Mo, Ag: descending
  int ties = 0;
  for (std::size_t i = 0; i + 1 < order.size(); ++i) {
    const float longer = sc::Xray_Line_Table[order[i]].Kalpha1;
    const float shorter = sc::Xray_Line_Table[order[i + 1]].Kalpha1;
    ASSERT_GT(longer, shorter);
    const float middle = 0.5f * (longer + shorter);
    // Only a midpoint that float arithmetic places at equal distances tests the tie rule; for
    // other pairs rounding has already favoured one side.
    if (longer - middle == middle - shorter) {
      ++ties;
      EXPECT_EQ(sc::Anomalous_Column(middle), order[i]) << longer << " " << shorter;
    }
    // The step of 0.001 must stay above float rounding and below half the gap between neighbouring
    // lines, or the nearer line would not be the expected one.
    EXPECT_EQ(sc::Anomalous_Column(middle + 0.001f), order[i]);
    EXPECT_EQ(sc::Anomalous_Column(middle - 0.001f), order[i + 1]);
  }
  // Without at least one exact tie, the tie rule would have gone untested and the loop would still
  // pass.
  EXPECT_GT(ties, 0);
}

TEST(XrayLines, TubeLineTable) {
  EXPECT_EQ(sc::Xray_Line_Table[0].Target, "CR");
  EXPECT_EQ(sc::Xray_Line_Table[2].Kalpha1, 1.54059f);
  EXPECT_EQ(sc::Xray_Line_Table[2].Kalpha2, 1.54431f);
  EXPECT_EQ(sc::Xray_Line_Table[2].Kbeta, 1.3922f);
  // Nickel comes last although its wavelength lies between cobalt's and copper's: the table is not
  // sorted by wavelength, and code that walks neighbouring lines needs its own order.
  EXPECT_EQ(sc::Xray_Line_Table[6].Target, "NI");
  EXPECT_EQ(sc::Xray_Line_Table[6].Kbeta, 1.50017f);
}

TEST_F(AnomalousTable, FindBySymbolAndReadByAtomicNumber) {
  struct Case {
    const char* symbol;
    int record;
  };
  // The search is case-sensitive and ignores the padding, but it does not match prefixes: "c"
  // finds carbon at 5, not "cf" at 97. The result is a record index, one less than the atomic
  // number that Get_Anomalous_Terms takes.
  for (const Case& c :
       std::vector<Case>{{"CU", -1}, {"cu", 28}, {"c", 5}, {"c ", 5}, {"cf", 97}, {"ze", 98}, {"x", -1}})
    EXPECT_EQ(sc::Find_Anomalous_Record(c.symbol), c.record) << c.symbol;

  // The value 9.0 marks outputs that have not been written, so the failing reads below can show
  // that they leave the caller's variable alone.
  float dfp = 9.0f, dfpp = 9.0f;
  EXPECT_TRUE(sc::Get_Anomalous_Terms(26, 2, dfp, dfpp));
  EXPECT_EQ(dfp, -1.179f);
  EXPECT_EQ(dfpp, 3.204f);
  struct Miss {
    int z, column;
  };
  // Z = 99 would index the zero scatterer's record, but it is refused because it is no element;
  // column 7 is one past the last.
  for (const Miss& m : std::vector<Miss>{{0, 2}, {99, 2}, {26, -1}, {26, 7}}) {
    dfp = dfpp = 9.0f;
    EXPECT_FALSE(sc::Get_Anomalous_Terms(m.z, m.column, dfp, dfpp)) << m.z << " " << m.column;
    EXPECT_EQ(dfp, 9.0f);
  }
  // Values that are not tabulated are reported, not read as zeros: californium (98), and
  // berkelium at the cobalt line.
  EXPECT_FALSE(sc::Get_Anomalous_Terms(98, 2, dfp, dfpp));
  EXPECT_FALSE(sc::Get_Anomalous_Terms(97, 5, dfp, dfpp));
  EXPECT_TRUE(sc::Get_Anomalous_Terms(97, 0, dfp, dfpp));
  EXPECT_EQ(dfp, -14.827f);
  // Across all elements, the cobalt column must be reported as readable exactly where its flag
  // says so.
  for (int z = 1; z <= 98; ++z) {
    dfp = dfpp = 9.0f;
    const bool ok = sc::Get_Anomalous_Terms(z, 5, dfp, dfpp);
    EXPECT_EQ(ok, sc::Anomalous_Table[z - 1].Tabulated[5]) << z;
    if (!ok) {
      EXPECT_EQ(dfp, 9.0f);
    }
  }
}

TEST(AnomalousTableLifecycle, LoadFreeReload) {
  // Freeing twice shows that an empty table can be freed again, and gives a known empty start
  // whatever ran before.
  sc::Free_Anomalous_Table();
  sc::Free_Anomalous_Table();
  EXPECT_TRUE(sc::Anomalous_Table.empty());
  float dfp = 0.0f, dfpp = 0.0f;
  EXPECT_FALSE(sc::Get_Anomalous_Terms(26, 2, dfp, dfpp));
  EXPECT_EQ(sc::Find_Anomalous_Record("fe"), -1);
  sc::Load_Anomalous_Table();
  // A second load without a free must refill the same storage: the address stays the same, so
  // pointers to records remain valid, and the value overwritten here returns to the printed one.
  const auto* first = sc::Anomalous_Table.data();
  sc::Anomalous_Table[25].Dfp[2] = 0.0f;
  sc::Load_Anomalous_Table();
  EXPECT_EQ(sc::Anomalous_Table.data(), first);
  EXPECT_EQ(sc::Anomalous_Table[25].Dfp[2], -1.179f);
  sc::Free_Anomalous_Table();
  EXPECT_TRUE(sc::Anomalous_Table.empty());
  sc::Load_Anomalous_Table();
  EXPECT_EQ(sc::Anomalous_Table.size(), 99u);
  sc::Free_Anomalous_Table();
}

// Element table: the printed rows, the row order and the lookups by symbol.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "scattering/element_table.h"

namespace sc = quellix::scattering;

namespace {

// One expected row. The row counts from 1 and is kept apart from z, because the two differ in the
// last three rows: row 106 has z 5, and rows 107 and 108 have z 1.
struct Printed_Row {
  int row;
  std::string symbol;
  int z;
  float weight, covalent, vdw, volume;
  std::array<int, 5> states;
  std::array<float, 5> radii;
  float length, incoherent, absorption;
};

// The values are compared with ==, so each literal must round to the same float as the one in the
// table. Symbols are padded to two characters, and unused states and radii are 0.
const std::vector<Printed_Row> Printed_Rows = {
    {1, "H ", 1, 1.00797f, 0.32f, 1.33f, 14.1f, {-1, 1, 0, 0, 0}, {2.08f, 0, 0, 0, 0}, -0.3739f, 80.26f, 0.3326f},
    {8, "O ", 8, 15.9994f, 0.73f, 1.5f, 14.0f, {-2, 6, 0, 0, 0}, {1.40f, 0.09f, 0, 0, 0}, 0.5803f, 0, 0.00019f},
    {25,
     "MN",
     25,
     54.938f,
     1.17f,
     2.45f,
     7.4f,
     {2, 3, 4, 6, 7},
     {0.80f, 0.72f, 0.53f, 0.46f, 0.46f},
     -0.373f,
     0.4f,
     13.3f},
    {26, "FE", 26, 55.847f, 1.17f, 2.44f, 7.1f, {2, 3, 0, 0, 0}, {0.76f, 0.64f, 0, 0, 0}, 0.945f, 0.4f, 2.56f},
    {64, "GD", 64, 157.25f, 1.61f, 2.89f, 19.9f, {3, 0, 0, 0, 0}, {1.02f, 0, 0, 0, 0}, 0.65f, 0, 49700},
    {104, "KU", 104, 261, 0, 0, 0, {4, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, 0, 0, 0},
    {105, "HA", 105, 262, 0, 0, 0, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, 0, 0, 0},
    {106, "BS", 5, 10.81f, 0.82f, 1.93f, 4.6f, {3, 0, 0, 0, 0}, {0.20f, 0, 0, 0, 0}, 0.665f, 1.7f, 767},
    {107, "ZE", 1, 0, 0.82f, 1.93f, 4.6f, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, 0, 0, 0},
    {108, "D ", 1, 2.00797f, 0.32f, 1.33f, 14.1f, {-1, 1, 0, 0, 0}, {2.08f, 0, 0, 0, 0}, 0.6671f, 0, 0},
};

// The table is shared by the whole namespace, not held by the fixture, so each test loads it
// afresh and frees it again; an altered row cannot reach the next test.
class ElementTable : public ::testing::Test {
 protected:
  void SetUp() override { sc::Load_Element_Table(); }
  void TearDown() override { sc::Free_Element_Table(); }
};

}  // namespace

TEST_F(ElementTable, PrintedRowsAreStoredExactly) {
  // An ASSERT, since the loop below indexes up to 107 and would read past the end of a shorter
  // table.
  ASSERT_EQ(sc::Element_Table.size(), 108u);
  for (const Printed_Row& p : Printed_Rows) {
    SCOPED_TRACE(p.row);
    // Rows count from 1 and the vector from 0: row 104 is at index 103.
    const sc::Element_Info_Type& e = sc::Element_Table[p.row - 1];
    EXPECT_EQ(e.Symbol, p.symbol);
    EXPECT_EQ(e.Z, p.z);
    EXPECT_EQ(e.Atomic_Weight, p.weight);
    EXPECT_EQ(e.Covalent_Radius, p.covalent);
    EXPECT_EQ(e.Vdw_Radius, p.vdw);
    EXPECT_EQ(e.Atomic_Volume, p.volume);
    // Whole arrays are compared, so the unused slots at the end must hold 0 as well.
    EXPECT_EQ(e.Oxidation_States, p.states);
    EXPECT_EQ(e.Ionic_Radii, p.radii);
    EXPECT_EQ(e.Scattering_Length, p.length);
    EXPECT_EQ(e.Incoherent_Cross_Section, p.incoherent);
    EXPECT_EQ(e.Absorption_Cross_Section, p.absorption);
  }
}

TEST_F(ElementTable, RowOrderNamesAndSpecialRows) {
  const auto& t = sc::Element_Table;
  // The set drops duplicates, so a size of 108 at the end proves that no two rows share a symbol.
  std::set<std::string> symbols;
  for (int i = 0; i < 108; ++i) {
    symbols.insert(t[i].Symbol);
    EXPECT_EQ(t[i].Symbol.size(), 2u);
    EXPECT_EQ(t[i].Name.size(), 12u);
    // Up to row 105 the atomic number is the row number. The other tests rely on this when they
    // read element z at t[z - 1].
    if (i < 105) {
      EXPECT_EQ(t[i].Z, i + 1) << i;
    }
  }
  EXPECT_EQ(symbols.size(), 108u);
  EXPECT_EQ(t[12].Name, "Aluminum    ");
  EXPECT_EQ(t[97].Symbol, "CF");
  // Row 104 has a symbol but no name; the field still keeps its full width of 12 blanks.
  EXPECT_EQ(t[103].Name, std::string(12, ' '));
  EXPECT_EQ(t[106].Name, "Zero-scatter");
  // Boron-11 repeats boron but for the coherent length.
  sc::Element_Info_Type boron = t[4], boron11 = t[105];
  // Boron's own length differs from the 0.665 of row 106, so the two rows cannot be merged.
  EXPECT_EQ(boron.Scattering_Length, 0.53f);
  boron.Symbol = boron11.Symbol;
  boron.Name = boron11.Name;
  boron.Scattering_Length = boron11.Scattering_Length;
  EXPECT_EQ(boron.Atomic_Weight, boron11.Atomic_Weight);
  EXPECT_EQ(boron.Atomic_Volume, boron11.Atomic_Volume);
  EXPECT_EQ(boron.Absorption_Cross_Section, boron11.Absorption_Cross_Section);
}

TEST_F(ElementTable, UntabulatedValuesAreZeroAndSignsAsPublished) {
  const auto& t = sc::Element_Table;
  // Elements whose covalent radius is stored as 0. Number 70 is YB, for which the lookup test
  // expects 0 with a true result.
  std::vector<int> no_covalent = {70, 85, 86, 87, 88, 89, 91};
  for (int z = 93; z <= 105; ++z) no_covalent.push_back(z);
  for (int z : no_covalent) EXPECT_EQ(t[z - 1].Covalent_Radius, 0.0f) << z;
  // The first gap is 43 (TC), which is why the loop over light elements further down stops at 42.
  std::vector<int> no_volume = {43, 61, 85, 86, 87, 89, 94, 96, 97, 98};
  for (int z = 99; z <= 105; ++z) no_volume.push_back(z);
  for (int z : no_volume) EXPECT_EQ(t[z - 1].Atomic_Volume, 0.0f) << z;
  // These are row numbers rather than atomic numbers: 107 is the zero-scatter row, whose z is 1.
  std::vector<int> no_neutron = {84, 85, 86, 87, 89, 97, 98, 107};
  for (int z = 99; z <= 105; ++z) no_neutron.push_back(z);
  for (int r : no_neutron) {
    EXPECT_EQ(t[r - 1].Scattering_Length, 0.0f) << r;
    EXPECT_EQ(t[r - 1].Absorption_Cross_Section, 0.0f) << r;
  }
  std::vector<std::string> negative;
  for (const auto& e : t)
    if (e.Scattering_Length < 0) negative.push_back(e.Symbol);
  // Symbols are gathered in table order, so this checks the order too, and that no other row has a
  // negative length.
  EXPECT_EQ(negative, (std::vector<std::string>{"H ", "LI", "TI", "V ", "MN"}));
  // Everything else present that the compilations give for a light element.
  for (int z = 1; z <= 42; ++z) {
    // Weights do not rise strictly with z: potassium is lighter than argon, hence the factor 0.9.
    // For z = 1 the row is compared with itself.
    EXPECT_GT(t[z - 1].Atomic_Weight, t[z > 1 ? z - 2 : 0].Atomic_Weight * 0.9f) << z;
    EXPECT_GT(t[z - 1].Covalent_Radius, 0.2f) << z;
    EXPECT_GT(t[z - 1].Atomic_Volume, 0.0f) << z;
  }
  EXPECT_NEAR(t[91].Atomic_Weight, 238.03f, 0.01f);  // uranium
}

TEST_F(ElementTable, LookupsBySymbol) {
  struct Case {
    const char* what;
    // The six lookups share this signature, so one list of cases can drive them all; the value
    // comes back through the reference.
    bool (*lookup)(std::string_view, float&);
    const char* symbol;
    float expected;
    bool found;
  };
  // A true result with 0 means a known element without a tabulated value (TC, YB); false means an
  // unknown symbol. On a miss the value is 0, except for the covalent radius, which becomes 1.4.
  const std::vector<Case> cases = {
      {"weight", sc::Lookup_Atomic_Weight, "fe", 55.847f, true},
      {"weight", sc::Lookup_Atomic_Weight, "FE", 55.847f, true},
      {"weight", sc::Lookup_Atomic_Weight, "O2", 15.9994f, true},  // a digit is no part of a symbol
      {"weight", sc::Lookup_Atomic_Weight, "XX", 0.0f, false},
      {"volume", sc::Lookup_Atomic_Volume, "Gd", 19.9f, true},
      {"volume", sc::Lookup_Atomic_Volume, "TC", 0.0f, true},
      {"covalent", sc::Lookup_Covalent_Radius, "O2", 0.73f, true},
      {"covalent", sc::Lookup_Covalent_Radius, "XX", 1.4f, false},
      {"covalent", sc::Lookup_Covalent_Radius, "YB", 0.0f, true},
      {"length", sc::Lookup_Scattering_Length, "O-", 0.5803f, true},
      {"length", sc::Lookup_Scattering_Length, "H", -0.3739f, true},
      {"length", sc::Lookup_Scattering_Length, "D", 0.6671f, true},
      {"length", sc::Lookup_Scattering_Length, "PO", 0.0f, true},
      {"length", sc::Lookup_Scattering_Length, "Qq", 0.0f, false},
      {"incoherent", sc::Lookup_Incoherent_Cross_Section, "h1", 80.26f, true},
      {"absorption", sc::Lookup_Absorption_Cross_Section, "gd", 49700.0f, true},
      {"absorption", sc::Lookup_Absorption_Cross_Section, "", 0.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + " " + c.symbol);
    // No case expects -99, so a lookup that left the value unset on a miss would fail here.
    float value = -99.0f;
    EXPECT_EQ(c.lookup(c.symbol, value), c.found);
    EXPECT_EQ(value, c.expected);
  }
}

// State and radius share a slot: FE lists states 2, 3 and radii 0.76, 0.64, so state 3 gives 0.64.
// State 0 is not found for HE, although 0 also fills unused slots.
TEST_F(ElementTable, IonicRadiusByOxidationState) {
  struct Case {
    const char* symbol;
    int state;
    float expected;
    bool found;
  };
  for (const Case& c : std::vector<Case>{{"FE", 2, 0.76f, true},
                                         {"FE", 3, 0.64f, true},
                                         {"FE", 4, 0.0f, false},
                                         {"MN", 7, 0.46f, true},
                                         {"HE", 0, 0.0f, false},
                                         {"O2-", -2, 1.40f, true},
                                         {"XX", 2, 0.0f, false}}) {
    SCOPED_TRACE(std::string(c.symbol) + " " + std::to_string(c.state));
    float r = -1.0f;
    EXPECT_EQ(sc::Lookup_Ionic_Radius(c.symbol, c.state, r), c.found);
    EXPECT_EQ(r, c.expected);
  }
}

TEST(ElementSymbol, FromLabels) {
  // There is no fixture here; the checks below need an empty table whatever ran before.
  sc::Free_Element_Table();
  struct Case {
    const char* label;
    const char* symbol;
    int z;  // -7 when the caller's value stays
    bool found;
  };
  // Leading blanks are skipped and two letters win over one (Ca1 is Ca, not C). The symbol is
  // written on a miss too: "1H" gives "1h" and an empty label two blanks.
  const std::vector<Case> cases = {
      {"  Fe3+", "Fe", 26, true}, {"O2-", "O ", 8, true},  {"CL1", "Cl", 17, true},  {"D1", "D ", 1, true},
      {"Bs", "Bs", 5, true},      {"Ca1", "Ca", 20, true}, {"Xx1", "Xx", -7, false}, {"", "  ", -7, false},
      {"   ", "  ", -7, false},   {"1H", "1h", -7, false}, {"h", "H ", 1, true},     {"o.5", "O ", 8, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("[") + c.label + "]");
    std::string symbol = "old";
    EXPECT_EQ(sc::Lookup_Element_Symbol(c.label, symbol), c.found);
    EXPECT_EQ(symbol, c.symbol);
    EXPECT_TRUE(sc::Element_Table.empty()) << "without Z the table is not created";
    int z = -7;
    // Asking for Z loads the table even when the label is not found, and a miss leaves z at -7.
    EXPECT_EQ(sc::Lookup_Element_Symbol(c.label, symbol, &z), c.found);
    EXPECT_EQ(z, c.z);
    EXPECT_EQ(sc::Element_Table.size(), 108u);
    // Emptied again, or the next case would fail its check that the table is not created.
    sc::Free_Element_Table();
  }
}

TEST(ElementTableLifecycle, LoadTwiceFreeTwiceLookupAgain) {
  sc::Free_Element_Table();
  sc::Free_Element_Table();
  EXPECT_TRUE(sc::Element_Table.empty());
  sc::Load_Element_Table();
  // The address is kept to show that a second load reuses the storage, so pointers to rows survive
  // it.
  const auto* first = sc::Element_Table.data();
  sc::Element_Table[25].Atomic_Weight = 1.0f;  // a load writes every row anew, in place
  sc::Load_Element_Table();
  EXPECT_EQ(sc::Element_Table.data(), first);
  EXPECT_EQ(sc::Element_Table[25].Atomic_Weight, 55.847f);
  sc::Free_Element_Table();
  EXPECT_TRUE(sc::Element_Table.empty());
  float w = 0.0f;
  // A lookup on the freed table loads it by itself, so callers need no load beforehand.
  EXPECT_TRUE(sc::Lookup_Atomic_Weight("Fe", w));
  EXPECT_EQ(w, 55.847f);
  EXPECT_EQ(sc::Element_Table.size(), 108u);
  sc::Free_Element_Table();
}

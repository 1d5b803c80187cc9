// Built-in bond-valence tables: printed rows, invariants of the layout, load/remove and look-ups.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "bondvalence/bv_tables.h"

namespace bv = quellix::bondvalence;

namespace {

// Column numbers of the per-anion arrays D0, B, Ref, R0, Coord and Rcutoff. They follow the order
// of BV_Anion_Keys, which the first test below pins down.
constexpr int kO = 0, kF = 1, kCl = 2, kBr = 3, kI = 4, kS = 5, kSe = 6, kTe = 7, kN = 8, kP = 9, kAs = 10, kH = 11,
              kO1 = 12, kSe1 = 13;

// One expected entry of a row: the anion column with its d0, b and reference number.
struct Pair {
  int column;
  float d0, b;
  int ref;
};

}  // namespace

TEST(BVAnionKeys, ColumnsAndRadii) {
  // The position in this list is the expected column number, so the order matters as much as the
  // values.
  const std::vector<std::pair<const char*, float>> keys = {
      {"O-2", 1.40f},  {"F-1", 1.19f},  {"CL-1", 1.67f}, {"BR-1", 1.95f}, {"I-1", 2.16f},
      {"S-2", 1.84f},  {"SE-2", 1.98f}, {"TE-2", 2.21f}, {"N-3", 1.71f},  {"P-3", 2.12f},
      {"AS-3", 2.22f}, {"H-1", 2.08f},  {"O-1", 1.35f},  {"SE-1", 1.80f}};
  for (std::size_t k = 0; k < keys.size(); ++k) {
    SCOPED_TRACE(keys[k].first);
    // Stored keys are four characters wide, while "O-2" has three, so the look-up has to accept a
    // name without its trailing blank.
    EXPECT_EQ(bv::BV_Anion_Keys[k].size(), 4u);
    EXPECT_EQ(bv::BV_Anion_Column(keys[k].first), static_cast<int>(k));
    EXPECT_FLOAT_EQ(bv::BV_Anion_Radii[k], keys[k].second);
  }
  EXPECT_EQ(bv::BV_Anion_Column("OH-1"), -1);
  EXPECT_EQ(bv::BV_Anion_Column("o-2"), -1);  // letters compare exactly
  // Reference 0 is the one that table entries without a parameter point to.
  EXPECT_EQ(bv::BV_References[0], "Unknown");
  for (const auto& text : bv::BV_References) {
    EXPECT_FALSE(text.empty());
    EXPECT_LE(text.size(), 80u);
  }
}

TEST(BVTable, LoadTwiceAndRemove) {
  bv::Remove_BV_Table();
  bv::Remove_BV_Table();  // not loaded: nothing happens
  EXPECT_TRUE(bv::BV_Table.empty());
  bv::Load_BV_Table();
  ASSERT_EQ(bv::BV_Table.size(), 246u);
  // Kept to show that a second load fills the same storage, so that pointers into the table stay
  // good across a reload.
  const bv::BV_Entry* storage = bv::BV_Table.data();
  const std::vector<bv::BV_Entry> first = bv::BV_Table;
  // One change in the first row and one in the last: the second load must rewrite the whole table
  // and not return early because it is already filled.
  bv::BV_Table[0].D0[0] = 99.0f;
  bv::BV_Table[245].Key = "XX+1";
  bv::Load_BV_Table();
  EXPECT_EQ(bv::BV_Table.data(), storage);
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(bv::BV_Table[i].Key, first[i].Key);
    EXPECT_EQ(bv::BV_Table[i].D0, first[i].D0);
    EXPECT_EQ(bv::BV_Table[i].B, first[i].B);
    EXPECT_EQ(bv::BV_Table[i].Ref, first[i].Ref);
  }
  bv::Remove_BV_Table();
  EXPECT_TRUE(bv::BV_Table.empty());
  // A look-up in an unloaded table reports "not found" and does not load the table by itself.
  EXPECT_EQ(bv::Find_BV_Table_Row("FE+3"), -1);
}

TEST(BVTable, PrintedRows) {
  struct Row {
    const char* key;
    int index;  // -1: not checked
    std::vector<Pair> filled;
    // When set, each anion column not named in filled must hold the empty entry: D0 0, B 0.37 and
    // reference 0.
    bool only_these;
  };
  const std::vector<Row> rows = {
      {"AC+3",
       0,
       {{kO, 2.24f, 0.37f, 2}, {kF, 2.13f, 0.37f, 2}, {kCl, 2.63f, 0.37f, 2}, {kBr, 2.75f, 0.40f, 16}},
       true},
      {"FE+3",
       -1,
       {{kO, 1.759f, 0.37f, 1},
        {kF, 1.679f, 0.37f, 1},
        {kCl, 2.09f, 0.37f, 2},
        {kS, 2.149f, 0.37f, 1},
        {kN, 1.815f, 0.37f, 10}},
       false},
      {"H+1", -1, {{kO, 0.569f, 0.94f, 5}, {kF, 0.70779f, 0.558f, 34}}, true},
      {"O+2", -1, {{kO, 1.5f, 0.35f, 5}}, true},
      {"ZR+4",
       245,
       {{kO, 1.928f, 0.37f, 1},
        {kF, 1.846f, 0.37f, 1},
        {kCl, 2.33f, 0.37f, 2},
        {kBr, 2.48f, 0.37f, 2},
        {kI, 2.69f, 0.37f, 2},
        {kS, 2.41f, 0.37f, 2},
        {kSe, 2.53f, 0.37f, 2},
        {kTe, 2.67f, 0.37f, 2},
        {kN, 2.11f, 0.37f, 2},
        {kP, 2.52f, 0.37f, 2},
        {kAs, 2.57f, 0.37f, 2},
        {kH, 1.79f, 0.37f, 2}},
       true},
      {"U+2", -1, {{kO1, 2.08f, 0.37f, 5}}, false},
  };
  // Needed before the look-ups below, since the test before this one leaves the table removed and
  // tests may also run singly.
  bv::Load_BV_Table();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.key);
    const int r = bv::Find_BV_Table_Row(row.key);
    // Stops before a -1 is used as an index into the table.
    ASSERT_GE(r, 0);
    if (row.index >= 0) {
      EXPECT_EQ(r, row.index);
    }
    const bv::BV_Entry& e = bv::BV_Table[r];
    std::set<int> seen;
    for (const Pair& p : row.filled) {
      SCOPED_TRACE(p.column);
      EXPECT_FLOAT_EQ(e.D0[p.column], p.d0);
      EXPECT_FLOAT_EQ(e.B[p.column], p.b);
      EXPECT_EQ(e.Ref[p.column], p.ref);
      seen.insert(p.column);
    }
    if (row.only_these)
      for (int k = 0; k < bv::BV_Anion_Count; ++k)
        if (!seen.count(k)) {
          SCOPED_TRACE(k);
          EXPECT_EQ(e.D0[k], 0.0f);
          EXPECT_FLOAT_EQ(e.B[k], 0.37f);
          EXPECT_EQ(e.Ref[k], 0);
        }
  }
  // FE+3 with BR-1: no parameter.
  const bv::BV_Entry& fe = bv::BV_Table[bv::Find_BV_Table_Row("FE+3")];
  EXPECT_EQ(fe.D0[kBr], 0.0f);
  // An empty entry still carries the usual B of 0.37. Only D0 or Ref being 0 tells that a pair has
  // no parameter; B cannot.
  EXPECT_FLOAT_EQ(fe.B[kBr], 0.37f);
  EXPECT_EQ(fe.Ref[kBr], 0);
  EXPECT_EQ(bv::Find_BV_Table_Row("FE+5"), -1);
  // A trailing blank makes no difference to the look-up, but letter case does, as the next line
  // shows.
  EXPECT_EQ(bv::Find_BV_Table_Row("B+3 "), bv::Find_BV_Table_Row("B+3"));
  EXPECT_EQ(bv::Find_BV_Table_Row("fe+3"), -1);
}

TEST(BVTable, LayoutInvariants) {
  bv::Load_BV_Table();
  std::set<std::string> keys;
  int o1 = 0, odd_b = 0;
  std::set<std::string> se1;
  for (const bv::BV_Entry& e : bv::BV_Table) {
    SCOPED_TRACE(e.Key);
    EXPECT_EQ(e.Key.size(), 4u);
    EXPECT_TRUE(keys.insert(e.Key).second);
    for (int k = 0; k < bv::BV_Anion_Count; ++k) {
      // D0 and Ref must be zero together. An entry with a value but no source, or a source but no
      // value, fails here.
      EXPECT_EQ(e.Ref[k] == 0, e.D0[k] == 0.0f);
      EXPECT_GE(e.Ref[k], 0);
      EXPECT_LT(e.Ref[k], bv::BV_Reference_Count);
      if (e.D0[k] == 0.0f) {
        EXPECT_FLOAT_EQ(e.B[k], 0.37f);
      }
      // Counts the defined entries whose B is none of the three common values. Comparing floats
      // exactly works because the table values are expected to be the very same float constants.
      if (e.D0[k] != 0.0f && e.B[k] != 0.37f && e.B[k] != 0.35f && e.B[k] != 0.40f) ++odd_b;
    }
    if (e.D0[kO1] != 0.0f) ++o1;
    if (e.D0[kSe1] != 0.0f) se1.insert(e.Key);
  }
  EXPECT_EQ(bv::BV_Table.front().Key, "AC+3");
  EXPECT_EQ(bv::BV_Table.back().Key, "ZR+4");
  // The single row with an O-1 entry is U+2, whose value is checked in the test before.
  EXPECT_EQ(o1, 1);
  EXPECT_EQ(se1, (std::set<std::string>{"GA+1", "MN+9", "PR+3", "RH+9"}));
  // Seven of the nine are the oxide entries listed next. The other two belong to H+1, with 0.94
  // for O-2 and 0.558 for F-1, and are checked among the printed rows.
  EXPECT_EQ(odd_b, 9);
  const std::vector<std::tuple<const char*, float, int>> odd = {
      {"CO+9", 0.42f, 15}, {"CR+9", 0.34f, 15}, {"V+9 ", 0.34f, 15}, {"FE+9", 0.38f, 15},
      {"MO+9", 0.30f, 26}, {"PB+2", 0.49f, 17}, {"U+6 ", 0.519f, 18}};
  for (const auto& [key, b, ref] : odd) {
    SCOPED_TRACE(key);
    const bv::BV_Entry& e = bv::BV_Table[bv::Find_BV_Table_Row(key)];
    EXPECT_FLOAT_EQ(e.B[kO], b);
    EXPECT_EQ(e.Ref[kO], ref);
  }
}

TEST(IonicSpeciesTable, PrintedRowsAndRadii) {
  // ox is the charge of the species, while valence belongs to the element: O+6 keeps -2, and FE+2
  // keeps 3 just as FE+3 does.
  struct Row {
    int z;
    const char* key;
    int ox, valence;
    float mass;
    int n, group, block;
    float radius, softness;
  };
  // Keys are written with their trailing blank because they are also compared with the stored
  // text. NH+1 and DU-1 are not elements and carry -1 in place of an atomic number.
  const std::vector<Row> rows = {
      {1, "H+1 ", 1, 1, 1.0079f, 1, 1, 0, 0.37f, 0.0f},      {8, "O-2 ", -2, -2, 15.999f, 2, 6, 1, 1.33f, 0.14752f},
      {8, "O+6 ", 6, -2, 15.999f, 2, 6, 1, 0.74f, 0.00333f}, {26, "FE+3", 3, 3, 55.845f, 4, 8, 2, 1.26f, 0.08271f},
      {26, "FE+2", 2, 3, 55.845f, 4, 8, 2, 1.26f, 0.13832f}, {57, "LA+3", 3, 3, 138.91f, 6, 0, 3, 1.81f, 0.065f},
      {18, "AR-0", 0, 0, 39.948f, 3, 8, 1, 0.0f, 0.99999f},  {-1, "NH+1", 1, 1, 18.04f, 4, 1, 0, 2.1f, 0.06993f},
      {-1, "DU-1", -1, -1, 1.0079f, 1, 1, 0, 0.0f, 0.0f},
  };
  bv::Load_Ionic_Species_Table();
  ASSERT_EQ(bv::Ionic_Species_Table.size(), 183u);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.key);
    const int r = bv::Find_Ionic_Species_Row(row.key);
    ASSERT_GE(r, 0);
    const bv::Ionic_Species_Entry& e = bv::Ionic_Species_Table[r];
    EXPECT_EQ(e.Z, row.z);
    EXPECT_EQ(e.Key, row.key);
    EXPECT_EQ(e.Ox_State, row.ox);
    EXPECT_EQ(e.Elem_Valence, row.valence);
    EXPECT_FLOAT_EQ(e.Mass, row.mass);
    EXPECT_EQ(e.N_Quantum, row.n);
    EXPECT_EQ(e.Group, row.group);
    EXPECT_EQ(e.Block, row.block);
    EXPECT_FLOAT_EQ(e.Ion_Radius, row.radius);
    EXPECT_FLOAT_EQ(e.Softness, row.softness);
  }
  EXPECT_EQ(bv::Ionic_Species_Table.front().Key, "H+1 ");
  EXPECT_EQ(bv::Ionic_Species_Table.back().Key, "DU-1");
  std::set<std::string> keys;
  for (const bv::Ionic_Species_Entry& e : bv::Ionic_Species_Table) {
    SCOPED_TRACE(e.Key);
    // insert reports false for a key already in the set. A repeated key would leave one of its
    // rows out of reach of a look-up by key.
    EXPECT_TRUE(keys.insert(e.Key).second);
    EXPECT_GE(e.N_Quantum, 1);
    EXPECT_LE(e.N_Quantum, 7);
    if (e.Key.rfind("SE", 0) == 0) {
      EXPECT_EQ(e.Elem_Valence, 6);
    }
    // The ion radius is the same for each iron row, whatever the oxidation state.
    if (e.Key.rfind("FE", 0) == 0) {
      EXPECT_FLOAT_EQ(e.Ion_Radius, 1.26f);
    }
  }
  const bv::Ionic_Species_Entry& d = bv::Ionic_Species_Table[bv::Find_Ionic_Species_Row("D+1")];
  EXPECT_FLOAT_EQ(d.Mass, 2.0141f);
  // HX+1 has a row of its own but shares mass, softness and radius with H+1, which is row 0. D+1
  // differs from it in mass.
  const bv::Ionic_Species_Entry& hx = bv::Ionic_Species_Table[bv::Find_Ionic_Species_Row("HX+1")];
  const bv::Ionic_Species_Entry& h = bv::Ionic_Species_Table[0];
  EXPECT_EQ(hx.Mass, h.Mass);
  EXPECT_EQ(hx.Softness, h.Softness);
  EXPECT_EQ(hx.Ion_Radius, h.Ion_Radius);

  // The fallback radius is 1.0. It applies to a key in the wrong case, to an unknown key and to
  // AR-0, which has a row but a radius of 0 in it. The 0.0 beside K+1 is only a marker for "the
  // value in the table", read in the next line.
  const std::vector<std::pair<const char*, float>> radii = {
      {"FE+3", 1.26f}, {"Fe+3", 1.0f}, {"XX+1", 1.0f}, {"AR-0", 1.0f}, {"K+1", 0.0f}};
  float k_radius = bv::Ionic_Species_Table[bv::Find_Ionic_Species_Row("K+1 ")].Ion_Radius;
  for (const auto& [key, expected] : radii) {
    SCOPED_TRACE(key);
    // A negative start value shows that the call writes the radius even when the key is not found.
    float radius = -5.0f;
    bv::Get_Species_Table_Radius(key, radius);
    EXPECT_FLOAT_EQ(radius, expected == 0.0f ? k_radius : expected);
  }
}

TEST(IonicSpeciesTable, LoadTwiceAndRemove) {
  bv::Remove_Ionic_Species_Table();
  // The second call meets an empty table and must leave it so without failing.
  bv::Remove_Ionic_Species_Table();
  EXPECT_TRUE(bv::Ionic_Species_Table.empty());
  bv::Load_Ionic_Species_Table();
  const auto* storage = bv::Ionic_Species_Table.data();
  const float mass = bv::Ionic_Species_Table[10].Mass;
  // Damaged on purpose: the reload has to restore the mass while keeping the storage and the row
  // count.
  bv::Ionic_Species_Table[10].Mass = -1.0f;
  bv::Load_Ionic_Species_Table();
  EXPECT_EQ(bv::Ionic_Species_Table.data(), storage);
  EXPECT_EQ(bv::Ionic_Species_Table.size(), 183u);
  EXPECT_EQ(bv::Ionic_Species_Table[10].Mass, mass);
  bv::Remove_Ionic_Species_Table();
  EXPECT_TRUE(bv::Ionic_Species_Table.empty());
}

TEST(BVELOxideTable, PrintedRowsAndRanges) {
  struct Row {
    int index;
    const char* key;
    float coord, r0, rcutoff, d0, rmin, alpha;
  };
  // Keys are five characters wide in this table, one more than in the others, which leaves room
  // for NH4+1.
  const std::vector<Row> rows = {
      {0, "H+1  ", 1.923f, 0.87045f, 4, 1.8858f, 1.12768f, 2.188184f},
      {1, "LI+1 ", 5.021f, 1.17096f, 5.5f, 0.98816f, 1.94001f, 1.937984f},
      {8, "NH4+1", 3.467f, 2.0338f, 6, 0.40537f, 2.45364f, 2.262443f},
      {39, "FE+3 ", 5.733f, 1.7084f, 5, 1.66681f, 1.86647f, 2.380952f},
      {98, "AG+1 ", 4.438f, 1.78239f, 5, 0.63519f, 2.22578f, 2.538071f},
      {131, "W+6  ", 5.688f, 1.90641f, 5, 1.84267f, 1.77713f, 2.493766f},
  };
  bv::Load_BVEL_Oxide_Table();
  ASSERT_EQ(bv::BVEL_Oxide_Table.size(), 132u);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.key);
    const bv::BVEL_Oxide_Entry& e = bv::BVEL_Oxide_Table[row.index];
    EXPECT_EQ(e.Key, row.key);
    EXPECT_FLOAT_EQ(e.Coord, row.coord);
    EXPECT_FLOAT_EQ(e.R0, row.r0);
    EXPECT_FLOAT_EQ(e.Rcutoff, row.rcutoff);
    EXPECT_FLOAT_EQ(e.D0, row.d0);
    EXPECT_FLOAT_EQ(e.Rmin, row.rmin);
    EXPECT_FLOAT_EQ(e.Alpha, row.alpha);
    EXPECT_EQ(e.Ref, 33);
  }
  for (const bv::BVEL_Oxide_Entry& e : bv::BVEL_Oxide_Table) {
    SCOPED_TRACE(e.Key);
    EXPECT_EQ(e.Key.size(), 5u);
    EXPECT_EQ(e.Ref, 33);
    if (e.Key == "RE+3 ") continue;  // no oxide pair in the source compilation
    EXPECT_GE(e.Coord, 1.0f);
    EXPECT_LE(e.Coord, 11.79f);
    EXPECT_GE(e.R0, 0.87045f);
    EXPECT_LE(e.R0, 2.25899f);
    EXPECT_GE(e.Rcutoff, 4.0f);
    EXPECT_LE(e.Rcutoff, 6.5f);
    // The cut-offs lie on a grid of 0.5. Halves are exact in binary, so the remainder can be
    // compared with zero directly.
    EXPECT_EQ(std::fmod(e.Rcutoff, 0.5f), 0.0f);
    EXPECT_GT(e.D0, 0.0f);
    EXPECT_GT(e.Rmin, 0.0f);
    EXPECT_GT(e.Alpha, 0.0f);
  }
  // The four-character form with one blank finds the five-character key, so blanks at the end do
  // not count. A key cut short, such as "NH4+", must not match NH4+1.
  EXPECT_EQ(bv::Find_BVEL_Oxide_Row("B+3 "), 3);
  EXPECT_EQ(bv::Find_BVEL_Oxide_Row("NH4+"), -1);
  EXPECT_EQ(bv::Find_BVEL_Oxide_Row("NH+1"), -1);
  EXPECT_EQ(bv::Find_BVEL_Oxide_Row("HX+1"), -1);
  EXPECT_EQ(bv::Find_BVEL_Oxide_Row("D+1"), -1);
  // The row exists although its values are skipped in the range checks above, so finding a row
  // does not mean that it holds a usable pair.
  EXPECT_GE(bv::Find_BVEL_Oxide_Row("RE+3"), 0);
}

// The Morse parameters of the oxide rows follow from the soft oxide pair and the two ions'
// oxidation states, softness values and quantum numbers (BVSE relations; d- and f-block cations
// with sqrt(2V), as the printed FE+3, AG+1 and W+6 rows show); the printed rows tie the three
// tables together.
TEST(BVELOxideTable, MorseParametersFollowFromSoftPairs) {
  bv::Load_BVEL_Oxide_Table();
  bv::Load_SoftBV_Table();
  bv::Load_Ionic_Species_Table();
  const bv::Ionic_Species_Entry& o = bv::Ionic_Species_Table[bv::Find_Ionic_Species_Row("O-2")];
  int checked = 0;
  for (const bv::BVEL_Oxide_Entry& e : bv::BVEL_Oxide_Table) {
    SCOPED_TRACE(e.Key);
    const int s = bv::Find_SoftBV_Row(e.Key);
    const int p = bv::Find_Ionic_Species_Row(e.Key);
    // Skips cations missing from either of the other tables and those without a soft oxide pair,
    // which shows as R0 + B near zero. The count at the end keeps these skips from emptying the
    // test.
    if (s < 0 || p < 0 || bv::SoftBV_Table[s].R0[kO] + bv::SoftBV_Table[s].B[kO] < 1e-5f) continue;
    const bv::SoftBV_Entry& soft = bv::SoftBV_Table[s];
    const bv::Ionic_Species_Entry& c = bv::Ionic_Species_Table[p];
    EXPECT_FLOAT_EQ(soft.R0[kO], e.R0);
    EXPECT_FLOAT_EQ(soft.Coord[kO], e.Coord);
    EXPECT_FLOAT_EQ(soft.Rcutoff[kO], e.Rcutoff);
    // Alpha is the inverse of b: for LI+1, 1 / 0.516 = 1.937984.
    EXPECT_NEAR(1.0 / soft.B[kO], e.Alpha, 2e-6 * e.Alpha);
    const double b = soft.B[kO];
    // For FE+3 the softness difference is 0.06481, so the first factor is 0.93331 and the product
    // with R0 1.59447. The term b ln(3 / 5.733) is -0.27200, and subtracting it gives 1.86647, the
    // printed Rmin.
    const double rmin =
        (0.9185 + 0.2285 * std::fabs(c.Softness - o.Softness)) * e.R0 - b * std::log(c.Ox_State / e.Coord);
    // The oxygen state is negative, so the absolute value gives the charge product: 3 and -2 make
    // 6.
    const double v = std::abs(c.Ox_State * o.Ox_State);
    const double n = std::sqrt(static_cast<double>(c.N_Quantum * o.N_Quantum));
    // LI+1, in block 0, gives 14.4 * 0.516² * 2 / (2 * 1.94001 * 2) = 0.98816. FE+3, in block 2,
    // gives 14.4 * 0.42² * sqrt(12) / (2.82843 * 1.86647) = 1.66681. Both agree with the printed
    // rows.
    const double d0 = c.Block <= 1 ? 14.4 * b * b * v / (2 * rmin * n) : 14.4 * b * b * std::sqrt(2 * v) / (n * rmin);
    EXPECT_NEAR(e.Rmin, rmin, 2e-5);
    EXPECT_NEAR(e.D0, d0, 2e-5);
    ++checked;
  }
  // At least 120 of the 132 rows must pass through the formulas, so a look-up that stops finding
  // keys cannot turn the test into an empty one.
  EXPECT_GE(checked, 120);
  bv::Remove_Ionic_Species_Table();
}

TEST(SoftBVTable, PrintedRows) {
  // A coord of 0 is allowed for a defined pair, as for AG+1 with SE-2 below, so it cannot serve to
  // tell whether the pair exists.
  struct SoftPair {
    int column;
    float r0, b, coord, rcutoff;
    int ref;
  };
  struct Row {
    int index;
    const char* key;
    std::vector<SoftPair> pairs;
  };
  const std::vector<Row> rows = {
      {0,
       "AG+1",
       {{kO, 1.78239f, 0.394f, 4.438f, 5, 33},
        {kF, 1.58298f, 0.498f, 9, 5, 34},
        {kCl, 1.98819f, 0.429f, 5.667f, 5, 34},
        {kBr, 2.03699f, 0.47f, 5, 5.5f, 34},
        {kI, 2.08036f, 0.53f, 4.692f, 6, 34},
        {kS, 2.11006f, 0.365f, 3.308f, 5, 34},
        {kSe, 2.17409f, 0.385f, 0, 5, 34},
        {kTe, 2.34487f, 0.42f, 0, 5, 34}}},
      {42,
       "FE+3",
       {{kO, 1.7084f, 0.42f, 5.733f, 5, 33},
        {kF, 1.63674f, 0.411f, 5.992f, 5, 34},
        {kCl, 1.98266f, 0.538f, 5.429f, 6, 34},
        {kBr, 2.13627f, 0.578f, 4, 6.5f, 34},
        {kI, 2.37658f, 0.523f, 4, 6, 34}}},
      {49,
       "H+1 ",
       {{kO, 0.87045f, 0.457f, 1.923f, 4, 33},
        {kF, 0.70779f, 0.558f, 2, 4.5f, 35},
        {kCl, 1.0104f, 0.685f, 6.333f, 5.5f, 34},
        {kBr, 1.2f, 0.725f, 0, 6, 34},
        {kI, 1.29f, 0.786f, 0, 6.5f, 34},
        {kS, 1.19164f, 0.591f, 1, 5.5f, 35},
        {kSe, 1.2975f, 0.625f, 0, 6, 34},
        {kTe, 1.4039f, 0.678f, 0, 6.5f, 34},
        {kN, 0.91281f, 0.54f, 0, 5, 34}}},
      {64,
       "LI+1",
       {{kO, 1.17096f, 0.516f, 5.021f, 5.5f, 33},
        {kF, 1.08674f, 0.508f, 5.538f, 5.5f, 34},
        {kCl, 1.39892f, 0.634f, 5.867f, 6.5f, 34},
        {kBr, 1.51288f, 0.675f, 5.846f, 7, 34},
        {kI, 1.64829f, 0.735f, 5.818f, 7, 34},
        {kS, 1.46652f, 0.653f, 4.385f, 6, 34},
        {kSe, 1.62021f, 0.684f, 4.4f, 7, 34},
        {kTe, 1.71028f, 0.729f, 4.67f, 7, 34},
        {kN, 1.1543f, 0.637f, 0, 6, 34}}},
      {125,
       "SI+4",
       {{kO, 1.60817f, 0.432f, 4.1f, 5, 34},
        {kF, 1.45654f, 0.529f, 0, 5.5f, 34},
        {kS, 2.09975f, 0.56f, 4, 6.5f, 34},
        {kSe, 2.23551f, 0.529f, 0, 5.5f, 34},
        {kN, 1.69319f, 0.511f, 0, 6, 34}}},
  };
  bv::Load_SoftBV_Table();
  ASSERT_EQ(bv::SoftBV_Table.size(), 168u);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.key);
    const bv::SoftBV_Entry& e = bv::SoftBV_Table[row.index];
    EXPECT_EQ(e.Key, row.key);
    std::set<int> seen;
    for (const SoftPair& p : row.pairs) {
      SCOPED_TRACE(p.column);
      EXPECT_FLOAT_EQ(e.R0[p.column], p.r0);
      EXPECT_FLOAT_EQ(e.B[p.column], p.b);
      EXPECT_FLOAT_EQ(e.Coord[p.column], p.coord);
      EXPECT_FLOAT_EQ(e.Rcutoff[p.column], p.rcutoff);
      EXPECT_EQ(e.Ref[p.column], p.ref);
      seen.insert(p.column);
    }
    for (int k = 0; k < bv::BV_Anion_Count; ++k)
      if (!seen.count(k)) {
        SCOPED_TRACE(k);
        EXPECT_EQ(e.R0[k], 0.0f);
        // An empty entry has B = 0 here, unlike BV_Table, where it stays at 0.37. That is why R0 +
        // B can be used as the test for a defined pair.
        EXPECT_EQ(e.B[k], 0.0f);
        EXPECT_EQ(e.Ref[k], 0);
      }
  }
}

TEST(SoftBVTable, LayoutAndLookups) {
  bv::Load_SoftBV_Table();
  for (std::size_t i = 0; i < bv::SoftBV_Table.size(); ++i) {
    const bv::SoftBV_Entry& e = bv::SoftBV_Table[i];
    SCOPED_TRACE(e.Key);
    if (i > 0) {
      // Strictly increasing text order proves both sorting and uniqueness in one pass. Adding a
      // species means inserting it in place, which shifts the row numbers that the tests name.
      EXPECT_LT(bv::SoftBV_Table[i - 1].Key, e.Key);  // sorted, unique
    }
    for (int k = 0; k < bv::BV_Anion_Count; ++k) {
      // The same threshold as in the oxide comparison: a pair counts as defined once R0 + B
      // reaches 1e-5.
      const bool defined = e.R0[k] + e.B[k] >= 1e-5f;
      // The soft table fills columns 0 to 8 only, O-2 to N-3; the columns from P-3 on must stay
      // empty.
      if (k >= 9) {
        EXPECT_FALSE(defined);
      }
      // An undefined pair must be zero in its remaining fields too, so that no stray cut-off or
      // reference is left behind. The range checks below would fail on those zeros, hence the
      // continue.
      if (!defined) {
        EXPECT_EQ(e.Coord[k], 0.0f);
        EXPECT_EQ(e.Rcutoff[k], 0.0f);
        EXPECT_EQ(e.Ref[k], 0);
        continue;
      }
      EXPECT_TRUE(e.Ref[k] >= 33 && e.Ref[k] <= 35);
      EXPECT_GE(e.Rcutoff[k], 4.0f);
      EXPECT_LE(e.Rcutoff[k], 8.0f);
      EXPECT_EQ(std::fmod(e.Rcutoff[k], 0.5f), 0.0f);
      EXPECT_GE(e.R0[k], 0.66653f);
      EXPECT_LE(e.R0[k], 2.82304f);
      // The distributed database revises B+3/N-3 to b = 0.301, below the older set's 0.315.
      if (!(e.Key == "B+3 " && k == kN)) {
        EXPECT_GE(e.B[k], 0.315f);
      }
      EXPECT_LE(e.B[k], 0.786f);
    }
  }
  EXPECT_EQ(bv::Find_SoftBV_Row("B+3 "), 8);
  EXPECT_EQ(bv::Find_SoftBV_Row("B+3"), 8);
  EXPECT_EQ(bv::Find_SoftBV_Row("NH4+"), -1);
  EXPECT_GE(bv::Find_SoftBV_Row("NH+1"), 0);
  const int re3 = bv::Find_SoftBV_Row("RE+3");
  ASSERT_GE(re3, 0);
  // RE+3 has a row but no oxide pair, so code that finds a row must still test the pair before
  // using it.
  EXPECT_LT(bv::SoftBV_Table[re3].R0[kO] + bv::SoftBV_Table[re3].B[kO], 1e-5f);
  const int h = bv::Find_SoftBV_Row("H+1"), hx = bv::Find_SoftBV_Row("HX+1"), d = bv::Find_SoftBV_Row("D+1");
  // The three hydrogen species have separate rows, so none of them is an alias that resolves to
  // another.
  EXPECT_TRUE(h >= 0 && hx >= 0 && d >= 0 && h != hx && hx != d);
}

TEST(SoftBVTable, LoadTwiceAndRemove) {
  // The calls alternate between the two tables, and each is removed twice: removal must cope with
  // an empty table.
  bv::Remove_SoftBV_Table();
  bv::Remove_BVEL_Oxide_Table();
  bv::Remove_SoftBV_Table();
  bv::Remove_BVEL_Oxide_Table();
  EXPECT_TRUE(bv::SoftBV_Table.empty());
  EXPECT_TRUE(bv::BVEL_Oxide_Table.empty());
  bv::Load_SoftBV_Table();
  bv::Load_BVEL_Oxide_Table();
  const auto* soft = bv::SoftBV_Table.data();
  const auto* oxide = bv::BVEL_Oxide_Table.data();
  const float r0 = bv::SoftBV_Table[42].R0[kO];
  const float d0 = bv::BVEL_Oxide_Table[39].D0;
  // One oxide value is zeroed in each table, and the second load must put both back without moving
  // the storage.
  bv::SoftBV_Table[42].R0[kO] = 0.0f;
  bv::BVEL_Oxide_Table[39].D0 = 0.0f;
  bv::Load_SoftBV_Table();
  bv::Load_BVEL_Oxide_Table();
  EXPECT_EQ(bv::SoftBV_Table.data(), soft);
  EXPECT_EQ(bv::BVEL_Oxide_Table.data(), oxide);
  EXPECT_EQ(bv::SoftBV_Table[42].R0[kO], r0);
  EXPECT_EQ(bv::BVEL_Oxide_Table[39].D0, d0);
  bv::Remove_SoftBV_Table();
  bv::Remove_BVEL_Oxide_Table();
  EXPECT_TRUE(bv::SoftBV_Table.empty());
  EXPECT_TRUE(bv::BVEL_Oxide_Table.empty());
}

TEST(ElementValenceTables, PrintedEntries) {
  // usual and reported list only the states themselves; the zeros that fill the fixed-length rows
  // are added in the loop. A chi of 0 means that the element has no value.
  struct Element {
    int z;
    std::vector<int> usual, reported;
    double chi;
  };
  // The usual states need not be in ascending order, as Z = 4 with 2 before 1 shows, but the
  // reported ones are. Z = 54 has no usual state, so its row is all zeros.
  const std::vector<Element> elements = {
      {1, {-1, 1}, {-1, 1}, 2.2},
      {6, {-4, -3, -2, -1, 1, 2, 3, 4}, {-4, -3, -2, -1, 1, 2, 3, 4}, 2.55},
      {8, {-2}, {-2, -1, 1, 2}, 3.44},
      {26, {2, 3, 6}, {-4, -2, -1, 1, 2, 3, 4, 5, 6}, 1.83},
      {4, {2, 1}, {1, 2}, 1.57},
      {54, {}, {2, 4, 6, 8}, 2.6},
      {108, {8}, {8}, 0.0},
  };
  bv::Load_Usual_Oxidation_States();
  bv::Load_Reported_Oxidation_States();
  bv::Load_Electronegativity_Table();
  // Loaded a second time so that the size check below would catch a load that appends instead of
  // refilling.
  bv::Load_Electronegativity_Table();
  ASSERT_EQ(bv::Usual_Oxidation_States.size(), 108u);
  ASSERT_EQ(bv::Reported_Oxidation_States.size(), 108u);
  ASSERT_EQ(bv::Electronegativity_Table.size(), 108u);
  for (const Element& e : elements) {
    SCOPED_TRACE(e.z);
    std::vector<int> usual = e.usual, reported = e.reported;
    // Pads the expected lists to the row lengths of the tables, 8 and 11, so that the comparison
    // also covers the zeros after the last state.
    usual.resize(8, 0);
    reported.resize(11, 0);
    // Rows are stored by atomic number starting at 1, so element Z sits at index Z - 1.
    const auto& u = bv::Usual_Oxidation_States[e.z - 1];
    const auto& r = bv::Reported_Oxidation_States[e.z - 1];
    EXPECT_EQ(std::vector<int>(u.begin(), u.end()), usual);
    EXPECT_EQ(std::vector<int>(r.begin(), r.end()), reported);
    EXPECT_DOUBLE_EQ(bv::Electronegativity_Table[e.z - 1], e.chi);
  }
  for (int z : {2, 10, 18, 104, 105, 106, 107, 108}) EXPECT_EQ(bv::Electronegativity_Table[z - 1], 0.0);
  for (int z = 1; z <= 108; ++z) {
    SCOPED_TRACE(z);
    const auto& r = bv::Reported_Oxidation_States[z - 1];
    // The first zero ends the list of states, so the check stops there; going on would compare a
    // positive state with the zero padding and fail.
    for (int k = 1; k < 11 && r[k] != 0; ++k) EXPECT_LT(r[k - 1], r[k]);  // ascending
    const double chi = bv::Electronegativity_Table[z - 1];
    // Either there is no value or it lies between 0.7 and 4.0, so a misplaced decimal point would
    // be noticed.
    EXPECT_TRUE(chi == 0.0 || (chi >= 0.7 && chi <= 4.0));
  }
  EXPECT_DOUBLE_EQ(bv::Electronegativity_Table[8], 3.98);  // fluorine, the largest
}

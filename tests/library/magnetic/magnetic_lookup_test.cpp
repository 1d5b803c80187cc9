// Look-up of magnetic groups in the database, compared with spglib's magnetic database, and the
// change of setting compared with an independent transformation of the operator set.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "magnetic/magnetic_database.h"
#include "magnetic/magnetic_lookup.h"
#include "magnetic_test_support.h"

#include <spglib.h>

using namespace quellix;
using namespace quellix::magnetic;
using quellix::testing_support::Operator_Set_Fingerprint;

namespace {

struct Reference_Row {
  int uni = 0;
  std::string bns, og;
  int type = 0, order = 0, reversed = 0;
  std::vector<std::string> prints;  // spglib's default setting first
};

std::vector<Reference_Row> Read_Reference() {
  std::ifstream in(std::string(TARNVALE_TEST_DATA) + "/magnetic/magnetic_group_reference.txt");
  std::vector<Reference_Row> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    Reference_Row r;
    s >> r.uni >> r.bns >> r.og >> r.type >> r.order >> r.reversed;
    for (std::string p; s >> p;) r.prints.push_back(p);
    rows.push_back(r);
  }
  return rows;
}

// spglib's identification of the group type (setting-independent) from the operators, in a
// cell of the group's crystal system (basis vectors as columns).
int Identified_Uni_Number(const Magnetic_Space_Group_Type& g) {
  double a = 5.1, b = 6.3, c = 7.7, cos_beta = 0, cos_gamma = 0, sin_gamma = 1;
  const std::string& s = g.Crystal_System;
  if (s == "Triclinic" || s == "Monoclinic") cos_beta = std::cos(101.0 * M_PI / 180.0);
  if (s == "Tetragonal") b = a;
  if (s == "Trigonal" || s == "Hexagonal") b = a, cos_gamma = -0.5, sin_gamma = std::sqrt(0.75);
  if (s == "Cubic") b = c = a;
  double lattice[3][3] = {
      {a, b * cos_gamma, c * cos_beta}, {0, b * sin_gamma, 0}, {0, 0, c * std::sqrt(1 - cos_beta * cos_beta)}};
  if (s == "Triclinic") lattice[1][2] = 0.9;
  std::vector<int> rotations(9 * g.Multip), reversals(g.Multip);
  std::vector<double> translations(3 * g.Multip);
  for (int k = 0; k < g.Multip; ++k) {
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) rotations[9 * k + 3 * i + j] = g.Symop[k].Rotation[i][j];
      translations[3 * k + i] = std::round(48.0 * g.Symop[k].Translation[i]) / 48.0;  // exact fractions
    }
    reversals[k] = g.MSymop[k].Phase < 0 ? 1 : 0;
  }
  const SpglibMagneticSpacegroupType t = spg_get_magnetic_spacegroup_type_from_symmetry(
      reinterpret_cast<int(*)[3][3]>(rotations.data()), reinterpret_cast<double(*)[3]>(translations.data()),
      reversals.data(), g.Multip, lattice, 1e-5);
  return t.uni_number;
}

// Whether spglib's database set of group `uni` becomes the group's operator set after a
// permutation of the axes and an origin shift in eighths (x' = P x, then the origin moved).
bool Equal_To_Spglib_In_Other_Axes_Or_Origin(const Magnetic_Space_Group_Type& g, int uni) {
  static int rotations[384][3][3];
  static double translations[384][3];
  static int reversals[384];
  const int n = spg_get_magnetic_symmetry_from_database(rotations, translations, reversals, uni, 0);
  if (n != g.Multip) return false;
  using Key = std::tuple<std::vector<int>, std::vector<long>, int>;
  auto key = [](const int R[3][3], const double t[3], int s) {
    std::vector<int> r(9);
    std::vector<long> q(3);
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) r[3 * i + j] = R[i][j];
      long v = std::lround(t[i] * 48.0) % 48;
      q[i] = v < 0 ? v + 48 : v;
    }
    return Key{r, q, s};
  };
  std::set<Key> mine;
  for (int k = 0; k < g.Multip; ++k) {
    int R[3][3];
    double t[3];
    for (int i = 0; i < 3; ++i) {
      t[i] = std::round(48.0 * g.Symop[k].Translation[i]) / 48.0;
      for (int j = 0; j < 3; ++j) R[i][j] = g.Symop[k].Rotation[i][j];
    }
    mine.insert(key(R, t, g.MSymop[k].Phase < 0 ? 1 : 0));
  }
  int perm[3] = {0, 1, 2};
  do {
    for (int o0 = 0; o0 < 8; ++o0)
      for (int o1 = 0; o1 < 8; ++o1)
        for (int o2 = 0; o2 < 8; ++o2) {
          const double o[3] = {o0 / 8.0, o1 / 8.0, o2 / 8.0};
          bool all = true;
          for (int k = 0; k < n && all; ++k) {
            int R[3][3];
            double t[3];
            for (int i = 0; i < 3; ++i)
              for (int j = 0; j < 3; ++j) R[i][j] = rotations[k][perm[i]][perm[j]];
            for (int i = 0; i < 3; ++i) {
              t[i] = translations[k][perm[i]] - o[i];
              for (int j = 0; j < 3; ++j) t[i] += R[i][j] * o[j];
            }
            all = mine.count(key(R, t, reversals[k])) == 1;
          }
          if (all) return true;
        }
  } while (std::next_permutation(perm, perm + 3));
  return false;
}

class MagneticLookup : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { quellix::testing_support::Point_Tarnvale_At_Build_Suite(); }
};

}  // namespace

// Every group, by number, BNS symbol and OG symbol, against spglib's operator sets.
TEST_F(MagneticLookup, AllGroupsMatchSpglib) {
  const std::vector<Reference_Row> ref = Read_Reference();
  ASSERT_EQ(ref.size(), 1651u);
  // Groups for which spglib's default setting takes another origin or axis choice than the
  // database; they must equal one of spglib's other settings of the same space-group type.
  std::vector<int> other_setting, not_related;
  Magnetic_Space_Group_Type g, by_symbol;
  for (const Reference_Row& r : ref) {
    std::string trace = "group ";
    trace.append(std::to_string(r.uni)).append(" BNS ").append(r.bns);
    SCOPED_TRACE(trace);
    Lookup_Magnetic_Group(std::to_string(r.uni), "", g);
    ASSERT_FALSE(Err_Magnetic) << Err_Magnetic_Mess;
    EXPECT_EQ(g.Shubnikov_Number, r.uni);
    EXPECT_EQ(g.BNS_Number, r.bns);
    EXPECT_EQ(g.OG_Number, r.og);
    EXPECT_EQ(g.Mag_Type, r.type);
    EXPECT_EQ(g.Multip, r.order);
    EXPECT_EQ(static_cast<int>(g.Symop.size()), g.Multip);
    EXPECT_EQ(static_cast<int>(g.Latt.size()), g.Num_Lat);
    EXPECT_EQ(static_cast<int>(g.Anti_Latt.size()), g.Num_ALat);
    int reversed = 0;
    for (const auto& m : g.MSymop) reversed += m.Phase < 0;
    EXPECT_EQ(reversed, r.reversed);
    const std::string print = Operator_Set_Fingerprint(g);
    if (print != r.prints[0]) {
      other_setting.push_back(r.uni);
      if (!Equal_To_Spglib_In_Other_Axes_Or_Origin(g, r.uni)) not_related.push_back(r.uni);
    }
    // C_ccc2, C_acc2, C_Acc2: spglib 2.0.2's own entries are identified by spglib as group 275,
    // and it cannot identify these sets; checked below against their symbols instead.
    if (r.uni < 282 || r.uni > 284) {
      EXPECT_EQ(Identified_Uni_Number(g), r.uni);
    }
    for (const std::string& symbol : {g.BNS_Symbol, g.OG_Symbol}) {
      Lookup_Magnetic_Group(symbol, "a,b,c;0,0,0", by_symbol);
      ASSERT_FALSE(Err_Magnetic) << Err_Magnetic_Mess;
      // A symbol shared by two groups finds the lower one.
      int first = 0;
      for (int k = 1; k <= 1651 && first == 0; ++k)
        if (MagDB.Groups[k].BNS_Symbol == symbol || MagDB.Groups[k].OG_Symbol == symbol) first = k;
      EXPECT_EQ(by_symbol.Shubnikov_Number, first) << symbol;
      if (first == r.uni) {
        EXPECT_EQ(Operator_Set_Fingerprint(by_symbol), print);
      }
    }
  }
  // spglib 2.0.2 gives 230 groups in another axis or origin choice than the tables of Stokes
  // and Campbell (P2'2'2 as 2z' 2x' 2y, for one): 228 of them become the set built here after a
  // permutation of the axes and an origin shift; spglib's own type identification of the sets
  // built here names the right group for each. The two others, C_ccc2 and C_Acc2, are entries
  // that spglib itself identifies as group 275 (checked against their symbols below).
  EXPECT_LE(other_setting.size(), 230u);
  EXPECT_EQ(not_related, (std::vector<int>{282, 284}));
  std::string list;
  for (int u : other_setting) list.append(" ").append(std::to_string(u));
  std::cout << other_setting.size() << " groups in another setting than spglib's default:" << list << "\n";
  list.clear();
  for (int u : not_related) list.append(" ").append(std::to_string(u));
  std::cout << not_related.size() << " of them not related by axes and origin:" << list << "\n";
}

// In C_ccc2, C_acc2 and C_Acc2 the twofold axis at the origin carries no time reversal (the 2
// of the symbol is unprimed); with the anti-translation it comes primed.
TEST_F(MagneticLookup, TypeFourGroupsOfCcc2) {
  Magnetic_Space_Group_Type g;
  for (const char* symbol : {"C_ccc2", "C_acc2", "C_Acc2"}) {
    SCOPED_TRACE(symbol);
    Lookup_Magnetic_Group(symbol, "", g);
    ASSERT_FALSE(Err_Magnetic) << Err_Magnetic_Mess;
    ASSERT_EQ(g.Num_ALat, 2);  // the anti-translation with and without the C centring
    int found = 0;
    for (int k = 0; k < g.Multip; ++k) {
      if (g.Symop[k].Rotation != Mat3i{{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}) continue;
      const Vec3f& t = g.Symop[k].Translation;
      bool anti = false;
      for (const Vec3f& a : g.Anti_Latt) anti = anti || a == t;
      if ((t == Vec3f{0, 0, 0}) || anti) {
        ++found;
        EXPECT_EQ(g.MSymop[k].Phase, (t == Vec3f{0, 0, 0}) ? 1.0f : -1.0f);
      }
    }
    EXPECT_EQ(found, 1 + g.Num_ALat);
  }
}

TEST_F(MagneticLookup, FieldsOfKnownGroups) {
  Magnetic_Space_Group_Type g;
  struct Case {
    std::string text;
    int number;
    std::string pg, lattice, system, centre;
    int centred, num_ops, num_lat, num_alat;
  };
  const std::vector<Case> cases = {
      {"1", 1, "1", "P", "Triclinic", "Non-Centrosymmetric", 0, 1, 1, 0},
      {"  1651", 1651, "m'-3'm'", "I", "Cubic", "Non-Centrosymmetric", 0, 48, 2, 0},
      {"P2_1'/c'", 0, "2'/m'", "P", "Monoclinic", "Centrosymmetric, -1@the origin", 2, 2, 1, 0},
      {"P_a2_1/c", 0, "2/m1'", "P_a", "Monoclinic", "Centrosymmetric, -1@the origin", 2, 4, 1, 1},
      {"P-11'", 0, "-11'", "P", "Triclinic", "Centrosymmetric, -1@the origin", 2, 2, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Lookup_Magnetic_Group(c.text, "", g);
    ASSERT_FALSE(Err_Magnetic) << Err_Magnetic_Mess;
    if (c.number) {
      EXPECT_EQ(g.Shubnikov_Number, c.number);
    }
    EXPECT_EQ(g.PG_Symbol, c.pg);
    EXPECT_EQ(g.Lattice_Symbol, c.lattice);
    EXPECT_EQ(g.Lattice_Type, c.lattice + " ");
    EXPECT_EQ(g.Crystal_System, c.system);
    EXPECT_EQ(g.Centre_Text, c.centre);
    EXPECT_EQ(g.Centred, c.centred);
    EXPECT_EQ(g.Num_Ops, c.num_ops);
    EXPECT_EQ(g.Num_Lat, c.num_lat);
    EXPECT_EQ(g.Num_ALat, c.num_alat);
    EXPECT_TRUE(g.Standard_Setting);
    EXPECT_EQ(g.Trn_To_Standard, "a,b,c;0,0,0");
    EXPECT_EQ(g.Trn_From_Standard, "a,b,c;0,0,0");
    EXPECT_TRUE(g.Magnetic_Cell);
    EXPECT_EQ(g.Symop_Symb[0], "x,y,z");
  }
  // The moment texts of P2_1'/c': the screw axis and the glide carry time reversal.
  Lookup_Magnetic_Group("P2_1'/c'", "", g, std::nullopt, true);
  ASSERT_EQ(g.Multip, 4);
  EXPECT_TRUE(g.MxMyMz_Notation);
  EXPECT_EQ(g.MSymop_Symb[0], "mx,my,mz");
  Lookup_Magnetic_Group("P2_1'/c'", "", g);
  EXPECT_EQ(g.MSymop_Symb[0], "u,v,w");
  for (int k = 0; k < 4; ++k) {
    const bool inversion_or_identity = g.Symop[k].Rotation[0][0] == g.Symop[k].Rotation[1][1];
    EXPECT_EQ(g.MSymop[k].Phase, inversion_or_identity ? 1.0f : -1.0f) << g.Symop_Symb[k];
  }
  // A grey group has no anti-centrings although its operators hold 1'.
  Lookup_Magnetic_Group("P-11'", "", g);
  EXPECT_EQ(g.Mag_Type, 2);
  EXPECT_EQ(g.Multip, 4);
  EXPECT_EQ(g.Num_ALat, 0);
  // A centred group: operators P+1 .. 2P repeat 1 .. P with the centring added.
  Lookup_Magnetic_Group("C2/m", "", g);
  ASSERT_EQ(g.Num_Lat, 2);
  const int P = g.Multip / 2;
  for (int k = 0; k < P; ++k) {
    EXPECT_EQ(g.Symop[P + k].Rotation, g.Symop[k].Rotation);
    EXPECT_EQ(g.MSymop_Symb[P + k], g.MSymop_Symb[k]);
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR(std::fmod(g.Symop[P + k].Translation[c] - g.Symop[k].Translation[c] - g.Latt[1][c] + 2.0f, 1.0f),
                  0.0f, 1e-5f);
  }
}

TEST_F(MagneticLookup, ErrorsAndParentText) {
  Magnetic_Space_Group_Type g;
  struct Case {
    std::string text, message;
  };
  const std::vector<Case> cases = {
      {"0", " => The number of the Shubnikov group:    0 is illegal!"},
      {"1652", " => The number of the Shubnikov group: 1652 is illegal!"},
      {"62.441", " => The BNS symbol: 62.441 is illegal!"},
      {"p2_1'/c'", " => The BNS symbol: p2_1'/c' is illegal!"},
      {"", " => The BNS symbol:  is illegal!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Lookup_Magnetic_Group(c.text, "", g);
    EXPECT_TRUE(Err_Magnetic);
    EXPECT_EQ(Err_Magnetic_Mess, c.message);
    EXPECT_EQ(g.Multip, 0);
    EXPECT_EQ(g.Shubnikov_Number, 0);
  }
  Lookup_Magnetic_Group("Pnma", "", g, std::string_view("Pnma 62 a,b,c;0,0,0"));
  EXPECT_EQ(g.Parent_Symbol, "Pnma");
  EXPECT_EQ(g.Parent_Number, 62);
  EXPECT_EQ(g.Trn_From_Parent, "a,b,c;0,0,0");
  Lookup_Magnetic_Group("Pnma", "", g, std::string_view("  Pnma   2a,b,c;0,0,0"));
  EXPECT_EQ(g.Parent_Number, 0);
  EXPECT_EQ(g.Trn_From_Parent, "2a,b,c;0,0,0");
  Lookup_Magnetic_Group("Pnma", "", g, std::string_view("Pnma"));
  EXPECT_EQ(g.Parent_Symbol, "Pnma");
  EXPECT_TRUE(g.Trn_From_Parent.empty());
}

TEST_F(MagneticLookup, DatabaseFailureIsReported) {
  Free_Magnetic_Database_Tables();
  unsetenv("TARNVALE");
  Magnetic_Space_Group_Type g;
  Lookup_Magnetic_Group("1", "", g);
  EXPECT_TRUE(Err_Magnetic);
  EXPECT_NE(Err_Magnetic_Mess.find("TARNVALE"), std::string::npos);
  EXPECT_EQ(g.Multip, 0);
  quellix::testing_support::Point_Tarnvale_At_Build_Suite();
  Lookup_Magnetic_Group("1", "", g);
  EXPECT_FALSE(Err_Magnetic);
}

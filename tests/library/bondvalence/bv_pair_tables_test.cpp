// Species-pair matrices of bond-valence and energy parameters: table look-ups, user lines,
// symmetry of the matrices and every failure message.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "bondvalence/bv_pair_tables.h"
#include "bondvalence/bv_tables.h"

namespace bv = quellix::bondvalence;

namespace {

// A species list as Set_BV_Species_List leaves it: cations first, then anions.
bv::BV_Atom_List_Type Species_List(const std::vector<std::string>& cations, const std::vector<std::string>& anions) {
  bv::BV_Atom_List_Type a;
  for (const std::string& c : cations) a.Species.push_back(c);
  for (const std::string& x : anions) a.Species.push_back(x);
  a.Num_Cations = static_cast<int>(cations.size());
  a.Num_Anions = static_cast<int>(anions.size());
  a.Num_Species = a.Num_Cations + a.Num_Anions;
  return a;
}

void Expect_Symmetric(const bv::BV_Parameter_Tables_Type& t) {
  const int n = t.BV_D0.rows;
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < n; ++k) {
      EXPECT_EQ(t.BV_D0(i, k), t.BV_D0(k, i));
      EXPECT_EQ(t.BV_B(i, k), t.BV_B(k, i));
      EXPECT_EQ(t.BV_Ref(i, k), t.BV_Ref(k, i));
    }
}

struct Pair_Case {
  int i, k;
  float d0, b;
  int ref;
};

}  // namespace

TEST(SetBVTable, HardAndSoftParametersOfIronWithThreeAnions) {
  const bv::BV_Atom_List_Type a = Species_List({"FE+3"}, {"BR-1", "N-3 ", "O-2 "});
  struct Run {
    bool soft;
    std::vector<Pair_Case> pairs;
  };
  // Species order: FE+3 0, BR-1 1, N-3 2, O-2 3.
  const std::vector<Run> runs = {
      {false, {{0, 3, 1.759f, 0.37f, 1}, {0, 1, 0.0f, 0.37f, 0}, {0, 2, 1.815f, 0.37f, 10}}},
      {true, {{0, 3, 1.7084f, 0.42f, 33}, {0, 1, 2.13627f, 0.578f, 34}, {0, 2, 0.0f, 0.0f, 0}}},
  };
  for (const Run& run : runs) {
    SCOPED_TRACE(run.soft ? "soft" : "hard");
    bv::Reset_BV_Error();
    bv::Set_BV_Table(a, std::nullopt, nullptr, run.soft);
    ASSERT_FALSE(bv::BV_Error) << bv::BV_Error_Message;
    const auto& t = bv::BV_Parameter_Tables;
    for (const Pair_Case& p : run.pairs) {
      EXPECT_FLOAT_EQ(t.BV_D0(p.i, p.k), p.d0);
      EXPECT_FLOAT_EQ(t.BV_B(p.i, p.k), p.b);
      EXPECT_EQ(t.BV_Ref(p.i, p.k), p.ref);
    }
    // Anion-anion entries keep the unset values.
    EXPECT_EQ(t.BV_D0(1, 3), 0.0f);
    EXPECT_FLOAT_EQ(t.BV_B(1, 3), 0.37f);
    Expect_Symmetric(t);
    // The internal tables are released at the end of a successful call.
    EXPECT_TRUE(bv::BV_Table.empty());
    EXPECT_TRUE(bv::SoftBV_Table.empty());
  }
}

TEST(SetBVTable, Failures) {
  struct Case {
    const char* name;
    bv::BV_Atom_List_Type a;
    std::vector<std::string> lines;
    bool give_lines;
    std::string message;
  };
  std::vector<Case> cases = {
      {"no species", Species_List({}, {}), {}, false, " The number of different species is zero, tables cannot be set"},
      {"charge the tables lack",
       Species_List({"FE+5"}, {"O-2 "}),
       {},
       false,
       " Cation not found on the internal list: FE+5"},
      {"unknown anion", Species_List({"FE+3"}, {"XX-2"}), {}, false, " Anion not found on the internal list: XX-2"},
      {"two words",
       Species_List({"FE+5"}, {"O-2 "}),
       {"FE+5 O-2"},
       true,
       "Cation-Anion D0,b parameters must be provided"},
      {"unknown key",
       Species_List({"FE+5"}, {"O-2 "}),
       {"FE+4 O-2 1.8"},
       true,
       "The given Cation or Anion cannot be found in the atom list"},
      {"two anions",
       Species_List({"FE+5"}, {"F-1 ", "O-2 "}),
       {"O-2 F-1 1.8"},
       true,
       "One of the given cations is not found in the atom list"},
      {"not a number",
       Species_List({"FE+5"}, {"O-2 "}),
       {"FE+5 O-2 abc"},
       true,
       "Cation-Anion D0,b parameters are not numbers: FE+5 O-2 abc"},
  };
  // Numbers that would make the valences infinite or NaN: refused like the letters above.
  const std::string refused = "Cation-Anion D0,b parameters must be positive finite numbers, D0 at most 10 angstroms: ";
  static const std::vector<std::string> refused_lines = {"FE+5 O-2 1e30",  "FE+5 O-2 -1.8",      "FE+5 O-2 0",
                                                         "FE+5 O-2 1.8 0", "FE+5 O-2 1.8 -0.37", "FE+5 O-2 10.01"};
  for (const std::string& line : refused_lines)
    cases.push_back(Case{line.c_str(), Species_List({"FE+5"}, {"O-2 "}), {line}, true, refused + line});
  static const std::vector<std::string> unreadable_lines = {"FE+5 O-2 nan", "FE+5 O-2 1.8 inf"};
  for (const std::string& line : unreadable_lines)
    cases.push_back(Case{line.c_str(),
                         Species_List({"FE+5"}, {"O-2 "}),
                         {line},
                         true,
                         "Cation-Anion D0,b parameters are not numbers: " + line});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bv::Reset_BV_Error();
    if (c.give_lines) bv::Set_BV_Table(c.a, static_cast<int>(c.lines.size()), &c.lines);
    else bv::Set_BV_Table(c.a);
    EXPECT_TRUE(bv::BV_Error);
    EXPECT_EQ(bv::BV_Error_Message, c.message);
  }
  bv::Remove_BV_Table();
}

TEST(SetBVTable, UserLinesCoverMissingCations) {
  // FE+5 is in no table: user lines give its pairs; lower case and either key order work.
  const bv::BV_Atom_List_Type a = Species_List({"FE+3", "FE+5"}, {"F-1 ", "O-2 "});
  const std::vector<std::string> lines = {"", "o-2 fe+5 1.79 0.35 extra words here", "Fe+5 F-1 1.60", "FE+3 O-2 9.9"};
  bv::Reset_BV_Error();
  bv::Set_BV_Table(a, static_cast<int>(lines.size()), &lines);
  ASSERT_FALSE(bv::BV_Error) << bv::BV_Error_Message;
  const auto& t = bv::BV_Parameter_Tables;
  EXPECT_FLOAT_EQ(t.BV_D0(1, 3), 1.79f);
  EXPECT_FLOAT_EQ(t.BV_B(1, 3), 0.35f);
  EXPECT_EQ(t.BV_Ref(1, 3), 0);
  // Three words: b is the value of an unset pair.
  EXPECT_FLOAT_EQ(t.BV_D0(1, 2), 1.60f);
  EXPECT_FLOAT_EQ(t.BV_B(1, 2), 0.37f);
  // The user line for FE+3 was applied while FE+5 was looked up, after FE+3 got its table
  // values, so it stands in the matrices built here.
  EXPECT_FLOAT_EQ(t.BV_D0(0, 3), 9.9f);
  Expect_Symmetric(t);

  // Cations only: looked up, nothing stored; anions only: unset matrices.
  for (const bv::BV_Atom_List_Type& b : {Species_List({"FE+3"}, {}), Species_List({}, {"O-2 "})}) {
    bv::Reset_BV_Error();
    bv::Set_BV_Table(b);
    EXPECT_FALSE(bv::BV_Error) << bv::BV_Error_Message;
    EXPECT_EQ(t.BV_D0.rows, 1);
    EXPECT_EQ(t.BV_D0(0, 0), 0.0f);
    EXPECT_FLOAT_EQ(t.BV_B(0, 0), 0.37f);
    EXPECT_TRUE(bv::BV_Table.empty());
  }
}

TEST(SetBVELTable, SoftPassDerivesMorseParameters) {
  struct Case {
    const char* cation;
    const char* anion;
    float nc, rmin, d0, alpha;
  };
  const std::vector<Case> cases = {
      {"H+1 ", "O-2 ", 1.923f, 1.12768f, 1.8858f, 1.0f / 0.457f},
      {"FE+3", "O-2 ", 5.733f, 1.8665f, 1.1786f, 1.0f / 0.42f},
      {"AG+1", "SE-2", 6.0f, 2.7354f, 0.24676f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cation);
    const bv::BV_Atom_List_Type a = Species_List({c.cation}, {c.anion});
    bv::Reset_BV_Error();
    bv::Set_BVEL_Table(a, std::nullopt, nullptr, true);
    ASSERT_FALSE(bv::BV_Error) << bv::BV_Error_Message;
    const auto& t = bv::BV_Parameter_Tables;
    EXPECT_NEAR(t.BVEL_Coord(0, 1), c.nc, 1e-4);
    EXPECT_NEAR(t.BVEL_Rmin(0, 1), c.rmin, 2e-4);
    EXPECT_NEAR(t.BVEL_D0(1, 0), c.d0, 2e-4);
    if (c.alpha > 0) {
      EXPECT_NEAR(t.BVEL_Alpha(0, 1), c.alpha, 1e-4);
    }
    EXPECT_EQ(t.BVEL_D0(0, 0), 0.0f);
    EXPECT_TRUE(bv::SoftBV_Table.empty());
    EXPECT_TRUE(bv::Ionic_Species_Table.empty());
  }
}

TEST(SetBVELTable, OxidePassAndFailures) {
  bv::Reset_BV_Error();
  bv::Set_BVEL_Table(Species_List({"H+1 "}, {"O-2 "}));
  ASSERT_FALSE(bv::BV_Error) << bv::BV_Error_Message;
  bv::Load_BVEL_Oxide_Table();
  const bv::BVEL_Oxide_Entry row = bv::BVEL_Oxide_Table[bv::Find_BVEL_Oxide_Row("H+1")];
  bv::Remove_BVEL_Oxide_Table();
  const auto& t = bv::BV_Parameter_Tables;
  EXPECT_EQ(t.BVEL_Rmin(0, 1), row.Rmin);
  EXPECT_EQ(t.BVEL_D0(1, 0), row.D0);
  EXPECT_EQ(t.BV_Ref(0, 1), row.Ref);

  struct Case {
    const char* name;
    bv::BV_Atom_List_Type a;
    bool soft;
    std::vector<std::string> lines;
    bool give_lines;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"sulfide in the oxide pass",
       Species_List({"FE+3"}, {"S-2 "}),
       false,
       {},
       false,
       " Anion not found on the internal list: S-2"},
      {"anion without species row",
       Species_List({"FE+3"}, {"P-3 "}),
       true,
       {},
       false,
       " Anion not found on the internal list: P-3"},
      {"undefined soft pair",
       Species_List({"SI+4"}, {"CL-1"}),
       true,
       {},
       false,
       " Bond-Valence parameters not found for pair: SI+4-CL-1"},
      {"cation in no soft row",
       Species_List({"BR+5"}, {"O-2 "}),
       true,
       {},
       false,
       " Cation not found on the internal list: BR+5"},
      {"seven words",
       Species_List({"BR+5"}, {"O-2 "}),
       true,
       {"BR+5 O-2 4 1.8 5.0 1.2 1.9"},
       true,
       "Cation-Anion {Nc,R0,D0,Rmin,alpha} parameters must be provided"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bv::Reset_BV_Error();
    if (c.give_lines) bv::Set_BVEL_Table(c.a, static_cast<int>(c.lines.size()), &c.lines, c.soft);
    else bv::Set_BVEL_Table(c.a, std::nullopt, nullptr, c.soft);
    EXPECT_TRUE(bv::BV_Error);
    EXPECT_EQ(bv::BV_Error_Message, c.message);
  }
}

TEST(SetBVELTable, UserLinesOnlyForMissingCations) {
  // Species: FE+3 0, BR+5 1 (no oxide row), MG+2 2, O-2 3. User lines name the first and the
  // third cation: the first keeps the user values (applied after its table values), the third
  // its table values (looked up after the user lines ran).
  const bv::BV_Atom_List_Type a = Species_List({"FE+3", "BR+5", "MG+2"}, {"O-2 "});
  const std::vector<std::string> lines = {"fe+3 o-2 1 2 3 4 5 6", "O-2 MG+2 7 8 9 10 11 12"};
  bv::Reset_BV_Error();
  bv::Set_BVEL_Table(a, 2, &lines);
  ASSERT_FALSE(bv::BV_Error) << bv::BV_Error_Message;
  const auto& t = bv::BV_Parameter_Tables;
  EXPECT_EQ(t.BVEL_Coord(0, 3), 1.0f);
  EXPECT_EQ(t.BVEL_Alpha(3, 0), 6.0f);
  EXPECT_EQ(t.BV_Ref(0, 3), 0);
  EXPECT_EQ(t.BVEL_R0(1, 3), 0.0f);  // the missing cation has no line of its own
  EXPECT_NE(t.BVEL_Coord(2, 3), 7.0f);

  // Every cation on the internal list: the user lines are not applied.
  bv::Reset_BV_Error();
  bv::Set_BVEL_Table(Species_List({"FE+3"}, {"O-2 "}), 2, &lines);
  ASSERT_FALSE(bv::BV_Error);
  EXPECT_NE(t.BVEL_Coord(0, 1), 1.0f);
}

// FIX, VARY and EQUAL lines read from a keyword structure file into an atom list.
#include <gtest/gtest.h>

#include "fixture.h"

using namespace quellix;
using namespace quellix::refinement_codes;
using namespace refcodes_test;

namespace {

// Two atoms on general positions of P 21/c and one (O2) on the inversion centre.
atoms::Atom_List_Type Three_Atoms() {
  return Make_Atoms({{"Fe1", {0.11f, 0.22f, 0.33f}, 0.9f, 0.4f},
                     {"O1", {0.41f, 0.12f, 0.27f}, 1.0f, 0.8f},
                     {"O2", {0.0f, 0.0f, 0.0f}, 1.0f, 1.2f}});
}

struct Reading {
  const char* what;
  std::vector<std::string> lines;
  std::vector<std::string> names;  // the list after reading
  std::string error;               // empty: none
};

const Reading Readings[] = {
    {"coordinates of one atom", {"VARY xyz Fe1"}, {"X_Fe1", "Y_Fe1", "Z_Fe1"}, ""},
    {"case-free keywords, comment",
     {"  ! a comment", "", "Vary XYZ fe1 ! all of them"},
     {"X_Fe1", "Y_Fe1", "Z_Fe1"},
     ""},
    {"site fixes the centre", {"VARY xyz"}, {"X_Fe1", "Y_Fe1", "Z_Fe1", "X_O1", "Y_O1", "Z_O1"}, ""},
    {"a later biso group", {"VARY xyz Fe1 biso O1"}, {"X_Fe1", "Y_Fe1", "Z_Fe1", "B_O1"}, ""},
    {"later bani group",
     {"VARY occ Fe1 bani O2"},
     {"Occ_Fe1", "B11_O2", "B22_O2", "B33_O2", "B12_O2", "B13_O2", "B23_O2"},
     ""},
    {"labels before a directive", {"VARY B_Fe1 Occ_O1 xyz O1"}, {"B_Fe1", "Occ_O1", "X_O1", "Y_O1", "Z_O1"}, ""},
    {"FIX after VARY", {"VARY all Fe1", "FIX bani", "FIX Y_Fe1"}, {"X_Fe1", "Z_Fe1", "Occ_Fe1", "B_Fe1"}, ""},
    {"VAR is no keyword", {"VAR xyz", "AEQU x", "FLAT O1"}, {}, ""},
    {"bare FIX", {"FIX", "VARY xyz"}, {}, "Option not defined"},
    {"molecule directive", {"VARY cent", "VARY xyz Fe1"}, {}, "Directive of molecules not allowed for atoms: cent"},
    {"unknown label", {"VARY occ Fe1 O9"}, {"Occ_Fe1"}, " Atom label not found for Fe1 O9"},
    {"unknown code name", {"VARY Q_Fe1"}, {}, "Code-name not found for Q_Fe1"},
    {"molecule code name", {"VARY Xc_Fe1"}, {}, "Option Not defined by this type of variables"},
    {"only numbers", {"VARY 1 2 3 4 5"}, {}, "Only numbers in 1 2 3 4 5"},
    {"six groups",
     {"VARY xyz Fe1 occ biso bani all xyz O1"},
     {},
     "More than five groups of instructions in xyz Fe1 occ biso bani all xyz O1"},
};

TEST(ReadRefinementCodesAtoms, LinesGiveTheListAndTheErrors) {
  const auto g = Group("P 1 21/c 1");
  for (const Reading& r : Readings) {
    SCOPED_TRACE(r.what);
    auto atoms = Three_Atoms();
    Read(r.lines, atoms, g);
    EXPECT_EQ(Refcodes_Error, !r.error.empty());
    EXPECT_EQ(Message(), r.error);
    std::vector<std::string> names;
    for (int n = 1; n <= Refinable_Parameter_List.Param_Count; ++n) names.push_back(Name(n));
    EXPECT_EQ(names, r.names);
    // Every code points at an entry whose owner is the atom and whose name is the quantity's.
    for (int i = 0; i < atoms.Natoms; ++i)
      for (int k = 0; k < 3; ++k) {
        const int c = atoms.Atom[i].X_Code[k];
        if (c == 0) continue;
        EXPECT_EQ(Refinable_Parameter_List.Param_Owner[c], i + 1);
        EXPECT_EQ(Name(c), std::string(1, "XYZ"[k]) + "_" + atoms.Atom[i].Label);
      }
  }
}

TEST(ReadRefinementCodesAtoms, BoundsStepAndCondition) {
  const auto g = Group("P 1 21/c 1");
  auto atoms = Three_Atoms();
  Read({"VARY occ Fe1 0.5 1.0 0.01 2 O1 0.7", "VARY biso 0.1 3", "VARY xyz Fe1 0 1", "VARY xyz Fe1 -5 5"}, atoms, g);
  ASSERT_FALSE(Refcodes_Error) << Message();
  const auto& l = Refinable_Parameter_List;
  struct Row {
    const char* name;
    float lower, upper, step;
    int condition, owner;
    float value;
  };
  const Row rows[] = {{"Occ_Fe1", 0.5f, 1.0f, 0.01f, 2, 1, 0.9f},
                      {"Occ_O1", 0.7f, 0.7f, 0, 0, 2, 1.0f},
                      {"B_Fe1", 0.1f, 3, 0, 0, 1, 0.4f},
                      {"B_O1", 0.1f, 3, 0, 0, 2, 0.8f},
                      {"B_O2", 0.1f, 3, 0, 0, 3, 1.2f},
                      {"X_Fe1", 0, 1, 0, 0, 1, 0.11f},
                      {"Y_Fe1", 0, 1, 0, 0, 1, 0.22f},
                      {"Z_Fe1", 0, 1, 0, 0, 1, 0.33f}};
  ASSERT_EQ(l.Param_Count, 8);  // the second VARY xyz Fe1 keeps the first one's bounds
  for (int n = 1; n <= 8; ++n) {
    const Row& r = rows[n - 1];
    EXPECT_EQ(Name(n), r.name);
    EXPECT_FLOAT_EQ(l.Param_Bounds[n][0], r.lower) << r.name;
    EXPECT_FLOAT_EQ(l.Param_Bounds[n][1], r.upper) << r.name;
    EXPECT_FLOAT_EQ(l.Param_Bounds[n][2], r.step) << r.name;
    EXPECT_EQ(l.Param_Condition[n], r.condition) << r.name;
    EXPECT_EQ(l.Param_Owner[n], r.owner) << r.name;
    EXPECT_FLOAT_EQ(l.Param_Value[n], r.value) << r.name;
  }
}

TEST(ReadRefinementCodesAtoms, LongLabelsAreNamedInFull) {
  const auto g = Group("P 1 21/c 1");
  auto atoms = Make_Atoms({{"Ow1234A", {0.1f, 0.2f, 0.3f}}, {"Ow1234B", {0.3f, 0.2f, 0.1f}}});
  Read({"VARY occ Ow1234B", "VARY B_ow1234a", "EQUAL Occ_Ow1234B B_Ow1234A 2"}, atoms, g);
  ASSERT_FALSE(Refcodes_Error) << Message();
  EXPECT_EQ(atoms.Atom[1].Occ_Code, 1);
  EXPECT_EQ(atoms.Atom[0].Biso_Code, 1);
  EXPECT_EQ(atoms.Atom[0].Biso_Multiplier, 2);
  EXPECT_EQ(Refinable_Parameter_List.Param_Count, 1);
}

TEST(ReadEqualAtoms, RelationsTieQuantitiesToTheFather) {
  const auto g = Group("P 1 21/c 1");
  const auto& l = Refinable_Parameter_List;
  {
    auto atoms = Three_Atoms();
    Read({"VARY xyz Fe1 O1", "EQUAL X_Fe1 X_O1"}, atoms, g);
    ASSERT_FALSE(Refcodes_Error) << Message();
    EXPECT_EQ(l.Param_Count, 5);
    EXPECT_EQ(l.Equal_Count, 1);
    EXPECT_EQ(atoms.Atom[1].X_Code, (Vec3i{1, 4, 5}));
    EXPECT_EQ(atoms.Atom[1].X_Multiplier[0], 1);
    EXPECT_EQ(Name(4), "Y_O1");
  }
  {
    // The father's own parameter goes: the codes above it move down first.
    auto atoms = Three_Atoms();
    Read({"VARY xyz Fe1 O1", "EQUAL X_O1 X_Fe1 -1"}, atoms, g);
    ASSERT_FALSE(Refcodes_Error) << Message();
    EXPECT_EQ(atoms.Atom[0].X_Code, (Vec3i{3, 1, 2}));
    EXPECT_EQ(atoms.Atom[0].X_Multiplier[0], -1);
    EXPECT_EQ(atoms.Atom[1].X_Code[0], 3);
    EXPECT_EQ(Name(3), "X_O1");
  }
  {
    // Factors, the father's multiplier, all six components, and a quantity already tied.
    auto atoms = Three_Atoms();
    Read({"VARY occ Fe1", "VARY bani Fe1", "EQUAL Occ_Fe1 Occ_O1 0.5 B_O1", "EQUAL B11_Fe1 Bns_O2 0.25",
          "EQUAL Occ_Fe1 Occ_O1 3"},
         atoms, g);
    ASSERT_FALSE(Refcodes_Error) << Message();
    EXPECT_EQ(l.Param_Count, 7);
    EXPECT_EQ(l.Equal_Count, 9);
    const auto& o1 = atoms.Atom[1];
    EXPECT_EQ(o1.Occ_Code, 1);
    EXPECT_EQ(o1.Occ_Multiplier, 3);       // re-tied: only the factor changes
    EXPECT_EQ(atoms.Atom[0].Occ_Code, 1);  // the father stays refined
    EXPECT_EQ(o1.Biso_Code, 1);
    EXPECT_EQ(o1.Biso_Multiplier, 1);
    EXPECT_EQ(atoms.Atom[2].U_Code, (std::array<int, 6>{2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(atoms.Atom[2].U_Multiplier[5], 0.25f);
  }
}

struct Failing_Equal {
  const char* line;
  const char* message;
};

const Failing_Equal Failures[] = {
    {"EQUAL X_Fe1", "EQUAL keyword needs two labels: X_Fe1"},
    {"EQUAL XFe1 X_O1", "The name XFe1 does not fit any known code-name of Quellix"},
    {"EQUAL X_Fe9 X_O1", " Atom label not found for X_Fe9 X_O1"},
    {"EQUAL Q_Fe1 X_O1", "Code-name not found for parameter name: Q_Fe1"},
    {"EQUAL Bns_Fe1 B11_O1", "No refinable parameter was selected for Bns_Fe1"},
    {"EQUAL Xc_Fe1 X_O1", "Incompatible Code-name for parameter name: Xc_Fe1"},
    {"EQUAL Occ_O1 X_Fe1", "No refinable parameter was selected for Occ_O1"},
    {"EQUAL X_Fe1 2.0 X_O1", "No Quellix code-name was found for 2.0"},
    {"EQUAL X_Fe1 X_O9", " Atom label not found for X_O9"},
    {"EQUAL X_Fe1 Q_O1", "Code-name not found for Q_O1"},
    {"EQUAL X_Fe1 Chi_O1", "Incompatible Code-name for parameter name: Chi_O1"},
};

TEST(ReadEqualAtoms, FailuresAreKeptPastLaterLines) {
  const auto g = Group("P 1 21/c 1");
  for (const Failing_Equal& f : Failures) {
    SCOPED_TRACE(f.line);
    auto atoms = Three_Atoms();
    // The failing line is followed by a VARY line that succeeds and by a second failure: the
    // first failure is what the caller sees, and the lines after it are still read.
    Read({"VARY xyz Fe1", f.line, "VARY B_O1", "EQUAL X_O2"}, atoms, g);
    EXPECT_TRUE(Refcodes_Error);
    EXPECT_EQ(Message(), std::string(f.message));
    EXPECT_EQ(atoms.Atom[1].Biso_Code, 4);
  }
}

// Where the reading of the lines stops and which message the caller is left with.
TEST(ReadRefinementCodesAtoms, StopsAtAFailingGroup) {
  struct Case {
    std::vector<std::string> lines;
    const char* message;  // empty: no error
    int biso_code_o1;     // 0 when the last line was not reached
  };
  const Case cases[] = {
      {{"VARY Q_O1", "VARY B_O1"}, "Code-name not found for Q_O1", 0},
      // A failing group after a failing EQUAL line leaves the EQUAL failure.
      {{"EQUAL X_Fe9 X_O1", "VARY Q_O1", "VARY B_O1"}, " Atom label not found for X_Fe9 X_O1", 0},
      // A directive of molecules is refused outright: its own message stands.
      {{"EQUAL X_Fe9 X_O1", "VARY cent Fe1", "VARY B_O1"}, "Directive of molecules not allowed for atoms: cent Fe1", 0},
      // Comments and the blanks before them are not part of the groups.
      {{"VARY xyz Fe1   ! the metal", "  ! a whole line of comment", "VARY B_O1!"}, "", 4},
  };
  const auto g = Group("P 1 21/c 1");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines.front());
    auto atoms = Three_Atoms();
    Read(c.lines, atoms, g);
    EXPECT_EQ(Refcodes_Error, *c.message != 0);
    if (*c.message != 0) {
      EXPECT_EQ(Message(), std::string(c.message));
    }
    EXPECT_EQ(atoms.Atom[1].Biso_Code, c.biso_code_o1);
  }
}

TEST(ResetRefinementCodes, ClearsCodesAndKeepsValuesAndTheList) {
  const auto g = Group("P 1 21/c 1");
  auto atoms = Three_Atoms();
  Read({"VARY all"}, atoms, g);
  const int count = Refinable_Parameter_List.Param_Count;
  ASSERT_GT(count, 0);
  const auto before = atoms;
  Reset_Refinement_Codes(nullptr);
  Reset_Refinement_Codes(&atoms);
  EXPECT_EQ(Refinable_Parameter_List.Param_Count, count);
  for (int i = 0; i < atoms.Natoms; ++i) {
    const auto& a = atoms.Atom[i];
    EXPECT_EQ(a.X_Code, (Vec3i{0, 0, 0}));
    EXPECT_EQ(a.X_Multiplier, (Vec3f{0, 0, 0}));
    EXPECT_EQ(a.U_Code, (std::array<int, 6>{}));
    EXPECT_EQ(a.U_Multiplier, (std::array<float, 6>{}));
    EXPECT_EQ(a.Occ_Code + a.Biso_Code, 0);
    EXPECT_EQ(a.Occ_Multiplier + a.Biso_Multiplier, 0);
    EXPECT_EQ(a.X, before.Atom[i].X);
    EXPECT_EQ(a.U, before.Atom[i].U);
  }
}

}  // namespace

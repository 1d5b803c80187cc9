// FIX, VARY and EQUAL on molecular crystals and single molecules, and their listings.
#include <gtest/gtest.h>

#include <functional>

#include "../../common/temp_path.h"
#include "../../common/unit_lines.h"
#include "fixture.h"
#include "refinement_codes/listings.h"
#include "refinement_codes/models.h"
#include "refinement_codes/molecule_codes.h"
#include "system/units.h"

using namespace quellix;
using namespace quellix::refinement_codes;
using namespace refcodes_test;

namespace {

using molecules::Molecular_Crystal_Type;
using molecules::Molecule_Type;

// Builds a molecule whose arrays are sized before the loop writes them by index, so the atom count
// has to be settled first. Centre and angles get the same non-zero values for each molecule, and
// the codes are left for the readers under test to set.
Molecule_Type Molecule(const char* kind, const std::vector<std::pair<std::string, Vec3f>>& atoms) {
  Molecule_Type m;
  molecules::Allocate_Molecule_Arrays(m, static_cast<int>(atoms.size()));
  // The one-letter kind decides whether site symmetry applies to the atoms: in the cases below "F"
  // on x,x,0 gives one coordinate parameter, while "C" and "S" give three.
  m.Coordinates_Type = kind;
  for (std::size_t k = 0; k < atoms.size(); ++k) {
    m.Atom_Label[k] = atoms[k].first;
    m.Atom_Coord[k] = atoms[k].second;
    m.Atom_Occ[k] = 1;
    m.Atom_Biso[k] = 0.5f;
  }
  m.Centre = {0.1f, 0.2f, 0.3f};
  m.Orient_Angles = {10, 20, 30};
  return m;
}

// P 42/m n m: the free atom Ti and the atom C1 of both molecules lie on x,x,0; molecule 1 holds
// fractional coordinates, molecule 2 Cartesian ones.
struct Crystal {
  Molecular_Crystal_Type c;
  Crystal() {
    c.SpG = Group("P 42/m n m");
    // N_Free and N_Mol are set by hand and have to agree with the sizes of Atm and Mol. N_Free
    // also shifts the global numbers of molecule atoms, which come after the free ones.
    c.N_Free = 2;
    c.Atm.resize(2);
    c.Atm[0].Label = "Ti", c.Atm[0].X = {0.3f, 0.3f, 0.0f};
    c.Atm[1].Label = "Oxygen12", c.Atm[1].X = {0.11f, 0.23f, 0.37f};
    // These U values already obey the x,x,0 site of Ti: the first two are equal and the last two
    // are zero. The same constraint is why "VARY all Ti" lists B11, B33 and B12 but no B22, B13 or
    // B23.
    for (auto& a : c.Atm) a.Occ = 1, a.Biso = 0.4f, a.U = {0.01f, 0.01f, 0.02f, 0.001f, 0, 0};
    c.N_Mol = 2;
    c.Mol = {Molecule("F", {{"C1", {0.3f, 0.3f, 0.0f}}, {"H1", {0.1f, 0.2f, 0.3f}}}),
             Molecule("C", {{"C1", {0.3f, 0.3f, 0.0f}}})};
  }
  // Starts from an empty list each time, so one crystal can be read repeatedly in a test.
  // Allocation comes before the reset because allocating releases the bound models, while the
  // reset clears the codes of c and binds it. In the other order a deletion could leave codes of c
  // pointing at the old numbers.
  void Read(const std::vector<std::string>& lines) {
    const auto file = Make_Lines(lines);
    Allocate_Refinable_Parameters(60);
    Reset_Refinement_Codes(nullptr, nullptr, nullptr, &c);
    Read_Refinement_Codes_Molcrys(file, 1, file.NLines, c);
  }
};

// Parameters are numbered from 1, and that number is the code stored in the models, so position k
// of the returned vector belongs to code k + 1. Comparing whole vectors therefore checks count,
// order and numbering together.
std::vector<std::string> Names() {
  std::vector<std::string> n;
  for (int i = 1; i <= Refinable_Parameter_List.Param_Count; ++i) n.push_back(Name(i));
  return n;
}

// Runs a listing writer on a unit opened for replacement and returns the lines it wrote. The unit
// is closed before the file is read back, so that everything written has reached it; the same unit
// number can then serve for reading.
std::vector<std::string> Listing(int unit, const std::function<void(int)>& write) {
  namespace qs = quellix::system;
  const std::string path = quellix::testing_support::Unique_Temp_Path("tv_refcodes_molecule");
  qs::Open_Unit(unit, path, {qs::File_Status::Replace, qs::File_Action::Write});
  write(unit);
  qs::Close_Unit(unit);
  return quellix::testing_support::Read_Unit_Lines(path, unit);
}

TEST(MolcrysCodes, InstructionLinesGiveTheList) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::vector<std::string> names;
  };
  // On x,x,0 the y coordinate shares the code of x and z stays at zero without a code, so "VARY
  // xyz Ti" yields one name instead of three. In the FIX case twelve parameters are created, the
  // centres as 1 to 6 and the orientations as 7 to 12; removing the centres moves the orientations
  // down to 1 to 6.
  const Case cases[] = {
      {"a free atom on x,x,0", {"VARY xyz Ti"}, {"X_Ti"}},
      {"fractional molecule coordinates follow the site", {"VARY MOL1 xyz C1"}, {"X_C1"}},
      {"Cartesian molecule coordinates do not", {"VARY MOL2 xyz C1"}, {"X_C1", "Y_C1", "Z_C1"}},
      {"centres of every molecule",
       {"VARY MOL cent"},
       {"Xc_entre_Mol1", "Yc_entre_Mol1", "Zc_entre_Mol1", "Xc_entre_Mol2", "Yc_entre_Mol2", "Zc_entre_Mol2"}},
      {"all on an atom of molecule 2",
       {"VARY MOL2 all C1"},
       {"X_C1", "Y_C1", "Z_C1", "Occ_C1", "B_C1", "Xc_entre_Mol2", "Yc_entre_Mol2", "Zc_entre_Mol2",
        "Theta_Orient_Mol2", "Phi_Orient_Mol2", "Chi_Orient_Mol2"}},
      {"all on a free atom ends without an error",
       {"VARY all Ti", "VARY occ Oxygen12"},
       {"X_Ti", "Occ_Ti", "B_Ti", "B11_Ti", "B33_Ti", "B12_Ti", "Occ_Oxygen12"}},
      {"a centre code name over every molecule", {"VARY MOL Xc_C1"}, {"Xc_Mol1", "Xc_Mol2"}},
      {"all with every molecule: the atom (of the last molecule with the label), all centres, all orientations",
       {"VARY MOL all C1"},
       {"X_C1", "Y_C1", "Z_C1", "Occ_C1", "B_C1", "Xc_entre_Mol1", "Yc_entre_Mol1", "Zc_entre_Mol1", "Xc_entre_Mol2",
        "Yc_entre_Mol2", "Zc_entre_Mol2", "Theta_Orient_Mol1", "Phi_Orient_Mol1", "Chi_Orient_Mol1",
        "Theta_Orient_Mol2", "Phi_Orient_Mol2", "Chi_Orient_Mol2"}},
      {"FIX all with the selector of every molecule, molecule by molecule",
       {"VARY MOL cent", "VARY MOL orie", "FIX MOL cent"},
       {"Theta_Orient_Mol1", "Phi_Orient_Mol1", "Chi_Orient_Mol1", "Theta_Orient_Mol2", "Phi_Orient_Mol2",
        "Chi_Orient_Mol2"}},
      {"ther and restraint lines change nothing", {"VARY MOL ther", "DFIX 1.5 C1 H1", "VARY occ Ti"}, {"Occ_Ti"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new crystal for each case keeps the codes of one case out of the next.
    Crystal x;
    x.Read(c.lines);
    EXPECT_FALSE(Refcodes_Error) << Message();
    EXPECT_EQ(Names(), c.names);
  }
  Crystal x;
  // The first line uses up codes 1 to 6 for the two centres, so the angle gets 7. The four numbers
  // after the name are lower bound, upper bound, step and condition: 0, 360, 1 and 2.
  x.Read({"VARY MOL cent", "VARY MOL2 Theta_C1 0 360 1 2"});
  const auto& l = Refinable_Parameter_List;
  // A parameter of a whole molecule has the negated molecule number as owner, which keeps it apart
  // from atoms, whose owners are positive. Codes 1 to 3 belong to molecule 1 and 4 to 7 to
  // molecule 2.
  EXPECT_EQ(l.Param_Owner[1], -1);
  EXPECT_EQ(l.Param_Owner[6], -2);
  EXPECT_EQ(Name(7), "Theta_Orient_Mol2");
  EXPECT_EQ(l.Param_Bounds[7], (std::array<float, 3>{0, 360, 1}));
  EXPECT_EQ(l.Param_Condition[7], 2);
  EXPECT_EQ(x.c.Mol[1].Orient_Code[0], 7);
  // The global number of the atom of molecule 2: two free atoms and two atoms of molecule 1 before it.
  x.Read({"VARY MOL2 occ C1"});
  EXPECT_EQ(l.Param_Owner[1], 5);
  // Both molecules have an atom labelled C1. The selector MOL2 has to put the code on the second
  // one and leave its namesake in molecule 1 at zero.
  EXPECT_EQ(x.c.Mol[1].Atom_Occ_Code[0], 1);
  EXPECT_EQ(x.c.Mol[0].Atom_Occ_Code[0], 0);
}

// Each case pairs a message with the number of parameters left in the list, because a failure does
// not undo what was applied before it.
TEST(MolcrysCodes, Failures) {
  struct Case {
    std::vector<std::string> lines;
    const char* message;
    int count;
  };
  // "VARY xyz Ti Zr1" keeps the one parameter of Ti although Zr1 is unknown. With the refused
  // EQUAL between two VARY lines the count is 2, so the line after it still takes effect. Messages
  // are compared exactly, leading blank included, and those that quote the instruction leave out
  // its keyword.
  const Case cases[] = {
      {{"VARY Xc_Ti"}, "Option Not defined", 0},
      {{"VARY MOL1 bani"}, "Option Not defined", 0},
      {{"VARY MOL1 B11_C1"}, "Option Not defined", 0},
      {{"VARY Q_Ti"}, "Code-name not found for Q_Ti", 0},
      {{"VARY xyz Ti Zr1"}, " Atom label not found for Ti Zr1", 1},
      {{"VARY MOL3 cent"}, "No molecule numbered 3", 0},
      {{"VARY occ Ti", "EQUAL Xc_Ti Xc_Oxygen12", "VARY occ Oxygen12"}, "Option no valid", 2},
      {{"VARY occ Ti", "EQUAL X_Ti X_Oxygen12"}, "No refinable parameter was selected for X_Ti", 1},
      {{"VARY occ Ti", "EQUAL Occ_Ti"}, "EQUAL keyword needs two labels: Occ_Ti", 1},
      {{"VARY occ Ti", "EQUAL Occ_Ti 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1"},
       "More than 30 words in Occ_Ti 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Crystal x;
    x.Read(c.lines);
    EXPECT_TRUE(Refcodes_Error);
    EXPECT_EQ(Message(), c.message);
    EXPECT_EQ(Refinable_Parameter_List.Param_Count, c.count);
  }
}

TEST(MolcrysCodes, EqualRelations) {
  const auto& l = Refinable_Parameter_List;
  {
    Crystal x;
    // The centres start as codes 1 to 6. Yc_MOL without a number means the y of both molecules, so
    // codes 2 and 5 are given up and four parameters remain, while both y entries take code 1,
    // that of the father in molecule 1.
    x.Read({"VARY MOL cent", "EQUAL Xc_MOL1 Yc_MOL"});
    ASSERT_FALSE(Refcodes_Error) << Message();
    EXPECT_EQ(Names(), (std::vector<std::string>{"Xc_entre_Mol1", "Zc_entre_Mol1", "Xc_entre_Mol2", "Zc_entre_Mol2"}));
    // Counts followers, not lines: one EQUAL line tied two quantities.
    EXPECT_EQ(l.Equal_Count, 2);
    EXPECT_EQ(x.c.Mol[0].Centre_Code[1], 1);
    EXPECT_EQ(x.c.Mol[1].Centre_Code[1], 1);
  }
  {
    // A quantity already sharing the father's code keeps the parameter and takes the factor.
    Crystal x;
    // Site symmetry has already given y the code of x. Deleting the follower's parameter here
    // would delete the father's too, so code 1 has to survive and just the factor of y changes
    // from 1 to -1.
    x.Read({"VARY xyz Ti", "EQUAL X_Ti Y_Ti -1"});
    ASSERT_FALSE(Refcodes_Error) << Message();
    EXPECT_EQ(Names(), (std::vector<std::string>{"X_Ti"}));
    EXPECT_EQ(x.c.Atm[0].X_Code, (Vec3i{1, 1, 0}));
    EXPECT_EQ(x.c.Atm[0].X_Multiplier[1], -1.0f);
  }
  {
    // The father's code is read after the follower's deletion; atoms of molecules by label.
    Crystal x;
    // Occ_H1 starts with code 1 and Occ_Oxygen12 with code 2. Making H1 a follower deletes
    // parameter 1 and moves the father down to 1; a father code read before that would hand out 2,
    // which no longer exists. The 0.5 belongs to the label before it, so Occ_Ti falls back to a
    // factor of 1.
    x.Read({"VARY MOL1 occ H1", "VARY occ Oxygen12", "EQUAL Occ_Oxygen12 Occ_H1 0.5 Occ_Ti"});
    ASSERT_FALSE(Refcodes_Error) << Message();
    EXPECT_EQ(Names(), (std::vector<std::string>{"Occ_Oxygen12"}));
    EXPECT_EQ(x.c.Mol[0].Atom_Occ_Code[1], 1);
    EXPECT_EQ(x.c.Mol[0].Atom_Occ_Mult[1], 0.5f);
    EXPECT_EQ(x.c.Atm[0].Occ_Code, 1);
    EXPECT_EQ(x.c.Atm[0].Occ_Multiplier, 1.0f);
  }
}

TEST(MolcrysCodes, ListingNamesOwnersAndTensors) {
  Crystal x;
  // The VARY lines create occupancy 1, B 2 and centre 3 to 5. Tying B to the occupancy moves the
  // centre to 2 to 4, and tying its y to x moves z to 3, which leaves the three parameters the
  // heading reports.
  x.Read({"VARY occ Oxygen12 biso Oxygen12", "VARY MOL1 cent", "EQUAL Occ_Oxygen12 B_Oxygen12 2",
          "EQUAL Xc_MOL1 Yc_MOL1 -1"});
  ASSERT_FALSE(Refcodes_Error) << Message();
  // Tensors carry codes only through the list: T and L keep their own names in the rows.
  x.c.Mol[0].T_Code[0] = 2, x.c.Mol[0].T_Mult[0] = 1;
  x.c.Mol[0].L_Code[1] = 3, x.c.Mol[0].L_Mult[1] = 1;
  const auto lines = Listing(87, [&](int u) { Write_Refinement_Info_Molcrys(x.c, u); });
  const std::vector<std::string> rows = {"    Occ_Oxygen1  1",
                                         "    B_Oxygen12   1",
                                         " ",
                                         "    Xc_entre     2",
                                         "    Yc_entre     2",
                                         "    Zc_entre     3",
                                         "    Th_T_        2",
                                         "    Th_L_        3",
                                         " ",
                                         " "};
  // Five heading lines, ten rows and eight lines of relations make 23. The size is asserted
  // because the checks below index into the vector and step back from its end.
  ASSERT_EQ(lines.size(), 23u);
  EXPECT_EQ(lines[1], " =>  Refinable Parameters:     3");
  // Rows are compared up to the parameter number. The row name is cut to eleven characters, so
  // Occ_Oxygen12 appears as Occ_Oxygen1 while B_Oxygen12 fits.
  for (std::size_t k = 0; k < rows.size(); ++k) EXPECT_EQ(lines[5 + k].substr(0, rows[k].size()), rows[k]);
  // One row is checked in full. A follower shows its own name at the left, then the name under
  // which the shared parameter stands in the list, and its own factor of 2 near the end.
  EXPECT_EQ(lines[6],
            "    B_Oxygen12   1        Occ_Oxygen12  1.0000        0.0000        0.0000        0.0000         0"
            "         2.000        2");
  // Relations: the occupancy owns parameter 1 and B_ follows it; the centre's x owns parameter 2
  // (named Xc_entre_Mol1 by the reader) and gets no row of its own, the tensors sharing it do.
  const std::vector<std::string> relations = {" => Constraints relations:     2",
                                              " ",
                                              "       N.Constr     Name      Father    Factor",
                                              "    =============================================",
                                              "           1        B_Oxygen12Occ_Oxyg  2.0000",
                                              "           2        Yc_entre  Xc_entre -1.0000",
                                              "           3        Th_T_     Xc_entre  1.0000",
                                              "           4        Th_L_     Zc_entre  1.0000"};
  // Father names are cut to eight characters, as in Occ_Oxyg. The heading says 2, the number of
  // relations made by EQUAL lines, while the two tensor rows come from codes assigned directly
  // above.
  EXPECT_EQ(std::vector<std::string>(lines.end() - 8, lines.end()), relations);
}

// ---- single molecules ---------------------------------------------------------------------------

struct Single {
  Molecule_Type m;
  // A single molecule carries no space group of its own here, so the group is kept beside it and
  // handed to the reader, which needs it for the site symmetry of fractional coordinates.
  spacegroups::Spg_Type g = Group("P 42/m n m");
  explicit Single(const char* kind = "F")
      : m(Molecule(kind, {{"C1", {0.3f, 0.3f, 0.0f}}, {"C2", {0.1f, 0.2f, 0.3f}}, {"Carbon7", {0.2f, 0.1f, 0.4f}}})) {}
  // Same order as for the crystal: allocate, then reset and bind, then read. The molecule goes in
  // the fifth place of the reset, the one for a molecule on its own.
  void Read(const std::vector<std::string>& lines) {
    const auto file = Make_Lines(lines);
    Allocate_Refinable_Parameters(60);
    Reset_Refinement_Codes(nullptr, nullptr, nullptr, nullptr, &m);
    Read_Refinement_Codes_Molecule(file, 1, file.NLines, m, g);
  }
};

TEST(MoleculeCodes, InstructionLinesGiveTheList) {
  struct Case {
    const char* what;
    const char* kind;
    std::vector<std::string> lines;
    std::vector<std::string> names;
  };
  // Expected names depend on how a quantity was selected: "cent" lists the centre as Xc_Mol, "all"
  // lists it as Xc_entre_Mol. In the last case codes 1 to 4 are created and the y of the centre,
  // code 2, is removed, so z becomes 2 and the occupancy 3.
  const Case cases[] = {
      {"fractional coordinates on x,x,0", "F", {"VARY xyz C1"}, {"X_C1"}},
      {"spherical coordinates take no site symmetry", "S", {"VARY xyz C1"}, {"X_C1", "Y_C1", "Z_C1"}},
      {"centre without names", "F", {"VARY cent"}, {"Xc_Mol", "Yc_Mol", "Zc_Mol"}},
      {"all",
       "Z",
       {"VARY all C2"},
       {"X_C2", "Y_C2", "Z_C2", "Occ_C2", "B_C2", "Xc_entre_Mol", "Yc_entre_Mol", "Zc_entre_Mol", "Theta_Orient_Mol",
        "Phi_Orient_Mol", "Chi_Orient_Mol"}},
      {"a long label", "F", {"VARY B_Carbon7"}, {"B_Carbon7"}},
      {"FIX renumbers", "F", {"VARY cent", "VARY occ C2", "FIX Yc_C1"}, {"Xc_Mol", "Zc_Mol", "Occ_C2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Single s(c.kind);
    s.Read(c.lines);
    EXPECT_FALSE(Refcodes_Error) << Message();
    EXPECT_EQ(Names(), c.names);
  }
  const auto& l = Refinable_Parameter_List;
  Single s;
  s.Read({"VARY orie C1 0 360 1 2"});
  EXPECT_EQ(l.Param_Condition[1], 2);
  // A molecule outside a crystal has no number to negate, so its own parameters have owner 0.
  EXPECT_EQ(l.Param_Owner[1], 0);
  s.Read({"VARY Theta_C1 0 360 1 2"});
  // Selecting the angle by its code name stores the two bounds and the step but leaves the
  // condition at 0, unlike the "orie" form above.
  EXPECT_EQ(l.Param_Condition[1], 0);
  EXPECT_EQ(l.Param_Bounds[1], (std::array<float, 3>{0, 360, 1}));
}

TEST(MoleculeCodes, FailuresAndEqualRelations) {
  struct Case {
    std::vector<std::string> lines;
    const char* message;
  };
  // The wording differs from the crystal reader ("not" against "Not"), so the two sets of messages
  // can't be shared. A centre name without a label is refused by VARY, though EQUAL accepts it, as
  // the relations below show.
  const Case cases[] = {
      {{"FIX bani C1", "VARY xyz C2"}, "Option not defined"},
      {{"VARY B11_C1"}, "Option not defined"},
      {{"VARY Th_L_C1"}, "Code-name not found for Th_L_C1"},
      {{"VARY Xc_"}, " Atom label not found for Xc_"},
      {{"VARY xyz C2", "EQUAL X_C9 X_C2"}, "Incompatible relation: X_C9"},
      {{"VARY xyz C2", "EQUAL X_C2 B11_C1"}, "Incompatible Code-name for B11_C1"},
      {{"VARY occ C2", "EQUAL X_C2 X_C1"}, "No refinable parameter was selected for X_C2"},
      {{"VARY occ C2", "EQUAL Occ_C2"}, "EQUAL keyword needs two labels: Occ_C2"},
      {{"VARY occ C2", "EQUAL Occ_C2 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1"},
       "More than 30 words in Occ_C2 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Single s;
    s.Read(c.lines);
    EXPECT_TRUE(Refcodes_Error);
    EXPECT_EQ(Message(), c.message);
  }
  const auto& l = Refinable_Parameter_List;
  Single s;
  // Codes start as 1 to 3 for C2, 4 to 6 for Carbon7 and 7 to 9 for the centre. Giving up x and y
  // of Carbon7 moves its z to 4 and the centre to 5 to 7; giving up the centre's y then moves its
  // z to 6. The repeated line finds y already on code 5 and replaces the factor 0.5 by 0.25.
  s.Read({"VARY xyz C2 Carbon7", "VARY cent", "EQUAL X_C2 X_Carbon7 -1 Y_Carbon7", "EQUAL Xc_ Yc_ 0.5",
          "EQUAL Xc_ Yc_ 0.25"});
  ASSERT_FALSE(Refcodes_Error) << Message();
  EXPECT_EQ(Names(), (std::vector<std::string>{"X_C2", "Y_C2", "Z_C2", "Z_Carbon7", "Xc_Mol", "Zc_Mol"}));
  EXPECT_EQ(s.m.Atom_Coord_Code[2], (Vec3i{1, 1, 4}));
  EXPECT_EQ(s.m.Atom_Coord_Mult[2], (Vec3f{-1, 1, 1}));
  EXPECT_EQ(s.m.Centre_Code, (Vec3i{5, 5, 6}));
  EXPECT_EQ(s.m.Centre_Mult[1], 0.25f);
  // Two followers from the first EQUAL and one from each of the other two. The repeated relation
  // is counted again, although the listing below has a single row for it.
  EXPECT_EQ(l.Equal_Count, 4);

  const auto lines = Listing(88, [&](int u) { Write_Refinement_Info_Molecule(s.m, u); });
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[1], " => Refinable Parameters:     6");
  EXPECT_EQ(lines[2], " ");
  EXPECT_EQ(lines[3], " ");
  const std::vector<std::string> relations(lines.end() - 8, lines.end());
  EXPECT_EQ(relations[1], " => Constraints relations:     4");
  EXPECT_EQ(relations[5], "           1        X_Carbon7 X_C2     -1.0000");
  EXPECT_EQ(relations[6], "           2        Y_Carbon7 X_C2      1.0000");
  // The follower is shown under its row name, Yc_entre, but the father under the name it has in
  // the list, Xc_Mol. The factor is the one set last.
  EXPECT_EQ(relations[7], "           3        Yc_entre  Xc_Mol    0.2500");
}

}  // namespace

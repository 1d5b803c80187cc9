// Scene files of the 3-D viewer and structure-plot files of a phase, line by line on small
// phases, and the text helpers of their directives.
#include <gtest/gtest.h>

#include <cmath>

#include "final_fixture.h"
#include "metrics/cell.h"
#include "output/orx_scene.h"
#include "output/structure_plot_file.h"
#include "spacegroups/set_spacegroup.h"
#include "strings/fixed_text.h"

#include "magnetic.h"
#include "scene_reader.h"

namespace tarnvale::testing {
namespace {

// Builds small phases straight in the shared PCR_Phases and PCR_Atoms arrays, runs the writers on
// them and compares the resulting text by line. Each test calls Set_Phase or Set_Hall_Phase first,
// then overrides the fields its case needs, adds atoms, and finally gets the lines from
// Scene_Lines or from run1.sch. The helpers fill only a few fields, so magnetic type, vectors,
// moments and names are set by the tests themselves.
class Scene : public Final_Run {
 protected:
  // Gives phase k a cubic cell of edge a whatever the symbol's crystal system, as the tests look
  // at text and not at a consistent geometry. Nat is only stored here; the atoms themselves come
  // from Set_Atom.
  void Set_Phase(int k, const char* symbol, float a, int nat) {
    PCR_Phase_Type& ph = PCR_Phases[k];
    quellix::metrics::Set_Cell_From_Parameters({a, a, a}, {90.0f, 90.0f, 90.0f}, ph.Phase_Cell);
    quellix::spacegroups::Set_SpaceGroup(symbol, ph.Magnetic.SpG);
    ph.Magnetic.SpG_Symbol = symbol;
    ph.Magnetic.Nsym = ph.Magnetic.SpG.Num_Reduced_Ops;
    // Cen ends up as 2 for Centre_Code 2 and as 1 for every other code, so it can serve as a count
    // of operator sets: the reduced operators alone, or the same ones repeated through the centre.
    ph.Magnetic.Cen = ph.Magnetic.SpG.Centre_Code == 2 ? 2 : 1;
    ph.Nat = nat;
  }
  // A phase given by a Hall symbol: the text reads "HALL <symbol>", as in the control file.
  void Set_Hall_Phase(int k, const char* hall, float a, int nat) {
    // "P 1" is a placeholder that gets the cell and atom count filled in. The group is then
    // replaced, which is why Nsym and Cen have to be computed a second time below; left alone they
    // would still describe P 1.
    Set_Phase(k, "P 1", a, nat);
    PCR_Phase_Type& ph = PCR_Phases[k];
    quellix::spacegroups::Set_SpaceGroup(hall, ph.Magnetic.SpG, nullptr, -1, "HAL");
    // A fatal assertion leaves only this helper, not the test that called it, so after a rejected
    // symbol the caller goes on with the symbol text and counts of the placeholder group.
    ASSERT_FALSE(quellix::spacegroups::Symmetry_Error_Flag) << hall;
    ph.Magnetic.SpG_Symbol = std::string("HALL ") + hall;
    ph.Magnetic.SpG_Input_Kind = 1;
    ph.Magnetic.Nsym = ph.Magnetic.SpG.Num_Reduced_Ops;
    ph.Magnetic.Cen = ph.Magnetic.SpG.Centre_Code == 2 ? 2 : 1;
  }
  // Atoms are numbered from 1 in one array. The default comment is an empty text that overwrites
  // an earlier one, so directives from a previous use of the slot do not reach the scene.
  void Set_Atom(int i, const char* label, const char* species, float x, float y, float z, const char* comment = "") {
    PCR_Atom_Type& a = PCR_Atoms[i];
    a.Atom = label;
    a.Typ = species;
    a.Atom_Par[1] = x;
    a.Atom_Par[2] = y;
    a.Atom_Par[3] = z;
    a.Comment = comment;
  }
  // Runs the writer on unit 131 and returns the file as lines. The modes used here are 0 for a
  // nuclear scene, -1 for a magnetic scene with its own header, 1 for a magnetic block without
  // header, and -10 for nuclear atoms and magnetic block together.
  std::vector<std::string> Scene_Lines(int phase, int offset, int mode) {
    const std::string path = Dir() + "/scene.orx";
    quellix::system::Open_Options o;
    // Replace lets a test call this more than once on the same path without old lines staying
    // behind.
    o.status = quellix::system::File_Status::Replace;
    o.action = quellix::system::File_Action::Write;
    quellix::system::Open_Unit(131, path, o);
    Write_ORX_File(phase, offset, 131, mode);
    // The unit has to be closed before the file is read back, or text still held in the unit's
    // buffer could be absent from the result.
    quellix::system::Close_Unit(131);
    return Lines_Of(Read_Text(path));
  }
};

TEST(Scene_Text, ElementFieldsOfSpeciesAndMagneticCodes) {
  const struct {
    const char* species;
    bool magnetic;
    const char* field;
  } cases[] = {{"FE3+", false, "Fe  "}, {"O2-", false, "O   "}, {"H1", false, "H   "},
               {"CU", false, "Cu  "},   {"MFE3", true, "Fe  "}, {"MMN2", true, "Mn  "}};
  // The field is four characters wide with the second letter in lower case; charge and digits are
  // dropped. With the magnetic flag one leading M goes too, so MMN2 gives Mn and not an M followed
  // by something else.
  for (const auto& c : cases) EXPECT_EQ(Normalise_Element_Symbol(c.species, c.magnetic), c.field) << c.species;
}

TEST(Scene_Text, StyleTextsCutAtTheirKeywordsAndColoursBecomeNumbers) {
  const struct {
    const char* comment;
    bool poly_ends;
    const char* style;
  } cases[] = {
      {"# COLOR red BOND Fe1 O1 0.0 2.1", true, " COLOR  1.00 0.00 0.00 1.00"},
      {"# COLOR deeppink", true, " COLOR  1.00 0.08 0.57 1.00"},
      {"# COLOR darkgreen CONN Fe O 2.0", true, " COLOR  0.00 0.39 0.00 1.00"},
      {"# COLOR RED 0.5 POLY Fe", true, " COLOR RED 0.5"},       // one blank after RED: no match
      {"# SCALE 0.5 POLY Fe O", false, " SCALE 0.5 POLY Fe O"},  // POLY ends nothing here
      {"# BOND Fe1 O1 0.0 2.1", true, ""},
      {"", true, ""},
  };
  // The style begins after the '#' and stops at BOND or CONN, and at POLY only when poly_ends is
  // true. A colour name that is last in the cut text becomes four numbers, while a comment
  // starting with BOND leaves an empty style.
  for (const auto& c : cases) {
    EXPECT_EQ(Atom_Style_Text(c.comment, c.poly_ends), c.style) << c.comment;
  }
}

TEST(Scene_Text, OperatorLinesSqueezedAndMomentOperators) {
  // Leading blanks go and a single blank stays after the keyword; those inside the operator are
  // removed, since later comparisons expect exact texts such as "SYMM -x,y+1/2,-z".
  EXPECT_EQ(Operator_Text_Squeeze("  SYMM  -x, y+1/2 , -z"), "SYMM -x,y+1/2,-z");
  EXPECT_EQ(Operator_Text_Squeeze("msym u, -v, w, 1.0"), "msym u,-v,w,1.0");
  const quellix::Mat3i inversion{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};
  const quellix::Mat3i twofold{{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}};
  // Moments are axial vectors, so the matrix acts multiplied by its determinant: inversion has
  // determinant -1 and gives u,v,w. The twofold axis has determinant 1, and the sign -1 turns
  // (-u,v,-w) into (u,-v,w).
  EXPECT_EQ(std::string(quellix::strings::Trim_Right(Get_Moment_Operator_Text(inversion, 1))), "u,v,w");
  EXPECT_EQ(std::string(quellix::strings::Trim_Right(Get_Moment_Operator_Text(twofold, -1))), "u,-v,w");
  // The tag is seven characters wide: a phase number of one digit is followed by a blank, and one
  // of two digits fills it.
  EXPECT_EQ(Magnetic_Phase_Tag(2), "magph2 ");
  EXPECT_EQ(Magnetic_Phase_Tag(12), "magph12");
}

TEST_F(Scene, NuclearSceneWithDirectivesLineByLine) {
  Set_Phase(1, "P m -3 m", 4.0f, 2);
  // The directives sit inside the phase name. The title keeps the whole name, and VIEW and BKG are
  // also written as records of their own.
  PCR_Phases[1].Phase_Name = "Perovskite VIEW 0 0 1 BKG white";
  // The directives follow the second '#'. DISPLAY UNIT is put at the end of the CELL record,
  // whereas BOX starts a new line.
  PCR_Phases[1].Cell_Info = "# cell # DISPLAY UNIT BOX -0.1 1.1 -0.1 1.1 -0.1 1.1";
  Set_Atom(1, "Fe1", "FE3+", 0.0f, 0.0f, 0.0f, "# COLOR red BOND Fe1 O1 0.0 2.1 CONN Fe O 2.2");
  Set_Atom(2, "O1", "O2-", 0.5f, 0.0f, 0.0f);
  const std::vector<std::string> expected = {
      "!   FILE for Orrimex: generated automatically by Tarnvale ",
      "!Title: Perovskite VIEW 0 0 1 BKG white",
      "SPACEG P m -3 m",
      "CELL     4.000000    4.000000    4.000000  90.0000  90.0000  90.0000   DISPLAY UNIT",
      "BOX -0.1 1.1 -0.1 1.1 -0.1 1.1",
      "VIEW 0 0 1",
      "BKG  white",
      "ATOM Fe1     Fe      0.00000  0.00000  0.00000   COLOR  1.00 0.00 0.00 1.00",
      "ATOM O1      O       0.50000  0.00000  0.00000  ",
      "BOND Fe1 O1 0.0 2.1 CONN Fe O 2.2",
      "CONN Fe O 2.2",
  };
  // The BOND record runs to the end of the atom's comment, so the CONN text appears in it and
  // again on its own line. Directives of this kind follow the whole atom list.
  EXPECT_EQ(Scene_Lines(1, 0, 0), expected);
}

TEST_F(Scene, CellWithoutDirectivesAndBackgroundColourFromTheName) {
  Set_Phase(1, "F m -3 m", 5.0f, 0);
  // The keyword is recognised in lower case too, and the colour comes out as four numbers. Without
  // display directives the cell gets DISPLAY MULTIPLE and a box reaching 0.15 beyond the cell on
  // each side.
  PCR_Phases[1].Phase_Name = "Salt bkg white";
  const auto lines = Scene_Lines(1, 0, 0);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[3], "CELL     5.000000    5.000000    5.000000  90.0000  90.0000  90.0000   DISPLAY MULTIPLE");
  EXPECT_EQ(lines[4], "BOX   -0.15  1.15   -0.15  1.15    -0.15  1.15");
  EXPECT_EQ(lines[5], "BKG  1.00 1.00 1.00 1.00");
}

TEST_F(Scene, MagneticSceneWithOppositeVectorsSphericalMomentsAndSharedSites) {
  Set_Phase(1, "P 1", 5.0f, 3);
  PCR_Phase_Type& ph = PCR_Phases[1];
  // With this phase type the moment parameters 6 to 8 are read as modulus and two angles. Modulus
  // 2, Rphi 0 and Rtheta 90 give the components (2, 0, 0) of the SKP records.
  ph.Jbt = -1;
  ph.Phase_Name = "Magnetic";
  ph.Nvk = 4;  // two vectors and their opposites
  ph.Nvk_Negative = 'Y';
  ph.Magnetic.Kvec[1] = {0.5f, 0.0f, 0.0f};
  ph.Magnetic.Kvec[2] = {0.0f, 0.5f, 0.0f};
  Set_Atom(1, "Fe1", "MFE3", 0.0f, 0.0f, 0.0f, "# ENVELOP 1 2 3");
  // Same position as Fe1 but with vector 2, so it adds a second SKP record under the MATOM of Fe1
  // and gets no MATOM of its own.
  Set_Atom(2, "Fe1b", "MFE3", 0.0f, 0.0f, 0.0f);
  // POLY does not end the style in a scene of its own, so the text stays whole and the colour
  // keeps its name. The ENVELOP directive of the first atom is repeated on this atom's MATOM
  // record as well.
  Set_Atom(3, "Fe2", "MFE3", 0.5f, 0.5f, 0.5f, "# COLOR blue POLY Fe");
  for (int i = 1; i <= 3; ++i) {
    PCR_Atoms[i].Mag = 1;
    PCR_Atoms[i].Vek = i == 2 ? 2 : 1;
    PCR_Atoms[i].Atom_Par[6] = 2.0f;   // Rm
    PCR_Atoms[i].Atom_Par[7] = 0.0f;   // Rphi
    PCR_Atoms[i].Atom_Par[8] = 90.0f;  // Rtheta
    PCR_Atoms[i].Atom_Par[12] = 0.25f;
  }
  const std::vector<std::string> expected = {
      "!   FILE for Orrimex: generated automatically by Tarnvale ",
      "!Title: Magnetic",
      "SPACEG P 1",
      "CELL     5.000000    5.000000    5.000000  90.0000  90.0000  90.0000   DISPLAY MULTIPLE",
      "BOX   -0.15  1.15   -0.15  1.15    -0.15  1.15",
      " ",
      "{",
      "LATTICE P",
      "K     0.50000   0.00000   0.00000",
      "K     0.00000   0.50000   0.00000",
      "SYMM  x,y,z",
      "MSYM  u,v,w,0.0",
      "MATOM Fe1     Fe      0.00000  0.00000  0.00000  SCALE 1.0 GROUP ENVELOP 1 2 3",
      "SKP           1  1  2.00000  0.00000 -0.00000    0.00000  0.00000  0.00000    0.25000  ",
      "SKP           2  1  2.00000  0.00000 -0.00000    0.00000  0.00000  0.00000    0.25000  ",
      "MATOM Fe2     Fe      0.50000  0.50000  0.50000  SCALE 1.0 GROUP ENVELOP 1 2 3",
      "SKP           1  1  2.00000  0.00000 -0.00000    0.00000  0.00000  0.00000    0.25000   COLOR blue POLY Fe",
      "}",
  };
  const auto lines = Scene_Lines(1, 0, -1);
  // Fatal, because the loop below indexes lines by the length of expected.
  ASSERT_EQ(lines.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // The sign of a zero component depends on rounding: compare the numbers, not "-0.00000".
    std::string a = lines[i], b = expected[i];
    for (std::string* s : {&a, &b}) {
      // The replacement has the same eight characters, so the columns stay in place, and it no
      // longer contains the searched text, so the loop ends.
      for (std::size_t p; (p = s->find("-0.00000")) != std::string::npos;) s->replace(p, 8, " 0.00000");
    }
    EXPECT_EQ(a, b) << "line " << i;
  }
}

// A moment component of -10 and a coordinate of -10.25 fill their F9.5 fields: each is written
// after a blank, and the viewer's reader takes the scene back with the moment and the position,
// where the glued numbers of the SKP line made it refuse the Fourier component.
TEST_F(Scene, MomentsAndCoordinatesThatFillTheirFieldsReadBackThroughTheViewer) {
  Set_Phase(1, "P 1", 5.0f, 1);
  PCR_Phase_Type& ph = PCR_Phases[1];
  ph.Jbt = -1;
  ph.Phase_Name = "Large moment";
  ph.Nvk = 1;
  ph.Magnetic.Kvec[1] = {0.0f, 0.0f, 0.0f};
  Set_Atom(1, "Fe1", "MFE3", -10.25f, 0.0f, 0.5f);
  PCR_Atoms[1].Mag = 1;
  PCR_Atoms[1].Vek = 1;
  // x = 14.142 sin 135 cos 180 = -10 and z = 14.142 cos 135 = -10. Printed with five decimals,
  // -10.00000 takes exactly nine characters.
  PCR_Atoms[1].Atom_Par[6] = 10.0f * std::sqrt(2.0f);  // Rm
  PCR_Atoms[1].Atom_Par[7] = 180.0f;                   // Rphi
  PCR_Atoms[1].Atom_Par[8] = 135.0f;                   // Rtheta: (-10, 0, -10)
  const auto lines = Scene_Lines(1, 0, -1);
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  ASSERT_EQ(orrimex::Read_Scene_File(Dir() + "/scene.orx"), 0) << text;
  // The streamed front() is evaluated only if the expectation fails, that is, when there is at
  // least one message.
  EXPECT_TRUE(orrimex::Scene_Read_Messages.empty()) << orrimex::Scene_Read_Messages.front() << "\n" << text;
  ASSERT_EQ(orrimex::Scene_Mag_Atoms.size(), 1u) << text;
  const orrimex::Scene_Mag_Atom_Type& atom = orrimex::Scene_Mag_Atoms[0];
  // The viewer places the atom in the cell: -10.25 as 0.75.
  EXPECT_NEAR(atom.position[0], 0.75f, 1e-5f) << text;
  EXPECT_NEAR(atom.position[2], 0.5f, 1e-5f) << text;
  // The propagation vector is zero, so no phase factor enters and the total moment must equal the
  // written component.
  const auto m = orrimex::Total_Image_Moment(atom, 1, {0, 0, 0});
  EXPECT_NEAR(m[0], -10.0f, 1e-4f) << text;
  EXPECT_NEAR(m[1], 0.0f, 1e-4f) << text;
  EXPECT_NEAR(m[2], -10.0f, 1e-4f) << text;
  // The reader keeps its scene in variables shared by the whole program. The reference atom points
  // into them and must not be used after this call.
  orrimex::Reset_Scene();
}

TEST_F(Scene, AppendedMagneticBlockHasNoHeaderAndPolyEndsTheStyle) {
  Set_Phase(2, "P 1", 5.0f, 1);
  // Phase 1 owns no atoms, so the first entry of the atom array belongs to phase 2 and the offset
  // can stay 0.
  PCR_Phases[1].Nat = 0;
  PCR_Phase_Type& ph = PCR_Phases[2];
  ph.Jbt = 1;
  Set_Atom(1, "Mn1", "MMN2", 0.1f, 0.2f, 0.3f, "# COLOR green POLY Mn");
  PCR_Atoms[1].Mag = 1;
  PCR_Atoms[1].Atom_Par[6] = 1.0f;
  // For this phase type parameters 6 to 8 are the real components and 9 to 11 the imaginary ones,
  // so 11 lands in the sixth number of the SKP record.
  PCR_Atoms[1].Atom_Par[11] = -0.5f;
  const auto lines = Scene_Lines(2, 0, 1);
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[0], " ");
  EXPECT_EQ(lines[3], "K     0.00000   0.00000   0.00000");
  EXPECT_EQ(lines[6], "MATOM Mn1     Mn      0.10000  0.20000  0.30000  SCALE 1.0 GROUP ");
  EXPECT_EQ(
      lines[7],
      "SKP           1  1  1.00000  0.00000  0.00000    0.00000  0.00000 -0.50000    0.00000   COLOR  0.00 1.00 0.00 1.00");
  EXPECT_EQ(lines[8], "}");
}

TEST_F(Scene, StoredOperatorsRepeatedInvertedForACentre) {
  Set_Phase(1, "P -1", 5.0f, 0);
  PCR_Phase_Type& ph = PCR_Phases[1];
  ph.Jbt = 1;
  ph.Magnetic.Cen = 2;
  // The stored texts are counted from 1; the empty first element fills the unused place 0 and is
  // not part of N_Mag_Group_Text.
  ph.Magnetic.Mag_Group_Text.values = {"", "SYMM  x, y+1/2, -z", "MSYM  u, v, w, 0.0"};
  ph.Magnetic.N_Mag_Group_Text = 2;
  const auto lines = Scene_Lines(1, 0, -1);
  ASSERT_EQ(lines.size(), 14u);
  EXPECT_EQ(lines[2], "SPACEG P -1");
  EXPECT_EQ(lines[9], "SYMM x,y+1/2,-z");
  EXPECT_EQ(lines[10], "MSYM u,v,w,0.0");
  // The centre changes the sign of every term, translation included: y+1/2 becomes -y-1/2 and -z
  // becomes z. The moment part below is unchanged, as inversion leaves an axial vector alone.
  EXPECT_EQ(lines[11], "SYMM -x,-y-1/2,z");
  EXPECT_EQ(lines[12], "MSYM u,v,w,0.0");
}

TEST_F(Scene, CombinedSceneOfABodyCentredPhaseWithUserOperators) {
  Set_Phase(1, "I 1", 5.0f, 2);
  PCR_Phase_Type& ph = PCR_Phases[1];
  ph.Jbt = 10;
  ph.Isy = -1;
  ph.Phase_Name = "Combined  ";
  ph.Magnetic.Cen = 2;
  ph.Magnetic.Mag_Group_Text.values = {"", "SYMM -x, y, -z", "MSYM u, v, w, 1.0"};
  ph.Magnetic.N_Mag_Group_Text = 2;
  Set_Atom(1, "Fe1", "MFE3", 0.0f, 0.0f, 0.0f);
  Set_Atom(2, "O1", "O", 0.25f, 0.25f, 0.25f);
  PCR_Atoms[1].N_t = 1;
  PCR_Atoms[1].Mag = 1;
  PCR_Atoms[1].Atom_Par[8] = 3.0f;
  const auto lines = Scene_Lines(1, 0, -10);
  ASSERT_GE(lines.size(), 19u);
  EXPECT_EQ(lines[1], "!Title: Combined");
  // User operators replace the SPACEG record by generators: the stored operator, then the centre
  // because Cen is 2, then the body-centring translation. Without the last two the viewer would
  // miss part of the atoms.
  EXPECT_EQ(lines[2], "GENR -x,y,-z");
  EXPECT_EQ(lines[3], "GENR -x,-y,-z");
  EXPECT_EQ(lines[4], "GENR x+1/2,y+1/2,z+1/2");
  EXPECT_EQ(lines[7], "ATOM Fe1     Fe      0.00000  0.00000  0.00000  ");
  EXPECT_EQ(lines[8], "ATOM O1      O       0.25000  0.25000  0.25000  ");
  EXPECT_EQ(lines[11], "LATTICE I");
  EXPECT_EQ(lines[12], "K     0.00000   0.00000   0.00000");
  EXPECT_EQ(lines[13], "SYMM -x,y,-z");
  // Both atoms appear as ATOM records, but only the one marked magnetic comes back as MATOM inside
  // the block.
  EXPECT_EQ(lines[17], "MATOM Fe1     Fe      0.00000  0.00000  0.00000  SCALE 1.0 GROUP ");
  EXPECT_EQ(lines[18].substr(0, 39), "SKP           1  1  0.00000  0.00000  3");
  EXPECT_EQ(lines.back(), "}");
}

TEST_F(Scene, BasisFunctionPhaseExpandsEachAtomOverTheOperators) {
  Set_Phase(1, "P 2/m", 5.0f, 1);  // four operators
  PCR_Phase_Type& ph = PCR_Phases[1];
  ph.Jbt = 1;
  ph.Isy = -2;
  // The basis vectors are given for each of the four operators, so Nsym is set to the full count
  // in place of the reduced one from Set_Phase.
  ph.Magnetic.Nsym = 4;
  ph.Magnetic.MagMat = 1;
  ph.Magnetic.N_Bas = 1;
  // Operators 1 and 3 carry +1 along z, 2 and 4 carry -1. Multiplied by the coefficient C1 = 2
  // this gives the components 2 and -2 checked below.
  for (int s = 1; s <= 4; ++s) Irrep_Basis.Bas_Real(1, s)[1] = {0.0f, 0.0f, s % 2 == 1 ? 1.0f : -1.0f};
  Set_Atom(1, "Fe1", "MFE3", 0.1f, 0.2f, 0.3f);
  PCR_Atoms[1].N_t = 1;
  PCR_Atoms[1].Mag = 1;
  PCR_Atoms[1].Atom_Par[6] = 2.0f;  // C1
  const auto lines = Scene_Lines(1, 0, -1);
  std::vector<std::string> matoms, skps;
  for (const auto& l : lines) {
    if (l.rfind("MATOM", 0) == 0) matoms.push_back(l);
    if (l.rfind("SKP", 0) == 0) skps.push_back(l);
  }
  ASSERT_EQ(matoms.size(), 4u);
  ASSERT_EQ(skps.size(), 4u);
  // The label field starts after the six characters of "MATOM " and holds ten: "Fe1_1" and five
  // blanks.
  for (int s = 1; s <= 4; ++s) EXPECT_EQ(matoms[s - 1].substr(6, 10), "Fe1_" + std::to_string(s) + "     ");
  EXPECT_EQ(skps[0].rfind("SKP           1  1  0.00000  0.00000  2.00000", 0), 0u) << skps[0];
  EXPECT_EQ(skps[1].rfind("SKP           1  1  0.00000  0.00000 -2.00000", 0), 0u) << skps[1];
  // Three lines after the brace, past LATTICE and K, stands the identity. The images are already
  // written out as separate atoms, so the group's operators must not be applied to them again.
  EXPECT_EQ(lines[std::find(lines.begin(), lines.end(), "{") - lines.begin() + 3], "SYMM  x,y,z");
}

TEST_F(Scene, ConeWithoutIntegratedIntensitiesWritesTheAxisAndTheRotatingComponent) {
  Set_Phase(1, "P 1", 5.0f, 1);
  PCR_Phase_Type& ph = PCR_Phases[1];
  ph.Jbt = 5;
  ph.Magnetic.Kvec[1] = {0.0f, 0.0f, 0.25f};
  Set_Atom(1, "Mn1", "MMN2", 0.0f, 0.0f, 0.5f);
  auto& p = PCR_Atoms[1].Atom_Par;
  p[6] = 2.0f;   // Mom
  p[7] = 90.0f;  // Phic: no axial component
  p[8] = 0.0f;   // Phase
  p[9] = 0.0f;   // Phi
  p[10] = 0.0f;  // Theta: the cone axis along z
  const auto lines = Scene_Lines(1, 0, -1);
  // Five header lines and eleven of the block, which has two K and two SKP records: the zero
  // vector for the component along the axis and the phase's own vector for the rotating one.
  ASSERT_EQ(lines.size(), 5u + 11u);
  EXPECT_EQ(lines[7], "LATTICE P");
  EXPECT_EQ(lines[8], "K     0.00000   0.00000   0.00000");
  EXPECT_EQ(lines[9], "K     0.00000   0.00000   0.25000");
  EXPECT_EQ(lines[12], "MATOM Mn1     Mn      0.00000  0.00000  0.50000  SCALE 1.0 GROUP ");
  // The axis component (none here) with phase 0, then the rotating one with k.r = 0.125, and
  // no style text in a scene of its own.
  EXPECT_EQ(lines[13].substr(0, 18), "SKP           1  1");
  std::string rotating = lines[14];
  for (std::size_t at; (at = rotating.find("-0.00000")) != std::string::npos;) rotating.replace(at, 8, " 0.00000");
  // With Phic at 90 the whole moment of 2 rotates: real part along x, imaginary part along y. The
  // last number is 0.25 * 0.5 = 0.125 from the atom's z.
  EXPECT_EQ(rotating, "SKP           2  1  2.00000  0.00000  0.00000    0.00000  2.00000  0.00000    0.12500");
  EXPECT_EQ(lines[15], "}");
}

TEST_F(Scene, SymmetryModePhaseWithoutAmplitudesKeepsItsPositions) {
  Set_Phase(1, "P 1", 5.0f, 1);
  PCR_Phase_Type& ph = PCR_Phases[1];
  ph.Jbt = -6;
  Set_Atom(1, "Fe1", "FE", 0.1f, 0.2f, 0.3f);
  const auto lines = Scene_Lines(1, 0, -10);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "ATOM Fe1     Fe      0.10000  0.20000  0.30000  "), lines.end());
  // This kind of phase writes two blanks before the lattice letter, unlike the other scenes, and
  // the search compares whole lines.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "LATTICE  P"), lines.end());
}

TEST_F(Scene, MagneticSceneOfAHallSymbolPhaseTakesTheLatticeOfItsGroup) {
  const struct {
    const char* hall;
    const char* spaceg;  // an acentric group is written as its lattice with the identity
    const char* lattice;
  } cases[] = {{"-I 4 2", "SPACEG HALL -I 4 2", "LATTICE I"},
               {"P 2ac 2ab", "SPACEG P 1", "LATTICE P"},
               {"-F 4 2 3", "SPACEG HALL -F 4 2 3", "LATTICE F"},
               {"C 2y", "SPACEG C 1", "LATTICE C"}};
  for (const auto& c : cases) {
    // The stored symbol begins with "HALL" and the Hall text may begin with a minus sign, so the
    // first character of neither can serve as the lattice letter; it has to come from the group.
    Set_Hall_Phase(1, c.hall, 5.0f, 0);
    PCR_Phases[1].Jbt = -1;
    PCR_Phases[1].Phase_Name = "Hall";
    const auto lines = Scene_Lines(1, 0, -1);
    ASSERT_GE(lines.size(), 8u) << c.hall;
    EXPECT_EQ(lines[2], c.spaceg) << c.hall;
    EXPECT_EQ(lines[7], c.lattice) << c.hall;
  }
}

// ---- Structure-plot files ------------------------------------------------------------------------

TEST_F(Scene, StructurePlotFileOfTheSecondFormEndsItsTitleWithThePhaseLattice) {
  Set_Phase(1, "I m -3 m", 3.0f, 3);
  // Jvi selects the form of the plot file: 2 for the one checked here, 1 for the one with operator
  // lists in the next test.
  PCR_Phases[1].Jvi = 2;
  PCR_Phases[1].Phase_Name = "Iron";
  Set_Atom(1, "Fe1", "FE", 0.0f, 0.0f, 0.0f);
  Set_Atom(2, "O1", "O", 0.5f, 0.0f, 0.0f);
  Set_Atom(3, "Oxy", "O", 0.25f, 0.0f, 0.0f);
  Write_Structure_Plot_File(1);
  const auto lines = Lines_Of(File("run1.sch"));
  ASSERT_EQ(lines.size(), 3u + 9u + 3u);
  // The name is padded to 70 characters, 4 and 66 blanks here, before three blanks and the lattice
  // letter, so a name of another length needs another padding.
  EXPECT_EQ(lines[0], "TITL Iron" + std::string(66, ' ') + "   I");
  EXPECT_EQ(lines[1], "CELL     3.0000    3.0000    3.0000   90.0000   90.0000   90.0000");
  EXPECT_EQ(lines[2], "SPGR I m -3 m            ");
  EXPECT_EQ(lines[8], "SHAD -1 ");
  EXPECT_EQ(lines[11], "END");
  EXPECT_EQ(lines[12], "Fe 1    0.00000   0.00000   0.00000");
  EXPECT_EQ(lines[13], "O 1     0.50000   0.00000   0.00000");
  // A label without a digit is written as its first two letters with the number 1, whereas Fe1 and
  // O1 are split into letters and their own number.
  EXPECT_EQ(lines[14], "Ox  1   0.25000   0.00000   0.00000");
}

TEST_F(Scene, StructurePlotFileOfTheFirstFormListsOperatorsAndLatticeRecords) {
  const struct {
    const char* symbol;
    std::vector<std::string> dupl;
  } cases[] = {
      {"P 1", {}},
      {"P -1", {"DUPL  1-X,1-Y,1-Z"}},
      {"F 1", {"DUPL X, 1/2+Y, 1/2+Z    ", "DUPL 1/2+X, Y, 1/2+Z    ", "DUPL 1/2+X, 1/2+Y, Z    "}},
      {"R 3", {"DUPL 1/3+X, 2/3+Y, 2/3+Z", "DUPL 2/3+X, 1/3+Y, 1/3+Z"}},
  };
  for (const auto& c : cases) {
    Set_Phase(1, c.symbol, 4.0f, 0);
    PCR_Phases[1].Jvi = 1;
    PCR_Phases[1].Phase_Name = "Test";
    Write_Structure_Plot_File(1);
    const auto lines = Lines_Of(File("run1.sch"));
    const int nsym = PCR_Phases[1].Magnetic.Nsym;
    // Four lines before the operators and three after the DUPL records are fixed; the rest follows
    // from the group. The centre of P -1 counts as a DUPL record and not as further SYMM lines,
    // because Nsym holds reduced operators.
    ASSERT_EQ(lines.size(), 4u + static_cast<std::size_t>(nsym) + c.dupl.size() + 3u) << c.symbol;
    EXPECT_EQ(lines[1], std::string("Remark: ") + quellix::strings::Fit_Text(c.symbol, 20));
    EXPECT_EQ(lines[3], "");
    // Each group of four numbers is a translation followed by one row of the matrix, so the first
    // operator is the identity.
    EXPECT_EQ(lines[4], "SYMM     0.000000   1   0   0    0.000000   0   1   0    0.000000   0   0   1");
    for (std::size_t i = 0; i < c.dupl.size(); ++i) EXPECT_EQ(lines[4 + nsym + i], c.dupl[i]) << c.symbol;
    EXPECT_EQ(lines.back(), "END");
  }
}

TEST_F(Scene, StructurePlotFileOfAHallSymbolPhaseTakesTheLatticeOfItsGroup) {
  Set_Hall_Phase(1, "-I 4 2", 4.0f, 0);
  PCR_Phases[1].Jvi = 2;
  PCR_Phases[1].Phase_Name = "Body";
  Write_Structure_Plot_File(1);
  const auto second = Lines_Of(File("run1.sch"));
  ASSERT_FALSE(second.empty());
  EXPECT_EQ(second[0], "TITL Body" + std::string(66, ' ') + "   I");

  // Only the form changes; the output name is the same, so the second-form lines had to be read
  // before this call.
  PCR_Phases[1].Jvi = 1;
  Write_Structure_Plot_File(1);
  const auto first = Lines_Of(File("run1.sch"));
  const int nsym = PCR_Phases[1].Magnetic.Nsym;
  ASSERT_EQ(first.size(), 4u + static_cast<std::size_t>(nsym) + 2u + 3u);
  // The record of the centre comes before that of the lattice translation, a combination the cases
  // of the previous test do not contain.
  EXPECT_EQ(first[4 + nsym], "DUPL  1-X,1-Y,1-Z");
  EXPECT_EQ(first[5 + nsym], "DUPL 1/2+X, 1/2+Y, 1/2+Z");
  EXPECT_EQ(first.back(), "END");
}

}  // namespace
}  // namespace tarnvale::testing

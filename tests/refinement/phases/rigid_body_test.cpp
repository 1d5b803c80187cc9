// Rigid-body phases: atom kinds told apart by their labels, the conversions of internal
// coordinates between coordinate systems and angle units (against a reference made with numpy),
// and free atoms with betas or form factors.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "phase_fixture.h"
#include "strings/fixed_text.h"
#include "phase_texts.h"

namespace tarnvale {
namespace {

using testing_support::Phase_Blocks;
using testing_support::Phase_Line;
using testing_support::Profile_Block;

const std::string Cell = "   5.0 6.0 7.0 90 90 90";

TEST(Atom_Label_Checks, DigitsAndTheFirstAtomOfAMolecule) {
  const struct {
    const char* label;
    bool no_digits;
    bool digit_one;
  } cases[] = {
      {"C", true, false},    {"Ow", true, false},   {"O0", true, false},    {"", true, false},
      {"C1", false, true},   {"Fe1", false, true},  {"Mn1", false, true},   {"O01", false, true},
      {"C12", false, false}, {"C2", false, false},  {"Fe11", false, false}, {"Fe01", false, false},
      {"C1A", false, false}, {"C1 B", false, true}, {"O10", false, false},  {"Fe2", false, false},
  };
  for (const auto& c : cases) {
    const std::string text = quellix::strings::Fit_Text(c.label, 8);
    EXPECT_EQ(Check_No_Digits(text, 8), c.no_digits) << c.label;
    if (!c.no_digits) {
      EXPECT_EQ(Check_Digit_One(text, 8), c.digit_one) << c.label;
    }
  }
  EXPECT_FALSE(Check_Digit_One(quellix::strings::Fit_Text("Fe", 8), 8));
  EXPECT_FALSE(Check_Digit_One(quellix::strings::Fit_Text("C", 8), 8));
}

struct Conversion_Case {
  int kind, deg;
  double orientation[3], first[3], second[3];
  double orientation_after[3], first_after[3], second_after[3];
  int kind_after, deg_after;
};

std::vector<Conversion_Case> Load_Conversions() {
  std::ifstream in(std::string(TARNVALE_TEST_DATA) + "/refinement_phases/rigid_body_conversions.txt");
  std::vector<Conversion_Case> cases;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    Conversion_Case c{};
    s >> c.kind >> c.deg;
    for (double* group : {c.orientation, c.first, c.second, c.orientation_after, c.first_after, c.second_after})
      for (int i = 0; i < 3; ++i) s >> group[i];
    s >> c.kind_after >> c.deg_after;
    cases.push_back(c);
  }
  return cases;
}

std::string Text(double v) {
  std::ostringstream s;
  s.precision(9);
  s << v;
  return s.str();
}

class Rigid_Body_Reading : public Phase_Blocks {};

TEST_F(Rigid_Body_Reading, ConversionsOfKindAndDegAgreeWithTheReference) {
  const std::vector<Conversion_Case> cases = Load_Conversions();
  ASSERT_EQ(cases.size(), 30u);
  for (const Conversion_Case& c : cases) {
    SCOPED_TRACE("KIND " + std::to_string(c.kind) + " DEG " + std::to_string(c.deg));
    Init_PCR_Defaults();
    PCR_Patterns[1].Job = 0;
    const std::string first = "C1 C 0.1 0.2 0.3 0.5 1.0 0 " + Text(c.orientation[0]) + " " + Text(c.orientation[1]) +
                              " 0\n 0 0 0 0 0 0 0 0\n" + Text(c.first[0]) + " " + Text(c.first[1]) + " " +
                              Text(c.first[2]) + " 0.25 0.5 0.75 " + Text(c.orientation[2]) + " 0 " +
                              std::to_string(c.deg) + " " + std::to_string(c.kind) + "\n 0 0 0 0 0 0 0\n";
    const std::string second = "C2 C 0 0 0 0.5 1.0 0 0 0 0\n 0 0 0 0 0\n" + Text(c.second[0]) + " " +
                               Text(c.second[1]) + " " + Text(c.second[2]) + "\n 0 0 0\n";
    const std::string text =
        "rigid body\n" + Phase_Line(2, 4, 0) + "P 1                  <--\n" + first + second + Profile_Block(Cell);
    ASSERT_EQ(Read_Phases(text), 0) << Messages();
    const PCR_Atom_Type& a = PCR_Atoms[1];
    const PCR_Atom_Type& b = PCR_Atoms[2];
    const double tolerance = 2e-4;
    EXPECT_NEAR(a.Atom_Par[7], c.orientation_after[0], tolerance);
    EXPECT_NEAR(a.Atom_Par[8], c.orientation_after[1], tolerance);
    EXPECT_NEAR(a.Atom_Par[15], c.orientation_after[2], tolerance);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(a.Atom_Par[9 + i], c.first_after[i], tolerance) << "first atom, slot " << 9 + i;
      EXPECT_NEAR(b.Atom_Par[9 + i], c.second_after[i], tolerance) << "second atom, slot " << 9 + i;
    }
    EXPECT_FLOAT_EQ(a.Atom_Par[12], 0.25f);  // X0 of the molecule
    for (const PCR_Atom_Type* atom : {&a, &b}) {
      EXPECT_EQ(atom->Mag, c.kind_after);
      EXPECT_EQ(atom->Vek, c.deg_after);
      EXPECT_EQ(atom->N_t, 0);
    }
  }
}

// A Z-matrix group (P6 4 on its first atom) holds a distance, a bond angle and a torsion angle
// per atom: read under KIND 0 or 3, refused on the line of its KIND under any other (a group
// read as Cartesian or cylindrical coordinates kept its degrees where radians belong and was
// built as another molecule). The other kinds of group take every KIND.
TEST_F(Rigid_Body_Reading, AZmatrixGroupTakesOnlyTheKindOfDistancesAndAngles) {
  const struct {
    const char* p6;
    int kind;
    bool refused;
  } cases[] = {{"4", 0, false}, {"4", 3, false},    {"-4", 3, false}, {"4", 1, true},  {"4", 2, true},
               {"-4", 1, true}, {"4.03", -1, true}, {"4", -10, true}, {"1", 1, false}, {"5", 2, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("P6 ") + c.p6 + " KIND " + std::to_string(c.kind));
    Init_PCR_Defaults();
    PCR_Patterns[1].Job = 0;
    const std::string kind_line = "0 0 0 0.25 0.5 0.75 30 0 1 " + std::to_string(c.kind);
    const std::string text = "Z-matrix\n" + Phase_Line(3, 4, 0) + "P 1                  <--\n" + "M1 C 0 0 0 0.5 1.0 " +
                             c.p6 + " 40 50 0\n 0 0 0 0 0 0 0 0\n" + kind_line +
                             "\n 0 0 0 0 0 0 0\n"
                             "M2 C 0 0 0 0.5 1.0 1 0 0 0\n 0 0 0 0 0\n1.5 0 0\n 0 0 0\n"
                             "M3 O 0 0 0 0.5 1.0 2 1 0 0\n 0 0 0 0 0\n1.4 109.5 0\n 0 0 0\n" +
                             Profile_Block(Cell);
    const int code = Read_Phases(text);
    if (!c.refused) {
      ASSERT_EQ(code, 0) << Messages();
      continue;
    }
    EXPECT_EQ(code, 100);
    const std::string messages = Messages();
    EXPECT_EQ(messages.rfind(" The Z-matrix group of M1 (P6 4) has KIND " + std::to_string(c.kind) +
                                 ", not 0 or 3: it holds distances, bond angles and torsion angles. Phase:   1\n",
                             0),
              0u)
        << messages;
    // The line of the KIND: the phase's atoms start on line 5 of the text.
    EXPECT_NE(messages.find(" => Please check your input file at line:      7 !"), std::string::npos) << messages;
  }
}

// KIND names the system of a group's internal coordinates (0 to 3) or a conversion on reading
// (-1, -2, -10, -12, -20, -21); a group under any other value is read, its coordinates taken as
// spherical (as the searches and the refinement place it), with a warning on the screen.
TEST_F(Rigid_Body_Reading, AKindThatNamesNoSystemIsReadWithAWarning) {
  const struct {
    const char* p6;
    int kind;
    bool warned;
  } cases[] = {{"1", 4, true},  {"1", 5, true},    {"4", 5, false},   {"1", -3, true}, {"2", 13, true},
               {"1", 3, false}, {"1", -21, false}, {"1", -12, false}, {"5", 2, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("P6 ") + c.p6 + " KIND " + std::to_string(c.kind));
    Init_PCR_Defaults();
    PCR_Patterns[1].Job = 0;
    const std::string kind_line = "0 0 0 0.25 0.5 0.75 30 0 1 " + std::to_string(c.kind);
    const std::string text = "kinds\n" + Phase_Line(2, 4, 0) + "P 1                  <--\n" + "M1 C 0 0 0 0.5 1.0 " +
                             c.p6 + " 40 50 0\n 0 0 0 0 0 0 0 0\n" + kind_line +
                             "\n 0 0 0 0 0 0 0\n"
                             "M2 C 0 0 0 0.5 1.0 1 0 0 0\n 0 0 0 0 0\n1.5 90 0\n 0 0 0\n" +
                             Profile_Block(Cell);
    const int code = Read_Phases(text);
    // A Z-matrix group takes KIND 0 or 3 alone, and is refused under any other.
    if (std::string(c.p6) == "4") {
      EXPECT_EQ(code, 100);
      continue;
    }
    ASSERT_EQ(code, 0) << Messages();
    const std::string warning =
        "Warning!!, KIND " + std::to_string(c.kind) + " of the group of M1 names no system: taken as spherical!";
    EXPECT_EQ(Screen_Count(warning), c.warned ? 1 : 0);
    EXPECT_EQ(PCR_Atoms[1].Mag, c.kind == -21 ? 1 : c.kind == -12 ? 2 : c.kind);
  }
}

TEST_F(Rigid_Body_Reading, FreeAtomsTakeTheirLineKindFromP6) {
  PCR_Patterns[1].Job = 0;
  const std::string text = "free atoms\n" + Phase_Line(4, 4, 0) +
                           "P 1                  <--\n"
                           // P6 = 2.4: betas follow.
                           "Ow O 0.1 0.2 0.3 0.5 1.0 2.4 0 0 1\n 11 0 0 0 21 0\n"
                           "0.001 0.002 0.003 0 0 0\n 31 0 0 0 0 0\n"
                           // P6 = 2.5: N_t 3, nothing more.
                           "Ox O 0.1 0.2 0.3 0.5 1.0 2.5 0 0 1\n 0 0 0 0 0 0\n"
                           // P6 = -4.5: N_t -5, form-factor lines without betas, with a SASH block.
                           "Oy SASH 0.1 0.2 0.3 0.5 1.0 -4.5 0 0 1\n 0 0 0 0 0 0\n"
                           "1 2 3 4 5 6 7\n0 0 0 0 0 0 0\n8 9 10 11 12 13 14\n0 0 0 0 0 0 0\n"
                           "klj 2 1 0 0 0 1 0 0 0 1\n 2 1 4 3\n"
                           "Oz O 0.1 0.2 0.3 0.5 1.0 0 0 0 1\n 0 0 0 0 0 0\n" +
                           Profile_Block(Cell);
  ASSERT_EQ(Read_Phases(text), 0) << Messages();
  EXPECT_EQ(PCR_Atoms[1].N_t, 2);
  EXPECT_FLOAT_EQ(PCR_Atoms[1].Atom_Codes[1], 11.0f);
  EXPECT_FLOAT_EQ(PCR_Atoms[1].Atom_Codes[5], 21.0f);
  EXPECT_FLOAT_EQ(PCR_Atoms[1].Atom_Par[15], 0.003f);
  EXPECT_FLOAT_EQ(PCR_Atoms[1].Atom_Codes[13], 31.0f);
  EXPECT_EQ(PCR_Atoms[2].N_t, 3);
  EXPECT_EQ(PCR_Atoms[3].N_t, -5);
  EXPECT_FLOAT_EQ(PCR_Atoms[3].Atom_Par[32], 14.0f);
  EXPECT_EQ(PCR_Atoms[3].Spc, 1);
  EXPECT_EQ(Form_Factor_Records.SASH_Records[1].SASH_Type, "klj");
  EXPECT_EQ(Form_Factor_Records.SASH_Records[1].Indices[2][0], 4);
  EXPECT_EQ(Form_Factor_Records.SASH_Records[1].Indices[2][1], 3);
  EXPECT_EQ(PCR_Atoms[4].Atom, "Oz");
  for (int a = 1; a <= 4; ++a) {
    EXPECT_EQ(PCR_Atoms[a].Mag, 0);
    EXPECT_EQ(PCR_Atoms[a].Vek, 0);
  }
}

// P6 of a free atom is read as a real and rounded to its line kind: a value that rounds outside
// the integers is refused as a bad value of its line, before any conversion.
TEST_F(Rigid_Body_Reading, FreeAtomLineKindOutsideTheIntegersIsRefused) {
  const struct {
    const char* p6;
    bool refused;
    int n_t;
  } cases[] = {{"3.0E9", true, 0},   {"-2.2E9", true, 0},          {"1.0E30", true, 0},
               {"-1.0E38", true, 0}, {"2.0E9", false, 2000000000}, {"-2.0E9", false, -2000000000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.p6);
    PCR_Patterns[1].Job = 0;
    const std::string atom_line = std::string("Ow O 0.1 0.2 0.3 0.5 1.0 ") + c.p6 + " 0 0 1";
    const std::string text = "free atom\n" + Phase_Line(1, 4, 0) + "P 1                  <--\n" + atom_line +
                             "\n 0 0 0 0 0 0\n" + Profile_Block(Cell);
    const int code = Read_Phases(text);
    if (c.refused) {
      EXPECT_EQ(code, 100);
      const std::string messages = Messages();
      EXPECT_EQ(messages.rfind(" Error reading the values of the line:\n" + atom_line + "\n", 0), 0u) << messages;
      EXPECT_NE(messages.find(" => Please check your input file at line:"), std::string::npos) << messages;
    } else {
      ASSERT_EQ(code, 0) << Messages();
      EXPECT_EQ(PCR_Atoms[1].N_t, c.n_t);
    }
  }
}

TEST_F(Rigid_Body_Reading, TlsParametersFollowTheLastSlots) {
  PCR_Patterns[1].Job = 0;
  const std::string text = "TLS\n" + Phase_Line(1, 4, 0, 0, 0, 0, 3) + "P 1                  <--\n" +
                           "Ow O 0.1 0.2 0.3 0.5 1.0 0 0 0 1\n 0 0 0 0 0 0\n" + Profile_Block(Cell) +
                           "T11 0.01 31.0\nT22 0.02 0.0\nL33 0.5 41.0\n";
  ASSERT_EQ(Read_Phases(text), 0) << Messages();
  const PCR_Phase_Type& f = PCR_Phases[1];
  EXPECT_EQ(f.PAR_Last_Used, 100);
  EXPECT_EQ(f.Furth_Name[1], "T11");
  EXPECT_EQ(f.Furth_Name[3], "L33");
  EXPECT_FLOAT_EQ(f.PAR(98, 1), 0.01f);
  EXPECT_FLOAT_EQ(f.PAR_Code(98, 1), 31.0f);
  EXPECT_FLOAT_EQ(f.PAR(100, 1), 0.5f);
}

}  // namespace
}  // namespace tarnvale

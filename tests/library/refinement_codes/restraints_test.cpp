// DFIX, AFIX and TFIX lines: sizing of the lists, the records read, the failures, the report and
// the restraint sections of the parameter listing.
#include <gtest/gtest.h>

#include "../../common/temp_path.h"
#include "../../common/unit_lines.h"
#include "fixture.h"
#include "refinement_codes/listings.h"
#include "system/units.h"

using namespace quellix;
using namespace quellix::refinement_codes;
using namespace refcodes_test;

namespace {

// Each oxygen is displaced from Si1 by 0.1 along a different axis. The order matters: restraint
// records refer to atoms by position counted from 1, so Si1 is 1 and O3 is 4.
atoms::Atom_List_Type Four_Atoms() {
  return Make_Atoms({{"Si1", {0.1f, 0.2f, 0.3f}},
                     {"O1", {0.2f, 0.2f, 0.3f}},
                     {"O2", {0.1f, 0.3f, 0.3f}},
                     {"O3", {0.1f, 0.2f, 0.4f}}});
}

// Runs a writer on unit 84, opened on a temporary file, and returns the lines written. The unit is
// closed before the file is read back, so that the whole output is there.
std::vector<std::string> Listing(const std::function<void(int)>& write) {
  namespace qs = quellix::system;
  const std::string path = quellix::testing_support::Unique_Temp_Path("tv_refcodes_restraints");
  qs::Open_Unit(84, path, {qs::File_Status::Replace, qs::File_Action::Write});
  write(84);
  qs::Close_Unit(84);
  return quellix::testing_support::Read_Unit_Lines(path, 84);
}

TEST(RestraintLists, SizedFromWordCounts) {
  struct Case {
    std::vector<std::string> lines;
    std::size_t dist, angle, torsion;  // list sizes (records)
  };
  // The expected sizes follow from the word counts: the words after the target, divided by the
  // atoms per restraint and rounded down. A sigma therefore disappears in the rounding (3 / 2
  // gives 1), while the two words of a trailing comment count like atoms (4 / 2 gives 2). The size
  // is room for records, not the number that will be read.
  const Case cases[] = {
      {{"VARY xyz", "EQUAL X_O1 X_O2"}, 0, 0, 0},
      {{"DFIX 1.6 Si1 O1 Si1 O2"}, 2, 0, 0},
      {{"  dfix 1.6 0.01 Si1 O1", "DFIX"}, 1, 0, 0},
      {{"DFIX 1.6 Si1 O1 ! c"}, 2, 0, 0},
      {{"AFIX 109.5 O1 Si1 O2 O2 Si1 O3", "TFIX 60 0.5 O1 Si1 O2 O3"}, 0, 2, 1},
  };
  for (const Case& c : cases) {
    Allocate_Restraint_Lists(Make_Lines(c.lines));
    const auto& r = Restraint_Lists;
    // Records are counted from 1, so a list with room for n has n + 1 elements. A kind of
    // restraint that does not occur keeps an empty list.
    EXPECT_EQ(r.Dist_Restraints.size(), c.dist ? c.dist + 1 : 0) << c.lines[0];
    EXPECT_EQ(r.Angle_Restraints.size(), c.angle ? c.angle + 1 : 0) << c.lines[0];
    EXPECT_EQ(r.Torsion_Restraints.size(), c.torsion ? c.torsion + 1 : 0) << c.lines[0];
    // Allocation only makes room; the counts of stored restraints start at 0.
    EXPECT_EQ(r.N_Dist_Restr + r.N_Angle_Restr + r.N_Torsion_Restr, 0);
  }
  std::vector<structures::File_Lines_Type> files = {Make_Lines({"DFIX 1 a b", "DFIX 1 a b", "DFIX 1 a b c d"}),
                                                    Make_Lines({"DFIX 2 a b", "AFIX 90 a b c"})};
  // Filled with 9 so that an entry the call leaves untouched is noticed, also where 0 is expected.
  std::vector<int> nd(2, 9), na(2, 9), nt(2, 9);
  Allocate_Restraint_Lists_Args(files, nd, na, nt);
  // These are the numbers of lines in each file, not of restraints: the third DFIX line of the
  // first file holds two pairs but counts once.
  EXPECT_EQ(nd, (std::vector<int>{3, 1}));
  EXPECT_EQ(na, (std::vector<int>{0, 1}));
  EXPECT_EQ(nt, (std::vector<int>{0, 0}));
  // One list serves both files: 1 + 1 + 2 pairs from the first and 1 from the second make 5
  // records, plus the unused element 0.
  EXPECT_EQ(Restraint_Lists.Dist_Restraints.size(), 6u);
}

TEST(RestraintLines, RecordsFromTheReader) {
  const auto g = Group("P 1 21/c 1");
  auto atoms = Four_Atoms();
  Read({"DFIX 1.62 si1 o1 Si1 O2_2.556", "DFIX 1.6 0.00001 Si1 O3", "AFIX 109.5 0.0005 O1 Si1 O2",
        "TFIX 60 0.01 O1 Si1 O2_3 O3_1.555"},
       atoms, g);
  ASSERT_FALSE(Refcodes_Error) << Message();
  const auto& r = Restraint_Lists;
  // The first DFIX line names two pairs and the second one, and each pair becomes a record of its
  // own. Lower-case atom names match as well.
  ASSERT_EQ(r.N_Dist_Restr, 3);
  const auto& d1 = r.Dist_Restraints[1];
  EXPECT_FLOAT_EQ(d1.Target, 1.62f);
  // No sigma on the line, so the distance gets the default 0.02.
  EXPECT_FLOAT_EQ(d1.Sigma, 0.02f);
  EXPECT_EQ(d1.Calc, 0);
  EXPECT_EQ(d1.Atoms, (std::array<int, 2>{1, 2}));
  // The first atom must be in the asymmetric unit and has no code, so Sym_Codes[k] belongs to
  // Atoms[k + 1]. An atom without a code leaves eight blanks.
  EXPECT_EQ(d1.Sym_Codes[0], std::string(8, ' '));
  EXPECT_EQ(r.Dist_Restraints[2].Atoms, (std::array<int, 2>{1, 3}));
  EXPECT_EQ(r.Dist_Restraints[2].Sym_Codes[0], "_2.556  ");
  // Sigmas below a lower limit are raised to it: 0.00001 becomes 0.0001 here, 0.0005 becomes 0.001
  // for the angle, and 0.01 becomes 0.02 for the torsion.
  EXPECT_FLOAT_EQ(r.Dist_Restraints[3].Sigma, 0.0001f);
  ASSERT_EQ(r.N_Angle_Restr, 1);
  EXPECT_FLOAT_EQ(r.Angle_Restraints[1].Sigma, 0.001f);
  EXPECT_EQ(r.Angle_Restraints[1].Atoms, (std::array<int, 3>{2, 1, 3}));
  ASSERT_EQ(r.N_Torsion_Restr, 1);
  EXPECT_FLOAT_EQ(r.Torsion_Restraints[1].Sigma, 0.02f);
  EXPECT_EQ(r.Torsion_Restraints[1].Sym_Codes[1], "_3      ");
  EXPECT_EQ(r.Torsion_Restraints[1].Sym_Codes[2], "_1.555  ");
}

TEST(RestraintLines, AngleTargetsAtTheEndsOfTheirRange) {
  const auto g = Group("P 1");
  // Both ends belong to the allowed range; the failure cases below use 180.01 and -30 to show that
  // values outside are refused.
  for (const float target : {0.0f, 180.0f}) {
    auto atoms = Four_Atoms();
    const std::string line = "AFIX " + std::to_string(target) + " O1 Si1 O2";
    SCOPED_TRACE(line);
    Read({line}, atoms, g);
    ASSERT_FALSE(Refcodes_Error) << Message();
    ASSERT_EQ(Restraint_Lists.N_Angle_Restr, 1);
    EXPECT_EQ(Restraint_Lists.Angle_Restraints[1].Target, target);
  }
}

TEST(RestraintLines, FailuresStoreNothing) {
  struct Case {
    const char* line;
    const char* message;
  };
  const Case cases[] = {
      {"DFIX x Si1 O1", "Error in DFIX line: x Si1 O1"},
      {"DFIX \"1.5 Si1 O1", "Error in DFIX line: \"1.5 Si1 O1"},
      {"AFIX \" 90 O1 Si1 O2", "Error in AFIX line: \" 90 O1 Si1 O2"},
      {"DFIX 1.5", "Illegal DFIX command  1.5"},
      {"DFIX 1.5 Si1 O1 O1_2 Si1",
       " The first atom in DFIX command must belong to the asymmetric unit: 1.5 Si1 O1 O1_2 Si1"},
      {"DFIX 1.5 Si1 O1 Si1", "  Some atom names in1.5 Si1 O1 Si1 not found in the asymmetric unit"},
      {"AFIX 90 O1 Si1 O9", "  Some atom names in 90 O1 Si1 O9 not found in the asymmetric unit"},
      {"AFIX 200 O1 Si1 O2", " The AFIX angle must lie between 0 and 180: 200 O1 Si1 O2"},
      {"AFIX -30 0.5 O1 Si1 O2", " The AFIX angle must lie between 0 and 180: -30 0.5 O1 Si1 O2"},
      {"AFIX 180.01 O1 Si1 O2", " The AFIX angle must lie between 0 and 180: 180.01 O1 Si1 O2"},
      {"TFIX 60 O1_1 Si1 O2 O3", " The first atom in TFIX must belong to the asymmetric unit: 60 O1_1 Si1 O2 O3"},
      {"DFIX 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21",
       "Too many words in DFIX line: 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21"},
  };
  const auto g = Group("P 1");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    auto atoms = Four_Atoms();
    // A correct line follows the faulty one, so the message compared below must still be the one
    // from the first line.
    Read({c.line, "DFIX 2.0 Si1 O3"}, atoms, g);
    EXPECT_TRUE(Refcodes_Error);
    EXPECT_EQ(Message(), c.message);
    EXPECT_EQ(Restraint_Lists.N_Angle_Restr + Restraint_Lists.N_Torsion_Restr, 0);
  }
  // A list sized for one line refuses the same line read a second time.
  auto atoms = Four_Atoms();
  const auto file = Make_Lines({"DFIX 1.6 Si1 O1"});
  Allocate_Restraint_Lists(file);
  Read_DFIX_Line("1.6 Si1 O1", atoms);
  // Clears the state so that the flag checked next can only come from the second reading, which
  // finds the single record already taken.
  Reset_Refcodes_Error();
  Read_DFIX_Line("1.6 Si1 O1", atoms);
  EXPECT_TRUE(Refcodes_Error);
  EXPECT_EQ(Restraint_Lists.N_Dist_Restr, 1);
}

TEST(RestraintReport, ObservedCalculatedAndCost) {
  const auto g = Group("P 1 21/c 1");
  auto atoms = Four_Atoms();
  Read({"DFIX 1.5 Si1 O1 Si1 O2_2.556", "AFIX 109.5 0.25 O1 Si1 O2"}, atoms, g);
  ASSERT_FALSE(Refcodes_Error) << Message();
  // The calculated values are set by hand. The first distance keeps its initial 0, which gives
  // (1.5 - 0) / 0.02 = 75; the second gives 0.01 / 0.02 = 0.5, and the cost is 5625 + 0.25. For
  // the angle, 0.5 / 0.25 = 2 and the cost is 4.
  Restraint_Lists.Dist_Restraints[2].Calc = 1.49f;
  Restraint_Lists.Angle_Restraints[1].Calc = 109.0f;
  const std::vector<std::string> expected = {
      "",
      " " + std::string(60, '='),
      "   Distance Restraints: Atoms, Dobs, Dcalc, Sigma, delt/Sigma",
      " " + std::string(60, '='),
      "",
      " Rest#    Atom1         Atom2              Dobs        Dcalc       Sigma   (Do-Dc)/Sigma",
      "     1    Si1           O1                 1.50000     0.00000     0.02000    75.00000",
      "     2    Si1           O2_2.556           1.50000     1.49000     0.02000     0.50000",
      "",
      "   Distance Restraints Cost = Sum{[(dobs-dcalc)/Sigma]^2} =   5625.25000",
      "",
      " " + std::string(61, '='),
      "   Angle Restraints: Atoms, Angobs, Angcalc, Sigma, delt/Sigma",
      " " + std::string(61, '='),
      "",
      " Rest#    Atom1         Atom2          Atom3            Ang_obs    Ang_calc      Sigma   (Ao-Ac)/Sigma",
      "     1    O1            Si1           O2               109.50000   109.00000     0.25000     2.00000",
      "",
      "   Angle Restraints Cost = Sum{[(Ang_obs-Ang_calc)/Sigma]^2} =      4.00000",
  };
  const auto lines = Listing([&](int unit) { Write_Restraints_ObsCalc(atoms, unit); });
  ASSERT_EQ(lines.size(), expected.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i == 9) {  // 32-bit accumulation: the last places of the cost may differ
      EXPECT_EQ(lines[i].substr(0, 65), expected[i].substr(0, 65));
      continue;
    }
    EXPECT_EQ(lines[i], expected[i]) << i;
  }

  // The listing of the relations shows the operator behind a code: operator 2 of the group
  // (-x,y+1/2,-z+1/2) moved by the lattice translation (0, 0, 1) that 556 stands for.
  const auto info = Listing([&](int unit) { Write_Refinement_Info_Atoms(atoms, g, unit); });
  ASSERT_EQ(info.size(), 13u);
  EXPECT_EQ(info[1], " => Distance Restraints relations:     2");
  EXPECT_EQ(info[5], "      1     1.5000     0.020     Si1      O1:");
  // The translation adds 1 to -z+1/2, which gives -z+3/2. O1 in the row above has no code, so
  // nothing follows its colon.
  EXPECT_EQ(info[6], "      2     1.5000     0.020     Si1      O2: -x,y+1/2,-z+3/2");
  EXPECT_EQ(info[8], " => Angle Restraints relations:     1");
  EXPECT_EQ(info[12].substr(0, 27), "      1     O1       Si1:  ");
}

// A torsion is its angle modulo 360: the target is read into (-180, 180], the range of the
// calculated torsions, and the listing takes the difference on the circle, as the fits do, where a
// target of 180 met by -179.5 was listed 719 sigmas off.
TEST(RestraintReport, TorsionsOnTheCircle) {
  const auto g = Group("P 1 21/c 1");
  struct Case {
    const char* line;
    float calc;
    const char* row;  // the listed target, calculated value, sigma and difference over sigma
  };
  // Targets move by whole turns: 200 becomes -160, -190 becomes 170 and 540 becomes 180. In the
  // first case 180 - (-179.5) = 359.5 is taken as -0.5, which over a sigma of 0.5 is -1.
  const Case cases[] = {
      {"TFIX 180 0.5 O1 Si1 O2 O3", -179.5f, "   180.00000  -179.50000     0.50000    -1.00000"},
      {"TFIX 200 0.5 O1 Si1 O2 O3", -160.25f, "  -160.00000  -160.25000     0.50000     0.50000"},
      {"TFIX -190 0.5 O1 Si1 O2 O3", 170.5f, "   170.00000   170.50000     0.50000    -1.00000"},
      {"TFIX 540 0.5 O1 Si1 O2 O3", 179.5f, "   180.00000   179.50000     0.50000     1.00000"},
      {"TFIX -60 0.5 O1 Si1 O2 O3", -61.0f, "   -60.00000   -61.00000     0.50000     2.00000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    auto atoms = Four_Atoms();
    Read({c.line}, atoms, g);
    ASSERT_FALSE(Refcodes_Error) << Message();
    ASSERT_EQ(Restraint_Lists.N_Torsion_Restr, 1);
    Restraint_Lists.Torsion_Restraints[1].Calc = c.calc;
    const auto lines = Listing([&](int unit) { Write_Restraints_ObsCalc(atoms, unit); });
    ASSERT_EQ(lines.size(), 9u);
    // Only the end of the row is compared, which leaves out the restraint number and the atom
    // names.
    EXPECT_EQ(lines[6].substr(lines[6].size() - std::string(c.row).size()), c.row) << lines[6];
    // Target, calculated value and sigma take 12 characters each, so the difference over sigma
    // starts at position 36.
    const double delta = std::stod(std::string(c.row).substr(36));
    EXPECT_NE(lines[8].find(std::string("Cost = Sum{[(Ang_obs-Ang_calc)/Sigma]^2} =")), std::string::npos);
    // With a single restraint the cost is the square of its difference over sigma. The number
    // follows the last equals sign, as the text has an earlier one after the word Cost.
    EXPECT_NEAR(std::stod(lines[8].substr(lines[8].rfind('=') + 1)), delta * delta, 1e-4);
  }
}

}  // namespace

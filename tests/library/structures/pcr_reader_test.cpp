// One phase of a refinement control file read as a crystal structure.
#include "structures/pcr_reader.h"

#include <gtest/gtest.h>

#include "structure_test_lines.h"
#include "structures/structure_file_frame.h"

namespace quellix::structures {
namespace {

using testing::Split_Lines;

// A failed load is reported with EXPECT because the fatal ASSERT macros of GoogleTest cannot be
// used in a function that returns a value. The test then goes on with whatever lines were loaded.
std::vector<std::string> Data_File(const std::string& name) {
  File_Lines_Type file;
  Reset_Error_Formats();
  Load_File_Lines(std::string(TARNVALE_TEST_DATA) + "/structures/" + name, file);
  EXPECT_FALSE(Err_Formats) << Err_Formats_Mess;
  return file.Line;
}

struct Crystal {
  metrics::Cell_Type cell;
  spacegroups::Spg_Type spg;
  atoms::Atom_List_Type atm;
};

// Without a phase number the first phase is read, as the silicon check below relies on. The error
// flag is cleared before each call, so it describes this reading alone when the test looks at it.
Crystal Read(const std::vector<std::string>& lines, std::optional<int> phase = std::nullopt) {
  Crystal c;
  Reset_Error_Formats();
  Read_PCR_Crystal(lines, static_cast<int>(lines.size()), c.cell, c.spg, c.atm, std::nullopt, phase);
  return c;
}

TEST(PcrCrystal, PhasesOfASinglePatternFile) {
  const auto lines = Data_File("silicon_corundum.pcr");
  int announced = 0;
  std::vector<int> starts;
  // The count announced in the file and the phases actually located are returned separately, so
  // they can be compared. Each start is a zero-based index of the line holding the phase name.
  Locate_PCR_Phases(lines, static_cast<int>(lines.size()), announced, starts);
  EXPECT_EQ(announced, 2);
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_EQ(lines[starts[0]], "Silicon");

  const Crystal si = Read(lines);
  ASSERT_FALSE(Err_Formats) << Err_Formats_Mess;
  EXPECT_FLOAT_EQ(si.cell.Lengths[0], 5.431195f);
  EXPECT_EQ(si.spg.Group_Number, 227);
  ASSERT_EQ(si.atm.Natoms, 1);
  const atoms::Atom_Type& a = si.atm.Atom[0];
  EXPECT_EQ(a.Label, "Si");
  EXPECT_EQ(a.Chem, "Si");
  EXPECT_FLOAT_EQ(a.X[2], 0.125f);
  EXPECT_FLOAT_EQ(a.Biso, 0.45016f);
  // The value is 8/192: the site has 8 positions and the general position of group 227 has 192. It
  // is therefore a share of the general position, and a full site does not read as 1.
  EXPECT_FLOAT_EQ(a.Occ, 0.04167f);  // as written, not converted
  EXPECT_EQ(a.Mult, 8);
  EXPECT_EQ(a.Thermal_Type, "isotr");

  const Crystal al2o3 = Read(lines, 2);
  ASSERT_FALSE(Err_Formats) << Err_Formats_Mess;
  EXPECT_FLOAT_EQ(al2o3.cell.Lengths[2], 12.9919f);
  EXPECT_FLOAT_EQ(al2o3.cell.Angles[2], 120.0f);
  EXPECT_EQ(al2o3.spg.Group_Number, 167);
  ASSERT_EQ(al2o3.atm.Natoms, 2);
  EXPECT_EQ(al2o3.atm.Atom[0].Chem, "Al");
  // Counted in the hexagonal cell, where the general position of group 167 has 36 members: Al
  // takes 12 of them and O 18.
  EXPECT_EQ(al2o3.atm.Atom[0].Mult, 12);
  const atoms::Atom_Type& o = al2o3.atm.Atom[1];
  EXPECT_EQ(o.Chem, "O");
  EXPECT_EQ(o.Mult, 18);
  EXPECT_EQ(o.Thermal_Type, "aniso");
  EXPECT_EQ(o.U_Type, "beta");
  const std::array<float, 6> betas{0.0021f, 0.0019f, 0.0008f, 0.00095f, 0.0003f, 0.0006f};
  // The six numbers are kept as betas in the order of the file, in line with the U_Type checked
  // above.
  for (int k = 0; k < 6; ++k) EXPECT_FLOAT_EQ(o.U[k], betas[k]);
}

TEST(PcrCrystal, MultiPatternFile) {
  const Crystal c = Read(Data_File("two_patterns.pcr"));
  ASSERT_FALSE(Err_Formats) << Err_Formats_Mess;
  EXPECT_EQ(c.spg.Group_Number, 225);
  ASSERT_EQ(c.atm.Natoms, 2);
  EXPECT_EQ(c.atm.Atom[1].Label, "O");
  EXPECT_EQ(c.atm.Atom[1].Mult, 4);
  EXPECT_FLOAT_EQ(c.cell.Lengths[0], 4.177f);
}

TEST(PcrCrystal, MalformedFilesAreRejected) {
  const std::string head = "COMM t\n   0   5   1   0   0\n!  Data for PHASE number:   1\nPhase one\n";
  // One atom takes two lines, the second holding its codes.
  const std::string atoms = "!Nat Dis\n   1   0\n!Atom   Typ   X Y Z\nFe FE 0 0 0 0.5 1.0 0 0 0 0\n  0 0 0 0 0\n";
  struct Case {
    std::string text;
    std::optional<int> phase;
    const char* message;
  };
  // In the 99999 case, the group line is 5, the atom heading 6 and the count 7. The column heading
  // and one atom line remain, which gives the "only 2 lines" of the message. The case with 3
  // announced has enough lines to pass that test and fails later, when one atom has been found.
  const std::vector<Case> cases{
      {"COMM t\n! only comments\n", std::nullopt,
       " No Phase information was found in this PCR file. Please, check it!"},
      {"COMM t\n   0   5   2   0   0\n!  Data for PHASE number:   1\nOne\n", std::nullopt,
       " Locating Phases failed in this PCR. Please, check it!"},
      {head + "!  a  b  c  alpha beta gamma\n 4 4 4 90 90\n", std::nullopt,
       " => Problems reading Cell Parameters on PCR file"},
      {head + "!  a  b  c  alpha beta gamma\n 4 4 2e6 90 90 90\n", std::nullopt,
       " => Problems reading Cell Parameters on PCR file: the cell edge c is not a length within 1.0E+06 angstroms "
       "(line 6)"},
      {head + "!  a  b  c  alpha beta gamma\n 4 -4 -2 90 90 90\n", std::nullopt,
       " => Problems reading Cell Parameters on PCR file: the cell edge b of -4 angstroms is not a positive length "
       "(line 6)"},
      {head + "!  a  b  c  alpha beta gamma\n 4 4 4 90 90 0.0005\n", std::nullopt,
       " => Problems reading Cell Parameters on PCR file (line 6): Bad cell parameters: the cell angles leave the cell "
       "no volume"},
      {head + "   <--Space group symbol\n", std::nullopt, " => Problems reading Space group on PCR file"},
      {head + "Q 9 9    <--Space group symbol\n", std::nullopt, " => Problems reading Space group on PCR file: Q 9 9"},
      {head + "P 1      <--Space group symbol\n!Nat Dis\n   3   0\n!Atom   Typ   X Y Z\nFe FE 0 0 0 0.5 1.0 0 0 0 0\n" +
           "  0 0 0 0 0\n! end\n",
       std::nullopt, " => Problems reading atoms on PCR file: 3 announced, 1 found"},
      // A count beyond the lines of the phase is refused at its line before the list is sized.
      {head + "P 1      <--Space group symbol\n!Nat Dis\n99999   0\n!Atom   Typ   X Y Z\nFe FE 0 0 0 0.5 1.0 0 0 0 0\n",
       std::nullopt,
       " => Problems reading atoms on PCR file: 99999 announced at line 7, but only 2 lines of the phase follow"},
      {head + "P 1      <--Space group symbol\n" + atoms, 2, " Phase 2 is not in this PCR file"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    const Crystal c = Read(Split_Lines(k.text), k.phase);
    EXPECT_TRUE(Err_Formats);
    // The comparison covers the length of the expected text, so a table entry may give just the
    // beginning of a message.
    EXPECT_EQ(Err_Formats_Mess.substr(0, std::string(k.message).size()), k.message);
  }
  // Without a space-group line the group keeps its defaults and the atoms are still read.
  const Crystal c = Read(Split_Lines(head + atoms));
  EXPECT_FALSE(Err_Formats) << Err_Formats_Mess;
  EXPECT_EQ(c.spg.Group_Number, 0);
  ASSERT_EQ(c.atm.Natoms, 1);
  EXPECT_EQ(c.atm.Atom[0].Chem, "Fe");
}

}  // namespace
}  // namespace quellix::structures

// Keyword structure file: the crystal reader and its item readers.
#include "structures/xtd_reader.h"

#include <gtest/gtest.h>

#include <cmath>

#include "metrics/displacements.h"
#include "strings/findfmt.h"
#include "structures/structure_file_frame.h"
#include "structure_test_lines.h"

namespace quellix::structures {
namespace {

using testing::Split_Lines;

struct Crystal {
  metrics::Cell_Type cell;
  spacegroups::Spg_Type spg;
  atoms::Atom_List_Type atm;
};

// Leaves the error state alone: the tests count on the reader to clear an earlier failure, so
// Err_Formats after this call speaks for this text. The crystal is returned even after a failure,
// which lets a test count the atoms that survived.
Crystal Read(const std::string& text, std::optional<int> phase = std::nullopt, Job_Info_Type* job = nullptr) {
  Crystal c;
  const auto lines = Split_Lines(text);
  Read_XTD_Crystal(lines, static_cast<int>(lines.size()), c.cell, c.spg, c.atm, std::nullopt, phase, job);
  return c;
}

const char* const Silicon =
    "TITLE Silicon at room temperature\n"
    "! a comment line that mentions cell and spgr is passed over\n"
    "Cell 5.4307(2) 5.4307(2) 5.4307(2) 90 90 90\n"
    "Spgr F d -3 m\n"
    "ATOM Si1 Si 0.125 0.125 0.125\n";

TEST(XtdCrystal, SiliconCellGroupAndDefaultOccupancy) {
  const Crystal c = Read(Silicon);
  ASSERT_FALSE(Err_Formats) << Err_Formats_Mess;
  EXPECT_FLOAT_EQ(c.cell.Lengths[0], 5.4307f);
  // The (2) counts units of the last decimal given: 5.4307(2) means 0.0002. The angles carry no
  // bracket and get 0.
  EXPECT_NEAR(c.cell.Lengths_Sigma[0], 0.0002f, 1e-7f);
  EXPECT_EQ(c.cell.Angles_Sigma[0], 0.0f);
  EXPECT_EQ(c.cell.Cart_Frame, 'A');
  EXPECT_EQ(c.spg.Group_Number, 227);
  ASSERT_EQ(c.atm.Natoms, 1);
  const atoms::Atom_Type& si = c.atm.Atom[0];
  EXPECT_EQ(si.Mult, 8);
  // No occupancy is given, so it defaults to site multiplicity over general multiplicity. The
  // point (1/8, 1/8, 1/8) has 8 equivalents per cell in a group of 192 operators: 8 / 192 =
  // 0.0417.
  EXPECT_NEAR(si.Occ, 8.0f / 192.0f, 1e-6f);
  EXPECT_EQ(si.Biso, 0.0f);
  EXPECT_EQ(si.Charge, 0.0f);
}

TEST(XtdCrystal, PhaseBlocksSelectTheirRange) {
  const std::string text =
      "Title three phases\n"
      "phase_ one\ncell 4 4 4 90 90 90\nspgr P m -3 m\natom A1 Fe 0 0 0 0.5 1.0\n"
      "Phase_ two\ncell 5 5 5 90 90 90\nspgr P 1\natom B1 O 0.1 0.2 0.3\natom B2 O 0.3 0.2 0.1\n"
      "PHASE_ three\ncell 6 7 8 90 100 90\nspgr P 1 21/c 1\natom C1 C 0.1 0.2 0.3 1.0 1.0\n";
  struct Case {
    std::optional<int> phase;
    float a;
    int group;
    int natoms;
  };
  // Phases are numbered from 1 in file order. Without a number the first is read, and the later
  // blocks do not leak into it: its single atom is counted, not the four of the whole text.
  for (const Case& k : std::vector<Case>{{std::nullopt, 4, 221, 1}, {2, 5, 1, 2}, {3, 6, 14, 1}}) {
    SCOPED_TRACE(k.a);
    const Crystal c = Read(text, k.phase);
    ASSERT_FALSE(Err_Formats) << Err_Formats_Mess;
    EXPECT_FLOAT_EQ(c.cell.Lengths[0], k.a);
    EXPECT_EQ(c.spg.Group_Number, k.group);
    EXPECT_EQ(c.atm.Natoms, k.natoms);
  }
  // A phase the file does not hold has no cell line.
  Read(text, 4);
  EXPECT_TRUE(Err_Formats);
  EXPECT_EQ(Err_Formats_Mess, " Bad Cell Parameters...");
}

TEST(XtdCrystal, AtomFieldsSpeciesChargesAndInfo) {
  const Crystal c = Read(
      "cell 8.39 8.39 8.39 90 90 90\nspgr F d -3 m\n"
      "atom Fe1 Fe3+ 0 0 0 0.5 1.0\n"
      "atom O1 O2- 0.26(1) 0.26 0.26 0.5 1.0 # bridging\n"
      "atom Fe2 Fe+3 0.125 0.125 0.125 0.4 1.0 3.5\n"
      "atom O2 O-2 0.1 0.2 0.3 0.6 1.0 0 -1.5\n"
      "atom Na1 Na+ 0.5 0.5 0.5\n"
      "atom Oxygen12345678 O 0.3 0.3 0.3 1 1\n");
  ASSERT_FALSE(Err_Formats) << Err_Formats_Mess;
  ASSERT_EQ(c.atm.Natoms, 6);
  struct Expect {
    const char* label;
    const char* chem;
    const char* sfac;
    float charge;
  };
  // The charge is taken from the species when a digit goes with the sign, in either order: Fe3+
  // and Fe+3 both give 3. A sign alone, as in Na+, gives 0. A charge field after the moment wins
  // over the species, so O-2 with -1.5 gives -1.5. Chem drops the charge while Sfac_Symbol keeps
  // the species as written.
  const std::vector<Expect> expected{{"Fe1", "Fe", "Fe3+", 3}, {"O1", "O", "O2-", -2},
                                     {"Fe2", "Fe", "Fe+3", 3}, {"O2", "O", "O-2", -1.5f},
                                     {"Na1", "Na", "Na+", 0},  {"Oxygen12345678", "O", "O", 0}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].label);
    EXPECT_EQ(c.atm.Atom[i].Label, expected[i].label);
    EXPECT_EQ(c.atm.Atom[i].Chem, expected[i].chem);
    EXPECT_EQ(c.atm.Atom[i].Sfac_Symbol, expected[i].sfac);
    EXPECT_FLOAT_EQ(c.atm.Atom[i].Charge, expected[i].charge);
  }
  EXPECT_EQ(c.atm.Atom[1].Info, "bridging");
  EXPECT_EQ(c.atm.Atom[0].Info, "None");
  EXPECT_NEAR(c.atm.Atom[1].X_Std[0], 0.01f, 1e-7f);
  EXPECT_FLOAT_EQ(c.atm.Atom[2].Moment, 3.5f);
  EXPECT_FLOAT_EQ(c.atm.Atom[0].Occ, 1.0f);  // a given occupancy is kept as written
}

// A thermal line applies to the atom line before it. U and B values are converted with the cell,
// so the stored numbers are betas whichever of the three forms the text uses.
TEST(XtdCrystal, AnisotropicLinesBecomeBetas) {
  const Crystal c = Read(
      "cell 5 6 7 90 90 90\nspgr P m m m\n"
      "atom A1 Fe 0 0 0\nu_ij 0.01 0.02 0.03 0 0 0.001\n"
      "atom A2 Fe 0.5 0.5 0.5\nB_IJ 0.8 0.8 0.8 0 0 0\n"
      "atom A3 Fe 0.5 0 0\nbeta 0.001(1) 0.002 0.003 0 0 0\n");
  ASSERT_FALSE(Err_Formats) << Err_Formats_Mess;
  ASSERT_EQ(c.atm.Natoms, 3);
  const metrics::Aniso u{0.01f, 0.02f, 0.03f, 0, 0, 0.001f};
  const metrics::Aniso beta = metrics::Convert_U_to_Beta(u, c.cell);
  for (int k = 0; k < 6; ++k) EXPECT_FLOAT_EQ(c.atm.Atom[0].U[k], beta[k]);
  const metrics::Aniso beta_b = metrics::Convert_B_to_Beta({0.8f, 0.8f, 0.8f, 0, 0, 0}, c.cell);
  // For this right-angled cell beta11 = B / (4 a^2) = 0.8 / (4 x 25) = 0.008; equal B values along
  // the three axes give unequal betas because the edges differ.
  EXPECT_FLOAT_EQ(c.atm.Atom[1].U[0], beta_b[0]);
  EXPECT_FLOAT_EQ(c.atm.Atom[2].U[0], 0.001f);
  EXPECT_NEAR(c.atm.Atom[2].U_Std[0], 0.001f, 1e-8f);
  for (const atoms::Atom_Type& a : c.atm.Atom) {
    EXPECT_EQ(a.U_Type, "beta");
    EXPECT_EQ(a.Thermal_Type, "aniso");
  }
}

TEST(XtdCrystal, GroupFromGeneratorOrOperatorLines) {
  // The generators are multiplied out: the inversion and the screw axis produce a glide plane,
  // which with the identity makes 4 operators. The atom lies on no symmetry element, so its
  // multiplicity is 4 too.
  const Crystal g = Read("cell 5 6 7 90 95 90\ngen -x,-y,-z\ngen -x,y+1/2,-z+1/2\natom C1 C 0.1 0.2 0.3\n");
  ASSERT_FALSE(Err_Formats) << Err_Formats_Mess;
  EXPECT_EQ(g.spg.Multiplicity, 4);
  EXPECT_EQ(g.atm.Atom[0].Mult, 4);
  // A group built from generators is a success even without atoms.
  Read("cell 5 6 7 90 95 90\ngen -x,-y,-z\ngen -x,y+1/2,-z+1/2\n");
  EXPECT_FALSE(Err_Formats) << Err_Formats_Mess;
  // Here the operators themselves are listed, identity included, so two lines give multiplicity 2.
  const Crystal s = Read("cell 5 5 5 90 90 90\nsymm x,y,z\nsymm -x,-y,-z\natom C1 C 0.1 0.2 0.3\n");
  ASSERT_FALSE(Err_Formats) << Err_Formats_Mess;
  EXPECT_EQ(s.spg.Multiplicity, 2);
}

TEST(XtdCrystal, MalformedFilesAreRejected) {
  struct Case {
    const char* text;
    const char* message;
    int natoms;  // atoms still returned
  };
  // The number in brackets is the line of the text, counted from 1. Reading goes on after a bad
  // atom: with C1 bad and C2 good, one atom remains. Too few coordinates and undecodable or absent
  // ones have different messages. The limits are on the magnitude, so -100.5 fails the occupancy
  // bound of 100 just as 1e30 does. A short u_ij line is reported under its atom and with the
  // atom's line, 3 rather than 4.
  const std::vector<Case> cases{
      {"cell 5 5 5 90 90\nspgr P 1\natom C1 C 0 0 0\n", " Bad Cell Parameters...", 0},
      {"cell 0 0 0 90 90 90\nspgr P 1\n", " Bad Cell Parameters...", 0},
      // An edge that is no positive length, even where two such make a positive volume, and
      // angles that leave the cell no volume.
      {"cell -5 -4 4 90 90 90\nspgr P 1\natom C1 C 0 0 0\n",
       " Bad Cell Parameters... the cell edge a of -5 angstroms is not a positive length (line 1)", 0},
      {"title t\ncell 4 4 4 0.0005 90 90\nspgr P 1\natom C1 C 0 0 0\n",
       " Bad Cell Parameters... Bad cell parameters: the cell angles leave the cell no volume (line 2)", 0},
      {"cell 4 4 4 90 -30 90\nspgr P 1\natom C1 C 0 0 0\n",
       " Bad Cell Parameters... Bad cell parameters: the three cell angles cannot form a cell (line 1)", 0},
      {"cell 4 4 4 90 90 90\natom C1 C 0 0 0\n", " Problems reading the Space Group symbol/number", 0},
      {"cell 4 4 4 90 90 90\nspgr Q 7 7\natom C1 C 0 0 0\n", " Problems building the space group Q 7 7: ", 0},
      // A bad atom among good ones is not lost in silence, whichever place it has.
      {"cell 4 4 4 90 90 90\nspgr P 1\natom C1 C 0.1\natom C2 C 0 0 0\n",
       "Error reading Coordinates of atom:C1 (line 3)", 1},
      {"cell 4 4 4 90 90 90\nspgr P 1\natom C1 C 0 0 0\natom C2 C\n", "Error reading parameters of atom:C2 (line 4)",
       1},
      {"cell 4 4 4 90 90 90\nspgr P 1\natom C1 C 0 0 x\n", "Error reading parameters of atom:C1 (line 3)", 0},
      {"cell 4 4 4 90 90 90\nspgr P 1\natom C1 C 0 1e30 0\n",
       "Error reading Coordinates of atom:C1 (not a finite number within 1.0E+06) (line 3)", 0},
      {"cell 4 4 4 90 90 90\nspgr P 1\natom C1 C 0 0 0\natom C2 C -2147483648 0 0\n",
       "Error reading Coordinates of atom:C2 (not a finite number within 1.0E+06) (line 4)", 1},
      {"cell 4 4 4 90 90 90\nspgr P 1\natom C1 C 0 0 0 0.5 1e30\n",
       "Error reading Occupancy of atom:C1 (not a finite number within 1.0E+02) (line 3)", 0},
      {"cell 4 4 4 90 90 90\nspgr P 1\natom C1 C 0 0 0 0.5 1\natom C2 C 0 0 0 0.5 2147483648\n",
       "Error reading Occupancy of atom:C2 (not a finite number within 1.0E+02) (line 4)", 1},
      {"cell 4 4 4 90 90 90\nspgr P 1\natom C1 C 0 0 0 0.5 -100.5\n",
       "Error reading Occupancy of atom:C1 (not a finite number within 1.0E+02) (line 3)", 0},
      {"cell 4 4 4 90 90 90\nspgr P 1\natom C1 C 0 0 0\nu_ij 0.1 0.1 0.1 0 0\natom C2 C 0 0 0\n",
       "  Error reading the anisotropic thermal parameters of atom:C1 (line 3)", 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    const Crystal c = Read(k.text);
    EXPECT_TRUE(Err_Formats);
    EXPECT_EQ(Err_Formats_Mess.substr(0, std::string(k.message).size()), k.message);
    EXPECT_EQ(c.atm.Natoms, k.natoms);
  }
}

// A keyword is the first word of its line: a title (or any later word) that holds "cell" or
// "spgr", even inside a longer word, names neither.
TEST(XtdCrystal, ATitleHoldingKeywordsIsNoKeywordLine) {
  // The third title would give group 1 if its spgr were taken, instead of the 225 of the real
  // line; the others would leave the cell without numbers.
  for (const char* title : {"TITLE a cell of gold", "TITLE rutile cell", "TITLE cellar spgr P 1", "TITLE Cell"}) {
    SCOPED_TRACE(title);
    const Crystal c =
        Read(std::string(title) + "\ncell 4.0786 4.0786 4.0786 90 90 90\nspgr F m -3 m\natom Au Au 0 0 0\n");
    ASSERT_FALSE(Err_Formats) << Err_Formats_Mess;
    EXPECT_FLOAT_EQ(c.cell.Lengths[0], 4.0786f);
    EXPECT_EQ(c.spg.Group_Number, 225);
    EXPECT_EQ(c.atm.Natoms, 1);
  }
}

TEST(XtdCrystal, IndentedAtomLinesAreRead) {
  const Crystal c =
      Read("cell 4 4 4 90 90 90\nspgr P 1\n  atom C1 C 0 0 0\n\tatom C2 C 0.5 0.5 0.5\natom C3 C 0 0 0.5\n");
  ASSERT_FALSE(Err_Formats) << Err_Formats_Mess;
  // A TAB is not a blank: that line is no atom line.
  EXPECT_EQ(c.atm.Natoms, 2);
  // C3 sits at index 1: the line led by a TAB is skipped without an error, while leading blanks
  // are accepted.
  EXPECT_EQ(c.atm.Atom[1].Label, "C3");
}

TEST(XtdItems, WaveRngslTransAndCellLine) {
  const auto lines = Split_Lines("wave 1.5406 1.5444\nrngsl 0.05 0.7\ntrans 1 0 0 0 1 0 0 0 1 0.5 0 0\n");
  float l1 = 0, l2 = 0, ratio = -1;
  // The two integers are the first and last line to search, counted from 0 and both included.
  Read_XTD_Wave(lines, 0, 2, l1, l2, ratio);
  EXPECT_FLOAT_EQ(l1, 1.5406f);
  EXPECT_FLOAT_EQ(l2, 1.5444f);
  // With two wavelengths and no ratio on the line, the ratio is set to 0.5.
  EXPECT_FLOAT_EQ(ratio, 0.5f);
  Read_XTD_Wave(lines, 1, 2, l1, l2, ratio);
  // The range starts after the wave line, so the default wavelength is filled in for both,
  // replacing the values of the earlier call.
  EXPECT_FLOAT_EQ(l1, 1.54056f);
  EXPECT_FLOAT_EQ(l2, 1.54056f);
  float smin = -1, smax = -1;
  Read_XTD_Rngsl(lines, 0, 2, smin, smax);
  EXPECT_FLOAT_EQ(smin, 0.05f);
  EXPECT_FLOAT_EQ(smax, 0.7f);
  Read_XTD_Rngsl(lines, 2, 2, smin, smax);
  EXPECT_FLOAT_EQ(smax, 1.0f);

  // Both forms mean the same: twelve numbers, nine for the matrix and then three for the origin,
  // or axes and shift split by a semicolon. In the second text the line starting with # is passed
  // over and the search goes on to the next.
  for (const char* text : {"trans 1 0 0 0 1 0 0 0 1 0.5 0 0", "# trans 2 0 0\ntrans a,b,c;1/2,0,0"}) {
    SCOPED_TRACE(text);
    const auto t = Split_Lines(text);
    Mat3f m{};
    Vec3f o{};
    Read_XTD_Trans(t, 0, static_cast<int>(t.size()) - 1, m, o);
    ASSERT_FALSE(Err_Formats) << Err_Formats_Mess;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) EXPECT_FLOAT_EQ(m[i][j], i == j ? 1.0f : 0.0f);
    EXPECT_FLOAT_EQ(o[0], 0.5f);
    EXPECT_FLOAT_EQ(o[1], 0.0f);
  }
  Mat3f m{};
  Vec3f o{};
  Read_XTD_Trans(Split_Lines("cell 1 1 1 90 90 90"), 0, 0, m, o);
  EXPECT_EQ(Err_Formats_Mess, " Bad matrix/origin setting...");
  Read_XTD_Trans(Split_Lines("trans q,r"), 0, 0, m, o);
  EXPECT_EQ(Err_Formats_Mess.substr(0, 45), " Bad matrix/origin setting in string: q,r -> ");

  std::array<float, 6> p{};
  Read_XTD_Cell_Line("  CELL 3 4 5 90 91 92", p);
  // The Read_XTD_Trans call above failed, so a false flag here also shows that this reader clears
  // it. Case and leading blanks of the keyword do not matter.
  EXPECT_FALSE(Err_Formats);
  EXPECT_FLOAT_EQ(p[5], 92.0f);
  Read_XTD_Cell_Line("CEL 3 4 5 90 91 92", p);
  EXPECT_EQ(Err_Formats_Mess, " Error reading the CELL keyword");
  Read_XTD_Cell_Line("cell 3 4 5 90 91", p);
  EXPECT_EQ(Err_Formats_Mess, " Error reading the Cell Parameters");
  Read_XTD_Cell(Split_Lines("cell 3(1) 4 5 90 91 92"), 0, 0, p);
  EXPECT_FALSE(Err_Formats);
  EXPECT_FLOAT_EQ(p[0], 3.0f);

  std::string symbol;
  Read_XTD_Spgr(Split_Lines("spgr P 1\nsubg P 21"), 0, 1, symbol, true);
  // The final true also admits subg, and here that later line replaces the symbol from spgr.
  EXPECT_EQ(symbol, "P 21");
  Read_XTD_Spgr(Split_Lines("spaceg 62"), 0, 0, symbol);
  EXPECT_EQ(symbol, "62");
  Read_XTD_Spgr(Split_Lines("cell 1 1 1 90 90 90"), 0, 0, symbol);
  EXPECT_EQ(Err_Formats_Mess, " Problems reading the Space Group symbol/number");
}

TEST(XtdItems, AtomListsAndPoints) {
  const auto lines = Split_Lines("atom Ti1 Ti 0 0 0\nu_ij 0.01 0.01 0.01 0 0 0\natom O1 O 0.3 0.3 0\n");
  atoms::Atom_List_Type list;
  // This reader gets neither cell nor group, so betas and multiplicities cannot be worked out: U
  // keeps the values and type of its line and Mult stays 0.
  Read_XTD_Atoms(lines, 0, 2, list);
  ASSERT_FALSE(Err_Formats);
  ASSERT_EQ(list.Natoms, 2);
  EXPECT_EQ(list.Atom[0].U_Type, "u_ij");  // nothing converted
  EXPECT_FLOAT_EQ(list.Atom[0].U[0], 0.01f);
  EXPECT_EQ(list.Atom[1].Mult, 0);
  Labelled_Points_Type points;
  Read_XTD_Atom_Points(lines, 0, 2, points);
  ASSERT_EQ(points.Count, 2);
  EXPECT_EQ(points.Label[1], "O1");
  EXPECT_FLOAT_EQ(points.Coord[1][0], 0.3f);
}

TEST(XtdJobInfo, DefaultsAndPatternKinds) {
  Job_Info_Type job;
  Read("cell 4 4 4 90 90 90\nspgr P 1\n", std::nullopt, &job);
  // The text has no job lines, so these are the defaults; the phase takes its name from the title.
  EXPECT_EQ(job.Title, " General Job: Quellix");
  EXPECT_EQ(job.Num_Phases, 1);
  EXPECT_EQ(job.Phase_Name[0], job.Title);
  ASSERT_EQ(job.Num_Patterns, 1);
  EXPECT_EQ(job.Pattern_Kind[0], "XRAY_2THE");
  EXPECT_FLOAT_EQ(job.Wavelengths[0][0], 1.5405f);
  EXPECT_FLOAT_EQ(job.Two_Theta_Range[0][1], 120.0f);
  // d = lambda / (2 sin theta) grows without limit as the angle goes to 0, hence the infinite
  // upper bound.
  EXPECT_TRUE(std::isinf(job.D_Range[0][1]));

  const auto lines = Split_Lines(
      "TITLE Garnet at 300 K\nNPATT 3\n"
      "PATT_1 NEUT_2THE 1.594 0 0 10 150\n"
      "PATT_2 XRAY_ENER 0 0 0 0 0\n"
      "PATT_3 NEUT_TOF 7000 0 2000 1000 0\n"
      "PHASE_1 Garnet\nPHASE_12 Spinel\nCMDL Some Command\n");
  Read_XTD_Job_Info(lines, 0, static_cast<int>(lines.size()) - 1, job);
  // The title comes back in capitals, unlike the phase name and command below, which keep their
  // case.
  EXPECT_EQ(job.Title, "GARNET AT 300 K");
  ASSERT_EQ(job.Num_Patterns, 3);
  EXPECT_FLOAT_EQ(job.Wavelengths[0][1], 1.594f);
  EXPECT_FLOAT_EQ(job.Two_Theta_Range[0][0], 10.0f);
  EXPECT_FLOAT_EQ(job.Two_Theta_Range[0][1], 150.0f);
  // sin(theta)/lambda uses half the 2-theta limit: 150 / 2 = 75 degrees, so 0.9659 / 1.594 =
  // 0.606.
  EXPECT_NEAR(job.Stl_Range[0][1], std::sin(75.0 * M_PI / 180.0) / 1.594, 1e-6);
  EXPECT_FLOAT_EQ(job.Dtt1[1], 12.4f);
  EXPECT_FLOAT_EQ(job.Energy_Range[1][1], 0.0f);
  EXPECT_FLOAT_EQ(job.D_Range[1][0], 6.2f);
  EXPECT_FLOAT_EQ(job.D_Range[1][1], 1240.0f);
  // TOF minimum above the maximum: the maximum becomes twice the minimum; d = TOF / Dtt1.
  EXPECT_FLOAT_EQ(job.TOF_Range[2][1], 4000.0f);
  EXPECT_NEAR(job.D_Range[2][0], 2000.0f / 7000.0f, 1e-6f);
  // The shortest d gives the largest sin(theta)/lambda = 1 / (2d): d = 2000 / 7000 = 0.286 gives
  // 1.75.
  EXPECT_NEAR(job.Stl_Range[2][1], 1.0f / (2.0f * 2000.0f / 7000.0f), 1e-5f);
  // Phases are stored in order of appearance, not by the number in the keyword: PHASE_12 is the
  // second one, at index 1.
  EXPECT_EQ(job.Num_Phases, 2);
  EXPECT_EQ(job.Phase_Name[1], "Spinel");
  ASSERT_EQ(job.Num_Commands, 1);
  EXPECT_EQ(job.Command[0], "Some Command");

  const auto reversed = Split_Lines("PATT_1 NEUT_2THE 1.594 1.594 0 150 10\nPATT_2 BADKINDWORD 1 2 3 4 5\n");
  Read_XTD_Job_Info(reversed, 0, 1, job);
  // Reversed limits are not swapped: the minimum stays at 150, and the maximum of 10 below it
  // gives way to 120.
  EXPECT_FLOAT_EQ(job.Two_Theta_Range[0][0], 150.0f);
  EXPECT_FLOAT_EQ(job.Two_Theta_Range[0][1], 120.0f);
  // The second line does not decode: reading stops there.
  EXPECT_NE(strings::FindFMT_Error_Code, 0);
  EXPECT_EQ(job.Pattern_Kind[1], "");
}

}  // namespace
}  // namespace quellix::structures

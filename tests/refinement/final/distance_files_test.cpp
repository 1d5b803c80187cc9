// The keyword structure file of a phase read back through the library's reader, with the
// distance, angle and bond-valence listings made from it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "atoms/atom_types.h"
#include "final_fixture.h"
#include "math/math_state.h"
#include "metrics/cell.h"
#include "output/final_writers.h"
#include "spacegroups/orbits.h"
#include "spacegroups/set_spacegroup.h"
#include "structures/structure_dispatch.h"
#include "structures/structure_file_frame.h"

namespace tarnvale::testing {
namespace {

// Fills the phase and atom tables directly, so that a test can call Write_XTD_Distances_BVS with a
// phase number and then inspect the files left in Dir(). These tables count from 1, while the
// lists returned by the library's reader count from 0.
class Distance_Files : public Final_Run {
 protected:
  void Set_Phase(int k, const char* symbol, quellix::Vec3f abc, quellix::Vec3f angles, int nat) {
    // Only ever raises the number of phases, so setting up a low phase does not hide a higher one.
    PCR.Nph = std::max(PCR.Nph, k);
    PCR_Phase_Type& ph = PCR_Phases[k];
    quellix::metrics::Set_Cell_From_Parameters(abc, angles, ph.Phase_Cell);
    quellix::spacegroups::Set_SpaceGroup(symbol, ph.Magnetic.SpG);
    ASSERT_FALSE(quellix::spacegroups::Symmetry_Error_Flag) << symbol;
    ph.Magnetic.SpG_Symbol = symbol;
    ph.Nat = nat;
    ph.Jdi = 3;
    // The shortest Na-Cl distance in rock salt is 2.82 and the next contact, Na-Na, is 5.64 /
    // sqrt(2) = 3.99, so a limit of 3 keeps just the six nearest neighbours.
    ph.Max_dst = 3.0f;
    ph.Max_Ang = 3.0f;
    ph.Tolerance = 20.0f;
    ph.Phase_Name = "rock salt";
  }
  void Set_Atom(int i, const char* label, const char* typ, quellix::Vec3f x, float occ, int spc) {
    PCR_Atom_Type& a = PCR_Atoms[i];
    // Clears the whole record first, so refinement codes set for an earlier atom do not survive.
    a = PCR_Atom_Type{};
    a.Atom = label;
    a.Typ = typ;
    // Slots 1 to 3 hold the coordinates, 4 the isotropic displacement value and 5 the occupancy.
    for (int j = 0; j < 3; ++j) a.Atom_Par[j + 1] = x[j];
    a.Atom_Par[4] = 0.5f;
    a.Atom_Par[5] = occ;
    a.Spc = spc;
  }
  // Na and Cl each occupy 4 of the 192 positions of F m -3 m, hence 4/192 = 1/48. Call it before
  // changing single fields, because it sets the phase and both atoms anew.
  void Rock_Salt(const char* na_label = "Na", const char* cl_label = "Cl") {
    Set_Phase(1, "F m -3 m", {5.64f, 5.64f, 5.64f}, {90, 90, 90}, 2);
    Set_Atom(1, na_label, "NA", {0, 0, 0}, 1.0f / 48, 1);
    Set_Atom(2, cl_label, "CL", {0.5f, 0.5f, 0.5f}, 1.0f / 48, 2);
    PCR_Phase_Type& ph = PCR_Phases[1];
    ph.BV_Calc = "BVS";
    ph.N_cations = 1;
    ph.N_anions = 1;
    ph.Cation_Name[1] = "NA+1";
    ph.Anion_Name[1] = "CL-1";
  }
  bool Exists(const std::string& tail) const { return std::filesystem::exists(Dir() + "/" + tail); }
  // The structure of a written file as the library's keyword reader sees it.
  quellix::atoms::Atom_List_Type Read_Back(const std::string& tail, quellix::metrics::Cell_Type& cell,
                                           quellix::spacegroups::Spg_Type& spg) {
    quellix::atoms::Atom_List_Type atoms;
    quellix::structures::Reset_Error_Formats();
    quellix::structures::Read_Structure_File(Dir() + "/" + tail, cell, spg, atoms, "XTD");
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_FALSE(quellix::structures::Err_Formats) << quellix::structures::Err_Formats_Mess;
    return atoms;
  }
};

TEST_F(Distance_Files, RockSaltGivesDistancesRestraintsAndBondValenceSums) {
  Rock_Salt();
  // A deviation of 0.0002 is 20 units of the fifth decimal, which gives the "(20)" in the Cell
  // line.
  PCR_Phases[1].Phase_Cell.Lengths_Sigma = {0.0002f, 0.0002f, 0.0002f};
  PCR.Rpa = -4;
  // A value other than the expected 1.0e-5, so the check after the call shows that the writer sets
  // the tolerance itself.
  quellix::math::Set_Math_Tolerance(2.0e-4f);
  Write_XTD_Distances_BVS(1);
  EXPECT_FLOAT_EQ(quellix::math::Math_Tolerance, 1.0e-5f);

  const auto xtd = Lines_Of(File("run_1.xtd"));
  // Guards the indexing below; with fewer than five lines, size() - 5 would wrap round to a huge
  // index.
  ASSERT_GE(xtd.size(), 13u);
  EXPECT_EQ(xtd[1], "Title  XTD-file generated from Tarnvale for phase: rock salt");
  EXPECT_EQ(xtd[3].substr(0, 19), "Cell   5.64000(20) ");
  EXPECT_EQ(xtd[4], "SpGR  F m -3 m");
  // Counted from the end, since the instructions come last and the atom lines before them vary in
  // number.
  EXPECT_EQ(xtd[xtd.size() - 5], "!   Draskel instructions ");
  EXPECT_EQ(xtd[xtd.size() - 4], "DISTANCE ");
  EXPECT_EQ(xtd[xtd.size() - 3], "RESTRAINTS ");
  EXPECT_EQ(xtd[xtd.size() - 2], "DMAX   3.0000  3.0000");
  EXPECT_EQ(xtd.back(), "TOL   20.0000");

  quellix::metrics::Cell_Type cell;
  quellix::spacegroups::Spg_Type spg;
  const auto atoms = Read_Back("run_1.xtd", cell, spg);
  ASSERT_EQ(atoms.Natoms, 2);
  // 48 operators times the 4 lattice points of the F cell.
  EXPECT_EQ(spg.Multiplicity, 192);
  EXPECT_NEAR(cell.Lengths[0], 5.64f, 1e-4f);
  EXPECT_EQ(atoms.Atom[0].Label, "Na");
  EXPECT_EQ(atoms.Atom[1].Label, "Cl");

  const std::string dis = File("run_1.dis");
  EXPECT_NE(dis.find("====== PROGRAM DRASKEL ======"), std::string::npos);
  EXPECT_NE(dis.find(" => Content of the Tarnvale generated XTD file: "), std::string::npos);
  EXPECT_NE(dis.find("         SpGR  F m -3 m"), std::string::npos);
  EXPECT_NE(dis.find(" => PARVAL (Numfile/Temperature):         1     0.000"), std::string::npos);
  // Every Na has six Cl neighbours at a/2.
  EXPECT_NE(dis.find("2.8200"), std::string::npos) << dis;
  EXPECT_TRUE(Exists("QXLM_Restraints_1.tpcr"));
  EXPECT_TRUE(Exists("run_1_dis.cif"));
  // Six bonds of exp((2.15 - 2.82) / 0.37) (Na-Cl parameters of the bond-valence table).
  const std::string sum = File("run_1_sum.bvs");
  ASSERT_FALSE(sum.empty());
  // exp(-0.67 / 0.37) is 0.1635, and six of them make 0.981.
  EXPECT_NE(sum.find("0.98"), std::string::npos) << sum;
}

TEST_F(Distance_Files, SumsAloneListNoDistancesAndWriteNoTemplate) {
  Rock_Salt();
  // With 4 in place of 3 the sums and the .dis listing are still written, but the DISTANCE and
  // RESTRAINTS instructions are left out.
  PCR_Phases[1].Jdi = 4;
  PCR.Rpa = 0;
  Write_XTD_Distances_BVS(1);
  const std::string xtd = File("run_1.xtd");
  EXPECT_EQ(xtd.find("DISTANCE"), std::string::npos);
  EXPECT_EQ(xtd.find("RESTRAINTS"), std::string::npos);
  EXPECT_FALSE(Exists("QXLM_Restraints_1.tpcr"));
  EXPECT_FALSE(Exists("run_1_dis.cif"));
  EXPECT_TRUE(Exists("run_1_sum.bvs"));
  EXPECT_NE(File("run_1.dis").find("PROGRAM DRASKEL"), std::string::npos);
}

TEST_F(Distance_Files, LongLabelsSpeciesAndValuesStayApartForTheReader) {
  // Six-character labels with four-character species, and values whose deviations make texts
  // of more than 14 characters: every word reaches the reader whole.
  Rock_Salt("Na1abc", "Cl12xy");
  PCR_Phases[1].BV_Calc = "";
  PCR_Atoms[1].Typ = "NA+1";
  PCR_Atoms[2].Typ = "CL-1";
  PCR_Atoms[2].Atom_Par[4] = -1234.56789f;
  // Ties the displacement value to refined parameter 1, whose deviation is set below. Number and
  // bracketed deviation, as in -1234.56789(12), then take 15 characters.
  PCR_Atoms[2].Atom_Aux[4] = 1;
  PCR.Num_Refined = 1;
  Refined_Params.SVALX[1] = 0.00012f;
  Write_XTD_Distances_BVS(1);
  quellix::metrics::Cell_Type cell;
  quellix::spacegroups::Spg_Type spg;
  const auto atoms = Read_Back("run_1.xtd", cell, spg);
  ASSERT_EQ(atoms.Natoms, 2);
  EXPECT_EQ(atoms.Atom[0].Label, "Na1abc");
  EXPECT_EQ(atoms.Atom[1].Label, "Cl12xy");
  EXPECT_EQ(atoms.Atom[1].Sfac_Symbol.substr(0, 2), "CL");
  // A float near 1234 moves in steps of about 0.0001, so the tolerance is wider than for the
  // coordinate.
  EXPECT_NEAR(atoms.Atom[1].Biso, -1234.5679f, 1e-2f);
  EXPECT_NEAR(atoms.Atom[1].X[0], 0.5f, 1e-6f);
}

TEST_F(Distance_Files, GroupGivenByOperatorsPhaseTwelveAndNoAtoms) {
  Use_Patterns(1);
  PCR.Nph = 12;
  Set_Phase(12, "P -1", {4, 5, 6}, {90, 95, 90}, 0);
  // Overwrites the symbol after the group was built, so the operators are there but the name is of
  // no use. The writer then lists Symm lines: two for P -1, followed directly by "!" as there are
  // no atoms.
  PCR_Phases[12].Magnetic.SpG.HM_Symbol = "unknown";
  PCR_Phases[12].BV_Calc = "";
  Write_XTD_Distances_BVS(12);
  const auto xtd = Lines_Of(File("run_12.xtd"));
  ASSERT_GE(xtd.size(), 11u);
  EXPECT_EQ(xtd[4], "Symm  x,y,z");
  EXPECT_EQ(xtd[5].substr(0, 6), "Symm  ");
  EXPECT_EQ(xtd[6], "!");
  EXPECT_EQ(xtd[7], "!   Draskel instructions ");
  EXPECT_TRUE(Exists("run_12.dis"));
  EXPECT_TRUE(Exists("QXLM_Restraints_12.tpcr") || !Exists("run_12.xtd"));
}

TEST_F(Distance_Files, FilesThatCannotBeWrittenOrReadAreReportedAndTheRunGoesOn) {
  Rock_Salt();
  // A symmetry-mode phase reads the file its own writer left; here there is none.
  PCR_Phases[1].Jbt = 6;
  Write_XTD_Distances_BVS(1);
  EXPECT_FALSE(Exists("run_1.dis"));
  // A failure here is reported in the listing only and must not stop the run.
  EXPECT_FALSE(Run_Error);
  // A listing that cannot be opened (a folder holds its name): nothing is computed.
  PCR_Phases[1].Jbt = 0;
  // A folder under that name makes the open fail whatever rights the user has.
  std::filesystem::create_directories(Dir() + "/run_1.dis");
  Write_XTD_Distances_BVS(1);
  EXPECT_FALSE(Exists("run_1_sum.bvs"));
  EXPECT_FALSE(Exists("QXLM_Restraints_1.tpcr"));
  // A file code in a folder that does not exist: the structure file cannot be created.
  Shell_Files.Names[1] = Dir() + "/missing/run";
  Write_XTD_Distances_BVS(1);
  EXPECT_FALSE(Run_Error);
  // Read once at the end, since the listing gathers the messages of all three calls.
  const std::string listing = Unit_Text(7);
  EXPECT_NE(listing.find(" => PROGRAM DRASKEL finished in error!"), std::string::npos) << listing;
  // The text in brackets is the system's own error message, so the two failures can be told apart
  // by cause.
  EXPECT_NE(listing.find(" => Error opening the file: " + Dir() + "/missing/run_1.xtd (No such file or directory)"),
            std::string::npos)
      << listing;
  EXPECT_NE(listing.find(" => Error opening the file: " + Dir() + "/run_1.dis (Is a directory)"), std::string::npos)
      << listing;
  EXPECT_NE(listing.find(" => No calculation of distances/angles/BVS have been performed"), std::string::npos);
  EXPECT_FLOAT_EQ(quellix::math::Math_Tolerance, 1.0e-5f);
}

}  // namespace
}  // namespace tarnvale::testing

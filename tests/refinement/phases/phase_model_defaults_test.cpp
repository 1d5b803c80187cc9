// Defaults of the phase side of the control-file model: a second reading in one process starts
// from the same phase records, atom table and run-wide tables as the first.
#include <gtest/gtest.h>

#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"

namespace tarnvale {
namespace {

// Leaves traces of a first control file in every block of the phase side.
void Fill_Phase_Side() {
  // References into the global records, so the assignments below change the model itself. The
  // values differ from the defaults, and many sit at high indices, such as atom 830 or operator
  // 384, so that a reset which stops short of the end of a table is noticed.
  PCR_Phase_Type& p1 = PCR_Phases[1];
  PCR_Phase_Type& p3 = PCR_Phases[3];
  p1.Phase_Name = "first file";
  p1.Nat = 12;
  p1.Jbt = -6;
  p1.Hkl_File_Phase = 4;
  p1.Max_Amplitude = 0.7f;
  p1.Max_dst = 3.2f;
  p1.Magnetic.Nsym = 48;
  p1.Magnetic.Sym_Index[7] = -12;
  p1.Magnetic.MagMat_Index(3, 40) = 5;
  p1.Magnetic.Mag_Group_Text.Push_Back("P_Cmca");
  p1.Magnetic.Kvec[2] = {0.5f, 0.0f, 0.0f};
  // Zero is the trace here, because this one entry starts at 2.
  p1.Jtyp[1] = 0;
  p3.Jtyp[4] = 3;
  p3.Irf[2] = 4;
  p3.PAR(1, 1) = 5.0f;
  p3.PAR_Code(12, 80) = 31.0f;
  p3.PAR_Last_Used = 140;
  p3.Furth_Name[4] = "tls4";
  p3.Dist_Label(2, 500) = "O1";
  p3.Cell_Pattern(6, 3) = 120.0f;
  p3.Amp_State[830] = -1;
  PCR_Atoms[830].Atom = "Fe1";
  PCR_Atoms[1].Atom_Par[64] = 1.0f;
  PCR_Atoms[2].Atom_Codes[5] = 11.0f;
  Form_Factor_Records.SASH_Records[50].N_Terms = 12;
  Form_Factor_Records.N_SASH = 50;
  Form_Factor_Records.Multipole_Records[1].Neighbour_Frame = true;
  Form_Factor_Records.N_Multipole = 1;
  Magnetic_Domains.Sets[3].N_Dom = 24;
  Phase_Contents.Symbol[30] = "Fe";
  Phase_Contents.N_Entries = 30;
  // The element is a vector of three; the check after the reset looks at its last component, 3.0
  // here.
  Irrep_Basis.Bas_Real(9, 384)[12] = {1.0f, 2.0f, 3.0f};
  Irrep_Basis.N_Irreps_Total = 9;
  Magnetic_Domains.Any = true;
  PCR.Any_Soft_Constraints = true;
  PCR_Settings.Accept_Negative = true;
  PCR_Settings.LR_Par(10, 30) = 7;
  Work_Cell.Cell[1] = 5.4f;
  Work_Cell.Recip_Coeff[0][0] = 1.0f;
}

// Without the filling step the expectations could pass on untouched start-up values; with it they
// show that Init_PCR_Defaults overwrites what an earlier reading left.
TEST(PhaseModelDefaults, EveryBlockReturnsToItsDefaults) {
  Fill_Phase_Side();
  Init_PCR_Defaults();

  const PCR_Phase_Type& p1 = PCR_Phases[1];
  const PCR_Phase_Type& p3 = PCR_Phases[3];
  EXPECT_TRUE(p1.Phase_Name.empty());
  EXPECT_EQ(p1.Nat, 0);
  EXPECT_EQ(p1.Jbt, 0);
  // Not every default is zero: this field returns to 1, the two limits below to 2.0 and 2.5, and
  // PAR_Last_Used to 97. Clearing the records to zero would therefore not be enough.
  EXPECT_EQ(p1.Hkl_File_Phase, 1);
  EXPECT_FLOAT_EQ(p1.Max_Amplitude, 2.0f);
  EXPECT_FLOAT_EQ(p1.Max_dst, 2.5f);
  EXPECT_EQ(p1.Magnetic.Nsym, 0);
  EXPECT_EQ(p1.Magnetic.Sym_Index[7], 0);
  EXPECT_EQ(p1.Magnetic.MagMat_Index(3, 40), 0);
  EXPECT_EQ(p1.Magnetic.N_Mag_Group_Text, 0);
  // The emptied list still holds one element while its count is 0, so its size must not be taken
  // for the number of lines.
  EXPECT_EQ(p1.Magnetic.Mag_Group_Text.size(), 1u);
  EXPECT_EQ(p1.Magnetic.Kvec[2][0], 0.0f);
  EXPECT_EQ(p3.Jtyp[4], 0);
  EXPECT_EQ(p3.Irf[2], 0);
  EXPECT_EQ(p3.PAR(1, 1), 0.0f);
  EXPECT_EQ(p3.PAR_Code(12, 80), 0.0f);
  EXPECT_EQ(p3.PAR_Last_Used, 97);
  EXPECT_TRUE(p3.Furth_Name[4].empty());
  EXPECT_TRUE(p3.Dist_Label(2, 500).empty());
  EXPECT_EQ(p3.Cell_Pattern(6, 3), 0.0f);
  EXPECT_EQ(p3.Amp_State[830], 0);
  EXPECT_TRUE(PCR_Atoms[830].Atom.empty());
  EXPECT_EQ(PCR_Atoms[1].Atom_Par[64], 0.0f);
  EXPECT_EQ(PCR_Atoms[2].Atom_Codes[5], 0.0f);
  EXPECT_EQ(Form_Factor_Records.SASH_Records[50].N_Terms, 0);
  EXPECT_EQ(Form_Factor_Records.N_SASH, 0);
  EXPECT_FALSE(Form_Factor_Records.Multipole_Records[1].Neighbour_Frame);
  EXPECT_EQ(Form_Factor_Records.N_Multipole, 0);
  EXPECT_EQ(Magnetic_Domains.Sets[3].N_Dom, 0);
  EXPECT_TRUE(Phase_Contents.Symbol[30].empty());
  EXPECT_EQ(Phase_Contents.N_Entries, 0);
  EXPECT_EQ(Irrep_Basis.Bas_Real(9, 384)[12][2], 0.0f);
  EXPECT_EQ(Irrep_Basis.N_Irreps_Total, 0);
  EXPECT_FALSE(Magnetic_Domains.Any);
  EXPECT_FALSE(PCR.Any_Soft_Constraints);
  EXPECT_FALSE(PCR_Settings.Accept_Negative);
  EXPECT_EQ(PCR_Settings.LR_Par(10, 30), 0);
  EXPECT_EQ(Work_Cell.Cell[1], 0.0f);
  EXPECT_EQ(Work_Cell.Recip_Coeff[0][0], 0.0f);
}

TEST(PhaseModelDefaults, StartingProfileOfTheFirstPhaseInTheFirstPattern) {
  // Sets its own starting state, so the result does not depend on which test ran before.
  Init_PCR_Defaults();
  // Scale, U, V, W and X of phase 1 in pattern 1; every other slot, phase and pattern is 0.
  const struct {
    int slot;
    float value;
  } starting[] = {{1, 0.001f}, {3, 0.004133f}, {4, -0.007618f}, {5, 0.006255f}, {15, 0.018961f}};
  for (const auto& s : starting) EXPECT_FLOAT_EQ(PAR(1, s.slot, 1), s.value) << "slot " << s.slot;
  // Counts a slot once even if several of the three tables hold a value there. The loop above has
  // already found five nonzero slots, so a total of 5 leaves room for no other.
  int nonzero = 0;
  for (int ph = 1; ph <= PCR_Max_Phases; ++ph)
    for (int p = 1; p <= PCR_Max_Patterns; ++p)
      for (int k = 1; k <= PCR_Max_Profile_Parameters; ++k)
        if (PAR(ph, k, p) != 0.0f || PAR_Code(ph, k, p) != 0.0f || PAR_Aux(ph, k, p) != 0.0f) ++nonzero;
  EXPECT_EQ(nonzero, 5);
  // The first phase in the first pattern starts as a calculation of intensities.
  EXPECT_EQ(PCR_Phases[1].Jtyp[1], 2);
  // The neighbouring pattern and the neighbouring phase stay at 0, which shows that the starting
  // value 2 is given to a single entry.
  EXPECT_EQ(PCR_Phases[1].Jtyp[2], 0);
  EXPECT_EQ(PCR_Phases[2].Jtyp[1], 0);
  for (int ph = 1; ph <= PCR_Max_Phases; ++ph) {
    EXPECT_EQ(PCR_Phases[ph].Hkl_File_Phase, 1);
    EXPECT_EQ(PCR_Phases[ph].PAR_Last_Used, 97);
  }
}

// The offset of a phase is the sum of the atom counts before it, its own count left out: 0, then
// 12, then 12+3 = 15, then 15+7 = 22. Phase 4 has no atoms and still gets an offset.
TEST(PhaseModelDefaults, AtomOffsetsFollowTheAtomCountsOfEarlierPhases) {
  Init_PCR_Defaults();
  PCR_Phases[1].Nat = 12;
  PCR_Phases[2].Nat = 3;
  PCR_Phases[3].Nat = 7;
  EXPECT_EQ(Atom_Offset(1), 0);
  EXPECT_EQ(Atom_Offset(2), 12);
  EXPECT_EQ(Atom_Offset(3), 15);
  EXPECT_EQ(Atom_Offset(4), 22);
  // Puts the global counts back, so that tests run later in the same process do not inherit these
  // atoms.
  Init_PCR_Defaults();
}

}  // namespace
}  // namespace tarnvale

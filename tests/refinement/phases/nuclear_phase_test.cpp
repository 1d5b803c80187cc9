// A nuclear phase read whole: name, commands, phase lines, bond-valence lines, space group,
// atoms with betas and a SASH form factor, the profile block and soft constraints.
#include <gtest/gtest.h>

#include <cmath>

#include "phase_fixture.h"
#include "phase_texts.h"

namespace tarnvale {
namespace {

using testing_support::Phase_Blocks;

const char* const Nuclear_Phase =
    "!-------------------------------------------------------------------------------\n"
    "!  Data for PHASE number:   1  ==> Current R_Bragg for Pattern#  1:     3.21\n"
    "!-------------------------------------------------------------------------------\n"
    "PbSO4 anglesite  mag_only\n"
    "!\n"
    "COMMANDS\n"
    "CONTENT Pb 4 S 4 O 16\n"
    "NN_GRID 24 32 40\n"
    "END COMMANDS\n"
    "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n"
    "   3   1   0 0.0 0.0 0.0   0   0   0   0   0       1213.310   0   5   1\n"
    "!\n"
    "!Jvi Jdi Hel Sol Mom Ter  Brind   RMua    RMub    RMuc   Jtyp  Nsp_Ref Ph_Shift N_Domains\n"
    "   0   3   0   0   0   0  0.0000  0.0000  0.0000  0.0000    1      0      0      0\n"
    "!\n"
    "! Max_dst(dist) (angles)  Bond-Valence Calc.\n"
    "      3.2000      2.8000        bvs\n"
    "!  N_cations   N_anions     Tolerance(%) / Name or cations/ and Anions\n"
    "       2           1                 20.00\n"
    "PB+2 S+6\n"
    "O-2\n"
    "!\n"
    "!\n"
    "P n m a              <--Space group symbol\n"
    "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n"
    "Pb     PB       0.18784  0.25000  0.16700  1.42000   0.50000   0   0   2    0   # conn o pb+2\n"
    "                  11.00     0.00    21.00    31.00      0.00\n"
    "    0.00312 0.00451 0.00622 0.00000-0.00032 0.00000\n"
    "    41.00 51.00 61.00 0.00 71.00 0.00\n"
    "S      S        0.06250  0.25000  0.68400  0.40000   0.50000   0   0   0    0\n"
    "                   0.00     0.00     0.00     0.00      0.00\n"
    "O1     SASH     0.90830  0.25000  0.59530  1.93000   0.50000   0   0   4    7\n"
    "                   0.00     0.00     0.00     0.00      0.00\n"
    "! Form-factor refinable parameters\n"
    "    1.0000    2.0000    3.0000    4.0000    5.0000    6.0000    7.0000\n"
    "      0.00      0.00      0.00      0.00      0.00      0.00      0.00\n"
    "    8.0000    9.0000   10.0000   11.0000   12.0000   13.0000   14.0000\n"
    "      0.00      0.00      0.00      0.00      0.00      0.00     81.00\n"
    "YLMP  2  0.0000  0.0000  0.0000  0.0000  0.0000  0.0000  0.0000  0.0000  0.0000\n"
    "   0  0  0   2  1  1\n"
    "!-------> Profile Parameters for Pattern #  1\n"
    "!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model\n"
    " 0.14430E-02   0.00000   0.00000   0.00000   0.00000   0.00000       0\n"
    "     91.00000     0.000     0.000     0.000     0.000     0.000\n"
    "!       U         V          W           X           Y        GauSiz   LorSiz Size-Model\n"
    "   0.153216  -0.423150   0.376465   0.000000   0.097070   0.000000   0.000000    0\n"
    "    101.000    111.000    121.000      0.000    131.000      0.000      0.000\n"
    "!     a          b         c        alpha      beta       gamma      #Cell Info\n"
    "   8.479610   5.397550   6.958585  89.000000  91.000000  90.500000   #from the Pnma fit\n"
    "  141.00000  151.00000  161.00000    0.00000    0.00000    0.00000\n"
    "!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4\n"
    "  0.50000  0.00000  0.10000  0.02000  0.00000  0.00000\n"
    "     0.00     0.00   171.00   181.00     0.00     0.00\n"
    "! Soft distance constraints:\n"
    "Pb  O1   1  0.0 0.0 0.0  2.61  0.0\n";

class Nuclear_Phase_Reading : public Phase_Blocks {};

TEST_F(Nuclear_Phase_Reading, EveryFieldAsWritten) {
  PCR_Patterns[1].Job = 0;
  PCR_Patterns[1].Npr = 7;
  PCR_Patterns[1].Res = 0;
  ASSERT_EQ(Read_Phases(Nuclear_Phase), 0) << Messages();
  const PCR_Phase_Type& f = PCR_Phases[1];
  const Magnetic_Phase_Model& m = f.Magnetic;

  // Name, commands and phase lines.
  EXPECT_EQ(f.Phase_Name, "PbSO4 anglesite  mag_only");
  EXPECT_TRUE(m.Mag_Only);
  EXPECT_EQ(f.Ncommands, 2);
  EXPECT_EQ(f.Command_Text[2], "NN_GRID 24 32 40");
  EXPECT_TRUE(f.Has_Content);
  ASSERT_EQ(Phase_Contents.N_Entries, 3);
  EXPECT_EQ(Phase_Contents.Symbol[1], "Pb");
  EXPECT_EQ(Phase_Contents.Count[3], 16);
  EXPECT_EQ(Phase_Contents.Z[1], 82);
  EXPECT_EQ(Phase_Contents.Z[3], 8);
  EXPECT_EQ(f.NN_Grid[1], 24);
  EXPECT_EQ(f.NN_Grid[3], 40);
  EXPECT_EQ(f.Nat, 3);
  EXPECT_EQ(f.Dis, 1);
  EXPECT_EQ(f.Jbt, 0);
  EXPECT_FLOAT_EQ(f.ATZ, 1213.31f);
  EXPECT_EQ(f.Npr[1], 5);
  EXPECT_EQ(f.More, 1);
  EXPECT_EQ(f.Jdi, 3);
  EXPECT_EQ(f.Jtyp[1], 0);  // the pattern's Job replaces the value written
  EXPECT_EQ(f.Contrib[1], 1);
  EXPECT_EQ(f.Nvk_Negative, 'N');
  // A direction written as 0 0 0 becomes (0, 0, 1); a Brindley factor of 0 becomes 1.
  EXPECT_FLOAT_EQ(Pr3(1, 1), 1.0f);
  EXPECT_FLOAT_EQ(f.Brind[1], 1.0f);
  EXPECT_TRUE(PCR.Any_Soft_Constraints);

  // Bond-valence lines.
  EXPECT_FLOAT_EQ(f.Max_dst, 3.2f);
  EXPECT_FLOAT_EQ(f.Max_Ang, 2.8f);
  EXPECT_EQ(f.BV_Calc, "BVS");
  EXPECT_EQ(f.N_cations, 2);
  EXPECT_EQ(f.N_anions, 1);
  EXPECT_FLOAT_EQ(f.Tolerance, 20.0f);
  EXPECT_EQ(f.Cation_Name[1], "PB+2");
  EXPECT_EQ(f.Cation_Name[2], "S+6");
  EXPECT_EQ(f.Anion_Name[1], "O-2");

  // Space group and its operators modulo the centre at the origin.
  EXPECT_EQ(m.SpG_Symbol, "P n m a");
  EXPECT_EQ(m.SpG_Input_Kind, 0);
  EXPECT_EQ(m.SpG.Group_Number, 62);
  EXPECT_EQ(m.Laue, 3);
  EXPECT_EQ(m.Cen, 2);
  EXPECT_EQ(m.Nsym, 4);
  EXPECT_FLOAT_EQ(m.Lattice_Factor, 2.0f);
  EXPECT_EQ(m.Lattice_Factor_Sq, 4);
  for (int i = 1; i <= m.Nsym; ++i) EXPECT_GT(m.Sym_Index[i], 0);

  // Atoms.
  const PCR_Atom_Type& pb = PCR_Atoms[1];
  EXPECT_EQ(pb.Atom, "Pb");
  EXPECT_EQ(pb.Typ, "PB");
  EXPECT_FLOAT_EQ(pb.Atom_Par[1], 0.18784f);
  EXPECT_FLOAT_EQ(pb.Atom_Par[5], 0.5f);
  EXPECT_EQ(pb.N_t, 2);
  EXPECT_FLOAT_EQ(pb.Atom_Codes[1], 11.0f);
  EXPECT_FLOAT_EQ(pb.Atom_Codes[4], 31.0f);
  EXPECT_FLOAT_EQ(pb.Atom_Par[13], 0.00312f);
  EXPECT_FLOAT_EQ(pb.Atom_Par[17], -0.00032f);
  EXPECT_FLOAT_EQ(pb.Atom_Codes[17], 71.0f);
  // The connectivity hint gets the case of chemical symbols, the charge blanked.
  EXPECT_EQ(pb.Comment, "# conn O Pb");
  const PCR_Atom_Type& o1 = PCR_Atoms[3];
  EXPECT_EQ(o1.Typ, "SASH");
  EXPECT_FLOAT_EQ(o1.Atom_Par[19], 1.0f);
  EXPECT_FLOAT_EQ(o1.Atom_Par[32], 14.0f);
  EXPECT_FLOAT_EQ(o1.Atom_Codes[32], 81.0f);
  EXPECT_EQ(o1.Spc, 1);  // the number of its SASH record, not the 7 written
  ASSERT_EQ(Form_Factor_Records.N_SASH, 1);
  const SASH_Record& sash = Form_Factor_Records.SASH_Records[1];
  EXPECT_EQ(sash.SASH_Type, "ylmp");
  EXPECT_EQ(sash.N_Terms, 2);
  EXPECT_EQ(sash.Indices[2], (std::array<int, 3>{2, 1, 1}));
  // A rotation written as zeros is the unit matrix.
  EXPECT_EQ(sash.Rotation[0][0], 1.0f);
  EXPECT_EQ(sash.Rotation[2][2], 1.0f);
  EXPECT_EQ(sash.Rotation[0][1], 0.0f);
  // The cell transformation is the unit matrix without Jdi = 2.
  EXPECT_EQ(f.Cell_Transformation[1][1], 1.0f);

  // Profile block.
  EXPECT_FLOAT_EQ(f.PAR(1, 1), 0.14430e-2f);
  EXPECT_FLOAT_EQ(f.PAR_Code(1, 1), 91.0f);
  EXPECT_FLOAT_EQ(f.PAR(17, 1), 1.0e-5f);  // Npr 5 raises a zero Shape1
  EXPECT_FLOAT_EQ(f.PAR(3, 1), 0.153216f);
  EXPECT_FLOAT_EQ(f.PAR(16, 1), 0.09707f);
  EXPECT_FLOAT_EQ(f.PAR_Code(16, 1), 131.0f);
  EXPECT_EQ(f.Cell_Info, "#from the Pnma fit");
  // mmm: the angles are 90 and their codes 0; the cell slots hold A, B, C, D, E, F.
  EXPECT_FLOAT_EQ(f.Cell_Pattern(1, 1), 8.47961f);
  EXPECT_FLOAT_EQ(f.Cell_Pattern(4, 1), 90.0f);
  EXPECT_FLOAT_EQ(f.Cell_Pattern(6, 1), 90.0f);
  EXPECT_NEAR(f.PAR(6, 1), 1.0 / (8.47961 * 8.47961), 1e-7);
  EXPECT_NEAR(f.PAR(8, 1), 1.0 / (6.958585 * 6.958585), 1e-7);
  EXPECT_NEAR(f.PAR(9, 1), 0.0, 1e-9);
  EXPECT_FLOAT_EQ(f.PAR_Code(6, 1), 141.0f);
  EXPECT_FLOAT_EQ(f.PAR_Code(9, 1), 0.0f);
  EXPECT_TRUE(f.Phase_Cell_Set);
  EXPECT_FLOAT_EQ(f.PAR(14, 1), 0.1f);
  EXPECT_FLOAT_EQ(f.PAR_Code(35, 1), 181.0f);
  // Nor = 0 keeps a fixed Pref1 of 0.5 (only a fixed 1 becomes 0).
  EXPECT_FLOAT_EQ(f.PAR(12, 1), 0.5f);
  // The direction (0, 0, 1) has 1/d^2 = C.
  EXPECT_NEAR(f.Pref_hkl(1, 1)[4], f.PAR(8, 1), 1e-9);

  // Soft constraint: linked to the atoms, a zero sigma raised.
  EXPECT_EQ(f.Dist_Label(1, 1), "Pb");
  EXPECT_EQ(f.Dist_Label(2, 1), "O1");
  EXPECT_EQ(f.Dist_Symop[1], 1);
  EXPECT_FLOAT_EQ(f.Dist_Value[1], 2.61f);
  EXPECT_FLOAT_EQ(f.Dist_Sigma[1], 1.0e-5f);
  EXPECT_EQ(f.Dist_Atom(1, 1), 1);
  EXPECT_EQ(f.Dist_Atom(2, 1), 3);
}

TEST_F(Nuclear_Phase_Reading, SashRotationOfHugeElementsIsKept) {
  // Only a rotation whose elements sum to less than 1 in magnitude becomes the unit matrix; a
  // sum beyond every integer is a rotation as written.
  std::string text = Nuclear_Phase;
  const std::string zeros = "YLMP  2  0.0000  0.0000  0.0000  0.0000  0.0000  0.0000  0.0000  0.0000  0.0000\n";
  const std::size_t at = text.find(zeros);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, zeros.size(), "YLMP  2  3.0E38  0.0000  0.0000  0.0000  3.0E38  0.0000  0.0000  0.0000  3.0E38\n");
  PCR_Patterns[1].Job = 0;
  PCR_Patterns[1].Npr = 7;
  PCR_Patterns[1].Res = 0;
  ASSERT_EQ(Read_Phases(text), 0) << Messages();
  ASSERT_EQ(Form_Factor_Records.N_SASH, 1);
  EXPECT_EQ(Form_Factor_Records.SASH_Records[1].Rotation[0][0], 3.0e38f);
  EXPECT_EQ(Form_Factor_Records.SASH_Records[1].Rotation[1][1], 3.0e38f);
  EXPECT_EQ(Form_Factor_Records.SASH_Records[1].Rotation[0][1], 0.0f);
}

}  // namespace
}  // namespace tarnvale

namespace tarnvale {
namespace {

using testing_support::Phase_Blocks;
using testing_support::Phase_Line;
using testing_support::Profile_Block;

// A phase whose group is given by a Hall symbol after the word HALL (any case): the group, its
// lattice centrings and the operators kept come from the Hall symbol.
struct Hall_Case {
  const char* name;
  const char* line;
  int number, multiplicity, nsym, cen;
  float lattice_factor;
};

class Hall_Symbol : public Phase_Blocks, public ::testing::WithParamInterface<Hall_Case> {};

const Hall_Case Hall_Cases[] = {
    {"primitive", "HALL P 2ac 2ab", 19, 4, 4, 1, 1.0f},
    {"centred_centric", "hall -I 4 2", 139, 32, 8, 2, 4.0f},
    {"face_centred", "Hall F 2 2", 22, 16, 4, 1, 4.0f},
};

TEST_P(Hall_Symbol, BuildsTheGroupAndItsCentrings) {
  const Hall_Case& c = GetParam();
  const std::string text = std::string("hall ") + c.name + "\n" + Phase_Line(0, 0, 0) + c.line + "\n" +
                           Profile_Block("   5.000000   6.000000   7.000000  90.000000  90.000000  90.000000");
  ASSERT_EQ(Read_Phases(text), 0) << Messages();
  const Magnetic_Phase_Model& m = PCR_Phases[1].Magnetic;
  EXPECT_EQ(m.SpG_Input_Kind, 1);
  EXPECT_EQ(m.SpG.Group_Number, c.number);
  EXPECT_EQ(m.SpG.Multiplicity, c.multiplicity);
  EXPECT_EQ(m.Nsym, c.nsym);
  EXPECT_EQ(m.Cen, c.cen);
  EXPECT_FLOAT_EQ(m.Lattice_Factor, c.lattice_factor);
  // Every operator kept is a distinct rotation: no centring copy is left among them.
  for (int i = 1; i <= m.Nsym; ++i)
    for (int k = 1; k < i; ++k) EXPECT_NE(m.Sym_Index[i], m.Sym_Index[k]);
}

INSTANTIATE_TEST_SUITE_P(Symbols, Hall_Symbol, ::testing::ValuesIn(Hall_Cases),
                         [](const ::testing::TestParamInfo<Hall_Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarnvale

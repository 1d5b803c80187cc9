// Magnetic phases: the symmetry block in each of its written forms, basis functions, time
// reversal of a crystallographic group, magnetic space groups, domain sets, propagation vectors
// and chiral fractions, and the atom lines of the magnetic forms.
#include <gtest/gtest.h>

#include <cmath>

#include "phase_fixture.h"
#include "phase_texts.h"
#include "spacegroups/point_rotations.h"

namespace tarnvale {
namespace {

using testing_support::More_Line;
using testing_support::Phase_Blocks;
using testing_support::Phase_Line;
using testing_support::Profile_Block;

// The signed entry of a rotation in the point-operator table (1..24 cubic, 25..36 hexagonal).
int Entry(const Mat3i& r, bool hexagonal = false) {
  // The search returns the entry through s, which starts at 0, outside both ranges. The sign tells
  // proper from improper: the tests expect 1 for the identity and -1 for the inversion.
  int s = 0;
  quellix::spacegroups::Search_Point_Operator(r, hexagonal ? 25 : 1, hexagonal ? 36 : 24, s);
  return s;
}

const Mat3i Identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
// Sends x,y,z to -x,-y,z; on moments it is what MSYM writes as -u,-v,w.
const Mat3i Two_Fold_Z{{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}};
// Sends x,y,z to -x,y,-z.
const Mat3i Two_Fold_Y{{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}};

const std::string Cubic_Cell = "   5.000000   5.000000   5.000000  90.000000  90.000000  90.000000";
// No angle is 90 and no two lengths agree, so a constraint applied to this cell would show in the
// values read back.
const std::string Triclinic_Cell = "   5.000000   6.000000   7.000000  80.000000  85.000000  95.000000";

// Two magnetic atoms in the moment form.
const std::string Moment_Atoms =
    "!Atom   Typ  Mag Vek    X      Y      Z       Biso    Occ      Rx      Ry      Rz\n"
    "!     Ix     Iy     Iz    beta11  beta22  beta33    MagPh\n"
    "Fe1    MFE3   1  1  0.10000 0.20000 0.30000 0.50000 1.00000   3.000   0.000  20.000  # moment along c\n"
    "                  0.00    0.00    0.00    0.00    0.00   11.00    0.00   21.00\n"
    "  0.500   0.000   0.000   0.000   0.000   0.000  0.12500\n"
    "  31.00    0.00    0.00    0.00    0.00    0.00    0.00\n"
    "Fe2    MFE3   0  2  1.25000 0.00000 0.00000 -1.5000 -0.5000   1.000   1.000   1.000\n"
    "                  0.00    0.00    0.00    0.00    0.00    0.00    0.00    0.00\n"
    "  0.000   0.000   0.000   0.600   0.000   0.000  0.00000\n"
    "   0.00    0.00    0.00    0.00    0.00    0.00    0.00\n";

// Job and Npr are set after the base set-up so that they stand. The parameterised centring tests
// derive from this fixture and share the settings.
class Magnetic_Phase_Reading : public Phase_Blocks {
 protected:
  void SetUp() override {
    Phase_Blocks::SetUp();
    PCR_Patterns[1].Job = 1;
    PCR_Patterns[1].Npr = 5;
  }
};

TEST_F(Magnetic_Phase_Reading, TextOperatorsDomainsVectorsAndChiralFractions) {
  // The second domain command is in lower case and has no blank before its colon, and a remark
  // separates a SYMM line from its MSYM line. The block order matters: commands, phase lines,
  // symmetry, atoms, profile, vectors, chiral fraction.
  const std::string text =
      "Fe magnetic, incommensurate\n"
      "COMMANDS\n"
      "MAGDOM -u,-v,-w,+1 : 0.55 0.45 11.0 21.0  TWIN\n"
      "magdom u,v,w,-1: 0.60 0.40 0.0 0.0\n"
      "END COMMANDS\n" +
      Phase_Line(2, 1, 3, -1, 1) + More_Line() +
      "P -1                 <--Space group symbol for hkl generation\n"
      "!Nsym Cen Laue MagMat\n"
      "   2   1   1   1\n"
      "!\n"
      "SYMM x,y,z\n"
      "MSYM u,v,w,0.0\n"
      "SYMM -x,-y,-z\n"
      "! a remark between the lines of one operator\n"
      "MSYM -u,-v,w,0.5\n" +
      Moment_Atoms + Profile_Block(Triclinic_Cell) +
      "!Propagation vectors:\n"
      "   0.1000000   0.0000000   0.0000000          Propagation Vector  1\n"
      "    0.000000    0.000000    0.000000\n"
      "! Chiral fraction + code\n"
      "   0.7500   41.00\n";
  ASSERT_EQ(Read_Phases(text), 0) << Messages();
  const PCR_Phase_Type& f = PCR_Phases[1];
  const Magnetic_Phase_Model& m = f.Magnetic;

  // Domains: one chiral twin set filled by both lines.
  EXPECT_EQ(m.MagDom_Set, 1);
  const MagDom_Set_Type& d = Magnetic_Domains.Sets[1];
  EXPECT_EQ(d.N_Dom, 2);
  EXPECT_TRUE(d.Dom_Chiral);
  // TWIN stands on the first of the two lines and marks the whole set.
  EXPECT_TRUE(d.Dom_Twin);
  EXPECT_FALSE(d.Dom_Trans_Given);
  EXPECT_EQ(d.Dom_Rot[1], (Mat3i{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}));
  EXPECT_EQ(d.Dom_Rot[2], Identity);
  EXPECT_FLOAT_EQ(d.Dom_Pop[1][1], 0.55f);
  EXPECT_FLOAT_EQ(d.Dom_Pop[1][2], 0.45f);
  EXPECT_FLOAT_EQ(d.Dom_Pop_Code[1][2], 21.0f);
  EXPECT_FLOAT_EQ(d.Dom_Pop[2][2], 0.40f);

  // Operators and magnetic matrices.
  EXPECT_EQ(m.Laue, 1);
  EXPECT_EQ(m.Cen, 1);
  EXPECT_EQ(m.MagMat, 1);
  ASSERT_EQ(m.Nsym, 2);
  EXPECT_EQ(m.Sym_Index[1], 1);
  EXPECT_EQ(m.Sym_Index[2], -1);
  EXPECT_EQ(m.MagMat_Index(1, 1), 1);
  // The second index is the operator. The matrix -u,-v,w goes into the table index and the 0.5
  // after it into the separate phase.
  EXPECT_EQ(m.MagMat_Index(1, 2), Entry(Two_Fold_Z));
  EXPECT_FLOAT_EQ(m.MagMat_Phase(1, 2), 0.5f);
  EXPECT_TRUE(m.Sym_Fixed);
  // The factor is Cen times the number of lattice points per cell. Here the inversion is a listed
  // operator, Cen is 1 and the lattice is primitive, which gives 1.
  EXPECT_FLOAT_EQ(m.Lattice_Factor, 1.0f);
  // The lines kept for the writer: operators and magnetic lines, not the remark.
  ASSERT_EQ(m.N_Mag_Group_Text, 4);
  EXPECT_EQ(m.Mag_Group_Text[1], "SYMM x,y,z");
  EXPECT_EQ(m.Mag_Group_Text[4], "MSYM -u,-v,w,0.5");
  EXPECT_EQ(m.SpG.Multiplicity, 2);

  // Atoms of the moment form.
  const PCR_Atom_Type& fe1 = PCR_Atoms[1];
  EXPECT_EQ(fe1.N_t, 1);
  EXPECT_EQ(fe1.Mag, 1);
  EXPECT_EQ(fe1.Vek, 1);
  // Parameter slots follow the atom line: X, Y, Z, Biso and Occ in 1 to 5, then Rx, Ry and Rz in 6
  // to 8. The code line keeps the same order, so its sixth and eighth numbers, 11 and 21, belong
  // to Rx and Rz.
  EXPECT_FLOAT_EQ(fe1.Atom_Par[8], 20.0f);
  EXPECT_FLOAT_EQ(fe1.Atom_Codes[6], 11.0f);
  EXPECT_FLOAT_EQ(fe1.Atom_Codes[8], 21.0f);
  // The next parameter line starts at slot 9 but does not run straight on: its fourth number,
  // beta11, goes to slot 13, and its seventh, MagPh, goes back to slot 12.
  EXPECT_FLOAT_EQ(fe1.Atom_Par[9], 0.5f);     // Ix
  EXPECT_FLOAT_EQ(fe1.Atom_Par[12], 0.125f);  // MagPh, last on its line
  EXPECT_FLOAT_EQ(fe1.Atom_Codes[9], 31.0f);
  EXPECT_EQ(fe1.Comment, "# moment along c");
  EXPECT_FLOAT_EQ(PCR_Atoms[2].Atom_Par[13], 0.6f);  // beta11
  // The array is indexed by the vector number of the atom. Fe1 marks vector 1; Fe2 names vector 2
  // but has Mag 0, so that entry stays 0.
  EXPECT_EQ(m.Mag_K_Used[1], 1);
  EXPECT_EQ(m.Mag_K_Used[2], 0);  // Fe2 is not magnetic
  // Warnings: one moment of Fe1 above 14, and of Fe2 a coordinate, Biso, Occ and a beta.
  EXPECT_EQ(Screen_Count("Warning!!, Some magnetic moment component of atom Fe1    exceeds 14 muB!"), 1);
  // The numbers behind the warnings are 20 for Rz of Fe1, then 1.25 for X, -1.5 for Biso, -0.5 for
  // Occ and 0.6 for beta11 of Fe2. The match is on the printed text, including the blanks after
  // the label.
  EXPECT_EQ(Screen_Count("Warning!!, Fractional coordidate of atom Fe2    exceeds 1.2!"), 1);
  EXPECT_EQ(Screen_Count("Warning!!, Isotropic temperature factor of atom Fe2    is strongly negative !"), 1);
  EXPECT_EQ(Screen_Count("Warning!!, Occupation factor of atom Fe2    is negative !"), 1);
  EXPECT_EQ(Screen_Count("Warning!!, Some anisotropic Beta of atom Fe2    exceeds 0.5!"), 1);

  // Vector, chiral fraction, and Irf 0 turned into -1.
  EXPECT_EQ(f.Nvk, 1);
  EXPECT_EQ(f.Nvk_Negative, 'Y');
  EXPECT_FLOAT_EQ(m.Kvec[1][0], 0.1f);
  EXPECT_TRUE(m.Chiral_Flag);
  // The chiral fraction and its code come after the vectors and land in slot 39 of pattern 1.
  EXPECT_FLOAT_EQ(f.PAR(39, 1), 0.75f);
  EXPECT_FLOAT_EQ(f.PAR_Code(39, 1), 41.0f);
  EXPECT_EQ(f.Irf[1], -1);
}

TEST_F(Magnetic_Phase_Reading, NumericOperatorsWithMagneticMatrices) {
  // An operator takes two lines here: the rotation row by row with the translation after its row,
  // then the nine elements of the magnetic matrix and the phase.
  const std::string text = "numeric operators\n" + Phase_Line(0, -1, 1) +
                           "P 2                  <--Space group symbol for hkl generation\n"
                           "!Nsym Cen Laue MagMat\n"
                           "   2   1   2   1\n"
                           "!S11 S12 S13     T1        S21 S22 S23     T2    S31 S32 S33       T3\n"
                           "!M11 M12 M13  M21 M22 M23  M31 M32 M33     Ph\n"
                           "   1   0   0    0.000000   0   1   0    0.000000   0   0   1    0.000000\n"
                           "   1   0   0   0   1   0   0   0   1    0.000000\n"
                           "  -1   0   0    0.500000   0   1   0    0.000000   0   0  -1    0.500000\n"
                           "  -1   0   0   0  -1   0   0   0   1    0.250000\n" +
                           Profile_Block(Triclinic_Cell);
  ASSERT_EQ(Read_Phases(text), 0) << Messages();
  const Magnetic_Phase_Model& m = PCR_Phases[1].Magnetic;
  EXPECT_EQ(PCR_Phases[1].Jbt, -1);
  ASSERT_EQ(m.Nsym, 2);
  // The second operator has the diagonal -1, 1, -1 and the translation 1/2, 0, 1/2, while its
  // magnetic matrix has the diagonal -1, -1, 1. The two indices must therefore differ.
  EXPECT_EQ(m.Sym_Index[2], Entry(Two_Fold_Y));
  EXPECT_FLOAT_EQ(m.Sym_Trans[2][0], 0.5f);
  EXPECT_FLOAT_EQ(m.Sym_Trans[2][2], 0.5f);
  EXPECT_EQ(m.MagMat_Index(1, 2), Entry(Two_Fold_Z));
  EXPECT_FLOAT_EQ(m.MagMat_Phase(1, 2), 0.25f);
  EXPECT_EQ(m.N_Mag_Group_Text, 0);  // the numeric form is written back from the tables
  ASSERT_EQ(m.SpG.Multiplicity, 2);
  // Operator_Texts counts from 0, unlike Sym_Index and Sym_Trans, so entry 1 is the second
  // operator.
  EXPECT_EQ(m.SpG.Operator_Texts[1], "-x+1/2,y,-z+1/2");
  // 2/m, but a group given by its operators has no setting code naming the unique axis: the
  // cell stays as written.
  EXPECT_EQ(m.Laue, 2);
  EXPECT_FLOAT_EQ(PCR_Phases[1].Cell_Pattern(4, 1), 80.0f);
  EXPECT_FLOAT_EQ(PCR_Phases[1].Cell_Pattern(6, 1), 95.0f);
}

TEST_F(Magnetic_Phase_Reading, ShubnikovOperatorLines) {
  const std::string text = "Shubnikov operators\n" + Phase_Line(0, 1, 2) +
                           "I 2/m               \n"
                           "!Nsym Cen Laue MagMat\n"
                           "   4   1   2   0\n"
                           "SYMM x,y,z,+1\n"
                           "SYMM -x,y,-z,-1  ! time-odd twofold\n"
                           "SYMM -x,-y,-z -mx,-my,-mz\n"
                           "! the centring copy is kept in this form\n"
                           "SYMM x+1/2,y+1/2,z+1/2 u,v,w\n" +
                           Profile_Block(Triclinic_Cell);
  ASSERT_EQ(Read_Phases(text), 0) << Messages();
  const Magnetic_Phase_Model& m = PCR_Phases[1].Magnetic;
  // The block writes MagMat 0, yet the model holds 1, because the SYMM lines themselves carry the
  // magnetic part.
  EXPECT_EQ(m.MagMat, 1);
  ASSERT_EQ(m.Nsym, 4);
  // +1 on the identity: M = R; -1 on a proper twofold: M = -R.
  EXPECT_EQ(m.MagMat_Index(1, 1), 1);
  EXPECT_EQ(m.MagMat_Index(1, 2), -Entry(Two_Fold_Y));
  // -mx,-my,-mz on the inversion.
  EXPECT_EQ(m.MagMat_Index(1, 3), -1);
  EXPECT_EQ(m.MagMat_Index(1, 4), 1);
  EXPECT_FLOAT_EQ(m.Sym_Trans[4][1], 0.5f);
  // A remark at the end of an operator line is kept with the line, whereas the line starting with
  // an exclamation mark is left out, so four lines remain.
  EXPECT_EQ(m.Mag_Group_Text[2], "SYMM -x,y,-z,-1  ! time-odd twofold");
  EXPECT_EQ(m.N_Mag_Group_Text, 4);
}

TEST_F(Magnetic_Phase_Reading, BasisFunctionsRealAndImaginary) {
  // With two basis functions a BASR or BASI line holds six numbers, three for each function, and
  // the indicator line holds two flags.
  const std::string text = "basis functions\n" + Phase_Line(0, -1, -2) +
                           "P 1                  <--Space group symbol for hkl generation\n"
                           "! Nsym   Cen  Laue Ireps N_Bas\n"
                           "     2     1     1    -1     2\n"
                           "! Real(0)-Imaginary(1) indicator for Ci\n"
                           "  0  1\n"
                           "SYMM x,y,z\n"
                           "BASR  1 0 0   0 1 0\n"
                           "BASI  0 0 0   0 0 1\n"
                           "SYMM -x,-y,-z\n"
                           "! basis functions of the second operator\n"
                           "BASR -1 0 0   0 -1 0\n"
                           "BASI  0 0 0   0.5 0 -1\n" +
                           Profile_Block(Triclinic_Cell);
  ASSERT_EQ(Read_Phases(text), 0) << Messages();
  const PCR_Phase_Type& f = PCR_Phases[1];
  const Magnetic_Phase_Model& m = f.Magnetic;
  EXPECT_EQ(f.Jbt, 1);  // -1 with basis functions becomes 1
  EXPECT_EQ(m.Ireps, -1);
  EXPECT_EQ(m.MagMat, -1);
  EXPECT_EQ(m.N_Bas, 2);
  EXPECT_EQ(m.Ci_Imag[1], 0);
  EXPECT_EQ(m.Ci_Imag[2], 1);
  EXPECT_EQ(Irrep_Basis.N_Irreps_Total, 1);
  // Bas_Real and Bas_Imag take the representation and the operator, and the bracket picks the
  // function, all counted from 1. For operator 2 the last three numbers of BASI, 0.5 0 -1, are
  // function 2.
  EXPECT_EQ(Irrep_Basis.Bas_Real(1, 1)[1], (Vec3f{1, 0, 0}));
  EXPECT_EQ(Irrep_Basis.Bas_Real(1, 1)[2], (Vec3f{0, 1, 0}));
  EXPECT_EQ(Irrep_Basis.Bas_Imag(1, 1)[2], (Vec3f{0, 0, 1}));
  EXPECT_EQ(Irrep_Basis.Bas_Real(1, 2)[2], (Vec3f{0, -1, 0}));
  EXPECT_EQ(Irrep_Basis.Bas_Imag(1, 2)[2], (Vec3f{0.5f, 0, -1}));
  // Two operators with a SYMM, a BASR and a BASI line give six; the indicator line and the remark
  // are not counted.
  EXPECT_EQ(m.N_Mag_Group_Text, 6);
}

TEST_F(Magnetic_Phase_Reading, TimeReversalOfACrystallographicGroup) {
  // Nuclear and magnetic phase in P n m a with "Mag" after the symbol: 4 kept operators and the
  // centre, which carries time reversal and so doubles the magnetic list.
  const std::string text = "Pnma with time reversal\n" + Phase_Line(0, 10, 0) +
                           "P n m a              Magnetic symmetry below\n"
                           "! Time Reversal Operations on Crystal Space Group\n"
                           "  1 -1  1 -1 -1\n" +
                           Profile_Block("   5.0 6.0 7.0 90 90 90");
  ASSERT_EQ(Read_Phases(text), 0) << Messages();
  const Magnetic_Phase_Model& m = PCR_Phases[1].Magnetic;
  EXPECT_EQ(m.Mag_Below, 1);
  EXPECT_EQ(m.MagMat, 1);
  EXPECT_TRUE(m.Time_Reversal_Given);
  ASSERT_EQ(m.Nsym, 4);
  EXPECT_EQ(m.Cen, 2);
  // This table counts from 0 and the model from 1, hence the i - 1 below.
  const int tr[] = {1, -1, 1, -1};
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(m.Time_Rev[i], tr[i - 1]);
    // A moment is an axial vector, so the sign of an improper rotation drops out through the
    // absolute value and time reversal alone sets the sign of the matrix.
    EXPECT_EQ(m.MagMat_Index(1, i), tr[i - 1] * std::abs(m.Sym_Index[i])) << i;
    // Slots 5 to 8 hold the four operators combined with the centre. Inversion does not change a
    // moment and the centre has time reversal -1, so the matrices are those of slots 1 to 4
    // negated.
    EXPECT_EQ(m.MagMat_Index(1, i + 4), -m.MagMat_Index(1, i)) << i;
  }
}

TEST_F(Magnetic_Phase_Reading, TimeReversalValuesGoOnOnTheNextLine) {
  // F d -3 m with its centre away from the origin keeps 48 operators modulo the centrings and
  // needs 48 values: the writer puts 25 on a line and the rest on the next.
  std::string values_1, values_2;
  // The signs alternate by position, and 26 carries on with -1 after the 1 at position 25. A value
  // lost or read twice at the line break would shift the pattern and fail from there on.
  for (int i = 1; i <= 25; ++i) values_1 += (i % 2 == 0) ? " -1" : "  1";
  for (int i = 26; i <= 48; ++i) values_2 += (i % 2 == 0) ? " -1" : "  1";
  const std::string text = "Fd-3m with time reversal\n" + Phase_Line(0, 10, 0) +
                           "F d -3 m:1           Magnetic symmetry below\n"
                           "! Time Reversal Operations on Crystal Space Group\n" +
                           values_1 + "\n" + values_2 + "\n" + Profile_Block(Cubic_Cell);
  ASSERT_EQ(Read_Phases(text), 0) << Messages();
  const Magnetic_Phase_Model& m = PCR_Phases[1].Magnetic;
  // The centre is off the origin, so Cen is 1 and the list ends with operator 48, with no extra
  // value for the centre.
  ASSERT_EQ(m.Cen, 1);
  ASSERT_EQ(m.Nsym, 48);
  for (int i = 1; i <= 48; ++i) EXPECT_EQ(m.Time_Rev[i], i % 2 == 0 ? -1 : 1) << i;
  EXPECT_EQ(m.MagMat_Index(1, 48), -std::abs(m.Sym_Index[48]));
}

TEST_F(Magnetic_Phase_Reading, MagneticSpaceGroupFromTheControlFile) {
  // The written counts are 4 operators, Cen 2 and one centring vector. The line of moment
  // parameters comes after the atom's own code line.
  const std::string text =
      "magnetic group\n" + Phase_Line(1, 10, 2) +
      "P_Cmca  number:  64.480  <--Magnetic Space Group\n"
      "Transform to standard: a,b,c;0,0,0   <-- basis\n"
      "Parent Space Group: Cmca  IT_number:   64\n"
      "Transform from Parent: a,b,c;0,0,0\n"
      "!Nsym Cen N_Clat N_Ant\n"
      "4 2 1 0\n"
      "Centring vectors\n"
      "0.5 0.5 0.0\n"
      "! Symmetry operators\n"
      "1 x,y,z mx,my,mz\n"
      "2 -x,-y+1/2,z+1/2 -mx,-my,mz\n"
      "3 -x,y+1/2,-z+1/2 mx,-my,mz\n"
      "4 x,-y,-z -mx,my,mz\n"
      "!Atom   Typ    Mag Vek      X         Y         Z       Biso      Occ    N_type  Spc/Fftype\n"
      "Mn     MMN2      1  0   0.00000   0.00000   0.00000   0.50000   1.00000    1    0\n"
      "                      0.00      0.00      0.00      0.00      0.00\n"
      "    3.00000   0.00000   0.00000   0.00000   0.00000   0.00000   0.00000 <-MagPar\n"
      "      81.00      0.00      0.00      0.00      0.00      0.00      0.00\n" +
      Profile_Block("   5.0 6.0 7.0 90 90 90");
  ASSERT_EQ(Read_Phases(text), 0) << Messages();
  const PCR_Phase_Type& f = PCR_Phases[1];
  const Magnetic_Phase_Model& m = f.Magnetic;
  EXPECT_TRUE(m.Shubnikov_Input);
  EXPECT_FALSE(m.Time_Reversal_Given);  // the group's own operators carry it
  // The space-group line and the lines up to the atom header are kept.
  ASSERT_EQ(m.N_Mag_Group_Text, 13);
  EXPECT_EQ(m.Mag_Group_Text[1], "P_Cmca  number:  64.480  <--Magnetic Space Group");
  EXPECT_EQ(m.Mag_Group_Text[13], "4 x,-y,-z -mx,my,mz");
  EXPECT_EQ(m.Mag_Group.BNS_Symbol, "P_Cmca");
  EXPECT_EQ(m.Cen, 2);
  // Two lattice points, the origin and 1/2 1/2 0, times Cen 2 give 4.
  EXPECT_FLOAT_EQ(m.Lattice_Factor, 4.0f);
  EXPECT_EQ(m.Lattice_Factor_Sq, 16);
  // The phase's space-group record is the copy of the magnetic group.
  EXPECT_EQ(m.SpG.Group_Number, 64);
  EXPECT_EQ(m.SpG.HM_Symbol, "Cmca");
  EXPECT_EQ(m.SpG.Lattice_Symbol, "P_");
  EXPECT_EQ(m.SpG.Num_Centrings, 2);
  // Four reduced operators, doubled by the centre and again by the centring, give 16.
  EXPECT_EQ(m.SpG.Multiplicity, 16);
  EXPECT_EQ(m.SpG.Num_Reduced_Ops, 4);
  EXPECT_EQ(m.SpG.Centre_Code, 2);
  EXPECT_EQ(m.SpG.Operator_Texts[1], "-x,-y+1/2,z+1/2");
  EXPECT_EQ(m.SpG.Centring_Text, "P_Cmca");
  // The atom of the nuclear-and-magnetic form.
  EXPECT_EQ(PCR_Atoms[1].Atom, "Mn");
  EXPECT_EQ(PCR_Atoms[1].Vek, 0);
  // In this form the atom line has no moment, so slot 6 is filled from the first number of the
  // MagPar line, and its code 81 from the line after.
  EXPECT_FLOAT_EQ(PCR_Atoms[1].Atom_Par[6], 3.0f);
  EXPECT_FLOAT_EQ(PCR_Atoms[1].Atom_Codes[6], 81.0f);
  // The atom has vector number 0, yet it counts as a user of entry 1.
  EXPECT_EQ(m.Mag_K_Used[1], 1);
}

TEST_F(Magnetic_Phase_Reading, DomainsWithTranslationsFillTheNextSet) {
  // Phase 1 uses set 1; phase 2's MAGDOMT commands fill set 2.
  PCR.Nph = 2;
  const std::string phase =
      Phase_Line(0, 1, 0) + "P 1                  <--Space group symbol\n" + Profile_Block(Triclinic_Cell);
  // A MAGDOMT line has one population and one code after the colon, where MAGDOM has two
  // populations. The first phase fills one domain, so a set that ran over into the next phase
  // would show.
  const std::string text =
      "first\nCOMMANDS\nMAGDOM u,v,w,0 : 1.0 0.0\nEND COMMANDS\n" + phase +
      "second\nCOMMANDS\nMAGDOMT -x,y+1/2,-z : 0.3 11.0 TWIN\nMAGDOMT x,y,z : 0.7 0.0\nEND COMMANDS\n" + phase;
  ASSERT_EQ(Read_Phases(text), 0) << Messages();
  EXPECT_EQ(PCR_Phases[1].Magnetic.MagDom_Set, 1);
  EXPECT_EQ(PCR_Phases[2].Magnetic.MagDom_Set, 2);
  const MagDom_Set_Type& d = Magnetic_Domains.Sets[2];
  EXPECT_EQ(d.N_Dom, 2);
  EXPECT_TRUE(d.Dom_Trans_Given);
  EXPECT_TRUE(d.Dom_Twin);
  EXPECT_FALSE(d.Dom_Chiral);
  EXPECT_EQ(d.Dom_Rot[1], Two_Fold_Y);
  // The first index is the domain, from 1, and the second the axis, from 0: the y+1/2 of the first
  // command.
  EXPECT_FLOAT_EQ(d.Dom_Trans[1][1], 0.5f);
  EXPECT_FLOAT_EQ(d.Dom_Pop[1][1], 0.3f);
  EXPECT_FLOAT_EQ(d.Dom_Pop_Code[1][1], 11.0f);
  EXPECT_FLOAT_EQ(d.Dom_Pop[2][1], 0.7f);
  // The commands of the second phase must leave the first set as it was, with its single domain.
  EXPECT_EQ(Magnetic_Domains.Sets[1].N_Dom, 1);
}

// A centring copy in the middle of the block is dropped: what the next operator carries (its
// magnetic matrix and phase, or its basis functions) belongs to the second kept operator.
struct Centred_Form {
  // Also used as the suffix of the test name, so it is limited to letters, digits and underscores.
  const char* name;
  int jbt, isy;
  // The lines that follow the space-group line: the counts and three operators, the second being
  // the first one moved by 1/2 1/2 1/2.
  std::string block;
  // True when the result is looked up in the basis functions, false when it is in the magnetic
  // matrices and phases.
  bool basis;
};

class Centring_Copy : public Magnetic_Phase_Reading, public ::testing::WithParamInterface<Centred_Form> {};

// The copy carries values of its own, phase 0.75 or the functions 0 1 0 and 0 0 1, so they can be
// told from those of the third operator if they end up in the wrong slot.
const Centred_Form Centred_Forms[] = {
    {"numeric", -1, 1,
     "!Nsym Cen Laue MagMat\n"
     "   3   1   1   1\n"
     "   1   0   0    0.000000   0   1   0    0.000000   0   0   1    0.000000\n"
     "   1   0   0   0   1   0   0   0   1    0.000000\n"
     "   1   0   0    0.500000   0   1   0    0.500000   0   0   1    0.500000\n"
     "   1   0   0   0   1   0   0   0   1    0.750000\n"
     "  -1   0   0    0.000000   0  -1   0    0.000000   0   0  -1    0.000000\n"
     "  -1   0   0   0  -1   0   0   0   1    0.250000\n",
     false},
    {"text", 1, -1,
     "!Nsym Cen Laue MagMat\n"
     "   3   1   1   1\n"
     "SYMM x,y,z\nMSYM u,v,w,0.0\n"
     "SYMM x+1/2,y+1/2,z+1/2\nMSYM u,v,w,0.75\n"
     "SYMM -x,-y,-z\nMSYM -u,-v,w,0.25\n",
     false},
    {"basis", -1, -2,
     "! Nsym   Cen  Laue Ireps N_Bas\n"
     "     3     1     1    -1     1\n"
     "  0\n"
     "SYMM x,y,z\nBASR 1 0 0\nBASI 0 0 0\n"
     "SYMM x+1/2,y+1/2,z+1/2\nBASR 0 1 0\nBASI 0 0 1\n"
     "SYMM -x,-y,-z\nBASR 0 0 1\nBASI 0.5 0 0\n",
     true},
};

TEST_P(Centring_Copy, IsDroppedAndTheNextOperatorKeepsItsLines) {
  const Centred_Form& form = GetParam();
  const std::string text = std::string("centred ") + form.name + "\n" + Phase_Line(0, form.jbt, form.isy) +
                           "I -1                 <--Space group symbol for hkl generation\n" + form.block +
                           Profile_Block(Triclinic_Cell);
  ASSERT_EQ(Read_Phases(text), 0) << Messages();
  const Magnetic_Phase_Model& m = PCR_Phases[1].Magnetic;
  // Three operators are written and two remain. The checks below index the second one, so a wrong
  // count has to stop the test here.
  ASSERT_EQ(m.Nsym, 2);
  EXPECT_EQ(m.Sym_Index[2], -1);
  // A value of 0.5 here would mean that the translation of the dropped copy had stayed.
  EXPECT_FLOAT_EQ(m.Sym_Trans[2][0], 0.0f);
  EXPECT_FLOAT_EQ(m.Lattice_Factor, 2.0f);
  if (form.basis) {
    EXPECT_EQ(Irrep_Basis.Bas_Real(1, 1)[1], (Vec3f{1, 0, 0}));
    // These come from the third operator, 0 0 1 and 0.5 0 0. Reading 0 1 0 instead would mean the
    // lines of the copy had been taken.
    EXPECT_EQ(Irrep_Basis.Bas_Real(1, 2)[1], (Vec3f{0, 0, 1}));
    EXPECT_EQ(Irrep_Basis.Bas_Imag(1, 2)[1], (Vec3f{0.5f, 0, 0}));
  } else {
    EXPECT_EQ(m.MagMat_Index(1, 1), 1);
    EXPECT_FLOAT_EQ(m.MagMat_Phase(1, 1), 0.0f);
    EXPECT_EQ(m.MagMat_Index(1, 2), Entry(Two_Fold_Z));
    // The phase must be the 0.25 of the inversion and not the 0.75 of the copy.
    EXPECT_FLOAT_EQ(m.MagMat_Phase(1, 2), 0.25f);
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, Centring_Copy, ::testing::ValuesIn(Centred_Forms),
                         [](const ::testing::TestParamInfo<Centred_Form>& info) {
                           // Names each instance after its form, so a failure shows numeric, text
                           // or basis in place of an index.
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace tarnvale

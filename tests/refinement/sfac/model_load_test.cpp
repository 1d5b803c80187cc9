// The structure-factor store filled from phases read by the control-file readers: a nuclear
// phase from its symbol, a magnetic phase from operator lines with magnetic matrices and a
// basis-function phase after it; each gives what the store built by hand from the same
// description gives, and the store refuses what the structure factors cannot evaluate.
#include <gtest/gtest.h>

#include <cmath>

#include "../phases/phase_fixture.h"
#include "../phases/phase_texts.h"
#include "setup/magnetic_vectors.h"
#include "base/setup_state.h"
#include "magnetic_oracle.h"
#include "sf_fixture.h"
#include "sfac/shubnikov_sf.h"
#include "sfac/symmetry_mode_sf.h"
#include "sfac/magnetic_operator_sf.h"
#include "sfac/nuclear_sf.h"
#include "sfac/sf_model_load.h"
#include "spacegroups/point_rotations.h"

namespace {

using tarnvale::testing_support::More_Line;
using tarnvale::testing_support::Phase_Blocks;
using tarnvale::testing_support::Phase_Line;
using tarnvale::testing_support::Profile_Block;
using namespace sfac_test;

const std::string Nuclear_Phase = "NaCl\n" + Phase_Line(2, 0, 0) +
                                  "F m -3 m             <--Space group symbol\n"
                                  "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n"
                                  "Na     NA       0.00000  0.00000  0.00000  0.90000   0.02083   0   0   0    0\n"
                                  "                   0.00     0.00     0.00     0.00      0.00\n"
                                  "Cl     CL       0.50000  0.50000  0.50000  0.80000   0.02083   0   0   0    0\n"
                                  "                   0.00     0.00     0.00     0.00      0.00\n" +
                                  Profile_Block("   5.640200   5.640200   5.640200  90.000000  90.000000  90.000000");

const std::string Magnetic_Phase =
    "Fe magnetic\n" + Phase_Line(1, 1, 3, 1, 1) + More_Line() +
    "P -1                 <--Space group symbol for hkl generation\n"
    "!Nsym Cen Laue MagMat\n"
    "   2   1   1   1\n"
    "SYMM x,y,z\n"
    "MSYM u,v,w,0.0\n"
    "SYMM -x,-y,-z\n"
    "MSYM -u,-v,w,0.5\n"
    "!Atom   Typ  Mag Vek    X      Y      Z       Biso    Occ      Rx      Ry      Rz\n"
    "!     Ix     Iy     Iz    beta11  beta22  beta33    MagPh\n"
    "Fe1    MFE3   1  1  0.10000 0.20000 0.30000 0.50000 1.00000   3.000   0.500   2.000\n"
    "                  0.00    0.00    0.00    0.00    0.00    0.00    0.00    0.00\n"
    "  0.700   0.000  -0.400   0.000   0.000   0.000  0.12500\n"
    "   0.00    0.00    0.00    0.00    0.00    0.00    0.00\n" +
    Profile_Block("   5.000000   6.000000   7.000000  80.000000  85.000000  95.000000") +
    "!Propagation vectors:\n"
    "   0.5000000   0.0000000   0.0000000          Propagation Vector  1\n"
    "    0.000000    0.000000    0.000000\n";

const std::string Basis_Phase = "basis functions\n" + Phase_Line(0, -1, -2) +
                                "P 1                  <--Space group symbol for hkl generation\n"
                                "! Nsym   Cen  Laue Ireps N_Bas\n"
                                "     2     1     1    -1     2\n"
                                "! Real(0)-Imaginary(1) indicator for Ci\n"
                                "  0  1\n"
                                "SYMM x,y,z\n"
                                "BASR  1 0 0   0 1 0\n"
                                "BASI  0 0 0   0 0 1\n"
                                "SYMM -x,-y,-z\n"
                                "BASR -1 0 0   0 -1 0\n"
                                "BASI  0 0 0   0.5 0 -1\n" +
                                Profile_Block("   5.000000   6.000000   7.000000  80.000000  85.000000  95.000000");

class Structure_Factor_Model : public Phase_Blocks {
 protected:
  void SetUp() override {
    Phase_Blocks::SetUp();
    PCR_Patterns[1].Job = 1;  // neutrons
    PCR_Patterns[1].Npr = 5;
    Reset_Store(4, 20);
    tarnvale::Reset_Setup_State();
  }
  // Species rows as the set-up leaves them: scattering lengths, and a <j0> row for Fe.
  static void Set_Species_Rows() {
    auto& list = tarnvale::Setup_State.Species_Lists[1];
    list.N = 3;
    list.Species[1].Fp = 0.363f;
    list.Species[2].Fp = 0.958f;
    const float j0[7] = {0.3972f, 13.2442f, 0.6295f, 4.9034f, -0.0314f, 0.3496f, 0.0044f};
    for (int k = 0; k < 7; ++k) list.Species[3].Coeff[1 + k] = j0[k];
    tarnvale::Species_Of_Atom(1, 1) = 1;
    tarnvale::Species_Of_Atom(2, 1) = 2;
    tarnvale::Mag_Species_Of_Atom(3, 1) = 3;
  }
};

float S2(const SF_Phase_Type& ph, const Vec3f& h) {
  const auto& gr = ph.Cell[1].GR;
  float q = 0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) q += h[i] * gr[i][j] * h[j];
  return 0.25f * q;
}

// The centring of a centric group is read from its lattice type: its lattice symbol carries
// the sign of the centre ("-P"), which names no centring.
TEST_F(Structure_Factor_Model, KEquivalenceOfACentricGroup) {
  PCR.Nph = 3;
  ASSERT_EQ(Read_Phases(Nuclear_Phase + Magnetic_Phase + Basis_Phase), 0) << Messages();
  Set_Species_Rows();
  PCR_Phases[2].Magnetic.SpG.Lattice_Type = 'P';
  PCR_Phases[2].Magnetic.SpG.Lattice_Symbol = "-P";
  List_Propagation_Vectors(2);  // the set-up decides K = -K; the model takes it over
  ASSERT_EQ(Load_Structure_Factor_Model(), "");
  EXPECT_EQ(SF_Data.Phases[2].K_Equiv_Minus_K[1], 1);
}

TEST_F(Structure_Factor_Model, PhasesReadGiveTheStoreBuiltByHand) {
  PCR.Nph = 3;
  ASSERT_EQ(Read_Phases(Nuclear_Phase + Magnetic_Phase + Basis_Phase), 0) << Messages();
  Set_Species_Rows();
  List_Propagation_Vectors(2);
  ASSERT_EQ(Load_Structure_Factor_Model(), "");

  // The nuclear phase: reduced operators of F m -3 m, the centre and the four centrings.
  const SF_Phase_Type nuclear = SF_Data.Phases[1];
  EXPECT_EQ(nuclear.Nsym, 24);
  EXPECT_EQ(nuclear.Cen, 2);
  EXPECT_EQ(nuclear.Lattice_Factor_Sq, 64);
  EXPECT_FLOAT_EQ(SF_Data.Patterns[1].Dfp[2], 0.958f);
  const Vec3f hn{1, 3, 1};
  float loaded = 0, by_hand = 0;
  Calc_Nuclear_Structure_Factor(1, 1, 1, nuclear.Nsym, 2, 0, nuclear.Cen, hn, S2(nuclear, hn), loaded);

  // The magnetic phase: the second operator is the inversion, its matrix the twofold along z.
  const SF_Phase_Type magnetic = SF_Data.Phases[2];
  EXPECT_EQ(magnetic.Ops[2].Rotation, (Mat3i{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}));
  EXPECT_EQ(Point_Rotation_Table(magnetic.Mag_Index(1, 2)), (Mat3f{{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}));
  EXPECT_FLOAT_EQ(magnetic.Mag_Phase(1, 2), 0.5f);
  EXPECT_EQ(magnetic.Nvk, 1);
  EXPECT_EQ(magnetic.K_Equiv_Minus_K[1], 1);  // 2k is a lattice vector
  EXPECT_EQ(magnetic.Magnetic_K_Flag[1], 1);
  EXPECT_NEAR(magnetic.Cell[1].Angles[0], 80.0f, 1e-4);
  const Vec3f hm{1.5f, 1, -2};
  float m_loaded = 0, m_by_hand = 0;
  Magnetic_Call_Options opt;
  opt.K_Index = 1;
  Calc_Magnetic_Structure_Factor(1, 1, 2, magnetic.Nsym, 1, 2, magnetic.Cen, hm, S2(magnetic, hm), m_loaded, opt);

  // The basis-function phase: its representation follows the magnetic phase's matrix set.
  const SF_Phase_Type basis = SF_Data.Phases[3];
  EXPECT_EQ(basis.Rep_Offset, 1);
  EXPECT_EQ(basis.Ci_Indicator[2], 1);
  EXPECT_FLOAT_EQ(SF_Data.Bas_Imag(1, 2, 2, 2), 0.5f);
  EXPECT_FLOAT_EQ(SF_Data.Bas_Real(2, 2, 2, 2), -1.0f);

  // The same two phases built by hand.
  const auto atoms = PCR_Atoms;
  Reset_Store(4, 20);
  for (int i = 1; i <= 3; ++i) PCR_Atoms[i] = atoms[i];
  Set_Phase_Group(1, "F m -3 m", {5.6402f, 5.6402f, 5.6402f}, {90, 90, 90});
  SF_Data.Patterns[1].Dfp[1] = 0.363f;
  SF_Data.Patterns[1].Dfp[2] = 0.958f;
  SF_Data.Atom_Species(1, 1, 1) = 1;
  SF_Data.Atom_Species(2, 1, 1) = 2;
  Calc_Nuclear_Structure_Factor(1, 1, 1, SF_Data.Phases[1].Nsym, 2, 0, SF_Data.Phases[1].Cen, hn, S2(nuclear, hn),
                                by_hand);
  EXPECT_GT(loaded, 1.0f);
  EXPECT_NEAR(loaded, by_hand, 1e-5f * by_hand);

  SF_Phase_Type& ph = SF_Data.Phases[2];
  ph.Jbt = 1;
  ph.MagMat = 1;
  ph.Nsym = 2;
  Set_Phase_Group_Factors(ph);
  Set_Cell(ph, {5, 6, 7}, {80, 85, 95});
  ph.Ops.Resize(2);
  ph.Ops[1].Rotation = Mat3i{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  ph.Ops[2].Rotation = Mat3i{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};
  int twofold = 0;
  quellix::spacegroups::Search_Point_Operator(Mat3i{{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}, 1, 24, twofold);
  ph.Mag_Index(1, 1) = 1;
  ph.Mag_Index(1, 2) = twofold;
  ph.Mag_Phase(1, 2) = 0.5f;
  ph.Nvk = 1;
  ph.K[1] = {0.5f, 0, 0};
  ph.K_Equiv_Minus_K[1] = 1;
  const float j0[7] = {0.3972f, 13.2442f, 0.6295f, 4.9034f, -0.0314f, 0.3496f, 0.0044f};
  Set_Magnetic_Row(3, {j0[0], j0[1], j0[2], j0[3], j0[4], j0[5], j0[6]});
  SF_Data.Atom_Species(3, 2, 1) = 3;
  Calc_Magnetic_Structure_Factor(1, 1, 2, 2, 1, 2, 1, hm, S2(magnetic, hm), m_by_hand, opt);
  EXPECT_GT(m_loaded, 1e-3f);
  EXPECT_NEAR(m_loaded, m_by_hand, 1e-5f * m_by_hand);
}

// A centre of symmetry with time reversal: the reader doubles the matrices, the store holds the
// inverted copies of the operators and the centre's sign after those of the operators, and the
// magnetic sum over the doubled list equals the sum over the explicit list of four operators.
TEST_F(Structure_Factor_Model, CentreWithTimeReversalDoublesTheOperators) {
  PCR.Nph = 1;
  const std::string text =
      "time reversal\n" + Phase_Line(1, 10, 0) +
      "P 1 21/m 1           Mag\n"
      "! Time Reversal Operations on Crystal Space Group\n"
      "  1  1 -1\n"
      "!Atom   Typ    Mag Vek      X         Y         Z       Biso      Occ    N_type  Spc/Fftype\n"
      "Fe1    MFE3      1  0   0.10000   0.20000   0.30000   0.00000   1.00000    1    0\n"
      "                      0.00      0.00      0.00      0.00      0.00\n"
      "    1.50000   2.00000   0.70000   0.00000   0.00000   0.00000   0.00000 <-MagPar\n"
      "       0.00      0.00      0.00      0.00      0.00      0.00      0.00\n" +
      Profile_Block("   5.000000   6.000000   7.000000  90.000000 100.000000  90.000000");
  ASSERT_EQ(Read_Phases(text), 0) << Messages();
  const auto& m = PCR_Phases[1].Magnetic;
  ASSERT_EQ(m.Nsym, 2);
  ASSERT_EQ(m.Time_Rev[3], -1);
  Set_Species_Rows();
  tarnvale::Mag_Species_Of_Atom(1, 1) = 3;
  ASSERT_EQ(Load_Structure_Factor_Model(), "");
  const SF_Phase_Type loaded = SF_Data.Phases[1];
  ASSERT_GE(loaded.Ops.Last(), 4);
  EXPECT_EQ(loaded.Time_Rev[3], -1);
  EXPECT_EQ(loaded.Ops[3].Rotation, (Mat3i{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}));
  EXPECT_EQ(loaded.Ops[4].Translation[1], -loaded.Ops[2].Translation[1]);
  Refl_Arrays.IHKL(1, 1) = 0;
  for (const Vec3f h : {Vec3f{1, 0, 0}, Vec3f{0, 1, 2}, Vec3f{1, 1, -1}}) {
    float doubled = 0, explicit_list = 0;
    SF_Data.Phases[1] = loaded;
    SF_Setup_Done.Magnetic.fill(0);
    Calc_Magnetic_Structure_Factor(1, 1, 1, loaded.Nsym, 1, 0, loaded.Cen, h, S2(loaded, h), doubled);
    // The four operators written out, no centre: moment factor 1, Cen 1.
    SF_Phase_Type& ph = SF_Data.Phases[1];
    ph.Time_Rev.fill(1);
    ph.Cen = 1;
    ph.Nsym = 4;
    ph.Jbt = 1;
    ph.Lattice_Factor_Sq = 1;
    SF_Setup_Done.Magnetic.fill(0);
    Calc_Magnetic_Structure_Factor(1, 1, 1, 4, 1, 0, 1, h, S2(loaded, h), explicit_list);
    // The doubled sum carries the factor 0.5 and the group's factor (Cen Nlat)^2 = 4: both give
    // the sum over the whole group.
    SCOPED_TRACE(std::to_string(h[0]) + " " + std::to_string(h[1]) + " " + std::to_string(h[2]));
    EXPECT_EQ(loaded.Lattice_Factor_Sq, 4);
    EXPECT_GT(explicit_list, 1e-4f);
    EXPECT_NEAR(doubled, explicit_list, 1e-5f * explicit_list);
  }
}

}  // namespace

namespace {

// A magnetic space group read from the control file (P_Cmca, centring and centre): the store
// holds all sixteen operators, and the magnetic intensity equals the real-space moments summed
// over the sixteen images of a general atom.
TEST_F(Structure_Factor_Model, MagneticSpaceGroupReadGivesTheWholeGroup) {
  PCR.Nph = 1;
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
      "Mn     MMN2      1  0   0.11000   0.23000   0.37000   0.50000   1.00000    1    0\n"
      "                      0.00      0.00      0.00      0.00      0.00\n"
      "    3.00000   1.00000  -2.00000   0.00000   0.00000   0.00000   0.00000 <-MagPar\n"
      "       0.00      0.00      0.00      0.00      0.00      0.00      0.00\n" +
      Profile_Block("   5.0 6.0 7.0 90 90 90");
  ASSERT_EQ(Read_Phases(text), 0) << Messages();
  Set_Species_Rows();
  tarnvale::Mag_Species_Of_Atom(1, 1) = 3;
  ASSERT_EQ(Load_Structure_Factor_Model(), "");
  const SF_Phase_Type& ph = SF_Data.Phases[1];
  ASSERT_EQ(ph.MGp.Symop.size(), 16u);
  Refl_Arrays.IHKL(1, 1) = 1;
  const auto& L = ph.Cell[1].Lengths;
  const PCR_Atom_Type& mn = PCR_Atoms[1];
  // Reflections of the C lattice (h + k even), where the centring does not cancel the sum.
  for (const Vec3f h : {Vec3f{1, 1, 0}, Vec3f{0, 2, 1}, Vec3f{1, 1, 3}, Vec3f{2, 0, 1}, Vec3f{3, 1, -2}}) {
    const float s2 = S2(ph, h);
    std::vector<Oracle_Site> sites;
    // The four operators, with the inversion at the origin and the centring (1/2, 1/2, 0).
    const Mat3i rot[4] = {{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
                          {{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}},
                          {{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}},
                          {{{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}};
    const Vec3f tr[4] = {{0, 0, 0}, {0, 0.5f, 0.5f}, {0, 0.5f, 0.5f}, {0, 0, 0}};
    const Mat3i mom[4] = {{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
                          {{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}},
                          {{{1, 0, 0}, {0, -1, 0}, {0, 0, 1}}},
                          {{{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}};
    for (int c = 0; c < 2; ++c)
      for (int inv = 0; inv < 2; ++inv)
        for (int s = 0; s < 4; ++s) {
          Oracle_Site site{};
          for (int i = 0; i < 3; ++i) {
            double x = tr[s][i];
            for (int j = 0; j < 3; ++j) x += rot[s][i][j] * mn.Atom_Par[1 + j];
            site.r[i] = (inv ? -x : x) + (c == 1 && i < 2 ? 0.5 : 0.0);
            double m = 0;
            for (int j = 0; j < 3; ++j) m += mom[s][i][j] * mn.Atom_Par[6 + j] / L[j];
            site.S[i] = L[i] * m;
          }
          site.weight = 0.269542 * mn.Atom_Par[5] * std::exp(-mn.Atom_Par[4] * s2) * Magnetic_Form_Factor(1, 1, s2);
          sites.push_back(site);
        }
    float fn = 0, fm = 0;
    SF_Setup_Done.Magnetic.fill(0);
    Calc_Shubnikov_Group_SF(1, 1, 1, 1, 0, ph.Cen, h, s2, fn, fm);
    const double expected = Oracle_Intensity(ph.Cell[1], sites, {0, 0, 0}, {1, 1, 1}, {h[0], h[1], h[2]});
    SCOPED_TRACE(std::to_string(h[0]) + " " + std::to_string(h[1]) + " " + std::to_string(h[2]));
    EXPECT_GT(expected, 1e-4);
    EXPECT_NEAR(fm, expected, 1e-4 * expected);
  }
}

}  // namespace

namespace {

// A scattering table given by the user (Nsc negative): its pairs become the species row's table,
// read at 2000 sin(theta)/lambda, with the set's f' from the species list; the pattern's range
// and excluded regions become the range data of the magnetic reflection list.
TEST_F(Structure_Factor_Model, UserTablesBecomeTabulatedRows) {
  PCR.Nph = 0;
  PCR_Patterns[1].Nsc = -1;
  PCR_Patterns[1].Sc_Entries = 1;
  PCR_Patterns[1].Sc_Count[1] = 3;
  PCR_Patterns[1].Sc_Table[1][1] = {0.0f, 6.0f};
  PCR_Patterns[1].Sc_Table[1][2] = {200.0f, 5.0f};
  PCR_Patterns[1].Sc_Table[1][3] = {600.0f, 3.0f};
  tarnvale::Setup_State.Species_Lists[1].N = 1;
  tarnvale::Setup_State.Species_Lists[1].Species[1].Fp = 0.25f;
  // The range data of the magnetic reflection list come with the pattern.
  PCR_Patterns[1].GLB[1] = -0.05f;
  PCR_Patterns[1].Thmin = 5.0f;
  PCR_Patterns[1].Thmax = 120.0f;
  PCR_Patterns[1].Nex = 1;
  PCR_Patterns[1].Excl_Low[1] = 40.0f;
  PCR_Patterns[1].Excl_High[1] = 42.5f;
  ASSERT_EQ(Load_Structure_Factor_Model(), "");
  const SF_Pattern_Tables& t = SF_Data.Patterns[1];
  EXPECT_FLOAT_EQ(t.Zero_Shift, -0.05f);
  EXPECT_FLOAT_EQ(t.Range_High, 120.0f);
  ASSERT_EQ(t.Excluded.size(), 1u);
  EXPECT_FLOAT_EQ(t.Excluded[0][1], 42.5f);
  EXPECT_EQ(SF_Data.Patterns[1].FF_Npts[1], 3);
  float f = 1.0f;
  Interpolate_Tabulated_Form_Factor(1, 400.0f, 1, f);
  EXPECT_FLOAT_EQ(f, 4.0f);
  EXPECT_FLOAT_EQ(SF_Data.Patterns[1].Dfp[1], 0.25f);
}

}  // namespace

namespace {

// Nuclear phases of other lattices read from their symbols: hexagonal rotations (entries 25 to
// 36 of the rotation table) and a centre away from the origin; each gives the store built from
// the same symbol directly.
TEST_F(Structure_Factor_Model, NuclearPhasesOfOtherSymbols) {
  struct Case {
    const char* symbol;
    const char* cell;
    Vec3f lengths, angles;
  };
  for (const Case c : {Case{"P 63/m m c",
                            "   3.200000   3.200000   5.200000  90.000000  90.000000 120.000000",
                            {3.2f, 3.2f, 5.2f},
                            {90, 90, 120}},
                       Case{"F d -3 m:1",
                            "   8.100000   8.100000   8.100000  90.000000  90.000000  90.000000",
                            {8.1f, 8.1f, 8.1f},
                            {90, 90, 90}},
                       Case{"P 31 2 1",
                            "   4.900000   4.900000   5.400000  90.000000  90.000000 120.000000",
                            {4.9f, 4.9f, 5.4f},
                            {90, 90, 120}}}) {
    SCOPED_TRACE(c.symbol);
    Init_PCR_Defaults();
    PCR.Nph = 1;
    std::string symbol_line = std::string(c.symbol);
    symbol_line.resize(21, ' ');
    const std::string text = std::string("nuclear\n") + Phase_Line(2, 0, 0) + symbol_line + "<--Space group symbol\n" +
                             "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n"
                             "A1     NA       0.13000  0.27000  0.05000  0.90000   1.00000   0   0   0    0\n"
                             "                   0.00     0.00     0.00     0.00      0.00\n"
                             "A2     CL       0.41000  0.08000  0.33000  0.80000   0.50000   0   0   0    0\n"
                             "                   0.00     0.00     0.00     0.00      0.00\n" +
                             Profile_Block(c.cell);
    ASSERT_EQ(Read_Phases(text), 0) << Messages();
    tarnvale::Reset_Setup_State();
    Set_Species_Rows();
    ASSERT_EQ(Load_Structure_Factor_Model(), "");
    const SF_Phase_Type loaded = SF_Data.Phases[1];
    std::vector<float> from_model;
    for (const Vec3f h : {Vec3f{1, 0, 0}, Vec3f{1, 1, 2}, Vec3f{2, -1, 3}, Vec3f{0, 2, 2}, Vec3f{4, 0, 0}}) {
      float f2 = 0;
      Calc_Nuclear_Structure_Factor(1, 1, 1, loaded.Nsym, 2, 0, loaded.Cen, h, S2(loaded, h), f2);
      from_model.push_back(f2);
    }
    const auto atoms = PCR_Atoms;
    Reset_Store(4, 20);
    for (int i = 1; i <= 2; ++i) PCR_Atoms[i] = atoms[i];
    Set_Phase_Group(1, c.symbol, c.lengths, c.angles);
    SF_Data.Patterns[1].Dfp[1] = 0.363f;
    SF_Data.Patterns[1].Dfp[2] = 0.958f;
    SF_Data.Atom_Species(1, 1, 1) = 1;
    SF_Data.Atom_Species(2, 1, 1) = 2;
    const SF_Phase_Type& direct = SF_Data.Phases[1];
    EXPECT_EQ(loaded.Nsym, direct.Nsym);
    EXPECT_EQ(loaded.Lattice_Factor_Sq, direct.Lattice_Factor_Sq);
    std::size_t i = 0;
    float strongest = 0;
    for (float v : from_model) strongest = std::max(strongest, v);
    EXPECT_GT(strongest, 1e-2f);
    for (const Vec3f h : {Vec3f{1, 0, 0}, Vec3f{1, 1, 2}, Vec3f{2, -1, 3}, Vec3f{0, 2, 2}, Vec3f{4, 0, 0}}) {
      float f2 = 0;
      Calc_Nuclear_Structure_Factor(1, 1, 1, direct.Nsym, 2, 0, direct.Cen, h, S2(direct, h), f2);
      EXPECT_NEAR(from_model[i++], f2, 1e-5f * strongest) << h[0] << h[1] << h[2];
    }
  }
}

}  // namespace

namespace {

// A Shubnikov group written as operator lines with time reversal (C 2'/m'): the store adds the
// centring copies of the listed operators, once, also when the list already holds one of them,
// and the magnetic intensity equals the real-space moments on the eight images of the atom.
TEST_F(Structure_Factor_Model, OperatorLinesWithTimeReversalGetTheirCentringCopies) {
  const Mat3i two_y{{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}};
  const Mat3i rot[4] = {{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
                        two_y,
                        {{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}},
                        {{{1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}};
  // Moment matrices: the axial action of each rotation, negated with time reversal.
  const Mat3i minus_two_y{{{1, 0, 0}, {0, -1, 0}, {0, 0, 1}}};
  const Mat3i mom[4] = {
      {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, minus_two_y, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, minus_two_y};
  double reference = -1;
  for (const bool with_copy : {false, true}) {
    SCOPED_TRACE(with_copy);
    Init_PCR_Defaults();
    PCR.Nph = 1;
    const std::string text = "C 2'/m'\n" + Phase_Line(1, 1, 2) +
                             "C 1 2/m 1            <--Space group symbol\n"
                             "!Nsym Cen Laue MagMat\n" +
                             (with_copy ? "   5   1   2   0\n" : "   4   1   2   0\n") +
                             "SYMM x,y,z,+1\n"
                             "SYMM -x,y,-z,-1\n"
                             "SYMM -x,-y,-z,+1\n"
                             "SYMM x,-y,z,-1\n" +
                             (with_copy ? "SYMM x+1/2,y+1/2,z,+1\n" : "") +
                             "!Atom   Typ  Mag Vek    X      Y      Z       Biso    Occ      Rx      Ry      Rz\n"
                             "!     Ix     Iy     Iz    beta11  beta22  beta33    MagPh\n"
                             "Mn     MMN2   1  0  0.11000 0.23000 0.37000 0.50000 1.00000   2.000   1.500  -1.000\n"
                             "                  0.00    0.00    0.00    0.00    0.00    0.00    0.00    0.00\n"
                             "  0.000   0.000   0.000   0.000   0.000   0.000  0.00000\n"
                             "   0.00    0.00    0.00    0.00    0.00    0.00    0.00\n" +
                             Profile_Block("   9.0 6.0 7.0 90 104 90");
    ASSERT_EQ(Read_Phases(text), 0) << Messages();
    tarnvale::Reset_Setup_State();
    Set_Species_Rows();
    tarnvale::Mag_Species_Of_Atom(1, 1) = 3;
    ASSERT_EQ(Load_Structure_Factor_Model(), "");
    const SF_Phase_Type& ph = SF_Data.Phases[1];
    ASSERT_EQ(ph.MGp.Symop.size(), 8u);
    for (int s = 0; s < 4; ++s) {
      EXPECT_EQ(ph.MGp.Symop[s].Rotation, rot[s]) << s;
      EXPECT_EQ(ph.MGp.MSymop[s].Rot, mom[s]) << s;
    }
    Refl_Arrays.IHKL(1, 1) = 1;
    const auto& L = ph.Cell[1].Lengths;
    const PCR_Atom_Type& mn = PCR_Atoms[1];
    const Vec3f h{1, 1, 2};
    const float s2 = S2(ph, h);
    std::vector<Oracle_Site> sites;
    for (int c = 0; c < 2; ++c)
      for (int s = 0; s < 4; ++s) {
        Oracle_Site site{};
        for (int i = 0; i < 3; ++i) {
          double x = 0;
          for (int j = 0; j < 3; ++j) x += rot[s][i][j] * mn.Atom_Par[1 + j];
          site.r[i] = x + (c == 1 && i < 2 ? 0.5 : 0.0);
          double m = 0;
          for (int j = 0; j < 3; ++j) m += mom[s][i][j] * mn.Atom_Par[6 + j] / L[j];
          site.S[i] = L[i] * m;
        }
        site.weight = 0.269542 * mn.Atom_Par[5] * std::exp(-mn.Atom_Par[4] * s2) * Magnetic_Form_Factor(1, 1, s2);
        sites.push_back(site);
      }
    float fn = 0, fm = 0;
    SF_Setup_Done.Magnetic.fill(0);
    Calc_Shubnikov_Group_SF(1, 1, 1, 1, 0, ph.Cen, h, s2, fn, fm);
    const double expected = Oracle_Intensity(ph.Cell[1], sites, {0, 0, 0}, {1, 1, 1}, {h[0], h[1], h[2]});
    EXPECT_GT(expected, 1e-4);
    EXPECT_NEAR(fm, expected, 1e-4 * expected);
    if (reference < 0) reference = fm;
    EXPECT_NEAR(fm, reference, 1e-5 * reference);
    // The routine the dispatch gives such a phase: magnetic matrices on the listed operators,
    // times the square of the lattice points.
    if (!with_copy) {
      float by_matrices = 0;
      SF_Setup_Done.Magnetic.fill(0);
      Calc_Magnetic_Structure_Factor(1, 1, 1, ph.Nsym, 1, 0, ph.Cen, h, s2, by_matrices);
      EXPECT_NEAR(by_matrices, expected, 1e-4 * expected);
    }
  }
}

}  // namespace

namespace {

// A phase of displacement modes read from the control file: its mode records and the amplitudes
// of the slots after 97; the displacement-mode structure factor equals the nuclear one of the
// atoms moved by hand.
TEST_F(Structure_Factor_Model, DisplacementModesAndTheirAmplitudes) {
  PCR_Patterns[1].Job = 0;
  PCR.Nph = 1;
  const std::string text = "PbTiO3\n" + Phase_Line(2, 6, 0, 0, 0, 0, 2) +
                           "P 4 m m              <--Space group symbol\n" +
                           "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n"
                           "Ti     TI       0.50000  0.50000  0.50000  0.40000   1.00000   0   0   0    0\n"
                           "                   0.00     0.00     0.00     0.00      0.00\n"
                           "O1     O        0.50000  0.50000  0.00000  0.60000   1.00000   0   0   0    0\n"
                           "                   0.00     0.00     0.00     0.00      0.00\n"
                           "! Polarisation Vectors of Symmetry Modes for each atom\n"
                           "V_MODES   2\n"
                           "! Nm  Atm     Irrep               Vx        Vy        Vz         Coeff\n"
                           "   1  Ti     GM4-           0.000000  0.000000  1.000000  1.000000\n"
                           "   2  O1     GM4-           0.000000  0.000000 -1.000000  0.707107\n"
                           "! Amplitudes of Symmetry Modes  \n"
                           "A_MODES   2  2\n"
                           " A1  0.03  0.0\n"
                           " A2  0.05  0.0\n" +
                           Profile_Block("   4.0 4.0 4.1 90 90 90");
  ASSERT_EQ(Read_Phases(text), 0) << Messages();
  Set_Species_Rows();
  ASSERT_EQ(Load_Structure_Factor_Model(), "");
  const SF_Phase_Type& ph = SF_Data.Phases[1];
  ASSERT_EQ(ph.V_MODES.size(), 2u);
  EXPECT_EQ(ph.V_MODES[1].Atm, "O1");
  EXPECT_FLOAT_EQ(ph.V_MODES[1].Coeff, 0.707107f);
  ASSERT_EQ(ph.N_Disp_Amplitudes, 2);
  EXPECT_FLOAT_EQ(ph.Amplitudes[1].Value, 0.03f);
  EXPECT_FLOAT_EQ(ph.Amplitudes[2].Value, 0.05f);
  for (const Vec3f h : {Vec3f{0, 0, 1}, Vec3f{1, 0, 1}, Vec3f{1, 1, 3}}) {
    float moded = 0, moved = 0;
    SF_Setup_Done.Modes.fill(0);
    Calc_Displacement_Mode_SF(1, 1, 1, ph.Nsym, 2, 0, ph.Cen, h, S2(ph, h), moded);
    const float z1 = PCR_Atoms[1].Atom_Par[3], z2 = PCR_Atoms[2].Atom_Par[3];
    PCR_Atoms[1].Atom_Par[3] = z1 + 0.03f;
    PCR_Atoms[2].Atom_Par[3] = z2 - 0.05f * 0.707107f;
    Calc_Nuclear_Structure_Factor(1, 1, 1, ph.Nsym, 2, 0, ph.Cen, h, S2(ph, h), moved);
    PCR_Atoms[1].Atom_Par[3] = z1;
    PCR_Atoms[2].Atom_Par[3] = z2;
    float parent = 0;
    Calc_Nuclear_Structure_Factor(1, 1, 1, ph.Nsym, 2, 0, ph.Cen, h, S2(ph, h), parent);
    SCOPED_TRACE(h[2]);
    EXPECT_NEAR(moded, moved, 1e-5f * moved);
    EXPECT_GT(std::fabs(moded - parent), 1e-4f * parent);
  }
}

}  // namespace

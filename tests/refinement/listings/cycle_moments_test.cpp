// The magnetic cycle listing: magnetisation per cell of ferro- and antiferromagnets and its error, the range
// rules of phases and angles, spherical components along the axes, domain populations and
// their renormalisation, the perpendicular imaginary part kept finite, and moments from modes.
#include "output/cycle_moments.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "listing_fixture.h"
#include "metrics/cell.h"
#include "output/cycle_listing.h"
#include "cycle/shift_limits.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"

namespace tarnvale {
namespace {

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class Cycle_Moments : public ::testing::Test {
 protected:
  // Phase 1, magnetic (Jbt as given), cubic a = 5, with two magnetic atoms.
  void Magnetic_Phase(int jbt) {
    testing::Make_Listing_Run(1, 50, 50, 40);
    PCR.NPATT = 1;
    PCR.Pattern_Refined[1] = 1;
    PCR.Num_Refined = 10;
    auto& ph = PCR_Phases[1];
    ph.Jbt = jbt;
    ph.Nat = 2;
    ph.Contrib[1] = 1;
    quellix::metrics::Set_Cell_From_Parameters({5.0f, 5.0f, 5.0f}, {90.0f, 90.0f, 90.0f}, ph.Phase_Cell, "A");
    for (int n = 1; n <= 3; ++n) ph.Cell_Pattern(n, 1) = 5.0f;
    for (int n = 4; n <= 6; ++n) ph.Cell_Pattern(n, 1) = 90.0f;
    const char* labels[] = {"Fe1", "Fe2"};
    for (int a = 1; a <= 2; ++a) {
      auto& atom = PCR_Atoms[a];
      atom = {};
      atom.Atom = labels[a - 1];
      atom.N_t = 1;
      atom.Atom_Par[5] = 1.0f;
    }
    Start_Cycle_Work(PCR.Num_Refined, false, Refined_Params, Cycle_Work);
  }
  static void Refine(int atom, int slot, int number, float m, float value, float vx) {
    auto& a = PCR_Atoms[atom];
    a.Atom_Par[slot] = value;
    a.Atom_Aux[slot] = static_cast<float>(number);
    a.Atom_Codes[slot] = m;
    Refined_Params.VX[number] = vx;
    Refined_Params.RJAC(number, number) = 1.0e-4f;
  }
  // The moment shifts of phase (its Nat atoms after the first `first`) and their listing.
  static void Shift_And_List(int Nat, int phase, int first, int spherical, bool listing, bool summary) {
    auto record = std::make_unique<Cycle_Shift_Record>();
    Apply_Moment_Shifts(Nat, phase, first, spherical, PCR, PCR_Phases, PCR_Atoms, Refined_Params, Magnetic_Domains,
                        Mode_Tables, Moment_Store, *record, Cycle_Work);
    List_Cycle_Moments(*record, phase, listing, summary);
  }
  static void Operators(std::initializer_list<int> signs) {
    auto& ph = PCR_Phases[1];
    ph.Magnetic.Shubnikov_Input = true;
    ph.Magnetic.Mag_Group.MSymop.clear();
    for (int s : signs) {
      quellix::magnetic::Moment_Operator_Type op;
      for (int i = 0; i < 3; ++i) op.Rot[i][i] = s;
      ph.Magnetic.Mag_Group.MSymop.push_back(op);
    }
  }
};

TEST_F(Cycle_Moments, AntiferromagnetHasZeroMagnetisationAndAFerromagnetItsMoments) {
  Magnetic_Phase(1);
  PCR_Atoms[1].Atom_Par[8] = 3.0f;
  PCR_Atoms[2].Atom_Par[8] = -3.0f;
  {
    // Two antiparallel moments: they cancel whatever the operators.
    Operators({1, -1});
    testing::Unit_Files files;
    Shift_And_List(2, 1, 0, 0, true, true);
    EXPECT_NEAR(Magnetisation_Per_Cell[1].Module, 0.0f, 1e-6);
    const std::string sum = files.Text(8);
    EXPECT_TRUE(
        Contains(sum, " => Vector Magnetization per unit cell:   0.000( 0.000)    0.000( 0.000)    0.000( 0.000)"))
        << sum.substr(sum.find("Vector"));
    EXPECT_TRUE(Contains(sum, " => Module of Magnetization per unit cell:   0.000( 0.000)"));
    EXPECT_TRUE(Contains(files.Text(7), " => Module of Magnetization per unit cell:"));
  }
  {
    // One moment under an operator and its time-reversed partner: an antiferromagnet as well.
    PCR_Atoms[2].N_t = 0;
    Operators({1, -1});
    testing::Unit_Files files;
    Shift_And_List(2, 1, 0, 0, false, true);
    EXPECT_NEAR(Magnetisation_Per_Cell[1].Module, 0.0f, 1e-6);
    ASSERT_EQ(Moment_Store[1].size(), 1u);
  }
  {
    // A general position of a group of order 2: two atoms in the cell, both along c.
    Operators({1, 1});
    testing::Unit_Files files;
    Shift_And_List(2, 1, 0, 0, false, true);
    EXPECT_NEAR(Magnetisation_Per_Cell[1].M[2], 6.0f, 1e-5);
    EXPECT_NEAR(Magnetisation_Per_Cell[1].Module, 6.0f, 1e-5);
    EXPECT_TRUE(Contains(files.Text(8), " Fe1      0.000(  0)   0.000(  0)   3.000(  0)    3.0000(   0)"));
  }
}

TEST_F(Cycle_Moments, CellMagnetisationIsTheSumOverTheCellWithThePropagatedError) {
  // Four atoms on a site of half the general multiplicity of a group of order 8: their moments
  // along a alternate (they cancel), those along b are parallel. The cell's moment along b is four
  // times the refined component and so is its error, since the copies follow that one component;
  // the cancelled component has no error.
  Magnetic_Phase(1);
  PCR_Atoms[2].N_t = 0;
  PCR_Atoms[1].Atom_Par[5] = 0.5f;
  Refine(1, 6, 1, 1.0f, 3.65f, 0.0f);
  Refine(1, 7, 2, 1.0f, 0.514f, 0.0f);
  Refined_Params.RJAC(1, 1) = 0.019f * 0.019f;
  Refined_Params.RJAC(2, 2) = 0.151f * 0.151f;
  auto& ph = PCR_Phases[1];
  ph.Magnetic.Shubnikov_Input = true;
  ph.Magnetic.Mag_Group.MSymop.clear();
  for (int g = 0; g < 8; ++g) {
    quellix::magnetic::Moment_Operator_Type op;
    op.Rot[0][0] = g % 2 == 0 ? 1 : -1;
    op.Rot[1][1] = 1;
    op.Rot[2][2] = g < 4 ? 1 : -1;
    ph.Magnetic.Mag_Group.MSymop.push_back(op);
  }
  testing::Unit_Files files;
  Shift_And_List(2, 1, 0, 0, false, true);
  const Cell_Magnetisation& m = Magnetisation_Per_Cell[1];
  EXPECT_NEAR(m.M[0], 0.0f, 1e-5);
  EXPECT_NEAR(m.M[1], 4 * 0.514f, 1e-5);
  EXPECT_NEAR(m.Sigma[0], 0.0f, 1e-6);
  EXPECT_NEAR(m.Sigma[1], 4 * 0.151f, 1e-5);
  EXPECT_NEAR(m.Module, 4 * 0.514f, 1e-5);
  const std::string sum = files.Text(8);
  EXPECT_TRUE(
      Contains(sum, " => Vector Magnetization per unit cell:   0.000( 0.000)    2.056( 0.604)    0.000( 0.000)"))
      << sum.substr(sum.find("Vector"));
}

TEST_F(Cycle_Moments, PhasesAndAnglesStayInRange) {
  struct Case {
    int jbt;
    int slot;
    float start, shift, value;
  };
  const Case cases[] = {
      {1, 12, 1.0f, 0.25f, 0.25f},  // MagPh keeps its fraction
      {1, 12, -1.0f, -0.25f, -0.25f},
      {-1, 7, 360.0f, 10.0f, 10.0f},  // spherical azimuth modulo 360
      {-1, 7, -360.0f, -10.0f, -10.0f},
      {-1, 6, 0.0005f, -0.001f, 0.001f},  // a vanishing spherical modulus is held at 0.001
  };
  for (const Case& c : cases) {
    Magnetic_Phase(c.jbt);
    PCR_Atoms[2].N_t = 0;
    PCR_Atoms[1].Atom_Par[6] = 1.0f;
    Refine(1, c.slot, 1, 1.0f, c.start, c.shift);
    testing::Unit_Files files;
    Shift_And_List(2, 1, 0, c.jbt < 0 ? 1 : 0, true, true);
    EXPECT_NEAR(PCR_Atoms[1].Atom_Par[c.slot], c.value, 1e-4) << c.slot << " " << c.start;
    EXPECT_NEAR(Refined_Params.VALX[1], c.value, 1e-4);
  }
}

TEST_F(Cycle_Moments, SphericalMomentsAlongTheAxes) {
  Magnetic_Phase(-1);
  PCR_Atoms[2].N_t = 0;
  auto& v = PCR_Atoms[1].Atom_Par;
  v[6] = 2.0f;   // modulus
  v[7] = 90.0f;  // azimuth
  v[8] = 90.0f;  // polar angle: along y, that is along b
  testing::Unit_Files files;
  Shift_And_List(2, 1, 0, 1, true, true);
  ASSERT_EQ(Moment_Store[1].size(), 1u);
  EXPECT_NEAR(Moment_Store[1][0].M[0], 0.0f, 1e-5);
  EXPECT_NEAR(Moment_Store[1][0].M[1], 2.0f, 1e-5);
  EXPECT_NEAR(Moment_Store[1][0].M[2], 0.0f, 1e-5);
  EXPECT_TRUE(
      Contains(files.Text(8), "  Name        Mom     sMo     Phi     sPhi     Tet     sTet     MPhas   sMPhas"));
}

TEST_F(Cycle_Moments, DomainPopulationsAddUpToOne) {
  Magnetic_Phase(1);
  auto& ph = PCR_Phases[1];
  ph.Magnetic.MagDom_Set = 1;
  auto& d = Magnetic_Domains.Sets[1];
  d = {};
  d.N_Dom = 3;
  d.Dom_Pop[1][1] = 0.4f;
  d.Dom_Pop[2][1] = 0.3f;
  d.Dom_Pop[3][1] = 0.9f;
  d.Dom_Pop_Par[1][1] = 3.0f;
  d.Dom_Pop_Code[1][1] = 1.0f;
  d.Dom_Pop_Par[2][1] = 4.0f;
  d.Dom_Pop_Code[2][1] = -1.0f;
  Refined_Params.VX[3] = 0.1f;
  Refined_Params.RJAC(3, 3) = 1.0e-4f;
  Refined_Params.VX[4] = 0.0f;
  Refined_Params.RJAC(4, 4) = 1.0e-4f;
  testing::Unit_Files files;
  Shift_And_List(2, 1, 0, 0, true, true);
  EXPECT_FLOAT_EQ(d.Dom_Pop[1][1], 0.5f);
  EXPECT_NEAR(d.Dom_Pop[3][1], 0.2f, 1e-6);
  const std::string out = files.Text(7);
  EXPECT_TRUE(Contains(out, "      Domain # 2 Pop:     0.30000    -0.00000    -0.01000"))
      << out;  // sigma keeps the multiplier's sign
  // No domains: nothing to renormalise, nothing indexed.
  d.N_Dom = 0;
  Shift_And_List(2, 1, 0, 0, false, false);
}

TEST_F(Cycle_Moments, PerpendicularImaginaryPartStaysFinite) {
  Magnetic_Phase(1);
  auto& ph = PCR_Phases[1];
  ph.Hel = 1;
  PCR_Atoms[2].N_t = 0;
  auto& v = PCR_Atoms[1].Atom_Par;
  v[9] = 1.0f;
  v[10] = 0.5f;
  v[11] = 0.25f;
  // Rz = 0 and Rx, Ry on a cubic cell: the denominator Rx cos(beta) + Ry cos(alpha) + Rz is 0.
  Refine(1, 8, 1, 1.0f, 0.0f, 0.0f);
  v[6] = 2.0f;
  testing::Unit_Files files;
  Shift_And_List(2, 1, 0, 0, true, true);
  EXPECT_TRUE(std::isfinite(v[11]));
  EXPECT_FLOAT_EQ(v[11], 0.25f);
  // Spherical: arccos of -cot cot beyond 1 is held to the range.
  Magnetic_Phase(-1);
  PCR_Phases[1].Hel = 1;
  PCR_Atoms[2].N_t = 0;
  auto& w = PCR_Atoms[1].Atom_Par;
  w[6] = 2.0f;
  w[8] = 10.0f;   // Rtheta
  w[11] = 20.0f;  // Itheta: cot(10) cot(20) is far above 1
  Refine(1, 7, 1, 1.0f, 30.0f, 0.0f);
  Shift_And_List(2, 1, 0, 1, false, false);
  EXPECT_TRUE(std::isfinite(w[10]));
  EXPECT_NEAR(w[10], 210.0f, 1e-4);  // arccos of the argument held at -1: 180 degrees
}

TEST_F(Cycle_Moments, ModeMomentDeviationsSquareTheMultiplier) {
  Magnetic_Phase(-1);
  auto& ph = PCR_Phases[1];
  ph.Mag_Amp_Refined = true;
  ph.N_Amplitudes = 0;
  ph.N_magnetic_modes = 1;
  PCR_Atoms[2].N_t = 0;
  Mode_Tables.Magnetic_Modes = quellix::Table2<Magnetic_Mode_Type, 0, 0>(2, PCR_Max_Phases + 1);
  Mode_Tables.Magnetic_Modes(1, 1) = {1, "Fe1", "mGM1", 1.0f, 0.0f, 0.0f, 0.2f};
  PAR(1, 98, 1) = 2.0f;
  PAR_Aux(1, 98, 1) = 5.0f;
  PAR_Code(1, 98, 1) = 0.5f;
  Refined_Params.RJAC(5, 5) = 0.04f;
  testing::Unit_Files files;
  Shift_And_List(2, 1, 0, 1, true, true);
  ASSERT_EQ(Moment_Store[1].size(), 1u);
  EXPECT_NEAR(Moment_Store[1][0].M[2], 1.0f * 2.0f * 0.2f * 5.0f, 1e-5);
  // sigma(A) = |m| sqrt(RJAC) = 0.1, so sigma(Mz) = 0.1 * 0.2 * 5 = 0.1.
  EXPECT_NEAR(Moment_Store[1][0].Sigma[2], 0.1f, 1e-5);
}

}  // namespace
}  // namespace tarnvale

namespace tarnvale {
namespace {

TEST_F(Cycle_Moments, MagneticAtomsTakeTheDistortedPositionsOfTheModePhase) {
  Magnetic_Phase(1);
  // Phase 1 becomes the mode phase, with one atom; phase 2 the magnetic phase of one atom.
  PCR.Nph = 2;
  auto& mode_phase = PCR_Phases[1];
  mode_phase.Jbt = 6;
  mode_phase.Nat = 1;
  mode_phase.Phase_Name = "Parent magph1 distorted";
  mode_phase.N_vector_modes = 1;
  Mode_Tables.Sym_Modes_Used = true;
  Mode_Tables.Vector_Modes = quellix::Table2<Vector_Mode_Type, 0, 0>(2, PCR_Max_Phases + 1);
  Mode_Tables.Vector_Modes(1, 1) = {1, "Fe1", "GM1", 1.0f, 0.1f, 0.0f, 0.0f};
  PAR(1, 98, 1) = 0.5f;
  PCR_Atoms[1].Atom_Par[1] = 0.25f;
  auto& ph = PCR_Phases[2];
  ph.Jbt = 1;
  ph.Nat = 1;
  ph.Contrib[1] = 1;
  ph.Phase_Cell = mode_phase.Phase_Cell;
  PCR_Atoms[2].Atom = "Fe1";
  PCR_Atoms[2].Atom_Par[1] = 0.0f;
  Shift_And_List(1, 2, 1, 0, false, false);
  EXPECT_FLOAT_EQ(PCR_Atoms[2].Atom_Par[1], 0.25f + 0.5f * 0.1f);
  Mode_Tables.Sym_Modes_Used = false;
}

}  // namespace
}  // namespace tarnvale

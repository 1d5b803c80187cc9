// The single-crystal structure factor over magnetic domains: for every phase kind that has them
// the result is the nuclear part plus the populations times the domain evaluations, with the
// population derivatives where the kind forms them, and the first cycle writes the domain record
// (H, Fm, each domain's |F|^2) to the magnetic-domain file.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "../../common/temp_path.h"
#include "cycle/sx_intensities.h"
#include "data/integrated_intensities.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "base/run_units.h"
#include "sf_fixture.h"
#include "sfac/magnetic_operator_sf.h"
#include "sfac/modulated_sf.h"
#include "sfac/nuclear_sf.h"
#include "sfac/shubnikov_sf.h"
#include "sfac/symmetry_mode_sf.h"
#include "base/run_statistics.h"
#include "system/units.h"

namespace {

using namespace sfac_test;

// One magnetic atom (moment 1.5 along x, 0.7 along z) in a 4 x 5 x 6 cell, as each phase kind
// reads it; the PCR phase carries the kind and the domain set.
void One_Atom(int jbt, int isy) {
  Reset_Store();
  SF_Phase_Type& ph = SF_Data.Phases[1];
  ph.Jbt = jbt;
  ph.Isy = isy;
  ph.MagMat = 1;
  ph.Nsym = 1;
  Set_Phase_Group_Factors(ph);
  Set_Cell(ph, {4, 5, 6}, {90, 90, 90});
  ph.Nat = 1;
  const double a[4] = {1, 0, 0, 0}, b[4] = {5, 0, 0, 0};
  Set_Species(1, a, b, 0.5, 6);
  Set_Magnetic_Row(1, {0, 0, 0, 0, 0, 0, 1});
  SF_Data.Atom_Species(1, 1, 1) = 1;
  SF_Data.Atom_Species(1, 2, 1) = 1;
  PCR_Atoms[1].Atom_Par[1] = 0.1f;
  PCR_Atoms[1].Atom_Par[5] = 1;
  PCR_Atoms[1].Atom_Par[6] = 1.5f;
  PCR_Atoms[1].Atom_Par[8] = 0.7f;
  ph.MGp.Multip = 1;
  ph.MGp.Symop.resize(1);
  ph.MGp.MSymop.resize(1);
  ph.MGp.Symop[0].Rotation = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  ph.MGp.MSymop[0].Rot = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  PCR_Phase_Type& p = PCR_Phases[1];
  p = PCR_Phase_Type{};
  p.Jbt = jbt;
  p.Isy = isy;
  Integrated_Data[1][1] = Integrated_Data_Type{};
  PCR_Patterns[1].Hkl = 0;
  Make_Array(Refl_Arrays.ICOD, 4, 1);
  Make_Array(Pattern_Arrays.IWW, 4, 1);
  Refl_Arrays.ICOD(1, 1) = 1;
}

// Two domains, the identity and a fourfold turn about c, with populations 0.7 and 0.3; the
// first population refined as parameter 1.
void Two_Domains() {
  MagDom_Set_Type& d = Magnetic_Domains.Sets[1];
  d = MagDom_Set_Type{};
  d.N_Dom = 2;
  d.Dom_Rot[1] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  d.Dom_Rot[2] = {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
  d.Dom_Pop[1][1] = 0.7f;
  d.Dom_Pop[2][1] = 0.3f;
  d.Dom_Pop_Par[1][1] = 1.0f;
  PCR_Phases[1].Magnetic.MagDom_Set = 1;
}

const Vec3f H{1, 0, 1};
const float S2 = 0.25f * (1.0f / 16 + 1.0f / 36);

// Fn and the magnetic |F|^2 of domain operator tm (none: the plain evaluation) by the kind's
// own routine.
void Parts(int kind, const Mat3i* tm, float& fn, float& fm) {
  SF_Setup_Done.Magnetic.fill(0);
  SF_Setup_Done.Modes.fill(0);
  fn = fm = 0.0f;
  const char code = 'N';
  Magnetic_Call_Options o;
  if (tm) {
    o.TM = *tm;
    o.Selector = 'N';
  }
  switch (kind) {
    case 0:  // Jbt 10 satellite: the operator routine
      Calc_Magnetic_Structure_Factor(1, 1, 1, 1, 1, 0, 1, H, S2, fm, o);
      break;
    case 1:  // Jbt -6
      Calc_Symmetry_Mode_SF(1, 1, 1, 1, 0, 1, H, S2, fn, fm, tm, nullptr, tm ? &code : nullptr);
      break;
    case 2:  // Jbt 10, Shubnikov group
      Calc_Shubnikov_Group_SF(1, 1, 1, 1, 0, 1, H, S2, fn, fm, tm, nullptr, tm ? &code : nullptr);
      break;
    case 3:  // Jbt 10 without propagation vector: nuclear plus the k = 0 magnetic part
      Calc_Nuclear_Structure_Factor(1, 1, 1, 1, 1, 0, 1, H, S2, fn);
      Calc_Magnetic_Structure_Factor(1, 1, 1, 1, 1, 0, 1, H, S2, fm, o);
      break;
  }
}

struct Kind {
  int kind, jbt, isy, ihkl;
  bool derivatives;
};
// IHKL: the vector of a satellite; for the magnetic-group kinds 2 marks a nuclear and magnetic reflection.
const Kind Kinds[] = {{0, 10, 0, 1, true}, {1, -6, 2, 2, true}, {2, 10, 2, 2, false}, {3, 10, 0, 0, false}};

TEST(SX_Structure_Factor_Domains, Every_Kind_Averages_Its_Domains) {
  for (const Kind& k : Kinds) {
    SCOPED_TRACE(k.kind);
    One_Atom(k.jbt, k.isy);
    Refl_Arrays.IHKL(1, 1) = k.ihkl;
    // Without a domain set: the plain evaluation.
    float fn = 0, f0 = 0;
    Parts(k.kind, nullptr, fn, f0);
    SF_Setup_Done.Magnetic.fill(0);
    SF_Setup_Done.Modes.fill(0);
    float plain = -1;
    Calc_SX_Structure_Factor_Full(1, 1, 1, 1, 1, 0, 1, {1, 0, 1}, H, S2, plain);
    EXPECT_NEAR(plain, fn + f0, 1e-5f * (fn + f0));
    // Two domains.
    Two_Domains();
    float f1 = 0, f2 = 0;
    Parts(k.kind, &Magnetic_Domains.Sets[1].Dom_Rot[1], fn, f1);
    Parts(k.kind, &Magnetic_Domains.Sets[1].Dom_Rot[2], fn, f2);
    EXPECT_GT(std::fabs(f1 - f2), 1e-3f * f1);  // the turn changes the magnetic part
    SF_Setup_Done.Magnetic.fill(0);
    SF_Setup_Done.Modes.fill(0);
    Refined_Params.DERIV[1] = 0.0f;
    float averaged = -1;
    Calc_SX_Structure_Factor_Full(1, 1, 1, 1, 1, 0, 1, {1, 0, 1}, H, S2, averaged);
    const float expected = fn + 0.7f * f1 + 0.3f * f2;
    EXPECT_NEAR(averaged, expected, 1e-5f * expected);
    // The first population's derivative F1 - F2 (the last population is the dependent one).
    EXPECT_NEAR(Refined_Params.DERIV[1], k.derivatives ? f1 - f2 : 0.0f, 1e-5f * f1);
    PCR_Phases[1].Magnetic.MagDom_Set = 0;
  }
}

// A nuclear-and-magnetic reflection that neither counts nor has a lambda/2 companion has no
// nuclear part; the k = 0 magnetic part is still computed.
TEST(SX_Structure_Factor_Domains, Reflection_Without_Code_Has_No_Nuclear_Part) {
  One_Atom(10, 0);
  Refl_Arrays.IHKL(1, 1) = 0;
  Refl_Arrays.ICOD(1, 1) = 0;
  float fn = 0, fm = 0;
  Parts(3, nullptr, fn, fm);
  ASSERT_GT(fn, 0.0f);
  SF_Setup_Done.Magnetic.fill(0);
  float v = -1;
  Calc_SX_Structure_Factor_Full(1, 1, 1, 1, 1, 0, 1, {1, 0, 1}, H, S2, v);
  EXPECT_NEAR(v, fm, 1e-6f * fm);
  // The Laue routines' entry stands for all observations of its reflection: nuclear part kept.
  SF_Setup_Done.Magnetic.fill(0);
  Calc_SX_Structure_Factor_Full(1, 1, 1, 1, 1, 0, 1, {1, 0, 1}, H, S2, v, false);
  EXPECT_NEAR(v, fn + fm, 1e-6f * (fn + fm));
}

// The domain record of the first cycle, (3F7.2,48F10.4): H, Fm, F1, F2; none after it.
TEST(SX_Structure_Factor_Domains, First_Cycle_Writes_The_Domain_Record) {
  namespace qs = quellix::system;
  One_Atom(10, 0);
  Refl_Arrays.IHKL(1, 1) = 1;
  Two_Domains();
  float fn = 0, f1 = 0, f2 = 0;
  Parts(0, &Magnetic_Domains.Sets[1].Dom_Rot[1], fn, f1);
  Parts(0, &Magnetic_Domains.Sets[1].Dom_Rot[2], fn, f2);
  const std::string path = quellix::testing_support::Unique_Temp_Path("mdom");
  ASSERT_EQ(qs::Open_Unit(Domain_Contributions_Unit, path, {qs::File_Status::Replace}), 0);
  PCR_Patterns[1].Hkl = 10;
  float v = 0;
  for (int cycle : {1, 2}) {
    Run_Statistics.Current_Cycle = cycle;
    SF_Setup_Done.Magnetic.fill(0);
    Calc_SX_Structure_Factor_Full(1, 1, 1, 1, 1, 0, 1, {1, 0, 1}, H, S2, v);
  }
  Run_Statistics.Current_Cycle = 0;
  qs::Close_Unit(Domain_Contributions_Unit);
  std::ifstream in(path);
  std::string line, extra;
  ASSERT_TRUE(std::getline(in, line));
  EXPECT_FALSE(std::getline(in, extra)) << extra;
  ASSERT_EQ(line.size(), 21u + 30u);
  EXPECT_EQ(line.substr(0, 21), "   1.00   0.00   1.00");
  EXPECT_NEAR(std::stod(line.substr(21, 10)), 0.7 * f1 + 0.3 * f2, 1e-4);
  EXPECT_NEAR(std::stod(line.substr(31, 10)), f1, 1e-4);
  EXPECT_NEAR(std::stod(line.substr(41, 10)), f2, 1e-4);
  std::remove(path.c_str());
  PCR_Patterns[1].Hkl = 0;
  PCR_Phases[1].Magnetic.MagDom_Set = 0;
}

// A modulated magnetic phase (Jbt 15) with a chiral fraction: the satellite's magnetic part mixes
// the two chiral twins, (1 - Chir_frac) F(+) + Chir_frac F(-), and the fraction's derivative is
// F(-) - F(+). Two atoms a quarter of a cell apart, one with a real and one with an imaginary
// moment along b, make the two twins differ.
TEST(SX_Structure_Factor_Domains, Modulated_Phase_Mixes_Its_Chiral_Twins) {
  One_Atom(15, 0);
  SF_Phase_Type& sp = SF_Data.Phases[1];
  sp.Nat = 2;
  sp.Magnetic_K_Flag[1] = 1;
  SF_Data.Atom_Species(2, 1, 1) = 1;
  SF_Data.Atom_Species(2, 2, 1) = 1;
  PCR_Atoms[2] = PCR_Atoms[1];
  PCR_Atoms[2].Atom_Par[1] = 0.35f;
  PCR_Atoms[1].Atom_Par[6] = 0.0f;
  PCR_Atoms[1].Atom_Par[7] = 1.5f;
  PCR_Atoms[1].Atom_Par[8] = 0.0f;
  PCR_Atoms[2].Atom_Par[6] = 0.0f;
  PCR_Atoms[2].Atom_Par[8] = 0.0f;
  PCR_Atoms[2].Atom_Par[10] = 1.0f;
  Refl_Arrays.IHKL(1, 1) = 1;
  PCR_Phases[1].Magnetic.Chiral_Flag = true;
  PCR_Phases[1].PAR(39, 1) = 0.25f;
  PCR_Phases[1].PAR_Aux(39, 1) = 1.0f;
  SF_Setup_Done.Magnetic.fill(0);
  float fp = 0, fm = 0;
  Calc_Magnetic_Structure_Factor(1, 1, 1, 1, 2, 0, 1, H, S2, fp);
  Magnetic_Call_Options oc;
  oc.Chirality = true;
  Calc_Magnetic_Structure_Factor(1, 1, 1, 1, 2, 0, 1, H, S2, fm, oc);
  ASSERT_GT(std::fabs(fp - fm), 1e-2f * fp);
  SF_Setup_Done.Magnetic.fill(0);
  Refined_Params.DERIV[1] = 0.0f;
  float v = -1;
  Calc_SX_Structure_Factor_Full(1, 1, 1, 1, 2, 0, 1, {1, 0, 1}, H, S2, v);
  EXPECT_NEAR(v, 0.75f * fp + 0.25f * fm, 1e-5f * fp);
  EXPECT_NEAR(Refined_Params.DERIV[1], fm - fp, 1e-5f * fp);
  PCR_Phases[1].Magnetic.Chiral_Flag = false;
  PCR_Phases[1].PAR_Aux(39, 1) = 0.0f;
  sp.Nat = 1;
}

// A satellite of a modulated phase whose vector both displaces the atom and carries its moment:
// the nuclear satellite of the displacive wave plus the magnetic part. One atom displaced by
// R cos(2 pi k.n) along a with k = (1/2 0 0): in the two cells of the supercell u = +-R/a, so the
// satellite H = (3/2 0 0) has |F|^2 = |F0|^2 sin^2(2 pi H u), F0 the atom's unmodulated amplitude.
// A vector that neither modulates nor carries moments gives 0.
TEST(SX_Structure_Factor_Domains, Modulated_Satellite_Adds_Its_Nuclear_And_Magnetic_Parts) {
  One_Atom(15, 0);
  SF_Phase_Type& sp = SF_Data.Phases[1];
  sp.DepMat = 1;
  sp.Nvk = 1;
  sp.K[1] = {0.5f, 0, 0};
  sp.Magnetic_K_Flag[1] = 1;
  sp.Displacive_K_Flag[1] = 1;
  const Vec3f sat{1.5f, 0, 0};
  const float s2 = 0.25f * 1.5f * 1.5f / 16;
  float f0 = 0;  // |F0|^2 at the satellite's sin(theta)/lambda, without a wave
  SF_Setup_Done.Magnetic.fill(0);
  Calc_Modulated_Structure_Factor(1, 1, 1, 1, 1, 0, 1, {1, 0, 0}, s2, f0);
  ASSERT_GT(f0, 0.1f);
  PCR_Atom_Type& a = PCR_Atoms[1];
  a.Nki = 1;
  a.Dep[1] = 1;
  a.Dvek[1] = 1;
  a.Atom_Par[19] = 0.2f;  // R along a, in angstrom: u = 0.05
  Refl_Arrays.IHKL(1, 1) = 1;
  const double nuclear = f0 * std::pow(std::sin(2 * M_PI * 1.5 * 0.05), 2);
  float fm = 0;
  SF_Setup_Done.Magnetic.fill(0);
  Calc_Magnetic_Structure_Factor(1, 1, 1, 1, 1, 0, 1, sat, s2, fm);
  ASSERT_GT(fm, 1e-3f);
  float v = -1;
  SF_Setup_Done.Magnetic.fill(0);
  Calc_SX_Structure_Factor_Full(1, 1, 1, 1, 1, 0, 1, {1, 0, 0}, sat, s2, v);
  EXPECT_NEAR(v, nuclear + fm, 1e-4 * (nuclear + fm));
  // Without moments on the vector only the nuclear satellite remains; without either, nothing.
  sp.Magnetic_K_Flag[1] = 0;
  SF_Setup_Done.Magnetic.fill(0);
  Calc_SX_Structure_Factor_Full(1, 1, 1, 1, 1, 0, 1, {1, 0, 0}, sat, s2, v);
  EXPECT_NEAR(v, nuclear, 1e-4 * nuclear);
  sp.Displacive_K_Flag[1] = 0;
  v = -1;
  SF_Setup_Done.Magnetic.fill(0);
  Calc_SX_Structure_Factor_Full(1, 1, 1, 1, 1, 0, 1, {1, 0, 0}, sat, s2, v);
  EXPECT_EQ(v, 0.0f);
  a.Nki = 0;
  sp.Nvk = 0;
  sp.DepMat = 0;
}

}  // namespace

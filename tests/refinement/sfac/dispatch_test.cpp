// The routine chosen for each phase type, symmetry code and magnetic model; reading checks of
// basis-function phases; |F|^2 unchanged by a shift of the origin.
#include <gtest/gtest.h>

#include <filesystem>

#include "../../common/temp_path.h"
#include "sf_fixture.h"
#include "sfac/rigid_body_groups.h"
#include "sfac/rigid_body_sf.h"
#include "base/shell_state.h"
#include "sfac/basis_function_sf.h"
#include "sfac/conical_sf.h"
#include "sfac/modulated_sf.h"
#include "sfac/symmetry_mode_sf.h"
#include "sfac/magnetic_operator_sf.h"
#include "sfac/nuclear_sf.h"
#include "sfac/shubnikov_sf.h"
#include "sfac/structure_factor_dispatch.h"

namespace {

using namespace sfac_test;

// Builds a single atom that carries nuclear, magnetic, operator and basis-function data at once,
// so the same phase can be passed to the different routines and only the codes set by the caller
// decide between them.
void One_Atom(int jbt) {
  Reset_Store();
  SF_Phase_Type& ph = SF_Data.Phases[1];
  ph.Jbt = jbt;
  ph.MagMat = 1;
  ph.Nsym = 1;
  Set_Phase_Group_Factors(ph);
  Set_Cell(ph, {4, 5, 6}, {90, 90, 90});
  ph.Nat = 1;
  // One Gaussian plus a constant: f = exp(-5 s2) + 0.5, about 1.39 at the s2 of 0.0226 used below.
  const double a[4] = {1, 0, 0, 0}, b[4] = {5, 0, 0, 0};
  Set_Species(1, a, b, 0.5, 6);
  Set_Magnetic_Row(1, {0, 0, 0, 0, 0, 0, 1});
  SF_Data.Atom_Species(1, 1, 1) = 1;
  SF_Data.Atom_Species(1, 2, 1) = 1;
  PCR_Atoms[1].Atom_Par[1] = 0.1f;
  PCR_Atoms[1].Atom_Par[5] = 1;
  PCR_Atoms[1].Atom_Par[6] = 1.5f;  // Rx, or Mr of a helix, or C1
  PCR_Atoms[1].Atom_Par[8] = 0.7f;
  // The identity as the only magnetic group operator. These two lists count from 0, unlike the
  // store's arrays, which count from 1.
  ph.MGp.Multip = 1;
  ph.MGp.Symop.resize(1);
  ph.MGp.MSymop.resize(1);
  ph.MGp.Symop[0].Rotation = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  ph.MGp.MSymop[0].Rot = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  ph.N_Bas = 1;
  ph.Ireps = 1;
  SF_Data.Bas_Real(2, 1, 1, 1) = 1;
}

// Each row sets the codes, lets the dispatcher choose, then calls the expected routine directly
// and compares the two results.
TEST(StructureFactorDispatch, RoutineByPhaseType) {
  const Vec3f h{1, 0, 1};
  const float s2 = 0.25f * (1.0f / 16 + 1.0f / 36);
  struct Row {
    int jbt, isy, hel, ihkl;
    // 0 nuclear, 1 operators, 2 basis, 3 helix, 4 Shubnikov, 5 nuclear plus operators,
    // 6 displacement modes, 7 symmetry modes, 8 modulated, 9 conical, 10 rigid bodies, -1 none
    int routine;
  };
  // The rigid-body row writes a file under this name, so it is pointed at a temporary path; the
  // file is removed at the end.
  Shell_Files.Names[1] = quellix::testing_support::Unique_Temp_Path("dispatch", "");
  Reset_Rigid_Body_Run();
  // Several rows share a Jbt and differ in the other codes. With Jbt 10, Isy 2 leads to the
  // Shubnikov routine, while Isy 0 gives the operators alone for IHKL 1 and nuclear plus operators
  // for IHKL 0. Jbt 2 has no routine here, and the dispatcher returns false.
  for (const Row r :
       {Row{0, 0, 0, 0, 0}, Row{1, 0, 0, 1, 1}, Row{-1, -2, 0, 1, 2}, Row{1, -2, 2, 1, 3}, Row{10, 2, 0, 2, 4},
        Row{10, 0, 0, 1, 1}, Row{10, 0, 0, 0, 5}, Row{6, 0, 0, 0, 6}, Row{-6, 2, 0, 2, 7}, Row{15, 0, 0, 0, 8},
        Row{5, 0, 0, 0, 9}, Row{2, 0, 0, 0, -1}, Row{4, 0, 0, 0, 10}}) {
    // Rebuilt for each row, and before Isy and Hel are set, because it resets the store.
    One_Atom(r.jbt);
    SF_Phase_Type& ph = SF_Data.Phases[1];
    ph.Isy = r.isy;
    ph.Hel = r.hel;
    Refl_Arrays.IHKL(1, 1) = r.ihkl;
    float total = -1, mag = -1, expected = 0, fn = 0;
    const bool done = Calc_Phase_Structure_Factor(1, 1, 1, 1, 1, 0, 1, h, s2, total, mag);
    EXPECT_EQ(done, r.routine >= 0) << r.jbt;
    // Clears the setup flags left by the dispatched call, so that the direct call below does its
    // own setup. The rigid-body case does the same with its own flag.
    SF_Setup_Done.Magnetic.fill(0);
    switch (r.routine) {
      case 0: Calc_Nuclear_Structure_Factor(1, 1, 1, 1, 1, 0, 1, h, s2, expected); break;
      case 1: Calc_Magnetic_Structure_Factor(1, 1, 1, 1, 1, 0, 1, h, s2, expected); break;
      case 2: Calc_Magnetic_SF_Basis_Functions(1, 1, 1, 1, 1, 0, 1, h, s2, expected); break;
      case 3: Calc_Magnetic_SF_Helix(1, 1, 1, 1, 1, 0, 1, h, s2, expected); break;
      case 4:
      case 7: {
        // These routines return the nuclear and magnetic parts separately: the dispatcher's total
        // has to be their sum and mag the second part.
        float fm = 0;
        if (r.routine == 4) Calc_Shubnikov_Group_SF(1, 1, 1, 1, 0, 1, h, s2, fn, fm);
        else Calc_Symmetry_Mode_SF(1, 1, 1, 1, 0, 1, h, s2, fn, fm);
        expected = fn + fm;
        EXPECT_FLOAT_EQ(mag, fm);
        break;
      }
      case 5: {
        float fm = 0;
        Calc_Nuclear_Structure_Factor(1, 1, 1, 1, 1, 0, 1, h, s2, expected);
        Calc_Magnetic_Structure_Factor(1, 1, 1, 1, 1, 0, 1, h, s2, fm);
        // Without a magnetic part above zero this row could not be told from a purely nuclear one.
        EXPECT_GT(fm, 0.0f);
        EXPECT_FLOAT_EQ(mag, fm);
        expected += fm;
        break;
      }
      case 6: Calc_Displacement_Mode_SF(1, 1, 1, 1, 1, 0, 1, h, s2, expected); break;
      case 8: Calc_Modulated_Structure_Factor(1, 1, 1, 1, 1, 0, 1, h, s2, expected); break;
      case 9: Calc_Conical_Magnetic_SF(1, 1, 1, 1, 0, {1, 0, 1}, h, s2, expected); break;
      case 10:
        Setup_Done_Flag.fill(0);
        Calc_RigidBody_Structure_Factor(1, 1, 1, 1, 1, 0, 1, h, s2, expected);
        break;
      default: break;
    }
    if (r.routine >= 0) {
      // Rules out agreement by both results being zero.
      EXPECT_GT(expected, 0.0f) << r.jbt;
      EXPECT_FLOAT_EQ(total, expected) << r.jbt << " " << r.isy << " " << r.hel;
    }
  }
  Reset_Rigid_Body_Run();
  std::filesystem::remove(Shell_Files.Names[1] + "1.ort");
}

// A prepared call takes the phase's counts and the atoms of the preceding phases as its offset.
TEST(StructureFactorDispatch, PreparedCall) {
  One_Atom(0);
  // Phase 2 is copied while Nat is still 1. Phase 1 is then given 3 atoms, so the atom of phase 2
  // becomes number 4, a copy of atom 1.
  SF_Data.Phases[2] = SF_Data.Phases[1];
  SF_Data.Phases[1].Nat = 3;
  PCR_Atoms[4] = PCR_Atoms[1];
  SF_Data.Atom_Species(4, 1, 1) = 1;
  const Vec3f h{1, 0, 1};
  const float s2 = 0.25f * (1.0f / 16 + 1.0f / 36);
  const Structure_Factor_Call call = Make_Structure_Factor_Call(1, 1, 2, h, s2);
  EXPECT_EQ(call.Offset, 3);
  EXPECT_EQ(call.Nat, 1);
  EXPECT_EQ(call.Nsym, 1);
  float total = 0, mag = -1, direct = 0;
  EXPECT_TRUE(Calc_Phase_Structure_Factor(call, total, mag));
  // The direct call sums atom 1 with a count of 1 and offset 0. It must equal the prepared call on
  // atom 4, since atom, species and cell are the same.
  Calc_Nuclear_Structure_Factor(1, 1, 1, 1, 1, 0, 1, h, s2, direct);
  EXPECT_GT(total, 0.0f);
  EXPECT_FLOAT_EQ(total, direct);
  EXPECT_EQ(mag, 0.0f);
}

// The limit lies between 9 basis functions, accepted with an empty message, and 10, refused with a
// text.
TEST(StructureFactorDispatch, BasisFunctionReadingCheck) {
  Reset_Store();
  SF_Data.Phases[1].N_Bas = 9;
  EXPECT_EQ(Check_Basis_Function_Phase(1), "");
  SF_Data.Phases[1].N_Bas = 10;
  EXPECT_NE(Check_Basis_Function_Phase(1), "");
}

// Moving every atom of a P1 structure by one vector changes only the phase of F.
TEST(NuclearStructureFactor, OriginShiftKeepsIntensity) {
  Reset_Store();
  Set_Phase_Group(1, "P 1", {5.1f, 6.2f, 7.3f}, {88, 97, 102});
  SF_Phase_Type& ph = SF_Data.Phases[1];
  ph.Nat = 3;
  const double a[4] = {11.8, 7.4, 3.3, 1.1}, b[4] = {4.7, 0.3, 22.1, 80.4};
  // The f'' of 2.1 makes |F(h)| and |F(-h)| differ, so the shift is tested on a structure without
  // Friedel symmetry.
  Set_Species(1, a, b, 1.2, 26, 0.3f, 2.1f);
  for (int j = 1; j <= 3; ++j) {
    SF_Data.Atom_Species(j, 1, 1) = 1;
    // Gives (0.11, 0.27, 0.05), (0.22, 0.17, 0.20) and (0.33, 0.07, 0.45). The quadratic z keeps
    // the atoms from being evenly spaced on a line, which would be a centrosymmetric arrangement.
    PCR_Atoms[j].Atom_Par[1] = 0.11f * j;
    PCR_Atoms[j].Atom_Par[2] = 0.37f - 0.1f * j;
    PCR_Atoms[j].Atom_Par[3] = 0.05f * j * j;
    PCR_Atoms[j].Atom_Par[5] = 1;
  }
  // The shifts add up over the two reflections, which does no harm because r0 is computed anew
  // from the current positions. The fixed s2 of 0.1 is the same in both calls and so cancels out
  // of the comparison.
  for (const Vec3f h : {Vec3f{1, 2, 3}, Vec3f{-2, 1, 1}}) {
    float r0, r1;
    Calc_Nuclear_Structure_Factor(1, 1, 1, 1, 3, 0, 1, h, 0.1f, r0);
    for (int j = 1; j <= 3; ++j) {
      PCR_Atoms[j].Atom_Par[1] += 0.21f;
      PCR_Atoms[j].Atom_Par[2] -= 0.13f;
      PCR_Atoms[j].Atom_Par[3] += 0.4f;
    }
    Calc_Nuclear_Structure_Factor(1, 1, 1, 1, 3, 0, 1, h, 0.1f, r1);
    EXPECT_NEAR(r0, r1, 1e-4 * r0);
  }
}

}  // namespace

// The closing checks of the set-up: every refined parameter number carried by some value, and
// points of zero variance repaired.
#include <gtest/gtest.h>

#include <string>

#include "base/setup_state.h"

#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "setup/prepare_refinement.h"
#include "setup_fixture.h"

namespace tarnvale {
namespace {

// Runs the closing set-up steps one at a time on a one-pattern run and checks what they leave in
// the global model, the setup state and the listing. Every test starts from a freshly built run,
// fills just the slots its step reads, calls the step and compares the results. The listing unit
// is already open when the run is built, because the file member is constructed before SetUp.
// Conversions meant to happen once are called twice.
class SetupChecksTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::Make_Small_Run(1, 50, 20); }
  testing::Run_Files files_;
};

TEST_F(SetupChecksTest, EveryParameterNumberReachesTheMatrixOrTheRunStops) {
  // Number 1 on a global value, 2 on a phase parameter, 3 on an atom parameter.
  PCR.Nph = 1;
  PCR_Phases[1].Nat = 1;
  PCR_Patterns[1].GLB_Aux[1] = 1.0f;
  PAR_Aux(1, 1, 1) = 2.0f;
  // The Aux arrays hold parameter numbers stored as floats, beside the values they refine. With 1,
  // 2 and 3 placed here a count of 3 is complete, while a count of 4 leaves number 4 without a
  // carrier.
  PCR_Atoms[1].Atom_Aux[4] = 3.0f;
  Check_Normal_Matrix_Holes(3);  // returns: no hole
  // The stop ends the process, so it runs in a child; redirecting the boxes inside the block
  // leaves the parent's message backend alone.
  EXPECT_EXIT(
      {
        testing::Boxes_To_Stderr();
        Check_Normal_Matrix_Holes(4);
      },
      ::testing::ExitedWithCode(1), "Hole\\(s\\) in the Normal Matrix");
}

TEST_F(SetupChecksTest, ZeroVariancePointsGetUnitIntensityAndALargeVariance) {
  PCR_Patterns[1].NPTS = 3;
  // These values bracket the limit: 0 and 1.0e-6 are repaired, 2.0e-6 is left as it is.
  const float var[] = {0.0f, 1.0e-6f, 2.0e-6f};
  for (int i = 1; i <= 3; ++i) {
    Pattern_Arrays.TXV(i, 1) = 10.0f + static_cast<float>(i);
    Pattern_Arrays.Y(i, 1) = 0.0f;
    Pattern_Arrays.VAR(i, 1) = var[i - 1];
  }
  Fix_Zero_Variance_Points(1);
  const float want_y[] = {1.0f, 1.0f, 0.0f};
  const float want_var[] = {1.0e6f, 1.0e6f, 2.0e-6f};
  for (int i = 1; i <= 3; ++i) {
    EXPECT_FLOAT_EQ(Pattern_Arrays.Y(i, 1), want_y[i - 1]);
    EXPECT_FLOAT_EQ(Pattern_Arrays.VAR(i, 1), want_var[i - 1]);
  }
  // Text closes unit 7, so it is read after the step has written everything.
  const std::string listing = files_.Text(7);
  EXPECT_TRUE(testing::Has_Line(listing,
                                " => Zero counts at step no.      1 at 2theta/TOF/E(KeV):        11.0000"
                                "  Intensity fixed to 1.0 and variance to 1E6"))
      << listing;
  EXPECT_FALSE(listing.find("step no.      3") != std::string::npos);
}

TEST_F(SetupChecksTest, TheAtomListingGivesSiteMultiplicitiesAndTheMultipleCellMatrix) {
  testing::Set_Phase_Symmetry(1, "P m -3 m", 4.0f, 4.0f, 4.0f, 90.0f, 90.0f, 90.0f);
  PCR_Phase_Type& ph = PCR_Phases[1];
  ph.Nat = 2;
  ph.Jdi = -2;
  ph.Cell_Transformation = {{{2, 0, 0}, {0, 2, 0}, {0, 0, 1}}};
  // Each origin component is listed as the fourth number of its matrix row, so row 1 ends in
  // 0.50000 and row 3 in 0.25000.
  ph.Cell_Origin = {0.5f, 0.0f, 0.25f};
  const char* labels[] = {"Ti", "O"};
  const float z[] = {0.0f, 0.5f};
  for (int i = 1; i <= 2; ++i) {
    PCR_Atom_Type& a = PCR_Atoms[i];
    a.Atom = labels[i - 1];
    a.Typ = labels[i - 1];
    a.Atom_Par = {};
    a.Atom_Par[3] = z[i - 1];  // Ti at the origin (1a), O at 0 0 1/2 (3d)
    a.Atom_Par[5] = 1.0f;
  }
  List_Phase_Atoms(1);
  EXPECT_EQ(Setup_State.Site_Multiplicity[1], 1);
  // The cubic axes carry 0 0 1/2 to 1/2 0 0 and 0 1/2 0 as well, which makes three sites.
  EXPECT_EQ(Setup_State.Site_Multiplicity[2], 3);
  const std::string listing = files_.Text(7);
  for (const char* line : {" => Transformation Matrix for Multiple Cell coordinate calculations: ",
                           "    Transpose of International Tables convention :   (a',b',c')t = M . (a, b, c)t  ",
                           "   2.0   0.0   0.0 0.50000", "   0.0   0.0   1.0 0.25000"})
    EXPECT_TRUE(testing::Has_Line(listing, line)) << line << "\n" << listing;
}

TEST_F(SetupChecksTest, RefinedCellParametersStartFromTheCellNotItsReciprocalCoefficients) {
  // Parameters 1, 2, 3 on a, c and gamma of a phase in pattern 1.
  PCR_Phase_Type& ph = PCR_Phases[1];
  ph.Contrib[1] = 1;
  const float cell[] = {3.2f, 3.2f, 5.2f, 90.0f, 90.0f, 120.0f};
  for (int j = 1; j <= 6; ++j) {
    ph.Cell_Pattern(j, 1) = cell[j - 1];
    // Slots 6 to 11 get 0.1 to 0.6, so a start value wrongly taken from them would show as 0.1
    // instead of 3.2 for a.
    PAR(1, 5 + j, 1) = 0.1f * static_cast<float>(j);  // reciprocal coefficients
  }
  PAR_Aux(1, 6, 1) = 1.0f;
  PAR_Aux(1, 8, 1) = 2.0f;
  PAR_Aux(1, 11, 1) = 3.0f;
  for (int laue : {14, 10}) {
    SCOPED_TRACE(laue);
    ph.Magnetic.Laue = laue;
    // The marker is reset on each pass; otherwise the 120 stored for class 14 would hide that
    // class 10 skips gamma.
    for (int i = 1; i <= 3; ++i) Refined_Params.VALX[i] = -1.0f;
    Refresh_Cell_Values();
    EXPECT_FLOAT_EQ(Refined_Params.VALX[1], 3.2f);
    EXPECT_FLOAT_EQ(Refined_Params.VALX[2], 5.2f);
    // gamma is not refreshed in a hexagonal Laue class.
    EXPECT_FLOAT_EQ(Refined_Params.VALX[3], laue == 10 ? -1.0f : 120.0f);
  }
}

TEST_F(SetupChecksTest, LayeredCoordinatesBecomeFractionsOnce) {
  testing::Set_Phase_Symmetry(1, "P 1", 4.0f, 5.0f, 20.0f, 90.0f, 90.0f, 90.0f);
  PCR_Phase_Type& ph = PCR_Phases[1];
  ph.Nat = 2;
  ph.Layer_Axis = 3;
  ph.Cell_Pattern(3, 1) = 20.0f;
  PCR_Atoms[1].Atom_Par = {};
  PCR_Atoms[1].Atom_Par[1] = 0.25f;
  PCR_Atoms[1].Atom_Par[3] = 10.0f;
  PCR_Atoms[2].Atom_Par[3] = 5.0f;
  Convert_Layer_Coordinates(1);
  // 10 / 20 gives 0.5; a repeated division would give 0.025.
  Convert_Layer_Coordinates(1);  // a second call changes nothing
  EXPECT_FLOAT_EQ(PCR_Atoms[1].Atom_Par[3], 0.5f);
  EXPECT_FLOAT_EQ(PCR_Atoms[2].Atom_Par[3], 0.25f);
  EXPECT_FLOAT_EQ(PCR_Atoms[1].Atom_Par[1], 0.25f);
  EXPECT_TRUE(ph.Layer_Coordinates_Scaled);
  // A phase without a layer axis keeps its coordinates.
  ph.Layer_Axis = 0;
  // Clearing the flag leaves the zero axis as the one reason to skip the conversion.
  ph.Layer_Coordinates_Scaled = false;
  Convert_Layer_Coordinates(1);
  EXPECT_FLOAT_EQ(PCR_Atoms[1].Atom_Par[3], 0.5f);
  EXPECT_FALSE(ph.Layer_Coordinates_Scaled);
}

}  // namespace
}  // namespace tarnvale

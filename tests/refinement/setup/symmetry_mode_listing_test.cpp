// The symmetry-mode listing of a mode phase and the check of the atom labels of its records.
#include <gtest/gtest.h>

#include <string>

#include "setup_fixture.h"

#include "model/pcr_phase_model.h"
#include "setup/symmetry_mode_listing.h"

namespace tarnvale::testing {
namespace {

class Modes_Test : public ::testing::Test {
 protected:
  // The mode tables are sized here before any record is stored; their first index is the record,
  // the second the phase. The phase gets one record that fits an atom and one that doesn't, and
  // both tests build on this state.
  void SetUp() override {
    Make_Small_Run(1, 20, 50, 20);
    Mode_Tables.Vector_Modes = quellix::Table2<Vector_Mode_Type, 0, 0>(5, 17);
    Mode_Tables.Magnetic_Modes = quellix::Table2<Magnetic_Mode_Type, 0, 0>(5, 17);
    Mode_Tables.Scalar_Modes = quellix::Table2<Scalar_Mode_Type, 0, 0>(5, 17);
    PCR_Phase_Type& ph = PCR_Phases[1];
    ph.Nat = 2;
    PCR_Atoms[Atom_Offset(1) + 1].Atom = "Ti1";
    PCR_Atoms[Atom_Offset(1) + 2].Atom = "O1";
    ph.N_vector_modes = 2;
    // The number after the representation name is the coefficient, listed in the last column; the
    // three after it are the polarisation vector. The padded label must still match atom Ti1.
    Mode_Tables.Vector_Modes(1, 1) = {1, "Ti1   ", "GM4-", 0.5f, 1.0f, 0.0f, 0.0f};
    // The phase has only Ti1 and O1, so this record must be reported as not applied.
    Mode_Tables.Vector_Modes(2, 1) = {1, "O2", "GM4-", 0.5f, -0.5f, 0.0f, 0.0f};
    ph.N_Amplitudes = 1;
    // Amplitude k takes its name from Furth_Name[k] and its value and code from slot
    // Default_PAR_Last_Used + k.
    ph.Furth_Name[1] = "A_GM4-";
    ph.PAR(Default_PAR_Last_Used + 1, 1) = 0.12f;
    ph.PAR_Code(Default_PAR_Last_Used + 1, 1) = 81.0f;
  }
};

TEST_F(Modes_Test, StructuralModesAndLabelCheck) {
  PCR_Phases[1].Jbt = 6;
  Run_Files files;
  List_Symmetry_Modes(1);
  const std::string out = files.Text(7);
  for (const char* line :
       {" ==>  Polarisation Vectors of Symmetry Modes for each atom ", "      Number of vector modes:    2",
        "       1        Ti1           GM4-            1.000000  0.000000  0.000000    0.500000",
        "  W A R N I N G! The following polarisation vector contribution not applied ",
        "       1        O2            GM4-           -0.500000  0.000000  0.000000",
        "  The atom label O2 is not in the asymmetric unit! ", " ==>   Amplitudes of Symmetry Modes  ",
        "       Number of independent modes:    1", "      A_GM4-                 0.120000             81.0000"})
    EXPECT_TRUE(Has_Line(out, line)) << line << "\n" << out;
  // The label with trailing blanks matches its atom: one warning only.
  EXPECT_EQ(out.find("The atom label Ti1"), std::string::npos);
  // With Jbt 6 and no magnetic or scalar records, neither of those sections may appear.
  EXPECT_EQ(out.find("Magnetic Symmetry Modes"), std::string::npos);
  EXPECT_EQ(out.find("Occupational"), std::string::npos);
}

TEST_F(Modes_Test, MagneticAmplitudesFollowTheStructuralOnes) {
  PCR_Phase_Type& ph = PCR_Phases[1];
  // The value -6 makes the listing add the magnetic modes to the structural ones kept from SetUp.
  ph.Jbt = -6;
  ph.N_magnetic_modes = 1;
  Mode_Tables.Magnetic_Modes(1, 1) = {1, "Ti1", "mGM4+", 1.0f, 1.0f, 0.0f, 0.0f};
  ph.N_Mag_Amplitudes = 1;
  // Magnetic amplitudes are numbered on from the structural ones: with N_Amplitudes = 1 the first
  // magnetic one is entry 2, for the name and the parameter slot alike.
  ph.Furth_Name[2] = "A_mGM4+";
  ph.PAR(Default_PAR_Last_Used + 2, 1) = 2.5f;
  Run_Files files;
  List_Symmetry_Modes(1);
  const std::string out = files.Text(7);
  EXPECT_TRUE(Has_Line(out, " ==>   Amplitudes of Magnetic Symmetry Modes  "));
  EXPECT_TRUE(Has_Line(out, "      A_mGM4+                2.500000              0.0000")) << out;
  // If the structural name were missing, find would give npos, the largest value, and the
  // comparison would fail too.
  EXPECT_LT(out.find("A_GM4-"), out.find("A_mGM4+"));
}

}  // namespace
}  // namespace tarnvale::testing

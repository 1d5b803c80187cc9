// The symmetry-modes atoms page without its window: vectors and amplitudes shown and stored, the
// phase's own block of the vector table grown without dropping another phase's vectors, refused
// cells storing nothing, and an OK without an edit writing the same control file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "editor_fixture.h"
#include "file_commands.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "symmetry_modes_page.h"

namespace tarnvale::editor {
namespace {

class Symmetry_Modes_Page_Test : public testing_support::Editor_Directory {
 protected:
  Symmetry_Modes_Page_Test() { example_data_ = testing_support::All_Example_Data(); }
};

TEST_F(Symmetry_Modes_Page_Test, OK_Without_Edit_Writes_The_Same_File) {
  Load_Example("modes_pto");
  ASSERT_TRUE(Save_Control_File());
  const std::string before = Read("modes_pto.pcr");
  std::string message;
  Symmetry_Modes_Page page = Fill_Symmetry_Modes_Page(1);
  EXPECT_EQ(page.Atoms.Title, "Atoms Information (Symmetry Modes): Phase  1  ");
  EXPECT_GT(page.Vector_Count, 0);
  EXPECT_GT(page.Amplitude_Count, 0);
  EXPECT_EQ(page.Vectors.Row_Labels[1], "Vector #  1");
  EXPECT_EQ(page.Amplitudes.Row_Labels[1], "Mode #  1");
  ASSERT_TRUE(Read_Ref_Atoms_Symmetry_Modes(1, Atom_Offset(1), page, message)) << message;
  ASSERT_TRUE(Save_Control_File());
  EXPECT_EQ(Read("modes_pto.pcr"), before);
}

TEST_F(Symmetry_Modes_Page_Test, Own_Block_And_Amplitudes) {
  Init_PCR_Defaults();
  PCR.NPATT = 1;
  PCR.Nph = 2;
  for (int p : {1, 2}) {
    PCR_Phases[p].Nat = 1;
    PCR_Phases[p].Jbt = 6;
    PCR_Phases[p].N_vector_modes = 1;
    PCR_Atoms[p] = PCR_Atom_Type{};
    PCR_Atoms[p].Atom = p == 1 ? "Pb" : "Ti";
  }
  Mode_Tables.Vector_Modes = quellix::Table2<Vector_Mode_Type, 0, 0>(2, PCR_Max_Phases + 1);
  Mode_Tables.Vector_Modes(1, 1) = {1, "Pb", "GM4-", 0.5f, 1.0f, 0.0f, 0.0f};  // Nm, Atm, Irrep, Coeff, Vx, Vy, Vz
  Mode_Tables.Vector_Modes(1, 2) = {1, "Ti", "GM4-", 0.25f, 0.0f, 0.0f, 1.0f};
  PCR_Phases[1].N_Amplitudes = 1;
  PCR_Phases[1].Furth = 1;
  PCR_Phases[1].Furth_Name[1] = "GM4-_1";
  PAR(1, 98, 1) = 0.123456f;
  PAR_Code(1, 98, 1) = 21.0f;
  Symmetry_Modes_Page page = Fill_Symmetry_Modes_Page(1);
  EXPECT_EQ(page.Vectors.At(3, 1).Text, "GM4-");
  EXPECT_EQ(page.Vectors.At(7, 1).Text, "0.500000");
  EXPECT_EQ(page.Amplitudes.At(2, 1).Colour, Colour_Refin);
  // A second vector and a second amplitude for phase 1.
  Symmetry_Modes_Vectors_Changed(page, 2);
  const char* row[] = {"2", "Pb", "GM5-", "0", "1", "0", "0.75"};
  for (int c = 1; c <= 7; ++c) page.Vectors.At(c, 2).Text = row[c - 1];
  Symmetry_Modes_Amplitudes_Changed(page, 2);
  std::string message;
  EXPECT_FALSE(Read_Ref_Atoms_Symmetry_Modes(1, Atom_Offset(1), page, message));
  EXPECT_EQ(message, "Some cells are undefined (IV)");
  EXPECT_EQ(PCR_Phases[1].N_vector_modes, 1);
  page.Amplitudes.At(1, 2).Text = "GM5-_1";
  page.Amplitudes.At(2, 2).Text = "0.01";
  page.Amplitudes.At(4, 2).Text = "1";
  Symmetry_Modes_Amplitude_Button(page, 1060);
  ASSERT_TRUE(Read_Ref_Atoms_Symmetry_Modes(1, Atom_Offset(1), page, message)) << message;
  EXPECT_EQ(PCR_Phases[1].N_vector_modes, 2);
  EXPECT_EQ(PCR_Phases[1].N_Amplitudes, 2);
  EXPECT_EQ(PCR_Phases[1].Furth, 2);
  EXPECT_EQ(PCR_Phases[1].PAR_Last_Used, 99);
  EXPECT_EQ(Mode_Tables.Vector_Modes(2, 1).Irrep, "GM5-");
  // The other phase's block is kept.
  EXPECT_EQ(Mode_Tables.Vector_Modes(1, 2).Atm, "Ti");
  EXPECT_EQ(Mode_Tables.Vector_Modes(1, 2).Coeff, 0.25f);
  EXPECT_EQ(PAR(1, 98, 1), 0.123456f);
  EXPECT_EQ(PAR_Code(1, 98, 1), 21.0f);
  EXPECT_EQ(PAR_Code(1, 99, 1), 1.0f);
  EXPECT_EQ(PCR_Phases[1].Amp_State[2], 1);
  // An unreadable vector component: "(III)".
  page = Fill_Symmetry_Modes_Page(1);
  page.Vectors.At(5, 1).Text = "?";
  EXPECT_FALSE(Read_Ref_Atoms_Symmetry_Modes(1, Atom_Offset(1), page, message));
  EXPECT_EQ(message, "Some cells are undefined (III)");
}

}  // namespace
}  // namespace tarnvale::editor

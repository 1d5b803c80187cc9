// The Output dialog's phase page without its window: drawing, overlap, distance and atom-file
// switches shown and stored, the distance grid laid out by the largest ion counts, refused
// values that store nothing, and an OK without change that writes the same file.
#include <gtest/gtest.h>

#include <string>

#include "editor_fixture.h"
#include "file_commands.h"
#include "output_phase_pages.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"

namespace tarnvale::editor {
namespace {

class Output_Phases : public testing_support::Editor_Directory {
 protected:
  Output_Phases() { example_data_ = {{"pnma_x.dat", "pnma_n.dat"}, {}}; }
  void Save_And_Reload() {
    Mark_Model_Changed();
    ASSERT_TRUE(Save_Control_File());
    ASSERT_TRUE(Load_Control_File()) << (Reported_Messages.empty() ? "" : Reported_Messages.back());
  }
};

TEST_F(Output_Phases, OK_Without_Edit_Writes_The_Same_File) {
  for (const char* example : {"pnma_n", "pnma_x", "mix_x", "rigid_n", "fr_fe", "sa_mag", "mag_k"}) {
    Load_Example(example);
    ASSERT_TRUE(Save_Control_File());
    const std::string before = Read(std::string(example) + ".pcr");
    std::string message;
    ASSERT_TRUE(Store_Output_Phases(Fill_Output_Phases(), message)) << example << message;
    Mark_Model_Changed();
    ASSERT_TRUE(Save_Control_File());
    EXPECT_EQ(Read(std::string(example) + ".pcr"), before) << example;
  }
}

TEST_F(Output_Phases, Distances_Bond_Valence_And_Atom_Files) {
  Load_Example("pnma_x");
  Output_Phase_Controls c = Fill_Output_Phases();
  ASSERT_TRUE(c.Distances_Enabled);
  ASSERT_EQ(c.Distances.Last(), 1);
  EXPECT_EQ(c.Cation_Columns, 0);
  Distance_Row& r = c.Distances[1];
  r.GC = r.BVS = true;
  Output_Phase_Pages('M', c, 1524, 1, 4);
  EXPECT_TRUE(r.Distances_Editable && r.Bvs_Editable);
  EXPECT_EQ(r.Distance, "2.5000");  // the phase's value to start from
  r.Distance = "3.2";
  r.Angle = "-1";
  r.Cations = "2";
  r.Anions = "1";
  r.Tolerance = "-5";
  Output_Phase_Pages('M', c, 1524, 1, 5);
  EXPECT_EQ(c.Cation_Columns, 2);
  ASSERT_EQ(c.Distances[1].Cation_Names.size(), 2u);
  c.Distances[1].Cation_Names = {"Ca+2", "Ti+4"};
  c.Distances[1].Anion_Names = {"O-2"};
  // Drawing rows are alternatives.
  c.Drawing[1][1] = true;
  c.Drawing[2][1] = true;
  Output_Phase_Pages('M', c, 1523, 2, 1);
  EXPECT_FALSE(c.Drawing[1][1]);
  std::string message;
  ASSERT_TRUE(Store_Output_Phases(c, message)) << message;
  EXPECT_EQ(PCR_Phases[1].Jdi, 3);
  EXPECT_EQ(PCR_Phases[1].BV_Calc, "BVS");
  EXPECT_EQ(PCR_Phases[1].Jvi, 2);
  EXPECT_FLOAT_EQ(PCR_Phases[1].Max_Ang, 0.0f);  // negative stored as 0
  EXPECT_FLOAT_EQ(PCR_Phases[1].Tolerance, 0.0f);
  EXPECT_EQ(PCR_Phases[1].More, 1);
  Save_And_Reload();
  EXPECT_EQ(PCR_Phases[1].Jdi, 3);
  EXPECT_EQ(PCR_Phases[1].N_cations, 2);
  EXPECT_EQ(PCR_Phases[1].Cation_Name[2], "Ti+4");
  EXPECT_FLOAT_EQ(PCR_Phases[1].Max_dst, 3.2f);
  // Shown again: both boxes, and the atom-file column taken by the geometric calculations.
  c = Fill_Output_Phases();
  EXPECT_TRUE(c.Distances[1].GC && c.Distances[1].BVS);
  EXPECT_TRUE(c.Atoms_Read_Only[1]);
  EXPECT_TRUE(c.Atoms_Read_Only[2]);
  EXPECT_EQ(c.Atom_Columns, 10);
  // Only BVS: Jdi 4.
  c.Distances[1].GC = false;
  ASSERT_TRUE(Store_Output_Phases(c, message));
  EXPECT_EQ(PCR_Phases[1].Jdi, 4);
  // Refused: a count over 30 or a distance that is no number stores nothing.
  for (const auto& [cations, distance] : {std::pair<std::string, std::string>{"31", "3.0"}, {"2", "far"}}) {
    Output_Phase_Controls bad = Fill_Output_Phases();
    bad.Distances[1].GC = true;
    bad.Distances[1].Cations = cations;
    bad.Distances[1].Distance = distance;
    EXPECT_FALSE(Store_Output_Phases(bad, message)) << cations << distance;
    EXPECT_EQ(message, "Input values are incorrect");
    EXPECT_EQ(PCR_Phases[1].Jdi, 4);
  }
  // The atom file of a phase without distances.
  c = Fill_Output_Phases();
  c.Distances[1].BVS = false;
  c.Atoms[2][1] = true;
  ASSERT_TRUE(Store_Output_Phases(c, message));
  EXPECT_EQ(PCR_Phases[1].Jdi, 0);  // the distances went, and the column was read-only when shown
  c = Fill_Output_Phases();
  EXPECT_FALSE(c.Atoms_Read_Only[1]);
  c.Atoms[3][1] = true;
  ASSERT_TRUE(Store_Output_Phases(c, message));
  EXPECT_EQ(PCR_Phases[1].Jdi, 2);
}

TEST_F(Output_Phases, Overlap_Only_For_Jbt_2) {
  Load_Example("pnma_x");
  Output_Phase_Controls c = Fill_Output_Phases();
  c.Overlap[1] = true;
  std::string message;
  ASSERT_TRUE(Store_Output_Phases(c, message));
  EXPECT_EQ(PCR_Phases[1].Jvi, 0);
  PCR_Phases[1].Jbt = 2;
  c = Fill_Output_Phases();
  EXPECT_TRUE(c.Overlap_Enabled);
  c.Overlap[1] = true;
  ASSERT_TRUE(Store_Output_Phases(c, message));
  EXPECT_EQ(PCR_Phases[1].Jvi, 11);
  c = Fill_Output_Phases();
  EXPECT_TRUE(c.Overlap[1]);
  EXPECT_FALSE(c.Drawing[1][1] || c.Drawing[2][1]);
  ASSERT_TRUE(Store_Output_Phases(c, message));
  EXPECT_EQ(PCR_Phases[1].Jvi, 11);
}

}  // namespace
}  // namespace tarnvale::editor

// The Patterns dialog without its window: labels and button states, navigation with the weight
// stored on the way, Add from a reset slot (a deleted pattern's values never come back), Delete
// through the model's pattern removal (a failed resize of the run arrays shown and the model left
// alone), the limit of seven, and the forms a save writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "editor_fixture.h"
#include "file_commands.h"
#include "model_operations.h"
#include "patterns_dialog.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "base/run_arrays.h"

namespace tarnvale::editor {
namespace {

class Patterns_Dialog : public testing_support::Editor_Directory {
 protected:
  Patterns_Dialog() { example_data_ = {{"pnma_x.dat", "pnma_n.dat"}, {}}; }
  // A control file of the examples, or one made here, with the data files it names.
  void Load_Example_With_Files(const std::string& example) {
    for (const auto& e : std::filesystem::directory_iterator(Examples())) {
      const std::string name = e.path().filename().string();
      if (e.is_regular_file() &&
          (name.rfind(example, 0) == 0 || name == "si.dat" || name == "pnma_x.dat" || name == "pnma_n.dat"))
        Write(name, Read(e.path().string()));
    }
    Editor.Code_File = example;
    ASSERT_TRUE(Load_Control_File()) << example;
  }
  void Save_And_Reload() {
    Mark_Model_Changed();
    ASSERT_TRUE(Save_Control_File());
    ASSERT_TRUE(Load_Control_File()) << (Reported_Messages.empty() ? "" : Reported_Messages.back())
                                     << Read(Editor.Code_File + ".pcr");
  }
};

TEST_F(Patterns_Dialog, OK_Without_Change_Writes_The_Same_File) {
  // Weights of more digits than the dialog shows ("(f6.4)") are kept as read.
  Write("weights.pcr", [] {
    std::string text = Read((Examples() / "pnma_xn.pcr").string());
    const std::size_t at = text.find("W_PAT   1.000   1.000");
    return at == std::string::npos ? std::string() : text.replace(at, 21, "W_PAT   0.12345   0.87654");
  }());
  for (const char* example : {"pnma_n", "pnma_x", "pnma_xn", "mix_x", "rigid_n", "fr_fe", "sa_mag", "two_patterns_si",
                              "tof_banks", "weights"}) {
    SCOPED_TRACE(example);
    Load_Example_With_Files(example);
    ASSERT_TRUE(Save_Control_File());
    const std::string before = Read(std::string(example) + ".pcr");
    // OK at once, and after stepping through every pattern (each weight stored on the way).
    for (const bool step : {false, true}) {
      Patterns_Controls c = Open_Patterns();
      for (int p = 1; step && p <= PCR.NPATT; ++p)
        Patterns_Step(c, p < PCR.NPATT ? Patterns_Command::Next : Patterns_Command::First);
      Close_Patterns(c);
      Mark_Model_Changed();
      ASSERT_TRUE(Save_Control_File());
      EXPECT_EQ(Read(std::string(example) + ".pcr"), before) << step;
    }
  }
  // The weights are written as the file gave them, not normalised and rounded.
  EXPECT_NE(Read("weights.pcr").find("W_PAT   0.12345 0.87654"), std::string::npos)
      << Read("weights.pcr").substr(0, 300);
}

TEST_F(Patterns_Dialog, Empty_Model_And_Add) {
  New_Control_File();
  Patterns_Controls c = Open_Patterns();
  EXPECT_EQ(c.Label, "Pattern: 0/0");
  EXPECT_FALSE(c.Pages);
  EXPECT_FALSE(c.Delete);
  EXPECT_FALSE(c.Weight_Enabled);
  EXPECT_TRUE(c.Add);
  Patterns_Step(c, Patterns_Command::Add);
  EXPECT_EQ(c.Label, "Pattern: 1/1");
  EXPECT_EQ(c.Weight, "1.0000");
  EXPECT_TRUE(c.Pages);
  EXPECT_TRUE(c.Delete);
  EXPECT_FALSE(c.Next);
  EXPECT_EQ(PCR.NPATT, 1);
  EXPECT_FLOAT_EQ(PCR_Patterns[1].Lambda1, 1.54056f);
}

TEST_F(Patterns_Dialog, Single_Pattern_Form_And_Weights) {
  Load_Example("pnma_n");
  Patterns_Controls c = Open_Patterns();
  EXPECT_EQ(c.Label, "Pattern: 1/1");
  EXPECT_FALSE(c.Weight_Enabled);  // single-pattern form
  EXPECT_FALSE(c.First || c.Previous || c.Next || c.Last);
  Close_Patterns(c);
  EXPECT_TRUE(PCR.Single_Pattern_Form);
  Patterns_Step(c, Patterns_Command::Add);
  EXPECT_EQ(c.Label, "Pattern: 2/2");
  EXPECT_TRUE(c.First && c.Previous && c.Delete);
  EXPECT_FALSE(c.Next || c.Last);
  c.Weight = "0.5";
  Patterns_Step(c, Patterns_Command::First);  // the weight is stored on the way
  EXPECT_FLOAT_EQ(PCR.W_PAT[2], 0.5f);
  EXPECT_EQ(c.Current, 1);
  EXPECT_TRUE(c.Weight_Enabled);
  EXPECT_TRUE(c.Next && c.Last);
  Close_Patterns(c);
  EXPECT_FALSE(PCR.Single_Pattern_Form);
  // A model of two patterns is written in the multi-pattern form and reads back.
  Data_File(2) = "pnma_x";
  Data_Ext(2) = ".dat";
  Save_And_Reload();
  EXPECT_EQ(PCR.NPATT, 2);
  EXPECT_FLOAT_EQ(PCR.W_PAT[2], 0.5f);
}

TEST_F(Patterns_Dialog, Deleted_Values_Never_Come_Back) {
  Load_Example("pnma_xn");
  ASSERT_EQ(PCR.NPATT, 2);
  const float lambda2 = PCR_Patterns[2].Lambda1;
  const float scale2 = PAR(1, 1, 2);
  Patterns_Controls c = Open_Patterns();
  Patterns_Step(c, Patterns_Command::Last);
  Patterns_Step(c, Patterns_Command::Delete);
  EXPECT_EQ(c.Label, "Pattern: 1/1");
  EXPECT_FALSE(c.Next || c.Last);
  Patterns_Step(c, Patterns_Command::Add);
  EXPECT_EQ(c.Current, 2);
  EXPECT_FLOAT_EQ(PCR_Patterns[2].Lambda1, 0.0f) << lambda2;
  EXPECT_FLOAT_EQ(PAR(1, 1, 2), 0.0f) << scale2;
  EXPECT_FLOAT_EQ(PCR_Phases[1].PAR_Code(1, 2), 0.0f);
  EXPECT_EQ(PCR_Phases[1].Contrib[2], 0);
  EXPECT_FLOAT_EQ(PCR.W_PAT[2], 1.0f);
}

TEST_F(Patterns_Dialog, Delete_Moves_The_Following_Patterns_Down) {
  Load_Example("pnma_xn");
  const float lambda2 = PCR_Patterns[2].Lambda1;
  const float scale2 = PAR(1, 1, 2);
  const std::string data2 = Data_File(2);
  const float a2 = PCR_Phases[1].Cell_Pattern(1, 2);
  Patterns_Controls c = Open_Patterns();
  Patterns_Step(c, Patterns_Command::Delete);  // pattern 1 of 2
  EXPECT_EQ(c.Label, "Pattern: 1/1");
  EXPECT_EQ(PCR.NPATT, 1);
  EXPECT_FLOAT_EQ(PCR_Patterns[1].Lambda1, lambda2);
  EXPECT_FLOAT_EQ(PAR(1, 1, 1), scale2);
  EXPECT_EQ(Data_File(1), data2);
  EXPECT_FLOAT_EQ(PCR_Phases[1].Cell_Pattern(1, 1), a2);
  Close_Patterns(c);
  Save_And_Reload();
  EXPECT_EQ(PCR.NPATT, 1);
  EXPECT_FLOAT_EQ(PCR_Patterns[1].Lambda1, lambda2);
  EXPECT_FLOAT_EQ(PAR(1, 1, 1), scale2);
}

TEST_F(Patterns_Dialog, A_Failed_Resize_Of_The_Run_Arrays_Is_Shown_And_Deletes_Nothing) {
  Load_Example("pnma_xn");
  ASSERT_EQ(PCR.NPATT, 2);
  ASSERT_TRUE(Run_Array_State.Allocated);
  const float lambda1 = PCR_Patterns[1].Lambda1, lambda2 = PCR_Patterns[2].Lambda1;
  const float scale1 = PAR(1, 1, 1), scale2 = PAR(1, 1, 2);
  // The first pattern (moved over by the second) and the last (dropped alone).
  for (const Patterns_Command step : {Patterns_Command::First, Patterns_Command::Last}) {
    Patterns_Controls c = Open_Patterns();
    Patterns_Step(c, step);
    const int shown = c.Current;
    Reported_Messages.clear();
    Run_Array_State.Byte_Limit = 1;
    Patterns_Step(c, Patterns_Command::Delete);
    Run_Array_State.Byte_Limit = INT64_MAX;
    ASSERT_EQ(Reported_Messages.size(), 1u) << shown;
    EXPECT_EQ(Reported_Messages[0], " => Error Allocating the incremented Pattern Arrays");
    EXPECT_EQ(PCR.NPATT, 2) << shown;
    EXPECT_EQ(c.Current, shown);
    EXPECT_EQ(c.Label, "Pattern: " + std::to_string(shown) + "/2");
    EXPECT_FLOAT_EQ(PCR_Patterns[1].Lambda1, lambda1);
    EXPECT_FLOAT_EQ(PCR_Patterns[2].Lambda1, lambda2);
    EXPECT_FLOAT_EQ(PAR(1, 1, 1), scale1);
    EXPECT_FLOAT_EQ(PAR(1, 1, 2), scale2);
  }
  // With room again the same Delete goes through without a message.
  Reported_Messages.clear();
  Patterns_Controls c = Open_Patterns();
  Patterns_Step(c, Patterns_Command::Delete);
  EXPECT_TRUE(Reported_Messages.empty());
  EXPECT_EQ(PCR.NPATT, 1);
  EXPECT_FLOAT_EQ(PCR_Patterns[1].Lambda1, lambda2);
}

TEST_F(Patterns_Dialog, An_Add_Without_Room_In_The_Run_Arrays_Is_Shown_And_Adds_Nothing) {
  Load_Example("pnma_xn");
  ASSERT_EQ(PCR.NPATT, 2);
  ASSERT_TRUE(Run_Array_State.Allocated);
  Patterns_Controls c = Open_Patterns();
  Reported_Messages.clear();
  Run_Array_State.Byte_Limit = 1;
  Patterns_Step(c, Patterns_Command::Add);
  Run_Array_State.Byte_Limit = INT64_MAX;
  ASSERT_EQ(Reported_Messages.size(), 1u);
  EXPECT_EQ(Reported_Messages[0], " => Error Allocating the incremented Pattern Arrays");
  EXPECT_EQ(PCR.NPATT, 2);
  EXPECT_EQ(c.Label, "Pattern: 2/2");
  // With room again the Add goes through without a message.
  Reported_Messages.clear();
  Patterns_Step(c, Patterns_Command::Add);
  EXPECT_TRUE(Reported_Messages.empty());
  EXPECT_EQ(PCR.NPATT, 3);
  EXPECT_EQ(c.Label, "Pattern: 3/3");
}

TEST_F(Patterns_Dialog, Seven_Patterns_At_Most_And_More_Kept_As_Read) {
  Load_Example("pnma_n");
  Patterns_Controls c = Open_Patterns();
  for (int k = 0; k < 8; ++k) Patterns_Step(c, Patterns_Command::Add);
  EXPECT_EQ(PCR.NPATT, 7);
  EXPECT_EQ(c.Label, "Pattern: 7/7");
  EXPECT_FALSE(c.Add);
  // A model read with nine patterns keeps them: Add leaves the count alone.
  for (int k = 0; k < 2; ++k) {
    ASSERT_TRUE(Add_Pattern_Slot());
    ++PCR.NPATT;
  }
  c = Open_Patterns();
  Patterns_Step(c, Patterns_Command::Add);
  EXPECT_EQ(PCR.NPATT, 9);
  EXPECT_EQ(c.Label, "Pattern: 9/9");
  PCR.Cry = 1;
  EXPECT_FALSE(Open_Patterns().Background);
}

}  // namespace
}  // namespace tarnvale::editor

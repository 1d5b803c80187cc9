// Deleting a phase or a pattern from a model read from a shipped file: the file then written
// equals the one written from a file made by hand without it, and reads back with the later
// phase's atoms in the first places, or the later pattern's values in the freed place.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "editor_fixture.h"
#include "editor_state.h"
#include "file_commands.h"
#include "model_operations.h"
#include "pcr/pcr_model.h"
#include "pcr/pcr_phase_model.h"

namespace tarnvale::editor {
namespace {

namespace fs = std::filesystem;

class Model_Deletions : public testing_support::Editor_Directory {
 protected:
  void SetUp() override {
    Editor_Directory::SetUp();
    fs::copy(Examples(), ".", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }
  void Load(const std::string& code) {
    Editor.Code_File = code;
    ASSERT_TRUE(Load_Control_File()) << code << ": " << (Reported_Messages.empty() ? "" : Reported_Messages.back());
  }
  // The file the model writes, always under one name (the name is written into it).
  std::string Written(const std::string& code) {
    Editor.Code_File = "written";
    EXPECT_TRUE(Save_Control_File()) << code;
    return Read("written.pcr");
  }
  // The block of phase n: from its "Data for PHASE" header to the next phase's (or the end of
  // the phases), its header line with the number left out.
  static std::string Phase_Block(const std::string& text, int n) {
    const std::string mark = "!  Data for PHASE number:";
    std::size_t at = 0;
    for (int k = 1; k <= n; ++k) {
      at = text.find(mark, k == 1 ? 0 : at + 1);
      if (at == std::string::npos) return {};
    }
    std::size_t end = text.find(mark, at + 1);
    if (end == std::string::npos) end = text.size();
    std::string block = text.substr(at, end - at);
    const std::size_t number_end = block.find("==>");
    return number_end == std::string::npos ? block : block.substr(number_end);
  }
};

TEST_F(Model_Deletions, TheFirstOfTwoPhasesDeletedWritesTheFileMadeWithoutIt) {
  for (const char* example : {"mix_x", "mag_k", "mag_mnx"}) {
    Load(example);
    ASSERT_EQ(PCR.Nph, 2) << example;
    ASSERT_FALSE(Phase_Block(Written(example), 2).empty()) << example;
    const int second_atoms = PCR_Phases[2].Nat;
    const std::string second_name = PCR_Phases[2].Phase_Name;
    std::vector<std::string> labels;
    for (int a = 1; a <= second_atoms; ++a) labels.push_back(PCR_Atoms[static_cast<std::size_t>(PCR_Phases[1].Nat + a)].Atom);

    ASSERT_TRUE(Delete_Phase(1)) << example;
    PCR.Nph = 1;
    const std::string left = Written(example);
    EXPECT_TRUE(Phase_Block(left, 2).empty()) << example;

    // The same model written from the file made by hand without the first phase, read under
    // the example's name (its data-file name is written).
    Write(std::string(example) + ".pcr",
          Read((fs::path(TARNVALE_TEST_DATA) / "editor_deletions" / (std::string(example) + "_without_phase1.pcr")).string()));
    Load(example);
    EXPECT_EQ(Written(example), left) << example;

    // The deleted model as written reads back with the second phase's atoms first.
    Write("written.pcr", left);
    Load("written");
    EXPECT_EQ(PCR.Nph, 1) << example;
    EXPECT_EQ(PCR_Phases[1].Nat, second_atoms) << example;
    EXPECT_EQ(PCR_Phases[1].Phase_Name, second_name) << example;
    for (int a = 1; a <= second_atoms; ++a) EXPECT_EQ(PCR_Atoms[static_cast<std::size_t>(a)].Atom, labels[static_cast<std::size_t>(a - 1)]) << example;
  }
}

TEST_F(Model_Deletions, TheMiddleOfThreePatternsDeletedWritesTheFileMadeWithoutIt) {
  Load("tof_banks");
  ASSERT_EQ(PCR.NPATT, 3);
  const float third_scale = PAR(1, 1, 3), third_zero = PCR_Patterns[3].GLB[1];
  const std::string third_file = Data_File(3);
  int deleted = 2;
  ASSERT_TRUE(Delete_Pattern(deleted));
  PCR.NPATT = 2;
  EXPECT_EQ(PAR(1, 1, 2), third_scale);
  EXPECT_EQ(PCR_Patterns[2].GLB[1], third_zero);
  EXPECT_EQ(Data_File(2), third_file);
  // Each pattern takes the bank of its number from the resolution file: the saved model names
  // a file of the first and third banks, as the file made by hand does.
  for (int p = 1; p <= 2; ++p) Resolution_File(p) = "tof_banks13.irf";
  const std::string left = Written("tof_banks");
  Write("tof_banks13.irf", Read((fs::path(TARNVALE_TEST_DATA) / "editor_deletions" / "tof_banks13.irf").string()));

  // Both read back: the model saved and the file made by hand without the second bank.
  Write("written.pcr", left);
  Load("written");
  EXPECT_EQ(PCR.NPATT, 2);
  EXPECT_EQ(PAR(1, 1, 2), third_scale);
  const std::string read_back = Written("tof_banks");
  Write("tof_banks.pcr", Read((fs::path(TARNVALE_TEST_DATA) / "editor_deletions" / "tof_banks_without_pattern2.pcr").string()));
  Load("tof_banks");
  EXPECT_EQ(Written("tof_banks"), read_back);

#ifdef TARNCON_EXE
  // The refinement program refines the two banks left.
  if (std::filesystem::exists(TARNCON_EXE)) {
    Write("run.pcr", read_back);
    ASSERT_TRUE(Spawn_Program({TARNCON_EXE, "run"}, fs::current_path().string(), true));
    const std::string listing = Read("run.out");
    ASSERT_FALSE(listing.empty());
    EXPECT_NE(listing.find("tof_banks3.dat"), std::string::npos);
    EXPECT_EQ(listing.find("tof_banks2.dat"), std::string::npos);
    Load("run");
    EXPECT_EQ(PCR.NPATT, 2);
    EXPECT_NE(PAR(1, 1, 2), third_scale);  // the former third bank's scale refined
  }
#endif
  EXPECT_EQ(Data_File(2), third_file);
}

}  // namespace
}  // namespace tarnvale::editor

// Resetting the editor's model: a reset writes the same file whatever the model held before and
// however often it is run, and a control file read into a model that held another file gives
// the model (the written file) that the same file read after a small one gives.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "editor_fixture.h"
#include "file_commands.h"
#include "pcr/pcr_model.h"
#include "pcr/pcr_phase_model.h"

namespace tarnvale::editor {
namespace {

namespace fs = std::filesystem;

// Files that fill much of the model: three patterns, magnetic and symmetry-mode phases,
// commands, single-crystal and electron-diffraction data, rigid bodies.
const char* const Used_Models[] = {"pnma_s", "mag_mnx", "modes_pto", "mix_x", "mag_k", "nacl_sx_two", "ed_nacl", "rigid_n", "fr_fe"};

class Model_Reset : public testing_support::Editor_Directory {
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
};

TEST_F(Model_Reset, AResetModelWritesTheSameFileWhateverItHeld) {
  Load("pnma_x_start");
  Reset_PCR_Model();
  const std::string once = Written("reset_once");
  ASSERT_FALSE(once.empty());
  EXPECT_EQ(PCR.Nph, 1);
  EXPECT_EQ(PCR.NCY, 1);
  EXPECT_EQ(PCR_Patterns[1].Lambda1, 1.54056f);
  Reset_PCR_Model();
  Reset_PCR_Model();
  EXPECT_EQ(Written("reset_twice"), once);
  for (const char* used : Used_Models) {
    Load(used);
    Reset_PCR_Model();
    EXPECT_EQ(Written(std::string("reset_after_") + used), once) << used;
    // Nothing of the phases, atoms or later patterns stays behind.
    EXPECT_EQ(PCR_Phases[2].Nat, 0) << used;
    EXPECT_TRUE(PCR_Phases[1].Phase_Name.find_first_not_of(' ') == std::string::npos) << used;
    EXPECT_TRUE(PCR_Atoms[1].Atom.find_first_not_of(' ') == std::string::npos) << used;
    EXPECT_EQ(PCR_Patterns[2].Lambda1, 0.0f) << used;
    EXPECT_EQ(PCR_Phases[1].PAR(1, 1), 0.001f) << used;
    EXPECT_EQ(PCR_Phases[1].PAR(3, 1), 0.004133f) << used;
  }
}

TEST_F(Model_Reset, AFileReadIntoAUsedModelEqualsItReadAfterASmallOne) {
  for (const char* file : {"pnma_x", "pnma_n", "mix_x", "mag_k", "pnma_s", "modes_pto"}) {
    Load("pnma_x_start");
    Load(file);
    const std::string after_small = Written(std::string("small_") + file);
    for (const char* used : Used_Models) {
      Load(used);
      Load(file);
      EXPECT_EQ(Written(std::string("used_") + used + "_" + file), after_small) << file << " after " << used;
    }
  }
}

}  // namespace
}  // namespace tarnvale::editor

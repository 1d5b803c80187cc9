// Scene files written by the structure optimizer and the stacking-faults program, run as
// processes on shipped inputs, read back by the viewer's reader.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "../../common/tool_process.h"
#include "scene_geometry.h"
#include "scene_reader.h"

#if defined(VARCOSIN_EXE) && defined(STAVEL_EXE)

namespace orrimex {
namespace {

namespace fs = std::filesystem;
using quellix::testing_support::Fresh_Tool_Folder;
using quellix::testing_support::Read_Text_File;
using quellix::testing_support::Run_Tool;

// Runs the two programs as separate processes on shipped inputs and reads the scenes they write
// with the viewer's reader. It is compiled only when the paths of both executables are defined.
// Each test works in a fresh folder, checks the exit status before it opens the scene, and then
// looks at the cell, atoms and bonds in the global scene, which the fixture resets around it.
class Program_Scenes : public ::testing::Test {
 protected:
  void SetUp() override { Reset_Scene(); }
  void TearDown() override { Reset_Scene(); }
};

TEST_F(Program_Scenes, OptimizerSceneOfRutile) {
  const fs::path dir = Fresh_Tool_Folder("viewer_varcosin", "rutile");
  // The program runs on a copy, so its output lands in the test folder and not among the shipped
  // examples.
  fs::copy_file(fs::path(TARNVALE_SOURCE_DIR) / "docs/examples/varcosin/rutile.xtd", dir / "rutile.xtd");
  ASSERT_EQ(Run_Tool(dir, VARCOSIN_EXE, {"rutile.xtd"}), 0) << Read_Text_File(dir / "screen.txt");
  const std::string file = Read_Text_File(dir / "rutile.orx");
  ASSERT_EQ(Read_Scene_File((dir / "rutile.orx").string()), 0);
  EXPECT_EQ(Scene_Space_Group->Multiplicity, 16) << file;
  ASSERT_TRUE(Scene_Cell) << file;
  EXPECT_NEAR(Scene_Cell->a, 4.59f, 0.01f) << file;
  ASSERT_EQ(Scene_Atoms.size(), 2u) << file;
  EXPECT_EQ(Scene_Atoms[0].multiplicity, 2) << file;
  EXPECT_EQ(Scene_Atoms[1].multiplicity, 4) << file;
  // The species O-2 is the element O: CONN Ti O finds six oxygens around each titanium.
  EXPECT_EQ(Scene_Atoms[1].species, "O");
  ASSERT_EQ(Scene_Bonds.size(), 1u) << file;
  EXPECT_TRUE(Scene_Bonds[0].by_species);
  // Guards the access to the first instance below.
  ASSERT_FALSE(Scene_Bonds[0].instances.empty());
  // Six oxygens for each of the two titanium images.
  EXPECT_EQ(Scene_Bonds[0].instances[0].ends.size(), 12u) << file;  // both titanium images
}

TEST_F(Program_Scenes, StackingSequenceOfNickelLayers) {
  const fs::path dir = Fresh_Tool_Folder("viewer_stavel", "seq");
  std::ifstream in(fs::path(TARNVALE_SOURCE_DIR) / "tests/data/stavel/fcc_alpha15.flts");
  std::stringstream text;
  text << in.rdbuf();
  std::string flts = text.str();
  const std::string anchor = "LWIDTH  INFINITE";
  const std::size_t at = flts.find(anchor);
  // Without this stop, npos plus the anchor's 16 characters would wrap round to 15 and put the
  // commands in the middle of unrelated text.
  ASSERT_NE(at, std::string::npos);
  flts.insert(at + anchor.size(), "\nORX_CMD CONN NI NI 0.0 3.0\nORX_CMD SEQ 3 1 2 1");
  // The unnamed stream is destroyed at the end of the statement, which closes the file before the
  // program starts.
  std::ofstream(dir / "seq.flts") << flts;
  ASSERT_EQ(Run_Tool(dir, STAVEL_EXE, {"seq.flts"}, "\n", {"TARNVALE=" TARNVALE_SOURCE_DIR "/stavel"}), 0)
      << Read_Text_File(dir / "screen.txt");
  const std::string file = Read_Text_File(dir / "seq.orx");
  ASSERT_EQ(Read_Scene_File((dir / "seq.orx").string()), 0);
  ASSERT_TRUE(Scene_Cell) << file;
  EXPECT_NEAR(Scene_Cell->gamma, 120.0f, 1e-3f);
  ASSERT_EQ(Scene_Atoms.size(), 3u) << file;
  EXPECT_EQ(Scene_Atoms[1].label, "NI1_2_2");
  EXPECT_NEAR(Scene_Atoms[2].position[2], 0.9f, 1e-5f);
  ASSERT_EQ(Scene_Bonds.size(), 1u) << file;
}

}  // namespace
}  // namespace orrimex

#endif

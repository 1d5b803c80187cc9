// Molecules of a keyword structure file: MOLEX blocks, XYZ_FRAME lines and failures.
#include "structures/xtd_molecular.h"

#include <gtest/gtest.h>

#include "metrics/cell.h"
#include "molecules/molecule_types.h"
#include "structure_test_lines.h"
#include "structures/structure_file_frame.h"

namespace quellix::structures {
namespace {

using testing::Split_Lines;

const char* const Two_Molecules =
    "TITLE MOLECULAR SIEVE with two rigid groups\n"
    "cell 10 10 10 90 90 90\nspgr P 1\n"
    "MOLEX 2 first C\n"
    "0.1 0.2 0.3 0 0 0 P ISO\n0 0 0 0 0 0\n"
    "C1 C 0 0 0\nC2 C 1.5 0 0\n"
    "XYZ_FRAME 0 0 0 1 0 0 0 1 0\n"
    "MOLEX 1 second F\n"
    "0.5 0.5 0.5 10 20 30 E ISO\n0 0 0 0 0 0\n"
    "O1 O 0 0 0\n";

molecules::Molecular_Crystal_Type Crystal_With_Cell() {
  molecules::Molecular_Crystal_Type mc;
  metrics::Set_Cell_From_Parameters({10, 10, 10}, {90, 90, 90}, mc.Cell, "A");
  return mc;
}

TEST(XtdMolecular, BlocksAndFrames) {
  const auto lines = Split_Lines(Two_Molecules);
  molecules::Molecular_Crystal_Type mc = Crystal_With_Cell();
  Read_XTD_Molecular_Crystal(lines, static_cast<int>(lines.size()), mc);
  ASSERT_FALSE(Err_Formats) << Err_Formats_Mess;
  // The title holds the letters MOLE but is no molecule header.
  ASSERT_EQ(mc.N_Mol, 2);
  ASSERT_EQ(mc.Mol.size(), 2u);
  EXPECT_EQ(mc.Mol[1].N_Atoms, 1);
  EXPECT_EQ(mc.Mol[1].Centre, (Vec3f{0.5f, 0.5f, 0.5f}));

  // XYZ_FRAME: the third point is the centre; the frame's z axis runs from it to the first
  // point, its x axis lies towards the second: columns (1,0,0), (0,0,1), (0,-1,0).
  const molecules::Molecule_Type& m = mc.Mol[0];
  EXPECT_EQ(m.Centre, (Vec3f{0, 1, 0}));
  EXPECT_NEAR(m.Orient_Angles[0], -90.0f, 1e-4f);
  EXPECT_NEAR(m.Orient_Angles[1], 90.0f, 1e-4f);
  EXPECT_NEAR(m.Orient_Angles[2], 90.0f, 1e-4f);
  const Mat3f frame{{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(m.Euler_Matrix[i][j], frame[i][j], 1e-5f);
  EXPECT_TRUE(m.In_Crystal);
  EXPECT_TRUE(m.Euler_Matrix_Set);
}

TEST(XtdMolecular, FailuresAndEmptyBlocks) {
  struct Case {
    const char* text;
    int n_mol;
    const char* message;  // empty: no failure
  };
  const std::vector<Case> cases{
      {"cell 10 10 10 90 90 90\nMOLEX 1 a C\n0 0 0 0 0 0 P ISO\n0 0 0 0 0 0\nC1 C 0 0 0\n"
       "MOLEX 1 b Q\n0 0 0 0 0 0 P ISO\n0 0 0 0 0 0\nC1 C 0 0 0\n",
       1, "Coordinates Type for Molecule Unknown!"},
      {"MOLEX 2 a C\n0 0 0 0 0 0 P ISO\n0 0 0 0 0 0\nC1 C 0 0 0\n", 0, "Error reading Molecule information!"},
      {"MOLEX 2 a C\n0 0 0 0 0 0 P ISO\n0 0 0 0 0 0\nC1 C 0 0 0\nC2 C 1 0 0\nXYZ_FRAME 0 0 0 0 0 0 1 1 1\n", 1,
       "XYZ_FRAME of molecule a:"},
      // An XYZ_FRAME line without nine numbers is passed over.
      {"MOLE 1 a C\nC1 C 0 0 0\nXYZ_FRAME 0 0 0 1 0 0\n", 1, ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    const auto lines = Split_Lines(k.text);
    molecules::Molecular_Crystal_Type mc = Crystal_With_Cell();
    Read_XTD_Molecular_Crystal(lines, static_cast<int>(lines.size()), mc);
    EXPECT_EQ(mc.N_Mol, k.n_mol);
    EXPECT_EQ(Err_Formats, std::string(k.message) != "");
    EXPECT_EQ(Err_Formats_Mess.substr(0, std::string(k.message).size()), k.message);
  }
  // Without molecule headers the crystal keeps what it held.
  molecules::Molecular_Crystal_Type mc = Crystal_With_Cell();
  mc.N_Mol = 1;
  mc.Mol.resize(1);
  mc.Mol[0].Name = "kept";
  const auto lines = Split_Lines("cell 10 10 10 90 90 90\natom C1 C 0 0 0\n");
  Read_XTD_Molecular_Crystal(lines, static_cast<int>(lines.size()), mc);
  EXPECT_EQ(mc.N_Mol, 1);
  EXPECT_EQ(mc.Mol[0].Name, "kept");
}

}  // namespace
}  // namespace quellix::structures

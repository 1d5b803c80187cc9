// The configuration files of a global search: a magnetic phase with a four-fold operator and
// two domains, its atoms and domains set to each kept configuration, written as .so blocks that
// the control file's phase reader takes back with the same operators, magnetic matrices,
// configuration values and codes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "../phases/phase_fixture.h"
#include "../phases/phase_texts.h"
#include "search/configuration_blocks.h"
#include "base/run_statistics.h"
#include "base/shell_state.h"

namespace tarnvale {
namespace {

using testing_support::Phase_Line;
using testing_support::Profile_Block;

// P 4 with its four-fold: the magnetic matrix of the four-fold is not symmetric, so a matrix
// written by columns reads back as the inverse rotation.
const std::string Magnetic_Phase =
    "Fe magnetic, four-fold\n"
    "COMMANDS\n"
    "MAGDOM u,v,w,-1 : 0.70 31.0\n"
    "MAGDOM -u,-v,-w,-1 : 0.30 0.0\n"
    "END COMMANDS\n" +
    Phase_Line(1, 1, 1) +
    "P 4                  <--Space group symbol for hkl generation\n"
    "!Nsym Cen Laue MagMat\n"
    "   2   1   4   1\n"
    "!S11 S12 S13     T1        S21 S22 S23     T2    S31 S32 S33       T3\n"
    "!M11 M12 M13  M21 M22 M23  M31 M32 M33     Ph\n"
    "   1   0   0    0.000000   0   1   0    0.000000   0   0   1    0.000000\n"
    "   1   0   0   0   1   0   0   0   1    0.000000\n"
    "   0  -1   0    0.000000   1   0   0    0.000000   0   0   1    0.500000\n"
    "   0  -1   0   1   0   0   0   0   1    0.250000\n"
    "!Atom   Typ  Mag Vek    X      Y      Z       Biso    Occ      Rx      Ry      Rz\n"
    "!     Ix     Iy     Iz    beta11  beta22  beta33    MagPh\n"
    "Fe1    MFE3   1  1  0.10000 0.20000 0.30000 0.50000 1.00000   3.000   0.000   0.000\n"
    "                 11.00    0.00    0.00    0.00    0.00   21.00    0.00    0.00\n"
    "  0.000   0.000   0.000   0.000   0.000   0.000  0.00000\n"
    "   0.00    0.00    0.00    0.00    0.00    0.00    0.00\n";

const std::string Cell = "   5.000000   5.000000   6.000000  90.000000  90.000000  90.000000";

class Configuration_Blocks : public testing_support::Phase_Blocks {
 protected:
  void SetUp() override {
    Phase_Blocks::SetUp();
    PCR_Patterns[1].Job = 1;
    PCR_Patterns[1].Npr = 5;
    PCR.Nph = 1;
    dir_ = std::filesystem::path(quellix::testing_support::Unique_Temp_Path("so_blocks", ""));
    std::filesystem::create_directories(dir_);
    Run_Place.Directory = dir_.string() + "/";
    Shell_Files.Names[1] = "mag";
    Allocate_SimAnn_Arrays(PCR.NPATT);
  }
  void TearDown() override {
    Run_Place.Directory.clear();
    std::filesystem::remove_all(dir_);
    Phase_Blocks::TearDown();
  }
  // The decoded form of a read code: parameter number and multiplier.
  static void Decode(float& code, float& number) {
    const float c = std::fabs(code);
    const int np = static_cast<int>(c / 10.0f);
    number = static_cast<float>(np);
    code = (code < 0 ? -1.0f : 1.0f) * (c - 10.0f * static_cast<float>(np));
  }
  static std::string Read(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::filesystem::path dir_;
};

TEST_F(Configuration_Blocks, EachFileCarriesItsConfigurationAndReadsBack) {
  ASSERT_EQ(Read_Phases(Magnetic_Phase + Profile_Block(Cell)), 0) << Messages();
  const Magnetic_Phase_Model read = PCR_Phases[1].Magnetic;
  ASSERT_EQ(read.Nsym, 2);
  // The codes as the set-up leaves them, and three search parameters: x (1), Rx (2), the first
  // domain's population (3).
  PCR_Atom_Type& fe = PCR_Atoms[1];
  Decode(fe.Atom_Codes[1], fe.Atom_Aux[1]);
  Decode(fe.Atom_Codes[6], fe.Atom_Aux[6]);
  MagDom_Set_Type& d = Magnetic_Domains.Sets[read.MagDom_Set];
  ASSERT_EQ(d.N_Dom, 2);
  Decode(d.Dom_Pop_Code[1][1], d.Dom_Pop_Par[1][1]);
  auto& rp = Refined_Params;
  for (int np = 1; np <= 3; ++np) rp.NUMPAR[np] = 1;
  PCR.Nre = 3;
  SA_Best_List best;
  best.Clear(3);
  // Entries 1 and 2 filled, entry 3 empty: two files.
  best.Cost[1] = 1.5f;
  best.Cost[2] = 2.5f;
  const float values[3][4] = {{0, 0.15f, 2.5f, 0.65f}, {0, 0.35f, 1.25f, 0.55f}, {0, 0.9f, 0.9f, 0.9f}};
  for (int s = 1; s <= 3; ++s)
    for (int np = 1; np <= 3; ++np) rp.SOLUC(np, s) = values[s - 1][np];
  int pattern = 1;
  Write_Configuration_PCR(pattern, best);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "mag3.so"));
  ASSERT_TRUE(std::filesystem::exists(dir_ / "mag1.so"));
  // The model is left at configuration 1.
  EXPECT_FLOAT_EQ(fe.Atom_Par[1], 0.15f);
  EXPECT_FLOAT_EQ(d.Dom_Pop[1][1], 0.65f);
  const std::string two = Read((dir_ / "mag2.so").string());
  ASSERT_EQ(two.rfind("!\n!  Data for PHASE number:   1  ==> Current R_Bragg:     2.50\nFe magnetic, four-fold", 0), 0u)
      << two;
  EXPECT_NE(two.find("MAGDOM u,v,w,-1 :   0.55000   31.00\n"), std::string::npos) << two;
  // Pasted into a control file, the block reads back as configuration 2 (into a fresh model).
  for (MagDom_Set_Type& set : Magnetic_Domains.Sets) set = MagDom_Set_Type{};
  ASSERT_EQ(Read_Phases(two + Profile_Block(Cell)), 0) << Messages() << two;
  const Magnetic_Phase_Model& back = PCR_Phases[1].Magnetic;
  ASSERT_EQ(back.Nsym, 2);
  for (int k = 1; k <= 2; ++k) {
    EXPECT_EQ(back.Sym_Index[k], read.Sym_Index[k]) << k;
    EXPECT_EQ(back.MagMat_Index(1, k), read.MagMat_Index(1, k)) << k;
    EXPECT_FLOAT_EQ(back.MagMat_Phase(1, k), read.MagMat_Phase(1, k)) << k;
  }
  EXPECT_FLOAT_EQ(PCR_Atoms[1].Atom_Par[1], 0.35f);
  EXPECT_FLOAT_EQ(PCR_Atoms[1].Atom_Par[6], 1.25f);
  EXPECT_FLOAT_EQ(PCR_Atoms[1].Atom_Codes[1], 11.0f);
  EXPECT_FLOAT_EQ(PCR_Atoms[1].Atom_Codes[6], 21.0f);
  EXPECT_FLOAT_EQ(PCR_Atoms[1].Atom_Par[2], 0.2f);
  const MagDom_Set_Type& db = Magnetic_Domains.Sets[back.MagDom_Set];
  EXPECT_FLOAT_EQ(db.Dom_Pop[1][1], 0.55f);
  EXPECT_FLOAT_EQ(db.Dom_Pop_Code[1][1], 31.0f);
  EXPECT_FLOAT_EQ(db.Dom_Pop[2][1], 0.3f);
}

// A rigid-body phase: a molecule (first atom C1 with its orientation and origin, further atom
// C2) and a free atom, written in the layouts their labels call for and read back the same.
TEST_F(Configuration_Blocks, RigidBodyAtomsReadBackAsWritten) {
  PCR_Patterns[1].Job = 0;
  const std::string text = "rigid body\n" + Phase_Line(3, 4, 0) + "P 1                  <--\n" +
                           "C1 C 0.1 0.2 0.3 0.5 1.0 0 0.7 0.4 0\n 0 0 0 0 0 0 0 0\n"
                           "1.5 1.2 0.6 0.25 0.5 0.75 0.3 0 0 1\n 0 0 0 0 0 0 0\n"
                           "C2 C 0 0 0 0.5 1.0 0 0 0 0\n 0 0 0 0 0\n1.4 1.9 2.2\n 0 0 0\n"
                           "Ow O 0.6 0.7 0.8 0.9 1.0 0 0 0 1\n 0 0 0 0 0 0\n" +
                           Profile_Block(Cell);
  ASSERT_EQ(Read_Phases(text), 0) << Messages();
  const PCR_Atom_Type before[3] = {PCR_Atoms[1], PCR_Atoms[2], PCR_Atoms[3]};
  SA_Best_List best;
  best.Clear(1);
  best.Cost[1] = 3.0f;
  int pattern = 1;
  Write_Configuration_PCR(pattern, best);
  const std::string one = Read((dir_ / "mag1.so").string());
  EXPECT_NE(one.find("!    r/xc/rho the/yc/phi phi/zc/z   X0       Y0       Z0      CHI    P16:SAT   DEG  KIND"),
            std::string::npos)
      << one;
  ASSERT_EQ(Read_Phases(one + Profile_Block(Cell)), 0) << Messages() << one;
  for (int a = 0; a < 3; ++a) {
    const PCR_Atom_Type& back = PCR_Atoms[a + 1];
    EXPECT_EQ(back.Atom, before[a].Atom);
    EXPECT_EQ(back.Mag, before[a].Mag) << a;
    EXPECT_EQ(back.Vek, before[a].Vek) << a;
    for (int k = 1; k <= 16; ++k)
      EXPECT_NEAR(back.Atom_Par[k], before[a].Atom_Par[k], 1e-4f) << back.Atom << " slot " << k;
  }
}

}  // namespace
}  // namespace tarnvale

// The configuration files of a global search: a magnetic phase with a four-fold operator and
// two domains, its atoms and domains set to each kept configuration, written as .so blocks that
// the control file's phase reader takes back with the same operators, magnetic matrices,
// configuration values and codes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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

// Fixture whose tests go round the same loop: Read_Phases fills the global model from a text,
// Write_Configuration_PCR writes one .so file per kept configuration into a temporary folder, and
// Read_Phases takes that file back. The model is global, so whatever a test wants to compare later
// must be copied before the second reading.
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
    // The global directory is cleared before the folder goes, so that no later test in the process
    // is left pointing at a removed path.
    Run_Place.Directory.clear();
    std::filesystem::remove_all(dir_);
    Phase_Blocks::TearDown();
  }
  // The decoded form of a read code: parameter number and multiplier.
  static void Decode(float& code, float& number) {
    // Splits 10 * number + multiplier in place: 31 gives number 3 and code 1, -21 gives number 2
    // and code -1, and 0 gives 0 and 0. The sign stays with the multiplier, so the number is never
    // negative. Call it once for each code: a second call on the decoded 1 would set the number to
    // 0.
    const float c = std::fabs(code);
    const int np = static_cast<int>(c / 10.0f);
    number = static_cast<float>(np);
    code = (code < 0 ? -1.0f : 1.0f) * (c - 10.0f * static_cast<float>(np));
  }
  // Returns the whole file byte for byte, with line ends as written; a file that cannot be opened
  // gives an empty string, which the searches for text then report.
  static std::string Read(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::filesystem::path dir_;
};

TEST_F(Configuration_Blocks, EachFileCarriesItsConfigurationAndReadsBack) {
  ASSERT_EQ(Read_Phases(Magnetic_Phase + Profile_Block(Cell)), 0) << Messages();
  // Copied by value, because the second Read_Phases overwrites PCR_Phases[1] and the operators
  // would otherwise be compared with themselves.
  const Magnetic_Phase_Model read = PCR_Phases[1].Magnetic;
  ASSERT_EQ(read.Nsym, 2);
  // The codes as the set-up leaves them, and three search parameters: x (1), Rx (2), the first
  // domain's population (3).
  PCR_Atom_Type& fe = PCR_Atoms[1];
  Decode(fe.Atom_Codes[1], fe.Atom_Aux[1]);
  Decode(fe.Atom_Codes[6], fe.Atom_Aux[6]);
  MagDom_Set_Type& d = Magnetic_Domains.Sets[read.MagDom_Set];
  ASSERT_EQ(d.N_Dom, 2);
  // The first domain's code 31 becomes parameter 3 with multiplier 1; the second domain has code 0
  // and stays out of the search.
  Decode(d.Dom_Pop_Code[1][1], d.Dom_Pop_Par[1][1]);
  auto& rp = Refined_Params;
  for (int np = 1; np <= 3; ++np) rp.NUMPAR[np] = 1;
  PCR.Nre = 3;
  SA_Best_List best;
  best.Clear(3);
  // Entries 1 and 2 filled, entry 3 empty: two files.
  best.Cost[1] = 1.5f;
  best.Cost[2] = 2.5f;
  // Row s - 1 holds configuration s, and column 0 is padding because parameter numbers start at 1.
  // The 0.9 values of row 3 belong to the entry whose cost is not set, so they must reach neither
  // a file nor the model.
  const float values[3][4] = {{0, 0.15f, 2.5f, 0.65f}, {0, 0.35f, 1.25f, 0.55f}, {0, 0.9f, 0.9f, 0.9f}};
  for (int s = 1; s <= 3; ++s)
    for (int np = 1; np <= 3; ++np) rp.SOLUC(np, s) = values[s - 1][np];
  int pattern = 1;
  Write_Configuration_PCR(pattern, best);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "mag3.so"));
  ASSERT_TRUE(std::filesystem::exists(dir_ / "mag1.so"));
  // The model is left at configuration 1.
  EXPECT_FLOAT_EQ(fe.Atom_Par[1], 0.15f);
  // d refers to the live domain set, so this check has to come before the sets are blanked below.
  // 0.65 is parameter 3 of configuration 1, where configuration 2 would leave 0.55.
  EXPECT_FLOAT_EQ(d.Dom_Pop[1][1], 0.65f);
  const std::string two = Read((dir_ / "mag2.so").string());
  // rfind with position 0 matches at the start only, so this tests a prefix. The cost of entry 2,
  // 2.5, stands in the header as 2.50.
  ASSERT_EQ(two.rfind("!\n!  Data for PHASE number:   1  ==> Current R_Bragg:     2.50\nFe magnetic, four-fold", 0), 0u)
      << two;
  // The code is put together again from its decoded parts: parameter 3 with multiplier 1 gives 10
  // * 3 + 1 = 31.00, beside the population 0.55 of configuration 2.
  EXPECT_NE(two.find("MAGDOM u,v,w,-1 :   0.55000   31.00\n"), std::string::npos) << two;
  // Pasted into a control file, the block reads back as configuration 2 (into a fresh model).
  for (MagDom_Set_Type& set : Magnetic_Domains.Sets) set = MagDom_Set_Type{};
  ASSERT_EQ(Read_Phases(two + Profile_Block(Cell)), 0) << Messages() << two;
  const Magnetic_Phase_Model& back = PCR_Phases[1].Magnetic;
  ASSERT_EQ(back.Nsym, 2);
  // Operator 1 is the identity, which a transposed writing would leave unchanged, so the check of
  // the matrices rests on operator 2, the four-fold; it also has the only magnetic phase that is
  // not zero, 0.25.
  for (int k = 1; k <= 2; ++k) {
    EXPECT_EQ(back.Sym_Index[k], read.Sym_Index[k]) << k;
    EXPECT_EQ(back.MagMat_Index(1, k), read.MagMat_Index(1, k)) << k;
    EXPECT_FLOAT_EQ(back.MagMat_Phase(1, k), read.MagMat_Phase(1, k)) << k;
  }
  // Parameters 1 and 2 of configuration 2. The model stood at configuration 1 after the writing,
  // so 0.15 here would mean that the value was not taken from the block.
  EXPECT_FLOAT_EQ(PCR_Atoms[1].Atom_Par[1], 0.35f);
  EXPECT_FLOAT_EQ(PCR_Atoms[1].Atom_Par[6], 1.25f);
  EXPECT_FLOAT_EQ(PCR_Atoms[1].Atom_Codes[1], 11.0f);
  EXPECT_FLOAT_EQ(PCR_Atoms[1].Atom_Codes[6], 21.0f);
  // y has code 0, so no configuration moves it and it keeps the 0.2 of the first text.
  EXPECT_FLOAT_EQ(PCR_Atoms[1].Atom_Par[2], 0.2f);
  const MagDom_Set_Type& db = Magnetic_Domains.Sets[back.MagDom_Set];
  EXPECT_FLOAT_EQ(db.Dom_Pop[1][1], 0.55f);
  EXPECT_FLOAT_EQ(db.Dom_Pop_Code[1][1], 31.0f);
  // The second domain keeps its own 0.3, although 0.55 + 0.3 is 0.85: the populations are carried
  // as they are, without scaling to a sum of 1.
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
  // One kept configuration and no SOLUC values: the test decodes no codes and sets no search
  // parameters, so the atoms are expected back just as they were read.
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

// Atoms whose lines go on after their codes: moments without betas (N_t -3), form factors of a
// multipolar model with its exponents and frame (MULT, DIPO), SASH records after the form factors
// of a crystal's atom and of a free atom of a rigid-body phase, with and without betas; and values
// that fill their fields (negative coordinates of a magnetic atom, a Biso of 100 and more). Each
// block reads back with the atoms' parameters and their records.
TEST_F(Configuration_Blocks, AtomsWithFormFactorsAndRecordsReadBackAsWritten) {
  // Two rounds of seven values, each followed by its seven codes. The values 1 to 14 all differ,
  // so a value written to the wrong slot shows up.
  const std::string sash_rounds = "1 2 3 4 5 6 7\n0 0 0 0 0 0 0\n8 9 10 11 12 13 14\n0 0 0 0 0 0 0\n";
  std::string magnetic = Magnetic_Phase;
  const std::string fe = "Fe1    MFE3   1  1  0.10000 0.20000 0.30000 0.50000 1.00000   3.000   0.000   0.000";
  // The line to replace must match Magnetic_Phase character for character: if find returned npos,
  // replace would throw std::out_of_range.
  magnetic.replace(magnetic.find(fe), fe.size(),
                   "Fe1    MFE3   1  1 -0.10000 -0.20000 -0.30000 0.50000 1.00000 -13.125 -0.500 -0.250");
  // Each case gives the Job its text is read under. In the first and third cases the N_t column
  // takes -4, -3, -2, 0, 4 and 5; there 5 comes with a closing pair of beta lines, while 4 and -4
  // end with the form factor's own records.
  const struct {
    const char* name;
    int job;
    std::string text;
  } cases[] = {
      {"nuclear and magnetic", 1,
       "nuclear and magnetic\n" + Phase_Line(3, 10, 0) +
           "P 1                  <--Space group symbol\n"
           "!Atom   Typ    Mag Vek      X         Y         Z       Biso      Occ    N_type  Spc/Fftype\n"
           "Fe1    MFE3      1  1   0.00000   0.00000   0.00000   0.50000   1.00000   -3    0\n"
           "                      0.00      0.00      0.00      0.00      0.00\n"
           "    3.00000   0.00000  20.00000   0.00000   0.00000   0.00000   0.00000 <-MagPar\n"
           "      0.00      0.00      0.00      0.00      0.00      0.00      0.00\n"
           "Fe2    MULT      1  0   0.50000   0.50000   0.50000   0.50000   0.20000    5    0\n"
           "                      0.00      0.00      0.00      0.00      0.00\n"
           "       1 0.5 0 0 0 0 0\n 0 0 0 0 0 0 0\n       2 0 0 0 0 0 0.25\n 0 0 0 0 0 0 0\n"
           "       3 0 0 0 0 0 0\n 0 0 0 0 0 0 0\n       4 0 0 0 0 0 0\n 0 0 0 0 0 0 0\n"
           "       5 0 0 0.125\n 0 0 0 0\n"
           "! Exponents of Slater Functions (ns1,ns2,n1,n2,n3,n4):\n"
           "  4  4  4  4  4  3\n"
           "! Ia  Ip   Atom1   Atom2   Atom3   Atom4  <-- Info to calculate local Cartesian frame\n"
           "  1  2  Fe1     O1      O2      O3\n"
           "    0.01000   0.02000   0.03000   0.00000   0.00000   0.00000 <-Betas\n"
           "      0.00      0.00      0.00      0.00      0.00      0.00\n"
           "O1     DIPO      0  0   0.25000   0.25000   0.25000   0.50000   1.00000    4    0\n"
           "                      0.00      0.00      0.00      0.00      0.00\n"
           " 1 0 0 0 0 0 0\n 0 0 0 0 0 0 0\n 2 0 0 0 0 0 0\n 0 0 0 0 0 0 0\n"
           "! Exponent(n) & Radial Model :\n"
           "  2  1\n"
           "! Angle and axis of rotation matrix to local orthogonal frame\n"
           " 30.0000    1.0000  0.0000  0.0000\n"},
      {"magnetic", 1, magnetic},
      {"crystal", 0,
       "crystal\n" + Phase_Line(5, 0, 0) +
           "P 1                  <--\n"
           "Oa SASH 0.1 0.2 0.3 0.5 1.0 0 0 -4 0\n 0 0 0 0 0\n" +
           sash_rounds +
           "klj 2 0 1 0 -1 0 0 0 0 1\n 2 1 4 3\n"
           "Ob SASH 0.4 0.5 0.6 0.5 1.0 0 0 5 0\n 0 0 0 0 0\n" +
           sash_rounds +
           "ylmp 1 1 0 0 0 1 0 0 0 1\n 3 2 1\n"
           "0.001 0.002 0.003 0 0 0\n 0 0 0 0 0 0\n"
           "Oc O 0.7 0.8 0.9 0.5 1.0 0 0 -2 0\n 0 0 0 0 0\n"
           "Od O 0.15 0.25 0.35 0.5 1.0 0 0 0 0\n 0 0 0 0 0\n"
           "Oe O -0.15 -0.25 -0.35 123.25 1.0 0 0 0 0\n 0 0 0 0 0\n"},
      {"rigid body", 0,
       "rigid body\n" + Phase_Line(3, 4, 0) +
           "P 1                  <--\n"
           "Oy SASH 0.1 0.2 0.3 0.5 1.0 -5 0 0 1\n 0 0 0 0 0 0\n" +
           sash_rounds +
           "klj 2 1 0 0 0 1 0 0 0 1\n 2 1 4 3\n"
           "Oz SASH 0.4 0.5 0.6 0.5 1.0 5 0 0 1\n 0 0 0 0 0 0\n" +
           sash_rounds +
           "ylmp 1 1 0 0 0 1 0 0 0 1\n 3 2 1\n"
           "0.001 0.002 0.003 0 0 0\n 0 0 0 0 0 0\n"
           "Ow O 0.6 0.7 0.8 0.9 1.0 0 0 0 1\n 0 0 0 0 0 0\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PCR_Patterns[1].Job = c.job;
    // The same tail closes both readings, so a difference between them comes from the block. With
    // Job 1 two further lines follow the profile block.
    const std::string tail = Profile_Block(Cell) + (c.job == 1 ? "0.5 0 0\n0 0 0\n" : "");
    Reset_Form_Factor_Records();
    for (PCR_Atom_Type& a : PCR_Atoms) a = PCR_Atom_Type{};  // as before every reading of a file
    ASSERT_EQ(Read_Phases(c.text + tail), 0) << Messages();
    const int nat = PCR_Phases[1].Nat;
    std::vector<PCR_Atom_Type> before(PCR_Atoms.begin() + 1, PCR_Atoms.begin() + 1 + nat);
    const Form_Factor_Records_Type records = Form_Factor_Records;
    SA_Best_List best;
    best.Clear(1);
    best.Cost[1] = 3.0f;
    int pattern = 1;
    Write_Configuration_PCR(pattern, best);
    const std::string one = Read((dir_ / "mag1.so").string());
    // With records and atoms blank again, a value that the block leaves out shows as a difference
    // instead of surviving from the first reading.
    Reset_Form_Factor_Records();
    for (PCR_Atom_Type& a : PCR_Atoms) a = PCR_Atom_Type{};
    ASSERT_EQ(Read_Phases(one + tail), 0) << Messages() << one;
    ASSERT_EQ(PCR_Phases[1].Nat, nat) << one;
    for (int i = 0; i < nat; ++i) {
      const PCR_Atom_Type& back = PCR_Atoms[i + 1];
      EXPECT_EQ(back.Atom, before[i].Atom) << one;
      EXPECT_EQ(back.Typ, before[i].Typ);
      EXPECT_EQ(back.N_t, before[i].N_t) << back.Atom;
      EXPECT_EQ(back.Spc, before[i].Spc) << back.Atom;
      for (int k = 1; k <= PCR_Max_Atom_Parameters; ++k)
        EXPECT_NEAR(back.Atom_Par[k], before[i].Atom_Par[k], 1e-4f) << back.Atom << " slot " << k << "\n" << one;
    }
    const Form_Factor_Records_Type& read = Form_Factor_Records;
    ASSERT_EQ(read.N_SASH, records.N_SASH) << one;
    for (int r = 1; r <= records.N_SASH; ++r) {
      const SASH_Record &a = read.SASH_Records[r], &b = records.SASH_Records[r];
      EXPECT_EQ(a.SASH_Type, b.SASH_Type);
      EXPECT_EQ(a.N_Terms, b.N_Terms);
      // Oa's matrix has the rows 0 1 0, -1 0 0 and 0 0 1, so a matrix written by columns would
      // come back with the signs of the first two rows changed and fail here. The entries are
      // whole numbers, which lets the comparison be exact.
      EXPECT_EQ(a.Rotation, b.Rotation) << r;
      EXPECT_EQ(a.Indices, b.Indices) << r;
    }
    ASSERT_EQ(read.N_Multipole, records.N_Multipole) << one;
    // Fe2's record takes its frame from neighbour atoms, O1's from an angle of 30 about an axis,
    // and both sets of fields are compared for each record. A case without multipolar atoms has no
    // records to go through here.
    for (int r = 1; r <= records.N_Multipole; ++r) {
      const Multipole_Record &a = read.Multipole_Records[r], &b = records.Multipole_Records[r];
      EXPECT_EQ(a.Exponents, b.Exponents) << r;
      EXPECT_EQ(a.Neighbour_Frame, b.Neighbour_Frame) << r;
      EXPECT_EQ(a.Neighbour_Line, b.Neighbour_Line) << r;
      EXPECT_FLOAT_EQ(a.Local_Angle, b.Local_Angle) << r;
      EXPECT_EQ(a.Local_Axis, b.Local_Axis) << r;
    }
  }
}

// A phase of symmetry modes, whose search moves its amplitudes: the block gives its atoms in the
// layout of a crystal's, its modes, and the amplitudes of the configuration with their codes.
TEST_F(Configuration_Blocks, ModePhaseCarriesItsModesAndTheConfigurationsAmplitudes) {
  PCR_Patterns[1].Job = 0;
  const std::string text = "PbTiO3 modes\n" + Phase_Line(2, 6, 0, 0, 0, 0, 2) +
                           "P 4 m m              <--Space group symbol\n"
                           "Ti     TI      0.50000  0.50000  0.50000  0.40000   0.12500   0   0   0    0\n"
                           "                  0.00     0.00     0.00     0.00      0.00\n"
                           "O1     O       0.50000  0.50000  0.00000  0.60000   0.12500   0   0   0    0\n"
                           "                  0.00     0.00     0.00     0.00      0.00\n"
                           "V_MODES   2\n"
                           "   1  Ti     GM4-           0.000000  0.000000  1.000000  1.000000\n"
                           "   2  O1     GM4-           0.000000  0.000000 -1.000000  0.707107\n"
                           "A_MODES   2  2\n"
                           " A1  0.03  11.0\n"
                           " A2  0.05  21.0\n" +
                           Profile_Block(Cell);
  ASSERT_EQ(Read_Phases(text), 0) << Messages();
  PCR_Phase_Type& f = PCR_Phases[1];
  ASSERT_EQ(f.N_Amplitudes, 2);
  // A1 (slot 98) as search parameter 1, as the set-up leaves its code.
  Decode(f.PAR_Code(98, 1), f.PAR_Aux(98, 1));
  // A2's code 21 is decoded to parameter 2 as well, but only parameter 1 is entered in the search,
  // so A2 must keep both its value and its code.
  Decode(f.PAR_Code(99, 1), f.PAR_Aux(99, 1));
  Refined_Params.NUMPAR[1] = 1;
  PCR.Nre = 1;
  SA_Best_List best;
  best.Clear(1);
  best.Cost[1] = 4.0f;
  // Parameter 1 of configuration 1: A1 moves from 0.03 to -0.0725, a value with a sign and four
  // decimals that the amplitude's field has to hold.
  Refined_Params.SOLUC(1, 1) = -0.0725f;
  int pattern = 1;
  Write_Configuration_PCR(pattern, best);
  const std::string one = Read((dir_ / "mag1.so").string());
  for (PCR_Atom_Type& a : PCR_Atoms) a = PCR_Atom_Type{};
  ASSERT_EQ(Read_Phases(one + Profile_Block(Cell)), 0) << Messages() << one;
  const PCR_Phase_Type& back = PCR_Phases[1];
  EXPECT_EQ(back.Jbt, 6);
  ASSERT_EQ(back.Nat, 2) << one;
  EXPECT_EQ(PCR_Atoms[2].Atom, "O1");
  EXPECT_FLOAT_EQ(PCR_Atoms[2].Atom_Par[4], 0.6f);
  EXPECT_FLOAT_EQ(PCR_Atoms[2].Atom_Par[5], 0.125f);
  ASSERT_EQ(back.N_vector_modes, 2) << one;
  // Mode 2 of phase 1; the first mode belongs to Ti with coefficient 1, so a shift by one in the
  // table would fail both checks.
  EXPECT_EQ(Mode_Tables.Vector_Modes(2, 1).Atm, "O1");
  EXPECT_FLOAT_EQ(Mode_Tables.Vector_Modes(2, 1).Coeff, 0.707107f);
  ASSERT_EQ(back.N_Amplitudes, 2) << one;
  EXPECT_FLOAT_EQ(back.PAR(98, 1), -0.0725f) << one;
  EXPECT_FLOAT_EQ(back.PAR_Code(98, 1), 11.0f) << one;
  EXPECT_FLOAT_EQ(back.PAR(99, 1), 0.05f);
  EXPECT_FLOAT_EQ(back.PAR_Code(99, 1), 21.0f);
}

}  // namespace
}  // namespace tarnvale

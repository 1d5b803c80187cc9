// Phases described by symmetry modes: polarisation vectors, magnetic and occupational modes, the
// amplitudes in the parameter slots after 97, and every form of the A_MODES switches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "phase_fixture.h"
#include "phase_texts.h"

namespace tarnvale {
namespace {

using testing_support::Phase_Blocks;
using testing_support::Phase_Line;
using testing_support::Profile_Block;

const std::string Cell = "   4.0 4.0 4.1 90 90 90";

// Writes n amplitude lines numbered from first. Line k has the label A with k, the value 0.01 * k
// and the code 10 * k + 1 for odd k or 0 for even k: k = 11 gives A11, 0.110000 and 111.0. As the
// value depends on k, a test can tell which line filled a slot.
std::string Amplitudes(int first, int n) {
  std::string out;
  for (int k = first; k < first + n; ++k)
    out += " A" + std::to_string(k) + "  " + std::to_string(0.01 * k) + "  " +
           (k % 2 == 0 ? "0.0" : std::to_string(10 * k + 1) + ".0") + "\n";
  return out;
}

// Two atoms, each with a line of values and a line of codes. Texts that use this block pass 2 as
// the first argument of Phase_Line to match.
const std::string Nuclear_Atoms =
    "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n"
    "Ti     TI       0.50000  0.50000  0.50000  0.40000   1.00000   0   0   0    0\n"
    "                   0.00     0.00     0.00     0.00      0.00\n"
    "O1     O        0.50000  0.50000  0.00000  0.60000   1.00000   0   0   0    0\n"
    "                   0.00     0.00     0.00     0.00      0.00\n";

// The count after V_MODES equals the mode lines below it, and the modes name the atoms Ti and O1
// of Nuclear_Atoms. Vz and Coeff differ between the two, so a mix-up of the lines would show.
const std::string Vector_Mode_Lines =
    "! Polarisation Vectors of Symmetry Modes for each atom\n"
    "V_MODES   2\n"
    "! Nm  Atm     Irrep               Vx        Vy        Vz         Coeff\n"
    "   1  Ti     GM4-           0.000000  0.000000  1.000000  1.000000\n"
    "   2  O1     GM4-           0.000000  0.000000 -1.000000  0.707107\n";

// Reads phases built from text and checks the mode counts and amplitudes in PCR_Phases against the
// mode lines kept in Mode_Tables.
class Symmetry_Modes_Reading : public Phase_Blocks {
 protected:
  // Job is set after the base set-up, so nothing done there can replace it. The loops that call
  // Init_PCR_Defaults set it again after that call.
  void SetUp() override {
    Phase_Blocks::SetUp();
    PCR_Patterns[1].Job = 0;
  }

  // Puts the blocks of one phase in the order in which they are read. The number n goes into the
  // phase line and also sets how many amplitude lines are written, so the count in a_modes has to
  // be the same n.
  std::string Phase(const std::string& name, const std::string& a_modes, int n, bool max_line) {
    return name + "\n" + Phase_Line(2, 6, 0, 0, 0, 0, n) + "P 4 m m              <--Space group symbol\n" +
           Nuclear_Atoms + Vector_Mode_Lines + "! Amplitudes of Symmetry Modes  \n" + a_modes + "\n" +
           (max_line ? "Max_Amplitude  0.8\n" : "") + Amplitudes(1, n) + Profile_Block(Cell);
  }
};

TEST_F(Symmetry_Modes_Reading, ModesAmplitudesAndTheFixedNameOfThePhase) {
  ASSERT_EQ(Read_Phases(Phase("PbTiO3 VARY xyz", "A_MODES   3  3", 3, true)), 0) << Messages();
  const PCR_Phase_Type& f = PCR_Phases[1];
  // "VARY xyz" is blanked out and "FIX xyz" written at column 32.
  EXPECT_EQ(f.Phase_Name, "PbTiO3" + std::string(25, ' ') + "FIX xyz");
  EXPECT_TRUE(Mode_Tables.Sym_Modes_Used);
  EXPECT_FALSE(Mode_Tables.Occ_Modes_Used);
  EXPECT_EQ(f.N_vector_modes, 2);
  EXPECT_EQ(f.N_scalar_modes, 0);
  // Mode tables are indexed by mode and then by phase, so (2, 1) is the O1 line of phase 1.
  const Vector_Mode_Type& v = Mode_Tables.Vector_Modes(2, 1);
  EXPECT_EQ(v.Nm, 2);
  EXPECT_EQ(v.Atm, "O1");
  EXPECT_EQ(v.Irrep, "GM4-");
  EXPECT_FLOAT_EQ(v.Vz, -1.0f);
  EXPECT_FLOAT_EQ(v.Coeff, 0.707107f);
  EXPECT_EQ(f.N_Amplitudes, 3);
  EXPECT_EQ(f.Furth, 3);
  // Amplitude k of the phase sits in slot 97 + k, so three amplitudes fill 98 to 100. The code of
  // the first is 10 * 1 + 1 = 11.
  EXPECT_EQ(f.PAR_Last_Used, 100);
  EXPECT_TRUE(f.Max_Amplitude_Given);
  EXPECT_FLOAT_EQ(f.Max_Amplitude, 0.8f);
  EXPECT_EQ(f.Furth_Name[1], "A1");
  EXPECT_FLOAT_EQ(f.PAR(98, 1), 0.01f);
  EXPECT_FLOAT_EQ(f.PAR_Code(98, 1), 11.0f);
  EXPECT_FLOAT_EQ(f.PAR(100, 1), 0.03f);
  // The second 3 in "A_MODES 3 3" repeats the count, which sets the three switches to 1.
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(f.Amp_State[k], 1);
}

TEST_F(Symmetry_Modes_Reading, EveryFormOfTheAmplitudeSwitches) {
  // A count alone leaves the switches at -1, the count repeated gives 1 and its negative gives 0.
  // In "12 3 4 -7 0" the 4 sets switch 4 to 1 and the -7 sets switch 7 to 0, while switch 3 stays
  // at -1. Twelve numbers after the count are taken switch by switch, and a lone 2 lands in switch
  // 1 with 0 in the others.
  const std::vector<int> all_free(12, -1), all_on(12, 1), all_off(12, 0);
  const struct {
    const char* line;
    int n;
    std::vector<int> expected;
  } cases[] = {
      {"A_MODES  12", 12, all_free},
      {"A_MODES  12 12", 12, all_on},
      {"A_MODES  12 -12", 12, all_off},
      {"A_MODES  12 3 4 -7 0", 12, {-1, -1, -1, 1, -1, -1, 0, -1, -1, -1, -1, -1}},
      {"A_MODES  12 1 0 1 1 0 1 1 1 1 1 1 1", 12, {1, 0, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1}},
      {"A_MODES  12 2", 12, {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"A_MODES  3 -3", 3, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // Restoring the defaults keeps the switches and the maximum of the previous case out of this
    // one.
    Init_PCR_Defaults();
    PCR_Patterns[1].Job = 0;
    // Without the Max_Amplitude line the next line is the first amplitude.
    ASSERT_EQ(Read_Phases(Phase("modes", c.line, c.n, false)), 0) << Messages();
    const PCR_Phase_Type& f = PCR_Phases[1];
    EXPECT_FALSE(f.Max_Amplitude_Given);
    // This is the value that holds when the text has no Max_Amplitude line.
    EXPECT_FLOAT_EQ(f.Max_Amplitude, 2.0f);
    // Amp_State counts from 1 and expected from 0, hence k - 1. The entry after the last amplitude
    // is checked too, to show that the switches stop at n.
    for (int k = 1; k <= c.n; ++k) EXPECT_EQ(f.Amp_State[k], c.expected[k - 1]) << "switch " << k;
    EXPECT_EQ(f.Amp_State[c.n + 1], 0);
  }
}

TEST_F(Symmetry_Modes_Reading, MagneticAndOccupationalModes) {
  PCR_Patterns[1].Job = 1;
  // The 16 in the phase line covers three sets of amplitudes: 10 after A_MODES, 4 after MA_MODES
  // and 2 after OA_MODES. Their numbering runs on, so the sets start at 1, 11 and 15.
  const std::string text =
      "magnetic modes\n" + Phase_Line(1, -6, 0, 0, 0, 0, 16) + "P 4 m m              <--Space group symbol\n" +
      "!Atom   Typ    Mag Vek      X         Y         Z       Biso      Occ    N_type  Spc/Fftype\n"
      "Mn     MMN3      1  0   0.00000   0.00000   0.00000   0.50000   1.00000    0    0\n"
      "                      0.00      0.00      0.00      0.00      0.00\n"
      "V_MODES   1\n"
      "   1  Mn     GM1            0.000000  0.000000  1.000000  1.000000\n"
      "! Basis Vectors of Magnetic Symmetry Modes for each atom\n"
      "M_MODES   1\n"
      "! Nm  Atm     Irrep               Mx        My        Mz         Coeff\n"
      "   1  Mn     mGM4+          1.000000  0.000000  0.000000  1.000000\n"
      "! Basis functions of Occupational Symmetry Modes for each atom \n"
      "O_MODES  1\n"
      "! No  Atm     Irrep          Occ_funct\n"
      "   1  Mn     GM1            1.0\n"
      "! Amplitudes of Symmetry Modes  \n"
      "A_MODES  10 10\n" +
      Amplitudes(1, 10) +
      "! Amplitudes of Magnetic Symmetry Modes  \n"
      "MA_MODES   4\n"
      "max_amplitude 5.0\n" +
      Amplitudes(11, 4) +
      "! Amplitudes of Occupational Symmetry Modes \n"
      "OA_MODES  2\n"
      "! No  Atm     Irrep               Occ_funct       \n" +
      Amplitudes(15, 2) + Profile_Block(Cell);
  ASSERT_EQ(Read_Phases(text), 0) << Messages();
  const PCR_Phase_Type& f = PCR_Phases[1];
  EXPECT_TRUE(f.Magnetic.Shubnikov_Input);
  // Space group P 4 m m has the number 99 in the International Tables.
  EXPECT_EQ(f.Magnetic.SpG.Group_Number, 99);
  EXPECT_EQ(f.N_magnetic_modes, 1);
  EXPECT_EQ(Mode_Tables.Magnetic_Modes(1, 1).Irrep, "mGM4+");
  EXPECT_FLOAT_EQ(Mode_Tables.Magnetic_Modes(1, 1).Mx, 1.0f);
  EXPECT_EQ(f.N_scalar_modes, 1);
  EXPECT_FLOAT_EQ(Mode_Tables.Scalar_Modes(1, 1).Occ_funct, 1.0f);
  EXPECT_TRUE(Mode_Tables.Occ_Modes_Used);
  EXPECT_EQ(f.N_Amplitudes, 10);
  EXPECT_EQ(f.N_Mag_Amplitudes, 4);
  EXPECT_EQ(f.N_Occ_Amplitudes, 2);
  // The sets lie one after another, 10 + 4 + 2 = 16 amplitudes in slots 98 to 113: the first set
  // up to 107, the magnetic one from 108 to 111 and the occupational one in 112 and 113.
  EXPECT_EQ(f.Furth, 16);
  EXPECT_EQ(f.PAR_Last_Used, 113);
  // Magnetic amplitude 1 is label 11 and slot 108.
  EXPECT_EQ(f.Furth_Name[11], "A11");
  EXPECT_FLOAT_EQ(f.PAR(108, 1), 0.11f);
  // The magnetic set has a maximum of its own, and the keyword is also accepted in lower case, as
  // written here.
  EXPECT_TRUE(f.Max_Mag_Amplitude_Given);
  EXPECT_FLOAT_EQ(f.Max_Mag_Amplitude, 5.0f);
  EXPECT_TRUE(f.Mag_Amp_Refined);  // amplitude 11 has value and code
  EXPECT_TRUE(f.Occ_Amp_Refined);  // amplitude 15 has the value 0.15 and the code 151
  EXPECT_FLOAT_EQ(f.PAR(113, 1), 0.16f);
}

TEST_F(Symmetry_Modes_Reading, BrokenModeBlocks) {
  // A text can stop where its fault is, because nothing after that point is needed. Where a line
  // has the wrong kinds, the first line of the block is good and the second is not, so the message
  // must carry the number 2. The switch count 831 is one above the limit of 830.
  const struct {
    const char* what;
    std::string text;
    std::string message;
  } cases[] = {
      {"no vector modes", "zero\n" + Phase_Line(2, 6, 0) + "P 4 m m\n" + Nuclear_Atoms + "V_MODES 0\n",
       " Number of vector modes equal to ZERO !"},
      {"a mode line of the wrong kinds",
       "bad\n" + Phase_Line(2, 6, 0) + "P 4 m m\n" + Nuclear_Atoms + "V_MODES 2\n 1 Ti GM4- 0 0 1 1\n x\n",
       " Is the number of given polarisation vectors correct? Reading pol.vec. #      2"},
      // A count beyond the lines that follow is refused before a table is sized from it.
      {"more vector modes than lines",
       "many\n" + Phase_Line(2, 6, 0) + "P 4 m m\n" + Nuclear_Atoms + "V_MODES 2000000000\n 1 Ti GM4- 0 0 1 1\n",
       " gives the number of vector modes 2000000000,\n    but only 1 line(s) follow it\n => Please check your "
       "input file at line:"},
      {"more magnetic modes than lines",
       "many\n" + Phase_Line(1, -6, 0, 0, 0, 0, 16) + "P 4 m m\n" +
           "Mn MMN3 1 0 0 0 0 0.5 1 0 0\n 0 0 0 0 0\nV_MODES 1\n 1 Mn GM1 0 0 1 1\nM_MODES 99999999\n 1 Mn mGM4+ 1 0 0 1\n",
       " gives the number of magnetic modes 99999999,\n    but only 1 line(s) follow it"},
      {"more scalar modes than lines",
       "many\n" + Phase_Line(2, 6, 0) + "P 4 m m\n" + Nuclear_Atoms + Vector_Mode_Lines + "O_MODES 2000000000\n",
       " gives the number of scalar modes 2000000000,\n    but only 0 line(s) follow it"},
      {"more switches than the table holds",
       "big\n" + Phase_Line(2, 6, 0) + "P 4 m m\n" + Nuclear_Atoms + Vector_Mode_Lines + "A_MODES 831 831\n",
       " Wrong number of amplitudes in A_MODES:    831 # limited to:    830"},
      {"an amplitude line of the wrong kinds",
       "amp\n" + Phase_Line(2, 6, 0) + "P 4 m m\n" + Nuclear_Atoms + Vector_Mode_Lines +
           "A_MODES 2 2\n A1 0.1 0\n A2 x 0\n",
       " Is the number of given amplitudes correct? Reading amplitude #      2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Init_PCR_Defaults();
    PCR_Patterns[1].Job = 0;
    EXPECT_NE(Read_Phases(c.text), 0);
    EXPECT_NE(Messages().find(c.message), std::string::npos) << Messages();
  }
  // A second phase may not have more modes than the first.
  Init_PCR_Defaults();
  // Phase 1 has one vector mode and phase 2 has two, which is the order of phases that must be
  // refused.
  PCR.Nph = 2;
  // Phase 1 is complete, down to its profile block, so that reading gets as far as phase 2. The
  // text of phase 2 can end with its mode lines, since it is refused for their number.
  const std::string one = "one\n" + Phase_Line(2, 6, 0, 0, 0, 0, 1) + "P 4 m m\n" + Nuclear_Atoms +
                          "V_MODES 1\n 1 Ti GM4- 0 0 1 1\nA_MODES 1 1\n A1 0.1 0\n" + Profile_Block(Cell);
  const std::string two = "two\n" + Phase_Line(2, 6, 0, 0, 0, 0, 1) + "P 4 m m\n" + Nuclear_Atoms + Vector_Mode_Lines;
  EXPECT_EQ(Read_Phases(one + two), 100);
  EXPECT_NE(Messages().find(" Allocation problem: The first phase must have the highest number of modes!"),
            std::string::npos)
      << Messages();
  EXPECT_NE(
      Messages().find(" Change the order of phases in order to have N_vector_modes(Phase-1) > N_vector_modes(Phase-n)"),
      std::string::npos)
      << Messages();
}

}  // namespace
}  // namespace tarnvale

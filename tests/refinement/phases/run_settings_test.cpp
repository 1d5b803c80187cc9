// The lines after the last phase: limits of parameters, the settings of a Monte Carlo search, of
// simulated annealing with its profile-points file and of a single-crystal calculation, and the
// linear restraints.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include "pcr/profile_points_file.h"
#include "phase_fixture.h"

namespace tarnvale {
namespace {

using testing_support::Phase_Blocks;

// Feeds the closing lines of a control file to the reader and checks what they leave in the shared
// tables PCR, PCR_Settings, Refined_Params and Spr_Data. A test sets the kind of calculation and
// the counts first, because PCR.Cry, PCR.Nre and PCR.NLI decide which lines are expected, and then
// calls Read_Trailer. Two tests call Read_Profile_Points_File directly for pattern 1 instead.
class Run_Settings : public Phase_Blocks {
 protected:
  // The outcome is taken from FindFMT's global error code, where 0 means that the text was read.
  // The text has to be opened first, since Read_Limits_And_Settings is given no argument.
  int Read_Trailer(const std::string& text) {
    Open_Control_Text(text);
    Read_Limits_And_Settings();
    return quellix::strings::FindFMT_Error_Code;
  }
};

TEST_F(Run_Settings, LimitsAndAMonteCarloSearch) {
  PCR.Cry = 2;
  PCR.Nre = 3;
  // These two values stand for leftovers of an earlier state: slot 9 lies within the first 40, so
  // the reader has to clear it, and 40 has to give way to the number found from the limits.
  PCR.Num_Refined = 40;
  Refined_Params.NUMPAR[9] = 1;
  const std::string text =
      "!  Limits for selected parameters (and steps for global searches):\n"
      "    3  0.1000  0.9000  -0.5000  1  X_Fe1\n"
      "    7  -1.000  1.0000   0.2000  0  Y_Fe1\n"
      "    5  0.0000  2.0000   0.1000  2  Biso\n"
      "!  Nconfg   Nsolu    Num_Ref   Nscalef\n"
      "   1000       5       200        1\n";
  ASSERT_EQ(Read_Trailer(text), 0) << Messages();
  const Refined_Params_Type& rp = Refined_Params;
  EXPECT_EQ(rp.ILI[1], 3);
  EXPECT_EQ(rp.ILI[2], 7);
  EXPECT_FLOAT_EQ(rp.VLIM1[3], 0.1f);
  EXPECT_FLOAT_EQ(rp.VLIM2[7], 1.0f);
  EXPECT_EQ(rp.NAMPAR[5], "Biso");
  EXPECT_EQ(rp.NUMPAR[3], 1);
  EXPECT_EQ(rp.NUMPAR[9], 0);  // cleared up to Num_Refined
  // A negative step is stored positive with its flag.
  EXPECT_FLOAT_EQ(rp.DVX[1], 0.5f);
  // DVX, VX and JPOUT go by line: the first step, -0.5000, becomes 0.5 with flag 1, the second,
  // 0.2000, has flag 0, and JPOUT[3] is the 2 of the third line, which is about parameter 5.
  EXPECT_FLOAT_EQ(rp.VX[1], 1.0f);
  EXPECT_FLOAT_EQ(rp.VX[2], 0.0f);
  EXPECT_EQ(rp.JPOUT[3], 2);
  EXPECT_EQ(PCR.Num_Refined, 7);  // the largest parameter with limits
  EXPECT_EQ(PCR_Settings.NCyclM, 1000);
  EXPECT_EQ(PCR_Settings.Nsolu, 5);
  EXPECT_EQ(PCR_Settings.Num_Ref, 200);
  EXPECT_EQ(PCR_Settings.Nscalef, 1);
}

TEST_F(Run_Settings, SimulatedAnnealingWithItsProfilePoints) {
  // The profile-points file: a third point beyond the reflections used ends the list.
  std::string spr =
      "! Npoi  Neff x-unit\n"
      "    3   150    0\n"
      "!    N   (i)  NRef1  NRef2   yobs(i)   sigma2(i)     ycal(i)    backg(i)      2theta     2theta1     2theta2\n"
      "!            jLPC_x_Omega(i)(Nref1:Nref2)   ->       Blocks of eight contributions\n";
  // NRef1 11 and NRef2 19 give 19 - 11 + 1 = 9 contributions, so a line of eight is followed by a
  // second line with the ninth.
  spr +=
      "     1    10    11    19     100.000      10.000      98.000       5.000      20.000      19.900      20.100\n";
  spr += std::string(24, ' ') +
         "      0.1000      0.2000      0.3000      0.4000      0.5000      0.6000      0.7000      0.8000\n";
  spr += std::string(24, ' ') + "        9000\n";
  // NRef2 is 101, one above the Num_Ref of 100 in the control text, so this point tests the edge.
  // It has no contribution lines because the list ends here.
  spr +=
      "     2    11    30    101     50.000      20.000      49.000       4.000      20.020      19.900      20.100\n";
  spr +=
      "     3    12    40     60     70.000      30.000      69.000       3.000      20.040      19.900      20.100\n";
  const std::string name = Write_File("annealing", ".spr", spr);
  PCR.Cry = 3;
  PCR_Patterns[1].Ipr = -2;
  PCR_Patterns[1].Spr_File = name;
  PCR_Phases[1].Isy = -2;
  const std::string text =
      "!  T_ini    Anneal    Accept    NumTemps  NumThCyc  InitConf  Seed\n"
      "    10.0     0.95     -0.30       30        15        0     1234\n"
      "!  NCyclM    Nsolu    Num_Ref   Nscalef   NAlgor\n"
      "    200        3       100        0        2\n"
      "!  ISwap   Var-Real/Imag\n"
      "     1        3\n"
      "   1  0  1\n";
  ASSERT_EQ(Read_Trailer(text), 0) << Messages();
  const PCR_Run_Settings_Type& s = PCR_Settings;
  EXPECT_FLOAT_EQ(s.T_ini, 10.0f);
  EXPECT_FLOAT_EQ(s.Anneal, 0.95f);
  // A negative acceptance is stored as its size and a flag: -0.30 gives 0.3 and Accept_Negative.
  EXPECT_FLOAT_EQ(s.Accept, 0.3f);
  EXPECT_TRUE(s.Accept_Negative);
  EXPECT_EQ(s.NumTemps, 30);
  for (int i = 1; i <= 8; ++i) EXPECT_EQ(s.Seed_Random[i], 1234);
  EXPECT_EQ(s.NCyclM, 200);
  EXPECT_EQ(s.NAlgor, 2);
  EXPECT_EQ(s.ISwap, 1);
  EXPECT_EQ(s.Var_Real_Imag, 3);
  // Var_Real_Imag 3 goes with the three switches of the last line, 1 0 1, of which this is the
  // third.
  EXPECT_EQ(s.Real_Imag_Switch[3], 1);
  EXPECT_EQ(PCR.Num_Refined, 0);
  // Points: Num_Ref 100 keeps point 1 only; point 2 (NRef2 101) ends the list.
  EXPECT_EQ(s.Num_Ref, 100);
  ASSERT_EQ(Spr_Data.Npoints, 1);
  const Spr_Point_Type& p = Spr_Data.Points[1];
  EXPECT_FLOAT_EQ(p.Yobs, 100.0f);
  EXPECT_FLOAT_EQ(p.Ycal, 98.0f);
  EXPECT_FLOAT_EQ(p.X_Pos, 20.0f);
  EXPECT_EQ(p.N_Contrib, 9);
  // The numbering is turned round, so the highest reflection in the file, 19, gives the low end:
  // 20000 - 19 + 1 = 19982.
  EXPECT_EQ(p.Ref_Lo, 20000 - 19 + 1);
  EXPECT_FLOAT_EQ(p.Contrib[8], 0.8f);
  EXPECT_FLOAT_EQ(p.Contrib[9], 0.9f);  // digits without a point have four decimals
  EXPECT_FLOAT_EQ(Spr_Data.Sum_Yobs, 100.0f);
  // Unlike the sum above, the mean also takes in the variance of point 2, which ended the list,
  // and divides by the 3 points the file announces: (10 + 20) / 3 = 10.
  EXPECT_FLOAT_EQ(Spr_Data.Mean_Sigma2, (10.0f + 20.0f) / 3.0f);
}

TEST_F(Run_Settings, ProfilePointsFileNames) {
  // A name without a dot gets ".spr"; a missing file is the reader's error with the name tried.
  PCR_Patterns[1].Spr_File = "no_such_file_of_points";
  EXPECT_EQ(Read_Profile_Points_File(1), Step_Status::Format_Error);
  EXPECT_EQ(quellix::strings::FindFMT_Error_Code, 100);
  EXPECT_EQ(Messages(), " Error reading the profile intensity file: no_such_file_of_points.spr\n");
  PCR_Patterns[1].Spr_File = "no_such_file.dat";
  EXPECT_EQ(Read_Profile_Points_File(1), Step_Status::Format_Error);
  // The whole message list is compared, so the message of the first failed read must be gone by
  // now.
  EXPECT_EQ(Messages(), " Error reading the profile intensity file: no_such_file.dat\n");
  // A count of 0 reads no point and leaves Num_Ref at the file's count.
  const std::string name = Write_File("empty_points", ".spr", "!\n 0 150 0\n!\n!\n");
  PCR_Patterns[1].Spr_File = name;
  PCR_Settings.Num_Ref = 0;
  quellix::strings::FindFMT_Error_Code = 0;
  EXPECT_EQ(Read_Profile_Points_File(1), Step_Status::Done);
  EXPECT_EQ(quellix::strings::FindFMT_Error_Code, 0);
  EXPECT_EQ(Spr_Data.Npoints, 0);
  // A Num_Ref of 0 takes over the file's 150; in the annealing test a given 100 is kept against
  // the same 150.
  EXPECT_EQ(PCR_Settings.Num_Ref, 150);
  EXPECT_EQ(Spr_Data.Points.Last(), 0);
}

TEST_F(Run_Settings, ProfilePointsFileThatCannotBeReadSaysWhere) {
  const std::string head = "! Npoi  Neff x-unit\n    2   150    0\n!\n!\n";
  const std::string point1 = "     1    10    11    12     100.000      10.000      98.000       5.000      20.000\n";
  const std::string contributions = std::string(24, ' ') + "      0.1000      0.2000\n";
  // The member where is the tail of the expected message. A '/' ends the values of a line early:
  // "1/3 150" leaves the count line without its second number, and "100/2" cuts point 2 off after
  // 100.
  const struct {
    const char* name;
    std::string text;
    std::string where;
  } cases[] = {
      {"no count line", "! Npoi\n", " (line 2: number of points)"},
      {"a count that is no number", "! Npoi\n  two 150\n", " (line 2: number of points)"},
      {"more points than the run holds", "! Npoi\n 70001 150\n!\n!\n", " (more points than the run holds)"},
      {"no heading lines", "! Npoi\n    2   150    0\n!\n", " (lines 3 and 4)"},
      {"a point cut short", head + point1 + contributions + "     2    11\n", " (point 2)"},
      {"a point whose numbers a '/' ends",
       head + point1 + contributions +
           "     2    11    12    12     100/2       10.000      98.000       5.000      20.100\n" + contributions,
       " (point 2 at line 7: a '/' ends the line's values)"},
      {"a count a '/' ends", "! Npoi\n 1/3 150\n!\n!\n" + point1 + contributions, " (line 2: number of points)"},
      {"contributions missing", head + point1, " (contributions of point 1)"},
      {"contributions that are no numbers", head + point1 + std::string(24, ' ') + "      0.1000      x\n",
       " (contributions of point 1)"},
  };
  // A short name, so that the whole message fits the decoder's message line.
  const std::string name = "bad_points_" + std::to_string(::getpid()) + ".spr";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The stream is a temporary that is destroyed at the end of this statement, so the text is
    // flushed and the file closed before the reader opens it.
    std::ofstream(name, std::ios::binary) << c.text;
    PCR_Patterns[1].Spr_File = name;
    // A read can leave the file's 150 in Num_Ref and 100 in the error code, so both are reset to
    // keep the cases independent.
    PCR_Settings.Num_Ref = 0;
    quellix::strings::FindFMT_Error_Code = 0;
    EXPECT_EQ(Read_Profile_Points_File(1), Step_Status::Format_Error);
    EXPECT_EQ(quellix::strings::FindFMT_Error_Code, 100);
    EXPECT_EQ(Messages(), " Error reading the profile intensity file: " + name + c.where + "\n");
  }
  std::remove(name.c_str());
}

TEST_F(Run_Settings, SingleCrystalCalculationAndLinearRestraints) {
  PCR.Cry = 4;
  // NLI has to match the restraints in the text: two here, each a line with a name and its number
  // of terms, then pairs of coefficient and parameter number.
  PCR.NLI = 2;
  const std::string text =
      "!  Lambda  Itypd  Ipow  Polarp  Polarm  UB_mat\n"
      "   0.8400    1    0    0.95    0.05   1\n"
      "  0.1 0.0 0.0\n  0.0 0.2 0.0\n  0.0 0.0 0.3\n"
      "! Linear restraints\n"
      "Occ_sum  2  1.0  0.01\n"
      " 1.0 12 1.0 13\n"
      "Biso_eq  1  0.0  0.001\n"
      " 1.0 4\n";
  ASSERT_EQ(Read_Trailer(text), 0) << Messages();
  const PCR_Run_Settings_Type& s = PCR_Settings;
  EXPECT_FLOAT_EQ(s.SX_Lambda, 0.84f);
  EXPECT_EQ(s.itypd, 1);
  EXPECT_FLOAT_EQ(s.Polarm, 0.05f);
  EXPECT_TRUE(s.UB_Given);
  // UB_matrix counts from 0, unlike the LR tables below, so [1][1] is the middle element, the 0.2
  // of the second row.
  EXPECT_FLOAT_EQ(s.UB_matrix[1][1], 0.2f);
  EXPECT_FLOAT_EQ(s.UB_matrix[2][2], 0.3f);
  EXPECT_EQ(s.LR_Name[1], "Occ_sum");
  EXPECT_EQ(s.LR_Ncoef[1], 2);
  EXPECT_FLOAT_EQ(s.LR_Sigma[1], 0.01f);
  // The first index is the term and the second the restraint: (2, 1) is the second pair of
  // Occ_sum, 1.0 13, and (1, 2) the first pair of Biso_eq, 1.0 4.
  EXPECT_EQ(s.LR_Par(2, 1), 13);
  EXPECT_EQ(s.LR_Par(1, 2), 4);
  EXPECT_FLOAT_EQ(s.LR_Coef(1, 2), 1.0f);
}

TEST_F(Run_Settings, BrokenSettings) {
  // The cases with 501 limits and 31 restraints have no text, so the count itself must be refused.
  // In single precision 1.0000001 rounds to the next number above 1.0, with none in between, and
  // the width 3e38 - (-3e38) overflows, since the largest finite value is about 3.4e38.
  const struct {
    const char* what;
    int cry, nre, nli;
    std::string text;
    std::string message;
  } cases[] = {
      {"a limit on a parameter that does not exist", 0, 1, 0, "  501 0 1 0.1 0 Big\n",
       " Limits given for parameter    501, outside 1 ..    500"},
      {"a limit on parameter 0", 0, 1, 0, "  0 0 1 0.1 0 Zero\n",
       " Limits given for parameter      0, outside 1 ..    500"},
      {"more limits than parameters", 0, 501, 0, "",
       " Too many parameters with limits (Nre):    501 # limited to:    500"},
      {"31 linear restraints", 0, 0, 31, "", " Too many linear restraints (NLI):  31 # limited to:  30"},
      {"eleven terms", 0, 0, 1, "R 11 1.0 0.1\n",
       " Wrong number of terms ( 11) in linear restraint #  1 # limited to:  10"},
      // A restraint of no term has no line of terms to write back.
      {"no term", 0, 0, 1, "R 0 1.0 0.1\n 1.0 1\n",
       " Wrong number of terms (  0) in linear restraint #  1 # a restraint holds one at least"},
      {"a letter among the terms", 0, 0, 2, "R 1 1.0 0.1\n 1.0 x\n", " Error reading the  2 linear restraints#"},
      {"an annealing line of the wrong kinds", 3, 0, 0, "10.0 0.9 x\n",
       " => Please check your input file at line:      1 !"},
      // A search draws and moves its parameters between their limits.
      {"an annealing limit of no range", 3, 1, 0, "  1 0.5000 0.5000 0.1 1 X\n",
       " The limits of parameter 1 (0.50000 to 0.50000) hold no range to search"},
      {"a Monte-Carlo limit upside down", 2, 1, 0, "  1 0.9000 0.1000 0.1 1 X\n",
       " The limits of parameter 1 (0.90000 to 0.10000) hold no range to search"},
      {"a range too narrow for a value between its ends", 3, 1, 0, "  1 1.0 1.0000001 0.1 1 X\n",
       " The limits of parameter 1 (1.0000 to 1.0000) hold no range to search"},
      {"a range beyond the reals", 3, 1, 0, "  1 -3e38 3e38 0.1 1 X\n",
       " The limits of parameter 1 (-0.30000E+39 to 0.30000E+39) hold no range to search"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The tables are global, so the defaults are restored before the case sets its own counts; the
    // other order could wipe them.
    Init_PCR_Defaults();
    PCR.Cry = c.cry;
    PCR.Nre = c.nre;
    PCR.NLI = c.nli;
    EXPECT_NE(Read_Trailer(c.text), 0);
    EXPECT_NE(Messages().find(c.message), std::string::npos) << Messages();
  }
}

}  // namespace
}  // namespace tarnvale

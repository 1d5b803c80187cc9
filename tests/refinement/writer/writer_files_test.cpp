// The files the writer makes: Pcr 0 writes nothing, Pcr 1 replaces the control file, Pcr 2
// leaves it and writes the .new copy, a file that cannot be put in place is reported; the
// numbered data files of a sequential series; single edge cases of lines.
#include <filesystem>
#include <limits>
#include <random>
#include <string>

#include "codes/refinement_codes.h"
#include "model/pcr_phase_model.h"
#include "base/screen_messages.h"
#include "writer_fixture.h"

namespace tarnvale {
namespace {

using Writer_Files = testing_support::Writer_Round_Trip;

// One pattern and one phase without atoms (Nat 0). Tests below compare whole written lines and
// column positions against these values: Jbt 2, Irf 0, Aut 1 and the count of 4 are preconditions
// of the numbering test, so a change here must be carried into the expected strings.
const char* Small_File = R"(COMM small
!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut
   0   5   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   1
!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana
   0   0   1   0   1   0   4   0   0   1   0   0   0   0   0   0   0
! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR
 1.540560 1.540560  0.00000   40.000  8.0000  0.8000  0.0000   30.00    0.0000  0.0000
!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0
  5  0.10  1.00  1.00  1.00  1.00     10.0000   0.020000   110.0000   0.000   0.000
      4    !Number of refined parameters
  0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0
  1.0 2.0 3.0 4.0 5.0 6.0
  0 0 0 0 0 0
!  Data for PHASE
Profile phase
!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More
   0   0   0 0.0 0.0 1.0   2   0   0   0   0     0.000   0   5   0
P 1                      <--Space group symbol
  1.0 0.5 0.0 0.0 0.0 0.0 0
  0 0 0 0 0 0
  0.01 -0.01 0.01 0.0 0.01 0.0 0.0 0
  0 0 0 0 0 0 0
  5.0 5.0 5.0 90 90 90
  0 0 0 0 0 0
  0 0 0 0 0 0
  0 0 0 0 0 0
)";

TEST_F(Writer_Files, PcrSwitchChoosesTheFile) {
  ASSERT_EQ(Read_Control_File("small", Small_File), 0) << Messages();
  const std::string original = Read("small.pcr");
  // The written file records this value as 0.2500E+01 in its second line, and reading that file
  // back puts it into PCR.Chi2_Previous, which the last check compares.
  Run_Statistics.Chi2_Current = 2.5f;

  // A run that asks for no file still returns true: the result tells that nothing failed, not that
  // something was written.
  PCR.Pcr = 0;
  EXPECT_TRUE(Write_PCR_File());
  EXPECT_FALSE(std::filesystem::exists("small.new"));
  EXPECT_EQ(Read("small.pcr"), original);

  // Pcr 2 is tried before Pcr 1 because small.pcr must still hold its first text to be compared
  // with; after Pcr 1 it is replaced.
  PCR.Pcr = 2;
  EXPECT_TRUE(Write_PCR_File());
  EXPECT_EQ(Read("small.pcr"), original);
  const std::string copy = Read("small.new");
  EXPECT_EQ(copy, PCR_File_Text());
  // The inner find stops at the first newline, the outer one at the second, and the final + 1
  // keeps that newline, so exactly the title and the Chi2 line are compared.
  EXPECT_EQ(copy.substr(0, copy.find('\n', copy.find('\n') + 1) + 1),
            "COMM small\n! Current global Chi2 (Bragg contrib.) =     0.2500E+01\n");

  PCR.Pcr = 1;
  EXPECT_TRUE(Write_PCR_File());
  EXPECT_EQ(Read("small.pcr"), PCR_File_Text());
  EXPECT_FALSE(std::filesystem::exists("small.pcr.tmp"));
  // The file written reads back, with the Chi2 it recorded.
  ASSERT_EQ(Read_Control_File("small", Read("small.pcr")), 0) << Messages();
  EXPECT_FLOAT_EQ(PCR.Chi2_Previous, 2.5f);
}

TEST_F(Writer_Files, AFailedRenameIsReportedToo) {
  ASSERT_EQ(Read_Control_File("small", Small_File), 0) << Messages();
  std::vector<std::string> screen;
  // The lambda holds a reference to the local vector, so it must be replaced before this test
  // returns. Between here and that replacement stand EXPECT checks, which do not leave the
  // function as a failing ASSERT would.
  Set_Screen_Line_Writer([&](std::string_view line) { screen.emplace_back(line); });
  // A directory where the .new file should go: the rename over it fails.
  std::filesystem::create_directories("small.new/inside");
  // With Pcr 2 the target is small.new, the name the directory already occupies.
  PCR.Pcr = 2;
  EXPECT_FALSE(Write_PCR_File());
  Set_Screen_Line_Writer([](std::string_view line) { quellix::system::Write_Record(6, line); });
  EXPECT_TRUE(Run_Error);
  // The words in brackets are the system's text for the error, so the expected message depends on
  // the platform's wording for a rename onto a directory.
  EXPECT_EQ(Run_Error_Message,
            " => Error writing the control file small.new: small.new (Is a directory); small.new is left as it was");
  // A failed rename must also clear away the temporary file, while the directory that blocked it
  // stays.
  EXPECT_FALSE(std::filesystem::exists("small.new.tmp"));
  EXPECT_TRUE(std::filesystem::is_directory("small.new"));
}

TEST_F(Writer_Files, AValueThatIsNotFiniteKeepsTheFileUnwritten) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // NaN and both infinities are tried separately, because a check by comparison alone could catch
  // one and miss another: NaN compares unequal to everything, itself included.
  for (const float bad : {nan, inf, -inf}) {
    SCOPED_TRACE(bad);
    ASSERT_EQ(Read_Control_File("small", Small_File), 0) << Messages();
    const std::string original = Read("small.pcr");
    PCR_Phases[1].Cell_Pattern(1, 1) = bad;  // the first cell edge of the pattern
    for (int pcr : {1, 2}) {
      PCR.Pcr = pcr;
      // Both flags are cleared before each attempt. Left set by the attempt with Pcr 1, they would
      // let the checks for Pcr 2 pass without the writer having raised them.
      Run_Error = false;
      Shell_Modes.Not_Finite = false;
      EXPECT_FALSE(Write_PCR_File());
      EXPECT_TRUE(Run_Error);
      EXPECT_TRUE(Shell_Modes.Not_Finite);
      EXPECT_NE(Run_Error_Message.find(" is not written: its line"), std::string::npos) << Run_Error_Message;
      EXPECT_EQ(Read("small.pcr"), original);
      EXPECT_FALSE(std::filesystem::exists("small.new"));
    }
    // A finite model writes again.
    PCR_Phases[1].Cell_Pattern(1, 1) = 5.0f;
    // Pcr 2 leaves small.pcr alone and makes small.new. That copy has to be removed again, or the
    // next bad value would find it and fail the check that no such file exists.
    PCR.Pcr = 2;
    EXPECT_TRUE(Write_PCR_File());
    std::filesystem::remove("small.new");
    Run_Error = false;
    Shell_Modes.Not_Finite = false;
  }
}

TEST_F(Writer_Files, NumberedDataFilesAdvanceToTheNextThatExists) {
  // Empty files are enough, since these cases depend on which names exist. The gaps at 008 and
  // 009, and 011 present with another extension, are what the cases below probe.
  Write("run_007.dat", "");
  Write("run_010.dat", "");
  Write("run_012.dat", "");
  Write("run_011.xy", "");
  struct Case {
    const char* name;
    const char* ext;
    const char* expected;
  };
  // From 007 the search passes the missing 008 and 009 and gives 010. From 010 with .dat it gives
  // 012, as 011 exists just as .xy; with .xy it gives 011. The last number, a name without a
  // number and the tail x7 come back unchanged.
  for (const Case& c :
       {Case{"run_007", ".dat", "run_010"}, Case{"run_010", ".dat", "run_012"}, Case{"run_012", ".dat", "run_012"},
        Case{"run_010", ".xy", "run_011"}, Case{"plain", ".dat", "plain"}, Case{"run_x7", ".dat", "run_x7"}}) {
    EXPECT_EQ(Advance_Data_File_Name(c.name, c.ext), c.expected) << c.name << c.ext;
  }
}

// A profile-matching phase that generates its reflections keeps the file's automatic numbering
// and its count of refined parameters: written as 0 and 0, the next run would refine nothing.
TEST_F(Writer_Files, AutomaticNumberingIsKeptWhenAProfilePhaseGeneratesReflections) {
  ASSERT_EQ(Read_Control_File("small", Small_File), 0) << Messages();
  ASSERT_TRUE(PCR.Aut);
  ASSERT_EQ(PCR_Phases[1].Jbt, 2);
  ASSERT_EQ(PCR_Phases[1].Irf[1], 0);
  PCR.Num_Refined = 4;
  const std::string text = PCR_File_Text();
  // Finds the header line, then the newline that ends it; + 1 is the first character of the value
  // line below it.
  const std::size_t job = text.find('\n', text.find("!Job Npr")) + 1;
  const std::string job_line = text.substr(job, text.find('\n', job) - job);
  // Nineteen switches of four columns make 76 characters. Opt and Aut are the last two, so they
  // begin at column 17 * 4 = 68.
  ASSERT_EQ(job_line.size(), 76u) << text;
  EXPECT_EQ(job_line.substr(68), "   0   1");  // Opt 0, Aut 1
  EXPECT_NE(text.find("       4    !Number of refined parameters"), std::string::npos);
  // Making the text must not alter the model: the count is still 4 afterwards.
  EXPECT_EQ(PCR.Num_Refined, 4);
}

TEST_F(Writer_Files, WrittenValuesCarryTheSignsTheReaderTurnsIntoFlags) {
  ASSERT_EQ(Read_Control_File("small", Small_File), 0) << Messages();
  PCR.Rpa = -5;
  PCR_Phases[1].Nvk = 4;
  PCR_Phases[1].Nvk_Negative = 'Y';
  const std::string text = PCR_File_Text();
  // Rpa -5 is written -2; four vectors with their opposites appended are written as -2.
  EXPECT_NE(text.find("\n   0   0   1   0   1   0   4   0   0   1   0  -2   0   0   0   0   0\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("   2   0   0   0   0          0.000  -2   5   0\n"), std::string::npos) << text;
  // The signs and the halved vector count belong to the text; the model keeps -5 and 4.
  EXPECT_EQ(PCR.Rpa, -5);
  EXPECT_EQ(PCR_Phases[1].Nvk, 4);
}

}  // namespace
}  // namespace tarnvale

namespace tarnvale {
namespace {

using Writer_Series = testing_support::Writer_Round_Trip;

// Two patterns sharing one phase, with the pattern lines given twice. The first data name ends in
// a number and the second does not, so a sequential run can advance one and must leave the other.
const char* Two_Pattern_File = R"(Series of two patterns
NPATT  2  1  1
W_PAT  1.0  1.0
   1   0   0   0   0   0   0
   0   5   0   0   0   0   0   0   0   0   0   0   0   0
   0   5   0   0   0   0   0   0   0   0   0   0   0   0
 run_007.dat
 other.dat
   0   1   0   0   0   0
   0   0   1   0   4   0   1   0   0   0   0
   0   0   1   0   0   0   1   0   0   0   0
 1.540560 1.540560  0.00000   40.000  8.0000  0.8000  0.0000   30.00    0.0000  0.0000
 1.540560 1.540560  0.00000   40.000  8.0000  0.8000  0.0000   30.00    0.0000  0.0000
  5  0.10  1.00  1.00  1.00  1.00
  10.0 0.02 110.0 0.0 0.0
  10.0 0.02 110.0 0.0 0.0
      0    !Number of refined parameters
  0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0
  1.0 2.0 3.0 4.0 5.0 6.0
  0 0 0 0 0 0
  0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0
  1.0 2.0 3.0 4.0 5.0 6.0
  0 0 0 0 0 0
phase
   0   0   0   2   0   0   0     0.000   0   0
  1 1
   2   5   0   0   0
  0.0 0.0 1.0 0.0 0.0 0.0 0.0
   2   5   0   0   0
  0.0 0.0 1.0 0.0 0.0 0.0 0.0
P 1
  1.0 0.5 0.0 0.0 0.0 0.0 0
  0 0 0 0 0 0
  0.01 -0.01 0.01 0.0 0.01 0.0 0.0 0
  0 0 0 0 0 0 0
  5.0 5.0 5.0 90 90 90
  0 0 0 0 0 0
  0 0 0 0 0 0
  0 0 0 0 0 0
  1.0 0.5 0.0 0.0 0.0 0.0 0
  0 0 0 0 0 0
  0.01 -0.01 0.01 0.0 0.01 0.0 0.0 0
  0 0 0 0 0 0 0
  5.0 5.0 5.0 90 90 90
  0 0 0 0 0 0
  0 0 0 0 0 0
  0 0 0 0 0 0
)";

TEST_F(Writer_Series, SequentialMultiPatternRunsAdvanceTheNumberedDataFiles) {
  Write("run_007.dat", "");
  Write("run_010.dat", "");
  Write("other.dat", "");
  ASSERT_EQ(Read_Control_File("series", Two_Pattern_File), 0) << Messages();
  Shell_Modes.Sequential = 1;
  Shell_Modes.Multi_Pattern_Form = true;
  const std::string written = PCR_File_Text();
  // The switches are global and are put back right after the write, before any check, so that
  // later tests do not run in sequential mode.
  Shell_Modes.Sequential = 0;
  Shell_Modes.Multi_Pattern_Form = false;
  EXPECT_NE(written.find("!File names of data(patterns) files\nrun_010.dat\nother.dat\n"), std::string::npos)
      << written;
  // Here the write does change the model: the advanced name is stored for pattern 1, without the
  // extension that the file line carries.
  EXPECT_EQ(Data_File(1), "run_010");
  EXPECT_EQ(Data_File(2), "other");
}

TEST_F(Writer_Series, RandomValuesOfTwoPatternsComeBack) {
  Write("run_007.dat", "");
  Write("other.dat", "");
  // The fixed seed makes each run draw the same values, so a failing trial can be repeated.
  std::mt19937 random(99);
  // Values are whole thousandths, from -0.999 to 0.999, so they need no more than three decimals
  // in the file. Codes in GLB_Code are multiples of 10 from 0 to 300.
  std::uniform_int_distribution<int> thousandths(-999, 999), number(0, 30);
  for (int trial = 0; trial < 10; ++trial) {
    SCOPED_TRACE(trial);
    Round_Trip_Changed("series", Two_Pattern_File, [&] {
      for (int p = 1; p <= 2; ++p) {
        PCR_Pattern_Type& pat = PCR_Patterns[p];
        for (int k : {1, 2, 3, 14, 15, 16, 17, 18, 19}) {
          pat.GLB[k] = static_cast<float>(thousandths(random) / 1000.0);
          pat.GLB_Code[k] = static_cast<float>(10 * number(random));
        }
        pat.Thmin = static_cast<float>(5.0 + std::abs(thousandths(random)) / 1000.0);
        // Steps run from 0.010000 to 0.010999, which takes six decimals to come back unchanged.
        pat.Step = static_cast<float>(0.01 + std::abs(thousandths(random)) / 1000000.0);
        PCR_Phase_Type& f = PCR_Phases[1];
        for (int k : {2, 3, 4, 5, 14, 15, 16, 34, 35, 36, 37}) {
          f.PAR(k, p) = static_cast<float>(thousandths(random) / 1000.0);
          // The + 1 keeps these codes from 1 to 301, never zero, so the entry is listed even when
          // its value happens to be 0.
          f.PAR_Code(k, p) = static_cast<float>(10 * number(random) + 1);
        }
      }
    });
    // Stops at the first failing trial instead of repeating similar reports for the rest.
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace tarnvale

// The console build run as a process: its command line, prompts, listing and summary, the
// stops on broken control files with their messages and exit status, the debug echo, the
// lprompt copy, and sequential series over numbered data files.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "reader_fixture.h"
#include "driver/sequential_mode.h"

namespace tarnvale {
namespace {

using testing_support::Work_Directory;
using Tarncon = Work_Directory;

struct Process_Result {
  int status = -1;
  std::string out, err;
};

// Runs tarncon in the current directory from an argument vector, with `input` on its standard
// input; its standard output and error are kept.
Process_Result Run_Tarncon(const std::vector<std::string>& args, const std::string& input = "") {
  {
    std::ofstream in("stdin.txt");
    in << input;
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int in = ::open("stdin.txt", O_RDONLY);
    const int out = ::open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    std::vector<char*> argv;
    std::string exe = TARNCON_EXE;
    argv.push_back(exe.data());
    std::vector<std::string> copy = args;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(exe.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  Process_Result r;
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = Work_Directory::Read("stdout.txt");
  r.err = Work_Directory::Read("stderr.txt");
  return r;
}

// The example control file with one cycle and a silicon-like phase of a cell large enough that
// its 400 reflection reaches the short data file below (the range ends at 20 degrees, which keeps
// the reflection lists short): these runs go through the shell's steps around a single cycle.
std::string Example_Control_File() {
  std::string text = Work_Directory::Read(std::string(TARNVALE_TEST_DATA) + "/../../docs/examples/si.pcr");
  auto replace = [&](const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
  };
  replace("\n 20  0.10  1.00  1.00  1.00  1.00     10.0000   0.020000   120.0000",
          "\n  1  0.10  1.00  1.00  1.00  1.00     10.0000   0.020000    20.0000");
  replace("   5.431000   5.431000   5.431000", "  33.400000  33.400000  33.400000");
  return text;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A data file in the free format of the example's Ins 0: first x, step, last x, then counts.
const std::string Free_Data = "10.0 0.02 10.4\n" + std::string("100 101 102 103 104 105 106 107 108 109 110\n") +
                              "111 112 113 114 115 116 117 118 119 120\n";

TEST_F(Tarncon, ARunOfTheExampleWritesItsListingAndSummary) {
  Write("si.pcr", Example_Control_File());
  Write("si.dat", Free_Data);
  const Process_Result r = Run_Tarncon({"si", "si.dat"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(Contains(r.out, " => START Date:")) << r.out;
  EXPECT_TRUE(Contains(r.out, " => Reading control file *.PCR ..."));
  EXPECT_FALSE(Contains(r.out, "Give the name of data file"));
  for (const std::string name : {"si.out", "si.sum"}) {
    const std::string text = Read(name);
    SCOPED_TRACE(name);
    EXPECT_TRUE(Contains(text, "        ** PROGRAM Tarnvale.2k (Version 6.20 - Jan. 2018 - KVR) **"));
    EXPECT_TRUE(Contains(text, "                       M U L T I -- P A T T E R N"));
    EXPECT_TRUE(Contains(text, "    Date: "));
    EXPECT_TRUE(Contains(text, " => PCR file code: si\n"));
    EXPECT_TRUE(Contains(text, "              CPU Time:"));
    EXPECT_TRUE(Contains(text, " seconds\n"));
    EXPECT_TRUE(Contains(text, " minutes\n"));
    EXPECT_TRUE(Contains(text, " => Run finished at:     Date: "));
    EXPECT_TRUE(Contains(text, " => END   Date:"));
  }
}

// Cycles that cannot finish (a strain parameter refined without a strain model has no
// derivative: the matrix is singular) end the run without final output and with status 3.
TEST_F(Tarncon, FailedCyclesEndWithoutFinalOutputAndANonZeroStatus) {
  std::string text = Work_Directory::Read(std::string(TARNVALE_TEST_DATA) + "/../../docs/examples/si.pcr");
  const std::string codes = "     1.00000     0.000     0.000     0.000     0.000     0.000";
  ASSERT_TRUE(Contains(text, codes));
  text.replace(text.find(codes), codes.size(), "     1.00000     0.000     0.000     1.000     0.000     0.000");
  Write("si.pcr", text);
  Write("si.dat", Work_Directory::Read(std::string(TARNVALE_TEST_DATA) + "/../../docs/examples/si.dat"));
  const Process_Result r = Run_Tarncon({"si", "si.dat"});
  EXPECT_EQ(r.status, Exit_Run_Incomplete) << r.out << r.err;
  const std::string line = " => The refinement cycles did not finish: no final output was written";
  EXPECT_TRUE(Contains(r.out, line)) << r.out;
  EXPECT_TRUE(Contains(Read("si.out"), line));
  EXPECT_TRUE(Contains(Read("si.sum"), line));
  EXPECT_EQ(Read("si.pcr"), text);  // the control file is not updated
  EXPECT_FALSE(std::filesystem::exists("si.prf"));
}

TEST_F(Tarncon, PromptsForAMissingCodeAndAMissingDataFile) {
  Write("si.pcr", Example_Control_File());
  Write("si.dat", Free_Data);
  // The code from standard input, then a blank answer for the data file: the code is taken.
  Process_Result r = Run_Tarncon({}, "si\n\n");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(Contains(r.out, " => Code of the PCR file (without extension): "));
  EXPECT_TRUE(Contains(r.out, "==> Give the name of data file (yy for yy.dat)"));
  EXPECT_TRUE(Contains(r.out, " =>                  (<cr> =si):"));
  // No code at all is a command-line error.
  r = Run_Tarncon({}, "");
  EXPECT_EQ(r.status, Exit_Command_Line);
  EXPECT_TRUE(Contains(r.err, "No control file given"));
  // So is a sequential mode without its argument line (the options dialog is the window's).
  r = Run_Tarncon({"seq"});
  EXPECT_EQ(r.status, Exit_Command_Line);
  r = Run_Tarncon({"missing"});
  EXPECT_EQ(r.status, Exit_Stopped);
  EXPECT_TRUE(Contains(r.err, " => Error opening file: missing.pcr Unit: 1"));
}

// The head of a single-pattern file up to its output switches, with the given flags line.
std::string Head(const std::string& flags, const std::string& after_flags = "") {
  return "Broken file\n"
         "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut\n" +
         flags + "\n" + after_flags +
         "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana\n"
         "   0   0   1   0   1   0   0   0   0   1   0   0   0   0   0   0   0\n"
         " 1.5406 1.5444 0.5 40 8 0.91 0 40 0 0\n"
         "  5  0.1  1 1 1 1  10.0  0.02  120.0  0.0  0.0\n";
}

TEST_F(Tarncon, BrokenControlFilesStopWithTheirMessageLineAndStatus) {
  std::string patterns81 = "Too many patterns\nNPATT 81";
  for (int i = 0; i < 81; ++i) patterns81 += " 1";
  patterns81 += "\nW_PAT 1\n";
  struct Case {
    std::string name, text;
    std::vector<std::string> messages;
  };
  const std::vector<Case> cases = {
      {"rejected",
       "Rejected line\n!Job Npr ...\n   0   5   1   x   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0\n",
       {"FindFMT", " => Please check your input file at line:      3 !"}},
      {"points378",
       Head("   0   5   1 378   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0"),
       {"         Number of backg. points/pattern:378", " Maximum Number of backg. points/pattern:377",
        " Too many background points", "at line:      3 !"}},
      {"regions31",
       Head("   0   5   1   0  31   0   0   0   0   0   0   0   0   0   0   0   0   0   0"),
       {"          Number of excl. regions/pattern: 31", "  Maximum number of excl. regions/pattern: 30",
        " Too many excluded regions", "at line:      3 !"}},
      {"profiles11",
       Head("   0   5   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0") +
           "  0\n  0 0 0 0 0 0 0 0 2\n  11 1 2 3 4 5 6 7 8 9 10\n",
       {" Too many profiles contributing to background of pattern#   1", "at line:     10 !"}},
      {"patterns81",
       patterns81,
       {" Number of patterns (NPATT): 81", " Maximum Number of patterns: 80", "at line:      2 !"}},
      {"phases17",
       Head("   0   5  17   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0"),
       {"Number of phases: 17", "at line:      3 !"}},
      {"sets31",
       Head("   0   5   1   0   0  31   0   0   0   0   0   0   0   0   0   0   0   0   0"),
       {"Number of scattering-factor sets/pattern: 31", "at line:      3 !"}},
      {"noirf",
       Head("   0   5   1   0   0   0   0   0   0   0   0   1   0   0   0   0   0   0   0",
            "! resolution file\nnone.irf\n"),
       {" The IRF file: none.irf does not exist! -> Pattern#1", "at line:      5 !"}},
      {"nodata",
       "Missing data file\nNPATT 2 1 1\nW_PAT 1 1\n   1   0   0   0   0   0   0\n"
       "   0   5   0   0   0   0   0   0   0   0   0   0   0   0\n"
       "   0   5   0   0   0   0   0   0   0   0   0   0   0   0\nfirst.dat\nsecond.dat\n",
       {" The data file: second.dat does not exist! -> Pattern#2", "at line:      8 !"}},
      {"noweights", "No refined pattern\nNPATT 2 0 0\nW_PAT 1 1\n", {" No pattern is refined", "at line:      3 !"}},
  };
  Write("first.dat", Free_Data);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write(c.name + ".pcr", c.text);
    const Process_Result r = Run_Tarncon({c.name, "first.dat"});
    EXPECT_EQ(r.status, Exit_Stopped) << r.out << r.err;
    EXPECT_TRUE(Contains(r.out, " Error reading the PCR file:")) << r.out;
    EXPECT_TRUE(Contains(r.err, " Program interrupted")) << r.err;
    const std::string listing = Read(c.name + ".out");
    for (const std::string& m : c.messages) {
      EXPECT_TRUE(Contains(r.out, m)) << m << "\n" << r.out;
      EXPECT_TRUE(Contains(listing, m)) << m << "\n" << listing;
    }
  }
}

// Numbers that are no value of their quantity stop the run at the line that holds them (status
// 1), and a model whose numbers leave the reals during the run stops it without final output
// (status 3): in both the control file read stays as it was and no file holds NaN.
TEST_F(Tarncon, NumbersThatAreNotValuesStopTheRunAndLeaveTheControlFile) {
  const std::string examples = std::string(TARNVALE_TEST_DATA) + "/../../docs/examples/";
  struct Case {
    std::string name, example, from, to;
    int status;
    std::vector<std::string> messages;
  };
  const std::vector<Case> cases = {
      {"flagword",
       "two_patterns_si",
       "NPATT      2       1       1",
       "NPATT      2       x       1",
       Exit_Stopped,
       {" The flag of pattern 1 on the NPATT line is x", "at line:      2 !"}},
      {"flagtwo",
       "two_patterns_si",
       "NPATT      2       1       1",
       "NPATT      2       1       2",
       Exit_Stopped,
       {" The flag of pattern 2 on the NPATT line is 2", "at line:      2 !"}},
      {"weightnan",
       "two_patterns_si",
       "W_PAT   1.000   1.000",
       "W_PAT   1.000   nan",
       Exit_Stopped,
       {" The weight of pattern 2 on the W_PAT line", "at line:      3 !"}},
      {"bisonan",
       "tof_si",
       "0.12500  0.45000",
       "0.12500  nan",
       Exit_Stopped,
       {" FindFMT: invalid character in a numeric field", "at line:     26 !"}},
      {"biso1e39",
       "tof_si",
       "0.12500  0.45000",
       "0.12500  1e39",
       Exit_Stopped,
       {" FindFMT: invalid character in a numeric field", "at line:     26 !"}},
      {"edge",
       "tof_si",
       "   5.431000   5.431000   5.431000",
       "   5.431000  -1.000000   5.431000",
       Exit_Stopped,
       {" Bad cell parameters of Phase:   1 in pattern:   1 (an edge is not between 0 and 1e6 angstroms)",
        "at line:     39 !"}},
      {"angle",
       "tof_si",
       "90.000000  90.000000  90.000000",
       "90.000000 180.000000  90.000000",
       Exit_Stopped,
       {" (an angle is not between 0 and 180 degrees)", "at line:     39 !"}},
      {"plotnan",
       "tof_si",
       "   3000.0   15000.0       1",
       "   nan   15000.0       1",
       Exit_Stopped,
       {" The plot range is not a pair of finite numbers:", "at line:     47 !"}},
      {"msymnan",
       "mag_k",
       "MSYM u,v,w,0.0",
       "MSYM u,v,w,nan",
       Exit_Stopped,
       {" Error in symmetry operator: MSYM u,v,w,nan, for phase:  2", " its phase is not a finite number",
        "at line:     63 !"}},
      // The writer counts the operators by their SYMM lines: an operator typed on an MSYM line, or
      // a matrix on a SYMM line, would be written under another count.
      {"msymforsymm",
       "mag_k",
       "   1   1   1   1\n!\nSYMM x,y,z\nMSYM u,v,w,0.0",
       "   2   1   1   1\n!\nSYMM x,y,z\nMSYM u,v,w,0.0\nMSYM -x,-y,-z\nMSYM u,v,w,0.5",
       Exit_Stopped,
       {" Error in symmetry operator: MSYM -x,-y,-z, for phase:  2",
        " an operator line begins with SYMM (GEN for a generator)", "at line:     64 !"}},
      {"symmformsym",
       "mag_k",
       "SYMM x,y,z\nMSYM u,v,w,0.0",
       "SYMM x,y,z\nSYMM u,v,w,0.0",
       Exit_Stopped,
       {" Error in symmetry operator: SYMM u,v,w,0.0, for phase:  2", " the line of its matrix begins with MSYM",
        "at line:     63 !"}},
      {"hklsymbol",
       "mag_k",
       "P -1                     <--Space group symbol for hkl generation",
       "P xyz                    <--Space group symbol for hkl generation",
       Exit_Stopped,
       {" Error in the space group symbol (for hkl generation) of phase  2:", "at line:     58 !"}},
      {"plotpattern",
       "tof_si",
       "   3000.0   15000.0       1",
       "   3000.0   15000.0     nan",
       Exit_Stopped,
       {" The plot range and the pattern to plot are not two numbers and a pattern number:", "at line:     47 !"}},
      {"calcscale",
       "tof_si",
       "  200.00       0.00000",
       "  1.0E36       0.00000",
       Exit_Run_Incomplete,
       {" => At cycle   1 the intensity of reflection    96 of phase  1 in pattern  1 is not finite",
        " => The run stops: a number of the model is no longer finite"}},
      {"calcwidth",
       "tof_si",
       "   0.0         2.0         0.0        0.0        0.0",
       "   0.0    100000000        0.0        0.0        0.0",
       Exit_Run_Incomplete,
       {" => At cycle   1 the peak width of reflection    54 of phase  1 in pattern  1 is not finite",
        " => The run stops: a number of the model is no longer finite"}},
      {"biso1e30",
       "mag_k",
       "0.40000 1.00000   0.000   0.000   3.800",
       "1.0E30  1.00000   0.000   0.000   3.800",
       Exit_Stopped,
       {" The isotropic displacement factor (Biso) of atom Mn (no.   3) is", "at line:     66 !"}},
      {"occupancy",
       "mag_k",
       "0.40000 1.00000   0.000   0.000   3.800",
       "0.40000 2147483648   0.000   0.000   3.800",
       Exit_Stopped,
       {" The occupancy of atom Mn (no.   3) is", "at line:     66 !"}},
      {"moment",
       "mag_k",
       "0.40000 1.00000   0.000   0.000   3.800",
       "0.40000 1.00000   0.000   0.000   1e30",
       Exit_Stopped,
       {" The magnetic moment component 3 of atom Mn (no.   3) is", "at line:     66 !"}},
      {"relaxation",
       "mag_k",
       " 30  0.10  1.00  1.00  1.00  1.00",
       " 30  0.10  1.00 -1.00  1.00  1.00",
       Exit_Stopped,
       {" A relaxation factor (R_at, R_an, R_pr, R_gl) is not between 0 and 2:", "at line:     12 !"}},
      {"mur",
       "mag_k",
       "10.0000  0.0000  0.0000    0.00",
       "10.0000  0.0000  1.0E30    0.00",
       Exit_Stopped,
       {" The absorption muR of pattern 1 is not between -100 and 100:", "at line:      9 !"}},
      {"lambda",
       "mag_mnx",
       " 2.400000 2.400000  0.00000",
       "-2.400000 2.400000  0.00000",
       Exit_Stopped,
       {" The wavelengths of pattern 1 are negative or not numbers (Lambda1, and Lambda2 when Ratio is not 0):",
        "at line:      9 !"}},
      // A wavelength of 0 is read (the editor writes it for a pattern just added) and stops the
      // run before its first cycle, where the pattern's angles would use it.
      {"lambdazero",
       "mag_mnx",
       " 2.400000 2.400000  0.00000",
       " 0        2.400000  0.00000",
       Exit_Stopped,
       {" The wavelength Lambda1 of pattern 1 is 0: the angles of the pattern need a positive wavelength"}},
      {"lambdatwozero",
       "mag_mnx",
       " 2.400000 2.400000  0.00000",
       " 2.400000 0         0.50000",
       Exit_Stopped,
       {" The wavelength Lambda2 of pattern 1 is 0: the angles of the pattern need a positive wavelength"}},
      {"scale",
       "two_patterns_si",
       " 0.10000E-01   0.50000",
       " 1.0E30        0.50000",
       Exit_Run_Incomplete,
       {" => At cycle   1 the Chi2 is not finite", " => The run stops: a number of the model is no longer finite"}},
  };
  for (const char* data : {"si.dat", "two_patterns_si_n.dat", "mag_k.dat"}) Write(data, Read(examples + data));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = Read(examples + c.example + ".pcr");
    const std::size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, c.from.size(), c.to);
    Write(c.name + ".pcr", text);
    std::vector<std::string> args = {c.name};
    if (c.example == "mag_k") args.push_back("mag_k.dat");
    const Process_Result r = Run_Tarncon(args);
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    for (const std::string& m : c.messages) EXPECT_TRUE(Contains(r.out, m)) << m << "\n" << r.out;
    EXPECT_EQ(Read(c.name + ".pcr"), text);
    EXPECT_FALSE(std::filesystem::exists(c.name + ".new"));
    for (const char* ext : {".out", ".sum", ".prf"}) {
      if (!std::filesystem::exists(c.name + ext)) continue;
      const std::string out = Read(c.name + ext);
      EXPECT_FALSE(Contains(out, "NaN") || Contains(out, "Infinity")) << ext;
    }
  }
}

// Numbers that become an index, a loop bound or the size of the run's work: beyond what they
// size, the reading stops at their line and the control file stays as it was.
TEST_F(Tarncon, NumbersBeyondWhatTheyIndexOrSizeStopTheReadingAtTheirLine) {
  const std::string examples = std::string(TARNVALE_TEST_DATA) + "/../../docs/examples/";
  const std::string mn_atom = "Mn     MMN2   1  0  0.00000";
  const std::string mn_codes = "0.00    0.00    0.00   21.00";
  const struct {
    std::string name, example, from, to;
    std::vector<std::string> messages;
  } cases[] = {
      {"npar",
       "mag_k",
       "      5    !Number of refined parameters",
       "    501    !Number of refined parameters",
       {" Number of refined parameters: 501 # from 0 to 500 (MaxPARAM)", "at line:     14 !"}},
      {"nparnegative",
       "mag_k",
       "      5    !Number of refined parameters",
       "     -1    !Number of refined parameters",
       {" Number of refined parameters: -1 # from 0 to 500 (MaxPARAM)", "at line:     14 !"}},
      {"magmatrix",
       "mag_k",
       mn_atom,
       "Mn     MMN2 1000  0  0.00000",
       {" Wrong magnetic matrix number (Mag) 1000 of atom Mn in Phase:   2 # from 0 to 1 (MagMat)",
        "at line:     66 !"}},
      {"magnegative",
       "mag_k",
       mn_atom,
       "Mn     MMN2  -1  0  0.00000",
       {" Wrong magnetic matrix number (Mag) -1 of atom Mn in Phase:   2 # from 0 to 1 (MagMat)", "at line:     66 !"}},
      {"codehuge",
       "mag_k",
       mn_codes,
       "0.00    0.00    0.00    1e30",
       {" The refinement code 0.1000000E+31 names a parameter beyond the 500 of the run (MaxPARAM)",
        "at line:     67 !"}},
      {"codeint",
       "mag_k",
       mn_codes,
       "0.00    0.00    0.00 2147483648",
       {" The refinement code 0.2147484E+10 names a parameter beyond the 500 of the run (MaxPARAM)",
        "at line:     67 !"}},
      {"codebeyondcount",
       "mag_k",
       "      5    !Number of refined parameters",
       "      4    !Number of refined parameters",
       {" The refinement code 51.00000 names parameter 5, beyond the 4 of the line \"Number of refined parameters\"",
        "at line:     20 !"}},
      {"cellhuge",
       "si",
       "   5.431000   5.431000   5.431000  90.000000",
       "   10000      5.431000   5.431000  90.000000",
       {" => The cell of phase 1 and the range of pattern 1 give at least",
        " reflections, more than the 20000 of the run (MaxREFLX): check the cell", "at line:     49 !"}},
      {"rigidcode",
       "rigid_n",
       "1.00000   1.00000   1.00000  43.00000",
       "1.00000   1.00000   1e30     43.00000",
       {" => Group No 1 has a reference code of 50 or more in P6 =  0.1000000E+31", "at line:     42 !"}},
      {"codenext",
       "mag_k",
       mn_codes,
       "0.00    0.00    0.00 5011.00",
       {" The refinement code 5011.000 names a parameter beyond the 500 of the run (MaxPARAM)", "at line:     67 !"}},
      {"modevector",
       "modes_pto",
       "0.000000  0.000000 -1.000000  0.707107",
       "0.000000  0.000000 -1.000000  1e30",
       {" The coefficient of mode     2 is 0.10000E+31", "   which is beyond the magnitude its quantity can have: 100",
        "at line:     49 !"}},
      {"amplitude",
       "modes_pto",
       " A2  0.05  0.0",
       " A2  2147483647  0.0",
       {" The amplitude of mode     2 is 0.21475E+10", "   which is beyond the magnitude its quantity can have: 1000",
        "at line:     53 !"}},
      {"maxdst",
       "modes_pto",
       "      3.0000      2.5000        NO",
       "    200.0000      2.5000        NO",
       {" The largest distance 200.00 or angle bond 2.5000 of Phase:   1 # from 0 to 10 and 0 to 5 angstrom",
        "at line:     37 !"}},
      {"maxangle",
       "modes_pto",
       "      3.0000      2.5000        NO",
       "      3.0000      1e30          NO",
       {" The largest distance 3.0000 or angle bond 0.10000E+31 of Phase:   1 # from 0 to 10 and 0 to 5 angstrom",
        "at line:     37 !"}},
      {"propagation",
       "mag_mnx_nm",
       "   0.5000000   0.5000000   0.5000000",
       "   0.5000000   1e30        0.5000000",
       {" A component of propagation vector 1 of Phase:   1 is 0.10000E+31 # limited to: 100 in magnitude",
        "at line:     58 !"}},
      {"ubmatrix",
       "fr_fe_sim",
       "   0.000000   0.250000   0.000000",
       "   0.000000   1e30       0.000000",
       {" An element of the UB matrix is 0.10000E+31 # limited to: 1000 in magnitude", "at line:     48 !"}},
      {"sxwavelength",
       "fr_fe_sim",
       "  0.8400       2       0",
       "  0.0004       2       0",
       {" => The cell of phase 1 and the range of pattern 1 give at least",
        " reflections, more than the 20000 of the run (MaxREFLX): check the cell and the wavelength",
        "at line:     46 !"}},
      {"sxrange",
       "fr_fe_sim",
       "5.0000   0.000000    70.0000",
       "5.0000   0.000000     0.0000",
       {" The range holds no reflection: Thmax is not above Thmin in the calculated pattern# 1", "at line:     10 !"}},
      {"polarisation",
       "nacl_clusters_sim",
       "2   0.30000   0.00000    0",
       "2   1e30      0.00000    0",
       {" The polarisations of the beam (Polarp, Polarm) are 0.10000E+31 and 0.0000 # from -1 to 1",
        "at line:     41 !"}},
      {"lambdahalf",
       "sa_pbo_mc",
       "Chir_frac\n  0.00000",
       "Chir_frac\n  1e30   ",
       {" The fraction of lambda/2 (x-Lambda/2) of Phase:   1 is 0.10000E+31 # limited to: 100 in magnitude",
        "at line:     37 !"}},
      {"contribution",
       "two_patterns_si",
       "2 patterns\n 1 1\n",
       "2 patterns\n 1 2147483647\n",
       {" The contribution of Phase:   1 to pattern 2 is 2147483647 # 0 or 1", "at line:     59 !"}},
  };
  for (const char* data : {"mag_k.dat", "si.dat", "two_patterns_si_n.dat", "sa_pbo.int", "rigid_n.dat"})
    Write(data, Read(examples + data));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = Read(examples + c.example + ".pcr");
    const std::size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, c.from.size(), c.to);
    Write(c.name + ".pcr", text);
    std::vector<std::string> args = {c.name};
    if (c.example == "mag_k") args.push_back("mag_k.dat");
    if (c.example == "si") args.push_back("si.dat");
    if (c.example == "rigid_n") args.push_back("rigid_n.dat");
    if (c.example == "sa_pbo_mc") args.push_back("sa_pbo");
    const Process_Result r = Run_Tarncon(args);
    EXPECT_EQ(r.status, Exit_Stopped) << r.out << r.err;
    for (const std::string& m : c.messages) EXPECT_TRUE(Contains(r.out, m)) << m << "\n" << r.out;
    EXPECT_EQ(Read(c.name + ".pcr"), text);
    EXPECT_FALSE(std::filesystem::exists(c.name + ".new"));
    EXPECT_FALSE(std::filesystem::exists(c.name + ".prf"));
  }
}

// A resolution file whose instrumental Gaussian FWHM^2 U tan^2 + V tan + W is negative at some
// reflections (a plausible U of 0 with a negative V, or a term of -1) gives them no instrumental
// width in the microstructure file: 0, and the reflection marked, instead of NaN.
TEST_F(Tarncon, ANegativeInstrumentalWidthLeavesTheMicrostructureFileFinite) {
  const std::string examples = std::string(TARNVALE_TEST_DATA) + "/../../docs/examples/";
  Write("si_irf.dat", Read(examples + "si_irf.dat"));
  for (const char* uvw :
       {"0 -0.0040 0.0030", "-0 -0.0040 0.0030", "-1 -0.0040 0.0030", "0.004 -1 0.0030", "0.004 -0.004 -1"}) {
    SCOPED_TRACE(uvw);
    Write("si_irf.pcr", Read(examples + "si_irf.pcr"));
    Write("si_irf.irf", std::string("Test instrument\nWAVE 1.540560 1.544390 0.5\n") + uvw + " 0.0000 0.0050 0.0\n");
    std::filesystem::remove("si_irf1.mic");
    const Process_Result r = Run_Tarncon({"si_irf", "si_irf.dat"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    const std::string mic = Read("si_irf1.mic");
    ASSERT_FALSE(mic.empty());
    EXPECT_FALSE(Contains(mic, "NaN") || Contains(mic, "Infinity")) << mic;
    EXPECT_TRUE(Contains(mic, " <- Negative instrumental FWHM^2 of the resolution file")) << mic;
  }
}

// Where the program numbers the parameters itself (Aut 1) the count of the file bounds no code:
// the numbering gives the count, and the run goes to its end.
TEST_F(Tarncon, TheCountOfAFileNumberedByTheProgramBoundsNoCode) {
  const std::string examples = std::string(TARNVALE_TEST_DATA) + "/../../docs/examples/";
  std::string text = Read(examples + "mag_k.pcr");
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"   0   0   0   0   0   0   0\n!\n!Ipr",
                                                                     "   0   0   0   0   0   0   1\n!\n!Ipr"},
                                 {"      5    !Number", "      2    !Number"}}) {
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
  }
  Write("mag_k.dat", Read(examples + "mag_k.dat"));
  Write("numbered.pcr", text);
  const Process_Result r = Run_Tarncon({"numbered", "mag_k.dat"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(Contains(Read("numbered.pcr"), "      5    !Number of refined parameters")) << Read("numbered.pcr");
}

// A first amplitude switch beyond the amplitudes (a count of chosen ones) chooses none: every
// amplitude stays free and the run goes to its end.
TEST_F(Tarncon, AnAmplitudeSwitchBeyondTheAmplitudesLeavesThemFree) {
  std::string text = Read(std::string(TARNVALE_TEST_DATA) + "/../../docs/examples/modes_pto.pcr");
  const std::string from = "A_MODES   2  2\n";
  const std::size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, from.size(), "A_MODES   2  2147483647\n");
  Write("switches.pcr", text);
  const Process_Result r = Run_Tarncon({"switches"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_FALSE(Contains(r.err, "runtime error")) << r.err;
  EXPECT_TRUE(Contains(r.out, "Normal end")) << r.out;
}

// A wavelength of 0 that no angle uses does not stop the run: the second one without a share,
// or both when the wavelength is refined from the global-parameters line.
TEST_F(Tarncon, AWavelengthOfZeroThatNoAngleUsesLetsTheRunEnd) {
  const std::string example = Read(std::string(TARNVALE_TEST_DATA) + "/../../docs/examples/mag_mnx.pcr");
  const struct {
    std::string name;
    std::vector<std::pair<std::string, std::string>> edits;
  } cases[] = {
      {"secondunused", {{" 2.400000 2.400000  0.00000", " 2.400000 0         0.00000"}}},
      {"refined",
       {{" 2.400000 2.400000  0.00000", " 0        0         0.00000"},
        {"      0    !Number of refined parameters", "      1    !Number of refined parameters"},
        {"0.000000    0.00   0\n", "2.400000   11.00   0\n"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = example;
    for (const auto& [from, to] : c.edits) {
      const std::size_t at = text.find(from);
      ASSERT_NE(at, std::string::npos) << from;
      text.replace(at, from.size(), to);
    }
    Write(c.name + ".pcr", text);
    const Process_Result r = Run_Tarncon({c.name});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_FALSE(Contains(r.out + r.err, "The wavelength")) << r.out << r.err;
    for (const char* ext : {".out", ".prf"}) {
      const std::string out = Read(c.name + ext);
      EXPECT_FALSE(out.empty()) << ext;
      EXPECT_FALSE(Contains(out, "NaN") || Contains(out, "Infinity")) << ext;
    }
  }
}

TEST_F(Tarncon, TheDebugEchoHoldsEveryLineReadOnceAndTheLpromptLogTheScreen) {
  std::string text = Example_Control_File();
  text.replace(0, text.find('\n'), "Silicon print_pcr");
  Write("si.pcr", text);
  Write("si.dat", Free_Data);
  const Process_Result r = Run_Tarncon({"lprompt", "si", "si.dat"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  auto trimmed_lines = [](const std::string& all) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < all.size()) {
      std::size_t end = all.find('\n', start);
      if (end == std::string::npos) end = all.size();
      std::string l = all.substr(start, end - start);
      l.erase(0, l.find_first_not_of(' ') == std::string::npos ? l.size() : l.find_first_not_of(' '));
      while (!l.empty() && l.back() == ' ') l.pop_back();
      lines.push_back(l);
      start = end + 1;
    }
    return lines;
  };
  const std::vector<std::string> file = trimmed_lines(text);
  const std::vector<std::string> echo = trimmed_lines(Read("debug_PCR.lst"));
  EXPECT_EQ(echo, file);
  // The log copies every screen line.
  const std::string log = Read("si.log");
  EXPECT_TRUE(Contains(log, " => Reading control file *.PCR ..."));
  EXPECT_TRUE(Contains(log, " => END   Date:"));
  EXPECT_EQ(log, r.out);
}

class Series : public Tarncon {
 protected:
  void SetUp() override {
    Tarncon::SetUp();
    std::string text = Example_Control_File();
    // Twelve phases (the example's phase twelve times): the copied names carry the full number.
    // Twelve equal phases cannot each have a scale and a displacement refined, and the series
    // carries each run's values to the next: nothing is refined.
    text.replace(text.find("   0   5   1   0   2"), 20, "   0   5  12   0   2");
    text.replace(text.find("      4    !Number of refined parameters"), 7, "      0");
    text.replace(text.find("  0.01200   11.0"), 16, "  0.01200    0.0");
    text.replace(text.find("    21.00   31.00"), 17, "     0.00    0.00");
    text.replace(text.find("    41.00      0.00"), 19, "     0.00      0.00");
    text.replace(text.find("     1.00000     0.000"), 22, "     0.00000     0.000");
    // No plot file of the run's own (Prf 0): the copies below are of the files left beside it.
    const std::string output_flags = "   0   0   1   0   1   0   4   0   0   1   0";
    text.replace(text.find(output_flags), output_flags.size(), "   0   0   1   0   1   0   4   0   0   0   0");
    const std::size_t phase = text.find(
        "!-------------------------------------------------------------------------------\n!  Data for PHASE");
    const std::size_t tail = text.find("!  2Th1/TOF1");
    ASSERT_NE(phase, std::string::npos);
    ASSERT_NE(tail, std::string::npos);
    std::string phases;
    for (int k = 0; k < 12; ++k) phases += text.substr(phase, tail - phase);
    Write("sq.pcr", text.substr(0, phase) + phases + text.substr(tail));
    Write("sq.prf", "profile\n");
    Write("sq1.hkl", "reflections of phase 1\n");
    Write("sq12.hkl", "reflections of phase 12\n");
  }
};

TEST_F(Series, PlainNumbersKeepTheChosenFilesAndTheLog) {
  for (int n = 7; n <= 12; ++n) Write("run" + std::to_string(n) + ".dat", Free_Data);
  const Process_Result r = Run_Tarncon({"seq", "sq", "run.dat", "7", "12", "yynnn", "10"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(Contains(r.out, " => Number of processed files:      16"));
  EXPECT_TRUE(Contains(r.out, " => Normal end...Details in sq.log file"));
  for (int n = 7; n <= 12; ++n) {
    const std::string data = "run" + std::to_string(n);
    EXPECT_TRUE(Contains(r.out, "      ## Tarnvale processing " + data + ".dat"));
    EXPECT_EQ(Read(data + ".prf"), "profile\n") << data;
    EXPECT_EQ(Read(data + "_1.hkl"), "reflections of phase 1\n");
    EXPECT_EQ(Read(data + "_12.hkl"), "reflections of phase 12\n");
  }
  EXPECT_TRUE(std::filesystem::exists("sq_init_save.pcr"));
  EXPECT_FALSE(std::filesystem::exists("sq.out"));  // each run's listing is removed after it
  const std::string log = Read("sq.log");
  EXPECT_TRUE(Contains(log, "                     L O G   F I L E"));
  EXPECT_TRUE(Contains(log, " => Analysis of data files of code: run\n"));
  // The log opens with its twelve header lines; the header names the system of the build.
  const std::string frame = "        " + std::string(58, '*') + "\n";
  const std::string header = "\n\n" + frame + "        ** PROGRAM Tarnvale.2k (Version 6.20 - Jan. 2018 - KVR) **\n" +
                             frame +
                             "           Rietveld, Profile Matching & Integrated Intensity\n"
                             "                Refinement of X-ray and/or Neutron Data\n"
                             "             (Multi_Pattern: Linux-version - Sequential mode)\n"
                             "\n                     L O G   F I L E\n\n\n"
                             " => Analysis of data files of code: run\n";
  EXPECT_EQ(log.substr(0, header.size()), header);
  EXPECT_TRUE(Contains(log, "    between  numbers    7 and   12\n"));
  EXPECT_TRUE(Contains(log, " => The code of the starting *.pcr file is:sq\n"));
  EXPECT_TRUE(Contains(log, " => PCR file code: sq") || Contains(log, " => Reading control file *.PCR ..."));
  std::size_t runs = 0;
  for (std::size_t at = log.find(std::string(80, '-')); at != std::string::npos;
       at = log.find(std::string(80, '-'), at + 1))
    ++runs;
  EXPECT_EQ(runs, 6u);
}

TEST_F(Series, PaddedMissingAndZeroNumbers) {
  // Padded names, found from the lowest number, descending, with 9 missing.
  for (int n : {7, 8, 10}) Write("pad" + std::string(n < 10 ? "00" : "0") + std::to_string(n) + ".xy", Free_Data);
  Process_Result r = Run_Tarncon({"seq", "sq", "pad.xy", "10", "7", "ynnnn"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(Contains(r.out, " => Number of processed files:       3"));
  EXPECT_TRUE(Contains(r.out, "      ## Tarnvale processing pad010.xy"));
  EXPECT_TRUE(Contains(r.out, "      ## Tarnvale processing pad007.xy"));
  EXPECT_FALSE(Contains(r.out, "processing pad009"));
  EXPECT_TRUE(Contains(r.out, " => Numbers without a data file, skipped: pad009.xy\n"));
  EXPECT_TRUE(std::filesystem::exists("pad010.prf"));
  EXPECT_LT(r.out.find("pad010.xy"), r.out.find("pad007.xy"));
  // A series through 0 names its files with plain digits.
  for (int n = 0; n <= 2; ++n) Write("z" + std::to_string(n) + ".dat", Free_Data);
  r = Run_Tarncon({"seq", "sq", "z", "0", "2", "ynnnn"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(Contains(r.out, "      ## Tarnvale processing z0.dat"));
  EXPECT_EQ(Read("z0.prf"), "profile\n");
  // No file of the series at all.
  r = Run_Tarncon({"seq", "sq", "none", "1", "3", "nnnnn"});
  EXPECT_NE(r.status, 0);
  EXPECT_TRUE(Contains(r.err, "Abnormal end... Illegal format of data files' names!: "));
}

TEST_F(Series, AFailedCopyIsLoggedAndLpromptSharesTheSeriesLog) {
  Write("run1.dat", Free_Data);
  std::filesystem::create_directory("run1.prf");  // the copy cannot replace a directory
  const Process_Result r = Run_Tarncon({"lprompt", "seq", "sq", "run", "1", "1", "ynnnn"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const std::string log = Read("sq.log");
  EXPECT_TRUE(Contains(log, " => Copy of sq.prf to run1.prf failed: ")) << log;
  // One log: the series header and runs, and the copy of the screen lines.
  EXPECT_TRUE(Contains(log, "                     L O G   F I L E"));
  EXPECT_TRUE(Contains(log, "      ## Tarnvale processing run1.dat"));
  EXPECT_TRUE(Contains(log, " => Normal end...Details in sq.log file"));
  std::size_t headers = 0;
  for (std::size_t at = log.find("L O G   F I L E"); at != std::string::npos; at = log.find("L O G   F I L E", at + 1))
    ++headers;
  EXPECT_EQ(headers, 1u);
}

// A command line that cannot be used ends with the status of such a command line.
// Each run of a series is shown with the Chi2 of its pattern from column 70, the figure its own
// summary gives: the first run of the shipped series against a plain run of the same start.
TEST_F(Tarncon, EachRunOfASeriesShowsTheChi2OfItsPattern) {
  const std::string examples = std::string(TARNVALE_TEST_DATA) + "/../../docs/examples/";
  Write("single.pcr", Read(examples + "pnma_s.pcr"));
  Write("pnma_s.pcr", Read(examples + "pnma_s.pcr"));
  for (const char* n : {"1", "2", "3"}) {
    const std::string data = std::string("pnma_s") + n + ".dat";
    Write(data, Read(examples + data));
  }
  ASSERT_EQ(Run_Tarncon({"single", "pnma_s1.dat"}).status, 0);
  const std::string sum = Read("single.sum");
  const std::size_t chi2_at = sum.find("Chi2:");
  ASSERT_NE(chi2_at, std::string::npos) << sum;
  const double single_chi2 = std::stod(sum.substr(chi2_at + 5, 10));

  const Process_Result r = Run_Tarncon({"seq", "pnma_s", "pnma_s.dat", "1", "3", "nnnnn"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  for (const char* n : {"1", "2", "3"}) {
    const std::string head = std::string("      ## Tarnvale processing pnma_s") + n + ".dat";
    const std::size_t at = r.out.find(head);
    ASSERT_NE(at, std::string::npos) << r.out;
    const std::string line = r.out.substr(at, r.out.find('\n', at) - at);
    ASSERT_GT(line.size(), 78u) << line;
    EXPECT_EQ(line.substr(0, 78), head + std::string(69 - head.size(), ' ') + ": Chi2 = ") << line;
    if (std::string(n) == "1") {
      EXPECT_NEAR(std::stod(line.substr(78)), single_chi2, 0.006) << line;
    }
  }
}

TEST_F(Series, AMalformedArgumentLineStops) {
  const Process_Result r = Run_Tarncon({"seq", "sq", "run.dat", "x", "y"});
  EXPECT_EQ(r.status, Exit_Command_Line);
  EXPECT_TRUE(Contains(r.out, "  ==> Error in command line! cmd_line=x y")) << r.out;
  EXPECT_TRUE(Contains(r.err, "Tarnvale stopped!"));
}

}  // namespace
}  // namespace tarnvale

namespace tarnvale {
namespace {

using Series_Arguments = Series;

// The argument line read in-process: switches, starting count, temperature file, and what is
// left of the line.
TEST_F(Series_Arguments, AnswersCountAndTemperatureFile) {
  Write("run7.dat", Free_Data);
  Write("t.txt", "7 300\n");
  struct Case {
    std::string line;
    std::array<bool, 6> save;
    int processed;
    bool temperature;
    std::string left;
  };
  const std::vector<Case> cases = {
      {"sq run.dat 7 7 yynny 3 -temp t.txt", {false, true, true, false, false, true}, 4, true, "3 -temp t.txt"},
      {"sq run.dat 7 7 y n Y n y", {false, true, false, true, false, true}, 1, false, ""},
      // -temp before the answers is read as answers, and its letters leave the switches off.
      {"sq run.dat 7 7 -temp t.txt", {false, false, false, false, false, false}, 1, false, "t.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Series_State.Temperature_File_Given = false;
    Series_State.Temperature_File.clear();
    std::string line = c.line;
    Run_Sequential_Mode(line);
    EXPECT_EQ(Series_State.Save_Switches, c.save);
    EXPECT_EQ(Series_State.Save_Calc_Files, c.save[5]);
    EXPECT_EQ(Series_State.Processed_File_Count, c.processed);
    EXPECT_EQ(Series_State.Temperature_File_Given, c.temperature);
    if (c.temperature) {
      EXPECT_EQ(Series_State.Temperature_File, "t.txt");
    }
    EXPECT_EQ(line, c.left);
    EXPECT_EQ(Message_Unit, 6);
    quellix::system::Close_All_Units();
  }
}

}  // namespace
}  // namespace tarnvale

namespace tarnvale {
namespace {

std::size_t Count_Of(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The silicon example refined as a series over copies of its pattern (four parameters, a few
// hundredths of a second a run): the results go to si.seq, one NEW_REFINEMENT block a pattern.
class Silicon_Series : public Tarncon {
 protected:
  void SetUp() override {
    Tarncon::SetUp();
    control_ = Work_Directory::Read(std::string(TARNVALE_TEST_DATA) + "/../../docs/examples/si.pcr");
    data_ = Work_Directory::Read(std::string(TARNVALE_TEST_DATA) + "/../../docs/examples/si.dat");
    Write("si.pcr", control_);
  }
  void Write_Patterns(std::initializer_list<int> numbers) {
    for (int n : numbers) Write("si" + std::to_string(n) + ".dat", data_);
  }
  static void Replace(std::string& text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
  }
  // Every line of standard error names the pattern it comes from.
  static void Expect_Named_Error_Lines(const std::string& err, const std::vector<std::string>& patterns) {
    std::size_t start = 0;
    int lines = 0;
    while (start < err.size()) {
      const std::size_t end = std::min(err.find('\n', start), err.size());
      const std::string line = err.substr(start, end - start);
      bool named = false;
      for (const std::string& p : patterns) named = named || line.rfind(p + ": ", 0) == 0;
      EXPECT_TRUE(named) << line;
      ++lines;
      start = end + 1;
    }
    EXPECT_GT(lines, 0);
  }
  std::string control_, data_;
};

// An unreadable file is reported and the series goes on; a missing number is named; the end
// counts the failures and the exit status says that the series was not all done.
TEST_F(Silicon_Series, AnUnreadableFileAndAGapDoNotEndTheSeries) {
  Write_Patterns({1, 4});
  Write("si2.dat", "10.0 0.02 120.0\n100 101 word 103\n");
  const Process_Result r = Run_Tarncon({"seq", "si", "si.dat", "1", "4", "nnnnn"});
  EXPECT_EQ(r.status, Exit_Run_Incomplete) << r.out << r.err;
  for (const char* name : {"si1.dat", "si2.dat", "si4.dat"})
    EXPECT_TRUE(Contains(r.out, std::string("      ## Tarnvale processing ") + name)) << r.out;
  EXPECT_TRUE(Contains(r.out, " => Numbers without a data file, skipped: si3.dat\n"));
  EXPECT_TRUE(Contains(r.out, " => Patterns that failed: 1 of 3\n"));
  EXPECT_TRUE(Contains(r.out, "    si2.dat: stopped: "));
  EXPECT_TRUE(Contains(r.out, " => End with 1 failed pattern(s)...Details in si.log file"));
  EXPECT_FALSE(Contains(r.out, "Normal end"));
  Expect_Named_Error_Lines(r.err, {"si2.dat"});
  const std::string seq = Read("si.seq");
  EXPECT_EQ(Count_Of(seq, "NEW_REFINEMENT"), 2u) << seq;
  EXPECT_TRUE(Contains(seq, "NEW_REFINEMENT       si1\n"));
  EXPECT_TRUE(Contains(seq, "NEW_REFINEMENT       si4\n"));
  const std::string log = Read("si.log");
  EXPECT_TRUE(Contains(log, " => Number 3 skipped: no data file si3.dat\n"));
  EXPECT_TRUE(Contains(log, " => The run of si2.dat stopped: the series goes on with the next pattern\n"));
  EXPECT_TRUE(Contains(log, " => Patterns that failed: 1 of 3\n"));
  EXPECT_NE(Read("si.pcr"), control_);  // refined by the good patterns
}

// Runs that end on a singular matrix (a strain parameter refined without a strain model) leave
// no result and no refined control file, each its state in its own .new, and the end names them.
TEST_F(Silicon_Series, FailingRefinementsAreCountedAndNamed) {
  Replace(control_, "     1.00000     0.000     0.000     0.000     0.000     0.000",
          "     1.00000     0.000     0.000     1.000     0.000     0.000");
  Write("si.pcr", control_);
  Write_Patterns({1, 2});
  const Process_Result r = Run_Tarncon({"seq", "si", "si.dat", "1", "2", "nnnnn"});
  EXPECT_EQ(r.status, Exit_Run_Incomplete) << r.out << r.err;
  EXPECT_TRUE(Contains(r.out, " => Patterns that failed: 2 of 2\n")) << r.out;
  EXPECT_TRUE(Contains(r.out,
                       "    si1.dat: the refinement did not finish: Singular Matrix!!; its state is kept in "
                       "si1.new\n"));
  EXPECT_TRUE(Contains(r.out,
                       "    si2.dat: the refinement did not finish: Singular Matrix!!; its state is kept in "
                       "si2.new\n"));
  EXPECT_FALSE(Contains(r.out, "Normal end"));
  Expect_Named_Error_Lines(r.err, {"si1.dat", "si2.dat"});
  EXPECT_EQ(Count_Of(r.err, "Singular Matrix!!"), 2u);
  EXPECT_FALSE(std::filesystem::exists("si.seq"));
  EXPECT_EQ(Read("si.pcr"), control_);
  EXPECT_TRUE(std::filesystem::exists("si1.new"));
  EXPECT_TRUE(std::filesystem::exists("si2.new"));
}

// A pattern that ends with a non-physical profile is no result: the control file keeps the last
// good start, the pattern's state goes to its own .new, and the end says so.
TEST_F(Silicon_Series, ANonPhysicalEndIsNotCarriedIntoTheNextPattern) {
  Replace(control_, "   0.004133  -0.007618", "   0.004133  -0.011000");
  Write("si.pcr", control_);
  Write_Patterns({1, 2});
  const Process_Result r = Run_Tarncon({"seq", "si", "si.dat", "1", "2", "nnnnn"});
  EXPECT_EQ(r.status, Exit_Run_Incomplete) << r.out << r.err;
  EXPECT_TRUE(Contains(r.out, " => Patterns that failed: 2 of 2\n")) << r.out;
  EXPECT_TRUE(Contains(r.out,
                       "    si1.dat: ended unsound (non-physical profile or worse fit); its state is kept in "
                       "si1.new\n"));
  EXPECT_FALSE(Contains(r.out, "Normal end"));
  EXPECT_EQ(Read("si.pcr"), control_);
  for (const char* name : {"si1.new", "si2.new"}) {
    SCOPED_TRACE(name);
    const std::string kept = Read(name);
    EXPECT_FALSE(kept.empty());
    EXPECT_NE(kept, control_);
  }
  EXPECT_FALSE(std::filesystem::exists("si.seq"));
  EXPECT_TRUE(Contains(Read("si.log"), "non-physical profile at the end: negative GAUSSIAN FWHM^2"));
}

// The width at V = -0.011 turns non-physical only above about 79 degrees: the two short patterns
// (to 70 degrees) refine soundly, the full one between them does not. It is left out of the
// results, and the third pattern starts from the first one's model, not from its state.
TEST_F(Silicon_Series, TheNextPatternStartsFromTheLastGoodModel) {
  Replace(control_, "   0.004133  -0.007618", "   0.004133  -0.011000");
  Write("si.pcr", control_);
  std::istringstream words(data_);
  std::string word;
  for (int k = 0; k < 3; ++k) words >> word;
  std::string short_data = "10.0 0.02 70.0\n";
  for (int i = 0; i < 3001 && words >> word; ++i) short_data += word + (i % 10 == 9 ? "\n" : " ");
  Write("si1.dat", short_data + "\n");
  Write("si2.dat", data_);
  Write("si3.dat", short_data + "\n");
  const Process_Result r = Run_Tarncon({"seq", "si", "si.dat", "1", "3", "nnnnn"});
  EXPECT_EQ(r.status, Exit_Run_Incomplete) << r.out << r.err;
  EXPECT_TRUE(Contains(r.out, " => Patterns that failed: 1 of 3\n")) << r.out;
  EXPECT_TRUE(Contains(r.out,
                       "    si2.dat: ended unsound (non-physical profile or worse fit); its state is kept in "
                       "si2.new\n"));
  const std::string seq = Read("si.seq");
  EXPECT_EQ(Count_Of(seq, "NEW_REFINEMENT"), 2u) << seq;
  EXPECT_TRUE(Contains(seq, "NEW_REFINEMENT       si1\n"));
  EXPECT_TRUE(Contains(seq, "NEW_REFINEMENT       si3\n"));
  std::vector<double> chi2;
  std::istringstream lines(seq);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("GLOBAL_CHI_2", 0) == 0) chi2.push_back(std::stod(line.substr(12)));
  }
  ASSERT_EQ(chi2.size(), 2u);
  EXPECT_NEAR(chi2[1], chi2[0], 1e-3 * chi2[0]);  // the same data from the same model
  EXPECT_NE(Read("si.pcr"), Read("si2.new"));
}

// The temperature file: lines that name the data file and give TSAMP. One that cannot be opened
// refuses the series; a pattern it does not name is said to keep its temperature.
TEST_F(Silicon_Series, TheTemperatureFile) {
  Write_Patterns({1, 2});
  Process_Result r = Run_Tarncon({"seq", "si", "si.dat", "1", "2", "nnnnn", "-temp", "temp.txt"});
  EXPECT_NE(r.status, 0);
  const std::string refused = " => The temperature file temp.txt cannot be opened: no pattern of the series is refined";
  EXPECT_TRUE(Contains(r.out, refused)) << r.out;
  EXPECT_TRUE(Contains(Read("si.log"), refused));
  EXPECT_FALSE(Contains(r.out, "## Tarnvale processing"));
  EXPECT_EQ(Read("si.pcr"), control_);

  Write("temps.txt", "si1.dat  TSAMP  6.8\nother.dat TSAMP 50\n");
  r = Run_Tarncon({"seq", "si", "si.dat", "1", "2", "nnnnn", "-temp", "temps.txt"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const std::string seq = Read("si.seq");
  EXPECT_TRUE(Contains(seq, "PARVAL     0      6.8000")) << seq;
  EXPECT_TRUE(Contains(Read("si.log"), " => No temperature of si2.dat in temps.txt: TSAMP stays"));
}

// A second series keeps the user's original start, starts a new .seq (the earlier one kept
// aside) unless a starting count continues it, and says which.
TEST_F(Silicon_Series, ASecondSeriesKeepsTheFirstOnesFiles) {
  Write_Patterns({1, 2});
  Process_Result r = Run_Tarncon({"seq", "si", "si.dat", "1", "2", "nnnnn"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string first_seq = Read("si.seq");
  EXPECT_EQ(Count_Of(first_seq, "NEW_REFINEMENT"), 2u);
  const std::string refined = Read("si.pcr");
  r = Run_Tarncon({"seq", "si", "si.dat", "1", "2", "nnnnn"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(Read("si_init_save.pcr"), control_);
  EXPECT_EQ(Read("si_init_save_2.pcr"), refined);
  EXPECT_EQ(Count_Of(Read("si.seq"), "NEW_REFINEMENT"), 2u);
  EXPECT_EQ(Read("si_prev.seq"), first_seq);
  EXPECT_TRUE(Contains(r.out,
                       " => The results of an earlier series are kept in si_prev.seq; the series starts a new "
                       "si.seq"));
  // The same start again is not saved again; a starting count extends the file.
  r = Run_Tarncon({"seq", "si", "si.dat", "1", "2", "nnnnn", "2"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_FALSE(std::filesystem::exists("si_init_save_3.pcr") && Read("si_init_save_3.pcr") == refined);
  EXPECT_EQ(Count_Of(Read("si.seq"), "NEW_REFINEMENT"), 4u);
  EXPECT_TRUE(Contains(r.out, " => The series extends si.seq, which holds the results of an earlier series"));
  EXPECT_TRUE(Contains(Read("si.log"), " => The series extends si.seq"));
}

// The five keep answers: the calculated pattern of each run only with the fifth.
TEST_F(Silicon_Series, TheKeepAnswersChooseTheFiles) {
  Write_Patterns({1});
  struct Case {
    const char* answers;
    bool prf, calc;
  };
  for (const Case& c : {Case{"nnnnn", false, false}, Case{"ynnnn", true, false}, Case{"nnnny", false, true}}) {
    SCOPED_TRACE(c.answers);
    std::filesystem::remove("si1.prf");
    std::filesystem::remove("si1.calc");
    Write("si.pcr", control_);
    const Process_Result r = Run_Tarncon({"seq", "si", "si.dat", "1", "1", c.answers});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(std::filesystem::exists("si1.prf"), c.prf);
    EXPECT_EQ(std::filesystem::exists("si1.calc"), c.calc);
    if (c.calc) {
      EXPECT_TRUE(Contains(Read("si1.calc"), "! Calculated Pattern for si1"));
    }
  }
}

}  // namespace
}  // namespace tarnvale

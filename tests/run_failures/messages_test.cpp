// Messages that say what happened: a control file cut short names its last line and what was
// expected after it; a control file that cannot be written names the temporary file and the
// reason; a sequential series whose command line cannot be used ends with the command line's
// status; a resolution file that gives no widths and a negative cycle count are said; a peak
// overlap beyond its bound names the bound and its file; a run of the data reduction or of the
// indexing program that fails leaves the outputs of an earlier run.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "run_process.h"

namespace run_failures {
namespace {

std::string First_Lines(const std::string& text, int n) {
  std::size_t at = 0;
  for (int i = 0; i < n; ++i) at = text.find('\n', at) + 1;
  return text.substr(0, at);
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  return at == std::string::npos ? std::string() : text.replace(at, from.size(), to);
}

TEST(Messages, AControlFileCutShortNamesItsLastLineAndWhatWasExpected) {
  struct Cut {
    int lines;
    std::string expected;
  };
  const std::vector<Cut> cuts = {
      {1, "the first data line after the title (the NPATT line or the line of flags)"},
      {5, "a line of 17 integers"},
      {11, "a line of an integer and 10 reals"},
      {18, "a line of an integer"},
      {21, "a line of 8 reals and an integer"},
      {27, "the line of the name of phase 1"},
      {31, "the line of phase 1 after its name"},
      {34, "the line of the space group symbol of phase 1"},
      {37, "a line of 2 words, 5 reals and 4 integers"},
      {44, "a line of 7 reals and an integer"},
      {52, "a line of 6 reals"},
  };
  const std::string pcr = Read(Examples() / "si.pcr");
  const std::string dat = Read(Examples() / "si.dat");
  for (const Cut& cut : cuts) {
    SCOPED_TRACE(cut.lines);
    const fs::path dir = Fresh_Folder("cut");
    const std::string text = First_Lines(pcr, cut.lines);
    Write(dir / "si.pcr", text);
    Write(dir / "si.dat", dat);
    const Process_Result r = Run_Program(dir, TARNCON_EXE, {"si", "si.dat"});
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    const std::string line =
        " => The control file ends after line " + std::to_string(cut.lines) + ": expected there " + cut.expected + "\n";
    EXPECT_TRUE(Contains(r.err, line)) << line << r.err;
    EXPECT_TRUE(Contains(Read(dir / "si.out"), line)) << line;
    EXPECT_EQ(Read(dir / "si.pcr"), text);
    EXPECT_EQ(Read(dir / "si.dat"), dat);
  }
}

struct Message_Case {
  const char* name;
  std::string program;
  std::function<void(const fs::path&)> prepare;  // the inputs, in the run's folder
  std::vector<std::string> args;
  int status;
  std::vector<std::string> out;      // lines expected on standard output
  std::vector<std::string> err;      // lines expected on standard error
  std::vector<std::string> listing;  // lines expected in the listing named first in `files`
  std::vector<std::string> files;    // files that must stay as prepared
};

void Copy_Example(const fs::path& dir, const std::string& name) {
  fs::copy_file(Examples() / name, dir / fs::path(name).filename());
}

const char* Earlier = "from an earlier run\n";

// A dimensions file with the standard sizes but MaxOVERL.
const char* const Overlap_Bound =
    "    Or raise MaxOVERL, the fourth line of the dimensions file tarnvale.dim (in the run's folder, or in the "
    "folder TARNVALE names)";

std::string Dimensions_File(int max_overlap) {
  return "MaxPOINT = 70000 ! points\nMaxREFLX = 20000 ! reflections\nMaxPARAM = 500 ! parameters\nMaxOVERL = " +
         std::to_string(max_overlap) + " ! reflections at one point\n";
}

TEST(Messages, EachRunSaysWhatHappened) {
  const std::string negative_cycles =
      " => WARNING: a negative number of cycles, NCY = -5 at line 14, is taken as 0: the pattern is calculated "
      "without any cycle";
  const std::string no_widths =
      " => WARNING: the resolution file si_irf.irf of pattern 1 ends before its line of widths U V W X Y Z: the "
      "instrumental widths are taken as zero";
  const std::vector<Message_Case> cases = {
      {"the temporary control file cannot be written",
       TARNCON_EXE,
       [](const fs::path& d) {
         Copy_Example(d, "si.pcr");
         Copy_Example(d, "si.dat");
         fs::create_directories(d / "si.pcr.tmp");
       },
       {"si", "si.dat"},
       3,
       {" => Error writing the control file si.pcr: si.pcr.tmp (Is a directory); si.pcr is left as it was"},
       {" => Error writing file: si.pcr.tmp (Is a directory)",
        " => The run ended without its final output: the files above could not be written"},
       {},
       {"si.pcr", "si.dat"}},
      {"a series with only its code",
       TARNCON_EXE,
       [](const fs::path& d) { Copy_Example(d, "si.pcr"); },
       {"seq", "si"},
       2,
       {"  ==> Error in command line! cmd_line=si"},
       {"Tarnvale stopped!"},
       {},
       {"si.pcr"}},
      {"a series whose numbers are no numbers",
       TARNCON_EXE,
       [](const fs::path& d) { Copy_Example(d, "si.pcr"); },
       {"seq", "si", "si.dat", "first", "last"},
       2,
       {"  ==> Error in command line! cmd_line=first last"},
       {"Tarnvale stopped!"},
       {},
       {"si.pcr"}},
      {"a series whose numbers a '/' ends",
       TARNCON_EXE,
       [](const fs::path& d) { Copy_Example(d, "si.pcr"); },
       {"seq", "si", "si.dat", "1/3"},
       2,
       {"  ==> Error in command line! cmd_line=1/3"},
       {"Tarnvale stopped!"},
       {},
       {"si.pcr"}},
      // The shipped PbSO4 pattern, its window of 20 widths, with a dimensions file in the run's
      // folder that allows 20 reflections at a point: the 21 at step 1835 stop the run, and the
      // stop names the bound and its file; the standard bound lets the same run through.
      {"a peak overlap beyond MaxOVERL",
       TARNCON_EXE,
       [](const fs::path& d) {
         Copy_Example(d, "pbso4_x.pcr");
         Copy_Example(d, "pbso4_x.dat");
         Write(d / "tarnvale.dim", Dimensions_File(20));
       },
       {"pbso4_x", "pbso4_x.dat"},
       1,
       {" =>  Excessive peak overlap! (see *.OUT)", std::string(" => ") + Overlap_Bound},
       {" Excessive peak overlap"},
       {"pbso4_x.out", " => Excessive peak overlap for pattern   1",
        "    at the   1835th step there are     21 reflections", "    to a single point is:     20", Overlap_Bound},
       {"pbso4_x.pcr", "pbso4_x.dat", "tarnvale.dim"}},
      {"a peak overlap within a raised MaxOVERL",
       TARNCON_EXE,
       [](const fs::path& d) {
         Copy_Example(d, "pbso4_x.pcr");
         Copy_Example(d, "pbso4_x.dat");
         Write(d / "tarnvale.dim", Dimensions_File(2024));
       },
       {"pbso4_x", "pbso4_x.dat"},
       0,
       {},
       {},
       {},
       {"pbso4_x.dat", "tarnvale.dim"}},
      {"a negative number of cycles",
       TARNCON_EXE,
       [](const fs::path& d) {
         Write(d / "si.pcr", Replaced(Read(Examples() / "si.pcr"), "\n 20  0.10  1.00", "\n -5  0.10  1.00"));
         Copy_Example(d, "si.dat");
       },
       {"si", "si.dat"},
       0,
       {negative_cycles},
       {},
       {"si.out", negative_cycles},
       {"si.dat"}},
      {"an empty resolution file",
       TARNCON_EXE,
       [](const fs::path& d) {
         Copy_Example(d, "si_irf.pcr");
         Copy_Example(d, "si.dat");
         Write(d / "si_irf.irf", "");
       },
       {"si_irf", "si.dat"},
       0,
       {no_widths},
       {},
       {"si_irf.out", no_widths},
       {"si_irf.irf", "si.dat"}},
      {"a resolution file of its title alone",
       TARNCON_EXE,
       [](const fs::path& d) {
         Copy_Example(d, "si_irf.pcr");
         Copy_Example(d, "si.dat");
         Write(d / "si_irf.irf", "Test instrument\n! no widths\n");
       },
       {"si_irf", "si.dat"},
       0,
       {no_widths},
       {},
       {"si_irf.out", no_widths},
       {"si_irf.irf", "si.dat"}},
      {"a reduction whose space group cannot be read",
       SORBANE_EXE,
       [](const fs::path& d) {
         Write(d / "c2c_1.red", Replaced(Read(Examples() / "sorbane/c2c_1.red"), "SPGR C 1 2/c 1", "SPGR Q 9 9"));
         Copy_Example(d, "sorbane/c2c.hk1");
         for (const char* e : {"c2c_1.out", "c2c_1.int", "c2c_1.rej"}) Write(d / e, Earlier);
       },
       {"c2c_1"},
       1,
       {" => The space group symbol Q 9 9 cannot be interpreted:  Wrong space-group symbol: Q 9 9"},
       {},
       {},
       {"c2c_1.out", "c2c_1.int", "c2c_1.rej", "c2c.hk1"}},
      {"an indexing input with a letter in a number",
       PRAVIK06_EXE,
       [](const fs::path& d) {
         Write(d / "nacl.prv", Replaced(Read(Examples() / "pravik/nacl.prv"), "\n0.03 10.0", "\n0.03 1x.0"));
         for (const char* e : {"nacl.ind", "nacl.ucp", "nacl.ord"}) Write(d / e, Earlier);
       },
       {"nacl.prv"},
       1,
       {" ! ERROR READING THE nacl.prv FILE AT LINE  9!"},
       {},
       {},
       {"nacl.ind", "nacl.ucp", "nacl.ord", "nacl.prv"}},
  };
  for (const Message_Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = Fresh_Folder("message");
    c.prepare(dir);
    std::vector<std::string> before;
    for (const std::string& f : c.files) before.push_back(Read(dir / f));
    const Process_Result r = Run_Program(dir, c.program, c.args);
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    for (const std::string& line : c.out) EXPECT_TRUE(Contains(r.out, line + "\n")) << line << "\n" << r.out;
    for (const std::string& line : c.err) EXPECT_TRUE(Contains(r.err, line + "\n")) << line << "\n" << r.err;
    if (!c.listing.empty()) {
      const std::string listing = Read(dir / c.listing[0]);
      for (std::size_t k = 1; k < c.listing.size(); ++k)
        EXPECT_TRUE(Contains(listing, c.listing[k] + "\n")) << c.listing[k];
    }
    for (std::size_t k = 0; k < c.files.size(); ++k) EXPECT_EQ(Read(dir / c.files[k]), before[k]) << c.files[k];
    for (const auto& entry : fs::directory_iterator(dir)) {
      if (entry.is_regular_file()) {
        EXPECT_NE(entry.path().extension(), ".tmp") << entry.path() << " left behind";
      }
    }
  }
}

}  // namespace
}  // namespace run_failures

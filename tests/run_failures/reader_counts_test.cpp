// Counts a file gives that it cannot hold (atoms, modes, molecules): each program refuses the
// file at the line of the count, with status 1 and its input unchanged, before anything is sized
// from the count. The programs run within a bound on their memory that the old sizing broke at
// once, so a reader that sizes first fails the table in the plain and the sanitized build alike.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_process.h"

namespace run_failures {
namespace {

// Far beyond the memory of any of these runs (the linear algebra's thread buffers included), far
// below what the counts would size.
constexpr long Memory_Bound_MB = 4096;

// A phase of a control file read by the structure readers: its atom count on line 7.
std::string Pcr_Structure(const std::string& count) {
  return "COMM t\n   0   5   1   0   0\n!  Data for PHASE number:   1\nPhase one\nP 1      <--Space group symbol\n"
         "!Nat Dis\n" +
         count + "   0\n!Atom   Typ   X Y Z\nFe FE 0 0 0 0.5 1.0 0 0 0 0\n  0 0 0 0 0\n";
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(Reader_Counts, ACountBeyondTheFileIsRefusedAtItsLineBeforeAnythingIsSized) {
  const std::string modes = Read(Examples() / "modes_pto.pcr");
  ASSERT_NE(modes.find("V_MODES   2\n"), std::string::npos);
  // A molecular-crystal block found by fuzzing, its atom count a long run of digits.
  const std::string molecule = Read(fs::path(TARNVALE_TEST_DATA) / "molecules" / "found_molecule_count.xtd");
  ASSERT_FALSE(molecule.empty());
  struct Case {
    const char* name;
    std::string exe;
    std::string file, text;
    std::vector<std::string> args;
    std::vector<std::string> messages;
  };
  std::vector<Case> cases = {
#ifdef TARNCON_EXE
      {"vector modes",
       TARNCON_EXE,
       "modes_pto.pcr",
       Replaced(modes, "V_MODES   2\n", "V_MODES   2000000000\n"),
       {"modes_pto"},
       {" => The line 46 gives the number of vector modes 2000000000,", " line(s) follow it",
        " => Please check your input file at line:     46 !"}},
#endif
#ifdef FELVARIN_EXE
      {"atoms of a control-file phase",
       FELVARIN_EXE,
       "phase.pcr",
       Pcr_Structure("99999"),
       {"phase.pcr"},
       {"99999 announced at line 7, but only 3 lines of the phase follow"}},
#endif
#ifdef BRENNIC_EXE
      {"atoms of a molecule",
       BRENNIC_EXE,
       "found.xtd",
       molecule,
       {"found"},
       {"The molecule at line 12 gives 33333333 atoms"}},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = Fresh_Folder(std::string("counts_") + c.file);
    Write(dir / c.file, c.text);
    const Process_Result r = Run_Program(dir, c.exe, c.args, 0, "\n", Memory_Bound_MB);
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    for (const std::string& message : c.messages) EXPECT_TRUE(Contains(r.out + r.err, message)) << r.out << r.err;
    EXPECT_EQ(Read(dir / c.file), c.text);
  }
}

}  // namespace
}  // namespace run_failures

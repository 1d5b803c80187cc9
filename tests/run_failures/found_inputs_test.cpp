// Inputs that once made a program fail, kept in tests/data: each program now refuses the input
// at the line of the number that would have sized its work, with status 1, its input as it was
// and the outputs of an earlier run left in place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_process.h"

namespace run_failures {
namespace {

TEST(Found_Inputs, AreRefusedAtTheirLineWithTheFilesAsTheyWere) {
  struct Case {
    const char* name;
    std::string exe;
    fs::path input;    // the committed input
    std::string file;  // its name in the run's folder
    std::vector<std::string> args;
    std::string earlier;  // an output of an earlier run, which must stay
    std::vector<std::string> messages;
  };
  std::vector<Case> cases = {
#ifdef PRAVIK06_EXE
      // N_IMP 2147483647: the tolerated lines plus one overflowed and indexed past the lines.
      {"tolerated lines of the indexing",
       PRAVIK06_EXE,
       fs::path(TARNVALE_TEST_DATA) / "indexing" / "found_nimp_intmax.prv",
       "found.prv",
       {"found.prv"},
       "found.ind",
       {" ! ERROR IN THE INPUT FILE AT LINE 9: N_IMP (2147483647) MUST LIE BETWEEN -50 AND 50"}},
#endif
  };
  if (cases.empty()) GTEST_SKIP() << "none of the programs is built";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = Read(c.input);
    ASSERT_FALSE(text.empty()) << c.input;
    const fs::path dir = Fresh_Folder(std::string("found_") + c.file);
    Write(dir / c.file, text);
    const std::string earlier = "an earlier run's output\n";
    Write(dir / c.earlier, earlier);
    const Process_Result r = Run_Program(dir, c.exe, c.args, 0, "\n", 4096);
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    for (const std::string& message : c.messages) EXPECT_TRUE(Contains(r.out + r.err, message)) << r.out << r.err;
    EXPECT_EQ(Read(dir / c.file), text);
    EXPECT_EQ(Read(dir / c.earlier), earlier);
  }
}

}  // namespace
}  // namespace run_failures

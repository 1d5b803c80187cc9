// Inputs that are no file to read: a folder or a device where an input file is named is
// reported as what it is (not as a file that is not there), and the end of the input at a
// program's code prompt is a failure, unlike a blank answer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_process.h"

namespace run_failures {
namespace {

struct Program_Case {
  const char* program;
  std::string exe;
  std::vector<std::string> args;
  const char* input;  // the name made a folder, or a link to /dev/zero
  const char* as_folder;
  const char* as_device;
};

TEST(Input_Kinds, AFolderOrADeviceForAnInputFileIsNamedAsSuch) {
  const std::vector<Program_Case> cases = {
      {"draskel",
       DRASKEL_EXE,
       {"code"},
       "code.xtd",
       " File: code.xtd is a folder!",
       " File: code.xtd is not a regular file!"},
      {"pelgrin",
       PELGRIN_EXE,
       {"code"},
       "code.xtd",
       " File: code.xtd is a folder!",
       " File: code.xtd is not a regular file!"},
      {"varcosin",
       VARCOSIN_EXE,
       {"code"},
       "code.xtd",
       " File: code.xtd is a folder!",
       " File: code.xtd is not a regular file!"},
      {"sombrix",
       SOMBRIX_EXE,
       {"code.sat"},
       "code.sat",
       " => Warning! ... File: code.sat is a folder! ",
       " => Warning! ... File: code.sat is not a regular file! "},
      {"pravik06",
       PRAVIK06_EXE,
       {"code.dat"},
       "code.dat",
       " => The input file code.dat is a folder",
       " => The input file code.dat is not a regular file"},
      {"felvarin",
       FELVARIN_EXE,
       {"code.cif"},
       "code.cif",
       "The structure file code.cif is a folder",
       "The structure file code.cif is not a regular file"},
  };
  for (const Program_Case& c : cases) {
    for (const bool folder : {true, false}) {
      SCOPED_TRACE(std::string(c.program) + (folder ? " folder" : " device"));
      const fs::path dir = Fresh_Folder(std::string("kinds_") + c.program);
      if (folder) fs::create_directory(dir / c.input);
      else fs::create_symlink("/dev/zero", dir / c.input);
      const Process_Result r = Run_Program(dir, c.exe, c.args);
      EXPECT_NE(r.status, 0) << r.out << r.err;
      EXPECT_NE(r.status, -1) << r.out << r.err;
      EXPECT_TRUE(Contains(r.out + r.err, folder ? c.as_folder : c.as_device)) << r.out << r.err;
      EXPECT_FALSE(Contains(r.out + r.err, "exist")) << r.out << r.err;
      EXPECT_FALSE(Contains(r.out + r.err, "not found")) << r.out << r.err;
      EXPECT_EQ(folder ? fs::is_directory(dir / c.input) : fs::is_symlink(dir / c.input), true);
    }
  }
}

TEST(Input_Kinds, TheEndOfInputAtTheCodePromptFails) {
  const struct {
    const char* program;
    std::string exe;
    const char* input;
    int status;
  } cases[] = {
      {"draskel", DRASKEL_EXE, "", 1},
      {"pelgrin", PELGRIN_EXE, "", 1},
      // A blank answer ends the run as asked.
      {"draskel", DRASKEL_EXE, "\n", 0},
      {"pelgrin", PELGRIN_EXE, "\n", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.program) + (c.status != 0 ? " end of input" : " blank answer"));
    const fs::path dir = Fresh_Folder(std::string("prompt_") + c.program);
    const Process_Result r = Run_Program(dir, c.exe, {}, 0, c.input);
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    EXPECT_EQ(Contains(r.out + r.err, " => No code given: the input ended at the prompt"), c.status != 0)
        << r.out << r.err;
  }
}

}  // namespace
}  // namespace run_failures

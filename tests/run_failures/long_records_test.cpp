// Inputs without line ends (a file of one endless line, a device that never ends): every
// program reads no record beyond the record limit, refuses the input with the line that
// overflows, in a moment and without taking the whole file into memory, and leaves it as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_process.h"
#include "system/units.h"

namespace run_failures {
namespace {

// A text of `lines` ordinary lines and then a line twice the record limit, without a line end.
std::string Endless_After(const std::string& lines) {
  return lines + std::string(2 * quellix::system::Max_Record_Length, '7');
}

struct Long_Input {
  const char* name;
  std::string program;
  std::vector<std::string> inputs;  // copied from the examples folder
  std::string file;                 // the input replaced by an endless line
  int lines_before;                 // lines of the example kept before it (-1: /dev/zero)
  std::vector<std::string> args;
  int status;
  std::string message;
};

TEST(Long_Records, AnInputWithoutLineEndsIsRefusedAtTheLineThatOverflows) {
  const std::vector<Long_Input> cases = {
      {"tarncon: a control file of one line",
       TARNCON_EXE,
       {"si.pcr", "si.dat"},
       "si.pcr",
       0,
       {"si", "si.dat"},
       1,
       " => Line 1 of the control file is longer than 1048576 characters: this is no text file"},
      {"tarncon: a control file cut by an endless line",
       TARNCON_EXE,
       {"si.pcr", "si.dat"},
       "si.pcr",
       12,
       {"si", "si.dat"},
       1,
       " => Line 13 is longer than 1048576 characters: this is no text file"},
      {"tarncon: the control file is a device that never ends",
       TARNCON_EXE,
       {"si.pcr", "si.dat"},
       "si.pcr",
       -1,
       {"si", "si.dat"},
       1,
       " => Line 1 of the control file is longer than 1048576 characters: this is no text file"},
      {"tarncon: a data file of one line",
       TARNCON_EXE,
       {"si.pcr", "si.dat"},
       "si.dat",
       0,
       {"si", "si.dat"},
       1,
       " => Reading of si.dat stopped at line 1: it is longer than 1048576 characters (no text file?)"},
      {"tarncon: the data file is a device that never ends",
       TARNCON_EXE,
       {"si.pcr", "si.dat"},
       "si.dat",
       -1,
       {"si", "si.dat"},
       1,
       " => Reading of si.dat stopped at line 1: it is longer than 1048576 characters (no text file?)"},
      {"draskel: a structure file cut by an endless line",
       DRASKEL_EXE,
       {"draskel/rutile.xtd"},
       "rutile.xtd",
       5,
       {"rutile"},
       1,
       "Line 6 of the file rutile.xtd is longer than 1048576 characters"},
  };
  for (const Long_Input& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = Fresh_Folder("long");
    for (const std::string& input : c.inputs) fs::copy_file(Examples() / input, dir / fs::path(input).filename());
    if (c.lines_before < 0) {
      fs::remove(dir / c.file);
      fs::create_symlink("/dev/zero", dir / c.file);
    } else {
      const std::string text = Read(dir / c.file);
      std::size_t at = 0;
      for (int i = 0; i < c.lines_before; ++i) at = text.find('\n', at) + 1;
      Write(dir / c.file, Endless_After(text.substr(0, at)));
    }
    const std::size_t hash = c.lines_before < 0 ? 0 : Hash_Of(dir / c.file);
    const Process_Result r = Run_Program(dir, c.program, c.args);
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    EXPECT_TRUE(Contains(r.out + r.err, c.message)) << r.out << r.err;
    if (c.lines_before >= 0) {
      EXPECT_EQ(Hash_Of(dir / c.file), hash);
    }
  }
}

}  // namespace
}  // namespace run_failures

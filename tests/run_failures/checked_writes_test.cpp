// Runs whose outputs cannot be written whole (every file the process writes is held to a size
// limit, as a full disk would hold it): no run ends as a success, each names the files it could
// not write, the control file and every input stay as they were, and the outputs of an earlier
// run are not emptied.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_process.h"

namespace run_failures {
namespace {

struct Limited_Run {
  const char* name;
  std::string program;
  std::vector<std::string> inputs;     // copied from the examples folder
  std::vector<std::string> unchanged;  // inputs that must stay as they were
  std::vector<std::string> args;
  long file_limit;
  int status;
  std::vector<std::string> errors;  // lines expected on standard error
  std::vector<std::string> whole;   // outputs of an earlier run that must stay as they were
  std::vector<std::string> absent;  // files that must not be left behind
};

TEST(Checked_Writes, ARunThatCannotWriteItsOutputFailsAndNamesTheFiles) {
  const std::vector<Limited_Run> runs = {
      {"tarncon: the profile file does not fit",
       TARNCON_EXE,
       {"si.pcr", "si.dat"},
       {"si.dat"},  // the control file fits: it is updated whole
       {"si", "si.dat"},
       40000,
       3,
       {" => Error writing file: si.prf (File too large)",
        " => The run ended without its final output: the files above could not be written"},
       {},
       {"si.pcr.tmp"}},
      {"tarncon: no output fits, the control file neither",
       TARNCON_EXE,
       {"si.pcr", "si.dat"},
       {"si.pcr", "si.dat"},
       {"si", "si.dat"},
       1000,
       3,
       {" => Error writing file: si.out (File too large)", " => Error writing file: si.sum (File too large)",
        " => Error writing file: si.pcr.tmp (File too large)"},
       {},
       {"si.pcr.tmp"}},
      {"sorbane: the listing does not fit",
       SORBANE_EXE,
       {"sorbane/c2c_1.red", "sorbane/c2c.hk1"},
       {"c2c_1.red", "c2c.hk1"},
       {"c2c_1"},
       3000,
       1,
       {" => Error writing file: c2c_1.out.tmp (File too large)"},
       {"c2c_1.out", "c2c_1.int", "c2c_1.rej"},
       {"c2c_1.out.tmp", "c2c_1.int.tmp", "c2c_1.rej.tmp"}},
      {"fourier: the binary map does not fit",
       FOURIER_EXE,
       {"fourier/p212121.inp", "fourier/p212121.fou"},
       {"p212121.inp", "p212121.fou"},
       {"p212121"},
       20000,
       1,
       {" => Error writing file: p212121.bin (File too large)"},
       {},
       {}},
  };
  for (const Limited_Run& run : runs) {
    SCOPED_TRACE(run.name);
    const fs::path dir = Fresh_Folder("limited");
    std::vector<std::pair<std::string, std::size_t>> hashes;
    for (const std::string& input : run.inputs) fs::copy_file(Examples() / input, dir / fs::path(input).filename());
    for (const std::string& name : run.unchanged) hashes.emplace_back(name, Hash_Of(dir / name));
    for (const std::string& earlier : run.whole) Write(dir / earlier, "from an earlier run\n");
    const Process_Result r = Run_Program(dir, run.program, run.args, run.file_limit);
    EXPECT_EQ(r.status, run.status) << r.out << r.err;
    for (const std::string& line : run.errors) EXPECT_TRUE(Contains(r.err, line + "\n")) << line << "\n" << r.err;
    for (const auto& [name, hash] : hashes) EXPECT_EQ(Hash_Of(dir / name), hash) << name << " changed";
    for (const std::string& earlier : run.whole) EXPECT_EQ(Read(dir / earlier), "from an earlier run\n") << earlier;
    for (const std::string& name : run.absent) EXPECT_FALSE(fs::exists(dir / name)) << name;
    if (run.unchanged.front() == "si.pcr") {
      EXPECT_TRUE(Contains(
          r.out, " => Error writing the control file si.pcr: si.pcr.tmp (File too large); si.pcr is left as it was\n"))
          << r.out;
    }
    EXPECT_FALSE(Contains(r.out, "Program finished O.K.")) << r.out;
  }
}

// Without the limit the same runs end normally, so that the failures above are the limit's.
TEST(Checked_Writes, TheSameRunsWithoutTheLimitSucceed) {
  struct Free_Run {
    std::string program;
    std::vector<std::string> inputs;
    std::vector<std::string> args;
  };
  const std::vector<Free_Run> runs = {{TARNCON_EXE, {"si.pcr", "si.dat"}, {"si", "si.dat"}},
                                      {SORBANE_EXE, {"sorbane/c2c_1.red", "sorbane/c2c.hk1"}, {"c2c_1"}},
                                      {FOURIER_EXE, {"fourier/p212121.inp", "fourier/p212121.fou"}, {"p212121"}}};
  for (const Free_Run& run : runs) {
    SCOPED_TRACE(run.program);
    const fs::path dir = Fresh_Folder("unlimited");
    for (const std::string& input : run.inputs) fs::copy_file(Examples() / input, dir / fs::path(input).filename());
    const Process_Result r = Run_Program(dir, run.program, run.args);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_FALSE(Contains(r.err, "Error writing")) << r.err;
  }
}

}  // namespace
}  // namespace run_failures

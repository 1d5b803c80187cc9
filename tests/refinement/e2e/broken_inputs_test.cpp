// tarncon as a process on broken inputs made from the shipped example: each stops with its
// message and a non-zero exit, and leaves every input file as it was; a stop file stops or
// finishes a run between cycles.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tarncon_process.h"

namespace {

namespace fs = std::filesystem;

using e2e::Read;
using e2e::Write;

// The first n lines of a text.
std::string First_Lines(const std::string& text, int n) {
  std::size_t at = 0;
  for (int i = 0; i < n && at != std::string::npos; ++i) {
    at = text.find('\n', at);
    if (at != std::string::npos) ++at;
  }
  return at == std::string::npos ? text : text.substr(0, at);
}

// The text with one exact piece replaced; empty when the piece is missing.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  if (at == std::string::npos) return {};
  return text.replace(at, from.size(), to);
}

class Tarncon_Example_Run : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("tarncon_e2e_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    const fs::path examples = e2e::Examples_Folder();
    pcr_ = Read(examples / "si.pcr");
    dat_ = Read(examples / "si.dat");
    ASSERT_FALSE(pcr_.empty());
    ASSERT_FALSE(dat_.empty());
  }
  void TearDown() override { fs::remove_all(dir_); }

  int Run(const std::vector<std::string>& args) { return e2e::Run_Tarncon(dir_, args); }

  fs::path dir_;
  std::string pcr_;
  std::string dat_;
};

struct Broken_Case {
  const char* name;
  // Makes the inputs from the example's control file and pattern; a file left empty is not written.
  std::function<void(std::string& pcr, std::string& dat)> make;
  int exit_status;
  const char* message;
};

// With Pref2 = 1 the preferred-orientation factor is 1 whatever Pref1 is: refining Pref1 gives a
// column of zeros in the normal matrix.
const char* Example_Pref_Line = "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n     0.00     0.00";
const char* Singular_Pref_Line = "  0.00000  1.00000  0.00000  0.00000  0.00000  0.00000\n     1.00     0.00";

TEST_F(Tarncon_Example_Run, EachBrokenInputStopsWithItsMessageAndLeavesTheInputsUnchanged) {
  const std::vector<Broken_Case> cases = {
      {"control file cut in the global section", [](std::string& p, std::string&) { p = First_Lines(p, 10); }, 1,
       " Error reading the PCR file:"},
      {"control file cut before the phase", [](std::string& p, std::string&) { p = First_Lines(p, 28); }, 1,
       " Error reading the PCR file:"},
      {"control file cut in the atoms", [](std::string& p, std::string&) { p = First_Lines(p, 39); }, 1,
       " Error reading the PCR file:"},
      {"control file cut in the profile block", [](std::string& p, std::string&) { p = First_Lines(p, 46); }, 1,
       " Error reading the PCR file:"},
      {"missing data file", [](std::string&, std::string& d) { d.clear(); }, 1, "Error opening file"},
      {"fewer points than the range announces", [](std::string&, std::string& d) { d = First_Lines(d, 100); }, 1,
       " Error on Intensity file, check your instr parameter!"},
      {"NaN counts",
       [](std::string&, std::string& d) {
         const std::string head = First_Lines(d, 50);
         d = head + "nan" + d.substr(d.find(' ', head.size()));
       },
       1, " Error on Intensity file, check your instr parameter!"},
      {"singular normal matrix",
       [](std::string& p, std::string&) { p = Replaced(p, Example_Pref_Line, Singular_Pref_Line); }, 3,
       "Singular matrix!!"},
  };
  for (const Broken_Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& entry : fs::directory_iterator(dir_)) fs::remove_all(entry.path());
    std::string pcr = pcr_, dat = dat_;
    c.make(pcr, dat);
    ASSERT_FALSE(pcr.empty());
    Write(dir_ / "si.pcr", pcr);
    if (!dat.empty()) Write(dir_ / "si.dat", dat);
    EXPECT_EQ(Run({"si", "si.dat"}), c.exit_status);
    const std::string screen = Read(dir_ / "screen.txt");
    EXPECT_NE(screen.find(c.message), std::string::npos) << screen;
    EXPECT_TRUE(Read(dir_ / "si.pcr") == pcr);
    if (!dat.empty()) {
      EXPECT_TRUE(Read(dir_ / "si.dat") == dat);
    }
    EXPECT_FALSE(fs::exists(dir_ / "si.prf"));
  }
}

// The stop file is read between cycles when the first pattern's plot code is -4: a stop request
// ends the program without final output (the control file is not updated), a finish request ends
// the cycles and writes the final output; after one cycle the Chi2 is still above the control
// file's own, so the parameters go to <code>.new, which the program reads as a control file.
TEST_F(Tarncon_Example_Run, TheStopFileStopsOrFinishesTheRun) {
  const std::string pcr = Replaced(pcr_, "   0   0   1   0   1   0   4   0", "   0   0   1   0   1   0  -4   0");
  ASSERT_FALSE(pcr.empty());
  Write(dir_ / "si.pcr", pcr);
  Write(dir_ / "si.dat", dat_);
  Write(dir_ / "tarnvale.tmp", "TARNVALE STOP REQUIRED\n");
  EXPECT_EQ(Run({"si", "si.dat"}), 1);
  std::string screen = Read(dir_ / "screen.txt");
  EXPECT_NE(screen.find("TARNVALE INTERRUPTED"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("CYCLE:       2"), std::string::npos) << screen;
  EXPECT_TRUE(Read(dir_ / "si.pcr") == pcr);
  EXPECT_FALSE(fs::exists(dir_ / "si.prf"));

  Write(dir_ / "tarnvale.tmp", "  TARNVALE FINISH REQUIRED  \n");
  EXPECT_EQ(Run({"si", "si.dat"}), 0);
  screen = Read(dir_ / "screen.txt");
  EXPECT_NE(screen.find("Termination forced by user at cycle       1"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("CYCLE:       2"), std::string::npos) << screen;
  EXPECT_TRUE(fs::exists(dir_ / "si.prf"));
  EXPECT_TRUE(Read(dir_ / "si.pcr") == pcr);
  ASSERT_TRUE(fs::exists(dir_ / "si.new"));

  // The parameters saved after the forced finish refine on to convergence.
  fs::remove(dir_ / "tarnvale.tmp");
  fs::rename(dir_ / "si.new", dir_ / "si.pcr");
  EXPECT_EQ(Run({"si", "si.dat"}), 0);
  screen = Read(dir_ / "screen.txt");
  EXPECT_NE(screen.find("Convergence reached at this CYCLE"), std::string::npos) << screen;
}

}  // namespace

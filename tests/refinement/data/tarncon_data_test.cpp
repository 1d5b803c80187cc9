// The console build run as a process on the example control file, once per data format, each
// with a resolution file: the listing shows the profile read and the resolution listed; a
// broken data file stops the run with its message and a non-zero exit status.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../../common/tool_process.h"
#include "base/shell_state.h"

namespace tarnvale {
namespace {

namespace fs = std::filesystem;

using quellix::testing_support::Read_Text_File;
using Run_Result = quellix::testing_support::Captured_Run;

// Runs tarncon in `dir` from an argument vector, standard input empty.
Run_Result Run_Tarncon(const fs::path& dir, const std::vector<std::string>& args) {
  return quellix::testing_support::Run_Captured(dir, TARNCON_EXE, args);
}

// The example control file with the data-format code `ins`, the resolution code `res` and
// its resolution file named after the flags line.
std::string Control_File(int ins, int res) {
  std::istringstream in(Read_Text_File(fs::path(TARNVALE_TEST_DATA) / "../../docs/examples/si.pcr"));
  std::string text, line;
  bool flags_next = false, switches_next = false;
  while (std::getline(in, line)) {
    // One cycle over a range that ends at 20 degrees, and a silicon-like cell large enough that
    // its 400 reflection reaches the formats' short patterns near 10 degrees.
    if (line.rfind(" 20  0.10  1.00  1.00  1.00  1.00", 0) == 0) {
      line.replace(0, 3, "  1");
      line.replace(line.find("   120.0000"), 11, "    20.0000");
    }
    if (line.rfind("   5.431000   5.431000   5.431000", 0) == 0)
      line.replace(0, 33, "  33.400000  33.400000  33.400000");
    if (flags_next) {
      std::istringstream fields(line);
      std::vector<std::string> v;
      for (std::string f; fields >> f;) v.push_back(f);
      v[11] = std::to_string(res);
      line.clear();
      for (const std::string& f : v) line += "   " + f;
      text += line + "\nsi.irf\n";
      flags_next = false;
      continue;
    }
    if (switches_next) {
      std::istringstream fields(line);
      std::vector<std::string> v;
      for (std::string f; fields >> f;) v.push_back(f);
      v[10] = std::to_string(ins);
      line.clear();
      for (const std::string& f : v) line += "   " + f;
      switches_next = false;
    }
    flags_next = line.rfind("!Job", 0) == 0;
    switches_next = line.rfind("!Ipr", 0) == 0;
    text += line + "\n";
  }
  return text;
}

struct Format_Case {
  const char* fixture;
  int ins;
  int res;
  const char* irf;
  int npts;
};

class Tarncon_Data : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("tarncon_data_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

constexpr const char* Caglioti =
    "Constant-wavelength X-rays\nJOBT xrays\nWAVE 1.5406 1.5444 0.5\n0.004 -0.007 0.006 0.0 0.019 0.0\n";
constexpr const char* Table = "Tabulated widths\n3\n10 0.1 0.01\n60 0.2 0.02\n120 0.3 0.03\n";
constexpr const char* Asymmetry = "Tabulated widths and asymmetry\n2\n10 0.1 0.01 0.02 0.03 120 0.3 0.03 0.04 0.05\n";

TEST_F(Tarncon_Data, Each_Format_Is_Read_With_Its_Resolution_File_And_Listed) {
  const std::vector<Format_Case> cases = {
      {"free.dat", 0, 1, Caglioti, 25},       {"ka7old.dat", 1, 4, Table, 25},
      {"nls.dat", 4, 8, Asymmetry, 25},       {"pb5.dat", 5, 1, Caglioti, 25},
      {"dmc.dat", 8, 1, Caglioti, 25},        {"pattern.uxd", 9, 4, Table, 25},
      {"pattern.xys", 10, 8, Asymmetry, 25},  {"timevar.dat", 11, 1, Caglioti, 25},
      {"std.gsa", 12, 1, Caglioti, 25},       {"pattern.csv", 13, 1, Caglioti, 25},
      {"pattern.udf", 13, 4, Table, 25},      {"pattern.jcp", 13, 8, Asymmetry, 25},
      {"pattern.xrdml", 13, 1, Caglioti, 25}, {"code3.dat", 3, 1, Caglioti, 25},
      {"code2.dat", 2, 1, Caglioti, 400},
  };
  for (const Format_Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    const fs::path fixture = fs::path(TARNVALE_TEST_DATA) / "patterns" / c.fixture;
    const std::string data = "si" + fixture.extension().string();
    fs::copy_file(fixture, dir_ / data, fs::copy_options::overwrite_existing);
    std::ofstream(dir_ / "si.pcr") << Control_File(c.ins, c.res);
    std::ofstream(dir_ / "si.irf") << c.irf;
    const Run_Result r = Run_Tarncon(dir_, {"si", data});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    const std::string listing = Read_Text_File(dir_ / "si.out");
    EXPECT_NE(listing.find(" => Reading Intensity data  =>>"), std::string::npos);
    EXPECT_NE(listing.find(" => Instrumental Resolution read from file: si.irf"), std::string::npos) << listing;
    std::ostringstream points;
    points << "  No. of points: " << std::string(6 - std::to_string(c.npts).size(), ' ') << c.npts;
    EXPECT_NE(listing.find(points.str()), std::string::npos) << listing;
    if (c.res == 1) {
      EXPECT_NE(listing.find("     U-inst     V-inst     W-inst     X-inst     Y-inst     Z-inst"), std::string::npos);
    }
    if (c.res == 4) {
      EXPECT_NE(listing.find("   2-Theta/Energy    Gaussian-HW   Lorentzian-HW"), std::string::npos);
    }
    fs::remove(dir_ / data);
  }
}

// A GSAS file of one constant-wavelength bank in the x-y-sigma layout, as GSAS-II exports one:
// the title, the instrument file's line and comment lines, the BANK line as line 22.
const char* const Fxye_Bank =
    "si exported\nInstrument parameter file:si.instprm\n#\n#\n#\n#\n#\n#\n#\n#\n#\n#\n#\n#\n#\n#\n#\n#\n#\n#\n#\n"
    "BANK 1 3 3 CONS 1000.0 5.0 0 0 FXYE\n  1000.0  120.0  11.0\n  1005.0  130.0  11.4\n  1010.0  125.0  11.2\n";

TEST_F(Tarncon_Data, Broken_Files_Stop_With_Their_Message_And_A_Non_Zero_Status) {
  struct Broken {
    const char* data_name;
    const char* data;
    int ins;
    const char* irf;
    const char* message;
  };
  const std::vector<Broken> cases = {
      {"si.dat", "only a title\n", 0, Caglioti, " End of file *.DAT"},
      {"si.xrdml", "<xrdMeasurement>\n</xrdMeasurement>\n", 13, Caglioti, "Error reading a profile XRDML-DATA file"},
      {"si.udf", "SampleIdent,x,/\n", 13, Caglioti, "Error reading a profile UDF-DATA file: end of file!"},
      {"si.csv", "Title 1,x\n", 13, Caglioti, "Error reading a profile CSV-DATA file: end of file!"},
      {"si.jcp", "## TITLE= x\n", 13, Caglioti, "Error reading a profile JCP-DATA file: end of file!"},
      {"si.uxd", "; nothing\n", 9, Caglioti, "Error on Socabim UXD Intensity file"},
      {"si.gsa", "t\nno bank\n", 12, Caglioti, "BANK not found!"},
      // A constant-wavelength bank of GSAS's x-y-sigma layout after GSAS-II's long head: code 10
      // meets its BANK line as a point and names the layout, with the way to code 10, in place of
      // the time-of-flight code 14; code 12 names it too.
      {"si.gsa", Fxye_Bank, 10, Caglioti,
       "FXYE layout (x, y, sigma a line), which is not read: convert it to x, y, sigma columns (Ins 10, x centidegrees"
       " / 100)"},
      {"si.gsa", Fxye_Bank, 12, Caglioti, "FXYE layout (x, y, sigma a line), which is not read"},
      {"si.dat", "10.0 0.05 11.2\n1 2 3\n", 0, "Broken table\n0\n", "1 to 400 points"},
  };
  for (const Broken& c : cases) {
    SCOPED_TRACE(c.data_name);
    std::ofstream(dir_ / c.data_name) << c.data;
    std::ofstream(dir_ / "si.pcr") << Control_File(c.ins, std::string(c.irf).find("Broken") == 0 ? 4 : 1);
    std::ofstream(dir_ / "si.irf") << c.irf;
    const Run_Result r = Run_Tarncon(dir_, {"si", c.data_name});
    EXPECT_EQ(r.status, Exit_Stopped) << r.out << r.err;
    EXPECT_NE((r.out + r.err).find(c.message), std::string::npos) << r.out << r.err;
    fs::remove(dir_ / c.data_name);
  }
}

}  // namespace
}  // namespace tarnvale

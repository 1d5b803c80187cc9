// Observed-data files that cannot be read: the run stops with the reader's message, the line of
// the data file where reading stopped and the points the header announced and those read, on
// standard error and in the listing alike, and leaves its inputs as they were.
#include <gtest/gtest.h>

#include <cstdint>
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

// Bytes that are no text: a fixed pseudo-random sequence, line ends among them.
std::string Binary_Bytes(std::size_t count) {
  std::string bytes(count, '\0');
  std::uint32_t x = 12345u;
  for (char& b : bytes) {
    x = x * 1103515245u + 12345u;
    b = static_cast<char>(x >> 24);
  }
  return bytes;
}

struct Data_Case {
  const char* name;
  std::function<std::string(const std::string&)> make;  // the data file from the example's
  std::vector<std::string> lines;                       // the lines of the stop, in order
};

TEST(Data_File_Errors, EachStopNamesTheLineAndThePointsOnTheScreenAndInTheListing) {
  const std::string intensity = " Error on Intensity file, check your instr parameter!";
  const std::vector<Data_Case> cases = {
      {"fewer points than the header announces",
       [](const std::string& d) { return First_Lines(d, 100); },
       {intensity, " => Reading of si.dat stopped at its end, after line 100",
        " => Points announced by the header: 5501, points read: 990"}},
      {"an empty file",
       [](const std::string&) { return std::string(); },
       {" End of file *.DAT", " => The data file si.dat is empty"}},
      {"a letter among the counts",
       [](const std::string& d) {
         const std::string head = First_Lines(d, 50);
         return head + "12x" + d.substr(d.find(' ', head.size()));
       },
       {intensity, " => Reading of si.dat stopped at line 51",
        " => Points announced by the header: 5501, points read: 490"}},
      {"NaN among the counts",
       [](const std::string& d) {
         const std::string head = First_Lines(d, 20);
         return head + "127 nan" + d.substr(d.find(' ', d.find(' ', head.size()) + 1));
       },
       {intensity, " => Reading of si.dat stopped at line 21",
        " => Points announced by the header: 5501, points read: 191"}},
      {"a zero step",
       [](const std::string& d) { return "10.0 0.0 120.0" + d.substr(d.find('\n')); },
       {" Error on Intensity file, the step must be positive!", " => Reading of si.dat stopped at line 1"}},
      {"a negative step",
       [](const std::string& d) { return "120.0 -0.02 10.0" + d.substr(d.find('\n')); },
       {" Error on Intensity file, the step must be positive!", " => Reading of si.dat stopped at line 1"}},
      // A range of more points than the run takes is refused at its line before any is read.
      {"a range of more points than the run takes",
       [](const std::string& d) { return "10.0 0.00002 120.0" + d.substr(d.find('\n')); },
       {" Too many points", " => Reading of si.dat stopped at line 1"}},
      {"a binary file",
       [](const std::string&) { return Binary_Bytes(3000); },
       {intensity, " => Reading of si.dat stopped at line "}},
  };
  const std::string pcr = Read(Examples() / "si.pcr");
  const std::string dat = Read(Examples() / "si.dat");
  for (const Data_Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = Fresh_Folder("data");
    Write(dir / "si.pcr", pcr);
    const std::string data = c.make(dat);
    Write(dir / "si.dat", data);
    const Process_Result r = Run_Program(dir, TARNCON_EXE, {"si", "si.dat"});
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    const std::string listing = Read(dir / "si.out");
    EXPECT_TRUE(Contains(listing, " => Reading Intensity data  =>>")) << listing;
    std::size_t in_err = 0, in_listing = listing.find(" => Reading Intensity data  =>>");
    for (const std::string& line : c.lines) {
      // In this order on standard error and after the heading of the data in the listing.
      in_err = r.err.find(line, in_err);
      EXPECT_NE(in_err, std::string::npos) << line << "\n" << r.err;
      in_listing = listing.find(line, in_listing);
      EXPECT_NE(in_listing, std::string::npos) << line << "\n" << listing;
      if (in_err == std::string::npos || in_listing == std::string::npos) break;
    }
    EXPECT_EQ(Read(dir / "si.pcr"), pcr);
    EXPECT_EQ(Read(dir / "si.dat"), data);
    EXPECT_FALSE(fs::exists(dir / "si.prf"));
  }
}

// A point of a time-of-flight bank whose intensity or variance does not fit single precision
// (a deviation of 1e30, squared and scaled) is refused at its line: it would weigh the point by
// nothing and make the sum of the variances infinite.
TEST(Data_File_Errors, ABankPointBeyondSinglePrecisionStopsAtItsLine) {
  const std::string pcr = Read(Examples() / "tof_gsas.pcr");
  const std::string gsa = Read(Examples() / "tof_gsas.gsa");
  const std::string point = "     3000.00      188.0    13.711";
  ASSERT_NE(gsa.find(point), std::string::npos);
  for (const char* changed : {"     3000.00      188.0    1e30", "     3000.00      1e37    13.711"}) {
    SCOPED_TRACE(changed);
    const fs::path dir = Fresh_Folder("bank");
    std::string data = gsa;
    data.replace(data.find(point), point.size(), changed);
    Write(dir / "tof_gsas.pcr", pcr);
    Write(dir / "tof_gsas.gsa", data);
    const Process_Result r = Run_Program(dir, TARNCON_EXE, {"tof_gsas"});
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_TRUE(Contains(r.err, " Error reading a multi-bank TOF file: a point whose intensity or variance")) << r.err;
    EXPECT_TRUE(Contains(r.err, " => Reading of tof_gsas.gsa stopped at line 6")) << r.err;
    EXPECT_EQ(Read(dir / "tof_gsas.pcr"), pcr);
    EXPECT_FALSE(fs::exists(dir / "tof_gsas_1.prf"));
  }
}

}  // namespace
}  // namespace run_failures

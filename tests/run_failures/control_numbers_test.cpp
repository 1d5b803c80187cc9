// Numbers of the control file that no calculation can use: the run stops while reading, with
// the reader's message, instead of in the middle of the refinement; the inputs stay as they were.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_process.h"

namespace run_failures {
namespace {

TEST(Control_Numbers, AProfileFunctionOutsideTheKnownOnesStopsTheReading) {
  // The phase line of the silicon example: "... 448.320   0   5   0" (ATZ, Nvk, Npr, More).
  const std::string phase_line = "       448.320   0   5   0";
  const struct {
    const char* npr;
    const char* message;
  } cases[] = {
      {" -1", " Illegal profile function (Npr = -1) for Phase:   1 # from 0 to 13"},
      {" 14", " Illegal profile function (Npr = 14) for Phase:   1 # from 0 to 13"},
      {"999", " Illegal profile function (Npr = 999) for Phase:   1 # from 0 to 13"},
  };
  const std::string pcr = Read(Examples() / "si.pcr");
  const std::string dat = Read(Examples() / "si.dat");
  const std::size_t at = pcr.find(phase_line);
  ASSERT_NE(at, std::string::npos);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.npr);
    std::string text = pcr;
    text.replace(at + phase_line.size() - 7, 3, c.npr);
    const fs::path dir = Fresh_Folder("npr");
    Write(dir / "si.pcr", text);
    Write(dir / "si.dat", dat);
    const Process_Result r = Run_Program(dir, TARNCON_EXE, {"si", "si.dat"});
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_TRUE(Contains(r.out + r.err, c.message)) << r.out << r.err;
    EXPECT_TRUE(Contains(Read(dir / "si.out"), c.message));
    EXPECT_FALSE(Contains(r.out + r.err, "Illegal profile function request"));
    EXPECT_EQ(Read(dir / "si.pcr"), text);
    EXPECT_EQ(Read(dir / "si.dat"), dat);
    EXPECT_FALSE(fs::exists(dir / "si.prf"));
  }
}

TEST(Control_Numbers, ACalculatedRangeWithoutAPointStopsTheReadingAtItsLine) {
  // The range of the magnetic calculation without data, line 12: Thmin 10, Step 0.05, Thmax 120.
  const std::string range = "10.0000   0.050000   120.0000";
  const struct {
    const char* range;
    const char* message;
  } cases[] = {
      {"10.0000   0.050000   -1", " The range holds no point: Thmax is below Thmin in the calculated pattern# 1"},
      {"10.0000   0.050000   5.0", " The range holds no point: Thmax is below Thmin in the calculated pattern# 1"},
      {"10.0000   0.000000   120.0", " The step must be positive in the calculated pattern# 1"},
      {"10.0000  -0.050000   120.0", " The step must be positive in the calculated pattern# 1"},
  };
  const std::string pcr = Read(Examples() / "mag_mnx.pcr");
  const std::size_t at = pcr.find(range);
  ASSERT_NE(at, std::string::npos);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.range);
    std::string text = pcr;
    text.replace(at, range.size(), c.range);
    const fs::path dir = Fresh_Folder("range");
    Write(dir / "mag_mnx.pcr", text);
    const Process_Result r = Run_Program(dir, TARNCON_EXE, {"mag_mnx"});
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_TRUE(Contains(r.out + r.err, c.message)) << r.out << r.err;
    EXPECT_TRUE(Contains(r.out + r.err, " => Please check your input file at line:     12 !")) << r.out << r.err;
    EXPECT_FALSE(Contains(r.out + r.err, "NO REFLECTIONS FOUND"));
    EXPECT_EQ(Read(dir / "mag_mnx.pcr"), text);
    EXPECT_FALSE(fs::exists(dir / "mag_mnx.prf"));
  }
  // The range as the example gives it still runs.
  const fs::path dir = Fresh_Folder("range");
  Write(dir / "mag_mnx.pcr", pcr);
  const Process_Result r = Run_Program(dir, TARNCON_EXE, {"mag_mnx"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
}

}  // namespace
}  // namespace run_failures

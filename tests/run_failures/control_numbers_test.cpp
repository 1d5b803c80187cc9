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

}  // namespace
}  // namespace run_failures

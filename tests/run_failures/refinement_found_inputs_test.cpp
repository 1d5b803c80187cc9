// Control files that once crashed the refinement or ran on past a number no calculation can
// use (each a copy of an example with one number changed, kept in the test data): each is
// refused while it is read, at the line of the number, with status 1 and every input as it was.
// The runs are bounded in memory, far below what the old runs asked for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_process.h"

namespace run_failures {
namespace {

constexpr long Memory_Bound_MB = 4096;

TEST(Refinement_Found_Inputs, EachIsRefusedAtTheLineOfItsNumberWithItsInputsUnchanged) {
  struct Case {
    const char* file;                 // in the test data, "found_" + file
    std::vector<const char*> others;  // the example's data files beside it
    std::vector<std::string> args;
    std::vector<std::string> messages;
  };
  const std::vector<Case> cases = {
      {"mag_k_npar_501.pcr",
       {"mag_k.dat"},
       {"mag_k_npar_501", "mag_k.dat"},
       {" Number of refined parameters: 501 # from 0 to 500 (MaxPARAM)",
        " => Please check your input file at line:     14 !"}},
      {"laue_nacl_stlmax_1000.pcr",
       {"laue_nacl_1.hkl"},
       {"laue_nacl_stlmax_1000"},
       {" The range of Laue pattern#   1: SinTheta/L(min) 0.50000E-01, SinTheta/L(max) 1000.0",
        "   SinTheta/L(min) must be at least 0, SinTheta/L(max) above it and at most 5.0000 (reciprocal angstrom)",
        " => Please check your input file at line:     10 !"}},
      {"modes_pto_vector_1e30.pcr",
       {},
       {"modes_pto_vector_1e30"},
       {" The polarisation vector component 1 of mode     1 is 0.10000E+31",
        "   which is beyond the magnitude its quantity can have: 100",
        " => Please check your input file at line:     48 !"}},
      {"mag_mnx_thmax_below_thmin.pcr",
       {},
       {"mag_mnx_thmax_below_thmin"},
       {" The range holds no point: Thmax is below Thmin in the calculated pattern# 1",
        " => Please check your input file at line:     12 !"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string text = Read(fs::path(TARNVALE_TEST_DATA) / "run_failures" / (std::string("found_") + c.file));
    ASSERT_FALSE(text.empty());
    const fs::path dir = Fresh_Folder(c.file);
    Write(dir / c.file, text);
    std::vector<std::pair<std::string, std::string>> data;
    for (const char* other : c.others) {
      data.emplace_back(other, Read(Examples() / other));
      Write(dir / other, data.back().second);
    }
    const Process_Result r = Run_Program(dir, TARNCON_EXE, c.args, 0, "", Memory_Bound_MB);
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    for (const std::string& message : c.messages) EXPECT_TRUE(Contains(r.out + r.err, message)) << r.out << r.err;
    EXPECT_EQ(Read(dir / c.file), text);
    for (const auto& [name, body] : data) EXPECT_EQ(Read(dir / name), body) << name;
    const std::string code = c.args[0];
    for (const char* written : {".new", ".prf"}) EXPECT_FALSE(fs::exists(dir / (code + written))) << written;
  }
}

// A count whose entries are read one by one sizes nothing itself: the names of a hundred million
// Laue files are not made room for before the first is read.
TEST(Refinement_Found_Inputs, ALaueFileCountBeyondItsNamesIsRefusedAtTheFirstLineThatIsNoFile) {
  std::string text = Read(Examples() / "laue_nacl.pcr");
  const std::string counts = "   1   1   0   0   0.05000";
  const std::size_t at = text.find(counts);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, counts.size(), "100000000   1   0   0   0.05000");
  const fs::path dir = Fresh_Folder("laue_sets");
  Write(dir / "laue_nacl.pcr", text);
  const std::string hkl = Read(Examples() / "laue_nacl_1.hkl");
  Write(dir / "laue_nacl_1.hkl", hkl);
  const Process_Result r = Run_Program(dir, TARNCON_EXE, {"laue_nacl"}, 0, "", 1024);
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_TRUE(Contains(r.out, " The LAUE reflection file: 0.80000  3.20000  1.50000 does not exist! -> Pattern#  1"))
      << r.out;
  EXPECT_TRUE(Contains(r.out, " => Please check your input file at line:     13 !")) << r.out;
  EXPECT_EQ(Read(dir / "laue_nacl.pcr"), text);
  EXPECT_EQ(Read(dir / "laue_nacl_1.hkl"), hkl);
}

// A search whose limits line names a parameter that no code of the model refers to (the PbO
// annealing with the code of Pb z taken away in the editor, its limits line and count kept; the
// Monte-Carlo search with the same done by hand) is refused naming the parameter: it would search
// a number the model does not hold and report it among its results. Nothing is written.
TEST(Refinement_Found_Inputs, ASearchOfAParameterTheModelDoesNotHoldIsRefusedNamingIt) {
  const std::string untick = Read(fs::path(TARNVALE_TEST_DATA) / "run_failures" / "found_sa_pbo_untick_zpb.pcr");
  ASSERT_FALSE(untick.empty());
  std::string mc = Read(Examples() / "sa_pbo_mc.pcr");
  const std::string pb_codes = "                 11.00     0.00    21.00     0.00      0.00\n";
  ASSERT_NE(mc.find(pb_codes), std::string::npos);
  mc.replace(mc.find(pb_codes), pb_codes.size(), "                 11.00     0.00     0.00     0.00      0.00\n");
  struct Case {
    const char* code;
    std::string pcr;
  };
  for (const Case& c : {Case{"sa_pbo_untick_zpb", untick}, Case{"sa_pbo_mc", mc}}) {
    SCOPED_TRACE(c.code);
    const fs::path dir = Fresh_Folder(c.code);
    const std::string code(c.code);
    Write(dir / (code + ".pcr"), c.pcr);
    const std::string data = Read(Examples() / "sa_pbo.int");
    Write(dir / "sa_pbo.int", data);
    const Process_Result r = Run_Program(dir, TARNCON_EXE, {code, "sa_pbo"});
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    const std::string refusal =
        "The limits line of parameter 2 (Z_Pb) names a parameter that no refinement code of the searched phases "
        "refers to";
    EXPECT_TRUE(Contains(r.out, refusal)) << r.out;
    EXPECT_TRUE(Contains(r.err, refusal)) << r.err;
    EXPECT_TRUE(Contains(Read(dir / (code + ".out")), " => " + refusal));
    EXPECT_FALSE(Contains(r.out, "Sol#")) << r.out;
    EXPECT_EQ(Read(dir / (code + ".pcr")), c.pcr);
    EXPECT_EQ(Read(dir / "sa_pbo.int"), data);
    for (const char* written : {"1.so", ".new", ".prf", ".cfg"})
      EXPECT_FALSE(fs::exists(dir / (code + written))) << written;
  }
}

// A file the run cannot open is named with the system's reason, and the control file, only read
// until the end of the run, is left as it was.
TEST(Refinement_Found_Inputs, AnOutputThatCannotBeOpenedIsNamedWithTheSystemsReason) {
  const fs::path dir = Fresh_Folder("listing_folder");
  const std::string pcr = Read(Examples() / "si.pcr"), dat = Read(Examples() / "si.dat");
  Write(dir / "si.pcr", pcr);
  Write(dir / "si.dat", dat);
  fs::create_directory(dir / "si.out");
  const Process_Result r = Run_Program(dir, TARNCON_EXE, {"si", "si.dat"});
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_TRUE(Contains(r.err, " => Error opening file: si.out Unit: 7 (Is a directory)")) << r.err;
  EXPECT_EQ(Read(dir / "si.pcr"), pcr);
  EXPECT_EQ(Read(dir / "si.dat"), dat);
  EXPECT_FALSE(fs::exists(dir / "si.sum"));
}

}  // namespace
}  // namespace run_failures

// A control file the program wrote is a fixed point: refined again, it starts where the run ended.
// The neutron Pnma example started with its widths doubled (U, V, W refined besides the structure,
// cell 0.3 % off) converges; the file it writes, refined again, keeps every refined value within a
// tenth of its deviation, and a third run keeps the second's reflection list.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "refined_values.h"
#include "tarncon_process.h"

namespace {

namespace fs = std::filesystem;

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(Refined_Again, AConvergedFileRefinedAgainKeepsItsValuesAndItsReflections) {
  const fs::path dir = fs::temp_directory_path() / ("tarncon_again_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path examples = e2e::Examples_Folder();
  std::string pcr = e2e::Read(examples / "pnma_n_start.pcr");
  const std::string widths = "   0.004000  -0.006000   0.008000   0.000000";
  ASSERT_NE(pcr.find(widths), std::string::npos);
  pcr = Replace(pcr, widths, "   0.008000  -0.004000   0.016000   0.000000");
  pcr = Replace(pcr, "      0.000      0.000      0.000      0.000      0.000      0.000      0.000",
                "      1.000      1.000      1.000      0.000      0.000      0.000      0.000");
  pcr = Replace(pcr, " 50  0.10  1.00", " 90  0.10  1.00");
  e2e::Write(dir / "pnma_n.pcr", pcr);
  fs::copy_file(examples / "pnma_n.dat", dir / "pnma_n.dat");

  std::map<std::string, e2e::Refined_Value> values[3];
  std::vector<int> counts[3];
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE("run " + std::to_string(run + 1));
    ASSERT_EQ(e2e::Run_Tarncon(dir, {"pnma_n", "pnma_n.dat"}), 0) << e2e::Read(dir / "screen.txt");
    const std::string screen = e2e::Read(dir / "screen.txt");
    ASSERT_NE(screen.find("Convergence reached at this CYCLE"), std::string::npos) << screen;
    const std::string out = e2e::Read(dir / "pnma_n.out");
    values[run] = e2e::Final_Refined_Values(out);
    counts[run] = e2e::Generated_Reflection_Counts(out);
    ASSERT_EQ(values[run].size(), 22u) << out;
  }
  for (int run = 1; run < 3; ++run) {
    for (const auto& [name, v] : values[run]) {
      SCOPED_TRACE(name + " of run " + std::to_string(run + 1));
      ASSERT_TRUE(values[run - 1].contains(name));
      const e2e::Refined_Value& before = values[run - 1].at(name);
      // A tenth of the deviation, and what the written value's last digit can hold.
      EXPECT_NEAR(v.value, before.value, 0.1 * before.sigma + 1.0e-5 * std::fabs(before.value));
    }
  }
  EXPECT_EQ(counts[2], counts[1]);
  fs::remove_all(dir);
}

}  // namespace

namespace {

// The Chi2 values of a run's cycles, from the screen.
std::vector<double> Cycle_Chi2(const std::string& screen) {
  std::vector<double> chi2;
  const std::string label = "Global user-weigthed Chi2 (Bragg contrib.):";
  for (std::size_t at = screen.find(label); at != std::string::npos; at = screen.find(label, at + 1))
    chi2.push_back(std::stod(screen.substr(at + label.size(), 14)));
  return chi2;
}

// Thompson-Cox-Hastings peaks (profile 7) with a fixed negative X: a Lorentzian width
// Y/cos(theta) + X tan(theta) that stays positive over the pattern is kept when the file is read,
// so the file the run wrote starts at the Chi2 the run ended with; one that turns negative is
// refused as before (X set to 0.001, with the message).
TEST(Refined_Again, ANegativeLorentzianXIsKeptWhileTheWidthStaysPositive) {
  struct Case {
    const char* x;
    bool kept;
  };
  const fs::path examples = e2e::Examples_Folder();
  for (const Case& c : {Case{"  -0.010000", true}, Case{"  -0.100000", false}}) {
    SCOPED_TRACE(c.x);
    const fs::path dir =
        fs::temp_directory_path() / ("tarncon_negx_" + std::to_string(::getpid()) + (c.kept ? "_k" : "_r"));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::string pcr = e2e::Read(examples / "pnma_n.pcr");
    pcr = Replace(pcr, "   1   5   1   0   0   0", "   1   7   1   0   0   0");
    pcr = Replace(pcr, "543.820   0   5   0", "543.820   0   7   0");
    const std::string uvw = "   0.004000  -0.006000   0.008000   0.000000   0.000000";
    ASSERT_NE(pcr.find(uvw), std::string::npos);
    pcr = Replace(pcr, uvw, std::string("   0.004000  -0.006000   0.008000") + c.x + "   0.050000");
    e2e::Write(dir / "pnma_n.pcr", pcr);
    fs::copy_file(examples / "pnma_n.dat", dir / "pnma_n.dat");
    std::vector<double> chi2[2];
    for (int run = 0; run < 2; ++run) {
      ASSERT_EQ(e2e::Run_Tarncon(dir, {"pnma_n", "pnma_n.dat"}), 0) << e2e::Read(dir / "screen.txt");
      const std::string screen = e2e::Read(dir / "screen.txt");
      chi2[run] = Cycle_Chi2(screen);
      ASSERT_FALSE(chi2[run].empty()) << screen;
      // A refused X is written back as 0.001: only the first run meets it.
      if (run == 0) {
        EXPECT_EQ(screen.find(" Input X and/or Y parameters negative!") == std::string::npos, c.kept) << screen;
      }
    }
    const std::string written = e2e::Read(dir / "pnma_n.pcr");
    EXPECT_EQ(written.find(std::string("   0.008000") + c.x + "   0.050000") != std::string::npos, c.kept) << written;
    if (c.kept) {
      EXPECT_NEAR(chi2[1].front(), chi2[0].back(), 0.002 * chi2[0].back());
    }
    fs::remove_all(dir);
  }
}

}  // namespace

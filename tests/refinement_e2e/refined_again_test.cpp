// A control file the program wrote is a fixed point: refined again, it starts where the run ended.
// The neutron Pnma example started with its widths doubled (U, V, W refined besides the structure,
// cell 0.3 % off) converges; the file it writes, refined again, keeps every refined value within a
// tenth of its deviation, and a third run keeps the second's reflection list.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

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

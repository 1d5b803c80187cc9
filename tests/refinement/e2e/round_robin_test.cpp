// The PbSO4 round robin refined from its start files, the X-ray pattern alone, the neutron
// pattern alone and both together (windows of 62.5 widths, axial divergence, Chebyshev
// background). Each converges by the Eps test well within its cycle limit of 100 to the Chi2 of
// its model, so that a fault of the damping, the derivatives or the convergence test that makes
// the shifts oscillate from cycle to cycle shows as a run to the limit. The joint fit's best
// state has the X-ray pattern's Gaussian width near zero at about 110 degrees: it converges only
// when the cycle's shifts keep that width physical, and it keeps its state in the control file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../../common/sanitized.h"
#include "tarncon_process.h"

namespace {

namespace fs = std::filesystem;

// The cycle of " => Convergence reached at this CYCLE !!!!: CYCLE No." on the screen, or 0.
int Convergence_Cycle(const std::string& screen) {
  const std::string label = "Convergence reached at this CYCLE !!!!: CYCLE No.";
  const std::size_t at = screen.rfind(label);
  return at == std::string::npos ? 0 : std::stoi(screen.substr(at + label.size(), 12));
}

// The value of the last " => Global user-weigthed Chi2 (Bragg contrib.):" line, or -1.
double Last_Global_Chi2(const std::string& screen) {
  const std::string label = "Global user-weigthed Chi2 (Bragg contrib.):";
  const std::size_t at = screen.rfind(label);
  return at == std::string::npos ? -1.0 : std::stod(screen.substr(at + label.size(), 16));
}

struct Case {
  std::string code;
  std::vector<std::string> data;
  int most_cycles;
  double chi2_low, chi2_high;
};

// Refines the case from its start file in a folder of its own (dir, left for the caller's checks)
// and expects it to converge within its cycles to a Chi2 in its range.
void Refine(const Case& c, fs::path& dir) {
  const fs::path source = fs::path(TARNVALE_TEST_DATA) / "round_robin";
  dir = fs::temp_directory_path() / ("tarncon_round_robin_" + c.code + "_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (const char* f : {"PBSO4.XRA", "PBSO4.CWN"}) fs::copy_file(source / f, dir / f);
  fs::copy_file(source / (c.code + ".pcr"), dir / (c.code + ".pcr"));
  std::vector<std::string> args{c.code};
  args.insert(args.end(), c.data.begin(), c.data.end());
  EXPECT_EQ(e2e::Run_Tarncon(dir, args), 0);
  const std::string screen = e2e::Read(dir / "screen.txt");
  const int cycle = Convergence_Cycle(screen);
  EXPECT_GT(cycle, 0) << screen;
  EXPECT_LE(cycle, c.most_cycles) << screen;
  const double chi2 = Last_Global_Chi2(screen);
  EXPECT_GT(chi2, c.chi2_low) << screen;
  EXPECT_LT(chi2, c.chi2_high) << screen;
}

TEST(Round_Robin, EachPatternAloneConvergesWithinThirtyCycles) {
  if (quellix::testing_support::Sanitized_Build) GTEST_SKIP() << "the two refinements are run by the optimised build";
  const std::vector<Case> cases = {
      {"pbax_start", {"PBSO4.XRA"}, 30, 3.9, 4.1},
      {"pban_start", {"PBSO4.CWN"}, 30, 5.0, 5.2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    fs::path dir;
    Refine(c, dir);
    fs::remove_all(dir);
  }
}

TEST(Round_Robin, BothPatternsTogetherConvergeWithinThirtyCyclesAndKeepTheirState) {
  if (quellix::testing_support::Sanitized_Build) GTEST_SKIP() << "the refinement is run by the optimised build";
  fs::path dir;
  Refine({"pbanx_start", {}, 30, 4.6, 4.75}, dir);
  const std::string screen = e2e::Read(dir / "screen.txt");
  // A physical end state, written back into the control file (no .new beside it).
  EXPECT_EQ(screen.find("non-physical"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("not saved"), std::string::npos) << screen;
  EXPECT_FALSE(fs::exists(dir / "pbanx_start.new"));
  const std::string pcr = e2e::Read(dir / "pbanx_start.pcr");
  EXPECT_NE(pcr.find("! Current global Chi2 (Bragg contrib.) ="), std::string::npos) << pcr;
  fs::remove_all(dir);
}

}  // namespace

// The shipped Pnma examples refined by tarncon with the optimisations for routine tasks switched
// on: the listing names the calculation mode chosen, the first cycle from the perturbed start ends
// where the general mode's first cycle ends (R-factors and refined atoms to the last printed
// digit), and the run converges to the general run's Chi2 (it may stop a cycle apart, as the
// convergence test sits on rounding), for neutrons and X-rays with profile 5 (modes 1
// and 5) and X-rays with profile 7 (mode 15).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tarncon_process.h"

namespace {

namespace fs = std::filesystem;

// A printed number and one unit of its last printed digit.
struct Printed {
  double value, unit;
};

// The numbers of the summary's atom table and its R-factor line.
std::vector<Printed> Summary_Numbers(const std::string& sum) {
  std::vector<Printed> out;
  const std::size_t at = sum.find(" ==> ATOM PARAMETERS:");
  const std::size_t end = sum.find("==> PROFILE", at);
  if (at == std::string::npos) return out;
  std::string block = sum.substr(at, end == std::string::npos ? std::string::npos : end - at);
  const std::size_t r = sum.find(" => Rp:");
  if (r != std::string::npos) block += sum.substr(r, sum.find('\n', r) - r);
  static const std::regex number(R"([-+]?[0-9]*\.[0-9]+(?:[Ee][-+]?[0-9]+)?)");
  for (auto it = std::sregex_iterator(block.begin(), block.end(), number); it != std::sregex_iterator(); ++it) {
    const std::string t = it->str();
    const std::size_t point = t.find('.');
    const std::size_t digits =
        t.find_first_of("Ee") == std::string::npos ? t.size() - point - 1 : t.find_first_of("Ee") - point - 1;
    out.push_back({std::stod(t), std::pow(10.0, -static_cast<double>(digits))});
  }
  return out;
}

// The Chi2 of the first R-factor line of the summary.
double Summary_Chi2(const std::string& sum) {
  const std::size_t at = sum.find(" => Rp:");
  if (at == std::string::npos) return -1;
  const std::size_t c = sum.find("Chi2:", at);
  return c == std::string::npos ? -1 : std::stod(sum.substr(c + 5, 12));
}

int Cycles_Run(const std::string& screen) {
  int n = 0;
  for (std::size_t at = screen.find("CYCLE:"); at != std::string::npos; at = screen.find("CYCLE:", at + 1)) ++n;
  return n;
}

struct Mode_Case {
  const char* code;
  int npr;
  const char* mode_name;
};

class Optimised_Run : public ::testing::TestWithParam<Mode_Case> {};

TEST_P(Optimised_Run, EndsWhereTheGeneralModeEnds) {
  const Mode_Case c = GetParam();
  const fs::path examples = e2e::Examples_Folder();
  std::string pcr = e2e::Read(examples / (std::string(c.code) + "_start.pcr"));
  ASSERT_FALSE(pcr.empty());
  // The global flags line (Npr is its second, Opt its eighteenth value) and the phase's Npr.
  const std::string job = std::string(c.code) == "pnma_n" ? "   1" : "   0";
  const std::string flags = job + "   5   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   1";
  const std::size_t at = pcr.find(flags);
  ASSERT_NE(at, std::string::npos);
  const std::string phase_line = "   4   0   0 0.0 0.0 1.0   0   0   0   0   0       543.820   0   5   0";
  const std::size_t pl = pcr.find(phase_line);
  ASSERT_NE(pl, std::string::npos);
  pcr.replace(pl, phase_line.size(), phase_line.substr(0, phase_line.size() - 5) + std::to_string(c.npr) + "   0");
  const std::size_t ncy = pcr.find("\n 50  0.10");
  ASSERT_NE(ncy, std::string::npos);
  struct Result {
    std::string screen, out;
    std::vector<Printed> numbers;
    std::string chi2_text;
  };
  std::vector<Result> results;  // one cycle with Opt 0 and 1, then to convergence with Opt 0 and 1
  for (const auto& [cycles, opt] : {std::pair{1, 0}, std::pair{1, 1}, std::pair{50, 0}, std::pair{50, 1}}) {
    std::string text = pcr;
    if (cycles == 1) text.replace(ncy, 10, "\n  1  0.10");
    std::string f = flags;
    f.replace(4, 4, "   " + std::to_string(c.npr));
    f.replace(f.size() - 5, 1, std::to_string(opt));
    text.replace(at, flags.size(), f);
    const fs::path dir =
        fs::temp_directory_path() / ("tarncon_opt_" + std::to_string(::getpid()) + "_" + c.code +
                                     std::to_string(c.npr) + "_" + std::to_string(opt) + "_" + std::to_string(cycles));
    fs::remove_all(dir);
    fs::create_directories(dir);
    e2e::Write(dir / "run.pcr", text);
    fs::copy_file(examples / (std::string(c.code) + ".dat"), dir / (std::string(c.code) + ".dat"));
    EXPECT_EQ(e2e::Run_Tarncon(dir, {"run", std::string(c.code) + ".dat"}), 0) << e2e::Read(dir / "screen.txt");
    const std::string sum = e2e::Read(dir / "run.sum");
    results.push_back({e2e::Read(dir / "screen.txt"), e2e::Read(dir / "run.out"), Summary_Numbers(sum), sum});
    fs::remove_all(dir);
  }
  EXPECT_NE(results[0].out.find(" => No optimization for routine tasks"), std::string::npos);
  EXPECT_NE(results[1].out.find(" => Calculation mode for patter#:   1  " + std::string(c.mode_name)),
            std::string::npos)
      << results[1].out.substr(0, 4000);
  EXPECT_EQ(Cycles_Run(results[0].screen), 1) << results[0].screen;
  EXPECT_EQ(Cycles_Run(results[1].screen), 1) << results[1].screen;
  ASSERT_GT(results[0].numbers.size(), 20u);
  ASSERT_EQ(results[1].numbers.size(), results[0].numbers.size());
  // Equal to the last printed digit (single-precision rounding may turn it).
  for (std::size_t i = 0; i < results[0].numbers.size(); ++i) {
    const Printed a = results[0].numbers[i], b = results[1].numbers[i];
    EXPECT_NEAR(b.value, a.value, 1.01 * a.unit + 1e-5 * std::fabs(a.value)) << "summary number " << i;
  }
  for (int r : {2, 3})
    EXPECT_NE(results[r].screen.find("Convergence reached at this CYCLE"), std::string::npos) << results[r].screen;
  const double chi2_general = Summary_Chi2(results[2].chi2_text), chi2_opt = Summary_Chi2(results[3].chi2_text);
  EXPECT_GT(chi2_general, 0.0);
  EXPECT_NEAR(chi2_opt, chi2_general, 0.01 * chi2_general);
}

INSTANTIATE_TEST_SUITE_P(Examples, Optimised_Run,
                         ::testing::Values(Mode_Case{"pnma_n", 5, "CM_NEUTRONS_N"}, Mode_Case{"pnma_x", 5, "CM_XRAYS"},
                                           Mode_Case{"pnma_x", 7, "PV_XRAYS"}));

}  // namespace

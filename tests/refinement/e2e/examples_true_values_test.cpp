// Every shipped example that comes with a start control file and the control file of the values
// its pattern was made with refines from the start to those values, with the tolerances of the
// examples' acceptance: positions within three deviations (or 0.003), cell lengths within
// 0.0005 A, displacement factors within 0.3 (or four deviations), magnetic moments within 0.1
// Bohr magneton, scales within three deviations (or 2 %), weight fractions within 1 %, and every
// pattern's Chi2 below 1.21 (Rwp within 10 % of Rexp). The true values are the program's own reading of the true
// file: one cycle of it with every relaxation factor 0 lists each refined value under the name
// the refinement gives it, unchanged.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "refined_values.h"
#include "tarncon_process.h"

namespace {

namespace fs = std::filesystem;

struct Example {
  const char* start;               // control file refined, without .pcr
  const char* truth;               // control file of the true values, without .pcr
  std::vector<std::string> files;  // data and resolution files the runs read
  std::vector<std::string> data;   // the data-file argument of a single-pattern run
};

const std::vector<Example> Examples = {
    {"pnma_x_start", "pnma_x", {"pnma_x.dat"}, {"pnma_x.dat"}},
    {"pnma_n_start", "pnma_n", {"pnma_n.dat"}, {"pnma_n.dat"}},
    {"pnma_xn_start", "pnma_xn", {"pnma_x.dat", "pnma_n.dat"}, {}},
    {"pbso4_x_start", "pbso4_x", {"pbso4_x.dat"}, {"pbso4_x.dat"}},
    {"mix_x_start", "mix_x", {"mix_x.dat"}, {"mix_x.dat"}},
    {"mag_k_start", "mag_k", {"mag_k.dat"}, {"mag_k.dat"}},
    {"ed_nacl_start", "ed_nacl", {"ed_nacl.dat"}, {"ed_nacl.dat"}},
    {"tof_banks", "tof_banks_true", {"tof_banks1.dat", "tof_banks2.dat", "tof_banks3.dat", "tof_banks.irf"}, {}},
    {"si_irf", "si_irf_true", {"si_irf.dat", "si_irf.irf"}, {"si_irf.dat"}},
    {"two_patterns_si", "two_patterns_si_true", {"si.dat", "two_patterns_si_n.dat"}, {}},
};

// The control file with its cycle line set to one cycle and every relaxation factor to 0.
std::string One_Cycle_Without_Shifts(const std::string& pcr) {
  const std::size_t head = pcr.find("!NCY");
  const std::size_t line = pcr.find('\n', head) + 1;
  const std::size_t end = pcr.find('\n', line);
  std::istringstream in(pcr.substr(line, end - line));
  std::vector<std::string> fields;
  for (std::string f; in >> f;) fields.push_back(f);
  std::string text = "  1  0.10  0.00  0.00  0.00  0.00";
  for (std::size_t i = 6; i < fields.size(); ++i) text += "   " + fields[i];
  return pcr.substr(0, line) + text + pcr.substr(end);
}

// The Chi2 of every agreement line of a summary.
std::vector<double> Summary_Chi2(const std::string& sum) {
  std::vector<double> chi2;
  for (std::size_t at = sum.find(" => Rp:"); at != std::string::npos; at = sum.find(" => Rp:", at + 1))
    chi2.push_back(std::stod(sum.substr(sum.find("Chi2:", at) + 5, 12)));
  return chi2;
}

// The weight fractions of a summary, in order.
std::vector<double> Weight_Fractions(const std::string& sum) {
  std::vector<double> f;
  for (std::size_t at = sum.find("Fract(%):"); at != std::string::npos; at = sum.find("Fract(%):", at + 1))
    f.push_back(std::stod(sum.substr(at + 9, 8)));
  return f;
}

bool Starts(const std::string& name, const char* prefix) { return name.rfind(prefix, 0) == 0; }

// The tolerance of a refined value by its kind; 0 for the kinds the acceptance sets none for.
double Tolerance(const std::string& name, const e2e::Refined_Value& v, double truth) {
  if (Starts(name, "X_") || Starts(name, "Y_") || Starts(name, "Z_")) return std::max(3.0 * v.sigma, 0.003);
  if (Starts(name, "Cell_A") || Starts(name, "Cell_B") || Starts(name, "Cell_C")) return 0.0005;
  // B within 0.3, or four deviations where those are larger (the oxygens of the X-ray PbSO4
  // pattern: over the hundred values compared here one beyond three deviations is to be expected).
  if (Starts(name, "Biso_") || Starts(name, "Bov")) return std::max(0.3, 4.0 * v.sigma);
  if (Starts(name, "Rx_") || Starts(name, "Ry_") || Starts(name, "Rz_") || Starts(name, "Rm_")) return 0.1;
  if (Starts(name, "Scale_")) return std::max(3.0 * v.sigma, 0.02 * std::fabs(truth));
  return 0.0;
}

class Example_True_Values : public ::testing::TestWithParam<Example> {};

TEST_P(Example_True_Values, RefinesFromItsStartToTheValuesItWasMadeWith) {
  const Example& e = GetParam();
  const fs::path dir = fs::temp_directory_path() / ("tarncon_truth_" + std::to_string(::getpid()) + "_" + e.start);
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path examples = e2e::Examples_Folder();
  for (const std::string& f : e.files) fs::copy_file(examples / f, dir / f);
  auto run = [&](const std::string& code, const std::string& pcr) {
    e2e::Write(dir / (code + ".pcr"), pcr);
    std::vector<std::string> args{code};
    args.insert(args.end(), e.data.begin(), e.data.end());
    EXPECT_EQ(e2e::Run_Tarncon(dir, args), 0) << e2e::Read(dir / "screen.txt");
  };
  const std::string start = e2e::Read(examples / (std::string(e.start) + ".pcr"));
  const std::string truth = e2e::Read(examples / (std::string(e.truth) + ".pcr"));
  ASSERT_FALSE(start.empty());
  ASSERT_FALSE(truth.empty());

  run("refined", start);
  const std::string screen = e2e::Read(dir / "screen.txt");
  EXPECT_NE(screen.find("Convergence reached at this CYCLE"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("W A R N I N G"), std::string::npos) << screen;
  const auto refined = e2e::Final_Refined_Values(e2e::Read(dir / "refined.out"));
  const std::string refined_sum = e2e::Read(dir / "refined.sum");
  run("truth", One_Cycle_Without_Shifts(truth));
  const auto true_values = e2e::Final_Refined_Values(e2e::Read(dir / "truth.out"));
  const std::string true_sum = e2e::Read(dir / "truth.sum");
  ASSERT_FALSE(refined.empty());
  ASSERT_FALSE(true_values.empty());

  int compared = 0;
  for (const auto& [name, v] : refined) {
    if (!true_values.contains(name)) continue;
    const double t = true_values.at(name).value;
    const double tolerance = Tolerance(name, v, t);
    if (tolerance <= 0.0) continue;
    EXPECT_NEAR(v.value, t, tolerance) << name << " (sigma " << v.sigma << ")";
    ++compared;
  }
  EXPECT_GT(compared, 0);
  const std::vector<double> chi2 = Summary_Chi2(refined_sum);
  ASSERT_FALSE(chi2.empty()) << refined_sum;
  for (double c : chi2) {
    EXPECT_GT(c, 0.8) << refined_sum;
    EXPECT_LT(c, 1.21) << refined_sum;
  }
  const std::vector<double> fractions = Weight_Fractions(refined_sum), true_fractions = Weight_Fractions(true_sum);
  ASSERT_EQ(fractions.size(), true_fractions.size());
  for (std::size_t i = 0; i < fractions.size(); ++i)
    EXPECT_NEAR(fractions[i], true_fractions[i], 1.0) << "phase " << i + 1;
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Shipped, Example_True_Values, ::testing::ValuesIn(Examples),
                         [](const ::testing::TestParamInfo<Example>& info) { return std::string(info.param.start); });

}  // namespace

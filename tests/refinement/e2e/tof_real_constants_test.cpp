// Time-of-flight runs with the constants of a real high-resolution bank: the silicon calculation
// of tof_si.pcr with such a bank's rise, decay and Gaussian terms gives every reflection its
// whole intensity; the high-resolution example tof_sharp.pcr (scripts/examples/
// make_tof_sharp_example.py) starts from its instrument file as the control-file guide converts
// it and refines the rise and decay constants; a Lorentzian width of zero refines (tof_gsas.pcr
// with bank 1's Gam-1 at 0); and a phase whose fourth profile line is missing is named so.
// A real bank's rise and decay constants refine to convergence on one POWGEN frame of Mn3O4
// (tests/data/tof_alph1_real).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "refined_values.h"
#include "tarncon_process.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> v;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> v;
  std::istringstream in(line);
  for (std::string w; in >> w;) v.push_back(w);
  return v;
}

void Replace(std::string& text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
}

// The 1-based number of the line of text that begins with `start`.
int Line_Number(const std::string& text, const std::string& start) {
  const auto lines = Lines(text);
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].rfind(start, 0) == 0) return static_cast<int>(i) + 1;
  return 0;
}

class TOF_Real_Constants : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("tarncon_tof_real_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  void Copy(std::initializer_list<const char*> names) {
    for (const char* name : names) fs::copy_file(e2e::Examples_Folder() / name, dir_ / name);
  }
  fs::path dir_;
};

// One POWGEN frame of Mn3O4, converged, with its bank's constants and a Lorentzian part: alpha
// times the Gaussian width is 17 and more, so that alph1 and the decay constants act almost as
// shifts of the peaks, which the cell also makes. The linear step along that valley took alph1
// from 4 to 628 in one cycle and the fit away from its minimum, and beta1 below zero. Refined
// alone (the file as it is, its cycles raised to 30), or with beta0 and beta1, each cycle's shift
// of the constants is held to half the coefficient it moves, the other shifts following it: the
// fit converges within its cycles, keeps its cell within a deviation, ends with a Chi2 no worse
// than the start's 19.92, and alph1 comes out with a deviation larger than itself, as little as
// the pattern fixes it.
TEST_F(TOF_Real_Constants, TheRiseAndDecayConstantsOfARealBankConverge) {
  const fs::path source = fs::path(TARNVALE_TEST_DATA) / "tof_alph1_real";
  fs::copy_file(source / "mn3o4_b2.xye", dir_ / "mn3o4_b2.xye");
  std::string start = e2e::Read(source / "mn3o4_b2_alph1.pcr");
  Replace(start, "\n 1  0.1000  1.00", "\n 30  0.1000  1.00");
  struct Case {
    const char* name;
    bool decay;
  };
  for (const Case& c : {Case{"alph1", false}, Case{"alph1_beta0_beta1", true}}) {
    SCOPED_TRACE(c.name);
    std::string pcr = start;
    if (c.decay) {
      Replace(pcr, "        0.00        0.00        0.00        0.00        151.00        0.00",
              "        0.00        0.00        0.00      161.00        151.00      171.00");
      Replace(pcr, "      15    !Number", "      17    !Number");
    }
    e2e::Write(dir_ / (std::string(c.name) + ".pcr"), pcr);
    ASSERT_EQ(e2e::Run_Tarncon(dir_, {c.name}), 0) << e2e::Read(dir_ / "screen.txt");
    const std::string screen = e2e::Read(dir_ / "screen.txt");
    EXPECT_NE(screen.find("Convergence reached at this CYCLE"), std::string::npos) << screen;
    const std::string out = e2e::Read(dir_ / (std::string(c.name) + ".out"));
    EXPECT_NE(out.find(" => The shift of Alpha1_ph1_pat1 ("), std::string::npos);
    const auto values = e2e::Final_Refined_Values(out);
    ASSERT_EQ(values.size(), c.decay ? 17u : 15u);
    const e2e::Refined_Value a = values.at("Cell_A_ph1_pat1"), cc = values.at("Cell_C_ph1_pat1");
    EXPECT_NEAR(a.value, 5.761175, a.sigma);
    EXPECT_NEAR(cc.value, 9.448309, cc.sigma);
    const e2e::Refined_Value alph1 = values.at("Alpha1_ph1_pat1");
    EXPECT_GT(alph1.value, 4.0);
    EXPECT_GT(alph1.sigma, alph1.value);
    if (c.decay) {
      EXPECT_GT(values.at("Beta0_ph1_pat1").value, 0.0);
      EXPECT_GT(values.at("Beta1_ph1_pat1").value, 0.0);
    }
    const std::string sum = e2e::Read(dir_ / (std::string(c.name) + ".sum"));
    const std::size_t at = sum.rfind("Global user-weigthed Chi2 (Bragg contrib.):");
    ASSERT_NE(at, std::string::npos);
    const double chi2 = std::stod(sum.substr(at + 44, 14));
    EXPECT_GT(chi2, 19.0);
    EXPECT_LT(chi2, 19.92 * 1.005);
  }
}

// tof_si.pcr with a real bank's terms (alph1 4, beta0 0.001, beta1 3.63, Sig-2 403.35, Sig-1 10,
// no Lorentzian width): beta times the Gaussian width runs from 20 to 300 over the bank. Every
// group of overlapping peaks within the pattern holds the sum of the Icalc of its reflections.
TEST_F(TOF_Real_Constants, ASharpBankGivesEveryReflectionItsPeak) {
  std::string pcr = e2e::Read(e2e::Examples_Folder() / "tof_si.pcr");
  Replace(pcr, "   0.0         40.0        0.0        0.0", "   403.35      10.0        0.0        0.0");
  Replace(pcr, "   0.0         2.0         0.0        0.0        0.0",
          "   0.0         0.0         0.0        0.0        0.0");
  Replace(pcr, "  0.00000  0.00000  0.00000  0.03000  0.60000  0.00500",
          "  0.00000  0.00000  0.00000  0.00100  4.00000  3.63000");
  e2e::Write(dir_ / "sharp.pcr", pcr);
  ASSERT_EQ(e2e::Run_Tarncon(dir_, {"sharp"}), 0) << e2e::Read(dir_ / "screen.txt");

  // The calculated pattern less its flat background of 200 (Zero -5, Dtt1 7000, Dtt2 -2).
  // The profile file's second line gives the count of points, which follow the column heads
  // (the reflections' lines come after them).
  const auto prf = Lines(e2e::Read(dir_ / "sharp.prf"));
  ASSERT_GT(prf.size(), 4u);
  const std::size_t count = static_cast<std::size_t>(std::stoi(Words(prf[1]).at(1)));
  std::vector<double> x, net;
  std::size_t i = 0;
  while (i < prf.size() && prf[i].find("Ycal") == std::string::npos) ++i;
  for (++i; i < prf.size() && x.size() < count; ++i) {
    const auto w = Words(prf[i]);
    if (w.size() < 5) continue;
    x.push_back(std::stod(w[0]));
    net.push_back(std::stod(w[2]) - 200.0);
  }
  ASSERT_EQ(x.size(), 3001u);
  const double step = x[1] - x[0];

  // Each reflection's reach: 12 Gaussian widths before and after, 30 rise and decay lengths.
  struct Peak {
    double low, high, icalc;
  };
  std::map<double, Peak> by_d;
  for (const std::string& line : Lines(e2e::Read(dir_ / "sharp.out"))) {
    const auto w = Words(line);
    if (w.size() != 18 || w[0].find_first_not_of("0123456789") != std::string::npos || w[1] != "1") continue;
    const double d = std::stod(w[14]), icalc = std::stod(w[8]), s = std::sqrt(std::stod(w[11]));
    const double alpha = std::stod(w[15]), beta = std::stod(w[16]);
    const double t = -5.0 + 7000.0 * d - 2.0 * d * d;
    Peak& p =
        by_d.try_emplace(std::round(d * 1.0e5), Peak{t - 12.0 * s - 30.0 / alpha, t + 12.0 * s + 30.0 / beta, 0.0})
            .first->second;
    p.icalc += icalc;
  }
  ASSERT_GT(by_d.size(), 50u);
  std::vector<Peak> groups;
  for (const auto& [key, p] : by_d) {
    if (!groups.empty() && p.low <= groups.back().high) {
      groups.back().high = std::max(groups.back().high, p.high);
      groups.back().icalc += p.icalc;
    } else {
      groups.push_back(p);
    }
  }
  int checked = 0;
  for (const Peak& g : groups) {
    if (g.low < x.front() || g.high > x.back() || g.icalc <= 0.0) continue;
    double area = 0.0;
    for (std::size_t j = 0; j < x.size(); ++j)
      if (x[j] >= g.low && x[j] <= g.high) area += net[j] * step;
    EXPECT_NEAR(area / g.icalc, 1.0, 1.0e-4) << "peaks from " << g.low << " to " << g.high << " microseconds";
    ++checked;
  }
  EXPECT_GE(checked, 4);
}

// tof_sharp.pcr starts from its instrument file (tof_sharp.instprm) as the guide's table converts
// it, and refines Zero, background, Biso, scale, alph1 (within limits), beta0 and beta1 to the
// values the pattern was made with, within three deviations. The rewritten range line gives the
// ratio of the bank's logarithmic bins.
TEST_F(TOF_Real_Constants, TheSharpExampleRefinesItsRiseAndDecayFromTheInstrumentFile) {
  Copy({"tof_sharp.pcr", "tof_sharp.gsa", "tof_sharp.instprm"});
  std::map<std::string, double> instrument;
  for (const std::string& line : Lines(e2e::Read(dir_ / "tof_sharp.instprm"))) {
    const std::size_t colon = line.find(':');
    if (line.empty() || line[0] == '#' || colon == std::string::npos) continue;
    std::istringstream value(line.substr(colon + 1));
    double v = 0.0;
    if (value >> v) instrument[line.substr(0, colon)] = v;
  }
  const std::string start = e2e::Read(dir_ / "tof_sharp.pcr");
  // The guide's table: Zero, difC, difA, 2-theta; alpha as alph1 with alph0 0; beta-0, beta-1;
  // sig-2, sig-1, sig-0; Y, X, Z as Gam-2, Gam-1, Gam-0.
  auto line_after = [&](const std::string& head) {
    const auto lines = Lines(start);
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
      if (lines[i].rfind(head, 0) == 0) return Words(lines[i + 1]);
    return std::vector<std::string>{};
  };
  const auto zero = line_after("!    Zero    Code      Dtt1"), sig = line_after("!     Sig-2"),
             gam = line_after("!    Gam-2"), exps = line_after("!      Pref1");
  ASSERT_EQ(zero.size(), 9u);
  ASSERT_GE(sig.size(), 3u);
  ASSERT_GE(gam.size(), 3u);
  ASSERT_EQ(exps.size(), 6u);
  const std::vector<std::pair<std::string, std::string>> table = {
      {"Zero", zero[0]},   {"difC", zero[2]},   {"difA", zero[4]}, {"2-theta", zero[6]}, {"alpha", exps[4]},
      {"beta-0", exps[3]}, {"beta-1", exps[5]}, {"sig-2", sig[0]}, {"sig-1", sig[1]},    {"sig-0", sig[2]},
      {"Y", gam[0]},       {"X", gam[1]},       {"Z", gam[2]}};
  for (const auto& [key, field] : table) {
    ASSERT_TRUE(instrument.count(key)) << key;
    EXPECT_NEAR(std::stod(field), instrument[key], 1.0e-6 + 1.0e-6 * std::fabs(instrument[key])) << key;
  }
  EXPECT_EQ(std::stod(exps[2]), 0.0) << "alph0";

  ASSERT_EQ(e2e::Run_Tarncon(dir_, {"tof_sharp"}), 0) << e2e::Read(dir_ / "screen.txt");
  const std::string screen = e2e::Read(dir_ / "screen.txt");
  EXPECT_NE(screen.find("Convergence reached at this CYCLE"), std::string::npos) << screen;
  const auto refined = e2e::Final_Refined_Values(e2e::Read(dir_ / "tof_sharp.out"));
  // The pattern's true values (make_tof_sharp_example.py); the background of 100 counts comes
  // out 1.3 % low, as weights from the counts themselves make it.
  const std::vector<std::pair<std::string, double>> truth = {{"Zero_pat1", -6.0},          {"Biso_Si_ph1", 0.45},
                                                             {"Scale_ph1_pat1", 120000.0}, {"Alpha1_ph1_pat1", 3.3},
                                                             {"Beta0_ph1_pat1", 0.004},    {"Beta1_ph1_pat1", 3.0}};
  for (const auto& [name, value] : truth) {
    ASSERT_TRUE(refined.count(name)) << name;
    const e2e::Refined_Value& r = refined.at(name);
    EXPECT_GT(r.sigma, 0.0) << name;
    EXPECT_NEAR(r.value, value, 3.0 * r.sigma) << name;
  }
  const std::string rewritten = e2e::Read(dir_ / "tof_sharp.pcr");
  EXPECT_NE(
      rewritten.find("!    TOF-min      <Step>       TOF-max  -> Patt#: 1\n  10170.0000   1.0004000  72287.4141\n"),
      std::string::npos)
      << rewritten;
}

// tof_gsas.pcr with bank 1's Lorentzian width Gam-1 at 0 and refined, as an instrument file with
// X = Y = Z = 0 gives it: the width refines to the 2.0 of the patterns' making.
TEST_F(TOF_Real_Constants, ALorentzianWidthRefinesFromZero) {
  Copy({"tof_gsas.gsa"});
  std::string pcr = e2e::Read(e2e::Examples_Folder() / "tof_gsas.pcr");
  Replace(pcr, "       6    !Number of refined parameters", "       7    !Number of refined parameters");
  Replace(pcr, "     0.000     2.000     0.000     0.000     0.000\n      0.00      0.00      0.00      0.00      0.00",
          "     0.000     0.000     0.000     0.000     0.000\n      0.00     71.00      0.00      0.00      0.00");
  e2e::Write(dir_ / "gam0.pcr", pcr);
  ASSERT_EQ(e2e::Run_Tarncon(dir_, {"gam0"}), 0) << e2e::Read(dir_ / "screen.txt");
  const std::string screen = e2e::Read(dir_ / "screen.txt");
  EXPECT_NE(screen.find("Convergence reached at this CYCLE"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("ingular"), std::string::npos) << screen;
  const auto refined = e2e::Final_Refined_Values(e2e::Read(dir_ / "gam0.out"));
  ASSERT_TRUE(refined.count("Gam-1_ph1_pat1"));
  const e2e::Refined_Value& g = refined.at("Gam-1_ph1_pat1");
  EXPECT_GT(g.value, 0.5);
  EXPECT_NEAR(g.value, 2.0, 3.0 * g.sigma);
}

// A time-of-flight phase without its fourth profile line (the absorption terms, or the two
// further shape values) is named so, with the line that stands in its place: the plot line
// after the last phase, the next pattern's profile block after the first.
TEST_F(TOF_Real_Constants, AMissingFourthProfileLineIsNamed) {
  Copy({"tof_gsas.gsa"});
  struct Case {
    const char* name;
    const char* example;
    const char* line;  // the fourth line with its comment
    const char* next;  // the comment over the line that takes its place, and that line's start
    const char* next_line;
  };
  const std::vector<Case> cases = {
      {"single bank", "tof_si.pcr", "!  Absorption\n  0.0 0.0 0.0 0.0\n", "the next line is the one under !  2Th1/TOF1",
       "   3000.0   15000.0"},
      {"first of two banks", "tof_gsas.pcr",
       "!Additional shape parameters\n   0.00000    0.00   0.00000    0.00            Shape: Shp1 CShp1 & Shp2 "
       "CShp2\n",
       "the next line is the one under !-------> Profile Parameters for Pattern #  2", " 1.35000E+05"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string pcr = e2e::Read(e2e::Examples_Folder() / c.example);
    Replace(pcr, c.line, "");
    e2e::Write(dir_ / "broken.pcr", pcr);
    EXPECT_EQ(e2e::Run_Tarncon(dir_, {"broken"}), 1);
    const std::string screen = e2e::Read(dir_ / "screen.txt");
    EXPECT_NE(screen.find("The profile lines of Phase:   1 in pattern:   1 end without their line of two values and "
                          "codes"),
              std::string::npos)
        << screen;
    EXPECT_NE(screen.find("(under !Additional shape parameters or ! Absorption: Shp1 CShp1 Shp2 CShp2):"),
              std::string::npos)
        << screen;
    EXPECT_NE(screen.find(c.next), std::string::npos) << screen;
    const int at = Line_Number(pcr, c.next_line);
    ASSERT_GT(at, 0);
    char expected[64];
    std::snprintf(expected, sizeof expected, "Please check your input file at line: %6d !", at);
    EXPECT_NE(screen.find(expected), std::string::npos) << expected << "\n" << screen;
    EXPECT_EQ(screen.find("refinement code"), std::string::npos) << screen;
  }
}

}  // namespace

// Real data weighted as measured: a bank of POWGEN at long d (tests/data/powgen_nac: a slice of
// a public Na2Ca3Al2F14 + CaF2 bank with its calibration's constants) whose one point of zero
// counts keeps the weight of its sigma, whose calibration's negative Sig-1 refines (as a negative
// Gam-1 of its Lorentzian width does), and whose run stopped at NCY before converging says so;
// and single-crystal F data (tests/data/sx_f_zero) whose F of 0 takes no part, the line named,
// and whose small F takes the deviation of its sigma, instead of an unbounded weight.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "refined_values.h"
#include "tarncon_process.h"

namespace fs = std::filesystem;

namespace {

fs::path Data(const std::string& folder) { return fs::path(TARNVALE_TEST_DATA) / folder; }

void Replace(std::string& text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
}

// The Chi2 of the last "Global user-weigthed Chi2 (Bragg contrib.):" line of a text.
double Last_Chi2(const std::string& text) {
  const std::string label = "Global user-weigthed Chi2 (Bragg contrib.):";
  const std::size_t at = text.rfind(label);
  return at == std::string::npos ? -1.0 : std::stod(text.substr(at + label.size(), 14));
}

class Real_Data_Weights : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("tarncon_weights_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The bank in a folder of its own under dir_, with the control file as given; the run's listing
  // and screen.
  struct Run {
    int status = -1;
    std::string out, sum, screen;
  };
  Run Run_Bank(const std::string& name, const std::string& pcr, const std::string& gsa) {
    const fs::path d = dir_ / name;
    fs::create_directories(d);
    e2e::Write(d / "nac_b2.pcr", pcr);
    e2e::Write(d / "nac_b2.gsa", gsa);
    Run r;
    r.status = e2e::Run_Tarncon(d, {"nac_b2"});
    r.out = e2e::Read(d / "nac_b2.out");
    r.sum = e2e::Read(d / "nac_b2.sum");
    r.screen = e2e::Read(d / "screen.txt");
    return r;
  }
  fs::path dir_;
};

const char* const Zero_Point = "      102863.474971137           0.000000000 ";

// The point of zero counts at 102863.47 us has the sigma 182.5 of its neighbours. It once took a
// variance of 1000 whatever that sigma, which the bin's width then divided again: some 3e7 times
// the weight its sigma gives, enough to move the background by 6 to 8 deviations. Kept with its
// sigma, the fit is that of the same point given a count just above the floor of the reader (1e-6,
// where its sigma always counted): the same scales and background within a hundredth of a
// deviation.
TEST_F(Real_Data_Weights, AZeroCountKeepsTheWeightOfItsSigma) {
  const std::string pcr = e2e::Read(Data("powgen_nac") / "nac_b2.pcr");
  const std::string gsa = e2e::Read(Data("powgen_nac") / "nac_b2.gsa");
  std::string above = gsa;
  Replace(above, Zero_Point, "      102863.474971137           0.000001000 ");
  const Run zero = Run_Bank("zero", pcr, gsa);
  const Run floor = Run_Bank("above", pcr, above);
  ASSERT_EQ(zero.status, 0) << zero.screen;
  ASSERT_EQ(floor.status, 0) << floor.screen;
  for (const Run* r : {&zero, &floor})
    EXPECT_NE(r->screen.find("Convergence reached at this CYCLE"), std::string::npos);
  const auto a = e2e::Final_Refined_Values(zero.out), b = e2e::Final_Refined_Values(floor.out);
  ASSERT_EQ(a.size(), 6u) << zero.out.substr(zero.out.size() > 6000 ? zero.out.size() - 6000 : 0);
  ASSERT_EQ(b.size(), 6u);
  for (const auto& [name, v] : b) {
    SCOPED_TRACE(name);
    ASSERT_EQ(a.count(name), 1u);
    EXPECT_GT(v.sigma, 0.0);
    EXPECT_NEAR(a.at(name).value, v.value, 0.01 * v.sigma);
    EXPECT_NEAR(a.at(name).sigma, v.sigma, 0.01 * v.sigma);
  }
  EXPECT_NEAR(Last_Chi2(zero.sum), Last_Chi2(floor.sum), 0.002);
}

// POWGEN's calibration has a negative sig-1 (-167.42 in POWGEN_1066.instprm): the Gaussian
// variance Sig-2 d^4 + Sig-1 d^2 + Sig-0 stays positive at every d. Refined, Sig-1 moves as the
// data ask, with a deviation of its own, to a Chi2 no worse than with it fixed; no guard puts it
// back because of its sign (which once held it at its start with a deviation of 0, its multiplier
// halved at every cycle, the other parameters keeping the shifts solved with it). What the cycle
// holds is the variance at the reflections.
TEST_F(Real_Data_Weights, ANegativeSig1OfTheCalibrationRefines) {
  const std::string gsa = e2e::Read(Data("powgen_nac") / "nac_b2.gsa");
  std::string pcr = e2e::Read(Data("powgen_nac") / "nac_b2.pcr");
  const Run fixed = Run_Bank("fixed", pcr, gsa);
  Replace(pcr, "       6    !Number of refined parameters", "       7    !Number of refined parameters");
  Replace(pcr,
          "    281.386   -167.422     56.032      0.000      0.000      0.000      0.000   0\n"
          "       0.00       0.00",
          "    281.386   -167.422     56.032      0.000      0.000      0.000      0.000   0\n"
          "       0.00      71.00");
  const Run refined = Run_Bank("refined", pcr, gsa);
  ASSERT_EQ(fixed.status, 0) << fixed.screen;
  ASSERT_EQ(refined.status, 0) << refined.screen;
  EXPECT_NE(refined.screen.find("Convergence reached at this CYCLE"), std::string::npos) << refined.screen;
  EXPECT_EQ(refined.screen.find("sigma-1 < 0"), std::string::npos) << refined.screen;
  const auto values = e2e::Final_Refined_Values(refined.out);
  ASSERT_EQ(values.count("Sig-1_ph1_pat1"), 1u) << refined.out.substr(refined.out.size() - 4000);
  const e2e::Refined_Value sig1 = values.at("Sig-1_ph1_pat1");
  EXPECT_GT(sig1.sigma, 0.0);
  EXPECT_GT(std::fabs(sig1.value + 167.422), sig1.sigma) << "Sig-1 did not move from its start";
  EXPECT_LE(Last_Chi2(refined.sum), Last_Chi2(fixed.sum) * 1.0001);
  // The rewritten control file keeps Sig-1's code whole: no multiplier halved.
  const std::string rewritten = e2e::Read(dir_ / "refined" / "nac_b2.pcr");
  EXPECT_NE(rewritten.find("\n       0.00      71.00       0.00"), std::string::npos) << rewritten;
  // From a start of 3000 the first step would take the variance of the shortest reflections
  // below zero: the shifts are held so that it keeps half of it, the listing says where, and the
  // fit converges to the same Sig-1 within its deviation.
  Replace(pcr, "    281.386   -167.422     56.032", "    281.386   3000.000     56.032");
  const Run wide = Run_Bank("wide", pcr, gsa);
  ASSERT_EQ(wide.status, 0) << wide.screen;
  EXPECT_NE(wide.screen.find("Convergence reached at this CYCLE"), std::string::npos) << wide.screen;
  EXPECT_NE(
      wide.out.find(" WARNING, shifts of Sig-2, Sig-1, Sig-0 held: the Gaussian sigma^2 of phase  1 in pattern  1 "
                    "would go below zero at d:"),
      std::string::npos);
  const auto from_wide = e2e::Final_Refined_Values(wide.out);
  ASSERT_EQ(from_wide.count("Sig-1_ph1_pat1"), 1u);
  EXPECT_NEAR(from_wide.at("Sig-1_ph1_pat1").value, sig1.value, sig1.sigma);
  EXPECT_NEAR(Last_Chi2(wide.sum), Last_Chi2(refined.sum), 0.02 * Last_Chi2(refined.sum));
}

// A run whose cycles run out at NCY before its shifts pass the test says so at its end, on the
// screen and in the summary, with the last cycle's largest shift over its deviation; a run that
// converged does not.
TEST_F(Real_Data_Weights, ARunThatEndsAtNcyUnconvergedSaysSo) {
  const std::string gsa = e2e::Read(Data("powgen_nac") / "nac_b2.gsa");
  std::string pcr = e2e::Read(Data("powgen_nac") / "nac_b2.pcr");
  const Run converged = Run_Bank("converged", pcr, gsa);
  Replace(pcr, "\n 30  0.0500", "\n  1  0.0500");
  const Run stopped = Run_Bank("stopped", pcr, gsa);
  ASSERT_EQ(converged.status, 0) << converged.screen;
  ASSERT_EQ(stopped.status, 0) << stopped.screen;
  const std::string warning = " => W A R N I N G: the fit did not converge in its NCY = 1 cycles ([Max] Shift(";
  EXPECT_EQ(converged.screen.find(" did not converge in its NCY"), std::string::npos);
  EXPECT_EQ(converged.sum.find(" did not converge in its NCY"), std::string::npos);
  // The ratio is the last one the cycles showed.
  const std::string mark = "Conv. not yet reached -> [Max] Shift(";
  const std::size_t last = stopped.screen.rfind(mark);
  ASSERT_NE(last, std::string::npos) << stopped.screen;
  const std::size_t name_end = stopped.screen.find(")/(eps*Sigma)=", last);
  const std::string name = stopped.screen.substr(last + mark.size(), name_end - last - mark.size());
  const double ratio = std::stod(stopped.screen.substr(name_end + 14, 12));
  for (const std::string* text : {&stopped.screen, &stopped.sum}) {
    const std::size_t at = text->find(warning);
    ASSERT_NE(at, std::string::npos) << *text;
    const std::size_t open = at + warning.size();
    EXPECT_EQ(text->substr(open, name.size()), name);
    const std::size_t equals = text->find(")/(eps*Sigma)=", open);
    EXPECT_NEAR(std::stod(text->substr(equals + 14, 12)), ratio, 0.01) << text->substr(at, 200);
  }
}

// The Lorentzian width gamma = Gam-2 d^2 + Gam-1 d + Gam-0 may need a negative Gam-1: with Gam-2
// at 5 (wider than the sample's 2.26) the data ask for Gam-1 -16 and Gam-0 73, a width of 65
// microseconds and more at every d of the bank. Refined from there, Gam-1 keeps the shifts the
// cycle solves, with a deviation of its own (once, a guard put a Gam-1 below zero back to its value
// before the cycle at every cycle and halved its multiplier, so that it stayed at its start). With
// Gam-2 at 20 and Gam-1 refined from 0, the first step would take the width of the shortest
// reflections below zero: the shifts are held so that it keeps half of it, the listing says where,
// and the fit converges to a Gam-1 of -42, the width positive at every d (it was put back at 0 in
// each of 30 cycles and did not converge).
TEST_F(Real_Data_Weights, ANegativeGam1RefinesWhereTheLorentzianWidthStaysPositive) {
  const std::string gsa = e2e::Read(Data("powgen_nac") / "nac_b2.gsa");
  const std::string start = e2e::Read(Data("powgen_nac") / "nac_b2.pcr");
  const Run fixed = Run_Bank("fixed", start, gsa);
  ASSERT_EQ(fixed.status, 0) << fixed.screen;
  const std::string lorentzian =
      "     2.260     6.910     0.000     0.000     0.000\n      0.00      0.00      0.00      0.00      0.00";
  struct Case {
    const char* name;
    const char* terms;  // the Gam line of the first phase and its codes
    const char* refined;
    bool held;
  };
  const std::vector<Case> cases = {
      {"negative",
       "     5.000   -16.000    70.000     0.000     0.000\n      0.00     71.00     81.00      0.00      0.00", "8",
       false},
      {"held", "    20.000     0.000     0.000     0.000     0.000\n      0.00     71.00      0.00      0.00      0.00",
       "7", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string pcr = start;
    Replace(pcr, lorentzian, c.terms);
    Replace(pcr, "       6    !Number of refined parameters",
            std::string("       ") + c.refined + "    !Number of refined parameters");
    const Run run = Run_Bank(c.name, pcr, gsa);
    ASSERT_EQ(run.status, 0) << run.screen;
    EXPECT_NE(run.screen.find("Convergence reached at this CYCLE"), std::string::npos) << run.screen;
    EXPECT_EQ(run.screen.find("gamma-1 < 0"), std::string::npos) << run.screen;
    EXPECT_EQ(run.out.find(" => Lorentzian-FWHM <0"), std::string::npos);
    EXPECT_EQ(
        run.out.find(" WARNING, shifts of Gam-2, Gam-1, Gam-0 held: the Lorentzian FWHM of phase  1 in pattern  1 "
                     "would go below zero at d:") != std::string::npos,
        c.held);
    const auto values = e2e::Final_Refined_Values(run.out);
    ASSERT_EQ(values.count("Gam-1_ph1_pat1"), 1u) << run.out.substr(run.out.size() - 4000);
    const e2e::Refined_Value gam1 = values.at("Gam-1_ph1_pat1");
    EXPECT_GT(gam1.sigma, 0.0);
    EXPECT_LT(gam1.value + gam1.sigma, 0.0);
    const double gam2 = c.held ? 20.0 : 5.0, gam0 = c.held ? 0.0 : values.at("Gam-0_ph1_pat1").value;
    for (double d = 2.6; d < 4.6; d += 0.1) EXPECT_GT(gam2 * d * d + gam1.value * d + gam0, 10.0) << d;
    EXPECT_LE(Last_Chi2(run.sum), Last_Chi2(fixed.sum) * 1.03);
    // The rewritten control file keeps Gam-1's code whole: no multiplier halved.
    EXPECT_NE(
        e2e::Read(dir_ / c.name / "nac_b2.pcr")
            .find(std::string("\n") + (c.held ? "      0.00     71.00      0.00" : "      0.00     71.00     81.00")),
        std::string::npos);
  }
}

// NaCl F data with 4 0 0 given F = 0 and sigma(F) 0.2: 2 F sigma(F) would give its F^2 a deviation
// of 0, a weight without bound (the run converged at Chi2 0.8E+12). It takes no part, the listing
// naming its line and the screen counting it, and the fit is that of the file without it.
TEST_F(Real_Data_Weights, AnFOfZeroIsLeftOutNamingItsLine) {
  const std::string pcr = e2e::Read(Data("sx_f_zero") / "fz.pcr");
  const std::string data = e2e::Read(Data("sx_f_zero") / "fz.int");
  std::string without = data;
  Replace(without, "   4   0   0       0.0000       0.2000  1\n", "");
  std::map<std::string, std::map<std::string, e2e::Refined_Value>> values;
  std::map<std::string, std::string> screens, sums, outs;
  for (const auto& [name, text] : {std::pair<std::string, std::string>{"zero", data}, {"without", without}}) {
    const fs::path d = dir_ / name;
    fs::create_directories(d);
    e2e::Write(d / "fz.pcr", pcr);
    e2e::Write(d / "fz.int", text);
    ASSERT_EQ(e2e::Run_Tarncon(d, {"fz", "fz.int"}), 0) << e2e::Read(d / "screen.txt");
    screens[name] = e2e::Read(d / "screen.txt");
    sums[name] = e2e::Read(d / "fz.sum");
    outs[name] = e2e::Read(d / "fz.out");
    values[name] = e2e::Final_Refined_Values(outs[name]);
  }
  EXPECT_NE(outs["zero"].find(" -> Reflection: (   4   0   0) on line 15 has F = 0, whose F^2 has no standard "
                              "deviation of its own (2 F sigma(F) = 0), and is excluded"),
            std::string::npos)
      << outs["zero"].substr(0, 12000);
  EXPECT_NE(
      screens["zero"].find(" => Warning: 1 reflection(s) of phase 1 with F = 0 excluded: 2 F sigma(F) gives their "
                           "F^2 no standard deviation (listed; the first on line 15 of fz.int)"),
      std::string::npos)
      << screens["zero"];
  EXPECT_EQ(screens["without"].find("F = 0"), std::string::npos);
  EXPECT_LT(Last_Chi2(sums["zero"]), 2.0);
  EXPECT_NEAR(Last_Chi2(sums["zero"]), Last_Chi2(sums["without"]), 1e-3);
  ASSERT_EQ(values["zero"].size(), 4u);
  for (const auto& [name, v] : values["without"]) {
    SCOPED_TRACE(name);
    EXPECT_NEAR(values["zero"][name].value, v.value, 1e-3 * v.sigma);
  }
}

// The first "Chi2(Intens):" of a screen (that of cycle 1), or -1.
double First_Intensity_Chi2(const std::string& screen) {
  const std::string label = "Chi2(Intens):";
  const std::size_t at = screen.find(label);
  return at == std::string::npos ? -1.0 : std::stod(screen.substr(at + label.size(), 14));
}

// The same file with 4 0 0 given a small F +- 0.2 instead of 0: below F = sigma/2 its F^2 takes
// the deviation sigma^2 = 0.04, so that F = 0.001, 0.01 and 0.1 weigh it alike (2 F sigma(F) gave
// deviations of 4e-4 and 4e-3, a cycle-1 Chi2 of 1.3e8 and 2e6, and the run with 0.001 "converged"
// at cycle 1). The observation is still one that the calculated F of 7 misses by hundreds of
// sigma: the fit does not converge on it, and says so (a singular matrix once the scale is held at
// its guard, a Chi2 that is not finite, or NCY unconverged), never "Convergence reached".
TEST_F(Real_Data_Weights, ASmallFTakesTheDeviationOfItsSigmaAndNoFalseConvergence) {
  const std::string pcr = e2e::Read(Data("sx_f_zero") / "fz.pcr");
  const std::string data = e2e::Read(Data("sx_f_zero") / "fz.int");
  std::map<std::string, double> chi2;
  for (const std::string f : {"0.0010", "0.0100", "0.1000", "0.2000"}) {
    SCOPED_TRACE("F = " + f);
    std::string text = data;
    Replace(text, "   4   0   0       0.0000       0.2000  1\n", "   4   0   0       " + f + "       0.2000  1\n");
    const fs::path d = dir_ / ("f" + f);
    fs::create_directories(d);
    e2e::Write(d / "fz.pcr", pcr);
    e2e::Write(d / "fz.int", text);
    const int status = e2e::Run_Tarncon(d, {"fz", "fz.int"});
    const std::string screen = e2e::Read(d / "screen.txt");
    EXPECT_EQ(screen.find("F = 0"), std::string::npos) << screen;
    chi2[f] = First_Intensity_Chi2(screen);
    EXPECT_TRUE(std::isfinite(chi2[f]) && chi2[f] > 0.0) << screen;
    if (f == "0.2000") continue;  // 2 F sigma(F) as before: not this test's
    EXPECT_EQ(screen.find("Convergence reached"), std::string::npos) << screen;
    const bool unfinished = status == 3 && screen.find(" => The refinement cycles did not finish") != std::string::npos;
    const bool unconverged = status == 0 && screen.find(" did not converge in its NCY") != std::string::npos;
    EXPECT_TRUE(unfinished || unconverged) << status << "\n" << screen;
  }
  EXPECT_NEAR(chi2["0.0100"], chi2["0.0010"], 1e-3 * chi2["0.0010"]);
  EXPECT_NEAR(chi2["0.1000"], chi2["0.0010"], 1e-3 * chi2["0.0010"]);
  // At F = sigma the deviation is 2 F sigma = 0.08: a quarter of the weight.
  EXPECT_LT(chi2["0.2000"], 0.5 * chi2["0.1000"]);
}

}  // namespace

// The shipped two-bank time-of-flight example that reads a GSAS file (tof_gsas.pcr and
// tof_gsas.gsa, from scripts/examples/make_tof_banks_example.py): tarncon reads both BANK records
// of the file with format code 14, lists each reflection where the fit puts it, writes one
// look-up file per bank that reads back into the same calculated patterns, and names the true
// reason of a zero exponential constant or of a BANK record read as a point.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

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

// Replaces the one occurrence of `from` in text; fails the test when there is none.
void Replace(std::string& text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
}

// The calculated column of the points of a profile file (the header gives their count).
std::vector<double> Calculated_Points(const std::string& prf) {
  const auto lines = Lines(prf);
  std::vector<double> ycal;
  if (lines.size() < 4) return ycal;
  const auto head = Words(lines[1]);
  const int points = head.size() > 1 ? std::stoi(head[1]) : 0;
  std::size_t i = 0;
  while (i < lines.size() && lines[i].find("Ycal") == std::string::npos) ++i;
  for (++i; i < lines.size() && static_cast<int>(ycal.size()) < points; ++i) {
    const auto w = Words(lines[i]);
    if (w.size() >= 3) ycal.push_back(std::stod(w[2]));
  }
  return ycal;
}

// The two banks: Zero of the start, Dtt1, Dtt2 and the rise and decay constants of the example.
struct Bank {
  double zero, dtt1, dtt2, alph0, beta0, alph1, beta1;
};
constexpr Bank Banks[2] = {{-2.5, 7000.0, -2.0, 0.0, 0.03, 0.6, 0.005}, {-1.8, 5200.0, -1.5, 0.0, 0.03, 0.5, 0.008}};

const char* const Bank1_Exponentials = "    0.000000    0.000000    0.000000    0.030000    0.600000    0.005000";
const char* const Cycles_Line = "  5  0.0500  1.00  1.00  1.00  1.00";
const char* const No_Cycles_Line = "  0  0.0500  1.00  1.00  1.00  1.00";

class TOF_GSAS_Example : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("tarncon_tof_gsas_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    for (const char* name : {"tof_gsas.pcr", "tof_gsas.gsa"}) fs::copy_file(e2e::Examples_Folder() / name, dir_ / name);
    pcr_ = e2e::Read(dir_ / "tof_gsas.pcr");
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
  std::string pcr_;
};

TEST_F(TOF_GSAS_Example, ReadsBothBanksOfTheGsasFileAndFitsThem) {
  ASSERT_EQ(e2e::Run_Tarncon(dir_, {"tof_gsas"}), 0) << e2e::Read(dir_ / "screen.txt");
  const std::string sum = e2e::Read(dir_ / "tof_gsas.sum");
  EXPECT_NE(sum.find(" => Multi-bank TOF data (BANK records, then TOF Intens sigma) for pattern:  1"),
            std::string::npos)
      << sum;
  EXPECT_NE(sum.find("No. of points:   3001"), std::string::npos) << sum;
  EXPECT_NE(sum.find("No. of points:   2376"), std::string::npos) << sum;
  EXPECT_EQ(sum.find("Invalid instr parameter"), std::string::npos) << sum;
  const std::string screen = e2e::Read(dir_ / "screen.txt");
  EXPECT_NE(screen.find("Convergence reached at this CYCLE"), std::string::npos) << screen;
  // One look-up file per bank, named after the run; none in the old shared name.
  EXPECT_TRUE(fs::exists(dir_ / "tof_gsas_bank1.irf"));
  EXPECT_TRUE(fs::exists(dir_ / "tof_gsas_bank2.irf"));
  EXPECT_FALSE(fs::exists(dir_ / "TOF_irf_file.irf"));
}

TEST_F(TOF_GSAS_Example, ListingGivesThePositionsAndExponentialsTheFitUses) {
  std::string pcr = pcr_;
  Replace(pcr, Cycles_Line, No_Cycles_Line);  // the start values stay the final ones
  e2e::Write(dir_ / "tof_gsas.pcr", pcr);
  ASSERT_EQ(e2e::Run_Tarncon(dir_, {"tof_gsas"}), 0) << e2e::Read(dir_ / "screen.txt");
  const auto out = Lines(e2e::Read(dir_ / "tof_gsas.out"));
  int bank = -1, rows[2] = {0, 0};
  for (const std::string& line : out) {
    if (line.find(" Pattern#  1 Phase No.:") != std::string::npos) bank = 0;
    if (line.find(" Pattern#  2 Phase No.:") != std::string::npos) bank = 1;
    if (bank < 0 || line.find("TOF_alpha") != std::string::npos) continue;
    const auto w = Words(line);
    // A reflection line: number, code, h, k, l, then twelve numbers and CORR; the columns are
    // apart from each other even where the Gaussian variance is large.
    if (w.size() < 6 || w[0].find_first_not_of("0123456789") != std::string::npos || w[1] != "1") continue;
    if (line.find("****") != std::string::npos) ADD_FAILURE() << line;
    ASSERT_EQ(w.size(), 18u) << line;
    const Bank& b = Banks[bank];
    const double t = std::stod(w[7]), d = std::stod(w[14]), alpha = std::stod(w[15]), beta = std::stod(w[16]);
    EXPECT_NEAR(t, b.zero + b.dtt1 * d + b.dtt2 * d * d, 0.01) << line;
    const double a = b.alph0 + b.alph1 / d, e = b.beta0 + b.beta1 / (d * d * d * d);
    EXPECT_NEAR(alpha, a, 1.0e-5 + 1.0e-5 * a) << line;
    EXPECT_NEAR(beta, e, 1.0e-5 + 1.0e-5 * e) << line;
    ++rows[bank];
  }
  EXPECT_GT(rows[0], 20);
  EXPECT_GT(rows[1], 20);
}

TEST_F(TOF_GSAS_Example, LookUpFilesReadBackIntoTheSameCalculatedPatterns) {
  std::string pcr = pcr_;
  Replace(pcr, Cycles_Line, No_Cycles_Line);
  e2e::Write(dir_ / "first.pcr", pcr);
  ASSERT_EQ(e2e::Run_Tarncon(dir_, {"first"}), 0) << e2e::Read(dir_ / "screen.txt");
  for (int p = 1; p <= 2; ++p) {
    const auto irf = Lines(e2e::Read(dir_ / ("first_bank" + std::to_string(p) + ".irf")));
    ASSERT_GT(irf.size(), 14u);
    EXPECT_EQ(irf.back(), "END");
    std::size_t at = 0;
    while (at < irf.size() && irf[at].rfind("LIST_SIG_GAM_ALF_BET_SHIFT", 0) != 0) ++at;
    ASSERT_LT(at, irf.size());
    const int count = std::stoi(Words(irf[at])[1]);
    EXPECT_EQ(static_cast<std::size_t>(count), irf.size() - at - 2) << "bank " << p;
    // Each row carries the exponentials of its d.
    const Bank& b = Banks[p - 1];
    for (std::size_t i = at + 1; i + 1 < irf.size(); ++i) {
      const auto w = Words(irf[i]);
      ASSERT_EQ(w.size(), 6u) << irf[i];
      // d has five decimals in the file.
      const double d = std::stod(w[0]), a = b.alph0 + b.alph1 / d, e = b.beta0 + b.beta1 / (d * d * d * d);
      EXPECT_NEAR(std::stod(w[3]), a, 1.0e-5 + 2.0e-5 * a) << irf[i];
      EXPECT_NEAR(std::stod(w[4]), e, 1.0e-5 + 1.0e-4 * e) << irf[i];
    }
  }

  // The same run with the files as resolution files (Res 5): the instrument's constants and
  // peak-shape terms come from them alone, the control file's are zero.
  std::string again = pcr;
  for (int p = 1; p <= 2; ++p) {
    const std::string n = std::to_string(p);
    Replace(again, "  -1   9   0   0   0   0   0   0   0   0   1   0   0   0  !-> Patt#: " + n,
            "  -1   9   0   0   0   0   0   0   5   0   1   0   0   0  !-> Patt#: " + n);
  }
  Replace(again, "tof_gsas.gsa\ntof_gsas.gsa\n!\n",
          "tof_gsas.gsa\ntof_gsas.gsa\n!\n!  Resolution file for Pattern#   1\nfirst_bank1.irf\n"
          "!  Resolution file for Pattern#   2\nfirst_bank2.irf\n");
  Replace(again, "    -2.500   11.00   7000.000    0.00    -2.000    0.00",
          "     0.000   11.00      0.000    0.00     0.000    0.00");
  Replace(again, "    -1.800   21.00   5200.000    0.00    -1.500    0.00",
          "     0.000   21.00      0.000    0.00     0.000    0.00");
  for (const char* sigma : {"      0.000     40.000      0.000", "      0.000     60.000      0.000"})
    Replace(again, sigma, "      0.000      0.000      0.000");
  for (const char* gamma : {"     0.000     2.000     0.000", "     0.000     3.000     0.000"})
    Replace(again, gamma, "     0.000     0.000     0.000");
  Replace(again, Bank1_Exponentials, "    0.000000    0.000000    0.000000    0.000000    0.000000    0.000000");
  Replace(again, "    0.000000    0.000000    0.000000    0.030000    0.500000    0.008000",
          "    0.000000    0.000000    0.000000    0.000000    0.000000    0.000000");
  e2e::Write(dir_ / "again.pcr", again);
  ASSERT_EQ(e2e::Run_Tarncon(dir_, {"again"}), 0) << e2e::Read(dir_ / "screen.txt");
  for (int p = 1; p <= 2; ++p) {
    const std::string n = std::to_string(p);
    const auto first = Calculated_Points(e2e::Read(dir_ / ("first_" + n + ".prf")));
    const auto second = Calculated_Points(e2e::Read(dir_ / ("again_" + n + ".prf")));
    ASSERT_EQ(first.size(), second.size()) << "bank " << p;
    ASSERT_GT(first.size(), 2000u);
    double top = 0.0;
    for (double y : first) top = std::max(top, y);
    // The tables are interpolated between their rows: equal to a part in 10^4 of the highest peak.
    for (std::size_t i = 0; i < first.size(); ++i) EXPECT_NEAR(second[i], first[i], 1.0e-4 * top) << "point " << i;
  }
}

TEST_F(TOF_GSAS_Example, ZeroExponentialConstantsAndABankReadAsAPointGiveTheirReasons) {
  struct Case {
    const char* name;
    std::function<void(std::string&)> edit;
    std::vector<std::string> screen, listing;
  };
  const std::vector<Case> cases = {
      {"zero rise constants",
       [](std::string& p) {
         Replace(p, Bank1_Exponentials, "    0.000000    0.000000    0.000000    0.030000    0.000000    0.005000");
       },
       {"The rise coefficient alpha = alph0 + alph1/d of the back-to-back exponentials is zero for phase 1 in "
        "pattern 1"},
       {"The rise coefficient alpha", "Give alph0 or alph1 a positive value"}},
      {"zero decay constants",
       [](std::string& p) {
         Replace(p, Bank1_Exponentials, "    0.000000    0.000000    0.000000    0.000000    0.600000    0.000000");
       },
       {"The decay coefficient beta = beta0 + beta1/d^4 of the back-to-back exponentials is zero for phase 1 in "
        "pattern 1"},
       {"The decay coefficient beta", "Give beta0 or beta1 a positive value"}},
      {"GSAS file read as X-Y-sigma points",
       [](std::string& p) {
         Replace(p, "   0   0   1   0   0   0   3  14   0   0   0  !-> Patt#: 1",
                 "   0   0   1   0   0   0   3  10   0   0   0  !-> Patt#: 1");
       },
       // The first bank's record falls among the heading lines; the second stops the reading.
       {"Error reading the profile data file tof_gsas.gsa:", "'BANK 2 2376 2376",
        "Please check your input file at line:   3008 !", "read with the data format code Ins 14"},
       {"Reading of tof_gsas.gsa stopped at line 3008", "read with the data format code Ins 14"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string pcr = pcr_;
    c.edit(pcr);
    e2e::Write(dir_ / "broken.pcr", pcr);
    EXPECT_EQ(e2e::Run_Tarncon(dir_, {"broken"}), 1);
    const std::string screen = e2e::Read(dir_ / "screen.txt"), out = e2e::Read(dir_ / "broken.out");
    for (const std::string& s : c.screen) EXPECT_NE(screen.find(s), std::string::npos) << s << "\n" << screen;
    for (const std::string& s : c.listing) EXPECT_NE(out.find(s), std::string::npos) << s << "\n" << out;
    EXPECT_EQ(screen.find("NO REFLECTIONS FOUND"), std::string::npos) << screen;
  }
}

}  // namespace

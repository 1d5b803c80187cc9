// Groups with two origin choices refined in the one whose centre of symmetry lies away from the
// origin: an Ag2O-like structure in P n -3 (X-rays) and a spinel in F d -3 m (neutrons). The
// pattern is calculated from the true model in origin choice 2; the same perturbed start, once
// in origin choice 2 and once moved to origin choice 1, refines to the same model (the
// coordinates moved back by the origin shift), the true one, with the same agreement.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "refined_values.h"
#include "tarncon_process.h"

namespace {

namespace fs = std::filesystem;

// Coordinates are held in origin choice 2; Control_File adds the origin shift when it writes them,
// so one model serves both settings. In Cases, occ is the site's multiplicity over that of the
// general position, such as 1/24 for Mg on 8 of 192 positions.
struct Site {
  const char* label;
  const char* type;
  double x, y, z, biso, occ;
  // A code of 10 n + 1 ties the value to parameter n, and 0 keeps it fixed: 61 is parameter 6.
  // Codes that repeat a number share one parameter.
  double codes[5];  // x y z B occ
};

// The cell is cubic: its one edge is written for a, b and c with zero codes, so it stays fixed.
struct Model {
  const char* title;
  bool neutron;
  double cell;
  std::vector<Site> sites;
  // Must equal the number of distinct parameters in the codes: 1 to 3 are the zero and two
  // background terms, 5 the scale, and the sites supply 4, 6, 7 and 8. The test also expects this
  // many values in the listing.
  int refined;  // parameters refined (the phase scale is parameter 5)
};

// The format must take exactly one double; text beyond 63 characters would be cut.
std::string Format(const char* format, double v) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, v);
  return buffer;
}

// A control file of one pattern and one phase: a calculation (with the simulated pattern
// written) or a refinement of the zero, two background terms, the scale and the atom codes.
std::string Control_File(const Model& m, const std::string& symbol, double shift, double scale, bool calculation) {
  // Job adds 2 for a calculation to 1 for neutrons: X-rays give 0 or 2, neutrons 1 or 3.
  const int job = (m.neutron ? 1 : 0) + (calculation ? 2 : 0);
  std::string t = "COMM " + std::string(m.title) + "\n";
  t += "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut\n";
  t += "   " + std::to_string(job) + "   5   1   0   2   0   0   " + (calculation ? "1" : "0") +
       "   0   0   0   0   0   0   0   0   0   0   1\n";
  t += "!\n!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana\n";
  t += "   0   0   1   0   1   0   4   0   0   1   0   0   0   0   0   0   0\n!\n";
  t += "! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR -> Patt# 1\n";
  // Neutrons have a single wavelength with ratio 0, X-rays a doublet whose second line has half
  // the weight.
  t += m.neutron ? " 1.594000 1.594000  0.00000" : " 1.540560 1.544390  0.50000";
  t += "   40.000  8.0000  0.9100  0.0000   40.00    0.0000  0.0000\n!\n";
  t += "!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0\n";
  t += " 30  0.01  1.00  1.00  1.00  1.00     10.0000   0.020000   120.0000   0.000   0.000\n!\n";
  t +=
      "!     Excluded regions (LowT  HighT) for Pattern#  1\n         0.00       10.00\n       120.00      180.00\n!\n!\n";
  // A calculation announces no refined parameters, though the zero, background and atom codes
  // below are written just the same.
  t += "      " + std::to_string(calculation ? 0 : m.refined) + "    !Number of refined parameters\n!\n";
  t += "!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE ->Patt# 1\n";
  // The zero, and the background below, are written with the same values for truth and start, so
  // only the scale and the atoms begin away from the truth.
  t += "  0.01200   11.0  0.00000    0.0  0.00000    0.0 0.000000    0.00   0\n";
  t += "!   Background coefficients/codes  for Pattern#  1  (Polynomial of 6th degree)\n";
  t += "  120.000  -3.500  0.000  0.000  0.000  0.000\n    21.00   31.00   0.00   0.00   0.00   0.00\n";
  t += "!-------------------------------------------------------------------------------\n";
  t += std::string(m.title) + "\n!\n!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n";
  t += "   " + std::to_string(m.sites.size()) +
       "   0   0 0.0 0.0 1.0   0   0   0   0   0         0.000   0   5   0\n!\n!\n";
  // Pads the symbol to 25 columns. A symbol that long or longer gets one space, which also keeps
  // the unsigned subtraction from wrapping.
  t += symbol + std::string(symbol.size() < 25 ? 25 - symbol.size() : 1, ' ') + "<--Space group symbol\n";
  t += "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n";
  for (const Site& s : m.sites) {
    // Label and type each fill exactly seven columns, so a longer name would be cut.
    std::string label = s.label, type = s.type;
    label.resize(7, ' ');
    type.resize(7, ' ');
    // The shift goes to all three coordinates, fixed ones included, because the whole structure
    // moves with the origin: the spinel's oxygen at 0.2560 is written as 0.3810 for origin choice
    // 1.
    t += label + type + Format("%8.5f", s.x + shift) + " " + Format("%8.5f", s.y + shift) + " " +
         Format("%8.5f", s.z + shift) + " " + Format("%8.5f", s.biso) + " " + Format("%9.5f", s.occ) +
         "   0   0   0    0\n              ";
    for (double c : s.codes) t += Format("%9.2f", c);
    t += "\n";
  }
  t += "!-------> Profile Parameters for Pattern #  1\n";
  t += "!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model\n";
  // The exponent form keeps the digits of a small scale: 1.2e-4 is written as 1.20000E-04, where
  // five fixed decimals would leave 0.00012.
  t += " " + Format("%11.5E", scale) + "   0.50000   0.00000   0.00000   0.00000   0.00000       0\n";
  t += std::string(calculation ? "      0.00" : "     51.00") + "     0.000     0.000     0.000     0.000     0.000\n";
  t += "!       U         V          W           X          Y        GauSiz   LorSiz Size-Model\n";
  t += "   0.004133  -0.007618   0.006255   0.000000   0.018961   0.000000   0.000000    0\n";
  t += "      0.000      0.000      0.000      0.000      0.000      0.000      0.000\n";
  t += "!     a          b         c        alpha      beta       gamma      #Cell Info\n";
  const std::string a = Format("%11.6f", m.cell);
  t += a + a + a + "  90.000000  90.000000  90.000000\n";
  t += "    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n";
  t += "!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4\n";
  t +=
      "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n     0.00     0.00     0.00     0.00     0.00     0.00\n";
  t += "!  2Th1/TOF1    2Th2/TOF2  Pattern to plot\n   10.000     120.000       1\n";
  return t;
}

struct Case {
  const char* name;
  Model truth, start;
  const char* origin_1;
  const char* origin_2;
  double shift;  // x(origin 1) = x(origin 2) + shift
};

// Truth and start differ only in the B values and the free coordinate. Silver refines x alone; the
// spinel's oxygen gives x, y and z the code 61, so they move together and stay equal.
const Case Cases[] = {
    {"ag2o",
     {"Ag2O-like",
      false,
      4.72,
      {{"Ag", "AG", 0.10, 0.25, 0.25, 0.80, 0.5, {61, 0, 0, 71, 0}},
       {"O1", "O", 0.0, 0.0, 0.0, 1.10, 1.0 / 6, {0, 0, 0, 81, 0}},
       {"O2", "O", 0.25, 0.25, 0.25, 0.90, 1.0 / 12, {0, 0, 0, 41, 0}}},
      8},
     {"Ag2O-like",
      false,
      4.72,
      {{"Ag", "AG", 0.11, 0.25, 0.25, 1.20, 0.5, {61, 0, 0, 71, 0}},
       {"O1", "O", 0.0, 0.0, 0.0, 0.60, 1.0 / 6, {0, 0, 0, 81, 0}},
       {"O2", "O", 0.25, 0.25, 0.25, 1.40, 1.0 / 12, {0, 0, 0, 41, 0}}},
      8},
     "P n -3:1",
     "P n -3:2",
     0.25},
    {"spinel",
     {"MgAl2O4 spinel",
      true,
      8.08,
      {{"Mg", "MG", 0.125, 0.125, 0.125, 0.50, 1.0 / 24, {0, 0, 0, 71, 0}},
       {"Al", "AL", 0.5, 0.5, 0.5, 0.40, 1.0 / 12, {0, 0, 0, 81, 0}},
       {"O", "O", 0.2625, 0.2625, 0.2625, 0.70, 1.0 / 6, {61, 61, 61, 41, 0}}},
      8},
     {"MgAl2O4 spinel",
      true,
      8.08,
      {{"Mg", "MG", 0.125, 0.125, 0.125, 0.90, 1.0 / 24, {0, 0, 0, 71, 0}},
       {"Al", "AL", 0.5, 0.5, 0.5, 0.80, 1.0 / 12, {0, 0, 0, 81, 0}},
       {"O", "O", 0.2560, 0.2560, 0.2560, 0.30, 1.0 / 6, {61, 61, 61, 41, 0}}},
      8},
     "F d -3 m:1",
     "F d -3 m:2",
     0.125},
};

// Reads the number after the first "Chi2:". The -1 for a missing label fails the test's lower
// bound of 0.8.
double Chi2(const std::string& sum) {
  const std::size_t at = sum.find("Chi2:");
  return at == std::string::npos ? -1.0 : std::stod(sum.substr(at + 5));
}

// Both refinements read the same truth.sim, so they share its noise and can be compared more
// tightly with each other than with the truth. The calculation must therefore run first. A failed
// ASSERT leaves the whole test, skipping the remaining cases.
TEST(CentreOffOrigin, OriginChoiceOneRefinesToTheModelOfOriginChoiceTwo) {
  for (const Case& c : Cases) {
    SCOPED_TRACE(c.name);
    // The case name and process id keep cases and concurrent test processes out of each other's
    // folders.
    const fs::path dir =
        fs::temp_directory_path() / ("off_origin_" + std::string(c.name) + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Scales giving peaks of some 10^4 counts over a background of 120.
    const double scale = c.truth.neutron ? 0.5 : 1.0e-4;
    e2e::Write(dir / "truth.pcr", Control_File(c.truth, c.origin_2, 0.0, scale, true));
    ASSERT_EQ(e2e::Run_Tarncon(dir, {"truth"}), 0) << e2e::Read(dir / "screen.txt");
    ASSERT_TRUE(fs::exists(dir / "truth.sim"));
    // The scale starts 20 percent too high in both refinements.
    e2e::Write(dir / "two.pcr", Control_File(c.start, c.origin_2, 0.0, 1.2 * scale, false));
    e2e::Write(dir / "one.pcr", Control_File(c.start, c.origin_1, c.shift, 1.2 * scale, false));
    ASSERT_EQ(e2e::Run_Tarncon(dir, {"two", "truth.sim"}), 0) << e2e::Read(dir / "screen.txt");
    ASSERT_EQ(e2e::Run_Tarncon(dir, {"one", "truth.sim"}), 0) << e2e::Read(dir / "screen.txt");
    const auto two = e2e::Final_Refined_Values(e2e::Read(dir / "two.out"));
    const auto one = e2e::Final_Refined_Values(e2e::Read(dir / "one.out"));
    ASSERT_EQ(std::ssize(two), c.truth.refined);
    ASSERT_EQ(one.size(), two.size());
    for (const auto& [name, v2] : two) {
      SCOPED_TRACE(name);
      ASSERT_EQ(one.count(name), 1u);
      // Only names beginning with X_ are moved back, which suffices because the one free
      // coordinate is listed under its x.
      const double v1 = one.at(name).value - (name.rfind("X_", 0) == 0 ? c.shift : 0.0);
      // The tolerance is relative for values above 1 and absolute below: a background of 120 may
      // differ by 0.12, a coordinate by 0.001, each plus a fifth of its standard deviation.
      EXPECT_NEAR(v1, v2.value, 1e-3 * std::max(std::abs(v2.value), 1.0) + 0.2 * v2.sigma);
    }
    // The true model, within the counting noise of the simulated pattern, which is drawn afresh on
    // every run: the coordinate within five of its standard deviations (or 0.001).
    const std::string x = std::string("X_") + c.truth.sites.back().label + "_ph1";
    const std::string first_x = std::string("X_") + c.truth.sites.front().label + "_ph1";
    // The last site holds the free coordinate in the spinel. In ag2o the last site, O2, is fixed
    // and has no X_ entry, so the first site, Ag, is taken.
    const std::string& coordinate = two.count(x) ? x : first_x;
    const Site& moved = two.count(x) ? c.truth.sites.back() : c.truth.sites.front();
    ASSERT_EQ(two.count(coordinate), 1u);
    EXPECT_NEAR(two.at(coordinate).value, moved.x, std::max(1e-3, 5.0 * two.at(coordinate).sigma));
    EXPECT_NEAR(two.at("Scale_ph1_pat1").value, scale, 0.02 * scale);
    const double chi2_two = Chi2(e2e::Read(dir / "two.sum")), chi2_one = Chi2(e2e::Read(dir / "one.sum"));
    // A correct model with counting noise alone gives a Chi2 near 1.
    EXPECT_GT(chi2_two, 0.8);
    EXPECT_LT(chi2_two, 1.25);
    EXPECT_NEAR(chi2_one, chi2_two, 0.02);
    // The folder is kept for inspection after a failure. HasFailure covers the whole test so far,
    // so a failure in an earlier case keeps the later folders too.
    if (!::testing::Test::HasFailure()) fs::remove_all(dir);
  }
}

}  // namespace

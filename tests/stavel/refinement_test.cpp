// The refinement run as a process: a faulted close-packed pattern simulated by the program is
// refined back from a wrong fault probability, an occupancy alone is refined, and fits whose
// observed data or grids are unusable end abnormally with their message.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "control_reader.h"
#include "layer_stack_model.h"
#include "process_fixture.h"

using namespace stavel_test;

namespace {
const fs::path Data = fs::path(TARNVALE_SOURCE_DIR) / "tests/data/stavel";

// The simulated pattern (alpha 0.15, Poisson noise) as obs.dat in dir; simulated once per run.
void Simulate(const fs::path& dir) {
  // The static is initialised by the first call, so the tests of one process fit the same noisy
  // counts. The folder name "simulated" must not be given to Fresh_Folder elsewhere in this
  // process, as that would delete the pattern.
  static const fs::path simulated = [] {
    const fs::path sim = Fresh_Folder("simulated");
    fs::copy_file(Data / "fcc_alpha15.flts", sim / "sim.flts");
    // A failure is recorded with EXPECT because the ASSERT macros return without a value, which a
    // lambda returning a path does not allow.
    EXPECT_EQ(Run_Stavel(sim, {"sim.flts"}), 0) << Read_File(sim / "screen.txt");
    return sim / "sim.dat";
  }();
  // The simulation is not repeated after a failure, so this check reports the missing pattern
  // again in each test that asks for it.
  ASSERT_TRUE(fs::exists(simulated));
  fs::copy_file(simulated, dir / "obs.dat", fs::copy_options::overwrite_existing);
}

// The simulation's control file turned into a refinement: the start values and codes given.
std::string Fit_File(const std::string& alpha, const std::string& alpha_code, const std::string& uvw,
                     const std::string& uvw_codes, const std::string& occ_line, const std::string& experimental) {
  std::string s = Read_File(Data / "fcc_alpha15.flts");
  const float a = std::stof(alpha);
  std::ostringstream keep, fault;
  // A code is ten times the parameter number plus a multiplier, so 11 is parameter 1 with
  // multiplier 1. The opposite code -11 on the complementary probability makes it fall as the
  // other rises, which keeps their sum at 1. A code of 0 means fixed and gets no sign.
  keep << "LT  " << 1.0f - a << "  1/3 2/3 1\n   " << (alpha_code == "0" ? "0" : "-" + alpha_code) << " 0 0 0";
  fault << "LT  " << alpha << "  2/3 1/3 1\n   " << alpha_code << " 0 0 0";
  // Replaced returns the text unchanged when it does not find the passage. The passages searched
  // for here must therefore match fcc_alpha15.flts to the character, and a change to that file
  // needs the same change here.
  s = Replaced(s, "LT  0.85  1/3 2/3 1\n   0 0 0 0", keep.str());
  s = Replaced(s, "LT  0.15  2/3 1/3 1\n   0 0 0 0", fault.str());
  s = Replaced(s, "PSEUDO-VOIGT  0.02 -0.01 0.01 0.0 10000 10000\n   0 0 0 0 0 0",
               "PSEUDO-VOIGT  " + uvw + " 0.0 10000 10000\n   " + uvw_codes + " 0 0 0");
  s = Replaced(s, "ATOM  NI 1  0.0 0.0 0.0  0.4 1.0\n   0 0 0 0 0", occ_line);
  // The simulation block gives way to the least-squares conditions, followed by the observed data.
  // The 2theta range 40 to 56 in steps of 0.05 leaves the control file with it, unless a test puts
  // a POWDER line back.
  s = Replaced(s, "SIMULATION\nPOWDER  40 56 0.05  BCKG_LEVEL 20 SCALEF 3000\nREPLACE_FILES",
               "LMA\nCORRMAX 50\nMAXFUN 200\nTOL 0.0001\nNPRINT 0\nREPLACE_FILES\nEXPERIMENTAL\n" + experimental);
  return s;
}

// Identical to the passage Fit_File looks for, so passing it leaves the atom at its simulated
// values with nothing refined.
const std::string Plain_Atom = "ATOM  NI 1  0.0 0.0 0.0  0.4 1.0\n   0 0 0 0 0";

// Value and standard deviation of a parameter in the final list on the screen.
bool Final_Value(const std::string& screen, const std::string& name, double& value, double& sigma) {
  // The search begins at the final list so that a parameter named earlier on the screen is not
  // taken for the result.
  const std::size_t head = screen.find("FINAL LIST OF REFINED PARAMETERS");
  if (head == std::string::npos) return false;
  std::istringstream in(screen.substr(head));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    int number = 0, model = 0;
    std::string n;
    // Headings and other lines that do not parse as number, name, model, value and deviation are
    // passed over. Rows of other parameters also write value and sigma, so these hold the wanted
    // result only when true is returned.
    if (s >> number >> n >> model >> value >> sigma && n == name) return true;
  }
  return false;
}
}  // namespace

TEST(StavelRefinement, FaultProbabilityIsRecoveredFromASimulatedPattern) {
  const fs::path dir = Fresh_Folder("fit_alpha");
  Simulate(dir);
  // Six parameters start away from the simulated values: alpha 0.05 for 0.15, the three widths at
  // one and a half times theirs, scale 2500 for 3000 and background 15 for 20. Their codes 11 to
  // 61 number them 1 to 6.
  std::ofstream(dir / "fit.flts") << Fit_File("0.05", "11", "0.03 -0.015 0.015", "31 41 51", Plain_Atom,
                                              "FILE obs.dat 2500 21\nFFORMAT FREE\nBGRCHEB 1\n 15\n 61");
  ASSERT_EQ(Run_Stavel(dir, {"fit.flts"}), 0) << Read_File(dir / "screen.txt");
  const std::string screen = Read_File(dir / "screen.txt");
  double alpha = 0, sigma = 0;
  ASSERT_TRUE(Final_Value(screen, "alpha0102", alpha, sigma)) << screen;
  EXPECT_GT(sigma, 0.0);
  // The upper limit gives the next check its force: with a large deviation, three sigma would
  // accept nearly any alpha. Here it allows at most 0.015.
  EXPECT_LT(sigma, 0.005);
  EXPECT_LT(std::fabs(alpha - 0.15), 3.0 * sigma) << alpha << " +- " << sigma;
  double scale = 0, s_scale = 0;
  ASSERT_TRUE(Final_Value(screen, "Scale_Factor", scale, s_scale));
  EXPECT_NEAR(scale, 3000.0, 4.0 * s_scale);
  EXPECT_NE(screen.find("Convergence reached: "), std::string::npos);
  EXPECT_NE(Read_File(dir / "fit.out").find("FINAL LIST OF REFINED PARAMETERS AND STANDARD DEVIATIONS"),
            std::string::npos);
  EXPECT_NE(Read_File(dir / "fit.out").find(" => Iteration    0   R-Factor = "), std::string::npos);

  // The refined control file carries the refined values and the codes, and reads back.
  ASSERT_TRUE(fs::exists(dir / "fit_new.flts"));
  // The reader runs inside the test process this time and fills the global Model and Codes, which
  // the next checks look at.
  ASSERT_TRUE(stavel::Read_Control_File((dir / "fit_new.flts").string())) << stavel::Reader.err_flts_mess;
  EXPECT_NEAR(stavel::Model.alpha_ij[2][1], alpha, 1e-5);  // the listing rounds to 5 decimals
  EXPECT_NEAR(stavel::Model.alpha_ij[1][1], 1.0 - alpha, 1e-5);
  EXPECT_EQ(stavel::Codes.n_par, 6);
  EXPECT_EQ(stavel::Model.par_name[1], "alpha0102");

  // The profile file: title, counts, column names and one line of five columns per observed point.
  std::ifstream prf(dir / "fit.prf");
  std::string line;
  std::getline(prf, line);
  EXPECT_EQ(line, "Close-packed nickel layers with 15 % deformation faults, neutrons");
  std::getline(prf, line);
  int phases = 0, points = 0;
  std::istringstream(line) >> phases >> points;
  EXPECT_EQ(phases, 1);
  // (56 - 40) / 0.05 + 1 = 321 points, both ends included.
  EXPECT_EQ(points, 321);
  std::getline(prf, line);
  EXPECT_EQ(line, "     0     0     0");
  std::getline(prf, line);
  EXPECT_EQ(line, " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr\t(hkl)\tK");
  int rows = 0;
  double chi = 0;
  while (std::getline(prf, line)) {
    std::vector<double> v;
    std::istringstream s(line);
    std::string field;
    while (std::getline(s, field, '\t')) v.push_back(std::stod(field));
    // The heading names more columns than a data line holds: 2theta, observed, calculated,
    // difference and background are the five values.
    ASSERT_EQ(v.size(), 5u) << line;
    EXPECT_NEAR(v[0], 40.0 + 0.05 * rows, 1e-3);
    const double d = v[1] - v[2];
    // The observed count serves as its own Poisson variance, with a floor of 1 so that an empty
    // channel does not divide by zero. For 321 points the reduced chi-square scatters by about
    // sqrt(2 / 321) = 0.08, so the limit of 1.3 lies well outside the noise.
    chi += d * d / std::max(v[1], 1.0);
    ++rows;
  }
  EXPECT_EQ(rows, 321);
  // The calculated column is the refined pattern's: chi-square near one.
  EXPECT_LT(chi / rows, 1.3);
}

TEST(StavelRefinement, AnOccupancyAloneMovesTheCalculatedPattern) {
  const fs::path dir = Fresh_Folder("fit_occ");
  Simulate(dir);
  // Everything but the occupancy stands at its simulated value with code 0. The scale has to stay
  // fixed too, because occupancy and scale both raise or lower the peaks and could make up for
  // each other.
  std::ofstream(dir / "fit.flts") << Fit_File("0.15", "0", "0.02 -0.01 0.01", "0 0 0",
                                              "ATOM  NI 1  0.0 0.0 0.0  0.4 0.8\n   0 0 0 0 11",
                                              "FILE obs.dat 3000 0\nFFORMAT FREE\nBGRCHEB 1\n 20\n 0");
  ASSERT_EQ(Run_Stavel(dir, {"fit.flts"}), 0) << Read_File(dir / "screen.txt");
  const std::string screen = Read_File(dir / "screen.txt");
  double occ = 0, sigma = 0;
  ASSERT_TRUE(Final_Value(screen, "Occ0101", occ, sigma)) << screen;
  EXPECT_NEAR(occ, 1.0, 0.01);
  EXPECT_LT(sigma, 0.01);
}

TEST(StavelRefinement, UnusableObservedDataEndTheRunAbnormally) {
  struct Case {
    const char* name;
    std::string experimental, calculation_extra, message;
    int status;
  };
  const std::string base = "FILE obs.dat 3000 21\nFFORMAT FREE\n";
  // The grid cases fail in two ways: a range ending at 50 leaves the observed points up to 56
  // uncovered, and a step of 0.04 puts the observed 40.05 between 40.04 and 40.08. The local
  // optimiser differs from the rest: its message comes with status 0, though still without a
  // profile file.
  const std::vector<Case> cases = {
      {"missing pattern", "FILE none.dat 3000 21\nFFORMAT FREE\nBGRCHEB 1\n 20\n 0", "",
       " => ERROR: the observed pattern file none.dat cannot be read", 1},
      {"missing background", base + "BGRINTER bg.dat", "", " => ERROR: the background file bg.dat cannot be read", 1},
      {"short background pattern", base + "BGRINTER flat.bgr\nBGRNUM 1\nBGRPATT short.pat 1.0 0", "",
       " => ERROR reading the background pattern file short.pat: fewer intensities than the observed pattern has points",
       1},
      {"another grid", base + "BGRCHEB 1\n 20\n 0", "POWDER  40 50 0.05\n", "is not on the calculated 2theta grid", 1},
      {"uneven user step", base + "BGRCHEB 1\n 20\n 0", "POWDER  40 56 0.04\n", "is not on the calculated 2theta grid",
       1},
      {"local optimiser", base + "BGRCHEB 1\n 20\n 0", "", " => Problems reading mode ", 0},
  };
  for (const auto& c : cases) {
    const fs::path dir = Fresh_Folder("fit_broken");
    Simulate(dir);
    // This background covers the whole observed range, so the short-pattern case gets past it and
    // fails on the pattern itself.
    std::ofstream(dir / "flat.bgr") << "30 20\n110 20\n";
    // The header gives start, step and end of the observed grid, but five intensities follow where
    // 321 are needed.
    std::ofstream(dir / "short.pat") << "40 0.05 56\n1 2 3 4 5\n";
    std::string text = Fit_File("0.15", "0", "0.02 -0.01 0.01", "0 0 0", Plain_Atom, c.experimental);
    text = Replaced(text, "LMA\n", "LMA\n" + c.calculation_extra);
    // The block searched for is intact because this case has an empty calculation_extra, which
    // makes the replacement before it change nothing.
    if (std::string(c.name) == "local optimiser")
      text = Replaced(text, "LMA\nCORRMAX 50\nMAXFUN 200\nTOL 0.0001\nNPRINT 0\n",
                      "LOCAL_OPTIMIZER  SIMPLEX\nMXFUN 100\nEPS 0.1\nIOUT 0\nACC 0.001\n");
    std::ofstream(dir / "fit.flts") << text;
    EXPECT_EQ(Run_Stavel(dir, {"fit.flts"}), c.status) << c.name;
    const std::string screen = Read_File(dir / "screen.txt");
    EXPECT_NE(screen.find(c.message), std::string::npos) << c.name << "\n" << screen;
    EXPECT_FALSE(fs::exists(dir / "fit.prf")) << c.name;
    // The case with status 0 is not expected to report an abnormal end.
    if (c.status != 0) {
      EXPECT_NE(screen.find(" => STAVEL was terminated abnormally!"), std::string::npos) << c.name;
    }
  }
}

// A fit with nothing to refine warns, keeps its starting values and writes the starting model as
// its result; a tolerance the fitting routine refuses ends the run with its message.
TEST(StavelRefinement, AFitWithoutRefinedValuesWarnsAndWritesTheStartingModel) {
  struct Case {
    const char* name;
    std::string background_codes, tolerance;
    int status;
    bool warned, written;
  };
  // The background code is the one code that varies. With 0 no parameter is left, which brings the
  // warning but a normal end; with 11 there is one parameter, so no warning, and the negative
  // tolerance is what stops the run.
  const std::vector<Case> cases = {
      {"no codes", " 0", "TOL 0.0001", 0, true, true},
      {"negative tolerance", " 11", "TOL -0.0001", 1, false, false},
  };
  const std::string warning = " => WARNING: No parameters are being refined!";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = Fresh_Folder("fit_nothing");
    Simulate(dir);
    std::string text = Fit_File("0.15", "0", "0.02 -0.01 0.01", "0 0 0", Plain_Atom,
                                "FILE obs.dat 3000 0\nFFORMAT FREE\nBGRCHEB 1\n 20\n" + c.background_codes);
    text = Replaced(text, "TOL 0.0001", c.tolerance);
    std::ofstream(dir / "fit.flts") << text;
    ASSERT_EQ(Run_Stavel(dir, {"fit.flts"}), c.status) << Read_File(dir / "screen.txt");
    const std::string screen = Read_File(dir / "screen.txt");
    EXPECT_EQ(screen.find(warning) != std::string::npos, c.warned) << screen;
    // Expected in both cases, for different reasons: the fitting routine refuses zero parameters
    // as well as a tolerance below zero.
    EXPECT_NE(screen.find(" => Improper input parameters in LM-optimization (n,m,tol):"), std::string::npos);
    EXPECT_EQ(fs::exists(dir / "fit.prf"), c.written);
    EXPECT_EQ(fs::exists(dir / "fit_new.flts"), c.written);
    if (!c.written) continue;
    // The warning comes from the reader, before the run; the run ends normally.
    EXPECT_LT(screen.find(warning), screen.find(" => Structure input file read in"));
    EXPECT_NE(screen.find(" => STAVEL ended normally"), std::string::npos);
    // The profile is the starting model's, which is the simulated one: chi-square near one.
    std::ifstream prf(dir / "fit.prf");
    std::string line;
    // Title, counts, a line of zeros and the column names come before the data.
    for (int i = 0; i < 4; ++i) std::getline(prf, line);
    int rows = 0;
    double chi = 0;
    while (std::getline(prf, line)) {
      double x = 0, yobs = 0, ycalc = 0;
      // The difference and background columns are left unread; the first three are enough for
      // chi-square.
      std::istringstream(line) >> x >> yobs >> ycalc;
      chi += (yobs - ycalc) * (yobs - ycalc) / std::max(yobs, 1.0);
      ++rows;
    }
    EXPECT_EQ(rows, 321);
    EXPECT_LT(chi / rows, 1.3);
    // The refined control file holds the starting values, still without a parameter.
    ASSERT_TRUE(stavel::Read_Control_File((dir / "fit_new.flts").string())) << stavel::Reader.err_flts_mess;
    EXPECT_EQ(stavel::Codes.n_par, 0);
    EXPECT_NEAR(stavel::Model.alpha_ij[2][1], 0.15, 1e-6);
  }
  // A simulation has nothing to refine and is not warned of it.
  const fs::path sim = Fresh_Folder("simulation_no_warning");
  // The same model without a fit: its codes are zero as well, so the missing warning depends on
  // the kind of run and not on the codes.
  fs::copy_file(Data / "fcc_alpha15.flts", sim / "sim.flts");
  ASSERT_EQ(Run_Stavel(sim, {"sim.flts"}), 0);
  EXPECT_EQ(Read_File(sim / "screen.txt").find(warning), std::string::npos);
}

TEST(StavelRefinement, ObservedStreakGivesBackItsFaultProbability) {
  const fs::path dir = Fresh_Folder("fit_streak");
  std::string sim = Read_File(fs::path(TARNVALE_SOURCE_DIR) / "docs/examples/stavel/fcc_streak.flts");
  sim = Replaced(sim, "LSYM  CENTROSYMMETRIC", "LSYM  NONE");
  // With LOGARITHM the program writes logarithms to streak.dat, the form in which the fit below
  // compares the streak.
  sim = Replaced(sim, "REPLACE_FILES", "REPLACE_FILES\nLOGARITHM");
  std::ofstream(dir / "streak.flts") << sim;
  ASSERT_EQ(Run_Stavel(dir, {"streak.flts"}), 0) << Read_File(dir / "screen.txt");
  // The data are simulated with 0.1 and the fit starts at 0.05. Codes -11 and 11 tie the two
  // probabilities to one parameter, so 0.95 falls as 0.05 rises.
  std::string fit = Replaced(sim, "LT  0.9  1/3 2/3 1\n   0 0 0 0", "LT  0.95  1/3 2/3 1\n   -11 0 0 0");
  fit = Replaced(fit, "LT  0.1  2/3 1/3 1\n   0 0 0 0", "LT  0.05  2/3 1/3 1\n   11 0 0 0");
  // The passage replaced contains the LOGARITHM line added to sim above, so the fit has to be
  // built from the changed text. Its observed file streak.dat is the output of the first run in
  // this same folder.
  fit = Replaced(fit, "SIMULATION\nSTREAK  0  1 0  0.0 3.0 0.01\nREPLACE_FILES\nLOGARITHM",
                 "LMA\nCORRMAX 50\nMAXFUN 100\nTOL 0.0001\nNPRINT 0\nREPLACE_FILES\nEXPERIMENTAL\nEXPSTREAK 1 1.0 0\n"
                 "streak.dat 1 0\nFFORMAT FREE");
  std::ofstream(dir / "fit.flts") << fit;
  ASSERT_EQ(Run_Stavel(dir, {"fit.flts"}), 0) << Read_File(dir / "screen.txt");
  double alpha = 0, sigma = 0;
  ASSERT_TRUE(Final_Value(Read_File(dir / "screen.txt"), "alpha0102", alpha, sigma)) << Read_File(dir / "screen.txt");
  EXPECT_NEAR(alpha, 0.1, 1e-4);  // the simulated logarithms carry no noise
  std::ifstream prf(dir / "fit_1_0_1.prf");
  std::string line;
  std::getline(prf, line);
  std::getline(prf, line);
  int phases = 0, points = 0;
  std::istringstream(line) >> phases >> points;
  // l from 0 to 3 in steps of 0.01 gives 301 points.
  EXPECT_EQ(points, 301);
  std::getline(prf, line);
  std::getline(prf, line);
  EXPECT_EQ(line, " r.l.u.\tLog(Yobs)\tLog(Ycal)\tLog(Yobs)-Log(Ycal)\tBackg\tPosr\t(hkl)\tK");
  EXPECT_TRUE(fs::exists(dir / "fit_new.flts"));
}

TEST(StavelRefinement, ZeroShiftIsRefinedThroughTheResampledSpectrum) {
  const fs::path dir = Fresh_Folder("fit_zero");
  Simulate(dir);
  std::string text = Fit_File("0.15", "0", "0.02 -0.01 0.01", "0 0 0", Plain_Atom,
                              "FILE obs.dat 3000 21\nFFORMAT FREE\nBGRCHEB 1\n 20\n 31");
  // The zero shift starts at 0.05, one whole step of the observed grid, and is refined as
  // parameter 1 together with scale and background. The search stops at the first PSEUDO-VOIGT, so
  // the new lines land right before the profile instruction.
  text = Replaced(text, "PSEUDO-VOIGT", "ABERRATIONS 0.05 0 0\n  11 0 0\nPSEUDO-VOIGT");
  std::ofstream(dir / "fit.flts") << text;
  ASSERT_EQ(Run_Stavel(dir, {"fit.flts"}), 0) << Read_File(dir / "screen.txt");
  double zero = 1, sigma = 0;
  ASSERT_TRUE(Final_Value(Read_File(dir / "screen.txt"), "zero_shift", zero, sigma)) << Read_File(dir / "screen.txt");
  // The pattern was simulated without a shift; the difference steps of a value near 0 are far
  // below the spacing of single-precision angles, yet the derivative is found.
  EXPECT_GT(sigma, 0.0);
  EXPECT_LT(sigma, 0.01);
  // The extra 1e-4 keeps the limit from becoming too tight when sigma is very small.
  EXPECT_LT(std::fabs(zero), 3.0 * sigma + 1e-4) << zero << " +- " << sigma;
}

TEST(StavelRefinement, ShippedRefinementExample) {
  const fs::path dir = Fresh_Folder("fit_example");
  const fs::path examples = fs::path(TARNVALE_SOURCE_DIR) / "docs/examples/stavel";
  for (const char* f : {"fcc_faults_fit.flts", "fcc_faults_obs.dat"}) fs::copy_file(examples / f, dir / f);
  ASSERT_EQ(Run_Stavel(dir, {"fcc_faults_fit.flts"}), 0) << Read_File(dir / "screen.txt");
  double alpha = 0, sigma = 0;
  ASSERT_TRUE(Final_Value(Read_File(dir / "screen.txt"), "alpha0102", alpha, sigma));
  EXPECT_LT(std::fabs(alpha - 0.15), 3.0 * sigma) << alpha << " +- " << sigma;
  // The profile carries a run number and the refined control file does not.
  EXPECT_TRUE(fs::exists(dir / "fcc_faults_fit1.prf"));
  EXPECT_TRUE(fs::exists(dir / "fcc_faults_fit_new.flts"));
}

// The listing's echo of a fit ends with the observed data it is compared with: the shipped
// example as it is, and with two excluded regions.
TEST(StavelRefinement, ListingEchoesTheObservedDataOfTheFit) {
  struct Case {
    std::string what, from, to;
    std::vector<std::string> echo;  // consecutive lines after the least-squares conditions
  };
  // Format and file names are padded to 20 characters: FREE with 16 blanks, the 18 characters of
  // fcc_faults_obs.dat with 2. The trailing blanks are part of what is compared.
  const std::string fformat = " FFORMAT  " + std::string("FREE") + std::string(16, ' ');
  const std::string file = " FILE  " + std::string("fcc_faults_obs.dat") + std::string(2, ' ');
  const std::vector<Case> cases = {
      {"as shipped", "", "", {" Nprint      0", "  ", "  ", "  ", " EXPERIMENTAL", file, fformat}},
      {"excluded regions",
       "FFORMAT FREE",
       "EXCLUDED_REGIONS 2\n 41 42.5\n 54.25 56\nFFORMAT FREE",
       {" Nprint      0", "  ", "  ", "  ", " EXPERIMENTAL", file, " EXCLUDED_REGIONS   2", "   41.0000   42.5000",
        "   54.2500   56.0000", fformat}},
  };
  const fs::path examples = fs::path(TARNVALE_SOURCE_DIR) / "docs/examples/stavel";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path dir = Fresh_Folder("fit_echo");
    fs::copy_file(examples / "fcc_faults_obs.dat", dir / "fcc_faults_obs.dat");
    std::string text = Read_File(examples / "fcc_faults_fit.flts");
    // An empty from marks the unchanged example. For the other case the passage is checked first,
    // because Replaced would silently hand back the same text.
    if (!c.from.empty()) {
      ASSERT_NE(text.find(c.from), std::string::npos);
      text = Replaced(text, c.from, c.to);
    }
    std::ofstream(dir / "fcc_faults_fit.flts") << text;
    ASSERT_EQ(Run_Stavel(dir, {"fcc_faults_fit.flts"}), 0) << Read_File(dir / "screen.txt");
    const std::string listing = Read_File(dir / "fcc_faults_fit1.out");
    std::string expected;
    // Joining the lines into one string makes the search demand them complete, in this order and
    // with nothing in between.
    for (const std::string& l : c.echo) expected += l + "\n";
    EXPECT_NE(listing.find(expected), std::string::npos) << listing;
    // The echo comes before the fit's parameter table.
    EXPECT_LT(listing.find(" EXPERIMENTAL"), listing.find("alpha0102"));
  }
}

TEST(StavelRefinement, BackgroundPatternSharesCloseTheRun) {
  const fs::path dir = Fresh_Folder("fit_shares");
  Simulate(dir);
  // The starting background adds up to the simulated level of 20: a flat 10 from this file and the
  // other phase's 5.0 times its scale of 2.0.
  std::ofstream(dir / "flat.bgr") << "30 10\n110 10\n";
  {
    std::ofstream pat(dir / "other.pat");
    pat << "40 0.05 56\n";
    // One intensity for each of the 321 observed points, ten to a line; fewer would be refused.
    // The enclosing block closes both files, and so writes them out, before the program reads
    // them.
    for (int i = 0; i < 321; ++i) pat << 5.0 << (i % 10 == 9 ? "\n" : " ");
    std::ofstream hkl(dir / "other.hkl");
    // Three heading lines precede the reflections, whose last column, 45 and 50, lies within the
    // observed 40 to 56 degrees.
    hkl << "h k l\nof the other phase\n\n  1 0 0  6  2.0  45.0\n  1 1 0  12  1.5  50.0\n";
  }
  std::ofstream(dir / "fit.flts") << Fit_File("0.15", "0", "0.02 -0.01 0.01", "0 0 0", Plain_Atom,
                                              "FILE obs.dat 3000 11\nFFORMAT FREE\nBGRINTER flat.bgr\nBGRNUM 1\n"
                                              "BGRPATT other.pat 2.0 21 other.hkl");
  ASSERT_EQ(Run_Stavel(dir, {"fit.flts"}), 0) << Read_File(dir / "screen.txt");
  const std::string screen = Read_File(dir / "screen.txt");
  const std::size_t main = screen.find(" => Percentage area of Main Phase: ");
  ASSERT_NE(main, std::string::npos) << screen;
  // This label and the one for phase 1 are both 35 characters long, so the percentage is read at
  // the same offset from either. A change to the wording of one would shift its number.
  const double main_pct = std::stod(screen.substr(main + 36, 8));
  const std::size_t other = screen.find("        \"       \"    of Phase # 1: ");
  ASSERT_NE(other, std::string::npos);
  const double other_pct = std::stod(screen.substr(other + 36, 8));
  EXPECT_NEAR(main_pct + other_pct, 100.0, 0.01);
  EXPECT_GT(main_pct, 50.0);
  EXPECT_NE(Read_File(dir / "fit.out").find(" => Percentage area of Main Phase: "), std::string::npos);
  // The profile file marks the other phase's two reflections.
  std::ifstream prf(dir / "fit.prf");
  std::string line;
  std::getline(prf, line);
  std::getline(prf, line);
  // Two phases are counted now, the main one and the background pattern, where a fit without such
  // a pattern gives 1.
  EXPECT_EQ(line.substr(0, 3), "  2");
  std::getline(prf, line);
  // The second number is the other phase's count of reflections, the two lines of other.hkl.
  EXPECT_EQ(line, "     0     2     0     0     0");
}

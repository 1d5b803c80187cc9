// The shipped single-crystal example (scripts/examples/make_sx_example.py: NaCl neutron intensities made
// with gemmi structure factors, scale 2.5, isotropic extinction 8.0, B 0.6 and 0.5) refines from
// its perturbed start back to those values; a broken integrated-intensity file stops the run
// with its message.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <vector>
#include <sstream>
#include <string>
#include <unistd.h>

#include "scattering/anomalous_table.h"
#include "tarncon_process.h"

namespace {

namespace fs = std::filesystem;

class Single_Crystal : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("tarncon_sx_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    const fs::path examples = e2e::Examples_Folder();
    fs::copy_file(examples / "nacl_sx_start.pcr", dir_ / "nacl_sx_start.pcr");
    fs::copy_file(examples / "nacl_sx.int", dir_ / "nacl_sx.int");
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

// The first value and sigma after a label of the summary ("   2.470865   0.024267").
bool Value_After(const std::string& text, const std::string& label, double& value, double& sigma) {
  const std::size_t at = text.find(label);
  if (at == std::string::npos) return false;
  std::istringstream in(text.substr(at + label.size()));
  return static_cast<bool>(in >> value >> sigma);
}

TEST_F(Single_Crystal, Refines_Scale_Extinction_And_B_Back_To_The_Simulated_Values) {
  ASSERT_EQ(e2e::Run_Tarncon(dir_, {"nacl_sx_start", "nacl_sx"}), 0) << e2e::Read(dir_ / "screen.txt");
  const std::string sum = e2e::Read(dir_ / "nacl_sx_start.sum");
  const std::string out = e2e::Read(dir_ / "nacl_sx_start.out");
  double scale = 0, s_scale = 0, ext = 0, s_ext = 0;
  ASSERT_TRUE(Value_After(sum, " => Scale factors ( 1: 6): ", scale, s_scale)) << sum;
  ASSERT_TRUE(Value_After(sum, " => Extinction parameters: ", ext, s_ext)) << sum;
  EXPECT_NEAR(scale, 2.5, std::max(3 * s_scale, 0.0)) << s_scale;
  EXPECT_NEAR(scale, 2.5, 0.05 * 2.5);
  EXPECT_NEAR(ext, 8.0, 3 * s_ext) << s_ext;
  EXPECT_NEAR(ext, 8.0, 0.15 * 8.0);
  // B of both atoms within 0.03 of the truth.
  for (const auto& [atom, b] : {std::pair<std::string, double>{" Na  ", 0.6}, {" Cl  ", 0.5}}) {
    const std::size_t at = sum.find(atom, sum.find(" ==> ATOM PARAMETERS:"));
    ASSERT_NE(at, std::string::npos) << atom;
    // " Na      0.00000(   0)  0.00000(   0)  0.00000(   0)  0.606( 12) ...": B after the third ")".
    std::string line = sum.substr(at, sum.find('\n', at) - at);
    std::size_t p = 0;
    for (int i = 0; i < 3; ++i) p = line.find(')', p) + 1;
    EXPECT_NEAR(std::stod(line.substr(p, line.find('(', p) - p)), b, 0.03) << line;
  }
  EXPECT_NE(out.find(" => Header of the Integrated Intensity file:"), std::string::npos);
  // A control file of the single-pattern form says on the screen what each cycle calculates.
  EXPECT_NE(e2e::Read(dir_ / "screen.txt")
                .find(" Calculation of Integrated intensities/Flipping ratios + Normal Matrix & vector...\n"),
            std::string::npos);
  EXPECT_NE(out.find(" -> Type of data:  F2 and Sig(F2) have been input"), std::string::npos);
  EXPECT_NE(sum.find("     R-Factors and Chi2 for Integrated Intensity Pattern #  1"), std::string::npos);
  // The reflection listing, the sorted profile list and the worst observations.
  EXPECT_NE(out.find(" => F2cal= scale*Corr*F2\n   h   k   l ivk   cod      F2obs         F2cal      F2cal(mag)"),
            std::string::npos);
  EXPECT_NE(out.find("\n   2   0   0   0     1      "), std::string::npos);
  const std::string prf = e2e::Read(dir_ / "nacl_sx_start.prf");
  std::istringstream prf_lines(prf);
  std::string l;
  std::getline(prf_lines, l);
  std::getline(prf_lines, l);
  EXPECT_EQ(l.rfind(" Sinthet/lamb       Gobs        Gcal", 0), 0u) << prf;
  int rows = 0;
  float last_s = 0.0f;
  while (std::getline(prf_lines, l)) {
    const float s = std::stof(l.substr(0, 12));
    EXPECT_GE(s, last_s) << l;
    last_s = s;
    ++rows;
  }
  EXPECT_EQ(rows, 36);
  const std::string bad = e2e::Read(dir_ / "nacl_sx_start_bad_refl.hkl");
  EXPECT_EQ(bad.rfind("  LIST OF REFLECTIONS WITH DELTA/SIGMA > 0.60*max(DELTA/SIGMA)", 0), 0u) << bad;
  double chi2 = 0;
  const std::size_t c = sum.rfind(" =>    Chi2(Intens): ");
  ASSERT_NE(c, std::string::npos);
  chi2 = std::stod(sum.substr(c + 22, 10));
  EXPECT_LT(chi2, 2.0);
  EXPECT_GT(chi2, 0.3);
  // The updated control file reads back and the run goes on from where it stopped.
  ASSERT_EQ(e2e::Run_Tarncon(dir_, {"nacl_sx_start", "nacl_sx"}), 0) << e2e::Read(dir_ / "screen.txt");
  double scale2 = 0, s2 = 0;
  ASSERT_TRUE(Value_After(e2e::Read(dir_ / "nacl_sx_start.sum"), " => Scale factors ( 1: 6): ", scale2, s2));
  EXPECT_NEAR(scale2, scale, s_scale);
}

// Fou 5: the Fourier file of the observed amplitudes is reduced to unique reflections, with the
// data-reduction report: 36 observations, 9 of them equivalent pairs.
TEST_F(Single_Crystal, Fourier_File_Is_Merged_With_Its_Report) {
  std::string pcr = e2e::Read(dir_ / "nacl_sx_start.pcr");
  const std::string flags = "   0   0   1   0   1   0   0   0   0   1   0   0   0   0   0   0   0";
  const std::size_t at = pcr.find(flags);
  ASSERT_NE(at, std::string::npos);
  pcr.replace(at, flags.size(), "   0   0   1   0   1   0   0   0   0   1   0   0   0   0   5   0   0");
  e2e::Write(dir_ / "nacl_sx_start.pcr", pcr);
  ASSERT_EQ(e2e::Run_Tarncon(dir_, {"nacl_sx_start", "nacl_sx"}), 0) << e2e::Read(dir_ / "screen.txt");
  const std::string mrg = e2e::Read(dir_ / "nacl_sx_start.mrg");
  EXPECT_EQ(mrg.rfind(" DATA REDUCTION FILE ", 0), 0u);
  EXPECT_NE(mrg.find(" => Number of reflections read               :     36"), std::string::npos) << mrg;
  EXPECT_NE(mrg.find(" => Number of valid independent   reflections:     27"), std::string::npos) << mrg;
  EXPECT_NE(mrg.find(" => Number of equivalent          reflections:     18"), std::string::npos) << mrg;
  std::istringstream fou(e2e::Read(dir_ / "nacl_sx_start.fou"));
  int lines = 0;
  for (std::string l; std::getline(fou, l);) ++lines;
  EXPECT_EQ(lines, 27);
}

// The first value on the line after the one that begins with `comment`.
double Value_Below(const std::string& text, const std::string& comment) {
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);)
    if (l.rfind(comment, 0) == 0 && std::getline(in, l)) return std::stod(l);
  return -1.0;
}

// Equivalent pairs given as observation groups (iPow 1): each pair's summed calculated intensity
// is compared with its one observation; the run finds the same crystal.
TEST_F(Single_Crystal, Observation_Groups_Refine_To_The_Same_Crystal) {
  fs::copy_file(e2e::Examples_Folder() / "nacl_sx_groups.int", dir_ / "nacl_sx.int",
                fs::copy_options::overwrite_existing);
  ASSERT_EQ(e2e::Run_Tarncon(dir_, {"nacl_sx_start", "nacl_sx"}), 0) << e2e::Read(dir_ / "screen.txt");
  const std::string sum = e2e::Read(dir_ / "nacl_sx_start.sum");
  double scale = 0, s_scale = 0, ext = 0, s_ext = 0;
  ASSERT_TRUE(Value_After(sum, " => Scale factors ( 1: 6): ", scale, s_scale)) << sum;
  ASSERT_TRUE(Value_After(sum, " => Extinction parameters: ", ext, s_ext)) << sum;
  EXPECT_NEAR(scale, 2.5, 0.05 * 2.5);
  EXPECT_NEAR(ext, 8.0, 0.15 * 8.0);
  EXPECT_NE(sum.find(" =>  N_eff Reflect.:     27 with I >"), std::string::npos) << sum;
}

// A sigma threshold that does not fit the six columns of F6.2 (Rmub -1000: every observation
// counts) is written whole in the summary and the listing rather than as asterisks.
TEST_F(Single_Crystal, Wide_Sigma_Threshold_Is_Written_Whole) {
  std::string pcr = e2e::Read(dir_ / "nacl_sx_start.pcr");
  const std::string phase = "   2   0   0 0.0 0.0 1.0   0   4   0   0   0       0.000   0   0   0\n";
  const std::size_t at = pcr.find(phase);
  ASSERT_NE(at, std::string::npos);
  pcr.replace(at, phase.size(),
              "   2   0   0 0.0 0.0 1.0   0   4   0   0   0       0.000   0   0   1\n"
              "   0   0   0   0   0   0  1.0000  0.0000 -1000.00  0.0000    0    0    0    0\n");
  e2e::Write(dir_ / "nacl_sx_start.pcr", pcr);
  ASSERT_EQ(e2e::Run_Tarncon(dir_, {"nacl_sx_start", "nacl_sx"}), 0) << e2e::Read(dir_ / "screen.txt");
  for (const char* file : {"nacl_sx_start.sum", "nacl_sx_start.out"}) {
    const std::string text = e2e::Read(dir_ / file);
    EXPECT_NE(text.find(" =>  N_eff Reflect.:     36 with I > -1000.00 sigma"), std::string::npos) << file;
    EXPECT_EQ(text.find("with I >******"), std::string::npos) << file;
  }
}

// The scale of an integrated-intensity phase is set again from the ratio of the observed to the
// calculated intensities only when it is far off; the observations left out (code 0, nothing
// calculated: here three strong ones beyond the reach of the wavelength) take no part in that
// ratio. At the simulated values a run without cycles keeps the scale and rewrites the model it
// read.
TEST_F(Single_Crystal, Observations_Beyond_The_Range_Do_Not_Rescale_The_Phase) {
  std::string pcr = e2e::Read(dir_ / "nacl_sx_start.pcr");
  const struct {
    std::string from, to;
  } changes[] = {
      {" 15  0.05  1.00  1.00  1.00  1.00", "  0  0.05  1.00  1.00  1.00  1.00"},
      {"0.00000  0.90000   0.02083", "0.00000  0.60000   0.02083"},
      {"0.50000  0.30000   0.02083", "0.50000  0.50000   0.02083"},
      {"  1.60000   0.00000   0.00000   0.00000   0.00000   0.00000    1",
       "  2.50000   0.00000   0.00000   0.00000   0.00000   0.00000    1"},
      {"  2.00000   0.00000   0.00000   0.00000   0.00000   0.00000   0.00000    1",
       "  8.00000   0.00000   0.00000   0.00000   0.00000   0.00000   0.00000    1"},
  };
  for (const auto& c : changes) {
    const std::size_t at = pcr.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.from;
    pcr.replace(at, c.from.size(), c.to);
  }
  e2e::Write(dir_ / "nacl_sx_start.pcr", pcr);
  e2e::Write(dir_ / "nacl_sx.int", e2e::Read(dir_ / "nacl_sx.int") +
                                       "   8   8   8     500.0000       5.0000  1\n"
                                       "   8   8  -8     500.0000       5.0000  1\n"
                                       "  10   0   0     500.0000       5.0000  1\n");
  ASSERT_EQ(e2e::Run_Tarncon(dir_, {"nacl_sx_start", "nacl_sx"}), 0) << e2e::Read(dir_ / "screen.txt");
  const std::string out = e2e::Read(dir_ / "nacl_sx_start.out");
  EXPECT_NE(out.find(" -> Reflection: (   8   8   8) lies beyond the reach of the wavelength"), std::string::npos)
      << out;
  EXPECT_NE(out.find("\n   8   8   8   0     0 "), std::string::npos) << out;
  EXPECT_NE(out.find("\n   2   0   0   0     1 "), std::string::npos) << out;
  EXPECT_EQ(e2e::Read(dir_ / "screen.txt").find("rescaled by the observed/calculated ratio"), std::string::npos)
      << e2e::Read(dir_ / "screen.txt");
  const std::string written = e2e::Read(dir_ / "nacl_sx_start.pcr");
  const std::size_t scales = written.find("Num_ScaleFact\n");
  ASSERT_NE(scales, std::string::npos) << written;
  EXPECT_NEAR(std::stod(written.substr(scales + 14, 12)), 2.5, 1e-4) << written;
}

// A scale ten times too large is set again at the set-up, in a run with cycles as in one without;
// the run without cycles calculates with the scale set again and writes the model it read, its
// scale as read, so that its file read again is the file it read.
TEST_F(Single_Crystal, A_Run_Without_Cycles_That_Rescales_Writes_The_Scale_It_Read) {
  std::string pcr = e2e::Read(dir_ / "nacl_sx_start.pcr");
  for (const auto& [from, to] :
       {std::pair<std::string, std::string>{" 15  0.05  1.00  1.00  1.00  1.00", "  0  0.05  1.00  1.00  1.00  1.00"},
        {"  1.60000   0.00000   0.00000   0.00000   0.00000   0.00000    1",
         " 16.00000   0.00000   0.00000   0.00000   0.00000   0.00000    1"}}) {
    const std::size_t at = pcr.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    pcr.replace(at, from.size(), to);
  }
  e2e::Write(dir_ / "nacl_sx_start.pcr", pcr);
  ASSERT_EQ(e2e::Run_Tarncon(dir_, {"nacl_sx_start", "nacl_sx"}), 0) << e2e::Read(dir_ / "screen.txt");
  EXPECT_NE(e2e::Read(dir_ / "screen.txt").find("rescaled by the observed/calculated ratio"), std::string::npos)
      << e2e::Read(dir_ / "screen.txt");
  const std::string written = e2e::Read(dir_ / "nacl_sx_start.pcr");
  const std::size_t scales = written.find("Num_ScaleFact\n");
  ASSERT_NE(scales, std::string::npos) << written;
  EXPECT_NEAR(std::stod(written.substr(scales + 14, 12)), 16.0, 1e-4) << written;
}

// Lambda/2 contamination: the companions (2h 2k 2l) at half the wavelength, with x-Lambda/2
// refined from 0.05 back to the 0.1 of the data.
TEST_F(Single_Crystal, Half_Wavelength_Fraction_Refines_Back) {
  fs::copy_file(e2e::Examples_Folder() / "nacl_sx_half.int", dir_ / "nacl_sx.int",
                fs::copy_options::overwrite_existing);
  std::string pcr = e2e::Read(dir_ / "nacl_sx_start.pcr");
  const auto replace = [&](const std::string& from, const std::string& to) {
    const std::size_t at = pcr.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    pcr.replace(at, from.size(), to);
  };
  replace("      4    !Number of refined parameters", "      5    !Number of refined parameters");
  replace("  0.00000   0.00000   0.00000   0.00000   0.00000\n     0.00      0.00      0.00      0.00      0.00\n",
          "  0.05000   0.00000   0.00000   0.00000   0.00000\n    51.00      0.00      0.00      0.00      0.00\n");
  e2e::Write(dir_ / "nacl_sx_start.pcr", pcr);
  ASSERT_EQ(e2e::Run_Tarncon(dir_, {"nacl_sx_start", "nacl_sx"}), 0) << e2e::Read(dir_ / "screen.txt");
  // The fraction with its standard deviation from the last listing of the parameter
  // ("x-Lamb1_2    0.11007206    ( +/-    0.89740688E-02 )"), and as written back.
  const std::string out = e2e::Read(dir_ / "nacl_sx_start.out");
  const std::size_t at = out.rfind("x-Lamb1_2");
  ASSERT_NE(at, std::string::npos);
  std::istringstream in(out.substr(at + 9));
  double x = 0, sx = 0;
  std::string open, pm;
  ASSERT_TRUE(static_cast<bool>(in >> x >> open >> pm >> sx)) << out.substr(at, 80);
  EXPECT_LT(sx, 0.02);
  EXPECT_NEAR(x, 0.1, 3 * sx);
  EXPECT_NEAR(Value_Below(e2e::Read(dir_ / "nacl_sx_start.pcr"), "! x-Lambda/2"), x, 1e-4);
  double scale = 0, s_scale = 0;
  ASSERT_TRUE(Value_After(e2e::Read(dir_ / "nacl_sx_start.sum"), " => Scale factors ( 1: 6): ", scale, s_scale));
  EXPECT_NEAR(scale, 2.5, 3 * s_scale);
}

// The simulation mode (Cry 4) calculates the crystal's intensities, which agree with gemmi's
// (tests/data/nacl_sx_exact.txt), into an integrated-intensity file; refined as observations,
// that file gives back the simulated scale, extinction and B exactly.
TEST_F(Single_Crystal, Simulated_File_Agrees_With_Gemmi_And_Refines_Back_Exactly) {
  fs::copy_file(e2e::Examples_Folder() / "nacl_sx_sim.pcr", dir_ / "nacl_sx_sim.pcr");
  ASSERT_EQ(e2e::Run_Tarncon(dir_, {"nacl_sx_sim"}), 0) << e2e::Read(dir_ / "screen.txt");
  std::map<std::string, double> exact;
  {
    std::istringstream in(e2e::Read(fs::path(TARNVALE_TEST_DATA) / "nacl_sx_exact.txt"));
    for (std::string l; std::getline(in, l);) {
      if (l.empty() || l[0] == '#') continue;
      std::istringstream f(l);
      int h, k, m;
      double i;
      f >> h >> k >> m >> i;
      exact[std::to_string(h) + " " + std::to_string(k) + " " + std::to_string(m)] = i;
    }
  }
  const std::string sim = e2e::Read(dir_ / "nacl_sx_sim.int");
  std::istringstream in(sim);
  int records = 0;
  for (std::string l; std::getline(in, l);) {
    if (l.size() < 25 || l[0] != ' ' || l.find('.') < 12) continue;
    const std::string key = std::to_string(std::stoi(l.substr(0, 4))) + " " +
                            std::to_string(std::stoi(l.substr(4, 4))) + " " + std::to_string(std::stoi(l.substr(8, 4)));
    const auto it = exact.find(key);
    if (it == exact.end()) continue;
    EXPECT_NEAR(std::stod(l.substr(12, 13)), it->second, 2e-3 * it->second) << l;
    ++records;
  }
  EXPECT_GE(records, 20) << sim;
  // The simulated file as the data of the refinement.
  fs::copy_file(dir_ / "nacl_sx_sim.int", dir_ / "nacl_sx.int", fs::copy_options::overwrite_existing);
  ASSERT_EQ(e2e::Run_Tarncon(dir_, {"nacl_sx_start", "nacl_sx"}), 0) << e2e::Read(dir_ / "screen.txt");
  const std::string sum = e2e::Read(dir_ / "nacl_sx_start.sum");
  double scale = 0, s_scale = 0, ext = 0, s_ext = 0;
  ASSERT_TRUE(Value_After(sum, " => Scale factors ( 1: 6): ", scale, s_scale)) << sum;
  ASSERT_TRUE(Value_After(sum, " => Extinction parameters: ", ext, s_ext)) << sum;
  EXPECT_NEAR(scale, 2.5, 1e-3);
  EXPECT_NEAR(ext, 8.0, 1e-2);
}

// Becker-Coppens extinction (Gaussian and Lorentzian mosaic) in the simulation mode: the
// calculated intensities carry the extinction of their model, and the written file, read back
// with the extinction values of its geometry, refines back to the simulated scale and Ext1.
TEST_F(Single_Crystal, Becker_Coppens_Simulation_Refines_Back_Exactly) {
  struct Row {
    int model;
    const char* name;
  };
  for (const Row& row : {Row{2, "Gaussian"}, Row{3, "Lorentzian"}}) {
    SCOPED_TRACE(row.name);
    fs::copy_file(e2e::Examples_Folder() / "nacl_sx_sim.pcr", dir_ / "nacl_sx_sim.pcr",
                  fs::copy_options::overwrite_existing);
    fs::copy_file(e2e::Examples_Folder() / "nacl_sx_start.pcr", dir_ / "nacl_sx_start.pcr",
                  fs::copy_options::overwrite_existing);
    const auto edit = [&](const fs::path& file, const std::string& from, const std::string& to) {
      std::string text = e2e::Read(file);
      const std::size_t at = text.find(from);
      ASSERT_NE(at, std::string::npos) << from;
      text.replace(at, from.size(), to);
      e2e::Write(file, text);
    };
    const std::string m = std::to_string(row.model);
    edit(dir_ / "nacl_sx_sim.pcr", " 0.8000E+01 0.0000E+00 0.0000E+00 0.0000E+00 0.0000E+00 0.0000E+00 0.0000E+00   1",
         " 0.5000E+00 0.2000E+01 0.0000E+00 0.0000E+00 0.0000E+00 0.0000E+00 0.0000E+00   " + m);
    edit(dir_ / "nacl_sx_start.pcr", "  2.00000   0.00000   0.00000   0.00000   0.00000   0.00000   0.00000    1",
         "  0.30000   2.00000   0.00000   0.00000   0.00000   0.00000   0.00000    " + m);
    ASSERT_EQ(e2e::Run_Tarncon(dir_, {"nacl_sx_sim"}), 0) << e2e::Read(dir_ / "screen.txt");
    // The strong low-angle reflections lose a good part of their intensity.
    std::istringstream in(e2e::Read(dir_ / "nacl_sx_sim.int"));
    float smallest = 1.0f;
    int records = 0;
    for (std::string l; std::getline(in, l);) {
      if (l.size() < 57 || l[0] != ' ' || l.find('.') < 12) continue;
      smallest = std::min(smallest, std::stof(l.substr(41, 8)));
      ++records;
    }
    EXPECT_GE(records, 20);
    EXPECT_LT(smallest, 0.8f);
    fs::copy_file(dir_ / "nacl_sx_sim.int", dir_ / "nacl_sx.int", fs::copy_options::overwrite_existing);
    ASSERT_EQ(e2e::Run_Tarncon(dir_, {"nacl_sx_start", "nacl_sx"}), 0) << e2e::Read(dir_ / "screen.txt");
    const std::string sum = e2e::Read(dir_ / "nacl_sx_start.sum");
    double scale = 0, s_scale = 0, ext = 0, s_ext = 0;
    ASSERT_TRUE(Value_After(sum, " => Scale factors ( 1: 6): ", scale, s_scale)) << sum;
    ASSERT_TRUE(Value_After(sum, " => Extinction parameters: ", ext, s_ext)) << sum;
    EXPECT_NEAR(scale, 2.5, 2.5e-3);
    EXPECT_NEAR(ext, 0.5, 5e-3);
  }
}

// Powder integrated intensities of peak clusters (iPow 2, scripts/examples/make_cluster_example.py: gemmi
// structure factors, multiplicity, Lorentz factor and cylinder absorption muR 0.3, coincident
// reflections observed together): the run refines scale and B back to the simulated values, and
// each cluster's listed observation and calculated intensity equal the independent ones.
TEST_F(Single_Crystal, Peak_Clusters_Refine_Back_To_The_Simulated_Powder) {
  for (const char* f : {"nacl_clusters_start.pcr", "nacl_clusters.int"})
    fs::copy_file(e2e::Examples_Folder() / f, dir_ / f);
  ASSERT_EQ(e2e::Run_Tarncon(dir_, {"nacl_clusters_start", "nacl_clusters"}), 0) << e2e::Read(dir_ / "screen.txt");
  const std::string sum = e2e::Read(dir_ / "nacl_clusters_start.sum");
  double scale = 0, s_scale = 0;
  ASSERT_TRUE(Value_After(sum, " => Scale factors ( 1: 6): ", scale, s_scale)) << sum;
  EXPECT_NEAR(scale, 0.8, 2e-3);
  for (const auto& [atom, b] : {std::pair<std::string, double>{" Na  ", 0.6}, {" Cl  ", 0.5}}) {
    const std::size_t at = sum.find(atom, sum.find(" ==> ATOM PARAMETERS:"));
    ASSERT_NE(at, std::string::npos) << atom;
    std::string line = sum.substr(at, sum.find('\n', at) - at);
    std::size_t p = 0;
    for (int i = 0; i < 3; ++i) p = line.find(')', p) + 1;
    EXPECT_NEAR(std::stod(line.substr(p, line.find('(', p) - p)), b, 2e-3) << line;
  }
  EXPECT_NE(sum.find(" =>  N_eff Reflect.:     28 with I >"), std::string::npos) << sum;
  const std::string out = e2e::Read(dir_ / "nacl_clusters_start.out");
  EXPECT_NE(out.find(" -> Type of data:  Powder integrated intensities of peak-clusters (C.W.)"), std::string::npos);
  EXPECT_NE(out.find(" -> Absorption ( muR   ):   0.3000"), std::string::npos);
  // The observation lines of the last listing: blank up to column 27, then Iobs and Ical.
  std::vector<std::pair<double, double>> listed;
  {
    const std::size_t at = out.rfind(" => Ical= scale*j*LP*Corr*F2  (C.W.)");
    ASSERT_NE(at, std::string::npos);
    std::istringstream in(out.substr(at));
    std::string l;
    std::getline(in, l);
    std::getline(in, l);
    while (std::getline(in, l) && l.size() > 40) {
      if (l.find_first_not_of(' ') < 27) continue;
      std::istringstream v(l);
      double o = 0, c = 0;
      if (v >> o >> c) listed.emplace_back(o, c);
    }
  }
  std::vector<double> exact;
  {
    std::istringstream in(e2e::Read(fs::path(TARNVALE_TEST_DATA) / "nacl_clusters_exact.txt"));
    for (std::string l; std::getline(in, l);) {
      if (l.empty() || l[0] == '#') continue;
      std::istringstream v(l);
      int h, k, m, size;
      double i;
      v >> h >> k >> m >> size >> i;
      exact.push_back(i);
    }
  }
  ASSERT_EQ(listed.size(), exact.size());
  for (std::size_t i = 0; i < exact.size(); ++i) {
    EXPECT_NEAR(listed[i].first, exact[i], 1e-4 * exact[i] + 1e-3) << i;
    EXPECT_NEAR(listed[i].second, exact[i], 2e-3 * exact[i]) << i;
  }
}

// The simulation mode with powder clusters (iPow 2): each generated reflection is written as a
// cluster of its own with its multiplicity and Lorentz-absorption factor (neutrons: equal to the
// independent intensities of the single-reflection clusters), with muR in the header and, for
// X-rays, the monochromator line; read back, the file refines to the simulated scale and B.
TEST_F(Single_Crystal, Simulated_Clusters_Read_Back_And_Refine_Exactly) {
  std::map<std::string, double> exact;
  {
    std::istringstream in(e2e::Read(fs::path(TARNVALE_TEST_DATA) / "nacl_clusters_exact.txt"));
    for (std::string l; std::getline(in, l);) {
      if (l.empty() || l[0] == '#') continue;
      std::istringstream v(l);
      int h, k, m, size;
      double i;
      v >> h >> k >> m >> size >> i;
      if (size == 1) exact[std::to_string(h) + " " + std::to_string(k) + " " + std::to_string(m)] = i;
    }
  }
  for (const int job : {1, 0}) {
    SCOPED_TRACE(job);
    for (const char* f : {"nacl_clusters_start.pcr", "nacl_clusters_sim.pcr"})
      fs::copy_file(e2e::Examples_Folder() / f, dir_ / f, fs::copy_options::overwrite_existing);
    if (job == 0)
      for (const char* f : {"nacl_clusters_start.pcr", "nacl_clusters_sim.pcr"}) {
        std::string pcr = e2e::Read(dir_ / f);
        const std::string flags = "\n   1   0   1   0   0   0";
        const std::size_t at = pcr.find(flags);
        ASSERT_NE(at, std::string::npos);
        pcr.replace(at, flags.size(), "\n   0   0   1   0   0   0");
        e2e::Write(dir_ / f, pcr);
      }
    ASSERT_EQ(e2e::Run_Tarncon(dir_, {"nacl_clusters_sim"}), 0) << e2e::Read(dir_ / "screen.txt");
    const std::string sim = e2e::Read(dir_ / "nacl_clusters_sim.int");
    std::istringstream in(sim);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    ASSERT_GT(lines.size(), 6u);
    EXPECT_EQ(lines[3].substr(0, 34), "  1.2000       0       2   0.30000") << sim;
    std::size_t first = 5;
    if (job == 0) {
      std::istringstream x(lines[4]);
      double cos2m = -1, k = -1, mur = -1;
      ASSERT_TRUE(x >> cos2m >> k >> mur) << lines[4];
      EXPECT_NEAR(mur, 0.3, 1e-6);
      first = 6;
    }
    EXPECT_EQ(lines[first - 1].rfind("!  h   k   l", 0), 0u) << sim;
    int records = 0, compared = 0;
    for (std::size_t i = first; i < lines.size(); ++i) {
      const std::string& l = lines[i];
      if (l.size() < 40) continue;
      ++records;
      const std::string key = std::to_string(std::stoi(l.substr(0, 4))) + " " +
                              std::to_string(std::stoi(l.substr(4, 4))) + " " +
                              std::to_string(std::stoi(l.substr(8, 4)));
      const auto it = exact.find(key);
      if (job != 1 || it == exact.end()) continue;
      EXPECT_NEAR(std::stod(l.substr(12, 13)), it->second, 1e-3 * it->second) << l;
      ++compared;
    }
    EXPECT_EQ(records, 35);
    if (job == 1) {
      EXPECT_EQ(compared, 21);
    }
    fs::copy_file(dir_ / "nacl_clusters_sim.int", dir_ / "nacl_clusters.int", fs::copy_options::overwrite_existing);
    ASSERT_EQ(e2e::Run_Tarncon(dir_, {"nacl_clusters_start", "nacl_clusters"}), 0) << e2e::Read(dir_ / "screen.txt");
    const std::string sum = e2e::Read(dir_ / "nacl_clusters_start.sum");
    double scale = 0, s_scale = 0;
    ASSERT_TRUE(Value_After(sum, " => Scale factors ( 1: 6): ", scale, s_scale)) << sum;
    EXPECT_NEAR(scale, 0.8, 1e-4);
    EXPECT_NE(sum.find(" =>  N_eff Reflect.:     35 with I >"), std::string::npos) << sum;
    for (const auto& [atom, b] : {std::pair<std::string, double>{" Na  ", 0.6}, {" Cl  ", 0.5}}) {
      const std::size_t at = sum.find(atom, sum.find(" ==> ATOM PARAMETERS:"));
      ASSERT_NE(at, std::string::npos) << atom;
      std::string line = sum.substr(at, sum.find('\n', at) - at);
      std::size_t p = 0;
      for (int i = 0; i < 3; ++i) p = line.find(')', p) + 1;
      EXPECT_NEAR(std::stod(line.substr(p, line.find('(', p) - p)), b, 1e-3) << line;
    }
  }
}

// Time-of-flight single-crystal data (scripts/examples/make_tof_sx_example.py: each reflection at its own
// wavelength on a detector at 90 or 145 degrees, with the factor lambda^4/sin^2(theta) and
// isotropic extinction at that wavelength): the run refines scale, Ext1 and B back to the
// simulated values, and the listed calculated intensities equal the independent ones.
TEST_F(Single_Crystal, Time_Of_Flight_Data_Refine_Back_To_The_Simulated_Crystal) {
  for (const char* f : {"nacl_tof_sx_start.pcr", "nacl_tof_sx.int"})
    fs::copy_file(e2e::Examples_Folder() / f, dir_ / f);
  ASSERT_EQ(e2e::Run_Tarncon(dir_, {"nacl_tof_sx_start", "nacl_tof_sx"}), 0) << e2e::Read(dir_ / "screen.txt");
  const std::string sum = e2e::Read(dir_ / "nacl_tof_sx_start.sum");
  double scale = 0, s_scale = 0, ext = 0, s_ext = 0;
  ASSERT_TRUE(Value_After(sum, " => Scale factors ( 1: 6): ", scale, s_scale)) << sum;
  ASSERT_TRUE(Value_After(sum, " => Extinction parameters: ", ext, s_ext)) << sum;
  EXPECT_NEAR(scale, 2.5, 2.5e-3);
  EXPECT_NEAR(ext, 8.0, 2e-2);
  for (const auto& [atom, b] : {std::pair<std::string, double>{" Na  ", 0.6}, {" Cl  ", 0.5}}) {
    const std::size_t at = sum.find(atom, sum.find(" ==> ATOM PARAMETERS:"));
    ASSERT_NE(at, std::string::npos) << atom;
    std::string line = sum.substr(at, sum.find('\n', at) - at);
    std::size_t p = 0;
    for (int i = 0; i < 3; ++i) p = line.find(')', p) + 1;
    EXPECT_NEAR(std::stod(line.substr(p, line.find('(', p) - p)), b, 2e-3) << line;
  }
  EXPECT_NE(sum.find(" =>  N_eff Reflect.:     47 with I >"), std::string::npos) << sum;
  const std::string out = e2e::Read(dir_ / "nacl_tof_sx_start.out");
  EXPECT_NE(out.find(" -> T.O.F. Single Xtal data \n"), std::string::npos);
  EXPECT_NE(out.find(" -> Extinction correction of type: Shelx-like Isotropic"), std::string::npos);
  std::map<std::string, double> exact;
  {
    std::istringstream in(e2e::Read(fs::path(TARNVALE_TEST_DATA) / "nacl_tof_sx_exact.txt"));
    for (std::string l; std::getline(in, l);) {
      if (l.empty() || l[0] == '#') continue;
      std::istringstream v(l);
      int h, k, m;
      double lambda, tt, i;
      v >> h >> k >> m >> lambda >> tt >> i;
      exact[std::to_string(h) + " " + std::to_string(k) + " " + std::to_string(m)] = i;
    }
  }
  // The last listing: h k l ivk cod F2obs F2cal ...
  const std::size_t at = out.rfind(" => F2cal= scale*Corr*F2");
  ASSERT_NE(at, std::string::npos);
  std::istringstream in(out.substr(at));
  std::string l;
  std::getline(in, l);
  std::getline(in, l);
  int rows = 0;
  while (std::getline(in, l)) {
    std::istringstream v(l);
    int h, k, m, ivk, cod;
    double fo, fc;
    if (!(v >> h >> k >> m >> ivk >> cod >> fo >> fc)) break;
    const auto it = exact.find(std::to_string(h) + " " + std::to_string(k) + " " + std::to_string(m));
    ASSERT_NE(it, exact.end()) << l;
    EXPECT_NEAR(fc, it->second, 2e-3 * it->second) << l;
    ++rows;
  }
  EXPECT_EQ(rows, 47);
}

// Two phases of one pattern, each with its own file of contaminated data (the second in reverse
// order): the lambda/2 companions of the two phases keep slots of their own, so both phases
// fit their data equally well and refine the same fraction.
TEST_F(Single_Crystal, Two_Phases_Keep_Their_Own_Lambda_Half_Companions) {
  for (const char* f : {"nacl_sx_two.pcr", "nacl_sx_two1.hkl", "nacl_sx_two2.hkl"})
    fs::copy_file(e2e::Examples_Folder() / f, dir_ / f);
  ASSERT_EQ(e2e::Run_Tarncon(dir_, {"nacl_sx_two"}), 0) << e2e::Read(dir_ / "screen.txt");
  const std::string sum = e2e::Read(dir_ / "nacl_sx_two.sum");
  std::vector<double> chi2;
  for (std::size_t at = sum.find(" =>    Chi2(Intens): "); at != std::string::npos;
       at = sum.find(" =>    Chi2(Intens): ", at + 1))
    chi2.push_back(std::stod(sum.substr(at + 22, 10)));
  ASSERT_EQ(chi2.size(), 2u) << sum;
  EXPECT_LT(chi2[0], 2.0);
  EXPECT_NEAR(chi2[0], chi2[1], 0.02);
  const std::string out = e2e::Read(dir_ / "nacl_sx_two.out");
  // The Chi2 of a phase is the sum of its (Dif/sig)^2 over its observations less its five
  // parameters, and the global Chi2 of the run the sum of the phases' (each weighted by its
  // pattern's weight, 1 here): two equal fits give twice the Chi2 of one.
  const std::string head = " => F2cal= scale*Corr*F2";
  std::vector<double> from_rows;
  for (std::size_t at = out.rfind(head, out.rfind(head) - 1); at != std::string::npos; at = out.find(head, at + 1)) {
    std::istringstream rows(out.substr(out.find('\n', out.find('\n', at) + 1) + 1));
    double sum_sq = 0;
    int n = 0;
    for (std::string l; std::getline(rows, l);) {
      std::istringstream v(l);
      int h, k, m, ivk, cod;
      double fo, fc, fm, dif;
      if (!(v >> h >> k >> m >> ivk >> cod >> fo >> fc >> fm >> dif)) break;
      sum_sq += dif * dif;
      ++n;
    }
    ASSERT_EQ(n, 27);
    from_rows.push_back(sum_sq / (n - 5));
  }
  ASSERT_EQ(from_rows.size(), 2u);
  for (std::size_t k = 0; k < 2; ++k) EXPECT_NEAR(from_rows[k], chi2[k], 0.01) << "phase " << k + 1;
  const std::string global = " => Global user-weigthed Chi2 (Bragg contrib.): ";
  const std::size_t g = sum.rfind(global);
  ASSERT_NE(g, std::string::npos) << sum;
  EXPECT_NEAR(std::stod(sum.substr(g + global.size(), 10)), from_rows[0] + from_rows[1], 0.01);
  const std::size_t a = out.rfind("x-Lamb1_2    "), b = out.rfind("x-Lamb1_2_ph2_pat1");
  ASSERT_NE(a, std::string::npos);
  ASSERT_NE(b, std::string::npos);
  const double x1 = std::stod(out.substr(a + 9, 16)), x2 = std::stod(out.substr(b + 18, 16));
  EXPECT_NEAR(x1, 0.1, 0.04);
  EXPECT_NEAR(x1, x2, 1e-4);
}

// X-ray single-crystal data take f' and f'' at the wavelength of their intensity file, not at
// the pattern's (a single-crystal run gives none: its default is copper's): molybdenum data get
// the molybdenum column of the table, and a wavelength of no tube line the column of the line
// the anode rule chooses, which the listing names.
TEST_F(Single_Crystal, Xray_Dispersion_Is_Taken_At_The_Wavelength_Of_The_Data) {
  std::string pcr = e2e::Read(dir_ / "nacl_sx_start.pcr");
  const std::string neutrons = "\n   1   0   1   0   0   0   0   0   0   0   0   0   0   0   1";
  const std::size_t job = pcr.find(neutrons);
  ASSERT_NE(job, std::string::npos);
  pcr.replace(job, neutrons.size(), "\n   0   0   1   0   0   0   0   0   0   0   0   0   0   0   1");
  // No cycle: the neutron intensities are only a list of reflections for the X-ray model.
  const std::size_t cycles = pcr.find("\n 15  0.05");
  ASSERT_NE(cycles, std::string::npos);
  pcr.replace(cycles, 10, "\n  0  0.05");
  e2e::Write(dir_ / "nacl_sx_start.pcr", pcr);
  const std::string data = e2e::Read(dir_ / "nacl_sx.int");
  const std::string header = "\n  1.2000       0       0\n";
  ASSERT_NE(data.find(header), std::string::npos);
  quellix::scattering::Load_Anomalous_Table();
  struct Case {
    const char* lambda;
    int column;  // Cr, Fe, Cu, Mo, Ag: 0..4
    bool named;  // the listing names the line whose terms stand in
  };
  const Case cases[] = {{"0.71073", 3, false}, {"1.54060", 2, false}, {"0.80000", 3, true}, {"0.56090", 4, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lambda);
    std::string file = data;
    file.replace(file.find(header), header.size(), std::string("\n  ") + c.lambda + "       0       0\n");
    e2e::Write(dir_ / "nacl_sx.int", file);
    ASSERT_EQ(e2e::Run_Tarncon(dir_, {"nacl_sx_start", "nacl_sx"}), 0) << e2e::Read(dir_ / "screen.txt");
    const std::string out = e2e::Read(dir_ / "nacl_sx_start.out");
    // " CL     11.4604 ... 17.0000   0.1490   0.1580": f' and f'' close the species line.
    for (const auto& [label, z] : {std::pair<std::string, int>{"\n CL  ", 17}, {"\n NA  ", 11}}) {
      const std::size_t at = out.find(label, out.find(" => X-ray scattering coeff."));
      ASSERT_NE(at, std::string::npos) << label;
      std::istringstream line(out.substr(at + 1, out.find('\n', at + 1) - at - 1));
      std::string name;
      std::vector<double> v;
      line >> name;
      for (double x; line >> x;) v.push_back(x);
      ASSERT_EQ(v.size(), 13u) << name;
      float fp = 0.0f, fpp = 0.0f;
      ASSERT_TRUE(quellix::scattering::Get_Anomalous_Terms(z, c.column, fp, fpp));
      EXPECT_NEAR(v[11], fp, 5e-4) << name;
      EXPECT_NEAR(v[12], fpp, 5e-4) << name;
    }
    const bool named = out.find(
                           " => No f', f'' tabulated at the wavelength 0.80000 A: those of Mo K-alpha1 (0.70932 "
                           "A) are used") != std::string::npos;
    EXPECT_EQ(named, c.named);
  }
}

// The code of a reflection names its scale factor: with 24 scale factors on four lines of six,
// codes 22 to 24 take Scale22..Scale24 of the fourth line (the x-Lambda/2 line after the cell,
// which holds the same slots, gives zeros here). A code whose scale factor the control file does
// not give (25; 7 with the first line alone) is excluded and named, not fitted with a scale of 0.
TEST_F(Single_Crystal, Codes_Take_The_Scale_Factors_They_Name) {
  const std::string start = e2e::Read(dir_ / "nacl_sx_start.pcr");
  const std::string data = e2e::Read(dir_ / "nacl_sx.int");
  const std::string scale_line =
      "  1.60000   0.00000   0.00000   0.00000   0.00000   0.00000    1\n"
      "    11.00      0.00      0.00      0.00      0.00      0.00\n";
  ASSERT_NE(start.find(scale_line), std::string::npos);
  // Scale c is 2 + c/10.
  auto scale_lines = [](int count) {
    std::string t;
    for (int line = 0; line < (count + 5) / 6; ++line) {
      char buffer[80];
      for (int i = 1; i <= 6; ++i) {
        std::snprintf(buffer, sizeof buffer, " %9.5f", 2.0 + 0.1 * (6 * line + i));
        t += buffer;
      }
      if (line == 0) t += "   " + std::to_string(count);
      t += line == 0 ? "\n    11.00" : "\n     0.00";
      t += "      0.00      0.00      0.00      0.00      0.00\n";
    }
    return t;
  };
  // An observation's code, in the last field of its record.
  auto recode = [](std::string text, const std::string& hkl, int code) {
    const std::size_t at = text.find("\n" + hkl + " ");
    EXPECT_NE(at, std::string::npos) << hkl;
    const std::size_t end = text.find('\n', at + 1);
    char field[8];
    std::snprintf(field, sizeof field, "%3d", code);
    text.replace(end - 3, 3, field);
    return text;
  };
  struct Case {
    int count;
    std::vector<std::pair<std::string, int>> codes;   // a reflection and the code it is given
    std::vector<std::pair<std::string, int>> scaled;  // its equivalent of code 1 and the scale named
    std::string excluded;                             // the reflection listed without a scale factor
  };
  const Case cases[] = {
      {24,
       {{"   1   1  -1", 22}, {"   2   2  -2", 23}, {"   3   3  -3", 24}, {"   4   4   0", 25}},
       {{"   1   1   1", 22}, {"   2   2   2", 23}, {"   3   3   3", 24}},
       " -> Reflection: (   4   4   0) of code    25 has no scale factor (Num_ScaleFact 24) and is excluded"},
      {1,
       {{"   1   1  -1", 5}, {"   2   2  -2", 7}},
       {{"   1   1   1", 5}},
       " -> Reflection: (   2   2  -2) of code     7 has no scale factor (Num_ScaleFact  1) and is excluded"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    std::string pcr = start;
    pcr.replace(pcr.find(scale_line), scale_line.size(), scale_lines(c.count));
    pcr.replace(pcr.find("\n 15  0.05"), 10, "\n  0  0.05");
    e2e::Write(dir_ / "nacl_sx_start.pcr", pcr);
    std::string file = data;
    for (const auto& [hkl, code] : c.codes) file = recode(file, hkl, code);
    e2e::Write(dir_ / "nacl_sx.int", file);
    ASSERT_EQ(e2e::Run_Tarncon(dir_, {"nacl_sx_start", "nacl_sx"}), 0) << e2e::Read(dir_ / "screen.txt");
    const std::string out = e2e::Read(dir_ / "nacl_sx_start.out");
    // "   1   1  -1   0    22      12.7016      23.2087 ...": the code and F2cal of a reflection.
    auto listed = [&](const std::string& hkl, int& code, double& f2cal) {
      const std::size_t at = out.rfind("\n" + hkl + "   0 ");
      if (at == std::string::npos) return false;
      std::istringstream in(out.substr(at + 17));
      double f2obs = 0;
      return static_cast<bool>(in >> code >> f2obs >> f2cal);
    };
    // Equivalents have the same F2 and extinction: their F2cal stand as their scales.
    for (std::size_t i = 0; i < c.scaled.size(); ++i) {
      int code = 0, reference_code = 0;
      double f2cal = 0, reference = 0;
      ASSERT_TRUE(listed(c.codes[i].first, code, f2cal)) << c.codes[i].first;
      ASSERT_TRUE(listed(c.scaled[i].first, reference_code, reference)) << c.scaled[i].first;
      EXPECT_EQ(code, c.scaled[i].second);
      EXPECT_EQ(reference_code, 1);
      EXPECT_NEAR(f2cal / reference, (2.0 + 0.1 * code) / 2.1, 2e-4) << c.codes[i].first;
    }
    EXPECT_NE(out.find(c.excluded), std::string::npos) << out.substr(0, 4000);
    int code = -1;
    double f2cal = -1;
    const std::string hkl = c.excluded.substr(17, 12);
    ASSERT_TRUE(listed(hkl, code, f2cal)) << hkl;
    EXPECT_EQ(code, 0);
    EXPECT_NE(e2e::Read(dir_ / "screen.txt")
                  .find(" => Warning: 1 reflections of phase 1 carry codes of scale factors the control file "
                        "does not give and are excluded (listed)"),
              std::string::npos);
  }
}

TEST_F(Single_Crystal, Broken_Integrated_Intensity_Files_Stop_With_Their_Messages) {
  struct Row {
    const char* text;
    const char* message;
  };
  const Row rows[] = {
      {"NaCl\n! no format line at all\n", "Error reading the format item in the integrated intensity file"},
      {"NaCl\n(3i4,2f13.4,i3,4f8.4)\n  1.2000       0       0\n\n", "Zero reflections!!"},
      {"NaCl\n(3i4,2f13.4,i3,4f8.4)\n  1.2000       0       0     0.0   0.0     3\n", "Illegal UB-matrix switch"},
      {"NaCl\n(3i4,2f13.4,i3,4f8.4)\n  0.0000       0       0\n   2   0   0      10.0000       1.0000  1\n",
       "The wavelength of the integrated intensity file must be positive"},
      // A peak cluster beyond the reach of the wavelength (sin(theta) = 2.1).
      {"NaCl\n(3i4,2f13.4,i3,4f8.4)\n  1.2000       0       2   0.10000\n  20   0   0      10.0000       1.0000  1\n",
       "Error in the list of reflections"},
  };
  for (const Row& r : rows) {
    e2e::Write(dir_ / "nacl_sx.int", r.text);
    EXPECT_NE(e2e::Run_Tarncon(dir_, {"nacl_sx_start", "nacl_sx"}), 0) << r.text;
    const std::string screen = e2e::Read(dir_ / "screen.txt");
    EXPECT_NE(screen.find(r.message), std::string::npos) << screen;
  }
}

}  // namespace

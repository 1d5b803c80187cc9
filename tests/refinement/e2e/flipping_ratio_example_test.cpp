// The shipped flipping-ratio example (scripts/examples/make_flipping_example.py: an Fe3+ O ferromagnet whose
// polarised-neutron ratios R = I+/I- were computed with numpy from gemmi's scattering lengths
// and the published <j0>, <j2> fits; magnetic scale 1.0, <j2> weight 0.6) refines from its start
// (0.8, 0.0) back to those values; at the true model the listed ratios equal the independent
// ones, and the amplitudes recovered from the observed ratios equal the model's.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "tarncon_process.h"

namespace {

namespace fs = std::filesystem;

class Flipping_Ratios : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("tarncon_fr_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    const fs::path examples = e2e::Examples_Folder();
    for (const char* f : {"fr_fe.pcr", "fr_fe.int", "fr_fe_ub.int", "fr_fe_sim.pcr"})
      fs::copy_file(examples / f, dir_ / f);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Replaces one exact line of the control file.
  void Edit_Control(const std::string& from, const std::string& to) {
    std::string pcr = e2e::Read(dir_ / "fr_fe.pcr");
    const std::size_t at = pcr.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    pcr.replace(at, from.size(), to);
    e2e::Write(dir_ / "fr_fe.pcr", pcr);
  }
  fs::path dir_;
};

bool Value_After(const std::string& text, const std::string& label, double& value, double& sigma) {
  const std::size_t at = text.find(label);
  if (at == std::string::npos) return false;
  std::istringstream in(text.substr(at + label.size()));
  return static_cast<bool>(in >> value >> sigma);
}

// The <j2> weight of Fe3 and its sigma: the second value of the form-factor rows in the summary.
bool J2_Weight(const std::string& sum, double& value, double& sigma) {
  std::istringstream in(sum);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(" Fe3 ", 0) != 0) continue;
    // The row of seven form-factor values (the atom's other rows hold six or fewer numbers).
    std::istringstream v(line.substr(4));
    std::vector<double> row;
    for (double x = 0; v >> x;) row.push_back(x);
    if (row.size() != 7) continue;
    value = row[1];
    std::string next;
    if (!std::getline(in, next)) return false;
    std::istringstream s(next);
    double s0 = 0;
    return static_cast<bool>(s >> s0 >> sigma);
  }
  return false;
}

// Listing rows of the flipping ratios, (4I4,I6,10F12.4,A5,...): h k l -> the twelve columns from
// (I+/I-)obs to sin^2(alpha), and with Fou 6 Mag(Obs), Sig(Mag).
std::map<std::tuple<int, int, int>, std::vector<double>> Listed_Ratios(const std::string& out, bool fou6) {
  std::map<std::tuple<int, int, int>, std::vector<double>> rows;
  const std::string title = fou6 ? " => Flipping Ratios (I+/I-), Mag(A)&Mag(B) in 10^-12 cm, Mag(Obs) in uB:"
                                 : " => Flipping Ratios (I+/I-), Mag(A)&Mag(B) in 10^-12 cm:";
  std::size_t at = out.rfind(title);
  if (at == std::string::npos) return rows;
  std::istringstream in(out.substr(at));
  std::string line;
  std::getline(in, line);
  std::getline(in, line);
  while (std::getline(in, line) && line.size() > 150) {
    const int h = std::stoi(line.substr(0, 4)), k = std::stoi(line.substr(4, 4)), l = std::stoi(line.substr(8, 4));
    std::vector<double> v;
    for (int i = 0; i < 10; ++i) v.push_back(std::stod(line.substr(22 + 12 * i, 12)));
    std::istringstream tail(line.substr(142 + 5));
    double x = 0;
    while (tail >> x) v.push_back(x);
    rows[{h, k, l}] = v;
  }
  return rows;
}

TEST_F(Flipping_Ratios, Refine_Scale_And_Form_Factor_Back_To_The_Simulated_Values) {
  ASSERT_EQ(e2e::Run_Tarncon(dir_, {"fr_fe", "fr_fe"}), 0) << e2e::Read(dir_ / "screen.txt");
  const std::string sum = e2e::Read(dir_ / "fr_fe.sum");
  double scale = 0, s_scale = 0, c2 = 0, s_c2 = 0;
  ASSERT_TRUE(Value_After(sum, " => Scale factors ( 1: 6): ", scale, s_scale)) << sum;
  ASSERT_TRUE(J2_Weight(sum, c2, s_c2)) << sum;
  EXPECT_NEAR(scale, 1.0, 3 * s_scale);
  EXPECT_NEAR(scale, 1.0, 0.01);
  EXPECT_NEAR(c2, 0.6, 3 * s_c2);
  EXPECT_NEAR(c2, 0.6, 0.03);
  EXPECT_GT(s_scale, 0.0);
  const std::size_t c = sum.rfind(" =>    Chi2(I+/I-)       =");
  ASSERT_NE(c, std::string::npos);
  const double chi2 = std::stod(sum.substr(sum.find('=', c + 30) + 1));
  EXPECT_GT(chi2, 0.5);
  EXPECT_LT(chi2, 2.0);
  EXPECT_NE(sum.find(" =>  N_eff Reflect.:    127 with Rflip >"), std::string::npos);
  // The listing, the Hkl 2 reflection file (one row per observation), the sorted profile list.
  const std::string out = e2e::Read(dir_ / "fr_fe.out");
  EXPECT_NE(out.find(" -> Type of data:  Flipping Ratios  R= I+/I- have been input"), std::string::npos);
  EXPECT_EQ(Listed_Ratios(out, false).size(), 127u);
  std::istringstream hkl(e2e::Read(dir_ / "fr_fe.hkl"));
  std::string line;
  std::getline(hkl, line);
  EXPECT_EQ(line, " => Flipping Ratios (I+/I-):");
  std::getline(hkl, line);
  EXPECT_EQ(line.rfind("   h   k   l   cod  (I+/I-)obs  (I+/I-)cal    Dif/sig      Nucl(A)", 0), 0u);
  int rows = 0;
  while (std::getline(hkl, line)) {
    std::istringstream v(line);
    int h, k, l, cod;
    double ro, rc, d;
    ASSERT_TRUE(v >> h >> k >> l >> cod >> ro >> rc >> d) << line;
    EXPECT_EQ(cod, 1);
    ++rows;
  }
  EXPECT_EQ(rows, 127);
  std::istringstream prf(e2e::Read(dir_ / "fr_fe.prf"));
  std::getline(prf, line);
  std::getline(prf, line);
  rows = 0;
  double last = 0;
  while (std::getline(prf, line)) {
    const double s = std::stod(line.substr(0, 12));
    EXPECT_GE(s, last);
    last = s;
    ++rows;
  }
  EXPECT_EQ(rows, 127);
  EXPECT_TRUE(fs::exists(dir_ / "fr_fe_bad_refl.hkl"));
}

// The set-up's scale estimate (summed observations over summed calculations) measures nothing
// for flipping ratios: a start far off is left to the cycles, which reach the same minimum.
TEST_F(Flipping_Ratios, Magnetic_Scale_Is_Not_Rescaled_By_Summed_Ratios) {
  Edit_Control("  0.80000   0.00000   0.00000   0.00000   0.00000   0.00000    1",
               "  0.20000   0.00000   0.00000   0.00000   0.00000   0.00000    1");
  ASSERT_EQ(e2e::Run_Tarncon(dir_, {"fr_fe", "fr_fe"}), 0) << e2e::Read(dir_ / "screen.txt");
  EXPECT_EQ(e2e::Read(dir_ / "screen.txt").find("rescaled by the observed/calculated ratio"), std::string::npos);
  double scale = 0, s_scale = 0;
  ASSERT_TRUE(Value_After(e2e::Read(dir_ / "fr_fe.sum"), " => Scale factors ( 1: 6): ", scale, s_scale));
  EXPECT_NEAR(scale, 1.0, 3 * s_scale);
}

TEST_F(Flipping_Ratios, An_Orientation_Matrix_Gives_The_Same_Polarisation_Factors) {
  ASSERT_EQ(e2e::Run_Tarncon(dir_, {"fr_fe", "fr_fe"}), 0) << e2e::Read(dir_ / "screen.txt");
  const auto given = Listed_Ratios(e2e::Read(dir_ / "fr_fe.out"), false);
  fs::copy_file(dir_ / "fr_fe.int", dir_ / "fr_fe_q.int");
  // Start again from the shipped control file (the run rewrote it with the refined values).
  fs::copy_file(e2e::Examples_Folder() / "fr_fe.pcr", dir_ / "fr_fe.pcr", fs::copy_options::overwrite_existing);
  ASSERT_EQ(e2e::Run_Tarncon(dir_, {"fr_fe", "fr_fe_ub"}), 0) << e2e::Read(dir_ / "screen.txt");
  const auto computed = Listed_Ratios(e2e::Read(dir_ / "fr_fe.out"), false);
  ASSERT_EQ(computed.size(), given.size());
  for (const auto& [hkl, v] : given) {
    const auto& w = computed.at(hkl);
    EXPECT_NEAR(w[11], v[11], 1e-4);  // q = sin^2(alpha)
    EXPECT_NEAR(w[1], v[1], 1e-3 * v[1]);
  }
}

TEST_F(Flipping_Ratios, Ratios_At_The_True_Model_Equal_The_Independent_Ones) {
  // The noise-free ratios as observations, the control file at the true values, nothing refined,
  // and the maximum-entropy switch (Fou 6) for the amplitudes recovered from the ratios.
  std::ifstream exact(fs::path(TARNVALE_TEST_DATA) / "fr_fe_exact.txt");
  std::string line;
  std::ostringstream file;
  file << "exact ratios\n(3i4,2f13.4,i3,5f8.4)\n  0.8400       2       0   0.95000   0.93000    0    0    0\n";
  std::map<std::tuple<int, int, int>, double> reference;
  while (std::getline(exact, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream v(line);
    int h, k, l;
    double q, r;
    ASSERT_TRUE(v >> h >> k >> l >> q >> r);
    reference[{h, k, l}] = r;
    char rec[96];
    std::snprintf(rec, sizeof rec, "%4d%4d%4d%13.6f%13.4f%3d%8.4f\n", h, k, l, r, 0.01 * r + 0.005, 1, q);
    file << rec;
  }
  ASSERT_EQ(reference.size(), 127u);
  e2e::Write(dir_ / "exact.int", file.str());
  Edit_Control("   0   0   1   0   1   0   0   0   0   1   0   0   0   2   0   0   0",
               "   0   0   1   0   1   0   0   0   0   1   0   0   0   2   6   0   0");
  Edit_Control("      2    !Number of refined parameters", "      0    !Number of refined parameters");
  Edit_Control("  0.80000   0.00000   0.00000   0.00000   0.00000   0.00000    1\n    11.00",
               "  1.00000   0.00000   0.00000   0.00000   0.00000   0.00000    1\n     0.00");
  Edit_Control("   1.00000   0.00000   0.00000   0.00000   0.00000   0.00000   0.00000\n      0.00     21.00",
               "   1.00000   0.60000   0.00000   0.00000   0.00000   0.00000   0.00000\n      0.00      0.00");
  ASSERT_EQ(e2e::Run_Tarncon(dir_, {"fr_fe", "exact"}), 0) << e2e::Read(dir_ / "screen.txt");
  const auto listed = Listed_Ratios(e2e::Read(dir_ / "fr_fe.out"), true);
  ASSERT_EQ(listed.size(), reference.size());
  int recovered = 0;
  for (const auto& [hkl, r] : reference) {
    const auto& v = listed.at(hkl);
    ASSERT_GE(v.size(), 14u);
    EXPECT_NEAR(v[1], r, 2e-4 * r) << std::get<0>(hkl) << std::get<1>(hkl) << std::get<2>(hkl);
    EXPECT_NEAR(v[2], 0.0, 0.02);  // Dif/sig
    // Mag(Obs) from the observed ratio against the model's Mag(A) (both in Bohr magnetons).
    if (std::fabs(v[12]) > 0.0) {
      EXPECT_NEAR(std::fabs(v[12]), std::fabs(v[5]), 2e-3 + 2e-3 * std::fabs(v[5]));
      ++recovered;
    }
  }
  EXPECT_GT(recovered, 100);
  const std::string sum = e2e::Read(dir_ / "fr_fe.sum");
  const std::size_t m = sum.find(" =>    R_Mag-factor      =");
  ASSERT_NE(m, std::string::npos) << sum;
  EXPECT_LT(std::stod(sum.substr(sum.find('=', m + 30) + 1)), 0.1);
}

// The simulation mode (Cry 4) at the true model, with the UB matrix of the shipped data: every
// written ratio equals the independent numpy ratio of its reflection (tests/data/fr_fe_exact.txt,
// q from the orientation matrix); the file, given back as the data of the refinement, reads back
// with its q and ratios and returns the simulated scale and <j2> weight.
TEST_F(Flipping_Ratios, Simulated_File_Agrees_With_Numpy_And_Refines_Back) {
  ASSERT_EQ(e2e::Run_Tarncon(dir_, {"fr_fe_sim"}), 0) << e2e::Read(dir_ / "screen.txt");
  EXPECT_NE(e2e::Read(dir_ / "screen.txt").find("Simulation of flipping ratios"), std::string::npos);
  std::map<std::tuple<int, int, int>, std::pair<double, double>> exact;  // q, R
  {
    std::istringstream in(e2e::Read(fs::path(TARNVALE_TEST_DATA) / "fr_fe_exact.txt"));
    for (std::string l; std::getline(in, l);) {
      if (l.empty() || l[0] == '#') continue;
      std::istringstream v(l);
      int h, k, m;
      double q, r;
      ASSERT_TRUE(v >> h >> k >> m >> q >> r);
      exact[{h, k, m}] = {q, r};
    }
  }
  const std::string sim = e2e::Read(dir_ / "fr_fe_sim.int");
  std::istringstream in(sim);
  std::string line;
  std::getline(in, line);
  std::getline(in, line);
  EXPECT_EQ(line, "(3i4,2f13.4,i3,4f8.4)");
  std::getline(in, line);
  std::getline(in, line);
  {
    std::istringstream header(line);
    double lambda = 0, pp = 0, pm = 0;
    int type = -1, ipow = -1, ub = -1;
    ASSERT_TRUE(header >> lambda >> type >> ipow >> pp >> pm >> ub) << line;
    EXPECT_EQ(type, 2);
    EXPECT_EQ(ub, 1);
    EXPECT_NEAR(pp, 0.95, 1e-6);
    EXPECT_NEAR(pm, 0.93, 1e-6);
  }
  int records = 0, on_axis = 0;
  std::vector<std::tuple<int, int, int, double>> written;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '!' || line.size() < 40) continue;
    const int h = std::abs(std::stoi(line.substr(0, 4))), k = std::abs(std::stoi(line.substr(4, 4))),
              l = std::abs(std::stoi(line.substr(8, 4)));
    const double r = std::stod(line.substr(12, 13));
    EXPECT_NEAR(std::stod(line.substr(25, 13)), 0.1, 1e-6) << line;
    written.emplace_back(h, k, l, r);
    if (h + k == 0) {  // on the field axis the beam sees no magnetic part
      EXPECT_NEAR(r, 1.0, 1e-4) << line;
      ++on_axis;
      continue;
    }
    const auto it = exact.find({h, k, l});
    ASSERT_NE(it, exact.end()) << line;
    EXPECT_NEAR(r, it->second.second, 2e-4 * it->second.second) << line;
    EXPECT_NEAR(std::stod(line.substr(49, 8)), it->second.first, 1e-4) << line;  // q of the UB matrix
    ++records;
  }
  EXPECT_GE(records, 25) << sim;
  EXPECT_LE(on_axis, 1);
  // The written file as the observations of the refinement from the shipped start (0.8, 0.0).
  fs::copy_file(dir_ / "fr_fe_sim.int", dir_ / "fr_sim.int");
  ASSERT_EQ(e2e::Run_Tarncon(dir_, {"fr_fe", "fr_sim"}), 0) << e2e::Read(dir_ / "screen.txt");
  const std::string sum = e2e::Read(dir_ / "fr_fe.sum");
  double scale = 0, s_scale = 0, c2 = 0, s_c2 = 0;
  ASSERT_TRUE(Value_After(sum, " => Scale factors ( 1: 6): ", scale, s_scale)) << sum;
  ASSERT_TRUE(J2_Weight(sum, c2, s_c2)) << sum;
  EXPECT_NEAR(scale, 1.0, 2e-3);
  EXPECT_NEAR(c2, 0.6, 5e-3);
  // Read back, each observation is the written ratio with its q.
  const auto listed = Listed_Ratios(e2e::Read(dir_ / "fr_fe.out"), false);
  EXPECT_EQ(listed.size(), written.size());
  for (const auto& [h, k, l, r] : written) {
    const auto it = listed.find({h, k, l});
    ASSERT_NE(it, listed.end()) << h << k << l;
    EXPECT_NEAR(it->second[0], r, 1e-4) << h << k << l;
    if (h + k != 0) {
      EXPECT_NEAR(it->second[11], exact.at({h, k, l}).first, 1e-4);
    }
  }
}

}  // namespace

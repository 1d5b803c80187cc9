// The peak list of a whole run against the map's own extrema: the Patterson map of ZnO (a
// hexagonal cell, whose thirds no grid of powers of two holds; structure factors from
// scripts/reference/make_fourier_acentric_reference.py), every entry an extremum of the direct sum
// of its coefficients at the place and height the list gives, listed once, in the order of the
// magnitudes of the heights printed, and the n highest of them, which a longer list begins with
// and among which are the strongest maxima that an independent search finds
// (scripts/oracles/fourier_map_numpy.py).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

#include "fourier_state.h"
#include "geometry/basic_measures.h"
#include "map_files.h"
#include "spacegroups/operator_algebra.h"
#include "spacegroups/set_spacegroup.h"

namespace {

namespace fs = std::filesystem;
using fourier_test::Lines;
using fourier_test::Peak;
using fourier_test::Words;
using quellix::testing_support::Fresh_Tool_Folder;
using quellix::testing_support::Read_Text_File;
using quellix::testing_support::Run_Tool;

constexpr double Pi = 3.14159265358979323846;

struct Patterson {
  quellix::metrics::Cell_Type cell;
  quellix::spacegroups::Spg_Type group, symmetry;  // the crystal's group and the Patterson's
  double f000 = 0;
  std::map<std::array<int, 3>, double> terms;  // Fo^2 of every equivalent and Friedel mate
};

// The extremum of the direct sum P(u) = (F000 + sum of Fo^2 cos(2 pi h.u)) / V nearest u, by Newton's
// steps on its analytic gradient and Hessian; its height, and whether it is a maximum (-1: a
// minimum, 0: a saddle point).
double Direct_Extremum(const Patterson& p, std::array<double, 3>& u, int& kind) {
  double value = 0, H[3][3] = {};
  for (int step = 0; step < 30; ++step) {
    double g[3] = {};
    value = p.f000;
    for (auto& row : H)
      for (double& v : row) v = 0;
    for (const auto& [h, f2] : p.terms) {
      const double arg = 2 * Pi * (h[0] * u[0] + h[1] * u[1] + h[2] * u[2]);
      value += f2 * std::cos(arg);
      for (int a = 0; a < 3; ++a) {
        g[a] -= 2 * Pi * h[a] * f2 * std::sin(arg);
        for (int b = 0; b < 3; ++b) H[a][b] -= 4 * Pi * Pi * h[a] * h[b] * f2 * std::cos(arg);
      }
    }
    const auto det3 = [](const double m[3][3]) {
      return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
             m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    };
    const double det = det3(H);
    double d[3];
    for (int c = 0; c < 3; ++c) {
      double m[3][3];
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m[i][j] = j == c ? -g[i] : H[i][j];
      d[c] = det3(m) / det;
    }
    const double longest = std::max({std::fabs(d[0]), std::fabs(d[1]), std::fabs(d[2])});
    const double scale = longest > 0.01 ? 0.01 / longest : 1.0;
    for (int a = 0; a < 3; ++a) u[a] += scale * d[a];
    if (longest < 1e-10) break;
  }
  const double m1 = H[0][0], m2 = H[0][0] * H[1][1] - H[0][1] * H[1][0];
  const double m3 = H[0][0] * (H[1][1] * H[2][2] - H[1][2] * H[2][1]) -
                    H[0][1] * (H[1][0] * H[2][2] - H[1][2] * H[2][0]) +
                    H[0][2] * (H[1][0] * H[2][1] - H[1][1] * H[2][0]);
  kind = m1 < 0 && m2 > 0 && m3 < 0 ? 1 : (m1 > 0 && m2 > 0 && m3 > 0 ? -1 : 0);
  return value / p.cell.Volume;
}

// The distance in angstrom from x to the nearest image of y in the Patterson symmetry.
double Distance_To_Images(const Patterson& p, const double x[3], const double y[3]) {
  return fourier_test::Distance_To_Images(p.cell, p.symmetry, x, y);
}

class Patterson_Peaks : public ::testing::Test {
 protected:
  fs::path dir_;
  Patterson p_;
  std::map<std::string, std::string> reference_;

  void SetUp() override {
    const fs::path data = fs::path(TARNVALE_TEST_DATA) / "fourier" / "acentric";
    dir_ = Fresh_Tool_Folder("fourier_peaks", ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::copy_file(data / "zno_patt.fou", dir_ / "zno_patt.fou");
    for (const auto& line : Lines(Read_Text_File(data / "zno_patt_ref.txt")))
      if (!line.empty() && line[0] != '#') reference_[line.substr(0, line.find(' '))] = line.substr(line.find(' ') + 1);
    const auto c = Words(reference_["cell"]);
    ASSERT_EQ(c.size(), 6u);
    quellix::metrics::Set_Cell_From_Parameters({std::stof(c[0]), std::stof(c[1]), std::stof(c[2])},
                                               {std::stof(c[3]), std::stof(c[4]), std::stof(c[5])}, p_.cell);
    quellix::spacegroups::Set_SpaceGroup(reference_["group"], p_.group);
    ASSERT_TRUE(fourier::Patterson_Group(p_.group, p_.symmetry));
    p_.f000 = std::stod(reference_["f000"]);
    for (const auto& line : Lines(Read_Text_File(data / "zno_patt.fou"))) {
      const auto w = Words(line);
      if (w.size() != 6 || w[0] == "h") continue;
      const int h[3] = {std::stoi(w[0]), std::stoi(w[1]), std::stoi(w[2])};
      const double f2 = std::stod(w[3]) * std::stod(w[3]);
      for (const auto& op : p_.group.Operators) {
        std::array<int, 3> e{};
        for (int j = 0; j < 3; ++j)
          e[j] = h[0] * op.Rotation[0][j] + h[1] * op.Rotation[1][j] + h[2] * op.Rotation[2][j];
        p_.terms[e] = f2;
        p_.terms[{-e[0], -e[1], -e[2]}] = f2;
      }
    }
    ASSERT_GT(p_.terms.size(), 200u);
  }

  // The peaks of a Patterson run asking for `count`.
  std::vector<Peak> Run(int count) {
    const std::string code = "patt" + std::to_string(count);
    std::ofstream(dir_ / (code + ".inp")) << "titl ZnO Patterson\ncell " << reference_["cell"] << "\nspgr "
                                          << reference_["group"] << "\nfour patt fosq\nf000 " << reference_["f000"]
                                          << "\ngrid " << reference_["grid"] << "\nfile fou zno_patt.fou\n"
                                          << "scan " << count << "\nend\n";
    EXPECT_EQ(Run_Tool(dir_, FOURIER_EXE, {code}), 0) << Read_Text_File(dir_ / "screen.txt");
    return fourier_test::Read_Peaks(dir_ / (code + ".pks"));
  }
};

TEST_F(Patterson_Peaks, EveryEntryIsAnExtremumAtItsPlaceAndHeightListedOnceInTheOrderOfItsHeight) {
  const auto peaks = Run(16);
  ASSERT_EQ(peaks.size(), 16u);
  int minima = 0;
  for (std::size_t i = 0; i < peaks.size(); ++i) {
    const Peak& e = peaks[i];
    SCOPED_TRACE("Pk_" + std::to_string(i + 1));
    std::array<double, 3> u = {e.x[0], e.x[1], e.x[2]};
    int kind = 0;
    const double height = Direct_Extremum(p_, u, kind);
    EXPECT_EQ(kind, e.height > 0 ? 1 : -1) << "no extremum of that sign";
    const double top[3] = {u[0], u[1], u[2]};
    EXPECT_LT(Distance_To_Images(p_, e.x, top), 0.02);
    EXPECT_NEAR(e.height, height, 0.01 * std::fabs(height));
    if (e.height < 0) ++minima;
    if (i > 0) {
      EXPECT_LE(std::fabs(e.height), std::fabs(peaks[i - 1].height));
    }
    for (std::size_t j = 0; j < i; ++j) EXPECT_GT(Distance_To_Images(p_, e.x, peaks[j].x), 0.25) << "Pk_" << j + 1;
  }
  // The ripples around the origin's peak are among the strongest extrema.
  EXPECT_GT(minima, 0);
}

TEST_F(Patterson_Peaks, TheListOfNIsTheStartOfALongerOneAndHoldsTheStrongestMaxima) {
  const auto shorter = Run(10), longer = Run(24);
  ASSERT_EQ(shorter.size(), 10u);
  ASSERT_EQ(longer.size(), 24u);
  for (std::size_t i = 0; i < shorter.size(); ++i) {
    EXPECT_LT(Distance_To_Images(p_, shorter[i].x, longer[i].x), 1e-3) << i;
    EXPECT_NEAR(shorter[i].height, longer[i].height, 1e-6 * std::fabs(longer[i].height)) << i;
  }
  // Every maximum of the independent search above the lowest of the ten is one of them.
  const auto c = Words(reference_["cell"]), n = Words(reference_["grid"]);
  std::vector<std::string> args = {(fs::path(TARNVALE_SOURCE_DIR) / "scripts/oracles/fourier_map_numpy.py").string(),
                                   "zno_patt.fou", "h,k,l,fo", reference_["group"]};
  args.insert(args.end(), c.begin(), c.end());
  args.insert(args.end(), n.begin(), n.end());
  args.insert(args.end(), {reference_["f000"], "patt", "oracle.f32", "--peaks", "16"});
  ASSERT_EQ(Run_Tool(dir_, "/usr/bin/python3", args), 0) << Read_Text_File(dir_ / "screen.txt");
  const double lowest = std::fabs(shorter.back().height);
  int strong = 0;
  for (const auto& line : Lines(Read_Text_File(dir_ / "screen.txt"))) {
    const auto w = Words(line);
    if (w.size() != 6 || w[0] != "peak" || std::stod(w[4]) < 1.001 * lowest) continue;
    ++strong;
    const double x[3] = {std::stod(w[1]), std::stod(w[2]), std::stod(w[3])};
    bool listed = false;
    for (const auto& e : shorter) listed = listed || Distance_To_Images(p_, e.x, x) < 0.02;
    EXPECT_TRUE(listed) << line;
  }
  EXPECT_GE(strong, 4);
}

}  // namespace

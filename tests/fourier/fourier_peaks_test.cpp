// The peaks of a map: heights and positions between the grid points (hexagonal and trigonal
// cells, whose thirds no power-of-two grid holds), their sites and site-occupancy factors against
// a direct sum of the same coefficients, the Patterson symmetry, and the map of a centrosymmetric
// group from structure factors with anomalous terms.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <set>
#include <sstream>

#include "fourier_state.h"
#include "geometry/basic_measures.h"
#include "spacegroups/orbits.h"
#include "spacegroups/set_spacegroup.h"

namespace {

using fourier::Fourier;
constexpr double Pi = 3.14159265358979323846;

struct Atom_Site {
  const char* name;
  double x, y, z;
  double z_number;
  double occ;  // expected site-occupancy factor: site multiplicity over general multiplicity
};

struct Structure {
  const char* symbol;
  std::array<float, 6> cell;
  std::vector<Atom_Site> atoms;
  double smax;
};

void Set_Model(const Structure& s) {
  fourier::Init_Fourier_Settings();
  quellix::metrics::Set_Cell_From_Parameters({s.cell[0], s.cell[1], s.cell[2]}, {s.cell[3], s.cell[4], s.cell[5]},
                                             Fourier.Fourier_Cell);
  quellix::spacegroups::Reset_Error_Symmetry();
  quellix::spacegroups::Set_SpaceGroup(s.symbol, Fourier.Fourier_SpG);
  ASSERT_FALSE(quellix::spacegroups::Symmetry_Error_Flag) << s.symbol;
}

// Structure factors of every reflection of the sphere s <= smax of atoms with the scattering
// factor f(s) = (Z + f' + i f'') exp(-B s^2), B = 3.5 A^2 for the fall of the scattering factors
// with the displacements, summed over every operator of the group (an atom on a special position
// counts once per operator, which the reference sums below share).
std::complex<double> Structure_Factor(const std::array<int, 3>& h, const Structure& s, double s2,
                                      std::complex<double> dispersion = 0) {
  std::complex<double> sum = 0;
  for (const auto& a : s.atoms) {
    const std::complex<double> f = (a.z_number + dispersion) * std::exp(-3.5 * s2);
    for (const auto& op : Fourier.Fourier_SpG.Operators) {
      const auto& R = op.Rotation;
      const double p[3] = {a.x, a.y, a.z};
      double phase = 0;
      for (int i = 0; i < 3; ++i)
        phase += h[i] * (R[i][0] * p[0] + R[i][1] * p[1] + R[i][2] * p[2] + op.Translation[i]);
      sum += f * std::polar(1.0, 2 * Pi * phase);
    }
  }
  return sum;
}

// Lists the sphere's reflections in the program's records (the phase in degrees) and keeps them
// for the direct sums.
std::vector<std::pair<std::array<int, 3>, std::complex<double>>> List_Reflections(const Structure& s,
                                                                                  std::complex<double> dispersion = 0) {
  std::vector<std::pair<std::array<int, 3>, std::complex<double>>> sphere;
  const auto& cell = Fourier.Fourier_Cell;
  const int hmax[3] = {static_cast<int>(2 * s.smax * cell.Lengths[0]) + 1,
                       static_cast<int>(2 * s.smax * cell.Lengths[1]) + 1,
                       static_cast<int>(2 * s.smax * cell.Lengths[2]) + 1};
  for (int h = -hmax[0]; h <= hmax[0]; ++h)
    for (int k = -hmax[1]; k <= hmax[1]; ++k)
      for (int l = -hmax[2]; l <= hmax[2]; ++l) {
        if (h == 0 && k == 0 && l == 0) continue;
        const double q[3] = {double(h), double(k), double(l)};
        double s2 = 0;
        for (int i = 0; i < 3; ++i)
          for (int j = 0; j < 3; ++j) s2 += q[i] * cell.GR[i][j] * q[j];
        s2 /= 4;  // (sin(theta)/lambda)^2
        if (s2 > s.smax * s.smax) continue;
        const auto F = Structure_Factor({h, k, l}, s, s2, dispersion);
        if (std::abs(F) < 1e-6) continue;
        fourier::Fourier_Reflection r;
        r.H = h, r.K = k, r.L = l;
        r.Fo = r.Fc = static_cast<float>(std::abs(F));
        r.Phase = static_cast<float>(std::fmod(std::arg(F) * 180 / Pi + 360.0, 360.0));
        r.A = static_cast<float>(F.real());
        r.B = static_cast<float>(F.imag());
        r.S = static_cast<float>(std::sqrt(s2));
        Fourier.Fourier_Reflections.push_back(r);
        sphere.push_back({{h, k, l}, F});
      }
  Fourier.S_Min = 0;
  Fourier.S_Max = static_cast<float>(s.smax);
  return sphere;
}

// rho(x) = (1/V) sum over the sphere of F(h) exp(-2 pi i h.x), every reflection listed once.
double Direct_Density(const std::vector<std::pair<std::array<int, 3>, std::complex<double>>>& sphere,
                      const std::array<double, 3>& x) {
  double sum = 0;
  for (const auto& [h, F] : sphere)
    sum += (F * std::polar(1.0, -2 * Pi * (h[0] * x[0] + h[1] * x[1] + h[2] * x[2]))).real();
  return sum / Fourier.Fourier_Cell.Volume;
}

// The maximum of the direct sum nearest x, by Newton steps on its analytic gradient and
// Hessian: the map's own peak, which an atom's neighbours can pull off the atom a little.
double Direct_Maximum(const std::vector<std::pair<std::array<int, 3>, std::complex<double>>>& sphere,
                      std::array<double, 3>& x) {
  for (int step = 0; step < 8; ++step) {
    double g[3] = {}, H[3][3] = {};
    for (const auto& [h, F] : sphere) {
      const std::complex<double> t = F * std::polar(1.0, -2 * Pi * (h[0] * x[0] + h[1] * x[1] + h[2] * x[2]));
      for (int i = 0; i < 3; ++i) {
        g[i] += 2 * Pi * h[i] * t.imag();
        for (int j = 0; j < 3; ++j) H[i][j] -= 4 * Pi * Pi * h[i] * h[j] * t.real();
      }
    }
    const double det = H[0][0] * (H[1][1] * H[2][2] - H[1][2] * H[2][1]) -
                       H[0][1] * (H[1][0] * H[2][2] - H[1][2] * H[2][0]) +
                       H[0][2] * (H[1][0] * H[2][1] - H[1][1] * H[2][0]);
    for (int c = 0; c < 3; ++c) {
      double m[3][3];
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m[i][j] = j == c ? -g[i] : H[i][j];
      x[c] += (m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
               m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0])) /
              det;
    }
  }
  return Direct_Density(sphere, x);
}

// Distance in angstrom from a peak to the nearest image of an atom.
double Distance_To_Atom(const std::array<float, 5>& peak, const Atom_Site& a) {
  double best = 1e9;
  for (const auto& op : Fourier.Fourier_SpG.Operators) {
    quellix::Vec3f d{};
    const double p[3] = {a.x, a.y, a.z};
    for (int i = 0; i < 3; ++i) {
      const double y =
          op.Rotation[i][0] * p[0] + op.Rotation[i][1] * p[1] + op.Rotation[i][2] * p[2] + op.Translation[i] - peak[i];
      d[i] = static_cast<float>(y - std::round(y));
    }
    best = std::min(best, double{quellix::geometry::Calc_Distance_Cell({}, d, Fourier.Fourier_Cell)});
  }
  return best;
}

// Hexagonal and trigonal structures with atoms on the three-fold axes, at thirds of the cell
// and on the six-fold axis: every atom is a peak at the map's maximum next to it (to 0.01 A),
// its height within 1 % of the maximum's and its site-occupancy factor the atom's own.
TEST(FourierPeaks, HexagonalAndTrigonalPeaksHaveTheirHeightsAndSites) {
  const std::vector<Structure> structures = {
      // Bi2Te3, R -3 m on hexagonal axes: Te1 on 3a, Bi and Te2 on 6c.
      {"R -3 m",
       {4.386f, 4.386f, 30.497f, 90, 90, 120},
       {{"Bi", 0, 0, 0.4001, 83, 6.0 / 36}, {"Te1", 0, 0, 0, 52, 3.0 / 36}, {"Te2", 0, 0, 0.2095, 52, 6.0 / 36}},
       0.7},
      // NiAs, P 63/m m c: Ni on 2a, As on 2c at (1/3, 2/3, 1/4).
      {"P 63/m m c",
       {3.619f, 3.619f, 5.034f, 90, 90, 120},
       {{"As", 1.0 / 3, 2.0 / 3, 0.25, 33, 2.0 / 24}, {"Ni", 0, 0, 0, 28, 2.0 / 24}},
       0.8},
      // ZnO (wurtzite), P 63 m c: both atoms on 2b (1/3, 2/3, z).
      {"P 63 m c",
       {3.25f, 3.25f, 5.207f, 90, 90, 120},
       {{"Zn", 1.0 / 3, 2.0 / 3, 0, 30, 2.0 / 12}, {"O", 1.0 / 3, 2.0 / 3, 0.382, 8, 2.0 / 12}},
       0.8},
  };
  for (const auto& s : structures) {
    SCOPED_TRACE(s.symbol);
    Set_Model(s);
    const auto sphere = List_Reflections(s);
    std::array<int, 3> abs_max{};
    for (const auto& r : Fourier.Fourier_Reflections) {
      abs_max[0] = std::max(abs_max[0], std::abs(r.H));
      abs_max[1] = std::max(abs_max[1], std::abs(r.K));
      abs_max[2] = std::max(abs_max[2], std::abs(r.L));
    }
    ASSERT_TRUE(fourier::Set_Fourier_Grid({s.cell[0], s.cell[1], s.cell[2]}, abs_max, false, Fourier.Grid_Divisions));
    fourier::Calc_Fourier_Map_FFT();
    ASSERT_FALSE(Fourier.Fourier_Error);
    int n = static_cast<int>(s.atoms.size());
    std::vector<std::array<float, 5>> peaks;
    fourier::Search_Density_Peaks(Fourier.Rho, Fourier.Grid_Divisions, Fourier.Fourier_SpG, Fourier.Fourier_Cell, n,
                                  peaks);
    ASSERT_EQ(n, static_cast<int>(s.atoms.size()));
    std::set<std::string> found;
    for (const auto& p : peaks) {
      const Atom_Site* atom = nullptr;
      for (const auto& a : s.atoms)
        if (Distance_To_Atom(p, a) < 0.1) atom = &a;
      ASSERT_NE(atom, nullptr) << p[0] << " " << p[1] << " " << p[2];
      found.insert(atom->name);
      std::array<double, 3> top = {p[0], p[1], p[2]};
      const double height = Direct_Maximum(sphere, top);
      quellix::Vec3f d{};
      for (int i = 0; i < 3; ++i) d[i] = static_cast<float>(top[i] - p[i] - std::round(top[i] - p[i]));
      EXPECT_LT(quellix::geometry::Calc_Distance_Cell({}, d, Fourier.Fourier_Cell), 0.01) << atom->name;
      EXPECT_NEAR(p[3], height, 0.01 * height) << atom->name;
      EXPECT_NEAR(quellix::spacegroups::Get_Occupancy_Factor({p[0], p[1], p[2]}, Fourier.Fourier_SpG), atom->occ, 1e-6)
          << atom->name;
    }
    EXPECT_EQ(found.size(), s.atoms.size());
  }
}

// A Gaussian between the grid points, tilted against the axes, is recovered exactly; an atom
// peak moved onto its site.
TEST(FourierPeaks, InterpolationAndSitesOfSinglePeaks) {
  const std::array<int, 3> n = {16, 16, 16};
  const std::array<double, 3> centre = {0.3271, 0.6012, 0.1434};
  std::vector<float> rho(16 * 16 * 16);
  for (int k = 0; k < 16; ++k)
    for (int j = 0; j < 16; ++j)
      for (int i = 0; i < 16; ++i) {
        double d[3] = {i / 16.0 - centre[0], j / 16.0 - centre[1], k / 16.0 - centre[2]};
        for (double& v : d) v -= std::round(v);
        const double q =
            900 * d[0] * d[0] + 700 * d[1] * d[1] + 1100 * d[2] * d[2] + 400 * d[0] * d[1] - 300 * d[1] * d[2];
        rho[i + 16 * (j + 16 * k)] = static_cast<float>(-250 * std::exp(-q));
      }
  // Found a step away: fitted again where the peak is; a negative peak keeps its sign.
  const auto peak = fourier::Interpolate_Peak(rho, n, {0.25f, 0.5625f, 0.125f});
  for (int a = 0; a < 3; ++a) EXPECT_NEAR(peak.x[a], centre[a], 1e-4) << a;
  EXPECT_NEAR(peak.height, -250, 0.01);
  EXPECT_TRUE(peak.converged && peak.gaussian);
  // The search takes the Gaussian's minimum of a peak narrower than the grid (a spline through
  // these values would ring, 0.2 grid steps and 60 % off).
  quellix::spacegroups::Spg_Type p1;
  quellix::spacegroups::Set_SpaceGroup("P 1", p1);
  quellix::metrics::Cell_Type box;
  quellix::metrics::Set_Cell_From_Parameters({10, 10, 10}, {90, 90, 90}, box);
  int count = 1;
  std::vector<std::array<float, 5>> found;
  ASSERT_TRUE(fourier::Search_Density_Peaks(rho, n, p1, box, count, found));
  ASSERT_EQ(count, 1);
  for (int a = 0; a < 3; ++a) EXPECT_NEAR(found[0][a], centre[a], 1e-4) << a;
  EXPECT_NEAR(found[0][3], -250, 0.01);

  struct Case {
    const char* group;
    std::array<float, 3> x, site;
  };
  const std::vector<Case> cases = {
      // 0.05 A off the mirror y = 1/4 of P n m a, and a general position left as it is.
      {"P n m a", {0.1879f, 0.2593f, 0.1673f}, {0.1879f, 0.25f, 0.1673f}},
      {"P n m a", {0.0814f, 0.0429f, 0.8042f}, {0.0814f, 0.0429f, 0.8042f}},
      // Beside the three-fold axis at (2/3, 1/3) of R -3 m (hexagonal axes), 0.03 A away.
      {"R -3 m", {0.6724f, 0.3356f, 0.0667f}, {2.0f / 3, 1.0f / 3, 0.0667f}},
  };
  for (const auto& c : cases) {
    quellix::spacegroups::Spg_Type g;
    quellix::spacegroups::Set_SpaceGroup(c.group, g);
    quellix::metrics::Cell_Type cell;
    if (c.group[0] == 'R') quellix::metrics::Set_Cell_From_Parameters({4.386f, 4.386f, 30.5f}, {90, 90, 120}, cell);
    else quellix::metrics::Set_Cell_From_Parameters({8.48f, 5.40f, 6.96f}, {90, 90, 90}, cell);
    const auto site = fourier::Nearest_Site(c.x, g, cell, 0.25f);
    for (int a = 0; a < 3; ++a) EXPECT_NEAR(site[a], c.site[a], 2e-5) << c.group << " " << a;
  }
}

// The Patterson symmetry of a group: the Laue group with the lattice's centring.
TEST(FourierPeaks, PattersonSymmetryIsTheLaueGroupWithTheCentring) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"P n m a", "P m m m"},      {"P 21 21 21", "P m m m"}, {"C 1 2/c 1", "C 1 2/m 1"},
      {"I 41/a m d", "I 4/m m m"}, {"R -3 m", "R -3 m"},      {"P 63 m c", "P 6/m m m"},
      {"P 3 1 2", "P -3 1 m"},     {"F d -3 m", "F m -3 m"},  {"P 1", "P -1"},
  };
  for (const auto& [group, patterson] : cases) {
    quellix::spacegroups::Spg_Type g, p;
    quellix::spacegroups::Set_SpaceGroup(group, g);
    ASSERT_TRUE(fourier::Patterson_Group(g, p)) << group;
    EXPECT_EQ(p.HM_Symbol, patterson) << group;
    for (const auto& op : p.Operators) {
      // No translation but the centring's.
      bool centring = false;
      for (const auto& c : g.Centring_Vectors)
        centring =
            centring || (std::fabs(op.Translation[0] - c[0]) < 1e-6 && std::fabs(op.Translation[1] - c[1]) < 1e-6 &&
                         std::fabs(op.Translation[2] - c[2]) < 1e-6);
      EXPECT_TRUE(centring) << group;
    }
  }
}

// The peak table: a density too wide for its ten columns (a Patterson map's reach 10^5 and more)
// takes the columns it needs after a blank, so every line still reads as its six words.
TEST(FourierPeaks, WideDensitiesKeepTheirColumns) {
  fourier::Init_Fourier_Settings();
  const std::vector<float> densities = {1234.5678f, 99999.9999f, 105205.1f, -12345.6789f, 3.0e8f, -0.5f};
  for (float d : densities) Fourier.Peak_List.push_back({0.125f, 0.5f, 0.5f, 0.25f, d});
  Fourier.Peaks_Found = static_cast<int>(densities.size());
  std::ostringstream out;
  fourier::Write_Peak_Table(out);
  std::istringstream in(out.str());
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 4 + densities.size());
  for (std::size_t i = 0; i < densities.size(); ++i) {
    const std::string& line = lines[4 + i];
    // Label and the four fields of ten columns as before.
    EXPECT_EQ(line.substr(0, 51), "       Pk_" + std::to_string(i + 1) + "    0.1250    0.5000    0.5000    0.2500");
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    ASSERT_EQ(w.size(), 6u) << line;
    EXPECT_NEAR(std::stod(w[5]), densities[i], 1e-4 * std::fabs(densities[i]) + 1e-4) << line;
  }
  EXPECT_EQ(lines[4].size(), 61u);
}

// Structure factors with anomalous terms (f'' of every atom): the map of a centrosymmetric
// group is the map of their centrosymmetric part, which has the group's symmetry; the inversion
// centre at the origin and away from it.
TEST(FourierSynthesis, CentrosymmetricMapOfAnomalousStructureFactors) {
  const std::vector<Structure> structures = {
      {"P n m a",
       {8.48f, 5.40f, 6.96f, 90, 90, 90},
       {{"Pb", 0.1879, 0.25, 0.1673, 82, 0}, {"S", 0.0654, 0.25, 0.6845, 16, 0}, {"O", 0.0819, 0.0288, 0.8087, 8, 0}},
       0.5},
      // Origin choice 1 of P n n n: the inversion centre at (1/4, 1/4, 1/4).
      {"P n n n:1",
       {6.1f, 6.7f, 7.3f, 90, 90, 90},
       {{"Fe", 0.11, 0.37, 0.21, 26, 0}, {"O", 0.33, 0.02, 0.41, 8, 0}},
       0.5},
  };
  for (const auto& s : structures) {
    SCOPED_TRACE(s.symbol);
    Set_Model(s);
    // The map of the real scattering factors Z + f'.
    List_Reflections(s, {-4.0, 0.0});
    Fourier.Grid_Divisions = {32, 32, 32};
    Fourier.Map_Kind = 6;  // from A and B as given
    fourier::Calc_Fourier_Map_FFT();
    const std::vector<float> plain = Fourier.Rho;
    // The same with f'' = 9 on every atom.
    Fourier.Fourier_Reflections.clear();
    List_Reflections(s, {-4.0, 9.0});
    fourier::Calc_Fourier_Map_FFT();
    ASSERT_FALSE(Fourier.Fourier_Error);
    double top = 0;
    for (float v : plain) top = std::max(top, std::fabs(double{v}));
    for (std::size_t i = 0; i < plain.size(); ++i) ASSERT_NEAR(Fourier.Rho[i], plain[i], 1e-5 * top) << i;
  }
}

}  // namespace

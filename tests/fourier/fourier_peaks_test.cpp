// The map of a centrosymmetric group from structure factors with anomalous terms, against the
// map of the same structure without them.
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

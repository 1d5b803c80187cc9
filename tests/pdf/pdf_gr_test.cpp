// G(r) of the direct pair sum against an independent pair list (ase's neighbour search on the
// crystal it builds, periodictable's weights), its invariances, the coordination of the first
// shell and the band limit at Qmax.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "fft/mixed_radix_fft.h"
#include "pelgrin_model.h"

namespace {

using namespace pelgrin_test;

std::vector<std::pair<float, double>> Reference(const std::string& name) {
  std::ifstream in(std::string(TARNVALE_TEST_DATA) + "/pelgrin/" + name);
  std::vector<std::pair<float, double>> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    float r = 0;
    double g = 0;
    s >> r >> g;
    rows.push_back({r, g});
  }
  return rows;
}

const std::string Ni_Pattern = "PATTERN_1 1.0\nJOBTYPE X-rays\nPDF_RANGE 0.5 0.01 20.0\nDAMP 0.03\n";
const std::string Ni_Phase = "PHASE_1 1.0\nCELL 3.524 3.524 3.524 90 90 90\nSPGR F m -3 m\nATOM Ni1 Ni 0 0 0 0.4 1.0\n";

// Largest |G| and largest difference.
void Compare(const pelgrin::PDF_Pattern_Type& p, const std::vector<std::pair<float, double>>& ref, double tolerance) {
  ASSERT_EQ(p.Npts, std::ssize(ref));
  double peak = 0, worst = 0;
  float at = 0;
  for (std::size_t m = 0; m < ref.size(); ++m) {
    EXPECT_NEAR(p.X[m], ref[m].first, 1e-4);
    peak = std::max(peak, std::fabs(ref[m].second));
    if (std::fabs(p.Ycalc[m] - ref[m].second) > worst) {
      worst = std::fabs(p.Ycalc[m] - ref[m].second);
      at = ref[m].first;
    }
  }
  EXPECT_LT(worst, tolerance * peak) << "largest difference " << worst << " at r = " << at << " against peak " << peak;
}

TEST(PelgrinGr, AgreesWithTheNeighbourListSums) {
  Compare(Calculate("ni", Ni_Pattern + Ni_Phase), Reference("ni_gr.txt"), 1e-4);
  const std::string rutile =
      "PATTERN_1 1.0\nJOBTYPE neutrons\nPDF_RANGE 0.5 0.01 12.0\n"
      "PHASE_1 1.0\nCELL 4.5937 4.5937 2.9587 90 90 90\nSPGR P 42/m n m\n"
      "ATOM Ti1 Ti 0 0 0 0.4 1.0\nATOM O1 O 0.3048 0.3048 0 0.6 2.0\n";
  Compare(Calculate("rutile", rutile), Reference("rutile_gr.txt"), 1e-4);
  // A molecular crystal in P 1 21/n 1 (hydrogens included) from the CIF of pyobjcryst's tests.
  Compare(Calculate("paracetamol", Read(std::string(TARNVALE_TEST_DATA) + "/pelgrin/paracetamol.xtd")),
          Reference("paracetamol_gr.txt"), 1e-4);
}

TEST(PelgrinGr, SupercellOriginAndSettingLeaveGUnchanged) {
  const std::vector<float> base = Calculate("ni_base", Ni_Pattern + Ni_Phase).Ycalc;
  const float rho = pelgrin::PDF_Phases[1].Num_Dens;
  const std::vector<float> super = Calculate("ni_super", Ni_Pattern + Ni_Phase + "SUPCEL 2 2 2 n\n").Ycalc;
  EXPECT_FLOAT_EQ(pelgrin::PDF_Phases[1].Num_Dens, rho);
  EXPECT_EQ(pelgrin::Supercell_Atoms[1].Natoms, 32);
  // Atoms away from the origin: rutile with and without a super-cell.
  const std::string rutile =
      "PATTERN_1 1.0\nJOBTYPE X-rays\nPDF_RANGE 0.5 0.01 8.0\n"
      "PHASE_1 1.0\nCELL 4.5937 4.5937 2.9587 90 90 90\nSPGR P 42/m n m\n"
      "ATOM Ti1 Ti 0 0 0 0.4 1.0\nATOM O1 O 0.3048 0.3048 0 0.6 2.0\n";
  const std::vector<float> rut = Calculate("rutile_unit", rutile).Ycalc;
  const std::vector<float> rut_super = Calculate("rutile_super", rutile + "SUPCEL 2 1 3 n\n").Ycalc;
  for (std::size_t m = 0; m < rut.size(); ++m) EXPECT_NEAR(rut_super[m], rut[m], 1e-4) << m;
  // The same crystal in P 1, its origin shifted.
  const std::string p1 = Ni_Pattern +
                         "PHASE_1 1.0\nCELL 3.524 3.524 3.524 90 90 90\nSPGR P 1\n"
                         "ATOM Ni1 Ni 0.1 0.2 0.3 0.4 1.0\nATOM Ni2 Ni 0.1 0.7 0.8 0.4 1.0\n"
                         "ATOM Ni3 Ni 0.6 0.2 0.8 0.4 1.0\nATOM Ni4 Ni 0.6 0.7 0.3 0.4 1.0\n";
  const std::vector<float> shifted = Calculate("ni_p1", p1).Ycalc;
  double peak = 0;
  for (float g : base) peak = std::max(peak, std::fabs(static_cast<double>(g)));
  for (std::size_t m = 0; m < base.size(); ++m) {
    EXPECT_NEAR(super[m], base[m], 1e-5 * peak) << m;
    EXPECT_NEAR(shifted[m], base[m], 1e-5 * peak) << m;
  }
}

TEST(PelgrinGr, FirstShellIntegratesToTwelveNeighbours) {
  // Without damping, r (G + 4 pi rho0 r) over the first peak is the weighted coordination.
  const auto& p = Calculate("ni_cn", "PATTERN_1 1.0\nJOBTYPE X-rays\nPDF_RANGE 0.5 0.001 3.0\n" + Ni_Phase);
  const double rho = pelgrin::PDF_Phases[1].Num_Dens;
  double sum = 0;
  for (int m = 0; m < p.Npts; ++m) {
    const double r = p.X[m];
    if (r < 2.0 || r > 3.0) continue;
    sum += r * (p.Ycalc[m] + 4 * M_PI * rho * r) * 0.001;
  }
  EXPECT_NEAR(sum, 12.0, 1e-3);
}

TEST(PelgrinGr, QmaxTerminationKeepsOnlyTheLowFrequencies) {
  const auto& p = Calculate("ni_qmax", Ni_Pattern + "QMAX 10.0\n" + Ni_Phase);
  ASSERT_TRUE(p.Qmax_Large);
  const int n = p.Npts, nf = 2 * n - 1;
  std::vector<quellix::fft::Complex> data(nf);
  for (int m = 0; m < n; ++m) data[m] = {p.Ycalc[m], 0.0f};
  const auto spectrum = quellix::fft::FFT_Array(data);
  // Frequencies from Qmax on (index nf Qmax dr / 2 pi) are gone from the calculated curve; well
  // below the cut the curve keeps its strength.
  const int kcut = static_cast<int>(std::ceil(nf * 10.0 * 0.01 / (2 * M_PI)));
  auto largest = [&](const std::vector<quellix::fft::Complex>& s, int from, int to) {
    double m = 0;
    for (int k = from; k < to; ++k) m = std::max(m, static_cast<double>(std::abs(s[k])));
    return m;
  };
  const std::vector<float> terminated = p.Ycalc;
  const auto& full = Calculate("ni_full", Ni_Pattern + Ni_Phase);
  for (int m = 0; m < n; ++m) data[m] = {full.Ycalc[m], 0.0f};
  const auto full_spectrum = quellix::fft::FFT_Array(data);
  // Beyond twice the cut only the leakage of the curve's ends remains, far below the strength
  // the curve has there without the cut; below the cut the two agree.
  const double high = largest(spectrum, 2 * kcut, nf - 2 * kcut);
  const double high_full = largest(full_spectrum, 2 * kcut, nf - 2 * kcut);
  EXPECT_LT(high, 0.02 * high_full);
  double worst_low = 0;
  for (int k = 1; k < kcut / 2; ++k)
    worst_low = std::max(worst_low, static_cast<double>(std::abs(spectrum[k] - full_spectrum[k])));
  EXPECT_LT(worst_low, 0.05 * largest(full_spectrum, 1, kcut / 2));
  (void)terminated;
}

}  // namespace

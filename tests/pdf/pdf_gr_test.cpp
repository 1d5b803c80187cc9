// G(r) of the direct pair sum against an independent pair list (ase's neighbour search on the
// crystal it builds, periodictable's weights), its invariances, the coordination of the first
// shell and the termination at Qmax: a direct convolution, whatever the range asked for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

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

// The curve terminated at Qmax is the whole curve convolved with the termination's kernel,
// sin(Qmax u) / (pi u), the curve odd in r: summed directly here from the curve without the
// termination on a range far wider than the pattern's (from 0.01 A to 45 A, its last 10 A falling
// to 0), it agrees with the program's at every r of the pattern, the ends too, to 0.02.
TEST(PelgrinGr, QmaxTerminationIsTheConvolutionOfTheWholeCurve) {
  const std::string pattern = "PATTERN_1 1.0\nJOBTYPE X-rays\nDAMP 0.03\n";
  const pelgrin::PDF_Pattern_Type terminated =
      Calculate("ni_qmax", pattern + "PDF_RANGE 1.5 0.01 20.0\nQMAX 25.0\n" + Ni_Phase);
  const pelgrin::PDF_Pattern_Type whole = Calculate("ni_whole", pattern + "PDF_RANGE 0.01 0.01 45.0\n" + Ni_Phase);
  ASSERT_TRUE(terminated.Qmax_Large);
  ASSERT_FALSE(whole.Qmax_Large);
  const double q = 25.0, dr = 0.01;
  std::vector<double> g(whole.Npts);
  for (int m = 0; m < whole.Npts; ++m) {
    const double r = whole.X[m], fall = std::clamp((45.0 - r) / 10.0, 0.0, 1.0);
    g[m] = whole.Ycalc[m] * 0.5 * (1 - std::cos(M_PI * fall));
  }
  const auto kernel = [q](double u) { return std::fabs(u) < 1e-12 ? q / M_PI : std::sin(q * u) / (M_PI * u); };
  double worst = 0, peak = 0;
  float at = 0;
  for (int m = 0; m < terminated.Npts; ++m) {
    const double r = terminated.X[m];
    double sum = 0;
    for (int j = 0; j < whole.Npts; ++j) {
      const double s = whole.X[j];
      sum += g[j] * (kernel(r - s) - kernel(r + s)) * dr;
    }
    peak = std::max(peak, std::fabs(sum));
    if (std::fabs(sum - terminated.Ycalc[m]) > worst)
      worst = std::fabs(sum - terminated.Ycalc[m]), at = static_cast<float>(r);
  }
  EXPECT_GT(peak, 10.0);
  EXPECT_LT(worst, 0.02) << "at r = " << at;
}

// The value at an r does not hang on the range asked for: the G(r) of the shipped nickel with
// QMAX 30 over the observed range, 1.5 to 20 A, is that over a range 10 A wider at each end (from
// the grid's first point above 0), to 0.02, at the ends too.
TEST(PelgrinGr, QmaxTerminationIsTheSameOverAWiderRange) {
  std::string model = Read(std::string(TARNVALE_SOURCE_DIR) + "/docs/examples/pelgrin/ni.xtd");
  const auto with = [&](const std::string& range) {
    std::string text = model;
    text.replace(text.find("PDF_RANGE  0.50  0.01  20.00"), 28, "PDF_RANGE  " + range);
    text.replace(text.find("QMAX  0.0"), 9, "QMAX  30.0");
    return text;
  };
  const pelgrin::PDF_Pattern_Type data = Calculate("ni_data_range", with("1.50  0.01  20.00"));
  const pelgrin::PDF_Pattern_Type wider = Calculate("ni_wider_range", with("0.01  0.01  30.00"));
  ASSERT_TRUE(data.Qmax_Large);
  double worst = 0;
  float at = 0;
  for (int m = 0; m < data.Npts; ++m) {
    const int w = static_cast<int>(std::lround((data.X[m] - wider.X[0]) / 0.01));
    ASSERT_NEAR(wider.X[w], data.X[m], 1e-4);
    if (std::fabs(wider.Ycalc[w] - data.Ycalc[m]) > worst)
      worst = std::fabs(wider.Ycalc[w] - data.Ycalc[m]), at = data.X[m];
  }
  EXPECT_LT(worst, 0.02) << "at r = " << at;
}

}  // namespace

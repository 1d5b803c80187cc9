// Reflection lists of a phase in a pattern: generation by symmetry compared with the lists of an
// independent crystallographic library (committed table), satellites of a propagation vector,
// the bounds of the reflection code and of the list, and the reading of reflection files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "model/pcr_model.h"
#include "model/pcr_codes.h"
#include "model/pcr_phase_model.h"
#include "reflections/hkl_symmetry.h"
#include "base/parameter_slots.h"
#include "base/reflection_code.h"
#include "setup/reflection_sort.h"
#include "setup/reflection_lists.h"
#include "scattering/element_table.h"
#include "setup/prepare_refinement.h"
#include "setup/scattering_setup.h"
#include "setup/site_symmetry.h"
#include "setup_fixture.h"

namespace tarnvale {
namespace {

using quellix::Vec3f;

// One line of the reference table. The comparisons use d, two_theta and mult; h, k and l only
// label a failing row, because the equivalent index triple chosen by the generator may differ from
// the table's. Entries built from the generated list therefore leave the indices at 0.
struct Reference_Reflection {
  int h = 0, k = 0, l = 0, mult = 0;
  double d = 0, two_theta = 0;
};

// A crystal and a measuring range with the reflections expected in it. The cell holds the three
// lengths, then the three angles, in the order Set_Phase_Symmetry takes them.
struct Reference_Case {
  std::string name, symbol;
  float cell[6]{};
  float lambda = 0, tmin = 0, tmax = 0;
  std::vector<Reference_Reflection> rows;
};

// Parses the table line by line: a line starting with "case " opens a case, and each later line
// becomes a row of the latest case. Lines before the first case are skipped, so remarks belong
// there; after it even a blank line would add a row of zeros. A file that cannot be opened gives
// an empty result, which the callers catch by asserting on the size or on the case they look up.
std::vector<Reference_Case> Read_Reference() {
  std::ifstream in(std::string(TARNVALE_TEST_DATA) + "/refinement_setup/reflection_reference.txt");
  std::vector<Reference_Case> cases;
  for (std::string line; std::getline(in, line);) {
    std::istringstream s(line);
    if (line.rfind("case ", 0) == 0) {
      Reference_Case c;
      std::string word;
      s >> word >> c.name >> c.symbol;
      for (float& v : c.cell) s >> v;
      s >> c.lambda >> c.tmin >> c.tmax;
      // The stream splits at blanks, so the table writes a symbol with underscores. A symbol
      // stored as "R_-3_c:H" becomes "R -3 c:H" here and "R -3 c" once the setting suffix is cut
      // on the next line.
      std::replace(c.symbol.begin(), c.symbol.end(), '_', ' ');
      if (const auto at = c.symbol.find(":H"); at != std::string::npos) c.symbol.erase(at);
      cases.push_back(c);
    } else if (!cases.empty()) {
      // The position comes last in the row; fields the line lacks stay at 0.
      Reference_Reflection r;
      s >> r.h >> r.k >> r.l >> r.mult >> r.d >> r.two_theta;
      cases.back().rows.push_back(r);
    }
  }
  return cases;
}

// One constant-wavelength pattern of one wavelength, a pseudo-Voigt phase of narrow peaks.
void Set_CW_Pattern(float lambda, float tmin, float tmax, int job = 0) {
  // Everything in these tests sits in global arrays counted from 1. This helper rewrites the
  // profile, wavelength, range and width parameters of phase 1 and also resets Jbt, Nat and Irf,
  // so a test must make its own changes to these after the call, not before.
  PCR_Pattern_Type& pat = PCR_Patterns[1];
  pat.Job = job;
  pat.Npr = 5;
  pat.Uni = 0;
  pat.Lambda1 = lambda;
  pat.Lambda2 = 0.0f;
  // Element 0 is filler for the 1-based index; component 1 carries the full weight and component 2
  // none, which together with Lambda2 = 0 means a single wavelength.
  pat.Ratio = {0.0f, 1.0f, 0.0f};
  pat.Thmin = tmin;
  pat.Thmax = tmax;
  pat.Step = 0.02f;
  pat.Wdt = 8.0f;
  PCR.W_PAT[1] = 1.0f;
  PCR_Phase_Type& ph = PCR_Phases[1];
  ph.Jbt = 0;
  ph.Nat = 0;
  ph.Npr[1] = 5;
  ph.Contrib[1] = 1;
  ph.Irf[1] = 0;
  ph.Jtyp[1] = job;
  PAR(1, 1, 1) = 1.0f;
  PAR(1, 3, 1) = 0.0f;
  PAR(1, 4, 1) = 0.0f;
  // With parameters 3 and 4 zero the squared width is this constant, giving peaks of 0.001
  // degrees. Even 3 times Wdt = 8 widths add only 0.024 degrees to Thmax, so the list ends
  // practically at the range.
  PAR(1, 5, 1) = 1.0e-6f;
  // Derived from the values set above, so it has to come last; a test that later changes profile
  // parameters the working quantities depend on calls it again.
  Set_Pattern_Working_Quantities(1, 1);
}

// Number of entries of a phase in pattern 1. With one phase this is the length of the whole list,
// so the loops run from 1 to Count().
int Count(int phase = 1) { return PCR.Phase_Pattern_Count[1][phase]; }

// Indices and propagation-vector number of entry n as a scattering vector.
Vec3f Entry_Vector(int n) {
  // The packed code holds only the integer indices of the parent reflection. A satellite's true
  // position needs its propagation vector added: (0 0 -1) with k = (0 0 1/2) gives (0 0 -1/2).
  // IHKL 0 marks a fundamental and leaves the indices as they are. Do not use this for a Shubnikov
  // phase, where IHKL is a kind of reflection and no vector number.
  const Reflection_Code_Parts c = Decode_Reflection_Code(Refl_Arrays.IREFS(n, 1));
  Vec3f h{static_cast<float>(c.h), static_cast<float>(c.k), static_cast<float>(c.l)};
  const int iv = Refl_Arrays.IHKL(n, 1);
  if (iv > 0) {
    const Vec3f& k = PCR_Phases[1].Magnetic.Kvec[iv];
    h = Vec3f{h[0] + k[0], h[1] + k[1], h[2] + k[2]};
  }
  return h;
}

// Gives each test a small run with one phase and room for 3000 reflections, the capacity that most
// tests also pass to the generator and the reader. The tests share global state, so those that
// loop over several settings rebuild the run or zero the phase's count themselves.
class ReflectionListTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::Make_Small_Run(1, 3000); }
  testing::Run_Files files_;
};

TEST_F(ReflectionListTest, GeneratedPositionsSpacingsAndMultiplicitiesMatchTheIndependentTable) {
  const std::vector<Reference_Case> cases = Read_Reference();
  // Guards against a missing or truncated table, with which the loop below would pass without
  // comparing anything.
  ASSERT_GE(cases.size(), 8u);
  for (const Reference_Case& c : cases) {
    SCOPED_TRACE(c.name);
    // SetUp runs once per test, not once per case, so the run is rebuilt here to keep the previous
    // crystal's list out of the next comparison.
    testing::Make_Small_Run(1, 3000);
    testing::Set_Phase_Symmetry(1, c.symbol.c_str(), c.cell[0], c.cell[1], c.cell[2], c.cell[3], c.cell[4], c.cell[5]);
    // The case name selects the radiation: a name containing "neutron" gets Job 1, any other Job
    // 0.
    Set_CW_Pattern(c.lambda, c.tmin, c.tmax, c.name.find("neutron") != std::string::npos ? 1 : 0);
    Generate_Phase_Reflections(1, 3000, 1);
    std::vector<Reference_Reflection> got;
    for (int n = 1; n <= Count(); ++n) {
      const float u = Refl_Arrays.REFS(n, 2, 1);
      if (u < c.tmin || u > c.tmax) continue;  // the generation reaches past Thmax by the peak width
      Reference_Reflection r;
      r.mult = Refl_Arrays.MLT(n, 1);
      // For a constant wavelength REFS(n,4) holds sin^2(theta), so d = lambda / (2 sin(theta)).
      // With 1.5406 A and d = 2 A the stored value is 0.14834. For the other abscissae tested
      // below the same slot holds d itself.
      r.d = c.lambda / (2.0 * std::sqrt(Refl_Arrays.REFS(n, 4, 1)));
      r.two_theta = u;
      // The packed indices give the same spacing.
      const Vec3f h = Entry_Vector(n);
      // s is sin(theta)/lambda = 1/(2d), calculated from the decoded indices and the cell alone.
      // Comparing 0.5/s with d catches an entry whose code and position belong to different
      // reflections.
      const float s = quellix::reflections::Get_SinTheta_Lambda_Real(h, PCR_Phases[1].Phase_Cell);
      EXPECT_NEAR(0.5 / s, r.d, 1.0e-4 * r.d);
      EXPECT_EQ(Refl_Arrays.IHKL(n, 1), 0);
      got.push_back(r);
    }
    // Positions ascend.
    for (int n = 2; n <= Count(); ++n) EXPECT_LE(Refl_Arrays.REFS(n - 1, 2, 1), Refl_Arrays.REFS(n, 2, 1));
    std::vector<Reference_Reflection> want = c.rows;
    // Sorts by falling spacing and, within a relative 1e-5, by multiplicity. Distinct reflections
    // can share a spacing: in a cubic cell (3 3 3) and (5 1 1) both have h^2+k^2+l^2 = 27 but
    // multiplicities 8 and 24. Rounding would otherwise decide their order, and the row-by-row
    // comparison would pair the wrong ones.
    auto order = [](const Reference_Reflection& a, const Reference_Reflection& b) {
      if (std::abs(a.d - b.d) > 1.0e-5 * a.d) return a.d > b.d;
      return a.mult < b.mult;
    };
    std::sort(got.begin(), got.end(), order);
    std::sort(want.begin(), want.end(), order);
    // Must abort rather than just report, because the loop indexes both vectors with the same i.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      SCOPED_TRACE(std::to_string(want[i].h) + " " + std::to_string(want[i].k) + " " + std::to_string(want[i].l));
      EXPECT_NEAR(got[i].d, want[i].d, 2.0e-5 * want[i].d);
      EXPECT_NEAR(got[i].two_theta, want[i].two_theta, 2.0e-3);
      EXPECT_EQ(got[i].mult, want[i].mult);
    }
  }
}

TEST_F(ReflectionListTest, TimeOfFlightReflectionsHaveTheSpacingsOfTheTableInsideTheirRange) {
  // Silicon by time of flight, t = 10000 d + 2 + 3 d^2: the lower spacing is Thmin/Dtt1 - 0.15.
  const std::vector<Reference_Case> cases = Read_Reference();
  // Only spacings and multiplicities of this case are used, and neither depends on the wavelength,
  // so a constant-wavelength table can check the other kinds of pattern too.
  const auto si =
      std::find_if(cases.begin(), cases.end(), [](const Reference_Case& c) { return c.name == "silicon_neutron"; });
  ASSERT_NE(si, cases.end());
  testing::Set_Phase_Symmetry(1, "F d -3 m", 5.431f, 5.431f, 5.431f, 90.0f, 90.0f, 90.0f);
  Set_CW_Pattern(1.0f, 10000.0f, 30000.0f, -1);
  // Set_CW_Pattern prepared a constant-wavelength pattern; from here it is turned into a
  // time-of-flight one. The profile number has to be changed in the pattern and in the phase
  // alike.
  PCR_Pattern_Type& pat = PCR_Patterns[1];
  pat.Uni = 1;
  pat.Npr = 9;
  pat.Dtt1_Total = 10000.0f;
  pat.Dtt2_Total = 3.0f;
  pat.GLB[1] = 2.0f;
  PCR_Phases[1].Npr[1] = 9;
  // The exponentials' rise and decay constants: a profile 9 without them stops the run.
  PAR(1, 36, 1) = 0.6f;
  PAR(1, 37, 1) = 0.005f;
  Generate_Phase_Reflections(1, 3000, 1);
  // The window in which list and table are compared. Its lower end is 10000/10000 - 0.15. The
  // upper end leaves out (1 1 1), whose d = 3.1356 A gives a time above 30000; the next silicon
  // reflection, (2 2 0), is at 1.920 A, so nothing lies near the cut.
  const double d_lo = 0.85, d_hi = 3.0;
  std::vector<std::pair<double, int>> got, want;
  for (int n = 1; n <= Count(); ++n) {
    const double d = Refl_Arrays.REFS(n, 4, 1);
    // The stored position is the linear term Dtt1 d alone, without the zero shift 2 and the
    // quadratic term: 19202 for (2 2 0), where the full formula gives about 19215.
    EXPECT_NEAR(Refl_Arrays.REFS(n, 2, 1), 10000.0 * d, 1e-2 * d);
    // The range, unlike the stored position, is tested with the full conversion. The lower bound
    // 8500 is the time of d = 0.85 by the linear term.
    const double x = 10000.0 * d + 2.0 + 3.0 * d * d;
    EXPECT_GE(x, 8500.0 - 1e-2);
    EXPECT_LE(x, 30000.0 + 1e-2);
    if (d > d_lo && d < d_hi) got.emplace_back(d, Refl_Arrays.MLT(n, 1));
  }
  for (const Reference_Reflection& r : si->rows)
    if (r.d > d_lo && r.d < d_hi) want.emplace_back(r.d, r.mult);
  std::sort(got.begin(), got.end());
  std::sort(want.begin(), want.end());
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].first, want[i].first, 2e-5 * want[i].first);
    EXPECT_EQ(got[i].second, want[i].second);
  }
}

// The starting widths of a split pseudo-Voigt phase, which order the peak windows of the first
// cycle: the left width takes Shp1/tan^2 below 90 degrees, the right width Shp2/tan^2 above; the
// mixing parameter (Shape1) widens neither.
TEST_F(ReflectionListTest, ASplitPseudoVoigtPhaseStartsWithTheWidthsOfItsTwoSides) {
  testing::Set_Phase_Symmetry(1, "P m -3 m", 4.0f, 4.0f, 4.0f, 90.0f, 90.0f, 90.0f);
  Set_CW_Pattern(1.5406f, 20.0f, 150.0f);
  // Only the phase's profile is switched; the pattern keeps the number given by Set_CW_Pattern.
  PCR_Phases[1].Npr[1] = Npr_Split_PV;
  const float U = 0.01f, V = -0.002f, W = 0.003f, Ur = 0.02f, Vr = 0.001f, Wr = 0.004f, Shp1 = 0.002f, Shp2 = 0.05f;
  PAR(1, par::U, 1) = U;
  PAR(1, par::V, 1) = V;
  PAR(1, par::W, 1) = W;
  // The two mixing parameters are deliberately nonzero although the expected widths below do not
  // contain them: if either entered a width, the comparison would fail.
  PAR(1, par::EtaPV, 1) = 0.6f;
  PAR(1, par::U_Rght, 1) = Ur;
  PAR(1, par::V_Rght, 1) = Vr;
  PAR(1, par::W_Rght, 1) = Wr;
  PAR(1, par::EtaRght0, 1) = 0.3f;
  PAR(1, par::Shp1, 1) = Shp1;
  PAR(1, par::Shp2, 1) = Shp2;
  // Set_CW_Pattern ran this before the width parameters above were set, so it is repeated with the
  // final values ahead of the generation.
  Set_Pattern_Working_Quantities(1, 1);
  Generate_Phase_Reflections(1, 3000, 1);
  int below = 0, above = 0;
  for (int n = 1; n <= Count(); ++n) {
    const double x = Refl_Arrays.REFS(n, 2, 1), sin2 = Refl_Arrays.REFS(n, 4, 1);
    // tan^2(theta) from the stored sin^2(theta). For (1 0 0), at 22.2 degrees, sin^2 = 0.03709 and
    // tan^2 = 0.03851. Shp1/tan^2 then adds 0.0519 to the left variance, giving a left width of
    // 0.234, while the right one stays at 0.0705.
    const double t2 = sin2 / (1.0 - sin2), t = std::sqrt(t2);
    const bool left_side = x <= 90.0;
    (left_side ? below : above)++;
    const double left = std::sqrt(U * t2 + V * t + W + (left_side ? Shp1 / t2 : 0.0));
    const double right = std::sqrt(Ur * t2 + Vr * t + Wr + (left_side ? 0.0 : Shp2 / t2));
    SCOPED_TRACE(x);
    // For this profile REFS(n,1) carries the left width and HALFL the right one.
    EXPECT_NEAR(Refl_Arrays.REFS(n, 1, 1), left, 1e-5 * left);
    EXPECT_NEAR(Refl_Arrays.HALFL(n, 1), right, 1e-5 * right);
  }
  // The range 20 to 150 degrees has reflections on both sides of 90; without this check one branch
  // of the width rule could go untested.
  EXPECT_GT(below, 3);
  EXPECT_GT(above, 3);
}

// Time of flight: the strain variance S enters the Gaussian variance with (1 - LorStr)^2 and the
// Lorentzian width with LorStr sqrt(S), and LStr adds to the linear Lorentzian term, as the cycle
// takes them.
TEST_F(ReflectionListTest, TimeOfFlightWidthsShareTheStrainBetweenGaussianAndLorentzian) {
  testing::Set_Phase_Symmetry(1, "P m -3 m", 4.0f, 4.0f, 4.0f, 90.0f, 90.0f, 90.0f);
  Set_CW_Pattern(1.0f, 10000.0f, 30000.0f, -1);
  PCR_Pattern_Type& pat = PCR_Patterns[1];
  pat.Uni = 1;
  pat.Npr = 9;
  pat.Dtt1_Total = 10000.0f;
  pat.GLB[glb::Dtt1] = 10000.0f;
  PCR_Phase_Type& ph = PCR_Phases[1];
  ph.Npr[1] = 9;
  // Removes the constant Gaussian variance, so that the strain term is all that is left and S can
  // be read back from the result.
  PAR(1, par::Sig_0, 1) = 0.0f;
  PAR(1, par::Alpha1, 1) = 0.6f;
  PAR(1, par::Beta1, 1) = 0.005f;
  // Strain-Model 9 with its first term alone: the same strain variance for every reflection.
  ph.Strain_Model = 9;
  PAR(1, par::Strain(1), 1) = 20.0f;
  // For time of flight the three slots read here are d, the Gaussian variance (not its root) and
  // the Lorentzian width.
  struct Widths {
    double d, sigma2, gamma;
  };
  // Regenerates the phase's list with a given Lorentzian share of the strain and a given linear
  // term, and copies out the widths, since the next call overwrites the arrays. Zeroing the count
  // makes the phase start its block afresh.
  auto run = [&](float lor_str, float l_str) {
    PAR(1, par::LorStr, 1) = lor_str;
    PAR(1, par::LStr, 1) = l_str;
    PCR.Phase_Pattern_Count[1][1] = 0;
    Generate_Phase_Reflections(1, 3000, 1);
    std::vector<Widths> w;
    for (int n = 1; n <= Count(); ++n)
      w.push_back({Refl_Arrays.REFS(n, 4, 1), Refl_Arrays.HALFG(n, 1), Refl_Arrays.HALFL(n, 1)});
    return w;
  };
  // Without the Lorentzian share the Gaussian variance is d^2 S and the Lorentzian width 0.
  const std::vector<Widths> plain = run(0.0f, 0.0f);
  ASSERT_GT(plain.size(), 3u);
  struct Case {
    float lor_str, l_str;
  };
  for (const Case& c : {Case{0.3f, 0.0f}, Case{0.0f, 0.02f}, Case{0.3f, 0.02f}}) {
    SCOPED_TRACE(std::to_string(c.lor_str) + " " + std::to_string(c.l_str));
    const std::vector<Widths> got = run(c.lor_str, c.l_str);
    // The widths must not change which reflections are listed; this also makes entry i the same
    // reflection in both runs.
    ASSERT_EQ(got.size(), plain.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      // S is recovered from the plain run by dividing out d^2, so the test need not know how the
      // strain model turns its parameter 20 into a variance.
      const double d = plain[i].d, S = plain[i].sigma2 / (d * d);
      ASSERT_GT(S, 0.0);
      // A zero width here means that any Lorentzian width in the other runs comes from LorStr and
      // LStr alone.
      ASSERT_EQ(plain[i].gamma, 0.0);
      // A share of 0.3 leaves 0.7^2 = 0.49 of the variance in the Gaussian part, while the
      // Lorentzian width gains 0.3 sqrt(S) d. LStr = 0.02 adds 0.02 d to the Lorentzian width and
      // leaves the Gaussian part alone.
      const double sigma2 = d * d * S * (1.0 - c.lor_str) * (1.0 - c.lor_str);
      const double gamma = d * (c.lor_str * std::sqrt(S) + c.l_str);
      EXPECT_NEAR(got[i].sigma2, sigma2, 1e-5 * plain[i].sigma2);
      // The tolerance is relative to gamma, which works because each of the three cases has at
      // least one nonzero Lorentzian parameter.
      EXPECT_NEAR(got[i].gamma, gamma, 1e-5 * gamma);
    }
  }
}

TEST_F(ReflectionListTest, EnergyDispersiveReflectionsStandAtTheirEnergies) {
  // E = C/d with C = 6.19926 keV A / (2 sin 5 degrees); 20 to 80 keV.
  testing::Set_Phase_Symmetry(1, "F d -3 m", 5.431f, 5.431f, 5.431f, 90.0f, 90.0f, 90.0f);
  Set_CW_Pattern(1.0f, 20.0f, 80.0f, 0);
  PCR_Pattern_Type& pat = PCR_Patterns[1];
  pat.Uni = 2;
  // About 35.564 keV A. The range 20 to 80 keV then covers d from 1.778 down to 0.445 A: (2 2 0)
  // at 18.5 keV falls below it, (3 1 1) at 21.7 keV is inside.
  const float c = 6.19926f / (2.0f * std::sin(5.0f * 0.017453292f));
  // For an energy-dispersive pattern Dtt1 carries this constant, so the position is C/d instead of
  // Dtt1 d.
  pat.Dtt1_Total = c;
  Generate_Phase_Reflections(1, 3000, 1);
  const std::vector<Reference_Case> cases = Read_Reference();
  const auto si =
      std::find_if(cases.begin(), cases.end(), [](const Reference_Case& r) { return r.name == "silicon_neutron"; });
  ASSERT_NE(si, cases.end());
  std::vector<double> got, want;
  for (int n = 1; n <= Count(); ++n) {
    const double d = Refl_Arrays.REFS(n, 4, 1);
    EXPECT_NEAR(Refl_Arrays.REFS(n, 2, 1), c / d, 1e-3 * c / d);
    EXPECT_GE(c / d, 20.0 - 1e-3);
    EXPECT_LE(c / d, 80.0 + 1e-3);
    if (d > 0.83) got.push_back(d);  // the table reaches d = 0.8227
  }
  // Only the lower energy needs testing here: spacings above 0.83 A lie below 42.9 keV, well under
  // the 80 keV limit.
  for (const Reference_Reflection& r : si->rows)
    if (c / r.d >= 20.0 && r.d > 0.83) want.push_back(r.d);
  std::sort(got.begin(), got.end());
  std::sort(want.begin(), want.end());
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 2e-5 * want[i]);
}

TEST_F(ReflectionListTest, ScatteringVectorAndInverseSpacingListsStandAtTheirAbscissae) {
  // Uni 3: Q = 4 pi s = 2 pi/d from 2 to 7 A^-1; Uni 4: 1/d from 0.35 to 1.1 A^-1.
  const std::vector<Reference_Case> cases = Read_Reference();
  const auto si =
      std::find_if(cases.begin(), cases.end(), [](const Reference_Case& r) { return r.name == "silicon_neutron"; });
  ASSERT_NE(si, cases.end());
  struct Case {
    int uni;
    float lo, hi;
    double per_inverse_d;  // abscissa of 1/d = 1
  };
  // The two lower bounds treat (1 1 1) differently. At d = 3.1356 A its Q is 2.0038, just inside 2
  // to 7, while its 1/d is 0.319, below 0.35. The upper bounds correspond to d = 0.898 and 0.909
  // A, still within the table, so no extra cut in d is needed.
  for (const Case& c : {Case{3, 2.0f, 7.0f, 2.0 * M_PI}, Case{4, 0.35f, 1.1f, 1.0}}) {
    SCOPED_TRACE(c.uni);
    testing::Make_Small_Run(1, 3000);
    testing::Set_Phase_Symmetry(1, "F d -3 m", 5.431f, 5.431f, 5.431f, 90.0f, 90.0f, 90.0f);
    Set_CW_Pattern(1.0f, c.lo, c.hi, 1);
    PCR_Patterns[1].Uni = c.uni;
    Generate_Phase_Reflections(1, 3000, 1);
    std::vector<double> got, want;
    for (int n = 1; n <= Count(); ++n) {
      const double d = Refl_Arrays.REFS(n, 4, 1);
      EXPECT_NEAR(Refl_Arrays.REFS(n, 2, 1), c.per_inverse_d / d, 1e-4 * c.per_inverse_d / d);
      // Taken without a filter, unlike in the angle test: the list itself has to match the
      // reflections inside lo to hi.
      got.push_back(d);
    }
    for (const Reference_Reflection& r : si->rows)
      if (c.per_inverse_d / r.d >= c.lo && c.per_inverse_d / r.d <= c.hi) want.push_back(r.d);
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 2e-5 * want[i]);
  }
}

TEST_F(ReflectionListTest, SpecialReflectionsPointToTheirParameters) {
  testing::Set_Phase_Symmetry(1, "F m -3 m", 4.0f, 4.0f, 4.0f, 90.0f, 90.0f, 90.0f);
  Set_CW_Pattern(1.5406f, 20.0f, 80.0f);
  PCR_Phase_Type& ph = PCR_Phases[1];
  // Two reflections are declared special, (2 0 0) and (2 2 0); the file adds (1 1 1) as an
  // ordinary one.
  ph.Nsp_Ref[1] = 2;
  Sp_Ref_Hkl.Resize(2, 16, 80);
  Sp_Ref_Hkl(1, 1, 1) = {2, 0, 0, 0};
  Sp_Ref_Hkl(2, 1, 1) = {2, 2, 0, 0};
  const testing::Scratch_File f(
      "reflections_special.hkl",
      " Pattern#  1 Phase No.:  1\n   h   k   l  mult\n   1   1   1   8\n   2   0   0   6\n   2   2   0  12\n");
  ph.Irf[1] = 1;
  ph.Hkl_File[1] = f.Name();
  ASSERT_EQ(Read_Reflection_List(1, 3000, 1), Read_Status::Done);
  ASSERT_EQ(Count(), 3);
  for (int n = 1; n <= 3; ++n) {
    const Reflection_Code_Parts c = Decode_Reflection_Code(Refl_Arrays.IREFS(n, 1));
    // ICOD is 1 for the first special reflection and 6 for the second, five apart, and 0 for an
    // ordinary one. Matching by indices keeps the check independent of the order in the list.
    const int want = c.h == 2 && c.k == 0 ? 1 : c.h == 2 && c.k == 2 ? 6 : 0;
    EXPECT_EQ(Refl_Arrays.ICOD(n, 1), want);
    EXPECT_EQ(Refl_Arrays.SPEC_REF(n, 1), want > 0 ? 1 : 0);
  }
  // The table is a global that outlives the test, so it is emptied to keep these entries away from
  // the tests that follow.
  Sp_Ref_Hkl = Special_Reflection_Table{};
}

TEST_F(ReflectionListTest, SatellitesOfAPropagationVectorAreEnteredOnceEach) {
  // All angles are 90 degrees but the group is P -1, so the only equivalence to account for is
  // that of v and -v.
  testing::Set_Phase_Symmetry(1, "P -1", 5.0f, 5.5f, 6.0f, 90.0f, 90.0f, 90.0f);
  // The range starts as low as 5 degrees to include the pure satellite (0 0 1/2), which has d = 12
  // A and stands at 7.4 degrees.
  Set_CW_Pattern(1.5406f, 5.0f, 60.0f);
  PCR_Phase_Type& ph = PCR_Phases[1];
  ph.Nvk = 1;
  ph.Magnetic.Kvec[1] = Vec3f{0.0f, 0.0f, 0.5f};
  // Irf 0 lists the fundamentals with their satellites, Irf -1 the satellites alone; the satellite
  // checks must hold for both.
  for (int irf : {0, -1}) {
    SCOPED_TRACE(irf);
    ph.Irf[1] = irf;
    PCR.Phase_Pattern_Count[1][1] = 0;
    Generate_Phase_Reflections(1, 3000, 1);
    ASSERT_GT(Count(), 10);
    int pure = 0, fundamentals = 0;
    std::vector<Vec3f> seen;
    for (int n = 1; n <= Count(); ++n) {
      const Reflection_Code_Parts c = Decode_Reflection_Code(Refl_Arrays.IREFS(n, 1));
      const int iv = Refl_Arrays.IHKL(n, 1);
      if (iv == 0) ++fundamentals;
      // The satellite of the origin, (0 0 0) + k, has no fundamental to go with it. Its
      // multiplicity 2 counts +k and -k, so it must appear exactly once.
      if (c.h == 0 && c.k == 0 && c.l == 0 && iv == 1) {
        ++pure;
        EXPECT_EQ(Refl_Arrays.MLT(n, 1), 2);
      }
      const Vec3f v = Entry_Vector(n);
      // Compares each entry with those before it, also with the sign reversed. Here 2k is a
      // reciprocal lattice vector, so (0 0 -1) + k = (0 0 -1/2) is the opposite of (0 0 0) + k and
      // would be a second entry for the same reflection.
      for (const Vec3f& w : seen) {
        const bool same = std::abs(v[0] - w[0]) + std::abs(v[1] - w[1]) + std::abs(v[2] - w[2]) < 1.0e-4f;
        const bool opposite = std::abs(v[0] + w[0]) + std::abs(v[1] + w[1]) + std::abs(v[2] + w[2]) < 1.0e-4f;
        EXPECT_FALSE(same || opposite) << v[0] << " " << v[1] << " " << v[2];
      }
      seen.push_back(v);
    }
    EXPECT_EQ(pure, 1);
    if (irf == 0) {
      EXPECT_GT(fundamentals, 0);
    } else {
      EXPECT_EQ(fundamentals, 0);
    }
    // (1 0 0) + k and (-1 0 0) + k are both satellites of the record (1 0 0).
    int of_100 = 0;
    for (const Vec3f& v : seen)
      if (std::abs(std::abs(v[0]) - 1.0f) < 1e-5f && std::abs(v[1]) < 1e-5f && std::abs(std::abs(v[2]) - 0.5f) < 1e-5f)
        ++of_100;
    EXPECT_EQ(of_100, 2);
  }
}

// Checks the symbol used when only a lattice letter and a Laue class are known. The class comes
// padded with blanks, the result must match character by character, and an unknown class such as
// "xyz" falls back to "P -1". It touches no run state, hence no fixture.
TEST(ReflectionGeneration, MagneticPhasesGenerateWithTheLatticeAndTheLaueClass) {
  struct Case {
    char lattice;
    const char* laue;
    const char* symbol;
  };
  for (const Case& c : {Case{'P', "m-3m ", "P m - 3 m"}, Case{'I', "4/mmm", "I 4/m m m"}, Case{'R', "-3m  ", "R -3 m"},
                        Case{'C', "2/m  ", "C 2/m"}, Case{'F', "mmm  ", "F m m m"}, Case{'P', "6/m  ", "P 6/m"},
                        Case{'P', "xyz  ", "P -1"}})
    EXPECT_EQ(Laue_Generation_Symbol(c.lattice, c.laue), c.symbol);
}

// Read and generated lists end at one limit: Wdt peak widths beyond Thmax, the width taken at the
// pattern's last angle (here H^2 = U tan^2(theta) + W grows with the angle), whatever the
// wavelength or the propagation vectors; a profile-matching phase without atoms ends at Thmax.
// P m -3 m, a = 4: (2 0 0) at 45.30 and (2 1 0) at 51.02 degrees for 1.5406 A.
TEST_F(ReflectionListTest, ReadAndGeneratedListsEndWhereTheirWidthRulesSay) {
  const testing::Scratch_File f("reflections_cubic.hkl",
                                " Pattern#  1 Phase No.:  1\n"
                                "   h   k   l  mult  F   ATZ:   100.0\n"
                                "   1   0   0   6   10.0\n"
                                "   1   1   0  12   10.0\n"
                                "   1   1   1   8   10.0\n"
                                "   2   0   0   6   10.0\n"
                                "   2   1   0  24   10.0\n"
                                "   2   1   1  24   10.0\n"
                                "   2   2   0  12   10.0\n"
                                "   3   0   0   6   10.0\n");
  // P m -3 m, a = 4 A, 1.5406 A: (2 0 0) 45.31, (2 1 0) 51.01, (2 1 1) 56.29, (2 2 0) 66.01,
  // (3 0 0) 70.58 degrees; U = 0.01, Wdt = 8.
  struct Case {
    bool generated;
    float thmax;
    int jbt;
    float w;
    float last;  // position of the last reflection of the list
  };
  // Most of the Thmax values are chosen in pairs just either side of the point where (2 1 0)
  // enters. For the read list at 50.1 the width at theta = 25.05 degrees is 0.1104, and 8 of them
  // reach 50.98. For the generated list at 48.5 the width is taken at 12.125 degrees, 0.1023, and
  // 24 of them reach 50.95.
  const Case cases[] = {
      // Read lists: Wdt widths at the last angle, at most 10 degrees.
      {false, 50.1f, 0, 0.01f, 45.30f},   // top 50.98: (2 1 0) is out
      {false, 50.2f, 0, 0.01f, 51.02f},   // top 51.08: (2 1 0) is in
      {false, 51.0f, 2, 0.01f, 45.30f},   // profile matching without atoms: Thmax
      {false, 47.0f, 0, 100.0f, 56.29f},  // the extension is at most 10 degrees
      {false, 47.0f, 0, 0.81f, 51.02f},   // 8 widths of 0.9: top 54.2
      // Generated lists: 3 Wdt widths at theta_max/2, no 10-degree bound.
      {true, 48.5f, 0, 0.01f, 45.30f},  // top 50.95: (2 1 0) is out
      {true, 48.7f, 0, 0.01f, 51.02f},  // top 51.16: (2 1 0) is in
      {true, 51.0f, 2, 0.01f, 45.30f},  // profile matching without atoms: Thmax
      {true, 47.0f, 0, 0.81f, 66.01f},  // 24 widths of 0.9: top 68.6
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.thmax) + (c.generated ? " generated" : " read") + " Jbt " + std::to_string(c.jbt) +
                 " W " + std::to_string(c.w));
    testing::Set_Phase_Symmetry(1, "P m -3 m", 4.0f, 4.0f, 4.0f, 90.0f, 90.0f, 90.0f);
    // Also undoes what the previous case left behind, among it Irf = 2 and the file-specific
    // profile values, so the generated cases can follow the read ones.
    Set_CW_Pattern(1.5406f, 10.0f, c.thmax);
    PCR_Phase_Type& ph = PCR_Phases[1];
    ph.Jbt = c.jbt;
    PAR(1, 3, 1) = 0.01f;  // U
    PAR(1, 5, 1) = c.w;    // W
    PCR.Phase_Pattern_Count[1][1] = 0;
    if (c.generated) {
      Generate_Phase_Reflections(1, 3000, 1);
    } else {
      ph.Irf[1] = 2;
      ph.Hkl_File_Phase = 1;
      ph.Hkl_File[1] = f.Name();
      ASSERT_EQ(Read_Reflection_List(1, 3000, 1), Read_Status::Done);
    }
    ASSERT_GT(Count(), 0);
    float top = 0.0f;
    // The largest position is searched for, so the check does not rely on the order of the list.
    for (int n = 1; n <= Count(); ++n) top = std::max(top, Refl_Arrays.REFS(n, 2, 1));
    EXPECT_NEAR(top, c.last, 0.01f);
  }
  // The read limit depends neither on the wavelength's size nor on propagation vectors.
  Set_CW_Pattern(0.4f, 10.0f, 50.0f);
  PAR(1, 3, 1) = 0.01f;
  PAR(1, 5, 1) = 0.01f;
  PCR_Phases[1].Jbt = 0;
  PCR_Phases[1].Nat = 0;
  const float short_wave = CW_Theta_Limit(1, 1);
  // Only the extension beyond Thmax = 50 is kept, to be compared after the wavelength has been
  // changed.
  const float short_wave_e = CW_Generation_Limit(1, 1).X_Hi - 50.0f;
  PCR_Patterns[1].Lambda1 = 3.0f;
  PCR_Phases[1].Nvk = 1;
  EXPECT_FLOAT_EQ(CW_Theta_Limit(1, 1), short_wave);
  // The read limit takes the width at theta = Thmax/2 = 25 degrees. CW_Theta_Limit returns theta
  // in radians, hence the factor 2 and the conversion in the check below.
  const double th = 25.0 * M_PI / 180.0, h = std::sqrt(0.01 * std::tan(th) * std::tan(th) + 0.01);
  EXPECT_NEAR(2.0 * CW_Theta_Limit(1, 1) * 180.0 / M_PI, 50.0 + 8.0 * h, 1e-3);
  // The generated limit: 6 widths with propagation vectors, tripled above 2.5 A, halved below 0.5 A.
  const double th4 = 12.5 * M_PI / 180.0, h4 = std::sqrt(0.01 * std::tan(th4) * std::tan(th4) + 0.01);
  EXPECT_NEAR(CW_Generation_Limit(1, 1).X_Hi, 50.0 + 8.0 * h4 * 6.0 * 3.0, 1e-3);
  EXPECT_NEAR(CW_Generation_Limit(1, 1).Theta_Lim, (50.0 + 8.0 * h4 * 6.0 * 3.0) * 0.5 * M_PI / 180.0, 1e-6);
  EXPECT_NEAR(short_wave_e, 8.0 * h4 * 3.0 * 0.5, 1e-3);
  PCR_Phases[1].Nvk = 0;
  // Near backscattering both results are capped, and separately: the position at 179 degrees,
  // theta at 1.569051 rad, which is 89.9 degrees and not half of 179.
  PCR_Patterns[1].Thmax = 178.0f;
  EXPECT_FLOAT_EQ(CW_Generation_Limit(1, 1).X_Hi, 179.0f);
  EXPECT_FLOAT_EQ(CW_Generation_Limit(1, 1).Theta_Lim, 1.569051f);
}

TEST_F(ReflectionListTest, ALayeredPhaseKeepsTheOrdersOfItsStackingAxis) {
  // Axis a of order 2: (h 0 0) only for even h, with the factor 2 in REFS(n,3).
  testing::Set_Phase_Symmetry(1, "P m m m", 6.0f, 3.5f, 4.0f, 90.0f, 90.0f, 90.0f);
  Set_CW_Pattern(1.5406f, 10.0f, 140.0f);
  Generate_Phase_Reflections(1, 3000, 1);
  // Looks up REFS(n,3) of a reflection in the current list. It returns -1 when the reflection is
  // absent, which the later checks use as the sign that it was dropped.
  auto lp_of = [](int h, int k, int l) {
    for (int n = 1; n <= Count(); ++n) {
      const Reflection_Code_Parts c = Decode_Reflection_Code(Refl_Arrays.IREFS(n, 1));
      // Either sign of a Friedel pair may stand for it.
      if (std::abs(c.h) == h && std::abs(c.k) == k && std::abs(c.l) == l) return Refl_Arrays.REFS(n, 3, 1);
    }
    return -1.0f;
  };
  // Read before the second generation, which overwrites the arrays. The check that (3 0 0) exists
  // here gives its later absence a meaning.
  const float plain_400 = lp_of(4, 0, 0), plain_110 = lp_of(1, 1, 0);
  ASSERT_GT(plain_400, 0.0f);
  ASSERT_GT(lp_of(3, 0, 0), 0.0f);
  PCR_Phases[1].Layer_Axis = 1;
  PCR_Phases[1].Layer_Order = 2;
  PCR.Phase_Pattern_Count[1][1] = 0;
  Generate_Phase_Reflections(1, 3000, 1);
  EXPECT_EQ(lp_of(3, 0, 0), -1.0f);
  EXPECT_EQ(lp_of(1, 0, 0), -1.0f);
  EXPECT_NEAR(lp_of(4, 0, 0), 2.0f * plain_400, 1e-5f * plain_400);
  // (1 1 0) is off the stacking axis, so neither the parity rule nor the factor 2 may touch it,
  // although its h is odd.
  EXPECT_NEAR(lp_of(1, 1, 0), plain_110, 1e-5f * plain_110);
}

TEST_F(ReflectionListTest, ASecondPhaseAppendsItsBlockAfterTheFirst) {
  testing::Set_Phase_Symmetry(1, "F d -3 m", 5.431f, 5.431f, 5.431f, 90.0f, 90.0f, 90.0f);
  testing::Set_Phase_Symmetry(2, "P 63/m m c", 3.2094f, 3.2094f, 5.2108f, 90.0f, 90.0f, 120.0f);
  Set_CW_Pattern(1.5406f, 10.0f, 120.0f);
  PCR.Nph = 2;
  // Set_CW_Pattern fills phase 1 only; the second phase needs its own profile number, its
  // contribution to the pattern and its width.
  PCR_Phase_Type& second = PCR_Phases[2];
  second.Npr[1] = 5;
  second.Contrib[1] = 1;
  PAR(2, 5, 1) = 1.0e-6f;
  Generate_Phase_Reflections(1, 3000, 1);
  Set_Pattern_Working_Quantities(2, 1);
  Generate_Phase_Reflections(1, 3000, 2);
  const int n1 = Count(1), n2 = Count(2);
  ASSERT_GT(n1, 0);
  ASSERT_GT(n2, 0);
  // Holds only before the sort below: the blocks lie one after the other in the order of
  // generation, and the phase number is part of each entry's code.
  for (int n = 1; n <= n1 + n2; ++n) EXPECT_EQ(Decode_Reflection_Code(Refl_Arrays.IREFS(n, 1)).phase, n <= n1 ? 1 : 2);
  int first = 0, count = 0;
  Reflection_Block(1, 2, first, count);
  EXPECT_EQ(first, n1 + 1);
  EXPECT_EQ(count, n2);
  // The whole list in position order interleaves the phases.
  Sort_Reflections(1, 3000, Sort_All_Phases);
  bool interleaved = false;
  for (int n = 2; n <= n1 + n2; ++n) {
    EXPECT_LE(Refl_Arrays.REFS(n - 1, 2, 1), Refl_Arrays.REFS(n, 2, 1));
    // A phase 1 entry directly after one of phase 2 cannot occur while the two blocks are simply
    // joined, so finding one proves the mixing.
    if (Decode_Reflection_Code(Refl_Arrays.IREFS(n, 1)).phase == 1 &&
        Decode_Reflection_Code(Refl_Arrays.IREFS(n - 1, 1)).phase == 2)
      interleaved = true;
  }
  EXPECT_TRUE(interleaved);
}

TEST_F(ReflectionListTest, AShubnikovGroupPhaseGeneratesFromItsMagneticGroup) {
  // P-1 with its moments unchanged by the inversion: every reflection is nuclear and magnetic,
  // so the list is that of the space group, each entry marked 2.
  testing::Set_Phase_Symmetry(1, "P -1", 5.0f, 6.0f, 7.0f, 80.0f, 85.0f, 95.0f);
  Set_CW_Pattern(1.5406f, 10.0f, 50.0f);
  Generate_Phase_Reflections(1, 3000, 1);
  // The list of the ordinary space group is the reference for the number of entries.
  const int nuclear = Count();
  PCR_Phase_Type& ph = PCR_Phases[1];
  ph.Magnetic.Shubnikov_Input = true;
  auto& g = ph.Magnetic.Mag_Group;
  g.BNS_Symbol = "P-1";
  g.Mag_Type = 1;
  const quellix::Mat3i one{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, minus{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};
  // The group is filled by hand: identity and inversion on the positions, with the identity on the
  // moments for both. The counts Num_Ops, Multip and Num_Lat have to agree with the vectors set
  // beside them.
  g.Symop = {{one, Vec3f{0, 0, 0}}, {minus, Vec3f{0, 0, 0}}};
  g.MSymop.resize(2);
  g.MSymop[0].Rot = one;
  g.MSymop[1].Rot = one;
  g.Num_Ops = 2;
  g.Multip = 2;
  g.Latt = {Vec3f{0, 0, 0}};
  g.Num_Lat = 1;
  PCR.Phase_Pattern_Count[1][1] = 0;
  Generate_Phase_Reflections(1, 3000, 1);
  EXPECT_EQ(Count(), nuclear);
  // For a Shubnikov phase IHKL tells the kind of reflection, so 2 here is not the number of a
  // propagation vector.
  for (int n = 1; n <= Count(); ++n) EXPECT_EQ(Refl_Arrays.IHKL(n, 1), 2);
  EXPECT_NE(
      files_.Text(7).find(
          " => Full List of symmetry operators for the Shubnikov group P-1 will be used to generate HKL for pattern#   1"),
      std::string::npos);
}

TEST_F(ReflectionListTest, IndicesBeyondTheCodeAreNotGenerated) {
  // c = 300 A: (0 0 127) lies inside the range, (0 0 128) too, but cannot be coded.
  testing::Set_Phase_Symmetry(1, "P 4/m m m", 3.0f, 3.0f, 300.0f, 90.0f, 90.0f, 90.0f);
  Set_CW_Pattern(1.5406f, 30.0f, 45.0f);
  Generate_Phase_Reflections(1, 3000, 1);
  bool l127 = false;
  for (int n = 1; n <= Count(); ++n) {
    const Reflection_Code_Parts c = Decode_Reflection_Code(Refl_Arrays.IREFS(n, 1));
    EXPECT_TRUE(Index_Fits_Code(c.l));
    const Vec3f h = Entry_Vector(n);
    const float s = quellix::reflections::Get_SinTheta_Lambda_Real(h, PCR_Phases[1].Phase_Cell);
    // The stored code is the reflection's own: its spacing is the entry's.
    EXPECT_NEAR(4.0f * s * s * 1.5406f * 1.5406f / 4.0f, Refl_Arrays.REFS(n, 4, 1), 1e-5f);
    if (c.h == 0 && c.k == 0 && std::abs(c.l) == 127) l127 = true;
  }
  // The highest index that fits must still be there, otherwise a limit set too low would pass
  // unnoticed.
  EXPECT_TRUE(l127);
}

TEST_F(ReflectionListTest, ADoubletGivesTwoEntriesWithTheirOwnComponent) {
  testing::Set_Phase_Symmetry(1, "F m -3 m", 4.0f, 4.0f, 4.0f, 90.0f, 90.0f, 90.0f);
  Set_CW_Pattern(1.5406f, 20.0f, 80.0f);
  // Set after Set_CW_Pattern, which clears the second wavelength and its ratio.
  PCR_Patterns[1].Lambda2 = 1.5444f;
  PCR_Patterns[1].Ratio[2] = 0.5f;
  Generate_Phase_Reflections(1, 3000, 1);
  int first = 0, second = 0;
  for (int n = 1; n <= Count(); ++n) {
    const Reflection_Code_Parts c = Decode_Reflection_Code(Refl_Arrays.IREFS(n, 1));
    (c.iw == 1 ? first : second)++;
    if (std::abs(c.h) == 1 && std::abs(c.k) == 1 && std::abs(c.l) == 1) {
      // For (1 1 1), sin(theta) = lambda sqrt(3)/8 gives 38.97 degrees for the first component and
      // 39.07 for the second. The tolerance of 0.002 degrees is far below that gap, so an entry
      // placed with the other component's wavelength fails.
      const float lam = c.iw == 1 ? 1.5406f : 1.5444f;
      const float tt = 2.0f * std::asin(lam * std::sqrt(3.0f) / 8.0f) * 57.29578f;
      EXPECT_NEAR(Refl_Arrays.REFS(n, 2, 1), tt, 2e-3f);
    }
  }
  EXPECT_EQ(first, second);
  EXPECT_GT(first, 3);
}

TEST_F(ReflectionListTest, AFullListStops) {
  testing::Set_Phase_Symmetry(1, "P -1", 5.0f, 6.0f, 7.0f, 80.0f, 85.0f, 95.0f);
  Set_CW_Pattern(1.5406f, 10.0f, 60.0f);
  // The arrays have room for 3000 entries, but the generator is told 20 and must stop there. The
  // run ends in a child process, and since the expected text is matched against its standard
  // error, the message boxes are sent there first.
  EXPECT_EXIT(
      {
        testing::Boxes_To_Stderr();
        Generate_Phase_Reflections(1, 20, 1);
      },
      ::testing::ExitedWithCode(1), "Too many reflections");
}

TEST_F(ReflectionListTest, ProfileMatchingWithAtomsStartsFromTheStructureFactors) {
  // Neutrons on silicon: F(220)^2 / F(111)^2 = 64 b^2 / 32 b^2 = 2 with B = 0 (the eight atoms
  // of the cell summed by hand), whatever the scale of the phase.
  quellix::scattering::Load_Element_Table();
  testing::Set_Phase_Symmetry(1, "F d -3 m", 5.431f, 5.431f, 5.431f, 90.0f, 90.0f, 90.0f);
  Set_CW_Pattern(1.594f, 20.0f, 70.0f, 1);
  PCR_Phase_Type& ph = PCR_Phases[1];
  // Set_CW_Pattern has reset Jbt and Nat, so profile matching and the single atom are declared
  // afterwards.
  ph.Jbt = 2;
  ph.Nat = 1;
  PAR(1, 1, 1) = 0.5f;
  PCR_Atom_Type& a = PCR_Atoms[1];
  a.Atom = "Si";
  a.Typ = "SI";
  a.Atom_Par = {};
  a.Atom_Par[1] = a.Atom_Par[2] = a.Atom_Par[3] = 0.125f;
  // The occupancy is the site's multiplicity over that of the general position: 8 atoms per cell
  // out of 192.
  a.Atom_Par[5] = 8.0f / 192.0f;
  Write_Phase_Symmetry_Info(1, 7);  // the operator codes of the phase come from its group
  ASSERT_EQ(Set_Phase_Pattern_Scattering(1, 1), Read_Status::Done);
  float f111 = 0.0f, f220 = 0.0f;
  for (int n = 1; n <= Count(); ++n) {
    const Reflection_Code_Parts c = Decode_Reflection_Code(Refl_Arrays.IREFS(n, 1));
    // The F lattice allows only indices of equal parity, so a sum of 3 with |h| = 1 can only be (1
    // 1 1). For the sum 4, requiring a zero index and a largest index of 2 selects (2 2 0) and its
    // permutations.
    const int sum = std::abs(c.h) + std::abs(c.k) + std::abs(c.l);
    if (sum == 3 && std::abs(c.h) == 1) f111 = Refl_Arrays.FF(n, 1);
    if (sum == 4 && (c.h == 0 || c.k == 0 || c.l == 0) && std::max({std::abs(c.h), std::abs(c.k), std::abs(c.l)}) == 2)
      f220 = Refl_Arrays.FF(n, 1);
  }
  ASSERT_GT(f111, 0.0f);
  // The ratio 2 also shows that FF holds F^2 without the multiplicity; with the multiplicities 8
  // and 12 included it would be 3.
  EXPECT_NEAR(f220 / f111, 2.0f, 1e-3f);
}

TEST_F(ReflectionListTest, ThePhaseInAPatternGetsItsListCoefficientsAndMultiplicities) {
  quellix::scattering::Load_Element_Table();
  struct Case {
    float weight;  // of the pattern: 0 leaves it inactive
    int jbt;
    int ls1;
    bool list, species;
  };
  // The cases separate the two results of the call. A pattern of weight 0 gets its species but no
  // reflections, Jbt 3 gets reflections but no species, and Ls1 = 1 changes neither.
  for (const Case& c : {Case{1.0f, 0, 0, true, true}, Case{0.0f, 0, 0, false, true}, Case{1.0f, 3, 0, true, false},
                        Case{1.0f, 0, 1, true, true}}) {
    SCOPED_TRACE(std::to_string(c.weight) + " " + std::to_string(c.jbt) + " " + std::to_string(c.ls1));
    testing::Make_Small_Run(1, 3000);
    testing::Set_Phase_Symmetry(1, "F d -3 m", 5.431f, 5.431f, 5.431f, 90.0f, 90.0f, 90.0f);
    Set_CW_Pattern(1.594f, 20.0f, 70.0f, 1);
    PCR.W_PAT[1] = c.weight;
    PCR_Patterns[1].Ls1 = c.ls1;
    PCR_Phase_Type& ph = PCR_Phases[1];
    ph.Jbt = c.jbt;
    ph.Irf[1] = 0;
    ph.Nat = 1;
    PCR_Atom_Type& a = PCR_Atoms[1];
    a.Atom = "Si";
    a.Typ = "SI";
    a.Atom_Par = {};
    a.Atom_Par[5] = 1.0f;
    // Emptied beforehand, so that a count above 0 can only come from the call under test.
    Setup_State.Species_Lists[1].N = 0;
    ASSERT_EQ(Set_Phase_Pattern_Scattering(1, 1), Read_Status::Done);
    EXPECT_EQ(Count() > 0, c.list);
    EXPECT_EQ(Setup_State.Species_Lists[1].N > 0, c.species);
    // The multiplicity of (111) is kept, and (below) the stored factor, which carries it, does not
    // depend on the print switch.
    for (int n = 1; n <= Count(); ++n) {
      const Reflection_Code_Parts r = Decode_Reflection_Code(Refl_Arrays.IREFS(n, 1));
      if (std::abs(r.h) == 1 && std::abs(r.k) == 1 && std::abs(r.l) == 1) {
        EXPECT_EQ(Refl_Arrays.MLT(n, 1), 8);
      }
    }
    if (c.list && c.ls1 == 1) {
      const float with_ls1 = Refl_Arrays.REFS(1, 3, 1);
      PCR_Patterns[1].Ls1 = 0;
      // The second call must build the list again from the start for entry 1 to be comparable with
      // the value kept above.
      PCR.Phase_Pattern_Count[1][1] = 0;
      ASSERT_EQ(Set_Phase_Pattern_Scattering(1, 1), Read_Status::Done);
      EXPECT_FLOAT_EQ(Refl_Arrays.REFS(1, 3, 1), with_ls1);
    }
  }
}

TEST_F(ReflectionListTest, AReflectionFileGivesTheBlockOfItsPhase) {
  testing::Set_Phase_Symmetry(1, "F m -3 m", 4.0f, 4.0f, 4.0f, 90.0f, 90.0f, 90.0f);
  Set_CW_Pattern(1.5406f, 20.0f, 80.0f);
  PCR_Phase_Type& ph = PCR_Phases[1];
  ph.Irf[1] = 2;
  ph.Hkl_File_Phase = 2;
  // Two blocks; the second is the phase's. (2 0 0) comes twice with different values; (9 9 9)
  // lies beyond the range; a record with an index the code cannot hold ends the list.
  const testing::Scratch_File f("reflections_two_phases.hkl",
                                " Pattern#  1 Phase No.:  1\n"
                                "   h   k   l  mult  F   ATZ:   100.0\n"
                                "   1   1   1   8   11.0\n"
                                " Pattern#  1 Phase No.:  2\n"
                                "   h   k   l  mult  F   ATZ:   123.5\n"
                                "   1   1   1   8   21.0\n"
                                "   2   0   0   6   22.0\n"
                                "   9   9   9   8   23.0\n"
                                "   2   2   0  12   24.0\n"
                                " 300   0   0   6   25.0\n"
                                "   3   1   1  24   26.0\n");
  ph.Hkl_File[1] = f.Name();
  ASSERT_EQ(Read_Reflection_List(1, 3000, 1), Read_Status::Done);
  // What remains is (1 1 1), (2 0 0) and (2 2 0). (3 1 1) would stand at 79.4 degrees, inside the
  // range, so its absence is due to the record with index 300 ending the list. The status is Done
  // all the same: such a record is not an error.
  ASSERT_EQ(Count(), 3);
  EXPECT_FLOAT_EQ(ph.ATZ, 123.5f);
  const int want_mult[] = {8, 6, 12};
  for (int n = 1; n <= 3; ++n) {
    EXPECT_EQ(Refl_Arrays.MLT(n, 1), want_mult[n - 1]);
    EXPECT_EQ(Refl_Arrays.IHKL(n, 1), 0);
  }
  // A phase that is not profile matching with Irf 2 keeps LP times the value read.
  const float lp_times_f = Refl_Arrays.REFS(1, 3, 1);
  EXPECT_GT(lp_times_f, 0.0f);
  // The same file is read for the other phase: the next block's header ends the first block after
  // one reflection, and ATZ comes from that block's own heading. (1 1 1) has the same LP factor
  // both times, so the stored values must be in the ratio of the F values, 11/21.
  ph.Hkl_File_Phase = 1;
  PCR.Phase_Pattern_Count[1][1] = 0;
  ASSERT_EQ(Read_Reflection_List(1, 3000, 1), Read_Status::Done);
  ASSERT_EQ(Count(), 1);
  EXPECT_NEAR(Refl_Arrays.REFS(1, 3, 1) / lp_times_f, 11.0f / 21.0f, 1e-5f);
  EXPECT_FLOAT_EQ(ph.ATZ, 100.0f);
}

TEST_F(ReflectionListTest, AReflectionFileWithoutThePhaseStops) {
  testing::Set_Phase_Symmetry(1, "F m -3 m", 4.0f, 4.0f, 4.0f, 90.0f, 90.0f, 90.0f);
  Set_CW_Pattern(1.5406f, 20.0f, 80.0f);
  PCR_Phases[1].Irf[1] = 1;
  // The file holds phase 1 only. The reader hands back a status rather than ending the run itself,
  // so End_Run_If_Stopped is called inside the child process to produce the exit and the message.
  PCR_Phases[1].Hkl_File_Phase = 3;
  const testing::Scratch_File f("reflections_one_phase.hkl", " Pattern#  1 Phase No.:  1\n   1   1   1   8\n");
  PCR_Phases[1].Hkl_File[1] = f.Name();
  EXPECT_EXIT(
      {
        testing::Boxes_To_Stderr();
        testing::End_Run_If_Stopped(Read_Reflection_List(1, 3000, 1));
      },
      ::testing::ExitedWithCode(1), "Error reading the phase number in file:reflections_one_phase.hkl");
}

// A '/' followed by a number ends a record's values there: "21/2" for an F was read as 21, and
// "6/2" for a multiplicity left the F after it at 0. The list stops at that record.
TEST_F(ReflectionListTest, ARecordWhoseNumbersASlashEndsStops) {
  struct Case {
    const char* vectors;  // the propagation-vector lines, none for a list without them
    const char* record;
    const char* message;
  };
  const char* const one_vector = " Number of propagation vectors:  1\n";
  // In all four cases the faulty line is the fourth. Without vectors the title, the heading and
  // one good reflection precede it; with them the title, the heading and the line with the number
  // of vectors do. The reflections in the vector cases are well formed, so only the vector can
  // cause the stop.
  const Case cases[] = {
      {"", "   2   0   0   6   21/2\n", "A reflection at line 4 of reflections_slash.hkl is no number: a '/' ends"},
      {"", "   2   0   0   6/2   22.0\n", "A reflection at line 4 of reflections_slash.hkl is no number: a '/' ends"},
      // A k-vector "0 0 1/2" was compared as (0, 0, 1), warned about, and the run went on.
      {"   1   0.0000   0.0000   1/2\n", "   2   0   0   1   6   21.0\n",
       "A k-vector at line 4 of reflections_slash.hkl is no number: a '/' ends"},
      {"   1   0.0000   1/2   0.0000\n", "   2   0   0   1   6   21.0\n",
       "A k-vector at line 4 of reflections_slash.hkl is no number: a '/' ends"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.vectors) + c.record);
    testing::Set_Phase_Symmetry(1, "F m -3 m", 4.0f, 4.0f, 4.0f, 90.0f, 90.0f, 90.0f);
    Set_CW_Pattern(1.5406f, 20.0f, 80.0f);
    PCR_Phase_Type& ph = PCR_Phases[1];
    ph.Irf[1] = 2;
    ph.Hkl_File_Phase = 1;
    const bool with_vectors = c.vectors[0] != '\0';
    ph.Nvk = with_vectors ? 1 : 0;
    ph.Magnetic.Kvec[1] = Vec3f{0.0f, 0.0f, with_vectors ? 0.5f : 0.0f};
    // A list with propagation vectors has an extra column, the vector number, between l and the
    // multiplicity; 0 there means a fundamental.
    const std::string first = with_vectors ? "   1   1   1   0   8   11.0\n" : "   1   1   1   8   11.0\n";
    const testing::Scratch_File f(
        "reflections_slash.hkl",
        std::string(" Pattern#  1 Phase No.:  1\n"
                    "   h   k   l  mult  F   ATZ:   100.0\n") +
            (with_vectors ? std::string(one_vector) + c.vectors + first + c.record : first + c.record) +
            (with_vectors ? "   2   2   0   0  12   24.0\n" : "   2   2   0  12   24.0\n"));
    ph.Hkl_File[1] = f.Name();
    // The exit with 0 at the end is reached only if the reader accepts the record; the expected
    // code 1 then does not match and the case fails.
    EXPECT_EXIT(
        {
          testing::Boxes_To_Stderr();
          testing::End_Run_If_Stopped(Read_Reflection_List(1, 3000, 1));
          std::exit(0);
        },
        ::testing::ExitedWithCode(1), c.message);
  }
}

TEST_F(ReflectionListTest, ASatelliteNumberOutsideTheVectorsEndsTheList) {
  testing::Set_Phase_Symmetry(1, "P -1", 5.0f, 5.0f, 5.0f, 90.0f, 90.0f, 90.0f);
  Set_CW_Pattern(1.5406f, 10.0f, 80.0f);
  PCR_Phase_Type& ph = PCR_Phases[1];
  ph.Irf[1] = 2;
  ph.Nvk = 1;
  ph.Magnetic.Kvec[1] = Vec3f{0.0f, 0.0f, 0.5f};
  // Vector 1 of the file agrees with the phase's own. The third reflection names vector 2 where
  // only one exists.
  const testing::Scratch_File f("reflections_satellites.hkl",
                                " Pattern#  1 Phase No.:  1\n"
                                "   h   k   l  iv mult  F\n"
                                " Number of propagation vectors:  1\n"
                                "   1   0.0000   0.0000   0.5000\n"
                                "   1   0   0   0   2   10.0\n"
                                "   1   0   0   1   2   11.0\n"
                                "   0   1   0   2   2   12.0\n"
                                "   0   0   1   1   2   13.0\n");
  ph.Hkl_File[1] = f.Name();
  ASSERT_EQ(Read_Reflection_List(1, 3000, 1), Read_Status::Done);
  // The last record, (0 0 1) with vector 1, is valid and in range at 26.7 degrees, so a count of 2
  // shows that the list ends at the bad number instead of skipping it. As with an index too large
  // for the code, the status is still Done.
  ASSERT_EQ(Count(), 2);
  std::vector<int> iv = {Refl_Arrays.IHKL(1, 1), Refl_Arrays.IHKL(2, 1)};
  // Sorted because the check concerns which vector numbers were kept, not the order of the two
  // entries.
  std::sort(iv.begin(), iv.end());
  EXPECT_EQ(iv, (std::vector<int>{0, 1}));
}

}  // namespace
}  // namespace tarnvale

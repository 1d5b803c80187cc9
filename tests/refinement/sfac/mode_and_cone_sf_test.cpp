// Structure factors from symmetry modes (Shubnikov-group sums on the mode-built structure, and
// the nuclear sum on displaced positions) with the chain rule to the amplitudes, and the conical
// magnetic structure factor: fixed cases and derivatives against central differences.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "sf_fixture.h"
#include "sfac/conical_sf.h"
#include "sfac/nuclear_sf.h"
#include "sfac/symmetry_mode_sf.h"

namespace {

using namespace sfac_test;

// Quarter of the quadratic form h GR h, which with GR the reciprocal metric is (sin theta /
// lambda)^2. For the 4 x 5 x 6 orthogonal cell of the cone tests (0, 0, 1) gives 0.25 / 36. It
// reads the cell of phase 1, so the cell must be set first.
float S2_Of(const Vec3f& h) {
  const auto& gr = SF_Data.Phases[1].Cell[1].GR;
  float q = 0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) q += h[i] * gr[i][j] * h[j];
  return 0.25f * q;
}

// P 21/m with its four operators, moments unchanged by the inversion (no time reversal).
void Load_Mode_Phase(bool with_modes) {
  Reset_Store(4, 40);
  SF_Phase_Type& ph = SF_Data.Phases[1];
  ph.Jbt = -6;
  ph.Isy = 2;
  Set_Cell(ph, {5.3f, 6.4f, 7.5f}, {90, 95, 90});
  const Mat3i rot[4] = {{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
                        {{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}},
                        {{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}},
                        {{{1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}};
  // Moments are axial vectors, so each matrix is the rotation times its determinant. The inversion
  // becomes the identity, and the mirror diag(1, -1, 1) becomes diag(-1, 1, -1), the same matrix
  // as the twofold.
  const Mat3i mom[4] = {{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
                        {{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}},
                        {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
                        {{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}}};
  ph.MGp.Multip = 4;
  ph.MGp.Symop.resize(4);
  ph.MGp.MSymop.resize(4);
  for (int s = 0; s < 4; ++s) {
    ph.MGp.Symop[s].Rotation = rot[s];
    // The operators at odd index, the screw axis and the mirror, carry y + 1/2.
    ph.MGp.Symop[s].Translation = {0, s % 2 ? 0.5f : 0.0f, 0};
    ph.MGp.MSymop[s].Rot = mom[s];
  }
  ph.Nat = 2;
  const double a[4] = {11.8, 7.4, 3.3, 1.1}, b[4] = {4.7, 0.3, 22.1, 80.4};
  Set_Species(1, a, b, 1.2, 26, 0.3f, 1.4f);
  Set_Magnetic_Row(1, {0.42f, 15.1f, 0.57f, 5.4f, -0.02f, 1.9f, 0.03f});
  const char* labels[2] = {"Fe1", "O1"};
  // Fe1 is in a general position. O1 has y = 0.25 and lies on the mirror, which maps it to -0.25 +
  // 0.5 = 0.25.
  const float pos[2][3] = {{0.12f, 0.21f, 0.33f}, {0.61f, 0.25f, 0.77f}};
  for (int j = 1; j <= 2; ++j) {
    PCR_Atom_Type& at = PCR_Atoms[j];
    at.Atom = labels[j - 1];
    for (int c = 0; c < 3; ++c) at.Atom_Par[1 + c] = pos[j - 1][c];
    at.Atom_Par[4] = 0.3f;
    at.Atom_Par[5] = 0.9f;
    at.Atom_Par[6] = 0.5f * j;
    at.Atom_Par[8] = 1.0f;
    at.N_t = j == 1 ? 1 : 0;
    SF_Data.Atom_Species(j, 1, 1) = 1;
    SF_Data.Atom_Species(j, 2, 1) = 1;
  }
  if (!with_modes) return;
  // Three kinds of mode share one amplitude list, so these counts must add up to its four entries.
  // The first field of a mode record is a number within its own kind, which is why M_MODES and
  // O_MODES start again at 1.
  ph.N_Disp_Amplitudes = 2;
  ph.N_Mag_Amplitudes = 1;
  ph.N_Occ_Amplitudes = 1;
  ph.Has_Occupational_Modes = true;
  // A record shifts its atom by amplitude * coefficient * vector, in cell fractions. With
  // amplitudes 0.5 and -0.2, x of Fe1 goes from 0.12 to 0.12 + 0.010 - 0.002 = 0.128. y of O1 goes
  // from 0.25 to 0.25 - 0.2 * 0.5 * 0.04 = 0.246, which takes it off the mirror.
  ph.V_MODES = {{1, "Fe1", "GM1+", 1.0f, {0.02f, 0.0f, 0.03f}},
                {2, "O1", "GM2-", 0.5f, {0.0f, 0.04f, 0.0f}},
                {2, "Fe1", "GM2-", 1.0f, {0.01f, 0.0f, -0.02f}}};
  ph.M_MODES = {{1, "Fe1", "mGM1+", 1.0f, {0.1f, 0.0f, 0.2f}}};
  ph.O_MODES = {{1, "O1", "GM1+", 1.0f, {0.3f, 0, 0}}};
  ph.Amplitudes.Resize(0);
  // Fields are value, parameter number and multiplier. The second multiplier is negative and the
  // third is not of size 1, so the derivative test can tell the sign of a multiplier from its
  // size.
  for (const SF_Amplitude& a : {SF_Amplitude{0.5f, 1, 1.0f}, SF_Amplitude{-0.2f, 2, -1.0f}, SF_Amplitude{1.5f, 3, 0.5f},
                                SF_Amplitude{0.1f, 4, 1.0f}})
    ph.Amplitudes.Push_Back(a);
  PCR.Num_Refined = 4;
}

TEST(SymmetryModes, WithoutModesTheParentStructure) {
  Load_Mode_Phase(false);
  SF_Data.Refl(1, 1).IHKL = 2;
  const Vec3f h{1, 2, 1};
  float fn0, fm0, fn1, fm1;
  SF_Data.Phases[1].Jbt = 10;  // the parent: moments as components
  Calc_Shubnikov_Group_SF(1, 1, 1, 2, 0, 1, h, S2_Of(h), fn0, fm0);
  SF_Data.Phases[1].Jbt = -6;
  // The phase type has changed, so the magnetic data prepared by the first call must be built
  // again and not reused.
  SF_Setup_Done.Magnetic.fill(0);
  Calc_Symmetry_Mode_SF(1, 1, 1, 2, 0, 1, h, S2_Of(h), fn1, fm1);
  // Without these two checks, a pair of routines that both returned zero would pass the comparison
  // below.
  EXPECT_GT(fn0, 0);
  EXPECT_GT(fm0, 0);
  EXPECT_FLOAT_EQ(fn0, fn1);
  EXPECT_FLOAT_EQ(fm0, fm1);
}

TEST(SymmetryModes, ReadingRefusesModesWithoutAmplitude) {
  Load_Mode_Phase(true);
  EXPECT_EQ(Check_Mode_Records(1), "");
  // This record asks for magnetic amplitude 2 while N_Mag_Amplitudes is 1. The shared list does
  // have an entry 2, but it belongs to a displacement, so the limit has to be the count of the
  // kind.
  SF_Data.Phases[1].M_MODES.push_back({2, "Fe1", "mGM1+", 1.0f, {0, 0, 1}});
  EXPECT_NE(Check_Mode_Records(1), "");
}

// d(fn + fm)/d(amplitude), with the sign of the amplitude's multiplier, against central
// differences of the amplitude itself; an amplitude that is not refined gets nothing, and a
// coordinate with its own code keeps its derivative.
TEST(SymmetryModes, ChainRuleToAmplitudes) {
  for (int ihkl : {0, 1, 2}) {
    Load_Mode_Phase(true);
    SF_Data.Refl(1, 1).IHKL = ihkl;
    const Vec3f h{1, 2, 1};
    auto value = [&] {
      float fn = 0, fm = 0;
      // Amplitudes alter both moments and positions, so both sets of prepared data are marked
      // stale. Otherwise a changed amplitude might not reach the sums.
      SF_Setup_Done.Magnetic.fill(0);
      SF_Setup_Done.Modes.fill(0);
      Calc_Symmetry_Mode_SF(1, 1, 1, 2, 0, 1, h, S2_Of(h), fn, fm);
      return double(fn + fm);
    };
    std::fill(Refined_Params.DERIV.begin(), Refined_Params.DERIV.end(), 0.0f);
    value();
    // A copy taken at the unshifted amplitudes, so that the shifted calls below cannot affect the
    // values under test.
    const std::vector<float> deriv = Refined_Params.DERIV.values;
    const int saved = PCR.Num_Refined;
    // With no refined parameters the shifted calls are used for their values alone.
    PCR.Num_Refined = 0;
    for (int n = 1; n <= 4; ++n) {
      float& A = SF_Data.Phases[1].Amplitudes[n].Value;
      const float a0 = A, step = 1e-3f;
      A = a0 + step;
      const double up = value();
      A = a0 - step;
      const double down = value();
      A = a0;
      const double fd = (up - down) / (2 * step);
      // For amplitudes DERIV carries just the sign of the multiplier: amplitude 2 (-1.0) flips the
      // derivative, while amplitude 3 (0.5) is not halved. Atom parameters differ, as their test
      // below uses the full multiplier.
      const double sign = SF_Data.Phases[1].Amplitudes[n].Mult < 0 ? -1 : 1;
      SCOPED_TRACE("ihkl " + std::to_string(ihkl) + " amplitude " + std::to_string(n));
      // The part proportional to the value itself allows for single-precision rounding, which the
      // division by 0.002 magnifies.
      EXPECT_NEAR(deriv[n], sign * fd, 2e-2 * std::fabs(fd) + 1e-3 * std::fabs(up) + 1e-6);
    }
    PCR.Num_Refined = saved;
  }
  // An own code on x of Fe1 keeps that derivative there: the amplitudes lose the x part.
  Load_Mode_Phase(true);
  SF_Data.Refl(1, 1).IHKL = 0;
  // Parameter number 0 means that the amplitude is not refined.
  SF_Data.Phases[1].Amplitudes[2].Npar = 0;
  float fn, fm;
  Calc_Symmetry_Mode_SF(1, 1, 1, 2, 0, 1, {1, 2, 1}, S2_Of({1, 2, 1}), fn, fm);
  EXPECT_EQ(Refined_Params.DERIV[2], 0.0f);
  const float all = Refined_Params.DERIV[1];
  std::fill(Refined_Params.DERIV.begin(), Refined_Params.DERIV.end(), 0.0f);
  // x of Fe1 becomes parameter 5. Mode record 1 moves Fe1 by 0.02 along x and 0.03 along z, so
  // amplitude 1 now passes on its z part but not its x part, and its derivative must differ from
  // the one saved in `all`.
  Refine(1, 1, 5);
  SF_Setup_Done.Magnetic.fill(0);
  SF_Setup_Done.Modes.fill(0);
  Calc_Symmetry_Mode_SF(1, 1, 1, 2, 0, 1, {1, 2, 1}, S2_Of({1, 2, 1}), fn, fm);
  EXPECT_NE(Refined_Params.DERIV[5], 0.0f);
  EXPECT_NE(Refined_Params.DERIV[1], all);
}

TEST(DisplacementModes, ParentAndChainRule) {
  Reset_Store(4, 20);
  Set_Phase_Group(1, "P 1 21/c 1", {5.3f, 6.4f, 7.5f}, {90, 95, 90});
  SF_Phase_Type& ph = SF_Data.Phases[1];
  ph.Jbt = 6;
  ph.Nat = 2;
  const double a[4] = {11.8, 7.4, 3.3, 1.1}, b[4] = {4.7, 0.3, 22.1, 80.4};
  Set_Species(1, a, b, 1.2, 26);
  for (int j = 1; j <= 2; ++j) {
    PCR_Atoms[j].Atom = j == 1 ? "Ti" : "O";
    PCR_Atoms[j].Atom_Par[1] = 0.1f * j;
    PCR_Atoms[j].Atom_Par[2] = 0.23f;
    PCR_Atoms[j].Atom_Par[3] = 0.31f / j;
    PCR_Atoms[j].Atom_Par[5] = 1;
    SF_Data.Atom_Species(j, 1, 1) = 1;
  }
  ph.N_Disp_Amplitudes = 1;
  // Both records name amplitude 1, so one number moves both atoms. At 0.7 Ti shifts by (0.021,
  // -0.007, 0.014) and O, with coefficient -0.5, by (0, -0.0175, -0.0035).
  ph.V_MODES = {{1, "Ti", "GM1+", 1.0f, {0.03f, -0.01f, 0.02f}}, {1, "O", "GM1+", -0.5f, {0.0f, 0.05f, 0.01f}}};
  ph.Amplitudes.Resize(0);
  // The amplitude starts at zero, where the displaced structure must be the parent itself.
  ph.Amplitudes.Push_Back(SF_Amplitude{0.0f, 1, -1.0f});
  PCR.Num_Refined = 1;
  const Vec3f h{1, 2, 3};
  float parent, moded;
  PCR.Num_Refined = 0;
  Calc_Nuclear_Structure_Factor(1, 1, 1, ph.Nsym, 2, 0, ph.Cen, h, S2_Of(h), parent);
  Calc_Displacement_Mode_SF(1, 1, 1, ph.Nsym, 2, 0, ph.Cen, h, S2_Of(h), moded);
  EXPECT_FLOAT_EQ(parent, moded);
  ph.Amplitudes[1].Value = 0.7f;
  auto value = [&] {
    float r;
    SF_Setup_Done.Modes.fill(0);
    Calc_Displacement_Mode_SF(1, 1, 1, ph.Nsym, 2, 0, ph.Cen, h, S2_Of(h), r);
    return double(r);
  };
  // The comma operator finishes the assignment before value() runs, so the call sees the shifted
  // amplitude.
  const double up = (ph.Amplitudes[1].Value = 0.701f, value());
  const double down = (ph.Amplitudes[1].Value = 0.699f, value());
  ph.Amplitudes[1].Value = 0.7f;
  PCR.Num_Refined = 1;
  std::fill(Refined_Params.DERIV.begin(), Refined_Params.DERIV.end(), 0.0f);
  value();
  // The leading minus is the sign of the multiplier -1 given to this amplitude.
  EXPECT_NEAR(Refined_Params.DERIV[1], -(up - down) / 0.002, 2e-2 * std::fabs((up - down) / 0.002) + 1e-3);
}

// Conical spiral: one atom at the origin in an orthorhombic cell whose Cartesian axes are the
// cell axes, cone axis along c.
void Load_Cone() {
  Reset_Store(4, 30);
  SF_Phase_Type& ph = SF_Data.Phases[1];
  ph.Jbt = 5;
  Set_Cell(ph, {4, 5, 6}, {90, 90, 90});
  ph.NK = 2;
  ph.Nvk = 2;
  // The cone routine's last argument selects the position: 0 for the nuclear one, 1 for +K[1] and
  // 2 for K[2] = -K[1].
  ph.K[1] = {0, 0, 0.2f};
  ph.K[2] = {0, 0, -0.2f};
  ph.Nat = 2;
  Set_Magnetic_Row(1, {0.42f, 15.1f, 0.57f, 5.4f, -0.02f, 1.9f, 0.03f});
  for (int j = 1; j <= 2; ++j) {
    PCR_Atom_Type& a = PCR_Atoms[j];
    a.Atom_Par[1] = 0.1f * j;
    a.Atom_Par[2] = 0.2f;
    a.Atom_Par[3] = 0.05f * j;
    a.Atom_Par[4] = 0.2f;
    a.Atom_Par[5] = 1;
    // Parameters 6, 7 and 8 are the moment, the half angle of the cone in degrees and the phase in
    // turns. Parameters 9 and 10 are the azimuth and the polar angle of the cone axis in degrees,
    // given on atom 1 for the whole phase.
    a.Atom_Par[6] = 3.0f;
    a.Atom_Par[7] = 30.0f;
    a.Atom_Par[8] = 0.1f * j;
    SF_Data.Atom_Species(j, 2, 1) = 1;
  }
  PCR_Atoms[1].Atom_Par[9] = 0;
  PCR_Atoms[1].Atom_Par[10] = 0;
}

TEST(ConicalSpiral, AxialAndRotatingParts) {
  Load_Cone();
  float fm;
  // At a nuclear position along the cone axis the axial components give nothing.
  Calc_Conical_Magnetic_SF(1, 1, 1, 2, 0, {0, 0, 1}, {0, 0, 1}, 0.25f / 36, fm, 0);
  // Only moment components perpendicular to the scattering vector count, and here the axial part m
  // cos(30) lies along it.
  EXPECT_NEAR(fm, 0.0f, 1e-7);
  float par, perp;
  Calc_Conical_Magnetic_SF(1, 1, 1, 2, 0, {0, 0, 1}, {0, 0, 1.2f}, 0.25f * 1.44f / 36, par, 1);
  PCR_Atoms[1].Atom_Par[10] = 90;  // axis along x: the same vector is now perpendicular to it
  SF_Setup_Done.Magnetic.fill(0);
  Calc_Conical_Magnetic_SF(1, 1, 1, 2, 0, {0, 0, 1}, {0, 0, 1.2f}, 0.25f * 1.44f / 36, perp, 1);
  // With the axis along c, the rotating moment lies wholly in the plane perpendicular to the
  // scattering vector. With the axis along x it turns in the y-z plane and just its y component
  // counts, which halves the intensity.
  EXPECT_NEAR(perp, 0.5f * par, 1e-5 * par);
  // A half angle of 0 puts the moment on the axis, so sin(half) = 0 leaves nothing to form a
  // satellite.
  for (int j = 1; j <= 2; ++j) PCR_Atoms[j].Atom_Par[7] = 0;
  Calc_Conical_Magnetic_SF(1, 1, 1, 2, 0, {1, 0, 1}, {1, 0, 1.2f}, 0.02f, fm, 1);
  EXPECT_NEAR(fm, 0.0f, 1e-9);
  // A refined magnetic phase is reduced when the cache is rebuilt.
  PCR_Atoms[2].Atom_Par[8] = -1.25f;
  Refine(2, 8, 1);
  PCR.Num_Refined = 0;
  SF_Setup_Done.Magnetic.fill(0);
  Calc_Conical_Magnetic_SF(1, 1, 1, 2, 0, {1, 0, 1}, {1, 0, 1.2f}, 0.02f, fm, 1);
  // Whole turns are removed towards zero and the sign is kept: -1.25 becomes -0.25, not 0.75.
  EXPECT_FLOAT_EQ(PCR_Atoms[2].Atom_Par[8], -0.25f);
}

// Against the real-space cone on the supercell of k = (0, 0, 1/5) in a monoclinic cell: the
// moment of atom j in cell L is m cos(half) u + m sin(half) (v1 cos t + v2 sin t) with
// t = 2 pi (k.(r_j + L) + phase_j), u the cone axis and v1, v2 perpendicular to it; the
// intensity is |M - e (e.M)|^2 of the cell-averaged sum of p f m exp(2 pi i Q.(r + L)).
TEST(ConicalSpiral, AgreesWithRealSpaceMomentsOnTheSupercell) {
  Reset_Store(4, 30);
  SF_Phase_Type& ph = SF_Data.Phases[1];
  ph.Jbt = 5;
  Set_Cell(ph, {4.3f, 5.1f, 6.2f}, {90, 101, 90});
  ph.NK = 2;
  ph.Nvk = 2;
  const Vec3f k{0, 0, 0.2f};
  ph.K[1] = k;
  ph.K[2] = {0, 0, -0.2f};
  ph.Nat = 3;
  Set_Magnetic_Row(1, {0.42f, 15.1f, 0.57f, 5.4f, -0.02f, 1.9f, 0.03f});
  const float atoms[3][8] = {{0.11f, 0.27f, 0.05f, 0.3f, 1.0f, 3.2f, 35.0f, 0.0f},
                             {0.62f, 0.21f, 0.43f, 0.5f, 0.7f, 2.1f, 60.0f, 0.23f},
                             {0.35f, 0.74f, 0.81f, 0.1f, 1.0f, 4.0f, 15.0f, -0.4f}};
  for (int j = 1; j <= 3; ++j) {
    for (int q = 0; q < 8; ++q) PCR_Atoms[j].Atom_Par[1 + q] = atoms[j - 1][q];
    SF_Data.Atom_Species(j, 2, 1) = 1;
  }
  const double pc = 30.0 * M_PI / 180, tc = 50.0 * M_PI / 180;
  PCR_Atoms[1].Atom_Par[9] = 30.0f;
  PCR_Atoms[1].Atom_Par[10] = 50.0f;
  // u, v1 and v2 form a right-handed orthonormal set: for both angles zero they are the z, x and y
  // axes.
  const std::array<double, 3> u{std::sin(tc) * std::cos(pc), std::sin(tc) * std::sin(pc), std::cos(tc)};
  const std::array<double, 3> v1{std::cos(tc) * std::cos(pc), std::cos(tc) * std::sin(pc), -std::sin(tc)};
  const std::array<double, 3> v2{-std::sin(pc), std::cos(pc), 0.0};
  const auto& cell = ph.Cell[1];
  auto oracle = [&](const Vec3f& Q) {
    const float s2 = S2_Of(Q);
    std::array<std::complex<double>, 3> F{};
    // Five cells along c make one full turn of k = 1/5. Over that period the rotating part cancels
    // at nuclear positions and the axial part cancels at satellites, so a single sum serves for
    // each kv.
    const int cells = 5;
    for (int l3 = 0; l3 < cells; ++l3)
      for (int j = 1; j <= 3; ++j) {
        const auto& x = PCR_Atoms[j].Atom_Par;
        const double p = 0.269542 * x[5] * Magnetic_Form_Factor(1, j, s2) * std::exp(-x[4] * s2);
        const double half = x[7] * M_PI / 180;
        // k has just a c component, so x and y drop out. For atom 1 the angle is 0.2 * 0.05 = 0.01
        // turn in the first cell and 0.21 turn in the second.
        const double t = 2 * M_PI * (k[2] * (x[3] + l3) + x[8]);
        const double arg = 2 * M_PI * (Q[0] * x[1] + Q[1] * x[2] + Q[2] * (x[3] + l3));
        const std::complex<double> e(std::cos(arg), std::sin(arg));
        for (int a = 0; a < 3; ++a) {
          const double m =
              x[6] * (std::cos(half) * u[a] + std::sin(half) * (v1[a] * std::cos(t) + v2[a] * std::sin(t)));
          F[a] += p * m * e / double(cells);
        }
      }
    std::array<double, 3> e{};
    // Q is given in reciprocal-lattice components, so the sum runs over the first index of the
    // matrix. The other index order gives another direction whenever the matrix is not symmetric,
    // which the orthogonal cell of Load_Cone would not reveal.
    for (int a = 0; a < 3; ++a)
      for (int i = 0; i < 3; ++i) e[a] += cell.Orth_Cr_cel[i][a] * Q[i];
    const double n = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
    std::complex<double> ef = 0;
    for (int a = 0; a < 3; ++a) ef += e[a] / n * F[a];
    double intensity = 0;
    // std::norm is the squared modulus, so this adds |F|^2 of the part left after removing the
    // component along Q.
    for (int a = 0; a < 3; ++a) intensity += std::norm(F[a] - e[a] / n * ef);
    return intensity;
  };
  for (const std::array<int, 3> H : {std::array<int, 3>{1, 0, 0}, {0, 1, 1}, {1, -1, 2}, {2, 1, -1}})
    for (int kv : {0, 1, 2}) {
      const float sign = kv == 0 ? 0.0f : (kv == 1 ? 1.0f : -1.0f);
      // For H = (2, 1, -1) the third index is -1, -0.8 and -1.2 for kv = 0, 1 and 2. The routine
      // takes the integer H and the shifted Q separately.
      const Vec3f Q{float(H[0]), float(H[1]), float(H[2]) + sign * k[2]};
      float fm = 0;
      SF_Setup_Done.Magnetic.fill(0);
      Calc_Conical_Magnetic_SF(1, 1, 1, 3, 0, H, Q, S2_Of(Q), fm, kv);
      const double expected = oracle(Q);
      SCOPED_TRACE("H " + std::to_string(H[0]) + std::to_string(H[1]) + std::to_string(H[2]) + " kv " +
                   std::to_string(kv));
      // Keeps the relative tolerance meaningful, since near extinction its fixed part alone could
      // accept a wrong value.
      EXPECT_GT(expected, 1e-4);
      EXPECT_NEAR(fm, expected, 1e-4 * expected + 1e-7);
    }
}

TEST(ConicalSpiral, DerivativesEqualCentralDifferences) {
  for (int kv : {0, 1, 2}) {
    Load_Cone();
    PCR_Atoms[1].Atom_Par[9] = 20;
    PCR_Atoms[1].Atom_Par[10] = 35;
    PCR_Atoms[1].Atom_Par[5] = 0;  // an occupancy of 0 still has its derivative
    int n = 0;
    std::vector<std::array<int, 3>> params;
    for (int j = 1; j <= 2; ++j)
      for (int k = 1; k <= (j == 1 ? 10 : 8); ++k) {
        // The moment gets multiplier 0.5, so a derivative that left the multiplier out would fail.
        Refine(j, k, ++n, k == 6 ? 0.5f : 1.0f);
        params.push_back({j, k, n});
      }
    const std::array<int, 3> H{1, 1, 1};
    const Vec3f h = kv == 0 ? Vec3f{1, 1, 1} : (kv == 1 ? Vec3f{1, 1, 1.2f} : Vec3f{1, 1, 0.8f});
    auto value = [&] {
      float fm = 0;
      Calc_Conical_Magnetic_SF(1, 1, 1, 2, 0, H, h, S2_Of(h), fm, kv);
      return double(fm);
    };
    const double scale = value();
    for (const auto& p : params) {
      // Steps follow the units: 1e-3 for coordinates and the phase in turns, 0.05 for the three
      // angles in degrees, 2e-3 for the displacement parameter, occupancy and moment.
      const float step = p[1] <= 3 || p[1] == 8 ? 1e-3f : (p[1] >= 7 ? 0.05f : 2e-3f);
      const double fd = Central_Difference(value, p[0], p[1], step);
      const double an = Analytic_Derivative(value, p[2]);
      SCOPED_TRACE("kv " + std::to_string(kv) + " atom " + std::to_string(p[0]) + " k " + std::to_string(p[1]));
      EXPECT_NEAR(an, Mult(PCR_Atoms[p[0]], p[1]) * fd, 2e-2 * std::fabs(fd) + 2e-3 * scale + 1e-7);
    }
  }
}

}  // namespace

namespace {

// The annealing twin of the symmetry-mode structure factor: the same parts, no derivatives and
// no stored phase.
TEST(SymmetryModes, AnnealingTwinSameValuesWithoutDerivatives) {
  for (int ihkl : {0, 1, 2}) {
    Load_Mode_Phase(true);
    PCR_Patterns[1].Fou = 1;
    SF_Data.Refl(1, 1).IHKL = ihkl;
    const Vec3f h{1, 2, 1};
    float fn = 0, fm = 0, fn_sa = 0, fm_sa = 0;
    Calc_Symmetry_Mode_SF(1, 1, 1, 2, 0, 1, h, S2_Of(h), fn, fm);
    // Cleared after the ordinary call, while the four amplitudes are still refined, so a
    // derivative written by the twin would show up below.
    std::fill(Refined_Params.DERIV.begin(), Refined_Params.DERIV.end(), 0.0f);
    // A marker that must survive the twin's call. It is set after the ordinary call so that
    // nothing stored there can replace it.
    SF_Data.Refl(1, 1).FHASEN = -7.0f;
    // Makes the twin prepare moments and displaced positions itself and not inherit them from the
    // ordinary routine.
    SF_Setup_Done.Magnetic.fill(0);
    SF_Setup_Done.Modes.fill(0);
    Calc_Symmetry_Mode_SF_SA(1, 1, 1, 2, 0, 1, h, S2_Of(h), fn_sa, fm_sa);
    SCOPED_TRACE(ihkl);
    EXPECT_GT(fn + fm, 0.0f);
    EXPECT_FLOAT_EQ(fn_sa, fn);
    EXPECT_FLOAT_EQ(fm_sa, fm);
    EXPECT_EQ(SF_Data.Refl(1, 1).FHASEN, -7.0f);
    for (float v : Refined_Params.DERIV.values) EXPECT_EQ(v, 0.0f);
  }
}

}  // namespace

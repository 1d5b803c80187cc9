// One magnetic structure told three ways (magnetic matrices, basis functions, a Shubnikov group)
// gives one intensity, equal to real-space moments summed over the cell; an inversion with time
// reversal keeps its signal; the derivatives of both routines against central differences.
#include <gtest/gtest.h>

#include <cmath>

#include "magnetic_oracle.h"
#include "sf_fixture.h"
#include "sfac/basis_function_sf.h"
#include "sfac/magnetic_operator_sf.h"
#include "sfac/shubnikov_sf.h"

namespace {

using namespace sfac_test;

// P 1 21/c 1 with the magnetic group P 21'/c: the moment matrices of the four operators (on
// components along the cell axes), the 2-fold and the glide carrying time reversal.
const Mat3i Rotations[4] = {{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
                            {{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}},
                            {{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}},
                            {{{1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}};
// Entry s belongs with Rotations[s], Moment_Matrices[s] and Matrix_Index[s]. The zero shift of the
// third entry puts the inversion at the origin, and the glide is the screw axis followed by that
// inversion: (-x, y+1/2, 1/2-z) becomes (x, -y-1/2, z-1/2), equal to (x, 1/2-y, z+1/2) up to whole
// cells.
const Vec3f Translations[4] = {{0, 0, 0}, {0, 0.5f, 0.5f}, {0, 0, 0}, {0, 0.5f, 0.5f}};
// Each matrix is det(R) R, negated where the operator reverses time, because a moment is an axial
// vector. The 2-fold has det 1, so -diag(-1,1,-1) = diag(1,-1,1). The inversion has det -1 and no
// time reversal, which gives the identity.
const Mat3i Moment_Matrices[4] = {{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
                                  {{{1, 0, 0}, {0, -1, 0}, {0, 0, 1}}},
                                  {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
                                  {{{1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}};
// These must select the same matrices as Moment_Matrices, the identity at 1 and diag(1,-1,1) at
// -3; otherwise the matrix description computes another structure than the other two.
const int Matrix_Index[4] = {1, -3, 1, -3};  // the moment matrices in the rotation table

// Load and Intensity must be given the same value: Load fills the symmetry tables of one
// description and Intensity calls the routine that reads them.
enum class Description { Matrices, Basis, Shubnikov };

// Rebuilds the whole store, so a test makes its own changes after this call. The moments are
// written as components along the cell axes whatever jbt is; a caller that passes a negative jbt
// for a Shubnikov phase has to replace parameters 6 to 8 with a modulus and two angles.
void Load(Description d, int jbt = 1) {
  Reset_Store(4, 60);
  SF_Phase_Type& ph = SF_Data.Phases[1];
  ph.Jbt = jbt;
  ph.Nsym = 4;
  // The inversion is already one of the four listed operators, so the sum over them covers the
  // cell and Cen stays 1.
  ph.Cen = 1;
  ph.Nlat = 1;
  Set_Cell(ph, {5.2f, 6.1f, 7.3f}, {90, 101, 90});
  ph.Ops.Resize(4);
  for (int s = 1; s <= 4; ++s) {
    ph.Ops[s].Rotation = Rotations[s - 1];
    ph.Ops[s].Translation = Translations[s - 1];
  }
  ph.Nat = 2;
  // A + B + C + D = 0.42 + 0.57 - 0.02 + 0.03 = 1, so the form factor tends to 1 at zero angle.
  Set_Magnetic_Row(1, {0.42f, 15.1f, 0.57f, 5.4f, -0.02f, 1.9f, 0.03f});
  const float xyz[2][3] = {{0.12f, 0.27f, 0.36f}, {0.64f, 0.05f, 0.81f}};
  const float mom[2][3] = {{1.2f, -0.8f, 2.0f}, {-0.6f, 1.7f, 0.4f}};
  for (int j = 1; j <= 2; ++j) {
    PCR_Atom_Type& a = PCR_Atoms[j];
    for (int c = 0; c < 3; ++c) a.Atom_Par[1 + c] = xyz[j - 1][c];
    a.Atom_Par[4] = 0.3f * j;
    a.Atom_Par[5] = 0.9f;
    a.Mag = 1;
    SF_Data.Atom_Species(j, 1, 1) = 1;
    SF_Data.Atom_Species(j, 2, 1) = 1;
    for (int c = 0; c < 3; ++c) {
      const float m = mom[j - 1][c];
      if (d == Description::Basis) a.Atom_Par[Coefficient_Parameter(1 + c)] = m;
      else a.Atom_Par[6 + c] = m;
    }
  }
  if (d == Description::Matrices) {
    ph.MagMat = 1;
    for (int s = 1; s <= 4; ++s) ph.Mag_Index(1, s) = Matrix_Index[s - 1];
  } else if (d == Description::Basis) {
    ph.Isy = -2;
    ph.Ireps = 1;
    ph.N_Bas = 3;
    // Basis vector b on operator s is column b of that operator's moment matrix, so the sum of
    // coefficient times vector equals matrix times moment. For s = 2 the coefficients (1.2, -0.8,
    // 2.0) give the moment (1.2, 0.8, 2.0), as in the other descriptions.
    for (int s = 1; s <= 4; ++s)
      for (int b = 1; b <= 3; ++b)
        for (int c = 1; c <= 3; ++c) SF_Data.Bas_Real(c, b, 1, s) = float(Moment_Matrices[s - 1][c - 1][b - 1]);
  } else {
    // The Shubnikov routine has its own phase codes; the sign of jbt carries over and chooses
    // components (10) or spherical moments (-10).
    ph.Jbt = jbt == 1 ? 10 : -10;
    ph.Isy = 2;
    ph.MGp.Multip = 4;
    ph.MGp.Symop.resize(4);
    ph.MGp.MSymop.resize(4);
    for (int s = 0; s < 4; ++s) {
      ph.MGp.Symop[s].Rotation = Rotations[s];
      ph.MGp.Symop[s].Translation = Translations[s];
      ph.MGp.MSymop[s].Rot = Moment_Matrices[s];
    }
    // Marks the reflection as magnetic only. The derivative test overwrites this with 2 where it
    // wants a nuclear part as well.
    SF_Data.Refl(1, 1).IHKL = 1;
  }
  // Comes after Nsym, Cen and Nlat are set, the same order as in Set_Phase_Group.
  Set_Phase_Group_Factors(ph);
}

// (sin(theta)/lambda)^2 = 1/(4 d^2), from the reciprocal metric h GR h. For h = (1,0,0) in an
// orthogonal cell with a = 4 this is 0.25/16 = 1/64, the value the one-atom test passes by hand.
float S2_Of(const Vec3f& h) {
  const auto& gr = SF_Data.Phases[1].Cell[1].GR;
  float q = 0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) q += h[i] * gr[i][j] * h[j];
  return 0.25f * q;
}

// The literals 4 and 2 are the operators and atoms that Load sets up. The Shubnikov routine
// returns the nuclear part separately in fn, which is dropped so that the three results compare
// like with like.
float Intensity(Description d, const Vec3f& h) {
  const SF_Phase_Type& ph = SF_Data.Phases[1];
  float r = 0, fn = 0;
  if (d == Description::Matrices) Calc_Magnetic_Structure_Factor(1, 1, 1, 4, 2, 0, 1, h, S2_Of(h), r);
  else if (d == Description::Basis) Calc_Magnetic_SF_Basis_Functions(1, 1, 1, 4, 2, 0, 1, h, S2_Of(h), r);
  else Calc_Shubnikov_Group_SF(1, 1, 1, 2, 0, ph.Cen, h, S2_Of(h), fn, r);
  return r;
}

// Real-space moments on the four images of each atom.
double Oracle(const Vec3f& h) {
  const SF_Phase_Type& ph = SF_Data.Phases[1];
  const float s2 = S2_Of(h);
  std::vector<Oracle_Site> sites;
  for (int j = 1; j <= 2; ++j) {
    const PCR_Atom_Type& a = PCR_Atoms[j];
    for (int s = 0; s < 4; ++s) {
      Oracle_Site site{};
      // The image is not folded back into the cell: a shift by whole cells leaves the phase
      // unchanged at integer h.
      for (int i = 0; i < 3; ++i)
        site.r[i] = Rotations[s][i][0] * a.Atom_Par[1] + Rotations[s][i][1] * a.Atom_Par[2] +
                    Rotations[s][i][2] * a.Atom_Par[3] + Translations[s][i];
      // The form factor comes from the library, so the comparison tests the sum over symmetry
      // images and the geometry of the moments, not the form factor itself.
      site.weight = 0.269542 * a.Atom_Par[5] * std::exp(-a.Atom_Par[4] * s2) * Magnetic_Form_Factor(1, j, s2);
      for (int i = 0; i < 3; ++i) {
        double m = 0;
        for (int c = 0; c < 3; ++c) m += Moment_Matrices[s][i][c] * a.Atom_Par[6 + c];
        site.S[i] = m;
      }
      sites.push_back(site);
    }
  }
  return Oracle_Intensity(ph.Cell[1], sites, {0, 0, 0}, {1, 1, 1}, {h[0], h[1], h[2]});
}

TEST(OneMagneticStructure, ThreeDescriptionsGiveOneIntensity) {
  for (const Vec3f h : {Vec3f{1, 0, 0}, Vec3f{0, 1, 1}, Vec3f{1, 2, -1}, Vec3f{2, 1, 3}, Vec3f{-1, 3, 2}}) {
    Load(Description::Matrices);
    // Has to follow the matrix load, because Oracle reads parameters 6 to 8 as moment components.
    const double oracle = Oracle(h);
    const float by_matrices = Intensity(Description::Matrices, h);
    Load(Description::Basis);
    const float by_basis = Intensity(Description::Basis, h);
    Load(Description::Shubnikov);
    const float by_group = Intensity(Description::Shubnikov, h);
    SCOPED_TRACE(std::to_string(h[0]) + " " + std::to_string(h[1]) + " " + std::to_string(h[2]));
    // Keeps an extinct reflection from passing as a trivial agreement of zeros.
    EXPECT_GT(oracle, 1e-4);
    EXPECT_NEAR(by_matrices, oracle, 1e-4 * oracle + 1e-7);
    EXPECT_NEAR(by_basis, oracle, 1e-4 * oracle + 1e-7);
    EXPECT_NEAR(by_group, oracle, 1e-4 * oracle + 1e-7);
  }
}

// P -1': the inversion carries time reversal, so m(-r) = -m(r) and F_M is purely imaginary. The
// group is centrosymmetric (Cen 2), and the signal is kept.
TEST(ShubnikovGroup, InversionWithTimeReversalKeepsItsSignal) {
  Reset_Store();
  SF_Phase_Type& ph = SF_Data.Phases[1];
  ph.Jbt = 10;
  ph.Isy = 2;
  ph.Cen = 2;
  Set_Cell(ph, {4.1f, 5.3f, 6.2f}, {90, 90, 90});
  ph.Nat = 1;
  ph.MGp.Multip = 2;
  ph.MGp.Symop.resize(2);
  ph.MGp.MSymop.resize(2);
  ph.MGp.Symop[0].Rotation = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  ph.MGp.Symop[1].Rotation = {{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};
  ph.MGp.MSymop[0].Rot = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  // The inversion leaves an axial vector unchanged, so the minus sign here is the time reversal
  // alone.
  ph.MGp.MSymop[1].Rot = {{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};
  // With D = 1 and no Gaussians the form factor is 1 at every angle and drops out of the expected
  // value.
  Set_Magnetic_Row(1, {0, 0, 0, 0, 0, 0, 1});
  SF_Data.Atom_Species(1, 2, 1) = 1;
  PCR_Atoms[1].Atom_Par = {};
  PCR_Atoms[1].Atom_Par[1] = 0.11f;
  PCR_Atoms[1].Atom_Par[2] = 0.23f;
  PCR_Atoms[1].Atom_Par[3] = 0.05f;
  PCR_Atoms[1].Atom_Par[5] = 1;
  PCR_Atoms[1].Atom_Par[8] = 3;
  SF_Data.Refl(1, 1).IHKL = 1;
  const Vec3f h{1, 0, 0};
  const float s2 = 0.25f / (4.1f * 4.1f);
  float fn, fm;
  Calc_Shubnikov_Group_SF(1, 1, 1, 1, 0, 2, h, s2, fn, fm);
  // The images at +x and -x carry +3 and -3 along c, so the sum is 3 (e^(i phi) - e^(-i phi)) = 6
  // i sin(phi). The moment is perpendicular to h and counts in full: sin(phi) = 0.637 gives |F| =
  // 0.269542 * 6 * 0.637 = 1.031 and fm about 1.063.
  const double phi = 2 * M_PI * 0.11;
  const double expected = std::pow(0.269542 * 3 * 2 * std::sin(phi), 2);
  EXPECT_NEAR(fm, expected, 1e-5 * expected);
  EXPECT_EQ(fn, 0.0f);  // magnetic-only reflection
  EXPECT_NEAR(SF_Data.Refl(1, 1).Mhv[2].imag(), 0.269542 * 3 * 2 * std::sin(phi) * ph.Lattice_Factor, 1e-5);
  // A domain of minus the identity on the moments changes the sign of M, not fm.
  const Mat3i minus{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};
  float fm2;
  Calc_Shubnikov_Group_SF(1, 1, 1, 1, 0, 2, h, s2, fn, fm2, &minus, nullptr, "N");
  EXPECT_NEAR(fm2, fm, 1e-6 * fm);
  EXPECT_NEAR(SF_Data.Refl(1, 1).Mhv[2].imag(), -0.269542 * 3 * 2 * std::sin(phi) * ph.Lattice_Factor, 1e-5);
}

// Basis-function fixed cases: a real or an imaginary coefficient on one atom at the origin.
TEST(BasisFunctions, OneAtomRealAndImaginaryCoefficient) {
  Reset_Store();
  SF_Phase_Type& ph = SF_Data.Phases[1];
  ph.Jbt = 1;
  ph.Isy = -2;
  ph.Ireps = 1;
  ph.N_Bas = 1;
  ph.Nsym = 1;
  Set_Phase_Group_Factors(ph);
  Set_Cell(ph, {4, 5, 6}, {90, 90, 90});
  ph.Nat = 1;
  Set_Magnetic_Row(1, {0, 0, 0, 0, 0, 0, 1});
  SF_Data.Atom_Species(1, 2, 1) = 1;
  // One basis vector along c on the sole operator, so the coefficient 2 set below is a moment of 2
  // along c.
  SF_Data.Bas_Real(3, 1, 1, 1) = 1;
  PCR_Atoms[1].Atom_Par[5] = 1;
  PCR_Atoms[1].Atom_Par[6] = 2;
  const float w = 0.269542f;
  float r;
  // h is perpendicular to the moment, so the full amplitude 2w counts and r = 4 w^2, about 0.291.
  Calc_Magnetic_SF_Basis_Functions(1, 1, 1, 1, 1, 0, 1, {1, 0, 0}, 1.0f / 64, r);
  EXPECT_NEAR(r, 4 * w * w, 1e-6);
  // h is now parallel to the moment, and the component along h does not scatter.
  Calc_Magnetic_SF_Basis_Functions(1, 1, 1, 1, 1, 0, 1, {0, 0, 1}, 1.0f / 144, r);
  EXPECT_NEAR(r, 0, 1e-7);
  // Turns the coefficient imaginary. The atom is at the origin with phase factor 1, so the
  // amplitude becomes purely imaginary while its square stays the same.
  ph.Ci_Indicator[1] = 1;
  Calc_Magnetic_SF_Basis_Functions(1, 1, 1, 1, 1, 0, 1, {1, 0, 0}, 1.0f / 64, r);
  EXPECT_NEAR(r, 4 * w * w, 1e-6);
  EXPECT_NEAR(SF_Data.Refl(1, 1).Mhv[2].imag(), 2 * w, 1e-6);  // -2 i eps w with eps = -1
  Calc_Magnetic_SF_Basis_Functions(1, 1, 1, 1, 1, 0, 2, {1, 0, 0}, 1.0f / 64, r);
  EXPECT_NEAR(r, 0, 1e-9);  // only the real part counts with a centre at the origin
  // A propagation vector not equivalent to its opposite halves the coefficients.
  ph.Ci_Indicator[1] = 0;
  ph.Nvk = 1;
  Calc_Magnetic_SF_Basis_Functions(1, 1, 1, 1, 1, 0, 1, {1, 0, 0}, 1.0f / 64, r);
  EXPECT_NEAR(r, w * w, 1e-6);
  // Marking the vector as equivalent to its opposite removes the halving: the coefficient goes
  // from 1 back to 2 and r from w^2 to 4 w^2.
  ph.K_Equiv_Minus_K[0] = 1;
  SF_Data.Refl(1, 1).IHKL = 0;
  Calc_Magnetic_SF_Basis_Functions(1, 1, 1, 1, 1, 0, 1, {1, 0, 0}, 1.0f / 64, r);
  EXPECT_NEAR(r, 4 * w * w, 1e-6);
}

// The first term allows for the error of the difference quotient. The second covers slopes near
// zero: the routines return floats, and a rounding of 6e-8 of the value divided by 2 * 2e-4 is
// already 1.5e-4 of the scale. The last is a floor for when both vanish.
double Fd_Tolerance(double fd, double scale) { return 2e-2 * std::fabs(fd) + 2e-3 * scale + 1e-7; }

TEST(BasisFunctions, DerivativesEqualCentralDifferences) {
  struct Row {
    const char* name;
    int cen;
    bool chirality;
    bool domain;
    char selector;
    bool imaginary;
    int nvk;
  };
  for (const Row row :
       {Row{"plain", 1, false, false, ' ', false, 0}, Row{"imaginary, k, chirality", 1, true, false, ' ', true, 1},
        Row{"centre", 2, false, false, ' ', true, 1}, Row{"domain on moments", 1, false, true, 'N', true, 1},
        Row{"twin", 1, false, true, 'T', true, 1}}) {
    Load(Description::Basis);
    SF_Phase_Type& ph = SF_Data.Phases[1];
    ph.Nvk = row.nvk;
    for (int s = 1; s <= 4; ++s)
      for (int b = 1; b <= 3; ++b)
        for (int c = 1; c <= 3; ++c)
          SF_Data.Bas_Imag(c, b, 1, s) = row.imaginary ? 0.3f * float(b - c) + 0.1f * s : 0.0f;
    ph.Ci_Indicator[2] = row.imaginary ? 1 : 0;
    PCR_Atoms[1].Atom_Par[12] = 0.13f;
    int n = 0;
    std::vector<std::array<int, 3>> params;
    for (int j = 1; j <= 2; ++j)
      for (int k : {1, 2, 3, 4, 5, 6, 7, 8, 12}) {
        // The multiplier 2 on parameter 6 shows that DERIV includes it. The central difference
        // moves the parameter itself, so the comparison below multiplies fd by Mult.
        Refine(j, k, ++n, k == 6 ? 2.0f : 1.0f);
        params.push_back({j, k, n});
      }
    Magnetic_Call_Options opt;
    opt.Chirality = row.chirality;
    if (row.domain) opt.TM = Mat3i{{{0, 0, 1}, {0, -1, 0}, {1, 0, 0}}};
    opt.Selector = row.selector;
    for (const Vec3f h : {Vec3f{1, 2, -1}, Vec3f{2, 1, 3}}) {
      auto value = [&] {
        float r = 0;
        Calc_Magnetic_SF_Basis_Functions(1, 1, 1, 4, 2, 0, row.cen, h, S2_Of(h), r, opt);
        return double(r);
      };
      // Derivatives are on here and this call adds to DERIV, which does no harm because
      // Analytic_Derivative zeroes the array before its own call.
      const double scale = value();
      for (const auto& p : params) {
        // Coordinates enter through the phase 2 pi h x and need the finer step; at h = 3 a step of
        // 2e-4 turns the phase by about 0.004 rad.
        const float step = p[1] <= 3 || p[1] == 12 ? 2e-4f : 2e-3f;
        const double fd = Central_Difference(value, p[0], p[1], step);
        const double an = Analytic_Derivative(value, p[2]);
        SCOPED_TRACE(std::string(row.name) + " atom " + std::to_string(p[0]) + " k " + std::to_string(p[1]));
        EXPECT_NEAR(an, Mult(PCR_Atoms[p[0]], p[1]) * fd, Fd_Tolerance(fd, scale));
      }
    }
  }
}

TEST(ShubnikovGroup, DerivativesEqualCentralDifferences) {
  struct Row {
    const char* name;
    int jbt;
    int ihkl;
    bool domain, translation;
    const char* code;
    int irf;
    int cen = 1;
    bool centred = false;  // the group doubled by the translation (1/2, 1/2, 0)
    bool zeros = false;    // Occ of atom 1 and the modulus of atom 2 at 0
  };
  for (const Row row :
       {Row{"components both kinds", 1, 2, false, false, nullptr, 0},
        Row{"spherical both kinds", -1, 2, false, false, nullptr, 4},
        Row{"domain with translation", 1, 2, true, true, "N", 0}, Row{"twin", 1, 1, true, false, "T", 0},
        Row{"centre: cosine sums", 1, 2, false, false, nullptr, 0, 2},
        Row{"centring translations, centre", -1, 2, true, true, "N", 4, 2, true},
        Row{"spherical, occupancy and modulus at 0", -1, 2, false, false, nullptr, 0, 1, false, true}}) {
    Load(Description::Shubnikov, row.jbt);
    SF_Phase_Type& ph = SF_Data.Phases[1];
    if (row.centred) {
      // The bound stays 4 because the list grows inside the loop. Each copy must keep its moment
      // matrix at the same index, and Multip has to follow the new length.
      for (int s = 0; s < 4; ++s) {
        auto op = ph.MGp.Symop[s];
        op.Translation = {op.Translation[0] + 0.5f, op.Translation[1] + 0.5f, op.Translation[2]};
        ph.MGp.Symop.push_back(op);
        ph.MGp.MSymop.push_back(ph.MGp.MSymop[s]);
      }
      ph.MGp.Multip = 8;
    }
    ph.Irf[1] = row.irf;
    SF_Data.Refl(1, 1).IHKL = row.ihkl;
    const double a[4] = {2.5, 1.1, 0.7, 0.2}, b[4] = {10, 3, 1, 0.2};
    // Replaces the coefficients Load wrote to the same row 1, to which both species slots of each
    // atom point. The values need not be physical, since the routine is compared with its own
    // differences.
    Set_Species(1, a, b, 0.5, 6, 0.2f, 0.6f);
    if (row.jbt < 0)
      for (int j = 1; j <= 2; ++j) {
        PCR_Atoms[j].Atom_Par[6] = 2.0f + j;
        PCR_Atoms[j].Atom_Par[7] = 30.0f * j;
        PCR_Atoms[j].Atom_Par[8] = 55.0f;
      }
    // A derivative formed by dividing a sum by the occupancy or the modulus would fail at 0. Must
    // follow the spherical block, which writes the modulus; atom 2 still scatters as a nucleus, so
    // the scale does not vanish.
    if (row.zeros) {
      PCR_Atoms[1].Atom_Par[5] = 0.0f;
      PCR_Atoms[2].Atom_Par[6] = 0.0f;
    }
    int n = 0;
    std::vector<std::array<int, 3>> params;
    for (int j = 1; j <= 2; ++j) {
      PCR_Atoms[j].N_t = 3;
      PCR_Atoms[j].Atom_Par[13] = 0.002f;
      PCR_Atoms[j].Atom_Par[18] = -0.001f;
      for (int k : {1, 2, 3, 4, 5, 6, 7, 8, 13, 18}) {
        Refine(j, k, ++n);
        params.push_back({j, k, n});
      }
    }
    const Mat3i dm{{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}};
    const Vec3f dt{0.1f, 0.2f, 0.3f};
    // A centred group cancels h + k odd.
    const std::vector<Vec3f> hs =
        row.centred ? std::vector<Vec3f>{{1, 1, -1}, {2, 0, 3}} : std::vector<Vec3f>{{1, 2, -1}, {2, 1, 3}};
    for (const Vec3f h : hs) {
      auto value = [&] {
        float fn = 0, fm = 0;
        Calc_Shubnikov_Group_SF(1, 1, 1, 2, 0, row.cen, h, S2_Of(h), fn, fm, row.domain ? &dm : nullptr,
                                row.translation ? &dt : nullptr, row.code);
        // The sum is differenced because the nuclear and magnetic derivatives are added to the
        // same DERIV entry.
        return double(fn + fm);
      };
      const double scale = value();
      ASSERT_GT(scale, 1e-3);
      for (const auto& p : params) {
        // The order of the tests matters: 13 and 18 also satisfy k >= 7, and with spherical
        // moments they would get the step 0.05 meant for angles in degrees, 50 times the 0.001
        // held by parameter 18.
        const float step = p[1] <= 3 ? 2e-4f : (p[1] >= 13 ? 1e-4f : (p[1] >= 7 && row.jbt < 0 ? 0.05f : 2e-3f));
        const double fd = Central_Difference(value, p[0], p[1], step);
        const double an = Analytic_Derivative(value, p[2]);
        SCOPED_TRACE(std::string(row.name) + " atom " + std::to_string(p[0]) + " k " + std::to_string(p[1]));
        EXPECT_NEAR(an, fd, Fd_Tolerance(fd, scale));
      }
    }
  }
}

}  // namespace

namespace {

// The annealing twins give the cycle's value from the form factors the search stored (column 2
// of VAR at row (r2 - r1) Nat + j), add no derivatives and keep a moment cache of their own.
TEST(AnnealingTwins, StoredFormFactorsNoDerivatives) {
  for (const Description d : {Description::Matrices, Description::Basis, Description::Shubnikov}) {
    Load(d);
    // Two refined parameters make the cycle's routine fill DERIV; the assertion on DERIV[1]
    // confirms it, so the zeros found after the twin mean something.
    Refine(1, 1, 1);
    Refine(2, 5, 2);
    const Vec3f h{1, 2, -1};
    const float s2 = S2_Of(h);
    std::fill(Refined_Params.DERIV.begin(), Refined_Params.DERIV.end(), 0.0f);
    const float cycle = Intensity(d, h);
    ASSERT_NE(Refined_Params.DERIV[1], 0.0f);
    std::fill(Refined_Params.DERIV.begin(), Refined_Params.DERIV.end(), 0.0f);
    // The search's store for reflections r1 = 1 and r2 = 3: rows 2 Nat + j.
    for (int j = 1; j <= 2; ++j) Pattern_Arrays.VAR(2 * 2 + j, 2) = Magnetic_Form_Factor(1, j, s2);
    // Clears the shared flag by default, so that the moments are read afresh; twin(false) reuses
    // what the previous call cached.
    auto twin = [&](bool clear = true) {
      float r = 0, fn = 0;
      if (clear) SF_Setup_Done.Magnetic.fill(0);
      if (d == Description::Matrices) Calc_Magnetic_Structure_Factor_SA(1, 3, 1, 1, 4, 2, 0, 1, h, s2, r);
      else if (d == Description::Basis) Calc_Magnetic_SF_Basis_Functions_SA(1, 3, 1, 1, 4, 2, 0, 1, h, s2, r);
      else Calc_Shubnikov_Group_SF_SA(1, 1, 1, 2, 0, 1, h, s2, fn, r);
      return r;
    };
    SCOPED_TRACE(static_cast<int>(d));
    EXPECT_NEAR(twin(), cycle, 1e-5f * cycle);
    for (float v : Refined_Params.DERIV.values) EXPECT_EQ(v, 0.0f);
    // The Shubnikov twin is left out: it takes no reflection numbers r1 and r2 with which to find
    // a stored row.
    if (d != Description::Shubnikov) {
      // Twice the stored form factors: four times the intensity, whatever the tables hold.
      for (int j = 1; j <= 2; ++j) Pattern_Arrays.VAR(2 * 2 + j, 2) *= 2.0f;
      EXPECT_NEAR(twin(), 4.0f * cycle, 4e-5f * cycle);
      // Restores the stored form factors for the cache check below; doubling and halving are exact
      // in floating point.
      for (int j = 1; j <= 2; ++j) Pattern_Arrays.VAR(2 * 2 + j, 2) *= 0.5f;
    }
    // A moment changed within an evaluation takes effect at the next clear of the shared flag
    // (the coefficients of basis functions are read at every call: they have no cache).
    if (d == Description::Basis) continue;
    // This call clears the flag and fills the cache with the old moment, which the next, uncleared
    // call must still return.
    const float before = twin();
    PCR_Atoms[1].Atom_Par[6] += 1.5f;
    EXPECT_FLOAT_EQ(twin(false), before);
    EXPECT_NE(twin(), before);
  }
}

}  // namespace

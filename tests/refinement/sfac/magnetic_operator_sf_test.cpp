// Magnetic structure factors from magnetic matrices and of helices: against real-space moments
// on the magnetic supercell, the fixed cases of one atom, the cache and its MagPh reduction, and
// every derivative against central differences (Cen 1 and 2, chirality, domains, origin shifts).
#include <gtest/gtest.h>

#include <cmath>

#include "magnetic_oracle.h"
#include "sf_fixture.h"
#include "sfac/magnetic_operator_sf.h"

namespace {

using namespace sfac_test;

// P 1 21/m 1 given as four explicit operators, a monoclinic cell, magnetic matrices with signs
// and phases, two magnetic atoms; k = (1/4, 0, 1/2) and its appended opposite.
struct Operator_Case {
  int jbt = 1;
  int cen = 1;
  bool imaginary = true;
};

const int Rot_Index[4] = {1, 3, 1, 3};  // x,y,z; -x,y,-z; (inversion, x,y,z part); (m: -x,y,-z part)
const int Rot_Sign[4] = {1, -1, 1, -1};
const float Op_Phase[4] = {0.0f, 0.25f, 0.0f, 0.1f};

void Load_Operator_Phase(const Operator_Case& oc) {
  Reset_Store(4, 60);
  SF_Phase_Type& ph = SF_Data.Phases[1];
  ph.Jbt = oc.jbt;
  ph.MagMat = 1;
  ph.Nlat = 1;
  ph.Cen = oc.cen;
  ph.Nsym = oc.cen == 2 ? 2 : 4;
  Set_Phase_Group_Factors(ph);
  Set_Cell(ph, {5.1f, 6.3f, 7.2f}, {90.0f, 103.0f, 90.0f});
  ph.Ops.Resize(4);
  const Mat3i rots[4] = {{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
                         {{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}},
                         {{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}},
                         {{{1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}};
  const Vec3f trans[4] = {{0, 0, 0}, {0, 0.5f, 0}, {0, 0, 0}, {0, 0.5f, 0}};
  for (int s = 1; s <= 4; ++s) {
    ph.Ops[s].Rotation = rots[s - 1];
    ph.Ops[s].Translation = trans[s - 1];
    ph.Mag_Index(1, s) = Rot_Sign[s - 1] * Rot_Index[s - 1];
    ph.Mag_Phase(1, s) = oc.cen == 2 ? 0.0f : Op_Phase[s - 1];
  }
  ph.Nvk = 2;
  ph.Minus_K_Added = true;
  ph.K[1] = {0.25f, 0.0f, 0.5f};
  ph.K[2] = {-0.25f, 0.0f, -0.5f};
  ph.Nat = 2;
  Set_Magnetic_Row(1, {0.47f, 11.9f, 0.53f, 4.6f, -0.05f, 2.1f, 0.02f});
  const float atoms[2][12] = {{0.13f, 0.25f, 0.31f, 0.4f, 1.0f, 1.5f, -0.7f, 2.1f, 0.3f, 1.1f, -0.4f, 0.12f},
                              {0.61f, 0.07f, 0.83f, 0.6f, 0.8f, -0.9f, 1.3f, 0.4f, -1.2f, 0.2f, 0.9f, -0.31f}};
  for (int j = 1; j <= 2; ++j) {
    PCR_Atom_Type& a = PCR_Atoms[j];
    for (int k = 1; k <= 12; ++k) a.Atom_Par[k] = atoms[j - 1][k - 1];
    if (!oc.imaginary)
      for (int k = 9; k <= 12; ++k) a.Atom_Par[k] = 0.0f;
    if (oc.jbt < 0) {  // spherical: modulus, azimuth, polar angle
      a.Atom_Par[6] = 2.3f + j;
      a.Atom_Par[7] = 35.0f * j;
      a.Atom_Par[8] = 70.0f - 10 * j;
      a.Atom_Par[9] = oc.imaginary ? 1.1f : 0.0f;
      a.Atom_Par[10] = 120.0f;
      a.Atom_Par[11] = 40.0f;
    }
    a.Mag = 1;
    SF_Data.Atom_Species(j, 2, 1) = 1;
  }
}

float S2_Of(const Vec3f& h) {
  const auto& gr = SF_Data.Phases[1].Cell[1].GR;
  float q = 0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) q += h[i] * gr[i][j] * h[j];
  return 0.25f * q;
}

// The sites of the independent sum: every operator image of every atom with its coefficient.
std::vector<Oracle_Site> Operator_Sites(int kappa, bool chirality, bool with_inversion) {
  const SF_Phase_Type& ph = SF_Data.Phases[1];
  std::vector<Oracle_Site> sites;
  const double eps = kappa == 2 ? 1.0 : -1.0;
  for (int j = 1; j <= ph.Nat; ++j) {
    const PCR_Atom_Type& a = PCR_Atoms[j];
    Vec3f R{a.Atom_Par[6], a.Atom_Par[7], a.Atom_Par[8]}, I{a.Atom_Par[9], a.Atom_Par[10], a.Atom_Par[11]};
    if (ph.Jbt < 0) {
      const auto& O = ph.Orth_Cr_cel;
      const auto& L = ph.Cell[1].Lengths;
      auto axes = [&](Vec3f m) {
        Vec3f c{};
        for (int i = 0; i < 3; ++i) c[i] = L[i] * (O[i][0] * m[0] + O[i][1] * m[1] + O[i][2] * m[2]);
        return c;
      };
      R = axes(Spherical_Moment(a.Atom_Par[6], a.Atom_Par[7], a.Atom_Par[8]));
      I = axes(Spherical_Moment(a.Atom_Par[9], a.Atom_Par[10], a.Atom_Par[11]));
    }
    const double weight = 0.269542 * a.Atom_Par[5] * std::exp(-a.Atom_Par[4] * 0.0) * 1.0;  // completed per reflection
    for (int s = 1; s <= ph.Nsym; ++s) {
      const auto& op = ph.Ops[s];
      const Mat3f M = Point_Rotation_Table(ph.Mag_Index(1, s));
      for (int inv = 0; inv < (with_inversion ? 2 : 1); ++inv) {
        Oracle_Site site{};
        const double sg = inv ? -1.0 : 1.0;
        for (int i = 0; i < 3; ++i)
          site.r[i] = sg * (op.Rotation[i][0] * a.Atom_Par[1] + op.Rotation[i][1] * a.Atom_Par[2] +
                            op.Rotation[i][2] * a.Atom_Par[3] + op.Translation[i]);
        site.weight = weight;
        const double ph_s = 2 * M_PI * eps * (ph.Mag_Phase(1, s) + a.Atom_Par[12]);
        // Coefficient of the component of k (eps -1) or of -k (eps +1): the latter is the conjugate.
        for (int i = 0; i < 3; ++i) {
          CD v = 0;
          for (int c = 0; c < 3; ++c) v += double(M[i][c]) * CD(R[c], (chirality ? -1.0 : 1.0) * I[c]);
          if (eps > 0) v = std::conj(v);
          site.S[i] = 0.5 * v * std::exp(CD(0, ph_s));
        }
        if (eps > 0) {
          // The oracle adds the conjugate itself: hand it the +k coefficient.
          for (auto& x : site.S) x = std::conj(x);
        }
        sites.push_back(site);
      }
    }
  }
  return sites;
}

double Weighted_Oracle(const std::vector<Oracle_Site>& base, const Vec3f& q, int kappa) {
  // Complete the weights with the form factor and isotropic factor of each site's atom.
  const float s2 = S2_Of(q);
  std::vector<Oracle_Site> sites = base;
  const int per_atom = static_cast<int>(sites.size()) / SF_Data.Phases[1].Nat;
  for (std::size_t n = 0; n < sites.size(); ++n) {
    const int j = static_cast<int>(n) / per_atom + 1;
    sites[n].weight *= Magnetic_Form_Factor(1, j, s2) * std::exp(-PCR_Atoms[j].Atom_Par[4] * s2);
  }
  const auto& k = SF_Data.Phases[1].K[1];
  const std::array<double, 3> kk{k[0], k[1], k[2]};
  (void)kappa;
  return Oracle_Intensity(SF_Data.Phases[1].Cell[1], sites, kk, {4, 1, 2}, {q[0], q[1], q[2]});
}

TEST(MagneticOperators, AgreeWithRealSpaceMomentsOnTheSupercell) {
  struct Row {
    Operator_Case oc;
    int kappa;
    bool chirality;
  };
  for (const Row row : {Row{{1, 1, true}, 1, false}, Row{{1, 1, true}, 2, false}, Row{{1, 1, true}, 1, true},
                        Row{{-1, 1, true}, 1, false}, Row{{-1, 1, true}, 2, true}, Row{{1, 2, false}, 1, false}}) {
    Load_Operator_Phase(row.oc);
    const SF_Phase_Type& ph = SF_Data.Phases[1];
    const auto sites = Operator_Sites(row.kappa, row.chirality, row.oc.cen == 2);
    for (const Vec3f H : {Vec3f{0, 0, 0}, Vec3f{1, 0, 0}, Vec3f{0, 1, 1}, Vec3f{1, 2, -1}, Vec3f{-2, 1, 0}}) {
      const Vec3f& k = ph.K[row.kappa];
      const Vec3f q{H[0] + k[0], H[1] + k[1], H[2] + k[2]};
      float r = 0;
      Magnetic_Call_Options opt;
      opt.Chirality = row.chirality;
      opt.K_Index = row.kappa;
      Calc_Magnetic_Structure_Factor(1, 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen, q, S2_Of(q), r, opt);
      const double expected = Weighted_Oracle(sites, q, row.kappa);
      SCOPED_TRACE("jbt " + std::to_string(row.oc.jbt) + " cen " + std::to_string(row.oc.cen) + " kappa " +
                   std::to_string(row.kappa) + " chirality " + std::to_string(row.chirality));
      EXPECT_NEAR(r, expected, 2e-5 + 1e-4 * expected) << q[0] << " " << q[1] << " " << q[2];
    }
  }
}

// Helices: the pair Mr u, Mi v is the image of the Cartesian x and y axes under
// Rz(Phi) Ry(Theta) Rz(Chi); with those vectors as Fourier coefficients the real-space sum on
// the supercell gives the helix intensity (moment factor 0.5 whatever the vector). A
// centrosymmetric sum keeps only the real vector: its row is a sine wave (Mi 0, MagPh 0).
TEST(MagneticHelix, AgreesWithRealSpaceMomentsOnTheSupercell) {
  auto rz = [](double a) {
    const double c = std::cos(a), s = std::sin(a);
    return std::array<std::array<double, 3>, 3>{{{c, -s, 0}, {s, c, 0}, {0, 0, 1}}};
  };
  auto ry = [](double a) {
    const double c = std::cos(a), s = std::sin(a);
    return std::array<std::array<double, 3>, 3>{{{c, 0, s}, {0, 1, 0}, {-s, 0, c}}};
  };
  auto mul = [](const std::array<std::array<double, 3>, 3>& a, const std::array<std::array<double, 3>, 3>& b) {
    std::array<std::array<double, 3>, 3> r{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 3; ++k) r[i][j] += a[i][k] * b[k][j];
    return r;
  };
  struct Row {
    int cen;
    int kappa;
    bool chirality;
  };
  for (const Row row : {Row{1, 1, false}, Row{1, 2, false}, Row{1, 1, true}, Row{2, 1, false}}) {
    Load_Operator_Phase({1, row.cen, true});
    SF_Phase_Type& ph = SF_Data.Phases[1];
    ph.Hel = 2;
    float helix[2][5] = {{2.4f, 1.7f, 25.0f, 40.0f, 65.0f}, {3.1f, 3.1f, -70.0f, 110.0f, 20.0f}};
    if (row.cen == 2)
      for (int j = 1; j <= 2; ++j) {
        helix[j - 1][1] = 0.0f;
        PCR_Atoms[j].Atom_Par[12] = 0.0f;
      }
    // The same atoms with the helix written as real and imaginary cell-axis components.
    for (int j = 1; j <= 2; ++j) {
      const float* p = helix[j - 1];
      const auto rot = mul(mul(rz(p[3] * M_PI / 180), ry(p[4] * M_PI / 180)), rz(p[2] * M_PI / 180));
      const auto& O = ph.Orth_Cr_cel;
      const auto& L = ph.Cell[1].Lengths;
      for (int i = 0; i < 3; ++i) {
        double ur = 0, vi = 0;
        for (int c = 0; c < 3; ++c) {
          ur += O[i][c] * rot[c][0];
          vi += O[i][c] * rot[c][1];
        }
        PCR_Atoms[j].Atom_Par[6 + i] = static_cast<float>(L[i] * p[0] * ur);
        PCR_Atoms[j].Atom_Par[9 + i] = static_cast<float>(L[i] * p[1] * vi);
      }
    }
    const auto sites = Operator_Sites(row.kappa, row.chirality, row.cen == 2);
    for (int j = 1; j <= 2; ++j)
      for (int k = 0; k < 5; ++k) PCR_Atoms[j].Atom_Par[6 + k] = helix[j - 1][k];
    for (const Vec3f H : {Vec3f{0, 0, 0}, Vec3f{1, 0, 0}, Vec3f{0, 1, 1}, Vec3f{1, 2, -1}, Vec3f{-2, 1, 0}}) {
      const Vec3f& k = ph.K[row.kappa];
      const Vec3f q{H[0] + k[0], H[1] + k[1], H[2] + k[2]};
      float r = 0;
      Magnetic_Call_Options opt;
      opt.Chirality = row.chirality;
      opt.K_Index = row.kappa;
      SF_Setup_Done.Magnetic.fill(0);
      Calc_Magnetic_SF_Helix(1, 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen, q, S2_Of(q), r, opt);
      const double expected = Weighted_Oracle(sites, q, row.kappa);
      SCOPED_TRACE("cen " + std::to_string(row.cen) + " kappa " + std::to_string(row.kappa) + " chirality " +
                   std::to_string(row.chirality));
      EXPECT_GT(expected, 1e-4);
      EXPECT_NEAR(r, expected, 2e-5 + 1e-4 * expected) << q[0] << " " << q[1] << " " << q[2];
    }
  }
}

// One atom at the origin, identity only, moment along c of an orthorhombic cell.
TEST(MagneticOperators, MomentAlongCOfOneAtom) {
  Reset_Store();
  SF_Phase_Type& ph = SF_Data.Phases[1];
  ph.Jbt = 1;
  ph.MagMat = 1;
  ph.Nsym = 1;
  Set_Phase_Group_Factors(ph);
  Set_Cell(ph, {4, 5, 6}, {90, 90, 90});
  ph.Nat = 1;
  Set_Magnetic_Row(1, {0, 0, 0, 0, 0, 0, 1});
  SF_Data.Atom_Species(1, 2, 1) = 1;
  PCR_Atoms[1].Atom_Par[5] = 1;
  PCR_Atoms[1].Atom_Par[8] = 1;
  float r;
  Calc_Magnetic_Structure_Factor(1, 1, 1, 1, 1, 0, 1, {1, 0, 0}, 1.0f / 64, r);
  EXPECT_NEAR(r, 0.269542f * 0.269542f, 1e-7);
  EXPECT_NEAR(SF_Data.Refl(1, 1).Mhv[2].real(), 0.269542f, 1e-7);
  Calc_Magnetic_Structure_Factor(1, 1, 1, 1, 1, 0, 1, {0, 0, 1}, 1.0f / 144, r);
  EXPECT_NEAR(r, 0.0f, 1e-7);
  // An atom of another propagation vector contributes nothing: result and Mhv zero.
  ph.Nvk = 2;
  PCR_Atoms[1].Vek = 2;
  SF_Data.Refl(1, 1).IHKL = 1;
  Calc_Magnetic_Structure_Factor(1, 1, 1, 1, 1, 0, 1, {1, 0, 0}, 1.0f / 64, r);
  EXPECT_EQ(r, 0.0f);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(SF_Data.Refl(1, 1).Mhv[i], std::complex<float>(0.0f, 0.0f));
}

// The moment cache is built once per cycle and reduces refined magnetic phases in place.
TEST(MagneticOperators, CacheAndMagneticPhaseReduction) {
  Load_Operator_Phase({1, 1, true});
  PCR_Atoms[1].Atom_Par[12] = 1.25f;
  Refine(1, 12, 1);
  PCR_Atoms[2].Atom_Par[12] = -1.25f;
  Refine(2, 12, 2);
  PCR.Num_Refined = 0;
  float r1, r2;
  Calc_Magnetic_Structure_Factor(1, 1, 1, 4, 2, 0, 1, {1.25f, 0, 0.5f}, S2_Of({1.25f, 0, 0.5f}), r1);
  EXPECT_FLOAT_EQ(PCR_Atoms[1].Atom_Par[12], 0.25f);
  EXPECT_FLOAT_EQ(PCR_Atoms[2].Atom_Par[12], -0.25f);
  EXPECT_EQ(SF_Setup_Done.Magnetic[1], 1);
  // A moment changed within the cycle takes effect only after the flag is cleared.
  PCR_Atoms[1].Atom_Par[6] += 1.0f;
  Calc_Magnetic_Structure_Factor(1, 1, 1, 4, 2, 0, 1, {1.25f, 0, 0.5f}, S2_Of({1.25f, 0, 0.5f}), r2);
  EXPECT_FLOAT_EQ(r1, r2);
  SF_Setup_Done.Magnetic[1] = 0;
  Calc_Magnetic_Structure_Factor(1, 1, 1, 4, 2, 0, 1, {1.25f, 0, 0.5f}, S2_Of({1.25f, 0, 0.5f}), r2);
  EXPECT_NE(r1, r2);
}

// Every derivative equals a central difference of the returned value.
struct Derivative_Row {
  const char* name;
  Operator_Case oc;
  int kappa;
  bool chirality;
  bool domain;
  bool origin;
  char selector;
  bool helix;
  bool zeros = false;  // Occ of atom 1 and both moduli of atom 2 at 0: derivatives formed directly
};

void Check_Derivatives(const Derivative_Row& row) {
  Load_Operator_Phase(row.oc);
  SF_Phase_Type& ph = SF_Data.Phases[1];
  if (row.helix) {
    ph.Hel = 2;
    for (int j = 1; j <= 2; ++j) {
      PCR_Atoms[j].Atom_Par[6] = 2.0f + j;   // Mr
      PCR_Atoms[j].Atom_Par[7] = 1.5f;       // Mi
      PCR_Atoms[j].Atom_Par[8] = 20.0f * j;  // Chi
      PCR_Atoms[j].Atom_Par[9] = 35.0f;      // Phi
      PCR_Atoms[j].Atom_Par[10] = 60.0f;     // Theta
    }
  }
  if (row.zeros) {
    PCR_Atoms[1].Atom_Par[5] = 0.0f;
    PCR_Atoms[2].Atom_Par[6] = 0.0f;
    PCR_Atoms[2].Atom_Par[9] = 0.0f;
  }
  int n = 0;
  std::vector<std::array<int, 3>> params;
  for (int j = 1; j <= 2; ++j) {
    PCR_Atoms[j].N_t = 3;  // a moment, and derivatives of the betas
    PCR_Atoms[j].Atom_Par[13] = 0.003f;
    PCR_Atoms[j].Atom_Par[16] = -0.001f;
  }
  for (int j = 1; j <= 2; ++j)
    for (int k : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 16}) {
      if (row.helix && k == 11) continue;
      // With atom 1 empty, MagPh of atom 2 is a global phase: its derivative is 0 and its
      // difference quotient only rounding.
      if (row.zeros && k == 12) continue;
      Refine(j, k, ++n, k == 7 ? 0.5f : 1.0f);
      params.push_back({j, k, n});
    }
  Magnetic_Call_Options opt;
  opt.Chirality = row.chirality;
  opt.K_Index = row.kappa;
  if (row.domain) opt.TM = Mat3i{{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}};
  if (row.origin) opt.Origin = Vec3f{0.1f, 0.3f, -0.2f};
  opt.Selector = row.selector;
  for (const Vec3f q : {Vec3f{1.25f, 1, 0.5f}, Vec3f{-0.75f, 2, 1.5f}}) {
    const float s2 = S2_Of(q);
    auto value = [&] {
      float r = 0;
      if (row.helix) Calc_Magnetic_SF_Helix(1, 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen, q, s2, r, opt);
      else Calc_Magnetic_Structure_Factor(1, 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen, q, s2, r, opt);
      return double(r);
    };
    const double scale = value();
    for (const auto& p : params) {
      const float step = p[1] <= 3 || p[1] >= 13
                             ? 2e-4f
                             : (p[1] == 12 ? 2e-4f : (std::fabs(PCR_Atoms[p[0]].Atom_Par[p[1]]) > 10 ? 0.05f : 2e-3f));
      const double fd = Central_Difference(value, p[0], p[1], step);
      const double an = Analytic_Derivative(value, p[2]);
      const double mult = Mult(PCR_Atoms[p[0]], p[1]);
      SCOPED_TRACE(std::string(row.name) + " atom " + std::to_string(p[0]) + " k " + std::to_string(p[1]));
      EXPECT_NEAR(an, mult * fd, 2e-2 * std::fabs(fd) + 2e-3 * scale + 1e-7);
    }
  }
}

TEST(MagneticOperators, DerivativesEqualCentralDifferences) {
  for (const Derivative_Row& row : {
           Derivative_Row{"components", {1, 1, true}, 1, false, false, false, ' ', false},
           Derivative_Row{"components, opposite k", {1, 1, true}, 2, false, false, false, ' ', false},
           Derivative_Row{"chirality", {1, 1, true}, 1, true, false, false, ' ', false},
           Derivative_Row{"centrosymmetric", {1, 2, true}, 1, false, false, false, ' ', false},
           Derivative_Row{"spherical", {-1, 1, true}, 1, false, false, false, ' ', false},
           Derivative_Row{"spherical centrosymmetric", {-1, 2, true}, 2, true, false, false, ' ', false},
           Derivative_Row{"domain on moments with origin", {1, 1, true}, 1, false, true, true, 'N', false},
           Derivative_Row{"twin", {1, 1, true}, 1, false, true, false, 'T', false},
           Derivative_Row{"helix", {1, 1, true}, 1, false, false, false, ' ', true},
           Derivative_Row{"helix chirality centrosymmetric", {1, 2, true}, 2, true, false, false, ' ', true},
           Derivative_Row{
               "spherical, occupancy and moduli at 0", {-1, 1, true}, 1, false, false, false, ' ', false, true},
           Derivative_Row{"helix, occupancy and lengths at 0", {1, 1, true}, 1, false, false, false, ' ', true, true},
       })
    Check_Derivatives(row);
}

// An origin shift leaves |F|^2 unchanged for an atom set shifted as a whole with a domain
// matrix of the identity.
TEST(MagneticOperators, OriginShiftKeepsIntensity) {
  Load_Operator_Phase({1, 1, false});
  SF_Phase_Type& ph = SF_Data.Phases[1];
  ph.Nvk = 0;  // commensurate: an origin shift changes only the phase of M
  ph.Nsym = 1;
  const Vec3f q{1, 2, -1};
  float r0, r1;
  Calc_Magnetic_Structure_Factor(1, 1, 1, 1, 2, 0, 1, q, S2_Of(q), r0);
  Magnetic_Call_Options opt;
  opt.TM = Mat3i{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  opt.Origin = Vec3f{0.17f, -0.4f, 0.33f};
  Calc_Magnetic_Structure_Factor(1, 1, 1, 1, 2, 0, 1, q, S2_Of(q), r1, opt);
  EXPECT_NEAR(r0, r1, 1e-5 * r0);
}

// Helix frame: Theta 90 puts the axis along x, u = (0, 0, -1), v = (0, 1, 0); turning Chi by 90
// takes (u, v) into (v, -u).
TEST(MagneticHelix, Frame) {
  Vec3f u, v;
  Helix_Frame(0, 90, 0, u, v);
  EXPECT_NEAR(u[2], -1, 1e-6);
  EXPECT_NEAR(v[1], 1, 1e-6);
  Vec3f u0, v0, u1, v1;
  Helix_Frame(30, 50, 10, u0, v0);
  Helix_Frame(30, 50, 100, u1, v1);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(u1[i], v0[i], 1e-5);
    EXPECT_NEAR(v1[i], -u0[i], 1e-5);
  }
  const Vec3f m = Spherical_Moment(2, 0, 90);
  EXPECT_NEAR(m[0], 2, 1e-6);
  EXPECT_NEAR(m[2], 0, 1e-6);
}

}  // namespace

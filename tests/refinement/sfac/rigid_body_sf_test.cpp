// Rigid-body structure factor: every kind of refined parameter has the derivative of the
// intensity computed (checked against central differences), in both intensity forms, with f''.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "rigid_body_fixture.h"

namespace {

using namespace rigid_test;

// Each test leaves no orientation file behind.
class RigidBodyStructureFactor : public ::testing::Test {
 protected:
  void TearDown() override {
    Reset_Rigid_Body_Run();
    std::filesystem::remove(Shell_Files.Names[1] + "1.ort");
  }
};

struct Param {
  int atom;  // 0: a TLS slot of the phase
  int slot;  // atom parameter, or phase slot
  float step;
  const char* what;
};

const Param Params[] = {
    {1, 1, 1e-4f, "free x"},
    {1, 2, 1e-4f, "free y"},
    {1, 3, 1e-4f, "free z"},
    {1, 4, 1e-2f, "free B"},
    {1, 5, 1e-2f, "free Occ"},
    {1, 13, 1e-4f, "free b11"},
    {1, 16, 1e-4f, "free b12"},
    {1, 18, 1e-4f, "free b23"},
    {3, 4, 1e-2f, "group B"},
    {4, 5, 1e-2f, "group Occ"},
    {2, 12, 1e-4f, "X0"},
    {2, 13, 1e-4f, "Y0"},
    {2, 14, 1e-4f, "Z0"},
    {2, 7, 1e-3f, "THETA"},
    {2, 8, 1e-3f, "PHI"},
    {2, 15, 1e-3f, "CHI"},
    {2, 9, 1e-3f, "r"},
    {3, 10, 1e-3f, "theta"},
    {3, 11, 1e-3f, "phi"},
    {4, 9, 1e-3f, "xc"},
    {4, 10, 1e-3f, "yc"},
    {4, 11, 1e-3f, "zc"},
    {5, 9, 1e-3f, "rho"},
    {5, 10, 1e-3f, "cyl phi"},
    {5, 11, 1e-3f, "cyl z"},
    {6, 7, 1e-3f, "TLS THETA"},
    {6, 8, 1e-3f, "TLS PHI"},
    {6, 15, 1e-3f, "TLS CHI"},
    {6, 12, 1e-4f, "TLS X0"},
    {7, 9, 1e-3f, "TLS xc"},
    {8, 10, 1e-3f, "TLS theta"},
    {9, 15, 1e-3f, "sat CHI"},
    {10, 9, 1e-3f, "sat r"},
    {10, 11, 1e-3f, "sat phi"},
    {11, 15, 1e-3f, "sat2 CHI"},
    {12, 10, 1e-3f, "sat2 cyl phi"},
    {13, 7, 1e-3f, "Z THETA"},
    {13, 8, 1e-3f, "Z PHI"},
    {13, 15, 1e-3f, "Z CHI"},
    {13, 12, 1e-4f, "Z X0"},
    {15, 4, 1e-2f, "Z B"},
    {14, 9, 1e-3f, "Z distance 2"},
    {15, 9, 1e-3f, "Z distance 3"},
    {15, 10, 1e-3f, "Z angle 3"},
    {16, 9, 1e-3f, "Z distance 4"},
    {16, 10, 1e-3f, "Z angle 4"},
    {16, 11, 1e-3f, "Z torsion 4"},
    {0, 98, 1e-4f, "T11"},
    {0, 101, 1e-4f, "T12"},
    {0, 103, 1e-4f, "T23"},
    {0, 104, 1e-4f, "L11"},
    {0, 107, 1e-4f, "L12"},
    {0, 109, 1e-4f, "L23"},
    {0, 110, 1e-4f, "S11"},
    {0, 112, 1e-4f, "S33"},
    {0, 113, 1e-4f, "S12"},
    {0, 116, 1e-4f, "S21"},
    {0, 118, 1e-4f, "S32"},
    {0, 99, 1e-4f, "T22"},
    {0, 100, 1e-4f, "T33"},
    {0, 102, 1e-4f, "T13"},
    {0, 105, 1e-4f, "L22"},
    {0, 106, 1e-4f, "L33"},
    {0, 108, 1e-4f, "L13"},
    {0, 114, 1e-4f, "S13"},
    {0, 115, 1e-4f, "S23"},
    {0, 117, 1e-4f, "S31"},
};

float& Value_Of(const Param& p) {
  if (p.atom == 0) return PCR_Phases[1].PAR(p.slot, 1);
  return PCR_Atoms[p.atom].Atom_Par[p.slot];
}

void Refine_All() {
  int n = 0;
  for (const Param& p : Params) {
    ++n;
    if (p.atom == 0) {
      PCR_Phases[1].PAR_Aux(p.slot, 1) = static_cast<float>(n);
      PCR_Phases[1].PAR_Code(p.slot, 1) = 1.0f;
    } else {
      Refine(p.atom, p.slot, n);
    }
  }
  PCR.Num_Refined = n;
}

// The fixture's model at its start values: atoms and TLS slots as Build_Phase leaves them
// (the set-up writes regenerated and satellite values back, so each difference starts afresh).
double Difference(const Param& p, const Vec3f& h, int irf) {
  const int saved = PCR.Num_Refined;
  PCR.Num_Refined = 0;
  float& v = Value_Of(p);
  const float v0 = v;
  v = v0 + p.step;
  const double up = F2(h, irf);
  v = v0 - p.step;
  const double down = F2(h, irf);
  v = v0;
  PCR.Num_Refined = saved;
  return (up - down) / (2.0 * p.step);
}

TEST_F(RigidBodyStructureFactor, DerivativesEqualCentralDifferences) {
  // Centrosymmetric (cosine sums only) and acentric groups, with the sine sums.
  for (const char* symbol : {"P -1", "P 1", "P 1 21 1"})
    for (int irf : {0, 4}) {
      for (const Vec3f& h : {Vec3f{1, 2, -1}, Vec3f{-2, 1, 3}, Vec3f{3, -1, 2}}) {
        Build_Phase(true, symbol);
        Refine_All();
        std::fill(Refined_Params.DERIV.begin(), Refined_Params.DERIV.end(), 0.0f);
        const double f2 = F2(h, irf);
        ASSERT_GT(f2, 0.0);
        std::vector<double> analytic(Refined_Params.DERIV.begin(), Refined_Params.DERIV.end());
        double largest = 0.0;
        std::vector<double> numeric;
        for (const Param& p : Params) {
          numeric.push_back(Difference(p, h, irf));
          largest = std::max(largest, std::fabs(numeric.back()));
        }
        int n = 0;
        for (const Param& p : Params) {
          const double a = analytic[n + 1], d = numeric[n];
          ++n;
          EXPECT_NEAR(a, d, 3e-3 * std::fabs(d) + 2e-4 * largest)
              << p.what << " " << symbol << " irf " << irf << " h " << h[0] << " " << h[1] << " " << h[2];
        }
      }
    }
}

// A negative multiplier negates the contribution; a code of 0 receives nothing.
TEST_F(RigidBodyStructureFactor, CodeSignAndZeroCode) {
  Build_Phase();
  Refine(2, 7, 1, 2.5f);
  Refine(2, 8, 2, -0.5f);
  const Vec3f h{1, 2, -1};
  F2(h);
  const float plus = Refined_Params.DERIV[1], minus = Refined_Params.DERIV[2];
  Build_Phase();
  Refine(2, 7, 1, 1.0f);
  Refine(2, 8, 2, 1.0f);
  std::fill(Refined_Params.DERIV.begin(), Refined_Params.DERIV.end(), 0.0f);
  F2(h);
  EXPECT_FLOAT_EQ(plus, Refined_Params.DERIV[1]);
  EXPECT_FLOAT_EQ(minus, -Refined_Params.DERIV[2]);
  for (int k = 3; k <= 200; ++k) EXPECT_EQ(Refined_Params.DERIV[k], 0.0f) << k;
}

// Stored partial structure factors add a + ib at h and a - ib at -h: with no anomalous terms
// the Friedel mean is |F + a + ib|^2, the same as the single-reflection form.
TEST_F(RigidBodyStructureFactor, StoredPartialStructureFactors) {
  Build_Phase(false);
  const Vec3f h{1, 2, -1};
  F2(h);
  const float a = Refl_Arrays.ASFA(1, 1), b = Refl_Arrays.BSFA(1, 1);
  const float m = SF_Data.Phases[1].Lattice_Factor;
  const float m2 = static_cast<float>(SF_Data.Phases[1].Lattice_Factor_Sq);
  // Stored values equal to the phase's own: the intensity of twice F.
  const double mean = F2(h, 3);
  EXPECT_NEAR(mean, m2 * 4.0 * (a * a + b * b) / (m * m), 1e-4 * mean);
  Refl_Arrays.ASFA(1, 1) = a;
  Refl_Arrays.BSFA(1, 1) = b;
  SF_Data.Phases[1].ipow[1] = 0;
  const double single = F2(h, -4);
  EXPECT_NEAR(single, mean, 1e-4 * mean);
}

// Zero occupancy: finite derivatives (the occupancy derivative is that of the bracket itself).
TEST_F(RigidBodyStructureFactor, ZeroOccupancyHasFiniteDerivative) {
  Build_Phase();
  PCR_Atoms[1].Atom_Par[5] = 0.0f;
  Refine(1, 5, 1);
  Refine(1, 1, 2);
  const Vec3f h{1, 2, -1};
  F2(h);
  EXPECT_TRUE(std::isfinite(Refined_Params.DERIV[1]));
  EXPECT_NE(Refined_Params.DERIV[1], 0.0f);
  EXPECT_EQ(Refined_Params.DERIV[2], 0.0f);
  const Param p{1, 5, 1e-2f, "Occ"};
  EXPECT_NEAR(Refined_Params.DERIV[1], Difference(p, h, 0), 2e-3 * std::fabs(Refined_Params.DERIV[1]));
}

// Phase angle of F as stored for Fourier maps; a group atom of a non-TLS group ignores 13-18.
TEST_F(RigidBodyStructureFactor, PhaseAngleAndIsotropicGroupAtoms) {
  Build_Phase(false);
  PCR_Patterns[1].Fou = 1;
  const Vec3f h{3, -1, 2};
  const double f2 = F2(h);
  const float a = Refl_Arrays.ASFA(1, 1), b = Refl_Arrays.BSFA(1, 1);
  EXPECT_NEAR(Refl_Arrays.FHASEN(1, 1), Structure_Factor_Phase(a, b), 1e-6);
  PCR_Atoms[3].Atom_Par[13] = 0.05f;  // a group atom: its betas play no part
  EXPECT_DOUBLE_EQ(F2(h), f2);
  PCR_Patterns[1].Fou = 0;
}

// The orientation file of the phase: atoms and betas once per run, then closed.
TEST_F(RigidBodyStructureFactor, OrientationListingOncePerRun) {
  for (int run = 0; run < 2; ++run) {
    Build_Phase();
    const std::string path = Shell_Files.Names[1] + "1.ort";
    std::filesystem::remove(path);
    F2(Vec3f{1, 0, 0});
    F2(Vec3f{0, 1, 0});
    std::ifstream in(path);
    ASSERT_TRUE(in.good()) << "run " << run;
    std::string line;
    int atoms = 0, betas = 0;
    while (std::getline(in, line)) {
      if (line.rfind("ATOM", 0) == 0) ++atoms;
      if (line.rfind("BETA", 0) == 0) ++betas;
    }
    // The free atom and the TLS group with its satellite (3 + 2) are listed.
    EXPECT_EQ(atoms, 6) << "run " << run;
    EXPECT_EQ(betas, 6);
    std::filesystem::remove(path);
  }
}

// The lean twin agrees with the full routine for a phase without TLS and objects.
TEST_F(RigidBodyStructureFactor, SearchTwinAgreesWithoutTLS) {
  Build_Phase();
  PCR_Atoms[6].Atom_Par[6] = 1.0f;   // the TLS group made a standard group
  PCR_Atoms[9].Atom_Par[15] = 0.0f;  // the search gives satellites no chi of their own
  PCR_Atoms[11].Atom_Par[15] = 0.0f;
  const Vec3f h{-2, 1, 3};
  const double full = F2(h);
  Setup_Done_Flag.fill(0);
  float lean = 0.0f;
  const SF_Phase_Type& ph = SF_Data.Phases[1];
  Calc_RigidBody_Structure_Factor_SA(1, 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen, h, 0.25f * 0.05f, lean);
  EXPECT_NEAR(lean, full, 2e-5 * full);
}

}  // namespace

namespace {

using namespace rigid_test;

// The phase's regenerated atoms and its neutron F^2 equal gemmi's for the same atoms given as
// free atoms (placed from the group parameters independently, TLS atoms with their U).
TEST_F(RigidBodyStructureFactor, EqualsGemmiForTheAtomsAsFreeAtoms) {
  std::ifstream in(std::string(TARNVALE_TEST_DATA) + "/refinement_sfac/rigid_body_gemmi.txt");
  ASSERT_TRUE(in.good());
  Build_Phase(false);
  const double none[4] = {0, 0, 0, 0};
  std::string line;
  int sites = 0, reflections = 0;
  std::vector<std::pair<Vec3f, double>> f2;
  std::vector<std::pair<std::string, Vec3f>> where;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string key;
    s >> key;
    if (key == "b") {
      std::string el;
      double b = 0;
      s >> el >> b;
      Set_Species(el == "O" ? 1 : (el == "C" ? 2 : 3), none, none, b, 0);
    } else if (key == "site") {
      std::string label;
      Vec3f x{};
      s >> label >> x[0] >> x[1] >> x[2];
      where.emplace_back(label, x);
    } else if (key == "f2") {
      Vec3f h{};
      double v = 0;
      s >> h[0] >> h[1] >> h[2] >> v;
      f2.emplace_back(h, v);
    }
  }
  ASSERT_EQ(static_cast<int>(where.size()), N_Atoms);
  ASSERT_GE(f2.size(), 10u);
  const SF_Phase_Type& ph = SF_Data.Phases[1];
  for (const auto& [h, expected] : f2) {
    const auto& G = ph.Cell[1].GR;
    double q = 0;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) q += h[i] * G[i][j] * h[j];
    Setup_Done_Flag.fill(0);
    float v = 0;
    Calc_RigidBody_Structure_Factor(1, 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen, h, static_cast<float>(0.25 * q), v);
    EXPECT_NEAR(v, expected, 1e-5 * expected + 2e-6 * 1710.0) << h[0] << " " << h[1] << " " << h[2];
    ++reflections;
  }
  for (int i = 1; i <= N_Atoms; ++i) {
    EXPECT_EQ(PCR_Atoms[i].Atom, where[i - 1].first);
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR(PCR_Atoms[i].Atom_Par[1 + c], where[i - 1].second[c], 2e-6) << PCR_Atoms[i].Atom;
    ++sites;
  }
  EXPECT_EQ(sites, N_Atoms);
  EXPECT_EQ(reflections, static_cast<int>(f2.size()));
}

}  // namespace

namespace {

using namespace rigid_test;

// A free object atom (an ellipsoid) among the groups: its shape, angle and density parameters
// have the derivatives of the intensity, in the acentric group where the sine sums count.
TEST_F(RigidBodyStructureFactor, ObjectParametersOfAFreeAtom) {
  Build_Phase(true, "P 1");
  SF_Phase_Type& ph = SF_Data.Phases[1];
  ph.Nat = N_Atoms + 1;
  PCR_Atom_Type& x = PCR_Atoms[N_Atoms + 1];
  x = PCR_Atom_Type{};
  x.Atom = "X";
  x.Typ = "ELLI";
  x.N_t = 4;
  auto& p = x.Atom_Par;
  p[1] = 0.61f, p[2] = 0.17f, p[3] = 0.83f, p[4] = 0.5f, p[5] = 1.0f;
  p[19] = 2.0f, p[20] = 1.2f, p[21] = 0.6f, p[22] = 0.6f, p[29] = 1.0f, p[30] = -0.5f, p[31] = 0.3f;
  p[26] = 0.4f, p[27] = 1.1f, p[28] = -0.7f;
  SF_Data.Atom_Species(N_Atoms + 1, 1, 1) = -1;
  const int slots[] = {19, 20, 22, 26, 27, 29, 30, 1, 4};
  int n = 0;
  for (int k : slots) Refine(N_Atoms + 1, k, ++n);
  const Vec3f h{1, -2, 1};
  std::fill(Refined_Params.DERIV.begin(), Refined_Params.DERIV.end(), 0.0f);
  ASSERT_GT(F2(h), 0.0);
  std::vector<double> analytic(Refined_Params.DERIV.begin(), Refined_Params.DERIV.begin() + n + 1);
  n = 0;
  for (int k : slots) {
    ++n;
    const Param q{N_Atoms + 1, k, k == 4 ? 2e-2f : 1e-3f, "object"};
    const double d = Difference(q, h, 0);
    EXPECT_NEAR(analytic[n], d, 3e-3 * std::fabs(d) + 1e-3) << "slot " << k;
    EXPECT_NE(d, 0.0) << "slot " << k;
  }
}

}  // namespace

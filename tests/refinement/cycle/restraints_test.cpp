// Linear and soft restraints: their terms in the normal equations, the derivatives against
// central differences of the restrained distance, angle and moment, and the guarded cases.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "cycle/restraints.h"
#include "metrics/cell.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "base/run_arrays.h"
#include "base/run_statistics.h"

namespace tarnvale {
namespace {

constexpr int N = 12;  // refined parameters of the fixture

void clear_equations() {
  Refined_Params.VX.Resize(N, 0.0f);
  Refined_Params.RJAC.Resize(N, N, 0.0f);
}

// One phase of two... three atoms in a monoclinic cell; coordinate c of atom a refined as
// parameter 3 (a - 1) + c with multiplier 1 (atom 2's y with -1).
void fixture(int jbt = 0) {
  PCR = PCR_Control_Type{};
  PCR.Nph = 1;
  PCR.Num_Refined = N;
  PCR_Phase_Type& ph = PCR_Phases[1];
  ph.Nat = 3;
  ph.Jbt = jbt;
  ph.Dis = ph.Ang = ph.Mom = 0;
  quellix::metrics::Set_Cell_From_Parameters(quellix::Vec3f{5.2f, 6.1f, 7.3f}, quellix::Vec3f{90.0f, 103.0f, 90.0f},
                                             ph.Phase_Cell, "A");
  const float xyz[3][3] = {{0.11f, 0.23f, 0.31f}, {0.42f, 0.17f, 0.36f}, {0.29f, 0.44f, 0.12f}};
  for (int a = 1; a <= 3; ++a) {
    PCR_Atom_Type& at = PCR_Atoms[a];
    at = PCR_Atom_Type{};
    at.Atom = "A" + std::to_string(a);
    for (int c = 1; c <= 3; ++c) {
      at.Atom_Par[c] = xyz[a - 1][c - 1];
      at.Atom_Aux[c] = static_cast<float>(3 * (a - 1) + c);
      at.Atom_Codes[c] = (a == 2 && c == 2) ? -1.0f : 1.0f;
    }
  }
  clear_equations();
}

float& coordinate(int parameter) {
  const int a = (parameter - 1) / 3 + 1, c = (parameter - 1) % 3 + 1;
  return PCR_Atoms[a].Atom_Par[c];
}

// VX(p) = w D m dvalue/dx_p: compares dvalue/dx_p with a central difference of the kept value.
void check_gradient(float chi2, float sigma, float target, const std::function<float()>& value, int first, int last,
                    const char* what) {
  clear_equations();
  Apply_Soft_Restraints(chi2, PCR, PCR_Phases, PCR_Atoms, Refined_Params, Restraint_Results);
  const float v0 = value();
  const double w = chi2 / (sigma * sigma), d = target - v0;
  std::vector<float> vx(Refined_Params.VX.values);
  for (int p = first; p <= last; ++p) {
    const float keep = coordinate(p);
    // Steps large enough for single-precision angles and distances.
    const float e = 1e-3f;
    coordinate(p) = keep + e;
    clear_equations();
    Apply_Soft_Restraints(chi2, PCR, PCR_Phases, PCR_Atoms, Refined_Params, Restraint_Results);
    const double up = value();
    coordinate(p) = keep - e;
    clear_equations();
    Apply_Soft_Restraints(chi2, PCR, PCR_Phases, PCR_Atoms, Refined_Params, Restraint_Results);
    const double dn = value();
    coordinate(p) = keep;
    const double m = (p == 5) ? -1.0 : 1.0;
    const double expected = w * d * m * (up - dn) / (2.0 * e);
    EXPECT_NEAR(vx[p], expected, 2e-3 * std::fabs(expected) + 1e-6) << what << " parameter " << p;
  }
}

TEST(SoftRestraints, DistanceTermsAndDerivatives) {
  fixture();
  PCR_Phase_Type& ph = PCR_Phases[1];
  ph.Dis = 1;
  ph.Dist_Atom(1, 1) = 1;
  ph.Dist_Atom(2, 1) = 2;
  ph.Dist_Symop[1] = -1;  // through the inversion: B' = -x_B + t
  ph.Dist_Trans[1] = quellix::Vec3f{1.0f, 0.0f, 0.0f};
  ph.Dist_Value[1] = 2.5f;
  ph.Dist_Sigma[1] = 0.02f;
  auto d = [] { return Restraint_Results.Distance_Calc[1][1]; };
  check_gradient(3.0f, 0.02f, 2.5f, d, 1, 6, "distance");
  // The weight is chi2 / sigma^2: doubling chi2 doubles the terms.
  clear_equations();
  Apply_Soft_Restraints(3.0f, PCR, PCR_Phases, PCR_Atoms, Refined_Params, Restraint_Results);
  const float vx1 = Refined_Params.VX[1], r11 = Refined_Params.RJAC(1, 1);
  clear_equations();
  Apply_Soft_Restraints(6.0f, PCR, PCR_Phases, PCR_Atoms, Refined_Params, Restraint_Results);
  EXPECT_NEAR(Refined_Params.VX[1], 2.0f * vx1, 1e-5f * std::fabs(vx1));
  EXPECT_NEAR(Refined_Params.RJAC(1, 1), 2.0f * r11, 1e-5f * r11);
  // Only the upper triangle is written.
  EXPECT_EQ(Refined_Params.RJAC(2, 1), 0.0f);
  EXPECT_NE(Refined_Params.RJAC(1, 2), 0.0f);
  EXPECT_EQ(Restraint_Results.Distance_Stats[1].Count, 1);
}

TEST(SoftRestraints, AngleDerivativesAreInDegrees) {
  fixture();
  PCR_Phase_Type& ph = PCR_Phases[1];
  ph.Ang = 1;
  ph.Ang_Atom(1, 1) = 1;
  ph.Ang_Atom(2, 1) = 2;
  ph.Ang_Atom(3, 1) = 3;
  ph.Ang_Symop(1, 1) = 1;
  ph.Ang_Symop(2, 1) = 4;  // a two-fold of the cubic list on the third atom
  ph.Ang_Trans(1, 1) = quellix::Vec3f{0, 0, 0};
  ph.Ang_Trans(2, 1) = quellix::Vec3f{0, 1, 0};
  ph.Ang_Value[1] = 100.0f;
  ph.Ang_Sigma[1] = 1.5f;
  auto a = [] { return Restraint_Results.Angle_Calc[1][1]; };
  check_gradient(2.0f, 1.5f, 100.0f, a, 1, 9, "angle");
  clear_equations();
  Apply_Soft_Restraints(2.0f, PCR, PCR_Phases, PCR_Atoms, Refined_Params, Restraint_Results);
  // The geometry routine gives the same angle and gradients.
  float angle = 0.0f;
  quellix::Vec3f ga{}, gb{}, gc{};
  const auto pos = [](int at) {
    const auto& p = PCR_Atoms[at].Atom_Par;
    return quellix::Vec3f{p[1], p[2], p[3]};
  };
  Calc_Restraint_Angle(pos(1), pos(2), pos(3), angle, ga, gb, gc, 1, PCR_Phases[1]);
  EXPECT_FLOAT_EQ(angle, Restraint_Results.Angle_Calc[1][1]);
}

TEST(SoftRestraints, StraightAngleZeroArmsZeroSigmaAndUnknownAtoms) {
  fixture();
  PCR_Phase_Type& ph = PCR_Phases[1];
  // Three collinear atoms: 180 degrees, no derivative terms, no NaN.
  PCR_Atoms[3].Atom_Par[1] = 2.0f * PCR_Atoms[2].Atom_Par[1] - PCR_Atoms[1].Atom_Par[1];
  PCR_Atoms[3].Atom_Par[2] = 2.0f * PCR_Atoms[2].Atom_Par[2] - PCR_Atoms[1].Atom_Par[2];
  PCR_Atoms[3].Atom_Par[3] = 2.0f * PCR_Atoms[2].Atom_Par[3] - PCR_Atoms[1].Atom_Par[3];
  ph.Ang = 1;
  ph.Ang_Atom(1, 1) = 1;
  ph.Ang_Atom(2, 1) = 2;
  ph.Ang_Atom(3, 1) = 3;
  ph.Ang_Symop(1, 1) = ph.Ang_Symop(2, 1) = 1;
  ph.Ang_Trans(1, 1) = ph.Ang_Trans(2, 1) = quellix::Vec3f{0, 0, 0};
  ph.Ang_Value[1] = 170.0f;
  ph.Ang_Sigma[1] = 1.0f;
  // A distance between coinciding positions, one with sigma 0 and one naming no atom.
  ph.Dis = 3;
  for (int i = 1; i <= 3; ++i) {
    ph.Dist_Atom(1, i) = 1;
    ph.Dist_Atom(2, i) = 1;
    ph.Dist_Symop[i] = 1;
    ph.Dist_Trans[i] = quellix::Vec3f{0, 0, 0};
    ph.Dist_Value[i] = 1.0f;
    ph.Dist_Sigma[i] = 0.1f;
  }
  ph.Dist_Sigma[2] = 0.0f;
  ph.Dist_Atom(2, 3) = 0;
  clear_equations();
  Apply_Soft_Restraints(1.0f, PCR, PCR_Phases, PCR_Atoms, Refined_Params, Restraint_Results);
  EXPECT_NEAR(Restraint_Results.Angle_Calc[1][1], 180.0f, 1e-3f);
  EXPECT_EQ(Restraint_Results.Angle_Stats[1].Count, 1);
  EXPECT_NEAR(Restraint_Results.Angle_Stats[1].Rms_Deviation, 10.0f, 1e-3f);
  EXPECT_EQ(Restraint_Results.Distance_Stats[1].Count, 1);  // only the coinciding pair is counted
  for (float v : Refined_Params.VX.values) EXPECT_TRUE(std::isfinite(v));
  for (float v : Refined_Params.RJAC.values) EXPECT_TRUE(std::isfinite(v));
  for (float v : Refined_Params.VX.values) EXPECT_EQ(v, 0.0f);
  // No restraint of a kind applied: statistics 0.
  EXPECT_EQ(Restraint_Results.Moment_Stats[1].Count, 0);
  EXPECT_EQ(Restraint_Results.Moment_Stats[1].Mean_Weighted_Square, 0.0f);
}

TEST(SoftRestraints, MomentModulusAndFirstComponent) {
  fixture(1);
  PCR_Phase_Type& ph = PCR_Phases[1];
  ph.Mom = 1;
  ph.Mom_Label[1] = "A2";
  ph.Mom_Value[1] = 4.0f;
  ph.Mom_Sigma[1] = 0.2f;
  PCR_Atom_Type& at = PCR_Atoms[2];
  at.Mag = 1;
  const float m[3] = {1.2f, -2.1f, 0.7f};
  for (int c = 0; c < 3; ++c) {
    at.Atom_Par[6 + c] = m[c];
    at.Atom_Aux[6 + c] = static_cast<float>(10 + c);
    at.Atom_Codes[6 + c] = 1.0f;
  }
  clear_equations();
  Apply_Soft_Restraints(1.0f, PCR, PCR_Phases, PCR_Atoms, Refined_Params, Restraint_Results);
  // |M| with the unit-axis metric of the monoclinic cell.
  const double cb = std::cos(103.0 * 3.14159265358979 / 180.0);
  const double mod = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2] + 2.0 * cb * m[0] * m[2]);
  EXPECT_NEAR(Restraint_Results.Moment_Calc[1][1], mod, 1e-5);
  const double w = 1.0 / 0.04, d = 4.0 - mod;
  EXPECT_NEAR(Refined_Params.VX[10], w * d * (m[0] + cb * m[2]) / mod, 1e-3);
  EXPECT_NEAR(Refined_Params.VX[11], w * d * m[1] / mod, 1e-3);
  EXPECT_NEAR(Refined_Params.VX[12], w * d * (m[2] + cb * m[0]) / mod, 1e-3);
  // A phase of another type restrains the first moment value itself.
  ph.Jbt = 5;
  clear_equations();
  Apply_Soft_Restraints(1.0f, PCR, PCR_Phases, PCR_Atoms, Refined_Params, Restraint_Results);
  EXPECT_NEAR(Refined_Params.VX[10], w * (4.0 - m[0]), 1e-3);
  EXPECT_NEAR(Refined_Params.RJAC(10, 10), w, 1e-3);
  EXPECT_EQ(Refined_Params.VX[11], 0.0f);
  // A zero moment of a component phase: counted, no derivative, no NaN.
  ph.Jbt = 1;
  for (int c = 6; c <= 8; ++c) at.Atom_Par[c] = 0.0f;
  clear_equations();
  Apply_Soft_Restraints(1.0f, PCR, PCR_Phases, PCR_Atoms, Refined_Params, Restraint_Results);
  EXPECT_EQ(Restraint_Results.Moment_Stats[1].Count, 1);
  for (float v : Refined_Params.VX.values) EXPECT_EQ(v, 0.0f);
}

TEST(LinearRestraints, TermsOnOneParameterActAsOne) {
  fixture();
  PCR.NLI = 2;
  Refined_Params.VALX.Resize(N, 0.0f);
  Refined_Params.VALX[3] = 0.5f;
  Refined_Params.VALX[4] = 2.0f;
  // Restraint 1: 0.3 p3 + 0.7 p3 - 1 p4 = 1, sigma 0.1; a term on parameter 0 is ignored.
  PCR_Settings.LR_Ncoef[1] = 4;
  PCR_Settings.LR_Coef(1, 1) = 0.3f;
  PCR_Settings.LR_Par(1, 1) = 3;
  PCR_Settings.LR_Coef(2, 1) = 0.7f;
  PCR_Settings.LR_Par(2, 1) = 3;
  PCR_Settings.LR_Coef(3, 1) = -1.0f;
  PCR_Settings.LR_Par(3, 1) = 4;
  PCR_Settings.LR_Coef(4, 1) = 5.0f;
  PCR_Settings.LR_Par(4, 1) = 0;
  PCR_Settings.LR_Value[1] = 1.0f;
  PCR_Settings.LR_Sigma[1] = 0.1f;
  // Restraint 2 has sigma 0: left out.
  PCR_Settings.LR_Ncoef[2] = 1;
  PCR_Settings.LR_Coef(1, 2) = 1.0f;
  PCR_Settings.LR_Par(1, 2) = 5;
  PCR_Settings.LR_Value[2] = 1.0f;
  PCR_Settings.LR_Sigma[2] = 0.0f;
  clear_equations();
  Apply_Linear_Restraints(2.0f, PCR, PCR_Settings, Refined_Params, Restraint_Results);
  const double w = 2.0 / 0.01, v = 0.5 - 2.0, d = 1.0 - v;
  EXPECT_NEAR(Restraint_Results.Linear_Calc[1], v, 1e-6);
  EXPECT_NEAR(Refined_Params.RJAC(3, 3), w * 1.0, 1e-3);  // w (0.3 + 0.7)^2
  EXPECT_NEAR(Refined_Params.RJAC(3, 4), -w, 1e-3);
  EXPECT_EQ(Refined_Params.RJAC(4, 3), 0.0f);
  EXPECT_NEAR(Refined_Params.VX[3], w * d, 1e-2);
  EXPECT_NEAR(Refined_Params.VX[4], -w * d, 1e-2);
  EXPECT_EQ(Refined_Params.VX[5], 0.0f);
  EXPECT_NEAR(Restraint_Results.Chi2_Linear, w * d * d, 1e-1);
  PCR.NLI = 0;
  Apply_Linear_Restraints(2.0f, PCR, PCR_Settings, Refined_Params, Restraint_Results);
  EXPECT_EQ(Restraint_Results.Chi2_Linear, 0.0f);
}

TEST(Restraints, SigmaOfAFunctionOfSixParameters) {
  quellix::Slots<quellix::Slots<float, 6>, 6> c{};
  c[1][1] = 4.0f;
  c[2][2] = 9.0f;
  c[1][2] = 1.0f;
  c[2][1] = 1000.0f;  // the lower triangle is not read
  const quellix::Slots<float, 6> g{0, 1.0f, 2.0f, 0, 0, 0, 0};
  EXPECT_NEAR(Calc_Sigma_Of_Function6(c, g, 1.0f), std::sqrt(4.0 + 2.0 * 2.0 + 36.0), 1e-5);
  EXPECT_NEAR(Calc_Sigma_Of_Function6(c, g, 4.0f), 2.0 * std::sqrt(44.0), 1e-4);
  c[1][2] = -100.0f;  // negative quadratic form: 0
  EXPECT_EQ(Calc_Sigma_Of_Function6(c, g, 1.0f), 0.0f);
}

}  // namespace
}  // namespace tarnvale

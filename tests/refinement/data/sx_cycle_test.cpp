// The single-crystal intensities of the cycle: observation groups summed against their
// observation, the weights of each scheme with the chi-square scaling above its threshold, and
// the lambda/2 companions of two phases in slots of their own; the normal equations are checked
// against sums formed here from the |F|^2 and extinction factors the routine left.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "../../common/temp_path.h"
#include "../setup/setup_fixture.h"
#include "cycle/sx_intensities.h"
#include "data/integrated_intensities.h"
#include "metrics/cell.h"
#include "sfac/sf_common.h"
#include "sfac/sf_model.h"
#include "base/screen_messages.h"
#include "spacegroups/set_spacegroup.h"

namespace tarnvale {
namespace {

using testing::Run_Files;

// One cubic phase per file (P m -3 m, a = 4 A), each a single atom at the origin with a
// scattering length b and Biso 1, so that |F|^2 falls with sin(theta)/lambda. The scale factor
// of every phase is refined as parameter 1 (and the lambda/2 fraction as parameter 2 when on).
struct Cycle_Run {
  Run_Files files;
  std::vector<std::string> paths;
  explicit Cycle_Run(int phases = 1, float x_half = 0.0f) {
    testing::Make_Small_Run(1, 200, 500, 20);
    PCR.Nph = phases;
    PCR.Num_Refined = x_half > 0.0f ? 2 : 1;
    PCR.W_PAT[1] = 1.0f;
    Set_Screen_Line_Writer([](std::string_view) {});
    SF_Data = SF_Run_Data{};
    SF_Data.Size(1);
    SF_Data.Patterns[1].Dfp[1] = 1.0f;
    for (int k = 1; k <= phases; ++k) {
      testing::Set_Phase_Symmetry(k, "P m -3 m", 4.0f, 4.0f, 4.0f, 90.0f, 90.0f, 90.0f);
      PCR_Phase_Type& ph = PCR_Phases[k];
      ph.Irf[1] = 4;
      ph.Rmub[1] = 0.0f;
      ph.Rmua[1] = 1.0f;
      ph.Rmuc[1] = 0.0f;
      ph.Nat = 1;
      ph.Jbt = 0;
      for (int c = 6; c <= 8; ++c) ph.PAR(c, 1) = 1.0f / 16.0f;  // a*^2
      ph.PAR(1, 1) = 2.0f;
      ph.PAR_Aux(1, 1) = 1.0f;
      ph.PAR(35, 1) = x_half;
      ph.PAR_Aux(35, 1) = x_half > 0.0f ? 2.0f : 0.0f;
      SF_Phase_Type& s = SF_Data.Phases[k];
      quellix::spacegroups::Spg_Type g;
      quellix::spacegroups::Set_SpaceGroup("P m -3 m", g);
      s.Nsym = g.Num_Reduced_Ops;
      s.Cen = 2;
      s.Nlat = 1;
      s.Ops.Resize(0);
      for (int o = 0; o < g.Num_Reduced_Ops; ++o) s.Ops.Push_Back(g.Operators[o]);
      Set_Phase_Group_Factors(s);
      quellix::metrics::Set_Cell_From_Parameters({4.0f, 4.0f, 4.0f}, {90.0f, 90.0f, 90.0f}, s.Cell[1]);
      s.Nat = 1;
      s.Jbt = 0;
      s.Irf[1] = 4;
      s.ipow[1] = 0;
      PCR_Atom_Type& a = PCR_Atoms[k];
      a = PCR_Atom_Type{};
      a.Atom_Par[4] = 1.0f;
      a.Atom_Par[5] = static_cast<float>(k) / 48.0f;  // phase k scatters k times as strongly
      SF_Data.Atom_Species(k, 1, 1) = 1;
    }
  }
  ~Cycle_Run() {
    for (const auto& p : paths) std::remove(p.c_str());
  }
  void Read(int phase, const std::string& records, int ipow = 0) {
    const std::string base = quellix::testing_support::Unique_Temp_Path("sxcycle");
    Data_File(1) = base;
    paths.push_back(base + ".int");
    std::ofstream(base + ".int") << "cycle data\n(3i4,2f13.4,i3,4f8.4)\n1.2000 0 " << ipow << "\n" << records;
    ASSERT_EQ(Read_Integrated_Intensities(1, phase), Read_Status::Done);
  }
  static void Clear_Equations() {
    for (int i = 1; i <= 2; ++i) {
      Refined_Params.VX[i] = 0.0f;
      for (int k = 1; k <= 2; ++k) Refined_Params.RJAC(i, k) = 0.0f;
    }
  }
};

std::string Record(int h, int k, int l, float fo, float sigma) {
  char line[64];
  std::snprintf(line, sizeof line, "%4d%4d%4d%13.4f%13.4f%3d\n", h, k, l, fo, sigma, 1);
  return line;
}

// Two single observations and a group of three (-1, -1, then the group's total) in a file of
// observation groups (iPow 1): the group's calculated intensity and scale derivative are the sums
// over its members. The same records in a single-crystal file (iPow 0): the negative ones are
// observations too weak to be used, left out as the agreement factors leave them out, and the
// third is compared alone.
TEST(SX_Cycle, Observation_Groups_Are_Compared_As_One_Intensity) {
  for (const int ipow : {1, 0}) {
    SCOPED_TRACE(ipow);
    Cycle_Run run;
    run.Read(1,
             Record(1, 0, 0, 1.5f, 0.1f) + Record(1, 1, 0, -1.0f, 1.0f) + Record(1, 1, 1, -1.0f, 1.0f) +
                 Record(2, 0, 0, 3.2f, 0.2f) + Record(2, 1, 0, 0.9f, 0.05f),
             ipow);
    Cycle_Run::Clear_Equations();
    Calc_SX_Intensities(1, 1, PCR, PCR_Patterns, PCR_Phases, Refined_Params, Refl_Arrays, Pattern_Arrays,
                        Run_Dimensions, Integrated_Data, SX_Statistics);
    const int top = Run_Dimensions.MaxREFLX;
    std::vector<double> u(6);  // y |F|^2 of the five slots, file order
    for (int i = 1; i <= 5; ++i) {
      const int r = top + 1 - i;
      ASSERT_GT(Refl_Arrays.FF(r, 1), 0.0f) << i;
      u[i] = Refl_Arrays.FF(r, 1) * Refl_Arrays.CORR(r, 1);
    }
    // |F|^2 falls with s: the members differ, so a wrong grouping changes the sums.
    EXPECT_GT(u[1], u[2]);
    EXPECT_GT(u[2], u[3]);
    const double g = 2.0;
    struct Obs {
      double fo, sigma, W;
    };
    const std::vector<Obs> obs = {
        {1.5, 0.1, u[1]}, {3.2, 0.2, ipow == 1 ? u[2] + u[3] + u[4] : u[4]}, {0.9, 0.05, u[5]}};
    double vx = 0, rjac = 0;
    for (const Obs& o : obs) {
      const double w = 1.0 / (o.sigma * o.sigma);
      vx += w * (o.fo - g * o.W) * o.W;
      rjac += w * o.W * o.W;
    }
    EXPECT_NEAR(Refined_Params.VX[1], vx, 1e-4 * std::fabs(vx));
    EXPECT_NEAR(Refined_Params.RJAC(1, 1), rjac, 1e-4 * rjac);
  }
}

// The variance of an observation by scheme, and the chi-square of the previous evaluation
// scaling it only when Rmuc is above 0.9 and the chi-square above 0.1: RJAC(1,1) = sum of W^2 / v.
TEST(SX_Cycle, Weights_By_Scheme_And_Chi2_Scaling_Above_Its_Threshold) {
  Cycle_Run run;
  run.Read(1, Record(1, 0, 0, 1.5f, 0.1f) + Record(1, 1, 0, 1.0f, 0.05f));
  const int top = Run_Dimensions.MaxREFLX;
  struct Row {
    int iwg;
    float rmuc, chi2;
    double factor;  // the variance over sigma^2 for Iwg 0
  };
  const Row rows[] = {
      {0, 0.0f, 0.0f, 1.0}, {0, 1.0f, 0.05f, 1.0}, {0, 1.0f, 2.5f, 2.5}, {0, 0.9f, 2.5f, 1.0}, {2, 0.0f, 0.0f, 0.0}};
  for (const Row& r : rows) {
    PCR_Patterns[1].Iwg = r.iwg;
    PCR_Phases[1].Rmuc[1] = r.rmuc;
    SX_Statistics[1][1].Chi2_Intens = r.chi2;
    Cycle_Run::Clear_Equations();
    Calc_SX_Intensities(1, 1, PCR, PCR_Patterns, PCR_Phases, Refined_Params, Refl_Arrays, Pattern_Arrays,
                        Run_Dimensions, Integrated_Data, SX_Statistics);
    double expected = 0;
    const double fo[2] = {1.5, 1.0}, sigma[2] = {0.1, 0.05};
    for (int i = 0; i < 2; ++i) {
      const int slot = top - i;
      const double W = Refl_Arrays.FF(slot, 1) * Refl_Arrays.CORR(slot, 1), ic = 2.0 * W;
      double v = sigma[i] * sigma[i] * r.factor;
      if (r.iwg == 2) {
        const double p = (2.0 * ic + fo[i]) / 3.0;
        v = sigma[i] * sigma[i] + 0.01 * p * p;
      }
      expected += W * W / v;
    }
    EXPECT_NEAR(Refined_Params.RJAC(1, 1), expected, 1e-4 * expected) << r.iwg << " " << r.rmuc << " " << r.chi2;
  }
}

// SHELXL's scheme (Iwg 3): w = q / (s^2 + (a P)^2 + b P + d + e x), P = f max(Fo, 0) + (1 - f) Ic:
// an observation below zero, which a negative Rmub lets count, takes its P from Ic alone.
TEST(SX_Cycle, Shelx_Weights_Take_An_Observation_Below_Zero_As_Zero) {
  Cycle_Run run;
  run.Read(1, Record(1, 0, 0, -0.4f, 0.1f) + Record(1, 1, 0, 1.0f, 0.05f));
  const int top = Run_Dimensions.MaxREFLX;
  PCR_Patterns[1].Iwg = 3;
  PCR_Phases[1].Rmub[1] = -100.0f;
  auto& w = Pattern_Arrays.WGHT[1].W;
  const float a = 0.1f, b = 0.2f, d = 0.01f, e = 0.02f, f = 1.0f / 3;
  w[1] = a, w[2] = b, w[3] = 0.0f, w[4] = d, w[5] = e, w[6] = f;
  Cycle_Run::Clear_Equations();
  Calc_SX_Intensities(1, 1, PCR, PCR_Patterns, PCR_Phases, Refined_Params, Refl_Arrays, Pattern_Arrays, Run_Dimensions,
                      Integrated_Data, SX_Statistics);
  double expected = 0;
  const double fo[2] = {-0.4, 1.0}, sigma[2] = {0.1, 0.05}, x[2] = {0.125, std::sqrt(2.0) / 8};
  for (int i = 0; i < 2; ++i) {
    const int slot = top - i;
    const double W = Refl_Arrays.FF(slot, 1) * Refl_Arrays.CORR(slot, 1), ic = 2.0 * W;
    const double P = f * std::max(fo[i], 0.0) + (1 - f) * ic;
    expected += W * W / (sigma[i] * sigma[i] + (a * P) * (a * P) + b * P + d + e * x[i]);
  }
  EXPECT_NEAR(Refined_Params.RJAC(1, 1), expected, 1e-4 * expected);
}

// Two phases with lambda/2 on: each phase's companions lie below all read reflections in slots
// numbered on over the phases, so phase 2's companion of (1 0 0) holds phase 2's |F(2 0 0)|^2,
// which is four times phase 1's, and the derivative of x-Lambda/2 sums both phases.
TEST(SX_Cycle, Companions_Of_Two_Phases_Keep_Their_Own_Slots) {
  Cycle_Run run(2, 0.1f);
  const std::string records = Record(1, 0, 0, 10.0f, 1.0f) + Record(2, 0, 0, 8.0f, 1.0f);
  run.Read(1, records);
  run.Read(2, records);
  ASSERT_EQ(Integrated_Data[1][1].Companions, 2);
  ASSERT_EQ(Integrated_Data[2][1].Companions, 2);
  Cycle_Run::Clear_Equations();
  Calc_SX_Intensities(1, 2, PCR, PCR_Patterns, PCR_Phases, Refined_Params, Refl_Arrays, Pattern_Arrays, Run_Dimensions,
                      Integrated_Data, SX_Statistics);
  const int top = Run_Dimensions.MaxREFLX, T = 4;
  // Main slots: phase 1 at top, top-1; phase 2 at top-2, top-3. Companions from top - T - 1 on.
  const float f200_1 = Refl_Arrays.FF(top - 1, 1), f200_2 = Refl_Arrays.FF(top - 3, 1);
  EXPECT_NEAR(f200_2, 4.0f * f200_1, 1e-4f * f200_2);
  EXPECT_NEAR(Refl_Arrays.FF(top - T - 1, 1), f200_1, 1e-5f * f200_1);  // phase 1, (1 0 0) -> (2 0 0)
  EXPECT_NEAR(Refl_Arrays.FF(top - T - 3, 1), f200_2, 1e-5f * f200_2);  // phase 2, (1 0 0) -> (2 0 0)
  // d Ic / d x = g |F(2h)|^2 y2 of every observation; VX(2) = sum of w (Fo - Ic) dIc/dx.
  double vx2 = 0;
  for (int p = 0; p < 2; ++p)
    for (int m = 0; m < 2; ++m) {
      const int r = top - 2 * p - m, r2 = top - T - 2 * p - m - 1;
      const double q = Refl_Arrays.FF(r2, 1) * Refl_Arrays.CORR(r2, 1);
      const double ic = 2.0 * (Refl_Arrays.FF(r, 1) * Refl_Arrays.CORR(r, 1) + 0.1 * q);
      vx2 += (Refl_Arrays.FOBS(r, 1) - ic) * 2.0 * q;
    }
  EXPECT_NEAR(Refined_Params.VX[2], vx2, 1e-4 * std::fabs(vx2));
}

}  // namespace
}  // namespace tarnvale

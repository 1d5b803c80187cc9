// Laue corrections of single reflections and the intensities and normal equations of a small
// data set, against numpy evaluations of the formulas (scripts/reference/make_laue_corrections_reference.py);
// the guarded cases (no models, wavelengths outside tables, grazing obliquity, sin(theta) beyond
// 1, an empty wavelength range) give finite values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "laue_fixture.h"

#include "data/integrated_intensities.h"

#include "cycle/laue_intensities.h"
#include "cycle/laue_r_factors.h"
#include "output/laue_final_files.h"
#include "base/live_plot.h"
#include "base/run_statistics.h"
#include "base/reflection_code.h"
#include "base/shell_state.h"
#include "base/parameter_slots.h"

namespace tarnvale::testing {
namespace {

std::string Data(const std::string& name) { return std::string(TARNVALE_TEST_DATA) + "/laue/" + name; }

constexpr int Npar = 13;

// One Laue pattern and phase with the models of the reference script: flux coefficients or a
// four-point histogram, efficiency coefficients, isotropic or anisotropic extinction; the
// extinction parameters are refined as 1..6, the fluxes as 7..10, the efficiencies as 11..13.
void Set_Models(int inc, int det, int ext) {
  Make_Laue_Run({}, 0.8f, 3.2f, 50);
  Run_Dimensions.MaxPARAM = 20;
  PCR_Pattern_Type& p = Pt();
  p.Inc_Spect = inc;
  p.Det_Eff = det;
  p.Abs_Model = 0;
  p.Lambda_norm = 1.5f;
  p.GLB.fill(0.0f);
  p.GLB_Aux.fill(0.0f);
  if (inc == 1) {
    p.GLB[41] = 0.3f;
    p.GLB[42] = -0.2f;
    p.GLB[43] = 0.05f;
  } else {
    const float L[] = {0.8f, 1.4f, 2.2f, 3.2f}, F[] = {0.5f, 1.2f, 0.9f, 0.4f};
    for (int i = 0; i < 4; ++i) {
      p.Flux_Lambda[i + 1] = L[i];
      p.GLB[41 + i] = F[i];
    }
  }
  for (int i = 0; i < 4; ++i) p.GLB_Aux[41 + i] = static_cast<float>(7 + i);
  p.GLB[1] = 0.1f;
  p.GLB[2] = -0.05f;
  p.GLB[3] = 0.02f;
  for (int i = 1; i <= 3; ++i) p.GLB_Aux[i] = static_cast<float>(10 + i);
  PCR_Phase_Type& ph = Ph();
  ph.Ext_Model = ext;
  ph.Jtyp[1] = 1;
  const float e[] = {0.02f, 0.03f, 0.01f, 0.004f, -0.002f, 0.001f};
  for (int i = 0; i < 6; ++i) {
    ph.PAR(13 + i, 1) = ext == 1 ? (i == 0 ? 0.05f : 0.0f) : e[i];
    ph.PAR_Aux(13 + i, 1) = static_cast<float>(1 + i);
  }
  Laue_State.Records[1].Size(10);
  for (int i = 1; i <= Npar; ++i) Refined_Params.DERIV[i] = 0.0f;
}

// Reflection slot 1 with the base correction of its d-spacing and wavelength.
void Set_Reflection(float s, float lambda, float beta) {
  const float d = 0.5f / s;
  Refl_Arrays.REFS(1, 3, 1) = 4.0f * d * d / (lambda * lambda);
  Refl_Arrays.BETI(1, 1) = beta;
  Refl_Arrays.IHKL(1, 1) = 0;
}

TEST(Laue_Corrections, Agree_With_The_Numpy_Evaluation) {
  std::ifstream in(Data("corrections.txt"));
  ASSERT_TRUE(in.good());
  int rows = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream ls(line);
    int h, k, l, inc, det, ext;
    double s, lambda, F2, beta;
    ls >> h >> k >> l >> s >> lambda >> F2 >> beta >> inc >> det >> ext;
    std::vector<double> v;
    for (double x; ls >> x;) v.push_back(x);
    ASSERT_EQ(v.size(), 4u + 6u + 4u + 3u);
    SCOPED_TRACE(line.substr(0, 60));
    Set_Models(inc, det, ext);
    Set_Reflection(static_cast<float>(s), static_cast<float>(lambda), static_cast<float>(beta));
    const quellix::Vec3f H{static_cast<float>(h), static_cast<float>(k), static_cast<float>(l)};
    Calc_Laue_Corrections(1, 1, 1, H, static_cast<float>(s), static_cast<float>(lambda), static_cast<float>(F2), 1,
                          PCR_Patterns, PCR_Phases, Refined_Params, Refl_Arrays, Setup_State, Laue_State.Records[1],
                          Extinction_Warning);
    const Laue_Correction_Records& rec = Laue_State.Records[1];
    auto near = [](double got, double want) { EXPECT_NEAR(got, want, 2e-4 * std::max(1.0, std::fabs(want))); };
    near(Refl_Arrays.CORR(1, 1), v[0]);
    near(rec.Flux[1], v[1]);
    near(rec.Efficiency[1], v[2]);
    near(rec.Extinction[1], v[3]);
    for (int i = 0; i < 6; ++i) near(Refined_Params.DERIV[1 + i], v[4 + i]);
    for (int i = 0; i < 4; ++i) near(Refined_Params.DERIV[7 + i], v[10 + i]);
    for (int i = 0; i < 3; ++i) near(Refined_Params.DERIV[11 + i], v[14 + i]);
    EXPECT_EQ(rec.Hkl[1], (quellix::Vec3i{h, k, l}));
    ++rows;
  }
  EXPECT_GE(rows, 9);
}

TEST(Laue_Corrections, Guarded_Cases_Give_Finite_Factors) {
  struct Case {
    const char* what;
    int inc, det, ext;
    float lmin, lmax;
    float s, lambda, beta;
    float corr_over_base;  // expected CORR / base (base 1 when every model is 0)
    bool warning;
  };
  const Case cases[] = {
      // No model at all: CORR is the extinction factor alone, on a base of 1.
      {"no models, no extinction", 0, 0, 0, 0.8f, 3.2f, 0.125f, 1.2f, 0.0f, 1.0f, false},
      // Outside the histogram: flux 1 (and the error line); efficiency 1/cos 60.
      {"outside the histogram", 4, 0, 0, 0.8f, 3.2f, 0.1f, 3.5f, 60.0f, 2.0f, false},
      // Grazing obliquity: efficiency kept at 1, the warning pending.
      {"cos beta 0", 1, 0, 0, 0.8f, 3.2f, 0.125f, 1.5f, 90.0f, 1.0f, true},
      // sin(theta) beyond 1 with the anisotropic model: base correction only.
      {"s lambda above 1", 1, 0, 4, 0.8f, 3.2f, 0.5f, 2.5f, 0.0f, 1.0f, true},
      // An empty wavelength range: the Chebychev terms vanish, flux and efficiency 1.
      {"Lambda_max = Lambda_min", 1, 1, 0, 1.0f, 1.0f, 0.2f, 1.3f, 0.0f, 1.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Set_Models(c.inc, c.det, c.ext);
    Pt().Lambda_min = c.lmin;
    Pt().Lambda_max = c.lmax;
    Set_Reflection(c.s, c.lambda, c.beta);
    Extinction_Warning.Raised = false;
    Calc_Laue_Corrections(1, 1, 1, {1.0f, 0.0f, 0.0f}, c.s, c.lambda, 100.0f, 1, PCR_Patterns, PCR_Phases,
                          Refined_Params, Refl_Arrays, Setup_State, Laue_State.Records[1], Extinction_Warning);
    const float corr = Refl_Arrays.CORR(1, 1);
    ASSERT_TRUE(std::isfinite(corr));
    const float base = (c.inc == 0 && c.det == 0) ? 1.0f : Refl_Arrays.REFS(1, 3, 1);
    EXPECT_NEAR(corr / base, c.corr_over_base, 1e-4f);
    EXPECT_EQ(Extinction_Warning.Raised, c.warning);
    for (int i = 1; i <= Npar; ++i) EXPECT_TRUE(std::isfinite(Refined_Params.DERIV[i])) << i;
  }
}

TEST(Laue_Corrections, Fixed_Spectrum_Is_Clamped_To_Its_Ends_And_Origin_Takes_The_Base_Only) {
  Set_Models(2, 9, 0);
  Setup_State.Fixed_Histogram[1] = {{1.0f, 2.0f}, {2.0f, 4.0f}};
  const struct { float lambda, flux; } rows[] = {{0.5f, 2.0f}, {1.5f, 3.0f}, {2.0f, 4.0f}, {2.7f, 4.0f}};
  for (const auto& r : rows) {
    Set_Reflection(0.2f, r.lambda, 0.0f);
    Calc_Laue_Corrections(1, 1, 1, {1.0f, 1.0f, 0.0f}, 0.2f, r.lambda, 10.0f, 1, PCR_Patterns, PCR_Phases,
                          Refined_Params, Refl_Arrays, Setup_State, Laue_State.Records[1], Extinction_Warning);
    EXPECT_NEAR(Laue_State.Records[1].Flux[1], r.flux, 1e-6f) << r.lambda;
  }
  Set_Reflection(0.2f, 1.5f, 30.0f);
  Calc_Laue_Corrections(1, 1, 1, {0.0f, 0.0f, 0.0f}, 0.2f, 1.5f, 10.0f, 1, PCR_Patterns, PCR_Phases, Refined_Params,
                        Refl_Arrays, Setup_State, Laue_State.Records[1], Extinction_Warning);
  EXPECT_FLOAT_EQ(Refl_Arrays.CORR(1, 1), Refl_Arrays.REFS(1, 3, 1));
}

TEST(Laue_Corrections, A_Negative_Isotropic_Extinction_Is_Reset_Before_Use) {
  Set_Models(0, 0, 1);
  Ph().PAR(13, 1) = -0.3f;
  Set_Reflection(0.125f, 1.2f, 0.0f);
  Calc_Laue_Corrections(1, 1, 1, {1.0f, 0.0f, 0.0f}, 0.125f, 1.2f, 50.0f, 1, PCR_Patterns, PCR_Phases, Refined_Params,
                        Refl_Arrays, Setup_State, Laue_State.Records[1], Extinction_Warning);
  EXPECT_FLOAT_EQ(Ph().PAR(13, 1), 1.0e-5f);
  EXPECT_LT(Refl_Arrays.CORR(1, 1), 1.0f);
  EXPECT_GT(Refl_Arrays.CORR(1, 1), 0.999f);
}

// The data set of intensities.txt laid into the arrays: three generated reflections, six
// observations walked from the top.
void Set_Data_Set() {
  Set_Models(1, 0, 1);
  PCR_Pattern_Type& p = Pt();
  p.GLB[42] = 0.0f;
  p.GLB[43] = 0.0f;
  for (int i = 1; i <= 60; ++i) p.GLB_Aux[40 + i] = 0.0f;
  p.GLB_Aux[41] = 3.0f;
  p.Iwg = 0;
  for (int i = 1; i <= 3; ++i) p.GLB_Aux[i] = 0.0f;
  PCR_Phase_Type& ph = Ph();
  ph.Jbt = 3;  // no structure-factor routine: the generated |F|^2 stay as stored
  for (int i = 0; i < 6; ++i) ph.PAR_Aux(13 + i, 1) = 0.0f;
  ph.PAR_Aux(13, 1) = 2.0f;
  ph.PAR(1, 1) = 2.0f;
  ph.PAR_Aux(1, 1) = 1.0f;
  ph.PAR(2, 1) = 0.5f;
  ph.Rmub[1] = 1.0f;
  ph.Rmua[1] = 1.0f;
  ph.Rmuc[1] = 0.0f;
  PCR.W_PAT[1] = 1.0f;
  Reset_Laue_State();
  SX_Statistics[1][1] = SX_Stats{};
  Laue_Generated_List list;
  list.Phase = 1;
  list.N = 3;
  list.Hkl.Resize(3);
  list.Stl.Resize(3);
  list.F2.Resize(3);
  list.Kvec.Resize(3, 0);
  list.Flag.Resize(3, -1);
  list.Slot.Resize(3, 0);
  const quellix::Vec3i hkl[3] = {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}};
  const float stl[3] = {0.125f, 0.1767767f, 0.2165064f}, f2[3] = {50.0f, 30.0f, 20.0f};
  for (int g = 1; g <= 3; ++g) list.Hkl[g] = hkl[g - 1], list.Stl[g] = stl[g - 1], list.F2[g] = f2[g - 1];
  Laue_State.Lists.Resize(0);
  Laue_State.Lists.Push_Back(list);
  Laue_State.Laue_Index[1] = 1;
  struct Obs {
    int g;
    float lambda, beta, fo, sigma;
    int k;
  };
  const Obs obs[] = {{1, 1.2f, 10.0f, 120.0f, 5.0f, 1}, {2, 2.0f, 20.0f, -1.0f, 1.0f, 1},
                     {3, 1.0f, 0.0f, 90.0f, 4.0f, 2},   {1, 2.5f, 30.0f, 2.0f, 3.0f, 1},
                     {2, 1.6f, 5.0f, 70.0f, 6.0f, 0},   {1, 1.4f, 15.0f, 80.0f, 4.0f, 1}};
  const int top = Run_Dimensions.MaxREFLX;
  PCR.Phase_Pattern_Count[1][1] = 6;
  for (int i = 0; i < 6; ++i) {
    const Obs& o = obs[i];
    const int r = top - i;
    const float s = list.Stl[o.g];
    const float d = 0.5f / s;
    const quellix::Vec3i h = list.Hkl[o.g];
    Make_Reflection_Code(h[0], h[1], h[2], 1, 1, Refl_Arrays.IREFS(r, 1));
    Refl_Arrays.REFS(r, 3, 1) = 4.0f * d * d / (o.lambda * o.lambda);
    Refl_Arrays.REFS(r, 4, 1) = s;
    Refl_Arrays.REFS(r, 5, 1) = o.lambda;
    Refl_Arrays.BETI(r, 1) = o.beta;
    Refl_Arrays.FOBS(r, 1) = o.fo;
    Refl_Arrays.SIGM(r, 1) = o.sigma;
    Refl_Arrays.ICOD(r, 1) = o.k;
    Refl_Arrays.IHKL(r, 1) = 0;
    Refl_Arrays.Code_ph(r, 1) = 1;
    Laue_Assignment(r, 1) = o.g;
  }
  Laue_State.Records[1].Size(6);
  Refined_Params_Type& rp = Refined_Params;
  for (int i = 1; i <= 3; ++i) {
    rp.VX[i] = 0.0f;
    for (int l = 1; l <= 3; ++l) rp.RJAC(i, l) = 0.0f;
  }
}

TEST(Laue_Intensities, Calculated_Intensities_And_Normal_Equations_Agree_With_Numpy) {
  Set_Data_Set();
  Calc_Laue_Intensities(1, 3, PCR, PCR_Patterns, PCR_Phases, Refined_Params, Refl_Arrays, Pattern_Arrays,
                        Run_Dimensions, Setup_State, SX_Statistics, Laue_State, Extinction_Warning);
  std::ifstream in(Data("intensities.txt"));
  ASSERT_TRUE(in.good());
  const int top = Run_Dimensions.MaxREFLX;
  int checked = 0;
  auto near = [](double got, double want) { EXPECT_NEAR(got, want, 3e-4 * std::max(1.0, std::fabs(want))); };
  for (std::string line; std::getline(in, line);) {
    std::istringstream ls(line);
    std::string tag;
    ls >> tag;
    if (tag == "I") {
      int i;
      double ir, corr;
      ls >> i >> ir >> corr;
      const int r = top - i + 1;
      SCOPED_TRACE(i);
      near(Refl_Arrays.CORR(r, 1), corr);
      const int k = Refl_Arrays.ICOD(r, 1);
      const float scale = k == 0 ? 0.0f : PAR(1, par::Scale_Slots[k], 1);
      near(scale * Refl_Arrays.CORR(r, 1) * Refl_Arrays.FF(r, 1), ir);
      ++checked;
    } else if (tag == "VX") {
      int i;
      double v;
      ls >> i >> v;
      near(Refined_Params.VX[i], v);
      ++checked;
    } else if (tag == "RJAC") {
      int i, l;
      double v;
      ls >> i >> l >> v;
      near(Refined_Params.RJAC(i, l), v);
      ++checked;
    }
  }
  EXPECT_EQ(checked, 6 + 3 + 6);
  // One record per calculated observation (the excluded one has none), in walking order.
  const Laue_Correction_Records& rec = Laue_State.Records[1];
  ASSERT_EQ(rec.N, 5);
  const float lambdas[] = {1.2f, 2.0f, 1.0f, 2.5f, 1.4f};
  for (int m = 1; m <= 5; ++m) EXPECT_FLOAT_EQ(rec.Lambda[m], lambdas[m - 1]);
  EXPECT_FLOAT_EQ(Refl_Arrays.FF(top - 4, 1), 0.0f);
  EXPECT_FLOAT_EQ(Refl_Arrays.CORR(top - 4, 1), 1.0f);
}

TEST(Laue_Intensities, Variances_Are_Scaled_By_Chi2_Only_Above_The_Threshold_And_Warnings_Show_Once) {
  // With Rmuc above 0.9, a previous Chi2 of 0.05 leaves the weights alone, 2.5 divides them.
  std::vector<float> vx;
  for (float chi2 : {0.0f, 0.05f, 2.5f}) {
    Set_Data_Set();
    Ph().Rmuc[1] = 1.0f;
    SX_Statistics[1][1].Chi2_Intens = chi2;
    Calc_Laue_Intensities(1, 3, PCR, PCR_Patterns, PCR_Phases, Refined_Params, Refl_Arrays, Pattern_Arrays,
                          Run_Dimensions, Setup_State, SX_Statistics, Laue_State, Extinction_Warning);
    vx.push_back(Refined_Params.VX[1]);
  }
  EXPECT_FLOAT_EQ(vx[1], vx[0]);
  EXPECT_NEAR(vx[2], vx[0] / 2.5f, 1e-3f * std::fabs(vx[0]));
  Set_Data_Set();
  Extinction_Warning.Raised = true;
  Extinction_Warning.Line = " ----> WARNING!: test";
  Calc_Laue_Intensities(1, 3, PCR, PCR_Patterns, PCR_Phases, Refined_Params, Refl_Arrays, Pattern_Arrays,
                        Run_Dimensions, Setup_State, SX_Statistics, Laue_State, Extinction_Warning);
  EXPECT_FALSE(Extinction_Warning.Raised);
}

TEST(Laue_Intensities, Scale_Estimate_Is_Zero_Without_Calculated_Intensity) {
  Set_Data_Set();
  quellix::Slots<float, 16> ratio{};
  ratio.fill(-1.0f);
  Estimate_Laue_Scale_Factors(1, ratio, PCR, PCR_Phases, Refl_Arrays, Extinction_Warning);
  EXPECT_FLOAT_EQ(ratio[1], 0.0f);   // Jbt 3: no structure factor, nothing calculated
  EXPECT_FLOAT_EQ(ratio[2], -1.0f);  // no data: untouched
}

}  // namespace
}  // namespace tarnvale::testing

namespace tarnvale::testing {
namespace {

std::vector<std::string> File_Lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// The calculated intensities of the data set, from the numpy table.
std::vector<double> Reference_Intensities() {
  std::ifstream in(Data("intensities.txt"));
  std::vector<double> ir(7, 0.0);
  for (std::string line; std::getline(in, line);) {
    std::istringstream ls(line);
    std::string tag;
    int i;
    double v, c;
    if (ls >> tag && tag == "I" && ls >> i >> v >> c) ir[i] = v;
  }
  return ir;
}

TEST(Laue_R_Factors, Agreement_Factors_Listing_Bad_Reflections_And_Correction_File) {
  Own_Test_Folder folder;
  Run_Files files;
  Set_Data_Set();
  Calc_Laue_Intensities(1, 3, PCR, PCR_Patterns, PCR_Phases, Refined_Params, Refl_Arrays, Pattern_Arrays,
                        Run_Dimensions, Setup_State, SX_Statistics, Laue_State, Extinction_Warning);
  // Reader sums of the three counted observations (120, the group's 90, 80).
  SX_Stats& st = SX_Statistics[1][1];
  st.Nobserv = 3;
  st.SumF2 = 290.0f;
  st.SumF = std::sqrt(120.0f) + std::sqrt(90.0f) + std::sqrt(80.0f);
  Data_File(0) = "laue_rfactors";
  std::remove("correction_file.inf");
  Calc_Laue_R_Factors(1, 1, 2, PCR, PCR_Patterns, PCR_Phases, PCR_Atoms, Refl_Arrays, Pattern_Arrays, Run_Dimensions,
                      Run_Statistics, Integrated_Data, SX_Statistics);
  const std::vector<double> I = Reference_Intensities();
  const double fc[] = {I[1], I[2] + I[3], I[6]};
  const double fo[] = {120.0, 90.0, 80.0}, sig[] = {5.0, 4.0, 4.0};
  double sumU = 0, sumS = 0, sumW = 0, sumG = 0, maxdw = 0;
  for (int i = 0; i < 3; ++i) {
    sumU += std::fabs(fo[i] - fc[i]);
    sumS += std::fabs(std::sqrt(fo[i]) - std::sqrt(fc[i]));
    sumW += std::pow(fo[i] - fc[i], 2) / (sig[i] * sig[i]);
    sumG += fo[i] * fo[i] / (sig[i] * sig[i]);
    maxdw = std::max(maxdw, std::fabs(fo[i] - fc[i]) / sig[i]);
  }
  // Two refined parameters of the phase (Scale1 and Ext1): one degree of freedom.
  EXPECT_NEAR(st.Chi2_Intens, sumW / 1.0, 1e-3 * sumW);
  EXPECT_NEAR(st.Max_DifSig, maxdw, 1e-3 * maxdw);
  EXPECT_NEAR(Run_Statistics.Bragg_R_Table[1][1], 100.0 * sumU / 290.0, 1e-3);
  EXPECT_NEAR(st.SumF2w, sumG, 1e-3 * sumG);
  Pt().Prf = 1;
  List_Laue_Final_Agreement(1, 1);
  // The profile list: the three counted observations by increasing sin(theta)/lambda.
  const std::vector<std::string> prf = File_Lines("laue_rfactors.prf");
  ASSERT_EQ(prf.size(), 5u);
  EXPECT_EQ(prf[1].substr(0, 13), " Sinthet/lamb");
  const float stl[] = {0.125f, 0.125f, 0.2165064f};  // 120 and 80 of (1,0,0), the group completed by (1,1,1)
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(std::stof(prf[i + 2].substr(0, 12)), stl[i], 1e-5f);
  std::remove("laue_rfactors.prf");
  const std::string listing = files.Text(7);
  const std::string summary = files.Text(8);
  for (const std::string* text : {&listing, &summary}) {
    EXPECT_TRUE(Has_Line(*text, "     R-Factors and Chi2 for Integrated Intensity Pattern #  1"));
    EXPECT_NE(text->find(" =>    RF2 -factor : "), std::string::npos);
    // RF compares square roots: 100 * sum |sqrt(Fo) - sqrt(Fc)| / sum sqrt(Fo), printed as G10.3.
    const std::string rf_label = " =>    RF  -factor : ";
    const std::size_t at = text->find(rf_label);
    ASSERT_NE(at, std::string::npos);
    const double rf = 100.0 * sumS / st.SumF;
    EXPECT_NEAR(std::stod(text->substr(at + rf_label.size(), 10)), rf, 0.005 * rf);
  }
  EXPECT_TRUE(Has_Line(listing, " => Ical= scale*Corr*F2=scale*Lp*Flux*Abs*Eff*Ext*F2"));
  // Six entries: five observation lines and one member line; the excluded entry says so.
  int entries = 0, excluded = 0;
  std::istringstream in(listing);
  for (std::string l; std::getline(in, l);) {
    if (l.size() < 100 || l.find_first_not_of(" -0123456789") < 22) continue;
    ++entries;
    if (l.find(" Excl") != std::string::npos) ++excluded;
  }
  EXPECT_EQ(entries, 6);
  EXPECT_EQ(excluded, 2);  // the weak observation and the excluded entry
  // Bad reflections: the counted observations beyond 0.6 of the largest difference.
  int expected_bad = 0;
  for (int i = 0; i < 3; ++i) expected_bad += std::fabs(fo[i] - fc[i]) / sig[i] > 0.6 * maxdw ? 1 : 0;
  const std::vector<std::string> bad = File_Lines("laue_rfactors_bad_refl.hkl");
  ASSERT_GE(bad.size(), 5u);
  EXPECT_EQ(bad[2], "  => PCR-file:laue_rfactors.pcr");
  EXPECT_EQ(static_cast<int>(bad.size()) - 5, expected_bad);
  // The correction records by increasing wavelength.
  std::vector<std::string> corr = File_Lines("correction_file.inf");
  ASSERT_EQ(corr.size(), 6u);
  EXPECT_EQ(corr[0], "   h   k   l      Lambda        Flux   Absorption   Efficiency   Extinction");
  const float lambdas[] = {1.0f, 1.2f, 1.4f, 2.0f, 2.5f};
  for (int i = 0; i < 5; ++i) {
    const std::string& l = corr[i + 1];
    EXPECT_NEAR(std::stof(l.substr(12, 12)), lambdas[i], 1e-5f) << l;
    EXPECT_NEAR(std::stof(l.substr(36, 12)), 1.0f, 1e-6f) << l;  // no absorption factor
  }
  // A second phase or pattern adds its own block to the same run's file.
  List_Laue_Final_Agreement(1, 1);
  corr = File_Lines("correction_file.inf");
  EXPECT_EQ(corr.size(), 12u);
  std::remove("correction_file.inf");
  std::remove("laue_rfactors_bad_refl.hkl");
  std::remove("laue_rfactors.prf");
}

// Observations of several entries (iPow 1) are listed in two lines: the completing entry in the
// member layout, then (22X,2F13.4,14X,F14.4) the observation, the group's total and Dif/sig.
TEST(Laue_R_Factors, Observations_Of_Several_Entries_Take_Two_Lines) {
  Own_Test_Folder folder;
  Run_Files files;
  Set_Data_Set();
  Calc_Laue_Intensities(1, 3, PCR, PCR_Patterns, PCR_Phases, Refined_Params, Refl_Arrays, Pattern_Arrays,
                        Run_Dimensions, Setup_State, SX_Statistics, Laue_State, Extinction_Warning);
  Integrated_Data[1][1].iPow = 1;
  Data_File(0) = "laue_two_lines";
  List_Laue_Final_Agreement(1, 1);
  Integrated_Data[1][1].iPow = 0;
  const std::vector<double> I = Reference_Intensities();
  const double fc_group = I[2] + I[3];
  const std::string listing = files.Text(7);
  const std::size_t start = listing.find(" => Ical= scale*Corr*F2=scale*Lp*Flux*Abs*Eff*Ext*F2");
  ASSERT_NE(start, std::string::npos);
  std::istringstream in(listing.substr(start));
  std::vector<std::string> second;
  for (std::string l; std::getline(in, l);)
    if (l.size() >= 76 && l.compare(0, 22, std::string(22, ' ')) == 0) second.push_back(l);
  // The five observations (the member line of the group is one line).
  ASSERT_EQ(second.size(), 5u);
  // The group: observed 90 against the sum of its two entries.
  const std::string& g = second[1];
  EXPECT_NEAR(std::stod(g.substr(22, 13)), 90.0, 1e-4);
  EXPECT_NEAR(std::stod(g.substr(35, 13)), fc_group, 2e-3 * fc_group);
  EXPECT_NEAR(std::stod(g.substr(62, 14)), (90.0 - fc_group) / 4.0, 2e-3 * std::fabs(90.0 - fc_group) / 4.0 + 1e-4);
}

}  // namespace
}  // namespace tarnvale::testing

namespace tarnvale::testing {
namespace {

// Every observation of a generated reflection takes the per-reflection structure-factor data of
// the entry that holds it (the first observation assigned to it), none outside the arrays.
TEST(Laue_Intensities, Observations_Of_One_Generated_Reflection_Share_Its_Entry) {
  Set_Data_Set();
  const int top = Run_Dimensions.MaxREFLX;
  // Entry top holds generated reflection 1, observed again at top - 3 and top - 5.
  Refl_Arrays.ASFA(top, 1) = 7.0f;
  Refl_Arrays.BSFA(top, 1) = -2.0f;
  Refl_Arrays.FHASEN(top, 1) = 45.0f;
  const int bk = Run_Dimensions.MaxPOINT - top + top;
  Pattern_Arrays.BK(bk, 1) = 3.5f;
  Calc_Laue_Intensities(1, 3, PCR, PCR_Patterns, PCR_Phases, Refined_Params, Refl_Arrays, Pattern_Arrays,
                        Run_Dimensions, Setup_State, SX_Statistics, Laue_State, Extinction_Warning);
  for (int r : {top - 3, top - 5}) {
    EXPECT_FLOAT_EQ(Refl_Arrays.ASFA(r, 1), 7.0f) << r;
    EXPECT_FLOAT_EQ(Refl_Arrays.BSFA(r, 1), -2.0f) << r;
    EXPECT_FLOAT_EQ(Refl_Arrays.FHASEN(r, 1), 45.0f) << r;
    EXPECT_FLOAT_EQ(Pattern_Arrays.BK(Run_Dimensions.MaxPOINT - top + r, 1), 3.5f) << r;
  }
  EXPECT_EQ(Laue_State.Lists[1].Slot[1], top);
  EXPECT_EQ(Laue_State.Lists[1].Slot[2], top - 1);
  EXPECT_EQ(Laue_State.Lists[1].Slot[3], top - 2);
}

// A phase that takes part only in the second Laue pattern keeps its one Laue index; the
// correction records of a pattern are numbered on over all its phases.
TEST(Laue_Histogram_Numbering, A_Phase_Of_The_Second_Pattern_Only_Keeps_Its_Own_List) {
  Own_Test_Folder folder;
  Run_Files files;
  Scratch_File f1("laue_p1.hkl", "t\n1 0 0 100 5 0 4.0 0 0 1.0 0 0\n");
  Scratch_File f2("laue_p2.hkl", "t\n1 1 0 50 5 0 2.828427 0 0 1.0 0 0 2\n1 0 0 60 5 0 4.0 0 0 1.2 0 0 1\n");
  Make_Small_Run(2, 100, 500, 20);
  Reset_Laue_State();
  PCR.Nph = 2;
  for (int k = 1; k <= 2; ++k) Set_Phase_Symmetry(k, "P m -3 m", 4, 4, 4, 90, 90, 90);
  const char* names[] = {"", "laue_p1.hkl", "laue_p2.hkl"};
  for (int n = 1; n <= 2; ++n) {
    Pt(n).Uni = 10;
    Pt(n).Int = true;
    Pt(n).Laue_Sets = 1;
    Pt(n).Intensity_File.Resize(0);
    Pt(n).Intensity_File.Push_Back(names[n]);
    Pt(n).Lambda_min = 0.8f;
    Pt(n).Lambda_max = 1.6f;
    Pt(n).Thmin = 0.05f;
    Pt(n).Thmax = 0.3f;
    Pt(n).Delta_Stl = 0.01f;
  }
  Pt(2).Multiphase = true;
  // Phase 1 in both patterns, phase 2 in pattern 2 only.
  Ph(1).Contrib = {};
  Ph(2).Contrib = {};
  Ph(1).Contrib[1] = Ph(1).Contrib[2] = Ph(2).Contrib[2] = 1;
  for (int k = 1; k <= 2; ++k)
    for (int n = 1; n <= 2; ++n) Ph(k).Irf[n] = 4;
  ASSERT_EQ(Read_Laue_Raw_Intensities(1, 1), Read_Status::Done);
  ASSERT_EQ(Read_Laue_Raw_Intensities(2, 1), Read_Status::Done);
  ASSERT_EQ(Read_Laue_Raw_Intensities(2, 2), Read_Status::Done);
  Calc_Wavelength_Histogram();
  EXPECT_EQ(Laue_State.Laue_Index[1], 1);
  EXPECT_EQ(Laue_State.Laue_Index[2], 2);
  const int top = Run_Dimensions.MaxREFLX;
  // Pattern 2: phase 1's (1,0,0) at the top, phase 2's (1,1,0) below it.
  const Laue_Generated_List& l2 = Laue_State.Lists[2];
  const int g = Laue_Assignment(top - 1, 2);
  ASSERT_GT(g, 0);
  EXPECT_EQ(l2.Hkl[g][0] * l2.Hkl[g][0] + l2.Hkl[g][1] * l2.Hkl[g][1] + l2.Hkl[g][2] * l2.Hkl[g][2], 2);
  for (int k = 1; k <= 2; ++k) {
    Ph(k).Jbt = 3;
    Ph(k).PAR(1, 2) = 1.0f;
  }
  std::fill(Laue_State.Lists[1].F2.begin(), Laue_State.Lists[1].F2.end(), 10.0f);
  std::fill(Laue_State.Lists[2].F2.begin(), Laue_State.Lists[2].F2.end(), 20.0f);
  Calc_Laue_Intensities(2, 0, PCR, PCR_Patterns, PCR_Phases, Refined_Params, Refl_Arrays, Pattern_Arrays,
                        Run_Dimensions, Setup_State, SX_Statistics, Laue_State, Extinction_Warning);
  const Laue_Correction_Records& rec = Laue_State.Records[2];
  ASSERT_EQ(rec.N, 2);
  EXPECT_EQ(rec.Phase[1], 1);
  EXPECT_EQ(rec.Phase[2], 2);
  EXPECT_FLOAT_EQ(Refl_Arrays.FF(top, 2), 10.0f);
  EXPECT_FLOAT_EQ(Refl_Arrays.FF(top - 1, 2), 20.0f);
  std::remove("exp_wavelength_histogram.dat");
}

}  // namespace
}  // namespace tarnvale::testing

namespace tarnvale::testing {
namespace {

// Fourier records: one per calculated entry of each completed observation, a group's observed
// amplitude shared in proportion to its entries' calculated ones.
TEST(Laue_R_Factors, Fourier_Records_Share_A_Group_Observation_Among_Its_Entries) {
  Own_Test_Folder folder;
  Run_Files files;
  Set_Data_Set();
  Calc_Laue_Intensities(1, 3, PCR, PCR_Patterns, PCR_Phases, Refined_Params, Refl_Arrays, Pattern_Arrays,
                        Run_Dimensions, Setup_State, SX_Statistics, Laue_State, Extinction_Warning);
  Data_File(0) = "laue_fourier";
  PCR.Cry = 1;  // a Laue run is an integrated-data run
  Pt().Fou = 2;
  const std::string path = quellix::testing_support::Unique_Temp_Path("laue_fou", ".fou");
  quellix::system::Open_Unit(9, path, {quellix::system::File_Status::Replace});
  List_Laue_Final_Agreement(1, 1);
  quellix::system::Close_Unit(9);
  const std::vector<std::string> lines = File_Lines(path);
  ASSERT_EQ(lines.size(), 6u);  // the phase line, then 1 + 2 (the group) + 1 (the weak one) + 1
  EXPECT_EQ(lines[0].substr(0, 15), " Phase No.:   1");
  const std::vector<double> I = Reference_Intensities();
  const double share = std::sqrt(90.0 / (I[2] + I[3]));
  const float F2[] = {50.0f, 30.0f, 20.0f};  // the generated |F|^2 of (100), (110), (111)
  EXPECT_NEAR(std::stof(lines[2].substr(12, 8)), std::sqrt(F2[1]) * share, 0.01);
  EXPECT_NEAR(std::stof(lines[3].substr(12, 8)), std::sqrt(F2[2]) * share, 0.01);
  EXPECT_NEAR(std::stof(lines[1].substr(12, 8)), std::sqrt(F2[0]) * std::sqrt(120.0 / I[1]), 0.01);
  std::remove(path.c_str());
  std::remove("laue_fourier_bad_refl.hkl");
  std::remove("correction_file.inf");
}

}  // namespace
}  // namespace tarnvale::testing

namespace tarnvale::testing {
namespace {

TEST(Laue_R_Factors, Counted_Observations_Feed_The_Live_Plot) {
  Own_Test_Folder folder;
  Run_Files files;
  Set_Data_Set();
  Calc_Laue_Intensities(1, 3, PCR, PCR_Patterns, PCR_Phases, Refined_Params, Refl_Arrays, Pattern_Arrays,
                        Run_Dimensions, Setup_State, SX_Statistics, Laue_State, Extinction_Warning);
  Pt().Ls2 = 4;
  Pt().Ipr = 0;
  PCR.Pattern_to_plot = 1;
  Run_Statistics.Current_Cycle = 2;
  int drawn = 0;
  Set_Live_Plot_Drawer([&](int cycle) { drawn += cycle; });
  Calc_Laue_R_Factors(1, 1, 2, PCR, PCR_Patterns, PCR_Phases, PCR_Atoms, Refl_Arrays, Pattern_Arrays, Run_Dimensions,
                      Run_Statistics, Integrated_Data, SX_Statistics);
  Set_Live_Plot_Drawer(nullptr);
  EXPECT_EQ(drawn, 2);
  ASSERT_EQ(Pt().NPTS, 3);
  const float fo[] = {120.0f, 90.0f, 80.0f};
  for (int m = 1; m <= 3; ++m) EXPECT_FLOAT_EQ(Pattern_Arrays.Y(m, 1), fo[m - 1]);
  EXPECT_FLOAT_EQ(Pattern_Arrays.TXV(2, 1), 0.2165064f);
}

}  // namespace
}  // namespace tarnvale::testing

namespace tarnvale::testing {
namespace {

// The domain form: three domains with fractions 0.5, 0.3 and the dependent 0.2; the overall
// scale and the two free fractions refined. The derivatives and the normal equations follow
// I = S f_d F2 with f_3 = 1 - f_1 - f_2.
TEST(Laue_Intensities, Domain_Form_Shares_The_Scale_Among_Dependent_Fractions) {
  Set_Data_Set();
  PCR_Phase_Type& ph = Ph();
  ph.N_Domains = 3;
  ph.Ext_Model = 0;
  for (int i = 0; i < 6; ++i) ph.PAR_Aux(13 + i, 1) = 0.0f;
  ph.PAR(1, 1) = 2.0f;
  ph.PAR_Aux(1, 1) = 1.0f;
  ph.PAR(2, 1) = 0.5f;  // fraction 1 at the position of Scale2
  ph.PAR_Aux(2, 1) = 2.0f;
  ph.PAR(3, 1) = 0.3f;  // fraction 2 at the position of Scale3
  ph.PAR_Aux(3, 1) = 3.0f;
  PCR.Phase_Pattern_Count[1][1] = 3;
  const int top = Run_Dimensions.MaxREFLX;
  const float fo[] = {110.0f, 55.0f, 45.0f}, sig[] = {5.0f, 4.0f, 3.0f};
  for (int i = 0; i < 3; ++i) {
    const int r = top - i;
    Refl_Arrays.ICOD(r, 1) = i + 1;
    Refl_Arrays.FF(r, 1) = 100.0f;
    Refl_Arrays.FOBS(r, 1) = fo[i];
    Refl_Arrays.SIGM(r, 1) = sig[i];
  }
  Calc_Laue_Intensities_B(1, 3, PCR, PCR_Patterns, PCR_Phases, PCR_Settings, Refined_Params, Refl_Arrays,
                          Pattern_Arrays, SX_Statistics, Extinction_Warning);
  const double S = 2.0, f[] = {0.5, 0.3, 0.2}, F2 = 100.0;
  double vx[3] = {}, rj[3][3] = {};
  for (int i = 0; i < 3; ++i) {
    double g[3] = {f[i] * F2, 0.0, 0.0};
    if (i < 2) g[i + 1] = F2 * S;
    else g[1] = g[2] = -F2 * S;
    const double delta = fo[i] - S * f[i] * F2;
    for (int a = 0; a < 3; ++a) {
      vx[a] += delta * g[a] / (sig[i] * sig[i]);
      for (int b = a; b < 3; ++b) rj[a][b] += g[a] * g[b] / (sig[i] * sig[i]);
    }
  }
  for (int a = 0; a < 3; ++a) {
    EXPECT_NEAR(Refined_Params.VX[a + 1], vx[a], 1e-3 * std::max(1.0, std::fabs(vx[a]))) << a;
    for (int b = a; b < 3; ++b)
      EXPECT_NEAR(Refined_Params.RJAC(a + 1, b + 1), rj[a][b], 1e-3 * std::max(1.0, std::fabs(rj[a][b]))) << a << b;
  }
}

}  // namespace
}  // namespace tarnvale::testing

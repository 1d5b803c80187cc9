// The constant-wavelength fit as the main window runs it: files written, marks, results taken
// over, and the peak-fit control file reading back.
#include <gtest/gtest.h>

#include <cmath>

#include "cw_fit_driver.h"
#include "operations_fixture.h"
#include "peak_fit_file.h"

using namespace vistrell;
using namespace plotter_test;

namespace {

// Fits peaks whose answer is known: each test computes a pattern from the model, shifts some
// starting values and lets the driver find the true ones again. The driver works on global state,
// so the model, background points, peak list, setup and parameter vector must be filled before the
// call. Afterwards the tests look at the files written, the marks, the values taken over into that
// state, and the control file read back through its own reader.
class CW_Driver : public Operations_Test {};

TEST_F(CW_Driver, ASimulatedPeakFittedWithItsFilesMarksAndTakeOver) {
  // The model itself gives the pattern: one Cu doublet at 40 degrees on 50 -> 70 counts.
  CW_Fit_Model& f = CW_Fit();
  // The background points lie at the ends of the range; the same two positions are entered again
  // in Bkg_Point_List for the driver.
  f.bkg_x = {38.0f, 42.0f};
  f.lambda_ratio = 1.54439f / 1.540599f;
  f.doublet = true;
  f.asymmetry = false;
  f.single_parameter = true;
  LSQ_State_Vector_Type truth;
  truth.n_par = 15;
  const float values[] = {0.5f, 0.0f,  0.0f,  0.004f, -0.002f, 0.002f, 0.0f, 0.4f,
                          0.0f, 50.0f, 70.0f, 40.0f,  30.0f,   0.0f,   0.0f};
  for (int p = 0; p < 15; ++p) truth.value[p] = values[p];
  std::vector<float> x, y;
  // 401 points in steps of 0.01 run from 38 to 42, which puts the peak at 40 on index 200; the
  // model counts its points from 1.
  for (int i = 0; i <= 400; ++i) {
    x.push_back(38.0f + 0.01f * static_cast<float>(i));
    float v = 0.0f;
    Calc_CW_Profile_Point(i + 1, x.back(), v, truth);
    y.push_back(v);
  }
  Diffraction_Pattern p = Make_Pattern(x, y);
  p.title = "simulated doublet";
  Load(p, "DATA", "sample.dat");
  auto& st = State();
  st.N_Background_Points = 2;
  st.Bkg_Point_List[1] = {38.0f, 50.0f};
  st.Bkg_Point_List[2] = {42.0f, 70.0f};
  st.Fit_N_Peaks = 1;
  st.Fit_Peaks[1].in_fit = 1;
  Fit_Setup() = {};
  Fit_Setup().x_ini = 38.0f;
  Fit_Setup().x_fin = 42.0f;
  Fit_Setup().lambda = {1.540599f, 1.54439f};
  Fit_Options().n_cycles = 300;
  CW_Fit_Requests().resolution_list = true;
  CW_Fit_Requests().individual_peaks = true;
  LSQ_State_Vector_Type& vs = Peak_Fit_State();
  vs = truth;
  // The codes are cleared after the copy from truth, so that just the six parameters listed next
  // are free and the others keep their true values.
  for (int q = 0; q < 15; ++q) vs.code[q] = 0;
  for (int q : {0, 9, 10, 11, 12, 13}) vs.code[q] = 1;
  // The start is off by 0.02 in position and by 10 in height, so a fit that did nothing would fail
  // the checks below.
  vs.value[11] = 40.02f;
  vs.value[12] = 20.0f;
  vs.value[13] = 0.02f;
  Name_CW_Fit_Parameters(vs, 2, 1);
  std::string info;
  int error = 0;
  // The second callback keeps the text handed to it, which is searched for the final Chi2 line.
  const CW_Fit_Outcome out =
      Fit_CW_Peaks("sample.dat", st.PAT[1], error, {{}, [&](const std::string& t) { info = t; }});
  ASSERT_TRUE(out.fitted) << out.message;
  EXPECT_EQ(error, 0);
  EXPECT_NE(info.find(" => Final   Chi2:"), std::string::npos);
  // Files: listing, fitted curve, resolution list, control file.
  const auto listing = Lines_Of("sample_pf.out");
  ASSERT_GT(listing.size(), 40u);
  EXPECT_EQ(listing[4], "                (version 5.0 November - 2015) ");
  EXPECT_EQ(listing[7], " => TITLE: simulated doublet");
  EXPECT_TRUE(fs::exists("sample_LM_fit.xy"));
  EXPECT_FALSE(fs::exists("LM_fit.xy"));
  EXPECT_EQ(Lines_Of("sample_pf.irf").size(), 3u);
  // The range is part of the name: 38.0 and 42.0 appear as 0380 and 0420.
  ASSERT_TRUE(fs::exists("sample-0380-0420.pik"));
  // Marks and the results taken over.
  ASSERT_TRUE(st.Prf_Profiles[1].refl_label.has_value());
  EXPECT_EQ((*st.Prf_Profiles[1].refl_label)[0], "Peak #   1");
  EXPECT_NEAR((*st.Prf_Profiles[1].refl_pos)[0], 40.0f, 2e-4f);
  EXPECT_NEAR(st.Fit_Peaks[1].position, 40.0f, 2e-4f);
  EXPECT_NEAR(st.Fit_Peaks[1].height, 30.0f, 0.05f);
  EXPECT_NEAR(Fit_Setup().ka2_ratio, 0.5f, 0.01f);
  // The individual peak: pattern 2, and the column file x, observed, calculated, peak 1.
  ASSERT_EQ(st.nperfiles, 2);
  EXPECT_EQ(st.Prf_Profiles[2].file_name, "Peak_number:  1");
  // The curve of a single peak includes the background, so at the maximum it comes within 1 % of
  // the full calculated pattern, and at the first point it equals the observed value.
  EXPECT_NEAR(st.PAT[2].y[200], st.PAT[1].calc[200], 0.01f * st.PAT[1].calc[200]);
  EXPECT_EQ(st.PAT[2].y[0], st.PAT[1].y[0]);
  const auto columns = Lines_Of("quarbo_obscalc.xyy");
  ASSERT_EQ(columns.size(), 401u);
  EXPECT_EQ(columns[0].size(), 48u);
  EXPECT_NEAR(st.Bkg_Point_List[1].y, 50.0f, 0.1f);
  EXPECT_TRUE(Fit_Setup().fit_done);
  EXPECT_EQ(st.PAT[1].calc.size(), 401u);
  // The control file reads back.
  Fit_Setup() = {};
  std::string message;
  ASSERT_TRUE(Read_Peak_Fit_File("sample-0380-0420.pik", message)) << message;
  EXPECT_NEAR(st.Fit_Peaks[1].position, 40.0f, 2e-4f);
  EXPECT_EQ(Fit_Options().corr_max, 70);
  // The requests are global, so they are cleared to keep the extra output out of later tests.
  CW_Fit_Requests() = {};
}

}  // namespace

namespace {

// The time-of-flight run follows the same plan with its own model and 14 parameters. Places 6 and
// 7 hold the background heights 100 and 120, and places 8 and 9 the position 10000 and the height
// 5000; these four are refined.
TEST_F(CW_Driver, TimeOfFlightRunWritesItsListingAndControlFileAndTakesTheResultsOver) {
  TOF_Fit_Model& f = TOF_Fit();
  f.d2tof = 5000.0f;
  f.bkg_x = {9800.0f, 10200.0f};
  LSQ_State_Vector_Type truth;
  const float values[] = {0.05f,  0.02f,    20.0f,   30.0f, 4.0f, 0.0f, 100.0f,
                          120.0f, 10000.0f, 5000.0f, 0.0f,  0.0f, 0.0f, 0.0f};
  truth.n_par = 14;
  for (int p = 0; p < 14; ++p) truth.value[p] = values[p];
  std::vector<float> x, y;
  // 801 points in steps of 0.5 cover 9800 to 10200.
  for (int i = 0; i <= 800; ++i) {
    x.push_back(9800.0f + 0.5f * static_cast<float>(i));
    float v = 0.0f;
    Calc_TOF_Profile_Point(i + 1, x.back(), v, truth);
    y.push_back(v);
  }
  Diffraction_Pattern p = Make_Pattern(x, y);
  p.title = "tof peak";
  Load(p, "DATA", "run7.dat");
  auto& st = State();
  st.N_Background_Points = 2;
  st.Bkg_Point_List[1] = {9800.0f, 100.0f};
  st.Bkg_Point_List[2] = {10200.0f, 120.0f};
  st.Fit_N_Peaks = 1;
  st.Fit_Peaks[1].in_fit = 1;
  Fit_Setup() = {};
  Fit_Setup().x_ini = 9800.0f;
  Fit_Setup().x_fin = 10200.0f;
  Fit_Setup().d2tof = 5000.0f;
  Fit_Options().n_cycles = 300;
  LSQ_State_Vector_Type& vs = Peak_Fit_State();
  vs = truth;
  for (int q = 0; q < 14; ++q) vs.code[q] = 0;
  for (int q : {6, 7, 8, 9}) vs.code[q] = 1;
  vs.value[8] = 10004.0f;
  vs.value[9] = 3500.0f;
  Name_TOF_Fit_Parameters(vs, 2, 1);
  // The status starts at 5, so the 0 checked below must have been set by the call.
  int status = 5;
  const CW_Fit_Outcome out = Fit_TOF_Peaks("run7.dat", st.PAT[1], status);
  ASSERT_TRUE(out.fitted) << out.message;
  EXPECT_EQ(status, 0);
  const auto listing = Lines_Of("run7_pf.out");
  ASSERT_GT(listing.size(), 30u);
  EXPECT_EQ(listing[2], "                  --- PROGRAM: Quarbo-TOF ---");
  EXPECT_TRUE(fs::exists("run7_LM_fit.xy"));
  ASSERT_TRUE(fs::exists("run7.pik"));
  // The start was 4 away from the true position, far more than the tolerance of 0.05.
  EXPECT_NEAR(st.Fit_Peaks[1].position, 10000.0f, 0.05f);
  EXPECT_EQ((*st.Prf_Profiles[1].refl_label)[0], "Peak #   1");
  EXPECT_TRUE(Fit_Setup().fit_done);
  std::string message;
  ASSERT_TRUE(Read_Peak_Fit_File("run7.pik", message)) << message;
  EXPECT_FLOAT_EQ(Fit_Setup().d2tof, 5000.0f);
  EXPECT_NEAR(st.Fit_Peaks[1].height, 5000.0f, 5.0f);
}

}  // namespace

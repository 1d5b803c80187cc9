// The set-up dialogs of the single-peak fits (170 constant wavelength, 178 time of flight)
// driven by scripted user actions: the lists they rebuild, the bulk buttons, a resolution file
// loaded, field errors, the least-squares state they leave, and a fit run from the main window.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cw_fit_driver.h"
#include "cw_peak_fit.h"
#include "cw_peak_model.h"
#include "tof_peak_model.h"
#include "dialogs.h"
#include "events.h"
#include "fit_reports.h"
#include "graphics.h"
#include "grids.h"
#include "pictures.h"
#include "peak_fit_dialogs.h"
#include "peak_fit_file.h"
#include "plot_view.h"
#include "plotter_fixture.h"
#include "root_handler.h"
#include "testing.h"

using namespace vistrell;
namespace kt = kit::testing;
namespace fs = std::filesystem;

namespace {

std::size_t U(int k) { return static_cast<std::size_t>(k); }

class Peak_Fit_Dialogs : public plotter_test::Plotter_Test {
 protected:
  void SetUp() override {
    Plotter_Test::SetUp();
    Start({});
    work_ = home_ / "work";
    fs::create_directories(work_);
    fs::current_path(work_);
    auto& st = State();
    st.N_Background_Points = st.N_Peaks = st.Fit_N_Peaks = 0;
    for (auto& p : st.Fit_Peaks) p = {};
    Fit_Setup() = {};
    Fit_Setup().back_flags.fill(1);
    Peak_Fit_State() = {};
    Fit_Intensities_Integrated = false;
    boxes_.clear();
  }
  // A step answering the open message box with OK, keeping its text.
  void Answer_Box_Step() {
    kt::Script_Step([this] {
      if (!kt::Box_Open()) return;
      boxes_.push_back(kt::Box_Text());
      kt::Answer_Box(1);
    });
  }
  void Write(const std::string& name, const std::string& text) { std::ofstream(work_ / name) << text; }
  // Four selected peaks at 31 .. 34 degrees on one background point, each also a fit peak.
  void Four_CW_Peaks() {
    auto& st = State();
    Peak_Fit_Setup& s = Fit_Setup();
    st.N_Background_Points = 1;
    st.Bkg_Point_List[1] = {30.0f, 10.0f};
    st.N_Peaks = 4;
    for (int k = 1; k <= 4; ++k) {
      st.Peak_List[U(k)] = {30.0f + k, 100.0f, 10.0f + k};
      Fit_Peak& p = st.Fit_Peaks[U(k)];
      p.position = 30.0f + k;
      p.height = 100.0f;
      p.shift_width = 0.1f;
      p.shift_eta = 0.05f;
      p.in_fit = 1;
      p.refine_flags = {1, 1, 0, 0, 0, 0};
    }
    s.x_ini = 30.0f;
    s.y_ini = 10.0f;
    s.x_fin = 36.0f;
    s.y_fin = 16.0f;
    s.lambda = {1.5406f, 1.5406f};
    s.ka2_ratio = 0.5f;
    s.glob = {0.01f, -0.01f, 0.02f, 0.0f, 0.5f, 0.0f};
    st.Fit_Cycles = 25;
  }
  // The model gives the pattern: one Cu doublet at 40 degrees on 50 -> 70 counts, as profile 1
  // "sample.dat".
  void Load_Simulated_Doublet() {
    CW_Fit_Model& f = CW_Fit();
    f.bkg_x = {38.0f, 42.0f};
    f.lambda_ratio = 1.54439f / 1.540599f;
    f.doublet = true;
    f.asymmetry = false;
    f.single_parameter = true;
    LSQ_State_Vector_Type truth;
    truth.n_par = 15;
    const float values[] = {0.5f, 0.0f,  0.0f,  0.004f, -0.002f, 0.002f, 0.0f, 0.4f,
                            0.0f, 50.0f, 70.0f, 40.0f,  30.0f,   0.0f,   0.0f};
    for (int p = 0; p < 15; ++p) truth.value[U(p)] = values[p];
    Diffraction_Pattern pat;
    for (int i = 0; i <= 400; ++i) {
      pat.x.push_back(38.0f + 0.01f * static_cast<float>(i));
      float v = 0.0f;
      Calc_CW_Profile_Point(i + 1, pat.x.back(), v, truth);
      pat.y.push_back(v);
      pat.sigma.push_back(v);
    }
    pat.n_points = 401;
    pat.y_min = 50.0f;
    pat.y_max = 120.0f;
    pat.scat_var = "2theta";
    pat.title = "simulated doublet";
    auto& st = State();
    st.nperfiles = 1;
    st.PAT[1] = pat;
    st.Prf_Profiles[1].kind = "DATA";
    st.Prf_Profiles[1].file_name = "sample.dat";
  }
  // The main window's command as its loop hands it over.
  static void Send(int id) {
    auto& st = State();
    st.Event_Type = kit::Menu_Select;
    st.Event_Message.Command_Value = id;
    st.Event_Window = 0;
    Ihand_WinRoot();
  }
  fs::path work_;
  std::vector<std::string> boxes_;
};

TEST_F(Peak_Fit_Dialogs, ConstantWavelengthSetUpFillsTheStateFromTheGridsButtonsAndResolutionFile) {
  Four_CW_Peaks();
  Write("inst.irf",
        "Instrument of the test\nWAVE  1.540560 1.544330 0.52\nASYM  0.03 0.02\n"
        "0.004 -0.002 0.003 0.0 0.45 0.001\n");
  bool cancel = true;
  kt::Script_Begin([] {});
  kt::Script_Step([] {
    kt::Click_Grid_Check_Box(CW_Peak_Fit_Dialog, 1625, 1, 2);  // peak 2 out of the fit
    kt::Press_Button(CW_Peak_Fit_Dialog, 1719);                // fix all background points
    kt::Press_Button(CW_Peak_Fit_Dialog, 1729);                // vary all width shifts
    kt::Press_Button(CW_Peak_Fit_Dialog, 1726);                // nullify all shifts
    kt::Click_Check_Box(CW_Peak_Fit_Dialog, 1738);
    kt::Click_Check_Box(CW_Peak_Fit_Dialog, 1622);
    kt::Press_Button(CW_Peak_Fit_Dialog, 1050);
  });
  kt::Script_Step([this] { kt::Answer_File((work_ / "inst.irf").string()); });
  kt::Script_Step([] { kt::Press_Button(CW_Peak_Fit_Dialog, kit::Id_OK); });
  Setup_CW_Peak_Fit(cancel);
  kt::Script_End();
  EXPECT_FALSE(cancel);
  const auto& st = State();
  const Peak_Fit_Setup& s = Fit_Setup();
  const LSQ_State_Vector_Type& vs = Peak_Fit_State();
  // Background rebuilt: range start, selected peaks 1 and 3 with their third values, range end.
  ASSERT_EQ(st.N_Background_Points, 4);
  EXPECT_FLOAT_EQ(st.Bkg_Point_List[2].x, 31.0f);
  EXPECT_FLOAT_EQ(st.Bkg_Point_List[2].y, 11.0f);
  EXPECT_FLOAT_EQ(st.Bkg_Point_List[3].x, 33.0f);
  EXPECT_FLOAT_EQ(st.Bkg_Point_List[4].x, 36.0f);
  // Three fitted peaks, numbered consecutively.
  ASSERT_EQ(vs.n_par, 4 + 9 + 12);
  EXPECT_EQ(vs.par_name[0], "Ka2/Ka1-ratio");
  EXPECT_EQ(vs.par_name[12], "background_4");
  EXPECT_EQ(vs.par_name[17], "Bragg_Pos_2");
  EXPECT_FLOAT_EQ(vs.value[17], 33.0f);
  EXPECT_EQ(st.Fit_Peaks[2].in_fit, 0);
  // A height shown as an area estimate: 100 x 1.6064467 x 0.1.
  EXPECT_NEAR(vs.value[14], 16.064467f, 1e-3f);
  for (int p = 10; p <= 13; ++p) EXPECT_EQ(vs.code[U(p - 1)], 0) << p;
  EXPECT_EQ(vs.code[15], 1);  // width shift of peak 1 varied
  EXPECT_EQ(vs.code[16], 0);  // its eta shift fixed
  EXPECT_FLOAT_EQ(vs.value[15], 0.0f);
  EXPECT_FLOAT_EQ(vs.value[16], 0.0f);
  // The resolution file's wavelengths, asymmetry and profile line; the doublet follows.
  EXPECT_FLOAT_EQ(s.lambda[1], 1.544330f);
  EXPECT_FLOAT_EQ(vs.value[0], 0.52f);
  EXPECT_FLOAT_EQ(vs.value[1], 0.03f);
  EXPECT_FLOAT_EQ(vs.value[2], 0.02f);
  EXPECT_FLOAT_EQ(vs.value[3], 0.004f);
  EXPECT_FLOAT_EQ(vs.value[7], 0.45f);
  EXPECT_TRUE(CW_Fit().doublet);
  EXPECT_NEAR(CW_Fit().lambda_ratio, 1.544330f / 1.540560f, 1e-6f);
  EXPECT_EQ(Fit_Options().n_cycles, 25);
  EXPECT_TRUE(CW_Fit_Requests().individual_peaks);
  EXPECT_TRUE(CW_Fit_Requests().resolution_list);
  EXPECT_FALSE(vs.compact_codes);
}

TEST_F(Peak_Fit_Dialogs, ConstantWavelengthSetUpRefusals) {
  struct Case {
    const char* name;
    int n_background, n_peaks, fit_peaks;
    const char* field_text;  // typed into Lambda1 before OK, or null
    const char* box;
  } cases[] = {
      {"no background", 0, 2, 2, nullptr, "ERROR: The background line is not yet selected!"},
      {"no peak", 3, 0, 0, nullptr, "ERROR: No peak has been selected!"},
      {"bad wavelength", 3, 1, 1, "abc", " Error in the wavelength fields!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Four_CW_Peaks();
    auto& st = State();
    st.N_Background_Points = c.n_background;
    for (int k = 1; k <= 3; ++k) st.Bkg_Point_List[U(k)] = {30.0f + 3 * (k - 1), 10.0f};
    st.N_Peaks = c.n_peaks;
    Fit_Setup().n_peaks = c.fit_peaks;
    boxes_.clear();
    bool cancel = false;
    kt::Script_Begin([] {});
    if (c.field_text != nullptr) {
      kt::Script_Step([&c] {
        kt::Edit_Grid_Cell(CW_Peak_Fit_Dialog, 1614, 1, 1, c.field_text);
        kt::Press_Button(CW_Peak_Fit_Dialog, kit::Id_OK);
      });
    }
    Answer_Box_Step();
    Setup_CW_Peak_Fit(cancel);
    kt::Script_End();
    EXPECT_TRUE(cancel);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0], c.box);
  }
}

TEST_F(Peak_Fit_Dialogs, ConstantWavelengthFitFromTheMainWindowThroughTheSetUp) {
  Load_Simulated_Doublet();
  auto& st = State();
  st.N_Background_Points = 2;
  st.Bkg_Point_List[1] = {38.0f, 50.0f};
  st.Bkg_Point_List[2] = {42.0f, 70.0f};
  st.N_Peaks = 1;
  st.Peak_List[1] = {40.02f, 80.0f, 60.0f};
  st.Fit_Peaks[1].position = 40.02f;
  st.Fit_Peaks[1].height = 20.0f;
  st.Fit_Peaks[1].shift_width = 0.02f;
  st.Fit_Peaks[1].in_fit = 1;
  st.Fit_Peaks[1].refine_flags = {1, 1, 1, 0, 0, 0};
  st.Fit_Peaks_Added = true;
  st.Fit_Cycles = 300;
  Peak_Fit_Setup& s = Fit_Setup();
  s.x_ini = 38.0f;
  s.y_ini = 50.0f;
  s.x_fin = 42.0f;
  s.y_fin = 70.0f;
  s.lambda = {1.540599f, 1.54439f};
  s.ka2_ratio = 0.5f;
  s.glob = {0.004f, -0.002f, 0.002f, 0.0f, 0.4f, 0.0f};
  s.loaded_from_file = true;  // the intensity is shown as it is
  kt::Script_Begin([] {});
  kt::Script_Step([] { kt::Press_Button(CW_Peak_Fit_Dialog, kit::Id_OK); });
  for (int k = 0; k < 3; ++k) Answer_Box_Step();
  Send(40150);
  kt::Script_End();
  ASSERT_FALSE(boxes_.empty());
  EXPECT_NE(boxes_[0].find(" => Final   Chi2:"), std::string::npos) << boxes_[0];
  EXPECT_NEAR(st.Fit_Peaks[1].position, 40.0f, 2e-4f);
  EXPECT_TRUE(fs::exists(work_ / "sample_pf.out"));
  EXPECT_TRUE(fs::exists(work_ / "sample-0380-0420.pik"));
  EXPECT_TRUE(st.Show_Ycalc);
  kit::IGrSelect(2, st.Plot_Bitmap);
  EXPECT_TRUE(kit::IGrSaveImage((plotter_test::Build_Folder() / "vistrell_cw_setup_fit.png").string()));
}

TEST_F(Peak_Fit_Dialogs, AControlFileOpenedFromTheMainWindowRunsTheSetUpAndDrawsTheFit) {
  Load_Simulated_Doublet();
  auto& st = State();
  // The control file of a first guess, written by the suite's own writer.
  st.N_Background_Points = 2;
  st.Bkg_Point_List[1] = {38.0f, 50.0f};
  st.Bkg_Point_List[2] = {42.0f, 70.0f};
  st.Fit_N_Peaks = 1;
  st.Fit_Peaks[1].in_fit = 1;
  Peak_Fit_Setup& s = Fit_Setup();
  s.x_ini = 38.0f;
  s.y_ini = 50.0f;
  s.x_fin = 42.0f;
  s.y_fin = 70.0f;
  s.lambda = {1.540599f, 1.54439f};
  LSQ_State_Vector_Type guess;
  guess.n_par = 15;
  const float values[] = {0.5f, 0.0f,  0.0f,  0.004f, -0.002f, 0.002f, 0.0f, 0.4f,
                          0.0f, 50.0f, 70.0f, 40.03f, 25.0f,   0.0f,   0.0f};
  for (int p = 0; p < 15; ++p) guess.value[U(p)] = values[p];
  for (int p : {9, 10, 11, 12}) guess.code[U(p)] = 1;
  Name_CW_Fit_Parameters(guess, 2, 1);
  const std::string pik = Write_CW_Peak_Fit_File(guess, 1.0f, "sample.dat", "simulated doublet");
  ASSERT_FALSE(pik.empty());
  st.N_Background_Points = st.N_Peaks = st.Fit_N_Peaks = 0;
  st.Fit_Peaks[1] = {};
  Fit_Setup() = {};
  st.Fit_Cycles = 300;
  kt::Script_Begin([] {});
  kt::Script_Step([this, pik] { kt::Answer_File((work_ / pik).string()); });
  kt::Script_Step([] { kt::Press_Button(CW_Peak_Fit_Dialog, kit::Id_OK); });
  for (int k = 0; k < 3; ++k) Answer_Box_Step();
  Send(40224);
  kt::Script_End();
  ASSERT_FALSE(boxes_.empty());
  EXPECT_NE(boxes_[0].find(" => Final   Chi2:"), std::string::npos) << boxes_[0];
  EXPECT_EQ(Peak_Fit_State().n_par, 15);
  EXPECT_NEAR(st.Fit_Peaks[1].position, 40.0f, 2e-4f);
  ASSERT_TRUE(st.Prf_Profiles[1].refl_label.has_value());
  EXPECT_EQ((*st.Prf_Profiles[1].refl_label)[0], "Peak #   1");
  // Pixel probes in the plot's units (the fitted range, the y limits of the fit view): the
  // calculated curve at its top and the peak's mark in the band below the pattern.
  const auto& pat = st.PAT[1];
  float ymin = 1e30f, ymax = -1e30f;
  std::size_t top = 0;
  for (std::size_t i = 0; i < pat.x.size(); ++i) {
    if (!(38.0f < pat.x[i] && pat.x[i] < 42.0f)) continue;
    ymin = std::min({ymin, pat.y[i], pat.calc[i]});
    ymax = std::max({ymax, pat.y[i], pat.calc[i]});
    if (pat.calc[i] > pat.calc[top]) top = i;
  }
  const float r = ymax - ymin;
  kit::IGrSelect(2, st.Plot_Bitmap);
  const double w = kit::Target_Width(), h = kit::Target_Height();
  const double y1 = ymin - 0.3f * r, y2 = ymax + 0.05f * r;
  const auto colour_near = [&](double gx, double gy, int rgb) {
    const double fx = st.Plot_Frame_Left + (gx - 38.0) / 4.0 * (st.Plot_Frame_Right - st.Plot_Frame_Left);
    const double fy = st.Plot_Frame_Bottom + (gy - y1) / (y2 - y1) * (st.Plot_Frame_Top - st.Plot_Frame_Bottom);
    const int px = static_cast<int>(fx * w), py = static_cast<int>((1.0 - fy) * h);
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx)
        if (kt::Bitmap_Pixel(st.Plot_Bitmap, px + dx, py + dy) == rgb) return true;
    return false;
  };
  EXPECT_TRUE(colour_near(pat.x[top], pat.calc[top], st.Ycalc_Colour));
  const float mark = st.Tick_Offset + 0.5f * (st.Tick_Row_High[1] + st.Tick_Row_Low[1]);
  EXPECT_TRUE(colour_near(st.Fit_Peaks[1].position, mark, st.Reflections_Colour));
  EXPECT_FALSE(colour_near(39.0, mark, st.Reflections_Colour));
  EXPECT_TRUE(kit::IGrSaveImage((plotter_test::Build_Folder() / "vistrell_pik_fit.png").string()));
}

TEST_F(Peak_Fit_Dialogs, TimeOfFlightSetUpStartsFromTheDetectionAndKeepsOpenOnAGlobalError) {
  auto& st = State();
  Peak_Fit_Setup& s = Fit_Setup();
  st.N_Background_Points = 2;
  st.Bkg_Point_List[1] = {9000.0f, 100.0f};
  st.Bkg_Point_List[2] = {11000.0f, 120.0f};
  st.N_Peaks = 6;
  for (int k = 1; k <= 6; ++k) {
    st.Peak_List[U(k)] = {9000.0f + 250.0f * k, 300.0f, 100.0f + k};
    Fit_Peak& p = st.Fit_Peaks[U(k)];
    p.position = st.Peak_List[U(k)].x;
    p.height = 200.0f;
    p.shift_width = 4.0f;  // the detected width
    p.in_fit = 1;
    p.refine_flags = {1, 1, 1, 0, 0, 0};
  }
  st.Fit_Peaks_Added = true;
  s.x_ini = 9000.0f;
  s.y_ini = 100.0f;
  s.x_fin = 11000.0f;
  s.y_fin = 120.0f;
  s.back_flags.fill(0);  // as a control file may leave them
  s.glob_flags = {0, 0, 0, 0, 0, 0};
  Write("tof.irf", "TOF instrument\nSIGMA 10.0 20.0 0.5\nALFBE 0.0 0.03 0.6 0.0\nALFBT 0.0 0.04 0.8 0.0\n");
  bool cancel = true;
  kt::Script_Begin([] {});
  kt::Script_Step([] {
    kt::Click_Grid_Check_Box(TOF_Peak_Fit_Dialog, 1630, 1, 3);  // peak 3 out
    kt::Press_Button(TOF_Peak_Fit_Dialog, 1723);                // vary all positions
    kt::Press_Button(TOF_Peak_Fit_Dialog, 1722);                // fix all shifts
    kt::Press_Button(TOF_Peak_Fit_Dialog, 1050);
  });
  kt::Script_Step([this] { kt::Answer_File((work_ / "tof.irf").string()); });
  kt::Script_Step([] {
    kt::Type_Into_Field(TOF_Peak_Fit_Dialog, 1631, "5");
    kt::Edit_Grid_Cell(TOF_Peak_Fit_Dialog, 1053, 11, 1, "x");
    kt::Press_Button(TOF_Peak_Fit_Dialog, kit::Id_OK);
  });
  Answer_Box_Step();
  kt::Script_Step([] {
    kt::Edit_Grid_Cell(TOF_Peak_Fit_Dialog, 1053, 11, 1, "0.25");
    kt::Press_Button(TOF_Peak_Fit_Dialog, kit::Id_OK);
  });
  Setup_TOF_Peak_Fit(cancel);
  kt::Script_End();
  EXPECT_FALSE(cancel);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0], "Profiles values were undefined! Please check it!");
  // Background rebuilt from selected records 1, 3 and 5.
  ASSERT_EQ(st.N_Background_Points, 5);
  EXPECT_EQ(s.n_back, 5);
  EXPECT_FLOAT_EQ(st.Bkg_Point_List[3].x, 9750.0f);
  EXPECT_FLOAT_EQ(st.Bkg_Point_List[4].y, 105.0f);
  // d2tof typed as 5 becomes 6000; ALFBT wins over ALFBE; SIGMA gives the three sigmas, the
  // detection's sigma-1 estimate being replaced by the file's.
  EXPECT_FLOAT_EQ(s.d2tof, 6000.0f);
  const LSQ_State_Vector_Type& vs = Peak_Fit_State();
  EXPECT_FLOAT_EQ(vs.value[0], 0.8f);
  EXPECT_FLOAT_EQ(vs.value[1], 0.04f);
  EXPECT_FLOAT_EQ(vs.value[3], 20.0f);
  EXPECT_FLOAT_EQ(vs.value[5], 0.25f);
  EXPECT_EQ(vs.code[3], 1);  // sigma-1 refined after the detection
  EXPECT_FALSE(st.Fit_Peaks_Added);
  // Five fitted peaks after 5 background points, all refined; shifts fixed and zero.
  ASSERT_EQ(vs.n_par, 6 + 5 + 6 * 5);
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(vs.code[U(6 + k - 1)], 1) << k;
  EXPECT_EQ(vs.par_name[6], "background_1");
  EXPECT_EQ(vs.par_name[11], "TOF___Pos_1");
  EXPECT_EQ(vs.par_name[17], "TOF___Pos_2");
  EXPECT_FLOAT_EQ(vs.value[23], 10000.0f);  // peak 4 is the third fitted
  EXPECT_EQ(vs.par_name[40], "Shf___Eta_5");
  EXPECT_FLOAT_EQ(vs.value[13], 0.0f);
  EXPECT_EQ(vs.code[13], 0);
  EXPECT_EQ(vs.code[11], 1);
  EXPECT_EQ(st.Fit_Peaks[3].in_fit, 0);
}

TEST_F(Peak_Fit_Dialogs, TimeOfFlightDetectionEstimateOfSigmaOneAndCancel) {
  auto& st = State();
  Peak_Fit_Setup& s = Fit_Setup();
  st.N_Background_Points = 3;
  st.Bkg_Point_List[1] = {9000.0f, 100.0f};
  st.Bkg_Point_List[2] = {10000.0f, 110.0f};
  st.Bkg_Point_List[3] = {11000.0f, 120.0f};
  st.N_Peaks = 2;
  st.Fit_Peaks[1].shift_width = 3.0f;
  st.Fit_Peaks[2].shift_width = 5.0f;
  st.Fit_Peaks[1].refine_flags[2] = st.Fit_Peaks[2].refine_flags[2] = 1;
  st.Fit_Peaks_Added = true;
  bool cancel = false;
  kt::Script_Begin([] {});
  kt::Script_Step([] { kt::Press_Button(TOF_Peak_Fit_Dialog, kit::Id_Cancel); });
  Setup_TOF_Peak_Fit(cancel);
  kt::Script_End();
  EXPECT_TRUE(cancel);
  const float f = 10000.0f / (2000.0f * 2.35482f);
  EXPECT_NEAR(s.glob[3], f * f * 8.0f / 2.0f, 1e-4f);
  EXPECT_EQ(s.glob_flags[3], 1);
  EXPECT_FLOAT_EQ(s.d2tof, 5000.0f);
  EXPECT_FLOAT_EQ(st.Fit_Peaks[2].shift_width, 0.0f);
  EXPECT_EQ(st.Fit_Peaks[2].refine_flags[2], 0);
  EXPECT_FLOAT_EQ(s.glob[0], 0.7f);
  EXPECT_FLOAT_EQ(s.glob[1], 0.3f);
  EXPECT_EQ(s.back_flags[0], 1);
  // A second set-up without a new detection keeps the values.
  s.glob[3] = 1.5f;
  kt::Script_Begin([] {});
  kt::Script_Step([] { kt::Press_Button(TOF_Peak_Fit_Dialog, kit::Id_Cancel); });
  Setup_TOF_Peak_Fit(cancel);
  kt::Script_End();
  EXPECT_FLOAT_EQ(s.glob[3], 1.5f);
}

TEST_F(Peak_Fit_Dialogs, TimeOfFlightFitThroughTheSetUpDialog) {
  TOF_Fit_Model& f = TOF_Fit();
  f.d2tof = 5000.0f;
  f.bkg_x = {9800.0f, 10200.0f};
  LSQ_State_Vector_Type truth;
  const float values[] = {0.05f,  0.02f,    20.0f,   30.0f, 4.0f, 0.0f, 100.0f,
                          120.0f, 10000.0f, 5000.0f, 0.0f,  0.0f, 0.0f, 0.0f};
  truth.n_par = 14;
  for (int p = 0; p < 14; ++p) truth.value[U(p)] = values[p];
  Diffraction_Pattern pat;
  for (int i = 0; i <= 800; ++i) {
    pat.x.push_back(9800.0f + 0.5f * static_cast<float>(i));
    float v = 0.0f;
    Calc_TOF_Profile_Point(i + 1, pat.x.back(), v, truth);
    pat.y.push_back(v);
    pat.sigma.push_back(v);
  }
  pat.n_points = 801;
  pat.scat_var = "TOF";
  auto& st = State();
  st.nperfiles = 1;
  st.PAT[1] = pat;
  st.Prf_Profiles[1].kind = "DATA";
  st.Prf_Profiles[1].file_name = "run9.dat";
  st.N_Background_Points = 2;
  st.Bkg_Point_List[1] = {9800.0f, 100.0f};
  st.Bkg_Point_List[2] = {10200.0f, 120.0f};
  st.N_Peaks = 1;
  st.Peak_List[1] = {10003.0f, 5000.0f, 110.0f};
  st.Fit_Peaks[1].position = 10003.0f;
  st.Fit_Peaks[1].height = 5000.0f;
  st.Fit_Peaks[1].in_fit = 1;
  st.Fit_Peaks[1].refine_flags = {1, 1, 0, 0, 0, 0};
  st.Fit_Peaks_Added = false;
  st.Fit_Cycles = 300;
  Peak_Fit_Setup& s = Fit_Setup();
  s.x_ini = 9800.0f;
  s.y_ini = 100.0f;
  s.x_fin = 10200.0f;
  s.y_fin = 120.0f;
  s.d2tof = 5000.0f;
  s.glob = {0.05f, 0.02f, 20.0f, 30.0f, 4.0f, 0.0f};
  ASSERT_TRUE(Root_Ops().run_tof_peak_fit);
  ASSERT_TRUE(Root_Ops().fit_peaks_tof);
  kt::Script_Begin([] {});
  kt::Script_Step([] { kt::Press_Button(TOF_Peak_Fit_Dialog, kit::Id_OK); });
  for (int k = 0; k < 3; ++k) Answer_Box_Step();
  ASSERT_TRUE(Root_Ops().run_tof_peak_fit());
  EXPECT_EQ(Peak_Fit_State().n_par, 14);
  EXPECT_EQ(Peak_Fit_State().par_name[8], "TOF___Pos_1");
  EXPECT_TRUE(Root_Ops().fit_peaks_tof());
  kt::Script_End();
  ASSERT_FALSE(boxes_.empty());
  EXPECT_NE(boxes_[0].find(" => Final   Chi2:"), std::string::npos) << boxes_[0];
  EXPECT_NEAR(st.Fit_Peaks[1].position, 10000.0f, 0.05f);
  EXPECT_TRUE(fs::exists(work_ / "run9_pf.out"));
  EXPECT_TRUE(fs::exists(work_ / "run9.pik"));
  kit::IGrSelect(2, st.Plot_Bitmap);
  EXPECT_TRUE(kit::IGrSaveImage((plotter_test::Build_Folder() / "vistrell_tof_setup_fit.png").string()));
}

// A user's way to a fit: a pattern loaded, "Enable" of the profile fitting, three clicks on the
// plot (the two ends of the range, then the peak) and "Start/Repeat Refinement". The set-up opens
// on the picked peak (ticked, with the width measured) and on the pattern's wavelengths, and its
// OK fits the peak.
TEST_F(Peak_Fit_Dialogs, PeaksPickedWithTheMouseReachTheFitWithThePatternsStartingValues) {
  Load_Simulated_Doublet();
  auto& st = State();
  Diffraction_Pattern& pat = st.PAT[1];
  pat.wave = {1.540599f, 1.54439f, 0.5f, 0.0f, 0.0f};
  pat.x_min = pat.x.front();
  pat.x_max = pat.x.back();
  pat.y_min = *std::min_element(pat.y.begin(), pat.y.end());
  pat.y_max = *std::max_element(pat.y.begin(), pat.y.end());
  Fit_Setup() = {};
  kt::Resize_Window(0, 1200, 800);
  Plot_ReMake();
  kt::Idle(50);  // the tool bars of the mode take their place, then the plot fits the area left
  Plot_ReMake();
  Send(40095);
  ASSERT_EQ(st.Plot_Mode, "calculation");
  ASSERT_EQ(st.Calc_Kind, 1);
  kit::Window_Select(0);
  const int width = kit::Window_Info(1), height = kit::Window_Info(2);
  const auto px = [&](float x) {
    return static_cast<int>((0.15f + 0.7f * (x - st.X_Units_Min) / (st.X_Units_Max - st.X_Units_Min)) * width);
  };
  const auto py = [&](float y) {
    return static_cast<int>((1.0f - (0.15f + 0.7f * (y - st.Y_Units_Min) / (st.Y_Units_Max - st.Y_Units_Min))) *
                            height);
  };
  // The pointer's messages handed to the main window's handler as its loop does.
  const auto deliver = [&] {
    for (;;) {
      int kind = 0;
      kit::Win_Message m;
      kit::Event_Poll(kind, m);
      if (kind == 0) return;
      if (kind < kit::Mouse_Button_Down || kind > kit::Mouse_Move) continue;
      st.Event_Type = kind;
      st.Event_Window = 0;
      st.Event_Message.Command_Value = m.Command_Value;
      st.Event_Message.Plot_X = m.GX;
      st.Event_Message.Plot_Y = m.GY;
      st.Event_Message.Pixel_X = m.X;
      st.Event_Message.Pixel_Y = m.Y;
      Ihand_WinRoot();
    }
  };
  // A click: the pointer moves there, presses and releases.
  const auto click = [&](float x, float y) {
    kt::Mouse_Move(0, px(x), py(y));
    deliver();
    kt::Mouse_Press(0, px(x), py(y), 1);
    deliver();
    kt::Mouse_Release(0, px(x), py(y), 1);
    deliver();
  };
  const auto y_at = [&](float x) {
    const auto i = static_cast<std::size_t>(std::lround((x - pat.x.front()) / 0.01f));
    return pat.y[i];
  };
  click(38.2f, y_at(38.2f));
  click(41.8f, y_at(41.8f));
  click(40.0f, y_at(40.0f));
  ASSERT_TRUE(st.Fit_Range_Low_Set && st.Fit_Range_High_Set);
  ASSERT_EQ(st.Fit_N_Peaks, 1);
  EXPECT_EQ(st.N_Background_Points, 0);
  EXPECT_EQ(st.N_Peaks, 0);
  float lambda1 = 0, lambda2 = 0, w = 0, intensity = 0;
  int in_fit = 0, position_box = 0;
  st.Fit_Cycles = 300;
  kt::Script_Begin([] {});
  kt::Script_Step([&] {
    kit::WDialogSelect(CW_Peak_Fit_Dialog);
    kit::WGridGetCellReal(1614, 1, 1, lambda1);
    kit::WGridGetCellReal(1614, 2, 1, lambda2);
    kit::WGridGetCellReal(1615, 5, 1, w);
    kit::WGridGetCellCheckBox(1625, 1, 1, in_fit);
    kit::WGridGetCellCheckBox(1625, 3, 1, position_box);
    kit::WGridGetCellReal(1625, 4, 1, intensity);
    kt::Press_Button(CW_Peak_Fit_Dialog, kit::Id_OK);
  });
  for (int k = 0; k < 4; ++k) Answer_Box_Step();
  Send(40150);
  kt::Script_End();
  EXPECT_NEAR(lambda1, 1.540599f, 1e-5f);  // as the grid shows it, (G14.6)
  EXPECT_NEAR(lambda2, 1.54439f, 1e-5f);
  EXPECT_EQ(in_fit, 1);
  EXPECT_EQ(position_box, 1);
  EXPECT_GT(w, 0.0f);
  EXPECT_GT(intensity, 0.0f);
  for (const std::string& b : boxes_) EXPECT_EQ(b.find("No peak has been selected"), std::string::npos) << b;
  ASSERT_FALSE(boxes_.empty());
  EXPECT_NE(boxes_[0].find(" => Final   Chi2:"), std::string::npos) << boxes_[0];
  EXPECT_NEAR(st.Fit_Peaks[1].position, 40.0f, 2e-3f);
  EXPECT_NEAR(st.Fit_Peaks[1].height, 30.0f, 3.0f);  // the simulated intensity
  // The control file of the fit, named by its range (the ends as picked, to a pixel).
  int piks = 0;
  for (const auto& e : fs::directory_iterator(work_))
    piks += e.path().extension() == ".pik" && e.path().filename().string().rfind("sample-038", 0) == 0;
  EXPECT_EQ(piks, 1);
}

// OK with every refine box clear (as Return in a grid cell gives it) starts no fit: the
// set-up says so and stays open; a box ticked then starts it.
TEST_F(Peak_Fit_Dialogs, AStartWithNothingRefinedIsRefusedAndTheDialogStaysOpen) {
  Four_CW_Peaks();
  auto& st = State();
  for (int k = 1; k <= 4; ++k) st.Fit_Peaks[U(k)].refine_flags = {0, 0, 0, 0, 0, 0};
  Fit_Setup().back_flags.fill(0);
  Fit_Setup().lambda = {1.5406f, 1.5444f};
  Fit_Setup().ka2_flag = 1;  // a doublet: the ratio counts as refined
  bool cancel = true;
  bool open_after_refusal = false;
  kt::Script_Begin([] {});
  kt::Script_Step([] {
    kit::WDialogSelect(CW_Peak_Fit_Dialog);
    kit::WGridPutCellCheckBox(1614, 4, 1, 0);
    kt::Press_Button(CW_Peak_Fit_Dialog, kit::Id_OK);
  });
  Answer_Box_Step();
  kt::Script_Step([&] {
    open_after_refusal = kt::Dialog_Visible(CW_Peak_Fit_Dialog);
    kt::Click_Grid_Check_Box(CW_Peak_Fit_Dialog, 1625, 3, 1);  // peak 1's position
    kt::Press_Button(CW_Peak_Fit_Dialog, kit::Id_OK);
  });
  Setup_CW_Peak_Fit(cancel);
  kt::Script_End();
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0], No_Refined_Parameter_Message);
  EXPECT_TRUE(open_after_refusal);
  EXPECT_FALSE(cancel);
  const LSQ_State_Vector_Type& vs = Peak_Fit_State();
  int refined = 0;
  for (int p = 0; p < vs.n_par; ++p) refined += vs.code[U(p)] != 0;
  EXPECT_EQ(refined, 1);
}

}  // namespace

// The profile-operation dialogs driven by scripted user actions: smoothing (140), sum/average
// (141), difference (139), detection conditions (148, 149) and multiply/shift (159).
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cw_fit_driver.h"
#include "dialogs.h"
#include "graphics.h"
#include "pictures.h"
#include "peak_fit_file.h"
#include "tof_peak_model.h"
#include "feature_detection.h"
#include "grids.h"
#include "plotter_fixture.h"
#include "profile_arithmetic.h"
#include "profile_operation_dialogs.h"
#include "profile_smoothing.h"
#include "root_handler.h"

using namespace vistrell;
namespace kt = kit::testing;
namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty list, so a check of the number of lines also catches
// a missing file.
std::vector<std::string> Read_Lines(const fs::path& p) {
  std::ifstream in(p);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A peak of height 500 at point n / 2, three points wide (one deviation), on a flat level with a
// ripple of 0 to 6 counts. The values depend on the arguments alone, so a test can call it again
// to get the untouched data.
Diffraction_Pattern Pattern(int n, float x0, float step, float level) {
  Diffraction_Pattern p;
  p.n_points = n;
  for (int i = 0; i < n; ++i) {
    p.x.push_back(x0 + step * i);
    p.y.push_back(level + 500.0f * std::exp(-0.5f * std::pow((i - n / 2) / 3.0f, 2.0f)) + (i % 7));
  }
  // The counts serve as their own variance, so a factor on y acts squared on sigma.
  p.sigma = p.y;
  p.alloc_x = p.alloc_y = p.alloc_sigma = true;
  p.y_min = level;
  // An upper bound, the level plus 500 plus the largest ripple, and not the largest y itself. For
  // 10 points on level 100 it is 606, while the top point has 100 + 500 + 5 = 605.
  p.y_max = level + 506.0f;
  p.scat_var = "2theta";
  return p;
}

// Runs each test inside a work folder in the scratch home. Files that the operations write under
// bare names land there, and TearDown() goes back to the old folder before it removes the home.
class Profile_Dialogs : public plotter_test::Plotter_Test {
 protected:
  void SetUp() override {
    Plotter_Test::SetUp();
    Start({});
    // Here the base fixture's list is used, which still holds the texts of the start-up's boxes.
    box_texts_.clear();
    work_ = home_ / "work";
    fs::create_directories(work_);
    fs::current_path(work_);
  }
  // Returns the number of the new profile. Profiles count from 1, and PAT and Prf_Profiles share
  // that number, so both entries have to be filled together.
  int Add(const Diffraction_Pattern& p, const std::string& kind, const std::string& name) {
    auto& st = State();
    const int k = ++st.nperfiles;
    st.PAT[k] = p;
    st.Prf_Profiles[k].kind = kind;
    st.Prf_Profiles[k].file_name = name;
    return k;
  }
  // A step that answers an open message box, keeping its text.
  void Answer_Boxes(int n) {
    // Each step answers one box at most and does nothing if none is open, so n may be larger than
    // the number of boxes that come.
    for (int i = 0; i < n; ++i)
      kt::Script_Step([this] {
        if (!kt::Box_Open()) return;
        box_texts_.push_back(kt::Box_Text());
        kt::Answer_Box(1);
      });
  }
  fs::path work_;
};

TEST_F(Profile_Dialogs, FourierSmoothingRefusesAWindowThenMakesANewProfileWithItsEfficiencyFile) {
  Add(Pattern(120, 10.0f, 0.05f, 100.0f), "DATA", "a.dat");
  kt::Script_Begin([] {});
  kt::Script_Step([] {
    // A window of 251 for a pattern of 120 points is refused. After the box the call returns
    // without a new profile, so no step is needed to close the dialog.
    kt::Type_Into_Field(Smoothing_Dialog, 1282, "251");
    kt::Press_Button(Smoothing_Dialog, kit::Id_OK);
  });
  Answer_Boxes(1);
  Smooth_Fourier();
  kt::Script_End();
  EXPECT_EQ(box_texts_, std::vector<std::string>{"Incorrect value of parameter"});
  EXPECT_EQ(State().nperfiles, 1);

  bool label_seen = false;
  kt::Script_Begin([] {});
  kt::Script_Step([&] {
    std::string label;
    kit::WDialogSelect(Smoothing_Dialog);
    kit::WDialogGetString(1329, label);
    // The polynomial smoothing uses the same dialog, so the label is read while the dialog is open
    // to see that it was set up for the Fourier window.
    label_seen = label == "No. points for Fourier window";
    kt::Type_Into_Field(Smoothing_Dialog, 1282, "12");
    kt::Click_Check_Box(Smoothing_Dialog, 1330);
    kt::Click_Check_Box(Smoothing_Dialog, 1647);
    kt::Press_Button(Smoothing_Dialog, kit::Id_OK);
  });
  Smooth_Fourier();
  kt::Script_End();
  EXPECT_TRUE(label_seen);
  ASSERT_EQ(State().nperfiles, 2);
  EXPECT_EQ(State().Prf_Profiles[2].kind, "SMOO");
  // Read after the smoothing: as the result went to a new profile, profile 1 still holds the raw
  // counts. Smoothing them once here with the same routine has to give equal values, not just
  // close ones.
  std::vector<float> expected = State().PAT[1].y;
  Fft_Smooth(expected.data(), 120, 12.0f);
  EXPECT_EQ(State().PAT[2].y, expected);
  EXPECT_TRUE(fs::exists(work_ / Efficiency_File_Name));
}

TEST_F(Profile_Dialogs, PolynomialSmoothingInSingleModeKeepsTheRadioButtonsFixed) {
  Add(Pattern(50, 10.0f, 0.05f, 100.0f), "DATA", "a.dat");
  Add(Pattern(50, 10.0f, 0.05f, 200.0f), "DATA", "b.dat");
  // Set before the dialog opens, because in single mode the two radio buttons are shown disabled.
  State().Plot_Mode = "single";
  bool radios_enabled = true, window_enabled = true;
  kt::Script_Begin([] {});
  kt::Script_Step([&] {
    radios_enabled = kt::Field_Enabled(Smoothing_Dialog, 1020) || kt::Field_Enabled(Smoothing_Dialog, 1021);
    window_enabled = kt::Field_Enabled(Smoothing_Dialog, 1282);
    kt::Press_Button(Smoothing_Dialog, kit::Id_OK);
  });
  Smooth_Polynomial();
  kt::Script_End();
  EXPECT_FALSE(radios_enabled);
  EXPECT_FALSE(window_enabled);
  // Built anew with Pattern(), since the smoothing has overwritten the counts of profile 1.
  std::vector<float> expected = Pattern(50, 10.0f, 0.05f, 100.0f).y;
  Smooth_Five_Points(expected);
  EXPECT_EQ(State().PAT[1].y, expected);                             // first profile, in place
  EXPECT_EQ(State().PAT[2].y, Pattern(50, 10.0f, 0.05f, 200.0f).y);  // the other untouched
}

TEST_F(Profile_Dialogs, AverageOfTheSelectedRowsNeverTakesARefinementProfile) {
  Add(Pattern(40, 10.0f, 0.05f, 100.0f), "DATA", "a.dat");
  Add(Pattern(40, 10.0f, 0.05f, 300.0f), "DATA", "b.dat");
  Add(Pattern(40, 10.0f, 0.05f, 900.0f), "PRF", "c.prf");
  int rows = 0;
  kt::Script_Begin([] {});
  kt::Script_Step([&] {
    kit::WDialogSelect(Sum_Average_Dialog);
    // The refinement profile is listed too, which makes three rows; it is kept out by its check
    // box, which cannot be changed.
    rows = kit::Grid_Rows(1331);
    kt::Press_Button(Sum_Average_Dialog, 1332);
    kt::Click_Grid_Check_Box(Sum_Average_Dialog, 1331, 4, 3);  // read-only: no effect
    kt::Press_Button(Sum_Average_Dialog, kit::Id_OK);
  });
  // Neither 0 for success nor -1 for a cancelled dialog, so the check shows that the call has set
  // it.
  int err = 5;
  std::string message;
  Sum_Average_Profiles(1, err, message);
  kt::Script_End();
  EXPECT_EQ(rows, 3);
  ASSERT_EQ(err, 0) << message;
  ASSERT_EQ(State().nperfiles, 4);
  EXPECT_EQ(State().Prf_Profiles[4].kind, "AVER");
  // At the first point the peak adds next to nothing, so the average is (100 + 300) / 2 = 200.
  // With the refinement profile taken in it would be about 433.
  EXPECT_FLOAT_EQ(State().PAT[4].y[0], (State().PAT[1].y[0] + State().PAT[2].y[0]) / 2.0f);

  kt::Script_Begin([] {});
  kt::Script_Step([] { kt::Press_Button(Sum_Average_Dialog, kit::Id_Cancel); });
  Sum_Average_Profiles(0, err, message);
  kt::Script_End();
  EXPECT_EQ(err, -1);
  EXPECT_EQ(message, "Cancelled");
  EXPECT_EQ(State().nperfiles, 4);
}

TEST_F(Profile_Dialogs, DifferenceOfTheChosenProfilesAndTheCommandsErrorBox) {
  Add(Pattern(30, 10.0f, 0.05f, 100.0f), "DATA", "a.dat");
  Add(Pattern(30, 10.0f, 0.05f, 40.0f), "DATA", "b.dat");
  Add(Pattern(30, 10.0f, 0.05f, 40.0f), "MONO", "c.prf");
  kt::Script_Begin([] {});
  kt::Script_Step([] {
    // Only the second profile is chosen; the first stays at the dialog's own choice, a.dat, as the
    // title checked below shows.
    kt::Choose_Option(Difference_Dialog, 1227, 2);
    kt::Press_Button(Difference_Dialog, kit::Id_OK);
  });
  int err = 5;
  std::string message;
  Difference_Profiles(err, message);
  kt::Script_End();
  ASSERT_EQ(err, 0) << message;
  EXPECT_EQ(State().PAT[4].title, "Difference of profiles: a.dat - b.dat");
  // Both patterns have the same peak and ripple, which cancel, so 100 - 40 = 60 is left at every
  // point.
  EXPECT_FLOAT_EQ(State().PAT[4].y[5], 60.0f);
  // Through the main window's entry: the refusal is shown in an error box.
  kt::Script_Begin([] {});
  kt::Script_Step([] {
    // Profile 3 has the kind "MONO" and is refused as a refinement file just the same.
    kt::Choose_Option(Difference_Dialog, 1226, 3);
    kt::Press_Button(Difference_Dialog, kit::Id_OK);
  });
  Answer_Boxes(1);
  // Starts at another value than the expected Nothing, so the refused command has to set it. The
  // entry still returns true, since the command was one of its own.
  After_Command after = After_Command::Remake;
  EXPECT_TRUE(Run_Profile_Operation_Command(40101, after));
  kt::Script_End();
  EXPECT_EQ(after, After_Command::Nothing);
  EXPECT_EQ(box_texts_, std::vector<std::string>{"Difference operation in PRF file is not permitted"});
  EXPECT_EQ(State().nperfiles, 4);
}

TEST_F(Profile_Dialogs, DetectionDialogsStoreTheSettingsAndFillTheLists) {
  // Three peaks on a flat base of 100 counts.
  Diffraction_Pattern p;
  for (int i = 0; i < 2000; ++i) {
    const float x = 20.0f + 0.01f * i;
    float y = 100.0f;
    // Each peak rises 2000 above the base, with a deviation of 0.05, which is five steps of x.
    for (float c : {25.0f, 30.0f, 35.0f}) y += 2000.0f * std::exp(-0.5f * std::pow((x - c) / 0.05f, 2.0f));
    p.x.push_back(x);
    p.y.push_back(y);
  }
  p.n_points = 2000;
  p.scat_var = "2theta";
  p.file_name = "three.xy";
  Add(p, "DATA", "three.xy");
  // Nothing has been drawn since the pattern was added, so the plot range is set by hand to the
  // whole of it: the last point lies at 20 + 1999 * 0.01 = 39.99.
  State().X_Plot_Min = 20.0f;
  State().X_Plot_Max = 39.99f;
  kt::Script_Begin([] {});
  kt::Script_Step([] {
    kt::Type_Into_Field(Peak_Detection_Dialog, 1356, "0.05");
    // This radio button is the choice stored as Peak_Type 2.
    kt::Press_Button(Peak_Detection_Dialog, 1021);
    kt::Press_Button(Peak_Detection_Dialog, kit::Id_OK);
  });
  int status = 5;
  std::string message;
  Detect_Peaks_Auto(status, message);
  kt::Script_End();
  ASSERT_EQ(status, 0) << message;
  EXPECT_FLOAT_EQ(State().Peak_Threshold, 0.05f);
  EXPECT_EQ(State().Peak_Type, 2);
  EXPECT_FLOAT_EQ(State().Fit_Lambda2, 1.54439f);
  ASSERT_EQ(State().N_Peaks, 3);
  // The list counts from 1, so entry 2 is the middle peak.
  EXPECT_NEAR(State().Peak_List[2].x, 30.0f, 0.01f);
  EXPECT_TRUE(fs::exists(work_ / "peak.aps"));

  kt::Script_Begin([] {});
  kt::Script_Step([] { kt::Press_Button(Background_Detection_Dialog, kit::Id_OK); });
  Detect_Background_Auto(status, message);
  kt::Script_End();
  ASSERT_EQ(status, 0) << message;
  EXPECT_GT(State().N_Background_Points, 10);

  kt::Script_Begin([] {});
  // The satellite search opens the same dialog as the peak search. Cancelling it has to leave the
  // three peaks found before in place.
  kt::Script_Step([] { kt::Press_Button(Peak_Detection_Dialog, kit::Id_Cancel); });
  Detect_Satellites(status, message);
  kt::Script_End();
  EXPECT_EQ(status, -1);
  EXPECT_EQ(message, "Cancelled");
  EXPECT_EQ(State().N_Peaks, 3);
}

TEST_F(Profile_Dialogs, MultiplyShiftAppliesTwiceNormalisesAndSaves) {
  Add(Pattern(10, 1.0f, 1.0f, 100.0f), "DATA", "a.dat");
  Add(Pattern(10, 1.0f, 1.0f, 100.0f), "DATA", "b.dat");
  const auto before = State().PAT[1];
  float normalised = 0.0f;
  kt::Script_Begin([] {});
  kt::Script_Step([&] {
    const int d = Multiply_Shift_Dialog;
    // The grid calls take the column before the row. Row 1 is ticked in column 2, then gets its
    // shift in column 3 and its factor in column 4.
    kt::Click_Grid_Check_Box(d, 1527, 2, 1);
    kt::Edit_Grid_Cell(d, 1527, 3, 1, "0.5");
    kt::Edit_Grid_Cell(d, 1527, 4, 1, "2");
    // Pressed twice on purpose, as each press applies the row again: the shift adds up to 0.5 +
    // 0.5 = 1 and the factor to 2 * 2 = 4.
    kt::Press_Button(d, 1532);
    kt::Press_Button(d, 1532);
    kt::Press_Button(d, 1534);
    kt::Type_Into_Field(d, 1666, "1000");
    kt::Press_Button(d, 1665);
  });
  // The presses above are handled when the step returns; the table is read in the next one.
  kt::Script_Step([&] {
    kit::WDialogSelect(Multiply_Shift_Dialog);
    kit::WGridGetCellReal(1527, 4, 2, normalised);
    kt::Press_Button(Multiply_Shift_Dialog, 1533);
  });
  int status = 5;
  std::string message;
  Multiply_Shift_Normalize_Profiles(status, message);
  kt::Script_End();
  // Leaving the dialog reports a cancel even though changes were applied, and the checks below
  // show that those changes stay.
  EXPECT_EQ(status, -1);
  EXPECT_EQ(message, "Cancelled");
  EXPECT_FLOAT_EQ(State().PAT[1].x[0], before.x[0] + 1.0f);
  EXPECT_FLOAT_EQ(State().PAT[1].y[3], 4.0f * before.y[3]);
  // sigma holds variances, so the total factor of 4 counts as 4 * 4 = 16.
  EXPECT_FLOAT_EQ(State().PAT[1].sigma[3], 16.0f * before.sigma[3]);
  // Row 2 was never ticked. The normalising puts a factor into its row of the table but leaves its
  // counts alone.
  EXPECT_EQ(State().PAT[2].y, before.y);
  // 606 is the y_max that Pattern() stores for level 100, so the factor is about 1.650.
  EXPECT_NEAR(normalised, 1000.0f / 606.0f, 1e-4f);
  const auto lines = Read_Lines(work_ / Shift_File_Name);
  ASSERT_EQ(lines.size(), 3u);
  // One heading line and then a line for each profile. Profile 1 has its total shift of 1 and
  // 0.25, the inverse of its total factor 4; the untouched profile 2 has 0 and 1.
  EXPECT_EQ(lines[1], "    1       1.00000       0.25000");
  EXPECT_EQ(lines[2], "    2       0.00000       1.00000");
}

TEST_F(Profile_Dialogs, EfficiencyCorrectionFromTheChosenFile) {
  Add(Pattern(10, 1.0f, 1.0f, 100.0f), "DATA", "a.dat");
  const float y2 = State().PAT[1].y[1];
  // The line names point 2, counted from 1, a shift of x and a divisor for y: x goes from 2 to
  // 2.25 and y is halved. The temporary stream is closed at the end of the statement, so the file
  // is complete before it is read.
  std::ofstream(work_ / "det.eff") << "2 0.25 2.0\n";
  const std::string file = (work_ / "det.eff").string();
  kt::Script_Begin([] {});
  kt::Script_Step([&] { kt::Answer_File(file); });
  int status = 5;
  std::string message;
  Apply_Efficiency_Correction(status, message);
  kt::Script_End();
  ASSERT_EQ(status, 0) << message;
  EXPECT_FLOAT_EQ(State().PAT[1].x[1], 2.25f);
  EXPECT_FLOAT_EQ(State().PAT[1].y[1], y2 / 2.0f);
  // A cancelled choice changes neither the status nor the profile.
  kt::Script_Begin([] {});
  kt::Script_Step([] { kt::Answer_File(""); });
  // A value the call would not return by itself, so finding it again shows that a cancelled choice
  // leaves the status alone.
  status = 7;
  Apply_Efficiency_Correction(status, message);
  kt::Script_End();
  EXPECT_EQ(status, 7);
  EXPECT_FLOAT_EQ(State().PAT[1].x[1], 2.25f);
}

TEST_F(Profile_Dialogs, ABrokenPeakFitFileIsReportedInAnErrorBox) {
  ASSERT_TRUE(Root_Ops().read_peak_fit_file);
  // The file ends after its title, so the reader fails at the line with the range and the
  // background count, which the box names.
  std::ofstream(work_ / "job.pik") << "title\n";
  kt::Script_Begin([] {});
  Answer_Boxes(1);
  EXPECT_FALSE(Root_Ops().read_peak_fit_file((work_ / "job.pik").string()));
  kt::Script_End();
  EXPECT_EQ(box_texts_, std::vector<std::string>{" => Error at reading: tof/2theta_ini, tof/2theta_fin, n_ba, etc !"});
}

TEST_F(Profile_Dialogs, ATimeOfFlightFitFromTheMainWindowShowsItsChi2AndDrawsTheResult) {
  // The model is shared state that Calc_TOF_Profile_Point() works from, so it is filled before the
  // data are computed with it.
  TOF_Fit_Model& f = TOF_Fit();
  f.d2tof = 5000.0f;
  f.bkg_x = {9800.0f, 10200.0f};
  LSQ_State_Vector_Type truth;
  // Entries 6 and 7 are the background at the two points of bkg_x and entry 8 is the peak
  // position; the same background values go into Bkg_Point_List below.
  const float values[] = {0.05f,  0.02f,    20.0f,   30.0f, 4.0f, 0.0f, 100.0f,
                          120.0f, 10000.0f, 5000.0f, 0.0f,  0.0f, 0.0f, 0.0f};
  truth.n_par = 14;
  for (int p = 0; p < 14; ++p) truth.value[p] = values[p];
  Diffraction_Pattern p;
  for (int i = 0; i <= 800; ++i) {
    p.x.push_back(9800.0f + 0.5f * static_cast<float>(i));
    float v = 0.0f;
    // The data come from the model that is fitted, without noise, so the true parameters describe
    // them exactly. Points are counted from 1, hence i + 1.
    Calc_TOF_Profile_Point(i + 1, p.x.back(), v, truth);
    p.y.push_back(v);
    p.sigma.push_back(v);
  }
  p.n_points = 801;
  p.scat_var = "TOF";
  Add(p, "DATA", "run9.dat");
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
  // Only these four parameters are free: the two background values, the position and entry 9. The
  // others stay at their true values.
  for (int q : {6, 7, 8, 9}) vs.code[q] = 1;
  // Starts the position 3 units, or six data steps, away from the truth. The fit has to bring it
  // back to within 0.05 of 10000.
  vs.value[8] = 10003.0f;
  ASSERT_TRUE(Root_Ops().fit_peaks_tof);
  kt::Script_Begin([] {});
  // Room for two boxes; only the first is required, and it has to show the final Chi2.
  Answer_Boxes(2);
  EXPECT_TRUE(Root_Ops().fit_peaks_tof());
  kt::Script_End();
  ASSERT_FALSE(box_texts_.empty());
  EXPECT_NE(box_texts_[0].find(" => Final   Chi2:"), std::string::npos);
  EXPECT_NEAR(st.Fit_Peaks[1].position, 10000.0f, 0.05f);
  EXPECT_TRUE(st.Show_Ycalc);
  // The result file takes the profile's name with the ending changed, run9.dat giving run9.pik,
  // and is written to the current folder.
  EXPECT_TRUE(fs::exists(work_ / "run9.pik"));
  // The fitted peak as drawn, for a person to look at.
  kit::IGrSelect(2, st.Plot_Bitmap);
  // Build_Folder() was fixed in the first SetUp(), before the change to the work folder, so the
  // picture outlives the removal of the scratch home.
  EXPECT_TRUE(kit::IGrSaveImage((plotter_test::Build_Folder() / "vistrell_tof_fit.png").string()));
}

}  // namespace

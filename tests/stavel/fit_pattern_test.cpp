// The calculated pattern with its backgrounds and residuals, the joining of observed streaks,
// the profile file and the model function's stop on an engine failure.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "calculation_section.h"
#include "closing_outputs.h"
#include "engine_fixture.h"
#include "metrics/cell.h"
#include "process_fixture.h"
#include "spacegroups/set_spacegroup.h"
#include "experimental_section.h"
#include "layer_stack_model.h"
#include "model_evaluation.h"
#include "observed_data.h"
#include "parameter_lists.h"
#include "pattern_residuals.h"
#include "profile_file.h"
#include "refinement_run.h"

using namespace stavel;
using quellix::patterns::Allocate_Diffraction_Pattern;

namespace {
// A pattern of n points from x0 in steps dx with the given observed intensities (variance = y).
Diffraction_Pattern Pattern(int n, float x0, float dx, float y) {
  Diffraction_Pattern p;
  Allocate_Diffraction_Pattern(p, n);
  // The pattern's arrays count from 0, while the engine's spectrum counts from 1: brd_spectrum[i +
  // 1] belongs to x[i]. The sigma array holds the variance, so a residual is divided by the square
  // root of y.
  for (int i = 0; i < n; ++i) p.x[i] = x0 + dx * i, p.y[i] = y, p.sigma[i] = y;
  // n points span n - 1 steps: 101 points from 10 in steps of 0.5 end at 60.
  p.x_min = x0, p.x_max = x0 + dx * (n - 1), p.step = dx;
  return p;
}

// Clears the globals that outlive a test, so that no test depends on the one run before it.
// Average is not among them; the tests below that change it put it back themselves.
void Fresh() {
  Reset_Engine();
  Reset_Layer_Stack_Model();
  Reset_Observed_Data();
  Reset_Fit_State();
  Reset_Phase_Shares();
  Experimental = Experimental_Settings();
  stavel::Run = Run_Settings();
  std::fill(Eng.brd_spectrum.begin(), Eng.brd_spectrum.end(), 0.0);
}
}  // namespace

TEST(StavelResiduals, ChebyshevBackgroundRunsOverTheWholeRangeWithItsFirstOrderTerm) {
  Fresh();
  Observed.exp_pattern = Pattern(101, 10.0f, 0.5f, 0.0f);
  Model.bgr_cheb = true;
  struct Case {
    std::vector<float> c;
    int point;  // 0-based
    float expected;
  };
  // T0 = 1, T1 = t, T2 = 2t^2 - 1 with t = -1 at the first point, 0 at the middle, 1 at the last.
  const std::vector<Case> cases = {
      {{50.0f}, 0, 50.0f},
      {{50.0f}, 73, 50.0f},
      {{10.0f, 2.0f}, 0, 8.0f},
      {{10.0f, 2.0f}, 50, 10.0f},
      {{10.0f, 2.0f}, 100, 12.0f},
      {{10.0f, 2.0f}, 75, 11.0f},
      {{10.0f, 2.0f, 4.0f}, 25, 10.0f - 1.0f + 4.0f * (2 * 0.25f - 1)},
      {{10.0f, 2.0f, 4.0f}, 100, 16.0f},
  };
  // No expected value is negative, so a point that the background calculation leaves unwritten
  // still shows -1 and fails.
  std::vector<float> b(101, -1.0f);
  for (const auto& c : cases) {
    Model.n_cheb = static_cast<int>(c.c.size());
    // The model's coefficients count from 1, so the constant term goes to slot 1. With three terms
    // at point 25, t = 2 * 25 / 100 - 1 = -0.5 and the sum is 10 - 1 - 2 = 7.
    for (std::size_t k = 0; k < c.c.size(); ++k) Model.cheb_coeff[k + 1] = c.c[k];
    Calc_Chebyshev_Background(b);
    EXPECT_NEAR(b[c.point], c.expected, 1e-4) << c.c.size() << " terms at point " << c.point;
    // The residual calculation adds the same background.
    std::vector<float> fvec(101, 0.0f);
    float chi2 = 0, r = 0;
    // Fresh left the spectrum at zero, so the calculated pattern is the background alone, whatever
    // the scale factor is.
    Calc_Pattern_And_Residuals(Observed.exp_pattern, fvec, chi2, r);
    EXPECT_NEAR(Observed.exp_pattern.calc[c.point], c.expected, 1e-4);
  }
}

TEST(StavelResiduals, WeightsExclusionsAndDegreesOfFreedom) {
  Fresh();
  Observed.exp_pattern = Pattern(1000, 10.0f, 0.1f, 100.0f);
  Diffraction_Pattern& p = Observed.exp_pattern;
  Model.ScaleF = 2.0f;
  for (int i = 1; i <= 1000; ++i) Eng.brd_spectrum[i] = 40.0;  // ycalc 80: d = 20, w = 1/10
  // Points beyond the pattern never count, whatever the spectrum holds there.
  for (int i = 1001; i < Max_Spectrum; ++i) Eng.brd_spectrum[i] = 1.0e6;
  Codes.n_par = 5;
  Experimental.n_excl = 1;
  // The limits 9.99 and 19.95 lie between grid points, so rounding in single precision cannot move
  // a point across them. Points 0 to 99 (10.0 to 19.9) are excluded and point 100 at 20.0 is the
  // first one used.
  Experimental.excl_low.Resize(1, 10.0f - 0.01f);
  Experimental.excl_high.Resize(1, 10.0f + 9.95f);  // the first 100 points
  p.sigma[500] = 0.0f;                              // counts with variance max(|y|, 1) = 100
  // The value -7 marks entries that the calculation does not write; a used point gives (100 - 80)
  // / 10 = 2.
  std::vector<float> fvec(1000, -7.0f);
  float chi2 = 0, r = 0;
  Calc_Pattern_And_Residuals(p, fvec, chi2, r);
  // Excluded points still get a calculated intensity; only their residual is left out.
  EXPECT_FLOAT_EQ(p.calc[0], 80.0f);
  EXPECT_FLOAT_EQ(fvec[0], -7.0f);  // excluded: left as given
  EXPECT_FLOAT_EQ(fvec[100], 2.0f);
  EXPECT_FLOAT_EQ(fvec[500], 2.0f);
  EXPECT_TRUE(std::isfinite(chi2));
  // 900 points used, 5 parameters: 900 x 4 / 895.
  EXPECT_NEAR(chi2, 900.0f * 4.0f / 895.0f, 1e-3);
  // Every used point misses by 20 out of 100, which gives 20 percent. The excluded points enter
  // neither sum.
  EXPECT_NEAR(r, 20.0f, 1e-3);
  EXPECT_FLOAT_EQ(p.scale_factor, 2.0f);
  EXPECT_FLOAT_EQ(Shares.main_phase_pct, 100.0f);
  // As many parameters as points used: chi-square stays finite.
  Codes.n_par = 900;
  // 900 points less 900 parameters leave no degrees of freedom. The expected 900 x 4 = 3600 shows
  // that the sum is then divided by 1 and not by 0.
  Calc_Pattern_And_Residuals(p, fvec, chi2, r);
  EXPECT_NEAR(chi2, 3600.0f, 1e-2);
}

TEST(StavelResiduals, BackgroundPatternSharesAndStreakLogarithms) {
  Fresh();
  Observed.exp_pattern = Pattern(10, 0.0f, 1.0f, 50.0f);
  Model.ScaleF = 1.0f;
  Model.n_bgr_patt = 2;
  Model.bgr_scale[1] = 1.0f, Model.bgr_scale[2] = 3.0f;
  // One row per point and one column per pattern. With scales 1 and 3 the patterns add up to 10
  // and 30, and with 10 for the main phase the shares are 10, 10 and 30 out of 50.
  Observed.bgr_int.Resize(10, 2, 1.0f);                     // sums 10 each
  for (int i = 1; i <= 10; ++i) Eng.brd_spectrum[i] = 1.0;  // main = 10
  // The spectrum array past the pattern's last point holds what an earlier, longer pattern
  // left there: the main phase's share counts the pattern's points only.
  for (std::size_t i = 11; i < Eng.brd_spectrum.size(); ++i) Eng.brd_spectrum[i] = 1.0e3;
  std::vector<float> fvec(10, 0.0f);
  float chi2 = 0, r = 0;
  Calc_Pattern_And_Residuals(Observed.exp_pattern, fvec, chi2, r);
  EXPECT_NEAR(Shares.main_phase_pct, 20.0f, 1e-4);
  EXPECT_NEAR(Shares.phase_pct[1], 20.0f, 1e-4);
  EXPECT_NEAR(Shares.phase_pct[2], 60.0f, 1e-4);
  EXPECT_FLOAT_EQ(Observed.exp_pattern.calc[3], 1.0f + 1.0f + 3.0f);
  // Streak intensities are compared as logarithms; a spectrum value of 0 is not -infinity.
  Fresh();
  Observed.exp_pattern = Pattern(3, 0.0f, 0.1f, 20.0f);
  Experimental.exp_streak = true;
  Model.ScaleF = 1.0f;
  Eng.brd_spectrum[1] = 1.0, Eng.brd_spectrum[2] = 0.0, Eng.brd_spectrum[3] = -1.0;
  // The vector still has the ten entries of the first part; it must have one entry for each point
  // of the new pattern.
  fvec.assign(3, 0.0f);
  Calc_Pattern_And_Residuals(Observed.exp_pattern, fvec, chi2, r);
  // An intensity of 1 has the logarithm 0 but is listed as 20, so the logarithmic scale is
  // shifted. Zero and negative intensities, which have no logarithm, come out as 0, and chi-square
  // stays finite.
  EXPECT_FLOAT_EQ(Observed.exp_pattern.calc[0], 20.0f);
  EXPECT_FLOAT_EQ(Observed.exp_pattern.calc[1], 0.0f);
  EXPECT_FLOAT_EQ(Observed.exp_pattern.calc[2], 0.0f);
  EXPECT_TRUE(std::isfinite(chi2));
}

TEST(StavelStreaks, MergedStreaksSplitBackIntoTheirOwnPatterns) {
  for (const std::vector<int>& sizes : {std::vector<int>{101, 51}, std::vector<int>{200}}) {
    // Slot vectors count from 1: the first streak pushed is streak 1, with step 0.01 and intensity
    // 10, and the second has step 0.02 and intensity 20.
    quellix::Slot_Vector<Diffraction_Pattern> streaks;
    for (std::size_t s = 0; s < sizes.size(); ++s)
      streaks.Push_Back(Pattern(sizes[s], 0.0f, 0.01f * (s + 1), 10.0f * (s + 1)));
    Diffraction_Pattern joined;
    quellix::Slot_Vector<int> npts;
    quellix::Slot_Vector<double> dl;
    Merge_Patterns(streaks, joined, npts, dl);
    const int n = static_cast<int>(sizes.size());
    int total = 0;
    for (int s : sizes) total += s;
    ASSERT_EQ(joined.n_points, total);
    EXPECT_EQ(npts[1], 1);
    if (n == 2) {
      EXPECT_EQ(npts[2], 102);
    }
    // Entries 1 to n hold the first point of each streak, counted from 1, but the closing entry is
    // the last point itself and not one past it. Sizes 101 and 51 give 1, 102, 152; a single
    // streak of 200 gives 1, 200.
    EXPECT_EQ(npts[n + 1], total);
    for (int s = 1; s <= n; ++s) EXPECT_NEAR(dl[s], 0.01 * s, 1e-7);
    // Each joined point carries its own index, so a split that is off by one point shows at once.
    // The counter below runs on across the streaks: the second one of the first case starts at
    // 101.
    for (int i = 0; i < total; ++i) joined.calc[i] = static_cast<float>(i);
    quellix::Slot_Vector<Diffraction_Pattern> back;
    Split_Patterns(joined, back, npts, n);
    ASSERT_EQ(back.Last(), n);
    int at = 0;
    for (int s = 1; s <= n; ++s) {
      ASSERT_EQ(back[s].n_points, sizes[s - 1]);
      for (int m = 0; m < sizes[s - 1]; ++m, ++at) {
        EXPECT_FLOAT_EQ(back[s].x[m], streaks[s].x[m]);
        EXPECT_FLOAT_EQ(back[s].y[m], streaks[s].y[m]);
        EXPECT_FLOAT_EQ(back[s].calc[m], static_cast<float>(at));
      }
    }
  }
  EXPECT_EQ(Streak_Profile_Suffix(1, 0, 3), "_1_0_3");
  EXPECT_EQ(Streak_Profile_Suffix(1, 0, 12), "_1_0_12");
  // The first index has room for one digit, so 12 becomes a star, whereas the last number may take
  // two digits, as in the line above.
  EXPECT_EQ(Streak_Profile_Suffix(12, 0, 1), "_*_0_1");
}

TEST(StavelProfileFile, CountsScaleAndDifferenceColumn) {
  struct Case {
    float ymax;
    float H, f;               // intensity factor and the reduced maximum that picks the format
    const char* decimals_of;  // text of the first observed value
  };
  const std::vector<Case> cases = {
      {50.0f, 1.0f, 50.0f, "50.0000"}, {5.0e6f, 0.1f, 5.0e5f, " 500000."}, {5.0e7f, 0.01f, 5.0e4f, "500000.0"}};
  // The factor H applies to the written intensities and f to the shift of the difference column,
  // and the two need not match: in the last case 5.0e7 is written as 500000.0, while f is 5.0e4
  // and the column is shifted by 12500.
  for (const auto& c : cases) {
    Fresh();
    Diffraction_Pattern p = Pattern(4, 10.0f, 1.0f, c.ymax);
    p.y_min = 0.0f;
    Experimental.n_excl = 1;
    Experimental.excl_low.Resize(1, 12.5f);
    Experimental.excl_high.Resize(1, 13.5f);
    Model.title = "  a title  ";
    std::ostringstream out;
    Write_Profile_File(p, out);
    std::istringstream in(out.str());
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "a title");
    std::getline(in, line);
    EXPECT_EQ(line.substr(0, 10), "  1      4");
    std::getline(in, line);
    // With one phase the line holds its reflection count, a zero and the number of excluded
    // regions. Each further phase adds one count and one zero.
    EXPECT_EQ(line, "     0     0     1");
    std::getline(in, line);
    EXPECT_EQ(line, "      12.50000      13.50000");
    std::getline(in, line);
    EXPECT_EQ(line, " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr\t(hkl)\tK");
    std::vector<std::vector<double>> rows;
    while (std::getline(in, line)) {
      std::vector<double> v;
      std::istringstream s(line);
      std::string field;
      while (std::getline(s, field, '\t')) v.push_back(std::stod(field));
      // Data rows have exactly five columns; the last three names of the head are filled in
      // reflection rows only.
      ASSERT_EQ(v.size(), 5u) << line;
      rows.push_back(v);
    }
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_NE(out.str().find(c.decimals_of), std::string::npos) << c.ymax << "\n" << out.str();
    const double f = c.f;
    // For the first case the observed value is 50 and the difference 50 - 12.5 = 37.5. The fourth
    // point, inside the excluded region, gets just the shift, -12.5.
    EXPECT_NEAR(rows[0][1], c.H * c.ymax, 1e-3 * f);
    // calc is 0: the difference is H y - f/4, and -f/4 inside the excluded region (13).
    EXPECT_NEAR(rows[0][3], c.H * c.ymax - 0.25 * f, 1e-3 * f);
    EXPECT_NEAR(rows[3][3], -0.25 * f, 1e-3 * f);
  }
}

TEST(StavelModelFunction, AFailedSpectrumStopsTheFit) {
  stavel_test::Screen_Capture screen;
  Fresh();
  Observed.exp_pattern = Pattern(5, 10.0f, 1.0f, 10.0f);
  Model.n_occ = 1;
  Model.occ_name[1] = "Scale_Factor";
  Model.occ_code[1] = 1;
  Model.occ_mult_eng[1] = 1.0f;
  Model.occ_val[1] = Model.par_val[1] = 1.0f;
  Codes.n_par = 1;
  Eng.n_calls = 1;  // later calls go straight to the spectrum, which has no grid here
  Eng.n_points = 0, Eng.d_theta = 0.0;
  // The model function is called with 1 for the residuals and 2 for a Jacobian point. A failure
  // must stop the fit from either, and the negative flag is how the least-squares routine is told
  // to end.
  for (int iflag_in : {1, 2}) {
    // Cleared in each round, so the second one cannot pass on the flag set by the first.
    Fit.engine_failed = false;
    std::vector<float> x = {2.0f}, fvec(5, 3.0f);
    int iflag = iflag_in;
    LM_Model_Function(5, 1, x, fvec, iflag);
    EXPECT_EQ(iflag, -1) << iflag_in;
    EXPECT_TRUE(Fit.engine_failed);
  }
  EXPECT_TRUE(screen.Has(" => Error calculating spectrum, please check the input parameters"));
}

TEST(StavelModelFunction, ObservedPointsMustBeTheCalculatedGridWithoutAberrations) {
  stavel_test::Screen_Capture screen;
  Fresh();
  stavel::Run.th2_min_deg = 10.0f, stavel::Run.d_theta_deg = 0.5f, stavel::Run.th2_max_deg = 12.0f;
  // The calculated grid runs from 10 to 12 in steps of 0.5: 2 / 0.5 + 1 = 5 points.
  Eng.n_points = 5;
  Observed.exp_pattern = Pattern(5, 10.0f, 0.5f, 1.0f);
  EXPECT_TRUE(Check_Observed_Grid());
  Observed.exp_pattern.x[3] += 0.1f;  // an uneven step
  EXPECT_FALSE(Check_Observed_Grid());
  EXPECT_TRUE(screen.Has("is not on the calculated 2theta grid"));
  Observed.exp_pattern = Pattern(4, 10.0f, 0.5f, 1.0f);  // a user range longer than the pattern
  EXPECT_FALSE(Check_Observed_Grid());
  // With aberrations the spectrum is resampled at every observed point.
  Average.aberrations = true;
  // The observed pattern is still the four-point one refused just above; only the aberration flag
  // has changed.
  EXPECT_TRUE(Check_Observed_Grid());
  Average.aberrations = false;
}

TEST(StavelModelFunction, AberrationsResampleTheSpectrumAtTheShiftedAngles) {
  Fresh();
  stavel::Run.th2_min_deg = 10.0f, stavel::Run.d_theta_deg = 0.01f;
  Eng.n_points = 1001;
  for (int j = 1; j <= 1001; ++j) {
    const double t = 10.0 + 0.01 * (j - 1);
    // A straight line is reproduced by interpolation between grid points, so the small tolerance
    // is left for rounding. The first observed point, 11.0, is read at 11.0 - 0.05 = 10.95, which
    // gives 33.85.
    Eng.brd_spectrum[j] = 3.0 * t + 1.0;
  }
  Observed.exp_pattern = Pattern(50, 11.0f, 0.1f, 1.0f);
  Model.zero_shift = 0.05f;
  // The result overwrites the spectrum it was read from: entries 1 to 50 belong to the observed
  // points afterwards, no longer to the engine's grid.
  Resample_With_Aberrations();
  for (int i = 1; i <= 50; ++i) EXPECT_NEAR(Eng.brd_spectrum[i], 3.0 * (11.0 + 0.1 * (i - 1) - 0.05) + 1.0, 2e-3) << i;
}

TEST(StavelBackgroundPatterns, IntensitiesAndReflectionsOfEachPattern) {
  stavel_test::Screen_Capture screen;
  Fresh();
  const auto dir = stavel_test::Fresh_Folder("bgr_patterns");
  {
    // The streams live in an inner block, so the files are flushed and closed before the reader
    // opens them.
    std::ofstream ten(dir / "ten.pat"), one(dir / "one.pat"), hkl(dir / "p.hkl");
    ten << "10 0.5 40\n";
    one << "10.0 0.5 40.0\n";
    // The same 60 intensities are written ten to a line and one to a line; both layouts must read
    // alike.
    for (int i = 1; i <= 60; ++i) {
      ten << 100 + i << (i % 10 == 0 ? "\n" : " ");
      one << 100 + i << "\n";
    }
    hkl << "reflections\nof the phase\nh k l m d 2theta\n";
    for (int r = 1; r <= 50; ++r)
      hkl << "  " << r % 3 << " " << r % 2 << " " << r << "  2  1.2345  " << 10.0 + r * 0.5 << "\n";
  }
  Observed.exp_pattern = Pattern(60, 10.0f, 0.5f, 1.0f);
  Model.n_bgr_patt = 2;
  Model.bgr_patt = true;
  Model.bgr_file[1] = (dir / "ten.pat").string(), Model.hkl_file[1] = (dir / "p.hkl").string();
  Model.bgr_file[2] = (dir / "one.pat").string(), Model.hkl_file[2] = "";
  ASSERT_TRUE(Read_Background_Patterns()) << screen.All();
  for (int i = 1; i <= 60; ++i) {
    EXPECT_FLOAT_EQ(Observed.bgr_int(i, 1), 100.0f + i);
    EXPECT_FLOAT_EQ(Observed.bgr_int(i, 2), 100.0f + i);
  }
  ASSERT_EQ(Observed.bgr_n_refl[1], 50);  // 53 lines, three of them the header
  EXPECT_EQ(Observed.bgr_n_refl[2], 0);
  // Patterns count from 1, but the reflections within a pattern count from 0, so the fiftieth
  // reflection is entry 49.
  EXPECT_EQ(Observed.bgr_refl[1][49].l, 50);
  EXPECT_FLOAT_EQ(Observed.bgr_refl[1][0].two_theta, 10.5f);

  // The profile file lists the pattern with a reflection file as phase 2, below the main phase.
  Model.zero_shift = 0.1f;
  Diffraction_Pattern p = Pattern(60, 10.0f, 0.5f, 320.0f);  // f = 320: q = 20
  std::ostringstream out;
  Write_Profile_File(p, out);
  std::istringstream in(out.str());
  std::string line;
  std::getline(in, line);
  std::getline(in, line);
  EXPECT_EQ(line.substr(0, 3), "  2");
  std::getline(in, line);
  EXPECT_EQ(line, "     0    50     0     0     0");
  std::vector<std::string> markers;
  // Reflection rows are recognised by a bracket after a tab; the head line has one too and is left
  // out by its "(hkl)".
  while (std::getline(in, line))
    if (line.find("\t(") != std::string::npos && line.find("(hkl)") == std::string::npos) markers.push_back(line);
  ASSERT_EQ(markers.size(), 50u);
  // The first reflection, at 10.5, is drawn at 10.6 because the zero shift is added to the
  // markers, the reverse of the resampling, where it is subtracted. The height is -320 / 16 = -20.
  EXPECT_EQ(markers[0], "     10.6000\t        \t        \t        \t        \t     -20\t(  1  1  1)\t  0  1");

  // A file short of intensities, or a malformed reflection line, is named and refused.
  std::ofstream(dir / "short.pat") << "1 2 3\n1 2 3\n";
  Model.bgr_file[2] = (dir / "short.pat").string();
  EXPECT_FALSE(Read_Background_Patterns());
  EXPECT_TRUE(screen.Has("short.pat: fewer intensities than the observed pattern has points"));
  std::ofstream(dir / "bad.hkl") << "a\nb\nc\n1 1 x 2 1.0 20.0\n";
  // Pattern 2 gets its complete file back, so that the reflection file is the only reason left for
  // a refusal.
  Model.bgr_file[2] = (dir / "one.pat").string();
  Model.hkl_file[1] = (dir / "bad.hkl").string();
  EXPECT_FALSE(Read_Background_Patterns());
  EXPECT_TRUE(screen.Has("bad.hkl: unreadable reflection line"));
}

TEST(StavelProfileFile, AverageCellMarkersAndNinePhases) {
  stavel_test::Screen_Capture screen;
  Fresh();
  Eng.lambda = 1.5406;
  stavel::Run.th2_max_deg = 60.0f;
  Average.aver_cell_given = true;
  quellix::metrics::Set_Cell_From_Parameters({3.52f, 3.52f, 3.52f}, {90.0f, 90.0f, 90.0f}, Average.aver_cell);
  quellix::spacegroups::Set_SpaceGroup("F m -3 m", Average.aver_spg);
  Average.aver_spg_given = true;
  Diffraction_Pattern p = Pattern(10, 20.0f, 4.0f, 10.0f);
  std::ostringstream out;
  Write_Profile_File(p, out);
  // Markers to 62 degrees: 111 at 44.5 and 200 at 51.9 of fcc nickel.
  EXPECT_EQ(Phases.n_refl[1], 2) << out.str();
  EXPECT_NE(out.str().find("     44.5477\t"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("\t(  2  0  0)\t  0  1"), std::string::npos) << out.str();
  EXPECT_TRUE(screen.Has(" => Writting Bragg positions ... "));
  // Without the average cell the main phase has no reflections, which is the leading 0 in the
  // counts below.
  Average = Average_Settings();
  // Eight background patterns with reflection files and the main phase: counts on two lines.
  Model.bgr_patt = true;
  Model.n_bgr_patt = 8;
  Observed.bgr_n_refl.Resize(8, 1);
  Observed.bgr_refl.Resize(8, {Observed_Data::Reflection{1, 0, 0, 30.0f}});
  for (int b = 1; b <= 8; ++b) Model.hkl_file[b] = "p.hkl";
  std::ostringstream nine;
  Write_Profile_File(p, nine);
  std::istringstream in(nine.str());
  std::string line;
  std::getline(in, line);
  std::getline(in, line);
  EXPECT_EQ(line.substr(0, 3), "  9");
  std::getline(in, line);
  // Nine phases need nine counts, but a line takes eight: the main phase and seven patterns,
  // followed by their eight zeros. The next line holds the ninth count, its zero and the number of
  // excluded regions.
  EXPECT_EQ(line, "     0     1     1     1     1     1     1     1     0     0     0     0     0     0     0     0");
  std::getline(in, line);
  EXPECT_EQ(line, "     1     0     0");
}

TEST(StavelStreaks, RefinedControlFileReplacesTheOriginal) {
  const auto dir = stavel_test::Fresh_Folder("replace");
  const std::string stem = (dir / "run").string();
  // Neither control file exists yet, so there is nothing to put in place.
  EXPECT_FALSE(Replace_Control_File(stem));
  std::ofstream(stem + ".flts") << "old\n";
  std::ofstream(stem + "_new.flts") << "TITLE\n  refined\n" << std::string(300, 'x') << "\n";
  ASSERT_TRUE(Replace_Control_File(stem));
  // Lines are cut at 256 characters on the way: the 300 written come back as 256.
  EXPECT_EQ(stavel_test::Read_File(stem + ".flts"), "TITLE\n  refined\n" + std::string(256, 'x') + "\n");
}

TEST(StavelProfileFile, AverageCellFromTheStackingVectors) {
  stavel_test::Screen_Capture screen;
  Fresh();
  Eng.cell_a = 2.5, Eng.cell_b = 2.5, Eng.cell_c = 2.0412, Eng.cell_gamma = 120.0 * Eng.deg2rad;
  // The steps 1 -> 2 and 2 -> 1 (the sequence closes on its first type).
  Eng.Rx[2][1] = 1.0 / 3.0, Eng.Ry[2][1] = 2.0 / 3.0, Eng.Rz[2][1] = 1.0;
  // The first index is the layer type stepped to and the second the one stepped from, so this is
  // the step 2 -> 1.
  Eng.Rx[1][2] = 2.0 / 3.0, Eng.Ry[1][2] = 1.0 / 3.0, Eng.Rz[1][2] = 1.0;
  bool ok = false;
  // The sequence counts from 1 and its entry 0 is not used: 1, 2, 1 makes two steps. Their sum is
  // (1/3 + 2/3, 2/3 + 1/3, 1 + 1) = (1, 1, 2).
  Calc_Average_C_Vector(2, {0, 1, 2, 1}, ok);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(screen.Has(" => The average c vector is      1.00000     1.00000     2.00000")) << screen.All();
  // v = a + b + 2c: |v|^2 = a^2 + b^2 + 2ab cos(gamma) + 4 c^2.
  const double expected_c =
      std::sqrt(2.5 * 2.5 * 2 + 2 * 2.5 * 2.5 * std::cos(120.0 * Eng.deg2rad) + 4 * 2.0412 * 2.0412);
  // The value is sqrt(12.5 - 6.25 + 16.666), about 4.787 Angstrom. It is longer than two layer
  // heights, 4.0824, because the vector leans by a + b.
  EXPECT_NEAR(Average.aver_cell_par[2], expected_c, 1e-4);
  EXPECT_NEAR(Average.aver_cell_ang[2], 120.0, 1e-4);
  EXPECT_NEAR(Average.aver_cell.Lengths[2], expected_c, 1e-4);
  EXPECT_TRUE(screen.Has(" => The average cell is:"));
  Average = Average_Settings();
}

TEST(StavelModelFunction, FullEvaluationsListImprovementsAndReportsListTheLastValues) {
  stavel_test::Build_Two_Layer_Model();
  ASSERT_TRUE(stavel_test::Prepare_Model());
  // Fresh cannot be used here: it resets the engine and would wipe the model just built. The other
  // globals are cleared one by one instead.
  Reset_Layer_Stack_Model();
  Reset_Observed_Data();
  Reset_Fit_State();
  Experimental = Experimental_Settings();
  stavel::Run = Run_Settings();
  stavel::Run.th2_min_deg = 20.0f, stavel::Run.d_theta_deg = 0.1f;
  // The engine's step is in theta and the run's in 2theta, so 0.05 here matches 0.1 above: 20 /
  // 0.1 + 1 = 201 points.
  Eng.th2_min = 20.0 * Eng.deg2rad, Eng.th2_max = 40.0 * Eng.deg2rad, Eng.d_theta = 0.05 * Eng.deg2rad;
  Eng.n_points = 201;
  Eng.broad_type = 0;
  Observed.exp_pattern = Pattern(201, 20.0f, 0.1f, 50.0f);
  Model.n_occ = 1;
  Model.occ_name[1] = "Scale_Factor";
  Model.occ_code[1] = 1;
  Model.occ_mult_eng[1] = 1.0f;
  Model.occ_val[1] = Model.par_val[1] = 1.0f;
  Codes.n_par = 1;
  std::ostringstream listing;
  Fit.listing = &listing;
  Fit.nprint = -1;  // the listing lines go to the screen too
  Fit.x_prev[1] = 1.0f;
  stavel_test::Screen_Capture screen;
  std::vector<float> fvec(201, 0.0f);
  int iflag = 1;
  LM_Model_Function(201, 1, std::vector<float>{1.0f}, fvec, iflag);
  ASSERT_EQ(iflag, 1);
  EXPECT_EQ(Eng.n_calls, 1);
  const float chi2_first = Fit.chi2_cur;
  // The same point again: the same chi-square, nothing listed.
  LM_Model_Function(201, 1, std::vector<float>{1.0f}, fvec, iflag);
  EXPECT_FLOAT_EQ(Fit.chi2_cur, chi2_first);
  // A Jacobian point moves neither the previous vector nor the count.
  iflag = 2;
  LM_Model_Function(201, 1, std::vector<float>{1.5f}, fvec, iflag);
  // Three calls have been made, but only the two full evaluations count. The trial value 1.5 is
  // kept in new_val, while x_prev stays at the last full point.
  EXPECT_EQ(Eng.n_calls, 2);
  EXPECT_FLOAT_EQ(Fit.x_prev[1], 1.0f);
  EXPECT_FLOAT_EQ(Fit.new_val[1], 1.5f);
  // Flag 0 asks for the report of the current state. It lists the value used last, 1.50000, even
  // though that came from a Jacobian point.
  iflag = 0;
  LM_Model_Function(201, 1, std::vector<float>{1.5f}, fvec, iflag);
  const std::string text = listing.str();
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 5)
      << text;  // one improvement: 3 rules/heads, 1 state, 1 iteration
  EXPECT_NE(
      text.find(" State(  1):  Scale_Factor               1.00000       1.00000       1.00000       0.00000    1"),
      std::string::npos)
      << text;
  EXPECT_NE(text.find(" => Iteration    0   R-Factor = "), std::string::npos);
  EXPECT_TRUE(screen.Has(" State(  1):  Scale_Factor"));
  EXPECT_TRUE(screen.Has("  ->  Scale_Factor               1.50000")) << screen.All();
  // The listing is a local stream, so the global pointer to it must be dropped before the test
  // ends.
  Fit.listing = nullptr;
}

TEST(StavelModelFunction, LaterEvaluationsRecomputeTheSpectrumOnlyForStructuralQuantities) {
  struct Case {
    const char* name;
    bool recomputed;
  };
  for (const Case c : {Case{"Scale_Factor", false}, Case{"Occ0101", true}, Case{"FW_110101", true}}) {
    stavel_test::Build_Two_Layer_Model();
    ASSERT_TRUE(stavel_test::Prepare_Model());
    Reset_Layer_Stack_Model();
    Reset_Observed_Data();
    Reset_Fit_State();
    Experimental = Experimental_Settings();
    stavel::Run = Run_Settings();
    stavel::Run.th2_min_deg = 20.0f, stavel::Run.d_theta_deg = 0.1f;
    Eng.th2_min = 20.0 * Eng.deg2rad, Eng.th2_max = 40.0 * Eng.deg2rad, Eng.d_theta = 0.05 * Eng.deg2rad;
    Eng.n_points = 201;
    Eng.broad_type = 0;
    Observed.exp_pattern = Pattern(201, 20.0f, 0.1f, 50.0f);
    Model.n_occ = 1;
    Model.occ_name[1] = c.name;
    Model.occ_code[1] = 1;
    Model.occ_mult_eng[1] = 1.0f;
    // Scale and occupancy start at 1 and the tensor component at 0, the value it has in the
    // model's 1 -> 1 transition.
    const float start = std::string(c.name) == "Scale_Factor" ? 1.0f : std::string(c.name) == "Occ0101" ? 1.0f : 0.0f;
    Model.occ_val[1] = Model.par_val[1] = start;
    Codes.n_par = 1;
    Fit.x_prev[1] = start;
    // The flags follow from the quantities being refined, so the names and codes must be set
    // before this call.
    Set_Refined_Quantity_Flags();
    stavel_test::Screen_Capture screen;
    std::vector<float> fvec(201, 0.0f);
    int iflag = 1;
    LM_Model_Function(201, 1, std::vector<float>{start}, fvec, iflag);
    ASSERT_EQ(iflag, 1) << c.name << screen.All();
    // A spectrum wiped after the first call stays wiped unless the quantity enters it.
    std::fill(Eng.spectrum.begin(), Eng.spectrum.end(), 0.0);
    LM_Model_Function(201, 1, std::vector<float>{start + 0.01f}, fvec, iflag);
    ASSERT_EQ(iflag, 1) << c.name;
    double sum = 0.0;
    // The sum is taken over the unbroadened spectrum, the array wiped above. For the scale factor
    // it stays 0, since the scale is applied later, when the pattern is calculated.
    for (int i = 1; i <= 201; ++i) sum += Eng.spectrum[i];
    EXPECT_EQ(sum > 0.0, c.recomputed) << c.name;
  }
}

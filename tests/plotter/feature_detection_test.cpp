// Automatic detection of peaks, shoulders, K-alpha-2 partners, satellites and background points
// on seeded synthetic patterns; the peak and background lists; the peaks handed to the fit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>

#include "../common/tool_process.h"
#include "feature_detection.h"
#include "operations_fixture.h"
#include "output_files.h"

using namespace vistrell;
using namespace plotter_test;

namespace {

class Detection : public Operations_Test {
 protected:
  // Loads a synthetic pattern and opens the plot window over its whole x range, since the
  // detection works on the window. The result refers to a member of the fixture, so the next call
  // overwrites what an earlier reference shows.
  const Synthetic_Pattern& Use(const std::string& name) {
    synthetic_ = Read_Synthetic(name);
    Load(synthetic_.pattern, "DATA", name);
    State().X_Plot_Min = synthetic_.pattern.x.front();
    State().X_Plot_Max = synthetic_.pattern.x.back();
    return synthetic_;
  }
  // Distance from x to the nearest detected peak.
  float Nearest_Peak(float x) const {
    // With an empty peak list this large start value is returned, so the distance checks fail
    // instead of passing by accident. Peak_List counts from 1.
    float best = 1e30f;
    for (int i = 1; i <= State().N_Peaks; ++i) best = std::min(best, std::fabs(State().Peak_List[i].x - x));
    return best;
  }
  // Rows of a detection file as numpy.loadtxt reads them, printed back by the oracle.
  std::vector<std::vector<double>> Loadtxt(const std::string& file) {
    // ndmin=2 keeps a file with one row as a row of columns instead of a flat array. The values
    // are printed with five decimals, so callers have to allow for that rounding.
    std::vector<std::vector<double>> rows;
    const int status =
        quellix::testing_support::Run_Tool(folder_, "/usr/bin/python3",
                                           {"-c",
                                            "import numpy, sys\na = numpy.loadtxt(sys.argv[1], comments='!', ndmin=2)\n"
                                            "for r in a: print(' '.join('%.5f' % v for v in r))",
                                            file});
    // The tool's output is read from screen.txt in the test folder. This is an EXPECT because an
    // ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(status, 0) << quellix::testing_support::Read_Text_File(folder_ / "screen.txt");
    std::istringstream in(quellix::testing_support::Read_Text_File(folder_ / "screen.txt"));
    for (std::string line; std::getline(in, line);) {
      std::istringstream w(line);
      std::vector<double> r;
      for (double v; w >> v;) r.push_back(v);
      rows.push_back(r);
    }
    return rows;
  }
  Synthetic_Pattern synthetic_;
};

TEST_F(Detection, ResolvedPeaksWithinOneStepAndTheShoulderFound) {
  const auto& s = Use("detection_peaks.xy");
  std::string message;
  ASSERT_EQ(Run_Peak_Detection(message), 0) << message;
  ASSERT_GE(State().N_Peaks, 6);
  const float step = 0.02f;
  // The last centre is the shoulder, so this loop stops before it. Writing the bound as k + 1 also
  // avoids an unsigned wrap if the list of centres is empty.
  for (std::size_t k = 0; k + 1 < s.centres.size(); ++k) EXPECT_LE(Nearest_Peak(s.centres[k]), step) << s.centres[k];
  // The shoulder gets three steps, 0.06, where a resolved peak gets 0.02.
  EXPECT_LE(Nearest_Peak(s.centres.back()), 3 * step) << "shoulder";
  for (int i = 1; i < State().N_Peaks; ++i) EXPECT_LE(State().Peak_List[i].x, State().Peak_List[i + 1].x);
  // "peak.aps": the three header lines, then the list as numpy reads it.
  const auto lines = Lines_Of("peak.aps");
  // std::ssize gives a signed size, which compares with the int counter without a sign mismatch.
  ASSERT_EQ(std::ssize(lines), 3 + State().N_Peaks);
  EXPECT_EQ(lines[0], "! Data file: detection_peaks.xy");
  EXPECT_EQ(lines[1], "! Format:    XYDATA");
  EXPECT_EQ(lines[2], "! peak_position   peak_intensity   background");
  const auto rows = Loadtxt("peak.aps");
  ASSERT_EQ(std::ssize(rows), State().N_Peaks);
  for (int i = 1; i <= State().N_Peaks; ++i) {
    const auto& e = State().Peak_List[i];
    // The relative part allows for about six significant digits in the file and the absolute part
    // for the five decimals printed by Loadtxt. For a value of 1000 the tolerance is 0.006 +
    // 0.00001.
    EXPECT_NEAR(rows[i - 1][0], e.x, 6e-6 * std::fabs(e.x) + 1e-5);
    EXPECT_NEAR(rows[i - 1][1], e.y, 6e-6 * std::fabs(e.y) + 1e-5);
    EXPECT_NEAR(rows[i - 1][2], e.background, 6e-6 * std::fabs(e.background) + 1e-5);
  }
}

TEST_F(Detection, BackgroundPointsLieWithinThreeSigmaOfTheLine) {
  Use("detection_peaks.xy");
  std::string message;
  ASSERT_EQ(Run_Background_Detection(message), 0) << message;
  const int n = State().N_Background_Points;
  ASSERT_GE(n, 20);
  for (int i = 1; i <= n; ++i) {
    const auto& p = State().Bkg_Point_List[i];
    // The straight background under the synthetic peaks, with the square root of the counts as its
    // sigma. At x = 10 the line is 40 and a point may lie up to 18.97 away; at x = 50 it is 60 and
    // the limit is 23.2.
    const float line = 40.0f + 0.5f * (p.x - 10.0f);
    EXPECT_LT(std::fabs(p.y - line), 3.0f * std::sqrt(line)) << p.x;
  }
  const auto lines = Lines_Of("background.xy");
  ASSERT_EQ(std::ssize(lines), 3 + n);
  EXPECT_EQ(lines[2], "! position      background_value");
  const auto rows = Loadtxt("background.xy");
  ASSERT_EQ(std::ssize(rows), n);
  for (int i = 1; i <= n; ++i) {
    EXPECT_NEAR(rows[i - 1][0], State().Bkg_Point_List[i].x, 1e-4);
    EXPECT_NEAR(rows[i - 1][1], State().Bkg_Point_List[i].y, 1e-4);
  }
}

TEST_F(Detection, KAlpha2PartnersAreRemovedForCopperDoublets) {
  const auto& s = Use("detection_doublets.xy");
  std::string message;
  // The same pattern is searched twice with only the peak type changed, so the drop in the count
  // comes from the doublet rule. The two checks on the count together mean six peaks for type 1
  // and three for type 2.
  State().Peak_Type = 1;
  ASSERT_EQ(Run_Peak_Detection(message), 0) << message;
  const int single = State().N_Peaks;
  State().Peak_Type = 2;
  ASSERT_EQ(Run_Peak_Detection(message), 0) << message;
  EXPECT_EQ(State().N_Peaks, single - 3);
  ASSERT_EQ(State().N_Peaks, 3);
  for (float c : s.centres) EXPECT_LE(Nearest_Peak(c), 0.01f) << c;
  EXPECT_FLOAT_EQ(State().Fit_Lambda1, 1.540599f);
  EXPECT_FLOAT_EQ(State().Fit_Lambda2, 1.54439f);
  EXPECT_FLOAT_EQ(State().Fit_Ka2_Ka1_Ratio, 0.5f);
}

TEST_F(Detection, SatellitesComeFromObservedMinusCalculated) {
  const auto& s = Use("detection_satellites.xy");
  std::string message;
  ASSERT_EQ(Run_Satellite_Detection(message), 0) << message;
  // The two strongest net peaks of the working curve are the satellites; the noise left at the
  // main peaks gives only weaker ones.
  ASSERT_GE(State().N_Peaks, 2);
  // The net height comes first in the pair, so sorting the pairs orders them by height and the
  // position only breaks ties.
  std::vector<std::pair<float, float>> net;
  for (int i = 1; i <= State().N_Peaks; ++i) {
    const auto& e = State().Peak_List[i];
    net.emplace_back(e.y - e.background, e.x);
  }
  // Sorting through reverse iterators puts the largest net height at index 0.
  std::sort(net.rbegin(), net.rend());
  for (float c : s.centres)
    EXPECT_TRUE(std::fabs(net[0].second - c) <= 0.02f || std::fabs(net[1].second - c) <= 0.02f) << c;
}

TEST_F(Detection, TooFewWindowPointsAndTooManyPeaksLeaveTheListsAlone) {
  // A noise-free comb of 350 narrow peaks on a flat base: more than the list holds.
  std::vector<float> x(7000), y(7000);
  // The comb repeats every 20 points, and d runs from -10 to 9 within a tooth. At i = 10, d is 0
  // and y is 1100; at i = 0, d is -10 and y is practically the base of 100. 7000 / 20 gives the
  // 350 peaks.
  for (int i = 0; i < 7000; ++i) {
    x[i] = 0.01f * i;
    const int d = i % 20 - 10;
    y[i] = 100.0f + 1000.0f * std::exp(-0.5f * d * d);
  }
  Load(Make_Pattern(x, y), "DATA", "comb.dat");
  // Recognisable entries are put in the lists first, so the checks after each refused run can tell
  // an untouched list from one that was cleared or partly filled.
  State().N_Peaks = 1;
  State().Peak_List[1] = {5.0f, 6.0f, 7.0f};
  State().N_Background_Points = 1;
  State().X_Plot_Min = 0.0f;
  State().X_Plot_Max = 70.0f;
  std::string message;
  EXPECT_EQ(Run_Peak_Detection(message), -1);
  EXPECT_EQ(message, "Maximum number of peaks reached!");
  EXPECT_EQ(State().N_Peaks, 1);
  EXPECT_EQ(State().Peak_List[1].x, 5.0f);
  State().X_Plot_Min = 1.0f;
  // With a spacing of 0.01 the window takes in 1.00, 1.01 and 1.02.
  State().X_Plot_Max = 1.025f;  // three points
  // The three functions have the same signature, so the list holds plain function pointers. Each
  // must refuse the small window with the same text, including its leading space.
  for (auto run : {Run_Peak_Detection, Run_Background_Detection, Run_Satellite_Detection}) {
    EXPECT_EQ(run(message), -1);
    EXPECT_EQ(message, " The number of determined background points is too low, peak search impossible!");
  }
  State().X_Plot_Min = 1.001f;  // no point at all
  State().X_Plot_Max = 1.005f;
  EXPECT_EQ(Run_Background_Detection(message), -1);
  EXPECT_EQ(State().N_Peaks, 1);
  EXPECT_EQ(State().N_Background_Points, 1);
}

// The ratio is taken above the background. The first peak is 1100 - 100 = 1000 high, so a second
// height of 500 gives 0.5 and the partner goes for types 2 and 3, while 750 gives 0.75 and both
// stay. Types 1 and 5 keep both even at 0.5.
TEST_F(Detection, DoubletRuleByHeightRatioAndPeakType) {
  struct Case {
    int type;
    float second_height;
    int kept;
  } cases[] = {{2, 500.0f, 1}, {2, 750.0f, 2}, {1, 500.0f, 2}, {3, 500.0f, 1}, {5, 500.0f, 2}};
  for (const auto& c : cases) {
    State().Peak_Type = c.type;
    // For a line at 40 degrees with wavelength 1.540599, the same reflection with 1.54439 falls
    // near 40.103, so the second position fits a doublet partner.
    State().Peak_Pos = {40.000f, 40.104f};
    State().Peak_Int = {1100.0f, 100.0f + c.second_height};
    State().Peak_Bkg = {100.0f, 100.0f};
    // The count goes in as the number of filled entries and comes back as the number kept. The
    // stronger first line must stay at index 0.
    int count = 2;
    Remove_Ka2_Doublets(count);
    EXPECT_EQ(count, c.kept) << c.type << " " << c.second_height;
    EXPECT_EQ(State().Peak_Pos[0], 40.0f);
  }
}

TEST_F(Detection, AForeignResultFileIsKeptUnlessTheUserAgrees) {
  Use("detection_doublets.xy");
  // Puts a file without the detection's header lines under the result name. This test has set no
  // question yet, so the run must stop with "Cancelled", keep the text and leave the peak list
  // empty.
  std::ofstream("peak.aps") << "notes of another program\n";
  std::string message;
  EXPECT_EQ(Run_Peak_Detection(message), -1);
  EXPECT_EQ(message, "Cancelled");
  EXPECT_EQ(Lines_Of("peak.aps"), std::vector<std::string>{"notes of another program"});
  EXPECT_EQ(State().N_Peaks, 0);
  std::string asked;
  // The lambda holds a reference to the local variable asked, so the question is taken out again
  // before the test ends.
  Set_Replace_Question([&](const std::string& name) {
    asked = name;
    return true;
  });
  EXPECT_EQ(Run_Peak_Detection(message), 0) << message;
  Set_Replace_Question({});
  EXPECT_EQ(asked, "peak.aps");
  EXPECT_EQ(std::ssize(Lines_Of("peak.aps")), 3 + State().N_Peaks);
  // Our own file is replaced without a question.
  EXPECT_EQ(Run_Peak_Detection(message), 0) << message;
}

// The range 0 to 24 is split into four segments of width 6. The lowest points lie at x = 2, 16 and
// 20, in the first, third and fourth segments, so three points must come back for the four asked.
TEST(DetermineBackgroundPoints, AnEmptySegmentGivesNoPointInsteadOfTheLastOneAgain) {
  Reset_Plotter_State();
  State().Bkg_Threshold = 0.05f;
  // 16 window points with a gap: the second of the four segments (6 to 12) holds none.
  std::vector<float> x{0, 1, 2, 3, 4, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 24};
  std::vector<float> y(16, 50.0f);
  y[2] = 40.0f;
  y[8] = 41.0f;
  y[12] = 42.0f;
  std::vector<float> d1(30, 0.0f);
  d1[29] = 10.0f;  // the largest change of d1 sets the flatness threshold
  // Passed in as the number of segments wanted and returned as the number of points found.
  int count = 4;
  Determine_Background_Points(x, y, 16, d1, 30, count);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(State().Bkg_X[0], 2.0f);
  EXPECT_EQ(State().Bkg_X[1], 16.0f);
  EXPECT_EQ(State().Bkg_X[2], 20.0f);
  // The stored y is the mean of the lowest point and its two neighbours, 46.67 here, while the
  // stored x is that of the lowest point itself.
  EXPECT_FLOAT_EQ(State().Bkg_Y[0], (50.0f + 40.0f + 50.0f) / 3.0f);
  // These tests have no fixture to clean up, and the plotter state is global, so it is reset by
  // hand for the tests that follow.
  Reset_Plotter_State();
}

TEST(SortPointsByX, OneEntryStaysAndADescendingListComesBackAscending) {
  float x1 = 3.0f, y1 = 4.0f;
  // Single variables are passed as arrays of length one, so the sort must not touch a neighbouring
  // element.
  Sort_Points_By_X(&x1, &y1, 1);
  EXPECT_EQ(x1, 3.0f);
  Reset_Plotter_State();
  auto& st = State();
  st.N_Peaks = 3;
  // Each row carries matching numbers, x = 10k, y = k and background = 0.1k. After the sort, entry
  // i must hold the row for k = i, which proves that the columns move together.
  st.Peak_List[1] = {30.0f, 3.0f, 0.3f};
  st.Peak_List[2] = {20.0f, 2.0f, 0.2f};
  st.Peak_List[3] = {10.0f, 1.0f, 0.1f};
  Sort_Peak_List();
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(st.Peak_List[i].x, 10.0f * i);
    EXPECT_EQ(st.Peak_List[i].y, 1.0f * i);
    EXPECT_FLOAT_EQ(st.Peak_List[i].background, 0.1f * i);
  }
  st.N_Background_Points = 2;
  st.Bkg_Point_List[1] = {9.0f, 1.0f};
  st.Bkg_Point_List[2] = {8.0f, 2.0f};
  Sort_Background_List();
  EXPECT_EQ(st.Bkg_Point_List[1].x, 8.0f);
  EXPECT_EQ(st.Bkg_Point_List[1].y, 2.0f);
  Reset_Plotter_State();
}

class PeaksForFit : public Operations_Test {
 protected:
  // Gaussians of sigma 0.02, 0.03, 0.04 on 20 counts, step 0.01 from 20 to 60 (their half
  // widths within the ten steps searched).
  void Load_Gaussians(const std::string& scat_var = "2theta") {
    std::vector<float> x, y;
    // x is computed from the index, not by adding steps, so rounding errors do not build up over
    // the 4001 points.
    for (int i = 0; i <= 4000; ++i) {
      const float xv = 20.0f + 0.01f * i;
      float yv = 20.0f;
      // The first pair spells out its type, and the bare braces after it take the same one. The
      // widest peak, sigma 0.04, has a half width at half height of 0.047, or 4.7 steps.
      for (auto [c, s] : {std::pair{30.0f, 0.02f}, {40.0f, 0.03f}, {50.0f, 0.04f}})
        yv += 1000.0f * std::exp(-0.5f * (xv - c) * (xv - c) / (s * s));
      x.push_back(xv);
      y.push_back(yv);
    }
    auto p = Make_Pattern(x, y);
    p.scat_var = scat_var;
    Load(p, "DATA", "g.dat");
    State().X_Plot_Min = 20.0f;
    State().X_Plot_Max = 60.0f;
  }
};

TEST_F(PeaksForFit, GaussianWidthsAreTwoRootTwoLnTwoSigmaWithinAStep) {
  Load_Gaussians();
  auto& st = State();
  st.N_Peaks = 3;
  st.Peak_List[1] = {30.0f, 1020.0f, 20.0f};
  st.Peak_List[2] = {40.0f, 1020.0f, 20.0f};
  st.Peak_List[3] = {50.0f, 1020.0f, 20.0f};
  Add_Peaks_For_Fit();
  ASSERT_EQ(st.Fit_N_Peaks, 3);
  // The factor is 2.3548, which makes the expected widths 0.0471, 0.0706 and 0.0942.
  const float k = 2.0f * std::sqrt(2.0f * std::log(2.0f));
  const float sigmas[] = {0.02f, 0.03f, 0.04f};
  for (int i = 1; i <= 3; ++i) {
    const auto& f = st.Fit_Peaks[i];
    EXPECT_NEAR(f.fwhm, k * sigmas[i - 1], 0.01f) << i;
    EXPECT_TRUE(f.defined);
    EXPECT_TRUE(f.half_defined);
    EXPECT_FLOAT_EQ(f.half_x, f.position - f.fwhm / 2.0f);
    // Half height is measured from the background: 20 + (1020 - 20) / 2 = 520.
    EXPECT_FLOAT_EQ(f.half_y, 520.0f);
  }
  // No background points: the plot range's ends become the two points and the range.
  ASSERT_EQ(st.N_Background_Points, 2);
  EXPECT_EQ(st.Bkg_Point_List[1].x, 20.0f);
  EXPECT_EQ(st.Bkg_Point_List[2].x, 60.0f);
  EXPECT_FLOAT_EQ(st.Bkg_Point_List[1].y, st.PAT[1].y.front());
  EXPECT_FLOAT_EQ(st.Bkg_Point_List[2].y, st.PAT[1].y.back());
  EXPECT_TRUE(st.Fit_Range_Low_Set && st.Fit_Range_High_Set);
  EXPECT_EQ(st.Fit_Range_High.x, 60.0f);
}

TEST_F(PeaksForFit, AFailedWidthTakesTheMeanAndItsHalfPointLiesLeftOfThePeak) {
  Load_Gaussians();
  auto& st = State();
  st.N_Peaks = 3;
  st.Peak_List[1] = {30.0f, 1020.0f, 20.0f};
  st.Peak_List[2] = {75.0f, 1020.0f, 20.0f};  // outside the pattern: width -1
  st.Peak_List[3] = {50.0f, 1020.0f, 20.0f};
  // One background point spans no range: treated as none.
  st.N_Background_Points = 1;
  st.Bkg_Point_List[1] = {33.0f, 20.0f};
  Add_Peaks_For_Fit();
  // Only the two measured widths enter the mean, about (0.0471 + 0.0942) / 2 = 0.0706. The -1 of
  // the failed peak must not, or its half point would move. That point then lies near 74.965.
  const float mean = (st.Fit_Peaks[1].fwhm + st.Fit_Peaks[3].fwhm) / 2.0f;
  EXPECT_FLOAT_EQ(st.Fit_Peaks[2].fwhm, mean);
  EXPECT_LT(st.Fit_Peaks[2].half_x, 75.0f);
  EXPECT_FLOAT_EQ(st.Fit_Peaks[2].half_x, 75.0f - mean / 2.0f);
  EXPECT_EQ(st.N_Background_Points, 2);
  EXPECT_LT(st.Fit_Range_Low.x, st.Fit_Range_High.x);
}

TEST_F(PeaksForFit, OtherScatteringVariablesKeepTheWidthsAndACancelledDialogChangesNothing) {
  Load_Gaussians("d-space");
  auto& st = State();
  st.N_Peaks = 1;
  st.Peak_List[1] = {30.0f, 1020.0f, 20.0f};
  // Marker values that no width search on this pattern would give. They must survive, while the
  // position is still taken from the peak list.
  st.Fit_Peaks[1].fwhm = 0.7f;
  st.Fit_Peaks[1].half_x = 1.5f;
  Add_Peaks_For_Fit();
  EXPECT_EQ(st.Fit_Peaks[1].fwhm, 0.7f);
  EXPECT_EQ(st.Fit_Peaks[1].half_x, 1.5f);
  EXPECT_EQ(st.Fit_Peaks[1].position, 30.0f);
  // Empty peak list, dialog cancelled: no box, the fit list as it was.
  st.N_Peaks = 0;
  st.Fit_N_Peaks = 1;
  bool shown = false;
  // The first function answers whether to run the detection, the second receives a message to
  // show. Fit_N_Peaks was set to 1 so that a cleared or refilled list would be noticed.
  Add_Peaks_For_Fit([] { return false; }, [&](const std::string&) { shown = true; });
  EXPECT_FALSE(shown);
  EXPECT_EQ(st.Fit_N_Peaks, 1);
  // Confirmed: the detection runs over the plot range and fills both lists.
  Add_Peaks_For_Fit([] { return true; }, [&](const std::string&) { shown = true; });
  EXPECT_FALSE(shown);
  EXPECT_EQ(st.Fit_N_Peaks, 3);
  EXPECT_EQ(st.N_Peaks, 3);
}

}  // namespace

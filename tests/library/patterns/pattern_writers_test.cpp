// The writers read back through the library's readers, and the pattern operations: peak width,
// merge, background estimation, noisy points, backgrounds from points and polynomials, ISIS.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "pattern_support.h"
#include "patterns/background_points.h"
#include "patterns/column_formats.h"
#include "patterns/isis_patterns.h"
#include "patterns/pattern_file.h"
#include "patterns/pattern_utilities.h"
#include "patterns/pattern_writers.h"

namespace quellix::patterns {
namespace {

using pattern_tests::File_Lines;
using pattern_tests::Fixture;
using pattern_tests::Write_Temp;
using testing_support::Unique_Temp_Path;

Diffraction_Pattern Ramp(int n, float x0, float step) {
  Diffraction_Pattern p;
  Allocate_Diffraction_Pattern(p, n);
  for (int i = 0; i < n; ++i) {
    const std::size_t k = i;
    p.x[k] = x0 + static_cast<float>(i) * step;
    p.y[k] = 100.0f + 10.0f * static_cast<float>(i);
    p.sigma[k] = p.y[k];
  }
  p.n_points = n;
  p.x_min = x0;
  p.x_max = p.x[n - 1];
  p.step = step;
  p.constant_step = true;
  p.title = "ramp";
  p.scat_var = "2theta";
  p.t_sample = 12.5f;
  p.t_setting = 13.0f;
  Set_Intensity_Range(p);
  return p;
}

TEST(Pattern_Writers, Each_Writer_Reads_Back) {
  Diffraction_Pattern p = Ramp(25, 10.0f, 0.05f);
  p.y[5] = 12345678.0f;  // a value that fills its field must not touch the next one
  p.sigma[5] = p.y[5];
  Set_Intensity_Range(p);
  const std::vector<float> written = p.y;

  const std::string xys = Unique_Temp_Path("round", ".xys");
  Write_Pattern_XYS(xys, p);
  ASSERT_FALSE(Pattern_Error);
  Diffraction_Pattern a;
  Read_Pattern_File(xys, a, std::string_view("XYSIGMA"));
  ASSERT_FALSE(Pattern_Error) << Pattern_Error_Message;
  ASSERT_EQ(a.n_points, 25);
  EXPECT_FLOAT_EQ(a.t_sample, 12.5f);
  EXPECT_FLOAT_EQ(a.t_setting, 13.0f);
  EXPECT_TRUE(a.constant_step);
  for (int i = 0; i < 25; ++i) {
    const std::size_t k = i;
    EXPECT_NEAR(a.x[k], p.x[k], 1e-5);
    EXPECT_NEAR(a.y[k], p.y[k], 1e-3);
    EXPECT_NEAR(a.sigma[k], p.sigma[k], 1e-3f * p.sigma[k]);
  }

  const std::string counts = Unique_Temp_Path("round", ".dat");
  Write_Pattern_File(counts, p);
  Diffraction_Pattern b;
  Read_Pattern_File(counts, b);
  ASSERT_FALSE(Pattern_Error) << Pattern_Error_Message;
  ASSERT_EQ(b.n_points, 25);
  for (int i = 0; i < 25; ++i) EXPECT_FLOAT_EQ(b.y[i], std::round(p.y[i]));

  const std::string block = Unique_Temp_Path("round", ".pb5");
  p.norm_monitor = 2000.0f;
  p.monitor = 1000.0f;
  Write_Pattern_Free_Format(block, p, {}, std::nullopt, std::nullopt, true);
  Diffraction_Pattern c;
  Read_Pattern_File(block, c, std::string_view("PB5"));
  ASSERT_FALSE(Pattern_Error) << Pattern_Error_Message;
  ASSERT_EQ(c.n_points, 25);
  EXPECT_FLOAT_EQ(c.norm_monitor, 2000.0f);
  EXPECT_FLOAT_EQ(c.monitor, 1000.0f);
  EXPECT_FLOAT_EQ(c.t_sample, 12.5f);
  for (int i = 0; i < 25; ++i) {
    const std::size_t k = i;
    EXPECT_NEAR(c.y[k], p.y[k], 0.01);
    EXPECT_NEAR(c.sigma[k], p.sigma[k], 2e-3f * p.sigma[k] + 0.01f);
  }
  EXPECT_EQ(p.y, written);  // the writers never change the caller's pattern
}

// Intensities and deviations below the last decimal of the classic fields (a pattern normalised
// to a small monitor, a calculated one), or beyond their digits, abscissae on a step of 0.000125,
// a temperature and monitors of more decimals than their fields, read back through the library's
// readers to a millionth of themselves, and the file written again from the pattern read back has
// the same data lines. (Both readers take a deviation below 0.001 for none, so the deviations
// here stay above it.)
TEST(Pattern_Writers, Values_Below_The_Fields_Last_Decimal_Read_Back) {
  const std::vector<float> y = {0.00004f, 0.00125f,    1.0e-7f,   123456.789f, -0.0035f,
                                0.25f,    12345678.0f, 0.012345f, 3.0e-5f,     150.5f};
  const std::vector<float> sigma = {0.00111f, 0.005125f, 0.00105f, 351.4f,   0.0125f,
                                    0.5f,     3513.6f,   0.0011f,  0.00123f, 12.25f};
  const int n = static_cast<int>(y.size());
  Diffraction_Pattern p;
  Allocate_Diffraction_Pattern(p, n);
  for (int i = 0; i < n; ++i) {
    const std::size_t k = i;
    p.x[k] = 2.0f + static_cast<float>(i) * 0.000125f;
    p.y[k] = y[k];
    p.sigma[k] = sigma[k];
  }
  p.sigma_is_variance = false;
  p.n_points = n;
  p.x_min = p.x[0];
  p.x_max = p.x[static_cast<std::size_t>(n - 1)];
  p.step = 0.000125f;
  p.constant_step = true;
  p.title = "normalised";
  p.scat_var = "2theta";
  p.t_sample = 1.5625f;
  p.t_setting = 1.5f;
  p.norm_monitor = 19.75f;
  p.monitor = 0.0125f;
  Set_Intensity_Range(p);

  struct Writer {
    const char* name;
    const char* extension;
    const char* mode;
    std::size_t data_lines;  // the trailing lines that hold the points
    void (*write)(const std::string&, const Diffraction_Pattern&);
  };
  const Writer writers[] = {
      {"XY-sigma", ".xys", "XYSIGMA", 10,
       [](const std::string& f, const Diffraction_Pattern& q) { Write_Pattern_XYS(f, q); }},
      {"counts block", ".pb5", "PB5", 5,
       [](const std::string& f, const Diffraction_Pattern& q) {
         Write_Pattern_Free_Format(f, q, {}, std::nullopt, std::nullopt, true);
       }},
  };
  for (const Writer& w : writers) {
    SCOPED_TRACE(w.name);
    const std::string file = Unique_Temp_Path("small", w.extension);
    w.write(file, p);
    ASSERT_FALSE(Pattern_Error) << Pattern_Error_Message;
    const std::vector<std::string> first = File_Lines(file);
    Diffraction_Pattern back;
    Read_Pattern_File(file, back, std::string_view(w.mode));
    ASSERT_FALSE(Pattern_Error) << Pattern_Error_Message;
    ASSERT_EQ(back.n_points, n);
    EXPECT_FLOAT_EQ(back.t_sample, p.t_sample);
    if (std::string_view(w.mode) == "PB5") {
      EXPECT_FLOAT_EQ(back.norm_monitor, p.norm_monitor);
      EXPECT_FLOAT_EQ(back.monitor, p.monitor);
    }
    for (int i = 0; i < n; ++i) {
      const std::size_t k = i;
      const float s = back.sigma_is_variance ? std::sqrt(back.sigma[k]) : back.sigma[k];
      EXPECT_NEAR(back.x[k], p.x[k], 1.0e-6f * p.x[k]) << i;
      EXPECT_NEAR(back.y[k], y[k], 1.0e-6f * std::fabs(y[k])) << i;
      EXPECT_NEAR(s, sigma[k], 1.5e-6f * sigma[k]) << i;
    }
    w.write(file, back);
    const std::vector<std::string> again = File_Lines(file);
    ASSERT_GE(first.size(), w.data_lines);
    ASSERT_EQ(again.size(), first.size());
    for (std::size_t l = first.size() - w.data_lines; l < first.size(); ++l) EXPECT_EQ(again[l], first[l]) << l;
  }
  // A value its field holds keeps the classic layout.
  const std::string xys = Unique_Temp_Path("classic", ".xys");
  Write_Pattern_XYS(xys, Ramp(3, 10.0f, 0.05f));
  EXPECT_EQ(File_Lines(xys).back(), "      10.10000      120.00000       10.95445");
}

TEST(Pattern_Writers, Windows_And_Excluded_Points) {
  Diffraction_Pattern p = Ramp(25, 10.0f, 1.0f);
  p.y[6] = 999.0f;  // a spike the mask leaves out
  std::vector<bool> mask_vector(25, false);
  mask_vector[6] = true;  // bridged: neighbours 160 and 170... (points 5 and 7)
  mask_vector[0] = true;  // outside the window: not counted
  bool mask[25];
  for (int i = 0; i < 25; ++i) mask[i] = mask_vector[i];
  const std::string xys = Unique_Temp_Path("window", ".xys");
  Write_Pattern_XYS(xys, p, mask, 12.5f, 20.5f);
  const std::vector<std::string> lines = File_Lines(xys);
  EXPECT_EQ(lines[6], "! MONITOR & N POINTS         0.00       7");  // points 13..20 less the excluded 16
  const std::string counts = Unique_Temp_Path("window", ".dat");
  // Given in reverse order the window is the same.
  Write_Pattern_File(counts, p, mask, 20.5f, 12.5f);
  const std::vector<std::string> c = File_Lines(counts);
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(c[1].substr(0, 45),
            "      130      140      150      160      170");  // point 16 (160) bridged: (150+170)/2
  EXPECT_FLOAT_EQ(p.y[6], 999.0f);
  Diffraction_Pattern empty;
  Write_Pattern_File(Unique_Temp_Path("empty", ".dat"), empty);
  EXPECT_TRUE(Pattern_Error);
}

TEST(Pattern_Operations, Peak_Width_At_Half_Height) {
  Diffraction_Pattern p = Ramp(21, 0.0f, 0.1f);
  for (int i = 0; i <= 20; ++i) {
    const float x = 0.1f * static_cast<float>(i);
    p.y[i] = std::max(0.0f, 100.0f - 200.0f * std::fabs(x - 1.0f));
  }
  EXPECT_NEAR(Measure_Peak_FWHM(p, 1.0f, 100.0f, 0.0f), 0.5f, 1e-4);
  EXPECT_FALSE(Pattern_Error);
  // A peak broader than the search reach has no width to give.
  for (int i = 0; i <= 20; ++i) p.y[i] = 100.0f;
  EXPECT_EQ(Measure_Peak_FWHM(p, 1.0f, 100.0f, 0.0f), -1.0f);
  EXPECT_TRUE(Pattern_Error);
}

TEST(Pattern_Operations, Merge_Averages_Where_Patterns_Cover_The_Grid) {
  std::vector<Diffraction_Pattern> patterns = {Ramp(11, 10.0f, 0.1f), Ramp(11, 10.5f, 0.1f)};
  for (float& v : patterns[1].y) v *= 2.0f;  // twice the maximum: scaled to the common one
  for (float& v : patterns[1].sigma) v *= 4.0f;
  Set_Intensity_Range(patterns[1]);
  Diffraction_Pattern merged;
  Merge_Diffraction_Patterns(patterns, 2, {}, merged, 200.0f);
  ASSERT_FALSE(Pattern_Error) << Pattern_Error_Message;
  ASSERT_EQ(merged.n_points, 16);
  EXPECT_EQ(merged.contributions[0], 1);   // 10.0: the first pattern only
  EXPECT_EQ(merged.contributions[7], 2);   // 10.7: both
  EXPECT_EQ(merged.contributions[15], 1);  // 11.5: the second only
  // At 10.7 the first gives 170 scaled by 200/200, the second 2*(100+20) scaled by 200/400.
  EXPECT_NEAR(merged.y[7], (170.0f + 120.0f) / 2.0f, 0.01);
  // Variances, taken at the lower end of the interval that holds 10.7 (160 and 4*110), scale by
  // the square of each factor.
  EXPECT_NEAR(merged.sigma[7], (160.0f + 0.25f * 440.0f) / 4.0f, 0.01);
}

// Inputs with nothing to scale by or divide by give defined results, never NaN.
TEST(Pattern_Operations, Zero_Maximum_And_Zero_Reference_Are_Defined) {
  // A pattern of zero counts has no maximum to scale to: it adds unscaled.
  std::vector<Diffraction_Pattern> patterns = {Ramp(11, 10.0f, 0.1f), Ramp(11, 10.0f, 0.1f)};
  for (float& v : patterns[1].y) v = 0.0f;
  for (float& v : patterns[1].sigma) v = 0.0f;
  Set_Intensity_Range(patterns[1]);
  Diffraction_Pattern merged;
  Merge_Diffraction_Patterns(patterns, 2, {}, merged, 200.0f);
  ASSERT_FALSE(Pattern_Error) << Pattern_Error_Message;
  ASSERT_EQ(merged.n_points, 11);
  for (int i = 0; i < merged.n_points; ++i) {
    EXPECT_TRUE(std::isfinite(merged.y[i])) << i;
    EXPECT_TRUE(std::isfinite(merged.sigma[i])) << i;
  }
  EXPECT_NEAR(merged.y[5], 150.0f / 2.0f, 0.01);  // (150 scaled by 200/200 + 0) / 2
  // A background polynomial about x = 0 is refused.
  Diffraction_Pattern p = Ramp(5, 10.0f, 1.0f);
  const float c[] = {1.0f, 2.0f};
  Calc_Background_Polynomial(p, 0.0f, c, 2);
  EXPECT_TRUE(Pattern_Error);
  EXPECT_EQ(Pattern_Error_Message, " The reference position of the background polynomial is zero");
}

TEST(Pattern_Operations, Background_Estimate_And_Noisy_Points) {
  Diffraction_Pattern p = Ramp(11, 0.0f, 1.0f);
  for (float& v : p.y) v = 50.0f;
  p.y[5] = 500.0f;
  Estimate_Pattern_Background(p, 1, 2);
  ASSERT_FALSE(Pattern_Error);
  EXPECT_FLOAT_EQ(p.background[5], 50.0f);
  Estimate_Pattern_Background(p, 1, 0);
  EXPECT_TRUE(Pattern_Error);

  Diffraction_Pattern q = Ramp(7, 0.0f, 1.0f);
  const float values[] = {10, 10, 10, 100, 10, 10, 10};
  for (int i = 0; i < 7; ++i) q.y[i] = values[i];
  const std::string report = Unique_Temp_Path("noisy", ".inf");
  int noisy = 0;
  Correct_Noisy_Points(q, noisy, report);
  EXPECT_EQ(noisy, 1);
  EXPECT_FLOAT_EQ(q.y[3], 10.0f);
  const std::vector<std::string> lines = File_Lines(report);
  EXPECT_EQ(lines[21], "   Counts-left:     10    10 Counts:    100 (    10) Counts-right:     10    10");
  EXPECT_EQ(lines.back(), " => Only one noisy point was found for this Pattern!");
  Correct_Noisy_Points(q, noisy, std::string_view("/nonexistent/dir/NoisyPoints.inf"));
  EXPECT_TRUE(Pattern_Error);
}

// The window average of each cycle leaves out the centre point and never rises above the measured
// intensity; before the cycles the intensities are clipped at mean + 2 (mean - min) of the range.
TEST(Pattern_Operations, Background_Estimate_Clipping_Range_And_Cycles) {
  // No cycle: the clipped intensities inside [2, 8], 0 outside. The range holds 10 10 100 10 10 10
  // 10: mean 160/7, minimum 10, clip 340/7.
  Diffraction_Pattern p = Ramp(11, 0.0f, 1.0f);
  for (float& v : p.y) v = 10.0f;
  p.y[4] = 100.0f;
  Estimate_Pattern_Background(p, 0, 2, 2.0f, 8.0f);
  ASSERT_FALSE(Pattern_Error) << Pattern_Error_Message;
  for (int i = 0; i < 11; ++i) {
    const float expected = i < 2 || i > 8 ? 0.0f : i == 4 ? 340.0f / 7.0f : 10.0f;
    EXPECT_NEAR(p.background[i], expected, 1e-4) << i;
  }
  // One cycle of half-width 2 over a one-point peak: the peak drops to its flat neighbours, which
  // stay at theirs (their window holds the clipped peak, but they are held at what was measured).
  Estimate_Pattern_Background(p, 1, 2);
  ASSERT_FALSE(Pattern_Error);
  for (int i = 0; i < 11; ++i) EXPECT_FLOAT_EQ(p.background[i], 10.0f) << i;
  // A flat pattern stays flat whatever the cycles.
  for (float& v : p.y) v = 37.0f;
  Estimate_Pattern_Background(p, 5, 3);
  for (int i = 0; i < 11; ++i) EXPECT_FLOAT_EQ(p.background[i], 37.0f) << i;
  // A slope (y = 10 x, x = 0..10), one cycle of half-width 2: the window runs over the first and
  // last intensity repeated beyond the ends, so the mean is 7.5 at x = 0 (held at the measured 0),
  // 12.5 at x = 1 (held at 10), 87.5 and 92.5 at x = 9 and 10 (below what was measured), and the
  // neighbours' mean, 10 x, in between.
  for (int i = 0; i < 11; ++i) p.y[i] = 10.0f * static_cast<float>(i);
  Estimate_Pattern_Background(p, 1, 2);
  const float slope[] = {0, 10, 20, 30, 40, 50, 60, 70, 80, 87.5f, 92.5f};
  for (int i = 0; i < 11; ++i) EXPECT_FLOAT_EQ(p.background[i], slope[i]) << i;
}

// Limits within 1e-4 of the ends take the whole pattern, also just inside them; every refusal
// names its reason and leaves the background as it was.
TEST(Pattern_Operations, Background_Estimate_Limits_And_Refusals) {
  Diffraction_Pattern p = Ramp(11, 0.0f, 1.0f);
  Estimate_Pattern_Background(p, 1, 1);
  const std::vector<float> whole = p.background;
  EXPECT_FLOAT_EQ(whole[0], 100.0f);  // min(105, 100)
  for (const auto& [lo, hi] : {std::pair{5.0e-5f, 10.0f - 5.0e-5f}, std::pair{-5.0e-5f, 10.0f + 5.0e-5f}}) {
    for (float& b : p.background) b = -1.0f;
    Estimate_Pattern_Background(p, 1, 1, lo, hi);
    ASSERT_FALSE(Pattern_Error) << Pattern_Error_Message << " " << lo;
    EXPECT_EQ(p.background, whole) << lo;
  }
  struct Case {
    const char* what;
    float x_lo, x_hi;
    bool descending;
    std::string message;
  };
  const Case cases[] = {
      {"one point", 5.0f, 5.0f, false, "Lower and Upper index for Xmin and Xmax are the same"},
      {"no point", 20.0f, 30.0f, false, "No background points was determined into the range"},
      {"x not ascending", 2.0f, 8.0f, true, "Error in total numbers of points into the defined range"},
  };
  for (const Case& c : cases) {
    Diffraction_Pattern q = Ramp(11, 0.0f, 1.0f);
    if (c.descending)
      for (int i = 0; i < 11; ++i) q.x[i] = 10.0f - static_cast<float>(i);
    for (float& b : q.background) b = -1.0f;
    Estimate_Pattern_Background(q, 1, 2, c.x_lo, c.x_hi);
    EXPECT_TRUE(Pattern_Error) << c.what;
    EXPECT_EQ(Pattern_Error_Message, c.message) << c.what;
    for (float b : q.background) EXPECT_EQ(b, -1.0f) << c.what;
  }
  Diffraction_Pattern empty;
  Estimate_Pattern_Background(empty, 1, 2);
  EXPECT_EQ(Pattern_Error_Message, "No Pattern points are defined");
}

TEST(Pattern_Operations, Background_From_Points_And_Polynomial) {
  Diffraction_Pattern p = Ramp(21, 5.0f, 1.0f);
  const float xb[] = {10.0f, 20.0f};
  const float yb[] = {100.0f, 200.0f};
  Interpolate_Background_Points(p, yb, xb, 2);
  EXPECT_FLOAT_EQ(p.background[0], 100.0f);
  EXPECT_FLOAT_EQ(p.background[9], 140.0f);   // x = 14
  EXPECT_FLOAT_EQ(p.background[20], 200.0f);  // x = 25: the last point's intensity, not left unset

  const std::string points = Fixture("points.bgr");
  Diffraction_Pattern q = Ramp(25, 10.0f, 0.05f);
  Load_Background_Points_File(points, "int", q);
  ASSERT_FALSE(Pattern_Error) << Pattern_Error_Message;
  EXPECT_FLOAT_EQ(q.background[4], 150.0f);     // 10.2
  EXPECT_NEAR(q.background[16], 250.0f, 1e-3);  // 10.8
  EXPECT_NEAR(q.background[20], 300.0f, 1e-3);  // 11.0: the line with a remark is read
  Load_Background_Points_File(points, "POL", q);
  ASSERT_FALSE(Pattern_Error);
  const float t = 10.0f / 50.0f - 1.0f;
  EXPECT_NEAR(q.background[0], 10.2f + 10.8f * t + 11.0f * t * t, 1e-3);
  Load_Background_Points_File(points, "XYZ", q);
  EXPECT_EQ(Pattern_Error_Message, " Not a valid mode");
  Calc_Background_Polynomial(q, 0.0f, std::vector<float>{1.0f}, 1);
  EXPECT_TRUE(Pattern_Error);
}

TEST(Pattern_Operations, Isis_Banks) {
  std::vector<Diffraction_Pattern> banks(7);
  int n = 7;
  Read_ISIS_Pattern_File(Fixture("banks.isis"), banks, n, std::string_view("ISIS"));
  ASSERT_FALSE(Pattern_Error) << Pattern_Error_Message;
  ASSERT_EQ(n, 3);
  const std::vector<float> y0 = pattern_tests::Profile_Counts();
  for (int b = 0; b < 3; ++b) {
    const Diffraction_Pattern& p = banks[b];
    ASSERT_EQ(p.n_points, 25);
    EXPECT_FLOAT_EQ(p.x_min, 1000.0f * static_cast<float>(b + 1));
    EXPECT_NEAR(p.y[12], y0[12] * static_cast<float>(b + 1), 1e-3);  // fac_y 1.0
    EXPECT_EQ(p.format_tag, " 14  - ISIS");
  }
  n = 7;
  Read_ISIS_Pattern_File(Fixture("banks.isis"), banks, n);
  EXPECT_EQ(Pattern_Error_Message, "Invalid Mode");
  n = 2;
  Read_ISIS_Pattern_File(Fixture("banks.isis"), banks, n, std::string_view("isis"));
  EXPECT_EQ(Pattern_Error_Message, " Error in Intensity file, wrong number of patterns !");
}

// The banks of a time-of-flight file whose header says its intensities are counts per bin, on
// logarithmic bins (a slice of a POWGEN bank in GSAS's x-y-sigma layout), read as counts per
// microsecond: each point divided by the width of its bin, as computed here from the file's own
// times of flight (the last point's bin as wide as the one before it). Without that header line
// the same bank is kept as read.
TEST(Pattern_Operations, Isis_Banks_Of_Counts_Per_Bin_Become_Counts_Per_Microsecond) {
  const std::vector<std::string> lines = pattern_tests::File_Lines(Fixture("powgen_per_bin.gsa"));
  std::vector<double> x, y, s;
  std::string unstated;
  bool data = false;
  for (const std::string& line : lines) {
    if (line.find("multiplied by the bin widths") == std::string::npos) unstated += line + "\n";
    if (line.starts_with("BANK")) data = true;
    double a, b, c;
    if (data && (std::istringstream(line) >> a >> b >> c)) {
      x.push_back(a);
      y.push_back(b);
      s.push_back(c);
    }
  }
  ASSERT_EQ(x.size(), 120u);
  for (const bool stated : {true, false}) {
    SCOPED_TRACE(stated ? "counts per bin" : "no statement");
    std::vector<Diffraction_Pattern> banks(7);
    int n = 7;
    const std::string file =
        stated ? Fixture("powgen_per_bin.gsa") : pattern_tests::Write_Temp("unstated", ".gsa", unstated);
    Read_ISIS_Pattern_File(file, banks, n, std::string_view("ISIS"));
    ASSERT_FALSE(Pattern_Error) << Pattern_Error_Message;
    ASSERT_EQ(n, 1);
    const Diffraction_Pattern& p = banks[0];
    ASSERT_EQ(p.n_points, 120);
    for (std::size_t i = 0; i < x.size(); ++i) {
      const double width = i + 1 < x.size() ? x[i + 1] - x[i] : x[i] - x[i - 1];
      const double divisor = stated ? width : 1.0;
      const double yi = 1000.0 * y[i] / divisor, vi = std::pow(1000.0 * s[i] / divisor, 2);
      EXPECT_FLOAT_EQ(p.x[i], static_cast<float>(x[i]));
      EXPECT_NEAR(p.y[i], yi, 5e-4 * yi) << i;
      EXPECT_NEAR(p.sigma[i], vi, 1e-3 * vi) << i;
    }
  }
}

TEST(Pattern_Record, Allocation_And_Release) {
  Diffraction_Pattern p;
  Allocate_Diffraction_Pattern(p, 0);
  EXPECT_EQ(Pattern_Error_Message, " Attempt to allocate Diffraction_Pattern with 0-dimension");
  Reset_Pattern_Error();
  Allocate_Diffraction_Pattern(p, 5);
  EXPECT_EQ(p.status, std::vector<int>(5, 1));
  EXPECT_TRUE(p.sigma_is_variance);
  Release_Pattern_Arrays(p, "graph");
  EXPECT_FALSE(p.alloc_calc);
  EXPECT_TRUE(p.alloc_sigma);
  Release_Pattern_Arrays(p, "GRAPHS");
  EXPECT_TRUE(p.alloc_status);
  Release_Pattern_Arrays(p, "DATA");
  EXPECT_FALSE(p.alloc_sigma);
  EXPECT_EQ(p.x.size(), 5u);
}

}  // namespace
}  // namespace quellix::patterns

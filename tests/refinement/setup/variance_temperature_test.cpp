// Variance corrections from a correction table, and the sample temperature from the
// temperature file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "setup_fixture.h"

#include "model/pcr_model.h"
#include "setup/variance_and_temperature.h"
#include "base/run_arrays.h"
#include "base/series_state.h"

namespace tarnvale::testing {
namespace {

namespace fs = std::filesystem;

std::string Read_All(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

int Line_Count(const std::string& text) {
  int n = 0;
  for (char ch : text) n += ch == '\n';
  return n;
}

// Each test runs in a directory of its own: the diagnostic files have fixed names.
class Variance_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = fs::current_path();
    dir_ = quellix::testing_support::Unique_Temp_Path("varcorr", "");
    fs::create_directories(dir_);
    fs::current_path(dir_);
    Make_Small_Run(1, 50, 400);
    files_ = std::make_unique<Run_Files>();
    Data_File(1) = "pattern_a";
    Data_Ext(1) = ".dat";
    Variance_Correction_File.clear();
  }
  void TearDown() override {
    files_.reset();
    fs::current_path(home_);
    fs::remove_all(dir_);
  }
  // n points of 2theta pattern 1 from x0 by step, all with variance v.
  void Points(int n, float x0, float step, float v) {
    Pat().NPTS = n;
    for (int i = 1; i <= n; ++i) {
      Pattern_Arrays.TXV(i, 1) = x0 + static_cast<float>(i - 1) * step;
      Pattern_Arrays.VAR(i, 1) = v;
    }
  }
  static PCR_Pattern_Type& Pat() { return PCR_Patterns[1]; }
  static void Write(const std::string& name, const std::string& text) { std::ofstream(name) << text; }
  std::string Listing() { return files_->Text(7); }

  fs::path home_;
  std::string dir_;
  std::unique_ptr<Run_Files> files_;
};

// The interpolated squares of the table agree with numpy.interp for each scattering variable.
TEST_F(Variance_Test, InterpolationAgreesWithNumpy) {
  std::ifstream ref(std::string(TARNVALE_TEST_DATA) + "/refinement_setup/variance_reference.txt");
  ASSERT_TRUE(ref.good());
  std::string line;
  std::getline(ref, line);
  int cases = 0;
  std::string word;
  while (ref >> word) {
    ASSERT_EQ(word, "case");
    int kind = 0, rows = 0, points = 0;
    float lambda = 0, zero = 0;
    ref >> kind >> lambda >> zero >> rows >> points;
    std::ostringstream table;
    table << "reference table\n" << kind << "  1.0\n";
    for (int j = 0; j < rows; ++j) {
      double a = 0, c = 0;
      ref >> a >> c;
      table << a << "  " << c << "\n";
    }
    std::vector<double> x(points), expected(points);
    for (int i = 0; i < points; ++i) ref >> x[i] >> expected[i];
    Write("corr_var.wgt", table.str());
    Pat().Uni = 0;
    Pat().Lambda1 = lambda;
    Pat().GLB[1] = zero;
    Pat().NPTS = points;
    for (int i = 1; i <= points; ++i) {
      Pattern_Arrays.TXV(i, 1) = static_cast<float>(x[i - 1]);
      Pattern_Arrays.VAR(i, 1) = 1000.0f;
    }
    Read_Variance_Corrections(1, points);
    for (int i = 1; i <= points; ++i)
      EXPECT_NEAR(1000.0 - Pattern_Arrays.VAR(i, 1), expected[i - 1], 2e-3 + 1e-4 * expected[i - 1])
          << "kind " << kind << " at 2theta " << x[i - 1];
    // The first diagnostic file holds every point, the second the corrected ones.
    EXPECT_EQ(Line_Count(Read_All("test_var.xy")), points);
    int corrected = 0;
    for (double e : expected) corrected += e > 0;
    EXPECT_EQ(Line_Count(Read_All("test_var2.xy")), corrected);
    ++cases;
  }
  EXPECT_EQ(cases, 3);
  const std::string out = Listing();
  EXPECT_TRUE(Has_Line(out, " => File for modifying variances => corr_var.wgt"));
  EXPECT_TRUE(Has_Line(out, "    Where corr is interpolated between the SQUARES of the given values "));
  EXPECT_TRUE(Has_Line(out, "    Multiplier factor:     1.0000"));
  EXPECT_TRUE(Has_Line(out, "    Scattering variable: s=1/d "));
  EXPECT_TRUE(Has_Line(out, "    Scattering variable: Q= 2pi/d "));
}

// The data file's own table wins over the common one; the extension plays no part.
TEST_F(Variance_Test, OwnFileBeforeCommonFile) {
  Points(10, 10.0f, 1.0f, 100.0f);
  const std::string rows = "10 1\n12 1\n14 1\n16 1\n18 1\n20 1\n";
  Write("pattern_a.wgt", "own\n0 2.0\n" + rows);
  Write("corr_var.wgt", "common\n0 5.0\n" + rows);
  Read_Variance_Corrections(1, 10);
  EXPECT_EQ(Variance_Correction_File, "pattern_a.wgt");
  EXPECT_FLOAT_EQ(Pattern_Arrays.VAR(1, 1), 98.0f);    // 100 - 2 * 1^2
  EXPECT_FLOAT_EQ(Pattern_Arrays.VAR(10, 1), 100.0f);  // 19 lies beyond the last node 18
  EXPECT_TRUE(Has_Line(Listing(), " => Header: own"));
}

struct Table_Case {
  const char* name;
  std::string file;  // empty: no file at all
  int points;
  const char* warning;  // first warning line, or empty when the variances are corrected
  float v1;             // variance of point 1 (2theta 10) afterwards
};

// Files that leave the variances alone, and the line counts that decide.
TEST_F(Variance_Test, TablesThatAreNotUsed) {
  const std::vector<Table_Case> cases = {
      {"missing", "", 10, " => WARNING: File corr_var.wgt, for correcting variances, not found!", 100.0f},
      {"bad second line", "h\nzero two\n10 1\n", 10, " => WARNING: error reading file => corr_var.wgt", 100.0f},
      {"second line with a '/'", "h\n0 1/2\n10 3\n11 3\n12 3\n13 3\n14 3\n15 3\n", 10,
       " => WARNING: error reading file => corr_var.wgt", 100.0f},
      {"table line with a '/'", "h\n0 1\n10 3\n11 3/2\n12 3\n13 3\n14 3\n15 3\n", 10,
       " => WARNING: a '/' ends the numbers of line 4 of file => corr_var.wgt", 100.0f},
      {"five pairs at end of file", "h\n0 1\n10 2\n11 2\n12 2\n13 2\n14 2\n", 10,
       " => WARNING: too small number of points in file => corr_var.wgt", 100.0f},
      {"five pairs and a blank line", "h\n0 1\n10 2\n11 2\n12 2\n13 2\n14 2\n\n", 10, "", 96.0f},
      {"six pairs at end of file", "h\n0 1\n10 3\n11 3\n12 3\n13 3\n14 3\n15 3\n", 10, "", 91.0f},
      {"fewer points than six", "h\n0 1\n10 3\n11 3\n12 3\n13 3\n14 3\n15 3\n", 5,
       " => WARNING: too small number of points in file => corr_var.wgt", 100.0f},
  };
  for (const Table_Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove("corr_var.wgt");
    if (!c.file.empty()) Write("corr_var.wgt", c.file);
    files_.reset();
    files_ = std::make_unique<Run_Files>();
    Points(c.points, 10.0f, 1.0f, 100.0f);
    Read_Variance_Corrections(1, c.points);
    EXPECT_FLOAT_EQ(Pattern_Arrays.VAR(1, 1), c.v1);
    const std::string out = Listing();
    if (*c.warning != '\0') {
      EXPECT_TRUE(Has_Line(out, c.warning)) << out;
      EXPECT_TRUE(Has_Line(out, " => WARNING: corrected variances are not used!"));
    } else {
      EXPECT_FALSE(Has_Line(out, " => WARNING: corrected variances are not used!")) << out;
    }
  }
}

// A correction larger than the variance keeps the statistical variance (never zero or
// negative); two equal abscissae are passed over rather than divided by.
TEST_F(Variance_Test, VarianceStaysPositiveAndZeroWidthSegmentsAreSkipped) {
  Points(6, 10.0f, 2.0f, 50.0f);  // 10, 12, ..., 20
  Write("corr_var.wgt", "h\n0 1.0\n10 2\n14 4\n14 6\n18 8\n30 10\n40 0\n50 0\n");
  Read_Variance_Corrections(1, 6);
  // Nodes 10:4, 14:16, 14:36, 18:64, 30:100, 40:0.
  EXPECT_FLOAT_EQ(Pattern_Arrays.VAR(1, 1), 46.0f);          // 50 - 4
  EXPECT_FLOAT_EQ(Pattern_Arrays.VAR(2, 1), 50.0f - 10.0f);  // halfway 4..16
  EXPECT_FLOAT_EQ(Pattern_Arrays.VAR(3, 1), 50.0f - 16.0f);  // lowest segment ending at 14
  EXPECT_FLOAT_EQ(Pattern_Arrays.VAR(4, 1), 50.0f);          // 36 + 14 = 50: difference 0, kept
  EXPECT_FLOAT_EQ(Pattern_Arrays.VAR(5, 1), 50.0f);          // 64: negative difference, kept
  const std::string var = Read_All("test_var.xy");
  EXPECT_NE(var.find("            18.00000            50.00000            64.00000            50.00000"),
            std::string::npos)
      << var;
  // Two nodes at one place: the only segment has no width.
  quellix::Slot_Vector<float> a(2, 5.0f), c(2);
  c[1] = 1.0f;
  c[2] = 9.0f;
  EXPECT_EQ(Interpolate_Variance_Correction(a, c, 2, 5.0f), 0.0f);
}

// A unit other than 2theta and time of flight gets no correction anywhere.
TEST_F(Variance_Test, EnergyPatternIsNotCorrected) {
  Points(8, 10.0f, 1.0f, 70.0f);
  Pat().Uni = 2;
  Write("corr_var.wgt", "h\n0 1.0\n0 3\n100 3\n200 3\n300 3\n400 3\n500 3\n");
  Read_Variance_Corrections(1, 8);
  EXPECT_FLOAT_EQ(Pattern_Arrays.VAR(3, 1), 70.0f);
  EXPECT_EQ(Read_All("test_var2.xy"), "");
  EXPECT_EQ(Line_Count(Read_All("test_var.xy")), 8);
}

// Time of flight with s = dtt1 / t, and kind 0 compares the time of flight itself.
TEST_F(Variance_Test, TimeOfFlightVariables) {
  Pat().Uni = 1;
  Pat().Dtt1_Total = 5000.0f;
  Points(8, 5000.0f, 2500.0f, 100.0f);  // s = 1, 2/3, 1/2, ...; at most 8 table lines
  Write("corr_var.wgt", "h\n2 1.0\n0.4 1\n0.6 2\n0.8 3\n1.0 4\n1.2 5\n1.4 6\n");
  Read_Variance_Corrections(1, 8);
  EXPECT_FLOAT_EQ(Pattern_Arrays.VAR(1, 1), 100.0f - 16.0f);
  EXPECT_NEAR(Pattern_Arrays.VAR(2, 1), 100.0f - (4.0f + (2.0f / 3 - 0.6f) / 0.2f * 5.0f), 1e-3);
  EXPECT_NEAR(Pattern_Arrays.VAR(3, 1), 100.0f - 2.5f, 1e-4);
  Points(8, 5000.0f, 2500.0f, 100.0f);
  Write("corr_var.wgt", "h\n0 1.0\n5000 1\n7500 2\n10000 3\n12500 4\n15000 5\n17500 6\n");
  Read_Variance_Corrections(1, 8);
  EXPECT_FLOAT_EQ(Pattern_Arrays.VAR(2, 1), 96.0f);
}

// The temperature file: a substring match on the data file's name and extension, the first
// matching line with "TSAMP" giving the value.
TEST_F(Variance_Test, SampleTemperature) {
  struct Case {
    const char* name;
    std::string file;  // empty: no file
    bool found;
    float t;
  };
  const std::vector<Case> cases = {
      {"later line of the pattern",
       "pattern_a.dat  no value here\nother.dat TSAMP 20\n"
       "run pattern_a.dat TSAMP 293.5 K\n",
       true, 293.5f},
      {"longer name containing it", "/data/xpattern_a.dat_old TSAMP 12.25\n", true, 12.25f},
      {"case differs", "PATTERN_A.DAT TSAMP 10\n", false, 4.0f},
      {"no number", "pattern_a.dat TSAMP none\npattern_a.dat TSAMP 9\n", false, 4.0f},
      {"a number a '/' cuts", "pattern_a.dat TSAMP 293/2\n", false, 4.0f},
      {"a path after the value", "pattern_a.dat TSAMP 80.5 /data/run_7\n", true, 80.5f},
      {"missing file", "", false, 4.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    files_.reset();
    files_ = std::make_unique<Run_Files>();
    Series_State.Temperature_File = "temps.txt";
    fs::remove("temps.txt");
    if (!c.file.empty()) Write("temps.txt", c.file);
    Pat().Tsamp = 4.0f;
    Read_Sample_Temperature(1);
    EXPECT_FLOAT_EQ(Pat().Tsamp, c.t);
    const std::string out = Listing();
    EXPECT_TRUE(Has_Line(out, " => Trying to read temperature in the external file: temps.txt"));
    if (c.found) {
      EXPECT_NE(out.find(" => The temperature of pattern   1 is "), std::string::npos) << out;
    } else {
      EXPECT_TRUE(Has_Line(out, " => Unable to read the temperature of pattern   1:  temps.txt")) << out;
    }
  }
}

}  // namespace
}  // namespace tarnvale::testing

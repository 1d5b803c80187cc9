// The peak-fit control file: both forms written and read back, the writers' names, and the
// reader's refusals of broken files.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "operations_fixture.h"
#include "peak_fit_file.h"

using namespace vistrell;
using namespace plotter_test;

namespace {

// Round trips of the peak-fit control file. Job fills the shared plotter state, Fit_Setup and
// Fit_Options and returns a state vector; a writer puts these in a file, the test clears the
// shared objects, and Read_Peak_Fit_File must rebuild them from the file alone. The vector is laid
// out as globals, background points, then the peaks one after another, and the tests below index
// it by hand, so a change of that order has to be followed in each of them.
class Peak_Fit_File : public Operations_Test {
 protected:
  // The two fit objects are cleared here beside the base set-up, since the tests write into them
  // through their accessors and a later test would otherwise start from those values.
  void SetUp() override {
    Operations_Test::SetUp();
    Fit_Setup() = {};
    Fit_Options() = {};
  }
  // A job of three background points and two peaks; globals 9 (CW) or 6 (TOF).
  LSQ_State_Vector_Type Job(bool cw) {
    auto& st = State();
    auto& s = Fit_Setup();
    auto& o = Fit_Options();
    s.x_ini = cw ? 10.25f : 5000.0f;
    s.x_fin = cw ? 60.5f : 9000.0f;
    s.lambda = {1.540599f, 1.54439f};
    s.d2tof = 7476.5f;
    o.n_cycles = 25;
    o.weight = 1;
    o.corr_max = 70;
    o.constr = true;
    o.percent = 12.75f;
    st.N_Background_Points = 3;
    // The list counts from 1. For the constant-wavelength job the points fall at 10.25, 35.375 and
    // 60.5. Their heights stay 0 here, so the heights expected after reading can only come from
    // the state vector.
    for (int j = 1; j <= 3; ++j) st.Bkg_Point_List[j] = {s.x_ini + (s.x_fin - s.x_ini) * (j - 1) / 2.0f, 0.0f};
    st.Fit_N_Peaks = 3;
    // Peak 2 is left out of the fit while the state vector holds two peaks, so a writer has to
    // count the peaks taking part rather than use Fit_N_Peaks.
    for (int j = 1; j <= 3; ++j) st.Fit_Peaks[j].in_fit = j == 2 ? 0 : 1;  // two take part
    const int globals = cw ? 9 : 6, per_peak = cw ? 4 : 6;
    LSQ_State_Vector_Type vs;
    // 9 + 3 + 2 * 4 = 20 parameters for constant wavelength, 6 + 3 + 2 * 6 = 21 for time of
    // flight.
    vs.n_par = globals + 3 + 2 * per_peak;
    for (int p = 0; p < vs.n_par; ++p) {
      // Each parameter gets its own value and neighbours get opposite flags, so two swapped fields
      // or a shift by one place shows up in the comparison.
      vs.value[p] = 0.125f * static_cast<float>(p + 1);
      vs.code[p] = static_cast<std::int16_t>(p % 2);
    }
    return vs;
  }
};

TEST_F(Peak_Fit_File, TheConstantWavelengthFormReadsBackAsWritten) {
  const auto vs = Job(true);
  const std::string name = Write_CW_Peak_Fit_File(vs, 1.234567f, "sample.dat", "A title of the job");
  // The limits appear times ten in four digits: 60.5 gives 0605, and 10.25 gives 0102 with its
  // last half dropped.
  ASSERT_EQ(name, "sample-0102-0605.pik");
  const auto lines = Lines_Of(name);
  // 24 lines in all, nine of them for the globals, three for the background points and two for the
  // peaks taking part.
  ASSERT_EQ(lines.size(), 4u + 1 + 9 + 2 + 3 + 2 + 2 + 1);
  EXPECT_EQ(lines[2].substr(0, 20), "   10.2500   60.5000");
  EXPECT_EQ(lines.back(), "!  Chi2 =       1.234567");
  Reset_Plotter_State();
  Fit_Setup() = {};
  Fit_Options() = {};
  // A value other than the one in the file shows that the reader stores the 0 it reads and does
  // not merely leave the field alone.
  Fit_Setup().inst = 7;
  std::string message;
  ASSERT_TRUE(Read_Peak_Fit_File(name, message)) << message;
  const auto& s = Fit_Setup();
  const auto& o = Fit_Options();
  const auto& st = State();
  EXPECT_EQ(s.title, "A title of the job");
  EXPECT_FLOAT_EQ(s.x_ini, 10.25f);
  EXPECT_FLOAT_EQ(s.x_fin, 60.5f);
  EXPECT_EQ(s.n_back, 3);
  EXPECT_EQ(s.n_peaks, 2);
  EXPECT_EQ(s.inst, 0);
  EXPECT_EQ(s.jobt, 0);
  EXPECT_EQ(s.cont, 0);
  EXPECT_EQ(o.n_cycles, 25);
  EXPECT_EQ(o.weight, 1);
  EXPECT_EQ(o.corr_max, 70);
  EXPECT_TRUE(o.constr);
  EXPECT_FLOAT_EQ(o.percent, 12.75f);
  EXPECT_FLOAT_EQ(s.lambda[1], 1.54439f);
  // The nine globals are the ratio at index 0, the asymmetry pair at 1 and 2, and the six values
  // of glob at 3 to 8.
  EXPECT_FLOAT_EQ(s.ka2_ratio, vs.value[0]);
  EXPECT_EQ(s.ka2_flag, vs.code[0]);
  for (int k = 0; k < 2; ++k) {
    EXPECT_FLOAT_EQ(s.asym[k], vs.value[1 + k]);
    EXPECT_EQ(s.asym_flags[k], vs.code[1 + k]);
  }
  for (int k = 0; k < 6; ++k) {
    EXPECT_FLOAT_EQ(s.glob[k], vs.value[3 + k]);
    EXPECT_EQ(s.glob_flags[k], vs.code[3 + k]);
  }
  ASSERT_EQ(st.N_Background_Points, 3);
  for (int j = 1; j <= 3; ++j) {
    // With j from 1, 8 + j covers indices 9 to 11, just after the globals. back_flags counts from
    // 0, unlike the point list.
    EXPECT_FLOAT_EQ(st.Bkg_Point_List[j].y, vs.value[8 + j]);
    EXPECT_EQ(s.back_flags[j - 1], vs.code[8 + j]);
  }
  // Two and not three: the peak left out is not in the file, and those read are numbered 1 and 2
  // without a gap.
  ASSERT_EQ(st.Fit_N_Peaks, 2);
  for (int j = 1; j <= 2; ++j) {
    const auto& f = st.Fit_Peaks[j];
    // Peak 1 starts at 9 + 3 = 12 and peak 2 at 16, each with position, height, width shift and
    // eta shift in that order.
    const std::size_t b = 12 + 4 * (j - 1);
    EXPECT_FLOAT_EQ(f.position, vs.value[b]);
    EXPECT_FLOAT_EQ(f.height, vs.value[b + 1]);
    EXPECT_FLOAT_EQ(f.shift_width, vs.value[b + 2]);
    EXPECT_FLOAT_EQ(f.shift_eta, vs.value[b + 3]);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(f.refine_flags[k], vs.code[b + k]);
    EXPECT_EQ(f.in_fit, 1);
  }
  EXPECT_TRUE(s.loaded_from_file);
}

TEST_F(Peak_Fit_File, TheTimeOfFlightFormReadsBackAsWrittenUnderFreshNames) {
  const auto vs = Job(false);
  EXPECT_EQ(Write_TOF_Peak_Fit_File(vs, 0.5f, "run7.dat", "tof job"), "run7.pik");
  // The same call again must not overwrite run7.pik, so it gets the first numbered name.
  const std::string second = Write_TOF_Peak_Fit_File(vs, 0.5f, "run7.dat", "tof job");
  EXPECT_EQ(second, "run7_01.pik");
  // Past 99 the counter keeps all its digits.
  for (int k = 2; k <= 99; ++k)
    std::ofstream("run7_" + std::string(k < 10 ? "0" : "") + std::to_string(k) + ".pik") << "x";
  EXPECT_EQ(TOF_Peak_Fit_File_Name("run7.dat"), "run7_100.pik");
  Reset_Plotter_State();
  Fit_Setup() = {};
  std::string message;
  ASSERT_TRUE(Read_Peak_Fit_File(second, message)) << message;
  const auto& s = Fit_Setup();
  EXPECT_FLOAT_EQ(s.d2tof, 7476.5f);
  EXPECT_FLOAT_EQ(s.x_fin, 9000.0f);
  for (int k = 0; k < 6; ++k) {
    EXPECT_NEAR(s.glob[k], vs.value[k], 1e-4f);
    EXPECT_EQ(s.glob_flags[k], vs.code[k]);
  }
  ASSERT_EQ(State().Fit_N_Peaks, 2);
  const auto& f = State().Fit_Peaks[2];
  // Peak 2 begins after 6 globals, 3 background points and the 6 parameters of peak 1, at index
  // 15; its alpha, beta and eta shifts are at 18, 19 and 20.
  const std::size_t b = 9 + 6;
  EXPECT_NEAR(f.position, vs.value[b], 1e-4f);
  EXPECT_NEAR(f.shift_alpha, vs.value[b + 3], 1e-4f);
  EXPECT_NEAR(f.shift_beta, vs.value[b + 4], 1e-4f);
  EXPECT_NEAR(f.shift_eta, vs.value[b + 5], 1e-4f);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(f.refine_flags[k], vs.code[b + k]);
}

// Intensities of counts x microseconds (the ISIS reading multiplies by 1000) fill a peak line's
// fixed field, which then ran into the position before it (" 33881.1680414097696.0000"), and a
// constant-wavelength intensity of 1e10 does not fit its field: every value keeps a blank before
// it and reads back as written, in both forms, with the flags after them.
TEST_F(Peak_Fit_File, LargeIntensitiesReadBackToTheValuesWritten) {
  struct Case {
    bool cw;
    float position, intensity, background;
  };
  const Case cases[] = {
      {false, 33881.168f, 414097696.0f, 2.5e6f}, {false, 9000.5f, 4.0e8f, 1.0e9f}, {false, 7000.25f, 3.0e12f, 12.5f},
      {true, 41.375f, 4.0e8f, 125.5f},           {true, 88.125f, 1.0e10f, 2.0e9f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.intensity) + (c.cw ? " CW" : " TOF"));
    auto vs = Job(c.cw);
    const int globals = c.cw ? 9 : 6, per_peak = c.cw ? 4 : 6;
    const int first_peak = globals + 3;
    // The second background point, read back below as Bkg_Point_List[2].
    vs.value[globals + 1] = c.background;
    vs.value[first_peak] = c.position;
    vs.value[first_peak + 1] = c.intensity;
    // A third of the intensity gives the second peak a large value with other digits, so both peak
    // lines are tested with a wide field.
    vs.value[first_peak + per_peak + 1] = c.intensity / 3;
    std::remove("big.pik");
    const std::string name = c.cw ? Write_CW_Peak_Fit_File(vs, 1.5f, "big.dat", "large intensities")
                                  : Write_TOF_Peak_Fit_File(vs, 1.5f, "big.dat", "large intensities");
    ASSERT_FALSE(name.empty());
    Reset_Plotter_State();
    Fit_Setup() = {};
    Fit_Options() = {};
    std::string message;
    ASSERT_TRUE(Read_Peak_Fit_File(name, message)) << message;
    // Removed once read, so the next time-of-flight case finds the name big.pik free again.
    std::remove(name.c_str());
    const auto& st = State();
    // EXPECT_FLOAT_EQ allows only a few units in the last place of a float, so a large value
    // written with too few digits fails here.
    EXPECT_FLOAT_EQ(st.Bkg_Point_List[2].y, c.background);
    ASSERT_EQ(st.Fit_N_Peaks, 2);
    for (int j = 1; j <= 2; ++j) {
      const auto& f = st.Fit_Peaks[j];
      const int b = first_peak + per_peak * (j - 1);
      EXPECT_FLOAT_EQ(f.position, vs.value[b]) << j;
      EXPECT_FLOAT_EQ(f.height, vs.value[b + 1]) << j;
      EXPECT_NEAR(f.shift_width, vs.value[b + 2], 1e-3f) << j;
      for (int k = 0; k < per_peak; ++k) EXPECT_EQ(f.refine_flags[k], vs.code[b + k]) << j;
    }
  }
}

TEST_F(Peak_Fit_File, ConstantWavelengthNamesScaleTheRangeAndKeepEveryDigit) {
  Job(true);
  // The last background point sets the scale: at 250 the limits are written as they are, 200 as
  // 0200.
  State().Bkg_Point_List[3].x = 250.0f;
  Fit_Setup().x_ini = 200.0f;
  Fit_Setup().x_fin = 260.0f;
  EXPECT_EQ(CW_Peak_Fit_File_Name("sample.dat"), "sample-0200-0260.pik");
  // With the last point at 100 the limits are multiplied by ten, even though x_fin is 1500. The
  // name then has a dash as separator followed by the minus sign of -50, and the leading dot of
  // .hidden does not count as the start of an extension.
  State().Bkg_Point_List[3].x = 100.0f;
  Fit_Setup().x_ini = -5.0f;
  Fit_Setup().x_fin = 1500.0f;  // 15000 and -50: no asterisks
  EXPECT_EQ(CW_Peak_Fit_File_Name(".hidden"), ".hidden--50-15000.pik");
}

TEST_F(Peak_Fit_File, BrokenFilesAreRefusedWithTheirMessages) {
  // Ang_init on the second line selects the constant-wavelength form. The third line is left open
  // after the range, so each case adds its own counts of background points and peaks.
  const std::string head = "title\n! Ang_init\n10 20 ";
  // Completes the control line and goes on through the wavelengths, the ratio and the two
  // asymmetry lines, then stops. The count errors must therefore be raised before the globals are
  // read, or the message for a missing global would come instead.
  const std::string rest_cw = " 5 0 0 0 0 0 0 0\n1.54 1.54\n0.5 0\n0 0\n0 0\n";
  // The asymmetry, global, background and peak lines of a file that reads whole.
  const std::string after_ratio =
      "0 0\n0 0\n0.01 0\n0.01 0\n0.01 0\n0.01 0\n0.01 0\n0.01 0\n10 100 0\n20 100 0\n"
      "15 1000 0 0 0 0 0 0\n";
  struct Case {
    const char* name;
    std::string text;
    const char* message;
  } cases[] = {
      {"empty", "", "  => Error in pik input file at reading TITLE !"},
      {"title only", "title\n", " => Error at reading: tof/2theta_ini, tof/2theta_fin, n_ba, etc ! "},
      {"blank control line", "title\n! Ang_init\n\n",
       " => Error at reading: tof/2theta_ini, tof/2theta_fin, n_ba, etc ! "},
      {"no wavelengths", head + "2 1 5 0 0 0 0 0 0 0\n", " => Error at reading: Lambda1,Lambda2 or d2tof ! "},
      {"121 background points", head + "121 1" + rest_cw, " => Error: too many background parameters ! "},
      {"negative background count", head + "-1 1" + rest_cw, " => Error: negative number of background parameters ! "},
      {"301 peaks", head + "2 301" + rest_cw, " => Error: too many peaks, at most 300 ! "},
      {"negative peak count", head + "2 -4" + rest_cw, " => Error: negative number of peaks ! "},
      {"decimal flag", head + "2 1" + " 5 0 0 0 0 0 0 0\n1.54 1.54\n0.5 0.5\n",
       " => Error at reading Ka2/Ka1 ratio: 0.5 0.5"},
      {"missing globals", head + "2 1" + rest_cw, " => Error at reading global parameter: 0 0"},
      // A '/' ends a line's numbers: "0.5/2 0" was a ratio of 0.5 with its flag as it was, and
      // "1.54 1.54/2" a second wavelength of 1.54.
      {"a '/' in the ratio", head + "2 1 5 0 0 0 0 0 0 0\n1.54 1.54\n0.5/2 0\n" + after_ratio,
       " => Error at reading Ka2/Ka1 ratio: 0.5/2 0 (line 5: a '/' ends its numbers)"},
      {"a '/' in a wavelength", head + "2 1 5 0 0 0 0 0 0 0\n1.54 1.54/2\n0.5 0\n" + after_ratio,
       " => Error at reading: Lambda1,Lambda2 or d2tof !  (line 4: a '/' ends its numbers)"},
      {"a '/' in a peak",
       head + "2 1 5 0 0 0 0 0 0 0\n1.54 1.54\n0.5 0\n" + after_ratio.substr(0, 68) + "15 1000/2 0 0 0 0 0 0\n",
       " => Error at reading peak parameter: 15 1000/2 0 0 0 0 0 0 (line 16: a '/' ends its numbers)"},
  };
  for (const auto& c : cases) {
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // reader opens it, and each case replaces the file of the one before.
    std::ofstream("broken.pik") << c.text;
    std::string message;
    EXPECT_FALSE(Read_Peak_Fit_File("broken.pik", message)) << c.name;
    EXPECT_EQ(message, c.message) << c.name;
  }
  std::string message;
  EXPECT_FALSE(Read_Peak_Fit_File("missing.pik", message));
  EXPECT_EQ(message, "ERROR opening the file: missing.pik");
}

TEST_F(Peak_Fit_File, CommentsFormLineAndControlDefaults) {
  // Indented comments are skipped; a form line without Ang_init is the time-of-flight form;
  // Corr 0 gives 50 and Constr 0 keeps an earlier constraint switch on.
  std::ofstream("tof.pik") << "   ! a comment\ntitle line\n!\n  ! another\n1000 2000 0 0 5 1 2 3 0 0 0 0\n7000.5\n"
                           << "1 1\n2 1\n3 0\n4 0\n5 0\n6 1\n";
  // Set before reading, since the file's 0 must not switch it off.
  Fit_Options().constr = true;
  std::string message;
  ASSERT_TRUE(Read_Peak_Fit_File("tof.pik", message)) << message;
  EXPECT_EQ(Fit_Setup().title, "title line");
  EXPECT_FLOAT_EQ(Fit_Setup().d2tof, 7000.5f);
  EXPECT_EQ(Fit_Options().corr_max, 50);
  EXPECT_TRUE(Fit_Options().constr);
  EXPECT_EQ(Fit_Setup().inst, 1);
  // The file ends with its sixth global: with both counts 0 no background or peak lines are
  // expected.
  EXPECT_FLOAT_EQ(Fit_Setup().glob[5], 6.0f);
}

}  // namespace

namespace {

TEST(FitParameterNames, GlobalsBackgroundPointsAndNumberedPeaks) {
  LSQ_State_Vector_Type vs;
  vs.par_name[50] = "left over";
  Name_CW_Fit_Parameters(vs, 12, 103);
  EXPECT_EQ(vs.par_name[0], "Ka2/Ka1-ratio");
  EXPECT_EQ(vs.par_name[8], "X-PV");
  EXPECT_EQ(vs.par_name[9 + 6], "background_7");
  EXPECT_EQ(vs.par_name[9 + 11], "background_12");
  // Index 9 + 12 + 4 * 102 = 429 is the first parameter of peak 103; numbers of three digits are
  // kept whole.
  EXPECT_EQ(vs.par_name[9 + 12 + 4 * 102], "Bragg_Pos_103");
  EXPECT_EQ(vs.par_name[9 + 12 + 4 * 102 + 3], "Shf_EtaPV_103");
  EXPECT_EQ(vs.par_name[9 + 12 + 4 * 103], "");
  Name_TOF_Fit_Parameters(vs, 120, 12);
  EXPECT_EQ(vs.par_name[5], "Global-eta");
  EXPECT_EQ(vs.par_name[6 + 119], "background_120");
  EXPECT_EQ(vs.par_name[6 + 120 + 6 * 11 + 5], "Shf___Eta_12");
  // Index 198 lay within the 433 names given by the constant-wavelength call, so the second call
  // has to blank what it does not name itself.
  EXPECT_EQ(vs.par_name[6 + 120 + 6 * 12], "");
}

}  // namespace

// Laue raw-intensity reader: what is stored where, exclusions, statistics and weighting report,
// the broken files that stop the run; then the generated lists, the assignment of observations
// and the wavelength histogram file.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <fstream>
#include <sstream>
#include <string>

#include "laue_fixture.h"

#include "data/integrated_intensities.h"

#include "base/reflection_code.h"
#include "base/shell_state.h"

namespace tarnvale::testing {
namespace {

// Returns the whole file as one string. A file that cannot be opened puts nothing into the stream,
// so the result is empty and the caller's comparison fails without an exception.
std::string Read_All(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Each test gets its own Run_Files; Text(7) returns the listing in which the tests look for the
// reader's messages.
class Laue_Reader : public ::testing::Test {
 protected:
  Run_Files files_;
};

// Slots are filled downwards from MaxREFLX in file order. A skipped line takes no slot, so (1,1,1)
// must land directly below (1,1,0) although the dropped (2,2,2) stands between them in the file.
TEST_F(Laue_Reader, Stores_Accepted_Reflections_From_The_Top_With_Their_Derived_Columns) {
  const float d100 = D_Cubic(1, 0, 0), d110 = D_Cubic(1, 1, 0), d111 = D_Cubic(1, 1, 1);
  std::string text = "title line\n! a comment\n# another\n";
  text += Raw(1, 0, 0, 100.0f, 5.0f, d100, 10.0f, 1.2f);
  text += Raw(1, 1, 0, 50.0f, 0.0f, d110, 0.0f, 0.8f);  // sigma 0: stored as 2; lambda at the window's edge
  text += Raw(2, 2, 2, 30.0f, 3.0f, 0.2f, 0.0f, 1.0f);  // below dmin: neither stored nor counted
  text += Raw(1, 1, 1, 20.0f, 4.0f, d111, 0.0f, 1.6f);  // the other edge
  text += "0 0 0 0 0 0 0 0 0 0 0 0 0\n";
  text += Raw(2, 0, 0, 10.0f, 1.0f, 2.0f, 0.0f, 1.0f);  // after the end marker
  Scratch_File f("laue_store.hkl", text);
  Make_Laue_Run({f.Name()});
  // The limit must be in place before the read, which applies it line by line: d = 0.2 falls below
  // 0.5, while the smallest spacing kept is about 2.31.
  Ph().DLIM[1] = 0.5f;
  ASSERT_EQ(Read_Laue_Raw_Intensities(1, 1), Read_Status::Done);
  ASSERT_EQ(PCR.Phase_Pattern_Count[1][1], 3);
  const int top = Run_Dimensions.MaxREFLX;
  struct Row {
    int slot, h, k, l;
    float I, sigma, d, lambda;
    int icod;
  };
  const Row rows[] = {{top, 1, 0, 0, 100.0f, 5.0f, d100, 1.2f, 1},
                      {top - 1, 1, 1, 0, 50.0f, 2.0f, d110, 0.8f, 1},
                      {top - 2, 1, 1, 1, 20.0f, 4.0f, d111, 1.6f, 1}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.slot);
    // Indices and phase are packed into the single integer IREFS, so they are compared after
    // decoding; the stored code itself must be positive.
    const Reflection_Code_Parts c = Decode_Reflection_Code(Refl_Arrays.IREFS(r.slot, 1));
    EXPECT_EQ(c.h, r.h);
    EXPECT_EQ(c.k, r.k);
    EXPECT_EQ(c.l, r.l);
    EXPECT_EQ(c.phase, 1);
    EXPECT_GT(Refl_Arrays.IREFS(r.slot, 1), 0);
    EXPECT_FLOAT_EQ(Refl_Arrays.FOBS(r.slot, 1), r.I);
    EXPECT_FLOAT_EQ(Refl_Arrays.SIGM(r.slot, 1), r.sigma);
    EXPECT_NEAR(Refl_Arrays.HALFL(r.slot, 1), r.d, 1e-5f);
    // Column 3 is 1/sin^2(theta): Bragg's law gives sin(theta) = lambda/(2d), hence 4d^2/lambda^2.
    // For d = 4 and lambda = 1.2 that is 64/1.44 = 44.44.
    EXPECT_NEAR(Refl_Arrays.REFS(r.slot, 3, 1), 4.0f * r.d * r.d / (r.lambda * r.lambda), 1e-4f);
    // Column 4 is sin(theta)/lambda = 1/(2d), 0.125 for d = 4, and does not depend on the
    // wavelength.
    EXPECT_NEAR(Refl_Arrays.REFS(r.slot, 4, 1), 0.5f / r.d, 1e-6f);
    EXPECT_FLOAT_EQ(Refl_Arrays.REFS(r.slot, 5, 1), r.lambda);
    // ICOD 1 marks a reflection in use. The rows at 0.8 and 1.6 have it too, so both edges belong
    // to the window.
    EXPECT_EQ(Refl_Arrays.ICOD(r.slot, 1), r.icod);
    EXPECT_EQ(Pattern_Arrays.IWW(r.slot, 1), 1);
  }
  EXPECT_FLOAT_EQ(Refl_Arrays.BETI(top, 1), 10.0f);
  const SX_Stats& st = SX_Statistics[1][1];
  EXPECT_EQ(st.Nobserv, 3);
  // The sums run over the stored intensities: 100 + 50 + 20 = 170, and their square roots for
  // SumF. The mean variance uses the replacement sigma of 2, giving (25 + 4 + 16)/3 = 15.
  EXPECT_NEAR(st.SumF2, 170.0, 1e-3);
  EXPECT_NEAR(st.SumF, std::sqrt(100.0) + std::sqrt(50.0) + std::sqrt(20.0), 1e-4);
  EXPECT_NEAR(st.MeanVariance, (25.0f + 4.0f + 16.0f) / 3.0f, 1e-4f);
  const std::string listing = files_.Text(7);
  EXPECT_NE(listing.find(" => Only reflections with d > dmin:  0.5000 Angstroms are considered"), std::string::npos);
  EXPECT_NE(listing.find(" -> Nobserv (I>n*sigma):      3 -> Total Number of reflections:          3"),
            std::string::npos);
  EXPECT_NE(listing.find(" => Conventional weight: w(H)=1.0/Variance(GobsH)"), std::string::npos);
}

// An excluded reflection still takes a slot and counts in Phase_Pattern_Count; it only gets ICOD 0
// and is left out of Nobserv. In the body-centred cell a reflection is absent when h+k+l is odd.
TEST_F(Laue_Reader, Forbidden_And_Out_Of_Window_Reflections_Stay_Excluded_With_Their_Messages) {
  // Body-centred cell: (1,0,0) is absent. (1,1,0) lies outside the window.
  std::string text = "t\n";
  // The wavelength 1.7 is also above the window's 1.6, so this reflection is excluded on two
  // grounds and both messages are expected for it.
  text += Raw(1, 0, 0, 10.0f, 1.0f, D_Cubic(1, 0, 0), 0.0f, 1.7f);
  text += Raw(1, 1, 0, 12.0f, 1.0f, D_Cubic(1, 1, 0), 0.0f, 0.5f);
  text += Raw(2, 0, 0, 14.0f, 1.0f, D_Cubic(2, 0, 0), 0.0f, 1.0f);
  Scratch_File f("laue_excl.hkl", text);
  Make_Laue_Run({f.Name()}, 0.8f, 1.6f, 200, 1, "I m -3 m");
  // Iwg = 1 selects the unit weighting reported at the end of the listing; the test above, which
  // leaves Iwg alone, expects the conventional weight.
  Pt().Iwg = 1;
  ASSERT_EQ(Read_Laue_Raw_Intensities(1, 1), Read_Status::Done);
  const int top = Run_Dimensions.MaxREFLX;
  EXPECT_EQ(PCR.Phase_Pattern_Count[1][1], 3);
  EXPECT_EQ(Refl_Arrays.ICOD(top, 1), 0);
  EXPECT_EQ(Refl_Arrays.ICOD(top - 1, 1), 0);
  EXPECT_EQ(Refl_Arrays.ICOD(top - 2, 1), 1);
  EXPECT_EQ(SX_Statistics[1][1].Nobserv, 1);
  const std::string listing = files_.Text(7);
  EXPECT_NE(listing.find(" -> Reflection: (   1   0   0) with intensity:       10.00(        1.00)  of set  1 "
                         "is forbidden (excluded)"),
            std::string::npos);
  EXPECT_NE(
      listing.find(" -> Reflection: (   1   0   0) with intensity:       10.00(        1.00)  of set  1 is excluded"),
      std::string::npos);
  EXPECT_NE(listing.find("    because it is outside then considered wavelength range. Observed Lambda = 0.50000"),
            std::string::npos);
  EXPECT_NE(listing.find(" => Normalized Unit(equal) weight for all reflections: w=1.0/MeanVariance"),
            std::string::npos);
}

// Slots run on from one file to the next: set 1 ends at top, set 2 continues at top - 1. Each file
// has its own title line to be skipped.
TEST_F(Laue_Reader, Every_Data_Set_Is_Read_In_Turn_And_Its_Reflections_Carry_Its_Number) {
  Scratch_File a("laue_set1.hkl", "t\n" + Raw(1, 0, 0, 10.0f, 1.0f, D_Cubic(1, 0, 0), 0.0f, 1.0f));
  Scratch_File b("laue_set2.hkl", "t\n" + Raw(1, 1, 0, 20.0f, 1.0f, D_Cubic(1, 1, 0), 0.0f, 1.1f) +
                                      Raw(1, 1, 1, 30.0f, 1.0f, D_Cubic(1, 1, 1), 0.0f, 1.2f));
  Make_Laue_Run({a.Name(), b.Name()});
  ASSERT_EQ(Read_Laue_Raw_Intensities(1, 1), Read_Status::Done);
  ASSERT_EQ(PCR.Phase_Pattern_Count[1][1], 3);
  const int top = Run_Dimensions.MaxREFLX;
  const int set[] = {1, 2, 2};
  const float fobs[] = {10.0f, 20.0f, 30.0f};
  for (int i = 0; i < 3; ++i) {
    // IWW holds the number of the data set, counted from 1 in the order of the file names.
    EXPECT_EQ(Pattern_Arrays.IWW(top - i, 1), set[i]);
    EXPECT_FLOAT_EQ(Refl_Arrays.FOBS(top - i, 1), fobs[i]);
  }
  EXPECT_EQ(Integrated_Data[1][1].Nref, 3);
  // First_Slot is the lowest slot in use, which is the one filled last: with three reflections,
  // top - 3 + 1 = top - 2.
  EXPECT_EQ(Integrated_Data[1][1].First_Slot, top - 2);
}

TEST_F(Laue_Reader, Without_A_Wavelength_Window_Every_Wavelength_Is_Taken) {
  // No incident-spectrum model: the control file leaves both limits at 0.
  Scratch_File f("laue_nowindow.hkl", "t\n" + Raw(1, 0, 0, 10.0f, 1.0f, D_Cubic(1, 0, 0), 0.0f, 1.3f));
  // Limits of 0 and 0 switch the window off. Taken as a real range they would shut out 1.3 and
  // leave ICOD at 0.
  Make_Laue_Run({f.Name()}, 0.0f, 0.0f);
  ASSERT_EQ(Read_Laue_Raw_Intensities(1, 1), Read_Status::Done);
  EXPECT_EQ(Refl_Arrays.ICOD(Run_Dimensions.MaxREFLX, 1), 1);
  EXPECT_EQ(SX_Statistics[1][1].Nobserv, 1);
}

// Intensities or sigmas whose squares single precision holds but the sums of the statistics might
// not are listed and not used: the statistics stay finite. (A sigma whose square overflows stops
// the reading at its line: Broken_Files_Stop_The_Run_With_Their_Message.)
TEST_F(Laue_Reader, Values_Beyond_Single_Precision_Squares_Are_Refused) {
  std::string text = "t\n";
  // The square, 1e32, still fits a float, whose maximum is about 3.4e38, so a plain overflow check
  // on this value would let it pass.
  text += Raw(1, 1, 0, 1.0e16f, 1.0f, D_Cubic(1, 1, 0), 0.0f, 1.3f);                                 // intensity
  // Here the ratio matters: intensity over sigma is 1e17 and its square 1e34. The line holds h, k,
  // l, intensity, sigma, one more value, d, two more, then lambda.
  text += "1 1 1 1.0e10 1.0e-7 0.0 " + std::to_string(D_Cubic(1, 1, 1)) + " 0.0 0.0 1.3 0.0 0.0\n";  // over sigma
  text += Raw(2, 0, 0, 20.0f, 2.0f, D_Cubic(2, 0, 0), 0.0f, 1.3f);
  Scratch_File f("laue_range.hkl", text);
  Make_Laue_Run({f.Name()}, 0.0f, 0.0f);
  ASSERT_EQ(Read_Laue_Raw_Intensities(1, 1), Read_Status::Done);
  // Refused reflections take no slot, unlike excluded ones, so Nref is 1 and not 3.
  EXPECT_EQ(Integrated_Data[1][1].Nref, 1);
  const SX_Stats& st = SX_Statistics[1][1];
  EXPECT_EQ(st.Nobserv, 1);
  EXPECT_TRUE(std::isfinite(st.MeanVariance));
  EXPECT_TRUE(std::isfinite(st.SumF2w));
  const std::string out = files_.Text(7);
  // Each search starts one character after the last hit, so every occurrence is counted once; one
  // is expected for each of the two refused lines.
  int refused = 0;
  for (std::size_t at = 0;
       (at = out.find("has an intensity or sigma out of range and is not used", at)) != std::string::npos; ++at)
    ++refused;
  EXPECT_EQ(refused, 2);
}

// A reflection whose d-spacing and wavelength give it no Bragg angle, or a sin(theta)/lambda beyond
// single precision, is excluded with its reason, its columns finite (a d-spacing of 1e-40 was
// listed with Infinity, status 0).
TEST_F(Laue_Reader, A_Reflection_Without_D_Spacing_Or_Wavelength_Is_Excluded_With_Finite_Columns) {
  // d and lambda are kept as text so that 1e-40 reaches the reader as written. With d = 0.4 and
  // lambda = 1, sin(theta) would be 1/0.8 = 1.25, which no angle has. With both at 1e-40,
  // sin(theta) is a valid 0.5, but sin(theta)/lambda is 5e39, beyond the float range.
  const struct {
    const char* d;
    const char* lambda;
    const char* reason;
  } cases[] = {
      {"0.0", "1.0", "is excluded: zero d-spacing or wavelength"},
      {"2.828427", "0.0", "is excluded: zero d-spacing or wavelength"},
      {"0.4", "1.0", "is excluded: its d-spacing is below half its wavelength, which gives no Bragg angle"},
      {"1e-40", "1.0", "is excluded: its d-spacing is below half its wavelength, which gives no Bragg angle"},
      {"1e-40", "1e-40", "is excluded: its d-spacing is too small for its sin(theta)/lambda to be held"},
  };
  std::string text = "t\n";
  for (const auto& c : cases) text += std::string("1 0 0 10.0 1.0 0.0 ") + c.d + " 0.0 0.0 " + c.lambda + " 0.0 0.0\n";
  Scratch_File f("laue_zero.hkl", text);
  Make_Laue_Run({f.Name()}, 0.0f, 0.0f);
  ASSERT_EQ(Read_Laue_Raw_Intensities(1, 1), Read_Status::Done);
  const int top = Run_Dimensions.MaxREFLX;
  // Every case keeps a slot, so the five slots from top downwards are checked; columns 3 and 4 are
  // the ones computed by dividing by d or lambda.
  for (int r = top; r > top - static_cast<int>(std::size(cases)); --r) {
    EXPECT_EQ(Refl_Arrays.ICOD(r, 1), 0) << r;
    for (int c : {3, 4}) EXPECT_TRUE(std::isfinite(Refl_Arrays.REFS(r, c, 1))) << r << " " << c;
  }
  EXPECT_EQ(SX_Statistics[1][1].Nobserv, 0);
  // With no reflection in use there is no variance to average. The mean is then 1, not 0/0, so a
  // weight of 1/MeanVariance stays defined.
  EXPECT_FLOAT_EQ(SX_Statistics[1][1].MeanVariance, 1.0f);
  const std::string out = files_.Text(7);
  for (const auto& c : cases) EXPECT_NE(out.find(c.reason), std::string::npos) << c.reason << "\n" << out;
}

// The same (1,0,0) gets ICOD 0 in a body-centred phase without a magnetic part. Here its
// wavelength lies inside the window, so the absence alone decides, and -1 tells it apart from both
// a used and an excluded reflection.
TEST_F(Laue_Reader, An_Absent_Reflection_Of_A_Magnetic_Phase_Is_Kept_For_Its_Magnetic_Part) {
  std::string text = "t\n" + Raw(1, 0, 0, 10.0f, 1.0f, D_Cubic(1, 0, 0), 0.0f, 1.0f);
  Scratch_File f("laue_mag.hkl", text);
  Make_Laue_Run({f.Name()}, 0.8f, 1.6f, 200, 1, "I m -3 m");
  Ph().Magnetic.Mag_Below = 1;
  ASSERT_EQ(Read_Laue_Raw_Intensities(1, 1), Read_Status::Done);
  EXPECT_EQ(Refl_Arrays.ICOD(Run_Dimensions.MaxREFLX, 1), -1);
}

// With Multiphase set, the 13th value of a line is its phase number, and each call takes only the
// lines of its own phase, in file order.
TEST_F(Laue_Reader, Two_Phases_Of_One_Multiphase_Pattern_Each_Keep_Their_Own_Block) {
  std::string text = "t\n";
  text += "1 0 0 10 1 0 4.0 0 0 1.0 0 0 2\n";
  text += "1 1 0 20 1 0 2.8284 0 0 1.0 0 0 1\n";
  text += "1 1 1 30 1 0 2.3094 0 0 1.0 0 0 2\n";
  Scratch_File f("laue_multi.hkl", text);
  Make_Laue_Run({f.Name()}, 0.8f, 1.6f, 200, 2);
  Pt().Multiphase = true;
  // Phase 1 is read first and its one reflection takes top; the block of phase 2 then starts right
  // below, at top - 1, although the file begins with a line of phase 2.
  ASSERT_EQ(Read_Laue_Raw_Intensities(1, 1), Read_Status::Done);
  ASSERT_EQ(Read_Laue_Raw_Intensities(1, 2), Read_Status::Done);
  EXPECT_EQ(PCR.Phase_Pattern_Count[1][1], 1);
  EXPECT_EQ(PCR.Phase_Pattern_Count[1][2], 2);
  const int top = Run_Dimensions.MaxREFLX;
  EXPECT_FLOAT_EQ(Refl_Arrays.FOBS(top, 1), 20.0f);
  EXPECT_FLOAT_EQ(Refl_Arrays.FOBS(top - 1, 1), 10.0f);
  EXPECT_FLOAT_EQ(Refl_Arrays.FOBS(top - 2, 1), 30.0f);
  EXPECT_EQ(Refl_Arrays.Code_ph(top - 2, 1), 2);
  EXPECT_EQ(Decode_Reflection_Code(Refl_Arrays.IREFS(top - 2, 1)).phase, 2);
  int first = 0, last = 0;
  // The block comes back as lowest and highest slot, so the reflection read first sits at last and
  // the one read last at first.
  Laue_Phase_Block(1, 2, first, last);
  EXPECT_EQ(first, top - 2);
  EXPECT_EQ(last, top - 1);
}

// One faulty input: the scratch file's name and content, the room given to the reflection arrays,
// and a pattern the stop message must match.
struct Broken_Laue {
  const char* name;
  std::string text;
  int max_reflections;
  const char* message;
};

TEST(Laue_Reader_Death, Broken_Files_Stop_The_Run_With_Their_Message) {
  // The threadsafe style starts the test program anew for each EXPECT_EXIT and repeats the test up
  // to that statement, so the set-up before it also runs in the child process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // EXPECT_EXIT matches only what the child writes to stderr, so the messages have to come out
  // there.
  Boxes_To_Stderr();
  const std::string three =
      Raw(1, 0, 0, 1, 1, 4, 0, 1) + Raw(1, 1, 0, 1, 1, 2.83f, 0, 1) + Raw(1, 1, 1, 1, 1, 2.31f, 0, 1);
  // Three zero indices end the data even when the other columns are not zero, so the good lines
  // behind them do not prevent "Zero reflections!!". Indices must fit a signed byte, which -129
  // misses by one. A sigma of 1e33 is itself a valid float, but its square, 1e66, is not.
  const std::vector<Broken_Laue> cases = {
      {"laue_title_only.hkl", "only a title\n", 200, "Zero reflections!!"},
      {"laue_comments.hkl", "title\n! nothing else\n", 200, "Zero reflections!!"},
      {"laue_end_first.hkl", "title\n0 0 0 1 1 0 4 0 0 1 0 0\n" + three, 200, "Zero reflections!!"},
      {"laue_text.hkl", "title\nthis is not a reflection\n" + three, 200, "Zero reflections!!"},
      {"laue_full.hkl", "title\n" + three, 2, "Too many reflections"},
      {"laue_wide.hkl", "title\n" + Raw(200, 0, 0, 1, 1, 0.02f, 0, 1), 200, "outside -128..127"},
      {"laue_wide_neg.hkl", "title\n" + Raw(0, -129, 0, 1, 1, 0.03f, 0, 1), 200, "outside -128..127"},
      // A wavelength or d-spacing that is no number names its line.
      {"laue_lambda_nan.hkl",
       "title\n" + three + "   1   1   1      40.6   1.8   0.00   3.256   0.00   35.5  nan   0 0\n", 200,
       "at line 5 of laue_lambda_nan.hkl is not finite"},
      {"laue_sigma_half.hkl", "title\n   1   1   1      40.6   1/2   0.00   3.256   0.00   35.5  1.3   0 0\n" + three,
       200, "at line 2 of laue_sigma_half.hkl is no number: a '/' ends the line's values"},
      {"laue_d_inf.hkl", "title\n   1   1   1      40.6   1.8   0.00   inf   0.00   35.5  1.3   0 0\n" + three, 200,
       "at line 2 of laue_d_inf.hkl is not finite"},
      // So do indices given as nan or inf, which no integer reads: the line ended the data there,
      // the reflections after it left out unsaid.
      {"laue_h_nan.hkl", "title\n   1 nan   1      40.6   1.8   0.00   3.256   0.00   35.5  1.3   0 0\n" + three, 200,
       "at line 2 of laue_h_nan.hkl is not finite"},
      {"laue_l_inf.hkl",
       "title\n" + three + "   1   1  -Infinity   40.6   1.8   0.00   3.256   0.00   35.5  1.3   0 0\n", 200,
       "at line 5 of laue_l_inf.hkl is not finite"},
      // An intensity or variance that is not a finite number (a NaN, a sigma whose square
      // overflows) names the file and the line, as every reader of observations does.
      {"laue_intensity_nan.hkl",
       "title\n" + three + "   1   1   1       nan   1.8   0.00   2.309   0.00   35.5  1.3   0 0\n", 200,
       "a reflection whose intensity or variance"},
      {"laue_sigma_1e33.hkl", "title\n" + three + Raw(2, 0, 0, 10.0f, 1.0e33f, D_Cubic(2, 0, 0), 0.0f, 1.3f), 200,
       "Reading of laue_sigma_1e33.hkl stopped at line 5"},
  };
  for (const Broken_Laue& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch_File f(c.name, c.text);
    Make_Laue_Run({f.Name()}, 0.8f, 1.6f, c.max_reflections);
    // The reader only returns a status; End_Run_If_Stopped turns a stop into the exit code. If the
    // read returned Done, the child would not exit here and the case would fail. The message is
    // used as a regular expression, so its dots match any character.
    EXPECT_EXIT(End_Run_If_Stopped(Read_Laue_Raw_Intensities(1, 1)), ::testing::ExitedWithCode(Exit_Stopped),
                c.message);
  }
  // No scratch file is created for this name, so the stop comes from opening the file.
  Make_Laue_Run({"no_such_laue_file.hkl"});
  EXPECT_EXIT(End_Run_If_Stopped(Read_Laue_Raw_Intensities(1, 1)), ::testing::ExitedWithCode(Exit_Stopped),
              "Error opening the Laue");
}

// The check for zero reflections looks at the phase being read, not at the total of the pattern,
// which is already 1 when phase 2 is read.
TEST(Laue_Reader_Death, A_Phase_Without_Reflections_Stops_Even_After_Another_Had_Some) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Boxes_To_Stderr();
  Scratch_File f("laue_phase_one_only.hkl", "t\n1 0 0 10 1 0 4.0 0 0 1.0 0 0 1\n");
  Make_Laue_Run({f.Name()}, 0.8f, 1.6f, 200, 2);
  Pt().Multiphase = true;
  ASSERT_EQ(Read_Laue_Raw_Intensities(1, 1), Read_Status::Done);
  EXPECT_EQ(PCR.Phase_Pattern_Count[1][1], 1);
  EXPECT_EXIT(End_Run_If_Stopped(Read_Laue_Raw_Intensities(1, 2)), ::testing::ExitedWithCode(Exit_Stopped),
              "Zero reflections!!");
  // Without the multiphase mark every line is phase 1's: the second phase takes none of them.
  Scratch_File g("laue_single_phase.hkl", "t\n1 0 0 10 1 0 4.0 0 0 1.0 0 0\n");
  Make_Laue_Run({g.Name()}, 0.8f, 1.6f, 200, 2);
  ASSERT_EQ(Read_Laue_Raw_Intensities(1, 1), Read_Status::Done);
  EXPECT_EQ(PCR.Phase_Pattern_Count[1][1], 1);
  EXPECT_EXIT(End_Run_If_Stopped(Read_Laue_Raw_Intensities(1, 2)), ::testing::ExitedWithCode(Exit_Stopped),
              "Zero reflections!!");
}

// The arrays have room for two reflections and phase 1 fills both. The single reflection of phase
// 2 would fit on its own, but no slot is left below the first block.
TEST(Laue_Reader_Death, The_Capacity_Counts_The_Blocks_Of_Earlier_Phases) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Boxes_To_Stderr();
  Scratch_File f(
      "laue_capacity.hkl",
      "t\n1 0 0 10 1 0 4.0 0 0 1.0 0 0 1\n1 1 0 10 1 0 2.83 0 0 1.0 0 0 1\n1 1 1 1 1 0 2.31 0 0 1.0 0 0 2\n");
  Make_Laue_Run({f.Name()}, 0.8f, 1.6f, 2, 2);
  Pt().Multiphase = true;
  ASSERT_EQ(Read_Laue_Raw_Intensities(1, 1), Read_Status::Done);
  EXPECT_EXIT(End_Run_If_Stopped(Read_Laue_Raw_Intensities(1, 2)), ::testing::ExitedWithCode(Exit_Stopped),
              "Too many reflections");
}

TEST(Laue_Reader_Death, A_Range_That_Generates_More_Reflections_Than_The_Arrays_Hold_Stops_The_Set_Up) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Boxes_To_Stderr();
  Scratch_File f("laue_wide_range.hkl", "t\n1 0 0 10 1 0 4.0 0 0 1.0 0 0\n");
  // Room for 200 reflections; the cubic cell of 4 A gives about 750 up to sin(theta)/lambda 2
  // (each one a row of the cycle's work), and 8 up to 0.45.
  Make_Laue_Run({f.Name()}, 0.8f, 1.6f, 200);
  ASSERT_EQ(Read_Laue_Raw_Intensities(1, 1), Read_Status::Done);
  // The range is raised after the read because the list is generated by Calc_Wavelength_Histogram,
  // which ends the run itself and needs no End_Run_If_Stopped around it.
  Pt().Thmax = 2.0f;
  EXPECT_EXIT(Calc_Wavelength_Histogram(), ::testing::ExitedWithCode(Exit_Stopped),
              "The Laue range SinTheta/L   0.0500 to   2.0000 gives more reflections of a phase than the reflection "
              "arrays hold \\(200, MaxREFLX\\)");
  // The stop happened in the child process, so this one still has its reflections; with a smaller
  // range the same call must succeed.
  Pt().Thmax = 0.45f;
  Calc_Wavelength_Histogram();
  EXPECT_GT(Laue_State.Lists[1].N, 2);
  // This test has no Own_Test_Folder, so it removes the histogram file itself.
  std::remove("exp_wavelength_histogram.dat");
}

// Members are built in declaration order and destroyed in reverse, so the folder is there before
// files_ is built and until after it is gone.
class Laue_Histogram : public ::testing::Test {
 protected:
  Own_Test_Folder folder_;
  Run_Files files_;
};

TEST_F(Laue_Histogram, Observations_Are_Assigned_To_Their_Generated_Equivalents_And_Histogrammed) {
  // Two observations of {100} (one a Friedel mate), one of 110, one far outside the list, one
  // satellite (not assigned, not histogrammed).
  std::string text = "t\n";
  text += "1 0 0 0 100 5 0 4.0 0 0 0.80 0 0\n";
  text += "0 -1 0 0 90 5 0 4.0 0 0 1.60 0 0\n";
  text += "1 1 0 0 50 5 0 2.8284 0 0 1.00 0 0\n";
  text += "9 9 9 0 5 5 0 0.2566 0 0 1.40 0 0\n";
  text += "1 0 0 1 5 5 0 4.0 0 0 1.20 0 0\n";
  Scratch_File f("laue_hist.hkl", text);
  Make_Laue_Run({f.Name()});
  // With Nvk = 1 a fourth integer stands between l and the intensity, not zero for a satellite. It
  // must be set before the read, since it moves all later columns by one.
  Ph().Nvk = 1;
  ASSERT_EQ(Read_Laue_Raw_Intensities(1, 1), Read_Status::Done);
  Calc_Wavelength_Histogram();
  ASSERT_EQ(Laue_State.Laue_Index[1], 1);
  const Laue_Generated_List& list = Laue_State.Lists[1];
  // m-3m with Friedel's law: one entry per set of sorted absolute indices with s in the range.
  std::set<std::array<int, 3>> classes;
  // An independent count to hold against the generated list. For the 4 A cell, s =
  // sqrt(h^2+k^2+l^2)/8, so s up to 0.45 allows a sum of squares up to 12 and indices up to 3; a
  // loop to 5 misses none.
  for (int h = -5; h <= 5; ++h)
    for (int k = -5; k <= 5; ++k)
      for (int l = -5; l <= 5; ++l) {
        // (0,0,0) has no d-spacing, so h = 1 stands in to keep the division valid; the next line
        // then drops it.
        const float sv = 0.5f / D_Cubic(h == 0 && k == 0 && l == 0 ? 1 : h, k, l);
        if ((h | k | l) == 0 || sv < 0.05f || sv > 0.45f) continue;
        // Sorting the absolute values gives all equivalents one key: (0,-1,0) and (1,0,0) both
        // become {0,0,1}.
        std::array<int, 3> c{std::abs(h), std::abs(k), std::abs(l)};
        std::sort(c.begin(), c.end());
        classes.insert(c);
      }
  EXPECT_EQ(list.N, static_cast<int>(classes.size()));
  ASSERT_GT(list.N, 2);
  // The list counts from 1 and is ordered by sin(theta)/lambda. Equal values are allowed, as
  // (3,0,0) and (2,2,1) share one.
  for (int j = 2; j <= list.N; ++j) EXPECT_LE(list.Stl[j - 1], list.Stl[j]);
  const int top = Run_Dimensions.MaxREFLX;
  const int g100 = Laue_Assignment(top, 1);
  ASSERT_GT(g100, 0);
  EXPECT_EQ(Laue_Assignment(top - 1, 1), g100);
  const quellix::Vec3i h = list.Hkl[g100];
  // Any of the six equivalents of (1,0,0) may represent the class in the list, so only the sum of
  // absolute indices is checked.
  EXPECT_EQ(std::abs(h[0]) + std::abs(h[1]) + std::abs(h[2]), 1);
  const int g110 = Laue_Assignment(top - 2, 1);
  ASSERT_GT(g110, 0);
  EXPECT_NE(g110, g100);
  // 0 means not assigned: (9,9,9) has s = 0.5/0.2566 = 1.95, far beyond 0.45, and the reflection
  // in the next slot is the satellite.
  EXPECT_EQ(Laue_Assignment(top - 3, 1), 0);
  EXPECT_EQ(Laue_Assignment(top - 4, 1), 0);
  // Entries with at least one observation assigned carry the flag -1.
  EXPECT_EQ(list.Flag[g100], -1);
  EXPECT_EQ(list.Flag[g110], -1);
  // Grid 0.8 + i (0.8/99): 0.8 in bin 1, 1.6 in bin 100, 1.0 after the grid point below it, 1.4
  // likewise; the satellite is not counted.
  const auto& hist = Laue_State.Histogram[1];
  // The total is 4 because (9,9,9), though assigned to nothing, is still counted by its
  // wavelength.
  int total = 0;
  for (int b = 1; b <= 100; ++b) total += hist[b];
  EXPECT_EQ(total, 4);
  EXPECT_EQ(hist[1], 1);
  EXPECT_EQ(hist[100], 1);
  const float step = 0.8f / 99.0f;
  // For 1.0 this gives 0.2/0.00808 = 24.75, so floor 24 and bin 25.
  EXPECT_EQ(hist[static_cast<int>(std::floor((1.0f - 0.8f) / step)) + 1], 1);
  const std::string file = Read_All("exp_wavelength_histogram.dat");
  // The head line has three numbers of 12 characters, the lower limit, step and upper limit,
  // followed by 38 characters of text.
  EXPECT_EQ(file.substr(0, 36 + 38), "     0.80000     0.00808     1.60000  !  Histogram of observed wavelengths");
  std::istringstream in(file);
  std::string line;
  int lines = 0, sum = 0;
  // The head line is taken off first, so the loop sees only the counts: ten lines of ten fields, 8
  // characters each.
  std::getline(in, line);
  while (std::getline(in, line)) {
    ++lines;
    ASSERT_EQ(line.size(), 80u);
    for (int c = 0; c < 10; ++c) sum += std::stoi(line.substr(8 * c, 8));
  }
  EXPECT_EQ(lines, 10);
  EXPECT_EQ(sum, 4);
  std::remove("exp_wavelength_histogram.dat");
}

// Patterns 1 and 3 are set up as Laue patterns and 2 is left alone, so a gap in the numbering must
// not add a block or drop the one after it.
TEST_F(Laue_Histogram, The_File_Holds_One_Block_For_Each_Laue_Pattern_And_None_For_Others) {
  Scratch_File f("laue_hist2.hkl", "t\n1 0 0 100 5 0 4.0 0 0 1.0 0 0\n");
  Make_Small_Run(3, 200, 500, 20);
  Reset_Laue_State();
  Set_Phase_Symmetry(1, "P m -3 m", 4, 4, 4, 90, 90, 90);
  for (int n : {1, 3}) {
    Pt(n).Uni = 10;
    Pt(n).Int = true;
    Pt(n).Laue_Sets = 1;
    // The list of names is emptied first so that the scratch file is its only entry, matching
    // Laue_Sets = 1.
    Pt(n).Intensity_File.Resize(0);
    Pt(n).Intensity_File.Push_Back(f.Name());
    // Each pattern gets its own window, 0.5 to 2 and 1.5 to 6, so the head lines show which block
    // is whose: the steps are 1.5/99 = 0.01515 and 4.5/99 = 0.04545.
    Pt(n).Lambda_min = 0.5f * static_cast<float>(n);
    Pt(n).Lambda_max = 2.0f * static_cast<float>(n);
    Pt(n).Thmin = 0.05f;
    Pt(n).Thmax = 0.3f;
    Pt(n).Delta_Stl = 0.01f;
    Ph().Contrib[n] = 1;
    Ph().Irf[n] = 4;
    // For pattern 3 the wavelength 1.0 lies below the window, yet the read is still Done, because
    // an excluded reflection counts as read.
    ASSERT_EQ(Read_Laue_Raw_Intensities(n, 1), Read_Status::Done);
  }
  Calc_Wavelength_Histogram();
  const std::string file = Read_All("exp_wavelength_histogram.dat");
  std::istringstream in(file);
  std::vector<std::string> heads;
  for (std::string line; std::getline(in, line);)
    if (line.find("Histogram of observed wavelengths") != std::string::npos) heads.push_back(line.substr(0, 36));
  ASSERT_EQ(heads.size(), 2u);
  EXPECT_EQ(heads[0], "     0.50000     0.01515     2.00000");
  EXPECT_EQ(heads[1], "     1.50000     0.04545     6.00000");
  // Both patterns use the same cell and sin(theta)/lambda range, so their lists agree and the same
  // reflection gets the same entry number, whatever the wavelength window.
  EXPECT_EQ(Laue_Assignment(Run_Dimensions.MaxREFLX, 3), Laue_Assignment(Run_Dimensions.MaxREFLX, 1));
  std::remove("exp_wavelength_histogram.dat");
}

}  // namespace
}  // namespace tarnvale::testing

// Summation, average and difference against numpy in float32; the zone peak search; the
// efficiency correction; the multiply/shift table and its saved file; the sigma each operation on
// the intensities leaves, against the propagation of independent errors worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>

#include "gestures.h"
#include "operations_fixture.h"
#include "profile_arithmetic.h"
#include "profile_list_ops.h"
#include "profile_smoothing.h"

using namespace vistrell;
using namespace plotter_test;

namespace {

// The seven vectors are parallel columns: one index is one point in each of them. The last three
// hold the expected results, stored as float so that they can be compared with the computed
// profiles bit for bit.
struct Arithmetic_Reference {
  std::vector<float> x, a, b, c, sum, average, difference;
};

// Skips the first line, reads the row count n, then takes n rows of seven numbers in the order x,
// a, b, c, sum, average, difference. A file that does not open leaves n at 0 and returns empty
// vectors, which the size check in SetUp catches.
Arithmetic_Reference Read_Arithmetic() {
  Arithmetic_Reference r;
  std::ifstream in(Data_Path("arithmetic_reference.txt"));
  std::string line;
  std::getline(in, line);
  int n = 0;
  in >> n;
  for (int i = 0; i < n; ++i) {
    float v[7];
    for (float& f : v) in >> f;
    r.x.push_back(v[0]);
    r.a.push_back(v[1]);
    r.b.push_back(v[2]);
    r.c.push_back(v[3]);
    r.sum.push_back(v[4]);
    r.average.push_back(v[5]);
    r.difference.push_back(v[6]);
  }
  return r;
}

class Arithmetic : public Operations_Test {
 protected:
  void SetUp() override {
    Operations_Test::SetUp();
    ref_ = Read_Arithmetic();
    // A fatal failure in SetUp keeps the test body from running, so no test works on an empty or
    // shortened reference.
    ASSERT_EQ(ref_.x.size(), 257u);
  }
  Arithmetic_Reference ref_;
};

TEST_F(Arithmetic, SumAndAverageEqualNumpyInSinglePrecision) {
  Load(Make_Pattern(ref_.x, ref_.a), "DATA", "a.dat");
  Load(Make_Pattern(ref_.x, ref_.b), "DATA", "b.dat");
  Load(Make_Pattern(ref_.x, ref_.c), "DATA", "c.dat");
  // Only slot 1 gets this monitor value, so finding it in the average shows that the scalars come
  // from the first row of the list.
  State().PAT[1].monitor = 1234.0f;
  // Seeded with a text so that a successful call which writes or clears the message is noticed.
  std::string message = "untouched";
  // The first argument selects the operation, 0 for the sum and 1 for the average. The list holds
  // slot numbers, which count from 1.
  ASSERT_EQ(Sum_Average_Selected(0, {1, 2, 3}, message), 0);
  EXPECT_EQ(message, "untouched");
  ASSERT_EQ(Sum_Average_Selected(1, {1, 2, 3}, message), 0);
  // Three loaded profiles plus two results make 5; each result is appended after the last used
  // slot, the sum in 4 and the average in 5.
  ASSERT_EQ(State().nperfiles, 5);
  const auto& sum = State().PAT[4];
  const auto& average = State().PAT[5];
  // Whole vectors are compared with exact equality, so a calculation that rounds differently from
  // single precision shows up here.
  EXPECT_EQ(sum.y, ref_.sum);
  EXPECT_EQ(average.y, ref_.average);
  EXPECT_EQ(State().Prf_Profiles[4].kind, "SUMM");
  EXPECT_EQ(State().Prf_Profiles[4].file_name, "<summation>");
  EXPECT_EQ(sum.title, "Summation of profiles ");
  EXPECT_EQ(State().Prf_Profiles[5].kind, "AVER");
  EXPECT_EQ(State().Prf_Profiles[5].file_name, "<Average>");
  EXPECT_EQ(average.title, "Average of profiles ");
  EXPECT_EQ(average.y_max, *std::max_element(ref_.average.begin(), ref_.average.end()));
  EXPECT_EQ(average.y_min, *std::min_element(ref_.average.begin(), ref_.average.end()));
  // The counting variances add up to the sum's own (over 3 squared for the average); the
  // scalars are the first ticked profile's.
  EXPECT_EQ(sum.sigma, ref_.sum);
  // The sizes must agree before the loop indexes both vectors. The loop itself allows a few units
  // in the last place, because the division by 9 may round differently from the way the code forms
  // the average's variance.
  ASSERT_EQ(average.sigma.size(), ref_.sum.size());
  for (std::size_t j = 0; j < ref_.sum.size(); ++j) EXPECT_FLOAT_EQ(average.sigma[j], ref_.sum[j] / 9.0f) << j;
  EXPECT_EQ(average.monitor, 1234.0f);
}

TEST_F(Arithmetic, SumAverageRefusalsAndTheFirstTickedProfile) {
  // This profile has 256 points instead of 257 and all its x are equal, so it differs from the
  // others in length as well as in step. The refusal expected for rows 1 and 2 is the one about
  // the step.
  std::vector<float> other_x(ref_.x.size() - 1, 1.0f);
  Load(Make_Pattern(other_x, other_x), "DATA", "short.dat");
  Load(Make_Pattern(ref_.x, ref_.a), "DATA", "a.dat");
  Load(Make_Pattern(ref_.x, ref_.b), "DATA", "b.dat");
  std::vector<float> moved = ref_.x;
  // One interior point moves while the length and both end points stay the same, so the pair 2 and
  // 4 passes the step check and is stopped only by the comparison of the single positions.
  moved[100] += 0.001f;
  Load(Make_Pattern(moved, ref_.c), "DATA", "c.dat");
  struct Case {
    std::vector<int> rows;
    const char* message;
  } cases[] = {
      {{}, "ERROR: No profile selected to make sum/average"},
      {{2}, "ERROR: Only one profile selected to make sum/average"},
      {{1, 2}, "ERROR: The X step size of selected profiles are not equal"},
      {{2, 4}, "ERROR: The points of selected profiles are at different positions "},
  };
  for (const auto& c : cases) {
    std::string message;
    EXPECT_EQ(Sum_Average_Selected(0, c.rows, message), -1);
    EXPECT_EQ(message, c.message);
    // A refusal must leave the list as it was: still the four loaded profiles, with no half-made
    // result behind them.
    EXPECT_EQ(State().nperfiles, 4);
  }
  // Profiles 2 and 3 share their points although profile 1 has others.
  std::string message;
  ASSERT_EQ(Sum_Average_Selected(0, {2, 3}, message), 0);
  EXPECT_EQ(State().PAT[5].x, ref_.x);
  // Raising the count by hand fills the list without loading. Slots 2 and 3 still match, so the
  // missing free slot is the only reason left to refuse. Max_Profiles is itself a valid slot,
  // since slots count from 1.
  State().nperfiles = Max_Profiles;
  State().PAT[Max_Profiles] = State().PAT[2];
  State().PAT[Max_Profiles - 1] = State().PAT[3];
  EXPECT_EQ(Sum_Average_Selected(1, {2, 3}, message), -1);
  EXPECT_EQ(message, Profiles_Full_Message);
  EXPECT_EQ(State().nperfiles, Max_Profiles);
}

TEST_F(Arithmetic, DifferenceEqualsNumpyAndAddsTheVariances) {
  Load(Make_Pattern(ref_.x, ref_.a), "DATA", "a.dat");
  Load(Make_Pattern(ref_.x, ref_.b), "DATA", "b.dat");
  std::string message;
  // The arguments are slot numbers and the second profile is subtracted from the first, as the
  // title built from the two file names shows. The result goes to slot 3, after the two loaded
  // ones.
  ASSERT_EQ(Difference_Of_Profiles(1, 2, message), 0);
  const auto& d = State().PAT[3];
  EXPECT_EQ(d.y, ref_.difference);
  ASSERT_EQ(d.sigma.size(), ref_.a.size());
  // The intensities are subtracted but the variances are added. With counts as variances, y is a -
  // b while sigma is a + b.
  for (std::size_t j = 0; j < ref_.a.size(); ++j) EXPECT_EQ(d.sigma[j], ref_.a[j] + ref_.b[j]) << j;
  EXPECT_EQ(d.title, "Difference of profiles: a.dat - b.dat");
  EXPECT_EQ(State().Prf_Profiles[3].kind, "DIFF");
  EXPECT_EQ(State().Prf_Profiles[3].file_name, "<difference>");
  EXPECT_EQ(d.y_max, *std::max_element(ref_.difference.begin(), ref_.difference.end()));
  // A - A is all zeros.
  ASSERT_EQ(Difference_Of_Profiles(1, 1, message), 0);
  EXPECT_EQ(State().PAT[4].y, std::vector<float>(ref_.x.size(), 0.0f));
  // The stored range is taken from the result's own points; limits inherited from profile 1 would
  // not be 0.
  EXPECT_EQ(State().PAT[4].y_min, 0.0f);
  EXPECT_EQ(State().PAT[4].y_max, 0.0f);
}

TEST_F(Arithmetic, DifferenceRefusals) {
  Load(Make_Pattern(ref_.x, ref_.a), "DATA", "a.dat");
  // The kind "MONO" is what makes slot 2 count as a PRF profile; the points are those of the other
  // profiles, so nothing else about it could cause the refusal.
  Load(Make_Pattern(ref_.x, ref_.b), "MONO", "b.prf");
  std::vector<float> moved = ref_.x;
  moved[7] += 0.01f;
  Load(Make_Pattern(moved, ref_.c), "DATA", "c.dat");
  std::vector<float> shorter(ref_.x.begin(), ref_.x.end() - 1);
  Load(Make_Pattern(shorter, shorter), "DATA", "d.dat");
  // Each pair breaks one rule. Slot 2 is refused on either side, slot 4 is one point shorter, and
  // slot 3 has the right size but a moved point 8. With four profiles loaded, 0 and 5 lie just
  // outside the valid range 1 to 4.
  struct Case {
    int a, b;
    const char* message;
  } cases[] = {
      {1, 2, "Difference operation in PRF file is not permitted"},
      {2, 1, "Difference operation in PRF file is not permitted"},
      {1, 4, "Size of selected profiles must be the same"},
      {1, 3, "X arrays of each profiles are diferents"},
      {0, 1, "ERROR: No profile selected to make the difference"},
      {1, 5, "ERROR: No profile selected to make the difference"},
  };
  for (const auto& c : cases) {
    std::string message;
    EXPECT_EQ(Difference_Of_Profiles(c.a, c.b, message), -1);
    EXPECT_EQ(message, c.message) << c.a << " " << c.b;
  }
  EXPECT_EQ(State().nperfiles, 4);
  // With every slot taken the difference of two matching profiles has nowhere to go.
  State().nperfiles = Max_Profiles;
  // The last slot receives both the pattern and its record from slot 1. If its kind or its points
  // did not match, an earlier refusal would hide the one for a full list.
  State().PAT[Max_Profiles] = State().PAT[1];
  State().Prf_Profiles[Max_Profiles] = State().Prf_Profiles[1];
  {
    std::string message;
    EXPECT_EQ(Difference_Of_Profiles(1, Max_Profiles, message), -1);
    EXPECT_EQ(message, Profiles_Full_Message);
    EXPECT_EQ(State().nperfiles, Max_Profiles);
  }
  // Nothing loaded: no profile 0 is read.
  Reset_Plotter_State();
  std::string message;
  // With a count of 0 even slot 1 is out of range, so the call has to return before it touches a
  // pattern.
  EXPECT_EQ(Difference_Of_Profiles(1, 1, message), -1);
  EXPECT_EQ(State().nperfiles, 0);
}

TEST(DifferenceListEntry, NumberInFiveColumnsThenTheNameCutToTwentyCharacters) {
  // The limit of twenty applies to the whole entry, not to the name alone: 5 columns of number, 2
  // for the dot and blank, and 13 left for the name. That is why "a_long_file_name.dat" ends after
  // "a_long_file_n".
  EXPECT_EQ(Difference_List_Entry(1, "a.dat"), "    1. a.dat");
  EXPECT_EQ(Difference_List_Entry(12, "a_long_file_name.dat"), "   12. a_long_file_n");
}

class ZoneSearch : public Operations_Test {
 protected:
  // A peak of height 1000 at point 30 on 100 counts, 60 points.
  void Load_Peak() {
    // The index i counts from 0, so the centre i = 29 is point 30, at x = 20 + 2.9 = 22.9 with y =
    // 100 + 1000 = 1100. The last point lies at x = 25.9.
    std::vector<float> x(60), y(60);
    for (int i = 0; i < 60; ++i) {
      x[i] = 20.0f + 0.1f * i;
      y[i] = 100.0f + 1000.0f * std::exp(-0.5f * std::pow((i - 29) / 2.0f, 2.0f));
    }
    Load(Make_Pattern(x, y), "DATA", "p.dat");
  }
};

TEST_F(ZoneSearch, FindsThePeakAndAppendsItToTheList) {
  Load_Peak();
  State().N_Peaks = 1;
  // An entry already in the list, counted from 1, shows whether the search appends its find or
  // starts the list again.
  State().Peak_List[1] = {1.0f, 2.0f, 3.0f};
  // Starts at a value that is neither success nor failure, so the 0 expected below must have been
  // written by the search.
  int err = 5;
  std::string message;
  Search_Peaks_In_Zone(State().PAT[1], 21.0f, 25.0f, err, message);
  EXPECT_EQ(err, 0);
  ASSERT_EQ(State().N_Peaks, 2);
  EXPECT_FLOAT_EQ(State().Peak_List[2].x, 22.9f);
  // The height stored is the full intensity at the top, background included: 1100, not the 1000
  // above the background.
  EXPECT_FLOAT_EQ(State().Peak_List[2].y, 1100.0f);
  EXPECT_EQ(State().Peak_List[1].x, 1.0f);
}

TEST_F(ZoneSearch, ZoneLimitsFlatProfilesAndAFullList) {
  Load_Peak();
  int err = 0;
  std::string message;
  // The points end at 25.9, so this zone contains none of them.
  Search_Peaks_In_Zone(State().PAT[1], 30.0f, 40.0f, err, message);
  EXPECT_EQ(err, -1);
  EXPECT_EQ(message, "Zone of peak detection out of range");
  // Ten points (20.0 .. 20.9) are searched, nine are refused.
  Search_Peaks_In_Zone(State().PAT[1], 20.0f, 20.95f, err, message);
  EXPECT_EQ(err, 0);
  // The upper limits 20.85 and 20.95 lie halfway between two points, so rounding in x cannot
  // change whether nine or ten points are counted.
  Search_Peaks_In_Zone(State().PAT[1], 20.0f, 20.85f, err, message);
  EXPECT_EQ(err, -1);
  EXPECT_EQ(message, "Number of points < 10");
  EXPECT_EQ(State().N_Peaks, 0);
  // The zone searched next does contain the peak, so the refusal comes from the full list alone,
  // and the count must not go past its limit.
  State().N_Peaks = Max_List_Points;
  Search_Peaks_In_Zone(State().PAT[1], 20.0f, 30.0f, err, message);
  EXPECT_EQ(err, -1);
  EXPECT_EQ(message, "Max num. peaks");
  EXPECT_EQ(State().N_Peaks, Max_List_Points);
  // A flat profile has no peak.
  State().N_Peaks = 0;
  // Finding nothing is not a failure: the search returns 0 and leaves the list empty.
  std::fill(State().PAT[1].y.begin(), State().PAT[1].y.end(), 500.0f);
  Search_Peaks_In_Zone(State().PAT[1], 20.0f, 30.0f, err, message);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(State().N_Peaks, 0);
}

class Efficiency : public Operations_Test {
 protected:
  // Profile 2 has only two points, so a record for point 3 or later has nothing to correct in it
  // and must leave it alone.
  void Load_Two() {
    Load(Make_Pattern({1, 2, 3, 4, 5}, {10, 20, 30, 40, 50}), "DATA", "a.dat");
    Load(Make_Pattern({1, 2}, {7, 8}), "DATA", "b.dat");
  }
};

TEST_F(Efficiency, OneRecordCorrectsThatPointOfEveryLongEnoughProfile) {
  Load_Two();
  // A record is a point number, a shift added to x and an efficiency that divides y: point 3 goes
  // from x = 3 to 3.01 and from y = 30 to 30 / 2 = 15. Commas separate as blanks do. The unnamed
  // stream is destroyed at the end of the statement, which closes the file before it is read.
  std::ofstream("e.eff") << "3, 0.01, 2.0\n";
  std::string message;
  ASSERT_EQ(Apply_Efficiency_File("e.eff", message), 0);
  EXPECT_EQ(State().PAT[1].x, (std::vector<float>{1, 2, 3.01f, 4, 5}));
  EXPECT_EQ(State().PAT[1].y, (std::vector<float>{10, 20, 15, 40, 50}));
  EXPECT_EQ(State().PAT[2].y, (std::vector<float>{7, 8}));
  EXPECT_EQ(State().PAT[1].y_max, 50.0f);  // the stored range stays
}

TEST_F(Efficiency, SmallEfficienciesCountAsOneAndRecordsOutsideAreSkipped) {
  Load_Two();
  // A record split over two lines, one outside the points, efficiencies 0 and -5.
  std::ofstream("e.eff") << Efficiency_Header << "\n1 0.5\n 4.0\n9 1 3\n2 0 0\n4 0 -5\n";
  std::string message;
  int records = 0;
  ASSERT_EQ(Apply_Efficiency_File("e.eff", message, &records), 0);
  // The count covers every complete record read, including the one for point 9 that no profile can
  // use.
  EXPECT_EQ(records, 4);
  EXPECT_EQ(State().PAT[1].x, (std::vector<float>{1.5f, 2, 3, 4, 5}));
  // Only point 1 changes: 10 / 4 = 2.5 here and 7 / 4 = 1.75 in the second profile. Points 2 and 4
  // are divided by 1 instead of by 0 and -5.
  EXPECT_EQ(State().PAT[1].y, (std::vector<float>{2.5f, 20, 30, 40, 50}));
  EXPECT_EQ(State().PAT[2].y, (std::vector<float>{1.75f, 8}));
}

TEST_F(Efficiency, FailuresAreReported) {
  std::string message;
  // This call has to come before Load_Two, since it checks the answer when no profile is loaded.
  EXPECT_EQ(Apply_Efficiency_File("e.eff", message), -1);
  EXPECT_EQ(message, "ERROR zero points in profiles!");
  Load_Two();
  EXPECT_EQ(Apply_Efficiency_File("missing.eff", message), -1);
  EXPECT_EQ(message, "ERROR opening the file missing.eff");
  // A two-column pattern file: its first value is no point number; nothing read is an error.
  std::ofstream("p.xy") << "10.5 100\n10.6 120\n";
  EXPECT_EQ(Apply_Efficiency_File("p.xy", message), -1);
  EXPECT_EQ(message, "ERROR no efficiency record could be read from the file p.xy");
  EXPECT_EQ(State().PAT[1].y, (std::vector<float>{10, 20, 30, 40, 50}));
  // A '/' ends a record's numbers: "0.5/2" was a shift of 0.5 and the efficiency after it 1;
  // the file is refused and no profile changed.
  std::ofstream("s.eff") << "1 0.01 2.0\n3 0.5/2 4.0\n";
  EXPECT_EQ(Apply_Efficiency_File("s.eff", message), -1);
  EXPECT_EQ(message, "ERROR a '/' ends the numbers of line 2 of the file s.eff");
  // The first record is valid and would have turned 10 into 5. That it did not shows that the
  // whole file is read and accepted before any profile is changed.
  EXPECT_EQ(State().PAT[1].y, (std::vector<float>{10, 20, 30, 40, 50}));
}

class MultiplyShift : public Operations_Test {};

TEST_F(MultiplyShift, ApplyTwiceAccumulatesAndTheSavedFileReadsBack) {
  Load(Make_Pattern({1, 2, 3}, {100, 200, 250}), "DATA", "a.dat");  // sigma holds variances
  Load(Make_Pattern({1, 2, 3}, {5, 6, 7}), "DATA", "b.dat");
  State().PAT[2].sigma = {1, 2, 3};
  State().PAT[2].sigma_is_variance = false;  // deviations
  Load(Make_Pattern({1, 2, 3}, {1, 1, 1}), "DATA", "c.dat");
  // There is one row for each loaded profile, in slot order, so rows[0] belongs to slot 1. A row
  // holds the tick, the x shift and the multiplier; rows start unticked.
  auto rows = Initial_Shift_Multiply_Rows();
  ASSERT_EQ(rows.size(), 3u);
  rows[0] = {true, 0.5f, 2.0f};
  rows[1] = {true, 0.0f, -3.0f};
  std::string message;
  ASSERT_EQ(Apply_Shift_Multiply(rows, message), 0);
  ASSERT_EQ(Apply_Shift_Multiply(rows, message), 0);
  const auto& a = State().PAT[1];
  EXPECT_EQ(a.x, (std::vector<float>{2, 3, 4}));
  EXPECT_EQ(a.y, (std::vector<float>{400, 800, 1000}));
  // These sigmas are variances, so each pass multiplies them by the factor squared: 100 * 4 * 4 =
  // 1600, while y becomes 100 * 2 * 2 = 400 and x becomes 1 + 0.5 + 0.5 = 2.
  EXPECT_EQ(a.sigma, (std::vector<float>{1600, 3200, 4000}));
  EXPECT_EQ(a.y_max, 1000.0f);
  // These sigmas are deviations, so each pass multiplies them by the size of the factor, 3 and not
  // -3: 1 * 3 * 3 = 9.
  EXPECT_EQ(State().PAT[2].sigma, (std::vector<float>{9, 18, 27}));
  EXPECT_EQ(State().PAT[3].y, (std::vector<float>{1, 1, 1}));
  // An empty string means success; any other text is the reason why nothing was saved.
  EXPECT_EQ(Save_Shift_Multiply_File(Shift_File_Name), "");
  const auto lines = Lines_Of(Shift_File_Name);
  ASSERT_EQ(lines.size(), 4u);
  // After a heading line, each line holds the slot number, the total shift and the reciprocal of
  // the total multiplier: 0.5 + 0.5 = 1 and 1 / (2 * 2) = 0.25. Slot 2 gives 1 / (-3 * -3) =
  // 0.11111, and the unticked slot 3 still gets its line with 0 and 1.
  EXPECT_EQ(lines[1], "    1       1.00000       0.25000");
  EXPECT_EQ(lines[2], "    2       0.00000       0.11111");
  EXPECT_EQ(lines[3], "    3       0.00000       1.00000");
  // Read back through the efficiency reader: undoes the multipliers, shifts once more.
  ASSERT_EQ(Apply_Efficiency_File(Shift_File_Name, message), 0) << message;
  EXPECT_EQ(State().PAT[1].x, (std::vector<float>{3, 3, 4}));
  EXPECT_FLOAT_EQ(State().PAT[1].y[0], 1600.0f);
}

TEST_F(MultiplyShift, NormalisingNothingCheckedAndZeroMultipliers) {
  auto p = Make_Pattern({1, 2}, {100, 250});
  Load(p, "DATA", "a.dat");
  // A maximum of 0 offers nothing to divide by, so this profile tests that its row keeps the
  // multiplier already entered.
  p.y_max = 0.0f;
  Load(p, "DATA", "b.dat");
  auto rows = Initial_Shift_Multiply_Rows();
  rows[1].multiplier = 7.0f;
  // Fills in the target divided by each profile's maximum, 1000 / 250 = 4 for slot 1. It changes
  // only the table; the intensities wait for Apply_Shift_Multiply.
  Set_Normalising_Multipliers(rows, 1000.0f);
  EXPECT_FLOAT_EQ(rows[0].multiplier, 4.0f);
  EXPECT_FLOAT_EQ(rows[1].multiplier, 7.0f);  // a maximum of 0 leaves the cell
  EXPECT_EQ(State().PAT[1].y, (std::vector<float>{100, 250}));
  std::string message;
  EXPECT_EQ(Apply_Shift_Multiply(rows, message), -1);
  EXPECT_EQ(message, "ERROR: No profile selected to multiply");
  rows[0].checked = rows[1].checked = true;
  rows[1].multiplier = 0.0f;
  // A multiplier of 0 returns 1, which tells it apart from the -1 for nothing ticked.
  EXPECT_EQ(Apply_Shift_Multiply(rows, message), 1);
  EXPECT_NE(message.find("of 0 is not permitted"), std::string::npos);
  // Row 1 is ticked with a valid factor of 4, yet neither its profile nor its running total
  // changes: one bad row stops the whole table before anything is applied.
  EXPECT_EQ(State().PAT[1].y, (std::vector<float>{100, 250}));
  EXPECT_EQ(State().YMult_Total[1], 1.0f);
}

TEST_F(MultiplyShift, AForeignFileOfTheSameNameIsKeptUnlessTheUserAgrees) {
  Load(Make_Pattern({1, 2}, {1, 2}), "DATA", "a.dat");
  std::ofstream(Shift_File_Name) << "someone else's\n";
  EXPECT_EQ(Save_Shift_Multiply_File(Shift_File_Name, [](const std::string&) { return false; }), "Cancelled");
  EXPECT_EQ(Lines_Of(Shift_File_Name), std::vector<std::string>{"someone else's"});
  EXPECT_EQ(Save_Shift_Multiply_File(Shift_File_Name, [](const std::string&) { return true; }), "");
  // The heading and the line of the single profile replace the foreign text; nothing is appended
  // to it.
  EXPECT_EQ(Lines_Of(Shift_File_Name).size(), 2u);
  fs::remove(Shift_File_Name);
  // A directory of that name cannot be opened as a file for writing, so the save fails even though
  // the user agrees.
  fs::create_directory(Shift_File_Name);
  EXPECT_EQ(Save_Shift_Multiply_File(Shift_File_Name, [](const std::string&) { return true; }),
            std::string("Problem writing the file ") + Shift_File_Name);
}

// Three profiles on the same points whose deviations add in squares to whole numbers:
// sqrt(2^2 + 3^2 + 6^2) = 7, sqrt(3^2 + 6^2 + 2^2) = 7, sqrt(1^2 + 2^2 + 2^2) = 3, and for the
// first two alone sqrt(2^2 + 3^2), sqrt(3^2 + 6^2), sqrt(1^2 + 2^2).
class SigmaPropagation : public Operations_Test {
 protected:
  enum class Form { Deviations, Variances, None };
  // Takes deviations whatever the form and squares them for Variances, so one set of expected
  // deviations serves each form. With None the pattern keeps an empty sigma.
  static void Load_Profile(const std::vector<float>& y, const std::vector<float>& deviations, Form form) {
    auto p = Make_Pattern({10.0f, 10.5f, 11.0f}, y);
    p.sigma_is_variance = form == Form::Variances;
    p.sigma.clear();
    if (form != Form::None)
      for (float d : deviations) p.sigma.push_back(form == Form::Variances ? d * d : d);
    Load(p, "DATA", "p" + std::to_string(State().nperfiles + 1) + ".dat");
  }
  // The result's sigma read as deviations; empty when it has none.
  static std::vector<float> Deviations(const Diffraction_Pattern& p) {
    std::vector<float> out;
    for (float v : p.sigma) out.push_back(p.sigma_is_variance ? std::sqrt(v) : v);
    return out;
  }
  static void Expect_Near(const std::vector<float>& got, const std::vector<float>& want, const std::string& label) {
    // A fatal check here ends only this helper, which is enough to keep the loop from indexing
    // past the shorter vector; the calling test goes on to its next check.
    ASSERT_EQ(got.size(), want.size()) << label;
    for (std::size_t j = 0; j < want.size(); ++j)
      EXPECT_NEAR(got[j], want[j], 1.0e-5f * std::fabs(want[j])) << label << " point " << j;
  }
};

TEST_F(SigmaPropagation, SumAverageAndDifferenceAddTheVariances) {
  const float s13 = std::sqrt(13.0f), s45 = std::sqrt(45.0f), s5 = std::sqrt(5.0f);
  struct Case {
    const char* label;
    std::vector<Form> forms;  // of the profiles loaded, in slot order
    std::function<int(std::string&)> run;
    std::vector<float> deviations;  // of the new profile, empty for none
  } cases[] = {
      {"sum of three deviations",
       {Form::Deviations, Form::Deviations, Form::Deviations},
       [](std::string& m) {
         return Sum_Average_Selected(0, {1, 2, 3}, m);
       },
       {7, 7, 3}},
      {"average of three variances",
       {Form::Variances, Form::Variances, Form::Variances},
       [](std::string& m) {
         // The deviation of the mean is that of the sum divided by 3, so the 7, 7 and 3 of the sum
         // become 7/3, 7/3 and 1.
         return Sum_Average_Selected(1, {1, 2, 3}, m);
       },
       {7.0f / 3, 7.0f / 3, 1}},
      {"average of deviations and variances",
       {Form::Deviations, Form::Variances, Form::Deviations},
       [](std::string& m) {
         // Mixed forms must be brought to variances before they are added: 4 + 9 + 36 = 49 at the
         // first point, whereas the stored numbers 2, 9 and 6 would add up to 17.
         return Sum_Average_Selected(1, {1, 2, 3}, m);
       },
       {7.0f / 3, 7.0f / 3, 1}},
      {"sum of two ticked rows",
       {Form::Variances, Form::Deviations, Form::Variances},
       [](std::string& m) {
         // The third profile is loaded but not in the list, so its 6, 2 and 2 must not enter: 4 +
         // 9 = 13 at the first point.
         return Sum_Average_Selected(0, {1, 2}, m);
       },
       {s13, s45, s5}},
      {"sum with a term without sigma",
       {Form::Deviations, Form::None, Form::Deviations},
       [](std::string& m) {
         // One term of unknown error leaves the sum without any sigma; adding only the known terms
         // would give too small an error.
         return Sum_Average_Selected(0, {1, 2, 3}, m);
       },
       {}},
      {"sum without any sigma",
       {Form::None, Form::None, Form::None},
       [](std::string& m) {
         return Sum_Average_Selected(0, {1, 2, 3}, m);
       },
       {}},
      {"difference of deviations",
       {Form::Deviations, Form::Deviations, Form::Deviations},
       [](std::string& m) { return Difference_Of_Profiles(1, 2, m); },
       {s13, s45, s5}},
      {"difference of variances and deviations",
       {Form::Variances, Form::Deviations, Form::Deviations},
       [](std::string& m) { return Difference_Of_Profiles(2, 1, m); },
       {s13, s45, s5}},
      {"difference from a profile without sigma",
       {Form::None, Form::Deviations, Form::Deviations},
       [](std::string& m) { return Difference_Of_Profiles(1, 2, m); },
       {}},
  };
  for (const Case& c : cases) {
    // Clearing the state first puts the three inputs in slots 1 to 3 and the result in slot 4 for
    // every case.
    Reset_Plotter_State();
    Load_Profile({100, 400, 900}, {2, 3, 1}, c.forms[0]);
    Load_Profile({50, 20, 10}, {3, 6, 2}, c.forms[1]);
    Load_Profile({1, 2, 3}, {6, 2, 2}, c.forms[2]);
    std::string message;
    ASSERT_EQ(c.run(message), 0) << c.label << ": " << message;
    ASSERT_EQ(State().nperfiles, 4) << c.label;
    const Diffraction_Pattern& out = State().PAT[4];
    Expect_Near(Deviations(out), c.deviations, c.label);
    EXPECT_EQ(out.alloc_sigma, !c.deviations.empty()) << c.label;
  }
}

TEST_F(SigmaPropagation, AFactorOnYMultipliesSigmaByItsSize) {
  struct Case {
    const char* label;
    std::function<void()> run;  // on profile 1 of y {100, 400, 900}, deviations {10, 20, 30}
    std::vector<float> deviations;
  } cases[] = {
      {"normalisation from a monitor of 1e6 to 1",
       [] {
         // Going from a monitor of 1e6 to 1 is a factor of 1e-6, which takes a deviation of 10 to
         // 1e-5.
         State().PAT[1].monitor = 1.0e6f;
         State().Uniform_Profiles = true;
         Normalize_Profiles_To(1.0f);
       },
       {1.0e-5f, 2.0e-5f, 3.0e-5f}},
      {"scaling of y by -2 about 5", [] { Scale_Profile_Y(State().PAT[1], -2.0f, 5.0f); }, {20, 40, 60}},
      {"scaling drag of y by 0.5", [] { Scale_Selected_Profiles(false, 0.5f, {1}); }, {5, 10, 15}},
      {"efficiency correction by 2, 4 and 5",
       [] {
         // Each point has its own divisor, and sigma follows it point by point: 10 / 2 = 5, 20 / 4
         // = 5 and 30 / 5 = 6.
         std::ofstream("e.eff") << "1 0.0 2.0\n2 0.0 4.0\n3 0.0 5.0\n";
         std::string message;
         ASSERT_EQ(Apply_Efficiency_File("e.eff", message), 0) << message;
       },
       {5, 5, 6}},
      {"multiplier of -3",
       [] {
         auto rows = Initial_Shift_Multiply_Rows();
         rows[0] = {true, 0.0f, -3.0f};
         std::string message;
         ASSERT_EQ(Apply_Shift_Multiply(rows, message), 0) << message;
       },
       {30, 60, 90}},
      {"offset of y by 50",
       [] {
         // Adding a constant to y leaves its error as it was, so the deviations expected are those
         // loaded.
         Profile_PRF_Type prf;
         Offset_Profile(State().PAT[1], prf, 0.0f, 50.0f);
       },
       {10, 20, 30}},
  };
  for (const Case& c : cases) {
    // Each operation must give the same deviations in both stored forms, so a factor of -2 turns a
    // deviation of 10 into 20 and a variance of 100 into 400. A profile without sigma must still
    // have none afterwards.
    for (Form form : {Form::Deviations, Form::Variances, Form::None}) {
      Reset_Plotter_State();
      Load_Profile({100, 400, 900}, {10, 20, 30}, form);
      c.run();
      const std::string label = std::string(c.label) + (form == Form::Variances ? " (variances)" : "");
      Expect_Near(Deviations(State().PAT[1]), form == Form::None ? std::vector<float>{} : c.deviations, label);
    }
  }
}

}  // namespace

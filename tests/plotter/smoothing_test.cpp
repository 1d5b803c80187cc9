// Smoothing of profiles: the five-point filter and the Fourier filter against scipy and numpy,
// the packed real FFT, and the two smoothing commands with their efficiency file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "operations_fixture.h"
#include "profile_arithmetic.h"
#include "profile_smoothing.h"

using namespace vistrell;
using namespace plotter_test;

namespace {

// Checks the smoothing routines against reference numbers kept in a text file, then drives the two
// smoothing commands through the plotter's shared state. The reference file is parsed once, on
// first use, into three tables, and the numerical tests loop over them. The command tests start by
// loading two profiles with the same intensities, one of kind DATA and one of kind PRF, and
// compare the state after a command with the raw copy the fixture keeps. Profiles and points are
// numbered from 1, while the vectors holding intensities start at 0, hence the many i - 1 indices.
struct Reference {
  std::map<int, std::vector<double>> real_fft;              // n -> packed spectrum
  std::map<int, std::vector<std::pair<int, double>>> five;  // n -> (i, value)
  struct Fourier_Case {
    int n, pts;
    double range;
    std::vector<std::pair<int, double>> values;
  };
  std::vector<Fourier_Case> fourier;
};

// The static is filled by the first caller and shared by the later ones. Each header line names
// its kind and how many lines follow, so the inner loops consume the data lines and the outer loop
// sees headers, comments and blanks. A file that cannot be opened leaves the tables empty without
// an error here; the size checks in the transform and Fourier filter tests then fail.
const Reference& Smoothing_Reference() {
  static const Reference ref = [] {
    Reference r;
    std::ifstream in(Data_Path("smoothing_reference.txt"));
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream head(line);
      std::string kind;
      head >> kind;
      if (kind == "realfft") {
        int n;
        head >> n;
        auto& v = r.real_fft[n];
        // The count is tested before getline, so the loop stops without swallowing the next header
        // line. The same order matters in the two loops below.
        for (int i = 0; i < n && std::getline(in, line); ++i) v.push_back(std::stod(line));
      } else if (kind == "five") {
        int n, count;
        head >> n >> count;
        auto& v = r.five[n];
        for (int i = 0; i < count && std::getline(in, line); ++i) {
          std::istringstream w(line);
          int k;
          double value;
          w >> k >> value;
          v.emplace_back(k, value);
        }
      } else if (kind == "fourier") {
        Reference::Fourier_Case c;
        int count;
        head >> c.n >> c.pts >> count >> c.range;
        for (int i = 0; i < count && std::getline(in, line); ++i) {
          std::istringstream w(line);
          int k;
          double value;
          w >> k >> value;
          c.values.emplace_back(k, value);
        }
        r.fourier.push_back(c);
      }
    }
    return r;
  }();
  return ref;
}

TEST(RealFft, MatchesNumpyRfftInThePackingAndSignOfTheTransform) {
  const auto& ref = Smoothing_Reference().real_fft;
  ASSERT_EQ(ref.size(), 2u);
  for (const auto& [n, expected] : ref) {
    // The transform numbers its data from 1, so element 0 is padding and the array needs n + 1
    // places. That is why expected[i] is compared with data[i + 1].
    std::vector<float> data(n + 1, 0.0f);
    for (int i = 1; i <= n; ++i) data[i] = Profile_Value(i, n);
    // Real_Fft overwrites its argument, so the inverse check needs this copy.
    const std::vector<float> input = data;
    Real_Fft(data.data(), n, 1);
    // One tolerance, set by the first packed value, serves the whole spectrum: small coefficients
    // are not held to a relative error of their own, which single precision could not meet.
    const double scale = std::fabs(expected[0]);
    for (int i = 0; i < n; ++i) EXPECT_NEAR(data[i + 1], expected[i], 2e-6 * scale) << n << " " << i;
    // The inverse gives back n/2 times the data.
    Real_Fft(data.data(), n, -1);
    for (int i = 1; i <= n; ++i) EXPECT_NEAR(data[i], 0.5f * n * input[i], 1e-5 * n * input[i]);
  }
}

TEST(ComplexFft, PositiveSignSumsWithPlusExponentUnnormalised) {
  // Four complex values: F_k = sum_j d_j exp(+2 pi i jk/4).
  std::vector<float> d{0, 1, 0, 0, 1, 0, 0, 0, 0};  // d_0 = 1, d_1 = i
  // The length counts complex values: four of them fill d[1] to d[8] as real and imaginary pairs,
  // and d[0] is unused.
  Complex_Fft(d.data(), 4, 1);
  // For k = 1 the second term is i * i = -1, so F_1 = 0; for k = 3 it is i * (-i) = 1, so F_3 = 2.
  // With the opposite sign in the exponent these two would change places, which is how the test
  // tells the signs apart.
  const float expected[8] = {1, 1, 0, 0, 1, -1, 2, 0};  // 1 + i e^{+i pi k/2}
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(d[i + 1], expected[i], 1e-6f) << i;
}

TEST(SmoothFivePoints, EqualsSavitzkyGolayInsideAndKeepsTheEnds) {
  for (const auto& [n, expected] : Smoothing_Reference().five) {
    std::vector<float> y = Test_Profile(n);
    const std::vector<float> raw = y;
    Smooth_Five_Points(y);
    // The reference numbers points from 1. The relative part of the tolerance takes over from the
    // fixed 1e-4 once a value exceeds 200 in size.
    for (const auto& [i, value] : expected)
      EXPECT_NEAR(y[i - 1], value, std::max(1e-4, 5e-7 * std::fabs(value))) << n << " " << i;
    // These four points lack two neighbours on one side, so they must come through bit for bit.
    for (int i : {1, 2, n - 1, n}) EXPECT_EQ(y[i - 1], raw[i - 1]);
  }
}

TEST(SmoothFivePoints, FourPointsOrFewerStayAndAStrideSmoothsAColumn) {
  std::vector<float> four{1, 9, 2, 7};
  Smooth_Five_Points(four);
  EXPECT_EQ(four, (std::vector<float>{1, 9, 2, 7}));
  // Column 1 of a 6 x 2 table: the other column is not touched.
  std::vector<float> grid{0, 5, 0, 6, 35, 7, 0, 8, 0, 9, 0, 10};
  // The stride of 2 picks the values 0, 0, 35, 0, 0, 0 out of the table. The filter weights are
  // -3, 12, 17, 12, -3 over 35, so a spike of 35 returns the weights themselves as whole numbers.
  Smooth_Five_Points(grid.data() + 0, 6, 2);
  EXPECT_FLOAT_EQ(grid[4], 17.0f);  // the centre of the spike
  // This also shows that the filter reads raw neighbours: taken from the already smoothed 17, the
  // value would be 17 * 12 / 35, about 5.8.
  EXPECT_FLOAT_EQ(grid[6], 12.0f);  // its neighbour
  EXPECT_EQ(grid[2], 0.0f);         // the second point is kept
  EXPECT_EQ(grid[0], 0.0f);
  EXPECT_EQ(grid[10], 0.0f);
  for (int r = 0; r < 6; ++r) EXPECT_EQ(grid[2 * r + 1], 5.0f + r);
}

// Every window of the table, 1 000 and 100 000 points: the 100 000-point profiles pass j = 46 340
// in the weight loop, where a 32-bit j squared would overflow.
TEST(FftSmooth, EqualsTheNumpyFilterOfTheZeroPaddedProfile) {
  const auto& cases = Smoothing_Reference().fourier;
  // Without this check an empty table would let the loop below pass without testing anything.
  ASSERT_EQ(cases.size(), 12u);
  for (const auto& c : cases) {
    std::vector<float> y = Test_Profile(c.n);
    Fft_Smooth(y.data(), c.n, static_cast<float>(c.pts));
    double worst = 0.0;
    for (const auto& [i, value] : c.values) worst = std::max(worst, std::fabs(y[i - 1] - value));
    EXPECT_LT(worst, 1e-5 * c.range) << "n " << c.n << " window " << c.pts;
    // The filter ends by giving the first and last points the value of their inner neighbours, so
    // the equality is exact.
    EXPECT_EQ(y[0], y[1]);
    EXPECT_EQ(y[c.n - 1], y[c.n - 2]);
  }
}

TEST(FftSmooth, OnePointIsLeftAsItIs) {
  float y = 42.0f;
  Fft_Smooth(&y, 1, 5.0f);
  EXPECT_EQ(y, 42.0f);
}

class SmoothingCommand : public Operations_Test {
 protected:
  // The order of loading matters: a.dat becomes profile 1 and b.prf profile 2, and the tests
  // address them by those numbers.
  void Load_Profiles() {
    std::vector<float> x(200), y = Test_Profile(200);
    for (int i = 0; i < 200; ++i) x[i] = 10.0f + 0.05f * i;
    raw_ = y;
    Load(Make_Pattern(x, y), "DATA", "a.dat");
    Load(Make_Pattern(x, y), "PRF", "b.prf");
  }
  std::vector<float> raw_;
};

TEST_F(SmoothingCommand, PolynomialFirstProfileInPlaceOrAsANewProfile) {
  Load_Profiles();
  std::vector<float> expected = raw_;
  Smooth_Five_Points(expected);
  Smoothing_Choice choice;
  // apply_over chooses the target: 1 is the first profile, 2 is all loaded profiles and 0 is none.
  choice.apply_over = 1;
  EXPECT_TRUE(Smooth_Loaded_Profiles(Smoothing_Kind::Polynomial, choice).empty());
  EXPECT_EQ(State().PAT[1].y, expected);
  EXPECT_EQ(State().nperfiles, 2);
  choice.new_profile = true;
  EXPECT_TRUE(Smooth_Loaded_Profiles(Smoothing_Kind::Polynomial, choice).empty());
  ASSERT_EQ(State().nperfiles, 3);
  EXPECT_EQ(State().Prf_Profiles[3].kind, "SMOO");
  EXPECT_EQ(State().Prf_Profiles[3].file_name, "<smoothing>");
  EXPECT_EQ(State().PAT[3].title, "Smoothing Fourier of a.dat");
  // The first command smoothed profile 1 in place, so the new profile made from it has been
  // through the filter twice, and the expected values need a second pass too.
  Smooth_Five_Points(expected);
  EXPECT_EQ(State().PAT[3].y, expected);
  EXPECT_FALSE(fs::exists(Efficiency_File_Name));
}

TEST_F(SmoothingCommand, AllProfilesSkipRefinementProfilesWithAMessage) {
  Load_Profiles();
  Smoothing_Choice choice;
  choice.apply_over = 2;
  choice.new_profile = true;  // not used for all profiles
  auto boxes = Smooth_Loaded_Profiles(Smoothing_Kind::Polynomial, choice);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Profile b.prf\ris of PRF type. It will be ignored");
  EXPECT_EQ(State().nperfiles, 2);
  EXPECT_EQ(State().PAT[2].y, raw_);
  boxes = Smooth_Loaded_Profiles(Smoothing_Kind::Fourier, choice);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Profile b.prf\ris not of DATA type. It will be ignored");
  // A refinement profile first is refused by both commands.
  std::swap(State().Prf_Profiles[1], State().Prf_Profiles[2]);
  // The swap above exchanges the descriptions but not the patterns, which is enough to make
  // profile 1 a PRF profile for the command. A single target of the wrong kind is refused, whereas
  // the run over all profiles skips it.
  choice.apply_over = 1;
  for (auto kind : {Smoothing_Kind::Polynomial, Smoothing_Kind::Fourier})
    EXPECT_EQ(Smooth_Loaded_Profiles(kind, choice),
              std::vector<std::string>{"Operation not permitted over this profile type"});
  // With no target there is nothing to refuse, so no message comes even though profile 1 is now of
  // kind PRF.
  choice.apply_over = 0;
  EXPECT_TRUE(Smooth_Loaded_Profiles(Smoothing_Kind::Fourier, choice).empty());
  EXPECT_EQ(State().nperfiles, 2);
}

TEST_F(SmoothingCommand, FourierWindowOutsideOneTo250IsRefused) {
  Load_Profiles();
  Smoothing_Choice choice;
  choice.apply_over = 1;
  // 0 and 251 sit just outside the two limits. The profile is compared after each refusal, so
  // smoothing before the check would show.
  for (int window : {0, 251, -3}) {
    choice.window = window;
    EXPECT_EQ(Smooth_Loaded_Profiles(Smoothing_Kind::Fourier, choice),
              std::vector<std::string>{"Incorrect value of parameter "});
    EXPECT_EQ(State().PAT[1].y, raw_);
  }
  // The upper limit is accepted even though it exceeds the 200 points of the profile.
  choice.window = 250;
  EXPECT_TRUE(Smooth_Loaded_Profiles(Smoothing_Kind::Fourier, choice).empty());
  EXPECT_NE(State().PAT[1].y, raw_);
  EXPECT_EQ(State().PAT[1].y[0], State().PAT[1].y[1]);
}

// The efficiency file of a Fourier smoothing, applied to the raw profile, gives the smoothed one.
TEST_F(SmoothingCommand, EfficiencyFileAppliedToTheRawProfileGivesTheSmoothedOne) {
  Load_Profiles();
  // Smoothed values at or below 0 there: ratio 1.
  std::fill(State().PAT[1].y.begin() + 40, State().PAT[1].y.begin() + 70, -400.0f);
  // The copy made at loading no longer matches after the fill, so the raw values are taken again.
  raw_ = State().PAT[1].y;
  Smoothing_Choice choice;
  choice.apply_over = 1;
  choice.window = 12;
  choice.efficiency_file = true;
  EXPECT_TRUE(Smooth_Loaded_Profiles(Smoothing_Kind::Fourier, choice).empty());
  EXPECT_FALSE(fs::exists(Efficiency_File_Name));  // in place: no file
  // The in-place run replaced the raw values; the second run must start from them again for its
  // ratios to refer to raw_.
  State().PAT[1].y = raw_;
  choice.new_profile = true;
  EXPECT_TRUE(Smooth_Loaded_Profiles(Smoothing_Kind::Fourier, choice).empty());
  ASSERT_EQ(State().nperfiles, 3);
  const std::vector<float> smoothed = State().PAT[3].y;
  const auto lines = Lines_Of(Efficiency_File_Name);
  ASSERT_EQ(lines.size(), 201u);
  EXPECT_EQ(lines[0], Efficiency_Header);
  // A record has 33 characters, and the ratio takes the last 14, from position 19 on.
  EXPECT_EQ(lines[1].size(), 33u);
  // Only profile 1 left, raw.
  State().nperfiles = 1;
  std::string message;
  int records = 0;
  ASSERT_EQ(Apply_Efficiency_File(Efficiency_File_Name, message, &records), 0) << message;
  EXPECT_EQ(records, 200);
  int compared = 0, ones = 0;
  for (int i = 0; i < 200; ++i) {
    // A ratio of 1 leaves the raw value as it was. Record i is at lines[i + 1] because of the
    // header.
    if (smoothed[i] <= 0.0f) {
      EXPECT_EQ(lines[i + 1].substr(19), "       1.00000");
      EXPECT_EQ(State().PAT[1].y[i], raw_[i]);
      ++ones;
      continue;
    }
    if (raw_[i] / smoothed[i] < 1e-4f) continue;  // no efficiency
    // The ratio is kept to five decimals: y / r then agrees to 5e-6 / r of the smoothed value.
    const float sm = smoothed[i];
    const float ratio = raw_[i] / sm;
    // For a ratio of 0.5, rounding by up to 5e-6 is a relative error of 1e-5; the bound then is
    // 1.12e-5 of the smoothed value.
    EXPECT_NEAR(State().PAT[1].y[i], sm, sm * (5.1e-6 / std::fabs(ratio) + 1e-6)) << i;
    ++compared;
  }
  // These counts keep the loop from passing with one of its branches hardly used. Of the 30 points
  // set to -400, those near the edges may be smoothed to above 0, hence the low bound.
  EXPECT_GT(ones, 10);
  EXPECT_GT(compared, 150);
}

TEST_F(SmoothingCommand, AForeignEfficiencyFileIsReplacedOnlyWhenTheUserAgrees) {
  Load_Profiles();
  std::ofstream(Efficiency_File_Name) << "my own notes\n";
  Smoothing_Choice choice{1, true, true, 5};
  std::string asked;
  // Recording the name lets the test tell a question that was refused from one that was never
  // asked.
  auto refuse = [&](const std::string& name) {
    asked = name;
    return false;
  };
  // A refusal is the user's choice and not an error, so no message is returned and the notes stay.
  EXPECT_TRUE(Smooth_Loaded_Profiles(Smoothing_Kind::Fourier, choice, refuse).empty());
  EXPECT_EQ(asked, Efficiency_File_Name);
  EXPECT_EQ(Lines_Of(Efficiency_File_Name), std::vector<std::string>{"my own notes"});
  EXPECT_TRUE(Smooth_Loaded_Profiles(Smoothing_Kind::Fourier, choice, [](const std::string&) { return true; }).empty());
  EXPECT_EQ(Lines_Of(Efficiency_File_Name).size(), 201u);
  // Our own file is replaced without a question.
  asked.clear();
  // Passing the refusing callback is deliberate: if the command did ask, asked would no longer be
  // empty.
  EXPECT_TRUE(Smooth_Loaded_Profiles(Smoothing_Kind::Fourier, choice, refuse).empty());
  EXPECT_TRUE(asked.empty());
}

TEST_F(SmoothingCommand, AnUnwritableEfficiencyFileIsReported) {
  Load_Profiles();
  // A directory of the same name makes opening the file for writing fail, and the callback that
  // agrees keeps a refusal from hiding that failure.
  fs::create_directory(Efficiency_File_Name);
  Smoothing_Choice choice{1, true, true, 5};
  const auto boxes = Smooth_Loaded_Profiles(Smoothing_Kind::Fourier, choice, [](const std::string&) { return true; });
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], std::string("Problem writing the efficiency file ") + Efficiency_File_Name);
}

TEST_F(SmoothingCommand, AFullProfileTableRefusesTheNewProfile) {
  Load_Profiles();
  // Raising the count alone simulates a full table; the patterns beyond the second are not loaded.
  State().nperfiles = Max_Profiles;
  Smoothing_Choice choice{1, true, false, 5};
  for (auto kind : {Smoothing_Kind::Polynomial, Smoothing_Kind::Fourier})
    EXPECT_EQ(Smooth_Loaded_Profiles(kind, choice), std::vector<std::string>{Profiles_Full_Message});
  EXPECT_EQ(State().nperfiles, Max_Profiles);
  EXPECT_EQ(State().PAT[1].y, raw_);
}

}  // namespace

// Cubic harmonics: values, invariance under the cubic point groups, and the allowed lists.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "harmonics/cubic_harmonic_rows.h"
#include "harmonics/cubic_harmonics.h"
#include "harmonics/spherical_harmonics.h"
#include "system/units.h"

using namespace quellix;
using namespace quellix::harmonics;

namespace {

// The operations of a cubic point group as integer matrices: 23 is the 12 products of a
// cyclic permutation of the axes with a sign change of an even number of them; 432 adds the
// odd permutations; the centrosymmetric groups add the inversion; -43m takes the odd
// permutations times the inversion.
std::vector<Mat3i> Cubic_Group(std::string_view symbol) {
  // The order matters: the first three permutations are cyclic (even) and the last three swap two
  // axes (odd), and the test p >= 3 below tells them apart by position alone.
  const std::array<std::array<int, 3>, 6> permutations{
      {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}, {1, 0, 2}, {0, 2, 1}, {2, 1, 0}}};
  std::vector<Mat3i> ops;
  for (int p = 0; p < 6; ++p) {
    const bool odd = p >= 3;
    for (int signs = 0; signs < 8; ++signs) {
      Mat3i m{};
      // The determinant of a signed permutation matrix is the parity of the permutation times the
      // product of its signs. Swapping x and y (p = 3) with x also negated (signs = 1) gives -1 *
      // -1 = 1, a proper rotation that belongs to 432 but not to 23.
      int det_sign = odd ? -1 : 1;
      for (int i = 0; i < 3; ++i) {
        const int s = (signs >> i) & 1 ? -1 : 1;
        m[i][permutations[p][i]] = s;
        det_sign *= s;
      }
      const bool proper = det_sign == 1;
      // The test odd != proper keeps even permutations with determinant 1 and odd ones with
      // determinant -1, so the plain swap of x and y enters -43m as a mirror. An unknown symbol
      // matches nothing and gives an empty list, which Invariant would accept without a single
      // comparison.
      const bool keep = (symbol == "23" && proper && !odd) || (symbol == "m3" && !odd) || (symbol == "432" && proper) ||
                        (symbol == "-43m" && (odd != proper)) || symbol == "m3m";
      if (keep) ops.push_back(m);
    }
  }
  return ops;
}

Vec3f Apply(const Mat3i& m, const Vec3f& v) {
  Vec3f w{};
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) w[i] += static_cast<float>(m[i][k]) * v[k];
  return w;
}

// General directions: within each, the three components are non-zero and differ in size, so no
// direction lies on an axis or a diagonal mirror. On such a symmetry element a harmonic can
// vanish, and a change of sign would go unseen.
const std::vector<Vec3f> Directions{{0.31f, -0.52f, 0.79f}, {-0.9f, 0.2f, 0.38f}, {0.05f, 0.66f, -0.75f}};

// Compares the harmonic at each direction with its value at the images under the group. The limit
// 2e-5 absorbs single-precision rounding, so true means invariant at these three directions to
// that accuracy.
bool Invariant(int l, int j, const std::vector<Mat3i>& group) {
  for (const Vec3f& v : Directions) {
    const float k = Get_Cubic_Harmonic(l, j, v);
    for (const Mat3i& op : group)
      if (std::fabs(Get_Cubic_Harmonic(l, j, Apply(op, v)) - k) > 2e-5f) return false;
  }
  return true;
}

// A file that cannot be opened gives an empty vector, so the caller's comparison fails instead of
// throwing.
std::vector<std::string> Read_Lines(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

// Checks the helper itself, because the expected lists further down are derived from these groups:
// 3 * 4 = 12 operations for 23, 6 * 8 = 48 for m3m and half of that for the other three.
TEST(CubicHarmonic, GroupOrders) {
  for (const char* g : {"23", "m3", "432", "-43m", "m3m"}) {
    SCOPED_TRACE(g);
    EXPECT_EQ(Cubic_Group(g).size(), std::string_view(g) == "m3m" ? 48u : std::string_view(g) == "23" ? 12u : 24u);
  }
}

TEST(CubicHarmonic, EveryRowIsNormalisedAndInvariantUnder23) {
  const auto t = Cubic_Group("23");
  const auto oh = Cubic_Group("m3m");
  for (const Cubic_Harmonic_Row& row : Cubic_Harmonic_Rows) {
    SCOPED_TRACE(::testing::Message() << "l=" << row.l << " j=" << row.j);
    double squares = 0;
    // The cast carries the products and the sum in double, so that accumulating them adds no
    // single-precision rounding to a check as tight as 1e-7.
    for (int i = 0; i < row.term_count; ++i) squares += double(row.terms[i].coefficient) * row.terms[i].coefficient;
    EXPECT_NEAR(squares, 1.0, 1e-7);
    EXPECT_TRUE(Invariant(row.l, row.j, t));
    // Only the sine-part harmonics (orders 3, 7, 9) and the second rows of 6 and 10 change
    // sign under the operations of m3m that lie outside their group.
    const bool full = !(row.l == 3 || row.l == 7 || row.l == 9 || (row.j == 2 && (row.l == 6 || row.l == 10)));
    // Equality works both ways: the rows marked as not fully symmetric must fail under m3m, which
    // also shows that the tolerance in Invariant is not too loose to notice a change of sign.
    EXPECT_EQ(Invariant(row.l, row.j, oh), full);
  }
}

TEST(CubicHarmonic, Values) {
  // Order 0 is a constant, so neither j nor the direction matters and even the zero vector is
  // accepted. The two forms hold constants about one unit in the last place of a single apart,
  // hence the different exact values.
  for (int j : {0, 1, 2, 7}) {
    EXPECT_EQ(Get_Cubic_Harmonic(0, j, {0.3f, 0.2f, 0.1f}), 0.28209478f);
    EXPECT_EQ(Get_Cubic_Harmonic(0, j, {0, 0, 0}), 0.28209478f);
    EXPECT_EQ(Get_Cubic_Harmonic_Angles(0, j, 33.0f, 71.0f), 0.28209481f);
  }
  for (const Vec3f& v : {Vec3f{1, 0, 0}, Vec3f{0, 1, 0}, Vec3f{0, 0, 1}}) {
    // On the z axis the m = 0 term alone survives: sqrt(7/12) * sqrt(9/(4 pi)) = 0.763763 *
    // 0.846284 = 0.646360. Cubic symmetry demands the same value on x and y, where the other terms
    // contribute too.
    EXPECT_NEAR(Get_Cubic_Harmonic(4, 1, v), 0.646360f, 1e-6f);
    EXPECT_EQ(Get_Cubic_Harmonic(3, 1, v), 0.0f) << "order 3 vanishes along every axis";
  }
  // The vector has length 1.732, so this also relies on the routine normalising it: sqrt(105/(4
  // pi)) * xyz = 2.890611 * 0.192450 = 0.556298. Order 3 is odd, hence the opposite sign for the
  // inverted vector.
  EXPECT_NEAR(Get_Cubic_Harmonic(3, 1, {1, 1, 1}), 0.556298f, 1e-6f);
  EXPECT_NEAR(Get_Cubic_Harmonic(3, 1, {-1, -1, -1}), -0.556298f, 1e-6f);
  EXPECT_EQ(Get_Cubic_Harmonic(6, 2, {0, 0, 1}), 0.0f) << "no m = 0 term";
  // Orders with no harmonic to offer, negative ones included, give exactly 0 from both forms
  // rather than an error.
  for (int l : {1, 2, 5, 11, 13, 15, 17, 19, 21, 22, 40, -1, -4, -6}) {
    EXPECT_EQ(Get_Cubic_Harmonic(l, 1, {0.3f, -0.5f, 0.8f}), 0.0f) << "l=" << l;
    EXPECT_EQ(Get_Cubic_Harmonic_Angles(l, 1, 40.0f, 10.0f), 0.0f) << "l=" << l;
  }
  EXPECT_EQ(Get_Cubic_Harmonic(4, 1, {0.001f, 0.001f, 0.001f}), 0.0f) << "too short";
  EXPECT_NE(Get_Cubic_Harmonic(12, 1, {0, 0, 1}), 0.0f);
  // The angle form yields 0 for these orders although the vector form has values for them, as the
  // check on order 12 just above shows.
  for (int l : {12, 14, 16, 18, 20})
    for (float theta : {0.0f, 35.0f, 90.0f}) EXPECT_EQ(Get_Cubic_Harmonic_Angles(l, 1, theta, 20.0f), 0.0f);
}

// Where an order has two rows, j = 1 selects the first and the other values tried, 0 and negative
// ones included, fall through to the second. Where it has one row, j makes no difference.
TEST(CubicHarmonic, SecondRowChosenByEveryJButOne) {
  const Vec3f v{0.31f, -0.52f, 0.79f};
  for (int l : {6, 9, 10, 12, 16, 18, 20}) {
    SCOPED_TRACE(::testing::Message() << "l=" << l);
    const float second = Get_Cubic_Harmonic(l, 2, v);
    EXPECT_NE(Get_Cubic_Harmonic(l, 1, v), second);
    EXPECT_EQ(Get_Cubic_Harmonic(l, 0, v), second);
    EXPECT_EQ(Get_Cubic_Harmonic(l, 7, v), second);
    EXPECT_EQ(Get_Cubic_Harmonic(l, -3, v), second);
  }
  for (int l : {3, 4, 7, 8, 14}) EXPECT_EQ(Get_Cubic_Harmonic(l, 1, v), Get_Cubic_Harmonic(l, 2, v));
}

TEST(CubicHarmonic, AnglesAgreeWithTheVectorForm) {
  for (const Cubic_Harmonic_Row& row : Cubic_Harmonic_Rows) {
    // Above order 10 the angle form returns 0, so a comparison with the vector form would fail
    // there.
    if (row.l > 10) continue;
    for (auto [theta, phi] : {std::pair{37.5f, 12.0f}, {90.0f, -135.0f}, {121.25f, 250.5f}}) {
      SCOPED_TRACE(::testing::Message() << "l=" << row.l << " j=" << row.j << " theta=" << theta);
      // The conversion from degrees runs in double and is narrowed once per component, which keeps
      // the error of the test vector well below the 1e-5 allowed.
      const double t = theta * 0.017453292519943295, f = phi * 0.017453292519943295;
      const Vec3f v{float(std::sin(t) * std::cos(f)), float(std::sin(t) * std::sin(f)), float(std::cos(t))};
      EXPECT_NEAR(Get_Cubic_Harmonic_Angles(row.l, row.j, theta, phi), Get_Cubic_Harmonic(row.l, row.j, v), 1e-5);
    }
  }
}

TEST(PikoutLjCubic, ListsAreTheInvariantHarmonics) {
  // The list of each group must be exactly the harmonics with l <= 10 it leaves invariant.
  for (const char* g : {"23", "m3", "432", "-43m", "m3m"}) {
    SCOPED_TRACE(g);
    const auto group = Cubic_Group(g);
    std::vector<Cubic_Pair> expected;
    for (const Cubic_Harmonic_Row& row : Cubic_Harmonic_Rows)
      if (row.l <= 10 && Invariant(row.l, row.j, group)) expected.push_back({row.l, row.j});
    std::vector<Cubic_Pair> list;
    // The impossible count shows that the call itself sets n.
    int n = -1;
    pikout_lj_cubic(g, list, n);
    EXPECT_FALSE(Harmonics_Error_State.Flag);
    // This has to be an ASSERT: the next comparison forms list.begin() + n, which must not run
    // with a wrong count. That comparison covers the order of the pairs as well, so the lists must
    // follow the order of the table.
    ASSERT_EQ(n, static_cast<int>(expected.size()));
    EXPECT_EQ(std::vector<Cubic_Pair>(list.begin(), list.begin() + n), expected);
  }
}

TEST(PikoutLjCubic, Listing) {
  // The process id keeps test runs going on at the same time out of each other's directory.
  const auto dir = std::filesystem::temp_directory_path() / ("harmonics_listing_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  struct Case {
    const char* group;
    const char* title;
    const char* count;
    const char* pairs;
  };
  const std::vector<Case> cases{
      {"m3m", " => Allowed cubic harmonics for point group < Oh, m3m >", " => Five coefficients",
       "  (  0  1)  (  4  1)  (  6  1)  (  8  1)  ( 10  1)"},
      {"23", " => Allowed cubic harmonics for point group < T, 23 >", " => Eleven coefficients",
       "  (  0  1)  (  3  1)  (  4  1)  (  6  1)  (  6  2)  (  7  1)  (  8  1)  (  9  1)  (  9  2)  ( 10  1)  ( 10  2)"},
      {"m3", " => Allowed cubic harmonics for point group < Th, m3 >", " => Seven coefficients",
       "  (  0  1)  (  4  1)  (  6  1)  (  6  2)  (  8  1)  ( 10  1)  ( 10  2)"},
      {"432  ", " => Allowed cubic harmonics for point group < O, 432 >", " => Six coefficients",
       "  (  0  1)  (  4  1)  (  6  1)  (  8  1)  (  9  2)  ( 10  1)"},
      {"-43m", " => Allowed cubic harmonics for point group < Td, -43m >", " => Eight coefficients",
       "  (  0  1)  (  3  1)  (  4  1)  (  6  1)  (  7  1)  (  8  1)  (  9  1)  ( 10  1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.group);
    const auto path = dir / "listing.txt";
    // Replace discards the listing of the previous case, since the cases share one path. The unit
    // must be closed again before the file is read back, or lines still buffered could be missing.
    ASSERT_EQ(system::Open_Unit(31, path.string(), {system::File_Status::Replace, system::File_Action::Write}), 0);
    std::vector<Cubic_Pair> list;
    int n = 0;
    pikout_lj_cubic(c.group, list, n, 31);
    system::Close_Unit(31);
    EXPECT_EQ(Read_Lines(path), (std::vector<std::string>{c.title, c.count, c.pairs}));
    // A pair is printed in 10 characters, as in "  (  0  1)", so the five pairs of m3m need 50.
    // This ties the printed line to the returned count.
    EXPECT_EQ(std::string(c.pairs).size(), 10u * n);
  }
  std::filesystem::remove_all(dir);
}

TEST(PikoutLjCubic, StandardOutputAndNoUnit) {
  std::vector<Cubic_Pair> list;
  int n = 0;
  ::testing::internal::CaptureStdout();
  pikout_lj_cubic("m3m", list, n, 6);
  // Text still in the stdio buffer would otherwise miss the capture.
  std::fflush(stdout);
  const std::string shown = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(shown,
            " => Allowed cubic harmonics for point group < Oh, m3m >\n => Five coefficients\n"
            "  (  0  1)  (  4  1)  (  6  1)  (  8  1)  ( 10  1)\n");
  // An absent, zero or negative unit suppresses the listing but not the result, so the list and n
  // are reset first and must be filled afresh.
  for (std::optional<int> unit : {std::optional<int>{}, std::optional<int>{0}, std::optional<int>{-6}}) {
    list.clear();
    n = 0;
    ::testing::internal::CaptureStdout();
    pikout_lj_cubic("m3m", list, n, unit);
    std::fflush(stdout);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(n, 5);
    EXPECT_EQ(list, (std::vector<Cubic_Pair>{{0, 1}, {4, 1}, {6, 1}, {8, 1}, {10, 1}}));
  }
}

TEST(PikoutLjCubic, UnknownSymbolsAndTheErrorState) {
  const std::string message = " Wrong cubic point group passed to subroutine: pikout_lj_cubic";
  // The symbol is matched exactly: case, a leading blank, inner blanks and the spelling m-3m all
  // lead to refusal. Trailing blanks are the exception, as the good call below shows.
  for (const char* symbol : {"M3M", " m3m", "m-3m", "", "m3m x", "4 3 2"}) {
    SCOPED_TRACE(symbol);
    // The marker values prove that a refused call leaves both the list and the count as they were.
    std::vector<Cubic_Pair> list{{9, 9}};
    int n = 42;
    ::testing::internal::CaptureStdout();
    pikout_lj_cubic(symbol, list, n, 6);
    std::fflush(stdout);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(Harmonics_Error_State.Flag);
    EXPECT_EQ(Harmonics_Error_State.Message, message);
    EXPECT_EQ(n, 42);
    EXPECT_EQ(list, (std::vector<Cubic_Pair>{{9, 9}}));
  }
  // A good call clears the state left by a bad one; so does the reset routine.
  std::vector<Cubic_Pair> list(20, Cubic_Pair{-1, -1});
  int n = 0;
  pikout_lj_cubic("m3m   ", list, n);
  EXPECT_FALSE(Harmonics_Error_State.Flag);
  EXPECT_EQ(Harmonics_Error_State.Message, "");
  EXPECT_EQ(n, 5);
  EXPECT_EQ(list.size(), 20u) << "a larger list keeps its size";
  EXPECT_EQ(list[5], (Cubic_Pair{-1, -1})) << "pairs beyond n are untouched";
  pikout_lj_cubic("m33", list, n);
  EXPECT_TRUE(Harmonics_Error_State.Flag);
  Reset_Harmonics_Error();
  EXPECT_FALSE(Harmonics_Error_State.Flag);
  EXPECT_EQ(Harmonics_Error_State.Message, "");
  // The harmonic routines leave the state alone.
  pikout_lj_cubic("bad", list, n);
  Get_Cubic_Harmonic(4, 1, {1, 0, 0});
  Get_Real_Spherical_Harmonic(2, 1, 1, {1, 0, 0});
  EXPECT_TRUE(Harmonics_Error_State.Flag);
  // The error state outlives the test, so it is cleared here for whatever runs next.
  Reset_Harmonics_Error();
}

// Index sort, text sort, eigenvalue sort, counting sort and exchanges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "math/math_state.h"
#include "math/sorting.h"
#include "reference_tables.h"
#include "strings/fixed_text.h"

namespace qm = quellix::math;
using quellix::Matrix;

namespace {

struct MathErrorGuard {
  MathErrorGuard() { qm::Reset_Math_Error(); }
  ~MathErrorGuard() { qm::Reset_Math_Error(); }
};

bool Is_Permutation(const std::vector<int>& indx, int n) {
  std::vector<int> sorted(indx.begin(), indx.begin() + n);
  std::sort(sorted.begin(), sorted.end());
  for (int i = 0; i < n; ++i)
    if (sorted[i] != i) return false;
  return true;
}

}  // namespace

// The order of equal keys is part of the contract: it must match the reference permutations
// for real keys and for the same values as integers.
TEST(Sorting, IndexSortMatchesReferencePermutations) {
  MathErrorGuard guard;
  const auto cases = qm::testing::Read_Reference("sort_reference.txt");
  ASSERT_GE(cases.size(), 10u);
  for (const auto& c : cases) {
    const int n = std::stoi(c.header[0]);
    SCOPED_TRACE("n = " + std::to_string(n));
    ASSERT_EQ(c.lines.size(), 2u);
    std::vector<float> keys(c.lines[0].begin(), c.lines[0].end());
    std::vector<int> expected(c.lines[1].begin(), c.lines[1].end());
    std::vector<int> indx;
    EXPECT_TRUE(qm::SORT(keys, n, indx));
    EXPECT_EQ(indx, expected);
    bool whole = std::all_of(keys.begin(), keys.end(), [](float k) { return k == std::floor(k); });
    if (whole) {
      std::vector<int> ikeys(keys.begin(), keys.end());
      std::vector<int> iindx;
      EXPECT_TRUE(qm::SORT(ikeys, n, iindx));
      EXPECT_EQ(iindx, expected);
    }
    EXPECT_FALSE(qm::Math_Error_Flag);
  }
}

TEST(Sorting, IndexSortEdgeCases) {
  MathErrorGuard guard;
  std::vector<int> indx = {7, 7};
  EXPECT_TRUE(qm::SORT(std::vector<float>{3.0f}, 0, indx));
  EXPECT_EQ(indx, (std::vector<int>{7, 7}));  // n = 0 leaves indx alone
  EXPECT_TRUE(qm::SORT(std::vector<float>{3.0f}, 1, indx));
  EXPECT_EQ(indx[0], 0);
  EXPECT_EQ(indx[1], 7);  // beyond n nothing is written
  std::vector<int> short_indx;
  EXPECT_TRUE(qm::SORT(std::vector<float>{2, 1}, 5, short_indx));  // n limited to the keys
  EXPECT_EQ(short_indx, (std::vector<int>{1, 0}));
  // Only the first n keys take part.
  std::vector<int> part;
  EXPECT_TRUE(qm::SORT(std::vector<int>{5, 4, 3, 2, 1}, 3, part));
  EXPECT_EQ(part, (std::vector<int>{2, 1, 0}));

  const std::vector<float> equal(1000, 2.5f);
  std::vector<int> all;
  EXPECT_TRUE(qm::SORT(equal, 1000, all));
  EXPECT_TRUE(Is_Permutation(all, 1000));
  EXPECT_FALSE(qm::Math_Error_Flag);

  // Large random lists, against an independent ordering of the values.
  std::mt19937 gen(42);
  std::uniform_real_distribution<float> u(-1.0e3f, 1.0e3f);
  std::vector<float> keys(100000);
  for (float& k : keys) k = u(gen);
  std::vector<int> big;
  EXPECT_TRUE(qm::SORT(keys, static_cast<int>(keys.size()), big));
  std::vector<float> by_sort(keys.size()), by_std = keys;
  for (std::size_t i = 0; i < keys.size(); ++i) by_sort[i] = keys[big[i]];
  std::sort(by_std.begin(), by_std.end());
  EXPECT_EQ(by_sort, by_std);
  EXPECT_TRUE(Is_Permutation(big, static_cast<int>(keys.size())));

  // Unordered keys must not lead a scan out of the list.
  std::vector<float> with_nan = {3, NAN, 1, 2, NAN, 5, 4, 0, NAN, 9, 8, 7};
  std::vector<int> nan_indx;
  qm::SORT(with_nan, static_cast<int>(with_nan.size()), nan_indx);
  EXPECT_TRUE(Is_Permutation(nan_indx, static_cast<int>(with_nan.size())));
}

// Long lists of real keys take a faster road when their keys are distinct; its order must be the
// quicksort's (a stack of 48 entries is ample for these lengths and keeps to the quicksort), ties,
// signed zeros and NaNs included.
TEST(Sorting, LongRealListsKeepTheQuicksortOrder) {
  MathErrorGuard guard;
  std::mt19937 gen(11);
  std::uniform_real_distribution<float> u(-50.0f, 50.0f);
  struct Case {
    const char* name;
    int n;
    int tie_every;  // 0: distinct keys; k: every k-th key repeats an earlier one
    bool signed_zeros, nan;
    float step = 0.0f;  // keys rounded to multiples of step (groups of equal keys), 0: not rounded
  };
  const Case cases[] = {
      {"distinct, just above the threshold", 1024, 0, false, false},
      {"distinct, long", 70000, 0, false, false},
      {"one tie in a long list", 5000, 4999, false, false},
      {"many ties", 20000, 3, false, false},
      {"sparse pairs in a long list", 66000, 120, false, false},
      {"groups of equal keys", 30000, 0, false, false, 0.01f},
      {"-0 and +0", 3000, 0, true, false},
      {"a NaN", 3000, 0, false, true},
      {"below the threshold", 1023, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<float> keys(c.n);
    for (float& k : keys) k = c.step > 0.0f ? c.step * std::round(u(gen) / c.step) : u(gen);
    if (c.tie_every > 0)
      for (int i = c.tie_every; i < c.n; i += c.tie_every) keys[i] = keys[i / 2];
    if (c.signed_zeros) keys[17] = 0.0f, keys[1000] = -0.0f;
    if (c.nan) keys[500] = NAN;
    std::vector<int> fast, reference;
    EXPECT_TRUE(qm::SORT(keys, c.n, fast));
    EXPECT_TRUE(qm::SORT_With_Stack(keys, c.n, reference, 48));
    EXPECT_EQ(fast, reference);
    EXPECT_TRUE(Is_Permutation(fast, c.n));
    EXPECT_FALSE(qm::Math_Error_Flag);
  }
  // The fast road withdraws an earlier report of the sort like the quicksort.
  qm::Set_Math_Error(" NSTACK too small in SORT");
  std::vector<float> keys(4000);
  for (float& k : keys) k = u(gen);
  std::vector<int> indx;
  EXPECT_TRUE(qm::SORT(keys, 4000, indx));
  EXPECT_FALSE(qm::Math_Error_Flag);
  EXPECT_TRUE(std::is_sorted(indx.begin(), indx.end(), [&](int a, int b) { return keys[a] < keys[b]; }));
}

// The quicksort of the index array as the textbook writes it, one key at a time: median of three,
// the two scans with their sentinels, straight insertion below eight keys.
template <class K>
std::vector<int> Textbook_Index_Sort(const std::vector<K>& key) {
  const int n = static_cast<int>(key.size());
  std::vector<int> indx(key.size());
  for (int j = 0; j < n; ++j) indx[j] = j;
  auto k = [&](int p) { return key[indx[p - 1]]; };
  auto at = [&](int p) -> int& { return indx[p - 1]; };
  std::vector<int> stack;
  int l = 1, ir = n;
  for (;;) {
    if (ir - l < 7) {
      for (int j = l + 1; j <= ir; ++j) {
        const int t = at(j);
        const K a = key[t];
        int i = j - 1;
        for (; i >= l; --i) {
          if (!(k(i) > a)) break;
          at(i + 1) = at(i);
        }
        at(i + 1) = t;
      }
      if (stack.empty()) return indx;
      ir = stack.back();
      stack.pop_back();
      l = stack.back();
      stack.pop_back();
      continue;
    }
    const int mid = (l + ir) / 2;
    std::swap(at(mid), at(l + 1));
    if (k(l + 1) > k(ir)) std::swap(at(l + 1), at(ir));
    if (k(l) > k(ir)) std::swap(at(l), at(ir));
    if (k(l + 1) > k(l)) std::swap(at(l), at(l + 1));
    int i = l + 1, j = ir;
    const int t = at(l);
    const K a = key[t];
    for (;;) {
      do ++i;
      while (i < ir && k(i) < a);
      do --j;
      while (j > l && k(j) > a);
      if (j < i) break;
      std::swap(at(i), at(j));
    }
    at(l) = at(j);
    at(j) = t;
    if (ir - i + 1 >= j - l) {
      stack.push_back(i);
      stack.push_back(ir);
      ir = j - 1;
    } else {
      stack.push_back(l);
      stack.push_back(j - 1);
      l = i;
    }
  }
}

// The order of equal keys is the quicksort's, however the partitions are carried out: long lists
// (whose partitions are settled a block at a time, down to a few keys per scan), short ones,
// ties, NaNs and integer keys, against the textbook's quicksort.
TEST(Sorting, IndexSortGivesTheTextbookQuicksortOrder) {
  MathErrorGuard guard;
  std::mt19937 gen(5);
  std::uniform_real_distribution<float> u(-20.0f, 20.0f);
  struct Case {
    const char* name;
    int n;
    int tie_every;   // 0: distinct keys; k: every k-th key repeats an earlier one
    float step;      // keys rounded to multiples of step, 0: not rounded
    int nan_every;   // 0: no NaN; k: every k-th key NaN
    bool ascending;  // keys in ascending runs, as a scan along a row of indices gives them
  };
  const Case cases[] = {
      {"sparse pairs", 50000, 97, 0.0f, 0, false},
      {"many ties", 9000, 3, 0.0f, 0, false},
      {"groups of equal keys", 20000, 0, 0.05f, 0, false},
      {"ascending runs with pairs", 40000, 131, 0.0f, 0, true},
      {"NaNs among the keys", 6000, 0, 0.0f, 37, false},
      {"about two blocks", 130, 5, 0.0f, 0, false},
      {"short", 40, 4, 0.0f, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<float> keys(c.n);
    for (int i = 0; i < c.n; ++i) {
      float x = c.ascending ? static_cast<float>(i % 60) + 0.01f * u(gen) : u(gen);
      if (c.step > 0.0f) x = c.step * std::round(x / c.step);
      keys[i] = x;
    }
    if (c.tie_every > 0)
      for (int i = c.tie_every; i < c.n; i += c.tie_every) keys[i] = keys[i / 3];
    if (c.nan_every > 0)
      for (int i = 0; i < c.n; i += c.nan_every) keys[i] = NAN;
    const std::vector<int> expected = Textbook_Index_Sort(keys);
    std::vector<int> fast, quick;
    qm::SORT(keys, c.n, fast);
    EXPECT_EQ(fast, expected);
    EXPECT_TRUE(qm::SORT_With_Stack(keys, c.n, quick, 48));
    EXPECT_EQ(quick, expected);
    std::vector<int> whole(keys.size()), whole_indx;
    for (std::size_t i = 0; i < keys.size(); ++i) whole[i] = std::isnan(keys[i]) ? 0 : static_cast<int>(keys[i] * 4.0f);
    EXPECT_TRUE(qm::SORT(whole, c.n, whole_indx));
    EXPECT_EQ(whole_indx, Textbook_Index_Sort(whole));
  }
}

TEST(Sorting, IndexSortKeepsEarlierErrorsAndReportsItsOwn) {
  MathErrorGuard guard;
  // An error of another routine survives a successful sort.
  qm::Set_Math_Error("DEBYE1 doesn't work with negative Argument");
  std::vector<int> indx;
  EXPECT_TRUE(qm::SORT(std::vector<float>{3, 1, 2}, 3, indx));
  EXPECT_TRUE(qm::Math_Error_Flag);
  EXPECT_EQ(qm::Math_Error_Message, "DEBYE1 doesn't work with negative Argument");

  // A stack too small for the list: reported, and indx still a permutation.
  qm::Reset_Math_Error();
  std::vector<float> keys(400);
  std::mt19937 gen(7);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  for (float& k : keys) k = u(gen);
  EXPECT_FALSE(qm::SORT_With_Stack(keys, 400, indx, 2));
  EXPECT_TRUE(qm::Math_Error_Flag);
  EXPECT_EQ(qm::Math_Error_Message, " NSTACK too small in SORT");
  EXPECT_TRUE(Is_Permutation(indx, 400));
  // The next successful sort withdraws that report of its own.
  EXPECT_TRUE(qm::SORT(keys, 400, indx));
  EXPECT_FALSE(qm::Math_Error_Flag);
  EXPECT_TRUE(qm::Math_Error_Message.empty());
  EXPECT_TRUE(std::is_sorted(indx.begin(), indx.end(), [&](int a, int b) { return keys[a] < keys[b]; }));
}

TEST(Sorting, TextListsSortByCharacterCodes) {
  struct Case {
    std::vector<std::string> in, out;
  };
  const std::vector<Case> cases = {
      {{"Zn  ", "O   ", "Cu  ", "O   "}, {"Cu  ", "O   ", "O   ", "Zn  "}},
      {{"b", "a", "B", "A"}, {"A", "B", "a", "b"}},      // upper case first
      {{"ab ", "ab\t", "a  "}, {"a  ", "ab\t", "ab "}},  // TAB (9) sorts below the pad blank
      {{"x"}, {"x"}},
      {{}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.in));
    auto list = c.in;
    qm::Sort_String_Array(list);
    EXPECT_EQ(list, c.out);
  }
  // Trailing blanks are not significant: texts of different lengths compare as padded.
  std::vector<std::string> mixed = {"Fe", "Fe   ", "F", "Fe1"};
  qm::Sort_String_Array(mixed);
  EXPECT_EQ(mixed[0], "F");
  EXPECT_EQ(quellix::strings::Trim_Right(mixed[1]), "Fe");
  EXPECT_EQ(quellix::strings::Trim_Right(mixed[2]), "Fe");
  EXPECT_EQ(mixed[3], "Fe1");
  // A long ordered list (the worst split for the first-text pivot: one text split off at a time,
  // which a few thousand texts reach as well as more) and a shuffled one.
  std::vector<std::string> names;
  for (int i = 0; i < 3000; ++i) names.push_back(std::to_string(100000 + i));
  auto shuffled = names;
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(3));
  qm::Sort_String_Array(names);
  qm::Sort_String_Array(shuffled);
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  EXPECT_EQ(shuffled, names);
}

TEST(Sorting, EigenvaluesDescendingWithTheirVectors) {
  std::vector<float> d = {1, 3, 3};
  Matrix<float> v(3, 3);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) v(i, j) = static_cast<float>(10 * i + j);
  const Matrix<float> old = v;
  qm::Sort_Eigenvalues(d, v, 3, 1);
  EXPECT_EQ(d, (std::vector<float>{3, 3, 1}));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(v(i, 0), old(i, 2));  // the last of the equal largest values comes first
    EXPECT_EQ(v(i, 1), old(i, 1));
    EXPECT_EQ(v(i, 2), old(i, 0));
  }
  std::vector<float> e = {-2, 5, 0, 7};
  Matrix<float> w = old;
  qm::Sort_Eigenvalues(e, w, 4, 0);  // mode other than 1: v untouched; n limited to d
  EXPECT_EQ(e, (std::vector<float>{7, 5, 0, -2}));
  EXPECT_EQ(w.data, old.data);
  std::vector<float> single = {4};
  qm::Sort_Eigenvalues(single, w, 1, 1);
  EXPECT_EQ(single[0], 4.0f);
}

TEST(Sorting, CountingSortIsStable) {
  MathErrorGuard guard;
  struct Case {
    std::vector<int> key, from, to;
  };
  const std::vector<Case> cases = {
      {{5, 3, 5, 1}, {0, 1, 2, 3}, {3, 1, 0, 2}},
      {{5, 3, 5, 1}, {2, 0, 3}, {3, 2, 0}},  // equal keys in the order of from
      {{-4, 9, -4, 0}, {3, 2, 1, 0}, {2, 0, 3, 1}},
      {{2000000000, -2000000000, 0}, {0, 1, 2}, {1, 2, 0}},  // a range too wide to count
      {{1}, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.key) + " " + ::testing::PrintToString(c.from));
    std::vector<int> to = {99};
    qm::Sort_Indices_By_Counting(c.key, static_cast<int>(c.from.size()), c.from, to);
    EXPECT_EQ(to, c.to);
  }
  EXPECT_FALSE(qm::Math_Error_Flag);
  std::vector<int> to = {99};
  qm::Sort_Indices_By_Counting(std::vector<int>{1, 2}, 2, std::vector<int>{0, 2}, to);
  EXPECT_TRUE(qm::Math_Error_Flag);
  EXPECT_EQ(to, (std::vector<int>{99}));
}

TEST(Sorting, Exchanges) {
  int i = 1, j = 2;
  qm::Swap_Integers(i, j);
  EXPECT_EQ(i, 2);
  float x = 1.5f, y = -2.5f;
  qm::Swap_Reals(x, y);
  EXPECT_EQ(x, -2.5f);
  double p = 1.0, q = 2.0;
  qm::Swap_Eight_Byte_Values(p, q);
  EXPECT_EQ(p, 2.0);
  std::complex<float> z1{1, 2}, z2{3, 4};
  qm::Swap_Eight_Byte_Values(z1, z2);
  EXPECT_EQ(z1, (std::complex<float>{3, 4}));

  std::vector<int> a = {1, 2, 3}, b = {4, 5, 6};
  qm::Swap_Integer_Vectors(a, b);
  EXPECT_EQ(a, (std::vector<int>{4, 5, 6}));
  EXPECT_EQ(b, (std::vector<int>{1, 2, 3}));
  std::vector<float> fa = {1, 2}, fb = {3, 4};
  qm::Masked_Swap_Vectors(fa, fb, {true, false});
  EXPECT_EQ(fa, (std::vector<float>{3, 2}));
  EXPECT_EQ(fb, (std::vector<float>{1, 4}));
  std::vector<double> da = {1}, db = {2};
  qm::Swap_Eight_Byte_Vectors(da, db);
  EXPECT_EQ(da[0], 2.0);

  Matrix<int> ma(2, 2, 1), mb(2, 2, 2);
  qm::Masked_Swap_Matrices(ma, mb, {false, true, true, false});
  EXPECT_EQ(ma.data, (std::vector<int>{1, 2, 2, 1}));
  EXPECT_EQ(mb.data, (std::vector<int>{2, 1, 1, 2}));
  qm::Swap_Integer_Matrices(ma, mb);
  EXPECT_EQ(ma.data, (std::vector<int>{2, 1, 1, 2}));
  quellix::Mat3f r1{}, r2{};
  r2[1][1] = 5.0f;
  qm::Swap_Real_Matrices(r1, r2);
  EXPECT_EQ(r1[1][1], 5.0f);
  EXPECT_EQ(r2[1][1], 0.0f);
  int s = 1, t = 2;
  qm::Masked_Swap_Values(s, t, false);
  EXPECT_EQ(s, 1);
  qm::Masked_Swap_Values(s, t, true);
  EXPECT_EQ(s, 2);
}

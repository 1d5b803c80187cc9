// The 1-based container family: where each index lands, and (in the checking builds) that an
// index outside its bounds stops the program with the bounds on standard error.
#include "system/one_based.h"

#include "system/column_view.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <cstddef>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

using quellix::Column_Of;
using quellix::Fixed_Table2;
using quellix::Slot_Vector;
using quellix::Slots;
using quellix::Table2;
using quellix::Table3;
using quellix::Table4;

// Every entry written through operator() with a value that names its indices lands where a
// column-major layout puts it: the first index fastest, each axis from its own lower bound.
TEST(OneBased, EntriesLieColumnMajorFromTheirLowerBounds) {
  Table2<int> t(3, 2);
  Table2<int, 0, 0> z(3, 2);      // 0..2 x 0..1
  Table2<int, 0, 1> mixed(2, 2);  // 0..1 x 1..2
  Table3<int> c(2, 3, 4);
  for (int j = 1; j <= 2; ++j)
    for (int i = 1; i <= 3; ++i) t(i, j) = 10 * i + j;
  for (int j = 0; j <= 1; ++j)
    for (int i = 0; i <= 2; ++i) z(i, j) = 10 * i + j;
  for (int j = 1; j <= 2; ++j)
    for (int i = 0; i <= 1; ++i) mixed(i, j) = 10 * i + j;
  for (int k = 1; k <= 4; ++k)
    for (int j = 1; j <= 3; ++j)
      for (int i = 1; i <= 2; ++i) c(i, j, k) = 100 * i + 10 * j + k;
  EXPECT_EQ(t.values, (std::vector<int>{11, 21, 31, 12, 22, 32}));
  EXPECT_EQ(z.values, (std::vector<int>{0, 10, 20, 1, 11, 21}));
  EXPECT_EQ(mixed.values, (std::vector<int>{1, 11, 2, 12}));
  EXPECT_EQ(t.Column(2)[0], 12);
  EXPECT_EQ(t.Column(2)[2], 32);

  // The rank-3 offsets, one row per index triple.
  struct At {
    int i, j, k;
    std::size_t offset;
  };
  const At rows[] = {{1, 1, 1, 0}, {2, 1, 1, 1}, {1, 2, 1, 2}, {1, 1, 2, 6}, {2, 3, 4, 23}};
  for (const At& r : rows) {
    SCOPED_TRACE(testing::Message() << r.i << "," << r.j << "," << r.k);
    EXPECT_EQ(c.Offset(r.i, r.j, r.k), r.offset);
    EXPECT_EQ(c.values[r.offset], 100 * r.i + 10 * r.j + r.k);
  }
}

// The rank-4 table: each index quadruple lands at its column-major offset, the first index
// fastest, from 1 by default and from each axis' own lower bound otherwise.
TEST(OneBased, RankFourEntriesLieColumnMajor) {
  Table4<int> t(2, 3, 2, 4);
  Table4<int, 0, 1, 0, 1> mixed(2, 2, 2, 2);  // 0..1 x 1..2 x 0..1 x 1..2
  for (int l = 1; l <= 4; ++l)
    for (int k = 1; k <= 2; ++k)
      for (int j = 1; j <= 3; ++j)
        for (int i = 1; i <= 2; ++i) t(i, j, k, l) = 1000 * i + 100 * j + 10 * k + l;
  EXPECT_EQ(t.values.size(), 48u);
  struct At {
    int i, j, k, l;
    std::size_t offset;
  };
  const At rows[] = {{1, 1, 1, 1, 0}, {2, 1, 1, 1, 1},  {1, 2, 1, 1, 2},
                     {1, 1, 2, 1, 6}, {1, 1, 1, 2, 12}, {2, 3, 2, 4, 47}};
  for (const At& r : rows) {
    SCOPED_TRACE(testing::Message() << r.i << "," << r.j << "," << r.k << "," << r.l);
    EXPECT_EQ(t.Offset(r.i, r.j, r.k, r.l), r.offset);
    EXPECT_EQ(t.values[r.offset], 1000 * r.i + 100 * r.j + 10 * r.k + r.l);
  }
  EXPECT_EQ(mixed.Offset(0, 1, 0, 1), 0u);
  EXPECT_EQ(mixed.Offset(1, 2, 1, 2), 15u);
  EXPECT_EQ(mixed.Offset(0, 1, 1, 1), 4u);
  const Table4<int> flat(2, 2, -1, 3);
  EXPECT_EQ(flat.n3, 0);
  EXPECT_TRUE(flat.values.empty());
}

// The fixed table is the block a matrix routine reads with leading dimension N1: entry (i, j) at
// data()[(i - L1) + N1 (j - L2)], whatever the lower bounds; a copy compares equal until one entry
// moves, and Fill reaches every entry.
TEST(OneBased, FixedTableIsAColumnMajorBlockOfLeadingDimensionN1) {
  Fixed_Table2<int, 3, 2> t;
  Fixed_Table2<int, 2, 3, 0, -1> shifted;  // 0..1 x -1..1
  static_assert(sizeof(t) == 6 * sizeof(int), "held in place, no extents stored");
  static_assert(decltype(t)::n1 == 3 && decltype(t)::n2 == 2);
  for (int j = 1; j <= 2; ++j)
    for (int i = 1; i <= 3; ++i) t(i, j) = 10 * i + j;
  for (int j = -1; j <= 1; ++j)
    for (int i = 0; i <= 1; ++i) shifted(i, j) = 10 * i + j;
  const int* raw = t.data();
  EXPECT_EQ(std::vector<int>(raw, raw + 6), (std::vector<int>{11, 21, 31, 12, 22, 32}));
  EXPECT_EQ(std::vector<int>(shifted.data(), shifted.data() + 6), (std::vector<int>{-1, 9, 0, 10, 1, 11}));
  EXPECT_EQ(t.Column(2), t.data() + 3);
  EXPECT_EQ(shifted.Column(1)[1], 11);
  EXPECT_EQ(&t(3, 1) + 1, &t(1, 2));  // a column runs on into the next

  Fixed_Table2<int, 3, 2> copy = t;
  EXPECT_EQ(copy, t);
  copy(3, 2) = 0;
  EXPECT_NE(copy, t);
  copy.Fill(7);
  EXPECT_EQ(std::vector<int>(copy.values.begin(), copy.values.end()), std::vector<int>(6, 7));
  const Fixed_Table2<double, 2, 2> fresh;
  EXPECT_EQ(fresh(2, 2), 0.0);  // a new table holds zeros
}

// Slots 0..N and 0..n: both ends reachable, slot 0 kept, extents below 0 clamped to empty.
TEST(OneBased, SlotsReachBothEndsAndClampNegativeExtents) {
  Slots<int, 3> fixed;
  for (int i = 0; i <= 3; ++i) fixed[i] = i + 1;
  EXPECT_EQ(fixed.Last(), 3);
  static_assert(Slots<int, 3>::Last() == 3, "the last slot is known at compile time");
  EXPECT_EQ(std::vector<int>(fixed.begin(), fixed.end()), (std::vector<int>{1, 2, 3, 4}));

  Slot_Vector<float> s(4, 1.5f);
  EXPECT_EQ(s.Last(), 4);
  EXPECT_EQ(s.values.size(), 5u);
  s[4] = 2.5f;
  EXPECT_EQ(s.values.back(), 2.5f);
  s.Resize(2, 7.0f);  // resizing resets every slot
  EXPECT_EQ(s.values, (std::vector<float>{7.0f, 7.0f, 7.0f}));
  EXPECT_EQ(Slot_Vector<int>(-3).Last(), 0);
  EXPECT_EQ(Slot_Vector<int>().Last(), -1);

  const Table2<int> negative(-2, 5);
  EXPECT_EQ(negative.n1, 0);
  EXPECT_EQ(negative.n2, 5);
  EXPECT_TRUE(negative.values.empty());
  const Table3<int> flat(2, 0, 3);
  EXPECT_TRUE(flat.values.empty());
}

// The last index of an axis follows from its lower bound and extent; an empty axis ends one
// below its lower bound, so a loop from the lower bound to it runs no times.
TEST(OneBased, TablesKnowTheLastIndexOfEachAxis) {
  const Table2<int, 0, 0> slots(3, 4);  // 0..2 x 0..3
  EXPECT_EQ(slots.Last1(), 2);
  EXPECT_EQ(slots.Last2(), 3);
  const Table2<int> ones(3, 4);
  EXPECT_EQ(ones.Last1(), 3);
  EXPECT_EQ(ones.Last2(), 4);
  const Table2<int, 0, 1> mixed(0, 2);
  EXPECT_EQ(mixed.Last1(), -1);
  EXPECT_EQ(mixed.Last2(), 2);
  const Table2<int, 0, 0> unmade;
  EXPECT_EQ(unmade.Last1(), -1);
  EXPECT_EQ(unmade.Last2(), -1);
}

// Fill sets every entry and keeps the extents, whether the value takes the byte path (zero) or
// the general one (any other value, a negative zero among them, and every non-arithmetic type).
TEST(OneBased, FillSetsEveryEntryKeepingTheExtents) {
  for (const float value : {0.0f, -0.0f, 2.5f}) {
    Table2<float, 0, 0> t(3, 4, 9.0f);
    t.Fill(value);
    EXPECT_EQ(t.n1, 3);
    EXPECT_EQ(t.n2, 4);
    ASSERT_EQ(t.values.size(), 12u);
    for (const float v : t.values) {
      EXPECT_EQ(v, value);
      EXPECT_EQ(std::signbit(v), std::signbit(value)) << value;
    }
  }
  Table3<int> cube(2, 3, 2, 7);
  cube.Fill(0);
  EXPECT_EQ(cube.values, std::vector<int>(12, 0));
  Table4<double> q(2, 1, 2, 2, 7.0);
  q.Fill(-3.0);
  EXPECT_EQ(q.values, std::vector<double>(8, -3.0));
  Table2<std::string> labels(2, 2, "O1");
  labels.Fill("");
  EXPECT_EQ(labels.values, std::vector<std::string>(4));
  Table2<float> unmade;
  unmade.Fill(0.0f);
  EXPECT_TRUE(unmade.values.empty());
}

namespace {

// Resident memory of the process in bytes (0 where the system does not say).
std::size_t Resident_Bytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0, resident = 0;
  if (!(statm >> pages >> resident)) return 0;
  return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

}  // namespace

// A zeroed table holds what the plain table holds through every change (small blocks and large
// ones, whose zeros come from the system's pages), and its untouched entries take no memory: a
// table of 64 MB costs what is written of it, and setting it to zero gives that back.
TEST(OneBased, ZeroedTablesHoldThePlainTablesEntriesAndOnlyTheirWrittenMemory) {
  for (const int columns : {3, 40000}) {  // 48 bytes, and 1.9 MB over many pages
    SCOPED_TRACE(columns);
    Table2<float, 0, 0> plain(4, columns, 0.0f);
    quellix::Zeroed_Table2<float, 0, 0> zeroed(4, columns);
    auto same = [&] {
      ASSERT_EQ(zeroed.values.size(), plain.values.size());
      for (std::size_t i = 0; i < plain.values.size(); ++i)
        ASSERT_EQ(std::bit_cast<std::uint32_t>(zeroed.values[i]), std::bit_cast<std::uint32_t>(plain.values[i])) << i;
    };
    same();
    for (int j = 0; j < columns; j += 7)
      for (int i = 0; i < 4; ++i) plain(i, j) = zeroed(i, j) = static_cast<float>(i + 10 * j) - 0.5f;
    same();
    const quellix::Zeroed_Table2<float, 0, 0> copied = zeroed;
    zeroed.Fill(0.0f);
    plain.Fill(0.0f);
    same();
    zeroed = copied;
    for (int j = 0; j < columns; j += 7)
      for (int i = 0; i < 4; ++i) plain(i, j) = static_cast<float>(i + 10 * j) - 0.5f;
    same();
    zeroed.Fill(-0.0f);
    plain.Fill(-0.0f);
    same();
    zeroed.Resize(3, columns + 1, 2.0f);
    plain.Resize(3, columns + 1, 2.0f);
    same();
    zeroed.values.resize(5);
    EXPECT_EQ(zeroed.values.size(), 5u);
    zeroed.values.resize(9);
    for (std::size_t i = 0; i < 9; ++i) EXPECT_EQ(zeroed.values[i], i < 5 ? 2.0f : 0.0f) << i;
    quellix::Zeroed_Table2<float, 0, 0> moved = std::move(zeroed);
    EXPECT_EQ(moved.values.size(), 9u);
    EXPECT_TRUE(zeroed.values.empty());
  }
#if defined(__linux__)
  const std::size_t before = Resident_Bytes();
  ASSERT_GT(before, 0u);
  {
    quellix::Zeroed_Table2<float> large(1024, 16384);  // 64 MB, a page to each column
    EXPECT_LT(Resident_Bytes(), before + (8u << 20)) << "untouched entries take no memory";
    for (int j = 1; j <= 16384; ++j) large(1, j) = 1.0f;
    EXPECT_GT(Resident_Bytes(), before + (48u << 20)) << "one entry in each column touches every page";
    large.Fill(0.0f);
    EXPECT_LT(Resident_Bytes(), before + (8u << 20)) << "zero again, the pages are given back";
    EXPECT_EQ(large(1, 16384), 0.0f);
  }
#endif
}

TEST(OneBased, SlotVectorGrowsKeepingItsValues) {
  Slot_Vector<int> pushed;  // empty: the first value pushed lands in slot 1
  EXPECT_EQ(pushed.Push_Back(10), 10);
  pushed.Push_Back(20);
  EXPECT_EQ(pushed.Last(), 2);
  EXPECT_EQ(pushed.values, (std::vector<int>{0, 10, 20}));
  pushed[0] = -1;  // a slot 0 its user keeps survives further growth
  pushed.Push_Back(30) += 1;
  EXPECT_EQ(pushed.values, (std::vector<int>{-1, 10, 20, 31}));

  Slot_Vector<int> grown(2, 5);
  grown[1] = 1;
  grown[2] = 2;
  grown.Resize_Keeping(4, 9);
  EXPECT_EQ(grown.values, (std::vector<int>{5, 1, 2, 9, 9}));
  grown.Resize_Keeping(1);
  EXPECT_EQ(grown.values, (std::vector<int>{5, 1}));
  grown.Resize_Keeping(-2);
  EXPECT_EQ(grown.values, (std::vector<int>{5}));
  Slot_Vector<int> empty;
  empty.Resize_Keeping(2, 3);
  EXPECT_EQ(empty.values, (std::vector<int>{3, 3, 3}));
}

// Flags keep one bool per slot: a slot is a bool& that writes through, the storage is contiguous,
// and a copy owns its own flags; growing and resizing follow the general form.
TEST(OneBased, FlagSlotsAreRealBoolsThatGrowLikeTheGeneralForm) {
  static_assert(std::is_same_v<decltype(std::declval<Slot_Vector<bool>&>()[1]), bool&>);
  static_assert(std::is_same_v<decltype(std::declval<const Slot_Vector<bool>&>().data()), const bool*>);
  const auto flags_of = [](const Slot_Vector<bool>& s) { return std::vector<bool>(s.begin(), s.end()); };

  Slot_Vector<bool> flags(3);
  EXPECT_EQ(flags.Last(), 3);
  EXPECT_EQ(flags.size(), 4u);
  bool& second = flags[2];
  second = true;
  flags.data()[3] = true;
  EXPECT_EQ(flags_of(flags), (std::vector<bool>{false, false, true, true}));
  EXPECT_EQ(&flags[3], flags.data() + 3);

  Slot_Vector<bool> copy = flags;
  EXPECT_EQ(copy, flags);
  flags[1] = true;
  EXPECT_NE(copy, flags);
  EXPECT_FALSE(copy[1]);
  copy = flags;
  EXPECT_EQ(copy, flags);
  Slot_Vector<bool> moved = std::move(copy);
  EXPECT_EQ(moved, flags);
  copy = Slot_Vector<bool>(1, true);  // a moved-from vector takes new flags
  EXPECT_EQ(flags_of(copy), (std::vector<bool>{true, true}));

  flags.Resize(2, true);  // resizing resets every slot
  EXPECT_EQ(flags_of(flags), (std::vector<bool>{true, true, true}));
  flags.Resize_Keeping(5);  // the kept flags survive the move to larger storage
  EXPECT_EQ(flags_of(flags), (std::vector<bool>{true, true, true, false, false, false}));
  flags.Resize_Keeping(1, true);
  EXPECT_EQ(flags_of(flags), (std::vector<bool>{true, true}));
  flags.Resize_Keeping(3, true);  // the slots dropped before come back with the new value
  EXPECT_EQ(flags_of(flags), (std::vector<bool>{true, true, true, true}));
  EXPECT_NE(flags, Slot_Vector<bool>(2, true));  // same values, fewer slots
  EXPECT_EQ(Slot_Vector<bool>(-3).Last(), 0);
  EXPECT_EQ(Slot_Vector<bool>().Last(), -1);
  EXPECT_TRUE(Slot_Vector<bool>().empty());
  EXPECT_EQ(Slot_Vector<bool>(), Slot_Vector<bool>());

  Slot_Vector<bool> pushed;  // the first flag pushed lands in slot 1, over many reallocations
  std::vector<bool> expected{false};
  for (int i = 1; i <= 40; ++i) {
    EXPECT_EQ(pushed.Push_Back(i % 3 == 0), i % 3 == 0);
    expected.push_back(i % 3 == 0);
  }
  pushed.Push_Back(false) = true;
  expected.push_back(true);
  EXPECT_EQ(pushed.Last(), 41);
  EXPECT_EQ(flags_of(pushed), expected);
}

// A column view reads and writes the table's own entries under the table's row numbers, for a
// column of a rank-2 table (from 1 and from 0) and a column (., j, k) of a rank-3 table.
TEST(OneBased, AColumnViewIsTheTablesColumnUnderItsRowNumbers) {
  Table2<int> t(3, 2);
  Table2<int, 0, 0> z(2, 2);
  Table3<int> c(2, 3, 2);
  for (int j = 1; j <= 2; ++j)
    for (int i = 1; i <= 3; ++i) t(i, j) = 10 * i + j;
  for (int j = 0; j <= 1; ++j)
    for (int i = 0; i <= 1; ++i) z(i, j) = 10 * i + j;
  for (int k = 1; k <= 2; ++k)
    for (int j = 1; j <= 3; ++j)
      for (int i = 1; i <= 2; ++i) c(i, j, k) = 100 * i + 10 * j + k;
  const auto t2 = Column_Of(std::as_const(t), 2);
  const auto z1 = Column_Of(std::as_const(z), 1);
  const auto c32 = Column_Of(std::as_const(c), 3, 2);
  static_assert(std::is_same_v<decltype(t2[1]), const int&>, "a view of a const table reads only");
  struct Read {
    int got, expected;
  } reads[] = {{t2[1], 12}, {t2[3], 32}, {z1[0], 1}, {z1[1], 11}, {c32[1], 132}, {c32[2], 232}};
  for (const Read& r : reads) EXPECT_EQ(r.got, r.expected);
  EXPECT_EQ(t2.Last(), 3);
  EXPECT_EQ(z1.Last(), 1);
  EXPECT_EQ(&t2[1], &t(1, 2));
  Column_Of(t, 1)[3] = -1;
  Column_Of(c, 1, 1)[2] = -2;
  EXPECT_EQ(t(3, 1), -1);
  EXPECT_EQ(c(2, 1, 1), -2);
}

// Each access is one past (or before) the bounds of its container.
TEST(OneBasedDeathTest, AnIndexOutsideItsBoundsStopsTheCheckingBuilds) {
  if (!quellix::Bounds_Checked) GTEST_SKIP() << "bounds are checked only in a build with QUELLIX_CHECK_BOUNDS";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* name;
    std::function<void()> access;
    const char* message;
  };
  const Case cases[] = {
      {"slots past N",
       [] {
         Slots<int, 3> s;
         s[4] = 1;
       },
       "index 4 outside 0..3 \\(axis 1\\)"},
      {"slots below 0",
       [] {
         Slots<int, 3> s;
         s[-1] = 1;
       },
       "index -1 outside 0..3"},
      {"slot vector past n",
       [] {
         Slot_Vector<int> s(2);
         s[3] = 1;
       },
       "index 3 outside 0..2"},
      {"slot vector past its pushed slots",
       [] {
         Slot_Vector<int> s;
         s.Push_Back(1);
         s.Push_Back(2);
         s[3] = 1;
       },
       "index 3 outside 0..2"},
      {"slot vector past its kept slots",
       [] {
         Slot_Vector<int> s(4);
         s.Resize_Keeping(2);
         (void)s[3];
       },
       "index 3 outside 0..2"},
      {"empty slot vector",
       [] {
         const Slot_Vector<int> s;
         (void)s[0];
       },
       "index 0 outside 0..-1"},
      {"flags past n",
       [] {
         Slot_Vector<bool> s(2);
         s[3] = true;
       },
       "index 3 outside 0..2"},
      {"flags past their pushed and kept slots",
       [] {
         Slot_Vector<bool> s;
         s.Push_Back(true);
         s.Push_Back(true);
         s.Resize_Keeping(1);
         (void)s[2];
       },
       "index 2 outside 0..1"},
      {"flags below 0",
       [] {
         const Slot_Vector<bool> s(2);
         (void)s[-1];
       },
       "index -1 outside 0..2"},
      {"table row 0",
       [] {
         Table2<int> t(3, 2);
         t(0, 1) = 1;
       },
       "index 0 outside 1..3 \\(axis 1\\)"},
      {"table column past",
       [] {
         Table2<int> t(3, 2);
         t(1, 3) = 1;
       },
       "index 3 outside 1..2 \\(axis 2\\)"},
      {"table from 0 past",
       [] {
         Table2<int, 0, 0> t(3, 2);
         t(3, 0) = 1;
       },
       "index 3 outside 0..2 \\(axis 1\\)"},
      {"table column of nothing",
       [] {
         Table2<int> t(3, 0);
         (void)t.Column(1);
       },
       "index 1 outside 1..0 \\(axis 2\\)"},
      {"rank 3 last axis",
       [] {
         Table3<int> t(2, 2, 2);
         t(1, 1, 3) = 1;
       },
       "index 3 outside 1..2 \\(axis 3\\)"},
      {"rank 3 middle axis",
       [] {
         Table3<int> t(2, 2, 2);
         t(1, 0, 1) = 1;
       },
       "index 0 outside 1..2 \\(axis 2\\)"},
      {"rank 4 last axis",
       [] {
         Table4<int> t(2, 2, 2, 3);
         t(1, 1, 1, 4) = 1;
       },
       "index 4 outside 1..3 \\(axis 4\\)"},
      {"rank 4 third axis from 0",
       [] {
         Table4<int, 0, 0, 0, 0> t(2, 2, 2, 2);
         t(0, 0, -1, 0) = 1;
       },
       "index -1 outside 0..1 \\(axis 3\\)"},
      {"fixed table column past",
       [] {
         Fixed_Table2<int, 3, 2> t;
         t(1, 3) = 1;
       },
       "index 3 outside 1..2 \\(axis 2\\)"},
      {"fixed table from 0 below",
       [] {
         const Fixed_Table2<int, 2, 2, 0, 0> t;
         (void)t(-1, 0);
       },
       "index -1 outside 0..1 \\(axis 1\\)"},
      // Row n1 + 1 of column 1 is row 1 of column 2 in memory: no sanitizer sees it.
      {"row spills into the next column",
       [] {
         Table2<int> t(3, 2);
         t(4, 1) = 1;
       },
       "index 4 outside 1..3"},
      // The left neighbour of the only point of a one-point pattern: through a raw column pointer
      // it is the previous column's last entry, or memory before the table.
      {"column view before the first point",
       [] {
         Table2<float> x(1, 2, 1.0f);
         const auto column = Column_Of(std::as_const(x), 2);
         (void)column[0];
       },
       "index 0 outside 1..1 \\(axis 1\\)"},
      {"column view past the last point, into the next column",
       [] {
         Table2<float> x(3, 2);
         (void)Column_Of(x, 1)[4];
       },
       "index 4 outside 1..3 \\(axis 1\\)"},
      {"rank 3 column view past its rows",
       [] {
         const Table3<float> r(2, 3, 2);
         (void)Column_Of(r, 3, 1)[3];
       },
       "index 3 outside 1..2 \\(axis 1\\)"},
      {"rank 3 column view of a quantity past the table",
       [] {
         const Table3<float> r(2, 3, 2);
         (void)Column_Of(r, 4, 1);
       },
       "index 4 outside 1..3 \\(axis 2\\)"},
      {"fixed table row spills into the next column",
       [] {
         Fixed_Table2<int, 3, 2> t;
         t(4, 1) = 1;
       },
       "index 4 outside 1..3 \\(axis 1\\)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_DEATH(c.access(), c.message);
  }
}

}  // namespace

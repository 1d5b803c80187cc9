// A reflection's derivative row packed in runs, or laid out in blocks of one quantity, adds to a
// point's derivative vector the very values, in the very order, of the row added entry by entry,
// and lists the touched parameters in the same order: runs of every length against the
// eight-at-a-time mark test, numbers repeated in a row, a change of quantity inside consecutive
// numbers, numbers of zero, below zero and past the storage, several reflections at one point,
// rows of one layout, gaps that break a quantity's block, values of -0 and sums that cancel, and
// factors that are not finite; and rows packed on several threads as on one.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <random>
#include <vector>

#include "base/run_dimensions.h"
#include "cycle/cw_profile.h"
#include "cycle/sweep_threads.h"
#include "cycle/point_derivatives.h"

namespace tarnvale {
namespace {

constexpr int Max_Param = 70;

struct Row_Case {
  const char* name;
  std::vector<std::vector<CW_Derivative_Entry>> rows;  // the reflections of one point, in order
};

// Consecutive numbers first..last of one quantity, values from the generator.
void Append_Run(std::vector<CW_Derivative_Entry>& row, int first, int last, CW_Quantity kind, std::mt19937& gen) {
  std::uniform_real_distribution<float> value(-3.0f, 3.0f);
  for (int q = first; q <= last; ++q) row.push_back({q, kind, value(gen)});
}

std::vector<Row_Case> Cases() {
  std::mt19937 gen(7);
  std::vector<Row_Case> cases;
  {
    Row_Case c{"one long run then profile entries", {{}}};
    Append_Run(c.rows[0], 20, 69, Q_Intensity, gen);
    c.rows[0].push_back({3, Q_Gauss2, 0.5f});
    c.rows[0].push_back({1, Q_Peak_Shift, -0.25f});
    c.rows[0].push_back({2, Q_Refl_Position, 1.5f});
    cases.push_back(c);
  }
  {
    Row_Case c{"runs of the lengths 1 to 11 and 17", {{}}};
    int q = 1;
    for (int len = 1; len <= 11 && q + len - 1 <= Max_Param; ++len) {
      Append_Run(c.rows[0], q, q + len - 1, len % 2 ? Q_Intensity : Q_Eta, gen);
      q += len;
    }
    Append_Run(c.rows[0], 50, 66, Q_Intensity, gen);
    cases.push_back(c);
  }
  {
    Row_Case c{"a number twice, and a quantity change inside consecutive numbers", {{}}};
    Append_Run(c.rows[0], 5, 14, Q_Intensity, gen);
    Append_Run(c.rows[0], 14, 30, Q_Intensity, gen);  // 14 again: a run of its own
    Append_Run(c.rows[0], 31, 40, Q_Lorentz, gen);
    c.rows[0].push_back({12, Q_Intensity, 2.0f});
    cases.push_back(c);
  }
  {
    Row_Case c{"numbers of zero, below zero and past the storage", {{}}};
    c.rows[0].push_back({0, Q_Intensity, 4.0f});
    c.rows[0].push_back({-3, Q_Intensity, 4.0f});
    Append_Run(c.rows[0], 60, 80, Q_Intensity, gen);  // crosses the end of the storage
    Append_Run(c.rows[0], 75, 90, Q_Gauss2, gen);     // wholly past it
    c.rows[0].push_back({7, Q_Eta, 1.0f});
    cases.push_back(c);
  }
  {
    Row_Case c{"several reflections at one point, the later ones on marked numbers", {{}, {}, {}}};
    Append_Run(c.rows[0], 10, 50, Q_Intensity, gen);
    c.rows[0].push_back({2, Q_Gauss2, 0.75f});
    Append_Run(c.rows[1], 10, 50, Q_Intensity, gen);
    Append_Run(c.rows[1], 51, 58, Q_Intensity, gen);
    c.rows[1].push_back({2, Q_Gauss2, 0.125f});
    Append_Run(c.rows[2], 1, 64, Q_Intensity, gen);
    cases.push_back(c);
  }
  {
    Row_Case c{"rows of one layout, and gaps that break a quantity's block", {{}, {}, {}, {}}};
    for (int r : {0, 2}) {
      Append_Run(c.rows[r], 1, 4, Q_Intensity, gen);
      Append_Run(c.rows[r], 20, 30, Q_Intensity, gen);  // 15 numbers after the last: a block of its own
      c.rows[r].push_back({9, Q_Gauss2, 0.5f});
      Append_Run(c.rows[r], 40, 42, Q_Intensity, gen);
      c.rows[r].push_back({68, Q_Eta, -1.5f});  // its segment moved back to end at the storage's end
    }
    Append_Run(c.rows[1], 1, 4, Q_Intensity, gen);  // a layout of its own between them
    c.rows[1].push_back({45, Q_Gauss2, 2.0f});
    Append_Run(c.rows[3], 2, 3, Q_Lorentz, gen);  // one segment from the first number
    cases.push_back(c);
  }
  {
    Row_Case c{"values of -0 and sums that cancel", {{}, {}, {}}};
    Append_Run(c.rows[0], 3, 12, Q_Intensity, gen);
    c.rows[1] = c.rows[0];
    for (CW_Derivative_Entry& e : c.rows[1]) e.value = -e.value;  // the sums return to +0
    for (int q = 3; q <= 12; ++q) c.rows[2].push_back({q, Q_Intensity, -0.0f});
    c.rows[2].push_back({20, Q_Eta, -0.0f});
    cases.push_back(c);
  }
  return cases;
}

// Sizes the ring to the rows of a case, fills it and packs it for a storage of Max_Param.
void Pack_Rows(const Row_Case& c) {
  Run_Dimensions.MaxPARAM = Max_Param;
  Run_Dimensions.MaxOVERL = static_cast<int>(c.rows.size()) + 1;
  CW_Ring.Resize(Run_Dimensions.MaxOVERL);
  for (std::size_t r = 0; r < c.rows.size(); ++r) CW_Slot(CW_Ring, static_cast<int>(r) + 1).entries = c.rows[r];
  Pack_CW_Rows(CW_Ring, CW_Row_Layouts, Run_Dimensions, PCR, static_cast<int>(c.rows.size()));
}

// The case's rows added entry by entry and as the point sums add them (segments, else runs),
// with the factors given: every bit of the dense vectors and the order of the touched parameters.
void Expect_Same_Sums(const Row_Case& c, const Segment_Factor_Array& factor) {
  std::vector<float> by_entry(Max_Param + 1, 0.0f), by_slot(Max_Param + 1, 0.0f);
  Point_Derivatives a, b;
  a.Bind(by_entry.data(), Max_Param);
  b.Bind(by_slot.data(), Max_Param);
  for (std::size_t r = 0; r < c.rows.size(); ++r) {
    const CW_Ring_Slot& slot = CW_Slot(CW_Ring, static_cast<int>(r) + 1);
    a.Add_Row(slot.entries.data(), slot.entries.size(), factor);
    Add_Slot_Row(b, CW_Row_Layouts, slot, factor);
  }
  // Every bit, but of a NaN only that it is one: which operand's NaN an addition of two passes on
  // is the compiler's choice.
  for (int q = 0; q <= Max_Param; ++q)
    EXPECT_TRUE(std::memcmp(&by_entry[q], &by_slot[q], sizeof(float)) == 0 ||
                (std::isnan(by_entry[q]) && std::isnan(by_slot[q])))
        << c.name << ", parameter " << q << ": " << by_entry[q] << " " << by_slot[q];
  EXPECT_EQ(a.index, b.index) << c.name;
  b.Clear();
  for (int q = 0; q <= Max_Param; ++q)
    EXPECT_TRUE(by_slot[q] == 0.0f && !std::signbit(by_slot[q])) << c.name << ", parameter " << q;
}

TEST(PointDerivatives, ARowPackedInRunsAddsTheBitsOfTheRowEntryByEntry) {
  Segment_Factor_Array factor{};  // 0 past the quantities
  for (int k = 0; k < Q_Count; ++k) factor[k] = 0.3f + 0.7f * static_cast<float>(k) / 3.0f;
  for (const Row_Case& c : Cases()) {
    Pack_Rows(c);

    std::vector<float> by_entry(Max_Param + 1, 0.0f), by_run(Max_Param + 1, 0.0f);
    Point_Derivatives a, b;
    a.Bind(by_entry.data(), Max_Param);
    b.Bind(by_run.data(), Max_Param);
    for (std::size_t r = 0; r < c.rows.size(); ++r) {
      const CW_Ring_Slot& slot = CW_Slot(CW_Ring, static_cast<int>(r) + 1);
      ASSERT_TRUE(slot.packed) << c.name;
      a.Add_Row(slot.entries.data(), slot.entries.size(), factor);
      b.Add_Runs(slot.runs.data(), slot.runs.size(), slot.run_values.data(), factor);
    }
    EXPECT_EQ(std::memcmp(by_entry.data(), by_run.data(), by_entry.size() * sizeof(float)), 0) << c.name;
    EXPECT_EQ(a.index, b.index) << c.name;
    EXPECT_FALSE(a.index.empty()) << c.name;
    b.Clear();
    for (int q = 0; q <= Max_Param; ++q) EXPECT_EQ(by_run[q], 0.0f) << c.name << ", parameter " << q;
    Expect_Same_Sums(c, factor);
  }
}

TEST(PointDerivatives, SegmentsServeRowsOfDistinctNumbersInsideTheStorageOnly) {
  std::vector<Row_Case> cases = Cases();
  for (const Row_Case& c : cases) {
    Pack_Rows(c);
    const std::string name = c.name;
    auto slot = [](int r) -> const CW_Ring_Slot& { return CW_Slot(CW_Ring, r + 1); };
    if (name.rfind("numbers of zero", 0) == 0) {
      EXPECT_TRUE(slot(0).segments.empty()) << name;  // numbers past the storage
    } else if (name.rfind("a number twice", 0) == 0) {
      // 14 and 12 entered twice: their second values in a layer of their own, after the first.
      ASSERT_EQ(slot(0).segments.size(), 2u);
      EXPECT_EQ(slot(0).segments[1].q, 12);
      EXPECT_EQ(slot(0).segments[1].octs, 1u);
    } else if (name.rfind("rows of one layout", 0) == 0) {
      EXPECT_EQ(slot(0).layout, slot(2).layout);
      EXPECT_NE(slot(0).layout, slot(1).layout);
      // 1-9, 20-30, 40-42 and 68 apart, the last moved back to end at the storage's last number.
      ASSERT_EQ(slot(0).segments.size(), 4u);
      EXPECT_EQ(slot(0).segments[0].q, 1);
      EXPECT_EQ(slot(0).segments[1].q, 20);
      EXPECT_EQ(slot(0).segments[3].q + 8 * static_cast<int>(slot(0).segments[3].octs) - 1, Max_Param);
      EXPECT_EQ(slot(0).segment_last, Max_Param);
      EXPECT_EQ(slot(3).segments.size(), 1u);
      EXPECT_EQ(slot(3).segments[0].q, 2);
    } else {
      for (std::size_t r = 0; r < c.rows.size(); ++r) EXPECT_FALSE(slot(static_cast<int>(r)).segments.empty()) << name;
    }
  }
  // Factors that are not finite: the entries they enter give the bits of the entries, infinities
  // and NaNs included, and the numbers a row lacks take nothing of them.
  Segment_Factor_Array factor{};
  for (int k = 0; k < Q_Count; ++k) factor[k] = 1.25f;
  for (float bad : {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
    factor[Q_Gauss2] = bad;
    factor[Q_Intensity] = -bad;
    for (const Row_Case& c : cases) {
      Pack_Rows(c);
      Expect_Same_Sums(c, factor);
    }
  }
}

// The rows of many reflections packed on one thread and on several: every slot's runs, segments,
// values and layout, and the list of layouts, the same (layouts repeat among rows far apart and
// rows of the recent ones alternate with new ones).
TEST(PointDerivatives, RowsPackedOnSeveralThreadsGiveTheRowsOfOneThread) {
  std::vector<std::vector<CW_Derivative_Entry>> kinds_of_row;
  for (const Row_Case& c : Cases())
    for (const auto& row : c.rows) kinds_of_row.push_back(row);
  std::mt19937 gen(5);
  Row_Case many{"many rows", {}};
  for (int r = 0; r < 300; ++r) many.rows.push_back(kinds_of_row[gen() % kinds_of_row.size()]);
  struct Packed {
    std::vector<CW_Ring_Slot> slots;
    std::vector<std::vector<CW_Number_Range>> layouts;
  };
  auto pack = [&](int threads) {
    Set_Sweep_Threads(threads);
    Pack_Rows(many);
    Set_Sweep_Threads(0);
    Packed p;
    for (std::size_t r = 0; r < many.rows.size(); ++r) p.slots.push_back(CW_Slot(CW_Ring, static_cast<int>(r) + 1));
    p.layouts.assign(CW_Row_Layouts.Layouts.begin(), CW_Row_Layouts.Layouts.begin() + CW_Row_Layouts.Count);
    return p;
  };
  const Packed one = pack(1);
  EXPECT_GT(one.layouts.size(), 1u);
  for (int threads : {3, 8}) {
    const Packed several = pack(threads);
    ASSERT_EQ(several.layouts.size(), one.layouts.size()) << threads;
    for (std::size_t l = 0; l < one.layouts.size(); ++l) {
      ASSERT_EQ(several.layouts[l].size(), one.layouts[l].size()) << threads << " threads, layout " << l;
      for (std::size_t m = 0; m < one.layouts[l].size(); ++m) {
        EXPECT_EQ(several.layouts[l][m].q, one.layouts[l][m].q);
        EXPECT_EQ(several.layouts[l][m].count, one.layouts[l][m].count);
      }
    }
    for (std::size_t r = 0; r < one.slots.size(); ++r) {
      const CW_Ring_Slot &a = one.slots[r], &b = several.slots[r];
      EXPECT_EQ(b.layout, a.layout) << threads << " threads, row " << r;
      EXPECT_EQ(b.segment_last, a.segment_last) << threads << " threads, row " << r;
      ASSERT_EQ(b.runs.size(), a.runs.size()) << threads << " threads, row " << r;
      for (std::size_t m = 0; m < a.runs.size(); ++m) {
        EXPECT_EQ(b.runs[m].q, a.runs[m].q);
        EXPECT_EQ(b.runs[m].count, a.runs[m].count);
        EXPECT_EQ(b.runs[m].kind, a.runs[m].kind);
      }
      ASSERT_EQ(b.segments.size(), a.segments.size()) << threads << " threads, row " << r;
      for (std::size_t m = 0; m < a.segments.size(); ++m) {
        EXPECT_EQ(b.segments[m].q, a.segments[m].q);
        EXPECT_EQ(b.segments[m].octs, a.segments[m].octs);
      }
      EXPECT_EQ(b.segment_kinds, a.segment_kinds) << threads << " threads, row " << r;
      ASSERT_EQ(b.segment_values.size(), a.segment_values.size());
      EXPECT_TRUE(a.segment_values.empty() || std::memcmp(b.segment_values.data(), a.segment_values.data(),
                                                          a.segment_values.size() * sizeof(float)) == 0)
          << threads << " threads, row " << r;
    }
  }
}

// The segment sums of this machine (eight at a time with AVX2) and those of a machine without it
// agree bit for bit: every quantity's factor, the 0 of the gaps, factors above 7 and below 8,
// infinities, NaNs, -0 and sums that overflow.
TEST(PointDerivatives, SegmentSumsAreTheSameOnEveryMachine) {
  std::mt19937 gen(11);
  std::uniform_real_distribution<float> value(-4.0f, 4.0f);
  std::uniform_int_distribution<int> kind(0, Segment_Factors - 1);
  Segment_Factor_Array factor{};
  for (int k = 0; k + 1 < Segment_Factors; ++k) factor[k] = value(gen);
  factor[3] = std::numeric_limits<float>::infinity();
  factor[9] = std::numeric_limits<float>::quiet_NaN();
  factor[12] = -0.0f;
  constexpr std::uint32_t octs = 6;
  std::vector<float> values(8 * octs), here(8 * octs + 1), portable;
  std::vector<std::uint8_t> kinds(8 * octs);
  for (std::size_t t = 0; t < values.size(); ++t) {
    values[t] = t % 11 == 0 ? 0.0f : value(gen);
    kinds[t] = static_cast<std::uint8_t>(kind(gen));
    here[t + 1] = t % 7 == 0 ? std::numeric_limits<float>::max() : value(gen);
  }
  values[5] = std::numeric_limits<float>::max();
  kinds[5] = 0;
  portable = here;
  // The destination one float past an aligned start, as a parameter row's numbers fall.
  Add_Segment_Values(here.data() + 1, values.data(), kinds.data(), octs, factor.data());
  Add_Segment_Values_One_By_One(portable.data() + 1, values.data(), kinds.data(), octs, factor.data());
  EXPECT_EQ(std::memcmp(here.data(), portable.data(), here.size() * sizeof(float)), 0);
}

}  // namespace
}  // namespace tarnvale

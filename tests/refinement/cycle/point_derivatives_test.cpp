// A reflection's derivative row packed in runs adds to a point's derivative vector the very values,
// in the very order, of the row added entry by entry, and lists the touched parameters in the
// same order: runs of every length against the eight-at-a-time mark test, numbers repeated in a
// row, a change of quantity inside consecutive numbers, numbers of zero, below zero and past the
// storage, and several reflections at one point.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "base/run_dimensions.h"
#include "cycle/cw_profile.h"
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
  return cases;
}

TEST(PointDerivatives, ARowPackedInRunsAddsTheBitsOfTheRowEntryByEntry) {
  float factor[Q_Count];
  for (int k = 0; k < Q_Count; ++k) factor[k] = 0.3f + 0.7f * static_cast<float>(k) / 3.0f;
  for (const Row_Case& c : Cases()) {
    Run_Dimensions.MaxOVERL = static_cast<int>(c.rows.size()) + 1;
    CW_Ring.Resize(Run_Dimensions.MaxOVERL);
    for (std::size_t r = 0; r < c.rows.size(); ++r)
      CW_Slot(static_cast<int>(r) + 1, Run_Dimensions.MaxOVERL).entries = c.rows[r];
    Pack_CW_Rows(static_cast<int>(c.rows.size()));

    std::vector<float> by_entry(Max_Param + 1, 0.0f), by_run(Max_Param + 1, 0.0f);
    Point_Derivatives a, b;
    a.Bind(by_entry.data(), Max_Param);
    b.Bind(by_run.data(), Max_Param);
    for (std::size_t r = 0; r < c.rows.size(); ++r) {
      const CW_Ring_Slot& slot = CW_Slot(static_cast<int>(r) + 1, Run_Dimensions.MaxOVERL);
      ASSERT_TRUE(slot.packed) << c.name;
      a.Add_Row(slot.entries.data(), slot.entries.size(), factor);
      b.Add_Runs(slot.runs.data(), slot.runs.size(), slot.run_values.data(), factor);
    }
    EXPECT_EQ(std::memcmp(by_entry.data(), by_run.data(), by_entry.size() * sizeof(float)), 0) << c.name;
    EXPECT_EQ(a.index, b.index) << c.name;
    EXPECT_FALSE(a.index.empty()) << c.name;
    b.Clear();
    for (int q = 0; q <= Max_Param; ++q) EXPECT_EQ(by_run[q], 0.0f) << c.name << ", parameter " << q;
  }
}

}  // namespace
}  // namespace tarnvale

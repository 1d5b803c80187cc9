// The recorded terms of a sweep's points added to the normal equations: against sums in double
// precision point by point, for points that touch a few parameters in any order, with negative,
// zero and positive weights, over several groups of records; and the same bits on 1, 3 and 8
// threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "cycle/point_normal_equations.h"
#include "base/run_arrays.h"

namespace tarnvale {
namespace {

constexpr int Params = 40;

// Records of points, each touching up to 12 distinct parameters in a shuffled order.
std::vector<Point_Terms_Record> Make_Records(int records, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<float> value(-2.0f, 2.0f);
  std::vector<Point_Terms_Record> out(records);
  std::vector<int> all(Params);
  for (int q = 0; q < Params; ++q) all[q] = q + 1;
  for (int b = 0; b < records; ++b) {
    const int points = b % 5 == 4 ? 17 : 64;  // some short records
    for (int k = 0; k < points; ++k) {
      std::shuffle(all.begin(), all.end(), gen);
      const int m = 1 + static_cast<int>(gen() % 12);
      Point_Terms_Record& rec = out[b];
      // Mostly positive weights; every 23rd point negative, every 31st zero.
      const int serial = b * 64 + k;
      float wp = 0.5f + std::fabs(value(gen));
      if (serial % 23 == 7) wp = -0.3f;
      if (serial % 31 == 3) wp = 0.0f;
      rec.points.push_back(
          {static_cast<std::uint32_t>(rec.index.size()), static_cast<std::uint32_t>(m), value(gen), wp});
      for (int a = 0; a < m; ++a) {
        rec.index.push_back(all[a]);
        rec.value.push_back(value(gen));
      }
    }
  }
  return out;
}

struct Sums {
  std::vector<float> vx, rjac;
};

Sums Add(const std::vector<Point_Terms_Record>& records, int threads) {
  Refined_Params_Type& rp = Refined_Params;
  rp.VX.Resize(Params, 0.0f);
  rp.RJAC.Resize(Params, Params, 0.0f);
  Add_Recorded_Terms(records.data(), records.size(), threads);
  return {rp.VX.values, rp.RJAC.values};
}

TEST(PointNormalEquations, RecordedTermsAgreeWithDoubleSumsOnEveryThreadCount) {
  for (int records : {1, 5, 30}) {  // one group, a part of one, four groups with a short last one
    const std::vector<Point_Terms_Record> recs = Make_Records(records, 17u + records);
    // The reference: every point's terms in double precision, with the magnitudes summed for the
    // tolerance of the single-precision sums.
    std::vector<double> vx(Params + 1, 0.0), rj(Params * Params, 0.0), scale(Params * Params, 0.0);
    std::vector<double> vscale(Params + 1, 0.0);
    for (const Point_Terms_Record& rec : recs)
      for (const Point_Terms_Record::Point& p : rec.points)
        for (std::uint32_t c = p.first; c < p.first + p.count; ++c) {
          const int qc = rec.index[c];
          const double g = static_cast<double>(rec.value[c]) * p.wp;
          vx[qc] += p.r * g;
          vscale[qc] += std::fabs(p.r * g);
          for (std::uint32_t a = p.first; a < p.first + p.count; ++a) {
            const int qa = rec.index[a];
            if (qa > qc) continue;
            const std::size_t at = static_cast<std::size_t>(qa - 1) + static_cast<std::size_t>(qc - 1) * Params;
            rj[at] += rec.value[a] * g;
            scale[at] += std::fabs(rec.value[a] * g);
          }
        }
    const Sums one = Add(recs, 1);
    for (int q = 1; q <= Params; ++q) EXPECT_NEAR(one.vx[q], vx[q], 1e-5 * vscale[q] + 1e-6) << records << " VX " << q;
    for (int c = 1; c <= Params; ++c)
      for (int r = 1; r <= Params; ++r) {
        const std::size_t at = static_cast<std::size_t>(r - 1) + static_cast<std::size_t>(c - 1) * Params;
        if (r > c) {
          EXPECT_EQ(one.rjac[at], 0.0f) << "the lower triangle stays as it was";
        } else {
          EXPECT_NEAR(one.rjac[at], rj[at], 1e-5 * scale[at] + 1e-6) << records << " RJAC " << r << "," << c;
        }
      }
    for (int threads : {3, 8}) {
      const Sums other = Add(recs, threads);
      EXPECT_TRUE(other.vx == one.vx) << records << " records on " << threads << " threads";
      EXPECT_TRUE(other.rjac == one.rjac) << records << " records on " << threads << " threads";
    }
  }
}

TEST(PointNormalEquations, NoRecordsLeaveTheSumsAlone) {
  Refined_Params.VX.Resize(Params, 1.5f);
  Refined_Params.RJAC.Resize(Params, Params, 2.5f);
  const std::vector<Point_Terms_Record> empty(3);
  Add_Recorded_Terms(empty.data(), 0, 4);
  Add_Recorded_Terms(empty.data(), empty.size(), 4);  // records without points
  EXPECT_TRUE(std::all_of(Refined_Params.VX.values.begin() + 1, Refined_Params.VX.values.end(),
                          [](float v) { return v == 1.5f; }));
  EXPECT_TRUE(std::all_of(Refined_Params.RJAC.values.begin(), Refined_Params.RJAC.values.end(),
                          [](float v) { return v == 2.5f; }));
}

}  // namespace
}  // namespace tarnvale

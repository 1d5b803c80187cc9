// The recorded terms of a block of points added to the normal equations: bit for bit the sums of
// the points added one by one in their order, for every share of the columns, whatever the
// parameters the points touch (in any order, in runs or scattered, more than one chunk of rows,
// the same ones at neighbouring points, all of them), their weights (negative and zero too),
// numbers that are not finite, derivatives whose products with their weights overflow and sums
// that hold -0 before, with the dense table made by each part or once beforehand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "cycle/point_normal_equations.h"
#include "base/run_arrays.h"

namespace tarnvale {
namespace {

constexpr int Params = 90;

struct Record_Case {
  const char* name;
  int points;
  int most_touched;     // a point touches 1..most_touched parameters
  bool scattered;       // every third parameter only, else all of them
  bool not_finite;      // one derivative infinite, one residual NaN
  bool overflowing;     // one derivative finite, but infinite times its point's weight
  bool negative_zeros;  // VX and RJAC hold some -0 before the record is added
  int run = 1;          // points in a row that touch the same parameters in the same order
  bool sorted = false;  // each point's parameters in increasing order, the smallest first
  bool every = false;   // every point touches every parameter of the pool
  // Only the column of the highest parameter the points touch (and its VX) holds -0, where the
  // sums would be 0: the look for -0 must reach that far.
  bool last_column_zeros = false;
};

// Points touching random parameters in a shuffled order (or the smallest ones in increasing
// order), in runs of points that touch the same ones, with zero derivatives of either sign among
// them and every 7th weight negative, every 11th zero.
Point_Terms_Record Make_Record(const Record_Case& c, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<float> value(-2.0f, 2.0f);
  std::vector<int> pool;
  for (int q = 1; q <= Params; ++q)
    if (!c.scattered || q % 3 == 1) pool.push_back(q);
  Point_Terms_Record rec;
  int m = 0;
  for (int k = 0; k < c.points; ++k) {
    if (k % c.run == 0) {
      if (!c.sorted) std::shuffle(pool.begin(), pool.end(), gen);
      m = c.every ? static_cast<int>(pool.size())
                  : 1 + static_cast<int>(gen() % static_cast<unsigned>(std::min<int>(c.most_touched, pool.size())));
    }
    float wp = 0.5f + std::fabs(value(gen));
    if (k % 7 == 3) wp = -0.3f;
    if (k % 11 == 5) wp = 0.0f;
    rec.points.push_back({static_cast<std::uint32_t>(rec.index.size()), static_cast<std::uint32_t>(m), value(gen), wp});
    for (int a = 0; a < m; ++a) {
      rec.index.push_back(pool[a]);
      rec.value.push_back(a % 9 == 4 ? (k % 2 == 0 ? 0.0f : -0.0f) : value(gen));
    }
  }
  if (c.not_finite) {
    rec.value[rec.value.size() / 2] = std::numeric_limits<float>::infinity();
    rec.points[c.points / 3].r = std::numeric_limits<float>::quiet_NaN();
  }
  if (c.overflowing) {
    Point_Terms_Record::Point& p = rec.points[c.points / 2];
    p.wp = 1.0e20f;
    rec.value[p.first] = 3.0e20f;
  }
  return rec;
}

// VX and RJAC with sums already in them, as a second pattern or block finds them; with
// negative_zeros, the elements that would be 0 are -0; with a column only_column, the elements of
// that column alone, and nothing is 0 elsewhere.
void Start_Sums(bool negative_zeros, int only_column = 0) {
  const float zero = negative_zeros ? -0.0f : 0.0f;
  Refined_Params_Type& rp = Refined_Params;
  rp.VX.Resize(Params, 0.0f);
  rp.RJAC.Resize(Params, Params, 0.0f);
  for (int q = 1; q <= Params; ++q) {
    rp.VX[q] = q % 5 == 0 ? zero : 0.25f * static_cast<float>(q % 5);
    for (int r = 1; r <= Params; ++r)
      rp.RJAC(r, q) = (r * q) % 7 == 0 ? zero : 0.125f * static_cast<float>((r * q) % 7);
    if (only_column > 0) {
      rp.VX[q] = q == only_column ? -0.0f : 0.5f;
      for (int r = 1; r <= Params; ++r) rp.RJAC(r, q) = q == only_column ? -0.0f : 0.5f;
    }
  }
}

bool Same_Bits(const std::vector<float>& a, const std::vector<float>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

TEST(PointNormalEquations, RecordedTermsAddTheBitsOfThePointsOneByOne) {
  const Record_Case cases[] = {
      {"few parameters a point", 64, 6, false, false, false, false},
      {"all parameters, several chunks of rows", 64, Params, false, false, false, false},
      {"scattered parameters", 40, 25, true, false, false, false},
      {"one point", 1, 50, false, false, false, false},
      {"numbers that are not finite", 64, 40, false, true, false, false},
      {"a derivative times its weight that overflows", 64, 40, false, false, true, false},
      {"sums that hold -0", 64, 6, false, false, false, true},
      {"runs of points with the same parameters", 64, 40, false, false, false, false, 5},
      {"runs with the same parameters in order", 64, Params, false, false, false, false, 4, true},
      {"scattered runs in order", 50, 30, true, false, false, false, 3, true},
      {"every parameter at every point", 30, Params, false, false, false, false, 1, false, true},
      {"every parameter in order, runs", 30, Params, false, false, false, false, 7, true, true},
      {"-0 in the last column reached", 64, 6, false, false, false, true, 1, false, false, true},
  };
  for (const Record_Case& c : cases) {
    const Point_Terms_Record rec = Make_Record(c, 101u + static_cast<unsigned>(c.points * c.most_touched));
    const int only_column = c.last_column_zeros ? *std::max_element(rec.index.begin(), rec.index.end()) : 0;
    // The reference: each point in turn, its parameters in increasing order.
    Start_Sums(c.negative_zeros, only_column);
    for (const Point_Terms_Record::Point& p : rec.points) {
      std::vector<std::pair<int, float>> terms;
      for (std::uint32_t a = p.first; a < p.first + p.count; ++a) terms.push_back({rec.index[a], rec.value[a]});
      std::sort(terms.begin(), terms.end());
      std::vector<int> idx;
      std::vector<float> values;
      for (const auto& t : terms) {
        idx.push_back(t.first);
        values.push_back(t.second);
      }
      Add_Point_Terms(Refined_Params, idx.data(), values.data(), idx.size(), p.r, p.wp);
    }
    const std::vector<float> vx = Refined_Params.VX.values, rjac = Refined_Params.RJAC.values;
    // The parts from the record as it was recorded, and from its dense table made once.
    Point_Terms_Record prepared = rec;
    Prepare_Point_Terms(prepared);
    EXPECT_EQ(prepared.dense.made, !c.not_finite && !c.overflowing) << c.name;
    for (const Point_Terms_Record* from : {&rec, static_cast<const Point_Terms_Record*>(&prepared)})
      for (int parts : {1, 3, 8}) {
        Start_Sums(c.negative_zeros, only_column);
        for (int part = 0; part < parts; ++part) Add_Point_Terms_Part(Refined_Params, *from, part, parts);
        const char* how = from == &rec ? " parts" : " parts of the prepared table";
        EXPECT_TRUE(Same_Bits(Refined_Params.VX.values, vx)) << c.name << ", " << parts << how;
        EXPECT_TRUE(Same_Bits(Refined_Params.RJAC.values, rjac)) << c.name << ", " << parts << how;
      }
    // In order by one thread, as a sweep adds them while its blocks are summed: the look for -0
    // made once, before the records, over every column.
    for (const Point_Terms_Record* from : {&rec, static_cast<const Point_Terms_Record*>(&prepared)}) {
      Start_Sums(c.negative_zeros, only_column);
      Add_Point_Terms_In_Order(Refined_Params, std::span(&from, 1), Dense_Adding_Possible(Refined_Params, Params));
      const char* how = from == &rec ? " in order" : " in order from the prepared table";
      EXPECT_TRUE(Same_Bits(Refined_Params.VX.values, vx)) << c.name << how;
      EXPECT_TRUE(Same_Bits(Refined_Params.RJAC.values, rjac)) << c.name << how;
    }
  }
}

TEST(PointNormalEquations, ARecordWithoutPointsLeavesTheSumsAlone) {
  Start_Sums(false);
  const std::vector<float> vx = Refined_Params.VX.values, rjac = Refined_Params.RJAC.values;
  Add_Point_Terms_Part(Refined_Params, Point_Terms_Record{}, 0, 1);
  Point_Terms_Record untouched;
  untouched.points.push_back({0, 0, 1.0f, 1.0f});  // a point that touches no parameter
  Add_Point_Terms_Part(Refined_Params, untouched, 0, 1);
  EXPECT_TRUE(Same_Bits(Refined_Params.VX.values, vx));
  EXPECT_TRUE(Same_Bits(Refined_Params.RJAC.values, rjac));
}

}  // namespace
}  // namespace tarnvale

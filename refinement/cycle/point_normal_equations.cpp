// The end of every profile sum: background derivatives, YC, weight and the point's terms of the
// normal equations.
#include "cycle/point_normal_equations.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "cycle/cycle_background.h"
#include "cycle/cw_profile.h"
#include "cycle/instruction_set_routines.h"
#include "cycle/point_derivatives.h"
#include "model/pcr_model.h"
#include "base/run_arrays.h"
#include "model/pcr_codes.h"

namespace tarnvale {

void Finish_Profile_Point(const Sweep_Records& sweep, int i, int n, float x, float yc) {
  Pattern_Arrays_Type& pa = sweep.arrays.points;
  const PCR_Pattern_List& patterns = sweep.model.patterns;
  const PCR_Pattern_Type& pat = patterns[n];
  const int npar = Refined_Count(sweep.model.pcr);
  const bool want = std::abs(pat.Job) < 2 && npar > 0;
  Point_Derivatives& pd = Point_Deriv;
  if (want) Add_Background_Derivatives(patterns, sweep.setup, sweep.background, pa, i, n, x);
  pa.YC(i, n) = yc;

  if (std::abs(pat.Job) >= 2) return;
  const float b = Get_Background_Value(patterns, sweep.background, pa, i, n);
  const float yo = pa.Y(i, n);
  const float r = yo - yc - b;
  const float yt = yc + b;
  float w = 0.0f;
  switch (pat.Iwg) {
    case Iwg_Max_Likelihood: {
      const float iww = static_cast<float>(std::max(pa.IWW(i, n), 1));
      pa.VAR(i, n) = Floor_Variance(std::fabs(yt / iww) * pat.Cnorm);
      w = 1.0f / pa.VAR(i, n);
      break;
    }
    case Iwg_Unit: {
      const float a = 0.2f * (2.0f * yt + yo) / 3.0f;
      w = 1.0f / Floor_Variance(a * a + pa.VAR(i, n));
      break;
    }
    case Iwg_Coefficients: {
      const Weighting_Record_Type& wr = WGHT(n);
      // Reals 2, 3, 5 and 7 of the record (its switch is real 1): a, b, e, c.
      const float a = wr.W[1], bb = wr.W[2], e = wr.W[4], c = wr.W[6];
      const float yp = c * std::max(yo, 0.0f) + (1.0f - c) * yt;  // a count below zero counts as zero
      w = 1.0f / Floor_Variance((a * yp) * (a * yp) + pa.VAR(i, n) + bb * yp + e);
      break;
    }
    default: w = 1.0f / Floor_Variance(pa.VAR(i, n)); break;
  }
  if (!want) return;
  const float wp = w * sweep.model.pcr.W_PAT[n];
  std::vector<int>& idx = pd.index;
  const float* dv = pd.value;
  const std::size_t m = idx.size();
  if (Point_Terms_Record* rec = Point_Record) {
    rec->points.push_back({static_cast<std::uint32_t>(rec->index.size()), static_cast<std::uint32_t>(m), r, wp});
    rec->index.insert(rec->index.end(), idx.begin(), idx.end());
    const std::size_t at = rec->value.size();
    rec->value.resize(at + m);
    float* out = rec->value.data() + at;
    const int* touched = idx.data();
    for (std::size_t a = 0; a < m; ++a) out[a] = dv[touched[a]];
    return;
  }
  // The touched parameters in increasing order: column qc of the upper triangle takes rows
  // qa <= qc, one multiply-add each, over a compact copy of the derivatives.
  std::sort(idx.begin(), idx.end());
  thread_local std::vector<float> values;
  values.resize(m);
  for (std::size_t a = 0; a < m; ++a) values[a] = dv[idx[a]];
  Add_Point_Terms(sweep.arrays.params, idx.data(), values.data(), m, r, wp);
}

void Add_Point_Terms(Refined_Params_Type& params, const int* idx, const float* values, std::size_t m, float r,
                     float wp) {
  Refined_Params_Type& rp = params;
  float* vx = rp.VX.data();
  const std::int64_t ld = rp.RJAC.n1;
  float* rj = rp.RJAC.data();
  for (std::size_t c = 0; c < m; ++c) {
    const int qc = idx[c];
    const float g = values[c] * wp;
    if (g == 0.0f) continue;
    vx[qc] += r * g;
    float* column = rj + (static_cast<std::int64_t>(qc) - 1) * ld - 1;
    for (std::size_t a = 0; a <= c; ++a) column[idx[a]] += values[a] * g;
  }
}

void Add_Point_Terms(Refined_Params_Type& params, const Point_Terms_Record& rec) {
  for (const Point_Terms_Record::Point& p : rec.points)
    Add_Point_Terms(params, rec.index.data() + p.first, rec.value.data() + p.first, p.count, p.r, p.wp);
}

namespace {

// Eight floats multiplied and added lane by lane, each lane exactly as a scalar float: two SSE2
// registers on every x86-64, one AVX register where the processor has them (the same bits).
typedef float Lanes __attribute__((vector_size(32)));
// Eight floats of memory seen as Lanes: any alignment, and the floats they are.
typedef float Lanes_Of_Floats __attribute__((vector_size(32), aligned(4), may_alias));
constexpr std::size_t Floats_Per_Lanes = 8;
// Rows of a column summed at a time: four of them, held in registers over a record's points.
constexpr std::size_t Chunk_Lanes = 4;
constexpr std::size_t Chunk_Rows = Chunk_Lanes * Floats_Per_Lanes;

inline const Lanes_Of_Floats* At(const float* p) { return reinterpret_cast<const Lanes_Of_Floats*>(p); }
inline Lanes_Of_Floats* At(float* p) { return reinterpret_cast<Lanes_Of_Floats*>(p); }

// sums[j][t] += v[k][t] g[j][k] for the rows t of a chunk, the columns j < Cols and the points k
// in order, a point whose g is 0 in every column passed over; v[k] is stride floats after
// v[k - 1], g[j][k] g_stride floats after g[j][k - 1]. A column whose g[j][k] is 0 while
// another's is not adds v[k][t] 0, which leaves its sums as they are: the loads of a point's rows
// serve every column.
template <std::size_t Cols>
[[gnu::always_inline]] inline void Sum_Chunk(const float* v, std::size_t stride, const float* const* g,
                                             std::size_t g_stride, std::size_t np, float* const* sums) {
  Lanes acc[Cols][Chunk_Lanes];
  for (std::size_t j = 0; j < Cols; ++j)
    for (std::size_t l = 0; l < Chunk_Lanes; ++l) acc[j][l] = *At(sums[j] + l * Floats_Per_Lanes);
  for (std::size_t k = 0, at = 0; k < np; ++k, v += stride, at += g_stride) {
    bool none = true;
    for (std::size_t j = 0; j < Cols; ++j) none = none && g[j][at] == 0.0f;
    if (none) continue;
    Lanes gk[Cols];
    for (std::size_t j = 0; j < Cols; ++j) gk[j] = Lanes{} + g[j][at];
    for (std::size_t l = 0; l < Chunk_Lanes; ++l) {
      const Lanes x = *At(v + l * Floats_Per_Lanes);
      for (std::size_t j = 0; j < Cols; ++j) acc[j][l] += x * gk[j];
    }
  }
  for (std::size_t j = 0; j < Cols; ++j)
    for (std::size_t l = 0; l < Chunk_Lanes; ++l) *At(sums[j] + l * Floats_Per_Lanes) = acc[j][l];
}

// Columns summed at a time over the same rows.
constexpr std::size_t Chunk_Cols = 2;

// False, with nothing made, when a derivative, residual, weight or a derivative times its weight
// is not finite: a zero of a point that does not touch a parameter times such a number would add
// a NaN the point by point sum never adds.
bool Make_Dense_Terms(const Point_Terms_Record& rec, Point_Terms_Record::Dense& d) {
  d.made = false;
  int top = 0;
  std::uint32_t exponents = 0;  // an exponent of all ones: infinite or NaN
  auto exponent_all_ones = [](float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return static_cast<std::uint32_t>((bits & 0x7f800000u) == 0x7f800000u);
  };
  // A point whose parameters are those of the point before it, in the same order (neighbouring
  // points mostly are), adds none to the set.
  auto same_as_before = [&](std::size_t k) {
    if (k == 0) return false;
    const Point_Terms_Record::Point &p = rec.points[k], &before = rec.points[k - 1];
    return p.count == before.count && std::equal(rec.index.begin() + p.first, rec.index.begin() + p.first + p.count,
                                                 rec.index.begin() + before.first);
  };
  const std::size_t np = rec.points.size();
  thread_local std::vector<std::uint8_t> repeated;
  repeated.resize(np);
  for (std::size_t k = 0; k < np; ++k) repeated[k] = same_as_before(k);
  for (std::size_t k = 0; k < np; ++k) {
    if (repeated[k]) continue;
    const Point_Terms_Record::Point& p = rec.points[k];
    for (std::size_t a = p.first; a < p.first + p.count; ++a) top = std::max(top, rec.index[a]);
  }
  for (const Point_Terms_Record::Point& p : rec.points) {
    exponents |= exponent_all_ones(p.r) | exponent_all_ones(p.wp);
    // A derivative times its weight that overflows is an infinite g, which a zero of the table
    // would turn into a NaN; the product of a derivative that is not finite is not finite either.
    for (std::size_t a = p.first; a < p.first + p.count; ++a) exponents |= exponent_all_ones(rec.value[a] * p.wp);
  }
  if (exponents != 0) return false;
  thread_local quellix::Slot_Vector<int> position;  // parameter -> its place in cols
  position.Resize_Keeping(top, -1);
  int* place = position.data();
  for (std::size_t k = 0; k < np; ++k) {
    if (repeated[k]) continue;
    const Point_Terms_Record::Point& p = rec.points[k];
    for (std::size_t a = p.first; a < p.first + p.count; ++a) place[rec.index[a]] = 0;
  }
  d.cols.clear();
  for (int q = 1; q <= top; ++q)
    if (place[q] == 0) d.cols.push_back(q);
  const std::size_t u = d.cols.size();
  for (std::size_t j = 0; j < u; ++j) place[d.cols[j]] = static_cast<int>(j);
  d.rows = (u + Chunk_Rows - 1) / Chunk_Rows * Chunk_Rows;
  d.values.resize(np * d.rows);
  d.r.resize(np);
  d.wp.resize(np);
  float* values = d.values.data();
  const int* index = rec.index.data();
  const float* value = rec.value.data();
  // A point's places in its row, kept for the points after it with the same parameters; in
  // order, they are the first count places.
  thread_local std::vector<int> places;
  bool in_order = false;
  for (std::size_t k = 0; k < np; ++k) {
    const Point_Terms_Record::Point& p = rec.points[k];
    d.r[k] = p.r;
    d.wp[k] = p.wp;
    float* row = values + k * d.rows;
    const float* v = value + p.first;
    if (!repeated[k]) {
      places.resize(p.count);
      in_order = true;
      for (std::size_t a = 0; a < p.count; ++a) {
        places[a] = place[index[p.first + a]];
        in_order = in_order && places[a] == static_cast<int>(a);
      }
    }
    if (in_order) {
      std::copy_n(v, p.count, row);
      std::fill(row + p.count, row + d.rows, 0.0f);
      continue;
    }
    // A point's parameters are distinct: touching u of them, it fills the row up to the padding.
    std::fill(row + (p.count == u ? u : 0), row + d.rows, 0.0f);
    for (std::size_t a = 0; a < p.count; ++a) row[places[a]] = v[a];
  }
  for (int q : d.cols) place[q] = -1;  // ready for the next record
  d.made = true;
  return true;
}

// Point by point over the parameters of the part (q % parts == part), for records with numbers
// that are not finite: every pair of touched parameters in the upper triangle, as
// Add_Point_Terms adds it.
void Add_Point_Terms_Part_Sparse(Refined_Params_Type& params, const Point_Terms_Record& rec, int part, int parts,
                                 float* vx) {
  Refined_Params_Type& rp = params;
  const std::int64_t ld = rp.RJAC.n1;
  float* rj = rp.RJAC.data();
  for (const Point_Terms_Record::Point& p : rec.points) {
    const int* idx = rec.index.data() + p.first;
    const float* values = rec.value.data() + p.first;
    for (std::size_t c = 0; c < p.count; ++c) {
      const int qc = idx[c];
      if (qc % parts != part) continue;
      const float g = values[c] * p.wp;
      if (g == 0.0f) continue;
      vx[qc] += p.r * g;
      float* column = rj + (static_cast<std::int64_t>(qc) - 1) * ld - 1;
      for (std::size_t a = 0; a < p.count; ++a)
        if (idx[a] <= qc) column[idx[a]] += values[a] * g;
    }
  }
}

// True when VX or the upper triangle of RJAC holds a -0 in a column of the part up to top: a 0
// of the table added to it would make it +0 where the points add nothing.
bool Part_Holds_Negative_Zero(const Refined_Params_Type& params, int part, int parts, int top) {
  const Refined_Params_Type& rp = params;
  const int last = std::min({rp.RJAC.Last2(), rp.VX.Last(), top});
  const std::int64_t ld = rp.RJAC.n1;
  const float* rj = rp.RJAC.data();
  auto negative_zero = [](float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return static_cast<std::uint32_t>(bits == 0x80000000u);
  };
  std::uint32_t found = 0;
  for (int q = 1; q <= last; ++q) {
    if (q % parts != part) continue;
    found |= negative_zero(rp.VX[q]);
    const float* column = rj + (static_cast<std::int64_t>(q) - 1) * ld;
    const std::int64_t rows = std::min<std::int64_t>(q, ld);
    for (std::int64_t t = 0; t < rows; ++t) found |= negative_zero(column[t]);
  }
  return found != 0;
}

void Add_Dense_Part(Refined_Params_Type& params, const Point_Terms_Record& rec, int part, int parts, float* vx);

}  // namespace

void Prepare_Point_Terms(Point_Terms_Record& rec) {
  if (!rec.points.empty()) Make_Dense_Terms(rec, rec.dense);
}

bool Dense_Adding_Possible(const Refined_Params_Type& params, int top) {
  return !Part_Holds_Negative_Zero(params, 0, 1, top);
}

void Add_Point_Terms_In_Order(Refined_Params_Type& params, std::span<const Point_Terms_Record* const> recs,
                              bool dense) {
  float* vx = params.VX.data();
  for (const Point_Terms_Record* rec : recs) {
    if (dense) Add_Dense_Part(params, *rec, 0, 1, vx);
    else Add_Point_Terms_Part_Sparse(params, *rec, 0, 1, vx);
  }
}

void Add_Point_Terms_Part(Refined_Params_Type& params, const Point_Terms_Record& rec, int part, int parts) {
  const Point_Terms_Record* one = &rec;
  Add_Point_Terms_Part(params, std::span<const Point_Terms_Record* const>(&one, 1), part, parts);
}

void Add_Point_Terms_Part(Refined_Params_Type& params, std::span<const Point_Terms_Record* const> recs, int part,
                          int parts) {
  if (recs.empty()) return;
  // Sums never become -0 by additions to anything else, so one look before the records serves
  // them all, over the columns they reach (the last of a record's dense table is its highest).
  int top = 0;
  for (const Point_Terms_Record* r : recs) {
    const Point_Terms_Record& rec = *r;
    if (rec.dense.made && !rec.dense.cols.empty()) top = std::max(top, rec.dense.cols.back());
    else
      for (int q : rec.index) top = std::max(top, q);
  }
  const bool dense = !Part_Holds_Negative_Zero(params, part, parts, top);
  // The right side of the part's parameters in a copy of VX of the thread's own, written back
  // at the end: the parts' elements of VX share cache lines, which the threads would otherwise
  // pass to and fro at every record.
  quellix::Slot_Vector<float>& shared = params.VX;
  thread_local std::vector<float> vx;
  vx.assign(shared.begin(), shared.end());
  for (const Point_Terms_Record* rec : recs) {
    if (dense) Add_Dense_Part(params, *rec, part, parts, vx.data());
    else Add_Point_Terms_Part_Sparse(params, *rec, part, parts, vx.data());
  }
  for (std::size_t q = 0; q < vx.size(); ++q)
    if (static_cast<int>(q) % parts == part) shared.data()[q] = vx[q];
}

namespace {

void Add_Dense_Part(Refined_Params_Type& params, const Point_Terms_Record& rec, int part, int parts, float* vx) {
  if (rec.points.empty()) return;
  thread_local Point_Terms_Record::Dense own;
  if (!rec.dense.made && !Make_Dense_Terms(rec, own)) {
    Add_Point_Terms_Part_Sparse(params, rec, part, parts, vx);
    return;
  }
  const Point_Terms_Record::Dense& d = rec.dense.made ? rec.dense : own;
  Refined_Params_Type& rp = params;
  const std::int64_t ld = rp.RJAC.n1;
  float* rj = rp.RJAC.data();
  const std::size_t u = d.cols.size(), np = rec.points.size(), stride = d.rows;
  const auto sum_chunk = With_Avx<Sum_Chunk<1>>();
  const auto sum_chunk_cols = With_Avx<Sum_Chunk<Chunk_Cols>>();
  thread_local std::vector<std::size_t> mine;
  mine.clear();
  // The columns are in increasing order: the part's numbers part, part + parts, ... are met in
  // turn, without a division for each.
  for (std::size_t j = 0, q = static_cast<std::size_t>(part); j < u; ++j) {
    const auto c = static_cast<std::size_t>(d.cols[j]);
    while (q < c) q += static_cast<std::size_t>(parts);
    if (q == c) mine.push_back(j);
  }
  // The part's columns, each with g_j = value_j wp, point by point: g(k, m) of column mine[m].
  const std::size_t nm = mine.size();
  thread_local std::vector<float> g;
  g.resize(nm * np);
  const bool every_column = nm == u;  // mine[m] == m
  for (std::size_t k = 0; k < np; ++k) {
    const float* row = d.values.data() + k * stride;
    const float wk = d.wp[k];
    float* gk = g.data() + k * nm;
    if (every_column)
      for (std::size_t m = 0; m < nm; ++m) gk[m] = row[m] * wk;
    else
      for (std::size_t m = 0; m < nm; ++m) gk[m] = row[mine[m]] * wk;
  }
  // The right side of the part's columns: r g_j of every point in order, as point by point (a
  // parameter the point does not touch adds r times 0).
  thread_local std::vector<float> rhs;
  rhs.resize(nm);
  for (std::size_t m = 0; m < nm; ++m) rhs[m] = vx[d.cols[mine[m]]];
  for (std::size_t k = 0; k < np; ++k) {
    const float rk = d.r[k];
    const float* gk = g.data() + k * nm;
    for (std::size_t m = 0; m < nm; ++m) rhs[m] += rk * gk[m];
  }
  for (std::size_t m = 0; m < nm; ++m) vx[d.cols[mine[m]]] = rhs[m];
  // Element (cols[i], cols[j]), i <= j, takes value_i g_j of every point in the order of the
  // points, as point by point; a point that does not touch parameter i adds 0, which leaves the
  // sum as it is, and one that does not touch j (g_j = 0) adds nothing or 0. The rows i0 ..
  // i0 + Chunk_Rows - 1 of count columns mine[m], ... at once, each column taking the rows up to
  // its own diagonal: straight into the column when they are consecutive parameters, else
  // through a copy.
  auto chunk = [&](std::size_t i0, std::size_t m, std::size_t count) {
    const float* gs[Chunk_Cols];
    float* targets[Chunk_Cols];
    float part_sums[Chunk_Cols][Chunk_Rows];
    std::size_t n_rows[Chunk_Cols];
    bool rows_in_order[Chunk_Cols];
    const bool consecutive =
        i0 + Chunk_Rows <= u && d.cols[i0 + Chunk_Rows - 1] - d.cols[i0] == static_cast<int>(Chunk_Rows) - 1;
    for (std::size_t c = 0; c < count; ++c) {
      float* column = rj + (static_cast<std::int64_t>(d.cols[mine[m + c]]) - 1) * ld - 1;
      gs[c] = g.data() + m + c;
      n_rows[c] = std::min(Chunk_Rows, mine[m + c] + 1 - i0);
      if (consecutive && n_rows[c] == Chunk_Rows) {
        targets[c] = column + d.cols[i0];
        n_rows[c] = 0;
        continue;
      }
      // The rows of a column's diagonal chunk are mostly consecutive parameters too.
      rows_in_order[c] = d.cols[i0 + n_rows[c] - 1] - d.cols[i0] == static_cast<int>(n_rows[c]) - 1;
      if (rows_in_order[c]) std::copy_n(column + d.cols[i0], n_rows[c], part_sums[c]);
      else
        for (std::size_t t = 0; t < n_rows[c]; ++t) part_sums[c][t] = column[d.cols[i0 + t]];
      std::fill(part_sums[c] + n_rows[c], part_sums[c] + Chunk_Rows, 0.0f);
      targets[c] = part_sums[c];
    }
    if (count == Chunk_Cols) sum_chunk_cols(d.values.data() + i0, stride, gs, nm, np, targets);
    else
      for (std::size_t c = 0; c < count; ++c) sum_chunk(d.values.data() + i0, stride, gs + c, nm, np, targets + c);
    for (std::size_t c = 0; c < count; ++c) {
      if (n_rows[c] == 0) continue;
      float* column = rj + (static_cast<std::int64_t>(d.cols[mine[m + c]]) - 1) * ld - 1;
      if (rows_in_order[c]) std::copy_n(part_sums[c], n_rows[c], column + d.cols[i0]);
      else
        for (std::size_t t = 0; t < n_rows[c]; ++t) column[d.cols[i0 + t]] = part_sums[c][t];
    }
  };
  // Chunk by chunk of rows, so that a chunk's derivatives stay in the first-level cache while
  // they serve the columns that reach it, Chunk_Cols columns at a time.
  std::size_t from = 0;
  for (std::size_t i0 = 0; from < mine.size(); i0 += Chunk_Rows) {
    while (from < mine.size() && mine[from] < i0) ++from;
    for (std::size_t m = from; m < mine.size(); m += Chunk_Cols) chunk(i0, m, std::min(Chunk_Cols, mine.size() - m));
  }
}

}  // namespace

}  // namespace tarnvale

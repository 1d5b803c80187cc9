// The end of every profile sum: background derivatives, YC, weight and the point's terms of the
// normal equations.
#include "cycle/point_normal_equations.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "cycle/cycle_background.h"
#include "cycle/cw_profile.h"
#include "cycle/lsq_cycles.h"
#include "cycle/point_derivatives.h"
#include "cycle/serial_blas.h"
#include "pcr/pcr_model.h"
#include "base/run_arrays.h"
#include "pcr/pcr_codes.h"

namespace tarnvale {

void Finish_Profile_Point(int i, int n, float x, float yc) {
  Pattern_Arrays_Type& pa = Pattern_Arrays;
  const PCR_Pattern_Type& pat = PCR_Patterns[n];
  const int npar = Refined_Count();
  const bool want = std::abs(pat.Job) < 2 && npar > 0;
  Point_Derivatives& pd = Point_Deriv;
  if (want) Add_Background_Derivatives(i, n, x);
  pa.YC(i, n) = yc;

  if (std::abs(pat.Job) >= 2) return;
  const float b = Get_Background_Value(i, n);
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
      const float yp = c * yo + (1.0f - c) * yt;
      w = 1.0f / Floor_Variance((a * yp) * (a * yp) + pa.VAR(i, n) + bb * yp + e);
      break;
    }
    default: w = 1.0f / Floor_Variance(pa.VAR(i, n)); break;
  }
  if (!want) return;
  const float wp = w * PCR.W_PAT[n];
  std::vector<int>& idx = pd.index;
  const float* dv = pd.value;
  const std::size_t m = idx.size();
  if (Point_Terms_Record* rec = Point_Record) {
    rec->points.push_back({static_cast<std::uint32_t>(rec->index.size()), static_cast<std::uint32_t>(m), r, wp});
    rec->index.insert(rec->index.end(), idx.begin(), idx.end());
    for (std::size_t a = 0; a < m; ++a) rec->value.push_back(dv[idx[a]]);
    return;
  }
  // The touched parameters in increasing order: column qc of the upper triangle takes rows
  // qa <= qc, one multiply-add each, over a compact copy of the derivatives.
  std::sort(idx.begin(), idx.end());
  thread_local std::vector<float> values;
  values.resize(m);
  for (std::size_t a = 0; a < m; ++a) values[a] = dv[idx[a]];
  Add_Point_Terms(idx.data(), values.data(), m, r, wp);
}

void Add_Point_Terms(const int* idx, const float* values, std::size_t m, float r, float wp) {
  Refined_Params_Type& rp = Refined_Params;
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

void Add_Point_Terms(const Point_Terms_Record& rec) {
  for (const Point_Terms_Record::Point& p : rec.points)
    Add_Point_Terms(rec.index.data() + p.first, rec.value.data() + p.first, p.count, p.r, p.wp);
}

namespace {

// The records are added in groups of this many (a fixed number of points, whatever the threads).
constexpr std::size_t Records_Per_Group = 8;

// One group's terms: its parameter numbers in increasing order, the upper triangle of its
// products (column-major, order = cols.size()) and its terms of the right side.
struct Term_Group {
  std::vector<int> cols;
  std::vector<double> products, rhs;
};

// The group's derivatives as a dense matrix of points by parameters (a point's parameters in
// any order), each row times the square root of its point's weight, whose products come from one
// dsyrk in double precision; a point of negative weight has no real root and adds its products
// afterwards.
void Sum_Group(const Point_Terms_Record* records, std::size_t count, Term_Group& group) {
  thread_local quellix::Slot_Vector<int> column_of;
  thread_local std::vector<double> rows;
  int top = 0;
  std::size_t points = 0;
  for (std::size_t b = 0; b < count; ++b) {
    for (int q : records[b].index) top = std::max(top, q);
    points += records[b].points.size();
  }
  column_of.Resize(top, -1);
  group.cols.clear();
  for (std::size_t b = 0; b < count; ++b)
    for (int q : records[b].index)
      if (column_of[q] < 0) {
        column_of[q] = 0;
        group.cols.push_back(q);
      }
  std::sort(group.cols.begin(), group.cols.end());
  const std::size_t u = group.cols.size();
  for (std::size_t j = 0; j < u; ++j) column_of[group.cols[j]] = static_cast<int>(j);
  group.rhs.assign(u, 0.0);
  group.products.assign(u * u, 0.0);
  rows.assign(points * u, 0.0);
  std::size_t k = 0;
  bool negative = false;
  for (std::size_t b = 0; b < count; ++b) {
    const Point_Terms_Record& rec = records[b];
    for (const Point_Terms_Record::Point& p : rec.points) {
      const double root = std::sqrt(static_cast<double>(std::max(p.wp, 0.0f)));  // NaN stays NaN
      negative = negative || p.wp < 0.0f;
      double* row = rows.data() + k * u;
      for (std::size_t a = p.first; a < p.first + p.count; ++a) {
        const std::size_t j = static_cast<std::size_t>(column_of[rec.index[a]]);
        const double v = rec.value[a];
        group.rhs[j] += static_cast<double>(p.r) * (v * p.wp);
        row[j] = v * root;
      }
      ++k;
    }
  }
  if (u > 0 && points > 0) {
    const Blas_Call call;
    cblas_dsyrk(CblasColMajor, CblasUpper, CblasNoTrans, static_cast<int>(u), static_cast<int>(points), 1.0,
                rows.data(), static_cast<int>(u), 0.0, group.products.data(), static_cast<int>(u));
  }
  if (negative) {
    for (std::size_t b = 0; b < count; ++b) {
      const Point_Terms_Record& rec = records[b];
      for (const Point_Terms_Record::Point& p : rec.points) {
        if (!(p.wp < 0.0f)) continue;
        for (std::size_t c = p.first; c < p.first + p.count; ++c) {
          const std::size_t jc = static_cast<std::size_t>(column_of[rec.index[c]]);
          const double g = static_cast<double>(rec.value[c]) * p.wp;
          for (std::size_t a = p.first; a < p.first + p.count; ++a) {
            const std::size_t ja = static_cast<std::size_t>(column_of[rec.index[a]]);
            if (ja <= jc) group.products[ja + jc * u] += static_cast<double>(rec.value[a]) * g;
          }
        }
      }
    }
  }
}

}  // namespace

void Add_Recorded_Terms(const Point_Terms_Record* records, std::size_t count, int threads) {
  if (count == 0) return;
  // Kept from sweep to sweep (sweeps start on the run's thread only).
  static std::vector<Term_Group> groups;
  const std::size_t n_groups = (count + Records_Per_Group - 1) / Records_Per_Group;
  if (groups.size() < n_groups) groups.resize(n_groups);
  threads = static_cast<int>(std::clamp<std::size_t>(static_cast<std::size_t>(std::max(threads, 1)), 1, n_groups));
  std::atomic<std::size_t> next{0};
  const std::function<void(int)> sum = [&](int) {
    for (std::size_t g = next.fetch_add(1); g < n_groups; g = next.fetch_add(1)) {
      const std::size_t first = g * Records_Per_Group;
      Sum_Group(records + first, std::min(Records_Per_Group, count - first), groups[g]);
    }
  };
  Run_Sweep_Threads(threads, sum);

  // The groups summed in their order in double precision, each thread taking the columns q with
  // q % threads == part (every element gets its additions in the same order on any threads), and
  // the sums added to VX and RJAC.
  std::size_t top = 0;
  for (std::size_t g = 0; g < n_groups; ++g)
    if (!groups[g].cols.empty()) top = std::max(top, static_cast<std::size_t>(groups[g].cols.back()));
  static std::vector<double> total, total_rhs;  // column-major top x top, parameters 1..top
  if (total.size() < top * top) total.resize(top * top);
  if (total_rhs.size() < top + 1) total_rhs.resize(top + 1);
  Refined_Params_Type& rp = Refined_Params;
  float* vx = rp.VX.data();
  const std::int64_t ld = rp.RJAC.n1;
  float* rj = rp.RJAC.data();
  const std::function<void(int)> add = [&](int part) {
    for (std::size_t q = 1; q <= top; ++q)
      if (static_cast<int>(q % static_cast<std::size_t>(threads)) == part) {
        std::fill_n(total.data() + (q - 1) * top, q, 0.0);
        total_rhs[q] = 0.0;
      }
    for (std::size_t g = 0; g < n_groups; ++g) {
      const Term_Group& group = groups[g];
      const std::size_t u = group.cols.size();
      for (std::size_t j = 0; j < u; ++j) {
        const int qc = group.cols[j];
        if (qc % threads != part) continue;
        total_rhs[qc] += group.rhs[j];
        double* column = total.data() + static_cast<std::size_t>(qc - 1) * top - 1;
        const double* products = group.products.data() + j * u;
        for (std::size_t i = 0; i <= j; ++i) column[group.cols[i]] += products[i];
      }
    }
    for (std::size_t q = 1; q <= top; ++q) {
      if (static_cast<int>(q % static_cast<std::size_t>(threads)) != part) continue;
      vx[q] += static_cast<float>(total_rhs[q]);
      const double* sums = total.data() + (q - 1) * top;
      float* column = rj + static_cast<std::int64_t>(q - 1) * ld;
      for (std::size_t i = 0; i < q; ++i) column[i] += static_cast<float>(sums[i]);
    }
  };
  Run_Sweep_Threads(threads, add);
}

}  // namespace tarnvale

// The end of every profile sum: background derivatives, YC, weight and the point's terms of the
// normal equations.
#include "cycle/point_normal_equations.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "cycle/cycle_background.h"
#include "cycle/cw_profile.h"
#include "cycle/point_derivatives.h"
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
  // The touched parameters in increasing order: column qc of the upper triangle takes rows
  // qa <= qc, one multiply-add each, over a compact copy of the derivatives.
  std::vector<int>& idx = pd.index;
  std::sort(idx.begin(), idx.end());
  const float* dv = pd.value;
  const std::size_t m = idx.size();
  if (Point_Terms_Record* rec = Point_Record) {
    rec->points.push_back({static_cast<std::uint32_t>(rec->index.size()), static_cast<std::uint32_t>(m), r, wp});
    rec->index.insert(rec->index.end(), idx.begin(), idx.end());
    for (std::size_t a = 0; a < m; ++a) rec->value.push_back(dv[idx[a]]);
    return;
  }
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

void Add_Point_Terms_Part(const Point_Terms_Record& rec, int part, int parts) {
  if (parts <= 1) {
    Add_Point_Terms(rec);
    return;
  }
  // The columns of this part, marked once (no division per term).
  thread_local quellix::Slot_Vector<std::uint8_t> mine;
  int top = 0;
  for (int q : rec.index) top = std::max(top, q);
  mine.Resize(top, 0);
  for (int q = part; q <= top; q += parts) mine[q] = 1;
  Refined_Params_Type& rp = Refined_Params;
  float* vx = rp.VX.data();
  const std::int64_t ld = rp.RJAC.n1;
  float* rj = rp.RJAC.data();
  for (const Point_Terms_Record::Point& p : rec.points) {
    const int* idx = rec.index.data() + p.first;
    const float* values = rec.value.data() + p.first;
    for (std::size_t c = 0; c < p.count; ++c) {
      const int qc = idx[c];
      if (!mine[qc]) continue;
      const float g = values[c] * p.wp;
      if (g == 0.0f) continue;
      vx[qc] += p.r * g;
      float* column = rj + (static_cast<std::int64_t>(qc) - 1) * ld - 1;
      for (std::size_t a = 0; a <= c; ++a) column[idx[a]] += values[a] * g;
    }
  }
}

}  // namespace tarnvale

// Backgrounds of the cycle: recomputation, the value of one point, derivatives, Fourier filtering.
#include "cycle/cycle_background.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <span>

#include "cycle/sweep_threads.h"
#include "cycle/point_derivatives.h"
#include "math/trigonometry.h"
#include "math/vector_matrix.h"
#include "cycle/fourier_filter.h"
#include "model/pcr_model.h"
#include "base/setup_state.h"
#include "base/run_arrays.h"
#include "base/screen_messages.h"
#include "system/one_based.h"
#include "model/pcr_codes.h"
#include "base/parameter_slots.h"

namespace tarnvale {

namespace {

// Per pattern and point: the interpolation segment of the point (the index k of its upper
// point, 1 before the first point, 0 past the last).
quellix::Slots<quellix::Slot_Vector<int>, PCR_Max_Patterns> Segment_Of_Point;

float B(const PCR_Pattern_Type& pat, int j) { return pat.GLB[glb::Background(j)]; }

// Adds v to B_j of the pattern: to DERIV of its parameter number, times its multiplier.
void Add_B(const PCR_Pattern_Type& pat, int j, float v) {
  const std::size_t s = glb::Background(j);
  const int q = static_cast<int>(pat.GLB_Aux[s]);
  if (q > 0 && v != 0.0f) Point_Deriv.Add(q, v * pat.GLB_Code[s]);
}

// Whether B_j of the pattern is refined: Add_B adds nothing for it else.
bool Refined_B(const PCR_Pattern_Type& pat, int j) { return static_cast<int>(pat.GLB_Aux[glb::Background(j)]) > 0; }

int Signed_Nba(const PCR_Pattern_Type& pat) { return pat.Nba * (pat.Nba_Sign < 0 ? -1 : 1); }

// Q of the point for the damped-sine terms, 0 where the scale gives none.
float Q_Of(const PCR_Pattern_Type& pat, float x) {
  switch (pat.Uni) {
    case Uni_Angle: return std::sin(x / 114.59156f) * 12.566371f / pat.Lambda1;
    case Uni_TOF: return x != 0.0f ? 6.2831855f * pat.Dtt1_Total / x : 0.0f;
    case Uni_Energy: return pat.Dtt1_Total != 0.0f ? 6.2831855f * x / pat.Dtt1_Total : 0.0f;
    case 3: return x;
    case 4: return 6.2831855f * x;  // S = 1/d
    default: return 0.0f;
  }
}

// The formula backgrounds (polynomial, with damped sines, cosine and Chebyshev series) at x;
// with derivatives, each refined parameter's derivative is added through Add_B instead, and the
// value returned is not the background's.
float Formula_Background(const PCR_Pattern_Type& pat, float x, bool derivatives) {
  const int nba = Signed_Nba(pat);
  float v = 0.0f;
  if (nba == Nba_Chebychev) {
    float t = (x - 0.5f * (pat.Thmin + pat.Thmax)) * 2.0f / (pat.Thmax - pat.Thmin);
    t = std::clamp(t, -1.0f, 1.0f);
    const float phi = std::acos(t);
    v = B(pat, 1);
    if (derivatives) Add_B(pat, 1, 1.0f);
    for (int l = 1; l <= 23; ++l) {
      // A term that adds nothing needs no cosine: with derivatives, a parameter not refined (the
      // value is not used then); else a coefficient of 0 times a finite cosine, which leaves a
      // sum other than 0 as it is.
      if (derivatives ? !Refined_B(pat, l + 1) : B(pat, l + 1) == 0.0f && v != 0.0f && !std::isnan(phi)) continue;
      const float c = std::cos(static_cast<float>(l) * phi);
      v += B(pat, l + 1) * c;
      if (derivatives) Add_B(pat, l + 1, c);
    }
    return v;
  }
  if (nba == Nba_Cosine_Series) {
    const float f = pat.Uni == Uni_TOF ? 180.0f / pat.Thmax : 1.0f;
    v = B(pat, 1);
    if (derivatives) Add_B(pat, 1, 1.0f);
    for (int m = 1; m <= 17; ++m) {
      if (derivatives && !Refined_B(pat, m + 1)) continue;  // the value is not used then
      const float c = quellix::math::Cos_Deg(static_cast<float>(m) * f * x);
      v += B(pat, m + 1) * c;
      if (derivatives) Add_B(pat, m + 1, c);
    }
    return v;
  }
  // Polynomial with inverse powers; x is held at 0.1 or more for the value and its derivatives.
  const float xc = std::max(x, 0.1f);
  const float z = xc / pat.Bkpos - 1.0f;
  float zk = 1.0f;
  for (int k = 0; k <= 8; ++k) {
    // A term of coefficient 0 adds nothing, however far beyond the floats its power goes (an
    // origin of 0.0004 degree with points at 100 degrees: z^8 is 4e45).
    if (B(pat, k + 1) != 0.0f) v += B(pat, k + 1) * zk;
    if (derivatives) Add_B(pat, k + 1, zk);
    zk *= z;
  }
  const float r1 = 1.0f / xc, r2 = r1 * r1, r3 = r2 * r1;
  v += B(pat, 10) * r1 + B(pat, 11) * r2 + B(pat, 12) * r3;
  if (derivatives) {
    Add_B(pat, 10, r1);
    Add_B(pat, 11, r2);
    Add_B(pat, 12, r3);
  }
  if (nba == Nba_Debye) {
    const float q = Q_Of(pat, x);
    if (q > 0.0f) {
      for (int m = 1; m <= 6; ++m) {
        const float a = B(pat, 12 + m), r = B(pat, 18 + m);
        const float u = q * r;
        if (std::fabs(u) < 1.0e-4f) {
          // sin(u)/u -> 1 and its slope -> 0 at a zero distance: no division.
          v += a;
          if (derivatives) Add_B(pat, 12 + m, 1.0f);
          continue;
        }
        const float su = std::sin(u), cu = std::cos(u);
        v += a * su / u;
        if (derivatives) {
          Add_B(pat, 12 + m, su / u);
          Add_B(pat, 18 + m, a * q * (u * cu - su) / (u * u));
        }
      }
    }
  }
  return v;
}

// Number of interpolation points in use: N and the appended one.
int Interpolation_Count(const PCR_Pattern_Type& pat, const Appended_Background_Point& appended) {
  return pat.Nba + (appended.Present ? 1 : 0);
}
float P_Of(const PCR_Pattern_Type& pat, const Appended_Background_Point& appended, int j) {
  if (j > pat.Nba) return appended.Position;
  return pat.Bkg_Pos[j];
}
// Height of point j: the appended point carries the height of the last point.
int Height_Index(const PCR_Pattern_Type& pat, int j) { return std::min(j, pat.Nba); }

}  // namespace

void Set_Background_Flags(const PCR_Pattern_List& patterns, Background_Modes_Type& background, int n) {
  const PCR_Pattern_Type& pat = patterns[n];
  const int nba = Signed_Nba(pat);
  background.Calc_In_Cycle[n] = pat.Nba == 0 || nba == Nba_Debye || nba == Nba_Polynomial_9 ||
                                nba == Nba_Cosine_Series || nba == Nba_Chebychev || pat.Bkg_Refined;
  background.Mode_One[n] = nba == Nba_File;
}

void Calc_Cycle_Background(const PCR_Pattern_List& patterns, const Setup_State_Type& setup,
                           Background_Modes_Type& background, Pattern_Arrays_Type& points, int n) {
  const PCR_Pattern_Type& pat = patterns[n];
  Pattern_Arrays_Type& pa = points;
  const int npts = pat.NPTS;
  const int nba = Signed_Nba(pat);
  auto& seg = Segment_Of_Point[n];
  seg.Resize(npts, 0);
  if (npts < 1) return;
  const float* tx = pa.TXV.Column(n);

  if (pat.Bkg_Refined && pat.Nba >= 1) {
    const int N = pat.Nba;
    Appended_Background_Point& app = background.Appended[n];
    app.Present = pat.Bkg_Pos[N] <= pat.Thmax;
    app.Position = pat.Thmax;
    const int count = Interpolation_Count(pat, app);
    const float p1 = P_Of(pat, app, 1);
    int b = 1;
    if (p1 >= pat.Thmin) {
      if (pat.Constant_Step == 1 && pat.Step > 0.0f) {
        b = static_cast<int>((p1 - pat.Thmin) / pat.Step + 1.5f);
      } else {
        b = quellix::math::Locate_In_Sorted_Array(std::span<const float>(tx, npts), npts, p1) + 1;
      }
      b = std::clamp(b, 1, npts + 1);
    }
    for (int i = 1; i < b; ++i) {
      pa.BK(i, n) = B(pat, 1);
      seg[i] = 1;
    }
    int k = 2;
    for (int i = b; i <= npts; ++i) {
      const float x = pa.TXV(i, n);
      while (k <= count && !(P_Of(pat, app, k) - x > 0.0f)) ++k;
      if (k > count) {
        // At or past the last point: its height (the search stops there).
        pa.BK(i, n) = B(pat, Height_Index(pat, count));
        seg[i] = 0;
        continue;
      }
      const float pa0 = P_Of(pat, app, k - 1), pb = P_Of(pat, app, k);
      const float ha = B(pat, Height_Index(pat, k - 1)), hb = B(pat, Height_Index(pat, k));
      const float slope = std::fabs(pb - pa0) > 1.0e-4f ? (hb - ha) / (pb - pa0) : 0.0f;
      pa.BK(i, n) = ha + (x - pa0) * slope;
      seg[i] = k;
    }
  } else {
    if (nba == Nba_Chebychev && pat.Thmax == pat.Thmin) {
      Show_Stop_Warning(" Chebyshev background needs Thmax above Thmin", 1);
      return;
    }
    if (nba == Nba_Cosine_Series && pat.Uni == Uni_TOF && pat.Thmax == 0.0f) {
      Show_Stop_Warning(" Fourier background of a T.O.F. pattern needs Thmax above 0", 1);
      return;
    }
    if (nba != Nba_Chebychev && nba != Nba_Cosine_Series && pat.Bkpos == 0.0f) {
      Show_Stop_Warning(" Polynomial background needs a non-zero origin Bkpos", 1);
      return;
    }
    // A point's value depends on its abscissa alone: the points go to the sweep's threads in
    // blocks, each value the one a single thread computes.
    constexpr int Block = 128;  // a pattern of a few thousand points in rounds that keep every thread busy
    float* bk = pa.BK.Column(n);
    Run_Sweep_Ranges(0, npts - 1, Block, [&](int from, int to) {
      for (int i = from; i <= to; ++i) bk[i] = Formula_Background(pat, tx[i], false);
    });
  }
  if ((pat.MORE == 2 || pat.MORE == 3) && pat.Nprof_Back > 0 && !setup.Background_Profiles.values.empty()) {
    for (int m = 1; m <= pat.Nprof_Back; ++m) {
      const float c = B(pat, 377 + m);
      if (c == 0.0f) continue;
      for (int i = 1; i <= std::min(npts, setup.Background_Profiles.n1); ++i)
        pa.BK(i, n) += c * setup.Background_Profiles(i, m, n);
    }
  }
  if (std::abs(pat.Job) < 2) {
    for (int i = 1; i <= npts; ++i) {
      if (pa.BK(i, n) < 0.0f || pa.BK(i, n) > pat.Ymax) pa.BK(i, n) = 0.0f;
    }
  }
}

namespace {

// The file curve of Nba = +1 at point i: value, and the pieces of its derivatives.
struct File_Curve {
  float value = 0.0f;
  float table = 0.0f;  // the interpolated table value (d/ds)
  float dx = 0.0f;     // d value / d x'
};

File_Curve File_Curve_At(const PCR_Pattern_Type& pat, const Pattern_Arrays_Type& pa, int i, int n) {
  const float x = pa.TXV(i, n);
  const float s = B(pat, 1), o = B(pat, 2), e = B(pat, 3), z = B(pat, 4);
  const float xp = (1.0f + e) * x + z;
  float m = 1.0f, dm = 0.0f;
  if (pat.Constant_Step == 1 && pat.Step != 0.0f) {
    m = (xp - pat.Thmin) / pat.Step + 1.0f;
    dm = 1.0f / pat.Step;
  } else if (i > 1 && x != pat.Thmin) {
    m = 1.0f + static_cast<float>(i - 1) * (xp - pat.Thmin) / (x - pat.Thmin);
    dm = static_cast<float>(i - 1) / (x - pat.Thmin);
  }
  const int npts = pat.NPTS;
  int j = static_cast<int>(m);
  j = std::max(1, std::min(j, npts - 1));
  File_Curve c;
  if (npts < 2) {
    c.table = npts == 1 ? pa.BK(1, n) : 0.0f;
    c.value = s * c.table + o;
    return c;
  }
  const float b0 = pa.BK(j, n), b1 = pa.BK(j + 1, n);
  c.table = b0 + (b1 - b0) * (m - static_cast<float>(j));
  c.value = s * c.table + o;
  c.dx = s * (b1 - b0) * dm;
  return c;
}

}  // namespace

float Get_Background_Value(const PCR_Pattern_List& patterns, const Background_Modes_Type& background,
                           const Pattern_Arrays_Type& points, int i, int n) {
  if (background.Mode_One[n]) return File_Curve_At(patterns[n], points, i, n).value;
  return points.BK(i, n);
}

void Add_Background_Derivatives(const PCR_Pattern_List& patterns, const Setup_State_Type& setup,
                                const Background_Modes_Type& background, const Pattern_Arrays_Type& points, int i,
                                int n, float x) {
  const PCR_Pattern_Type& pat = patterns[n];
  const std::size_t nn = n;
  // The clamp of the value to 0..Ymax is not followed here: a background parameter keeps its
  // derivative, so that a background pushed past the clamp can come back.
  if (background.Calc_In_Cycle[nn]) {
    if (!pat.Bkg_Refined) {
      Formula_Background(pat, x, true);
    } else if (pat.Nba >= 1) {
      const auto& seg = Segment_Of_Point[nn];
      const int k = i >= 0 && i <= seg.Last() ? seg[i] : 0;
      if (k == 1) {
        Add_B(pat, 1, 1.0f);
      } else if (k == 0) {
        Add_B(pat, Height_Index(pat, Interpolation_Count(pat, background.Appended[n])), 1.0f);
      } else {
        const Appended_Background_Point& app = background.Appended[n];
        const float pa0 = P_Of(pat, app, k - 1), pb = P_Of(pat, app, k);
        const float w = std::fabs(pb - pa0) > 1.0e-4f ? (x - pa0) / (pb - pa0) : 0.0f;
        Add_B(pat, Height_Index(pat, k - 1), 1.0f - w);
        Add_B(pat, Height_Index(pat, k), w);
      }
    }
    if ((pat.MORE == 2 || pat.MORE == 3) && pat.Nprof_Back > 0 && !setup.Background_Profiles.values.empty() &&
        i <= setup.Background_Profiles.n1)
      for (int m = 1; m <= pat.Nprof_Back; ++m) Add_B(pat, 377 + m, setup.Background_Profiles(i, m, n));
  }
  if (background.Mode_One[nn]) {
    const File_Curve c = File_Curve_At(pat, points, i, n);
    Add_B(pat, 1, c.table);
    Add_B(pat, 2, 1.0f);
    Add_B(pat, 3, c.dx * x);
    Add_B(pat, 4, c.dx);
  }
}

void Calc_Fourier_Background(const PCR_Pattern_List& patterns, Pattern_Arrays_Type& points, int n, int L) {
  const PCR_Pattern_Type& pat = patterns[n];
  Pattern_Arrays_Type& pa = points;
  const int npts = pat.NPTS;
  if (npts < 1 || L < 2 * npts) return;
  quellix::Slot_Vector<float> w(L, 0.0f);
  for (int i = 1; i <= npts; ++i) w[i] = pa.Y(i, n) - pa.YC(i, n) - pa.BK(i, n);
  const float* tx = pa.TXV.Column(n);
  for (int r = 1; r <= std::min(pat.Nex, PCR_Max_Excluded_Regions); ++r) {
    const float lo = pat.Excl_Low[r], hi = pat.Excl_High[r];
    if (!(hi > pat.Thmin)) continue;
    int a, b;
    if (pat.Constant_Step == 1 && pat.Step > 0.0f) {
      a = static_cast<int>((lo - pat.Thmin) / pat.Step + 1.5f);
      b = static_cast<int>((hi - pat.Thmin) / pat.Step + 1.5f);
    } else {
      const std::span<const float> xs(tx, npts);
      a = quellix::math::Locate_In_Sorted_Array(xs, npts, lo) + 1;
      b = quellix::math::Locate_In_Sorted_Array(xs, npts, hi) + 1;
    }
    if (a < 2) a = 1;
    if (b > npts) b = npts;
    for (int i = a; i <= b; ++i) w[i] = 0.0f;
    if (b == npts) break;
  }
  Fourier_Filter_Profile(w, 2 * npts, pat.Fourier_Filter_Window, L, L);
  for (int i = 1; i <= npts; ++i) pa.BK(i, n) += 2.0f * w[i];
}

}  // namespace tarnvale

// Density-map peak search: one scan for the local maxima of the scaled map, ordered by bands of
// 1 % of the largest value, then refined and entered one by one until enough are listed.
#include "densitymaps/rho_peaks.h"

#include <algorithm>
#include <cmath>

#include "densitymaps/grid_peak_refinement.h"
#include "geometry/basic_measures.h"
#include "spacegroups/operator_algebra.h"

namespace quellix::densitymaps {

namespace {

// A coordinate brought into [0, 1) as (c + 10) minus its integer part.
inline float Reduce(float c) {
  const float t = c + 10.0f;
  return t - std::trunc(t);
}

inline Vec3f Reduced_Image(const spacegroups::Symmetry_Operator_Type& op, const Vec3f& x) {
  const Vec3f y = spacegroups::Apply_Symmetry_Operator(op, x);
  return {Reduce(y[0]), Reduce(y[1]), Reduce(y[2])};
}

const spacegroups::Symmetry_Operator_Type& Identity() {
  static const spacegroups::Symmetry_Operator_Type op{Mat3i{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, Vec3f{}};
  return op;
}

std::span<const spacegroups::Symmetry_Operator_Type> Operators_Of(const spacegroups::Spg_Type& spg) {
  if (spg.Operators.empty()) return {&Identity(), 1};
  return spg.Operators;
}

// A reduced coordinate inside the limits, itself or one cell down (limits below 0, as in
// boxes centred on the origin, are met by c - 1).
inline bool Within(float c, float lo, float hi) {
  return (lo <= c && c <= hi + 0.00001f) || (lo <= c - 1.0f && c - 1.0f <= hi + 0.00001f);
}

// The first image of x inside the asymmetric unit, or the image by the last operator; each
// coordinate in [0, 1).
Vec3f Asymmetric_Image(const spacegroups::Spg_Type& spg, const Vec3f& x) {
  const auto ops = Operators_Of(spg);
  const Vec3f& lo = spg.Asym_Unit[0];
  const Vec3f& hi = spg.Asym_Unit[1];
  Vec3f y{};
  for (const auto& op : ops) {
    y = Reduced_Image(op, x);
    if (Within(y[0], lo[0], hi[0]) && Within(y[1], lo[1], hi[1]) && Within(y[2], lo[2], hi[2])) break;
  }
  return y;
}

// Distance between two positions through the nearest lattice translation.
inline float Nearest_Image_Distance(const Vec3f& a, const Vec3f& b, const metrics::Cell_Type& cell) {
  Vec3f d{};
  for (int r = 0; r < 3; ++r) {
    d[r] = b[r] - a[r];
    d[r] -= std::round(d[r]);
  }
  return geometry::Calc_Distance_Cell(Vec3f{}, d, cell);
}

bool Near_Any(std::span<const Vec3f> images, const Vec3f& x, const metrics::Cell_Type& cell) {
  for (const Vec3f& y : images)
    if (Nearest_Image_Distance(y, x, cell) <= Rho_Peak_Merge_Distance) return true;
  return false;
}

void Store_Peak(Rho_Peak_List& peaks, int column, const Vec3f& x, float density) {
  peaks(1, column) = x[0];
  peaks(2, column) = x[1];
  peaks(3, column) = x[2];
  peaks(4, column) = density;
}

// A local maximum of the working map at a scan point: strictly above the nine neighbours met
// earlier in scan order, not below the nine met later (corners are not looked at).
struct Neighbour {
  int dx, dy, dz;
  bool earlier;
};
constexpr Neighbour Neighbours[18] = {
    {-1, 0, 0, true}, {-1, -1, 0, true}, {0, -1, 0, true},  {1, -1, 0, true}, {0, 0, -1, true},  {-1, 0, -1, true},
    {1, 0, -1, true}, {0, -1, -1, true}, {0, 1, -1, true},  {1, 0, 0, false}, {-1, 1, 0, false}, {0, 1, 0, false},
    {1, 1, 0, false}, {0, 0, 1, false},  {-1, 0, 1, false}, {1, 0, 1, false}, {0, -1, 1, false}, {0, 1, 1, false}};

// First and last scan index along an axis of n points from the asymmetric-unit limits.
void Scan_Range(float amin, float amax, int n, int& first, int& last) {
  const auto nearest = [](float t) { return static_cast<int>(std::lround(std::clamp(t, -1.0e6f, 1.0e6f))); };
  first = amin >= 0.0f ? nearest(amin * n) + 1 : nearest(amin * n);
  last = std::min(nearest(amax * n) + 1, n);
  first = std::max(first, 1 - n);  // at most one turn below the cell
}

}  // namespace

void Add_Rho_Peak(const std::array<float, 4>& point, const spacegroups::Spg_Type& spg, const metrics::Cell_Type& cell,
                  int& count, Rho_Peak_List& peaks) {
  const Vec3f x = Asymmetric_Image(spg, Vec3f{point[0], point[1], point[2]});
  if (count >= peaks.n2) return;
  for (int p = 1; p <= count; ++p) {
    const Vec3f listed{peaks(1, p), peaks(2, p), peaks(3, p)};
    for (const auto& op : Operators_Of(spg))
      if (Nearest_Image_Distance(Reduced_Image(op, listed), x, cell) <= Rho_Peak_Merge_Distance) return;
  }
  ++count;
  Store_Peak(peaks, count, x, point[3]);
}

void Search_Rho_Peaks(const Rho_Grid& rho, const spacegroups::Spg_Type& spg, const metrics::Cell_Type& cell,
                      int& n_peaks, Rho_Peak_List& peaks, bool absolute) {
  Reset_Density_Map_Error();
  std::fill(peaks.values.begin(), peaks.values.end(), 0.0f);
  const int wanted = std::min(n_peaks, peaks.n2);
  n_peaks = 0;
  const int n1 = rho.n1, n2 = rho.n2, n3 = rho.n3;
  if (wanted < 1 || rho.values.empty()) return;

  float top = 0.0f;
  for (float v : rho.values) top = std::max(top, std::fabs(v));
  if (!(top > 0.0f) || !std::isfinite(top)) return;  // a map of zeros has no peak
  const float s = 1000.0f / top;
  Rho_Int_Grid work(n1, n2, n3);
  for (std::size_t p = 0; p < rho.values.size(); ++p) {
    const float t = rho.values[p] * s;
    const int v = t == t ? static_cast<int>(std::lround(t)) : 0;
    work.values[p] = absolute ? std::abs(v) : v;
  }

  int first[3], last[3];
  const int ext[3] = {n1, n2, n3};
  for (int a = 0; a < 3; ++a) Scan_Range(spg.Asym_Unit[0][a], spg.Asym_Unit[1][a], ext[a], first[a], last[a]);

  // The threshold passes at 1000, 990, ..., 0 list a point in the pass of the highest level below
  // its value, in scan order; one scan and a stable sort by that level give the same order.
  struct Candidate {
    int band, i, j, k;
  };
  std::vector<Candidate> candidates;
  candidates.reserve(256);
  for (int k = first[2]; k <= last[2]; ++k) {
    const int wk = Wrap_Index(k, n3);
    for (int j = first[1]; j <= last[1]; ++j) {
      const int wj = Wrap_Index(j, n2);
      for (int i = first[0]; i <= last[0]; ++i) {
        const int wi = Wrap_Index(i, n1);
        const int v = work(wi, wj, wk);
        if (v <= 0) continue;
        bool top_point = true;
        for (const Neighbour& nb : Neighbours) {
          const int u = work(Wrap_Index(wi + nb.dx, n1), Wrap_Index(wj + nb.dy, n2), Wrap_Index(wk + nb.dz, n3));
          if (nb.earlier ? u >= v : u > v) {
            top_point = false;
            break;
          }
        }
        if (top_point) candidates.push_back({(v - 1) / 10, wi, wj, wk});
      }
    }
  }
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) { return a.band > b.band; });

  // Images of the listed peaks by every operator, kept as the list grows.
  const auto ops = Operators_Of(spg);
  std::vector<Vec3f> images;
  images.reserve(static_cast<std::size_t>(wanted) * ops.size());
  for (const Candidate& c : candidates) {
    const std::array<float, 3> r = Refine_Grid_Peak_Position(work, c.i, c.j, c.k);
    const Vec3f x = Asymmetric_Image(spg, Vec3f{r[0], r[1], r[2]});
    if (Near_Any(images, x, cell)) continue;
    ++n_peaks;
    Store_Peak(peaks, n_peaks, x, rho(c.i, c.j, c.k));
    if (n_peaks == wanted) break;
    for (const auto& op : ops) images.push_back(Reduced_Image(op, x));
  }
}

}  // namespace quellix::densitymaps

/*
 * Turns the counts of the numor on show into the planes, the volume and the curves that the viewer
 * draws. Build_Frame_Image works straight from the frames, while Build_Reciprocal_Plane cuts or
 * sums d.Volume, which Build_Reciprocal_Volume must have filled before. Compute_Section_Data
 * samples the finished image, so it has to run after one of the plane builders and sees values
 * that are already scaled. The functions exchange data through Detector_State, and the searches
 * for a numor or the brightest frame also move the current frame.
 */
#include "detector_volume.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <limits>
#include <new>

#include "diffractometer/area_detector.h"
#include "instrument/instrument_description.h"
#include "system/format_engine.h"
#include "system/list_directed.h"

namespace vistrell::detector2d {

namespace qi = quellix::instrument;
namespace qd = quellix::diffractometer;

void Apply_Intensity_Scale(std::vector<float>& values, int scale) {
  if (scale == 1) {
    // The threshold is 1 and not 0, so a result is never negative: 0.5 becomes 0 and not -0.69. A
    // NaN fails the comparison and becomes 0 too.
    for (float& v : values) v = v >= 1.0f ? std::log(v) : 0.0f;
  } else if (scale == 2) {
    for (float& v : values) v = v > 0.0f ? std::sqrt(v) : 0.0f;
  }
}

void Build_Frame_Image() {
  Detector2D_State& d = Detector_State();
  const int nc = d.Det_Columns, nr = d.Det_Rows;
  if (d.Image.n1 != nc || d.Image.n2 != nr) d.Image.Resize(nc, nr);
  // The frames are added with +=, and an image of unchanged size is not resized above, so the
  // previous frame's counts would remain without this fill.
  std::fill(d.Image.values.begin(), d.Image.values.end(), 0.0f);
  const qi::SXTAL_Numor_Type* num = Shown_Numor();
  if (num != nullptr && nc > 0 && nr > 0) {
    const auto& counts = num->counts;
    int first = d.Current_Frame, last = d.Current_Frame;
    // A projection is the same loop over a wider range: frames 1 to n_frames instead of the single
    // current one.
    if (d.Projection_On) first = 1, last = num->n_frames;
    last = std::min(last, counts.cols);
    // Bounds the inner loop by the smaller of image and stored frame, so neither buffer is overrun
    // when the numor has a different pixel count from Det_Columns x Det_Rows.
    const std::size_t pixels =
        std::min(static_cast<std::size_t>(nc) * nr, static_cast<std::size_t>(std::max(counts.rows, 0)));
    float* image = d.Image.values.data();
    // A current frame beyond the stored ones gives first > last, so the loop does not run and the
    // image stays zero.
    for (int f = std::max(first, 1); f <= last; ++f) {
      const float* frame = counts.column(f - 1);
      for (std::size_t p = 0; p < pixels; ++p) image[p] += frame[p];
    }
  }
  // Scaling comes after the sum: two frames with 10 counts each give log(20) = 3.0, not 2 *
  // log(10) = 4.6.
  Apply_Intensity_Scale(d.Image.values, d.Intensity_Scale);
}

void Build_Reciprocal_Plane() {
  Detector2D_State& d = Detector_State();
  const Real_Volume& v = d.Volume;
  // L wins when several view flags are set, the same precedence as View_X_Grid and View_Y_Grid,
  // whose axes are attached to this plane below.
  const bool view_l = d.View_L, view_k = !d.View_L && d.View_K;
  const int nh = v.n1, nk = v.n2, nl = v.n3;
  const int nx = (view_l || view_k) ? nh : nk;
  const int ny = view_l ? nk : nl;
  const int cuts = view_l ? nl : (view_k ? nk : nh);
  d.Image.Resize(nx, ny);
  if (nx > 0 && ny > 0 && cuts > 0) {
    // The clamp acts on a local copy; Current_Frame itself keeps its value.
    int first = std::clamp(d.Current_Frame, 1, cuts), last = first;
    if (d.Projection_On) first = 1, last = cuts;
    for (int f = first; f <= last; ++f) {
      if (view_l) {
        // With h fastest and l slowest, a cut at fixed l is one contiguous block of nh * nk values
        // in the image's own order, so it is added without index arithmetic.
        const float* layer = &v(1, 1, f);
        for (std::size_t p = 0; p < d.Image.values.size(); ++p) d.Image.values[p] += layer[p];
      } else if (view_k) {
        for (int m = 1; m <= nl; ++m) {
          // At fixed k each h row is contiguous but the rows are nk apart, so the cut is gathered
          // row by row, with l as the image row.
          const float* row = &v(1, f, m);
          float* out = &d.Image(1, m);
          for (int i = 0; i < nh; ++i) out[i] += row[i];
        }
      } else {
        for (int m = 1; m <= nl; ++m)
          for (int j = 1; j <= nk; ++j) d.Image(j, m) += v(f, j, m);
      }
    }
  }
  // The view's grids, cut or padded with zeros to the image's slots 1..nx and 1..ny.
  d.Image_X = View_X_Grid();
  d.Image_Y = View_Y_Grid();
  d.Image_X.Resize_Keeping(nx, 0.0f);
  d.Image_Y.Resize_Keeping(ny, 0.0f);
  d.Pixels_Per_Frame = nx * ny;
  // The zoom limits are the grid coordinates of the first and last points, so each rebuild shows
  // the whole plane again and drops an earlier zoom.
  d.Zoom_X_Min = nx > 0 ? d.Image_X[1] : 0.0f;
  d.Zoom_X_Max = nx > 0 ? d.Image_X[nx] : 0.0f;
  d.Zoom_Y_Min = ny > 0 ? d.Image_Y[1] : 0.0f;
  d.Zoom_Y_Max = ny > 0 ? d.Image_Y[ny] : 0.0f;
  Apply_Intensity_Scale(d.Image.values, d.Intensity_Scale);
}

namespace {

using V3 = std::array<float, 3>;

// Product of the matrix with z as a column vector; with the inverse UB matrix it turns a vector
// from Get_Frame_Angles into h, k, l.
V3 Times(const quellix::Mat3f& m, const quellix::Vec3f& z) {
  V3 q{};
  for (int r = 0; r < 3; ++r) q[r] = m[r][0] * z[0] + m[r][1] * z[1] + m[r][2] * z[2];
  return q;
}

// nint with halves away from zero, for values already known to fit an int.
int Nint(double x) { return static_cast<int>(std::lround(x)); }

// Division count nint(range / step) as a real first: refused (-1) when it does not fit.
int Division_Count(float range, float step) {
  const double n = static_cast<double>(range) / static_cast<double>(step);
  // The quotient is tested as a double before it is rounded, since a cast of an infinite, NaN or
  // huge value to int is undefined. A zero step ends here as -1, while 2.0 / 0.04 passes and gives
  // 50.
  if (!std::isfinite(n) || std::fabs(n) > 1.0e9) return -1;
  return Nint(n);
}

std::string Reals(const V3& v) {
  std::string t;
  for (float x : v) t += "  " + quellix::system::List_Directed_Real_Text(x);
  return t;
}

}  // namespace

// Reading from the copy keeps the fill from spreading: a voxel filled in this pass does not feed
// the next one. A voxel with one neighbour at 6 and five at 0 becomes 1.
void Fill_Empty_Voxels(Real_Volume& v, std::vector<float>& copy) {
  if (v.n1 < 3 || v.n2 < 3 || v.n3 < 3) return;
  copy.assign(v.values.begin(), v.values.end());
  // Distances in the flat array between neighbours along k and l: for n1 = 10 and n2 = 20 they are
  // 10 and 200, and 1 along h.
  const std::size_t sk = v.n1, sl = sk * static_cast<std::size_t>(v.n2);
  const float* c = copy.data();
  for (int l = 2; l < v.n3; ++l)
    for (int k = 2; k < v.n2; ++k)
      for (int h = 2; h < v.n1; ++h) {
        const std::size_t at = v.Offset(h, k, l);
        if (c[at] >= 0.001f) continue;
        v.values[at] = (c[at - 1] + c[at + 1] + c[at - sk] + c[at + sk] + c[at - sl] + c[at + sl]) / 6.0f;
      }
}

Volume_Report Build_Reciprocal_Volume() {
  Detector2D_State& d = Detector_State();
  Volume_Report report;
  // Counts, grids and volume are cleared before the first check, so each refusal below leaves an
  // empty grid and no remains of another numor.
  d.N_Div_H = d.N_Div_K = d.N_Div_L = 0;
  d.Grid_H.Resize(0, 0.0f);
  d.Grid_K.Resize(0, 0.0f);
  d.Grid_L.Resize(0, 0.0f);
  d.Volume = {};

  const qi::SXTAL_Numor_Type* num = Shown_Numor();
  if (num == nullptr) {
    report.message = "No numor is shown: read a range of numors first!";
    return report;
  }
  const int nx = qd::Area_Detector_Settings.Nh, ny = qd::Area_Detector_Settings.Nv, nf = num->n_frames;
  const std::int64_t pixels = static_cast<std::int64_t>(nx) * ny;
  // The product is formed in 64 bits before it is compared. The accumulation indexes a frame with
  // nx and ny from the settings, so the numor's row count has to equal it exactly.
  if (nx < 1 || ny < 1 || pixels != num->counts.rows) {
    report.message = "The detector (" + std::to_string(nx) + " x " + std::to_string(ny) +
                     " pixels) does not match the " + std::to_string(num->counts.rows) +
                     " pixels of the numor's frames: no reciprocal space volume!";
    return report;
  }
  if (nf < 1 || num->counts.cols < nf) {
    report.message = "The numor has no frames: no reciprocal space volume!";
    return report;
  }
  const quellix::Mat3f& ub = qi::Current_Orientation.ub;
  const quellix::Mat3f& m = qi::Current_Orientation.ub_inv;
  const double det = static_cast<double>(ub[0][0]) *
                         (static_cast<double>(ub[1][1]) * ub[2][2] - static_cast<double>(ub[1][2]) * ub[2][1]) -
                     static_cast<double>(ub[0][1]) *
                         (static_cast<double>(ub[1][0]) * ub[2][2] - static_cast<double>(ub[1][2]) * ub[2][0]) +
                     static_cast<double>(ub[0][2]) *
                         (static_cast<double>(ub[1][0]) * ub[2][1] - static_cast<double>(ub[1][1]) * ub[2][0]);
  // Written as a negated comparison so that a NaN determinant is refused as well.
  if (!(std::fabs(det) > 1.0e-30)) {
    report.message = "Singular UB-matrix: no reciprocal space volume!";
    return report;
  }
  // Pixel (column c, row r) of frame k; the library's routine takes the row first.
  auto hkl = [&](int c, int r, int k) { return Times(m, qd::Get_Frame_Angles(r, c, k, *num)); };

  // 1. Range.
  V3 lo = num->hkl_min, hi = num->hkl_max;
  const int corners[8][3] = {{1, 1, 1},  {1, ny, 1},  {nx, 1, 1},  {nx, ny, 1},
                             {1, 1, nf}, {1, ny, nf}, {nx, 1, nf}, {nx, ny, nf}};
  for (const auto& c : corners) {
    const V3 q = hkl(c[0], c[1], c[2]);
    for (int a = 0; a < 3; ++a) lo[a] = std::min(lo[a], q[a]), hi[a] = std::max(hi[a], q[a]);
  }
  // 2. Steps from the centre pixel and its neighbours; a numor of one frame has no frame step.
  const int ci = nx / 2 < 1 ? 1 : nx / 2, cj = ny / 2 < 1 ? 1 : ny / 2, cf = nf / 2 < 1 ? 1 : nf / 2;
  const V3 s0 = hkl(ci, cj, cf);
  V3 step{};
  // Each axis keeps the largest absolute change seen between the centre and a neighbour, so one
  // axis may take its step from the frame direction and another from a pixel direction.
  auto widen = [&](const V3& s) {
    for (int a = 0; a < 3; ++a) step[a] = std::max(step[a], std::fabs(s[a] - s0[a]));
  };
  if (ci < nx) widen(hkl(ci + 1, cj, cf));
  if (cj < ny) widen(hkl(ci, cj + 1, cf));
  if (cf < nf) widen(hkl(ci, cj, cf + 1));
  V3 range{};
  std::array<int, 3> initial{};
  for (int a = 0; a < 3; ++a) {
    range[a] = hi[a] - lo[a];
    // A zero step would be the divisor of the division count; the negated test also catches NaN.
    if (!(step[a] > 0.0f) || !std::isfinite(step[a])) {
      report.message =
          "A zero step along h, k or l (no change between neighbouring pixels and frames): "
          "no reciprocal space volume!";
      return report;
    }
    initial[a] = Division_Count(range[a], step[a]);
    if (initial[a] < 0) {
      report.message = "The reciprocal space range is too large for its steps: no reciprocal space volume!";
      return report;
    }
  }
  // 4. Listing; the steps in reciprocal angstrom use the lengths of a*, b*, c* (UB's columns).
  V3 star{};
  for (int a = 0; a < 3; ++a) star[a] = std::sqrt(ub[0][a] * ub[0][a] + ub[1][a] * ub[1][a] + ub[2][a] * ub[2][a]);
  const V3 step_a = {step[0] * star[0], step[1] * star[1], step[2] * star[2]};
  report.listing = {
      "       h-min(r.l.u.) : " + Reals(lo),
      "       h-max(r.l.u.) : " + Reals(hi),
      "     h-range(r.l.u.) : " + Reals(range),
      "   Initial divisions : " + quellix::system::Write_Format("(3i12)", initial[0], initial[1], initial[2]),
      "     h-steps(r.l.u.) : " + Reals(step),
      "   h-steps(1/angstr) : " + Reals(step_a),
  };
  for (const std::string& line : report.listing) std::cout << line << '\n';
  std::cout << std::flush;

  // 5. Rescaling to about as many voxels as measured pixels (products in 64 bits).
  const std::int64_t voxels = static_cast<std::int64_t>(initial[0]) * initial[1] * initial[2];
  const std::int64_t measured = pixels * nf;
  // The cube root shares the correction evenly among the axes: 8,000,000 voxels for 1,000,000
  // measured pixels give f = 2, so each step doubles, each count halves and about 1,000,000 voxels
  // remain. With no voxels the steps stay as they are.
  const double f = voxels > 0 ? std::cbrt(static_cast<double>(voxels) / static_cast<double>(measured)) : 1.0;
  std::array<int, 3> n{};
  for (int a = 0; a < 3; ++a) {
    step[a] = static_cast<float>(step[a] * f);
    n[a] = Division_Count(range[a], step[a]);
    if (n[a] < 0 || !(step[a] > 0.0f)) {
      report.message = "A zero step along h, k or l after rescaling: no reciprocal space volume!";
      return report;
    }
  }
  // 6, 7. Grids, accumulation.
  std::vector<float> contributions;
  try {
    d.Grid_H.Resize(n[0], 0.0f);
    d.Grid_K.Resize(n[1], 0.0f);
    d.Grid_L.Resize(n[2], 0.0f);
    d.Volume.Resize(n[0], n[1], n[2]);
    contributions.assign(d.Volume.values.size(), 0.0f);
  } catch (const std::bad_alloc&) {
    // An allocation may fail after some of the arrays were sized, so they are emptied together
    // before the message is returned.
    d.Grid_H.Resize(0, 0.0f), d.Grid_K.Resize(0, 0.0f), d.Grid_L.Resize(0, 0.0f);
    d.Volume = {};
    report.message = "Not enough memory for the reciprocal space volume of " + std::to_string(n[0]) + " x " +
                     std::to_string(n[1]) + " x " + std::to_string(n[2]) + " points!";
    return report;
  }
  // The counts are published after the allocations have succeeded, so N_Div_H, N_Div_K and N_Div_L
  // agree with the arrays.
  d.N_Div_H = n[0], d.N_Div_K = n[1], d.N_Div_L = n[2];
  Grid_Axis* grids[3] = {&d.Grid_H, &d.Grid_K, &d.Grid_L};
  for (int a = 0; a < 3; ++a)
    for (int i = 1; i <= n[a]; ++i) (*grids[a])[i] = lo[a] + static_cast<float>(i - 1) * step[a];

  float* volume = d.Volume.values.data();
  float* count = contributions.data();
  for (int k = 1; k <= nf; ++k) {
    const float* frame = num->counts.column(k - 1);
    for (int r = 1; r <= ny; ++r) {
      for (int c = 1; c <= nx; ++c) {
        const float value = std::trunc(frame[static_cast<std::size_t>(r - 1) * nx + (c - 1)]);
        const V3 q = hkl(c, r, k);
        int idx[3];
        bool inside = true;
        for (int a = 0; a < 3 && inside; ++a) {
          // Position in steps from the first grid point: with lo = -1, step = 0.1 and q = -0.73, t
          // is 2.7, which rounds to 3 and gives index 4, the point at -0.7.
          const double t = (static_cast<double>(q[a]) - lo[a]) / step[a];
          // Tested before the rounding, so a NaN or far-off value is dropped and never reaches the
          // cast to int or the offset.
          inside = t > -0.5 && t < n[a] - 0.5;  // nint(t) + 1 within 1 .. n
          if (inside) idx[a] = Nint(t) + 1;
        }
        if (!inside) continue;
        const std::size_t at = d.Volume.Offset(idx[0], idx[1], idx[2]);
        count[at] += 1.0f;
        volume[at] += value;
      }
    }
  }
  // 8. Averaging.
  for (std::size_t p = 0; p < contributions.size(); ++p)
    if (count[p] != 0.0f) volume[p] /= count[p];
  // 9. Filling of empty interior voxels from the unchanged copy.
  Fill_Empty_Voxels(d.Volume, contributions);
  report.built = true;
  return report;
}

void Compute_Section_Data() {
  Detector2D_State& d = Detector_State();
  if (d.View_Mode == 0) {
    const Real_Plane& img = d.Image;
    const int nc = img.n1, nr = img.n2;
    if (nc < 1 || nr < 1) return;
    // The cell of the axis that holds v: the first j with a(j) <= v <= a(j + 1), clamped to the
    // first and last cells; the fraction of v inside it, 0 .. 1.
    auto cell = [](const Grid_Axis& axis, int n, float v, int& j, float& t) {
      // Slot 0 of an axis is unused, so n points need n + 1 slots; a shorter axis or a single
      // point falls back to cell 1 with fraction 0.
      if (n < 2 || static_cast<int>(axis.size()) <= n) {
        j = 1, t = 0.0f;
        return;
      }
      // Starts at the last cell, which remains the answer when v lies beyond the last point; the
      // clamp below then sets the fraction to 1.
      j = n - 1;
      if (v <= axis[1]) j = 1;
      else
        for (int i = 1; i < n; ++i)
          if (axis[i] <= v && v <= axis[i + 1]) {
            j = i;
            break;
          }
      const float a = axis[j], b = axis[j + 1];
      t = b > a ? std::clamp((v - a) / (b - a), 0.0f, 1.0f) : 0.0f;
    };
    for (int i = 1; i <= Section_Point_Count; ++i) {
      int j = 1, k = 1;
      float dx = 0.0f, dy = 0.0f;
      cell(d.Image_X, nc, d.Section_Points[i][0], j, dx);
      cell(d.Image_Y, nr, d.Section_Points[i][1], k, dy);
      // Keeps the second corner inside an image of one column or one row, where both corners are
      // then the same pixel.
      const int j1 = std::min(j + 1, nc), k1 = std::min(k + 1, nr);
      const float a = img(j, k), b = img(j1, k), c = img(j, k1), e = img(j1, k1);
      // Bilinear form: with corners a = 10, b = 20, c = 30, e = 40 and dx = dy = 0.5 it gives 10 +
      // 5 + 10 + 0 = 25.
      d.Section_Intensity[i] = a + dx * (b - a) + dy * (c - a) + dx * dy * (a - b - c + e);
    }
  } else if (d.View_Mode == 1) {
    const int n = std::max(d.Last_Frame, 0);
    d.Scan_Intensity.Resize(n, 0.0f);
    const qi::SXTAL_Numor_Type* num = Shown_Numor();
    if (num == nullptr) return;
    const auto& tmc = num->tmc_angles;
    for (int f = 1; f <= n; ++f) {
      // Matrix indices start at 0 here, so this is the third row and the column of frame f; a
      // frame without a column counts as 0.
      const float v = (tmc.rows >= 3 && f <= tmc.cols) ? tmc(2, f - 1) : 0.0f;
      float s = v;
      if (d.Intensity_Scale == 1) s = v > 0.0f ? std::log(v) : 0.0f;
      else if (d.Intensity_Scale == 2) s = v > 0.0f ? std::sqrt(v) : 0.0f;
      d.Scan_Intensity[f] = s;
    }
  }
}

// The frame fields change on a hit alone. Current_Numor_Index is not set here: callers store the
// returned position themselves.
int Find_Numor_In_List(int numor) {
  Detector2D_State& d = Detector_State();
  const int n = std::min(d.N_Numors, static_cast<int>(d.SXTAL_Numors.size()));
  for (int i = 1; i <= n; ++i) {
    const qi::SXTAL_Numor_Type& r = d.SXTAL_Numors[i - 1];
    if (r.numor == numor) {
      d.Current_Frame = 1;
      d.Last_Frame = r.n_frames;
      return i;
    }
  }
  return 0;
}

std::pair<int, int> Find_Brightest_Frame() {
  Detector2D_State& d = Detector_State();
  std::pair<int, int> best{1, 1};
  const qi::SXTAL_Numor_Type* num = Shown_Numor();
  if (num != nullptr) {
    // Starting at minus infinity lets the first count win whatever its value, and the strict
    // comparison below keeps the earliest of equal counts.
    float top = -std::numeric_limits<float>::infinity();
    const auto& counts = num->counts;
    const int frames = std::min(num->n_frames, counts.cols);
    for (int f = 1; f <= frames; ++f) {
      const float* frame = counts.column(f - 1);
      for (int p = 0; p < counts.rows; ++p)
        if (frame[p] > top) top = frame[p], best = {p + 1, f};
    }
  }
  // Also runs when nothing was searched, which puts Current_Frame back to 1.
  d.Current_Frame = best.second;
  return best;
}

// Leaves the state alone, unlike Find_Brightest_Frame; the caller picks the index that belongs to
// its view axis.
std::array<int, 3> Find_Brightest_Voxel() {
  const Real_Volume& v = Detector_State().Volume;
  std::array<int, 3> best{1, 1, 1};
  float top = -std::numeric_limits<float>::infinity();
  for (int m = 1; m <= v.n3; ++m)
    for (int j = 1; j <= v.n2; ++j)
      for (int i = 1; i <= v.n1; ++i)
        if (v(i, j, m) > top) top = v(i, j, m), best = {i, j, m};
  return best;
}

}  // namespace vistrell::detector2d

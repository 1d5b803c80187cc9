// Peak width, merging, background estimation and noisy-point correction of patterns.
#include "patterns/pattern_utilities.h"

#include <cmath>
#include <string>
#include <vector>

#include "math/splines.h"
#include "math/vector_matrix.h"
#include "patterns/pattern_text.h"
#include "strings/string_utilities.h"
#include "strings/trimming.h"
#include "system/format_engine.h"
#include "system/units.h"

namespace quellix::patterns {
namespace {

// The announced count is cut to what x and y really hold, so loops over the result stay inside
// both arrays.
int Points_Of(const Diffraction_Pattern& p) {
  return std::min<int>(p.n_points, static_cast<int>(std::min(p.x.size(), p.y.size())));
}

}  // namespace

// Walks outward from x0 to the first point below half height on either side, then interpolates
// both crossings. A return of -1 goes with a message in Pattern_Error.
float Measure_Peak_FWHM(const Diffraction_Pattern& p, float x0, float y_peak, float y_back,
                        std::optional<float> half_width) {
  Reset_Pattern_Error();
  const int n = Points_Of(p);
  // Half height is measured from the background: a peak of 110 over a background of 10 gives 60.
  const float h = y_back + 0.5f * (y_peak - y_back);
  const float d = n >= 2 ? p.x[1] - p.x[0] : 0.0f;
  // The first step turns the search range into a number of points, so it must be positive. Written
  // as a negation, the test also refuses a NaN.
  if (n < 2 || !(d > 0.0f)) {
    Set_Pattern_Error("The index for X(i1) <= x < X(i1+1) was zero!");
    return -1.0f;
  }
  // With the default range of 0.5 and a step of 0.05 the search goes 10 points to each side. The
  // step is taken as the same throughout.
  const int reach = Nearest_Integer(half_width.value_or(0.5f) / d);
  const int i = math::Locate_In_Sorted_Array(p.x, n, x0);
  // An x0 for which no index within the pattern is found is refused before y is read there.
  if (i < 0 || i >= n) {
    Set_Pattern_Error("The index for X(i1) <= x < X(i1+1) was zero!");
    return -1.0f;
  }
  auto y = [&](int k) { return p.y[k]; };
  auto x = [&](int k) { return p.x[k]; };
  int jl = -1;
  for (int j = i; j >= std::max(0, i - reach); --j)
    if (y(j) < h) {
      jl = j;
      break;
    }
  int jr = -1;
  for (int j = i; j <= std::min(n - 1, i + reach); ++j)
    if (y(j) < h) {
      jr = j;
      break;
    }
  // Without a point below half height on both sides, or with a crossing that would need a point
  // outside the pattern, there is no width to give.
  if (jl < 0 || jr < 0 || jl + 1 >= n || jr < 1) {
    Set_Pattern_Error("No point below half height on both sides of the peak within the search range");
    return -1.0f;
  }
  // Linear between two neighbours: y rising from 40 at x = 1.0 to 80 at x = 1.1 crosses 60 at
  // 1.05. Equal heights give the first x instead of a division by zero.
  auto cross = [&](int a, int b) {
    const float dy = y(b) - y(a);
    return dy == 0.0f ? x(a) : x(a) + (x(b) - x(a)) * (h - y(a)) / dy;
  };
  // Each crossing lies between the first point below half height and its neighbour on the peak
  // side.
  return cross(jr - 1, jr) - cross(jl, jl + 1);
}

// Puts the selected patterns on one grid, scales them to a common maximum and averages them point
// by point. `merged` must not be one of the inputs, because it is cleared before they are read.
void Merge_Diffraction_Patterns(std::span<const Diffraction_Pattern> patterns, int n, std::span<const bool> selected,
                                Diffraction_Pattern& merged, std::optional<float> v_norm) {
  Clear_Diffraction_Pattern(merged);
  Reset_Pattern_Error();
  merged.n_points = 0;
  n = std::min<int>(n, static_cast<int>(patterns.size()));
  if (n < 1) return;
  // A pattern without a flag counts as selected, so an empty span merges all n.
  auto use = [&](int l) { return static_cast<std::size_t>(l) >= selected.size() || selected[l]; };
  float x_lo = Huge_Real, x_hi = -Huge_Real, s = Huge_Real, v_max = -Huge_Real;
  int m_max = 0;
  bool any = false;
  for (int l = 0; l < n; ++l) {
    if (!use(l)) continue;
    const Diffraction_Pattern& p = patterns[l];
    any = true;
    x_lo = std::min(x_lo, p.x_min);
    x_hi = std::max(x_hi, p.x_max);
    m_max = std::max(m_max, Points_Of(p));
    // The grid takes the smallest step among the inputs and the full range they span together.
    s = std::min(s, p.step);
    v_max = std::max(v_max, p.y_max);
  }
  if (!any || m_max < 1) {
    Set_Pattern_Error("Number of Points in the new Pattern was zero! ");
    return;
  }
  // The step divides the range below; a value near zero would make the point count explode.
  if (std::fabs(s) <= 1.0e-5f) {
    Set_Pattern_Error("Step size in the new Pattern was close to zero! ");
    return;
  }
  // The spline coefficients are prepared once per pattern, not once per grid point. Unselected
  // patterns and those with fewer than two points keep an empty vector, and the loop below does
  // not interpolate them.
  std::vector<std::vector<float>> second(n);
  for (int l = 0; l < n; ++l) {
    const Diffraction_Pattern& p = patterns[l];
    if (!use(l) || Points_Of(p) < 2) continue;
    second[l].assign(Points_Of(p), 0.0f);
    math::Setup_Spline_Secant_Ends(p.x, p.y, Points_Of(p), second[l]);
  }
  // Both ends are grid points: 10 to 20 in steps of 0.05 gives 201.
  const int count = Nearest_Integer((x_hi - x_lo) / s) + 1;
  Allocate_Diffraction_Pattern(merged, count);
  if (Pattern_Error) return;
  // Without v_norm the strongest selected pattern sets the scale and the weaker ones are raised to
  // it.
  const float v = v_norm.value_or(v_max);
  const float tolerance = 1.0e-3f * std::fabs(s);
  for (int m = 0; m < count; ++m) {
    const std::size_t mm = m;
    // Computed from the index, so that rounding errors do not add up along the grid as they would
    // with repeated additions.
    const float xm = x_lo + static_cast<float>(m) * s;
    merged.x[mm] = xm;
    int used = 0;
    float y_sum = 0.0f;
    float v_sum = 0.0f;
    for (int l = 0; l < n; ++l) {
      if (!use(l)) continue;
      const Diffraction_Pattern& p = patterns[l];
      const int np = Points_Of(p);
      // A pattern adds to the points its own range covers: no extrapolated values.
      if (np < 1 || xm < p.x[0] - tolerance || xm > p.x[np - 1] + tolerance) continue;
      // With v = 1000 a pattern whose maximum is 500 is doubled. One without a positive maximum is
      // added unscaled.
      const float scale = p.y_max > 0.0f ? v / p.y_max : 1.0f;
      float value = p.y[0];
      if (np >= 2) math::Interpolate_Spline(p.x, p.y, second[l], np, xm, value);
      const int k = math::Locate_In_Sorted_Array(p.x, np, xm);
      // The variance is that of the located point and is not interpolated. Sigma is taken to hold
      // variances here, hence the squared scale below; a missing entry counts as 0.
      const float variance = k >= 0 && k < std::ssize(p.sigma) ? p.sigma[k] : 0.0f;
      y_sum += scale * value;
      v_sum += scale * scale * variance;
      ++used;
    }
    // A gap between the ranges of the patterns gets zero intensity, and a contribution count of 0
    // tells it from a measured zero.
    if (used == 0) {
      merged.y[mm] = 0.0f;
      merged.sigma[mm] = 1.0f;
      merged.contributions[mm] = 0;
    } else {
      merged.y[mm] = y_sum / static_cast<float>(used);
      // The variance of a mean is the sum over the square of the count: 100 and 300 from two
      // patterns give 400 / 4 = 100.
      merged.sigma[mm] = std::fabs(v_sum) / static_cast<float>(used * used);
      merged.contributions[mm] = used;
    }
  }
  merged.monitor = v;
  merged.x_min = x_lo;
  merged.x_max = x_hi;
  merged.step = s;
  // Comes last because the intensities must be final.
  Set_Intensity_Range(merged);
}

// Smooths the chosen range again and again with a moving average that is never allowed above the
// data, so peaks wear down from cycle to cycle while the low parts stay.
void Estimate_Pattern_Background(Diffraction_Pattern& p, int n_cycles, int h, std::optional<float> x_lo_given,
                                 std::optional<float> x_hi_given) {
  Reset_Pattern_Error();
  const int n = Points_Of(p);
  if (n < 1) {
    Set_Pattern_Error("No Pattern points are defined");
    return;
  }
  // The window mean divides by 2h, which must not be zero.
  if (h < 1) {
    Set_Pattern_Error("The half-width of the averaging window must be at least one point");
    return;
  }
  // The array is not grown here; the caller must have allocated it for the whole pattern.
  if (p.background.size() < static_cast<std::size_t>(n)) {
    Set_Pattern_Error("The background array of the pattern is not allocated");
    return;
  }
  const float x_lo = x_lo_given.value_or(p.x_min);
  const float x_hi = x_hi_given.value_or(p.x_max);
  // A limit within 1e-4 of the pattern's end stands for that end: its points are all counted, as
  // the range starts (or ends) at the end point, also when the limit lies just inside it.
  const bool from_start = std::fabs(x_lo - p.x_min) <= 1.0e-4f;
  const bool to_end = std::fabs(x_hi - p.x_max) <= 1.0e-4f;
  int n_in = 0;
  for (int i = 0; i < n; ++i)
    if ((from_start || p.x[i] >= x_lo) && (to_end || p.x[i] <= x_hi)) ++n_in;
  if (n_in < 1) {
    Set_Pattern_Error("No background points was determined into the range");
    return;
  }
  int i1 = 0;
  if (!from_start) {
    // Fallback if no point reaches the limit; the checks on the index range follow below.
    i1 = n - 1;
    for (int i = 0; i < n; ++i)
      if (p.x[i] >= x_lo) {
        i1 = i;
        break;
      }
  }
  int i2 = n - 1;
  if (!to_end) {
    i2 = 0;
    for (int i = n - 1; i >= 0; --i)
      if (p.x[i] <= x_hi) {
        i2 = i;
        break;
      }
  }
  if (i1 == i2) {
    Set_Pattern_Error("Lower and Upper index for Xmin and Xmax are the same");
    return;
  }
  if (i1 > i2) std::swap(i1, i2);
  // The count by value and the count by index agree when x is in order. They must, since the
  // buffers are sized by the one and the data pointer is set by the other.
  if (i2 - i1 + 1 != n_in) {
    Set_Pattern_Error("Error in total numbers of points into the defined range");
    return;
  }
  const std::size_t hh = h;
  const std::size_t nin = n_in;
  // The data sit between two margins of h entries: with h = 2 and 5 points, entries 2 to 6 are
  // data, and 0, 1, 7 and 8 repeat the end values. Every window is thus full, also at the edges.
  std::vector<float> e(nin + 2 * hh), w(nin + 2 * hh);
  const float* y = p.y.data() + i1;
  for (std::size_t k = 0; k < hh; ++k) {
    e[k] = y[0];
    e[hh + nin + k] = y[nin - 1];
  }
  double sum = 0.0;
  float low = y[0];
  for (std::size_t k = 0; k < nin; ++k) {
    e[hh + k] = y[k];
    sum += y[k];
    low = std::min(low, y[k]);
  }
  const float mean = static_cast<float>(sum / n_in);
  // Strong peaks are cut before smoothing so that fewer cycles are spent on them: a mean of 100
  // and a minimum of 40 give a ceiling of 220.
  const float clip = mean + 2.0f * (mean - low);
  for (float& v : e) v = std::min(v, clip);
  // With no cycles the clipped data themselves become the background.
  for (int cycle = 0; cycle < n_cycles; ++cycle) {
    // Each cycle reads e and writes w, so no point sees a neighbour already changed in the same
    // cycle.
    std::fill(w.begin(), w.end(), 0.0f);
    for (std::size_t k = 0; k < nin; ++k) {
      float s = 0.0f;
      for (std::size_t j = hh + k - hh; j <= hh + k + hh; ++j)
        if (j != hh + k) s += e[j];
      // The mean of the 2h neighbours leaves out the point itself. A mean of 50 replaces a reading
      // of 80, but a reading of 45 stays 45.
      w[hh + k] = std::min(s / static_cast<float>(2 * h), y[k]);
    }
    // The margins follow the new end values; otherwise the original ends would keep pulling on the
    // edges.
    for (std::size_t k = 0; k < hh; ++k) {
      w[k] = w[hh];
      w[hh + nin + k] = w[hh + nin - 1];
    }
    e.swap(w);
  }
  // Points outside the chosen range end up with a background of zero, whatever they held before.
  std::fill(p.background.begin(), p.background.begin() + n, 0.0f);
  for (std::size_t k = 0; k < nin; ++k) p.background[i1 + k] = e[hh + k];
}

// Replaces isolated spikes by the mean of their two neighbours. Only y changes, sigma is left
// alone, and a report that cannot be opened ends the call before any correction.
void Correct_Noisy_Points(Diffraction_Pattern& p, int& n_noisy, std::optional<std::string_view> report_file) {
  Reset_Pattern_Error();
  n_noisy = 0;
  const int n = Points_Of(p);
  if (n < 1) {
    Set_Pattern_Error("No Pattern points are defined");
    return;
  }
  // A negative unit stands for "no report" in the tests further down.
  int unit = -1;
  if (report_file) {
    const std::string name(strings::Trim_Blanks(*report_file));
    strings::Get_Free_Logical_Unit(unit);
    system::Open_Options options;
    options.status = system::File_Status::Replace;
    options.action = system::File_Action::Write;
    if (unit < 0 || name.empty() || system::Open_Unit(unit, name, options) != 0) {
      Set_Pattern_Error(" Error opening the file: " + name + " for writing!");
      return;
    }
    const char* header[] = {"",
                            "",
                            " => A Noisy point means the following:",
                            "",
                            "        NoMono .and. Iosci = .true. ",
                            "",
                            " where:",
                            "",
                            "     ci2 : counts at          left-left position",
                            "     ci1 : counts at               left position",
                            "     cc  : counts at            current position",
                            "     cd1 : counts at              right position",
                            "     cd2 : counts at              right position",
                            "     sc  : 8.0*sqrt((ci1+ci2+cd1+cd2)/4.0)",
                            "     dif1: cc -2.0*ci1+ci2",
                            "     dif2: cc -2.0*cd1+cd2",
                            "    Iosci: .not.(dif1 < sc .or. dif2 < sc)",
                            "   NoMono: Non monotonic ci2,ci1,cc,cd1,cd2",
                            "  cc(new): 0.5*(ci1+cd1)",
                            ""};
    system::Write_Record(unit, " => Analysis of Noisy points of Pattern " + std::string(strings::Trim_Blanks(p.title)));
    for (const char* line : header) system::Write_Record(unit, line);
  }
  // Corrections are made in this copy, and a corrected point enters the tests of the next two
  // points with its new value.
  std::vector<float> w(p.y.begin(), p.y.begin() + n);
  // Two neighbours are needed on each side, so the two points at either end are never corrected
  // and patterns under five points pass unchanged.
  for (int i = 2; i + 2 < n; ++i) {
    const std::size_t k = i;
    const float ci2 = w[k - 2], ci1 = w[k - 1], cc = w[k], cd1 = w[k + 1], cd2 = w[k + 2];
    if (ci2 <= 0.0f || ci1 <= 0.0f || cc <= 0.0f || cd1 <= 0.0f || cd2 <= 0.0f) continue;
    // The same as 8 times the root of the neighbours' mean. Four neighbours of 100 give 80: a
    // reading of 200 has differences of 100 and is replaced by 100, while 170 has 70 and stays.
    const float sc = 4.0f * std::sqrt(ci1 + ci2 + cd1 + cd2);
    const bool rising = ci2 < ci1 && ci1 < cc && cc < cd1 && cd1 < cd2;
    const bool falling = ci2 > ci1 && ci1 > cc && cc > cd1 && cd1 > cd2;
    const float dif1 = cc - 2.0f * ci1 + ci2;
    const float dif2 = cc - 2.0f * cd1 + cd2;
    // A steady slope is no spike, and both sides must exceed the threshold, so the edge of a step
    // is not enough.
    if (rising || falling || !(dif1 > sc && dif2 > sc)) continue;
    const float fixed = 0.5f * (ci1 + cd1);
    if (unit > 0) {
      system::Write_Record(
          unit, system::Write_Format("('   Counts-left: ',2i6,' Counts: ',i6,' (',i6,')',' Counts-right: ',2i6)",
                                     Nearest_Integer(ci2), Nearest_Integer(ci1), Nearest_Integer(cc),
                                     Nearest_Integer(fixed), Nearest_Integer(cd1), Nearest_Integer(cd2)));
    }
    ++n_noisy;
    w[k] = fixed;
  }
  if (unit > 0) {
    system::Write_Record(unit, "");
    if (n_noisy == 0) system::Write_Record(unit, " => No noisy points were found for this Pattern!");
    else if (n_noisy == 1) system::Write_Record(unit, " => Only one noisy point was found for this Pattern!");
    else
      system::Write_Record(unit,
                           system::Write_Format("(' => A ',i3,' noisy points were found for this Pattern!')", n_noisy));
    system::Close_Unit(unit);
  }
  // Only the first n values are written back; anything y holds beyond them is kept.
  std::copy(w.begin(), w.end(), p.y.begin());
}

}  // namespace quellix::patterns

// Multidetector numors to a pattern: the KA7 detector row and the KD7 banks, merged through one
// cubic spline per detector curve on a regular 2theta grid.
#include <algorithm>
#include <cstdint>
#include <cmath>
#include <limits>
#include <string>

#include "instrument/numors_to_pattern.h"
#include "math/splines.h"
#include "math/vector_matrix.h"
#include "strings/fixed_text.h"

namespace quellix::instrument {

namespace {

constexpr float KA7_Detector_Spacing = 6.0f;
constexpr int KD7_Banks = 9;
constexpr int KD7_Cells = 64;
constexpr float KD7_Bank_Spacing = 15.0f;
constexpr float KD7_Pitch = 0.125f;
constexpr long long Max_Grid_Points = 10000000;
constexpr double Max_Grid_Work = 2.0e8;  // grid points times curves

// One curve: angles ascending, values and spline second derivatives.
struct Curve {
  std::vector<float> x, y, y2, weight;  // weight: variance per unit value at each point
  // KD7: the angles of all cells of the bank, with their weights and usability; a grid point
  // in the span of a dead cell gets nothing from the bank.
  std::vector<float> cell_x, cell_weight;
  std::vector<std::uint8_t> cell_ok;
  float lo = 0.0f, hi = 0.0f;
  bool usable = false;
};

// Common start; false (error set, pattern reset) when there is nothing to merge.
bool Start(const std::vector<Powder_Numor_Type>& numors, int n_numors, const std::vector<bool>& active,
           patterns::Diffraction_Pattern& pattern, std::vector<int>& index) {
  patterns::Clear_Diffraction_Pattern(pattern);
  Reset_Instrm_Data_Error();
  if (n_numors < 1) {
    Set_Instrm_Data_Error(" Number of Numors in the List was zero!");
    return false;
  }
  index.clear();
  const int last = std::min({n_numors, static_cast<int>(numors.size()), static_cast<int>(active.size())});
  for (int i = 0; i < last; ++i)
    if (active[i]) index.push_back(i);
  if (index.empty()) {
    Set_Instrm_Data_Error(" Number of active Numors in the List was zero!");
    return false;
  }
  return true;
}

// Grid of n points from lo by step s, each the mean of the curves holding it; false with the
// error when no curve gives a range.
bool Fill_Grid(std::vector<Curve>& curves, float lo, float hi, float s, patterns::Diffraction_Pattern& pattern) {
  if (!(hi >= lo) || !(s > 0.0f)) {
    Set_Instrm_Data_Error(" No usable detector: the numors give no point of the pattern");
    return false;
  }
  const double span = std::nearbyint(static_cast<double>(hi - lo) / s);
  const double usable =
      static_cast<double>(std::count_if(curves.begin(), curves.end(), [](const Curve& c) { return c.usable; }));
  // Every point visits every curve: the work is bounded as the grid is.
  if (span + 1 > static_cast<double>(Max_Grid_Points) || (span + 1) * usable > static_cast<double>(Max_Grid_Work)) {
    Set_Instrm_Data_Error(" The numors span too many steps for one pattern");
    return false;
  }
  const int n = static_cast<int>(std::round((hi - lo) / s)) + 1;
  patterns::Allocate_Diffraction_Pattern(pattern, n);
  if (patterns::Pattern_Error) return false;
  for (auto& c : curves)
    if (c.usable) {
      c.y2.assign(c.x.size(), 0.0f);
      math::Setup_Spline_Secant_Ends(c.x, c.y, static_cast<int>(c.x.size()), c.y2);
    }
  // A point on a curve's end angle, within rounding of the grid, belongs to the curve.
  const float end_tolerance = 1.0e-3f * s;
  for (int i = 0; i < n; ++i) {
    const float x = lo + static_cast<float>(i) * s;
    double y_sum = 0.0, var_sum = 0.0;
    int count = 0;
    for (const auto& c : curves) {
      if (!c.usable || x < c.lo - end_tolerance || x > c.hi + end_tolerance) continue;
      const int m = static_cast<int>(c.x.size());
      float w = 0.0f;
      if (!c.cell_x.empty()) {
        const int cells = static_cast<int>(c.cell_x.size());
        const int j = std::clamp(math::Locate_In_Sorted_Array(c.cell_x, cells, x), 0, cells - 1);
        if (!c.cell_ok[j]) continue;
        w = c.cell_weight[j];
      } else {
        // The weight of the nearest frame.
        int j = std::clamp(math::Locate_In_Sorted_Array(c.x, m, x), 0, m - 1);
        if (j + 1 < m && std::fabs(c.x[j + 1] - x) < std::fabs(c.x[j] - x)) ++j;
        w = c.weight[j];
      }
      float y = 0.0f;
      math::Interpolate_Spline(c.x, c.y, c.y2, m, x, y);
      ++count;
      y_sum += y;
      var_sum += w * y;
    }
    pattern.x[i] = x;
    if (count == 0) {
      pattern.y[i] = 0.0f;
      pattern.sigma[i] = 1.0f;
      pattern.contributions[i] = 0;
    } else {
      pattern.y[i] = static_cast<float>(y_sum / count);
      pattern.sigma[i] = static_cast<float>(std::fabs(var_sum) / (double(count) * count));
      pattern.contributions[i] = count;
    }
  }
  return true;
}

void Set_Fields(const Powder_Numor_Type& first, const char* tag, float m0, float time, float lo, float hi, float step,
                patterns::Diffraction_Pattern& pattern) {
  std::string title = std::string(strings::Trim_Right(first.title)) +
                      ", Instr: " + std::string(strings::Trim_Right(first.instrument)) +
                      ", Header:" + std::string(strings::Trim_Right(first.header));
  if (title.size() > 180) title.resize(180);
  pattern.title = std::string(strings::Trim_Right(title));
  pattern.radiation_kind = "neutrons_cw";
  pattern.scat_var = "2theta";
  pattern.format_tag = tag;
  pattern.monitor = m0;
  pattern.count_time = time;
  pattern.x_min = lo;
  pattern.x_max = hi;
  pattern.step = step;
  pattern.t_setting = first.conditions[0];
  pattern.t_sample = first.conditions[2];
  pattern.wave[0] = first.wavelength;
  patterns::Set_Intensity_Range(pattern);
}

// M0 from the option (it must be positive) or the default; false with the error otherwise.
bool Normalisation_Monitor(const Numor_Pattern_Options& options, float fallback, float& m0) {
  m0 = options.norm_value != nullptr ? *options.norm_value : fallback;
  if (!(m0 > 0.0f)) {
    Set_Instrm_Data_Error(" The normalisation monitor of the numors is not positive");
    return false;
  }
  return true;
}

}  // namespace

void Numors_To_Pattern_KA7(const std::vector<Powder_Numor_Type>& numors, int n_numors, const std::vector<bool>& active,
                           patterns::Diffraction_Pattern& pattern, const Numor_Pattern_Options& options) {
  std::vector<int> index;
  if (!Start(numors, n_numors, active, pattern, index)) return;
  const Powder_Numor_Type& first = numors[index.front()];
  const int n = numors.front().n_pixels;
  const Calibration_Detector_Type* cal = options.calibration;
  for (int k : index) {
    const Powder_Numor_Type& num = numors[k];
    if (n < 1 || num.n_pixels != n || num.n_frames < 1 || !num.counts.allocated() || num.counts.rows < n ||
        num.counts.cols < num.n_frames || num.tmc_angles.rows < 3 || num.tmc_angles.cols < num.n_frames) {
      Set_Instrm_Data_Error(" Numor " + std::to_string(num.numor) + " has no frames of the first numor's detectors");
      return;
    }
  }
  if (first.n_frames < 2 || first.tmc_angles(2, 1) == first.tmc_angles(2, 0)) {
    Set_Instrm_Data_Error(" The first numor needs two frames at different angles to give the step");
    return;
  }
  if (cal != nullptr && (cal->n_det < n || cal->n_points_det < 1)) {
    Set_Instrm_Data_Error(" The calibration has fewer detectors than the numors");
    return;
  }
  float m0 = 0.0f;
  if (!Normalisation_Monitor(options, first.tmc_angles(1, 0), m0)) return;
  float time = 0.0f;
  for (int k : index) time += numors[k].time;
  std::vector<Curve> curves;
  float lo = 1.0e10f, hi = -1.0e-10f;
  for (int k : index) {
    const Powder_Numor_Type& num = numors[k];
    const int nf = num.n_frames;
    for (int f = 0; f < nf; ++f) {
      if (!(num.tmc_angles(1, f) > 0.0f)) {
        Set_Instrm_Data_Error(" Numor " + std::to_string(num.numor) + " has a frame without monitor counts");
        return;
      }
    }
    for (int d = 0; d < n; ++d) {
      const int p = n - 1 - d;  // detector d stands at position p of the counts
      Curve c;
      float e = 1.0f;
      // Activity and efficiency come from the same entry of the calibration.
      if (cal != nullptr) {
        e = cal->efficiency(0, p);
        if (!cal->is_active(0, p) || !(e > 0.0f)) {
          curves.push_back(c);
          continue;
        }
      }
      c.x.resize(nf);
      c.y.resize(nf);
      c.weight.resize(nf);
      for (int f = 0; f < nf; ++f) {
        float theta = num.tmc_angles(2, f);
        if (cal != nullptr) {
          theta += cal->pos_x[0];
          if (d > 0) theta += cal->pos_x[d];
        } else {
          theta -= KA7_Detector_Spacing * static_cast<float>(d);
        }
        // Counts to the monitor M0 by the frame's own monitor: variance = value x M0 / (e m).
        const float scale = m0 / (e * num.tmc_angles(1, f));
        c.x[f] = theta;
        c.y[f] = num.counts(p, f) * scale;
        c.weight[f] = scale;
      }
      c.lo = *std::min_element(c.x.begin(), c.x.end());
      c.hi = *std::max_element(c.x.begin(), c.x.end());
      c.usable = true;
      lo = std::min(lo, c.lo);
      hi = std::max(hi, c.hi);
      curves.push_back(std::move(c));
    }
  }
  const float s = std::fabs(first.tmc_angles(2, 1) - first.tmc_angles(2, 0));
  if (!Fill_Grid(curves, lo, hi, s, pattern)) return;
  Set_Fields(first, "KA7", m0, time, lo, hi, s, pattern);
}

void Numors_To_Pattern_KD7(const std::vector<Powder_Numor_Type>& numors, int n_numors, const std::vector<bool>& active,
                           patterns::Diffraction_Pattern& pattern, const Numor_Pattern_Options& options) {
  std::vector<int> index;
  if (!Start(numors, n_numors, active, pattern, index)) return;
  const Powder_Numor_Type& first = numors[index.front()];
  const Calibration_Detector_Type* cal = options.calibration;
  for (int k : index) {
    const Powder_Numor_Type& num = numors[k];
    if (num.counts.rows < KD7_Cells || num.counts.cols < KD7_Banks || num.tmc_angles.rows < 3) {
      Set_Instrm_Data_Error(" Numor " + std::to_string(num.numor) + " does not hold the nine banks of 64 cells");
      return;
    }
    if (!(num.monitor > 0.0f)) {
      Set_Instrm_Data_Error(" Numor " + std::to_string(num.numor) + " has no monitor counts");
      return;
    }
  }
  if (cal != nullptr && (cal->n_det < KD7_Banks || cal->n_points_det < KD7_Cells)) {
    Set_Instrm_Data_Error(" The calibration does not describe the nine banks of 64 cells");
    return;
  }
  float m0 = 0.0f;
  if (!Normalisation_Monitor(options, first.monitor, m0)) return;
  float time = 0.0f;
  for (int k : index) time += numors[k].time;
  std::vector<Curve> curves;
  float lo = 1.0e10f, hi = -1.0e-10f;
  for (int k : index) {
    const Powder_Numor_Type& num = numors[k];
    const float scale = m0 / num.monitor;
    for (int b = 0; b < KD7_Banks; ++b) {
      Curve c;
      const bool chosen = options.bank == nullptr || *options.bank == b + 1;
      for (int cell = 0; cell < KD7_Cells; ++cell) {
        float theta =
            num.tmc_angles(2, 0) + KD7_Bank_Spacing * static_cast<float>(b) + KD7_Pitch * static_cast<float>(cell);
        if (cal != nullptr) theta += cal->pos_x[b];
        float e = 1.0f;
        bool ok = true;
        if (cal != nullptr) {
          e = cal->efficiency(cell, b);
          ok = cal->is_active(cell, b) && e > 0.0f;
        }
        c.cell_x.push_back(theta);
        c.cell_weight.push_back(ok ? scale / e : 0.0f);
        c.cell_ok.push_back(ok ? 1 : 0);
        if (!ok) continue;
        c.x.push_back(theta);
        c.y.push_back(num.counts(cell, b) * scale / e);
        c.weight.push_back(scale / e);
        lo = std::min(lo, theta);
        hi = std::max(hi, theta);
      }
      // A spline needs two cells; a bank left out by the option contributes nothing.
      c.usable = chosen && c.x.size() >= 2;
      if (!c.x.empty()) {
        c.lo = c.x.front();
        c.hi = c.x.back();
      }
      curves.push_back(std::move(c));
    }
  }
  if (!Fill_Grid(curves, lo, hi, KD7_Pitch, pattern)) return;
  Set_Fields(first, "KD7", m0, time, lo, hi, KD7_Pitch, pattern);
}

}  // namespace quellix::instrument

// Powder numors to a diffraction pattern: sums and position-sensitive detectors.
#include "instrument/numors_to_pattern.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>

#include "strings/fixed_text.h"

namespace quellix::instrument {

namespace {

// Turns the active powder numors of a list into one diffraction pattern. Numors_To_Pattern picks
// the conversion from the instrument name of the first active numor; for KB7 and KL7 it adds the
// numors into one record with Sum_Numors, then hands that record and its variances to
// Numor_To_Pattern_PSD. Failures travel through the shared Err_Instrm_Data, which Sum_Numors and
// Numors_To_Pattern reset on entry, while Numor_To_Pattern_PSD only sets it.
// Calibration_Cell_Order is shared state too and must be filled before a pattern by cell angle or
// cell order is asked for.
constexpr float Same_Value_Tolerance = 0.1f;
constexpr std::size_t Title_Length = 180;

// Positions (from 0) of the active numors among the first n.
std::vector<int> Active_Index(const std::vector<Powder_Numor_Type>& numors, int n, const std::vector<bool>& active) {
  std::vector<int> index;
  // The shortest of the three lengths bounds the loop, so a too large n reads past neither vector
  // and a negative n gives an empty index. Positions come out ascending: front() is the reference
  // numor, back() the last one.
  const int last = std::min({n, static_cast<int>(numors.size()), static_cast<int>(active.size())});
  for (int i = 0; i < last; ++i)
    if (active[i]) index.push_back(i);
  return index;
}

// Efficiency of cell j for a position-sensitive detector: point 1 of detector j.
float Cell_Efficiency(const Calibration_Detector_Type& c, int j) { return c.efficiency(0, j); }
// The test for an efficiency above 0 also protects the divisions by e in Sum_Numors.
bool Cell_Usable(const Calibration_Detector_Type& c, int j) {
  return c.is_active(0, j) && Cell_Efficiency(c, j) > 0.0f;
}

}  // namespace

void Sum_Numors(const std::vector<Powder_Numor_Type>& numors, int n_numors, const std::vector<bool>& active,
                Powder_Numor_Type& sum, const Calibration_Detector_Type* calibration, std::vector<float>* variances) {
  // The result is wiped before any numor is read, so sum must not be an element of numors.
  Init_Powder_Numor(sum);
  if (variances != nullptr) variances->clear();
  Reset_Instrm_Data_Error();
  if (n_numors < 1) {
    Set_Instrm_Data_Error(" Number of Numors in the List was zero!");
    return;
  }
  const std::vector<int> index = Active_Index(numors, n_numors, active);
  // With no active numor the sum stays blank and no error is set; Numors_To_Pattern reports that
  // case itself before calling.
  if (index.empty()) return;
  const Powder_Numor_Type& first = numors[index.front()];
  for (int i : index) {
    // Each numor is compared with the first, not with its neighbour: against 1.50, both 1.42 and
    // 1.58 pass although they differ by 0.16.
    if (std::fabs(numors[i].wavelength - first.wavelength) > Same_Value_Tolerance) {
      Set_Instrm_Data_Error("Impossible to add the numors selected. Not all Numors have the same Wavelength!");
      return;
    }
  }
  for (int i : index) {
    if (std::fabs(numors[i].scans[0] - first.scans[0]) > Same_Value_Tolerance) {
      Set_Instrm_Data_Error("Impossible to add the numors selected. Not all Numors have the same initial Angle!");
      return;
    }
  }
  // Without a counts array in the first numor, cells is 0: the cell checks are skipped and only
  // monitors and times are added.
  const int cells = first.counts.allocated() ? first.counts.rows : 0;
  for (int i : index) {
    const Powder_Numor_Type& num = numors[i];
    // Numors with more cells than the first are accepted; their extra cells are ignored.
    if (cells > 0 && (!num.counts.allocated() || num.counts.rows < cells)) {
      Set_Instrm_Data_Error(" Numor " + std::to_string(num.numor) + " has fewer cells than the first numor of the sum");
      return;
    }
  }
  if (calibration != nullptr && cells > 0 &&
      (!calibration->allocated() || calibration->n_det < cells || calibration->n_points_det < 1)) {
    Set_Instrm_Data_Error(" The calibration has fewer cells than the numors to add");
    return;
  }
  sum = first;
  // The copy brought the first numor's counts along. Allocating again zeroes them, since the loop
  // below adds that numor like the others and would otherwise count it twice.
  if (cells > 0) sum.counts.allocate(first.counts.rows, first.counts.cols);
  if (variances != nullptr) variances->assign(cells, 0.0f);
  float monitor = 0.0f, time = 0.0f;
  for (int i : index) {
    const Powder_Numor_Type& num = numors[i];
    monitor += num.monitor;
    time += num.time;
    sum.monitor = monitor;
    sum.time = time;
    for (int j = 0; j < cells; ++j) {
      const float c = num.counts(j, 0);
      if (calibration == nullptr) {
        sum.counts(j, 0) += c;
        // A raw count is its own variance (Poisson statistics), so uncalibrated variances equal
        // the summed counts.
        if (variances != nullptr) (*variances)[j] += c;
      } else if (Cell_Usable(*calibration, j)) {
        // c / e has the variance c / e^2.
        const float e = Cell_Efficiency(*calibration, j);
        // For example, 100 counts at efficiency 0.8 add 125 to the sum and 100 / 0.64 = 156.25 to
        // the variance.
        sum.counts(j, 0) += c / e;
        if (variances != nullptr) (*variances)[j] += c / (e * e);
      }
    }
  }
}

void Numor_To_Pattern_PSD(const Powder_Numor_Type& num, patterns::Diffraction_Pattern& pattern,
                          const Numor_Pattern_Options& options, const std::vector<float>* variances) {
  patterns::Clear_Diffraction_Pattern(pattern);
  const int n = num.n_pixels;
  if (n < 1 || !num.counts.allocated() || num.counts.rows < n) {
    Set_Instrm_Data_Error(" The numor has no detector cells to make a pattern of");
    return;
  }
  // A variance list too short for the cells is ignored as a whole, and the counts serve as
  // variances instead.
  if (variances != nullptr && static_cast<int>(variances->size()) < n) variances = nullptr;
  const bool calibrated = options.calibration != nullptr;
  const bool by_angle = calibrated && options.use_cell_angles;
  // Cell angles win when both options are set; without a calibration neither has an effect.
  const bool by_order = calibrated && !by_angle && options.use_cell_order;
  if ((by_angle || by_order) && (static_cast<int>(Calibration_Cell_Order.size()) < n ||
                                 (by_angle && static_cast<int>(options.calibration->pos_x.size()) < n))) {
    Set_Instrm_Data_Error(" The calibration gives no cell order for all cells of the numor");
    return;
  }
  patterns::Allocate_Diffraction_Pattern(pattern, n);
  if (patterns::Pattern_Error) return;
  const float x0 = num.scans[0];
  const float s = num.scans[1];
  for (int i = 0; i < n; ++i) {
    int m = i;
    if (by_angle || by_order) {
      m = Calibration_Cell_Order[i];
      // An order entry outside 0 to n - 1 falls back to the cell's own position, which keeps the
      // reads below in range.
      if (m < 0 || m >= n) m = i;
    }
    // By angle, the calibrated position is shifted by the start angle; otherwise the grid is
    // regular. With x0 = 10 and s = 0.05, point 2 lies at 10.1 whichever cell m supplies its
    // counts.
    pattern.x[i] = by_angle ? options.calibration->pos_x[m] + x0 : x0 + static_cast<float>(i) * s;
    pattern.y[i] = num.counts(m, 0);
    pattern.sigma[i] = variances != nullptr ? (*variances)[m] : num.counts(m, 0);
    pattern.contributions[i] = 1;
  }
  std::string title = std::string(strings::Trim_Right(num.title)) +
                      ", Instr: " + std::string(strings::Trim_Right(num.instrument)) +
                      ", Header:" + std::string(strings::Trim_Right(num.header));
  if (title.size() > Title_Length) title.resize(Title_Length);
  pattern.title = std::string(strings::Trim_Right(title));
  pattern.radiation_kind = "neutrons_cw";
  pattern.scat_var = "2theta";
  pattern.format_tag = num.instrument;
  pattern.monitor = num.monitor;
  pattern.count_time = num.time;
  pattern.x_min = x0;
  pattern.x_max = pattern.x[n - 1];
  pattern.step = s;
  pattern.t_setting = num.conditions[0];
  pattern.t_sample = num.conditions[2];
  pattern.wave[0] = num.wavelength;
  // Holds the measured monitor unless a normalisation below succeeds and replaces it.
  pattern.norm_monitor = num.monitor;
  if (options.norm_value != nullptr) {
    const float w = *options.norm_value;
    float f = 1.0f;
    bool ok = true;
    // A negative value asks for a counting time: -60 with a measured time of 120 gives f = 0.5,
    // and a monitor of 2000 becomes 1000.
    if (w < 0.0f) {
      ok = num.time > 0.0f;
      if (ok) {
        f = std::fabs(w) / num.time;
        pattern.norm_monitor = num.monitor * f;
      } else {
        Set_Instrm_Data_Error(" The counting time of the numors is zero: they cannot be normalised to a time");
      }
    } else {
      ok = w > 0.0f && num.monitor > 0.0f;
      if (ok) {
        f = w / num.monitor;
        pattern.norm_monitor = w;
      } else {
        Set_Instrm_Data_Error(w > 0.0f ? " The monitor of the numors is zero: they cannot be normalised to a monitor"
                                       : " A normalisation monitor of 0 would leave no counts");
      }
    }
    // When normalisation is refused, the pattern keeps its unscaled values and the error is set.
    if (ok) {
      for (int i = 0; i < n; ++i) {
        pattern.y[i] *= f;
        // Variances scale with the square of the factor: at f = 0.5, a count of 100 with variance
        // 100 becomes 50 with variance 25.
        pattern.sigma[i] *= f * f;
      }
    }
  }
  // Comes after the scaling so that it works on the final intensities.
  patterns::Set_Intensity_Range(pattern);
}

void Numors_To_Pattern(const std::vector<Powder_Numor_Type>& numors, int n_numors, const std::vector<bool>& active,
                       patterns::Diffraction_Pattern& pattern, const Numor_Pattern_Options& options) {
  patterns::Clear_Diffraction_Pattern(pattern);
  Reset_Instrm_Data_Error();
  if (n_numors < 1) {
    Set_Instrm_Data_Error(" Number of Numors in the List was zero!");
    return;
  }
  const std::vector<int> index = Active_Index(numors, n_numors, active);
  if (index.empty()) {
    Set_Instrm_Data_Error(" Number of active Numors in the List was zero!");
    return;
  }
  const Powder_Numor_Type& first = numors[index.front()];
  const Powder_Numor_Type& last = numors[index.back()];
  std::string code(first.instrument.substr(0, std::min<std::size_t>(4, first.instrument.size())));
  // Padding to four characters, upper-casing and trimming make "kb7" compare equal to "KB7". A
  // fourth character is kept, so "KB7X" matches no instrument below.
  code.resize(4, ' ');
  strings::Adjust_Left(code);
  for (char& c : code) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  code = std::string(strings::Trim_Right(code));
  if (code.empty()) {
    Set_Instrm_Data_Error(" The Instrument name for the first active numor was empty!");
    return;
  }
  if (code == "KB7" || code == "KL7") {
    Powder_Numor_Type sum;
    std::vector<float> variances;
    Sum_Numors(numors, n_numors, active, sum, options.calibration, &variances);
    // Sum_Numors cleared the flag on entry, so a set flag here means this sum failed; the pattern
    // then stays as cleared above.
    if (Err_Instrm_Data) return;
    Numor_To_Pattern_PSD(sum, pattern, options, &variances);
  } else if (code == "KA7") {
    Numors_To_Pattern_KA7(numors, n_numors, active, pattern, options);
  } else if (code == "KD7") {
    Numors_To_Pattern_KD7(numors, n_numors, active, pattern, options);
  } else {
    Set_Instrm_Data_Error(" No conversion of numors to a pattern for the instrument: " + code);
  }
  char range[64];
  // Each number takes at most 11 characters, so the text needs no more than 45 and fits the
  // buffer.
  std::snprintf(range, sizeof range, " Numors added from %7d to %7d", first.numor, last.numor);
  std::string title = std::string(strings::Trim_Right(pattern.title)) + " " + range;
  if (title.size() > Title_Length) title.resize(Title_Length);
  pattern.title = std::string(strings::Trim_Right(title));
}

}  // namespace quellix::instrument

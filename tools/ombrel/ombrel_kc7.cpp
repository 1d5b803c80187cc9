// The KC7 bank of 128 position-sensitive detectors of 128 cells: the frames of a group's numors
// on one regular 2theta grid (the image written to kc7.bin), then its central cells integrated
// vertically into the group's powder pattern.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <fstream>
#include <iostream>

#include "math/trigonometry.h"
#include "ombrel_kc7.h"
#include "system/format_engine.h"
#include "system/checked_files.h"

namespace ombrel {

namespace {

namespace qi = quellix::instrument;
constexpr int Cells = 128;
constexpr int Detectors = 128;

// Halves go away from zero, so 2.5 gives 3 and -2.5 gives -3.
int Round_Half_Away(double v) { return static_cast<int>(std::lround(v)); }

// Writes the low byte first whatever the host's byte order. Shifting the unsigned copy keeps
// negative values in two's complement.
void Put_Int(std::ofstream& out, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  const char b[4] = {static_cast<char>(u & 0xff), static_cast<char>((u >> 8) & 0xff),
                     static_cast<char>((u >> 16) & 0xff), static_cast<char>((u >> 24) & 0xff)};
  out.write(b, 4);
}

void Fail(const char* text) { qi::Set_Instrm_Data_Error(text); }

}  // namespace

// Works in passes: check the numors, normalise and correct every cell, sum the cells into image
// columns of 2theta, write the image, then project its central rows onto the pattern. A failed
// check returns early with the error text set and the pattern already cleared.
void Build_KC7_Image(const std::vector<qi::Powder_Numor_Type>& numors, int n, const std::vector<bool>& active,
                     const std::vector<bool>& excluded_detectors, quellix::patterns::Diffraction_Pattern& pattern,
                     const float* monitor, float percentage, const qi::Calibration_Detector_Type* calibration) {
  quellix::patterns::Clear_Diffraction_Pattern(pattern);
  const double t0 = static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
  qi::Reset_Instrm_Data_Error();
  if (n < 1) return Fail(" Number of Numors in the List is zero!");
  std::vector<int> used;
  for (int i = 0; i < n; ++i)
    if (active[i]) used.push_back(i);
  if (used.empty()) return Fail(" Number of active Numors in the List was zero!");

  // The tables outlive the call: without a calibration of exactly this size they keep the values
  // they already hold.
  if (calibration != nullptr && calibration->n_det == Detectors && calibration->n_points_det == Cells) {
    KC7_Efficiency_Table = calibration->effic;
    // A cell of zero efficiency counts nothing it could be corrected by: it is a dead cell, as
    // the other instruments' patterns take it, not a division by zero.
    for (std::size_t i = 0; i < KC7_Active_Cell_Table.size(); ++i)
      KC7_Active_Cell_Table[i] = calibration->active[i] != 0 && calibration->effic[i] > 0.0f;
  }

  const qi::Powder_Numor_Type& first = numors[used[0]];
  if (first.n_frames < 1 || first.tmc_angles.rows < 4 || first.counts.rows < Cells * Detectors)
    return Fail(" The active Numors hold no frame of the 128 x 128 cells of KC7!");
  // Common monitor to which all frames are scaled: the caller's value, or else the first frame of
  // the first active numor.
  const float m0 = monitor != nullptr ? *monitor : first.tmc_angles(1, 0);
  int nfmax = 0;
  for (int i : used) {
    const qi::Powder_Numor_Type& num = numors[i];
    if (num.n_frames < 1 || num.tmc_angles.rows < 4 || num.counts.rows < Cells * Detectors)
      return Fail(" The active Numors hold no frame of the 128 x 128 cells of KC7!");
    // Sum of the absolute angle changes between frames. It may not exceed 1.25, the spacing
    // between neighbouring detectors.
    float moved = 0.0f;
    for (int k = 0; k + 1 < num.n_frames; ++k) moved += std::fabs(num.tmc_angles(3, k + 1) - num.tmc_angles(3, k));
    if (moved > 1.25f) return Fail(" The number of frames and step for each frame are incompatible with this routine!");
    // The normalisation below divides by this monitor.
    for (int k = 0; k < num.n_frames; ++k)
      if (num.tmc_angles(1, k) == 0.0f) return Fail(" A frame of an active Numor has a monitor of zero!");
    nfmax = std::max(nfmax, num.n_frames);
  }

  // Normalised cell intensities (frame fastest) and detector angles of every active numor.
  const std::size_t a_count = used.size();
  // Sized for the longest numor; the unused frames of shorter ones stay zero and are not summed
  // below.
  std::vector<float> intensity(static_cast<std::size_t>(nfmax) * Cells * Detectors * a_count, 0.0f);
  std::vector<float> angle(static_cast<std::size_t>(nfmax) * Detectors * a_count, 0.0f);
  auto I = [&](int k, int c, int d, std::size_t a) -> float& {
    return intensity[k + nfmax * (static_cast<std::size_t>(c) + Cells * (d + Detectors * a))];
  };
  auto T = [&](int k, int d, std::size_t a) -> float& {
    return angle[k + nfmax * (static_cast<std::size_t>(d) + Detectors * a)];
  };
  for (std::size_t a = 0; a < a_count; ++a) {
    const qi::Powder_Numor_Type& num = numors[used[a]];
    for (int k = 0; k < num.n_frames; ++k) {
      // With m0 = 1000, a frame of monitor 2000 has its counts halved.
      const float r = m0 / num.tmc_angles(1, k);
      for (int d = 0; d < Detectors; ++d) {
        for (int q = 0; q < Cells; ++q) {
          // Odd detectors (from 1) read out upwards, even ones downwards.
          const int c = d % 2 == 0 ? q : Cells - 1 - q;
          // The tables are indexed by the physical cell c, the counts by the readout position q.
          // For d = 1, q = 0 is cell 127.
          const int cell = c + Cells * d;
          I(k, c, d, a) =
              KC7_Active_Cell_Table[cell] ? num.counts(d * Cells + q, k) * r / KC7_Efficiency_Table[cell] : 0.0f;
        }
        T(k, d, a) =
            calibration != nullptr ? num.tmc_angles(3, k) + calibration->pos_x[d] : num.tmc_angles(3, k) - 1.25f * d;
      }
    }
  }

  float theta_max = *std::max_element(angle.begin(), angle.end());
  const int columns = Cells * nfmax;
  // The step is a whole number of thousandths, at least 1 so that the grid always ascends, as the
  // binary search below requires. With 25 frames and theta_max = 120 there are 3200 columns:
  // 120000 / 3199 = 37.5 gives s = 38, a step of 0.038.
  const int s = std::max(1, Round_Half_Away(theta_max * 1000.0 / (columns - 1)));
  const float step = 0.001f * s;
  std::vector<float> grid(columns);
  for (int j = 0; j < columns; ++j) grid[j] = 0.001f * (50 + j * s);
  std::vector<float> image(static_cast<std::size_t>(Cells) * columns, 0.0f);
  std::vector<float> variance(image.size(), 0.0f);
  std::vector<int> hits(columns, 0);
  for (std::size_t a = 0; a < a_count; ++a) {
    const int nf = numors[used[a]].n_frames;
    for (int d = 0; d < Detectors; ++d) {
      // A detector beyond the end of the list counts as not excluded.
      if (d < static_cast<int>(excluded_detectors.size()) && excluded_detectors[d]) continue;
      for (int c = 0; c < Cells; ++c) {
        // Skipped rather than added as zero, so that a dead cell does not raise the hits of its
        // column.
        if (!KC7_Active_Cell_Table[c + Cells * d]) continue;
        for (int k = 0; k < nf; ++k) {
          const float th = T(k, d, a);
          // Last grid point not above th: with a step of 0.038, th = 0.1 falls in column 1
          // (0.088). An angle below the first point gives -1, which the clamp turns into column 0.
          int j = static_cast<int>(std::upper_bound(grid.begin(), grid.end(), th) - grid.begin()) - 1;
          j = std::clamp(j, 0, columns - 1);
          const int kp = std::max(k - 1, 0);
          const float thp = T(kp, d, a), value = I(k, c, d, a), previous = I(kp, c, d, a);
          // Moves the intensity from the measured angle to the grid point along the line through
          // the previous frame. From 100 at 10.0 to 200 at 10.2, grid point 10.196 gets 198.
          // Frames 0.1 apart or less, and the first frame, which is its own predecessor, keep
          // their value, which also avoids a zero divisor.
          const float v =
              std::fabs(th - thp) > 0.1f ? previous + (grid[j] - thp) / (th - thp) * (value - previous) : value;
          image[c + static_cast<std::size_t>(Cells) * j] += v;
          ++hits[j];
        }
      }
    }
  }
  const int k_active = static_cast<int>(std::count(KC7_Active_Cell_Table.begin(), KC7_Active_Cell_Table.end(), true));
  for (int j = 0; j < columns; ++j) {
    // Brings columns with different numbers of contributions to one scale: 16384 active cells and
    // 256 hits give a factor of 64.
    const float f = static_cast<float>(k_active) / static_cast<float>(std::max(hits[j], 1));
    for (int c = 0; c < Cells; ++c) {
      float& v = image[c + static_cast<std::size_t>(Cells) * j];
      v *= f;
      // v is already scaled here, so the variance is the unscaled sum times f squared, the sum
      // being taken as its own variance.
      variance[c + static_cast<std::size_t>(Cells) * j] = v * f;
    }
  }
  {
    quellix::system::Checked_Ofstream out("kc7.bin", std::ios::binary | std::ios::trunc);
    Put_Int(out, Cells);
    Put_Int(out, columns);
    for (float v : image) Put_Int(out, Round_Half_Away(v));
  }

  // Vertical integration of the central cells.
  const qi::Powder_Numor_Type& head = numors[0];
  quellix::patterns::Allocate_Diffraction_Pattern(pattern, columns);
  // The last grid column is left out of the pattern; both loops below stop before it.
  pattern.n_points = columns - 1;
  std::copy(grid.begin(), grid.end(), pattern.x.begin());
  std::fill(pattern.y.begin(), pattern.y.end(), 0.0f);
  std::fill(pattern.sigma.begin(), pattern.sigma.end(), 0.0f);
  pattern.title = head.title;
  pattern.radiation_kind = "neutrons_cw";
  pattern.scat_var = "2theta";
  pattern.x_min = 0.05f;
  pattern.x_max = theta_max;
  pattern.step = step;
  pattern.monitor = head.tmc_angles.rows > 1 && head.n_frames > 0 ? head.tmc_angles(1, 0) : head.monitor;
  pattern.t_setting = head.conditions[0];
  pattern.t_sample = head.conditions[2];
  pattern.wave[0] = head.wavelength;
  pattern.sigma_is_variance = true;
  // Half the number of rows kept: 100 percent gives cells 1 to 128, 50 percent gives 33 to 96, and
  // 0 still keeps 64 and 65.
  const int h = std::clamp(Round_Half_Away(percentage * 0.64), 1, 64);
  const int i1 = 65 - h, i2 = 64 + h;  // cells from 1
  for (int i = 0; i < Cells; ++i) {
    // Heights run evenly from -150 at cell 0 to 150 at cell 127, seen from a distance of 1500.
    const double z = -150.0 + i * 300.0 / 127.0;
    KC7_Cos_Gamma[i] = static_cast<float>(std::cos(std::atan2(z, 1500.0)));
  }
  std::cout << quellix::system::Write_Format("(a,2i4)", " => Vertical Integration between cells: ", i1, i2) << '\n';
  std::vector<int> count(columns, 0);
  for (int j = 0; j + 1 < columns; ++j) {
    const float c = quellix::math::Cos_Deg(pattern.x[j]);
    for (int i = i1 - 1; i < i2; ++i) {
      // The cosine of the scattering angle is the product of the cosines of the vertical and the
      // in-plane angle. At column 0.05 the outermost cell lies at about 5.71, so with a step of
      // 0.038 it goes to point 149.
      const float a = quellix::math::Arccos_Deg(KC7_Cos_Gamma[i] * c);
      const int m = Round_Half_Away((a - 0.05f) / step);  // point from 0
      if (m < 0 || m > columns - 2) continue;
      ++count[m];
      pattern.y[m] += image[i + static_cast<std::size_t>(Cells) * j];
      pattern.sigma[m] += variance[i + static_cast<std::size_t>(Cells) * j];
    }
  }
  for (int m = 0; m + 1 < columns; ++m) {
    // Turns sums into means; the variance of a mean takes the square of the count. Points without
    // contributions stay zero.
    const float w = static_cast<float>(std::max(count[m], 1));
    pattern.y[m] /= w;
    pattern.sigma[m] /= w * w;
  }
  const double t1 = static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
  std::cout << quellix::system::Write_Format(
                   "(a,f8.2,a)", " => CPU-time for calculating and writing image and diff-pat: ", t1 - t0, " seconds")
            << '\n';
}

// Writes efficiencies in thousandths, 0.987 as 987, laid out like kc7.bin: two dimensions, then
// the cells of each detector in turn.
void Write_Calibration_Image(const qi::Calibration_Detector_Type& calibration) {
  quellix::system::Checked_Ofstream out("calib_kc7.bin", std::ios::binary | std::ios::trunc);
  Put_Int(out, Cells);
  Put_Int(out, Detectors);
  for (int d = 0; d < Detectors; ++d)
    for (int c = 0; c < Cells; ++c) {
      // Tested before the calibration is read, so a smaller one is padded with zeros to the full
      // 128 x 128.
      const bool inside = d < calibration.n_det && c < calibration.n_points_det;
      Put_Int(out, inside && calibration.is_active(c, d) ? Round_Half_Away(calibration.efficiency(c, d) * 1000.0) : 0);
    }
}

}  // namespace ombrel

// The resolution-file reader of the peak-fitting dialogs: one keyword pass over an instrumental
// resolution file into the record Fit_IRF.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace vistrell {

struct IRF_Fit_Type {
  // Flags, 0 or 1, in this order.
  int jobt = 0, prof = 0, geom = 0, thrg = 0, six_lines = 0, wave = 0, cthm = 0, rkk = 0, asym = 0, tofrg = 0,
      sigma = 0, d2tot = 0, alfbe = 0, alfbt = 0, twoth = 0, d2tof = 0, gamma = 0;
  std::string title;  // 150
  int resolution_kind = 0, job = 0, npr = 0, geometry = 0, n_points = 0, n_six = 0;
  float geometry_value = 0, cthm_value = 0, rkk_value = 0, twoth_value = 0;
  std::array<float, 2> asym_values{}, d2tof_values{};
  std::array<float, 3> shapes{}, range{}, wave_values{}, sigma_values{}, gamma_values{};
  std::array<float, 4> d2tot_values{}, alfbe_values{}, alfbt_values{};
  std::array<std::array<float, 6>, 2> six{};
  std::array<std::array<float, 3>, 60> points{};
  int points_stored = 0;  // points kept (at most 60)
};
inline IRF_Fit_Type Fit_IRF;

// Reads the file (".irf" added to a name without a point); status 0 when it was opened and its
// title read, 1 after the error box of a file that cannot be opened or read (record reset).
void Read_Irf_File(std::string_view name, int& status);

}  // namespace vistrell

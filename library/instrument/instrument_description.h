// The current instrument of the instrument-data module and its orientation: the description
// of a diffractometer (geometry, units, area detector, wavelength band, motors with limits,
// detector offsets and pixel efficiencies) and the orientation matrix UB with its setting.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "math/small_types.h"

namespace quellix::instrument {

inline constexpr int Max_Angular_Motors = 15;
inline constexpr int Max_Displacement_Motors = 10;

struct Diffractometer_Type {
  std::string info;        // 80 characters
  std::string name;        // 12
  std::string geom;        // 15; a geometry holding "Laue" is a Laue instrument
  std::string bl_frame;    // 6, e.g. "z-up"
  std::string dist_units;  // 4
  std::string angl_units;  // 4
  std::string det_type;    // 30
  float dist_sdetr = 0.0f;
  float lambda_min = 0.0f;
  float lambda_max = 0.0f;
  float vert_size = 0.0f;
  float horiz_size = 0.0f;
  float anode_gap = 0.0f;
  float cathode_gap = 0.0f;
  int vert_pxel = 0;
  int horiz_pxel = 0;
  int geom_code = 0;
  int ipsd = 0;  // detector type: 1 vertical cylinder, 2 flat, 3 horizontal cylinder
  Vec3f e1{}, e2{}, e3{};
  int number_ang = 0;
  std::array<std::string, Max_Angular_Motors> ang_names{};
  std::array<std::array<float, 2>, Max_Angular_Motors> ang_limits{};  // minimum, maximum
  std::array<float, Max_Angular_Motors> ang_offsets{};
  int number_disp = 0;
  std::array<std::string, Max_Displacement_Motors> disp_names{};
  std::array<std::array<float, 2>, Max_Displacement_Motors> disp_limits{};
  std::array<float, Max_Displacement_Motors> disp_offsets{};
  Vec3f det_offset{};
  // Efficiency of each pixel, (horiz, vert) with the pixel of a row fastest; 0-based.
  int alphas_horiz = 0;
  int alphas_vert = 0;
  std::vector<float> det_alphas;
};

struct UB_Orientation_Type {
  bool is_set = false;
  float wave = 0.0f;  // wavelength, angstroms
  Mat3f ub{};         // S x UB
  Mat3f ub_inv{};
  Mat3f setting{};  // S: its columns are the setting vectors
};

inline Diffractometer_Type Current_Instrm;
inline bool Current_Instrm_Set = false;
inline UB_Orientation_Type Current_Orientation;

// The UB of the built-in instruments, row by row.
inline constexpr Mat3f Default_UB = {{{-0.0989455f, 0.0045075f, -0.1588914f},
                                      {0.0671905f, -0.1487497f, -0.0460609f},
                                      {-0.1005396f, -0.0642365f, 0.0607861f}}};

// Current_Orientation from a wavelength, a UB and a setting matrix S (identity when absent):
// ub = S x UB. A singular product ("Singular UB or Setting Matrix") leaves the orientation as
// it was, but for the setting stored.
void Combine_UB_Setting_Matrices(float wave, const Mat3f& ub, const Mat3f* setting = nullptr);
void Set_UB_Orientation(float wave, const Mat3f& ub);

// Installs the built-in four-circle instrument, or the Laue one when `laue` is true (with its
// wavelength band from wave_limits when given), and its orientation.
void Load_Default_Diffractometer(bool laue = false, const std::array<float, 2>* wave_limits = nullptr);

}  // namespace quellix::instrument

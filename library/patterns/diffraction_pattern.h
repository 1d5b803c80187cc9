// The diffraction-pattern record, the allocation and release of its arrays, and the pattern
// module's error state.
//
// Arrays are 0-based: point i of the record (1-based in listings and files) is x[i - 1]. An
// allocated array holds n_points elements (after a format-6 read: the larger size allocated for
// the most points the file could hold). Texts are kept without trailing padding; a blank
// field is the empty string.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "system/error_state.h"

namespace quellix::patterns {

// The largest single-precision real: y_max of a pattern without points is its negative.
inline constexpr float Huge_Real = 3.4028235e38f;

struct Diffraction_Pattern {
  std::string title;           // 180 characters at most
  std::string radiation_kind;  // "neutrons_cw", "xrays_cw", "neutrons_tof", "constant_wavelength", "unknown"
  std::string scat_var;        // "2theta", "TOF", ...
  std::string legend_x;
  std::string legend_y;
  std::string format_tag;  // 20 characters at most
  std::string file_name;
  std::string file_dir;
  float x_min = 0.0f;
  float x_max = 0.0f;
  float y_min = 0.0f;
  float y_max = 0.0f;
  float scale_factor = 0.0f;
  float monitor = 0.0f;
  float norm_monitor = 0.0f;
  float count_time = 0.0f;
  float step = 0.0f;
  float t_sample = 0.0f;
  float t_setting = 0.0f;
  int n_points = 0;
  bool constant_step = false;
  bool has_y = false;
  bool has_calc = false;
  bool has_background = false;
  bool has_sigma = false;
  bool sigma_is_variance = true;
  bool alloc_x = false;
  bool alloc_y = false;
  bool alloc_calc = false;
  bool alloc_background = false;
  bool alloc_sigma = false;
  bool alloc_status = false;
  // Wavelength 1, wavelength 2, their intensity ratio, K-beta, spare; time-of-flight patterns
  // keep Dtt1 and Dtt2 in the first two.
  std::array<float, 5> wave{};
  std::vector<float> x;
  std::vector<float> y;
  std::vector<float> sigma;  // variances unless sigma_is_variance is false
  std::vector<int> status;
  std::vector<float> calc;
  std::vector<float> background;
  std::vector<int> contributions;
};

// True once a routine of the pattern module has failed, until Reset_Pattern_Error.
inline bool Pattern_Error = false;
// Message of the last failure (at most 150 characters, no trailing blanks).
inline std::string Pattern_Error_Message;

inline void Reset_Pattern_Error() { Clear_Error(Pattern_Error, Pattern_Error_Message); }
inline void Set_Pattern_Error(std::string_view text) { Set_Error(Pattern_Error, Pattern_Error_Message, text); }

// Opens an existing file for reading on a free unit and returns the unit; -1 with the pattern
// error " The file <name> doesn't exist" or open_error followed by the name when it cannot.
int Open_Pattern_Input(const std::string& name, std::string_view open_error);

// Allocates the seven arrays with n elements (n_points first set to n when given): y, calc,
// background, x, sigma zero, status 1, contributions 0, with their has- and alloc-flags set.
// n < 1 fails with " Attempt to allocate Diffraction_Pattern with 0-dimension " and touches no
// array.
void Allocate_Diffraction_Pattern(Diffraction_Pattern& pattern, const int* n = nullptr);
inline void Allocate_Diffraction_Pattern(Diffraction_Pattern& pattern, int n) {
  Allocate_Diffraction_Pattern(pattern, &n);
}

// Frees the arrays a use mode ("DATA", "DATAS", "RIETV", "GRAPH", any case) does not need; any
// other word does nothing.
void Release_Pattern_Arrays(Diffraction_Pattern& pattern, std::string_view mode);

// Frees every array and returns the record to its default value.
void Clear_Diffraction_Pattern(Diffraction_Pattern& pattern);

// y_min and y_max over y(1..n_points) (Huge_Real and -Huge_Real when there is no point).
void Set_Intensity_Range(Diffraction_Pattern& pattern);

}  // namespace quellix::patterns

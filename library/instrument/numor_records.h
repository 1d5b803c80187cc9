// Numor records of the powder and single-crystal instruments, their lists, and the
// instrument-data module's error state.
//
// A numor is one measurement: a header (texts, angles, scan, presets, sample conditions) and
// one frame per scan point, each with its time, monitor, total counts and angle values
// (`tmc_angles`, one column per frame) and the counts of every detector cell (`counts`). Arrays
// are 0-based and column-major (first index fastest): value i of frame j is (i, j), both from 0.
// Texts are kept without trailing padding; a blank text is the empty string.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "system/error_state.h"
#include "system/one_based.h"

namespace quellix::instrument {

// A 2-D real array, first index fastest; released when either extent is 0.
struct Frame_Array {
  int rows = 0;
  int cols = 0;
  std::vector<float> values;

  bool allocated() const { return rows > 0 && cols > 0; }
  void allocate(int n_rows, int n_cols) {
    rows = n_rows;
    cols = n_cols;
    values.assign(static_cast<std::size_t>(n_rows) * n_cols, 0.0f);
  }
  void release() {
    rows = 0;
    cols = 0;
    values.clear();
    values.shrink_to_fit();
  }
  std::size_t at(int i, int j) const {
    Check_Index(i, 0, rows - 1, 1);
    Check_Index(j, 0, cols - 1, 2);
    return i + static_cast<std::size_t>(rows) * j;
  }
  float& operator()(int i, int j) { return values[at(i, j)]; }
  float operator()(int i, int j) const { return values[at(i, j)]; }
  // The values of column j (rows of them).
  float* column(int j) { return values.data() + static_cast<std::size_t>(rows) * j; }
  const float* column(int j) const { return values.data() + static_cast<std::size_t>(rows) * j; }
};

// Declared lengths of the record texts.
inline constexpr std::size_t Numor_Header_Length = 32;
inline constexpr std::size_t Numor_Instrument_Length = 12;
inline constexpr std::size_t Numor_Title_Length = 32;
inline constexpr std::size_t Numor_Scan_Type_Length = 8;
inline constexpr std::size_t Numor_File_Name_Length = 512;

struct Powder_Numor_Type {
  int numor = 0;
  int principal_angle = 0;
  int calc_angle_type = 0;
  std::string header;
  std::string instrument;
  std::string title;
  std::string scan_type;
  std::array<float, 5> angles{};  // phi, chi, omega, gamma, psi
  std::array<float, 3> scans{};   // start, step, width
  float monitor = 0.0f;
  float time = 0.0f;
  float wavelength = 0.0f;
  std::array<float, 5> conditions{};  // T set-point, T regulation, T sample (K), voltmeter, field
  int n_pixels = 0;
  int n_frames = 0;
  int n_angles = 0;
  std::array<int, 7> aux_ints{};
  Frame_Array tmc_angles;  // time, monitor, total counts, then the angles, per frame
  Frame_Array counts;      // (n_pixels, n_frames)
};

struct SXTAL_Numor_Type {
  std::string file_name;
  int numor = 0;
  int principal_angle = 0;
  int calc_angle_type = 0;
  std::string header;
  std::string instrument;
  std::string title;
  std::string scan_type;
  std::array<float, 3> hkl_min{};
  std::array<float, 3> hkl_max{};
  std::array<float, 5> angles{};             // phi, chi, omega, gamma, psi
  std::array<std::array<float, 3>, 3> ub{};  // ub[i][j]: row i, column j
  std::array<float, 3> delta_hkl{};
  std::array<float, 3> scans{};
  float preset = 0.0f;
  float wavelength = 0.0f;
  float aux_real = 0.0f;
  float coupling_factor = 0.0f;
  std::array<float, 5> conditions{};
  int n_pixels = 0;
  int n_frames = 0;
  int n_angles = 0;
  std::array<int, 7> aux_ints{};
  int header_lines = 0;  // lines before the first frame marker (frames read on demand)
  int frame_lines = 0;   // lines of one frame, its marker included
  std::vector<int> selected_frames;
  Frame_Array tmc_angles;
  Frame_Array counts;
};

// ---- module error state

// True once a routine of the instrument-data module has failed.
inline bool Err_Instrm_Data = false;
// Message of the last failure (at most 150 characters, no trailing blanks).
inline std::string Err_Instrm_Data_Mess;

inline void Reset_Instrm_Data_Error() { Clear_Error(Err_Instrm_Data, Err_Instrm_Data_Mess); }
inline void Set_Instrm_Data_Error(std::string_view text) { Set_Error(Err_Instrm_Data, Err_Instrm_Data_Mess, text); }

// ---- initialisation and lists

// Sizes of an Init or Allocate call; an omitted size is nullptr and counts as 0.
// Releases the arrays, zeroes and blanks every field, sets the three counts (also to 0 or
// negative values) and, only when n_frames > 0, allocates tmc_angles (n_angles, n_frames)
// when n_angles > 0 and counts (n_pixels, n_frames) when n_pixels > 0, zero-filled.
void Init_Powder_Numor(Powder_Numor_Type& num, const int* n_angles = nullptr, const int* n_pixels = nullptr,
                       const int* n_frames = nullptr);
// The same for a single-crystal record; selected_frames is released and never allocated here.
void Init_SXTAL_Numor(SXTAL_Numor_Type& num, const int* n_angles = nullptr, const int* n_pixels = nullptr,
                      const int* n_frames = nullptr);

// Frees the list with everything its records own and makes max(n, 0) records, each initialised
// with the sizes given (pixels before angles here, as the callers pass them).
void Allocate_Powder_Numors(int n, const int* n_pixels, const int* n_angles, const int* n_frames,
                            std::vector<Powder_Numor_Type>& list);
void Allocate_SXTAL_Numors(int n, const int* n_pixels, const int* n_angles, const int* n_frames,
                           std::vector<SXTAL_Numor_Type>& list);

}  // namespace quellix::instrument

// Smoothing of loaded profiles: the five-point polynomial filter, the Fourier filter with its
// two power-of-two transforms, and the headless body of the two smoothing commands.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "output_files.h"

namespace vistrell {

// One pass of the five-point filter (-3, 12, 17, 12, -3)/35 over y[0], y[stride], ...,
// y[(n-1) stride], in place; the first two and last two values are kept; n <= 4 changes nothing.
void Smooth_Five_Points(float* y, int n, int stride = 1);
inline void Smooth_Five_Points(std::span<float> y) { Smooth_Five_Points(y.data(), static_cast<int>(y.size())); }

// Fourier low-pass filter of y[0], y[stride], ... (n values) with a window of pts points: the
// profile padded with zeros to 2N >= trunc(2n + 2 pts) (N a power of two) is filtered with the
// weights max(0, 1 - (pts j / 2N)^2), all weights after one at or below 1e-8 zero; the ends take
// the values next to them. Fewer than two points are left as they are.
void Fft_Smooth(float* y, int n, float pts, int stride = 1);

// The library's transforms of 1-based data (data[1..]): see fft/real_fft.h.
void Real_Fft(float* data, int n, int isign);
void Complex_Fft(float* data, int nn, int isign);

// File written by the Fourier smoothing with the raw/smoothed ratio of every point.
inline constexpr const char* Efficiency_File_Name = "vistrell-2006.eff";

// What the smoothing dialog returns.
struct Smoothing_Choice {
  int apply_over = 0;            // 1 first profile, 2 all profiles, 0 none chosen
  bool new_profile = false;      // append the result (first profile only)
  bool efficiency_file = false;  // Fourier, new profile: write the efficiency file
  int window = 5;                // Fourier window, 1..250
};

enum class Smoothing_Kind { Polynomial, Fourier };

// The commands' work after "OK": smooths the chosen profiles of the state; returns the texts of
// the error boxes to show, in order (empty when all went well). `ask` is asked before a file
// named like the efficiency file that this program did not write is replaced.
std::vector<std::string> Smooth_Loaded_Profiles(Smoothing_Kind kind, const Smoothing_Choice& choice,
                                                const Replace_Question& ask = {});

// Writes the efficiency file of profile 1 (raw) against `smoothed` (its point count): one
// record "I5,2F14.5" per point, after the header line. Empty on success, else the error text.
std::string Write_Smoothing_Efficiency_File(const std::string& path, const std::vector<float>& raw,
                                            const std::vector<float>& smoothed, int n_points,
                                            const Replace_Question& ask = {});

// Text shown when a new profile would pass the table's capacity.
inline constexpr const char* Profiles_Full_Message = "The maximum number of profiles has been attained!";

// Appends a copy of profile `source` at nperfiles + 1; returns its index, or 0 when the table is full.
int Append_Profile_Copy(int source);

}  // namespace vistrell

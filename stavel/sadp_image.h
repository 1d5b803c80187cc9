// Selected-area diffraction image: one reciprocal plane containing c*, integrated pixel by
// pixel along l, scaled and written as rows of 256 unsigned 16-bit big-endian pixels (.sadp).
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "rod_integration.h"

namespace stavel {

struct Sadp_Settings {
  int view = 1;     // 1 h0l, 2 0kl, 3 hhl, 4 h-hl
  double l_up = 1;  // upper l
  int scaling = 0;  // 0 logarithmic, else linear
  double brightness = 1;
};

// The image file: output = stem of the input + ".sadp" with replace, else output_base + ".sadp".
void Write_SADP_Image(std::string_view input_name, std::string_view output_base, bool replace, const Sadp_Settings& s,
                      std::string& output_name, bool& ok);

// Pixel intensities of every rod into spectrum and their scale; l_up and the rod count updated.
void GETSAD(Rod_Integrator integrator, int view, double& l_up, int& n_rods, int scaling, double brightness,
            std::string_view input_name, bool& ok);

// The rows of the image into the file.
void WRTSAD(const std::string& output_name, int view, double l_up, int n_rods, bool& ok);

// The largest pixel value of an 8-bit and of a 16-bit image file.
inline constexpr double Pixel_Max_8_Bit = 255.0;
inline constexpr double Pixel_Max_16_Bit = 32767.0;

// Blurs one image row (at most 256 pixels) in place with a Gaussian of sigma pixels, so that the
// sharp spots of a computed image look like those of a recorded one, after clipping every value
// to pixel_max; sigma 0 leaves the row untouched, unclipped. The kernel is cut at five standard
// deviations or at the row's length and normalised over its full width: near the ends the weights
// beyond the edge are not made up, so an edge pixel keeps only part of its intensity. False, and
// the row unchanged, for a longer row or a sigma that is negative or not finite.
bool SMUDGE(std::span<double> row, double sigma, double pixel_max);

}  // namespace stavel

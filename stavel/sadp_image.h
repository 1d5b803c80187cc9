// Selected-area diffraction image: one reciprocal plane containing c*, integrated pixel by
// pixel along l, scaled and written as rows of 256 unsigned 16-bit big-endian pixels (.sadp).
#pragma once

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

}  // namespace stavel

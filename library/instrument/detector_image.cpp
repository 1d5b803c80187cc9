// Detector image of a numor frame.
#include "instrument/detector_image.h"

#include "instrument/instrument_description.h"

namespace quellix::instrument {

// Copies column frame - 1 of the counts into the image, pixel by pixel in the order the mode asks
// for. The size checks come before the first write, which is what keeps the image unchanged on
// error. An instrument without a pixel grid returns silently.
void Detector_Image_From_Frame(int frame, int mode, const SXTAL_Numor_Type& num, std::vector<float>& image,
                               bool apply_alphas) {
  const Diffractometer_Type& d = Current_Instrm;
  const int h_count = d.horiz_pxel, v_count = d.vert_pxel;
  if (h_count < 1 || v_count < 1) return;
  const std::size_t cells = static_cast<std::size_t>(h_count) * v_count;
  const int f = frame - 1;
  if (image.size() != cells || f < 0 || f >= num.counts.cols || static_cast<std::size_t>(num.counts.rows) < cells) {
    Set_Instrm_Data_Error(" The frame does not fill the detector image of the current instrument");
    return;
  }
  if (apply_alphas && d.det_alphas.size() != cells) {
    Set_Instrm_Data_Error(" The pixel efficiencies do not cover the detector image of the current instrument");
    return;
  }
  const float* c = num.counts.column(f);
  const auto at = [&](int h, int v) -> float& { return image[h + static_cast<std::size_t>(h_count) * v]; };
  switch (mode) {
    case 1:
    case 2:
      for (int v = 0; v < v_count; ++v)
        for (int h = 0; h < h_count; ++h) at(h, v) = c[static_cast<std::size_t>(v) * h_count + h];
      break;
    case 3:
      // With H = 3 and V = 2, counts 0 and 1 fill the column h = 2, and counts 4 and 5 the column
      // h = 0.
      for (int v = 0; v < v_count; ++v)
        for (int h = 0; h < h_count; ++h) at(h_count - 1 - h, v) = c[static_cast<std::size_t>(h) * v_count + v];
      break;
    case 4:
      // Both indices reversed amount to reading the frame backwards: with H = 3 and V = 2, count 0
      // lands in image[5] and count 5 in image[0].
      for (int v = 0; v < v_count; ++v)
        for (int h = 0; h < h_count; ++h)
          at(h_count - 1 - h, v_count - 1 - v) = c[static_cast<std::size_t>(v) * h_count + h];
      break;
    default: break;
  }
  // The efficiencies share the image's layout, so they are applied after the reordering, by plain
  // index.
  if (apply_alphas)
    for (std::size_t i = 0; i < cells; ++i) image[i] *= d.det_alphas[i];
}

}  // namespace quellix::instrument

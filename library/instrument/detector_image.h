// The detector image of one frame of a single-crystal numor, on the pixel grid of the current
// instrument, in one of four orientations, optionally weighted by the pixel efficiencies.
#pragma once

#include <vector>

#include "instrument/numor_records.h"

namespace quellix::instrument {

// Image (h, v) is image[h + H v], h the pixel within a row, v the row, both from 0; H x V is the
// current instrument's grid. Mode 1 or 2: rows of H counts in turn; 3: the frame holds columns
// of V counts, the first index running backwards; 4: mode 1 turned by 180 degrees; another mode
// leaves the image as it is. A frame outside the numor, or one holding fewer than H x V counts,
// an image or efficiency grid of another size: error, image unchanged.
void Detector_Image_From_Frame(int frame, int mode, const SXTAL_Numor_Type& num, std::vector<float>& image,
                               bool apply_alphas = false);

}  // namespace quellix::instrument

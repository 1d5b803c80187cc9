// The KC7 image builder and vertical integration, and the calibration image of KC7.
#pragma once

#include <vector>

#include "instrument/calibration_files.h"
#include "instrument/numor_records.h"
#include "patterns/diffraction_pattern.h"

namespace ombrel {

// Efficiencies and active cells (cell fastest, 128 x 128), kept from the last calibration given.
inline std::vector<float> KC7_Efficiency_Table = std::vector<float>(128 * 128, 1.0f);
inline std::vector<bool> KC7_Active_Cell_Table = std::vector<bool>(128 * 128, true);
inline std::vector<float> KC7_Cos_Gamma = std::vector<float>(128, 1.0f);

// The group's image on the 2theta grid, written to kc7.bin, and its pattern. Failures (no
// numor, no active numor, frames moving beyond one detector spacing, a frame monitor of zero,
// no frame) go to the instrument-data error state, with no file and an empty pattern.
void Build_KC7_Image(const std::vector<quellix::instrument::Powder_Numor_Type>& numors, int n,
                     const std::vector<bool>& active, const std::vector<bool>& excluded_detectors,
                     quellix::patterns::Diffraction_Pattern& pattern, const float* monitor, float percentage,
                     const quellix::instrument::Calibration_Detector_Type* calibration);

// calib_kc7.bin: 128, 128, then efficiency x 1000 of every active cell (0 elsewhere), cell fastest.
void Write_Calibration_Image(const quellix::instrument::Calibration_Detector_Type& calibration);

}  // namespace ombrel

// Powder numors to a diffraction pattern: the sum of position-sensitive-detector numors (KB7,
// KL7) and its pattern of one point per cell, and the entry that picks the conversion by the
// instrument of the first active numor.
//
// Patterns built from numors hold variances in `sigma` (sigma_is_variance true). Failures go to
// Err_Instrm_Data; the pattern is reset on entry, also when the routine then fails.
#pragma once

#include <vector>

#include "instrument/calibration_files.h"
#include "instrument/numor_records.h"
#include "patterns/diffraction_pattern.h"

namespace quellix::instrument {

// Options of a pattern built from numors; a null pointer is an argument not given.
struct Numor_Pattern_Options {
  const float* norm_value = nullptr;  // >= 0: a monitor to normalise to; < 0: minus a counting time
  const int* bank = nullptr;          // KD7: the one bank that contributes
  const Calibration_Detector_Type* calibration = nullptr;
  bool use_cell_angles = false;  // with a calibration: each cell at its calibrated angle
  bool use_cell_order = false;   // with a calibration: cells in calibrated order on the regular grid
};

// Adds the first frames of the active numors cell by cell (with a calibration: each count
// divided by its cell's efficiency; dead cells, or cells of efficiency 0 or below, add
// nothing), with the monitors and times. `variances`, when given, receives the variance of
// each summed cell (sum of c / e^2). Numors of another wavelength or start angle (beyond
// 0.1), or with fewer cells than the first active one, are refused.
void Sum_Numors(const std::vector<Powder_Numor_Type>& numors, int n_numors, const std::vector<bool>& active,
                Powder_Numor_Type& sum, const Calibration_Detector_Type* calibration = nullptr,
                std::vector<float>* variances = nullptr);

// One point per detector cell of the numor's first frame: 2theta, counts and their variance
// (`variances` when given, else the counts), normalised as the options ask.
void Numor_To_Pattern_PSD(const Powder_Numor_Type& num, patterns::Diffraction_Pattern& pattern,
                          const Numor_Pattern_Options& options = {}, const std::vector<float>* variances = nullptr);

// KA7: the detectors of the row stepped over the frames, one spline per detector and numor,
// averaged on the grid of the first numor's frame step. Values are normalised to the monitor
// M0 (the option's value, else the first frame's monitor) by each frame's monitor, and with a
// calibration divided by each detector's efficiency; dead detectors are left out.
void Numors_To_Pattern_KA7(const std::vector<Powder_Numor_Type>& numors, int n_numors, const std::vector<bool>& active,
                           patterns::Diffraction_Pattern& pattern, const Numor_Pattern_Options& options = {});
// KD7: nine banks of 64 cells 0.125 degrees apart, banks 15 degrees apart, one spline per bank
// and numor over its usable cells, averaged on a grid of 0.125 degrees; normalised to M0 (the
// option's value, else the first numor's monitor) by each numor's monitor.
void Numors_To_Pattern_KD7(const std::vector<Powder_Numor_Type>& numors, int n_numors, const std::vector<bool>& active,
                           patterns::Diffraction_Pattern& pattern, const Numor_Pattern_Options& options = {});

// The pattern of the active numors: KB7 and KL7 summed and converted cell by cell; KA7 and
// KD7 by their multidetector conversions; another instrument is an error. The title ends with
// the range of the numors added.
void Numors_To_Pattern(const std::vector<Powder_Numor_Type>& numors, int n_numors, const std::vector<bool>& active,
                       patterns::Diffraction_Pattern& pattern, const Numor_Pattern_Options& options = {});

}  // namespace quellix::instrument

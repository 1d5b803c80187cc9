// Area-detector pixels and angles: the pixel of a diffracted beam (gamma, nu) and back for a
// detector curved vertically (type 1), flat (type 2) or curved horizontally (type 3), a flat
// time-of-flight detector with its wavelength, and the phi-axis vector of a pixel of a frame.
//
// Pixel coordinates are reals from 0; the centre is column (horizontal pixels - 1)/2, row
// (vertical pixels - 1)/2. Error codes: 0 success, -1 a pixel outside the detector (its edge
// pixels belong to it), -2 an unknown detector type.
#pragma once

#include "instrument/numor_records.h"
#include "instrument/psd_detector.h"
#include "math/small_types.h"

namespace quellix::diffractometer {

// The area detector is the instrument module's detector record: offsets, distance, gaps, pixel
// counts and type code, one storage under both names.
using Area_Detector_Settings_Type = instrument::Psd_Detector_Type;

struct TOF_Detector_Settings_Type {
  float primary_path = 0.0f;
  float distance = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
  float x_offset = 0.0f;
  float y_offset = 0.0f;
  float z_offset = 0.0f;
  float time_offset = 0.0f;
  float time_factor = 0.0f;
  int horiz_pixels = 0;
  int vert_pixels = 0;
};

inline Area_Detector_Settings_Type& Area_Detector_Settings = instrument::Psd_Detector;
inline TOF_Detector_Settings_Type TOF_Detector_Settings;

// With all six values: the detector they describe, offsets 0. With any absent: every field
// from the current instrument (Current_Instrm).
void Set_Diffractometer_Settings(const float* distance = nullptr, const float* horiz_gap = nullptr,
                                 const float* vert_gap = nullptr, const int* horiz_pixels = nullptr,
                                 const int* vert_pixels = nullptr, const int* detector_type = nullptr);

// mode < 0: (gamma, nu) to the pixel and its positions on the detector; otherwise the pixel
// (column, row) to (gamma, nu) and the positions. gamma_centre is the detector centre's gamma.
void Convert_Pixel_Angles(int mode, float gamma_centre, float& gamma, float& nu, float& horiz_pos, float& vert_pos,
                          float& column, float& row, int& ierr);
// The vertically curved detector about its centre: pixel to angles as type 1 (gamma in: the
// centre's); angles to pixel from nu alone.
void Convert_Pixel_Angles_Central(int mode, float& gamma, float& nu, float& column, float& row, int& ierr);
// The flat time-of-flight detector, pixels counted from its centre.
void Convert_Pixel_Angles_TOF(int mode, float gamma_centre, float& lambda, float& nu, float& gamma, float& horiz_pos,
                              float& vert_pos, float& column, float& time_channel, float& row, int& ierr);

// Phi-axis vector of pixel (row, column) of frame `frame` (from 1) of a numor: the frame's
// angles by its scan type, the pixel's (gamma, nu) about the frame's gamma and the current
// orientation's wavelength. A zero vector for an unknown detector type. Allocates nothing.
Vec3f Get_Frame_Angles(int row, int column, int frame, const instrument::SXTAL_Numor_Type& numor);

}  // namespace quellix::diffractometer

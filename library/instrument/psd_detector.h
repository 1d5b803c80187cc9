// The current area (position-sensitive) detector of the instrument module, read by its
// detector-geometry routines.
#pragma once

#include <string>

namespace quellix::instrument {

struct Psd_Detector_Type {
  std::string Name_Inst;  // [12]
  float Xoff = 0.0f;      // horizontal offset
  float Zoff = 0.0f;      // vertical offset
  float Radius = 0.0f;    // sample-to-detector distance
  float Yoff = 0.0f;      // offset along the beam
  float Cgap = 0.0f;      // horizontal pixel size (mm)
  float Agap = 0.0f;      // vertical pixel size (mm)
  int Nh = 0;             // horizontal pixels
  int Nv = 0;             // vertical pixels
  int Ipsd = 0;           // detector-type code
};

inline Psd_Detector_Type Psd_Detector;

}  // namespace quellix::instrument

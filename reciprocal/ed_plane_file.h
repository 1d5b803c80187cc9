// Reader of an electron-diffraction plane file: settings lines (keyword, blank, value) and
// blocks of plane lines opened by "reciprocal_bases", each line
//   u1 u2 angle [reference-angle [letter]] [! label]
// with the letter P (primitive net), C (centred rectangular net given by its centring spot) or
// L (u1 given as half its length). The planes end sorted by the modulus of u1, the leading run
// of equal u1 by the modulus of u2, and scaled by the camera constant.
#pragma once

namespace reciprocal {

// Reads the file open on `unit` (positioned at its start) into the ED fields of Viewer_Model.
// Unreadable settings values are reported on the console and replaced by their fallbacks. A
// file without a block of plane lines leaves the planes as they were.
void Read_ED_Plane_File(int unit);

}  // namespace reciprocal

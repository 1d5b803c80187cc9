// The viewer's reader of a keyword structure file: the structure, the viewer's own keywords
// (title, further cells, Laue class, radiation, resolution, wavelength, area detector), the
// reflection, measured-reflection, electron-diffraction and angle files, and the calculated
// structure factors.
#pragma once

#include "viewer_model.h"

namespace reciprocal {

// Reads Viewer_Model.Input_File_Name into the model; Read_Status is 0 after success and -1
// after a failure, which is shown in the error box. Reflection-file lines with neither five
// (h k l Fobs sigma) nor six (h k l Fobs Fc sigma) numbers are skipped; reflections without a
// calculated |F| get |F| from the structure; without a reflection file the list is generated to
// d = D_Min.
void Read_Viewer_Input();

// The largest reflection list the reader generates (about the lattice points within 1/D_Min); a
// larger one, or work tables beyond 2e8 entries, fails the read with "Number of estimated
// reflections is too large!".
inline double Max_Generated_Reflections = 5.0e6;

}  // namespace reciprocal

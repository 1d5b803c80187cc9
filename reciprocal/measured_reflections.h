// Reciprocal vectors of the measured single-crystal reflections of the angle file, rebuilt from
// their diffractometer angles, as the viewer's spot list.
#pragma once

#include "math/small_types.h"
#include "viewer_model.h"

namespace reciprocal {

// Scattering vector (1/angstrom) of one angle record for a geometry code: 0 bisecting, 1 four
// circles, 2 four circles with an area detector, 3 normal beam, 4 and 5 normal beam with an area
// detector (pixel (slot 5, D, slot 6) lifted about x by nu, turned about z as gamma turns the
// point detector, so that the detector centre gives the normal-beam vector).
quellix::Vec3f Measured_Reflection_Vector(const Angle_Record_Type& record, int geometry, float lambda, float distance);

// Fills slots 7 to 9 of every angle record of the model and makes the vectors the spot list:
// display value 100, d-spacing and inside-limits flag of the unrotated vector, indices 0; with a
// rotation the coordinates are turned by it afterwards.
void Set_Measured_Reflection_Vectors(const quellix::Mat3f* rotation = nullptr);

}  // namespace reciprocal

// The point lists the viewer's pictures draw: the nodes of one reciprocal-lattice plane, the
// nodes of the whole lattice within the resolution sphere with the spots of the observed
// reflections, and the spots of the shown electron-diffraction planes; and the hook that gives
// the window program's drawing area back as one blank area.
#pragma once

#include <functional>
#include <optional>

#include "math/small_types.h"
#include "viewer_model.h"

namespace reciprocal {

// Nodes layer + i u + j v (d >= d_min, the origin left out) of the plane spanned by u and v
// through the lattice vector `layer` (zero for the plane through the origin; the displayed layer
// L of a view along a*, b* or c* is L times that axis), each with its own indices and spacing,
// placed where i u + j v lies in the frame of Get_Orientation_Matrix(u, v, cell 1), so that every
// layer is drawn on the net of the plane through the origin. The index ranges follow from the
// plane's angle and the layer's length, so oblique planes and upper layers keep all their nodes.
// Returns the number of nodes; a plane whose node count is not positive or too large for one list
// shows a message box, sets Read_Status to -1 and returns 0 with the lists unchanged.
int Generate_Plane_Nodes(const quellix::Vec3f& u, const quellix::Vec3f& v, float d_min,
                         const quellix::Vec3f& layer = {0, 0, 0});

// Every node of cell 1 within 1/D_Min (ranges from the direct cell lengths) and, when there are
// observed reflections, the spot list of the 3-D view: their coordinates (turned by the rotation
// when given), the value of Intensity_Kind, the d-spacing 1/(2 s) and their indices.
void Generate_Lattice_Nodes(const quellix::Mat3f* rotation = nullptr);

// The spots of the shown planes, each plane turned about x by its reference angle, with the spot
// numbers of u1 and u2 stored in the plane; writes " => D_min=... N_refobs=..." on standard output.
void Generate_ED_Points(std::array<ED_Plane_Type, Max_ED_Planes>& planes, int n_planes, float d_min,
                        const quellix::Mat3f* rotation = nullptr);

// The window program installs what clearing its drawing area means; without it nothing happens.
inline std::function<void()> Clear_Plot_Area_Hook;
void Clear_Plot_Area();

}  // namespace reciprocal

// Navigation of the 3-D reciprocal-lattice view by mouse drags: turning the spots and the cell
// axes about x and y or about z, shifting the picture and zooming, by mouse mode and key state.
#pragma once

#include <array>

#include "viewer_model.h"

namespace reciprocal {

// Mouse modes and view state of the 3-D view. The model's Cell_Axes are the saved axes of each
// cell and View_Cell_Axes the axes drawn.
struct Space_View_Type {
  bool Rotate_XY_Mode = false, Rotate_Z_Mode = false, Translate_Mode = false, Zoom_Mode = false;
  float Shift_X = 0.0f, Shift_Y = 0.0f;
  float Zoom_Factor = 1.0f;
  std::array<bool, 3> Move_Cell{true, true, true};
};

inline Space_View_Type Space_View;

// One drag step of dx, dy pixels (dgx, dgy plot units) in a window of width x height pixels with
// the state bits of the event (1 Ctrl, 2 Shift, 4 left button, ...): a drag across the whole
// window turns by 180 degrees. Rotation and zoom act only while the intensities are shown
// (show_intensities: the plot's "Observed reflections" switch).
// Allocates nothing.
void Apply_Drag_Step(Viewer_Model_Type& m, Space_View_Type& view, bool show_intensities, int state, int dx, int dy,
                     float dgx, float dgy, int width, int height, float plot_scale);

}  // namespace reciprocal

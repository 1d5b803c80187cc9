// Drag steps of the 3-D view.
#include "space_navigation.h"

#include <algorithm>

#include "math3d/rotations.h"

namespace reciprocal {

namespace {

enum class Turn { X, Y, Z };

quellix::Vec3f Turned(const quellix::Vec3f& v, Turn axis, float angle) {
  switch (axis) {
    case Turn::X: return quellix::math3d::Rotate_About_X(v, angle);
    case Turn::Y: return quellix::math3d::Rotate_About_Y(v, angle);
    default: return quellix::math3d::Rotate_About_Z(v, angle);
  }
}

// A block holds four vectors one after another, so vector 2 occupies entries 6 to 8. Each is
// copied and turned before it is written back; otherwise a component already changed would enter
// the next.
void Turn_Block(Cell_Axes_Block& block, Turn axis, float angle) {
  for (int v = 0; v < 4; ++v) {
    const quellix::Vec3f r = Turned({block[3 * v], block[3 * v + 1], block[3 * v + 2]}, axis, angle);
    for (int i = 0; i < 3; ++i) block[3 * v + i] = r[i];
  }
}

// What the key state turns: the spots, the saved axes and the drawn axes of the moving cells.
void Turn_All(Viewer_Model_Type& m, const Space_View_Type& view, int state, Turn axis, float angle) {
  // State 4 turns everything, 5 only the drawn axes, and 6 the spots and saved axes while the
  // drawn ones stay. The spots turn whichever cells are marked as moving.
  const bool spots = state == 4 || state == 6;
  const bool saved = state == 4 || state == 6;
  const bool drawn = state == 4 || state == 5;
  if (!spots && !drawn) return;
  if (spots) {
    const int n = std::min<int>(m.N_Spots, static_cast<int>(m.Spots.size()));
    for (int i = 0; i < n; ++i) m.Spots[i].X = Turned(m.Spots[i].X, axis, angle);
  }
  const int cells = std::min(m.N_Cells, 3);
  for (int c = 0; c < cells; ++c) {
    if (!view.Move_Cell[c]) continue;
    if (saved) Turn_Block(m.Cell_Axes[c], axis, angle);
    if (drawn) Turn_Block(m.View_Cell_Axes[c], axis, angle);
  }
}

}  // namespace

// One mode acts per step, the first in this chain whose conditions hold. Coordinates are changed
// in place, so dx and dy must be the movement since the last step, not since the drag began. A
// drag over the full width or height is 180 degrees: 40 pixels in a window 800 wide turn by 9.
void Apply_Drag_Step(Viewer_Model_Type& m, Space_View_Type& view, bool show_intensities, int state, int dx, int dy,
                     float dgx, float dgy, int width, int height, float plot_scale) {
  const float ax = 180.0f / static_cast<float>(std::max(width, 1)) * static_cast<float>(dx);
  const float ay = static_cast<float>(dy) * (180.0f / static_cast<float>(std::max(height, 1)));
  if (view.Rotate_XY_Mode && show_intensities) {
    // The turn about y comes before the one about x; rotations do not commute, so swapping them
    // changes the result of a diagonal drag.
    if (dx != 0) Turn_All(m, view, state, Turn::Y, ax);
    if (dy != 0) Turn_All(m, view, state, Turn::X, ay);
  } else if (view.Rotate_Z_Mode && show_intensities) {
    if (dx != 0) Turn_All(m, view, state, Turn::Z, ax);
  } else if (view.Translate_Mode) {
    if (plot_scale > 0.0f) {
      // Dividing by the scale turns plot units into 1/angstrom, the unit of the coordinates.
      view.Shift_X += dgx / plot_scale;
      view.Shift_Y += dgy / plot_scale;
    }
  } else if (view.Zoom_Mode && show_intensities) {
    // Steps up and down do not cancel exactly: 0.9 * 1.1 = 0.99.
    const float f = dy > 0 ? 0.9f : dy == 0 ? 1.0f : 1.1f;
    const int n = std::min<int>(m.N_Spots, static_cast<int>(m.Spots.size()));
    for (int i = 0; i < n; ++i) {
      for (int k = 0; k < 3; ++k) m.Spots[i].X[k] *= f;
      m.Spots[i].Value *= f;
    }
    // Only the drawn axes are scaled, for every cell; the saved ones in Cell_Axes keep their
    // length.
    for (auto& block : m.View_Cell_Axes)
      for (float& value : block) value *= f;
    view.Zoom_Factor *= f;
  }
}

}  // namespace reciprocal

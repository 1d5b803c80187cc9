// Marching squares: the segments where a level crosses the cells of a regular grid.
#include "contours.h"

namespace kit {

// z is stored row by row with i running fastest, and the segments are in grid index units. They
// are appended to out, which is not cleared; a grid under two points either way adds none.
void Contour_Segments(const float* z, int nx, int ny, float level, std::vector<Contour_Segment>& out) {
  for (int j = 0; j + 1 < ny; ++j) {
    for (int i = 0; i + 1 < nx; ++i) {
      const float v[4] = {z[i + nx * j], z[i + 1 + nx * j], z[i + 1 + nx * (j + 1)], z[i + nx * (j + 1)]};
      // Bit n is set when corner n is at or above the level. Corners 1, 3, 3, 1 at level 2 give 2
      // + 4 = 6, a line from bottom to top at x = i + 0.5.
      const int code = (v[0] >= level) | ((v[1] >= level) << 1) | ((v[2] >= level) << 2) | ((v[3] >= level) << 3);
      if (code == 0 || code == 15) continue;
      // Crossing points on the four edges: bottom (0-1), right (1-2), top (3-2), left (0-3).
      auto cross = [&](int e, float& x, float& y) {
        switch (e) {
          case 0:
            // An edge is used only when its ends lie on different sides of the level, so the
            // divisor is not zero.
            x = i + (level - v[0]) / (v[1] - v[0]);
            y = float(j);
            break;
          case 1:
            x = float(i + 1);
            y = j + (level - v[1]) / (v[2] - v[1]);
            break;
          case 2:
            // Interpolating from left to right, as on the bottom edge, gives the cell above
            // exactly the same point.
            x = i + (level - v[3]) / (v[2] - v[3]);
            y = float(j + 1);
            break;
          default:
            x = float(i);
            y = j + (level - v[0]) / (v[3] - v[0]);
            break;
        }
      };
      auto emit = [&](int e1, int e2) {
        Contour_Segment s;
        cross(e1, s.X1, s.Y1);
        cross(e2, s.X2, s.Y2);
        out.push_back(s);
      };
      switch (code) {
        case 1:
        case 14: emit(3, 0); break;
        case 2:
        case 13: emit(0, 1); break;
        case 3:
        case 12: emit(3, 1); break;
        case 4:
        case 11: emit(1, 2); break;
        case 6:
        case 9: emit(0, 2); break;
        case 7:
        case 8: emit(3, 2); break;
        case 5:
        case 10: {
          // Saddle: the centre's side decides which corners are joined.
          const bool centre_above = (v[0] + v[1] + v[2] + v[3]) / 4 >= level;
          // When true, corners 1 and 3 are cut off and 0 and 2 stay joined; otherwise the reverse.
          // Corners 3, 0, 3, 0 at level 1 give code 5 and centre 1.5, so the high corners join.
          if ((code == 5) == centre_above) {
            emit(3, 2);
            emit(0, 1);
          } else {
            emit(3, 0);
            emit(1, 2);
          }
          break;
        }
      }
    }
  }
}

}  // namespace kit

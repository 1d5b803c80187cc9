// The graphics area and user units of the current window, and the conversions through them.
#include "graphics_units.h"

#include <cmath>

#include "kit_state.h"

namespace kit {

using namespace detail;

void IGrArea(float x1, float y1, float x2, float y2) {
  Drawing_Target t = Current_Target();
  float* area = t.Area != nullptr ? t.Area : Current_Window().Area;
  area[0] = x1;
  area[1] = y1;
  area[2] = x2;
  area[3] = y2;
}

void IGrUnits(double x1, double y1, double x2, double y2) {
  Drawing_Target t = Current_Target();
  double* units = t.Units != nullptr ? t.Units : Current_Window().Units;
  units[0] = x1;
  units[1] = y1;
  units[2] = x2;
  units[3] = y2;
}

void Pixels_To_Units(int px, int py, float& gx, float& gy) {
  detail::Pixels_To_Units(Current_Window(), px, py, gx, gy);
}

void Units_To_Pixels(double gx, double gy, int& px, int& py) {
  double x = 0, y = 0;
  detail::Units_To_Pixels(Current_Window(), gx, gy, x, y);
  px = static_cast<int>(std::lround(x));
  py = static_cast<int>(std::lround(y));
}

}  // namespace kit

// The graphics area and user units of the current window, in which the kit reports pointer
// positions and draws.
#pragma once

namespace kit {

// Graphics area as fractions of the drawing area (x1, y1 lower left to x2, y2 upper right).
void IGrArea(float x1, float y1, float x2, float y2);
// User units over the graphics area: x1, y1 at its lower left, x2, y2 at its upper right.
void IGrUnits(double x1, double y1, double x2, double y2);
// Conversions of the current window between pixels (y downwards) and user units.
void Pixels_To_Units(int px, int py, float& gx, float& gy);
void Units_To_Pixels(double gx, double gy, int& px, int& py);

}  // namespace kit

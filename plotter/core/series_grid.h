// A series of loaded patterns as one regular grid (x by pattern) for the contour map, the 3-D
// surface and the OpenGL model; and the viewing angles of the 3-D graphs.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vistrell {

// Checks the series (x space, equal x arrays of all loaded profiles, at least 4 patterns first..
// last and 10 points strictly inside xlo..xhi) and builds Grid_X, Grid_Y (temperatures when all
// loaded profiles are strictly ordered in temperature, else profile numbers), Grid_Z and
// Grid_Y_Title; with "log" the intensities below 1 become 1 and then their logarithm. status 0,
// or -1 with the reason in message and the old grid kept.
void Set_Graph_Axes_Labels(float xlo, float xhi, int first, int last, int& status, std::string& message,
                           std::optional<std::string_view> scale = std::nullopt);

// The rotation drawn: outside -360..360 it is 0, a negative one gets 360 added.
float Drawn_Rotation(float rotation);
// The elevation drawn: limited to 0..45.
float Drawn_Elevation(float elevation);

}  // namespace vistrell

namespace vistrell {

// The custom fill's settings brought into range and stored back: granularity 3..50, levels 4..20
// rounded down to a multiple of 4.
void Clamp_Contour_Settings();
// The custom fill's levels zmin + (zmax - zmin) k / L, k = 1..L, and the key labels "1 Min",
// "2", ..., "L Max".
std::vector<float> Custom_Contour_Levels(float zmin, float zmax, int levels);
std::vector<std::string> Contour_Key_Labels(int levels);

}  // namespace vistrell

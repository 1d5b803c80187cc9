// The planes the 2-D viewer draws: a detector frame or the sum of all frames of the numor on
// show, the reciprocal-space volume of that numor on a regular (h, k, l) grid, its cuts and
// projections along the view axis, the cross section along a mouse line and the frame scan.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "detector_state.h"

namespace vistrell::detector2d {

// Intensity scale of a plane: 1 natural logarithm of values >= 1 (others 0), 2 square root of
// positive values (others 0), any other scale leaves the values.
void Apply_Intensity_Scale(std::vector<float>& values, int scale);

// Image (Det_Columns x Det_Rows) from frame Current_Frame of the numor on show, or from the sum
// of all its frames when Projection_On; then the intensity scale. Without a numor on show, or
// for a frame it does not hold, the image is zeros; pixels the numor lacks count 0.
void Build_Frame_Image();

// The cut at Current_Frame (kept inside 1 .. the cuts of the view) or the projection along the
// view axis, with Image_X, Image_Y, Pixels_Per_Frame and the zoom limits of the whole plane,
// then the intensity scale. An empty grid gives an empty plane.
void Build_Reciprocal_Plane();

struct Volume_Report {
  bool built = false;
  std::string message;               // why no volume was built, empty when it was
  std::vector<std::string> listing;  // the six lines also written to standard output
};

// The reciprocal-space volume of the numor on show from every pixel of every frame through
// Get_Frame_Angles and the inverse UB matrix of the current orientation: range, steps, listing,
// rescaling to about as many voxels as measured pixels, binning to the nearest grid point,
// averaging and the filling of empty interior voxels. Refused with a message (and the grid left
// empty) when no numor is on show, when the detector's pixels differ from the frame's pixels,
// for a singular orientation, a zero step or an allocation that fails.
Volume_Report Build_Reciprocal_Volume();

// Every interior voxel below 0.001 becomes the mean of its six face neighbours, read from an
// unchanged copy (made in `copy`, whose storage is reused); nothing with fewer than 3 points
// along an axis.
void Fill_Empty_Voxels(Real_Volume& volume, std::vector<float>& copy);

// Cross section (View_Mode 0): the image at the 50 Section_Points, bilinear in the cell of
// Image_X and Image_Y that holds each point, points outside the image clamped to its edge.
// Frame scan (View_Mode 1): Scan_Intensity(1 .. Last_Frame) = each frame's total counts after
// the intensity scale (1 logarithm of positive values, 2 square root of positive values).
void Compute_Section_Data();

// Position of the first record whose numor number is `numor`, 0 when none; when found,
// Current_Frame = 1 and Last_Frame = its number of frames.
int Find_Numor_In_List(int numor);

// Pixel and frame of the first largest count of the numor on show; Current_Frame becomes the
// frame. (1, 1) without frames or numor.
std::pair<int, int> Find_Brightest_Frame();

// Grid indices (h, k, l) of the first largest voxel, h fastest; (1, 1, 1) for an empty grid.
std::array<int, 3> Find_Brightest_Voxel();

}  // namespace vistrell::detector2d

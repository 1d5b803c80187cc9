// The arithmetic of the special mouse modes: pan, 3-D view angles, the shift and the scaling of
// selected profiles with their confirmation texts, and an excluded region of the one profile.
#pragma once

#include <string>
#include <vector>

namespace vistrell {

// A pan move to plot point (x, y): inside the plot range (bounds excluded) and active, half the
// way back from the last position is added to both ranges; (x, y) becomes the last position.
// True when the range moved.
bool Pan_Plot_Range(float x, float y);

// One move of the 3-D view drag: each angle by one degree at most (rotation -180..180 by the
// x direction, elevation 0..45 by the y direction).
void Step_View_Angles(float gx, float gy, float last_gx, float last_gy);

// The shift of the selected profiles (entry i - 1 of selected is 1 for profile i): x, the x range
// and the excluded regions by dx, y and the intensity range by dy.
void Offset_Selected_Profiles(float dx, float dy, const std::vector<int>& selected);
std::string Offset_Confirmation(float dx, float dy, const std::vector<int>& selected);

// The factor of a scaling drag from start to end (plot coordinates along the axis); false when
// the start lies at 0, where no finite factor exists.
bool Scale_Factor(float start, float end, float& factor);
// x (with the x range and the excluded regions) or y (with the intensity range and sigma)
// times factor.
void Scale_Selected_Profiles(bool x_axis, float factor, const std::vector<int>& selected);
std::string Scale_Confirmation(bool x_axis, float factor, const std::vector<int>& selected);

// With one profile loaded: its excluded regions take (low, high); false with the message when it
// has 100 already.
bool Add_Region_To_Only_Profile(float low, float high, std::string& message);

}  // namespace vistrell

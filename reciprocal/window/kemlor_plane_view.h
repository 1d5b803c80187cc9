// The reciprocal-plane plot on the kit, the title screen and the plane commands' common steps.
#pragma once

#include <string_view>

#include "math/small_types.h"

namespace reciprocal::window {

// Fits the plane into the main window and sets the kit's user units (one unit a pixel).
void Set_Plot_Units();
void Draw_Reciprocal_Plane();
void Draw_Lattice_Net(const quellix::Vec3f& u1, const quellix::Vec3f& u2, float d_min);
void Draw_Plane_Reflections();
void Draw_Intensities(int kind);
void Draw_Absences();
void Draw_Resolution_Circles();
void Draw_Axes_Legend();
void Write_Plot_Label(std::string_view text);
void Draw_Title_Screen();

// The drawing area cleared to black (the hook of the point generators' Clear_Plot_Area).
void Clear_Viewer_Area();

}  // namespace reciprocal::window

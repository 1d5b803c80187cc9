// The plot of the main window: rebuild after the loaded profiles changed, the start screen,
// the emptying of the profile table, and the 2-D graph of patterns and refinement profiles.
#pragma once

#include <string>
#include <string_view>

#include "profile_prf.h"

namespace vistrell {

// Ranges, refinement profile and tick rows, mode and menus by the number of profiles, then the
// 2-D graph; the start screen when nothing is loaded.
void Plot_ReMake();
// The start screen (program name, description, platforms, version and date) in a new bitmap.
void Reset_Plot_View();
// Empties the profile table and the lists that belong to it, with their menu and status marks.
void Clear_Loaded_Profiles();

// The 2-D graph of profiles 1..n over the data range xmin..xmax, ymin..ymax, into Plot_Bitmap and
// onto the main window; mode "log" draws ln(y).
void plot_graph2d(int n, float xmin, float xmax, float ymin, float ymax, std::string_view mode = {});

// The colour of a text drawn on the background: the colour itself when it stands out enough
// (contrast ratio 3), else darkened on a light background (lightened on a dark one), its hue kept.
// Colours are packed red + 256 green + 65536 blue.
int Readable_Text_Colour(int colour, int background);

// The legend's entry of a profile: its file name, trimmed, and for one bank of a file of several
// banks "bank" and its number.
std::string Legend_Text(const Profile_PRF_Type& profile);

// Character or marker width and height, fractions of the drawing area, of a size in thousandths.
float Symbol_Width_From_Size(const int& size);
float Symbol_Height_From_Size(const int& size);

}  // namespace vistrell

// The map window of the graphic Fourier program: its tool bars, its event loop and commands,
// the drawing of sections (contour lines, filled contours, the 3-D relief) and of the
// isosurface, and the hard copies and exports of the view.
#pragma once

namespace lunmaris::window {

// Takes over the main window until the user leaves the map view.
void Show_Map_Window();
void Redraw_Map_Section();
void Draw_Isosurface_View();
void Start_Isosurface_View();
void Reset_Map_View();
void Export_Map_PostScript();
void Export_Map_Metafile();
void Export_Map_Ascii();
void Print_Map_View();
// The level colours (kit colours 197 to 216) and the view's background and foreground (0, 120).
void Apply_View_Colours();

}  // namespace lunmaris::window

// The main plot drawn again with the current ranges, the calculation overlays, the highlights of
// found reflections and their label box, the repaint from the plot bitmap, the program stamp,
// the export into a graphic file, the print, and the recent files of the File menu.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace vistrell {

// The series graphs (contour map, 3-D graph, 3-D surface) that Redraw_Plot draws in their modes.
struct Series_Graph_Services {
  std::function<void(float xmin, float xmax, int first, int last)> draw_contour;
  std::function<void(int n, float xmin, float xmax, float ymin, float ymax, float rotation, float elevation)> draw_3d;
  std::function<void(float rotation, float elevation)> draw_surface;
};
Series_Graph_Services& Series_Graphs();

void Redraw_Plot();
void Draw_Peak_Sticks(float x1, float x2, float y1, float y2);
void Draw_Background_Points(float x1, float x2, float y1, float y2);
void Draw_Background_Marker(float x, float y, float r);
void Draw_Hkl_Gen_Sticks(float x1, float x2, float y1, float y2);
void Draw_Fitting_Markers(float x1, float x2, float y1, float y2);
// Highlights reflections idx[0..n-1] (1-based reflection numbers) on the window.
void Draw_Found_PRF_Refl(int n, const int* idx);
void Draw_Found_HKLGen_Refl(int n, const int* idx);
// A box of n text lines of up to w characters at the plot point (x, y), line 1 the lowest.
void Draw_Refl_Label_Box(float x, float y, int n, int w, const std::vector<std::string>& lines);

// The window box position of a label box (window units): moved left or down by half the window
// when it would pass the right or the top edge.
void Label_Box_Corners(float x, float y, int n, int w, float& x1, float& y1, float& x2, float& y2);

void Restore_Plot_Bitmap();
void Draw_Program_Stamp();
// Menu command 40044: dialog 122, the file, the hard copy in the chosen format.
void Export_Plot_Graphic();
// Menu command 40122: PostScript on Linux and macOS (the file's place then shown), the printer on
// Windows.
void Print_Plot();
// The information shown after a print into a PostScript file: the file's full name.
std::string Printed_File_Message(const std::string& file);
void Update_Recent_Files();

// Dialog 122 "Select Graphic Format File".
inline constexpr int Graphic_Format_Dialog = 122;
inline constexpr int Format_PS = 1020, Format_SVG = 1021, Format_Bitmap = 1022, Format_DXF = 1023, Format_CGM = 1024,
                     Format_Metafile = 1285;
void Register_Export_Dialog();

}  // namespace vistrell

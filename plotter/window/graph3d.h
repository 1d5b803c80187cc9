// The 3-D graph of loaded profiles and the 3-D surface of the series grid, each into a new
// plot bitmap shown on the main window.
#pragma once

namespace vistrell {

void Draw_Graph_3D(int n, float ylo, float yhi, float zlo, float zhi, float rotation, float elevation);
void Draw_Graph_3D_Surface(float rotation, float elevation);
// The kit's surface style code of Surface_Type 1..5 (0 outside).
int Surface_Style_Code(int surface_type);
// Makes them the series graphs of the redraw and enters the commands "Graph 3D" and
// "Graph 3D Surface".
void Install_Graph_3D();

// The contour map of the series grid (xlo, xhi, first, last kept for its mouse), its mouse
// (read-out, zoom band, button-3 reset) and its commands "Graph 2D Contour" with and without log.
void Draw_Graph_2D_Contour(float xlo, float xhi, int first, int last);
void MouseMovement_graph2dcontour();
void Install_Graph_Contour();

}  // namespace vistrell

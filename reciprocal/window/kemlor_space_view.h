// The 3-D reciprocal-lattice view on the kit: the picture painted into an off-screen bitmap and
// copied into the main window, the cell axes and boxes, and the rotation the view accumulates.
#pragma once

namespace reciprocal::window {

// Spots by depth, the axes of cell 1 and the boxes of the shown cells, into Bitmap_3D, then the
// bitmap into the main window.
void Draw_Reciprocal_3D();
// Cells numbered from 1; a cell number outside 1..N_Cells draws nothing.
void Draw_Cell_Axes(int cell);
void Draw_Cell_Edges(int cell);
void Draw_Cell_Axes_By_Depth(int cell);
// ED_Transform from the saved axes of cell 1: the rotation without the zoom.
void Update_ED_Transform();
// Bitmap_3D (re)created with the main window's client size.
void Create_Space_Bitmap();
void Destroy_Space_Bitmap();
// The spots fitted into the main window (the 3-D branch of Set_Plot_Units).
void Set_Space_Plot_Units();

}  // namespace reciprocal::window

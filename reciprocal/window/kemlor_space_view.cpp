// The 3-D view drawn through the kit from the model, the plot state and the view state.
#include "kemlor_space_view.h"

#include "graphics.h"
#include "graphics_units.h"
#include "plane_plot.h"
#include "space_navigation.h"
#include "space_view.h"
#include "viewer_model.h"
#include "windows.h"

namespace reciprocal::window {

namespace {

// Paints the 3-D view into an off-screen bitmap and then copies the finished picture into window
// 0. Set_Space_Plot_Units has to run first, as it fills Units and the Plot_Scale shared with the
// plane plot. The spots go in before the cell axes and boxes, and drawing the axes also refreshes
// the view rotation.
Plot_Units_Type Units;

// Hands the kit's drawing calls to Paint_Spots and Paint_Cell_Edges, which are given coordinates
// already in need of no window of their own.
struct Kit_Painter {
  void Colour(int value) { kit::IGrColourN(value); }
  void Disc(float x, float y, float r) { kit::IGrCircle(x, y, r); }
  void Line(float x1, float y1, float x2, float y2) {
    kit::Move_To(x1, y1);
    kit::Line_To(x2, y2);
  }
};

// Cells count from 1 and at most three are drawn, even if N_Cells is larger; the array accesses
// with cell - 1 rely on this test.
bool Valid_Cell(int cell) { return cell >= 1 && cell <= std::min(Viewer_Model.N_Cells, 3); }

const Cell_Axes_Block& Drawn_Axes(int cell) { return Viewer_Model.View_Cell_Axes[cell - 1]; }

// The block holds the origin in a[0] and a[1], then three numbers per axis from a[3] on. Axis 1
// therefore ends at the origin plus a[6], a[7].
void Draw_Axis(int cell, int axis) {
  const Cell_Axes_Block& a = Drawn_Axes(cell);
  const float s = Plane_Plot.Plot_Scale, sx = Space_View.Shift_X, sy = Space_View.Shift_Y;
  kit::IGrColourN(Space_Plot.Cell_Colours[cell - 1][axis]);
  kit::Move_To((sx + a[0]) * s, (sy + a[1]) * s);
  kit::Line_To((sx + a[0] + a[3 + 3 * axis]) * s, (sy + a[1] + a[4 + 3 * axis]) * s);
}

}  // namespace

void Set_Space_Plot_Units() {
  kit::Window_Select(0);
  Units = Space_Plot_Units(Viewer_Model, kit::Window_Info(1), kit::Window_Info(2));
  Plane_Plot.Plot_Scale = Units.Scale;
  kit::IGrUnits(Units.X_Min, Units.Y_Min, Units.X_Max, Units.Y_Max);
}

void Create_Space_Bitmap() {
  // Releases the old bitmap first, so its handle is not lost when a new one is made.
  Destroy_Space_Bitmap();
  kit::Window_Select(0);
  kit::WBitmapCreate(Space_Plot.Bitmap_3D, kit::Window_Info(1), kit::Window_Info(2));
}

void Destroy_Space_Bitmap() {
  if (Space_Plot.Bitmap_3D != 0) kit::WBitmapDestroy(Space_Plot.Bitmap_3D);
  Space_Plot.Bitmap_3D = 0;
}

void Draw_Cell_Axes(int cell) {
  if (!Valid_Cell(cell)) return;
  for (int axis = 0; axis < 3; ++axis) Draw_Axis(cell, axis);
  // Taken from cell 1 whichever cell was drawn.
  Space_Plot.View_Rotation = Axes_Times_Inverse(Drawn_Axes(1), Viewer_Model.Inverse_Orientation);
}

void Draw_Cell_Axes_By_Depth(int cell) {
  if (!Valid_Cell(cell)) return;
  for (int axis : Axes_By_Depth(Drawn_Axes(cell))) Draw_Axis(cell, axis);
}

void Draw_Cell_Edges(int cell) {
  if (!Valid_Cell(cell)) return;
  const std::size_t c = cell - 1;
  Kit_Painter painter;
  Paint_Cell_Edges(Drawn_Axes(cell), Space_Plot.Cell_Ranges[c], Space_Plot.Cell_Colours[c], Space_View.Shift_X,
                   Space_View.Shift_Y, Plane_Plot.Plot_Scale, painter);
}

void Update_ED_Transform() {
  Space_Plot.ED_Transform = Axes_Times_Inverse(Viewer_Model.Cell_Axes[0], Viewer_Model.Inverse_Orientation);
}

void Draw_Reciprocal_3D() {
  const Viewer_Model_Type& m = Viewer_Model;
  kit::Window_Select(0);
  if (Space_Plot.Bitmap_3D == 0) Create_Space_Bitmap();
  kit::IGrSelect(2, Space_Plot.Bitmap_3D);
  kit::IGrUnits(Units.X_Min, Units.Y_Min, Units.X_Max, Units.Y_Max);
  // The view's background is the black of the plane plot: the area is cleared with slot 0 black.
  const int background = kit::Palette_Get(0);
  kit::Palette_Colour(0, 0);
  kit::Clear_Area();
  // Slot 0 was black just for the clearing; other drawing gets its old colour back.
  kit::Palette_Colour(0, background);
  kit::IGrColourN(16777215);
  kit::Fill_Style(4, 3);
  Kit_Painter painter;
  if (Plane_Plot.Show_Intensities)
    Paint_Spots(m, Space_View.Shift_X, Space_View.Shift_Y, Plane_Plot.Plot_Scale, Plane_Plot.Intensity_Colours,
                Space_Plot.Depth_Order, painter);
  kit::Fill_Style(0);
  if (m.N_Cells >= 1) Draw_Cell_Axes(1);
  for (int cell = 1; cell <= std::min(m.N_Cells, 3); ++cell)
    if (Space_Plot.Show_Cell[cell - 1]) Draw_Cell_Edges(cell);
  kit::Window_Select(0);
  // Output has to return to the window before the bitmap is copied there.
  kit::IGrSelect(1, 0);
  kit::WBitmapPut(Space_Plot.Bitmap_3D, 0, 0, 0);
}

}  // namespace reciprocal::window

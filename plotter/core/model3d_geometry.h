// The 3-D model of the loaded pattern series: the window's view, light and spin settings with
// their rules, the low-pass filter of the series grid, and the surface with its axis rods, labels
// and materials, built as plain data that the window hands to the kit's 3-D module.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace vistrell {

// Packed colour: red + 256 green + 65536 blue.
constexpr int Pack_Colour(int red, int green, int blue) { return red + 256 * green + 65536 * blue; }

struct Model3D_State {
  int Render_Method = 4;  // 0 to 5, the menu's table
  float Light_Elevation = 45.0f, Light_Rotation = 0.0f, Light_Distance = 12.0f;
  float View_Elevation = 22.5f, View_Rotation = -45.0f, View_Distance = 20.0f;
  float Scale_X = 1.0f, Scale_Y = 1.0f, Scale_Z = 1.0f;
  std::array<float, 3> Eye_Position{-13.0656f, 7.6537f, 13.0656f};
  std::array<float, 3> Light_Position{0.0f, 8.4853f, 8.4853f};
  // Kept from one opening of the window to the next.
  float Spin_Step = 4.0f;
  int Model_Colour = Pack_Colour(160, 50, 192);
  int Edge_Colour = 0;
  bool Dragging = false;
  float Drag_X = 0.0f, Drag_Y = 0.0f;
};

Model3D_State& Model3D();
// The opening values of every field but Spin_Step, Model_Colour and Edge_Colour.
void Model3D_Open_State();

// Positions from the angles (degrees) and distances.
void Model3D_Eye_Update();
void Model3D_Light_Update();

// A turn by a mouse move from (x0, y0) to (x, y) in the plot units (x1, y1, x2, y2): rotation
// by (x0 - x) 180 / (x2 - x1) wrapped into -180..180, elevation by (y0 - y) 180 / (y2 - y1)
// stopped at +-89.9; the position is remembered and the eye moved.
void Model3D_Turn(float x, float y, const std::array<float, 4>& units);
// One tick of the spin timer: rotation + step, past 180 it becomes step - 180, below -180
// step + 180.
void Model3D_Spin();
// Mouse button codes 4 (distance + 1, at most 30) and 5 (distance - 1, at least 2).
void Model3D_Wheel(int code);
// The eye's elevation kept within -89.9 and +89.9.
float Model3D_Clamp_Elevation(float elevation);

// Five-point smoothing of the series grid along each pattern, then across the patterns.
void Model3D_Filter();

// A step of the kit's transform: rotation (degrees about axis 1 = x, 3 = z) or translation.
struct W3d_Step {
  bool Rotate = false;
  float Angle = 0.0f;
  int Axis = 0;
  std::array<float, 3> Shift{};
};

// A revolved axis rod: 20 profile points (radius, position along the rod) and its transform.
struct Model3D_Rod {
  std::array<float, 20> Radius{}, Position{};
  std::vector<W3d_Step> Steps;
};

// A 3-D text and the transform that puts it in place.
struct Model3D_Label {
  std::string Text;
  std::vector<W3d_Step> Steps;
};

struct Model3D_Geometry {
  int Vertex_Room = 0, Facet_Room = 0;
  std::vector<float> X, Y, Z;              // n = nx ny vertices, k = (j - 1) nx + i
  std::vector<std::array<int, 5>> Facets;  // vertex numbers from 1, closed on the first
  Model3D_Rod X_Axis, Series_Axis;         // material 6
  std::vector<Model3D_Label> Labels;       // material 6
  std::array<int, 7> Materials{};          // packed colours of materials 1 to 6
};

// The axis profile for ticks t1 to t5.
void Model3D_Axis_Profile(const std::array<float, 5>& ticks, Model3D_Rod& rod);
// A number as the labels show it: one decimal, left-adjusted.
std::string Model3D_Number(float value);

// The model of the series grid as it stands, with the state's scale factors and colours. A
// grid whose values are all equal gives a flat surface at the lowest height.
void Model3D_Build(Model3D_Geometry& model);

// The name a model is saved under: the extension of the file name (after its last ".", none in
// the directory part) becomes "w3d"; a name without one gets ".w3d".
std::string Model3D_W3d_Name(std::string_view chosen);

// The main window's mode to go back to at closing: 1 multi, 2 multi_log, 3 graph2dcontour
// (also graph_2dcontour), 4 graph2dcontour_log, 5 graph3d, 6 graph3dsurf; 0 none of them.
int Model3D_Return_Mode(std::string_view plot_mode);

// The web-site command as an argument vector: the words of the browser command (a run between
// double quotes one word), then the address; never a command line for a shell.
std::vector<std::string> Model3D_Web_Arguments(std::string_view browser, std::string_view address);

}  // namespace vistrell

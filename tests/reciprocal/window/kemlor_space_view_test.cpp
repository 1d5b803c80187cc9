// The 3-D view of the viewer on the offscreen platform: entered from the plane plot of a shipped
// monoclinic input, the spots painted by depth into the bitmap and copied to the window, drags in
// every mouse mode with the spots where the turns put them, the cell box, the switch of the
// observed reflections, a resize, and the way back to the plane plot.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "graphics_units.h"
#include "kemlor_main_window.h"
#include "kemlor_resources.h"
#include "kit_types.h"
#include "plane_plot.h"
#include "space_navigation.h"
#include "space_view.h"
#include "testing.h"
#include "viewer_model.h"
#include "windows.h"

namespace reciprocal::window {
namespace {

namespace fs = std::filesystem;
namespace kt = kit::testing;

constexpr double Deg = 3.14159265358979323846 / 180.0;

// The spot drawn last (largest z, the last of equal ones) among the visible ones.
int Front_Spot() {
  const auto& m = Viewer_Model;
  int best = -1;
  for (int i = 0; i < m.N_Spots; ++i) {
    const Spot_Type& s = m.Spots[i];
    if (!s.Inside || s.D < m.D_Min) continue;
    if (best < 0 || s.X[2] >= m.Spots[best].X[2]) best = i;
  }
  return best;
}

void Spot_Pixel(const quellix::Vec3f& x, int& px, int& py) {
  kit::Window_Select(0);
  const float s = Plane_Plot.Plot_Scale;
  kit::Units_To_Pixels((Space_View.Shift_X + x[0]) * s, (Space_View.Shift_Y + x[1]) * s, px, py);
}

// Class colour of a value over the spot list, computed here from the definition of 20 classes.
int Class_Colour(float value) {
  const auto& m = Viewer_Model;
  float lo = m.Spots[0].Value, hi = lo;
  for (int i = 0; i < m.N_Spots; ++i) {
    lo = std::min(lo, m.Spots[i].Value);
    hi = std::max(hi, m.Spots[i].Value);
  }
  const double step = std::fabs(hi - lo) / 20.0;
  int k = step > 0 ? static_cast<int>(std::lround((value - lo) / step)) : 1;
  k = std::clamp(k, 1, 20);
  return Plane_Plot.Intensity_Colours[k - 1];
}

// (x, y, z) turned about y by b then about x by a (degrees), as a drag to the right and down does.
quellix::Vec3f Turned_YX(const quellix::Vec3f& v, double b, double a) {
  const double cb = std::cos(b * Deg), sb = std::sin(b * Deg), ca = std::cos(a * Deg), sa = std::sin(a * Deg);
  // About y: x' = x cos b + z sin b, z' = -x sin b + z cos b; about x: y'' = y cos a - z' sin a, z'' = y sin a + z' cos a.
  const double x1 = v[0] * cb + v[2] * sb, z1 = -v[0] * sb + v[2] * cb;
  const double y2 = v[1] * ca - z1 * sa, z2 = v[1] * sa + z1 * ca;
  return {static_cast<float>(x1), static_cast<float>(y2), static_cast<float>(z2)};
}

TEST(Kemlor_Space_View, DrawsTheSpotsByDepthAndFollowsDragsInEveryMode) {
  const fs::path root = fs::temp_directory_path() / ("kemlor_space_" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  fs::copy_file(TARNVALE_SOURCE_DIR "/fuzz/corpus/structure_import/mono.xtd", root / "mono.xtd");
  const fs::path saved = fs::current_path();
  kit::Kit_Init();
  Open_Viewer_Window();
  bool plot_3d = false, rotate_mode = false, observed_on = false, bitmap_made = false;
  int row2 = 0, spots = 0, front_pixel = -1, front_expected = -2, front_in_bitmap = -3;
  double turn_error = 1e9;
  int turned_pixel = -1, turned_expected = -2;
  float shift_before = 0, shift_after = 0, scale = 0, zoom = 0;
  int box_pixel = -1, hidden_pixel = -1, expose_pixel = -2, after_resize = -1, centre_mode = 0;
  bool back_2d = false;
  int row2_back = 0, bitmap_after = -1;
  std::vector<quellix::Vec3f> before;
  int width = 0, height = 0;
  kt::Script_Begin();
  kt::Script_Step([&] { kt::Choose_Menu(0, Cmd_Open); });
  kt::Script_Step([&] { kt::Answer_File((root / "mono.xtd").string()); });
  kt::Script_Step([&] { kt::Choose_Menu(0, Cmd_View_3D); });
  kt::Script_Step([&] {
    plot_3d = Window_State.Plot_3D && !Window_State.Plot_2D;
    row2 = kt::Toolbar_In_Row(0, 2);
    rotate_mode = Space_View.Rotate_XY_Mode && kt::Toolbar_Button_Checked(0, Cmd_Rotate_XY);
    observed_on = Plane_Plot.Show_Intensities;
    bitmap_made = Space_Plot.Bitmap_3D != 0;
    spots = Viewer_Model.N_Spots;
    ASSERT_GT(spots, 10);
    const int f = Front_Spot();
    ASSERT_GE(f, 0);
    int px = 0, py = 0;
    Spot_Pixel(Viewer_Model.Spots[f].X, px, py);
    front_pixel = kt::Pixel(0, px, py);
    front_in_bitmap = kt::Bitmap_Pixel(Space_Plot.Bitmap_3D, px, py);
    front_expected = Class_Colour(Viewer_Model.Spots[f].Value);
    before.clear();
    for (int i = 0; i < Viewer_Model.N_Spots; ++i) before.push_back(Viewer_Model.Spots[i].X);
    kit::Window_Select(0);
    width = kit::Window_Info(1);
    height = kit::Window_Info(2);
    kt::Mouse_Press(0, 200, 200, kit::Left_Button);
  });
  kt::Script_Step([&] { kt::Mouse_Move(0, 250, 220, kit::Left_Bit); });
  kt::Script_Step([&] {
    kt::Mouse_Release(0, 250, 220, kit::Left_Button);
    // 50 pixels right and 20 down: about y by 180 * 50 / W, then about x by 20 * 180 / H.
    const double b = 180.0 / width * 50, a = 20 * (180.0 / height);
    turn_error = 0;
    for (int i = 0; i < Viewer_Model.N_Spots; ++i) {
      const quellix::Vec3f e = Turned_YX(before[i], b, a);
      for (int k = 0; k < 3; ++k)
        turn_error = std::max(turn_error, std::fabs(double(e[k]) - Viewer_Model.Spots[i].X[k]));
    }
    const int f = Front_Spot();
    int px = 0, py = 0;
    Spot_Pixel(Viewer_Model.Spots[f].X, px, py);
    turned_pixel = kt::Pixel(0, px, py);
    turned_expected = Class_Colour(Viewer_Model.Spots[f].Value);
    kt::Choose_Menu(0, Cmd_Translate);
  });
  kt::Script_Step([&] {
    shift_before = Space_View.Shift_X;
    scale = Plane_Plot.Plot_Scale;
    kt::Mouse_Press(0, 100, 100, kit::Left_Button);
  });
  kt::Script_Step([&] { kt::Mouse_Move(0, 130, 100, kit::Left_Bit); });
  kt::Script_Step([&] {
    kt::Mouse_Release(0, 130, 100, kit::Left_Button);
    shift_after = Space_View.Shift_X;
    kt::Choose_Menu(0, Cmd_Zoom);
  });
  kt::Script_Step([&] { kt::Mouse_Press(0, 100, 300, kit::Left_Button); });
  for (int step = 1; step <= 5; ++step)
    kt::Script_Step([&, step] { kt::Mouse_Move(0, 100, 300 - 4 * step, kit::Left_Bit); });
  kt::Script_Step([&] {
    kt::Mouse_Release(0, 100, 280, kit::Left_Button);
    zoom = Space_View.Zoom_Factor;
    kt::Choose_Menu(0, Cmd_New_Centre);
  });
  kt::Script_Step([&] {
    centre_mode = Space_View.Rotate_XY_Mode && Space_View.Shift_X == 0.0f ? 1 : 0;
    kt::Choose_Menu(0, Cmd_Reciprocal_Cell);
  });
  kt::Script_Step([&] {
    // The middle of the a* edge from P(0, 1, 0) to P(1, 1, 0) of cell 1's box, in the a* colour.
    const auto& a = Viewer_Model.View_Cell_Axes[0];
    const quellix::Vec3f mid{0.5f * a[3] + a[6], 0.5f * a[4] + a[7], 0};
    int px = 0, py = 0;
    Spot_Pixel(mid, px, py);
    // A line of one pixel: the probe looks at the pixel and its neighbours.
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        if (kt::Pixel(0, px + dx, py + dy) == Space_Plot.Cell_Colours[0][0]) box_pixel = Space_Plot.Cell_Colours[0][0];
    ASSERT_TRUE(kt::Save_Screen_Picture(0, KEMLOR_PICTURE_DIR "/kemlor_space_view.png", false));
    kt::Choose_Menu(0, Cmd_Reciprocal_Cell);
  });
  kt::Script_Step([&] { kt::Choose_Menu(0, Cmd_Observed); });
  kt::Script_Step([&] {
    // The switch off leaves the front spot's place dark.
    const int f = Front_Spot();
    int px = 0, py = 0;
    Spot_Pixel(Viewer_Model.Spots[f].X, px, py);
    hidden_pixel = kt::Pixel(0, px, py);
    kt::Choose_Menu(0, Cmd_Observed);
  });
  kt::Script_Step([&] {
    const int f = Front_Spot();
    int px = 0, py = 0;
    Spot_Pixel(Viewer_Model.Spots[f].X, px, py);
    expose_pixel = kt::Pixel(0, px, py);
    kt::Resize_Window(0, width - 100, height - 60);
  });
  kt::Script_Step([&] {
    after_resize = kt::Bitmap_Pixel(Space_Plot.Bitmap_3D, width - 101, height - 61) >= 0 &&
                           kt::Bitmap_Pixel(Space_Plot.Bitmap_3D, width - 99, height - 59) < 0
                       ? 1
                       : 0;
    kt::Choose_Menu(0, Cmd_View_2D);
  });
  kt::Script_Step([&] {
    back_2d = Window_State.Plot_2D && !Window_State.Plot_3D;
    row2_back = kt::Toolbar_In_Row(0, 2);
    bitmap_after = Space_Plot.Bitmap_3D;
    kt::Choose_Menu(0, Cmd_Exit);
  });
  Run_Event_Loop();
  kt::Script_End();
  kit::Kit_Close();
  fs::current_path(saved);
  fs::remove_all(root);
  EXPECT_TRUE(plot_3d);
  EXPECT_EQ(row2, Space_Toolbar);
  EXPECT_TRUE(rotate_mode);
  EXPECT_TRUE(observed_on);
  EXPECT_TRUE(bitmap_made);
  EXPECT_EQ(front_pixel, front_expected) << "the nearest spot is painted last in its class colour";
  EXPECT_EQ(front_in_bitmap, front_expected);
  EXPECT_LT(turn_error, 1e-5);
  EXPECT_EQ(turned_pixel, turned_expected);
  EXPECT_NEAR(shift_after - shift_before, 30.0f / scale, 1e-4f);
  EXPECT_NEAR(zoom, 1.61051f, 1e-4f);
  EXPECT_EQ(centre_mode, 1);
  EXPECT_EQ(box_pixel, Space_Plot.Cell_Colours[0][0]);
  EXPECT_EQ(hidden_pixel, 0);
  EXPECT_NE(expose_pixel, 0);
  EXPECT_EQ(after_resize, 1) << "the bitmap has the new size";
  EXPECT_TRUE(back_2d);
  EXPECT_EQ(row2_back, Plane_Toolbar);
  EXPECT_EQ(bitmap_after, 0);
}

// A drag of 50 pixels right and 20 down in a 600 x 500 view turns every spot by the matrix numpy
// computes for it (scripts/reference/gen_kemlor_drag_reference.py); in the z mode a drag turns them about z.
TEST(Kemlor_Space_View, ScriptedDragTurnsTheSpotsAsNumpyDoes) {
  std::ifstream in(TARNVALE_SOURCE_DIR "/tests/data/reciprocal/drag_rotation.txt");
  std::string comment;
  std::getline(in, comment);
  double turn[3][3];
  for (auto& row : turn)
    for (double& v : row) in >> v;
  ASSERT_TRUE(in.good());
  const fs::path root = fs::temp_directory_path() / ("kemlor_drag_" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  fs::copy_file(TARNVALE_SOURCE_DIR "/fuzz/corpus/structure_import/mono.xtd", root / "mono.xtd");
  const fs::path saved = fs::current_path();
  kit::Kit_Init();
  Open_Viewer_Window();
  std::vector<quellix::Vec3f> before;
  int width = 0, height = 0;
  double error = 1e9, z_error = 1e9;
  kt::Script_Begin();
  kt::Script_Step([] { kt::Choose_Menu(0, Cmd_Open); });
  kt::Script_Step([&] { kt::Answer_File((root / "mono.xtd").string()); });
  kt::Script_Step([] { kt::Choose_Menu(0, Cmd_View_3D); });
  // With both tool-bar rows shown: the drawing area of the reference.
  kt::Script_Step([] { kt::Resize_Window(0, 600, 500); });
  kt::Script_Step([&] {
    kit::Window_Select(0);
    width = kit::Window_Info(1);
    height = kit::Window_Info(2);
    for (int i = 0; i < Viewer_Model.N_Spots; ++i) before.push_back(Viewer_Model.Spots[i].X);
    kt::Mouse_Press(0, 300, 250, kit::Left_Button);
  });
  kt::Script_Step([] { kt::Mouse_Move(0, 350, 270, kit::Left_Bit); });
  kt::Script_Step([&] {
    kt::Mouse_Release(0, 350, 270, kit::Left_Button);
    error = 0;
    for (int i = 0; i < Viewer_Model.N_Spots; ++i)
      for (int r = 0; r < 3; ++r) {
        const auto& x = before[i];
        const double expected = turn[r][0] * x[0] + turn[r][1] * x[1] + turn[r][2] * x[2];
        error = std::max(error, std::fabs(expected - Viewer_Model.Spots[i].X[r]));
      }
    before.clear();
    for (int i = 0; i < Viewer_Model.N_Spots; ++i) before.push_back(Viewer_Model.Spots[i].X);
    kt::Choose_Menu(0, Cmd_Rotate_Z);
  });
  // About z: 60 pixels right turn by 18 degrees; the vertical move does nothing.
  kt::Script_Step([] { kt::Mouse_Press(0, 300, 250, kit::Left_Button); });
  kt::Script_Step([] { kt::Mouse_Move(0, 360, 290, kit::Left_Bit); });
  kt::Script_Step([&] {
    kt::Mouse_Release(0, 360, 290, kit::Left_Button);
    const double c = std::cos(18.0 * Deg), s = std::sin(18.0 * Deg);
    z_error = 0;
    for (int i = 0; i < Viewer_Model.N_Spots; ++i) {
      const auto& x = before[i];
      const double e[3] = {c * x[0] - s * x[1], s * x[0] + c * x[1], x[2]};
      for (int r = 0; r < 3; ++r) z_error = std::max(z_error, std::fabs(e[r] - Viewer_Model.Spots[i].X[r]));
    }
    kt::Choose_Menu(0, Cmd_Exit);
  });
  Run_Event_Loop();
  kt::Script_End();
  kit::Kit_Close();
  fs::current_path(saved);
  fs::remove_all(root);
  ASSERT_EQ(width, 600);
  ASSERT_EQ(height, 500);
  ASSERT_GT(before.size(), 10u);
  EXPECT_LT(error, 2e-5);
  EXPECT_LT(z_error, 2e-5);
}

}  // namespace
}  // namespace reciprocal::window

// The intensity map of the viewer on the offscreen platform: a shipped monoclinic input with
// measured intensities around 110, a pick and a right click open the map window with its title
// and contours, a drag in it turns the surface, and a right click on another reflection redraws
// the same window under a new title.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "graphics_units.h"
#include "kemlor_main_window.h"
#include "kemlor_resources.h"
#include "kit_types.h"
#include "plane_plot.h"
#include "testing.h"
#include "viewer_model.h"
#include "windows.h"

namespace reciprocal::window {
namespace {

namespace fs = std::filesystem;
namespace kt = kit::testing;

int Node_Of(int h, int k, int l) {
  const auto& ref = Viewer_Model.Plane_Reflections.Ref;
  for (int i = 0; i < Viewer_Model.Plane_Reflections.Nref; ++i)
    if (ref[i].H == quellix::Vec3i{h, k, l}) return i;
  return -1;
}

void Node_Pixel(int node, int& px, int& py) {
  const quellix::Vec3f& x = Viewer_Model.Plane_Coords[node];
  kit::Window_Select(0);
  kit::Units_To_Pixels(x[0] * Plane_Plot.Plot_Scale, x[1] * Plane_Plot.Plot_Scale, px, py);
}

int Lit_Pixels(int window) {
  int lit = 0;
  for (int y = 0; y < 400; y += 2)
    for (int x = 0; x < 400; x += 2) lit += kt::Pixel(window, x, y) > 0;
  return lit;
}

TEST(Kemlor_Map, RightClickShowsTheMapOfThePickedReflectionAndADragTurnsItsSurface) {
  const fs::path root = fs::temp_directory_path() / ("kemlor_map_" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  {
    std::ifstream in(TARNVALE_SOURCE_DIR "/fuzz/corpus/structure_import/mono.xtd");
    std::ofstream out(root / "mono.xtd");
    out << in.rdbuf() << "REFFIL meas.ref\n";
    // A peak at 110 sampled on a 0.1 mesh of the hk0 plane, and a flat patch around 300.
    std::ofstream ref(root / "meas.ref");
    for (int i = -5; i <= 5; ++i)
      for (int j = -5; j <= 5; ++j)
        ref << 1 + 0.1 * i << ' ' << 1 + 0.1 * j << " 0 " << 100.0 * std::exp(-0.1 * (i * i + j * j)) << '\n';
    ref << "3 0 0 7\n3.1 0.2 0 7\n";
  }
  const fs::path saved = fs::current_path();
  kit::Kit_Init();
  Open_Viewer_Window();
  int map_window = -1, same_window = -2, lit = 0, lit_blank = -1;
  std::string title, title_second;
  float rotation = 99, tilt = 99;
  kt::Script_Begin();
  kt::Script_Step([&] { kt::Choose_Menu(0, Cmd_Open); });
  kt::Script_Step([&] { kt::Answer_File((root / "mono.xtd").string()); });
  kt::Script_Step([&] {
    ASSERT_EQ(Viewer_Model.N_Measured, 123);
    int px = 0, py = 0;
    Node_Pixel(Node_Of(1, 1, 0), px, py);
    kt::Mouse_Press(0, px, py, kit::Left_Button);
    kt::Mouse_Release(0, px, py, kit::Left_Button);
  });
  kt::Script_Step([&] {
    int px = 0, py = 0;
    Node_Pixel(Node_Of(1, 1, 0), px, py);
    kt::Mouse_Press(0, px, py, kit::Right_Button);
    kt::Mouse_Release(0, px, py, kit::Right_Button);
  });
  kt::Script_Step([&] {
    map_window = Window_State.Map_Window;
    ASSERT_GE(map_window, 1);
    title = kt::Window_Title_Of(map_window);
    lit = Lit_Pixels(map_window);
    ASSERT_TRUE(kt::Save_Screen_Picture(map_window, KEMLOR_PICTURE_DIR "/kemlor_map_contours.png", false));
    // The pointer rests on 110 before the drag, so that the surface is that of 110.
    int px = 0, py = 0;
    Node_Pixel(Node_Of(1, 1, 0), px, py);
    kt::Mouse_Move(0, px, py);
  });
  kt::Script_Step([&] { kt::Mouse_Press(map_window, 200, 200, kit::Left_Button); });
  kt::Script_Step([&] { kt::Mouse_Move(map_window, 200, 190, kit::Left_Bit); });
  kt::Script_Step([&] { kt::Mouse_Move(map_window, 200, 180, kit::Left_Bit); });
  kt::Script_Step([&] {
    kt::Mouse_Release(map_window, 200, 180, kit::Left_Button);
    rotation = Window_State.Surface_Rotation;
    tilt = Window_State.Surface_Tilt;
    ASSERT_TRUE(kt::Save_Screen_Picture(map_window, KEMLOR_PICTURE_DIR "/kemlor_map_surface.png", false));
    // Pick 300 and ask for its map: the same window, a new title; equal intensities leave it blank.
    int px = 0, py = 0;
    Node_Pixel(Node_Of(3, 0, 0), px, py);
    kt::Mouse_Press(0, px, py, kit::Left_Button);
    kt::Mouse_Release(0, px, py, kit::Left_Button);
  });
  kt::Script_Step([&] {
    int px = 0, py = 0;
    Node_Pixel(Node_Of(3, 0, 0), px, py);
    kt::Mouse_Press(0, px, py, kit::Right_Button);
  });
  kt::Script_Step([&] {
    same_window = Window_State.Map_Window;
    title_second = kt::Window_Title_Of(same_window);
    lit_blank = Lit_Pixels(same_window);
    kt::Close_Window(same_window);
  });
  kt::Script_Step([&] { kt::Choose_Menu(0, Cmd_Exit); });
  Run_Event_Loop();
  kt::Script_End();
  const int map_after_close = Window_State.Map_Window;
  kit::Kit_Close();
  fs::current_path(saved);
  fs::remove_all(root);
  EXPECT_EQ(title, "HKL 1  1  0");
  EXPECT_GT(lit, 100) << "contours drawn";
  // Upward moves in plot units: the tilt grows; no horizontal move: the rotation falls.
  EXPECT_FLOAT_EQ(tilt, 26.5f);
  EXPECT_FLOAT_EQ(rotation, -4.0f);
  EXPECT_EQ(same_window, map_window);
  EXPECT_EQ(title_second, "HKL 3  0  0");
  EXPECT_EQ(lit_blank, 0) << "equal intensities: a blank map";
  EXPECT_EQ(map_after_close, -1);
}

}  // namespace
}  // namespace reciprocal::window

// The 2-D viewer's 3-D surface of a detector zone on a real X window (xvfb, Mesa's software
// renderer): the surface renders in its colour, a drag of 100 pixels to the left in a window 600
// pixels wide turns it by 30 degrees about the y axis, the wheel moves the eye within 10 .. 500,
// a zone too small only shows its box, and closing the window ends the loop.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "detector2d_window.h"
#include "detector_panel.h"
#include "detector_state.h"
#include "message_box.h"
#include "messages/message_boxes.h"
#include "plotter_state.h"
#include "testing.h"
#include "opengl.h"
#include "windows.h"

namespace {

namespace kt = kit::testing;
namespace d2 = vistrell::detector2d;

class Surface_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    vistrell::Reset_Plotter_State();
    d2::Reset_Detector_State();
    kit::Kit_Init();
    quellix::messages::Set_Message_Backend(kit::Window_Message_Backend());
    kit::WindowOpen({.Width = 300, .Height = 200, .Title = "main"});
    d2::Select_Instrument(3);  // 32 x 32
    d2::Detector2D_State& d = d2::Detector_State();
    for (int r = 1; r <= 32; ++r)
      for (int c = 1; c <= 32; ++c)
        d.Image(c, r) = 20.0f * std::exp(-((c - 16.0f) * (c - 16.0f) + (r - 16.0f) * (r - 16.0f)) / 20.0f);
    vistrell::Plotter_State& s = vistrell::State();
    s.X_Plot_Min = 4, s.X_Plot_Max = 28, s.Y_Plot_Min = 4, s.Y_Plot_Max = 28;
    kit::WindowOpenChild(d.Surface_Window, {.Flags = 7, .Width = 600, .Height = 300, .Title = "3D Plot"});
    kt::Idle(50);
  }
  void TearDown() override {
    kt::Script_End();
    kit::Kit_Close();
    vistrell::Reset_Plotter_State();
    d2::Reset_Detector_State();
  }
};

TEST_F(Surface_Test, RendersTurnsAndCloses) {
  d2::Detector2D_State& d = d2::Detector_State();
  const int window = d.Surface_Window;
  int blue = 0, width = 0;
  float after_wheel = 0;
  kt::Script_Begin([] {});
  kt::Script_Step([&] {
    width = kit::Window_Info(1);
    for (int y = 0; y < 300; y += 3)
      for (int x = 0; x < 600; x += 3) {
        const int p = kt::Pixel(window, x, y);
        if ((p >> 16 & 255) > 100 && (p & 255) < 60) ++blue;
      }
    kt::Mouse_Press(window, 300, 150, 1);
  });
  kt::Script_Step([&] { kt::Mouse_Move(window, 200, 150, 1); });
  kt::Script_Step([&] { kt::Mouse_Release(window, 200, 150, 1); });
  kt::Script_Step([&] {
    for (int k = 0; k < 20; ++k) kt::Mouse_Wheel(window, 300, 150, true);
  });
  kt::Script_Step([&] {
    after_wheel = vistrell::Surface_Eye_Distance();
    kt::Close_Window(window);
  });
  vistrell::Plot_Zone_Surface_3D();
  kt::Script_End();
  EXPECT_GT(blue, 50);
  const auto& m = vistrell::Surface_View_Matrix();
  // A turn about y: the x axis goes to (cos a, 0, -sin a) or (cos a, 0, sin a).
  EXPECT_NEAR(std::acos(std::clamp(m[0], -1.0f, 1.0f)) * 180.0 / M_PI, 30.0, 0.5) << width;
  EXPECT_NEAR(m[5], 1.0f, 1e-5);
  EXPECT_EQ(after_wheel, 10.0f);
  EXPECT_EQ(d.Surface_Window, -1);
  EXPECT_FALSE(kt::Window_Exists(window));
}

TEST_F(Surface_Test, TooSmallAZoneShowsTheBoxAndKeepsTheWindow) {
  d2::Detector2D_State& d = d2::Detector_State();
  vistrell::State().X_Plot_Min = 5, vistrell::State().X_Plot_Max = 7;  // 3 by 25 pixels
  std::string text;
  kt::Script_Begin([] {});
  kt::Script_Step([&] {
    text = kt::Box_Text();
    kt::Answer_Box(1);
  });
  vistrell::Plot_Zone_Surface_3D();
  kt::Script_End();
  EXPECT_EQ(text, "You need to increase the zone to PLOT");
  EXPECT_GT(d.Surface_Window, 0);
  kit::WglSelect(0);
}

}  // namespace

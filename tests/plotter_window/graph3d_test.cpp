// The 3-D graph and the 3-D surface from their commands: mode, angles, the pictures (kept in the
// build folder), and the refusal of a series that is too short.
#include <cmath>
#include <string>
#include <vector>

#include "graph3d.h"
#include "graphics.h"
#include "pictures.h"
#include "plot_view.h"
#include "plotter_fixture.h"
#include "root_handler.h"

using namespace vistrell;
namespace kt = kit::testing;

namespace {

class Graph3D_Test : public plotter_test::Plotter_Test {
 protected:
  // n patterns of a Gaussian peak moving with temperature.
  void Load(int n) {
    Start({});
    kt::Resize_Window(0, 1200, 800);
    Plotter_State& s = State();
    for (int k = 1; k <= n; ++k) {
      Diffraction_Pattern& p = s.PAT[static_cast<std::size_t>(k)];
      for (int i = 0; i <= 100; ++i) {
        const float x = 20.0f + 0.2f * static_cast<float>(i);
        const float c = 25.0f + 0.5f * static_cast<float>(k);
        p.x.push_back(x);
        p.y.push_back(50.0f + 900.0f * std::exp(-(x - c) * (x - c) / 0.5f));
      }
      p.n_points = 101;
      p.alloc_x = p.alloc_y = true;
      p.x_min = 20.0f, p.x_max = 40.0f, p.y_min = 50.0f, p.y_max = 950.0f;
      p.t_sample = 10.0f * static_cast<float>(k);
      p.scat_var = "2theta";
      s.Prf_Profiles[static_cast<std::size_t>(k)].kind = "DATA";
      s.Prf_Profiles[static_cast<std::size_t>(k)].file_name = "t" + std::to_string(k) + ".dat";
    }
    s.nperfiles = n;
    s.Xspace = "2theta";
    s.X_Title = "2theta (deg)";
    Plot_ReMake();
  }
  void Send(int id, std::function<void()> step = {}) {
    kt::Script_Begin([] {});
    if (step) kt::Script_Step(step);
    State().Event_Type = kit::Menu_Select;
    State().Event_Message.Command_Value = id;
    Ihand_WinRoot();
    kt::Script_End();
  }
  void Save(const char* name) {
    kit::IGrSelect(2, State().Plot_Bitmap);
    EXPECT_TRUE(kit::IGrSaveImage((plotter_test::Build_Folder() / name).string()));
  }
};

}  // namespace

TEST_F(Graph3D_Test, GraphAndSurfaceFromTheirCommands) {
  Load(13);
  Plotter_State& s = State();
  s.View_Rotation = 50.0f;
  Send(40028);
  EXPECT_EQ(s.Plot_Mode, "graph3d");
  EXPECT_EQ(s.View_Rotation, 0.0f);
  EXPECT_EQ(s.View_Elevation, 22.0f);
  EXPECT_EQ(kt::Bitmap_Pixel(s.Plot_Bitmap, 3, 3), s.Graph3D_Background);
  // Seen edge-on (rotation 0) each profile is an upright line at its depth; the 13th, the last,
  // at the right of the frame, takes the colour of style 1.
  kit::Window_Select(0);
  const int middle = kit::Window_Info(2) / 2;
  int rightmost = -1;
  for (int x = kit::Window_Info(1) - 1; x >= 0 && rightmost < 0; --x) {
    const int c = kt::Bitmap_Pixel(s.Plot_Bitmap, x, middle);
    if (c != s.Graph3D_Background && c > 1) rightmost = c;  // not the frame (colour 1)
  }
  EXPECT_EQ(rightmost, s.Default_Profile_Styles[1].line_colour);
  Save("vistrell_graph3d.png");

  Send(40125);
  EXPECT_EQ(s.Plot_Mode, "graph3dsurf");
  EXPECT_EQ(s.Grid_Y_Title, "Temperature");
  EXPECT_EQ(s.Grid_Y.size(), 13u);
  EXPECT_EQ(kt::Bitmap_Pixel(s.Plot_Bitmap, 3, 3), s.Surface_Background);
  Save("vistrell_surface.png");
  EXPECT_EQ(Surface_Style_Code(1), 2065);
  EXPECT_EQ(Surface_Style_Code(3), 33);
}

TEST_F(Graph3D_Test, TooShortASeriesIsRefused) {
  Load(3);
  std::string box;
  Send(40125, [&] {
    box = kt::Box_Text();
    kt::Answer_Box(1);
  });
  EXPECT_EQ(box, "ERROR: Data points along Y < 4");
  EXPECT_NE(State().Plot_Mode, "graph3dsurf");
}

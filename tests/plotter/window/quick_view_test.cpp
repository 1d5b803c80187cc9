// The Quick View window on a directory of profile files and a broken one: the count, the labels,
// the "Attention" box, the step buttons, the zoom kept while stepping, the profile added to the
// main window (asked when one is loaded), and its picture in the build folder.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "events.h"
#include "graphics.h"
#include "menus.h"
#include "pictures.h"
#include "plotter_fixture.h"
#include "quick_view.h"
#include "quick_view_window.h"
#include "root_handler.h"

using namespace vistrell;
namespace kt = kit::testing;
namespace fs = std::filesystem;

namespace {

class Quick_View_Window_Test : public plotter_test::Plotter_Test {
 protected:
  void Command(int window, int id, std::vector<std::function<void()>> steps = {}) {
    kt::Script_Begin([] {});
    for (auto& step : steps) kt::Script_Step(std::move(step));
    Plotter_State& s = State();
    s.Event_Type = kit::Menu_Select;
    s.Event_Message.Command_Value = id;
    s.Event_Window = window;
    if (window == 0) Ihand_WinRoot();
    else ihand_winqvprf();
    kt::Script_End();
  }
};

}  // namespace

TEST_F(Quick_View_Window_Test, BrowseStepZoomAndAddToTheMainWindow) {
  Start({});
  const fs::path dir = home_ / "profiles";
  fs::create_directories(dir);
  const fs::path data = fs::path(TARNVALE_SOURCE_DIR) / "tests/data/plotter/prf";
  fs::copy_file(data / "eight_2theta_3phase.prf", dir / "a.prf");
  fs::copy_file(data / "eight_2theta_3phase.prf", dir / "b.prf");
  std::ofstream(dir / "c.prf") << "broken\n";
  Plotter_State& s = State();
  Command(0, 40030);
  ASSERT_TRUE(s.Quick_View_Open);
  const int qv = s.Quick_View_Window_Handle;
  EXPECT_EQ(kt::Window_Title_Of(qv), "Quick View PRF Window");
  EXPECT_EQ(kit::WMenuGetState(40030, kit::Item_Enabled), 0);

  std::string attention, title;
  Command(qv, 40127,
          {[&] { kt::Answer_File(dir.string()); },
           [&] {
             title = kt::Box_Title();
             attention = kt::Box_Text();
             kt::Answer_Box(1);
           }});
  EXPECT_EQ(title, "Attention");
  EXPECT_EQ(attention, "Unkown format files:\n\nc.prf");
  ASSERT_EQ(s.Quick_View_Count, 2);
  EXPECT_EQ(s.Quick_View_Index, 1);
  EXPECT_NE(s.Quick_View_Files[1].temperature.find("Temperature:"), std::string::npos);
  EXPECT_FALSE(kt::Toolbar_Button_Enabled(qv, 40103));
  EXPECT_TRUE(kt::Toolbar_Button_Enabled(qv, 40131));
  kit::IGrSelect(2, s.Quick_View_Bitmap);
  EXPECT_TRUE(kit::IGrSaveImage((plotter_test::Build_Folder() / "vistrell_quick_view.png").string()));
  // The reflection ticks are drawn in green.
  auto green_pixels = [&] {
    kit::Window_Select(s.Quick_View_Window_Handle);
    const int bw = kit::Window_Info(1), bh = kit::Window_Info(2);
    int count = 0;
    for (int y = 0; y < bh; ++y)
      for (int x = 0; x < bw; ++x) count += kt::Bitmap_Pixel(s.Quick_View_Bitmap, x, y) == 128 * 256;
    return count;
  };
  EXPECT_GT(green_pixels(), 10);

  // A zoom by a drag (from 0.3 to 0.5 of the width), then the next file keeps it.
  kit::Window_Select(qv);
  const int w = kit::Window_Info(1), h = kit::Window_Info(2);
  auto mouse = [&](int type, int button, int px, int py) {
    s.Event_Type = type;
    s.Event_Message.Command_Value = button;
    s.Event_Message.Pixel_X = px;
    s.Event_Message.Pixel_Y = py;
    ihand_winqvprf();
  };
  mouse(kit::Mouse_Button_Down, 1, w * 3 / 10, h / 2);
  mouse(kit::Mouse_Move, 1, w / 2, h * 3 / 10);
  mouse(kit::Mouse_Button_Up, 1, w / 2, h * 3 / 10);
  kit::Window_Select(qv);
  Command(qv, 40131);
  EXPECT_EQ(s.Quick_View_Index, 2);
  EXPECT_TRUE(kt::Toolbar_Button_Enabled(qv, 40103));
  EXPECT_FALSE(kt::Toolbar_Button_Enabled(qv, 40131));
  // The displayed range is the zoom, narrower than the whole profile.
  float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  Quick_View_Displayed_Range(x1, x2, y1, y2);
  const float span = s.Quick_View_Pattern.x.back() - s.Quick_View_Pattern.x.front();
  EXPECT_LT(x2 - x1, 0.5f * span);
  EXPECT_GT(x1, s.Quick_View_Pattern.x.front());

  // Into the main window, then again: asked, and "No" keeps the count.
  Command(qv, 40126);
  EXPECT_EQ(s.nperfiles, 1);
  EXPECT_TRUE(s.Prf_Loaded);
  std::string question;
  Command(qv, 40126, {[&] {
            question = kt::Box_Text();
            kt::Answer_Box(2);
          }});
  EXPECT_EQ(question.substr(0, 38), "The main window contain a PRF profile:");
  EXPECT_EQ(s.nperfiles, 1);

  // A high background (the difference base above zero) keeps the ticks inside the plot.
  Diffraction_Pattern& shown = s.Quick_View_Pattern;
  const float lift = 20.0f * *std::max_element(shown.y.begin(), shown.y.end());
  for (float& v : shown.y) v += lift;
  for (float& v : shown.calc) v += lift;
  Quick_View_Full_Range(x1, x2, y1, y2);
  ASSERT_GT(y1, 0.0f);
  kt::Resize_Window(qv, 900, 600);
  Draw_Quick_View_Plot(x1, x2, y1, y2);
  EXPECT_GT(green_pixels(), 20);
  kit::IGrSelect(2, s.Quick_View_Bitmap);
  EXPECT_TRUE(kit::IGrSaveImage((plotter_test::Build_Folder() / "vistrell_quick_view_background.png").string()));

  Command(qv, 40114);
  EXPECT_FALSE(s.Quick_View_Open);
  EXPECT_EQ(kit::WMenuGetState(40030, kit::Item_Enabled), 1);
}

// The main plot's mouse driven by pointer events: read-out, zoom in both directions, click
// versus zoom, button-3 reset, the exclusive-or band, the live PRF search with the click list,
// the pointed pattern and a calculation-mode pick; the excluded region over several profiles.
#include <algorithm>
#include <string>
#include <vector>

#include "dialogs.h"
#include "events.h"
#include "graphics.h"
#include "mouse_plot.h"
#include "plot_redraw.h"
#include "plot_view.h"
#include "plotter_fixture.h"
#include "root_handler.h"
#include "run_dialogs.h"

using namespace vistrell;
namespace kt = kit::testing;

namespace {

class Mouse_Plot_Test : public plotter_test::Plotter_Test {
 protected:
  void Load(int count, bool prf) {
    Start({});
    kt::Resize_Window(0, 1200, 800);
    Plotter_State& s = State();
    for (int k = 1; k <= count; ++k) {
      Diffraction_Pattern& p = s.PAT[k];
      for (int i = 0; i <= 20; ++i) {
        p.x.push_back(10.0f + 0.5f * static_cast<float>(i));
        p.y.push_back(100.0f * static_cast<float>(k) + (i == 10 ? 300.0f : 0.0f));
      }
      p.n_points = 21;
      p.alloc_x = p.alloc_y = true;
      p.x_min = 10.0f, p.x_max = 20.0f;
      p.y_min = 100.0f * static_cast<float>(k), p.y_max = p.y_min + 300.0f;
      p.scat_var = "2theta";
      s.Prf_Profiles[k].kind = "DATA";
      s.Prf_Profiles[k].file_name = "p" + std::to_string(k) + ".dat";
    }
    if (prf) {
      Profile_PRF_Type& r = s.Prf_Profiles[1];
      r.kind = "PRF";
      r.n_phases = 1;
      r.n_refl = 2;
      r.refl_pos = std::vector<float>{15.0f, 18.0f};
      r.refl_phase = std::vector<int>{1, 1};
      r.refl_code = std::vector<int>{1, 1};
      r.refl_label = std::vector<std::string>{"(1 1 1)  Nuc.", "(2 0 0)  Nuc."};
      s.PAT[1].calc = s.PAT[1].y;
      s.PAT[1].alloc_calc = true;
    }
    s.nperfiles = count;
    Plot_ReMake();
    kt::Idle(50);  // the tool bars of the mode take their place, then the plot fits the area left
    Plot_ReMake();
    kit::Window_Select(0);
    width_ = kit::Window_Info(1);
    height_ = kit::Window_Info(2);
  }
  // Pixels of a plot point of the graph as drawn.
  int Px(float x) const {
    const Plotter_State& s = State();
    return static_cast<int>((0.15f + 0.7f * (x - s.X_Units_Min) / (s.X_Units_Max - s.X_Units_Min)) * width_);
  }
  int Py(float y) const {
    const Plotter_State& s = State();
    return static_cast<int>((1.0f - (0.15f + 0.7f * (y - s.Y_Units_Min) / (s.Y_Units_Max - s.Y_Units_Min))) * height_);
  }
  // Delivers the queued mouse messages to the main window's handler.
  static void Deliver() {
    for (;;) {
      int kind = 0;
      kit::Win_Message m;
      kit::Event_Poll(kind, m);
      if (kind == 0) return;
      if (kind < kit::Mouse_Button_Down || kind > kit::Mouse_Move) continue;  // only the pointer's
      Plotter_State& s = State();
      s.Event_Type = kind;
      s.Event_Message.Command_Value = m.Command_Value;
      s.Event_Message.Plot_X = m.GX;
      s.Event_Message.Plot_Y = m.GY;
      s.Event_Message.Pixel_X = m.X;
      s.Event_Message.Pixel_Y = m.Y;
      Ihand_WinRoot();
    }
  }
  void Press(int px, int py, int button = 1) {
    kt::Mouse_Press(0, px, py, button);
    Deliver();
  }
  void Move(int px, int py, int held = 0) {
    kt::Mouse_Move(0, px, py, held);
    Deliver();
  }
  void Release(int px, int py, int button = 1) {
    kt::Mouse_Release(0, px, py, button);
    Deliver();
  }
  int width_ = 0, height_ = 0;
};

}  // namespace

TEST_F(Mouse_Plot_Test, ReadOutZoomBothWaysClickAndReset) {
  Load(2, false);
  Plotter_State& s = State();
  ASSERT_EQ(s.Plot_Mode, "multi");
  Move(Px(15.0f), Py(250.0f));
  EXPECT_TRUE(s.Pointer_In_Plot);
  EXPECT_NEAR(std::stof(s.Readout_X_Text), 15.0f, 0.05f);
  EXPECT_EQ(s.Readout_N_Text, "    11");
  Move(Px(s.X_Units_Min) - 5, Py(250.0f));
  EXPECT_FALSE(s.Pointer_In_Plot);

  // A band from upper right to lower left zooms like the other way round.
  const float xu0 = s.X_Units_Min, xu1 = s.X_Units_Max;
  for (bool reverse : {false, true}) {
    Plot_ReMake();
    const int a = Px(12.0f), b = Px(16.0f), c = Py(150.0f), d = Py(350.0f);
    Press(reverse ? b : a, reverse ? c : d);
    Move(reverse ? a : b, reverse ? d : c, 1);
    Release(reverse ? a : b, reverse ? d : c);
    EXPECT_NEAR(s.X_Plot_Min, 12.0f, 0.02f) << reverse;
    EXPECT_NEAR(s.X_Plot_Max, 16.0f, 0.02f) << reverse;
    EXPECT_NEAR(s.Y_Plot_Min, 150.0f, 1.0f) << reverse;
    EXPECT_NEAR(s.Y_Plot_Max, 350.0f, 1.0f) << reverse;
    EXPECT_EQ(s.Rubber_Band_State, 0);
  }
  // Button 3 outside the calculation mode rebuilds the plot over the data.
  Press(Px(14.0f), Py(200.0f), 3);
  EXPECT_FLOAT_EQ(s.X_Plot_Min, xu0);
  EXPECT_FLOAT_EQ(s.X_Plot_Max, xu1);
  // A click (no x extent) in "multi" names the nearest pattern.
  Press(Px(13.0f), Py(210.0f));
  Release(Px(13.0f), Py(210.0f));
  EXPECT_EQ(s.Pointed_Pattern_Text, "Pointed Pattern    2");
  EXPECT_FLOAT_EQ(s.X_Plot_Min, xu0);
}

TEST_F(Mouse_Plot_Test, ExclusiveOrBandRestoresThePixels) {
  Load(1, false);
  const int x0 = Px(12.0f), y0 = Py(150.0f), x1 = Px(17.0f), y1 = Py(300.0f), x2 = Px(13.0f), y2 = Py(200.0f);
  const int probe_x = (x0 + x1) / 2;  // on the top edge of the first band only
  auto column = [&] {
    std::vector<int> pixels;
    for (int dy = -2; dy <= 2; ++dy) pixels.push_back(kt::Pixel(0, probe_x, y1 + dy));
    return pixels;
  };
  const std::vector<int> before = column();
  Press(x0, y0);
  Move(x1, y1, 1);
  EXPECT_NE(column(), before);
  Move(x2, y2, 1);  // the first band is drawn again, so it vanishes
  EXPECT_EQ(column(), before);
  Release(x0 + 1, y2);  // no x extent to speak of: a click
}

TEST_F(Mouse_Plot_Test, LiveReflectionsHighlightAndClickList) {
  Load(1, true);
  Plotter_State& s = State();
  ASSERT_TRUE(s.Prf_Loaded);
  ASSERT_GE(s.N_Tick_Rows, 1);
  s.Live_Reflections = true;
  s.Show_Reflections = true;
  s.Line_End = "\n";
  const float tick_y = s.Tick_Offset + 0.5f * (s.Tick_Row_Low[1] + s.Tick_Row_High[1]);
  Move(Px(15.05f), Py(tick_y));
  EXPECT_EQ(s.Found_Refl_N, 1);
  EXPECT_EQ(s.Found_Refl_Index[1], 1);
  // The highlight is red on the window, not in the bitmap.
  bool red = false;
  for (int dy = -6; dy <= 6 && !red; ++dy)
    for (int dx = -2; dx <= 2 && !red; ++dx) red = kt::Pixel(0, Px(15.0f) + dx, Py(tick_y) + dy) == RGB(255, 0, 0);
  EXPECT_TRUE(red);
  Press(Px(15.05f), Py(tick_y));
  Release(Px(15.05f), Py(tick_y));
  ASSERT_TRUE(s.Clipboard_Open);
  std::string text;
  kit::WDialogSelect(Clipboard_Dialog);
  kit::WDialogGetString(1264, text);
  EXPECT_NE(text.find("   1)    15.0000(1 1 1)  Nuc."), std::string::npos) << text;
  EXPECT_NE(text.find("---------"), std::string::npos);
  // Away from the ticks: gone, the bitmap back.
  Move(Px(11.0f), Py(300.0f));
  EXPECT_EQ(s.Found_Refl_N, 0);
  EXPECT_TRUE(s.Found_Refl_Gone);
}

TEST_F(Mouse_Plot_Test, CalculationClickInsertsAPeak) {
  Load(1, false);
  Plotter_State& s = State();
  s.Event_Type = kit::Menu_Select;
  s.Event_Message.Command_Value = 40096;  // peak detection
  Ihand_WinRoot();
  s.Event_Message.Command_Value = 40093;  // insert peak
  Ihand_WinRoot();
  ASSERT_EQ(s.Plot_Mode, "calculation");
  Move(Px(14.0f), Py(250.0f));
  Press(Px(14.0f), Py(250.0f));
  Release(Px(14.0f), Py(250.0f));
  ASSERT_EQ(s.N_Peaks, 1);
  EXPECT_NEAR(s.Peak_List[1].x, 14.0f, 0.02f);
  EXPECT_NEAR(s.Peak_List[1].y, 250.0f, 1.0f);
  EXPECT_EQ(s.Peak_List[1].background, 0.0f);
  // Button 3 in the calculation mode: the data range with 5 % in y.
  s.X_Plot_Min = 12.0f;
  Press(Px(14.0f), Py(250.0f), 3);
  EXPECT_FLOAT_EQ(s.X_Plot_Min, s.X_Data_Min);
  EXPECT_FLOAT_EQ(s.Y_Plot_Max, s.Y_Data_Max + 0.05f * (s.Y_Data_Max - s.Y_Data_Min));
}

TEST_F(Mouse_Plot_Test, PanAndThreeDViewDrags) {
  Load(2, false);
  Plotter_State& s = State();
  s.Event_Type = kit::Menu_Select;
  s.Event_Message.Command_Value = 40105;  // shift all profiles graphically
  Ihand_WinRoot();
  ASSERT_EQ(s.MoveMode, 1);
  const float x0 = s.X_Plot_Min, w = s.X_Plot_Max - s.X_Plot_Min;
  Press(Px(15.0f), Py(250.0f));
  Move(Px(14.0f), Py(250.0f), 1);  // the data follow at half the pointer's speed
  EXPECT_NEAR(s.X_Plot_Min, x0 + 0.5f, 0.03f);
  EXPECT_NEAR(s.X_Plot_Max - s.X_Plot_Min, w, 1e-3f);
  Release(Px(14.0f), Py(250.0f));
  Press(Px(14.0f), Py(250.0f), 3);  // button 3 ends the mode
  EXPECT_EQ(s.MoveMode, 0);

  s.Event_Type = kit::Menu_Select;
  s.Event_Message.Command_Value = 40028;  // the 3-D graph
  Ihand_WinRoot();
  ASSERT_EQ(s.Plot_Mode, "graph3d");
  Press(600, 400);
  Move(650, 400, 1);  // right: rotation up; not up: elevation down
  EXPECT_EQ(s.View_Rotation, 1.0f);
  EXPECT_EQ(s.View_Elevation, 21.0f);
  Move(650, 300, 1);  // purely up: rotation down, elevation up
  EXPECT_EQ(s.View_Rotation, 0.0f);
  EXPECT_EQ(s.View_Elevation, 22.0f);
  Release(650, 300);
  Move(700, 300);
  EXPECT_EQ(s.View_Rotation, 0.0f);
}

TEST_F(Mouse_Plot_Test, ExcludedRegionShiftAndScalingGestures) {
  Load(1, false);
  Plotter_State& s = State();
  // Excluded region: the band from 12 to 14 becomes a region of the only profile.
  s.MoveMode = 2;
  Press(Px(12.0f), Py(250.0f));
  Move(Px(14.0f), Py(250.0f), 1);
  Release(Px(14.0f), Py(250.0f));
  ASSERT_EQ(s.Prf_Profiles[1].n_excl, 1);
  EXPECT_NEAR(s.Prf_Profiles[1].excl_min[0], 12.0f, 0.03f);
  EXPECT_NEAR(s.Prf_Profiles[1].excl_max[0], 14.0f, 0.03f);
  EXPECT_EQ(s.MoveMode, 0);

  // Shift of the selected profile by the arrow, after the confirmation.
  s.MoveMode = 3;
  s.Selected_Profiles = {1};
  std::string asked;
  Move(Px(15.0f), Py(200.0f));
  Press(Px(15.0f), Py(200.0f));
  Move(Px(16.0f), Py(250.0f), 1);
  kt::Script_Begin([] {});
  kt::Script_Step([&] {
    asked = kt::Box_Text();
    kt::Answer_Box(1);
  });
  Release(Px(16.0f), Py(250.0f));
  kt::Script_End();
  EXPECT_EQ(asked.substr(0, 39), "The following profiles will be shift to");
  EXPECT_NEAR(s.PAT[1].x[0], 11.0f, 0.03f);
  EXPECT_NEAR(s.PAT[1].y[0], 150.0f, 1.5f);

  // Scaling X: a reference click, then a drag from 16 to 18 and Yes: x times 18/16.
  Load(1, false);
  s.MoveMode = 5;
  s.Selected_Profiles = {1};
  Move(Px(16.0f), Py(200.0f));
  Press(Px(16.0f), Py(200.0f));
  Release(Px(16.0f), Py(200.0f));
  ASSERT_TRUE(s.Scale_X_State.reference_set);
  Press(Px(16.0f), Py(200.0f));
  Move(Px(18.0f), Py(220.0f), 1);
  kt::Script_Begin([] {});
  kt::Script_Step([&] {
    asked = kt::Box_Text();
    kt::Answer_Box(1);
  });
  Release(Px(18.0f), Py(220.0f));
  kt::Script_End();
  EXPECT_NE(asked.find("X' = 1.12"), std::string::npos) << asked;
  EXPECT_NEAR(s.PAT[1].x[20], 20.0f * 18.0f / 16.0f, 0.1f);
  EXPECT_EQ(s.MoveMode, 0);
}

// With several profiles loaded, the excluded region of the band, as the menu's "Insert excluded
// regions", goes through dialog 121, which chooses the profiles that take it; its Cancel
// changes nothing and shows no box.
TEST_F(Mouse_Plot_Test, ExcludedRegionOverSeveralProfilesGoesThroughTheRegionDialog) {
  Load(2, false);
  Plotter_State& s = State();
  enum class Way { Band, Menu };
  struct Case {
    Way way;
    bool accept;
  };
  for (const Case c : {Case{Way::Band, false}, Case{Way::Band, true}, Case{Way::Menu, true}}) {
    SCOPED_TRACE(testing::Message() << (c.way == Way::Band ? "band" : "menu") << " accept " << c.accept);
    for (int k = 1; k <= 2; ++k) s.Prf_Profiles[k].n_excl = 0;
    bool dialog_seen = false;
    std::vector<std::string> boxes;
    // The answers, installed right before the action that opens the dialog.
    auto script = [&] {
      kt::Script_Begin([] {});
      kt::Script_Step([&] {
        dialog_seen = kt::Dialog_Visible(Add_Region_Dialog);
        if (!dialog_seen) return;
        if (c.way == Way::Menu) {  // the menu's dialog starts with limits 0 and 0
          kt::Type_Into_Field(Add_Region_Dialog, 1225, "12.0");
          kt::Type_Into_Field(Add_Region_Dialog, 1224, "14.0");
        }
        if (c.accept) kt::Press_Button(Add_Region_Dialog, 1332);  // all profiles
      });
      kt::Script_Step([&] {
        if (dialog_seen) kt::Press_Button(Add_Region_Dialog, c.accept ? kit::Id_OK : kit::Id_Cancel);
      });
      kt::Script_Step([&] {
        if (!kt::Box_Open()) return;
        boxes.push_back(kt::Box_Text());
        kt::Answer_Box(1);
      });
    };
    if (c.way == Way::Band) {
      s.MoveMode = 2;
      Press(Px(12.0f), Py(250.0f));
      Move(Px(14.0f), Py(250.0f), 1);
      script();
      Release(Px(14.0f), Py(250.0f));
      EXPECT_EQ(s.MoveMode, 0);
    } else {
      script();
      s.Event_Type = kit::Menu_Select;
      s.Event_Message.Command_Value = 40151;
      Ihand_WinRoot();
    }
    kt::Script_End();
    EXPECT_TRUE(dialog_seen);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    for (int k = 1; k <= 2; ++k) {
      const Profile_PRF_Type& r = s.Prf_Profiles[k];
      ASSERT_EQ(r.n_excl, c.accept ? 1 : 0) << k;
      if (!c.accept) continue;
      EXPECT_NEAR(r.excl_min[0], 12.0f, 0.03f) << k;
      EXPECT_NEAR(r.excl_max[0], 14.0f, 0.03f) << k;
    }
  }
}

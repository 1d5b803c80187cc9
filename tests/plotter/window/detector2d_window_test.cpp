// The 2-D detector mode driven by scripted user actions offscreen: command 40169 opens
// "Graphics in 2D" with its title page; an instrument, a data directory, Read, the frame steps and
// "^", Reciprocal Space with its views and Projection, the UB-matrix dialog, the tool bar, a zoom
// drag and a line section, then the close with " Leaving 2D mode". Pictures of the title page,
// a frame and a cut are kept in the build folder.
#include <filesystem>
#include <string>
#include <vector>

#include "detector2d_window.h"
#include "detector_panel.h"
#include "detector_state.h"
#include "dialogs.h"
#include "events.h"
#include "instrument/numor_paths.h"
#include "instrument/sxtal_numors.h"
#include "menus.h"
#include "plot_view.h"
#include "plotter_fixture.h"
#include "root_handler.h"

using namespace vistrell;
namespace kt = kit::testing;
namespace fs = std::filesystem;
namespace d2 = vistrell::detector2d;

namespace {

// Fixture of the in-process tests: a started plotter, a reset detector state and a directory with
// two numors. A test queues its steps first and enters the mode afterwards, because the mode keeps
// control until its window is closed; the steps run inside it, and the values they store are
// checked once it has returned.
class Detector2D_Window_Test : public plotter_test::Plotter_Test {
 protected:
  void SetUp() override {
    Plotter_Test::SetUp();
    // The detector state is reached through Detector_State() and outlives a session, so numors,
    // window handles or flags of a previous test would otherwise still be there.
    d2::Reset_Detector_State();
    Start({});
    data_ = home_ / "data" / "ke7";
    fs::create_directories(data_);
    fs::copy_file(fs::path(TARNVALE_TEST_DATA) / "plotter_detector2d" / "numors" / "040123", data_ / "040123");
    fs::copy_file(fs::path(TARNVALE_TEST_DATA) / "instrument" / "numors" / "ke7_066006", data_ / "066006");
    texts_.clear();
  }
  // The next message box answered, its text kept.
  void Answer_Box() {
    // This queues a step and answers nothing at once, so the call has to stand in the script right
    // after the step that makes the box appear.
    kt::Script_Step([this] {
      // With no box open nothing is recorded, so a box that fails to appear shows up later as a
      // missing entry in texts_.
      if (!kt::Box_Open()) return;
      texts_.push_back(kt::Box_Text());
      kt::Answer_Box(1);
    });
  }
  // Samples every second pixel in both directions, so a count of 1000 stands for roughly 4000
  // pixels of that colour. The size comes from the selected window, not from the argument, so the
  // caller selects the same window first.
  static int Count_Colour(int window, int rgb) {
    int n = 0;
    const int w = kit::Window_Info(1), h = kit::Window_Info(2);
    for (int y = 0; y < h; y += 2)
      for (int x = 0; x < w; x += 2)
        if (kt::Pixel(window, x, y) == rgb) ++n;
    return n;
  }
  fs::path data_;
  std::vector<std::string> texts_;
};

TEST_F(Detector2D_Window_Test, ScriptedSessionReadsNumorsAndLeaves) {
  d2::Detector2D_State& d = d2::Detector_State();
  const std::string pictures = plotter_test::Build_Folder().string();
  // The steps capture these locals by reference and fill them while the mode runs. Their starting
  // values fail the checks at the end, so a step that never ran cannot pass unnoticed.
  int listed_from = 0, listed_to = 0;
  int grey = 0, title_fields_disabled = 0, frames_after_read = 0, brightest = 0, cuts = 0, projection_last = -1;
  std::string status_x, status_int, header, reflection;
  bool surface_marks = false, surface_off = false, cross_opened = false, cross_closed = false;
  bool toolbar_marks = false, ub_given = false, scan_marks = false;
  float zoom_x1 = 0, zoom_x2 = 0;
  kt::Script_Begin([] {});
  kt::Script_Step([&] {
    kit::Window_Select(d.Plot_Pane);
    grey = Count_Colour(d.Plot_Pane, 0xC0C0C0);
    // On the title page Read (1584) is disabled while the instrument list (1577) is enabled: an
    // instrument has to be chosen before anything can be read.
    title_fields_disabled = !kt::Field_Enabled(Detector_Panel_Dialog, 1584) &&
                            !kt::Field_Enabled(Detector_Panel_Dialog, 2024) &&
                            kt::Field_Enabled(Detector_Panel_Dialog, 1577);
    kt::Save_Screen_Picture(d.Win2D, pictures + "/vistrell_2d_title.png", false);
    kt::Choose_Option(Detector_Panel_Dialog, 1577, 3);  // KE7
  });
  Answer_Box();  // no data directory of the instrument under the default root
  // The button opens the directory chooser, which the following step answers; the two cannot share
  // a step because the chooser has to be open first.
  kt::Script_Step([&] { kt::Press_Button(Detector_Panel_Dialog, 1578); });
  kt::Script_Step([&] { kt::Answer_File(data_.string()); });
  kt::Script_Step([&] {
    // The field calls take just a field number and work on the selected dialog, so the selection
    // has to come first.
    kit::WDialogSelect(Detector_Panel_Dialog);
    kit::WDialogGetInteger(1582, listed_from);
    kit::WDialogGetInteger(1583, listed_to);  // the middle file of two: the first
    // The proposed range 40123 to 40123 covers one numor. Raising its end to 66006 takes in both
    // files, and the numbers between them that have no file do not count: N_Numors becomes 2.
    kt::Type_Into_Field(Detector_Panel_Dialog, 1583, "66006");
  });
  kt::Script_Step([&] { kt::Press_Button(Detector_Panel_Dialog, 1584); });
  kt::Script_Step([&] {
    // After Read the frame on show is the one holding the spot, 6 of 11, not the first; that is
    // why the step ends by going to the first frame explicitly.
    frames_after_read = d.Last_Frame;
    brightest = d.Current_Frame;
    kit::WDialogSelect(Detector_Panel_Dialog);
    kit::WDialogGetString(1587, header);
    kit::WDialogGetString(1641, reflection);
    kit::Window_Select(d.Win2D);
    // 40189 and 40190 exclude each other, and 40189 is the one checked after a read. A later step
    // switches to 40190 and back.
    toolbar_marks =
        kit::WMenuGetState(40189, kit::Item_Checked) == 1 && kit::WMenuGetState(40190, kit::Item_Checked) == 0;
    kt::Save_Screen_Picture(d.Win2D, pictures + "/vistrell_2d_frame.png", false);
    kt::Press_Button(Detector_Panel_Dialog, 2022);  // first frame
  });
  kt::Script_Step([&] { kt::Press_Button(Detector_Panel_Dialog, 2018); });
  kt::Script_Step([&] { kt::Press_Button(Detector_Panel_Dialog, 2024); });
  // Read-out at the middle of the pane, then a zoom drag across it.
  kt::Script_Step([&] {
    kit::Window_Select(d.Plot_Pane);
    const int w = kit::Window_Info(1), h = kit::Window_Info(2);
    // No button is given, so this is a plain hover. The read-out it causes is fetched from the
    // status bar in the next step, after the move has been handled.
    kt::Mouse_Move(d.Plot_Pane, w / 2, h / 2);
  });
  kt::Script_Step([&] {
    kit::Window_Select(d.Plot_Pane);
    status_x = kit::Status_Bar_Get(3);
    status_int = kit::Status_Bar_Get(2);
    kit::Window_Select(d.Plot_Pane);
    const int w = kit::Window_Info(1), h = kit::Window_Info(2);
    // The zoom drag takes three steps, press, move with button 1 held, and release, so that each
    // event is handled before the next. It runs from a third to the middle of the pane in both
    // directions.
    kt::Mouse_Press(d.Plot_Pane, w / 3, h / 3, 1);
  });
  kt::Script_Step([&] {
    kit::Window_Select(d.Plot_Pane);
    const int w = kit::Window_Info(1), h = kit::Window_Info(2);
    kt::Mouse_Move(d.Plot_Pane, w / 2, h / 2, 1);
  });
  kt::Script_Step([&] {
    kit::Window_Select(d.Plot_Pane);
    const int w = kit::Window_Info(1), h = kit::Window_Info(2);
    kt::Mouse_Release(d.Plot_Pane, w / 2, h / 2, 1);
  });
  kt::Script_Step([&] {
    // The zoomed limits are saved here, before the later commands can change the drawing. From
    // 40181 on, a drag draws a section line instead of zooming.
    zoom_x1 = State().X_Units_Min, zoom_x2 = State().X_Units_Max;
    kt::Choose_Menu(d.Win2D, 40181);  // cross section: a line drag opens its window
  });
  kt::Script_Step([&] {
    kit::Window_Select(d.Plot_Pane);
    const int w = kit::Window_Info(1), h = kit::Window_Info(2);
    // A horizontal line at half height, from one third to two thirds of the width. The release in
    // the next step completes it and opens the section window.
    kt::Mouse_Press(d.Plot_Pane, w / 3, h / 2, 1);
  });
  kt::Script_Step([&] {
    kit::Window_Select(d.Plot_Pane);
    const int w = kit::Window_Info(1), h = kit::Window_Info(2);
    kt::Mouse_Release(d.Plot_Pane, 2 * w / 3, h / 2, 1);
  });
  kt::Script_Step([&] {
    // An open section shows as a positive window handle, Aux_Plot 1 and a non-zero intensity
    // inside the profile. Choosing 40181 a second time switches it off again, which the next step
    // checks as handle -1 and Aux_Plot 0.
    cross_opened = d.Cross_Window > 0 && d.Aux_Plot == 1 && d.Section_Intensity[25] > 0.0f;
    kt::Choose_Menu(d.Win2D, 40181);
  });
  kt::Script_Step([&] {
    cross_closed = d.Cross_Window == -1 && d.Aux_Plot == 0;
    kt::Choose_Menu(d.Win2D, 40185);
  });
  kt::Script_Step([&] { kt::Choose_Menu(d.Win2D, 40184); });
  kt::Script_Step([&] { kt::Choose_Menu(d.Win2D, 40183); });
  kt::Script_Step([&] { kt::Choose_Menu(d.Win2D, 40182); });
  kt::Script_Step([&] {
    kit::Window_Select(d.Win2D);
    // With the surface on, Aux_Plot is 2 and Select_Mode 0, so the surface and the cross section
    // share one field and are told apart by its value.
    surface_marks = kit::WMenuGetState(40182, kit::Item_Checked) == 1 && d.Aux_Plot == 2 && d.Select_Mode == 0;
    kt::Choose_Menu(d.Win2D, 40182);
  });
  kt::Script_Step([&] { kt::Choose_Menu(d.Win2D, 40186); });
  kt::Script_Step([&] {
    kt::Choose_Menu(d.Win2D, 40187);
    // Read in the same step as the menu choice, before a further step has run; it relies on the
    // second 40182 having already switched the surface off.
    surface_off = d.Aux_Plot == 0 && d.Surface_Window == -1;
  });
  kt::Script_Step([&] { kt::Choose_Menu(d.Win2D, 40190); });
  kt::Script_Step([&] {
    kit::Window_Select(d.Win2D);
    // While 40190 is active the frame button 2018 is disabled. 40189 is then chosen again so that
    // the rest of the script starts from the usual mode.
    scan_marks = kit::WMenuGetState(40190, kit::Item_Checked) == 1 && !kt::Field_Enabled(Detector_Panel_Dialog, 2018);
    kt::Choose_Menu(d.Win2D, 40189);
  });
  // The UB-matrix dialog, pre-filled with the numor's matrix, accepted.
  kt::Script_Step([&] { kt::Press_Button(Detector_Panel_Dialog, 1654); });
  // OK without any edit is enough to set User_UB_Given: accepting the pre-filled matrix counts as
  // giving one.
  kt::Script_Step([&] { kt::Press_Button(UB_Matrix_Dialog, kit::Id_OK); });
  kt::Script_Step([&] {
    ub_given = d.User_UB_Given;
    kt::Choose_Option(Detector_Panel_Dialog, 1648, 2);  // Reciprocal Space
  });
  kt::Script_Step([&] {
    // Last_Frame changes its meaning with the mode: 11 measured frames after the read, the number
    // of cuts in reciprocal space (more than one), and 1 once the projection is shown.
    cuts = d.Last_Frame;
    kt::Save_Screen_Picture(d.Win2D, pictures + "/vistrell_2d_cut.png", false);
    kt::Press_Button(Detector_Panel_Dialog, 1650);  // K-View
  });
  kt::Script_Step([&] { kt::Press_Button(Detector_Panel_Dialog, 1652); });
  kt::Script_Step([&] { kt::Press_Button(Detector_Panel_Dialog, 1653); });
  kt::Script_Step([&] {
    projection_last = d.Last_Frame;
    kt::Close_Window(d.Win2D);
  });
  Answer_Box();
  // The choice is queued for the main window and takes effect when the loop below polls it. It
  // comes after the script because handling it enters the mode, which returns when the script
  // closes the window.
  kt::Choose_Menu(0, 40169);
  // A small message loop: each message is copied into the State() fields that Ihand_WinRoot reads,
  // and those of the main window (0) are handled. Kind 0 means the queue is empty; the guard ends
  // the loop after 100 messages at the latest.
  for (int guard = 0; guard < 100; ++guard) {
    int kind = 0;
    kit::Win_Message m;
    kit::Event_Poll(kind, m);
    if (kind == 0) break;
    State().Event_Type = kind;
    State().Event_Message.Window_Id = m.Window_Id;
    State().Event_Message.Command_Value = m.Command_Value;
    State().Event_Window = m.Window_Id;
    if (m.Window_Id == 0) Ihand_WinRoot();
  }
  kt::Script_End();

  EXPECT_GT(grey, 1000);  // the title page's background
  EXPECT_TRUE(title_fields_disabled);
  EXPECT_EQ(listed_from, 40123);
  EXPECT_EQ(listed_to, 40123);
  EXPECT_EQ(d.N_Numors, 2);
  EXPECT_EQ(frames_after_read, 11);
  EXPECT_EQ(brightest, 6);  // the spot's frame
  EXPECT_EQ(header, "spottest     20-Dec-26 06:00:00");
  EXPECT_EQ(reflection, " ===> hkl: (   1   2  -1)");
  EXPECT_TRUE(toolbar_marks);
  EXPECT_EQ(status_x.substr(0, 4), " X= ");
  EXPECT_EQ(status_int.substr(0, 6), " Int= ");
  // The full image spans 1 to 32, a width of 31, so a smaller difference shows that the drag
  // narrowed the range. The next check rules out an empty or reversed one.
  EXPECT_LT(zoom_x2 - zoom_x1, 31.0f);
  EXPECT_GT(zoom_x2, zoom_x1);
  EXPECT_TRUE(scan_marks);
  EXPECT_TRUE(cross_opened);
  EXPECT_TRUE(cross_closed);
  EXPECT_TRUE(surface_marks);
  EXPECT_TRUE(surface_off);
  EXPECT_TRUE(ub_given);
  EXPECT_TRUE(d.Reciprocal_Mode);
  EXPECT_GT(cuts, 1);
  EXPECT_EQ(projection_last, 1);
  EXPECT_TRUE(d.View_K);
  // Fatal on purpose: back() and front() below are undefined on an empty vector.
  ASSERT_FALSE(texts_.empty());
  EXPECT_EQ(texts_.back(), " Leaving 2D mode");
  EXPECT_NE(texts_.front().find(" An instrument file should be given!"), std::string::npos);
  EXPECT_EQ(d.Cross_Window, -1);
  EXPECT_FALSE(kt::Window_Exists(d.Win2D));
  EXPECT_TRUE(fs::exists(pictures + "/vistrell_2d_cut.png"));
}

// A ramp image in the custom filled contour of four levels: its left end shows the first level
// colour and its right end the fourth, at the pixels of the plot area; the title page before it.
TEST_F(Detector2D_Window_Test, RampImageShowsTheLevelColours) {
  d2::Detector2D_State& d = d2::Detector_State();
  Plotter_State& s = State();
  // Level colours count from 1, so entry 0 is a filler that is not copied.
  const int colours[5] = {0, RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 0, 255)};
  bool left = false, right = false, title_blue = false;
  kt::Script_Begin([] {});
  kt::Script_Step([&] {
    kit::Window_Select(d.Plot_Pane);
    // Pixel rows count from the top, so 0.6 of the height is row 0.4 * h. The search covers 120
    // columns by 30 rows around that point and stops at the first blue pixel of the text.
    const int w = kit::Window_Info(1), h = kit::Window_Info(2);
    // The title text in blue around 0.6 of the height, the middle of the width.
    for (int x = w / 2 - 60; x < w / 2 + 60 && !title_blue; ++x)
      for (int y = static_cast<int>(0.4 * h) - 15; y < static_cast<int>(0.4 * h) + 15; ++y)
        if (kt::Pixel(d.Plot_Pane, x, y) == RGB(0, 0, 255)) title_blue = true;
    d2::Select_Instrument(3);
    // Each pixel holds its column number, so the value rises from 1 to 32 along x and is constant
    // along y; any row will do for the check.
    for (int r = 1; r <= 32; ++r)
      for (int c = 1; c <= 32; ++c) d.Image(c, r) = static_cast<float>(c);
    s.Contour_Type = 5, s.Contour_Levels = 4, s.Contour_Granularity = 3;
    for (int k = 1; k <= 4; ++k) s.Contour_Level_Colours[k] = colours[k];
    Draw_2D_Image(1.0f, 32.0f, 1.0f, 32.0f);
    kit::Window_Select(d.Plot_Pane);
    // Turns image column u into a pixel and looks for the colour there. Column 1 lies on the left
    // edge of the frame and 32 on the right; with a frame from 0.1 to 0.9, u = 2 gives 0.1 + 0.8 /
    // 31 = 0.126 of the width. The row is the middle of the frame, flipped because pixels count
    // downwards.
    auto near = [&](float u, int rgb) {
      const float fx = s.Plot_Frame_Left + (u - 1.0f) / 31.0f * (s.Plot_Frame_Right - s.Plot_Frame_Left);
      const float fy = 0.5f * (s.Plot_Frame_Bottom + s.Plot_Frame_Top);
      const int px = static_cast<int>(fx * w), py = static_cast<int>((1.0f - fy) * h);
      // A block of 7 by 7 pixels absorbs rounding and the exact position of the band's edge.
      for (int dx = -3; dx <= 3; ++dx)
        for (int dy = -3; dy <= 3; ++dy)
          if (kt::Pixel(d.Plot_Pane, px + dx, py + dy) == rgb) return true;
      return false;
    };
    left = near(2.0f, colours[1]);
    right = near(31.0f, colours[4]);
    kt::Save_Screen_Picture(d.Win2D, plotter_test::Build_Folder().string() + "/vistrell_2d_ramp.png", false);
    kt::Close_Window(d.Win2D);
  });
  Answer_Box();
  // Enters the mode directly, without the menu. It returns after the scripted close, so the whole
  // script has to be queued before this call.
  Run_2D_Detector_Mode();
  kt::Script_End();
  EXPECT_TRUE(title_blue);
  EXPECT_TRUE(left);
  EXPECT_TRUE(right);
  // The left, bottom and right margins of the image frame are the same fraction of the pane.
  EXPECT_EQ(s.Plot_Frame_Left, s.Plot_Frame_Bottom);
  EXPECT_FLOAT_EQ(s.Plot_Frame_Right, 1.0f - s.Plot_Frame_Bottom);
}

// "Search": a numor found under the KVRDATA root becomes the data directory and the range to
// read; the year 2000 with a cycle is refused with its box.
TEST_F(Detector2D_Window_Test, SearchFindsTheNumorUnderTheDataRoot) {
  const fs::path kvr = home_ / "kvr";
  fs::create_directories(kvr / "data" / "ke7");
  setenv("KVRDATA", kvr.c_str(), 1);
  // The default directory has to be set anew after KVRDATA changes for the search to look under
  // this root.
  quellix::instrument::Set_Default_KVR_Data_Directory();
  // The path comes from the library's own rule for placing numors, so the test does not repeat the
  // directory layout.
  const fs::path place = quellix::instrument::Numor_Place("data", 40123, "KE7");
  fs::create_directories(place.parent_path());
  fs::copy_file(data_ / "040123", place);
  d2::Detector2D_State& d = d2::Detector_State();
  std::string directory;
  int from = 0, to = 0;
  kt::Script_Begin([] {});
  kt::Script_Step([&] { kt::Choose_Option(Detector_Panel_Dialog, 1577, 3); });
  kt::Script_Step([&] { kt::Type_Into_Field(Detector_Panel_Dialog, 1620, "40123"); });
  kt::Script_Step([&] { kt::Press_Button(Detector_Panel_Dialog, 1628); });
  // These fields were filled by the search; they are read before the year is changed for the
  // second search.
  kt::Script_Step([&] {
    kit::WDialogSelect(Detector_Panel_Dialog);
    kit::WDialogGetString(1579, directory);
    kit::WDialogGetInteger(1582, from);
    kit::WDialogGetInteger(1583, to);
    kt::Choose_Option(Detector_Panel_Dialog, 1626, 29);  // 2000
  });
  kt::Script_Step([&] { kt::Choose_Option(Detector_Panel_Dialog, 1627, 3); });
  kt::Script_Step([&] { kt::Press_Button(Detector_Panel_Dialog, 1628); });
  Answer_Box();
  kt::Script_Step([&] { kt::Close_Window(d.Win2D); });
  Answer_Box();
  Run_2D_Detector_Mode();
  kt::Script_End();
  // Environment and default directory are shared by the whole process. They are restored before
  // the checks, since a failing ASSERT_EQ would leave the test early.
  unsetenv("KVRDATA");
  quellix::instrument::Set_Default_KVR_Data_Directory();
  // The slash matters: two paths that differ in a trailing separator do not compare equal, so the
  // field is expected to end with one.
  EXPECT_EQ(fs::path(directory), fs::path(place.parent_path().string() + "/"));
  EXPECT_EQ(from, 40123);
  EXPECT_EQ(to, 40123);
  ASSERT_EQ(texts_.size(), 2u);
  EXPECT_EQ(texts_[0], "Please, Select a Year and the Reactor cycle on the respective list!!");
  EXPECT_EQ(texts_[1], " Leaving 2D mode");
}

// Leaving the mode closes the 3-D surface and the cross-section windows that are open.
TEST_F(Detector2D_Window_Test, LeavingClosesTheSurfaceWindow) {
  d2::Detector2D_State& d = d2::Detector_State();
  int surface = -1, cross = -1;
  kt::Script_Begin([] {});
  kt::Script_Step([&] {
    // The windows are opened directly into the state's handles, so this test does not depend on
    // the menu commands or on a drawn image.
    kit::WindowOpenChild(d.Surface_Window, {.Flags = 0, .Width = 220, .Height = 280, .Title = "3D Plot"});
    kit::WindowOpenChild(d.Cross_Window, {.Flags = 0, .Width = 220, .Height = 280, .Title = "Cross Section"});
    // Leaving sets the handles in the state to -1, so copies are kept to ask afterwards whether
    // those very windows are gone.
    surface = d.Surface_Window, cross = d.Cross_Window;
    kt::Close_Window(d.Win2D);
  });
  Answer_Box();
  Run_2D_Detector_Mode();
  kt::Script_End();
  // Without real handles the Window_Exists checks below would pass for windows that were never
  // opened.
  ASSERT_GT(surface, 0);
  ASSERT_GT(cross, 0);
  ASSERT_EQ(texts_.size(), 1u);
  EXPECT_EQ(texts_[0], " Leaving 2D mode");
  EXPECT_EQ(d.Surface_Window, -1);
  EXPECT_EQ(d.Cross_Window, -1);
  EXPECT_FALSE(kt::Window_Exists(surface));
  EXPECT_FALSE(kt::Window_Exists(cross));
}

// Entering the mode again shows the title page, while the numors and the image read before
// stay; an expose then redraws the title page.
TEST_F(Detector2D_Window_Test, ReenteringShowsTheTitlePageAndKeepsTheNumors) {
  d2::Detector2D_State& d = d2::Detector_State();
  const int zero = 0;
  quellix::instrument::Allocate_SXTAL_Numors(1, &zero, &zero, &zero, d.SXTAL_Numors);
  quellix::instrument::Read_SXTAL_Numor((data_ / "040123").string(), "KE7", d.SXTAL_Numors[0]);
  // Sets the state by hand as a finished read would leave it. Current_Numor_Index counts from 1
  // while SXTAL_Numors counts from 0, so index 1 is element 0.
  d.N_Numors = 1, d.Current_Numor_Index = 1, d.Numors_Read = true, d.Image_Drawn = true;
  d2::Select_Instrument(3);
  // A marker value, written after the instrument is selected; finding it again inside the mode
  // shows that entering did not clear the image.
  d.Image(5, 5) = 42.0f;
  // Starts as true so that the check for false fails if the step never runs.
  bool drawn = true;
  int grey = 0, numors = 0;
  float kept = 0;
  kt::Script_Begin([] {});
  kt::Script_Step([&] {
    drawn = d.Image_Drawn;
    numors = d.N_Numors;
    kept = d.Image(5, 5);
    // The repaint is handled between the steps, so the grey counted in the next one is the
    // background after the expose.
    kt::Request_Repaint(d.Plot_Pane);
  });
  kt::Script_Step([&] {
    kit::Window_Select(d.Plot_Pane);
    grey = Count_Colour(d.Plot_Pane, 0xC0C0C0);
    kt::Close_Window(d.Win2D);
  });
  Answer_Box();
  Run_2D_Detector_Mode();
  kt::Script_End();
  EXPECT_FALSE(drawn);
  EXPECT_EQ(numors, 1);
  EXPECT_EQ(kept, 42.0f);
  EXPECT_GT(grey, 1000);
  EXPECT_EQ(d.SXTAL_Numors[0].numor, 40123);  // leaving frees nothing
}

}  // namespace

// Leaving the mode gives the main window its plot back: the loaded pattern's graph, not the
// start screen.
TEST_F(Detector2D_Window_Test, LeavingTheModeShowsTheLoadedPlotAgain) {
  Plotter_State& s = State();
  // A fixed size keeps the sampled pixel at a predictable place in the plot.
  kt::Resize_Window(0, 1200, 800);
  Diffraction_Pattern& p = s.PAT[1];
  // 21 points from 10 to 20 in steps of 0.5, flat at 100 with a single peak of 400 at i = 10, that
  // is x = 15. The count and the limits set below have to agree with these values.
  for (int i = 0; i <= 20; ++i) {
    p.x.push_back(10.0f + 0.5f * static_cast<float>(i));
    p.y.push_back(i == 10 ? 400.0f : 100.0f);
  }
  p.n_points = 21;
  p.alloc_x = p.alloc_y = true;
  p.x_min = 10.0f, p.x_max = 20.0f, p.y_min = 100.0f, p.y_max = 400.0f;
  p.scat_var = "2theta";
  s.Prf_Profiles[1].kind = "DATA";
  s.Prf_Profiles[1].file_name = "p1.dat";
  s.nperfiles = 1;
  Plot_ReMake();
  ASSERT_EQ(s.Plot_Mode, "single");
  kit::Window_Select(0);
  const int inside_x = static_cast<int>(0.2f * static_cast<float>(kit::Window_Info(1)));
  const int inside_y = static_cast<int>(0.3f * static_cast<float>(kit::Window_Info(2)));
  // The baseline: this pixel has the plot's colour before the mode is entered. Without it, the
  // same comparison after leaving would prove nothing.
  ASSERT_EQ(kt::Bitmap_Pixel(s.Plot_Bitmap, inside_x, inside_y), s.Graph2D_Foreground);
  kt::Script_Begin([] {});
  kt::Script_Step([] { kt::Close_Window(d2::Detector_State().Win2D); });
  Answer_Box();  // " Leaving 2D mode"
  // The menu choice is put straight into the event fields and handled by Ihand_WinRoot, so the
  // main window's own handling of the command is run as well, not just the mode.
  s.Event_Type = kit::Menu_Select;
  s.Event_Message.Command_Value = 40169;
  s.Event_Window = 0;
  Ihand_WinRoot();
  kt::Script_End();
  ASSERT_EQ(texts_.size(), 1u);
  EXPECT_EQ(texts_[0], " Leaving 2D mode");
  EXPECT_EQ(s.Plot_Mode, "single");
  kit::Window_Select(0);
  // Both places are checked: the stored plot bitmap and what the main window actually shows.
  EXPECT_EQ(kt::Bitmap_Pixel(s.Plot_Bitmap, inside_x, inside_y), s.Graph2D_Foreground);
  EXPECT_EQ(kt::Pixel(0, inside_x, inside_y), s.Graph2D_Foreground);
}

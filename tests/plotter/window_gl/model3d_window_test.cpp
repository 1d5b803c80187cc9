// The 3-D model window on the started plotter: the opening view and menu, the lit surface on
// grey, wheel, drags and the spin timer, a colour kept for the next opening, the .w3d model
// read back, the PostScript print rendered by Ghostscript, and the plot mode given back.
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "dialogs.h"
#include "menus.h"
#include "plotter_main.h"
#include "root_handler.h"
#include "model3d.h"
#include "model3d_geometry.h"
#include "model3d_window.h"
#include "opengl.h"
#include "../window/plotter_fixture.h"
#include "series_grid.h"

using namespace vistrell;
namespace kt = kit::testing;
namespace fs = std::filesystem;

namespace {

// Ghostscript's exit status rendering a PostScript file to PNG (-1 when it cannot run, 127 when
// it is not installed).
int Ghostscript(const fs::path& ps, const fs::path& png) {
  // The argument strings are built before the fork, so the child has nothing left to do but exec
  // with pointers into them.
  const std::string out = "-sOutputFile=" + png.string(), in = ps.string();
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    execl("/usr/bin/gs", "gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m", "-r40", out.c_str(),
          in.c_str(), static_cast<char*>(nullptr));
    // Reached only when execl fails. _exit ends the child without running the exit handlers or
    // flushing the stream buffers it copied from the test process; a plain exit would do both a
    // second time.
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A renderer killed by a signal has no exit status and counts as -1, so a caller testing for 0
  // sees a failure.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class Model3D_Window : public plotter_test::Plotter_Test {
 protected:
  // Four patterns of 30 points with a peak that moves along the series.
  void Load_Series() {
    Plotter_State& s = State();
    s.Xspace = "2theta";
    s.nperfiles = 4;
    for (int k = 1; k <= 4; ++k) {
      Diffraction_Pattern& p = s.PAT[k];
      // The points are appended below, so whatever the slot held before has to go first.
      p.x.clear();
      p.y.clear();
      for (int i = 1; i <= 30; ++i) {
        p.x.push_back(static_cast<float>(i));
        // The exponent is zero at i = 10 + 3k, so the peak stands at point 13, 16, 19 and 22 for k
        // = 1 to 4, with a height of 10 + 100 = 110.
        p.y.push_back(10.0f + 100.0f * std::exp(-0.1f * static_cast<float>((i - 10 - 3 * k) * (i - 10 - 3 * k))));
      }
      p.n_points = 30;
    }
    // Status starts at 1, so a call that leaves it alone fails the assertion too.
    int status = 1;
    std::string message;
    // The x range 0 to 31 leaves one unit free on both sides of the points 1 to 30. A failed
    // ASSERT returns from this helper only; the calling test runs on.
    Set_Graph_Axes_Labels(0.0f, 31.0f, 1, 4, status, message);
    ASSERT_EQ(status, 0) << message;
  }
  // Pixels of the window with the model's hue (red and blue well above green).
  int Model_Hue_Pixels(int handle, int red_over_green) const {
    // The sign of red_over_green picks the hue: above zero counts purple pixels, otherwise green
    // ones. Every fourth pixel in both directions is looked at, so a count of 50 stands for an
    // area of about 800 pixels.
    int count = 0;
    // Window_Info takes no handle, so the window is selected before its size is read.
    kit::Window_Select(handle);
    const int w = kit::Window_Info(1), h = kit::Window_Info(2);
    for (int y = 0; y < h; y += 4)
      for (int x = 0; x < w; x += 4) {
        const int p = kt::Pixel(handle, x, y);
        const int r = p & 0xFF, g = (p >> 8) & 0xFF, b = (p >> 16) & 0xFF;
        // Margins are used instead of exact colours because lighting shades the surface. The grey
        // background has three equal channels and never counts under either hue.
        if (red_over_green > 0 ? (r > g + 40 && b > g + 40) : (g > r + 60 && g > b + 60)) ++count;
      }
    return count;
  }
};

}  // namespace

TEST_F(Model3D_Window, OpenTurnSpinColourSavePrintAndClose) {
  Start({});
  const fs::path out = plotter_test::Build_Folder() / "model3d_out";
  // Files of an earlier run are removed, or they could satisfy the checks for the saved model and
  // the print.
  fs::remove_all(out);
  fs::create_directories(out);
  // The print is later looked for as filename.ps in the working directory, so the directory must
  // stay the same until those checks.
  fs::current_path(out);
  Load_Series();
  // A mode set here on purpose, so that the check after the window closes can tell that it was
  // given back.
  State().Plot_Mode = "multi_log";
  State().OS_Code = "LINU";
  // The expected numbers below start from the default view, not from what an earlier test left.
  Model3D() = Model3D_State{};

  // The steps below are only queued here. They run while Model3D_Main is working and write their
  // findings into these locals by reference; the checks come after it returns.
  int handle = -1;
  bool checked = false, greyed = false, grey_corner = false;
  std::string model_filter;
  int purple = 0, green = 0;
  float distance_up = 0, distance_top = 0, rotation_after_drag = 0, elevation_low = 0, elevation_high = 0;
  float step_after_medium = 0, rotation_before_spin = 0, rotation_after_spin = 0;
  std::array<float, 3> eye{}, light{};
  int vertices = 0, facets = 0;
  kt::Script_Begin([] {});
  // The window shown and exposed (its drawing follows the expose) before it is looked at.
  kt::Script_Step([] { kt::Idle(300); });
  kt::Script_Step([&] {
    handle = Model3D_Window_Handle();
    eye = Model3D().Eye_Position;
    light = Model3D().Light_Position;
    kit::Window_Select(handle);
    checked = kit::WMenuGetState(40054, kit::Item_Checked) == 1 && kit::WMenuGetState(40050, kit::Item_Checked) == 0;
    greyed = kit::WMenuGetState(40051, kit::Item_Enabled) == 0 && kit::WMenuGetState(40055, kit::Item_Enabled) == 0;
    Model3D_Draw();  // a render of its own, whatever the window's exposes did before
    grey_corner = kt::Pixel(handle, 3, 3) == RGB(192, 192, 192);
    purple = Model_Hue_Pixels(handle, 1);
    kt::Save_Screen_Picture(handle, (plotter_test::Build_Folder() / "vistrell_model3d.png").string(), false);
    // Counted before anything is changed or saved, to be compared with the model read back from
    // the file.
    vertices = kit::W3d_Vertex_Count();
    facets = kit::W3d_Facet_Count();
    // One notch of the wheel. Its effect is read in the next step, once the window has handled the
    // event.
    kt::Mouse_Wheel(handle, 100, 100, true);
  });
  kt::Script_Step([&] {
    distance_up = Model3D().View_Distance;
    // The distance is put at its upper stop by hand, so one more notch must leave it at 30.
    Model3D().View_Distance = 30.0f;
    kt::Mouse_Wheel(handle, 100, 100, true);
  });
  kt::Script_Step([&] {
    distance_top = Model3D().View_Distance;
    // A quarter of the width to the left turns the model by +45 degrees.
    kit::Window_Select(handle);
    const int w = kit::Window_Info(1), h = kit::Window_Info(2);
    kt::Mouse_Press(handle, w / 2, h / 2, 1);
  });
  // Each mouse action in a step of its own: the moves are let through once the press is handled.
  kt::Script_Step([&] { kt::Mouse_Move(handle, kit::Window_Info(1) / 4, kit::Window_Info(2) / 2, 1); });
  // Released where the last move ended, so the release adds no turn of its own.
  kt::Script_Step([&] { kt::Mouse_Release(handle, kit::Window_Info(1) / 4, kit::Window_Info(2) / 2, 1); });
  kt::Script_Step([&] {
    rotation_after_drag = Model3D().View_Rotation;
    kit::Window_Select(handle);
    const int w = kit::Window_Info(1), h = kit::Window_Info(2);
    (void)h;
    // The vertical drag runs from row 1 to row h - 1, just inside the window, and is long enough
    // to reach the stop of the elevation in one stroke.
    kt::Mouse_Press(handle, w / 2, 1, 1);
  });
  kt::Script_Step([&] { kt::Mouse_Move(handle, kit::Window_Info(1) / 2, kit::Window_Info(2) - 1, 1); });
  kt::Script_Step([&] { kt::Mouse_Release(handle, kit::Window_Info(1) / 2, kit::Window_Info(2) - 1, 1); });
  kt::Script_Step([&] {
    elevation_low = Model3D().View_Elevation;
    kit::Window_Select(handle);
    const int w = kit::Window_Info(1), h = kit::Window_Info(2);
    kt::Mouse_Press(handle, w / 2, h - 1, 1);
  });
  // Two strokes from the bottom to the top: the second goes past the stop.
  for (int stroke = 0; stroke < 2; ++stroke) {
    // The press of the first stroke was already queued by the step before the loop; only the
    // second stroke needs its own.
    if (stroke == 1)
      kt::Script_Step([&] { kt::Mouse_Press(handle, kit::Window_Info(1) / 2, kit::Window_Info(2) - 1, 1); });
    // These steps run long after the loop is over, so they must not read stroke, although they
    // capture by reference.
    kt::Script_Step([&] { kt::Mouse_Move(handle, kit::Window_Info(1) / 2, 1, 1); });
    kt::Script_Step([&] { kt::Mouse_Release(handle, kit::Window_Info(1) / 2, 1, 1); });
  }
  kt::Script_Step([&] {
    elevation_high = Model3D().View_Elevation;
    kt::Choose_Menu(handle, 40074);
  });
  kt::Script_Step([&] { kt::Choose_Menu(handle, 40060); });
  kt::Script_Step([&] {
    step_after_medium = Model3D().Spin_Step;
    rotation_before_spin = Model3D().View_Rotation;
    // Gives the spin timer time to tick; the rotation is read in the next step.
    kt::Idle(200);
  });
  kt::Script_Step([&] {
    rotation_after_spin = Model3D().View_Rotation;
    kt::Choose_Menu(handle, 40059);
  });
  kt::Script_Step([&] { kt::Choose_Menu(handle, 40063); });
  // Answers the colour chooser opened by the menu choice of the step before. The colour is chosen
  // before the model is saved because the file is checked for it.
  kt::Script_Step([] { kt::Answer_Colour(RGB(0, 200, 0)); });
  kt::Script_Step([&] { kt::Choose_Menu(handle, 40223); });
  // This command asks twice: first a box, then the file chooser, each answered in its own step.
  kt::Script_Step([] { kt::Answer_Box(1); });
  kt::Script_Step([&] {
    model_filter = kt::Chooser_Filter();
    kt::Answer_File((out / "model.v1").string());
  });
  kt::Script_Step([&] { kt::Choose_Menu(handle, 40039); });
  std::string printed_box;
  kt::Script_Step([&] {  // where the print went
    printed_box = kt::Box_Open() ? kt::Box_Text() : "";
    kt::Answer_Box(1);
  });
  // The last step closes the window, which lets Model3D_Main below return.
  kt::Script_Step([&] { kt::Choose_Menu(handle, 40041); });
  Model3D_Main();
  kt::Script_End();

  // The opening eye is 20 away at rotation -45 and elevation 22.5: y = 20 sin 22.5 = 7.6537, and
  // the horizontal part 20 cos 22.5 = 18.478 splits into 13.0656 along -x and +z.
  EXPECT_NEAR(eye[0], -13.0656f, 1e-3);
  EXPECT_NEAR(eye[1], 7.6537f, 1e-3);
  EXPECT_NEAR(eye[2], 13.0656f, 1e-3);
  // The light is 12 away at elevation 45: 12 sin 45 = 12 cos 45 = 8.4853.
  EXPECT_NEAR(light[1], 8.4853f, 1e-3);
  EXPECT_NEAR(light[2], 8.4853f, 1e-3);
  EXPECT_TRUE(checked);
  EXPECT_TRUE(greyed);
  EXPECT_TRUE(grey_corner);
  EXPECT_GT(purple, 50);
  EXPECT_GT(vertices, 4 * 30);  // the surface, the two rods and the texts
  // Three strips between four series with 29 intervals each make 87 cells.
  EXPECT_GT(facets, 3 * 29);
  EXPECT_EQ(distance_up, 21.0f);
  EXPECT_EQ(distance_top, 30.0f);
  // The drag ends are integer divisions of the width, so the turn may miss 45 degrees by a
  // fraction.
  EXPECT_NEAR(rotation_after_drag, 0.0f, 1.0f);  // -45 + 45
  // Either sign is accepted for the downward drag, but the upward strokes must end at the opposite
  // stop.
  EXPECT_FLOAT_EQ(std::fabs(elevation_low), 89.9f);
  EXPECT_FLOAT_EQ(elevation_high, -elevation_low);
  EXPECT_EQ(step_after_medium, 2.0f);
  EXPECT_GT(rotation_after_spin - rotation_before_spin, 1.0f);
  // The spin moves in whole steps of 2 degrees: five ticks turn the model by 10, and the remainder
  // is 0.
  EXPECT_EQ(std::fmod(rotation_after_spin - rotation_before_spin, 2.0f), 0.0f);
  EXPECT_EQ(Model3D_Window_Handle(), -1);
  EXPECT_EQ(State().Plot_Mode, "multi_log");

  // The model file, offered as the suite's own kind of file, read back: the same model.
  EXPECT_EQ(model_filter, "3D model files (*.w3d)");
  // The name answered was model.v1, so the .w3d ending replaces the last extension instead of
  // being added to it.
  ASSERT_TRUE(fs::exists(out / "model.w3d"));
  // Loading makes the file's model the current one, so the counts below describe the file and no
  // longer the window's model.
  ASSERT_TRUE(kit::W3d_Load((out / "model.w3d").string()));
  EXPECT_EQ(kit::W3d_Vertex_Count(), vertices);
  EXPECT_EQ(kit::W3d_Facet_Count(), facets);
  EXPECT_EQ(kit::W3d_Material_Colour(1), RGB(0, 200, 0));
  // The print: PostScript that Ghostscript renders.
  ASSERT_TRUE(fs::exists(out / "filename.ps"));
  EXPECT_EQ(printed_box,
            "The plot has been printed into the PostScript file " + (fs::current_path() / "filename.ps").string());
  // A missing Ghostscript gives 127 and fails the test; it is not skipped.
  EXPECT_EQ(Ghostscript(out / "filename.ps", out / "print.png"), 0);

  // The colour chosen is the surface's at the next opening.
  kt::Script_Begin([] {});
  kt::Script_Step([] { kt::Idle(300); });
  kt::Script_Step([&] {
    Model3D_Draw();
    // The state is deliberately not reset between the two openings. A negative second argument
    // counts green pixels.
    green = Model_Hue_Pixels(Model3D_Window_Handle(), -1);
    kt::Save_Screen_Picture(Model3D_Window_Handle(),
                            (plotter_test::Build_Folder() / "vistrell_model3d_green.png").string(), false);
    kt::Choose_Menu(Model3D_Window_Handle(), 40041);
  });
  Model3D_Main();
  kt::Script_End();
  EXPECT_EQ(Model3D().Model_Colour, RGB(0, 200, 0));
  EXPECT_GT(green, 50);
  EXPECT_EQ(Model3D().Spin_Step, 2.0f);
}

TEST_F(Model3D_Window, LightViewScaleAndInfoDialogs) {
  Start({});
  Load_Series();
  State().Plot_Mode = "graph3d";
  Model3D() = Model3D_State{};
  std::array<float, 3> light{}, eye{};
  float light_elevation = 0, view_elevation = 0, view_distance = 0, scale_after_bad = 0, scale_after_good = 0;
  std::string bad_box, light_x, status_rotation;
  int info_vertices = -1, info_facets = -1;
  // Asked anew in each step, because the window does not exist yet while the steps are queued.
  const auto handle = [] { return Model3D_Window_Handle(); };
  kt::Script_Begin([] {});
  kt::Script_Step([&] { kt::Choose_Menu(handle(), 40046); });
  kt::Script_Step([] { kt::Move_Track_Bar(Light_Dialog, 1258, 0); });
  kt::Script_Step([] { kt::Move_Track_Bar(Light_Dialog, 1259, 90); });
  kt::Script_Step([&] {
    // Read while the dialog is still open: the light follows the track bars before any button is
    // pressed.
    light_elevation = Model3D().Light_Elevation;
    light = Model3D().Light_Position;
    kit::WDialogSelect(Light_Dialog);
    kit::WDialogGetString(1271, light_x);
    kt::Press_Button(Light_Dialog, 1257);
  });
  kt::Script_Step([&] { kt::Choose_Menu(handle(), 40047); });
  kt::Script_Step([] { kt::Move_Track_Bar(View_Dialog, 1263, 90); });
  kt::Script_Step([] { kt::Move_Track_Bar(View_Dialog, 1262, 2); });
  kt::Script_Step([&] {
    view_elevation = Model3D().View_Elevation;
    view_distance = Model3D().View_Distance;
    eye = Model3D().Eye_Position;
    kt::Press_Button(View_Dialog, 1257);
  });
  // Scale factors: 0.19 in one field is refused, 0.2 and 5.0 are taken.
  kt::Script_Step([&] { kt::Choose_Menu(handle(), 40062); });
  kt::Script_Step([] {
    kit::WDialogSelect(Scale_Dialog);
    // Only the first field is out of range, and the scale must stay at 1.0 after the refusal.
    kit::WDialogPutReal(1308, 0.19);
    kit::WDialogPutReal(1309, 5.0);
    kt::Press_Button(Scale_Dialog, 1);
  });
  kt::Script_Step([&] {
    bad_box = kt::Box_Text();
    kt::Answer_Box(1);
  });
  kt::Script_Step([&] {
    scale_after_bad = Model3D().Scale_X;
    kt::Choose_Menu(handle(), 40062);
  });
  kt::Script_Step([] {
    kit::WDialogSelect(Scale_Dialog);
    // Both ends of the range, 0.2 and 5.0, belong to it.
    kit::WDialogPutReal(1308, 0.2);
    kit::WDialogPutReal(1309, 5.0);
    kt::Press_Button(Scale_Dialog, 1);
  });
  kt::Script_Step([&] {
    scale_after_good = Model3D().Scale_X;
    kt::Choose_Menu(handle(), 40078);
  });
  kt::Script_Step([&] {
    kit::WDialogSelect(Model_Info_Dialog);
    // The dialog's numbers start at -1, so a field that was not read cannot pass for an empty
    // model.
    kit::WDialogGetInteger(1246, info_vertices);
    kit::WDialogGetInteger(1261, info_facets);
    kt::Press_Button(Model_Info_Dialog, 1);
  });
  // Here the window itself is closed instead of choosing the menu command; the plot mode must come
  // back this way too.
  kt::Script_Step([&] { kt::Close_Window(handle()); });
  Model3D_Main();
  kt::Script_End();

  EXPECT_EQ(light_elevation, 0.0f);
  EXPECT_NEAR(light[0], 12.0f, 1e-4);  // rotation 90 at elevation 0: along +x
  EXPECT_NEAR(light[1], 0.0f, 1e-4);
  EXPECT_EQ(light_x, "   12.00");
  // The track bar stands at 90, but the elevation stops at 89.9.
  EXPECT_FLOAT_EQ(view_elevation, 89.9f);
  EXPECT_EQ(view_distance, 2.0f);
  EXPECT_NEAR(eye[1], 2.0f * std::sin(89.9f * M_PI / 180.0), 1e-4);
  EXPECT_EQ(bad_box, "Invalid value. Try again.");
  EXPECT_EQ(scale_after_bad, 1.0f);
  EXPECT_FLOAT_EQ(scale_after_good, 0.2f);
  EXPECT_EQ(Model3D().Scale_Y, 5.0f);
  EXPECT_EQ(info_vertices, kit::W3d_Vertex_Count());
  EXPECT_EQ(info_facets, kit::W3d_Facet_Count());
  EXPECT_EQ(Model3D_Window_Handle(), -1);
  EXPECT_EQ(State().Plot_Mode, "graph3d");
}

TEST_F(Model3D_Window, SeriesTooShortShowsTheReasonAndOpensNothing) {
  Start({});
  Load_Series();
  // One series fewer than the four needed. The x range below still covers all 30 points, so the
  // number of series is the only reason for the refusal.
  State().nperfiles = 3;
  State().X_Plot_Min = 0.0f;
  State().X_Plot_Max = 31.0f;
  std::string text;
  bool opened = false;
  kt::Script_Begin([] {});
  kt::Script_Step([&] {
    // Looked up while the box is showing, to prove that no window was opened before the refusal.
    opened = Model3D_Window_Handle() != -1;
    text = kt::Box_Text();
    kt::Answer_Box(1);
  });
  // The main window's command, as its handler receives it.
  State().Event_Type = kit::Menu_Select;
  State().Event_Message = Event_Record{};
  State().Event_Message.Command_Value = 40022;
  // The handler takes its event from the plotter state filled above. The queued step answers the
  // box that it raises.
  Ihand_WinRoot();
  kt::Script_End();
  EXPECT_FALSE(opened);
  EXPECT_EQ(text, "ERROR: Data points along Y < 4");
}

// The viewer's display-option dialogs on the offscreen platform: the XYZ box with OK, "Default
// Values" and Cancel; the cells settings of the 3-D view with its grids and Exit; the dynamic cell
// with track bars, a Fine box, a new space group and an impossible cell refused; the plane grid of
// the ED planes with "Check All" and "UnCheck all except plane #" for a number past the planes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "cell_rules.h"
#include "dialogs.h"
#include "editor.h"
#include "grids.h"
#include "kemlor_main_window.h"
#include "kemlor_resources.h"
#include "kit_types.h"
#include "menus.h"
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

// Gives a test its own folder, the sample input and an open viewer window, and takes them down
// again. It must be created before the script and outlive the event loop, because queued steps use
// its members.
struct Session {
  fs::path Root;
  // Initialized before the constructor body runs, so it holds the directory from before the viewer
  // was opened.
  fs::path Saved = fs::current_path();
  Session() {
    Root = fs::temp_directory_path() / ("kemlor_dialogs_" + std::to_string(::getpid()));
    fs::remove_all(Root);
    fs::create_directories(Root);
    fs::copy_file(TARNVALE_SOURCE_DIR "/fuzz/corpus/structure_import/mono.xtd", Root / "mono.xtd");
    kit::Kit_Init();
    Open_Viewer_Window();
  }
  ~Session() {
    // The kit is closed first, then the old directory is restored, so that Root is neither in use
    // by the viewer nor current when it is deleted.
    kit::Kit_Close();
    fs::current_path(Saved);
    fs::remove_all(Root);
  }
  // Only queues the steps, which run inside Run_Event_Loop. The menu choice and the answer are
  // separate steps because the file chooser has to be open before it can be answered.
  void Open_File() {
    kt::Script_Step([] { kt::Choose_Menu(0, Cmd_Open); });
    kt::Script_Step([this] { kt::Answer_File((Root / "mono.xtd").string()); });
  }
};

TEST(Kemlor_Dialogs, XyzLimitsWithOkDefaultValuesAndCancel) {
  Session s;
  // Later steps change the model again, so each state is copied here while the script runs and
  // checked after the loop.
  std::array<float, 6> typed{}, defaults{}, cancelled{};
  kt::Script_Begin();
  s.Open_File();
  kt::Script_Step([] { kt::Choose_Menu(0, Cmd_XYZ_Limits); });
  kt::Script_Step([] {
    // Column 1 holds the minima and column 2 the maxima, with one row per axis. Column 2, row 3
    // therefore lands in element 3 + 2 = 5 of XYZ_Limits, and column 1, row 1 in element 0.
    kt::Edit_Grid_Cell(XYZ_Limits_Dialog, 1063, 1, 1, "-0.5");
    kt::Edit_Grid_Cell(XYZ_Limits_Dialog, 1063, 2, 3, "0.25");
    kt::Press_Button(XYZ_Limits_Dialog, kit::Id_OK);
  });
  kt::Script_Step([&] {
    // The limits are read one step after OK, once the dialog has handled the button.
    typed = Viewer_Model.XYZ_Limits;
    kt::Choose_Menu(0, Cmd_XYZ_Limits);
  });
  kt::Script_Step([] {
    kt::Edit_Grid_Cell(XYZ_Limits_Dialog, 1063, 1, 2, "-7");  // ignored with the default values
    kt::Click_Check_Box(XYZ_Limits_Dialog, 1064);
    kt::Press_Button(XYZ_Limits_Dialog, kit::Id_OK);
  });
  kt::Script_Step([&] {
    defaults = Viewer_Model.XYZ_Limits;
    kt::Choose_Menu(0, Cmd_XYZ_Limits);
  });
  kt::Script_Step([] {
    kt::Edit_Grid_Cell(XYZ_Limits_Dialog, 1063, 1, 1, "-3");
    kt::Press_Button(XYZ_Limits_Dialog, kit::Id_Cancel);
  });
  kt::Script_Step([&] {
    cancelled = Viewer_Model.XYZ_Limits;
    kt::Choose_Menu(0, Cmd_Exit);
  });
  Run_Event_Loop();
  kt::Script_End();
  EXPECT_FLOAT_EQ(typed[0], -0.5f);
  EXPECT_FLOAT_EQ(typed[5], 0.25f);
  // The default box reaches 1/d_min both ways on each axis, so a d_min of 0.8 would give -1.25 to
  // 1.25.
  const float r = 1.0f / Viewer_Model.D_Min;
  EXPECT_EQ(defaults, (std::array<float, 6>{-r, -r, -r, r, r, r}));
  EXPECT_EQ(cancelled, defaults);
}

// Circles 1 and 3 in use, 2 not: two circles in slots 1 and 2 with the colours of rows 1 and 3; a
// colour chosen for the unused row 2 adds nothing; d_min from its field regenerates the plane.
TEST(Kemlor_Dialogs, ResolutionCirclesPackTheRowsInUse) {
  Session s;
  // The -1 is no possible circle count, so a last step that never ran would show up in the check.
  int nodes_before = 0, nodes_after = 0, circles_cancelled = -1;
  kt::Script_Begin();
  s.Open_File();
  kt::Script_Step([&] {
    nodes_before = Viewer_Model.Plane_Reflections.Nref;
    kt::Choose_Menu(0, Cmd_Resolution_Circles);
  });
  kt::Script_Step([] {
    // Column 2 switches a row on and column 3 holds its d value. Row 2 gets a value of 3.0 but no
    // mark, so it must not become a circle.
    kt::Click_Grid_Check_Box(Circles_Dialog, 1009, 2, 1);
    kt::Edit_Grid_Cell(Circles_Dialog, 1009, 3, 1, "2.0");
    kt::Edit_Grid_Cell(Circles_Dialog, 1009, 3, 2, "3.0");
    kt::Click_Grid_Check_Box(Circles_Dialog, 1009, 2, 3);
    kt::Edit_Grid_Cell(Circles_Dialog, 1009, 3, 3, "1.5");
    kt::Click_Grid_Check_Box(Circles_Dialog, 1009, 5, 2);  // choose a colour for row 2
  });
  // The colour chooser opened by the click in column 5 is answered in a step of its own.
  kt::Script_Step([] { kt::Answer_Colour(0x123456); });
  kt::Script_Step([] {
    kt::Type_Into_Field(Circles_Dialog, 1005, "1.2");
    kt::Press_Button(Circles_Dialog, kit::Id_OK);
  });
  kt::Script_Step([&] {
    // Raising d_min to 1.2 shrinks the reciprocal sphere to a radius of 1/1.2 = 0.83, so fewer
    // reflections remain than before.
    nodes_after = Viewer_Model.Plane_Reflections.Nref;
    ASSERT_TRUE(kt::Save_Screen_Picture(0, KEMLOR_PICTURE_DIR "/kemlor_plane_circles.png", false));
    kt::Choose_Menu(0, Cmd_Resolution_Circles);
  });
  kt::Script_Step([] {
    // If this were applied, only one circle would be left. The count of 2 checked below proves
    // that Cancel discards it.
    kt::Click_Grid_Check_Box(Circles_Dialog, 1009, 2, 1);  // row 1 off, then Cancel
    kt::Press_Button(Circles_Dialog, kit::Id_Cancel);
  });
  kt::Script_Step([&] {
    circles_cancelled = Plane_Plot.N_Circles;
    kt::Choose_Menu(0, Cmd_Exit);
  });
  Run_Event_Loop();
  kt::Script_End();
  EXPECT_EQ(Plane_Plot.N_Circles, 2);
  EXPECT_FLOAT_EQ(Plane_Plot.Circle_D[0], 2.0f);
  EXPECT_FLOAT_EQ(Plane_Plot.Circle_D[1], 1.5f);
  // A freshly reset plot supplies the expected colours. Row 3 is index 2 there, but its colour
  // must arrive in slot 1 together with its d value of 1.5.
  Plane_Plot_Type defaults;
  Reset_Plane_Plot(defaults);
  EXPECT_EQ(Plane_Plot.Circle_Colours[0], defaults.Circle_Colours[0]);
  EXPECT_EQ(Plane_Plot.Circle_Colours[1], defaults.Circle_Colours[2]);
  EXPECT_FLOAT_EQ(Viewer_Model.D_Min, 1.2f);
  EXPECT_LT(nodes_after, nodes_before);
  EXPECT_EQ(circles_cancelled, 2);
}

// "Edit input XTD file" and "Open a file in editor" open the editor window on their files; a
// cancelled chooser opens none.
TEST(Kemlor_Dialogs, EditorWindowsOnTheInputAndAChosenFile) {
  Session s;
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // viewer opens it.
  std::ofstream(s.Root / "notes.txt") << "first line\nsecond line\n";
  std::vector<std::string> titles, texts;
  int windows_after_cancel = 0;
  // Collects the text of each open editor among child windows 1 to 8 and closes it, so the next
  // call finds only editors opened since. Other child windows are skipped by their title.
  const auto editors = [&] {
    for (int w = 1; w <= 8; ++w) {
      if (!kt::Window_Exists(w) || kt::Window_Title_Of(w) != "Kemlor ASCII Editor") continue;
      // Editor_Text takes no window number and works on the selected window, so the selection has
      // to come first.
      kit::Window_Select(w);
      titles.push_back(kt::Window_Title_Of(w));
      texts.push_back(kit::Editor_Text());
      kit::WindowCloseChild(w);
    }
    // The loop may have left a closed child selected, so the main window is selected again for the
    // steps that follow.
    kit::Window_Select(0);
  };
  kt::Script_Begin();
  s.Open_File();
  kt::Script_Step([] { kt::Choose_Menu(0, Cmd_Edit_Input); });
  kt::Script_Step([&] {
    editors();
    kt::Choose_Menu(0, Cmd_Open_In_Editor);
  });
  kt::Script_Step([&] { kt::Answer_File((s.Root / "notes.txt").string()); });
  kt::Script_Step([&] {
    editors();
    kt::Choose_Menu(0, Cmd_Open_In_Editor);
  });
  // An empty name stands for a cancelled chooser.
  kt::Script_Step([] { kt::Answer_File(""); });
  kt::Script_Step([&] {
    // The difference in size counts only the editors found by this call, not the two collected
    // earlier.
    const std::size_t before = texts.size();
    editors();
    windows_after_cancel = static_cast<int>(texts.size() - before);
    kt::Choose_Menu(0, Cmd_Exit);
  });
  Run_Event_Loop();
  kt::Script_End();
  // Stops the test here if a text is missing, because the checks below index both elements.
  ASSERT_EQ(texts.size(), 2u);
  // Binary mode keeps the bytes as they are in the file, so the editor text is compared without
  // any line-end conversion.
  std::ifstream input(TARNVALE_SOURCE_DIR "/fuzz/corpus/structure_import/mono.xtd", std::ios::binary);
  const std::string content((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
  EXPECT_EQ(texts[0], content);
  EXPECT_EQ(texts[1], "first line\nsecond line\n");
  EXPECT_EQ(windows_after_cancel, 0);
  // The cancelled chooser must also leave the last editor file name in place.
  EXPECT_EQ(Window_State.Editor_File_Name, (s.Root / "notes.txt").string());
}

TEST(Kemlor_Dialogs, CellsSettingsOfTheSpaceView) {
  Session s;
  // The flags start at the opposite of what is expected, so a step that never runs fails the test
  // instead of passing unnoticed.
  bool shown = false, gone = false, net_after = true, mark_after = true;
  std::array<int, 2> range{};
  bool move_off = false, move_after = false, box_on = false;
  kt::Script_Begin();
  s.Open_File();
  kt::Script_Step([] { kt::Choose_Menu(0, Cmd_View_3D); });
  kt::Script_Step([] { kt::Choose_Menu(0, Cmd_Reciprocal_Cell); });
  kt::Script_Step([&] {
    shown = kt::Dialog_Visible(Cells_Settings_Dialog);
    box_on = Space_Plot.Show_Cell[0];
    // Rows 1 to 3 are the three indices of cell 1, with the minimum in column 1 and the maximum in
    // column 2. In Cell_Ranges these edits are [0][0][1] and [0][2][0].
    kt::Edit_Grid_Cell(Cells_Settings_Dialog, 1046, 1, 2, "3");   // cell 1, first index, max
    kt::Edit_Grid_Cell(Cells_Settings_Dialog, 1046, 3, 1, "-2");  // cell 1, third index, min
  });
  kt::Script_Step([&] {
    // No OK is pressed: edits in this modeless dialog reach the plot as they are made.
    range = {Space_Plot.Cell_Ranges[0][0][1], Space_Plot.Cell_Ranges[0][2][0]};
    kt::Click_Grid_Check_Box(Cells_Settings_Dialog, 1036, 1, 1);
  });
  kt::Script_Step([&] {
    // The click in grid 1036 has switched the movement of cell 1 off. Exit must switch it on
    // again, which move_after records.
    move_off = !Space_View.Move_Cell[0];
    kt::Press_Button(Cells_Settings_Dialog, Id_Exit);
  });
  kt::Script_Step([&] {
    gone = !kt::Dialog_Visible(Cells_Settings_Dialog);
    // Exit also has to leave the net hidden and release the toolbar button, so all of this is read
    // after the dialog has gone.
    net_after = Plane_Plot.Show_Net;
    mark_after = kt::Toolbar_Button_Checked(0, Cmd_Reciprocal_Cell);
    move_after = Space_View.Move_Cell[0];
    kt::Choose_Menu(0, Cmd_Exit);
  });
  Run_Event_Loop();
  kt::Script_End();
  EXPECT_TRUE(shown);
  EXPECT_TRUE(box_on);
  EXPECT_EQ(range, (std::array<int, 2>{3, -2}));
  EXPECT_TRUE(move_off);
  EXPECT_TRUE(gone);
  EXPECT_FALSE(net_after);
  EXPECT_FALSE(mark_after);
  EXPECT_TRUE(move_after);
}

TEST(Kemlor_Dialogs, DynamicCellFollowsTheTrackBarsAndRefusesAnImpossibleCell) {
  Session s;
  bool alpha_disabled = false, beta_enabled = false;
  float a_coarse = 0, a_fine = 0, a_cubic = 0, b_cubic = 0, gamma_cubic = 0, alpha_kept = 0;
  std::string labels, status, box_text, system;
  kt::Script_Begin();
  s.Open_File();
  kt::Script_Step([] { kt::Choose_Menu(0, Cmd_View_3D); });
  kt::Script_Step([] { kt::Choose_Menu(0, Cmd_Dynamic_Cell); });
  kt::Script_Step([&] {
    alpha_disabled = !kt::Field_Enabled(Dynamic_Cell_Dialog_Id, 1060);
    beta_enabled = kt::Field_Enabled(Dynamic_Cell_Dialog_Id, 1061);
    // In the coarse range a bar position is a percentage: 50 lengthens a from 5.1 to 1.5 * 5.1 =
    // 7.65.
    kt::Move_Track_Bar(Dynamic_Cell_Dialog_Id, 1057, 50);
  });
  kt::Script_Step([&] {
    a_coarse = Viewer_Model.Cells[0].Lengths[0];
    status = kit::Status_Bar_Get(2);
    kt::Click_Check_Box(Dynamic_Cell_Dialog_Id, 1507);
  });
  kt::Script_Step([&] {
    // WDialogGetString reads from the selected dialog, so it has to be selected first.
    kit::WDialogSelect(Dynamic_Cell_Dialog_Id);
    std::string left, right;
    kit::WDialogGetString(1513, left);
    kit::WDialogGetString(1524, right);
    labels = left + " " + right;
    // With the Fine box on, the whole bar spans 10 percent each way, so -50 means -5 percent. It
    // applies to the current 7.65 and not to the 5.1 of the file, which gives 7.2675.
    kt::Move_Track_Bar(Dynamic_Cell_Dialog_Id, 1057, -50);
  });
  kt::Script_Step([&] {
    a_fine = Viewer_Model.Cells[0].Lengths[0];
    kt::Type_Into_Field(Dynamic_Cell_Dialog_Id, 1050, "F m -3 m");
    // Typing alone is not the end of the entry: moving on to field 1051 finishes it, and the next
    // step reads the result.
    kt::Enter_Field(Dynamic_Cell_Dialog_Id, 1051);
  });
  kt::Script_Step([&] {
    // The cubic group ties b to a and sets the angles to 90, while a keeps the length from the
    // fine step.
    a_cubic = Viewer_Model.Cells[0].Lengths[0];
    b_cubic = Viewer_Model.Cells[0].Lengths[1];
    gamma_cubic = Viewer_Model.Cells[0].Angles[2];
    // P 1 makes the cell triclinic, which frees the three angles for the bars moved next.
    kt::Type_Into_Field(Dynamic_Cell_Dialog_Id, 1050, "P 1");
    kt::Enter_Field(Dynamic_Cell_Dialog_Id, 1051);
  });
  kt::Script_Step([&] {
    system = Dynamic_Cell_Dialog.Crystal_System_Text;
    kt::Move_Track_Bar(Dynamic_Cell_Dialog_Id, 1060, -50);  // alpha 45
  });
  kt::Script_Step([] { kt::Move_Track_Bar(Dynamic_Cell_Dialog_Id, 1061, -50); });  // beta 45
  kt::Script_Step([&] {
    alpha_kept = Viewer_Model.Cells[0].Angles[0];
    // Each angle of a cell must be smaller than the sum of the other two. Here 45 + 45 = 90 is
    // less than 135, so no such cell exists, although each bar position is valid by itself.
    kt::Move_Track_Bar(Dynamic_Cell_Dialog_Id, 1062, 50);  // gamma 135: no cell
  });
  kt::Script_Step([&] {
    // The message box is answered only if it is open. Without one the text stays empty and the
    // check after the loop reports it.
    box_text = kt::Box_Open() ? kt::Box_Text() : "";
    if (kt::Box_Open()) kt::Answer_Box(1);
  });
  kt::Script_Step([&] { kt::Press_Button(Dynamic_Cell_Dialog_Id, kit::Id_Cancel); });
  kt::Script_Step([] { kt::Choose_Menu(0, Cmd_Exit); });
  Run_Event_Loop();
  kt::Script_End();
  EXPECT_TRUE(alpha_disabled) << "monoclinic: alpha fixed";
  EXPECT_TRUE(beta_enabled);
  EXPECT_NEAR(a_coarse, 1.5f * 5.1f, 1e-4f);
  // The second status field begins with a, right-aligned in 12 columns.
  EXPECT_EQ(status.substr(0, 12), "      7.6500");
  EXPECT_EQ(labels, "-10% +10%");
  EXPECT_NEAR(a_fine, 0.95f * 7.65f, 1e-4f);
  EXPECT_NEAR(a_cubic, a_fine, 1e-4f);
  EXPECT_NEAR(b_cubic, a_fine, 1e-4f);
  EXPECT_FLOAT_EQ(gamma_cubic, 90.0f);
  EXPECT_EQ(system, "Triclinic");
  EXPECT_NEAR(alpha_kept, 45.0f, 1e-3f);
  EXPECT_FALSE(box_text.empty()) << "an impossible cell is refused with a message";
  // Gamma was 90 before the refused move, so it shows that 135 never reached the model.
  EXPECT_NEAR(Viewer_Model.Cells[0].Angles[2], 90.0f, 1e-3f) << "the previous cell stays";
}

// Close takes the open modeless dialogs of the 3-D view with the file.
TEST(Kemlor_Dialogs, CloseUnloadsTheModelessDialogs) {
  Session s;
  bool both_shown = false, both_gone = false;
  kt::Script_Begin();
  s.Open_File();
  kt::Script_Step([] { kt::Choose_Menu(0, Cmd_View_3D); });
  kt::Script_Step([] { kt::Choose_Menu(0, Cmd_Reciprocal_Cell); });
  kt::Script_Step([] { kt::Choose_Menu(0, Cmd_Dynamic_Cell); });
  kt::Script_Step([&] {
    // Both dialogs are modeless and can be open together. Their visibility is recorded before
    // Close is chosen, so the later check cannot pass merely because they never opened.
    both_shown = kt::Dialog_Visible(Cells_Settings_Dialog) && kt::Dialog_Visible(Dynamic_Cell_Dialog_Id);
    kt::Choose_Menu(0, Cmd_Close);
  });
  kt::Script_Step([&] {
    both_gone = !kt::Dialog_Visible(Cells_Settings_Dialog) && !kt::Dialog_Visible(Dynamic_Cell_Dialog_Id);
    kt::Choose_Menu(0, Cmd_Exit);
  });
  Run_Event_Loop();
  kt::Script_End();
  EXPECT_TRUE(both_shown);
  EXPECT_TRUE(both_gone);
  // The window state must agree with the screen, so its flags are checked besides the visibility.
  EXPECT_FALSE(Window_State.Cell_Dialog_Open);
  EXPECT_FALSE(Window_State.Dynamic_Dialog_Open);
}

TEST(Kemlor_Dialogs, PlaneGridMarksAllOrOnlyAPlaneWithinTheList) {
  Session s;
  std::vector<int> all, only_two, past;
  // Reads the check boxes in column 3 for the three planes, 1 for marked and 0 for not. The dialog
  // is selected first because the grid calls name only the field.
  auto marks = [] {
    std::vector<int> v;
    kit::WDialogSelect(ED_Planes_Dialog);
    for (int n = 1; n <= 3; ++n) {
      int state = 0;
      kit::WGridGetCellCheckBox(1043, 3, n, state);
      v.push_back(state);
    }
    return v;
  };
  kt::Script_Begin();
  s.Open_File();
  kt::Script_Step([] {
    // Three planes of an electron-diffraction input, put into the model directly.
    Viewer_Model_Type& m = Viewer_Model;
    // This has to run after the file is open and before the dialog is opened, which fills its grid
    // from the model.
    m.ED_Planes_Loaded = true;
    m.N_ED_Planes = 3;
    for (int p = 0; p < 3; ++p) {
      // The fourth value sets the planes 30 degrees apart, at 0, 30 and 60.
      m.ED_Planes[p] = {0.2f, 0.3f, 90.0f, 30.0f * p, {}, {}, 'P', false, 0, 0};
      m.ED_Plane_Labels[p] = "plane " + std::to_string(p + 1);
    }
    // Open enables the command for inputs with planes.
    kit::WMenuSetState(Cmd_ED_Plane_Angles, kit::Item_Enabled, 1);
    kt::Choose_Menu(0, Cmd_ED_Plane_Angles);
  });
  kt::Script_Step([&] { kt::Click_Check_Box(ED_Planes_Dialog, 1047); });
  kt::Script_Step([&] {
    all = marks();
    kit::WDialogSelect(ED_Planes_Dialog);
    // The plane number is put in before the box is clicked, because the click acts on the number
    // it finds there.
    kit::WDialogPutInteger(1049, 2);
    kt::Click_Check_Box(ED_Planes_Dialog, 1048);
  });
  kt::Script_Step([&] {
    only_two = marks();
    // A click toggles the box, so it is cleared here to let the next click switch it on again with
    // a new number.
    kt::Click_Check_Box(ED_Planes_Dialog, 1048);  // cleared
  });
  kt::Script_Step([&] {
    kit::WDialogSelect(ED_Planes_Dialog);
    // The number fits a 32-bit int but lies far past the three planes, so using it as a row or
    // index unchecked would reach outside the list.
    kit::WDialogPutInteger(1049, 2000000000);
    kt::Click_Check_Box(ED_Planes_Dialog, 1048);
  });
  kt::Script_Step([&] {
    past = marks();
    kt::Press_Button(ED_Planes_Dialog, Id_Exit);
  });
  kt::Script_Step([] { kt::Choose_Menu(0, Cmd_Exit); });
  Run_Event_Loop();
  kt::Script_End();
  EXPECT_EQ(all, (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(only_two, (std::vector<int>{0, 1, 0}));
  EXPECT_EQ(past, (std::vector<int>{0, 0, 0})) << "a plane number past the list marks no row";
  // The unmarked rows must also have reached the model, not just the grid.
  EXPECT_FALSE(Viewer_Model.ED_Planes[0].Shown);
  EXPECT_TRUE(Viewer_Model.N_Spots >= 0);
  EXPECT_FALSE(Window_State.Planes_Dialog_Open);
}

}  // namespace
}  // namespace reciprocal::window

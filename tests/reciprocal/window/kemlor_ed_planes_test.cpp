// An input with electron-diffraction planes opens straight into the 3-D view with the planes'
// spots; the plane dialog hides a plane and turns another by its reference angle, and its Exit
// button closes it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "kemlor_main_window.h"
#include "dialogs.h"
#include "grids.h"
#include "kemlor_resources.h"
#include "kit_types.h"
#include "testing.h"
#include "viewer_model.h"
#include "windows.h"

namespace reciprocal::window {
namespace {

namespace fs = std::filesystem;
namespace kt = kit::testing;

// Whether every spot has the display value of one plane (ten times its number).
float Largest_Z() {
  float z = 0.0f;
  for (int i = 0; i < Viewer_Model.N_Spots; ++i) z = std::max(z, std::fabs(Viewer_Model.Spots[i].X[2]));
  return z;
}

bool All_Of_Plane(int plane) {
  for (int i = 0; i < Viewer_Model.N_Spots; ++i)
    if (Viewer_Model.Spots[i].Value != 10.0f * plane) return false;
  return Viewer_Model.N_Spots > 0;
}

TEST(Kemlor_ED_Planes, OpenInTheSpaceViewAndChooseThePlanesShown) {
  const fs::path root = fs::temp_directory_path() / ("kemlor_ed_" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  std::ofstream(root / "ed.xtd") << "TITLE ed\nCELL 5.1 6.2 7.3 90 104.5 90\nSPGR P 1 21/c 1\nELDFIL planes.txt\n";
  std::ofstream(root / "planes.txt") << "RECIPROCAL_BASES\n0.2 0.25 90 0\n0.3 0.35 80 40\nend_reciprocal_bases\n";
  const fs::path saved = fs::current_path();
  kit::Kit_Init();
  Open_Viewer_Window();
  bool plot_3d = false, plane_view_off = false, dialog_shown = false, dialog_gone = false;
  int row2 = 0, spots_both = 0, spots_first = 0, marks_second = -1;
  bool both_values = false, first_only = false, turned = false;
  float z_before = 0, z_after = 0;
  std::string box, indices = "unread";
  kt::Script_Begin();
  kt::Script_Step([] { kt::Choose_Menu(0, Cmd_Open); });
  kt::Script_Step([&] { kt::Answer_File((root / "ed.xtd").string()); });
  kt::Script_Step([&] {
    plot_3d = Window_State.Plot_3D && !Window_State.Plot_2D;
    row2 = kt::Toolbar_In_Row(0, 2);
    plane_view_off = !kt::Toolbar_Button_Enabled(0, Cmd_View_2D);
    spots_both = Viewer_Model.N_Spots;
    bool ten = false, twenty = false;
    for (int i = 0; i < Viewer_Model.N_Spots; ++i) {
      ten = ten || Viewer_Model.Spots[i].Value == 10.0f;
      twenty = twenty || Viewer_Model.Spots[i].Value == 20.0f;
    }
    both_values = ten && twenty;
    kt::Choose_Menu(0, Cmd_ED_Plane_Angles);
  });
  kt::Script_Step([&] {
    dialog_shown = kt::Dialog_Visible(ED_Planes_Dialog);
    kt::Click_Grid_Check_Box(ED_Planes_Dialog, 1043, 3, 2);  // hide the second plane
  });
  kt::Script_Step([&] {
    spots_first = Viewer_Model.N_Spots;
    first_only = All_Of_Plane(1);
    kit::WDialogSelect(ED_Planes_Dialog);
    kit::WGridGetCellCheckBox(1043, 3, 2, marks_second);
    z_before = Largest_Z();
    kt::Edit_Grid_Cell(ED_Planes_Dialog, 1043, 4, 1, "30");  // the first plane turned by 30 degrees
  });
  kt::Script_Step([&] {
    z_after = Largest_Z();
    turned = std::fabs(Viewer_Model.ED_Planes[0].Reference_Angle - 30.0f) < 1e-4f;
    kt::Press_Button(ED_Planes_Dialog, Id_Calculate_Cell);
  });
  kt::Script_Step([&] {
    // One plane's spots span no cell: the search reports its failure and the grid stays.
    box = kt::Box_Open() ? kt::Box_Text() : "";
    if (kt::Box_Open()) kt::Answer_Box(1);
    kit::WDialogSelect(ED_Planes_Dialog);
    kit::WGridGetCellString(1043, 5, 1, indices);
    kt::Press_Button(ED_Planes_Dialog, Id_Exit);
  });
  kt::Script_Step([&] {
    dialog_gone = !kt::Dialog_Visible(ED_Planes_Dialog) && !Window_State.Planes_Dialog_Open;
    kt::Choose_Menu(0, Cmd_Exit);
  });
  Run_Event_Loop();
  kt::Script_End();
  kit::Kit_Close();
  fs::current_path(saved);
  fs::remove_all(root);
  EXPECT_TRUE(plot_3d);
  EXPECT_EQ(row2, Space_Toolbar);
  EXPECT_TRUE(plane_view_off);
  EXPECT_TRUE(both_values) << "spots of both planes, valued 10 and 20";
  EXPECT_TRUE(dialog_shown);
  EXPECT_LT(spots_first, spots_both);
  EXPECT_TRUE(first_only);
  EXPECT_EQ(marks_second, 0);
  EXPECT_TRUE(turned);
  EXPECT_FLOAT_EQ(z_before, 0.0f) << "the first plane lies in the xy plane before its turn";
  // The farthest spot along y, 1/d_min = 1, rises to sin 30 at most.
  EXPECT_GT(z_after, 0.3f);
  EXPECT_LE(z_after, 0.5001f);
  EXPECT_EQ(box, " Problem! The unit cell has not been determined!");  // the box drops the closing blank
  EXPECT_TRUE(indices.find_first_not_of(' ') == std::string::npos) << indices;
  EXPECT_TRUE(dialog_gone);
}

// Without ED planes (before any file is open) the entry opens no empty dialog: a box says what
// it needs, and the viewer goes on as it was.
TEST(Kemlor_ED_Planes, TheEntryWithoutPlanesSaysWhatItNeeds) {
  kit::Kit_Init();
  Open_Viewer_Window();
  std::string box, title;
  bool dialog_shown = true, still_closed = false;
  kt::Script_Begin();
  kt::Script_Step([] { kt::Choose_Menu(0, Cmd_ED_Plane_Angles); });
  kt::Script_Step([&] {
    box = kt::Box_Open() ? kt::Box_Text() : "";
    title = kt::Box_Open() ? kt::Box_Title() : "";
    if (kt::Box_Open()) kt::Answer_Box(1);
  });
  kt::Script_Step([&] {
    dialog_shown = kt::Dialog_Visible(ED_Planes_Dialog);
    still_closed = !Window_State.Planes_Dialog_Open && !Window_State.Plot_2D && !Window_State.Plot_3D;
    kt::Choose_Menu(0, Cmd_Exit);
  });
  Run_Event_Loop();
  kt::Script_End();
  kit::Kit_Close();
  EXPECT_EQ(box, No_ED_Planes_Text);
  EXPECT_EQ(title, "Information Message");
  EXPECT_FALSE(dialog_shown);
  EXPECT_TRUE(still_closed);
}

}  // namespace
}  // namespace reciprocal::window

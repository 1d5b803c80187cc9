// The viewer's main window on the offscreen platform, driven by scripted user actions, and the
// program run as a process with a file argument.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "../../common/netpbm_image.h"
#include "../../common/window_wait.h"
#include "dialogs.h"
#include "kemlor_main_window.h"
#include "kemlor_resources.h"
#include "graphics_units.h"
#include "kit_types.h"
#include "plane_plot.h"
#include "strings/fixed_text.h"
#include "viewer_model.h"
#include "menus.h"
#include "testing.h"
#include "windows.h"

namespace reciprocal::window {
namespace {

namespace fs = std::filesystem;
namespace kt = kit::testing;

std::string Text_Of(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(Kemlor_Window, MainWindowStatusBarAboutBoxAndExit) {
  kit::Kit_Init();
  Open_Viewer_Window();
  EXPECT_EQ(kt::Window_Title_Of(0), "Kemlor Program");
  EXPECT_EQ(kt::Toolbar_In_Row(0, 1), Main_Toolbar);
  EXPECT_EQ(kt::Toolbar_In_Row(0, 2), 0);
  EXPECT_EQ(Window_State.Map_Window, -1);
  EXPECT_EQ(kit::Status_Bar_Get(1), "Cell Parameters:");
  EXPECT_EQ(kit::Status_Bar_Get(3), "Space group:");
  EXPECT_EQ(kit::Status_Bar_Get(5), "HKL:");
  // The parts keep their order of widths: the cell text is the widest, the hkl label the narrowest.
  EXPECT_GT(kt::Status_Part_Width(0, 2), kt::Status_Part_Width(0, 1));
  EXPECT_LT(kt::Status_Part_Width(0, 5), kt::Status_Part_Width(0, 6));
  EXPECT_EQ(kt::Menu_Caption(0, Cmd_Change_D_Min), "Change d_min");
  EXPECT_EQ(kt::Menu_Caption(0, Cmd_Resolution_Circles), "Resolucion circles");

  quellix::metrics::Cell_Type cell;
  cell.Lengths = {5.0f, 6.0f, 7.0f};
  cell.Angles = {90.0f, 100.0f, 90.0f};
  Show_Cell_Status(cell);
  EXPECT_EQ(kit::Status_Bar_Get(2), "      5.0000      6.0000      7.0000   90.00  100.00   90.00");
  Show_Space_Group_Status({});
  EXPECT_EQ(kit::Status_Bar_Get(4), "Unknown");
  Show_Hkl_Status(-12, 0, 3);
  EXPECT_EQ(kit::Status_Bar_Get(6), "-12  0  3");

  bool about_shown = false;
  bool close_greyed = false;
  std::string version, date;
  kt::Script_Begin();
  kt::Script_Step([&] {
    close_greyed = kit::WMenuGetState(Cmd_Close, kit::Item_Enabled) == 0 && !kt::Toolbar_Button_Enabled(0, Cmd_View_3D);
    kt::Choose_Menu(0, Cmd_About);
  });
  kt::Script_Step([&] {
    about_shown = kt::Dialog_Visible(About_Dialog);
    kit::WDialogSelect(About_Dialog);
    kit::WDialogGetString(1180, version);
    kit::WDialogGetString(1181, date);
    kt::Press_Button(About_Dialog, kit::Id_OK);
  });
  std::vector<std::string> cut_wide, cut_narrow;
  kt::Script_Step([&] {
    ASSERT_TRUE(kt::Save_Screen_Picture(0, KEMLOR_PICTURE_DIR "/kemlor_main_window.png", false));
    // The three labels stand whole in the window as it opens and in a narrow one.
    cut_wide = kt::Cut_Status_Parts(0);
    kt::Resize_Window(0, 640, 400);
  });
  kt::Script_Step([&] {
    cut_narrow = kt::Cut_Status_Parts(0);
    kt::Choose_Menu(0, Cmd_Exit);
  });
  Run_Event_Loop();
  kt::Script_End();
  EXPECT_TRUE(close_greyed);
  EXPECT_TRUE(about_shown);
  for (const auto* cut : {&cut_wide, &cut_narrow})
    for (const std::string& part : *cut) EXPECT_TRUE(part[0] != '1' && part[0] != '3' && part[0] != '5') << part;
  EXPECT_EQ(version, "02.00");
  EXPECT_EQ(date, "June - 2013");
  EXPECT_EQ(Window_State.Quit_Requested, 1);
  kit::Kit_Close();
}

// The index of the first plane node with the given indices, -1 when it is not in the plane.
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

// A plane node where the screen shows it.
struct Screen_Node {
  int X = 0, Y = 0;
  bool Absent = false;
};

std::uint32_t U32_At(const std::string& b, std::size_t at) {
  std::uint32_t v = 0;
  for (int k = 3; k >= 0; --k) v = v << 8 | static_cast<unsigned char>(b[at + k]);
  return v;
}

std::int32_t S32_At(const std::string& b, std::size_t at) { return static_cast<std::int32_t>(U32_At(b, at)); }

// The plane plot exported as an enhanced metafile: a header with the " EMF" signature, the
// window's bounds, the file's size and its count of records; records of 4-byte-aligned sizes
// ending with EMR_EOF; a filled polygon (a dot) at the pixel of every allowed node and no other,
// and the outline of an absence circle round every absent one.
void Check_Metafile_Export(const fs::path& file, int width, int height, const std::vector<Screen_Node>& nodes,
                           double absence_radius) {
  std::ifstream in(file, std::ios::binary);
  ASSERT_TRUE(in) << "the metafile is named after the input";
  std::stringstream bytes;
  bytes << in.rdbuf();
  const std::string b = bytes.str();
  ASSERT_GT(b.size(), 108u);
  EXPECT_EQ(U32_At(b, 0), 1u);
  EXPECT_EQ(U32_At(b, 40), 0x464D4520u);
  EXPECT_EQ(U32_At(b, 48), b.size());
  EXPECT_EQ(S32_At(b, 16), width - 1);
  EXPECT_EQ(S32_At(b, 20), height - 1);
  struct Box {
    int X0, Y0, X1, Y1;
  };
  // Dots: the small polygons filled black (the white of the screen on paper); the intensity discs
  // over them are coloured.
  std::vector<Box> dots, outlines;
  std::size_t at = 0, records = 0;
  std::uint32_t last = 0, brush = 0;
  while (at + 8 <= b.size()) {
    const std::uint32_t type = U32_At(b, at), size = U32_At(b, at + 4);
    ASSERT_GE(size, 8u);
    ASSERT_EQ(size % 4, 0u);
    ASSERT_LE(at + size, b.size());
    if (type == 39) brush = U32_At(b, at + 16);
    if (type == 3 || type == 4) {
      const Box box{S32_At(b, at + 8), S32_At(b, at + 12), S32_At(b, at + 16), S32_At(b, at + 20)};
      if (type == 4) outlines.push_back(box);
      else if (brush == 0 && box.X1 - box.X0 <= 2 && box.Y1 - box.Y0 <= 2) dots.push_back(box);
    }
    last = type;
    at += size;
    ++records;
  }
  EXPECT_EQ(at, b.size());
  EXPECT_EQ(U32_At(b, 52), records);
  EXPECT_EQ(last, 14u);
  const auto centred_at = [](const Box& box, const Screen_Node& n) {
    return std::abs(box.X0 + box.X1 - 2 * n.X) <= 2 && std::abs(box.Y0 + box.Y1 - 2 * n.Y) <= 2;
  };
  std::size_t allowed = 0;
  int missing_dots = 0, missing_circles = 0;
  for (const Screen_Node& n : nodes) {
    if (!n.Absent) {
      ++allowed;
      if (std::none_of(dots.begin(), dots.end(), [&](const Box& d) { return centred_at(d, n); })) ++missing_dots;
    } else if (std::none_of(outlines.begin(), outlines.end(), [&](const Box& o) {
                 return centred_at(o, n) && std::fabs((o.X1 - o.X0) / 2.0 - absence_radius) <= 1.0;
               })) {
      ++missing_circles;
    }
  }
  EXPECT_GT(allowed, 0u);
  EXPECT_EQ(missing_dots, 0);
  EXPECT_EQ(missing_circles, 0);
  EXPECT_EQ(dots.size(), allowed) << "one dot a node";
}

// Ghostscript renders the PostScript export mono.ps of folder root: the absence circles of 0k0
// with odd k lie on one vertical line (the b* axis through the origin), as on the screen.
void Check_PostScript_Absences(const fs::path& root) {
  const pid_t gs = fork();
  ASSERT_GE(gs, 0);
  if (gs == 0) {
    if (::chdir(root.c_str()) != 0) _exit(126);
    execl("/usr/bin/gs", "gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=ppmraw", "-r50",
          "-sOutputFile=mono.ppm", "mono.ps", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(gs, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  const quellix::testing_support::Netpbm_Image image = quellix::testing_support::Read_Netpbm(root / "mono.ppm");
  ASSERT_EQ(image.Magic, "P6");
  const int width = image.Width, height = image.Height;
  const std::vector<unsigned char>& pixels = image.Pixels;
  // Rows (or columns, for a landscape page) holding magenta: the circles' centres line up.
  int magenta = 0, min_x = width, max_x = -1, min_y = height, max_y = -1;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const unsigned char* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 3];
      if (p[0] > 200 && p[1] < 80 && p[2] > 200) {
        ++magenta;
        min_x = std::min(min_x, x);
        max_x = std::max(max_x, x);
        min_y = std::min(min_y, y);
        max_y = std::max(max_y, y);
      }
    }
  EXPECT_GT(magenta, 10);
  const int narrow = std::min(max_x - min_x, max_y - min_y), long_side = std::max(max_x - min_x, max_y - min_y);
  EXPECT_LT(narrow * 4, long_side) << "the circles lie along one line";
}

// Open a shipped monoclinic input (P 1 21/c 1), the c* plane: dots where the plane frame puts the
// nodes, the forbidden 0k0 with odd k without a dot and circled when absences are shown, picking,
// the PostScript and metafile exports named after the input, the a* and b* views, a layer step,
// and a cancelled Open that keeps the file.
TEST(Kemlor_Window, OpensAMonoclinicInputAndDrawsItsPlanes) {
  const fs::path root = fs::temp_directory_path() / ("kemlor_plane_" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  fs::copy_file(TARNVALE_SOURCE_DIR "/fuzz/corpus/structure_import/mono.xtd", root / "mono.xtd");
  const fs::path saved = fs::current_path();
  kit::Kit_Init();
  Open_Viewer_Window();
  struct Probe {
    int Pixel = -1, Near_Absent = -1;
  } allowed, forbidden, absent_circle;
  std::string hovered, hovered_away;
  std::string picked, cell_status, group_status, label_b, ps_head;
  int nodes = 0, nodes_b = 0, nodes_up = 0, nodes_after_cancel = -1, layer_after_up = -99, highest_k = -99,
      view_after = 0;
  std::string file_after_cancel;
  bool plot_2d = false, title_shown = false;
  std::vector<Screen_Node> screen_nodes;
  int screen_width = 0, screen_height = 0;
  double absence_radius = 0;
  struct View_Case {
    int Command, Axis;
    const char* Label;
    int Allowed[3], Forbidden[3];  // h0l with l odd and 00l with l odd are absent in P 1 21/c 1
  };
  const View_Case views[] = {{Cmd_View_A, 1, "H= 0", {0, 1, 1}, {0, 0, 1}},
                             {Cmd_View_B, 2, "K= 0", {1, 0, 0}, {1, 0, 1}}};
  struct View_Outcome {
    int Axis = 0, Nodes = 0, Off_Plane = 0, Allowed_Pixel = -1, Forbidden_Pixel = -1;
    std::string Label;
  };
  std::vector<View_Outcome> view_outcomes(std::size(views));
  kt::Script_Begin();
  kt::Script_Step([&] {
    title_shown = kt::Pixel(0, 5, 5) == 0;
    kt::Choose_Menu(0, Cmd_Open);
  });
  kt::Script_Step([&] { kt::Answer_File((root / "mono.xtd").string()); });
  kt::Script_Step([&] {
    plot_2d = Window_State.Plot_2D;
    nodes = Viewer_Model.Plane_Reflections.Nref;
    cell_status = kit::Status_Bar_Get(2);
    group_status = kit::Status_Bar_Get(4);
    ASSERT_GT(nodes, 0);
    int px = 0, py = 0;
    const int a = Node_Of(1, 1, 0);
    ASSERT_GE(a, 0);
    Node_Pixel(a, px, py);
    allowed.Pixel = kt::Pixel(0, px, py);
    const int f = Node_Of(0, 1, 0);
    ASSERT_GE(f, 0);
    Node_Pixel(f, px, py);
    forbidden.Pixel = kt::Pixel(0, px, py);
    kt::Mouse_Press(0, px + 2, py - 1, kit::Left_Button);
    kt::Mouse_Release(0, px + 2, py - 1, kit::Left_Button);
  });
  kt::Script_Step([&] {
    picked = kit::Status_Bar_Get(6);
    // Hovering over (1,1,0) reports it; a move far from every node leaves the report.
    int px = 0, py = 0;
    Node_Pixel(Node_Of(1, 1, 0), px, py);
    kt::Mouse_Move(0, px - 3, py + 2);
  });
  kt::Script_Step([&] {
    hovered = kit::Status_Bar_Get(6);
    kt::Mouse_Move(0, 2, 2);
  });
  kt::Script_Step([&] {
    hovered_away = kit::Status_Bar_Get(6);
    kt::Choose_Menu(0, Cmd_Absences);
  });
  kt::Script_Step([&] {
    // The absence circle of (0,1,0): 0.15 of the symbol size, in pixels.
    const int f = Node_Of(0, 1, 0);
    int px = 0, py = 0;
    Node_Pixel(f, px, py);
    const int r = static_cast<int>(std::lround(0.15f * Plane_Plot.Symbol_Size * Plane_Plot.Plot_Scale));
    for (int dx = r - 1; dx <= r + 1; ++dx)
      if (kt::Pixel(0, px + dx, py) == 0xFF00FF) absent_circle.Pixel = 0xFF00FF;
    ASSERT_TRUE(kt::Save_Screen_Picture(0, KEMLOR_PICTURE_DIR "/kemlor_plane_c.png", false));
    kt::Choose_Menu(0, Cmd_Export_PostScript);
  });
  kt::Script_Step([&] {
    ps_head = Text_Of(root / "mono.ps").substr(0, 4);
    kit::Window_Select(0);
    screen_width = kit::Window_Info(1);
    screen_height = kit::Window_Info(2);
    absence_radius = 0.15 * Plane_Plot.Symbol_Size * Plane_Plot.Plot_Scale;
    for (int i = 0; i < Viewer_Model.Plane_Reflections.Nref; ++i) {
      Screen_Node n;
      Node_Pixel(i, n.X, n.Y);
      // The screen's own verdict: a dot at the node, or none (an absence circle round it).
      n.Absent = kt::Pixel(0, n.X, n.Y) == 0;
      screen_nodes.push_back(n);
    }
    kt::Choose_Menu(0, Cmd_Export_Metafile);
  });
  // The a* and b* views, each with a dot at an allowed node of its plane and none at a forbidden one.
  for (std::size_t v = 0; v < std::size(views); ++v) {
    kt::Script_Step([&, v] { kt::Choose_Menu(0, views[v].Command); });
    kt::Script_Step([&, v] {
      View_Outcome& o = view_outcomes[v];
      o.Axis = Plane_Plot.View_Axis;
      o.Label = Plane_Plot.Last_Label;
      o.Nodes = Viewer_Model.Plane_Reflections.Nref;
      for (int i = 0; i < o.Nodes; ++i)
        if (Viewer_Model.Plane_Reflections.Ref[i].H[views[v].Axis - 1] != 0) ++o.Off_Plane;
      int px = 0, py = 0;
      const int a = Node_Of(views[v].Allowed[0], views[v].Allowed[1], views[v].Allowed[2]);
      const int f = Node_Of(views[v].Forbidden[0], views[v].Forbidden[1], views[v].Forbidden[2]);
      if (a >= 0) {
        Node_Pixel(a, px, py);
        o.Allowed_Pixel = kt::Pixel(0, px, py);
      }
      if (f >= 0) {
        Node_Pixel(f, px, py);
        o.Forbidden_Pixel = kt::Pixel(0, px, py);
      }
    });
  }
  kt::Script_Step([&] {
    view_after = Plane_Plot.View_Axis;
    label_b = Plane_Plot.Last_Label;
    nodes_b = Viewer_Model.Plane_Reflections.Nref;
    kt::Choose_Menu(0, Cmd_Layer_Up);
  });
  kt::Script_Step([&] {
    layer_after_up = Viewer_Model.Current_Layer[1];
    highest_k = Viewer_Model.Layer_Range[1][1];
    nodes_up = Viewer_Model.Plane_Reflections.Nref;
    kt::Choose_Menu(0, Cmd_Open);
  });
  kt::Script_Step([&] { kt::Answer_File(""); });
  kt::Script_Step([&] {
    nodes_after_cancel = Viewer_Model.Plane_Reflections.Nref;
    file_after_cancel = Viewer_Model.Input_File_Name;
    kt::Choose_Menu(0, Cmd_Close);
  });
  kt::Script_Step([&] { kt::Choose_Menu(0, Cmd_Exit); });
  Run_Event_Loop();
  kt::Script_End();
  kit::Kit_Close();
  fs::current_path(saved);
  EXPECT_TRUE(title_shown);
  EXPECT_TRUE(plot_2d);
  EXPECT_EQ(cell_status, "      5.1000      6.2000      7.3000   90.00  104.50   90.00");
  EXPECT_EQ(group_status, "P 1 21/c 1");
  EXPECT_NE(allowed.Pixel, 0) << "a dot at the node (1,1,0)";
  EXPECT_EQ(forbidden.Pixel, 0) << "no dot at the forbidden (0,1,0)";
  EXPECT_EQ(absent_circle.Pixel, 0xFF00FF);
  EXPECT_EQ(picked, "0  1  0");
  EXPECT_EQ(hovered, "1  1  0");
  EXPECT_EQ(hovered_away, "1  1  0");
  EXPECT_EQ(view_after, 2);
  EXPECT_EQ(label_b, "K= 0");
  EXPECT_GE(highest_k, 1);
  EXPECT_EQ(layer_after_up, 1);
  EXPECT_GT(nodes_b, 0);
  EXPECT_GT(nodes_up, 0);
  EXPECT_EQ(nodes_after_cancel, nodes_up) << "a cancelled Open keeps the plane";
  EXPECT_EQ(file_after_cancel, "mono.xtd");
  EXPECT_EQ(ps_head, "%!PS");
  EXPECT_EQ(Window_State.Plot_2D, false);
  for (std::size_t v = 0; v < std::size(views); ++v) {
    const View_Outcome& o = view_outcomes[v];
    EXPECT_EQ(o.Axis, views[v].Axis) << views[v].Label;
    EXPECT_EQ(o.Label, views[v].Label);
    EXPECT_GT(o.Nodes, 0) << views[v].Label;
    EXPECT_EQ(o.Off_Plane, 0) << views[v].Label << ": the nodes of layer 0";
    EXPECT_GT(o.Allowed_Pixel, 0) << views[v].Label << ": a dot at the allowed node";
    EXPECT_EQ(o.Forbidden_Pixel, 0) << views[v].Label << ": no dot at the forbidden node";
  }
  Check_Metafile_Export(root / "mono.emf", screen_width, screen_height, screen_nodes, absence_radius);
  Check_PostScript_Absences(root);
  fs::remove_all(root);
}

// A second File > Open while the absences are drawn: the plane's tool bar comes again with the
// states of what is drawn, "Abs" and "c*" pressed; a click on "c*", the view shown, leaves it so.
TEST(Kemlor_Window, ASecondOpenKeepsTheButtonsOfWhatIsDrawnPressed) {
  const fs::path root = fs::temp_directory_path() / ("kemlor_reopen_" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  fs::copy_file(TARNVALE_SOURCE_DIR "/fuzz/corpus/structure_import/mono.xtd", root / "mono.xtd");
  const fs::path saved = fs::current_path();
  kit::Kit_Init();
  Open_Viewer_Window();
  bool first_abs = false, first_c = false, second_abs = false, second_c = false, absences_drawn = false;
  bool c_after_click = false;
  kt::Script_Begin();
  kt::Script_Step([&] { kt::Choose_Menu(0, Cmd_Open); });
  kt::Script_Step([&] { kt::Answer_File((root / "mono.xtd").string()); });
  kt::Script_Step([&] { kt::Choose_Menu(0, Cmd_Absences); });
  kt::Script_Step([&] {
    first_abs = kt::Toolbar_Button_Checked(0, Cmd_Absences);
    first_c = kt::Toolbar_Button_Checked(0, Cmd_View_C);
    kt::Choose_Menu(0, Cmd_Open);
  });
  kt::Script_Step([&] { kt::Answer_File((root / "mono.xtd").string()); });
  kt::Script_Step([&] {
    absences_drawn = Plane_Plot.Show_Absences;
    second_abs = kt::Toolbar_Button_Checked(0, Cmd_Absences);
    second_c = kt::Toolbar_Button_Checked(0, Cmd_View_C);
    kt::Click_Toolbar_Button(0, Cmd_View_C);  // the view shown already: nothing changes
  });
  kt::Script_Step([&] {
    c_after_click = kt::Toolbar_Button_Checked(0, Cmd_View_C);
    kt::Choose_Menu(0, Cmd_Exit);
  });
  Run_Event_Loop();
  kt::Script_End();
  kit::Kit_Close();
  fs::current_path(saved);
  fs::remove_all(root);
  EXPECT_TRUE(first_abs);
  EXPECT_TRUE(first_c);
  ASSERT_TRUE(absences_drawn);
  EXPECT_TRUE(second_abs);
  EXPECT_TRUE(second_c);
  EXPECT_TRUE(c_after_click);
}

// What the settings dialogs can change, as text: resolution, wavelength, limits, cells, the plane
// shown and the zone axis.
std::string Settings_Text() {
  const Viewer_Model_Type& m = Viewer_Model;
  std::ostringstream s;
  s << "d " << m.D_Min << " " << m.D_Max << " wavelength " << m.Wavelength << " limits";
  for (float v : m.XYZ_Limits) s << " " << v;
  s << " cells " << m.N_Cells;
  for (const auto& cell : m.Cells)
    for (int i = 0; i < 3; ++i) s << " " << cell.Lengths[i] << " " << cell.Angles[i];
  s << " view " << Plane_Plot.View_Axis << " basis";
  for (const auto& u : Plane_Plot.Plane_Basis) s << " " << u[0] << " " << u[1] << " " << u[2];
  s << " zone " << Plane_Plot.Zone_Axis[0] << " " << Plane_Plot.Zone_Axis[1] << " " << Plane_Plot.Zone_Axis[2];
  for (const auto& u : Plane_Plot.Zone_Basis) s << " " << u[0] << " " << u[1] << " " << u[2];
  s << " nodes " << m.Plane_Reflections.Nref;
  return s.str();
}

// The settings dialogs with OK and Cancel: d_min refused when not positive, taken when valid (the
// plane shrinks), also with no file open (nothing to redraw); Cancel of the zone-axis, resolution
// and cell dialogs leaving every setting as it was; a space group typed in; too few cell numbers
// refused with the message.
TEST(Kemlor_Window, SettingsDialogsTakeRefuseAndCancel) {
  const fs::path root = fs::temp_directory_path() / ("kemlor_dialogs_" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  fs::copy_file(TARNVALE_SOURCE_DIR "/fuzz/corpus/structure_import/mono.xtd", root / "mono.xtd");
  const fs::path saved = fs::current_path();
  kit::Kit_Init();
  Open_Viewer_Window();
  float d_min_closed = 0, d_min_refused = 0, d_min_taken = 0;
  int nodes_before = 0, nodes_after = 0;
  std::string refusal, cell_refusal, group_after, group_after_cancel, zone_label;
  int zone_view = 0, zone_nodes = 0, zone_off_plane = 0, view_back = 0;
  kt::Script_Begin();
  auto dialog_steps = [](int command, int dialog, int field, const char* text, int button) {
    kt::Script_Step([=] { kt::Choose_Menu(0, command); });
    kt::Script_Step([=] {
      if (text != nullptr) kt::Type_Into_Field(dialog, field, text);
      kt::Press_Button(dialog, button);
    });
  };
  dialog_steps(Cmd_Change_D_Min, Resolution_Dialog, 1040, "2.0", kit::Id_OK);
  kt::Script_Step([&] {
    d_min_closed = Viewer_Model.D_Min;
    Viewer_Model.D_Min = 1.0f;
    kt::Choose_Menu(0, Cmd_Open);
  });
  kt::Script_Step([&] { kt::Answer_File((root / "mono.xtd").string()); });
  kt::Script_Step([&] { nodes_before = Viewer_Model.Plane_Reflections.Nref; });
  dialog_steps(Cmd_Change_D_Min, Resolution_Dialog, 1040, "0", kit::Id_OK);
  kt::Script_Step([&] {
    refusal = kt::Box_Text();
    kt::Answer_Box(1);
  });
  kt::Script_Step([&] { d_min_refused = Viewer_Model.D_Min; });
  dialog_steps(Cmd_Change_D_Min, Resolution_Dialog, 1040, "1.5", kit::Id_OK);
  kt::Script_Step([&] {
    d_min_taken = Viewer_Model.D_Min;
    nodes_after = Viewer_Model.Plane_Reflections.Nref;
  });
  dialog_steps(Cmd_View_User, Zone_Axis_Dialog, 1034, "1 1 0", kit::Id_OK);
  kt::Script_Step([&] {
    zone_view = Plane_Plot.View_Axis;
    zone_label = Plane_Plot.Last_Label;
    zone_nodes = Viewer_Model.Plane_Reflections.Nref;
    // Every node of the [110] plane is perpendicular to the zone axis: h + k = 0.
    for (int i = 0; i < zone_nodes; ++i)
      if (Viewer_Model.Plane_Reflections.Ref[i].H[0] + Viewer_Model.Plane_Reflections.Ref[i].H[1] != 0)
        ++zone_off_plane;
    kt::Choose_Menu(0, Cmd_View_User);
  });
  kt::Script_Step([&] { view_back = Plane_Plot.View_Axis; });
  // Cancel of the zone-axis, resolution and cell dialogs, each with a valid entry typed in.
  struct Cancel_Case {
    int Command, Dialog, Field;
    const char* Text;
  };
  const Cancel_Case cancels[] = {{Cmd_View_User, Zone_Axis_Dialog, 1034, "1 0 1"},
                                 {Cmd_Change_D_Min, Resolution_Dialog, 1040, "1.2"},
                                 {Cmd_Change_Cells, Unit_Cell_Dialog, 1042, "5.5 6.5 7.5 90 95 90"}};
  std::vector<std::string> before_cancel(std::size(cancels)), after_cancel(std::size(cancels));
  for (std::size_t c = 0; c < std::size(cancels); ++c) {
    kt::Script_Step([&, c] { before_cancel[c] = Settings_Text(); });
    dialog_steps(cancels[c].Command, cancels[c].Dialog, cancels[c].Field, cancels[c].Text, kit::Id_Cancel);
    kt::Script_Step([&, c] {
      after_cancel[c] = Settings_Text();
      // A cancelled zone axis leaves the user view marked; the next choice returns to c*.
      if (cancels[c].Command == Cmd_View_User) kt::Choose_Menu(0, Cmd_View_User);
    });
  }
  dialog_steps(Cmd_Change_Space_Group, Space_Group_Dialog, 1039, "P m m m", kit::Id_OK);
  kt::Script_Step([&] { group_after = kit::Status_Bar_Get(4); });
  dialog_steps(Cmd_Change_Space_Group, Space_Group_Dialog, 1039, "P 1", kit::Id_Cancel);
  kt::Script_Step([&] { group_after_cancel = Viewer_Model.Space_Group.HM_Symbol; });
  dialog_steps(Cmd_Change_Cells, Unit_Cell_Dialog, 1042, "5 6 7", kit::Id_OK);
  kt::Script_Step([&] {
    cell_refusal = kt::Box_Text();
    kt::Answer_Box(1);
  });
  kt::Script_Step([&] { kt::Choose_Menu(0, Cmd_Exit); });
  Run_Event_Loop();
  kt::Script_End();
  kit::Kit_Close();
  fs::current_path(saved);
  EXPECT_FLOAT_EQ(d_min_closed, 2.0f);
  EXPECT_EQ(refusal, "D_Min should be a positive number of angstroms");
  EXPECT_FLOAT_EQ(d_min_refused, 1.0f);
  EXPECT_FLOAT_EQ(d_min_taken, 1.5f);
  EXPECT_GT(nodes_before, nodes_after);
  EXPECT_GT(nodes_after, 0);
  EXPECT_EQ(zone_view, 4);
  EXPECT_EQ(zone_label, "View [uvw]= 1   1   0");
  EXPECT_GT(zone_nodes, 0);
  EXPECT_EQ(zone_off_plane, 0);
  EXPECT_EQ(view_back, 3);
  for (std::size_t c = 0; c < std::size(cancels); ++c)
    EXPECT_EQ(after_cancel[c], before_cancel[c]) << "Cancel of dialog " << cancels[c].Dialog;
  EXPECT_EQ(group_after, "P m m m");
  EXPECT_EQ(quellix::strings::Trim_Right(group_after_cancel), "P m m m");
  EXPECT_EQ(cell_refusal, "6 real numbers should be given for the cell parameters");
  EXPECT_FLOAT_EQ(Viewer_Model.Cells[0].Lengths[0], 5.1f);
  fs::remove_all(root);
}

// kemlor dir/file.xtd: the argument's directory becomes current, and it is the last working
// directory the settings file keeps when the program is ended.
TEST(Kemlor_Window, RunsAsAProcessInTheArgumentsDirectory) {
  const fs::path root = fs::temp_directory_path() / ("kemlor_process_" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "home");
  fs::create_directories(root / "data");
  fs::copy_file(TARNVALE_SOURCE_DIR "/fuzz/corpus/structure_import/mono.xtd", root / "data" / "mono.xtd");
  const std::string suppressions = (root / "leaks.supp").string();
  std::ofstream(suppressions) << "leak:libfontconfig.so\n";
  const std::string screen_map = quellix::testing_support::Screen_Map_Path();
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::setenv("TARNVALE_KIT_SCREEN_MAP", screen_map.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("LSAN_OPTIONS", ("suppressions=" + suppressions).c_str(), 1);
    ::setenv("HOME", (root / "home").c_str(), 1);
    ::unsetenv("TARNVALE");
    if (::chdir(root.c_str()) != 0) _exit(126);
    execl(KEMLOR_EXE, KEMLOR_EXE, "data/mono.xtd", static_cast<char*>(nullptr));
    _exit(127);
  }
  const int status = quellix::testing_support::Shown_Then_Ended(screen_map, pid, "the viewer");
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(Text_Of(root / "home" / ".tvs" / "keml.set"),
            "! Last Working Directory \n  LastDirectory = " + fs::canonical(root / "data").string() + "\n   \n");
  fs::remove_all(root);
}

}  // namespace
}  // namespace reciprocal::window

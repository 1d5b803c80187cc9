// The generic-graphs window on the started plotter: the welcome text, a .gdf curve and a pie
// where the plot limits put them, reload, close, the PostScript and metafile exports, the print
// and Exit; histogram, polar and pie charts, a pie whose values sum to 0 among them; the
// sequential view of a two-phase series, its titles from each file opened, its legend inside the
// window and its end points inside the frame.
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "generic_graph.h"
#include "generic_graphics.h"
#include "graphics.h"
#include "graphics_units.h"
#include "hardcopy.h"
#include "plotter_fixture.h"
#include "dialogs.h"
#include "strings/trimming.h"

using namespace vistrell;
namespace kt = kit::testing;
namespace fs = std::filesystem;

namespace {

std::string Fixture(const std::string& name) {
  return std::string(TARNVALE_TEST_DATA) + "/plotter/gdf/" + name + ".gdf";
}

std::string Read_Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::uint32_t Word(const std::string& bytes, std::size_t at) {
  std::uint32_t w = 0;
  for (int b = 3; b >= 0; --b) w = (w << 8) | static_cast<unsigned char>(bytes[at + b]);
  return w;
}

// Ghostscript's exit status rendering a PostScript file to PNG (-1 when it cannot run, 127 when
// it is not installed); with `crop` the picture is the drawing's bounding box at a point a pixel.
int Render_With_Ghostscript(const fs::path& ps, const fs::path& png, bool crop = false) {
  const std::string out = "-sOutputFile=" + png.string(), in = ps.string();
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    if (crop)
      execl("/usr/bin/gs", "gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dEPSCrop", "-sDEVICE=png16m", "-r72",
            out.c_str(), in.c_str(), static_cast<char*>(nullptr));
    else
      execl("/usr/bin/gs", "gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m", "-r50", out.c_str(),
            in.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The answers of the picture probe (tests/plotter/window/picture_probe.py) for the queries
// "kind:x:y:reach": the picture's width and height, then 1 or 0 a query.
std::vector<int> Probe_Picture(const fs::path& png, const std::vector<std::string>& queries) {
  std::vector<std::string> argv{
      "/usr/bin/python3", std::string(TARNVALE_SOURCE_DIR) + "/tests/plotter/window/picture_probe.py", png.string()};
  argv.insert(argv.end(), queries.begin(), queries.end());
  int pipe_fd[2];
  if (pipe(pipe_fd) != 0) return {};
  const pid_t pid = fork();
  if (pid < 0) return {};
  if (pid == 0) {
    dup2(pipe_fd[1], 1);
    close(pipe_fd[0]);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  close(pipe_fd[1]);
  std::string text;
  char buffer[4096];
  ssize_t n;
  while ((n = read(pipe_fd[0], buffer, sizeof buffer)) > 0) text.append(buffer, n);
  close(pipe_fd[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  std::istringstream in(text);
  std::vector<int> answers;
  for (int v = 0; in >> v;) answers.push_back(v);
  return answers;
}

// Where a value of one_plot.gdf (x 10 .. 30, y 5.1 .. 5.4) falls in the window, as a fraction:
// the plot rectangle spans 0.15 .. 0.85 and each range with a twentieth of it more at both ends.
double Frame_Fraction(double v, double lo, double hi) {
  const double pad = 0.05 * (hi - lo);
  return 0.15 + 0.7 * (v - (lo - pad)) / (hi - lo + 2 * pad);
}
double One_Plot_X(double x) { return Frame_Fraction(x, 10.0, 30.0); }
double One_Plot_Y(double y) { return Frame_Fraction(y, 5.1, 5.4); }

class Generic_Window : public plotter_test::Plotter_Test {
 protected:
  // Whether a pixel within reach of (x, y) of the generic window has the colour.
  bool Colour_Near(int x, int y, int rgb, int reach) const {
    for (int dy = -reach; dy <= reach; ++dy)
      for (int dx = -reach; dx <= reach; ++dx)
        if (kt::Pixel(handle, x + dx, y + dy) == rgb) return true;
    return false;
  }
  bool Any_Not_White(int x1, int y1, int x2, int y2) const {
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x)
        if (kt::Pixel(handle, x, y) != RGB(255, 255, 255)) return true;
    return false;
  }
  void Size() {
    kit::Window_Select(handle);
    width = kit::Window_Info(1);
    height = kit::Window_Info(2);
  }
  int handle = 0, width = 0, height = 0;
};

}  // namespace

TEST_F(Generic_Window, WelcomeCurvePieExportsAndExit) {
  Start({});
  State().Program_Name = "Vistrell-2006";
  State().Program_Version = "Version 3.2";
  State().Program_Date = "June 2026";
  const fs::path out = plotter_test::Build_Folder() / "generic_graphics_out";
  fs::remove_all(out);
  fs::create_directories(out);
  const Profile_Style& first = State().Default_Profile_Styles[1];
  const Profile_Style& second = State().Default_Profile_Styles[2];
  const Profile_Style& third = State().Default_Profile_Styles[3];
  ASSERT_NE(second.line_colour, third.line_colour);

  bool welcome = false, welcome_blank_below = false, curve_at_points = false, curve_off_points = true;
  bool pie_slice2 = false, pie_slice3 = false, closed_welcome = false;
  std::string title, legend;
  kt::Script_Begin([] {});
  kt::Script_Step([&] {
    handle = Generic_Graph().Window_Id;
    title = kt::Window_Title_Of(handle);
    Size();
    // The program name, blue, centred at 0.6 of the height.
    welcome = Colour_Near(width / 2, static_cast<int>(0.4 * height), RGB(0, 0, 255), 25);
    welcome_blank_below = !Any_Not_White(10, static_cast<int>(0.9 * height), width - 10, height - 5);
    kt::Save_Screen_Picture(handle, (plotter_test::Build_Folder() / "vistrell_generic_welcome.png").string(), false);
    kt::Choose_Menu(handle, 40200);
  });
  kt::Script_Step([] { kt::Answer_File(Fixture("one_plot")); });
  kt::Script_Step([&] {
    Size();
    // Points (10, 5.1), (20, 5.2), (30, 5.4) in the plot rectangle 0.15 .. 0.85 of the area.
    const auto px = [&](double x) { return static_cast<int>(One_Plot_X(x) * width); };
    const auto py = [&](double y) { return static_cast<int>((1.0 - One_Plot_Y(y)) * height); };
    curve_at_points =
        Colour_Near(px(20.0), py(5.2), first.line_colour, 2) && Colour_Near(px(25.0), py(5.3), first.line_colour, 2);
    curve_off_points = Colour_Near(px(20.0), py(5.35), first.line_colour, 2);
    kt::Save_Screen_Picture(handle, (plotter_test::Build_Folder() / "vistrell_generic_curve.png").string(), false);
    kt::Choose_Menu(handle, 40195);
  });
  kt::Script_Step([&] { kt::Answer_File((out / "curve.emf").string()); });  // the menu's kind wins
  kt::Script_Step([&] { kt::Choose_Menu(handle, 40200); });
  kt::Script_Step([] { kt::Answer_File(Fixture("pie")); });
  kt::Script_Step([&] {
    Size();
    // Values 0, 10 and 5 from 90 degrees anticlockwise: slice 2 spans 90 .. 330, slice 3
    // 330 .. 450 degrees.
    const double cx = 0.5 * width, cy = 0.5 * height, r = 0.5 * std::min(0.6 * width, 0.6 * height);
    const auto at = [&](double degrees, double f, int& x, int& y) {
      x = static_cast<int>(cx + f * r * std::cos(degrees * M_PI / 180.0));
      y = static_cast<int>(cy - f * r * std::sin(degrees * M_PI / 180.0));
    };
    int x = 0, y = 0;
    at(210.0, 0.5, x, y);
    pie_slice2 = Colour_Near(x, y, second.line_colour, 1);
    at(30.0, 0.5, x, y);
    pie_slice3 = Colour_Near(x, y, third.line_colour, 1);
    kt::Save_Screen_Picture(handle, (plotter_test::Build_Folder() / "vistrell_generic_pie.png").string(), false);
    kt::Choose_Menu(handle, 40196);
  });
  kt::Script_Step([&] { kt::Answer_File((out / "pie").string()); });
  kt::Script_Step([&] { kt::Choose_Menu(handle, 40198); });  // reload the pie file
  kt::Script_Step([&] {
    EXPECT_EQ(Generic_Graph().N_Plots, 1);
    kt::Choose_Menu(handle, 40203);
  });
  kt::Script_Step([&] {
    closed_welcome = Generic_Graph().N_Plots == 0 && kt::Window_Exists(handle) &&
                     Colour_Near(width / 2, static_cast<int>(0.4 * height), RGB(0, 0, 255), 25);
    kt::Choose_Menu(handle, 40205);
  });
  Generic_Graphics_Main();
  kt::Script_End();

  EXPECT_EQ(title, "Generic Graphics on Vistrell");
  EXPECT_TRUE(welcome);
  EXPECT_TRUE(welcome_blank_below);
  EXPECT_TRUE(curve_at_points);
  EXPECT_FALSE(curve_off_points);
  EXPECT_TRUE(pie_slice2);
  EXPECT_TRUE(pie_slice3);
  EXPECT_TRUE(closed_welcome);
  EXPECT_FALSE(kt::Window_Exists(handle));

  // The PostScript export under the menu's extension, and the metafile with its header and end
  // records.
  EXPECT_FALSE(fs::exists(out / "curve.emf"));
  const std::string ps = Read_Bytes(out / "curve.ps");
  EXPECT_EQ(ps.substr(0, 4), "%!PS");
  EXPECT_EQ(Render_With_Ghostscript(out / "curve.ps", out / "curve_gs.png"), 0);
  EXPECT_TRUE(fs::exists(out / "curve_gs.png") && fs::file_size(out / "curve_gs.png") > 1000u);
  const std::string emf = Read_Bytes(out / "pie.emf");
  ASSERT_GT(emf.size(), 108u);
  EXPECT_EQ(Word(emf, 0), 1u);                 // EMR_HEADER
  EXPECT_EQ(Word(emf, 40), 0x464D4520u);       // " EMF"
  EXPECT_EQ(Word(emf, emf.size() - 20), 14u);  // EMR_EOF, 20 bytes long
}

TEST(Generic_Export_Name, KindReplacesTheExtensionOfTheFileName) {
  EXPECT_EQ(Generic_Export_Name("/tmp/a.emf", "ps"), "/tmp/a.ps");
  EXPECT_EQ(Generic_Export_Name("/tmp/a", "ps"), "/tmp/a.ps");
  EXPECT_EQ(Generic_Export_Name("/tmp/v1.2/plot", "emf"), "/tmp/v1.2/plot.emf");
}

// A results file of three refinements (one phase, two parameters) as the refinement writes it.
TEST_F(Generic_Window, SequentialResultsThroughThePlotDialog) {
  Start({});
  const fs::path out = plotter_test::Build_Folder() / "generic_sequential_out";
  fs::remove_all(out);
  fs::create_directories(out);
  const fs::path seq = out / "series.seq";
  {
    std::ofstream f(seq);
    for (int r = 1; r <= 3; ++r)
      f << "NEW_REFINEMENT       /data/run/data" << r << "\nNUMPAR     2\nN_PATT     1\nNPHASE     1\n"
        << "PARVAL     " << r << "      " << 100 * r << ".0000     100" << r << "\n"
        << "GLOBAL_CHI_2          " << r << ".50000\n"
        << "     1         R_Bragg(%):       4.5000000         3.2500000\n"
        << "     1   Unit_Cell_Volume:       30" << r << ".12500       0.12500000E-01\n"
        << "     1    Weight_Fraction:       100.00000        0.50000000\n"
        << "     1      Scale_ph1_pat1       2.5000000        0.12500000\n"
        << "     2     Cell_A_ph1_pat1       5.43" << r << "0000       0.40000000E-03\n";
  }
  std::vector<std::string> names;
  bool dialog_shown = false;
  kt::Script_Begin([] {});
  kt::Script_Step([&] { kt::Answer_File(seq.string()); });
  kt::Script_Step([&] {
    dialog_shown = kt::Dialog_Visible(Sequential_Dialog);
    // x: the temperature (ticked when the dialog opens); curves: chi-square and the cell edge,
    // the second with its error bars and legend.
    kt::Click_Grid_Check_Box(Sequential_Dialog, 1634, 1, 2);
  });
  kt::Script_Step([] { kt::Click_Grid_Check_Box(Sequential_Dialog, 1634, 1, 7); });
  kt::Script_Step([] { kt::Click_Grid_Check_Box(Sequential_Dialog, 1634, 3, 7); });
  kt::Script_Step([] { kt::Click_Grid_Check_Box(Sequential_Dialog, 1634, 5, 7); });
  kt::Script_Step([] { kt::Press_Button(Sequential_Dialog, 1); });
  kt::Script_Step([&] {
    handle = Generic_Graph().Window_Id;
    kt::Save_Screen_Picture(handle, (plotter_test::Build_Folder() / "vistrell_generic_sequential.png").string(), false);
    kt::Choose_Menu(handle, 40198);  // reload: the dialog again on the choices made
  });
  kt::Script_Step([] { kt::Press_Button(Sequential_Dialog, 1); });
  kt::Script_Step([&] { kt::Choose_Menu(handle, 40205); });
  Generic_Graphics_Main(true);
  kt::Script_End();

  EXPECT_TRUE(dialog_shown);
  const Generic_Graph_Type& g = Generic_Graph();
  ASSERT_EQ(g.N_Plots, 2);
  EXPECT_EQ(g.Plot_Name[1], "Global Chi**2");
  EXPECT_EQ(g.Plot_Name[2], "Cell_A_ph1_pat1");
  EXPECT_FALSE(g.Error_Bars[1]);
  EXPECT_TRUE(g.Error_Bars[2]);
  EXPECT_TRUE(g.Show_Legend[2]);
  for (int r = 1; r <= 3; ++r) {
    EXPECT_FLOAT_EQ(g.X(r, 1), 100.0f * static_cast<float>(r));
    EXPECT_FLOAT_EQ(g.Y(r, 1), static_cast<float>(r) + 0.5f);
    EXPECT_FLOAT_EQ(g.Y(r, 2), 5.43f + 0.001f * static_cast<float>(r));
    EXPECT_FLOAT_EQ(g.Sigma(r, 2), 0.0004f);
  }
  EXPECT_EQ(g.Title, "/data/run/data1");
}

namespace {

// A results file of three refinements of a two-phase series from the data folder given.
void Write_Two_Phase_Series(const fs::path& seq, const std::string& folder) {
  std::ofstream f(seq);
  for (int r = 1; r <= 3; ++r)
    f << "NEW_REFINEMENT       " << folder << "/data" << r << "\nNUMPAR     1\nN_PATT     1\nNPHASE     2\n"
      << "PARVAL     " << r << "      " << 100 * r << ".0000     100" << r << "\n"
      << "GLOBAL_CHI_2          " << r << ".50000\n"
      << "     1         R_Bragg(%):       4.5000000         3.2500000\n"
      << "     1   Unit_Cell_Volume:       30" << r << ".12500       0.12500000E-01\n"
      << "     1    Weight_Fraction:       8" << r << ".000000        0.50000000\n"
      << "     2         R_Bragg(%):       6.5000000         5.2500000\n"
      << "     2   Unit_Cell_Volume:       8" << r << ".125000       0.12500000E-01\n"
      << "     2    Weight_Fraction:       1" << 9 - r << ".000000        0.50000000\n"
      << "     1     Cell_A_ph1_pat1       5.43" << r << "0000       0.40000000E-03\n";
}

std::string Dialog_Text(int field) {
  std::string text;
  kit::WDialogSelect(Sequential_Dialog);
  kit::WDialogGetString(field, text);
  return std::string(quellix::strings::Trim_Right(text));
}

}  // namespace

// Each two-phase file opened in turn brings its own title (its first entry's data file) and no
// axis titles into the plot dialog: neither the title of the file before nor the titles typed for
// it stay; the second phase's weight fraction is offered and drawn.
TEST_F(Generic_Window, EachSequentialFileOpenedTakesItsOwnTitles) {
  Start({});
  const fs::path out = plotter_test::Build_Folder() / "generic_sequential_titles_out";
  fs::remove_all(out);
  fs::create_directories(out);
  Write_Two_Phase_Series(out / "first.seq", "/data/first");
  Write_Two_Phase_Series(out / "second.seq", "/data/second");
  std::vector<std::string> shown;  // title, x title, y title as each dialog opened
  std::string typed_title, typed_x;
  kt::Script_Begin([] {});
  kt::Script_Step([&] { kt::Answer_File((out / "first.seq").string()); });
  kt::Script_Step([&] {
    for (int f : {1635, 1636, 1637}) shown.push_back(Dialog_Text(f));
    kt::Type_Into_Field(Sequential_Dialog, 1635, "Typed title");
  });
  kt::Script_Step([] { kt::Type_Into_Field(Sequential_Dialog, 1636, "T (K)"); });
  kt::Script_Step([] { kt::Type_Into_Field(Sequential_Dialog, 1637, "fraction"); });
  // The weight fraction of phase 2: row 8 (order, chi2, three rows a phase).
  kt::Script_Step([] { kt::Click_Grid_Check_Box(Sequential_Dialog, 1634, 1, 8); });
  kt::Script_Step([] { kt::Press_Button(Sequential_Dialog, 1); });
  kt::Script_Step([&] {
    handle = Generic_Graph().Window_Id;
    typed_title = Generic_Graph().Title;
    typed_x = Generic_Graph().Legend_X;
    kt::Choose_Menu(handle, 40200);
  });
  kt::Script_Step([&] { kt::Answer_File((out / "second.seq").string()); });
  kt::Script_Step([&] {
    for (int f : {1635, 1636, 1637}) shown.push_back(Dialog_Text(f));
    kt::Press_Button(Sequential_Dialog, 2);
  });
  kt::Script_Step([&] { kt::Choose_Menu(handle, 40205); });
  Generic_Graphics_Main(true);
  kt::Script_End();

  const std::vector<std::string> expected{"/data/first/data1", "", "", "/data/second/data1", "", ""};
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(typed_title, "Typed title");
  EXPECT_EQ(typed_x, "T (K)");
  const Generic_Graph_Type& g = Generic_Graph();
  ASSERT_EQ(g.N_Plots, 1);
  EXPECT_EQ(g.Plot_Name[1], "Weight_Fraction_ph2");
  for (int r = 1; r <= 3; ++r) EXPECT_FLOAT_EQ(g.Y(r, 1), static_cast<float>(19 - r));
}

// The two cell volumes of a two-phase series with markers and legend: the frame makes room for
// the legend, whose names end inside the window, and the markers of the first and last points
// sit whole inside the frame.
TEST_F(Generic_Window, SequentialLegendAndEndPointsInsideTheWindow) {
  Start({});
  const fs::path out = plotter_test::Build_Folder() / "generic_sequential_legend_out";
  fs::remove_all(out);
  fs::create_directories(out);
  Write_Two_Phase_Series(out / "series.seq", "/data/series");
  const int red = State().Default_Profile_Styles[1].line_colour, blue = State().Default_Profile_Styles[2].line_colour;
  const int white = RGB(255, 255, 255), black = RGB(0, 0, 0);
  int frame_left = 0, frame_right = -1, frame_top = 0, frame_bottom = 0;
  bool legend_drawn = false, samples_beside = false, right_edge_blank = true;
  int curve_left = 1 << 20, curve_right = -1, curve_top = 1 << 20, curve_bottom = -1;
  kt::Script_Begin([] {});
  kt::Script_Step([&] { kt::Answer_File((out / "series.seq").string()); });
  // Rows 4 and 7: the cell volumes of phases 1 and 2; columns 1, 4, 5: plotted, markers, legend.
  for (int row : {4, 7})
    for (int column : {1, 4, 5})
      kt::Script_Step([row, column] { kt::Click_Grid_Check_Box(Sequential_Dialog, 1634, column, row); });
  kt::Script_Step([] { kt::Press_Button(Sequential_Dialog, 1); });
  kt::Script_Step([&] {
    handle = Generic_Graph().Window_Id;
    Size();
    kt::Save_Screen_Picture(handle, (out / "legend.png").string(), false);
    const Plotter_State& s = State();
    frame_left = static_cast<int>(s.Plot_Frame_Left * width);
    frame_top = static_cast<int>((1.0 - s.Plot_Frame_Top) * height);
    frame_bottom = static_cast<int>((1.0 - s.Plot_Frame_Bottom) * height);
    // The frame's right side: the first black column from the right, below the legend.
    const int row = static_cast<int>(0.7 * height);
    for (int x = width - 1; x > width / 2 && frame_right < 0; --x)
      if (kt::Pixel(handle, x, row) == black) frame_right = x;
    for (int y = 0; y < height; ++y) {
      for (int x = width - 3; x < width; ++x) right_edge_blank = right_edge_blank && kt::Pixel(handle, x, y) == white;
      for (int x = frame_right + 4; frame_right > 0 && x < width; ++x) {
        const int p = kt::Pixel(handle, x, y);
        legend_drawn = legend_drawn || (p != white && p != red && p != blue);
        samples_beside = samples_beside || p == blue;
      }
      if (y <= frame_top + 2 || y >= frame_bottom - 2) continue;
      for (int x = frame_left + 3; x < frame_right - 2; ++x) {
        const int p = kt::Pixel(handle, x, y);
        if (p != red && p != blue) continue;
        curve_left = std::min(curve_left, x), curve_right = std::max(curve_right, x);
        curve_top = std::min(curve_top, y), curve_bottom = std::max(curve_bottom, y);
      }
    }
    kt::Choose_Menu(handle, 40205);
  });
  Generic_Graphics_Main(true);
  kt::Script_End();

  const Generic_Graph_Type& g = Generic_Graph();
  ASSERT_EQ(g.N_Plots, 2);
  EXPECT_EQ(g.Plot_Name[2], "Unit_Cell_Volume_ph2");
  ASSERT_GT(frame_right, 0);
  EXPECT_TRUE(legend_drawn);
  EXPECT_TRUE(samples_beside);
  EXPECT_TRUE(right_edge_blank);
  // A marker is a few pixels across: none of its pixels touches the frame.
  ASSERT_GE(curve_right, 0);
  EXPECT_GT(curve_left, frame_left + 5);
  EXPECT_LT(curve_right, frame_right - 5);
  EXPECT_GT(curve_top, frame_top + 5);
  EXPECT_LT(curve_bottom, frame_bottom - 5);
}

TEST_F(Generic_Window, HistogramBarsPolarPointsAndAPieOfZeroSum) {
  Start({});
  State().Default_Profile_Styles[1].marker_type = 2;  // circles
  const fs::path out = plotter_test::Build_Folder() / "generic_charts_out";
  fs::remove_all(out);
  fs::create_directories(out);
  bool bar_inside = false, bar_above_empty = false, polar_points = false, polar_centre_empty = false;
  bool zero_pie_drawn = false, zero_pie_empty = false;
  kt::Script_Begin([] {});
  kt::Script_Step([&] {
    handle = Generic_Graph().Window_Id;
    kt::Choose_Menu(handle, 40200);
  });
  kt::Script_Step([] { kt::Answer_File(Fixture("histogram")); });
  kt::Script_Step([&] {
    Size();
    kt::Save_Screen_Picture(handle, (plotter_test::Build_Folder() / "vistrell_generic_histogram.png").string(), false);
    // Units x 1..4, y 0..40 over the plot rectangle; bar 2 (40) fills its column, bar 1 (10)
    // stops a quarter of the way up.
    const auto px = [&](double x) { return static_cast<int>((0.15 + 0.7 * (x - 1.0) / 3.0) * width); };
    const auto py = [&](double y) { return static_cast<int>((1.0 - (0.15 + 0.7 * y / 40.0)) * height); };
    const int colour = State().Default_Profile_Styles[1].line_colour;
    bar_inside = Colour_Near(px(2.0), py(35.0), colour, 1);
    bar_above_empty = !Colour_Near(px(1.5) - 4, py(30.0), colour, 2);
    kt::Choose_Menu(handle, 40200);
  });
  kt::Script_Step([] { kt::Answer_File(Fixture("polar")); });
  kt::Script_Step([&] {
    Size();
    kt::Save_Screen_Picture(handle, (plotter_test::Build_Folder() / "vistrell_generic_polar.png").string(), false);
    // The plot rectangle 0.1 .. 0.8 with the outer radius 3: (r cos t, r sin t) about its centre.
    const double cx = 0.45 * width, cy = (1.0 - 0.45) * height, scale = 0.35 * std::min(width, height) / 3.0;
    const int colour = State().Default_Profile_Styles[1].marker_colour;
    int found = 0;
    const double points[4][2] = {{3, 0}, {3, 90}, {3, 180}, {1.5, 270}};
    for (const auto& p : points) {
      const double t = p[1] * M_PI / 180.0;
      found += Colour_Near(static_cast<int>(cx + p[0] * std::cos(t) * scale),
                           static_cast<int>(cy - p[0] * std::sin(t) * scale), colour, 4);
    }
    polar_points = found == 4;
    polar_centre_empty =
        !Colour_Near(static_cast<int>(cx + 0.75 * scale), static_cast<int>(cy - 0.75 * scale), colour, 3);
    kt::Choose_Menu(handle, 40200);
  });
  kt::Script_Step([] { kt::Answer_File(Fixture("zero_pie")); });
  kt::Script_Step([&] {
    Size();
    kt::Save_Screen_Picture(handle, (plotter_test::Build_Folder() / "vistrell_generic_zero_pie.png").string(), false);
    // Three values of 0: the chart is drawn (its title above the pie) but no slice has an area,
    // in no slice's colour, across the disc's lower half, below the legend.
    zero_pie_drawn =
        Generic_Graph().Plot_Type == "piech" && Any_Not_White(10, 5, width - 10, static_cast<int>(0.2 * height));
    const double cx = 0.5 * width, cy = 0.5 * height, r = 0.5 * std::min(0.6 * width, 0.6 * height);
    zero_pie_empty = !Any_Not_White(static_cast<int>(cx - 0.9 * r), static_cast<int>(cy),
                                    static_cast<int>(cx + 0.9 * r), static_cast<int>(cy + 0.9 * r));
    for (int k = 1; k <= 3; ++k)
      for (double degrees : {0.0, 90.0, 150.0, 210.0, 300.0})
        if (Colour_Near(static_cast<int>(cx + 0.5 * r * std::cos(degrees * M_PI / 180.0)),
                        static_cast<int>(cy - 0.5 * r * std::sin(degrees * M_PI / 180.0)),
                        State().Default_Profile_Styles[k].line_colour, 1))
          zero_pie_empty = false;
    kt::Choose_Menu(handle, 40195);
  });
  kt::Script_Step([&] { kt::Answer_File((out / "zero_pie.ps").string()); });
  kt::Script_Step([&] { kt::Choose_Menu(handle, 40205); });
  Generic_Graphics_Main();
  kt::Script_End();
  EXPECT_TRUE(bar_inside);
  EXPECT_TRUE(bar_above_empty);
  EXPECT_TRUE(polar_points);
  EXPECT_TRUE(polar_centre_empty);
  EXPECT_TRUE(zero_pie_drawn);
  EXPECT_TRUE(zero_pie_empty);
  // The legend of the exported copy gives every slice a share of 0 %, and no value that is not
  // a number.
  const std::string ps = Read_Bytes(out / "zero_pie.ps");
  ASSERT_EQ(ps.substr(0, 4), "%!PS");
  for (const char* entry : {"(Iron   0.0%)", "(Nickel   0.0%)", "(Cobalt   0.0%)"})
    EXPECT_NE(ps.find(entry), std::string::npos) << entry;
  for (const char* bad : {"nan", "NaN", "NAN", "*****"}) EXPECT_EQ(ps.find(bad), std::string::npos) << bad;
}

// The print goes to the kit's current hard-copy device and file, here PostScript into a file as
// a print set-up leaves them: the printed file shows the curve where the plot limits put it.
TEST_F(Generic_Window, PrintWritesTheGraphToTheCurrentDevice) {
  Start({});
  const fs::path out = plotter_test::Build_Folder() / "generic_print_out";
  fs::remove_all(out);
  fs::create_directories(out);
  const fs::path printed = out / "printed.ps";
  kit::Hardcopy_Select(1, kit::Device_PostScript);
  std::string name = printed.string();
  kit::WHardcopyOptions(1, &name);
  bool on_screen = false;
  kt::Script_Begin([] {});
  kt::Script_Step([&] {
    handle = Generic_Graph().Window_Id;
    kt::Choose_Menu(handle, 40200);
  });
  kt::Script_Step([] { kt::Answer_File(Fixture("one_plot")); });
  kt::Script_Step([&] {
    Size();
    on_screen =
        Colour_Near(static_cast<int>(One_Plot_X(20.0) * width), static_cast<int>((1.0 - One_Plot_Y(5.2)) * height),
                    State().Default_Profile_Styles[1].line_colour, 2);
    kt::Choose_Menu(handle, 40201);
  });
  kt::Script_Step([&] { kt::Choose_Menu(handle, 40205); });
  Generic_Graphics_Main();
  kt::Script_End();
  EXPECT_TRUE(on_screen);
  ASSERT_TRUE(fs::exists(printed));
  EXPECT_EQ(Read_Bytes(printed).substr(0, 4), "%!PS");
  const fs::path png = out / "printed.png";
  ASSERT_EQ(Render_With_Ghostscript(printed, png, true), 0);
  // Points (10, 5.1), (20, 5.2), (30, 5.4) in the plot rectangle 0.15 .. 0.85 of the picture.
  const auto at = [](double x, double y, int reach) {
    const double fx = One_Plot_X(x), fy = 1.0 - One_Plot_Y(y);
    return "red:" + std::to_string(fx) + ":" + std::to_string(fy) + ":" + std::to_string(reach);
  };
  const std::vector<int> answers = Probe_Picture(png, {at(20.0, 5.2, 3), at(25.0, 5.3, 3), at(20.0, 5.35, 3)});
  ASSERT_EQ(answers.size(), 5u);
  EXPECT_GT(answers[0], 0);
  EXPECT_EQ(answers[2], 1);  // on the curve
  EXPECT_EQ(answers[3], 1);
  EXPECT_EQ(answers[4], 0);  // above it
}

// The graphic Fourier program driven by scripted kit events: a whole session as its own process
// on the shipped control file (fourier run, filled contours, a layer up, the atoms, the ASCII and
// PostScript exports and Exit, the pictures of the main window and the map view kept under the
// build folder); pixel probes of true proportions, band colours, atom marks and the masked
// triangles of a hexagonal cell; the map dialogs, the input dialog, the relief and isosurface views.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "density_map.h"
#include "graphics.h"
#include "graphics_units.h"
#include "lunmaris_main.h"
#include "lunmaris_resources.h"
#include "dialogs.h"
#include "input_dialog.h"
#include "isosurface_view.h"
#include "map_dialogs.h"
#include "map_sections.h"
#include "presentation.h"
#include "strings/string_utilities.h"
#include "testing.h"
#include "windows.h"
#include "../../common/netpbm_image.h"
#include "../../common/tool_process.h"

namespace lunmaris::window {
namespace {

namespace fs = std::filesystem;
namespace kt = kit::testing;

// Pixel of a point in the plot units of the last drawing.
std::array<int, 2> Pixel_Of(double x, double y) {
  double gx = 0, gy = 0;
  kit::Pg_To_Graphics(x, y, gx, gy);
  int px = 0, py = 0;
  kit::Units_To_Pixels(gx, gy, px, py);
  return {px, py};
}

int Level_Band(float value) {
  // The band of a value among the levels of the drawing (option 10: bottoms of their bands).
  const int n = View.Level_Count;
  int band = 0;
  for (int i = 1; i <= n; ++i)
    if (value >= Map.Rho_Min + i * (Map.Rho_Max - Map.Rho_Min) / (n + 1)) band = i;
  return band;
}

class Lunmaris_Window : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    dir_ = quellix::testing_support::Fresh_Tool_Folder("lunmaris_window",
                                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    suite_ = dir_ / "suite";
    fs::create_directories(suite_);
    fs::create_symlink(FOURIER_EXE, suite_ / "fourier");
    ::setenv("TARNVALE", suite_.c_str(), 1);
    fs::create_directories(dir_ / "home");
    ::setenv("HOME", (dir_ / "home").c_str(), 1);
    const fs::path examples = fs::path(TARNVALE_SOURCE_DIR) / "docs" / "examples" / "fourier";
    fs::copy_file(examples / "p212121.inp", dir_ / "p212121.inp");
    fs::copy_file(examples / "p212121.fou", dir_ / "p212121.fou");
    pictures_ = fs::path(LUNMARIS_PICTURES);
    fs::create_directories(pictures_);
  }
  void TearDown() override {
    kt::Script_End();
    fs::current_path(previous_);
  }
  int Run(const std::vector<std::string>& arguments) {
    std::vector<std::string> words = {"lunmaris"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    return Lunmaris_Main(static_cast<int>(words.size()), argv.data());
  }
  fs::path previous_, dir_, suite_, pictures_;
};

// The session as its own process: the scripted user of the parent test below, run in the
// process it starts (this test program again, on this test alone) with the program's main
// routine on the control file of its working directory. What the steps see goes to the state
// file; the process ends with the program's status.
TEST(Lunmaris_Session, Child) {
  const char* root_text = std::getenv("LUNMARIS_SESSION");
  if (root_text == nullptr)
    GTEST_SKIP() << "run by Lunmaris_Session.Fourier_Program_Filled_Contours_Layer_Exports_And_Exit";
  const fs::path root(root_text), work = fs::current_path(), pictures(LUNMARIS_PICTURES);
  std::map<std::string, std::string> seen;
  const auto note = [&seen](const std::string& key, const auto& value) {
    std::ostringstream text;
    text << value;
    seen[key] = text.str();
  };
  kt::Script_Begin();
  // The program ran fourier on its argument at its start and shows that map; its listing and
  // map are removed, so that those found afterwards are the Fourier Program command's.
  kt::Script_Step([&] {
    note("start_title", kt::Window_Title_Of(0));
    fs::remove(work / "p212121.fout");
    fs::remove(work / "p212121.bin");
    kt::Choose_Menu(0, Cmd_Leave_Map);
  });
  kt::Script_Step([&] {
    note("main_title", kt::Window_Title_Of(0));
    note("main_toolbar", kt::Toolbar_In_Row(0, 1));
    note("width", kit::Window_Info(1));
    note("height", kit::Window_Info(2));
    note("main_picture", kt::Save_Screen_Picture(0, (pictures / "lunmaris_main_window.png").string(), false));
    kt::Choose_Menu(0, Cmd_Fourier_Program);
  });
  kt::Script_Step([&] {
    note("map_title", kt::Window_Title_Of(0));
    note("map_toolbar_1", kt::Toolbar_In_Row(0, 1));
    note("map_toolbar_2", kt::Toolbar_In_Row(0, 2));
    note("contour_checked", kt::Toolbar_Button_Checked(0, Cmd_Contour_2D));
    kt::Choose_Menu(0, Cmd_Filled_2D);
  });
  kt::Script_Step([&] {
    note("view_mode", View.View_Mode);
    // The frame of the section: a (5.1) across and b (6.3) up in one scale.
    const auto p0 = Pixel_Of(0, 0), p1 = Pixel_Of(1, 1);
    note("aspect", static_cast<double>(p1[0] - p0[0]) / (p0[1] - p1[1]));
    note("background", kt::Pixel(0, 3, 3));
    note("frame_pixel", kt::Pixel(0, (p0[0] + p1[0]) / 2, p1[1]));
    // The densest node of the section is drawn in the colour of its band.
    const auto& g = View.Section_Grid.values;
    const auto top = std::max_element(g.begin(), g.end()) - g.begin();
    const int i = static_cast<int>(top % View.Section_Grid.n1), j = static_cast<int>(top / View.Section_Grid.n1);
    if (i > 0 && j > 0 && i < View.Section_Grid.n1 - 1 && j < View.Section_Grid.n2 - 1) {
      const auto p = Pixel_Of(i / 64.0, j / 64.0);
      note("band_pixel", kt::Pixel(0, p[0], p[1]));
      note("band_expected", kit::Palette_Get(196 + Level_Band(g[top])));
    }
    kt::Choose_Menu(0, Cmd_Layer_Up);
  });
  kt::Script_Step([&] {
    note("layer", View.Section_Index[2]);
    note("map_picture", kt::Save_Screen_Picture(0, (pictures / "lunmaris_map_view.png").string(), false));
    // The section z = 0.375 (layer 25) through the Fe1 peak, exported before the atoms cover it.
    View.Section_Index[2] = 25;
    kt::Choose_Menu(0, Cmd_PostScript);
  });
  kt::Script_Step([&] { kt::Answer_File((work / "view.old.ps").string()); });
  kt::Script_Step([&] {
    // The colours of the bands above the lowest level on the exported section.
    std::set<int> bands;
    for (const float value : View.Section_Grid.values)
      if (Level_Band(value) > 0) bands.insert(kit::Palette_Get(196 + Level_Band(value)));
    std::ostringstream colours;
    for (const int colour : bands) colours << colour << ' ';
    note("band_colours", colours.str());
    kt::Choose_Menu(0, Cmd_Peaks);
  });
  kt::Script_Step([] { kt::Answer_Box(2); });
  kt::Script_Step([&] {
    note("show_peaks", View.Show_Peaks);
    note("plot_peaks_too", View.Plot_Peaks_Too);
    // Fe1 at z = 0.37 lies just below the section.
    const auto p = Pixel_Of(0.11, 0.23);
    note("atom_pixel", kt::Pixel(0, p[0] - 8, p[1]));
    note("atom_expected", kit::Palette_Get(128));
    kt::Choose_Menu(0, Cmd_Ascii);
  });
  kt::Script_Step([&] { kt::Answer_File((work / "view").string()); });
  kt::Script_Step([] { kt::Choose_Menu(0, Cmd_Leave_Map); });
  kt::Script_Step([&] {
    note("leave_title", kt::Window_Title_Of(0));
    note("leave_toolbar", kt::Toolbar_In_Row(0, 1));
    kt::Choose_Menu(0, Cmd_Exit);
  });
  kt::Script_Step([&] { note("after_exit", 1); });
  char program[] = "lunmaris", argument[] = "p212121.inp";
  char* argv[] = {program, argument, nullptr};
  const int status = Lunmaris_Main(2, argv);
  kt::Script_End();
  std::ofstream state(root / "state.txt");
  for (const auto& [key, value] : seen) state << key << ' ' << value << '\n';
  state.close();
  std::exit(status);
}

// Width and height of a PNG file from its header (0 0 for anything else).
std::array<int, 2> Png_Size(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  unsigned char head[24] = {};
  in.read(reinterpret_cast<char*>(head), sizeof head);
  if (!in || std::string(reinterpret_cast<char*>(head) + 1, 3) != "PNG" ||
      std::string(reinterpret_cast<char*>(head) + 12, 4) != "IHDR")
    return {0, 0};
  const auto big_endian = [&head](int at) {
    return (head[at] << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) | head[at + 3];
  };
  return {big_endian(16), big_endian(20)};
}

// Pixel counts by colour (red + 256 green + 65536 blue, as the kit's colours) of a binary PPM
// file (none for anything else).
std::map<int, int> Ppm_Colours(const fs::path& file) {
  const quellix::testing_support::Netpbm_Image image = quellix::testing_support::Read_Netpbm(file);
  std::map<int, int> counts;
  if (image.Magic != "P6" || image.Depth != 255) return counts;
  const std::vector<unsigned char>& rgb = image.Pixels;
  for (std::size_t p = 0; p < rgb.size(); p += 3) ++counts[rgb[p] | (rgb[p + 1] << 8) | (rgb[p + 2] << 16)];
  return counts;
}

// lunmaris p212121.inp started as a process with TARNVALE on a suite holding the real fourier, in
// a fresh working directory with a copy of the shipped example; the scripted user leaves the map
// of the start, runs Fourier Program, draws filled contours, goes a layer up, exports the
// section through Fe1 as PostScript, shows the atoms, exports it as ASCII and exits. The exports
// are checked here: the ASCII layer against an independent synthesis of the map and against the
// map fourier wrote, the PostScript rendered by Ghostscript; the pictures of the main window and
// the map view stay under the build folder.
TEST(Lunmaris_Session, Fourier_Program_Filled_Contours_Layer_Exports_And_Exit) {
  const fs::path root = quellix::testing_support::Fresh_Tool_Folder("lunmaris_window", "session");
  const fs::path home = root / "home", suite = root / "suite", work = root / "work";
  for (const fs::path& d : {home, suite, work}) fs::create_directories(d);
  fs::create_symlink(FOURIER_EXE, suite / "fourier");
  const fs::path examples = fs::path(TARNVALE_SOURCE_DIR) / "docs" / "examples" / "fourier";
  for (const char* name : {"p212121.inp", "p212121.fou"}) fs::copy_file(examples / name, work / name);
  const fs::path pictures(LUNMARIS_PICTURES), main_picture = pictures / "lunmaris_main_window.png",
                                              map_picture = pictures / "lunmaris_map_view.png";
  fs::create_directories(pictures);
  fs::remove(main_picture);
  fs::remove(map_picture);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("TARNVALE", suite.c_str(), 1);
    ::setenv("LUNMARIS_SESSION", root.c_str(), 1);
    if (::chdir(work.c_str()) != 0) _exit(126);
    execl("/proc/self/exe", "session", "--gtest_filter=Lunmaris_Session.Child", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  pid_t done = 0;
  for (int t = 0; t < 4800 && done == 0; ++t) {
    done = waitpid(pid, &status, WNOHANG);
    if (done == 0) usleep(50000);
  }
  if (done == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    FAIL() << "the session did not end";
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  std::map<std::string, std::string> seen;
  std::ifstream state(root / "state.txt");
  for (std::string line; std::getline(state, line);) {
    const auto blank = line.find(' ');
    seen[line.substr(0, blank)] = blank == std::string::npos ? "" : line.substr(blank + 1);
  }
  const auto text = [&seen](const std::string& key) {
    const auto it = seen.find(key);
    if (it == seen.end()) {
      ADD_FAILURE() << "the session did not reach " << key;
    }
    return it == seen.end() ? std::string() : it->second;
  };
  const auto number = [&text](const std::string& key) {
    const std::string t = text(key);
    return t.empty() ? std::nan("") : std::stod(t);
  };
  // The console program keeps the title in lower case in the map it writes; the program shows
  // the title of the control file it ran.
  EXPECT_EQ(text("start_title").rfind("Lunmaris Program: Fe-O test structure", 0), 0u) << text("start_title");
  EXPECT_EQ(text("main_title"), "Lunmaris Program");
  EXPECT_EQ(number("main_toolbar"), Main_Toolbar);
  EXPECT_EQ(text("map_title").rfind("Lunmaris Program: Fe-O test structure", 0), 0u) << text("map_title");
  EXPECT_EQ(number("map_toolbar_1"), Map_Toolbar_1);
  EXPECT_EQ(number("map_toolbar_2"), Map_Toolbar_2);
  EXPECT_EQ(number("contour_checked"), 1);
  EXPECT_EQ(number("view_mode"), 2);
  EXPECT_NEAR(number("aspect"), 5.1 / 6.3, 0.01);
  EXPECT_EQ(number("background"), 0);
  EXPECT_EQ(number("frame_pixel"), 0xFFFFFF);
  EXPECT_EQ(number("band_pixel"), number("band_expected"));
  EXPECT_EQ(number("layer"), 2);
  EXPECT_EQ(number("show_peaks"), 1);
  EXPECT_EQ(number("plot_peaks_too"), 0);
  EXPECT_EQ(number("atom_pixel"), number("atom_expected"));
  EXPECT_EQ(text("leave_title"), "Lunmaris Program");
  EXPECT_EQ(number("leave_toolbar"), Main_Toolbar);
  EXPECT_EQ(seen.count("after_exit"), 0u) << "the loop went on after Exit";
  // Fourier Program ran fourier again: its listing and map are back.
  EXPECT_TRUE(fs::exists(work / "p212121.fout"));
  ASSERT_TRUE(fs::exists(work / "p212121.bin"));

  // The pictures of the main window and of the map view: the whole window, as wide as its
  // drawing area and higher by the menu, tool bars and status bar.
  EXPECT_EQ(number("main_picture"), 1);
  EXPECT_EQ(number("map_picture"), 1);
  for (const fs::path& picture : {main_picture, map_picture}) {
    const auto size = Png_Size(picture);
    EXPECT_EQ(size[0], number("width")) << picture;
    EXPECT_GT(size[1], number("height")) << picture;
  }

  // The ASCII export: layer 25 of the closed grid, x across, y down the lines; every value that of
  // the map fourier wrote, read here, and those of the independent synthesis's sample on the layer.
  Init_Program_State();
  State.Input_Kind = 1;
  State.Bin_File = (work / "p212121.bin").string();
  Load_Density_Map();
  ASSERT_FALSE(State.Error_Flag);
  std::map<std::array<int, 2>, double> reference;
  double reference_max = 0;
  std::ifstream sample(fs::path(TARNVALE_SOURCE_DIR) / "tests" / "data" / "fourier" / "p212121_map.txt");
  for (std::string line; std::getline(sample, line);) {
    std::istringstream words(line);
    std::string first;
    words >> first;
    if (first == "max") words >> reference_max;
    if (first.empty() || !std::isdigit(static_cast<unsigned char>(first[0]))) continue;
    int j = 0, k = 0;
    double rho = 0;
    words >> j >> k >> rho;
    if (k == 24) reference[{std::stoi(first), j}] = rho;
  }
  ASSERT_GT(reference.size(), 5u);
  ASSERT_GT(reference_max, 0);
  std::ifstream asc(work / "view.asc");
  ASSERT_TRUE(asc.good());
  std::string line;
  std::getline(asc, line);
  EXPECT_EQ(line.rfind("Fe-O test structure in P 21 21 21", 0), 0u) << line;
  std::getline(asc, line);
  EXPECT_EQ(line.rfind("CELL      5.10000     6.30000     7.20000", 0), 0u) << line;
  int n = 0, matched = 0;
  double worst = 0;
  for (double x, y, value; asc >> x >> y >> value; ++n) {
    const int i = static_cast<int>(std::lround(x * 64)), j = static_cast<int>(std::lround(y * 64));
    worst = std::max(worst, std::fabs(value - Map.Rho_Ext(i + 1, j + 1, 25)));
    const auto it = reference.find({i, j});
    if (it == reference.end()) continue;
    EXPECT_NEAR(value, it->second, 1e-4 * reference_max + 5e-4) << i << " " << j;
    ++matched;
  }
  EXPECT_EQ(n, 65 * 65);
  EXPECT_LT(worst, 6e-4);
  EXPECT_EQ(matched, static_cast<int>(reference.size()));

  // The PostScript export, its name cut at the first dot, rendered by Ghostscript: on its white
  // paper every band of the section in its colour.
  ASSERT_TRUE(fs::exists(work / "view.ps"));
  ASSERT_EQ(quellix::testing_support::Run_Tool(work, "/usr/bin/gs",
                                               {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dEPSCrop", "-sDEVICE=ppmraw",
                                                "-r72", "-sOutputFile=view.ppm", "view.ps"},
                                               "", {}, true),
            0)
      << quellix::testing_support::Read_Text_File(work / "screen.txt");
  const std::map<int, int> page = Ppm_Colours(work / "view.ppm");
  ASSERT_FALSE(page.empty());
  const auto most =
      std::max_element(page.begin(), page.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  EXPECT_EQ(most->first, 0xFFFFFF);
  std::istringstream colours(text("band_colours"));
  int bands = 0;
  for (int colour; colours >> colour; ++bands) EXPECT_GT(page.count(colour), 0u) << std::hex << colour;
  EXPECT_GE(bands, 3);
  if (!HasFailure()) fs::remove_all(root);
}

TEST_F(Lunmaris_Window, A_Hexagonal_Map_Masks_What_Lies_Outside_The_Cell_In_The_Colours_Of_The_Settings) {
  // The map view keeps the colours of the settings file.
  fs::create_directories(dir_ / "home" / ".tvs");
  std::ofstream(dir_ / "home" / ".tvs" / "lunmaris.set") << "!---- Background /Foreground ----!\n 1056816 15786192\n";
  std::ofstream map(dir_ / "hex.map");
  map << "Hexagonal test\nHexagonal test map\nCELL 5 5 7 90 90 120\nSPGR P 6\n"
      << "GRID 6 6 4 0 5 0 5 0 3\nDENSITY_MAP\n";
  for (int k = 0; k < 4; ++k)
    for (int j = 0; j < 6; ++j)
      for (int i = 0; i < 6; ++i) map << 10 - std::abs(i - 3) - std::abs(j - 3) << "\n";
  map.close();
  std::vector<int> outside;
  int inside = -1, oblique = -1;
  kt::Script_Begin();
  kt::Script_Step([] { kt::Choose_Menu(0, Cmd_Filled_2D); });
  kt::Script_Step([&] {
    oblique = Map.Oblique[0];
    // Plot units are Cartesian: of the plot box's corners, moved a tenth inwards, two lie outside
    // the cell's parallelogram, and are painted over; the middle of the cell is drawn.
    const auto& w = View.Plot_Window;
    const float dx = 0.1f * (w[1] - w[0]), dy = 0.1f * (w[3] - w[2]);
    for (const auto& corner : {std::array<float, 2>{w[0] + dx, w[2] + dy},
                               {w[1] - dx, w[2] + dy},
                               {w[0] + dx, w[3] - dy},
                               {w[1] - dx, w[3] - dy}}) {
      const Point3 f = Cell_Cart_To_Frac({corner[0], corner[1], 0});
      if (f[0] >= 0 && f[0] <= 1 && f[1] >= 0 && f[1] <= 1) continue;
      const auto p = Pixel_Of(corner[0], corner[1]);
      outside.push_back(kt::Pixel(0, p[0], p[1]));
    }
    const Point3 c = Cell_Frac_To_Cart({0.5f, 0.5f, 0});
    const auto p = Pixel_Of(c[0], c[1]);
    inside = kt::Pixel(0, p[0], p[1]);
    kt::Save_Screen_Picture(0, (pictures_ / "lunmaris_hexagonal_view.png").string(), false);
    kt::Choose_Menu(0, Cmd_Leave_Map);
  });
  kt::Script_Step([] { kt::Choose_Menu(0, Cmd_Quit); });
  EXPECT_EQ(Run({(dir_ / "hex.map").string()}), 0);
  EXPECT_EQ(oblique, 1);
  EXPECT_EQ(outside, (std::vector<int>{0x102030, 0x102030}));
  EXPECT_NE(inside, 0x102030);
  EXPECT_NE(inside, -1);
}

TEST_F(Lunmaris_Window, Level_Limit_Layer_And_Plane_Dialogs) {
  std::ofstream map(dir_ / "cube.map");
  map << "Cubic test\nCubic test map\nCELL 4 4 4 90 90 90\nSPGR P 1\nGRID 4 4 4 0 3 0 3 0 3\nDENSITY_MAP\n";
  for (int n = 0; n < 64; ++n) map << (n % 9) << "\n";
  map.close();
  float sigma = 0;
  std::array<float, 2> sigma_range{}, after_density{};
  std::string limits_box, plane_box;
  int sum_count = 0;
  std::array<float, 2> xlim{};
  int level_one = -1;
  std::string settings_question;
  kt::Script_Begin();
  kt::Script_Step([] { kt::Choose_Menu(0, Cmd_Levels); });
  kt::Script_Step([] {
    kt::Click_Check_Box(Level_Density_Dialog, 1180);
    kt::Type_Into_Field(Level_Density_Dialog, 1088, "4");
    kt::Type_Into_Field(Level_Density_Dialog, 1089, "1");
    kt::Type_Into_Field(Level_Density_Dialog, 1090, "3");
    kt::Press_Button(Level_Density_Dialog, 1);
  });
  kt::Script_Step([&] {
    sigma = Map.Rho_Sigma;
    sigma_range = View.Sigma_Range;
    kt::Choose_Menu(0, Cmd_Levels);
  });
  kt::Script_Step([] {
    kt::Click_Check_Box(Level_Density_Dialog, 1179);
    kt::Type_Into_Field(Level_Density_Dialog, 1089, "0");
    kt::Type_Into_Field(Level_Density_Dialog, 1090, "8");
    kt::Press_Button(Level_Density_Dialog, 1);
  });
  kt::Script_Step([&] {
    after_density = View.Sigma_Range;
    kt::Choose_Menu(0, Cmd_Limits);
  });
  kt::Script_Step([] {
    kt::Type_Into_Field(Limits_Dialog, 1071, "0.6");
    kt::Type_Into_Field(Limits_Dialog, 1074, "0.4");
    kt::Press_Button(Limits_Dialog, 1);
  });
  kt::Script_Step([&] {
    limits_box = kt::Box_Text();
    kt::Answer_Box(1);
  });
  kt::Script_Step([] {
    kt::Type_Into_Field(Limits_Dialog, 1074, "0.9");
    kt::Press_Button(Limits_Dialog, 1);
  });
  kt::Script_Step([&] {
    xlim = Map.Xlim;
    kt::Choose_Menu(0, Cmd_Add_Layers);
  });
  kt::Script_Step([] {
    kt::Type_Into_Field(Adding_Layers_Dialog, 1115, "0.8");
    kt::Type_Into_Field(Adding_Layers_Dialog, 1173, "1.2");
    kt::Press_Button(Adding_Layers_Dialog, 1);
  });
  kt::Script_Step([&] {
    sum_count = View.Sum_Layers ? View.Sum_Count : 0;
    kt::Choose_Menu(0, Cmd_Plane);
  });
  kt::Script_Step([] {
    kt::Type_Into_Field(Plane_Dialog, 1095, "0 0 0");
    kt::Type_Into_Field(Plane_Dialog, 1096, "0.5 0.5 0.5");
    kt::Type_Into_Field(Plane_Dialog, 1097, "1 1 1");
    kt::Press_Button(Plane_Dialog, 1);
  });
  kt::Script_Step([&] {
    plane_box = kt::Box_Text();
    kt::Answer_Box(1);
  });
  // The second colour set, chosen from the Level Density dialog, and saved at exit.
  kt::Script_Step([] { kt::Choose_Menu(0, Cmd_Levels); });
  kt::Script_Step([] { kt::Press_Button(Level_Density_Dialog, Colours_Button); });
  kt::Script_Step([] {
    kt::Click_Check_Box(Level_Colours_Dialog, 1221);
    kt::Press_Button(Level_Colours_Dialog, 1);
  });
  kt::Script_Step([] { kt::Press_Button(Level_Density_Dialog, 2); });
  kt::Script_Step([&] {
    level_one = kit::Palette_Get(197);
    kt::Choose_Menu(0, Cmd_Leave_Map);
  });
  kt::Script_Step([] { kt::Choose_Menu(0, Cmd_Quit); });
  kt::Script_Step([&] {
    settings_question = kt::Box_Text();
    kt::Answer_Box(1);
  });
  EXPECT_EQ(Run({(dir_ / "cube.map").string()}), 0);
  EXPECT_EQ(level_one, 68 + 256 * 120 + 65536 * 57);
  EXPECT_EQ(settings_question, "Do you want to save the present settings?");
  const std::string saved = quellix::testing_support::Read_Text_File(dir_ / "home" / ".tvs" / "lunmaris.set");
  EXPECT_NE(saved.find("!---- Levels ----!\n  2\n"), std::string::npos) << saved;
  ASSERT_GT(sigma, 0);
  EXPECT_NEAR(sigma_range[0], 1 * sigma, 1e-5);
  EXPECT_NEAR(sigma_range[1], 3 * sigma, 1e-5);
  EXPECT_EQ(after_density, sigma_range);  // kept in density units by a density OK
  EXPECT_EQ(View.Level_Count, 4);
  EXPECT_NE(limits_box.find("must be above its minimum"), std::string::npos) << limits_box;
  EXPECT_NEAR(xlim[0], 0.6f, 1e-6);
  EXPECT_NEAR(xlim[1], 0.9f, 1e-6);
  EXPECT_EQ(sum_count, 2);
  EXPECT_EQ(plane_box, "The points aren't defining a plane");
}

TEST_F(Lunmaris_Window, Input_Dialog_Title_Cell_Space_Group_And_Save) {
  std::string title_shown, saved;
  bool modified_after_cell = false, modified_after_save = true, save_enabled = false;
  kt::Script_Begin();
  kt::Script_Step([] { kt::Choose_Menu(0, Cmd_Open); });
  kt::Script_Step([this] { kt::Answer_File((dir_ / "p212121.inp").string()); });
  kt::Script_Step([] { kt::Choose_Menu(0, Cmd_Title); });
  kt::Script_Step([&] {
    kit::WDialogSelect(Input_Dialog);
    kit::WDialogGetString(Title_Field, title_shown);
    // The control file names no reflection file; the page asks for one before OK is taken.
    kt::Type_Into_Field(Page_Refl, 1050, "p212121.fou");
    kt::Press_Button(Input_Dialog, 1);
  });
  kt::Script_Step([] {
    // The reflection limits a map brings, with the four decimals of the input file: the dialog
    // shows them whole, so that OK keeps them.
    Input.S_Min = 0.1055f, Input.S_Max = 0.4988f;
    kt::Choose_Menu(0, Cmd_Cell);
  });
  kt::Script_Step([] {
    kt::Type_Into_Field(Page_Cell_Id, 1008, "5.2");
    kt::Click_Check_Box(Page_Group, 1021);
    kt::Type_Into_Field(Page_Group, 1020, "14");
    kt::Press_Button(Input_Dialog, 1);
  });
  kt::Script_Step([&] {
    modified_after_cell = State.Input_Modified;
    save_enabled = kt::Toolbar_Button_Enabled(0, Cmd_Save);
    kt::Choose_Menu(0, Cmd_Save);
  });
  kt::Script_Step([this] { kt::Answer_File((dir_ / "edited").string()); });
  kt::Script_Step([&] {
    modified_after_save = State.Input_Modified;
    kt::Choose_Menu(0, Cmd_Exit);
  });
  EXPECT_EQ(Run({}), 0);
  EXPECT_EQ(title_shown, "Fe-O test structure in P 21 21 21");
  EXPECT_EQ(Input.Inp_Title, "Fe-O test structure in P 21 21 21");
  EXPECT_TRUE(modified_after_cell);
  EXPECT_TRUE(save_enabled);
  EXPECT_FALSE(modified_after_save);
  EXPECT_FLOAT_EQ(Input.Inp_Cell.Lengths[0], 5.2f);
  EXPECT_EQ(Input.Inp_SpG, "P 1 21/C 1");  // the table's upper-case symbol of group 14
  const std::string text = quellix::testing_support::Read_Text_File(dir_ / "edited.inp");
  EXPECT_NE(text.find(" Cell   5.2000  6.3000  7.2000   90.00   90.00   90.00\n"), std::string::npos) << text;
  EXPECT_NE(text.find(" Spgr P 1 21/C 1"), std::string::npos);
  EXPECT_NE(text.find(" Title  Fe-O test structure in P 21 21 21"), std::string::npos);
  EXPECT_NE(text.find(" File fou p212121.fou\n"), std::string::npos);
  EXPECT_NE(text.find(" Reflec Srange     0.1055    0.4988\n"), std::string::npos) << text;
}

// File > Open of an ASCII section file opens that file itself before it loads the binary map of
// its code: one that cannot be read is said by its kind ("Error opening the ASC file", "Error
// opening the MAP file" for an ASCII map) and no map is loaded, though p212121.bin is there; a
// readable one loads that map.
TEST_F(Lunmaris_Window, Open_Says_An_Ascii_Input_It_Cannot_Read_By_Its_Kind) {
  ASSERT_EQ(quellix::testing_support::Run_Tool(dir_, FOURIER_EXE, {"p212121.inp"}), 0);
  ASSERT_TRUE(fs::exists(dir_ / "p212121.bin"));
  std::ofstream(dir_ / "p212121.asc").close();
  std::ofstream(dir_ / "blank.map").close();
  struct Case {
    std::string file, contents, message;  // message empty: the map of the code is loaded
  };
  const std::vector<Case> cases = {
      {"p212121.asc", "", "Error opening the ASC file"},
      {"blank.map", "", "Error opening the MAP file"},
      {"p212121.asc", "section\n", ""},
  };
  struct Seen {
    std::string box, title;
    bool plot = false;
    std::string map_title;
  };
  std::vector<Seen> seen(cases.size());
  kt::Script_Begin();
  for (std::size_t k = 0; k < cases.size(); ++k) {
    const Case& c = cases[k];
    Seen& s = seen[k];
    kt::Script_Step([this, &c] {
      if (!c.contents.empty()) std::ofstream(dir_ / c.file) << c.contents;
      kt::Choose_Menu(0, Cmd_Open);
    });
    kt::Script_Step([this, &c] { kt::Answer_File((dir_ / c.file).string()); });
    kt::Script_Step([&c, &s] {
      if (c.message.empty()) {
        s.map_title = Input.Inp_Title;
        kt::Choose_Menu(0, Cmd_Leave_Map);
        return;
      }
      s.box = kt::Box_Text();
      s.title = kt::Box_Title();
      kt::Answer_Box(1);
    });
    kt::Script_Step([&s] { s.plot = kt::Toolbar_Button_Enabled(0, Cmd_Plot); });
  }
  kt::Script_Step([] { kt::Choose_Menu(0, Cmd_Quit); });
  EXPECT_EQ(Run({}), 0);
  for (std::size_t k = 0; k < cases.size(); ++k) {
    SCOPED_TRACE(cases[k].file + (cases[k].contents.empty() ? " (empty)" : ""));
    EXPECT_EQ(seen[k].box, cases[k].message);
    if (!cases[k].message.empty()) {
      EXPECT_EQ(seen[k].title, "Error Message");
    }
    EXPECT_EQ(seen[k].plot, cases[k].message.empty()) << "a map loaded";
  }
  EXPECT_TRUE(quellix::strings::Equal_Ignoring_Case(seen[2].map_title, "Fe-O test structure in P 21 21 21"))
      << seen[2].map_title;
}

TEST_F(Lunmaris_Window, Relief_Isosurface_Mouse_Direction_And_Animation) {
  std::ofstream map(dir_ / "column.map");
  map << "Column test\nColumn test map\nCELL 5 6 7 90 90 90\nSPGR P 1\nGRID 6 6 4 0 5 0 5 0 3\nDENSITY_MAP\n";
  for (int k = 0; k < 4; ++k)
    for (int j = 0; j < 6; ++j)
      for (int i = 0; i < 6; ++i) map << 10 - 3 * (std::abs(i - 3) + std::abs(j - 3)) + k << "\n";
  map.close();
  float azimuth = 0;
  bool pointer_enabled = true, direction_enabled_iso = true, direction_enabled_after = false;
  int count = 0, drawn = 0, animated = 0, direction = 0;
  float turned = 1;
  std::string read_out, outside;
  kt::Script_Begin();
  // The pointer read-out in the contour view: the density under the pointer at x = 0.5, y = 0.5.
  kt::Script_Step([] { kt::Choose_Menu(0, Cmd_Pointer); });
  kt::Script_Step([] {
    const auto p = Pixel_Of(0.5, 0.5);
    kt::Mouse_Move(0, p[0], p[1]);
  });
  kt::Script_Step([&] {
    read_out = kit::Status_Bar_Get(1);
    kt::Mouse_Move(0, 2, 80);
  });
  kt::Script_Step([&] {
    outside = kit::Status_Bar_Get(1);
    kt::Choose_Menu(0, Cmd_Pointer);
  });
  kt::Script_Step([] { kt::Choose_Menu(0, Cmd_Contour_3D); });
  kt::Script_Step([] { kt::Mouse_Press(0, 200, 200, kit::Left_Button); });
  kt::Script_Step([] { kt::Mouse_Move(0, 230, 200, kit::Left_Bit); });
  kt::Script_Step([&] {
    azimuth = View.View_Azimuth;
    pointer_enabled = kt::Toolbar_Button_Enabled(0, Cmd_Pointer);
    kt::Mouse_Release(0, 230, 200, kit::Left_Button);
    kt::Choose_Menu(0, Cmd_Isosurface);
  });
  kt::Script_Step([&] {
    count = View.Isosurface_Count;
    direction_enabled_iso = kt::Toolbar_Button_Enabled(0, Cmd_Direction);
    for (int y = 80; y < kit::Window_Info(2); y += 3)
      for (int x = 0; x < kit::Window_Info(1); x += 3) drawn += kt::Pixel(0, x, y) != View.Background_Colour;
    kt::Save_Screen_Picture(0, (pictures_ / "lunmaris_isosurface_view.png").string(), false);
    kt::Mouse_Press(0, 300, 300, kit::Left_Button);
  });
  kt::Script_Step([] { kt::Mouse_Move(0, 340, 300, kit::Left_Bit); });
  kt::Script_Step([&] {
    turned = View.Isosurface_Axes[0][0];
    kt::Mouse_Release(0, 340, 300, kit::Left_Button);
    kt::Choose_Menu(0, Cmd_Contour_2D);
  });
  kt::Script_Step([&] {
    direction_enabled_after = kt::Toolbar_Button_Enabled(0, Cmd_Direction);
    kt::Choose_Menu(0, Cmd_Direction);
  });
  kt::Script_Step([] { kt::Choose_Menu(0, Cmd_Animate); });
  kt::Script_Step([&] {
    direction = View.Section_Direction;
    animated = View.Section_Index[0];
    kt::Choose_Menu(0, Cmd_Leave_Map);
  });
  kt::Script_Step([] { kt::Choose_Menu(0, Cmd_Quit); });
  EXPECT_EQ(Run({(dir_ / "column.map").string()}), 0);
  // x = 0.5, y = 0.5 is grid point (4, 4) of layer 1, density 10; the pointer lands within a
  // pixel of it, where the density falls by 3 per grid step of 1/6.
  ASSERT_EQ(read_out.size(), 80u);
  EXPECT_EQ(read_out.rfind("X:", 0), 0u) << read_out;
  const double x = std::stod(read_out.substr(2, 7)), y = std::stod(read_out.substr(14, 7)),
               z = std::stod(read_out.substr(26, 7)), density = std::stod(read_out.substr(44, 9));
  EXPECT_NEAR(x, 0.5, 0.005);
  EXPECT_NEAR(y, 0.5, 0.005);
  EXPECT_EQ(z, 0.0);
  EXPECT_NEAR(density, 10 - 18 * (std::fabs(x - 0.5) + std::fabs(y - 0.5)), 0.01);
  EXPECT_EQ(outside.rfind(" Layer Z:   1/  5", 0), 0u) << outside;
  EXPECT_FLOAT_EQ(azimuth, -89);
  EXPECT_FALSE(pointer_enabled);
  EXPECT_GT(count, 10);
  EXPECT_FALSE(direction_enabled_iso);
  EXPECT_GT(drawn, 50);
  EXPECT_LT(turned, 1.0f - 1e-6f);  // the axes turned about y with the drag
  EXPECT_TRUE(direction_enabled_after);
  EXPECT_EQ(direction, 2);
  EXPECT_EQ(animated, 7);
}

// The legend of the contour levels in windows 902 and 1260 pixels wide: every level's value is
// drawn whole inside the picture, its last digit lit, where the values ran past the right edge
// with their leading blanks and only their first character showed.
TEST_F(Lunmaris_Window, The_Legend_Shows_Every_Level_Value_Whole) {
  struct Seen {
    int width = 0, values = 0, cut = 0, unlit = 0;
  };
  std::vector<Seen> seen;
  kt::Script_Begin();
  for (const int width : {902, 1260}) {
    kt::Script_Step([width] { kt::Resize_Window(0, width, 700); });
    kt::Script_Step([] {
      kt::Record_Drawn_Texts(true);
      kt::Choose_Menu(0, Cmd_Legend);
    });
    kt::Script_Step([&seen] {
      Seen s;
      kit::Window_Select(0);
      s.width = kit::Window_Info(1);
      for (const kt::Drawn_Text& d : kt::Drawn_Texts()) {
        // The level values: numbers of three decimals, right of the section (the scales' numbers
        // are beside it).
        char* end = nullptr;
        std::strtod(d.Text.c_str(), &end);
        if (d.Text.empty() || end != d.Text.c_str() + d.Text.size() || d.Text.find('.') + 4 != d.Text.size() ||
            d.Left < 3 * s.width / 4)
          continue;
        ++s.values;
        if (d.Left < 0 || d.Right >= s.width) ++s.cut;
        // The ink of the last character is on the picture.
        bool lit = false;
        for (int x = std::max(0, d.Right - 4); x <= std::min(d.Right, s.width - 1); ++x)
          for (int y = d.Top; y <= d.Bottom; ++y) lit = lit || kt::Pixel(0, x, y) != View.Background_Colour;
        if (!lit) ++s.unlit;
      }
      seen.push_back(s);
      kt::Record_Drawn_Texts(false);
      if (seen.size() == 1) {
        kt::Save_Screen_Picture(0, (LUNMARIS_PICTURES + std::string("/lunmaris_legend.png")), false);
        kt::Choose_Menu(0, Cmd_Legend);  // off again, for the next width
      }
    });
  }
  kt::Script_Step([] { kt::Choose_Menu(0, Cmd_Leave_Map); });
  kt::Script_Step([] { kt::Choose_Menu(0, Cmd_Quit); });
  EXPECT_EQ(Run({(dir_ / "p212121.inp").string()}), 0);
  ASSERT_EQ(seen.size(), 2u);
  for (const Seen& s : seen) {
    SCOPED_TRACE(s.width);
    EXPECT_EQ(s.values, View.Level_Count);
    EXPECT_EQ(s.cut, 0);
    EXPECT_EQ(s.unlit, 0);
  }
}

// The isosurface of an ellipsoidal density, whose mesh holds quadrilaterals given as a triangle
// and a fourth vertex (kinds 5 and 6): every lit pixel of the view lies on the outline of a
// piece of the mesh, where lines drawn from the kit's drawing position crossed the picture.
TEST_F(Lunmaris_Window, The_Isosurface_Draws_Its_Mesh_And_Nothing_Across_It) {
  std::ofstream map(dir_ / "blob.map");
  map << "Blob test\nBlob test map\nCELL 8 8 8 90 90 90\nSPGR P 1\nGRID 12 12 12 0 11 0 11 0 11\nDENSITY_MAP\n";
  for (int k = 0; k < 12; ++k)
    for (int j = 0; j < 12; ++j)
      for (int i = 0; i < 12; ++i) {
        const double x = (i - 5.6) / 12 / 0.17, y = (j - 6.3) / 12 / 0.24, z = (k - 5.2) / 12 / 0.29;
        map << 100 * std::exp(-(x * x + y * y + z * z)) << "\n";
      }
  map.close();
  int quadrilaterals = 0, lit = 0, off_mesh = 0;
  kt::Script_Begin();
  kt::Script_Step([] { kt::Choose_Menu(0, Cmd_Isosurface); });
  kt::Script_Step([&] {
    kit::Window_Select(0);
    const int width = kit::Window_Info(1), height = kit::Window_Info(2);
    const auto& w = View.Plot_Window;
    const auto& pts = View.Isosurface_Points;
    // The pixels within three of the outline of a piece of the mesh.
    std::vector<char> near(static_cast<std::size_t>(width) * height, 0);
    const auto segment = [&](int i, int j) {
      const double x0 = (pts[i][0] - w[0]) / (w[1] - w[0]) * width, y0 = (w[3] - pts[i][1]) / (w[3] - w[2]) * height;
      const double x1 = (pts[j][0] - w[0]) / (w[1] - w[0]) * width, y1 = (w[3] - pts[j][1]) / (w[3] - w[2]) * height;
      const int steps = 2 + static_cast<int>(2 * std::hypot(x1 - x0, y1 - y0));
      for (int s = 0; s <= steps; ++s) {
        const double x = x0 + (x1 - x0) * s / steps, y = y0 + (y1 - y0) * s / steps;
        for (int dy = -3; dy <= 3; ++dy)
          for (int dx = -3; dx <= 3; ++dx) {
            const int px = static_cast<int>(std::lround(x)) + dx, py = static_cast<int>(std::lround(y)) + dy;
            if (px >= 0 && py >= 0 && px < width && py < height) near[static_cast<std::size_t>(py) * width + px] = 1;
          }
      }
    };
    const auto triangle = [&](int f) { segment(f, f + 1), segment(f + 1, f + 2), segment(f + 2, f); };
    const auto quadrilateral = [&](int f) {
      const std::array<int, 4> o = Quadrilateral_Outline(f);
      for (int k = 0; k < 4; ++k) segment(o[k], o[(k + 1) % 4]);
      ++quadrilaterals;
    };
    Walk_Isosurface_Groups([&](int code, int f, int) {
      if (code == 1) triangle(f);
      if (code == 2 || code == 3) {
        const int q = code == 2 ? f : f + 3;
        if (code == 3) triangle(f);
        for (int k = 0; k < 4; ++k) segment(q + k, q + (k + 1) % 4);
      }
      if (code == 4) {
        triangle(f), triangle(f + 3);
        for (int k = 0; k < 4; ++k) segment(f + 6 + k, f + 6 + (k + 1) % 4);
      }
      if (code == 5) quadrilateral(f);
      if (code == 6) triangle(f), quadrilateral(f + 3);
    });
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        if (kt::Pixel(0, x, y) == View.Background_Colour) continue;
        ++lit;
        if (!near[static_cast<std::size_t>(y) * width + x]) ++off_mesh;
      }
    kt::Save_Screen_Picture(0, (pictures_ / "lunmaris_isosurface_blob.png").string(), false);
    kt::Choose_Menu(0, Cmd_Leave_Map);
  });
  kt::Script_Step([] { kt::Choose_Menu(0, Cmd_Quit); });
  EXPECT_EQ(Run({(dir_ / "blob.map").string()}), 0);
  EXPECT_GT(quadrilaterals, 10);
  EXPECT_GT(lit, 1000);
  EXPECT_EQ(off_mesh, 0);
}

TEST_F(Lunmaris_Window, The_Browser_Of_The_Settings_Gets_The_Help_Page_As_One_Argument) {
  const fs::path suite = dir_ / "my suite";
  fs::create_directories(suite / "Html");
  ::setenv("TARNVALE", suite.c_str(), 1);
  fs::create_directories(dir_ / "home" / ".tvs");
  std::ofstream settings(dir_ / "home" / ".tvs" / "lunmaris.set");
  settings << "!---- Background /Foreground ----!\n 0 16777215\n!---- Levels ----!\n  1\n";
  for (int level = 1; level <= 20; ++level) settings << "    0    1\n";
  settings << "!---- Browser for Linux version ----!\n  Browser = /usr/bin/touch\n \n";
  settings.close();
  kt::Script_Begin();
  kt::Script_Step([] { kt::Choose_Menu(0, Cmd_Help); });
  kt::Script_Step([] { kt::Idle(800); });
  kt::Script_Step([] { kt::Choose_Menu(0, Cmd_Quit); });
  EXPECT_EQ(Run({}), 0);
  EXPECT_EQ(State.Browser, "/usr/bin/touch");
  // The page's path holds a blank: one argument made one file.
  EXPECT_TRUE(fs::exists(suite / "Html" / "fourier.html"));
}

TEST_F(Lunmaris_Window, Runs_As_A_Process) {
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (::chdir(dir_.c_str()) != 0) _exit(126);
    // Without input the program waits for events: it is ended from outside after its start.
    execl(LUNMARIS_EXE, LUNMARIS_EXE, "p212121.inp", static_cast<char*>(nullptr));
    _exit(127);
  }
  usleep(2500000);
  int status = 0;
  EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0) << "the program ended by itself";
  kill(pid, SIGTERM);
  waitpid(pid, &status, 0);
  // At its start it ran fourier on the control file and loaded the map.
  EXPECT_TRUE(fs::exists(dir_ / "p212121.bin"));
  EXPECT_TRUE(fs::exists(dir_ / "p212121.fout"));
}

}  // namespace
}  // namespace lunmaris::window

// The main window's commands driven as a user would: navigation, copy profile, the fitting
// "Clear all", the X space menu, the about box, the clipboard, the repaint in every mode, the
// export in several formats and the print; the starts of suite programs and outside tools with a
// suite directory of small programs that record their arguments.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "dialogs.h"
#include "events.h"
#include "graphics.h"
#include "pictures.h"
#include "main_commands.h"
#include "menus.h"
#include "plot_redraw.h"
#include "plot_view.h"
#include "plotter_fixture.h"
#include "root_handler.h"
#include "xspace.h"

using namespace vistrell;
namespace kt = kit::testing;
namespace fs = std::filesystem;

namespace {

class Root_Handler_Test : public plotter_test::Plotter_Test {
 protected:
  void SetUp() override {
    Plotter_Test::SetUp();
    Root_Ops() = {};
  }
  void TearDown() override {
    Root_Ops() = {};
    Plotter_Test::TearDown();
  }
  // Profile nperfiles + 1 on x = 10, 10.5, ..., 20.
  Diffraction_Pattern& Add(const std::vector<float>& y, const std::string& scat_var = "2theta") {
    Plotter_State& s = State();
    const int k = ++s.nperfiles;
    Diffraction_Pattern& p = s.PAT[k];
    p.n_points = static_cast<int>(y.size());
    p.y = y;
    p.x.clear();
    for (std::size_t i = 0; i < y.size(); ++i) p.x.push_back(10.0f + 0.5f * static_cast<float>(i));
    p.alloc_x = p.alloc_y = true;
    p.scat_var = scat_var;
    p.wave[0] = 1.5406f;
    p.x_min = p.x.front();
    p.x_max = p.x.back();
    p.y_min = *std::min_element(y.begin(), y.end());
    p.y_max = *std::max_element(y.begin(), y.end());
    s.Prf_Profiles[k].kind = "DATA";
    s.Prf_Profiles[k].file_name = "profile" + std::to_string(k) + ".dat";
    return p;
  }
  // Handles every queued message as the message loop does.
  static void Dispatch_Queued() {
    for (;;) {
      int kind = 0;
      kit::Win_Message m;
      kit::Event_Poll(kind, m);
      if (kind == 0) return;
      Plotter_State& s = State();
      s.Event_Type = kind;
      s.Event_Message.Window_Id = m.Window_Id;
      s.Event_Message.Command_Value = m.Command_Value;
      s.Event_Window = m.Window_Id;
      if (m.Window_Id == 0) Ihand_WinRoot();
      else if (m.Window_Id == Clipboard_Dialog) Handle_Clipboard_Dialog();
    }
  }
  // A command chosen as a user would, with the steps that answer its boxes and dialogs.
  void Command(int id, std::vector<std::function<void()>> steps = {}) {
    kt::Script_Begin([] {});
    for (auto& step : steps) kt::Script_Step(std::move(step));
    kt::Choose_Menu(0, id);
    Dispatch_Queued();
    kt::Script_End();
  }
  // The command's message handed to the handler as the loop does (for items a mode greys).
  void Send(int id, std::vector<std::function<void()>> steps = {}, int type = kit::Menu_Select) {
    kt::Script_Begin([] {});
    for (auto& step : steps) kt::Script_Step(std::move(step));
    State().Event_Type = type;
    State().Event_Message.Command_Value = id;
    State().Event_Window = 0;
    Ihand_WinRoot();
    kt::Script_End();
  }
  // A step that keeps the text of the open box and answers it.
  std::function<void()> Answer(int button) {
    return [this, button] {
      if (!kt::Box_Open()) return;
      answers_.push_back(kt::Box_Text());
      kt::Answer_Box(button);
    };
  }
  std::vector<std::string> answers_;
};

}  // namespace

// The output of a program started from an argument vector.
std::string Run_Capture(const std::vector<std::string>& argv) {
  int pipe_fd[2];
  if (pipe(pipe_fd) != 0) return {};
  const pid_t pid = fork();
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
  std::string out;
  char buffer[4096];
  ssize_t n;
  while ((n = read(pipe_fd[0], buffer, sizeof buffer)) > 0) out.append(buffer, n);
  close(pipe_fd[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return out;
}

TEST_F(Root_Handler_Test, NavigationCopyAndFittingClearAll) {
  Start({});
  kt::Resize_Window(0, 1200, 800);
  std::vector<float> y(21, 100.0f);
  for (int k = 0; k < 3; ++k) Add(y);
  Plot_ReMake();
  Plotter_State& s = State();
  ASSERT_EQ(s.Plot_Mode, "multi");
  const struct {
    int id;
    float xmin, xmax, ymin, ymax;
  } table[] = {
      {40106, 9.0f, 19.0f, 0.0f, 100.0f},  {40109, 11.0f, 21.0f, 0.0f, 100.0f}, {40136, 9.5f, 20.5f, 0.0f, 100.0f},
      {40137, 10.5f, 19.5f, 0.0f, 100.0f}, {40133, 5.0f, 15.0f, 0.0f, 100.0f},  {40116, 90.0f, 100.0f, 0.0f, 100.0f},
      {40118, 10.0f, 20.0f, -5.0f, 95.0f}, {40119, 10.0f, 20.0f, 5.0f, 105.0f},
  };
  for (const auto& row : table) {
    s.X_Plot_Min = 10.0f, s.X_Plot_Max = 20.0f, s.Y_Plot_Min = 0.0f, s.Y_Plot_Max = 100.0f;
    s.X_Data_Min = 5.0f, s.X_Data_Max = 100.0f;
    Command(row.id);
    EXPECT_FLOAT_EQ(s.X_Plot_Min, row.xmin) << row.id;
    EXPECT_FLOAT_EQ(s.X_Plot_Max, row.xmax) << row.id;
    EXPECT_FLOAT_EQ(s.Y_Plot_Min, row.ymin) << row.id;
    EXPECT_FLOAT_EQ(s.Y_Plot_Max, row.ymax) << row.id;
  }
  // Identifiers without an entry do nothing.
  const float before = s.X_Plot_Min;
  for (int id : {40140, 40003, 40112}) Send(id);
  EXPECT_EQ(s.X_Plot_Min, before);
  EXPECT_EQ(s.nperfiles, 3);

  // Copy profile: profile 4 is profile 1 under its new title; 2 and 3 untouched.
  s.PAT[1].y[3] = 777.0f;
  Command(40102);
  ASSERT_EQ(s.nperfiles, 4);
  EXPECT_EQ(s.PAT[4].title, "Copy of profile1.dat");
  EXPECT_EQ(s.PAT[4].y[3], 777.0f);
  EXPECT_EQ(s.Prf_Profiles[4].file_name, "<copy>");
  EXPECT_EQ(s.Prf_Profiles[4].kind, "COPY");
  EXPECT_EQ(s.PAT[2].y[3], 100.0f);

  // "Clear all" of the profile fitting with five profiles: only profile 1 stays, the others'
  // records are cleared.
  Add(y);
  Send(40095);
  EXPECT_EQ(s.Plot_Mode, "calculation");
  s.N_Background_Points = 4;
  Send(40146);
  EXPECT_EQ(s.nperfiles, 1);
  EXPECT_TRUE(s.PAT[5].y.empty());
  EXPECT_TRUE(s.Prf_Profiles[4].file_name.empty());
  EXPECT_EQ(s.N_Background_Points, 0);
  EXPECT_TRUE(s.Fit_Clear_Pending);
}

// "Run Pelgrin" asks for the structure file under the name of the suite's PDF program; Cancel
// runs nothing.
TEST_F(Root_Handler_Test, ThePdfProgramsChooserNamesTheSuitesPdfProgram) {
  Start({});
  std::string title, filter;
  Send(40207, {[&] {
         title = kt::Chooser_Title();
         filter = kt::Chooser_Filter();
         kt::Answer_File("");
       }});
  EXPECT_EQ(title, "Run Pelgrin program");
  EXPECT_EQ(filter.find("Select a XTD file (*.xtd)"), 0u) << filter;
  EXPECT_TRUE(State().Path_Buffer.empty());
}

// The menus name their pop-ups as the program's texts do: the exports under "Save Data as...",
// the spectral lines under "&Tools", the programs under "&Ext. Applications".
TEST_F(Root_Handler_Test, MenuItemsStandUnderTheirPopups) {
  Start({});
  const struct {
    int item;
    const char* path;
  } cases[] = {
      {40208, "&File > Save Data as... > Free Format File (.dat)"},
      {40209, "&File > Save Data as... > XY / XYS Data File (.xys)"},
      {40220, "&Tools > Spectral Lines > Enable"},
      {40222, "&Tools > Spectral Lines > Settings"},
      {40135, "&Ext. Applications > Run Tarnvale"},
  };
  for (const auto& c : cases) EXPECT_EQ(kt::Menu_Path(0, c.item), c.path) << c.item;
}

// "Open Raw Data file" asks for the raw data file under the program's own title and filter,
// which lets all three extensions through; Cancel loads nothing.
TEST_F(Root_Handler_Test, TheRawDataChooserNamesItsFiles) {
  Start({});
  std::string title, filter;
  Send(40157, {[&] {
         title = kt::Chooser_Title();
         filter = kt::Chooser_Filter();
         kt::Answer_File("");
       }});
  EXPECT_EQ(title, "Select RawData file to open");
  EXPECT_EQ(filter, "Input RawData File (*.pa5,*.pe5,*.pa5o) (*.pa5 *.pe5 *.pa5o)") << filter;
  EXPECT_EQ(State().nperfiles, 0);
}

TEST_F(Root_Handler_Test, XSpaceMenuMixedProfilesAndFocus) {
  Start({});
  kt::Resize_Window(0, 1200, 800);
  Plotter_State& s = State();
  std::vector<float> y(21, 100.0f);
  y[10] = 400.0f;
  Add(y, "2theta");
  Add(y, "TOF");
  Set_Plot_Xspace("2theta");
  Plot_ReMake();
  ASSERT_TRUE(s.Mixed_Scat_Var);
  Send(40042, {Answer(1)});
  ASSERT_EQ(answers_.size(), 1u);
  EXPECT_EQ(answers_[0],
            "Profiles with diferent scat_var were loaded.\nUnable to converter xspace to scar_var of origin.");
  EXPECT_EQ(s.PAT[1].x[0], 10.0f);
  EXPECT_EQ(s.Xspace, "2theta");
  // d-space has no mixed test: the conversion is made.
  Send(40017);
  EXPECT_EQ(s.Xspace, "d-space");
  EXPECT_NEAR(s.PAT[1].x.back(), 1.5406f / (2.0f * std::sin(5.0f * 3.14159265f / 180.0f)), 1e-4f);
  EXPECT_EQ(kit::WMenuGetState(40017, kit::Item_Checked), 1);
  EXPECT_EQ(kit::WMenuGetState(40087, kit::Item_Enabled), 0);
  EXPECT_EQ(s.X_Title, "d-spacing (\xC3\x85)");
  // Focus in the 2-D modes: the y range of the points inside the x range.
  s.Prf_Loaded = false;
  s.X_Plot_Min = s.PAT[1].x[0] - 0.01f;
  s.X_Plot_Max = s.PAT[1].x[20] + 0.01f;
  Send(40021);
  EXPECT_FLOAT_EQ(s.Y_Plot_Max, 415.0f);
  EXPECT_FLOAT_EQ(s.Y_Plot_Min, 85.0f);
}

TEST_F(Root_Handler_Test, AboutBoxClipboardAndRepaintInEveryMode) {
  Start({});
  kt::Resize_Window(0, 1200, 800);
  std::string name, version;
  Send(40018, {[&] {
         kit::WDialogSelect(About_Dialog);
         kit::WDialogGetString(1230, name);
         kit::WDialogGetString(1231, version);
         kt::Press_Button(About_Dialog, 1);
       }});
  EXPECT_EQ(name, State().Program_Name);
  EXPECT_EQ(version.substr(0, State().Program_Version.size()), State().Program_Version);
  EXPECT_NE(version.find(State().Program_Date, 30), std::string::npos);

  kit::WDialogLoad(Clipboard_Dialog);
  kit::WDialogPutString(1264, "(1 1 1) 28.44");
  kit::WDialogShow(-1, -1, 0, kit::Modeless);
  State().Clipboard_Open = true;
  kt::Press_Button(Clipboard_Dialog, 1266);
  Dispatch_Queued();
  std::string text;
  kit::WDialogSelect(Clipboard_Dialog);
  kit::WDialogGetString(1264, text);
  EXPECT_EQ(text.find_first_not_of(' '), std::string::npos);
  EXPECT_TRUE(kt::Dialog_Visible(Clipboard_Dialog));
  kt::Press_Button(Clipboard_Dialog, 1267);
  Dispatch_Queued();
  EXPECT_FALSE(State().Clipboard_Open);
  EXPECT_FALSE(kt::Dialog_Visible(Clipboard_Dialog));

  // The repaint copies the bitmap back in the log modes too.
  std::vector<float> y(21, 100.0f);
  Add(y);
  Plot_ReMake();
  for (const char* mode : {"single", "multi_log", "graph2dcontour_log", "calculation"}) {
    State().Plot_Mode = mode;
    kit::Window_Select(0);
    kit::Window_Clear(0x000000);
    ASSERT_EQ(kt::Pixel(0, 3, 3), 0) << mode;
    Send(0, {}, kit::Expose);
    EXPECT_EQ(kt::Pixel(0, 3, 3), kt::Bitmap_Pixel(State().Plot_Bitmap, 3, 3)) << mode;
  }
}

// A zoomed view saved as a graphic holds what the screen shows: outside the plot frame (the axis
// numbers, titles, legend and stamp) the PNG is the screen pixel for pixel, without the parts of
// the curves the frame cuts off, and the EPS has no point outside its box.
TEST_F(Root_Handler_Test, ZoomedViewExportIsTheScreenOutsideTheFrame) {
  Start({});
  kt::Resize_Window(0, 1200, 800);
  std::vector<float> y(201);
  for (std::size_t i = 0; i < y.size(); ++i) {
    const double x = 10.0 + 0.5 * static_cast<double>(i);
    y[i] = static_cast<float>(100.0 + 900.0 * std::exp(-0.5 * std::pow((x - 60.0) / 3.0, 2)) + 2.0 * x);
  }
  Add(y);
  Plot_ReMake();
  // Zoomed into the middle with "Expand graph": the curves run on beyond both sides of the frame.
  for (int k = 0; k < 6; ++k) Command(40137);
  const Plotter_State& s = State();
  ASSERT_GT(s.X_Plot_Min, s.PAT[1].x.front() + 10.0f);
  ASSERT_LT(s.X_Plot_Max, s.PAT[1].x.back() - 10.0f);
  const fs::path out = plotter_test::Build_Folder();
  const std::string png = (out / "vistrell_zoomed_export.png").string(),
                    eps = (out / "vistrell_zoomed_export.eps").string();
  for (const auto& [radio, file] : {std::pair{Format_Bitmap, png}, std::pair{Format_PS, eps}}) {
    fs::remove(file);
    Send(40044, {[radio = radio] {
                   kit::WDialogSelect(Graphic_Format_Dialog);
                   kt::Click_Check_Box(Graphic_Format_Dialog, radio);
                   kt::Press_Button(Graphic_Format_Dialog, 1);
                 },
                 [file = file] { kt::Answer_File(file); }});
    ASSERT_TRUE(fs::exists(file)) << file;
  }
  // The screen as the export left it (the stamp drawn on it too), and the PNG read back.
  kit::Window_Select(0);
  const int w = kit::Window_Info(1), h = kit::Window_Info(2);
  int picture = 0;
  kit::WBitmapCreate(picture, w, h);
  kit::IGrSelect(2, picture);
  ASSERT_TRUE(kit::IGrLoadImage(png));
  // The frame and its border of two pixels are left out.
  const int left = static_cast<int>(s.Plot_Frame_Left * w) - 3, right = static_cast<int>(s.Plot_Frame_Right * w) + 3;
  const int top = static_cast<int>((1 - s.Plot_Frame_Top) * h) - 3,
            bottom = static_cast<int>((1 - s.Plot_Frame_Bottom) * h) + 3;
  long outside = 0, differing = 0;
  std::string first;
  for (int py = 0; py < h; ++py)
    for (int px = 0; px < w; ++px) {
      if (px >= left && px <= right && py >= top && py <= bottom) continue;
      ++outside;
      const int screen = kt::Pixel(0, px, py), copy = kt::Bitmap_Pixel(picture, px, py);
      if (screen == copy) continue;
      if (++differing == 1)
        first = std::to_string(px) + "," + std::to_string(py) + ": screen " + std::to_string(screen) + ", copy " +
                std::to_string(copy);
    }
  kit::WBitmapDestroy(picture);
  EXPECT_GT(outside, 100000);
  EXPECT_EQ(differing, 0) << "first at " << first;
  // Every point of the EPS's paths lies within its bounding box.
  std::ifstream in(eps);
  double box_w = 0, box_h = 0;
  int points = 0, beyond = 0;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string a, b, c;
    if (line.rfind("%%BoundingBox:", 0) == 0) {
      words >> a >> b >> c >> box_w >> box_h;
      continue;
    }
    double x = 0, y_ = 0;
    std::string op;
    if (!(words >> x >> y_ >> op) || (op != "moveto" && op != "lineto")) continue;
    ++points;
    if (x < -0.5 || x > box_w + 0.5 || y_ < -0.5 || y_ > box_h + 0.5) ++beyond;
  }
  EXPECT_GT(points, 100);
  EXPECT_EQ(beyond, 0) << "of " << points << " points";
}

TEST_F(Root_Handler_Test, ExportAndPrintShowTheCurveAndTheStamp) {
  Start({});
  kt::Resize_Window(0, 1200, 800);
  std::vector<float> y(21, 100.0f);
  y[0] = 0.0f;
  y[20] = 200.0f;
  Add(y);
  State().Show_Ycalc = State().Show_Difference = false;
  Plot_ReMake();
  const Plotter_State& s = State();
  // Plot point (15, 100) as fractions of the picture, from its top left (numpy-free mapping of
  // the plot frame 0.15 .. 0.85).
  const double fx = 0.15 + 0.7 * (15.0 - s.X_Plot_Min) / (s.X_Plot_Max - s.X_Plot_Min);
  const double fy = 1.0 - (0.15 + 0.7 * (100.0 - s.Y_Plot_Min) / (s.Y_Plot_Max - s.Y_Plot_Min));
  const std::string curve = "red:" + std::to_string(fx) + ":" + std::to_string(fy) + ":4";
  const std::string empty = "red:" + std::to_string(fx) + ":" + std::to_string(fy - 0.2) + ":4";
  // The stamp ends at 0.99 of the width, its baseline 0.02 above the bottom.
  std::vector<std::string> stamp;
  for (double sx = 0.90; sx <= 0.985; sx += 0.005) stamp.push_back("blue:" + std::to_string(sx) + ":0.972:4");
  // The picture of a written file shows the curve at the probe, nothing above it, and the stamp.
  const std::vector<std::string> gs{"/usr/bin/gs",     "-q",   "-dSAFER",           "-dBATCH", "-dNOPAUSE", "-dEPSCrop",
                                    "-sDEVICE=png16m", "-r72", "-sOutputFile=@png", "@file"};
  const auto shows_curve_and_stamp = [&](const std::string& file, const std::vector<std::string>& convert) {
    std::string png = file;
    if (!convert.empty()) {
      png = file + ".png";
      fs::remove(png);
      std::vector<std::string> argv;
      for (std::string a : convert) {
        if (a.find("@png") != std::string::npos) a.replace(a.find("@png"), 4, png);
        if (a == "@file") a = file;
        argv.push_back(a);
      }
      Run_Capture(argv);
    }
    std::vector<std::string> argv{"/usr/bin/python3",
                                  std::string(TARNVALE_SOURCE_DIR) + "/tests/plotter/window/picture_probe.py", png,
                                  curve, empty};
    for (const auto& q : stamp) argv.push_back(q);
    std::istringstream answer(Run_Capture(argv));
    int w = 0, h = 0, at_curve = 0, above = 0, stamp_hits = 0, v = 0;
    answer >> w >> h >> at_curve >> above;
    while (answer >> v) stamp_hits += v;
    EXPECT_GT(w, 0) << file;
    EXPECT_EQ(at_curve, 1) << file;
    EXPECT_EQ(above, 0) << file;
    EXPECT_GE(stamp_hits, 3) << file;
  };
  const fs::path out = plotter_test::Build_Folder();
  const struct {
    int radio;
    const char* file;
    std::vector<std::string> convert;  // to PNG, {} when the file is one
  } table[] = {
      {Format_Bitmap, "vistrell_export.png", {}},
      {Format_SVG, "vistrell_export.svg", {"/usr/bin/rsvg-convert", "-o", "@png", "@file"}},
      {Format_PS, "vistrell_export.ps", gs},
  };
  for (const auto& row : table) {
    const std::string file = (out / row.file).string();
    fs::remove(file);
    Send(40044, {[&] {
                   kit::WDialogSelect(Graphic_Format_Dialog);
                   kt::Click_Check_Box(Graphic_Format_Dialog, row.radio);
                   kt::Press_Button(Graphic_Format_Dialog, 1);
                 },
                 [&] { kt::Answer_File(file); }});
    ASSERT_TRUE(fs::exists(file)) << file;
    shows_curve_and_stamp(file, row.convert);
  }
  // Cancelling the format dialog writes nothing.
  Send(40044, {[] { kt::Press_Button(Graphic_Format_Dialog, 2); }});

  // The print on Linux: PostScript into filename.ps in the working directory, and the user told
  // where that file is.
  const fs::path work = home_ / "print";
  fs::create_directories(work);
  fs::current_path(work);
  State().OS_Code = "LINU";
  answers_.clear();
  Send(40122, {Answer(1)});
  const fs::path printed = work / "filename.ps";
  ASSERT_TRUE(fs::exists(printed));
  ASSERT_EQ(answers_.size(), 1u);
  EXPECT_EQ(answers_[0],
            "The plot has been printed into the PostScript file " + (fs::current_path() / "filename.ps").string());
  std::stringstream ps;
  ps << std::ifstream(printed).rdbuf();
  EXPECT_EQ(ps.str().substr(0, 4), "%!PS");
  // Rendered by Ghostscript it shows the curve and the stamp as the export does; the stamp's
  // text, the program's name and version, is in the PostScript.
  shows_curve_and_stamp(printed.string(), gs);
  EXPECT_NE(ps.str().find("(" + Fit_Field(s.Program_Name, 30) + " " + Fit_Field(s.Program_Version, 30) + ")"),
            std::string::npos);
  State().OS_Code = "XXXX";
  Send(40122, {Answer(1)});
  ASSERT_FALSE(answers_.empty());
  EXPECT_EQ(answers_.back(), "Error detecting the Operating System");
}

// A suite directory of small programs that write their arguments, one per line, to <name>.args.
class Starts_Test : public Root_Handler_Test {
 protected:
  void SetUp() override {
    Root_Handler_Test::SetUp();
    suite_ = home_ / "suite dir";
    fs::create_directories(suite_);
    for (const char* name : {"morvo", "lunmaris", "pravik06", "treor90", "ver15", "sombrix", "ombrel", "tarnwin",
                             "gwendral", "tool", "slow"}) {
      const fs::path p = suite_ / name;
      std::ofstream(p) << "#!/bin/sh\n"
                       << (std::string(name) == "slow" ? "sleep 1\n" : "")
                       << "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > \"$0.args\"\n";
      fs::permissions(p, fs::perms::owner_all);
    }
  }
  std::string Args(const std::string& name, int wait_ms = 3000) {
    const fs::path p = suite_ / (name + ".args");
    for (int t = 0; t < wait_ms && !fs::exists(p); t += 20) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::stringstream in;
    in << std::ifstream(p).rdbuf();
    return in.str();
  }
  fs::path suite_;
};

// A code file or a chosen file of the working folder whose name begins with "+" or "-" reaches
// the outside editor, chosen from the menu, as "./name": one argument the editor cannot take for
// an option or a command, and nothing of it runs.
TEST_F(Starts_Test, ANameThatReadsAsAnOptionReachesTheEditorAsAPathOfTheFolder) {
  Start({});
  Plotter_State& s = State();
  s.Editor_Command = "\"" + (suite_ / "tool").string() + "\"";
  s.Use_Internal_Editor = false;
  const fs::path work = home_ / "work";
  fs::create_directories(work);
  fs::current_path(work);
  const struct {
    int id;
    const char* name;
  } rows[] = {
      {40104, "+:!touch PWNED5.pcr"},
      {40104, "-c.pcr"},
      {40225, "-x.pik"},
      {40225, "+:!touch PWNED6.pik"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    fs::remove(suite_ / "tool.args");
    std::ofstream(work / row.name) << "COMM keep me\n";
    if (row.id == 40104) {
      s.Last_Code_File = row.name;
      Command(row.id);
    } else {
      Send(row.id, {[&] { kt::Answer_File(row.name); }});
    }
    EXPECT_EQ(Args("tool"), "[./" + std::string(row.name) + "]\n");
    std::stringstream kept;
    kept << std::ifstream(work / row.name).rdbuf();
    EXPECT_EQ(kept.str(), "COMM keep me\n");
  }
  EXPECT_FALSE(fs::exists(work / "PWNED5.pcr"));
  EXPECT_FALSE(fs::exists(work / "PWNED6.pik"));
}

TEST_F(Starts_Test, EachStartRecordsItsArgumentVector) {
  Start({});
  Plotter_State& s = State();
  s.Suite_Directory = suite_.string();
  s.Dir_Separator = "/";
  s.Editor_Exe = "morvo", s.Fourier_Exe = "lunmaris", s.Indexing_Exe = "pravik06", s.Ito_Exe = "ver15";
  s.KSearch_Exe = "sombrix", s.Data_Retrieval_Exe = "ombrel", s.Irreps_Exe = "gwendral";
  // Preference tools are split into words: a path with a blank is quoted there.
  s.Console_Prefix = "\"" + (suite_ / "tool").string() + "\" -e";
  s.Editor_Command = "\"" + (suite_ / "tool").string() + "\"";
  const std::string odd = (home_ / "a b \"q\" $HOME; rm x.inp").string();
  std::ofstream(odd) << "data\n";
  s.Last_Code_File = (home_ / "si $x; 'y'.pcr").string();
  std::ofstream(home_ / "si $x; 'y'.inp") << "x\n";

  Send(40117);
  EXPECT_EQ(Args("morvo"), "[" + s.Last_Code_File + "]\n");
  Send(40134);
  EXPECT_EQ(Args("lunmaris"), "[" + (home_ / "si $x; 'y'.inp").string() + "]\n");
  Send(40142);
  EXPECT_EQ(Args("gwendral"), "");
  Send(40197, {[&] { kt::Answer_File(odd); }});
  EXPECT_EQ(Args("tool"), "[-e]\n[" + (suite_ / "ombrel").string() + "]\n[-fil]\n[" + odd + "]\n");
  fs::remove(suite_ / "tool.args");
  s.Use_Internal_Editor = false;
  Send(40225, {[&] { kt::Answer_File(odd); }});
  EXPECT_EQ(Args("tool"), "[" + odd + "]\n");
  // The internal editor instead: a child window on the file.
  s.Use_Internal_Editor = true;
  Send(40104);
  ASSERT_TRUE(kt::Window_Exists(s.Editor_Window_Handle));
  EXPECT_EQ(kt::Window_Title_Of(s.Editor_Window_Handle), "Vistrell text editor");
  s.Event_Type = kit::Close_Request;
  Handle_Editor_Window();
  EXPECT_FALSE(kt::Window_Exists(s.Editor_Window_Handle));
  // "Run Ito": the chosen file is copied to ito_inp.dat in the working directory.
  fs::current_path(home_);
  Send(40192, {[&] { kt::Answer_File(odd); }});
  EXPECT_EQ(Args("ver15"), "[ito_inp.dat]\n");
  std::stringstream copied;
  copied << std::ifstream(home_ / "ito_inp.dat").rdbuf();
  EXPECT_EQ(copied.str(), "data\n");
  // Cancel starts nothing.
  fs::remove(suite_ / "pravik06.args");
  Send(40188, {[] { kt::Answer_File(""); }});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(fs::exists(suite_ / "pravik06.args"));

  // A peak list in PRAVIK06's format and Yes: the plotter waits for the program, repainting.
  s.Indexing_Exe = "slow";
  Root_Ops().write_indexing_peak_list = [&](const std::string& key, std::string& file, std::string&) {
    EXPECT_EQ(key, "PravikFormat");
    file = odd;
    return true;
  };
  kt::Start_Repaint_Ticker(0, 50);
  const long paints = kt::Paint_Count(0);
  const auto t0 = std::chrono::steady_clock::now();
  Send(40098, {Answer(1)});
  const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  kt::Stop_Repaint_Ticker();
  EXPECT_TRUE(fs::exists(suite_ / "slow.args")) << "ended before the command returned";
  EXPECT_GE(waited, 0.9);
  EXPECT_GT(kt::Paint_Count(0), paints + 3);
  EXPECT_EQ(answers_.back(), "Do you want to run PRAVIK06?");

  // No suite directory, and none of the search path's folders holds the program: an error box
  // that says where it was looked for, nothing started.
  s.Suite_Directory = "";
  Send(40117, {Answer(1)});
  EXPECT_EQ(answers_.back().rfind("The program morvo cannot be started: no suite directory is set, and no folder of "
                                  "the search path holds it (PATH=",
                                  0),
            0u)
      << answers_.back();
}

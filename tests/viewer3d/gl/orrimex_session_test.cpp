// A whole session of the viewer as its own process on the shipped scene
// docs/examples/orrimex/srtio3.orx, started as "orrimex srtio3" in a fresh working directory
// holding a copy of it, with TARNVALE on a suite directory: the scripted user drags in each
// mouse mode, inserts an atom, saves the scene under another name, exports the view and exits.
// The process is this test program run again on the child test below (the program's main
// routine with the kit's script as the user). Afterwards the saved file is read back, the
// exported picture probed by an independent reader and the picture of the main window, kept in
// the build folder, opened by it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <string>
#include <thread>

#include "../../common/tool_process.h"
#include "kit_types.h"
#include "opengl.h"
#include "scene_drawing.h"
#include "scene_geometry.h"
#include "scene_model.h"
#include "scene_reader.h"
#include "testing.h"
#include "viewer_dialogs.h"
#include "viewer_main.h"
#include "viewer_resources.h"

namespace orrimex {
namespace {

namespace fs = std::filesystem;
namespace kt = kit::testing;

const char* const Main_Window_Picture = TARNVALE_BUILD_DIR "/orrimex_main_window.png";

TEST(Orrimex_Session, Child) {
  const char* root_text = std::getenv("ORRIMEX_SESSION");
  if (root_text == nullptr) GTEST_SKIP() << "run by Orrimex_Session.ShippedSceneTurnedSavedAndExported";
  const fs::path root(root_text), work = fs::current_path();
  int view = 0, width = 0, height = 0;
  std::array<float, 4> after_rotation{};
  float zoom_after = 0;
  std::array<int, 2> pan_after{};
  std::string title;
  std::size_t atoms_before = 0;
  kt::Script_Begin();
  kt::Script_Step([&] {
    view = Viewer_State.view_pane;
    title = kt::Window_Title_Of(0);
    width = kit::Wgl_Width();
    height = kit::Wgl_Height();
    kt::Mouse_Press(view, width / 2, height / 2, kit::Left_Button);
  });
  kt::Script_Step([&] { kt::Mouse_Move(view, width / 2 + 40, height / 2 + 10, kit::Left_Bit); });
  kt::Script_Step([&] { kt::Mouse_Release(view, width / 2 + 40, height / 2 + 10, kit::Left_Button); });
  kt::Script_Step([&] {
    after_rotation = View_Orientation;
    kt::Click_Check_Box(View_Panel, Panel_Zoom);
  });
  kt::Script_Step([&] { kt::Mouse_Press(view, 50, 50, kit::Left_Button); });
  kt::Script_Step([&] { kt::Mouse_Move(view, 50, 80, kit::Left_Bit); });
  kt::Script_Step([&] { kt::Mouse_Release(view, 50, 80, kit::Left_Button); });
  kt::Script_Step([&] {
    zoom_after = View_Zoom;
    kt::Click_Check_Box(View_Panel, Panel_Pan);
  });
  kt::Script_Step([&] { kt::Mouse_Press(view, 60, 60, kit::Left_Button); });
  kt::Script_Step([&] { kt::Mouse_Move(view, 70, 55, kit::Left_Bit); });
  kt::Script_Step([&] { kt::Mouse_Release(view, 70, 55, kit::Left_Button); });
  // An atom inserted through the atom dialog: "-New atom-" (the last entry), its fields, Insert.
  kt::Script_Step([&] {
    pan_after = View_Pan;
    atoms_before = Scene_Atoms.size();
    kt::Choose_Menu(0, Cmd_Atoms);
  });
  kt::Script_Step([&] { kt::Choose_Option(Atom_Dialog, 1069, static_cast<int>(atoms_before) + 1); });
  kt::Script_Step([] { kt::Type_Into_Field(Atom_General_Page, 1080, "O9"); });
  kt::Script_Step([] { kt::Type_Into_Field(Atom_General_Page, 1081, "O"); });
  kt::Script_Step([] { kt::Type_Into_Field(Atom_General_Page, 1082, "0.55"); });
  kt::Script_Step([] { kt::Type_Into_Field(Atom_General_Page, 1083, "0.5"); });
  kt::Script_Step([] { kt::Type_Into_Field(Atom_General_Page, 1084, "0.5"); });
  kt::Script_Step([] { kt::Type_Into_Field(Atom_Display_Page, 1103, "0.3"); });
  kt::Script_Step([] { kt::Press_Button(Atom_Dialog, 1070); });
  kt::Script_Step([] { kt::Choose_Menu(0, Cmd_Save_As); });
  kt::Script_Step([&] { kt::Answer_File((work / "saved.orx").string()); });
  kt::Script_Step([] { kt::Choose_Menu(0, Cmd_Export); });
  kt::Script_Step([&] { kt::Answer_File((work / "view.bmp").string()); });
  kt::Script_Step([] {
    kt::Save_Screen_Picture(0, Main_Window_Picture, false);
    kt::Choose_Menu(0, Cmd_Exit);
  });
  std::string program = "orrimex", argument = "srtio3";
  char* argv[] = {program.data(), argument.data(), nullptr};
  EXPECT_EQ(Viewer_Main(2, argv), 0);
  kt::Script_End();
  // What only the session itself sees, for the test that started it.
  std::ofstream state(root / "state.txt");
  state << std::setprecision(9) << title << '\n'
        << Viewer_State.file_name << '\n'
        << after_rotation[0] << ' ' << after_rotation[1] << ' ' << after_rotation[2] << ' ' << after_rotation[3] << ' '
        << zoom_after << ' ' << pan_after[0] << ' ' << pan_after[1] << ' ' << Scene_Extent << ' ' << atoms_before
        << '\n';
}

TEST(Orrimex_Session, ShippedSceneTurnedSavedAndExported) {
  const fs::path root = fs::temp_directory_path() / ("orrimex_session_" + std::to_string(::getpid()));
  fs::remove_all(root);
  const fs::path work = root / "work", suite = root / "suite";
  for (const fs::path& d : {work, suite}) fs::create_directories(d);
  fs::copy_file(fs::path(TARNVALE_SOURCE_DIR) / "docs/examples/orrimex/srtio3.orx", work / "srtio3.orx");
  fs::remove(Main_Window_Picture);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    setenv("TARNVALE", (suite.string() + "/").c_str(), 1);
    setenv("ORRIMEX_SESSION", root.c_str(), 1);
    if (chdir(work.c_str()) != 0) _exit(126);
    execl("/proc/self/exe", "session", "--gtest_filter=Orrimex_Session.Child", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  pid_t done = 0;
  for (int t = 0; t < 2400 && done == 0; ++t) {
    done = waitpid(pid, &status, WNOHANG);
    if (done == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (done == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    FAIL() << "the session did not end";
  }
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);

  std::ifstream state(root / "state.txt");
  std::string title, file_name;
  std::getline(state, title);
  std::getline(state, file_name);
  std::array<float, 4> rotation{};
  float zoom = 0;
  std::array<int, 2> pan{};
  double extent = 0;
  std::size_t atoms_before = 0;
  state >> rotation[0] >> rotation[1] >> rotation[2] >> rotation[3] >> zoom >> pan[0] >> pan[1] >> extent >>
      atoms_before;
  ASSERT_TRUE(state) << "the session's state";
  EXPECT_EQ(title, "Orrimex Ver-2.0");
  EXPECT_EQ(file_name, (work / "saved.orx").string());
  EXPECT_EQ(atoms_before, 3u);
  // Rotate: a unit quaternion away from the identity; zoom: 0.95 per upward move, 1.05 per
  // downward one; pan: the offsets follow the cursor, y upwards.
  EXPECT_LT(rotation[0], 0.9999f);
  EXPECT_NEAR(
      rotation[0] * rotation[0] + rotation[1] * rotation[1] + rotation[2] * rotation[2] + rotation[3] * rotation[3],
      1.0f, 1e-6f);
  EXPECT_FLOAT_EQ(zoom, 1.05f);
  EXPECT_EQ(pan, (std::array<int, 2>{10, 5}));
  // The display range of the shipped scene: 1.1 cells along a and b.
  EXPECT_NEAR(extent, 1.1 * 3.905, 1e-4);

  // The saved file reads back with the shipped structure, the inserted atom and the turned view.
  Reset_Scene();
  std::array<float, 4> q{};
  ASSERT_EQ(Read_Scene_File((work / "saved.orx").string(), &q), 0);
  const std::string saved = quellix::testing_support::Read_Text_File(work / "saved.orx");
  ASSERT_EQ(Scene_Atoms.size(), 4u) << saved;
  const char* labels[] = {"Sr1", "Ti1", "O1", "O9"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Scene_Atoms[i].label, labels[i]) << saved;
  EXPECT_EQ(Scene_Atoms[1].multiplicity, 1);
  EXPECT_EQ(Scene_Atoms[2].multiplicity, 3);
  EXPECT_EQ(Scene_Atoms[3].species, "O");
  EXPECT_NEAR(Scene_Atoms[3].position[0], 0.55f, 1e-5f);
  EXPECT_NEAR(Scene_Atoms[3].radius, 0.3f, 1e-5f);
  ASSERT_EQ(Scene_Bonds.size(), 1u) << saved;
  EXPECT_FLOAT_EQ(Scene_Bonds[0].maximum, 2.1f);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(std::fabs(q[i]), std::fabs(rotation[i]), 2e-4f) << i;
  Reset_Scene();

  // The picture, 600 x 480, read by an independent reader: the background in a corner, the
  // titanium's green where it is drawn: the centre of the view shifted by the pan, a little to
  // the side of the highlight. The main window's picture opens too.
  ASSERT_TRUE(fs::exists(work / "view.bmp"));
  ASSERT_TRUE(fs::exists(Main_Window_Picture));
  const std::string script =
      "import sys\nfrom PIL import Image\nprint(*Image.open(sys.argv[1]).size)\n"
      "im = Image.open(sys.argv[2]).convert('RGB')\nprint(im.size[0], im.size[1])\n"
      "for a in sys.argv[3:]:\n    x, y = map(int, a.split(','))\n    print(*im.getpixel((x, y)))\n";
  std::ofstream(work / "probe.py") << script;
  const int cx = 300 + pan[0], cy = 240 - pan[1];
  const double pixels_per_unit = 600.0 / (2 * zoom * extent);
  const int dx = static_cast<int>(0.6 * 0.3 * 2.0 * pixels_per_unit);  // 0.6 of the sphere's radius
  ASSERT_EQ(quellix::testing_support::Run_Tool(work, "/usr/bin/python3",
                                               {"probe.py", Main_Window_Picture, "view.bmp", "5,5",
                                                std::to_string(cx - dx) + "," + std::to_string(cy)}),
            0);
  std::istringstream out(quellix::testing_support::Read_Text_File(work / "screen.txt"));
  int pw = 0, ph = 0, w = 0, h = 0, r1, g1, b1, r2, g2, b2;
  out >> pw >> ph >> w >> h >> r1 >> g1 >> b1 >> r2 >> g2 >> b2;
  ASSERT_TRUE(out) << quellix::testing_support::Read_Text_File(work / "screen.txt");
  EXPECT_GT(pw, 600);
  EXPECT_GT(ph, 400);
  EXPECT_EQ(w, 600);
  EXPECT_EQ(h, 480);
  EXPECT_NEAR(r1, 230, 2);
  EXPECT_NEAR(g1, 230, 2);
  EXPECT_NEAR(b1, 230, 2);
  EXPECT_LT(r2, 60);
  EXPECT_GT(g2, 120);
  EXPECT_LT(b2, 60);
  fs::remove_all(root);
}

}  // namespace
}  // namespace orrimex

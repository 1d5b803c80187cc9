// Windows that fit the screen: a child test of this test program measures every dialog of a
// window program and its main window on an offscreen screen of a given size; the parent runs it
// at the sizes users have and checks that each frame and each push button lies on the screen, that
// no dialog scrolls a tab page inside its own scrolling fields, that every grid header
// is read whole, and that the main window can be made smaller than the screen.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "dialogs.h"
#include "kit_types.h"
#include "testing.h"

namespace screen_fit {

struct Screen_Size {
  int Width, Height;
};
inline constexpr Screen_Size Sizes[] = {{1280, 1024}, {1024, 768}};

// One measured window: "dialog" or "window", its number, its frame, the push buttons that are
// off the screen or outside the frame, and the smallest size it can be given.
struct Measured {
  std::string Kind;
  int Id = 0;
  std::array<int, 4> Frame{};
  int Buttons = 0, Buttons_Out = 0;
  int Least_Width = 0, Least_Height = 0;
  int Doubly_Scrolled = 0;  // scrolled areas of fields that scroll inside a scrolling one
  std::string Cut_Headers;  // grid headers cut by their column, "grid/column:header" joined by ";"
};

inline bool Inside(const std::array<int, 4>& inner, const std::array<int, 4>& outer) {
  return inner[2] > 0 && inner[3] > 0 && inner[0] >= outer[0] && inner[1] >= outer[1] &&
         inner[0] + inner[2] <= outer[0] + outer[2] && inner[1] + inner[3] <= outer[1] + outer[3];
}

inline void Write(std::ostream& out, const Measured& m) {
  out << m.Kind << ' ' << m.Id << ' ' << m.Frame[0] << ' ' << m.Frame[1] << ' ' << m.Frame[2] << ' ' << m.Frame[3]
      << ' ' << m.Buttons << ' ' << m.Buttons_Out << ' ' << m.Least_Width << ' ' << m.Least_Height << ' '
      << m.Doubly_Scrolled << ' ' << (m.Cut_Headers.empty() ? "-" : m.Cut_Headers) << '\n';
}

// Push buttons of a dialog shown now that are off the screen or outside the dialog's frame.
inline int Buttons_Out(int dialog, const std::array<int, 4>& frame, int& count) {
  const std::array<int, 4> screen = kit::testing::Available_Screen_Rect();
  const std::vector<int> buttons = kit::testing::Shown_Push_Buttons(dialog);
  count = static_cast<int>(buttons.size());
  int out = 0;
  for (int b : buttons) {
    const std::array<int, 4> r = kit::testing::Field_Screen_Rect(dialog, b);
    if (!Inside(r, screen) || !Inside(r, frame)) ++out;
  }
  return out;
}

// In the child, once the program's main window is up: the main window (with the dialog shown in
// it, when it has one) and then every registered dialog that is not loaded now, each loaded,
// shown beside the main window and unloaded again.
inline void Measure_All(std::ostream& out, int main_dialog = 0) {
  namespace kt = kit::testing;
  Measured main;
  main.Kind = "window";
  main.Frame = kt::Window_Screen_Rect(0);
  if (main_dialog != 0) main.Buttons_Out = Buttons_Out(main_dialog, main.Frame, main.Buttons);
  const std::array<int, 2> least = kt::Window_Minimum_Size(0);
  main.Least_Width = least[0];
  main.Least_Height = least[1];
  Write(out, main);
  for (int id : kt::Registered_Dialogs()) {
    if (kt::Dialog_Loaded(id)) continue;
    kit::WDialogLoad(id);
    kit::WDialogShow(-1, -1, 0, kit::Modeless);
    kt::Idle(1);
    Measured m;
    m.Kind = "dialog";
    m.Id = id;
    m.Frame = kt::Field_Screen_Rect(id, 0);
    m.Buttons_Out = Buttons_Out(id, m.Frame, m.Buttons);
    m.Doubly_Scrolled = kt::Doubly_Scrolled_Areas(id);
    for (std::string header : kt::Cut_Grid_Headers(id)) {
      for (char& c : header)
        if (c == ' ') c = '_';
      m.Cut_Headers += (m.Cut_Headers.empty() ? "" : ";") + header;
    }
    Write(out, m);
    kit::WDialogUnload(id);
  }
  out.flush();
}

// In the parent: runs the child test (by its gtest filter) at each screen size, the child told
// where to write by the variable out_variable, and checks what it measured. The largest frames
// are printed for a person to read.
inline void Check_At_Screen_Sizes(const std::string& child_filter, const std::string& out_variable,
                                  const std::vector<std::pair<std::string, std::string>>& environment = {},
                                  const std::filesystem::path& work = {}) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("screen_fit_" + std::to_string(::getpid()));
  fs::create_directories(root);
  for (const Screen_Size size : Sizes) {
    SCOPED_TRACE(std::to_string(size.Width) + "x" + std::to_string(size.Height));
    const fs::path config = root / ("screen_" + std::to_string(size.Width) + ".json");
    std::ofstream(config) << "{\"synchronousWindowSystemEvents\": false, \"windowFrameMargins\": true, \"screens\": "
                          << "[{\"name\": \"Screen\", \"x\": 0, \"y\": 0, \"width\": " << size.Width
                          << ", \"height\": " << size.Height << ", \"logicalDpi\": 96, \"logicalBaseDpi\": 96, "
                          << "\"dpr\": 1}]}\n";
    const fs::path result = root / ("measured_" + std::to_string(size.Width) + ".txt");
    fs::remove(result);
    const std::string platform = "offscreen:configfile=" + config.string();
    const std::string filter = "--gtest_filter=" + child_filter;
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
      setenv(out_variable.c_str(), result.c_str(), 1);
      for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
      if (!work.empty() && chdir(work.c_str()) != 0) _exit(126);
      execl("/proc/self/exe", "screen-fit", filter.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    pid_t done = 0;
    for (int t = 0; t < 1200 && done == 0; ++t) {
      done = waitpid(pid, &status, WNOHANG);
      if (done == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (done == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      FAIL() << "the measuring run did not end";
    }
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    std::ifstream in(result);
    ASSERT_TRUE(in) << "nothing measured";
    const std::array<int, 4> screen{0, 0, size.Width, size.Height};
    int dialogs = 0, windows = 0;
    Measured widest, tallest;
    for (std::string line; std::getline(in, line);) {
      std::istringstream words(line);
      Measured m;
      words >> m.Kind >> m.Id >> m.Frame[0] >> m.Frame[1] >> m.Frame[2] >> m.Frame[3] >> m.Buttons >> m.Buttons_Out >>
          m.Least_Width >> m.Least_Height >> m.Doubly_Scrolled >> m.Cut_Headers;
      ASSERT_TRUE(words) << line;
      SCOPED_TRACE(line);
      (m.Kind == "window" ? windows : dialogs) += 1;
      EXPECT_TRUE(Inside(m.Frame, screen)) << m.Kind << ' ' << m.Id << " is off the screen";
      EXPECT_EQ(m.Buttons_Out, 0) << m.Kind << ' ' << m.Id << " has buttons out of reach";
      EXPECT_EQ(m.Doubly_Scrolled, 0) << m.Kind << ' ' << m.Id << " scrolls a page inside its own scrolling fields";
      EXPECT_EQ(m.Cut_Headers, "-") << m.Kind << ' ' << m.Id << " cuts grid headers";
      if (m.Kind == "window") {
        EXPECT_LE(m.Least_Width, size.Width);
        EXPECT_LE(m.Least_Height, size.Height);
      }
      if (m.Frame[2] > widest.Frame[2]) widest = m;
      if (m.Frame[3] > tallest.Frame[3]) tallest = m;
    }
    EXPECT_EQ(windows, 1);
    std::cout << "screen " << size.Width << 'x' << size.Height << ": " << dialogs << " dialogs; widest " << widest.Kind
              << ' ' << widest.Id << ' ' << widest.Frame[2] << 'x' << widest.Frame[3] << ", tallest " << tallest.Kind
              << ' ' << tallest.Id << ' ' << tallest.Frame[2] << 'x' << tallest.Frame[3] << '\n';
  }
  fs::remove_all(root);
}

}  // namespace screen_fit

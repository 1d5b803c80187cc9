// A window with a known drawing area for the drawing tests, the packed colours they use, and the
// independent readers (tests/kit/read_back.py, Ghostscript, rsvg-convert, pdftoppm) run as
// processes on files the kit wrote.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../common/temp_path.h"
#include "graphics.h"
#include "graphics_units.h"
#include "kit_fixture.h"
#include "os_calls.h"

namespace kit_test {

inline constexpr int Red = 0x0000FF, Green = 0x00FF00, Blue = 0xFF0000, White = 0xFFFFFF, Black = 0;

inline int Channel_Distance(int a, int b) {
  int d = 0;
  for (int s = 0; s < 24; s += 8) d = std::max(d, std::abs(((a >> s) & 255) - ((b >> s) & 255)));
  return d;
}

inline std::string Reader_Script() {
  return (std::filesystem::path(TARNVALE_TEST_DATA).parent_path() / "kit" / "read_back.py").string();
}

// Runs a reader; true when it ended with code 0.
inline bool Run_Reader(const std::vector<std::string>& argv) {
  return kit::IOsCommand(argv, kit::Process_Wait, 60000) == 0;
}

// Pixels of a picture file at fractions (x right, y down) as an independent reader sees them.
inline std::vector<int> Read_Pixels(const std::string& image, const std::vector<std::pair<double, double>>& at) {
  const std::string out = image + ".probe.txt";
  std::vector<std::string> argv = {"/usr/bin/python3", Reader_Script(), "pixels", image, out};
  for (auto [fx, fy] : at) {
    argv.push_back(std::to_string(fx));
    argv.push_back(std::to_string(fy));
  }
  std::vector<int> rgb;
  if (!Run_Reader(argv)) return rgb;
  std::ifstream in(out);
  int w = 0, h = 0;
  in >> w >> h;
  int r, g, b;
  while (in >> r >> g >> b) rgb.push_back(r + 256 * g + 65536 * b);
  return rgb;
}

class Drawing_Test : public Kit_Test {
 protected:
  void SetUp() override {
    Kit_Test::SetUp();
    dir_ = std::filesystem::path(quellix::testing_support::Unique_Temp_Path("kit_draw", ""));
    std::filesystem::create_directories(dir_);
    Open_Main(480, 400);
    kit::testing::Idle(20);
    width_ = kit::Window_Info(1);
    height_ = kit::Window_Info(2);
    kit::Window_Clear(White);
    kit::Colour_Mode(24);
    kit::Fill_Style(0);
    kit::Plot_Mode(0);
    kit::Line_Style(0, 1);
    kit::IGrArea(0, 0, 1, 1);
    kit::IGrUnits(0, 0, 100, 100);
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    Kit_Test::TearDown();
  }
  // Pixel of a point in units 0..100 on the whole drawing area (computed here, not by the kit).
  int Px(double x) const { return static_cast<int>(x / 100.0 * width_); }
  int Py(double y) const { return static_cast<int>((1.0 - y / 100.0) * height_); }
  int At(double x, double y) const { return kit::testing::Pixel(0, Px(x), Py(y)); }
  std::string File(const std::string& name) const { return (dir_ / name).string(); }
  std::filesystem::path dir_;
  int width_ = 0, height_ = 0;
};

}  // namespace kit_test

// A started plotter on the offscreen platform: a scratch home without preferences, the kit
// running, and the start-up's information box answered.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "kit_types.h"
#include "plotter_main.h"
#include "plotter_state.h"
#include "testing.h"
#include "windows.h"

namespace plotter_test {

// Where the tests leave pictures for a person to look at: the test program's folder.
inline const std::filesystem::path& Build_Folder() {
  static const std::filesystem::path folder = std::filesystem::current_path();
  return folder;
}

class Plotter_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    Build_Folder();
    cwd_ = std::filesystem::current_path();
    home_ = std::filesystem::temp_directory_path() / ("vistrell_home_" + std::to_string(::getpid()) + "_" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(home_);
    std::filesystem::create_directories(home_);
    const char* h = std::getenv("HOME");
    saved_home_ = h ? h : "";
    const char* t = std::getenv("TARNVALE");
    had_suite_ = t != nullptr;
    saved_suite_ = t ? t : "";
    setenv("HOME", home_.c_str(), 1);
    unsetenv("TARNVALE");
    vistrell::Reset_Plotter_State();
    vistrell::Start_Up() = {};
    box_titles_.clear();
    box_texts_.clear();
    kit::Kit_Init();
  }
  void TearDown() override {
    kit::testing::Script_End();
    kit::Kit_Close();
    vistrell::Start_Up() = {};
    vistrell::Reset_Plotter_State();
    std::filesystem::current_path(cwd_);
    setenv("HOME", saved_home_.c_str(), 1);
    if (had_suite_) setenv("TARNVALE", saved_suite_.c_str(), 1);
    std::filesystem::remove_all(home_);
  }
  // The start-up with its boxes answered OK; their titles and texts are kept.
  void Start(const std::vector<std::string>& arguments) {
    kit::testing::Script_Begin();
    for (int k = 0; k < 2; ++k)
      kit::testing::Script_Step([this] {
        if (!kit::testing::Box_Open()) return;
        box_titles_.push_back(kit::testing::Box_Title());
        box_texts_.push_back(kit::testing::Box_Text());
        kit::testing::Answer_Box(1);
      });
    vistrell::Plotter_Start_Up(arguments);
    kit::testing::Script_End();
  }

  std::filesystem::path cwd_, home_;
  std::string saved_home_, saved_suite_;
  bool had_suite_ = false;
  std::vector<std::string> box_titles_, box_texts_;
};

}  // namespace plotter_test

// A scratch working directory for the launcher's tests, with the suite directory and HOME inside
// it, and the launcher's records reset.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "file_selection.h"
#include "launcher_state.h"
#include "toolbar_settings.h"

namespace launcher_test {

namespace fs = std::filesystem;
namespace tl = tarnvale::launcher;

// Gives each test its own directory tree and puts the launcher's global state back to defaults, so
// that tests do not see each other's files, hooks or selection. SetUp builds the tree, points
// TARNVALE and HOME into it, enters "work" and ends with Use_System; TearDown undoes the directory
// change, the tree and the hooks.
class Launcher_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    // Process id and test name keep test processes running side by side apart.
    root_ = fs::temp_directory_path() / ("launcher_test_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_ / "work");
    fs::create_directories(root_ / "suite");
    fs::create_directories(root_ / "home");
    setenv("TARNVALE", (root_ / "suite").c_str(), 1);
    setenv("HOME", (root_ / "home").c_str(), 1);
    fs::current_path(root_ / "work");
    tl::Reset_Hooks();
    tl::Exit_Flag = 0;
    tl::Editor_Window = -1;
    Use_System("LINU");
  }
  void TearDown() override {
    // The process has to leave the tree before it is deleted, or its current directory would no
    // longer exist.
    fs::current_path(previous_);
    fs::remove_all(root_);
    tl::Reset_Hooks();
  }
  void Use_System(const std::string& system) {
    tl::Set_Default_Settings(system, '/');
    // Switching the system drops the selection too, so Select_Code must come after it.
    tl::Selected_File = tl::Selected_File_Type{};
    tl::Selected_File.Working_Directory = Work() + "/";
  }
  std::string Work() const { return (root_ / "work").string(); }
  std::string Suite() const { return (root_ / "suite").string() + "/"; }
  static void Touch(const std::string& name, const std::string& text = "x\n") { std::ofstream(name) << text; }
  static std::vector<std::string> Lines_Of(const std::string& name) {
    std::vector<std::string> lines;
    std::ifstream in(name);
    // A missing file gives no lines, just like an empty one.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  void Select_Code(const std::string& code) { tl::Selected_File.Code = code; }

  fs::path root_;
  fs::path previous_;
};

}  // namespace launcher_test

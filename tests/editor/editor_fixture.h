// A test's own working directory and a clean editor state, with hooks that record what the
// editor asks and shows.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "../common/temp_path.h"
#include "editor_state.h"
#include "system/units.h"

namespace tarnvale::editor::testing_support {

class Editor_Directory : public ::testing::Test {
 public:
  static void Write(const std::string& name, const std::string& text) {
    std::ofstream out(name, std::ios::binary);
    out << text;
  }
  static std::string Read(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static std::filesystem::path Examples() {
    return std::filesystem::path(TARNVALE_TEST_DATA) / ".." / ".." / "docs" / "examples";
  }

 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    dir_ = quellix::testing_support::Unique_Temp_Path("morvo", "");
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    std::filesystem::current_path(dir_);
    ::unsetenv("TARNVALE");
    Editor = Editor_State{};
    Reported_Messages.clear();
    Hooks = Editor_Hooks{};
    Hooks.Ask_Yes_No = [this](const std::string& q) {
      questions_.push_back(q);
      return answer_;
    };
    Hooks.Choose_File = [this](Chooser_Kind kind) {
      choosers_.push_back(kind);
      return chosen_;
    };
    Hooks.Start_Program = [this](const std::vector<std::string>& argv, const std::string& d, bool wait) {
      started_.push_back(argv);
      started_dirs_.push_back(d);
      waited_.push_back(wait);
      return true;
    };
  }
  void TearDown() override {
    Hooks = Editor_Hooks{};
    quellix::system::Close_All_Units();
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(dir_);
  }

  std::filesystem::path previous_;
  std::string dir_;
  bool answer_ = false;
  std::optional<std::string> chosen_;
  std::vector<std::string> questions_;
  std::vector<Chooser_Kind> choosers_;
  std::vector<std::vector<std::string>> started_;
  std::vector<std::string> started_dirs_;
  std::vector<bool> waited_;
};

}  // namespace tarnvale::editor::testing_support

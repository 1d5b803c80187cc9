// The editor's window program in a directory of its own, with its HOME beside the files, driven
// by scripted kit events; pictures of its dialogs are kept in morvo_pictures/ of the test's start
// directory.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "../../common/temp_path.h"
#include "editor_state.h"
#include "file_commands.h"
#include "system/units.h"
#include "testing.h"
#include "window/morvo_main.h"

namespace tarnvale::editor::window::testing_support {

class Morvo_Directory : public ::testing::Test {
 protected:
  // prefix names the test's directory under the temporary folder.
  explicit Morvo_Directory(std::string prefix) : prefix_(std::move(prefix)) {}

  void SetUp() override {
    namespace fs = std::filesystem;
    previous_ = fs::current_path();
    pictures_ = (previous_ / "morvo_pictures").string();
    fs::create_directories(pictures_);
    root_ = quellix::testing_support::Unique_Temp_Path(prefix_, "");
    fs::remove_all(root_);
    fs::create_directories(root_ + "/home/.tvs");
    fs::current_path(root_);
    ::setenv("HOME", (root_ + "/home").c_str(), 1);
    ::unsetenv("TARNVALE");
  }
  void TearDown() override {
    kit::testing::Script_End();
    quellix::system::Close_All_Units();
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(root_);
  }
  static std::filesystem::path Examples() {
    return std::filesystem::path(TARNVALE_TEST_DATA) / ".." / ".." / "docs" / "examples";
  }
  static std::string Read(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Copies a file of the examples into the test's directory.
  void Copy(const std::string& name) { std::filesystem::copy_file(Examples() / name, root_ + "/" + name); }
  // The window program run on the words (its own name put first); its exit code.
  int Run(std::vector<std::string> words) {
    words.insert(words.begin(), "morvo");
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    return Editor_Main(static_cast<int>(words.size()), argv.data());
  }
  // Saves a dialog (or, with is_dialog false, a window) as name.png among the pictures.
  void Picture(int dialog, const std::string& name, bool is_dialog = true) {
    const std::string file = pictures_ + "/" + name + ".png";
    EXPECT_TRUE(kit::testing::Save_Screen_Picture(dialog, file, is_dialog)) << name;
    EXPECT_GT(std::filesystem::exists(file) ? std::filesystem::file_size(file) : 0, 100u) << name;
  }
  // Reads a saved control file back through the refinement's reader.
  static void Read_Back(const std::string& code) {
    Editor = Editor_State{};
    Editor.Code_File = code;
    ASSERT_TRUE(Load_Control_File()) << code;
  }

  std::filesystem::path previous_;
  std::string pictures_, root_;

 private:
  std::string prefix_;
};

}  // namespace tarnvale::editor::window::testing_support

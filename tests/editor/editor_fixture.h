// A test's own working directory and a clean editor state, with hooks that record what the
// editor asks and shows; the loading of a shipped example into it.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "../common/temp_path.h"
#include "editor_state.h"
#include "file_commands.h"
#include "system/units.h"

namespace tarnvale::editor::testing_support {

// The files of the examples that Load_Example copies beside a control file: those named, and
// every file with one of the endings.
struct Example_Files {
  std::vector<std::string> Names;
  std::vector<std::string> Endings;
};

// The data and resolution files of every example.
inline Example_Files All_Example_Data() { return {{}, {".dat", ".irf"}}; }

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

  // Copies the example's control file, with the files example_data_ chooses (a name the
  // examples lack is passed over), and loads it as the code file.
  void Load_Example(const std::string& example) {
    const auto listed = [](const std::vector<std::string>& list, const std::string& s) {
      for (const std::string& item : list)
        if (item == s) return true;
      return false;
    };
    if (!example_data_.Names.empty() || !example_data_.Endings.empty())
      for (const auto& entry : std::filesystem::directory_iterator(Examples())) {
        const std::string name = entry.path().filename().string();
        if (listed(example_data_.Names, name) || listed(example_data_.Endings, entry.path().extension().string()))
          Write(name, Read(entry.path().string()));
      }
    Write(example + ".pcr", Read((Examples() / (example + ".pcr")).string()));
    Editor.Code_File = example;
    ASSERT_TRUE(Load_Control_File()) << example;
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
  Example_Files example_data_;
};

// A working directory holding a copy of every shipped example.
class Editor_Examples : public Editor_Directory {
 protected:
  void SetUp() override {
    Editor_Directory::SetUp();
    std::filesystem::copy(Examples(), ".",
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  }
  // Loads a control file of the copy; a refusal shows the editor's last message.
  void Load(const std::string& code) {
    Editor.Code_File = code;
    ASSERT_TRUE(Load_Control_File()) << code << ": " << (Reported_Messages.empty() ? "" : Reported_Messages.back());
  }
  // The file the model writes, always under one name (the name is written into it).
  std::string Written(const std::string& code) {
    Editor.Code_File = "written";
    EXPECT_TRUE(Save_Control_File()) << code;
    return Read("written.pcr");
  }
};

}  // namespace tarnvale::editor::testing_support

// What the tests of the console programs' window front ends share: a fresh folder with copies of
// a program's example files, the front end's main routine run on one file, recorder scripts, a
// display for one run, and the text of a field of the main dialog.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "dialogs.h"

namespace quellix::testing_support {

// A main routine of a front end: Wdraskel_Main and the like.
using Front_End_Main = int (*)(int argc, char** argv);

// temp/<prefix>_<process>/<name>, made anew, whose work/ holds copies of the named files of the
// examples folder (relative to the source tree); HOME is that folder, so no settings file of the
// user is read.
inline std::filesystem::path Fresh_Front_End_Folder(const std::string& prefix, const std::string& name,
                                                    const std::string& examples,
                                                    const std::vector<std::string>& files) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / (prefix + "_" + std::to_string(::getpid())) / name;
  fs::remove_all(dir);
  fs::create_directories(dir / "work");
  for (const std::string& file : files)
    fs::copy_file(fs::path(TARNVALE_SOURCE_DIR) / examples / file, dir / "work" / file);
  ::setenv("HOME", dir.c_str(), 1);
  return dir;
}

// The front end's main routine on the command line "program file"; its exit status.
inline int Run_Front_End_Main(Front_End_Main main, const std::string& program, const std::filesystem::path& file) {
  const std::string name = file.string();
  std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>(name.c_str()), nullptr};
  return main(2, argv.data());
}

// An executable shell script standing for a program.
inline void Write_Script(const std::filesystem::path& file, const std::string& body) {
  std::ofstream(file) << "#!/bin/sh\n" << body;
  std::filesystem::permissions(file, std::filesystem::perms::owner_all);
}

// A display for the run that follows, as a session on a screen has: the front end then runs its
// program visible, inside the console prefix. The kit itself stays offscreen. No_Display_Again
// puts both settings back as they were.
inline std::string Kept_Display, Kept_Platform;
inline void Display_For_The_Run() {
  const char* display = std::getenv("DISPLAY");
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  Kept_Display = display != nullptr ? display : "";
  Kept_Platform = platform != nullptr ? platform : "";
  ::setenv("DISPLAY", ":73", 1);
  ::setenv("QT_QPA_PLATFORM", "xcb", 1);
}
inline void No_Display_Again() {
  for (const auto& [name, value] : {std::pair<const char*, std::string>{"DISPLAY", Kept_Display},
                                    std::pair<const char*, std::string>{"QT_QPA_PLATFORM", Kept_Platform}}) {
    if (value.empty()) ::unsetenv(name);
    else ::setenv(name, value.c_str(), 1);
  }
}

// The text of field `id` of `dialog`.
inline std::string Dialog_Field(int dialog, int id) {
  kit::WDialogSelect(dialog);
  std::string text;
  kit::WDialogGetString(id, text);
  return text;
}

}  // namespace quellix::testing_support

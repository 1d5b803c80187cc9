/*
 * Reads and writes a line-based settings file, moving its values to and from the shared Editor
 * state. Reading first sets the system kind, separator and suite directory, because the file's
 * name is built from them, then clears the old settings and fills them from the lines it knows.
 * Writing builds the name again, makes the UNIX directory and reports a stream failure through
 * Show_Error. Both sides must agree on the first five letters of a key and on the Text= mark in
 * tool lines.
 */
#include "editor_settings.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "editor_state.h"
#include "strings/trimming.h"
#include "system/checked_files.h"
#include "system/paths.h"

namespace tarnvale::editor {

namespace fs = std::filesystem;

namespace {

// An unset variable gives an empty text, since a std::string must not be built from a null
// pointer.
std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

// The value of a key line: after the first "=", leading blanks removed; the whole line without "=".
std::string Value_Of(const std::string& line) {
  // The first = alone divides the line, so a value may hold more of them: "Browser = a=b" gives
  // "a=b".
  const std::size_t eq = line.find('=');
  return std::string(quellix::strings::Trim_Right_Blanks_Tabs_CR(
      std::string(quellix::strings::Trim_Left_Blanks_Tabs(eq == std::string::npos ? line : line.substr(eq + 1)))));
}

}  // namespace

std::string Settings_File_Name() {
  const std::string sep(1, Editor.Dir_Separator);
  if (Editor.System_Kind == "WIND") {
    return Editor.Suite_Dir.empty()
               ? std::string("morvo.set")
               : std::string(quellix::strings::Trim_Right_Blanks_Tabs_CR(Editor.Suite_Dir)) + sep + "morvo.set";
  }
  return Environment("HOME") + sep + ".tvs" + sep + "morvo.set";
}

void Read_Editor_Settings() {
  // The programs morvo starts come from TARNVALE, else from the install or build tree morvo
  // belongs to (then the search path).
  Editor.Suite_Dir = quellix::system::Suite_Directory_For_Starts("bin/morvo");
  Editor.System_Kind = "UNIX";
  Editor.Dir_Separator = '/';
  Editor.Editor_Command.clear();
  Editor.Refinement_Program.clear();
  Editor.Browser_Command.clear();
  Editor.Last_Directory.clear();
  Editor.Help_Dir.clear();
  Editor.N_User_Tools = 0;
  // Resetting the slots as well as the count keeps menu ids and texts of an earlier read from
  // staying behind.
  for (User_Tool_Type& tool : Editor.User_Tools) tool = User_Tool_Type{};
  Editor.Settings_File = Settings_File_Name();

  std::ifstream in(Editor.Settings_File);
  if (in) {
    std::string raw;
    while (std::getline(in, raw)) {
      const std::string line(
          quellix::strings::Trim_Right_Blanks_Tabs_CR(std::string(quellix::strings::Trim_Left_Blanks_Tabs(raw))));
      if (line.empty() || line[0] == '!') continue;
      // Five letters decide once the indent is gone: "LastDirectory = /tmp" has the key LastD.
      // Case counts, and a line with an unknown key is passed over.
      const std::string key = line.substr(0, 5);
      if (key == "Edito") {
        Editor.Editor_Command = Value_Of(line);
      } else if (key == "Tarnv") {
        Editor.Refinement_Program = Value_Of(line);
      } else if (key == "Brows") {
        Editor.Browser_Command = Value_Of(line);
      } else if (key == "LastD") {
        Editor.Last_Directory = Value_Of(line);
      } else if (key == "Tools") {
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        // One tool line too many ends the whole reading, not just this line. The writer puts the
        // tools last, so none of its other settings is lost by that.
        if (Editor.N_User_Tools == Max_User_Tools) break;
        const std::string rest = line.substr(eq + 1);
        const std::size_t text_at = rest.find("Text=");
        // Tools are numbered from 1, so the counter is raised before it serves as index.
        User_Tool_Type& tool = Editor.User_Tools[++Editor.N_User_Tools];
        if (text_at == std::string::npos) {
          tool.Command = std::string(
              quellix::strings::Trim_Right_Blanks_Tabs_CR(std::string(quellix::strings::Trim_Left_Blanks_Tabs(rest))));
          tool.Menu_Text = tool.Command;
        } else {
          tool.Command = std::string(quellix::strings::Trim_Right_Blanks_Tabs_CR(
              std::string(quellix::strings::Trim_Left_Blanks_Tabs(rest.substr(0, text_at)))));
          // The 5 is the length of "Text=": from "plot -p Text= Plot data" the command is "plot
          // -p" and the menu text "Plot data".
          tool.Menu_Text = std::string(quellix::strings::Trim_Right_Blanks_Tabs_CR(
              std::string(quellix::strings::Trim_Left_Blanks_Tabs(rest.substr(text_at + 5)))));
        }
        // The cut at 20 characters can leave a blank at the end, hence another trim.
        tool.Menu_Text = std::string(quellix::strings::Trim_Right_Blanks_Tabs_CR(tool.Menu_Text.substr(0, 20)));
      }
    }
  } else {
    // This default is for a file that could not be opened; one that opens without a Tarnvale line
    // leaves the program empty.
    Editor.Refinement_Program = Editor.System_Kind == "WIND" ? "tarnwin" : "tarncon";
  }
  const std::string sep(1, Editor.Dir_Separator);
  Editor.Help_Dir =
      std::string(quellix::strings::Trim_Right_Blanks_Tabs_CR(Editor.Suite_Dir)) + sep + "morvo_htman" + sep;
}

bool Write_Editor_Settings() {
  Editor.Settings_File = Settings_File_Name();
  std::error_code ec;
  if (Editor.System_Kind == "UNIX") {
    // The error is not looked at here: without the directory, opening the file below fails and is
    // reported there.
    fs::create_directories(fs::path(Environment("HOME")) / ".tvs", ec);
  }
  if (Editor.Refinement_Program.empty()) Editor.Refinement_Program = "tarnwin";
  // A successful call clears ec, so an error from create_directories does not keep the last
  // directory from being updated. If this call fails, the old value stays.
  const fs::path cwd = fs::current_path(ec);
  if (!ec) Editor.Last_Directory = cwd.string();
  quellix::system::Checked_Ofstream out(Editor.Settings_File, std::ios::trunc);
  if (out) {
    out << "! External ASCII Editor for Morvo\n"
        << "  Editor = " << Editor.Editor_Command << "\n \n"
        << "! Executable Tarnvale program\n"
        << "  Tarnvale = " << Editor.Refinement_Program << "\n \n";
    if (Editor.System_Kind == "UNIX") {
      out << "! Browser for Linux version\n"
          << "  Browser = " << Editor.Browser_Command << "\n \n";
    }
    out << "! Last Directory Worked\n"
        << "  LastDirectory = " << Editor.Last_Directory << "\n \n"
        << "! External Programs\n";
    for (int k = 1; k <= Editor.N_User_Tools; ++k) {
      const User_Tool_Type& tool = Editor.User_Tools[k];
      out << "  Tools Defined = " << tool.Command << " Text= " << tool.Menu_Text << "\n";
    }
    out << " \n";
    // Pushes out the buffered text so that a late write error, such as a full disk, is seen by the
    // test below.
    out.flush();
  }
  if (!out) {
    Show_Error("The settings file could not be written: " + Editor.Settings_File);
    return false;
  }
  return true;
}

}  // namespace tarnvale::editor

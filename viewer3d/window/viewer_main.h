// The 3-D viewer's program shell: start-up, the event loop and the dispatch of its commands,
// buttons and mouse actions on the view.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "quaternions.h"

namespace orrimex {

struct Viewer_Shell_State {
  std::string file_name;        // blank: no file
  std::string suite_directory;  // TARNVALE
  std::string system_tag = "LINU";
  std::string separator = "/";
  bool continuous = false;
  bool button_down = false;
  int mouse_mode = 1;  // 1 rotate, 2 zoom, 3 pan
  int previous_x = 0, previous_y = 0;
  Vec3f trackball_start{0, 0, 1};
  Quaternion increment{1, 0, 0, 0};
  bool editor_open = false;
  int child_window = 0;
  int editor_window = 0;
  int panel_pane = 0, view_pane = 0;
  std::vector<std::string> moment_lists;  // temporary files shown, removed at the end
};
inline Viewer_Shell_State Viewer_State;

// The file named on the command line: quotes dropped, left-adjusted, ".orx" appended when the
// name holds neither ".ORX" nor ".XTD" in any case.
std::string Command_Line_File_Name(std::string_view argument);

// One rotation step of the mouse from the trackball start point to the cursor's point; the
// orientation stays a unit quaternion.
void Rotate_View_Step(const Vec3f& p1);

// The whole program; returns the exit status.
int Viewer_Main(int argc, char** argv);

}  // namespace orrimex

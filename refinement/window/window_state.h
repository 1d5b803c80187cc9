// Program state of the window build of the refinement program: the suite directory and the
// files found there, the window-size factor, the sequential argument line, the loaded and
// last-directory switches and the two panes of the main window. The state that the rest of the
// refinement reads (file names, run directory, modes, screen unit) is the shell's.
#pragma once

#include <string>

#include "base/run_units.h"

namespace tarnvale::window {

// The window build's own state: its files, its run switches and the panes of its main window.
struct Window_State_Type {
  std::string Dir_Separator = "/";
  // Directory of the suite: TARNVALE on Windows, HOME elsewhere, ending with the separator
  // unless blank.
  std::string Suite_Directory;
  // The last-directory file: tarnvale.dir in the suite directory on Windows, .tarnvale_dir in the
  // home directory elsewhere.
  std::string Last_Directory_Path;
  std::string Dimensions_Path;
  float Window_Size_Factor = 0.7f;
  std::string Sequential_Arguments;
  // A control file has been loaded and run since the start (Edit PCR and the plot pane's mouse,
  // expose and resize handling wait for it).
  bool File_Loaded = false;
  // The last-directory file is open on its unit.
  bool Last_Directory_Open = false;
  // A run goes on: the menu's commands but Exit are off meanwhile, and Exit (or the window's close
  // box) chosen during it is taken between the run's lines (Exit_Asked): the run finishes after
  // its cycle in hand and the program then ends.
  bool Run_Going = false;
  bool Exit_Asked = false;
  // Pane handles of the main window (below 1: no pane).
  int Text_Pane = 0;
  int Plot_Pane = 0;
};

inline Window_State_Type Window_State;

// Units of the last-directory file and of the window-size file.
inline constexpr int Last_Directory_Unit = 33;
inline constexpr int Window_Size_Unit = 89;

// Menu 30001 and its items.
inline constexpr int Main_Menu = 30001;
inline constexpr int Menu_Load = 40001;
inline constexpr int Menu_Unused = 40002;
inline constexpr int Menu_Run = 40003;
inline constexpr int Menu_Exit = 40004;
inline constexpr int Menu_Sequential = 40005;
inline constexpr int Menu_Normal = 40006;
inline constexpr int Menu_Edit_PCR = 40007;
inline constexpr int Menu_Mode = 40008;  // the pop-up "Mode"
// Dialog 101, the sequential options.
inline constexpr int Sequential_Dialog = 101;

}  // namespace tarnvale::window

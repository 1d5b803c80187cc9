// Program state of the refinement shell that every module of a run reads: the run's file names,
// its modes, the screen unit, the open-error state and the exit statuses of the program.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "system/one_based.h"

namespace tarnvale {

// Exit statuses of the refinement programs: only a run that got to its end returns 0.
inline constexpr int Exit_Finished = 0;
inline constexpr int Exit_Stopped = 1;         // a stop on an error, an interruption, a failed allocation
inline constexpr int Exit_Command_Line = 2;    // the command line could not be used
inline constexpr int Exit_Run_Incomplete = 3;  // the run ended without its final output

// The shell's file names, shared with the control-file model (pcr/).
struct Shell_Files_Type {
  // Entry 1 is the file code (the control file's name without directory and ".pcr"); entry 1 + n
  // the data-file name of pattern n without its extension (n = 1..80). Entry 0 is unused. Names
  // are kept without trailing blanks: a blank name is the empty string.
  std::vector<std::string> Names = std::vector<std::string>(82);
  // Extension of pattern n's data file with its leading ".", at most 6 characters (entry 0 unused).
  std::vector<std::string> Data_Extensions = std::vector<std::string>(81);
  // Entry 0: the name the run file catalogue opened or tried last; entry n: the name of pattern
  // n's instrumental resolution file as the control-file reader stored it.
  std::vector<std::string> Open_Names = std::vector<std::string>(81);
  // Per pattern: its reflection file is named by its own data-file name and extension.
  quellix::Slots<bool, 80> Use_Data_File_Name{};
};
inline Shell_Files_Type Shell_Files;

// Where the run takes place: the directory of the current control file, ending with a separator
// (empty: the working directory), and the platform's tag and code.
struct Run_Place_Type {
  std::string Directory;
  std::string Platform_Tag = "UNIX";
  std::string Platform_Code = "LIN";
};
inline Run_Place_Type Run_Place;
// The shell's modes, read and written by the control-file reader and writer (pcr/).
struct Shell_Modes_Type {
  // 1 while the runs are steps of a sequential series.
  int Sequential = 0;
  // The control file is in the multi-pattern form (no data file is looked for by the shell).
  bool Multi_Pattern_Form = false;
  // The data-file names of a sequential step are to be taken from the control file.
  bool Names_From_File = false;
  // Set when a number of the model became NaN or infinite, or a control file would have held one
  // (it is then not written): the run ends with Exit_Run_Incomplete.
  bool Not_Finite = false;
};
inline Shell_Modes_Type Shell_Modes;
// Destination of the screen messages: 6 the run window (the console), any other value the unit
// of a connected text file.
inline int Message_Unit = 6;

// The run's open-error state, set by the run file catalogue and cleared only by the control-file
// defaults; the message holds at most 512 characters, without trailing blanks.
inline bool Run_Error = false;
inline std::string Run_Error_Message;
inline constexpr std::size_t Run_Error_Message_Length = 512;

// Raised during a run when an extinction correction had to be fixed to 1.0; the run driver shows
// the 120-character line at the end of the run.
struct Extinction_Warning_Type {
  bool Raised = false;
  std::string Line;
};
inline Extinction_Warning_Type Extinction_Warning;

// Sets the run error state with a message cut to 512 characters.
void Set_Run_Error(std::string_view message);

}  // namespace tarnvale

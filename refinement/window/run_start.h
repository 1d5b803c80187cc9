// Choice of the control file and the data file, and the start of a run, in the window build.
#pragma once

#include <functional>
#include <string>

#include "driver/sequential_mode.h"

namespace tarnvale::window {

// Splits a full file name at its last directory separator: the directory up to and including
// it (blank when there is none) and the name after it, without trailing blanks.
void Split_Path(const std::string& path, std::string& name, std::string& directory);

// Starts one run on the current file code (or the sequential series when the mode is
// Sequential) after the program's banner, and asks the live plot to set its ranges afresh.
void Start_Run();
// What Start_Run runs in normal mode: Run_Refinement on code.pcr with the reader's run-start
// option. Tests put a recorder in its place (an empty launcher puts the refinement back).
using Run_Launcher = std::function<void()>;
void Set_Run_Launcher(Run_Launcher launcher);
// Runs a sequential series of an argument line (blank: its options dialog) through
// Run_Sequential_Mode, or through the launcher a test installed in its place.
using Series_Launcher = std::function<void(std::string& argument_line)>;
void Set_Series_Launcher(Series_Launcher launcher);
void Run_Series(std::string& argument_line);

// Runs a refinement or a series (the guarded part of Start_Run and of Run_Series): the other
// menu commands are off meanwhile and Exit is answered (see Take_Exit_During_Run); an exception
// that reaches it ends the program as Run_Guarded says.
void Run_Answering_Exit(const std::function<void()>& run);
// Called between the run's lines and plots: Exit or the close box chosen since asks the run to
// finish after the cycle in hand (said in the text pane); the program ends once it has.
void Take_Exit_During_Run();

// The Load command of the normal mode: 0 when a control file (and its data file when one is
// needed) was chosen, -1 when a chooser was cancelled or the user kept an existing control
// file that a chosen ".new" file would have replaced.
int Choose_Control_File();
// Reads the job code and the multi-pattern form from the head of a control file
// (Read_Control_Header of the shell). False, with its message in the error box, when the file
// cannot be opened or its title or job code cannot be read.
[[nodiscard]] bool Read_Control_File_Head(const std::string& name, int& job, bool& multi_pattern);
// Finds the data file of pattern 1 for the file code among its candidates, or by the data-file
// chooser; returns true when the chooser was cancelled (name and extension then blank).
[[nodiscard]] bool Find_Data_File();

// Dialog 101: the options of a sequential series; false when cancelled.
[[nodiscard]] bool Get_Sequential_Options(Sequential_Options& options);
// Registers dialog 101 with the kit.
void Register_Sequential_Dialog();

// The banner lines of a run in normal mode.
void Write_Run_Banner();
// The closing lines of a run in normal mode: per pattern its agreement factors of all
// non-excluded points (Rp, Rwp, Rexp, Chi2), as the summary file has them.
void Write_Agreement_Factors();

}  // namespace tarnvale::window

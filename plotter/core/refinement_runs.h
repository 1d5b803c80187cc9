// Running the refinement program from the plotter, headless part: the probe of the control
// file, the argument vector of the run, and the load of the profile file it wrote. The window's
// command adds the file choosers, the question before a ".new" file replaces its ".pcr" and
// the waited start of the program.
#pragma once

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace vistrell {

// What the first lines of a control file say: a multi-pattern file ("NPATT" in lines 1 to 4)
// or the job code of the line after "!Job" (within six lines); calculation jobs (2, 3, -2, -3)
// and multi-pattern files need no data file from the plotter.
struct Control_File_Probe {
  bool multi_pattern = false;
  int job = 0;
  bool needs_data = true;
};
Control_File_Probe Probe_Control_File(const std::string& path);

// The names of one run. The run starts in the control file's directory: the code is the
// control file's name without directory and extension, the data argument the data file by a
// path that reaches it from there (its bare name beside the control file, its full path
// elsewhere; blank when no data file is passed).
struct Refinement_Run {
  std::string directory;  // the control file's directory (blank: the working directory)
  std::string code;
  std::string data_argument;
  std::string new_file;  // the ".new" file chosen, which a copy to code.pcr must replace first
};

// The run of a chosen control file and data file (blank when none is needed); Last_Code_File
// and Last_Code_File_2 take the control and data files.
Refinement_Run Plan_Refinement_Run(std::string_view control_file, std::string_view data_file);

// The data file beside the control file that the run takes without asking: code.dat, else
// code.int (full paths); blank when neither exists.
std::string Data_File_Beside(std::string_view control_file);

// The argument vector of the run: the window build (a program name beginning "tarnwin") with the
// code and the data argument, the console build after the words of Console_Prefix with
// " lprompt" at the end. The program is Suite_Directory's Refinement_Exe, or Refinement_Exe
// itself when it is an absolute path. Empty with the error text when no program can be named.
std::vector<std::string> Refinement_Run_Argv(const Refinement_Run& run, std::string& error);

// Loads the profile file of a finished run (code.prf, else code_1.prf, in the run's
// directory) into the next free slot. A file older than the run's start (a stale result) is
// refused like a missing one. False with the error-box text: "The maximum number of profiles
// has been attained!", "PRF File not found" or "Unknown PRF Format"; nperfiles is unchanged
// then.
bool Load_Run_Profile(const Refinement_Run& run, std::time_t started, std::string& error);

// The sequential mode of the refinement program: the words of its argument list ("seq", the
// control file, the data code, first and last numbers, five Y/N switches, "-temp" and the
// temperature file when one is given). Empty words and words with blanks are refused, with the
// error text.
struct Sequential_Settings {
  std::string control_file;  // the code (with its directory), no extension
  std::string data_code;
  int first = 1, last = 2;
  bool save_prf = false, save_hkl = false, save_mic = false, save_dis = false, calc_files = false;
  std::string temperature_file;
};
std::vector<std::string> Sequential_Arguments(const Sequential_Settings& settings, std::string& error);

// The one line of the script for the console's sequential run: the console build by its suite
// path and the words, each quoted for the shell of the system ("WIND": double quotes; else
// single quotes).
std::string Sequential_Script_Line(const std::vector<std::string>& words, std::string_view os_code);
// The script's name for the control-file code: code_TVseq.bat on Windows, code_TVseq.sh elsewhere.
std::string Sequential_Script_Name(std::string_view code, std::string_view os_code);
// The file name of a chosen temperature file (the text after the last separator of the system).
std::string Temperature_File_Name(std::string_view chosen);

}  // namespace vistrell

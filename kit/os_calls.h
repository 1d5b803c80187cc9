// Operating-system calls of the kit: started processes (always from an argument vector, never
// through a shell), environment, directories, files, system kind, date and time, and the kit's
// number-text conversions.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kit {

// Starts a program. The line form splits the command line into words (double quotes keep a word
// with blanks together) and starts the first word with the rest as its arguments. Options:
// Process_Hidden, Process_Wait (the call returns when the program has ended, the windows
// repainting meanwhile). A waited run ends the program after timeout_ms milliseconds (0: no
// time-out). Returns the exit code of a waited run, 0 for a started one, -1 when the program
// could not be started or was ended by the time-out. A waited run with a screen file writes the
// program's standard output and error there (the file replaced), so that its screen can be shown.
int IOsCommand(std::string_view command_line, int options = 0, int timeout_ms = 0);
int IOsCommand(const std::vector<std::string>& argv, int options = 0, int timeout_ms = 0,
               std::string_view screen_file = {});
// A program started without waiting whose end is watched: the call returns at once with a
// handle above 0 (-1 when the program could not be started); Watched_Process_Ended tells whether
// it has ended, with its exit code (-1 after a crash), and forgets it once it has. A program still
// running when the kit closes goes on.
int Start_Watched_Process(const std::vector<std::string>& argv);
bool Watched_Process_Ended(int handle, int* exit_code = nullptr);
// The words of a command line, as IOsCommand splits them.
std::vector<std::string> Split_Command_Line(std::string_view command_line);
// The exit code of the last waited run.
int Os_Exit_Code();
// Whether windows a started program opens can be seen: a display is set and the platform is not
// Qt's offscreen one.
bool Display_Is_Visible();

// The value of an environment variable, blank when it is not set.
void IOsVariable(std::string_view name, std::string& value);
// The working directory, and its change (a blank or bad name leaves it, the failure reported by
// the kit's error state).
void IOsDirName(std::string& directory);
void IOsDirChange(std::string_view directory);
// Creates a directory (with its missing parents); an existing one is left alone.
void IOsDirMake(std::string_view directory);
bool Directory_Exists(std::string_view directory);
// Files of a directory matching a pattern ("*.pcr"): how many, and their names (up to n in;
// n out is the number returned), sorted by name.
void IOsDirCount(std::string_view directory, std::string_view pattern, int& count);
void IOsDirInfo(std::string_view directory, std::string_view pattern, std::vector<std::string>& names, int& n);
void IOsCopyFile(std::string_view source, std::string_view target);
void IOsDeleteFile(std::string_view file);

// Size in bytes and last modification in local time of a file; false when it does not exist.
struct File_Stamp {
  long long Size = -1;
  int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
};
bool File_Info(std::string_view file, File_Stamp& stamp);

// Os_Kind: Os_Windows or Os_Unix; Os_Family: Os_Windows, Os_Linux or Os_Mac; Os_Separator_Code:
// the character code of the directory separator; Os_Argument_Count: command-line arguments.
int Os_Info(int item);
std::string Os_Separator();
// Command-line argument n (from 1), blank when absent.
std::string Command_Argument(int n);

void Date_Today(int& day, int& month, int& year);
void Time_Of_Day(int& hour, int& minute, int& second);

// An integer written with a format ("(I5)"); a text read as a real or as an integer (error 0
// when it is one; otherwise 1, the value left as it was and the kit's error state set for
// Field_Error).
void IntegerToString(int value, std::string& text, std::string_view format = "(I0)");
void IStringToReal(std::string_view text, float& value, int* error = nullptr);
void String_To_Integer(std::string_view text, int& value, int* error = nullptr);
// The next number of a text: the word (blanks or commas between words) that starts at or after
// the 1-based position, read as a real; position then stands after it. A missing word or one
// that is no number is an error as above, and position stays.
void Next_Real(std::string_view text, int& position, float& value, int* error = nullptr);

}  // namespace kit

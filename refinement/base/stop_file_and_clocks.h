// The stop file, the run clock, the date stamp, random seeds and the integer formats of names.
#pragma once

#include <span>
#include <string>

namespace tarnvale {

// A finish the user asked for while the run goes on (Exit chosen in the window build): the run
// ends after the cycle in hand with its final calculations, as a stop file asking to finish
// does, and a series runs no further file. Whoever sets it clears it before the next run.
inline bool Finish_Asked_By_User = false;
// What the stop file said at the last check: set when it stops a run (a series ends with it),
// and its first line.
struct Stop_File_State_Type {
  bool Stop_Asked_By_User = false;
  std::string Line;
};
inline Stop_File_State_Type Stop_File;
// "    Date: dd/mm/yyyy  Time: hh:mm:ss.sss" of the last Write_Date_Time, blank-padded to 70.
inline std::string Date_Time_Stamp(70, ' ');

// Looks for tarnvale.tmp (in the suite directory named by TARNVALE, else the working directory):
// "TARNVALE FINISH REQUIRED" sets cycle to last_cycle + 1 (NCY), "TARNVALE STOP REQUIRED" ends the program
// after "TARNVALE INTERRUPTED". Either request is also reported on the screen and in the
// listing, naming the file, which stays on disk and acts on every later run until removed.
void Check_Stop_File(int& cycle, int last_cycle);

// Mode 1 starts the run clock; mode 2 writes the time used to the screen and units 7 and 8.
void Report_CPU_Time(int mode);

// The current date ("yyyymmdd  ") and time ("hhmmss.sss"), and Date_Time_Stamp.
void Write_Date_Time(std::string& date, std::string& time);

// Seeds the uniform generator of the searches: from the clock when seeds[0] is 0, else with
// seeds[0] and seeds[1] (equal seeds, equal sequences).
void Set_Random_Seed(std::span<const int> seeds);

// The format "(a,iN)" that writes a text and n in exactly its N digits (N = 9 for n below 1 or
// above 99999999), and N.
void Get_Int_Format_Width(int n, std::string& format, int& width);
void Get_Int_Format(int n, std::string& format);

}  // namespace tarnvale

// The refinement's dimensions file tarnvale.dim as the launcher edits it: four array limits in
// lines 1 to 4 and the window fraction of the first "shorten" line from line 5 on.
#pragma once

#include <string>
#include <vector>

namespace tarnvale::launcher {

struct Dimensions_Values {
  int Max_Points = 50000;
  int Max_Reflections = 20000;
  int Max_Parameters = 300;
  int Max_Overlap = 2000;
  float Shorten = 0.7f;
};

// The file's lines as held: all of them (a file with fewer than four lines, or none, gives the
// five default lines).
struct Dimensions_File_Type {
  std::vector<std::string> Lines;
  Dimensions_Values Values;
};

// The five lines written when no usable file exists.
std::vector<std::string> Default_Dimensions_Lines();
// Reads a file (missing or too short: the defaults).
Dimensions_File_Type Read_Launcher_Dimensions(const std::string& path);
// The held lines with the values put in their columns. False, with the reason, when a value
// does not fit its field or a line cannot take it (the lines are then left as they were).
bool Rewrite_Dimensions_Lines(Dimensions_File_Type& file, const Dimensions_Values& values, std::string& error);
// Rewrites the file with the values; false with the reason when a value is refused or the file
// cannot be written.
bool Write_Launcher_Dimensions(const std::string& path, Dimensions_File_Type& file, const Dimensions_Values& values,
                               std::string& error);

}  // namespace tarnvale::launcher

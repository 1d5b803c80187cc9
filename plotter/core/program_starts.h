// The argument vectors of the programs the main window starts: the suite's programs from the
// suite directory, outside tools from the preferences (split into words), documents and web
// pages. No command line passes through a shell: every file, path and address is one argument,
// whatever blanks, quotes or other characters it holds.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vistrell {

struct Program_Start {
  std::vector<std::string> argv;  // empty: nothing to start
  bool wait = false;              // the plotter waits (repainting) until the program ends
  std::string error;              // non-blank: shown in the error box, nothing started
  // Of a waited run whose screen is its result: the file that receives the program's standard
  // output and error, shown in a text window under the title once the program has ended.
  std::string screen_file, screen_title;
};

// The words of a preference tool ("xterm -e", "open -a firefox"): blanks separate words, double
// quotes keep blanks inside one word.
std::vector<std::string> Tool_Words(std::string_view command);

// The path of a suite program: in the suite directory, its own folder or its bin/ folder (as an
// install and the build tree's build/suite hold them), or, when no suite directory is known, in
// the search path (PATH); false with the error text naming where it was looked for.
bool Suite_Program(std::string_view name, std::string& path, std::string& error);
// Documents of the suite's "Docs" folder need its directory.
inline constexpr const char* No_Suite_Directory_Message =
    "The suite directory is not known: the environment variable TARNVALE is not set.";

// The file that receives the indexing program's screen when the plotter runs it on a peak list:
// the list's path up to its extension, then "_pravik_screen.txt".
std::string Pravik_Screen_File(std::string_view list);

// The input beside the code file: Last_Code_File up to its last "." followed by extension, blank
// when there is no code file, no "." or no such file.
std::string Input_Beside_Code_File(std::string_view extension);

// The start of command id (40128 ... 40197, the peak-list runs 40098, 40160, 40177, 40191, the
// documents and web pages of the help menu); chosen is the file the command's dialog returned
// (or the file the peak list was written to, or the sequential-refinement control file).
// Commands that use the internal editor are the window's and not handled here.
Program_Start Start_Command(int id, std::string_view chosen = {});

// "Run Ito" and the peak list in that format work on ito_inp.dat in the working directory: the
// chosen file is copied there (not when it is that file already). False when the copy fails.
bool Copy_To_Ito_Input(std::string_view chosen, std::string& error);
inline constexpr const char* Ito_Input_Name = "ito_inp.dat";

}  // namespace vistrell

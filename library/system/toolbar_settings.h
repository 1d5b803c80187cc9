// The suite's settings file tarnbar.set, which the launcher writes and every front end that
// starts a program of the suite reads: the record, the defaults of each system, the reader of
// one line and of the whole file, and the file's lines.
#pragma once

#include <string>
#include <vector>

namespace quellix::system {

// A user tool of the launcher's External Programs menu.
struct External_Tool {
  std::string Command;  // up to 80 characters
  std::string Label;    // up to 20 characters
};

struct Toolbar_Settings_Type {
  std::string System = "LINU";  // "WIND", "LINU" or "MACO"
  char Separator = '/';
  std::string Suite_Directory;  // ends with the separator when set
  std::string Help_Directory;
  std::string Docs_Directory;
  std::string Dimensions_File;
  std::string Settings_File;
  std::string Editor;
  std::string Browser;
  std::string PDF_Viewer;
  std::string PS_Viewer;
  std::string VESTA;
  std::string Dysnomia;
  std::string Prefix;  // console prefix
  std::string Keep_Open_Prefix = "cmd /t:0e /k";
  std::string Terminal;
  std::string File_Manager;
  std::string Refinement_Program = "tarnwin";
  std::string Behaviour = "Expose";
  std::string Last_Directory;
  bool R_Fourier = false, R_Vs2006 = false, R_Win = false, R_Orx = false, R_Vesta = false, R_Tarncon = false;
  int Tools_Defined = 0;
  External_Tool Tools[3];
};

// The settings file's path from the environment: TARNVALE's folder on Windows ("WIND"),
// $HOME/.tvs elsewhere.
std::string Toolbar_Settings_File_Path(const std::string& system, char separator);
// Every default of the system ("WIND", "LINU" or "MACO") with the given separator, from the
// environment variables TARNVALE and HOME.
Toolbar_Settings_Type Default_Toolbar_Settings(const std::string& system, char separator);
// One line of the file applied to the settings (comment and blank lines do nothing); a last
// directory is only noted.
void Apply_Settings_Line(Toolbar_Settings_Type& settings, const std::string& line);
// The defaults, then every line of the settings file when it exists; no directory is moved.
Toolbar_Settings_Type Load_Toolbar_Settings(const std::string& system, char separator);
// The lines the launcher's writer puts in the file.
std::vector<std::string> Settings_File_Lines(const Toolbar_Settings_Type& settings);

}  // namespace quellix::system

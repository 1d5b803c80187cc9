// The space-group checker's settings and the kit-free steps of the program: the command line, the
// control file, what a chosen reflection file tells the dialog, and one check with the listing.
#pragma once

#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check_listing.h"
#include "math/small_types.h"

namespace quendel {

struct Check_Settings_Type {
  std::string Code;  // the listing is Code + ".spg"
  std::string Title;
  std::string Reflection_File;
  std::string Control_File;
  std::string Working_Directory;  // ends in the separator
  std::string Suite_Directory;    // TARNVALE
  std::string Os_Kind = "UNIX";   // "WIND" or "UNIX"
  char Path_Separator = '/';
  char Crystal_System = 'M';  // M, O, T, R, H, C (blank: no group is tested)
  char Centring_Letter = 'y';
  bool Check_Centred = true;
  float Threshold_Percent = 3.0f;
  float N_Sigma = 3.0f;
  int Hkl_Format = 0;  // 0 fixed columns, 1 free format, 2 CIF
  bool Powder = false;
  bool Cif_Input = false;
  float Max_Angle = 40.0f;
  float Fwhm_Factor = 1.5f;
  float Wavelength = 0.0f;
  quellix::Vec3f Cell{}, Angles{};
  bool Blocked = false;
};

inline Check_Settings_Type Settings;

// The defaults of a start-up (the paths, the separator and the operating system are kept).
void Set_Check_Defaults();

// The first argument, when there is one: the control file and code, and the working directory
// when the name carries one. current_directory is where the program was started. Returns true
// when the program must change to Settings.Working_Directory.
bool Get_Check_Argument(const std::vector<std::string>& args, const std::string& current_directory);

// Reads Settings.Control_File; a failure shows its message and sets Settings.Blocked.
void Read_Check_Control_File();
// The same over the file's lines.
void Read_Check_Control_Lines(const std::vector<std::string>& lines);

// One item of a CIF: key "wave" (the wavelength) or "symmetry" (the cell setting), compared
// without regard to case; any other key leaves value unchanged. The stream is rewound first.
void Get_CIF_Setting_Item(std::istream& in, std::string_view key, std::string& value);

// The dialog's entry (1 to 6) of a crystal-system letter; 7, the blank entry, for any other.
int Crystal_System_Entry(char letter);
char Crystal_System_Letter(int entry);

// The cell as the dialog shows it: blank unless a, b or c is above 0.1.
std::string Cell_Field_Text(const Check_Settings_Type& st);

// What a reflection file chosen with Browse puts into the dialog: each field set or left as it
// is (nothing set), and the settings it changes (reflection file, CIF flag, code, powder and
// wavelength).
struct Reflection_Preview {
  std::string File_Field;                   // 1002
  std::optional<std::string> Code_Field;    // 1008, when the code was derived from the name
  int Format_Entry = 0;                     // 1024: 1, 3 or 4; 0 unchanged
  bool Mode_Fields = false;                 // 1010/1015 or 1027, and 1012, put from the settings
  std::optional<std::string> Cell_Field;    // 1020
  std::optional<std::string> Lambda_Field;  // 1022
  int System_Entry = 0;                     // 1005; 0 unchanged
};
// chosen: the chooser's answer (the chooser has made its directory the current one);
// code_field: the code the dialog shows.
Reflection_Preview Preview_Reflection_File(const std::string& chosen, const std::string& code_field);
// The part of it for a list that is not a CIF: its first two records (fewer when the file has
// fewer).
void Preview_List_Header(const std::vector<std::string>& records, Reflection_Preview& p);

// The help file of the operating system's kind, blank without a suite directory.
std::string Check_Help_File(const Check_Settings_Type& st);

// One check with the current settings: the reflections read, the groups selected, the screen
// lines sent to the Info Window and the listing Code + ".spg" written. A file that cannot be read
// or a refused check shows its message; returns false then.
bool Check_Space_Groups();

}  // namespace quendel

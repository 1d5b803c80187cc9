// The launcher's selected file: the start argument, the choosers, the 37 file types of the File
// menu, the name splits, clearing and the check for an outside change of a file.
#pragma once

#include <string>
#include <vector>

#include "launcher_state.h"

namespace tarnvale::launcher {

struct File_Type_Entry {
  int Command;
  const char* Menu_Text;
  std::vector<const char*> Counted;  // patterns counted in the working directory
  const char* Filter;                // the chooser's filter
};

// The 37 entries in the order of the File menu's table.
const std::vector<File_Type_Entry>& File_Type_Entries();
// The entry of a command, nullptr when the command is no type entry.
const File_Type_Entry* File_Type_Of_Command(int command);

// Directory display form: up to 75 characters whole, else the first five, "..." and the last 67.
std::string Display_Directory(const std::string& directory);

// A path split at its last separator into directory (with the separator) and file name; false
// when it holds no separator.
bool Split_Directory(const std::string& path, char separator, std::string& directory, std::string& name);
// A file name split at its last "." into code and type (up to five characters, upper-cased when
// asked); a name without "." is all code.
void Split_Code_Type(const std::string& name, bool upper, std::string& code, std::string& type);

// The command line's first argument (blank: none) into the selected file; the working directory
// becomes the current directory.
void Read_Start_Arguments(const std::string& argument);
// A chosen path into the selected file and the status bar (the choosers' common part).
void Take_Chosen_Path(const std::string& path);
void Select_Suite_File();
void Select_File_Of_Type(const std::string& filter);
void Clear_Selected_File();
// Counts each entry's patterns in the current directory and greys or enables the entry.
void Update_File_Type_Menu();
// How many files of the current directory match a pattern such as "*.pcr".
int Count_Matching_Files(const std::string& pattern);
// The names of a directory's files matching a pattern, sorted.
std::vector<std::string> Matching_Files(const std::string& directory, const std::string& pattern);

// Whether a file changed since the remembered stamp (a later time at the first differing field,
// or equal times with another size); the stamp is then renewed. A missing or empty file is not
// checked.
struct File_Change_Stamp {
  long long Size = -1;
  int Fields[6] = {0, 0, 0, 0, 0, 0};  // year, month, day, hour, minute, second
};
bool File_Changed(const std::string& file, File_Change_Stamp& remembered);
// The check with its question; true when the user wants the file read again.
bool Ask_Reload_If_Changed(const std::string& file, File_Change_Stamp& remembered);

}  // namespace tarnvale::launcher

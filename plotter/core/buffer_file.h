// The plotter's buffer file: a list of data files loaded together in one format, written from
// the loaded profiles of kind "DATA".
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace vistrell {

// The window's choosers of a buffer file to save or load (false when cancelled).
struct Buffer_File_Dialogs {
  std::function<bool(std::string&name)> choose_save, choose_load;
};
Buffer_File_Dialogs& Buffer_Dialogs();

// Writes the data lines (directory, separator, file name) of the "DATA" profiles; false when
// the file cannot be written.
bool Write_Buffer_File(const std::string& path);
// The File-menu save: chooser, the question before an existing file is replaced, the write.
void Save_Buffer_File();
// Loads every data file the buffer names (blank: chosen) in the format asked once. A file that
// cannot be read ends the load with its error box; the profiles loaded before it stay.
void Load_Buffer_File(std::string_view name);

}  // namespace vistrell

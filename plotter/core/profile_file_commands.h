// Opening profile files into the loaded profiles and the recent-file entries of the File menu.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace vistrell {

// The loaders a recent-file entry may lead to besides the profile-file one (an unset loader
// shows an error box naming the kind of file).
struct Recent_File_Loaders {
  std::function<void(const std::string& file)> load_data_file;
  std::function<void(const std::string& file)> load_buffer_file;
  std::function<void()> update_recent_files;  // the File menu's entries after the list changed
};
Recent_File_Loaders& Recent_Loaders();

// Reads a profile file into a new slot; while a profile file is shown (Prf_Loaded) the user
// decides whether the new one replaces it (the new slot is dropped either way). Failures are
// shown in error boxes; the list and the recent files stay as they were then.
void Open_Prf_File(std::string_view name);

// A recent-file entry by its extension: buffer, data or profile file.
void Open_Recent_File(std::string_view name);

// The question asked before a new profile file replaces the shown one.
std::string Overwrite_Prf_Question(std::string_view shown_file);

}  // namespace vistrell

// The plotter's own settings and resolution files of any content: the first input byte picks
// the preference-file reader (even) or the resolution-file reader (odd) for the rest.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "irf_reader.h"
#include "messages/message_boxes.h"
#include "plotter_state.h"
#include "preference_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 16384) return 0;
  namespace fs = std::filesystem;
  static const fs::path root = fs::temp_directory_path() / "vistrell_files_fuzz_run";
  static const bool ready = [] {
    fs::create_directories(root);
    quellix::messages::Message_Backend quiet = quellix::messages::Console_Backend();
    quiet.Show_Box = [](quellix::messages::Box_Kind, std::string_view, std::string_view) {};
    quellix::messages::Set_Message_Backend(quiet);
    return true;
  }();
  (void)ready;
  const fs::path file = root / ((data[0] & 1) ? "fuzz.irf" : "fuzz.set");
  std::ofstream(file, std::ios::binary) << std::string(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] & 1) {
    int status = 0;
    vistrell::Read_Irf_File(file.string(), status);
  } else {
    vistrell::Reset_Plotter_State();
    bool error = true;
    std::string message;
    vistrell::Read_Preferences_File(file.string(), error, message);
  }
  return 0;
}

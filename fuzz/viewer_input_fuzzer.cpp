// The viewer's keyword-file reader on inputs of any content: the first part of the input is the
// keyword file, the rest one data file that the keyword file names first as its reflection,
// measured-reflection and angle file (with a geometry code taken from the input).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "messages/message_boxes.h"
#include "viewer_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace fs = std::filesystem;
  static const fs::path dir = [] {
    fs::path p = fs::temp_directory_path() / "fuzz_viewer_run";
    fs::create_directories(p);
    return p;
  }();
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::size_t split = text.find("\n@@\n");
  const std::string keywords = text.substr(0, split);
  const std::string values = split == std::string::npos ? std::string() : text.substr(split + 4);
  const int geometry = size > 0 ? data[0] % 6 : 0;
  const fs::path data_file = dir / "data.txt", xtd = dir / "input.xtd";
  std::ofstream(data_file) << values;
  std::ofstream(xtd) << "HKLFIL " << data_file.string() << "\nREFFIL " << data_file.string() << "\nANGFIL "
                     << data_file.string() << "\nDIFGEOM " << geometry << "\n"
                     << keywords << "\n";
  auto backend = quellix::messages::Console_Backend();
  backend.Show_Box = [](quellix::messages::Box_Kind, std::string_view, std::string_view) {};
  quellix::messages::Set_Message_Backend(backend);
  // Small lists, so that one input stays well within the time limit of the instrumented build.
  reciprocal::Max_Generated_Reflections = 2000.0;
  reciprocal::Viewer_Model = reciprocal::Viewer_Model_Type{};
  reciprocal::Viewer_Model.Input_File_Name = xtd.string();
  reciprocal::Read_Viewer_Input();
  return 0;
}

// The 3-D viewer's scene-file reader on inputs of any content, then the writer on the scene it
// built and the reader once more on what the writer wrote.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "scene_geometry.h"
#include "scene_reader.h"
#include "scene_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace fs = std::filesystem;
  static const fs::path dir = [] {
    fs::path p = fs::temp_directory_path() / "fuzz_scene_run";
    fs::create_directories(p);
    return p;
  }();
  const fs::path input = dir / "input.orx", output = dir / "output.orx";
  std::ofstream(input, std::ios::binary) << std::string(reinterpret_cast<const char*>(data), size);
  orrimex::Reset_Scene();
  std::array<float, 4> q{1, 0, 0, 0};
  if (orrimex::Read_Scene_File(input.string(), &q) != 0) return 0;
  std::string message;
  if (orrimex::Write_Scene_File(output.string(), q, message)) orrimex::Read_Scene_File(output.string(), &q);
  return 0;
}

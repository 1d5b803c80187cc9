// The propagation-vector search's keyword input file of any content, read and, when it passes,
// turned into the parent reflections (screen output discarded).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "sombrix.h"
#include "system/units.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 8192) return 0;
  static bool quiet = std::freopen("/dev/null", "w", stdout) != nullptr;
  (void)quiet;
  namespace sys = quellix::system;
  const std::string name = (std::filesystem::temp_directory_path() / "sombrix_fuzz_run.sat").string();
  std::ofstream(name, std::ios::binary) << std::string(reinterpret_cast<const char*>(data), size);
  sombrix::Input_File = name;
  sys::Open_Unit(sombrix::Results_Unit, "/dev/null", {sys::File_Status::Unknown, sys::File_Action::Write});
  int error = 0;
  sombrix::Read_Satellite_Input(error);
  if (error == 0) {
    sombrix::Reset_Search();
    sombrix::Generate_Parents();
  }
  sys::Close_Unit(sombrix::Results_Unit);
  std::filesystem::remove(name);
  return 0;
}

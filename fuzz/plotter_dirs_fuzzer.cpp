// The plotter's start-up directory files of any content: the first input byte picks the file
// written into the settings folder (0 the launcher settings "tarnbar.set", 1 the last-directory
// file "vistrell.dir", 2 the refinement program's "tarnvale.dir", 3 the recent-file list
// "vistrell.mlf", which must read back the same after it is written again); the rest is its text.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "configuration.h"
#include "main_commands.h"
#include "plotter_state.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 4096) return 0;
  namespace fs = std::filesystem;
  static const fs::path start = fs::current_path();
  static const fs::path root = fs::temp_directory_path() / "vistrell_dirs_fuzz_run";
  static const bool ready = [] {
    fs::create_directories(root / "home" / ".tvs");
    fs::create_directories(root / "suite");
    setenv("HOME", (root / "home").c_str(), 1);
    setenv("TARNVALE", (root / "suite").c_str(), 1);
    return true;
  }();
  (void)ready;
  if (data[0] % 4 == 3) {
    const fs::path list = root / "home";
    std::ofstream(list / "vistrell.mlf", std::ios::binary)
        << std::string(reinterpret_cast<const char*>(data) + 1, size - 1);
    vistrell::Reset_Plotter_State();
    vistrell::Plotter_State& s = vistrell::State();
    s.Dir_Separator = "/";
    s.Initial_Directory = list.string();
    s.Recent_List_File_Name = "vistrell.mlf";
    for (int k = 1; k <= 5; ++k) s.Recent_Files[k] = "-";
    vistrell::Read_Recent_File_List();
    const auto first = s.Recent_Files;
    vistrell::Save_Recent_File_List();
    vistrell::Read_Recent_File_List();
    if (s.Recent_Files != first) std::abort();  // the list it writes must read back
    return 0;
  }
  const char* names[] = {"tarnbar.set", "vistrell.dir", "tarnvale.dir"};
  const fs::path tvs = root / "home" / ".tvs";
  for (const char* name : names) fs::remove(tvs / name);
  std::ofstream(tvs / names[data[0] % 4], std::ios::binary)
      << std::string(reinterpret_cast<const char*>(data) + 1, size - 1);
  vistrell::Reset_Plotter_State();
  vistrell::Set_System_Tools("LINU");
  vistrell::Set_Up_Directories();
  std::error_code ec;
  fs::current_path(start, ec);
  return 0;
}

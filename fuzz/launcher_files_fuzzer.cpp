// The launcher's files of any content: the first input byte picks the file (0 the settings file
// tarnbar.set, 1 the dimensions file tarnvale.dim, 2 a control file probed for its data file); the
// rest is its text. A settings file the launcher writes must read back to the same settings, and
// a dimensions file it rewrites must read back to the values written.
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "dimensions_file.h"
#include "menu_dispatch.h"
#include "toolbar_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 4096) return 0;
  namespace fs = std::filesystem;
  namespace tl = tarnvale::launcher;
  static const fs::path start = fs::current_path();
  static const fs::path root = fs::temp_directory_path() / "launcher_files_fuzz_run";
  static const bool ready = [] {
    fs::create_directories(root / "home" / ".tvs");
    fs::create_directories(root / "suite");
    setenv("HOME", (root / "home").c_str(), 1);
    setenv("TARNVALE", (root / "suite").c_str(), 1);
    return true;
  }();
  (void)ready;
  std::error_code ec;
  fs::current_path(root, ec);
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const int kind = data[0] % 3;
  if (kind == 0) {
    const fs::path file = root / "home" / ".tvs" / "tarnbar.set";
    std::ofstream(file, std::ios::binary) << text;
    tl::Read_Toolbar_Settings("LINU", '/');
    fs::current_path(root, ec);
    if (tl::Write_Toolbar_Settings(" ")) {
      const auto written = tl::Settings_File_Lines();
      tl::Read_Toolbar_Settings("LINU", '/');
      fs::current_path(root, ec);
      if (tl::Settings_File_Lines() != written) std::abort();
    }
  } else if (kind == 1) {
    const std::string file = (root / "tarnvale.dim").string();
    std::ofstream(file, std::ios::binary) << text;
    auto dimensions = tl::Read_Launcher_Dimensions(file);
    const tl::Dimensions_Values values = dimensions.Values;
    std::string error;
    if (tl::Write_Launcher_Dimensions(file, dimensions, values, error)) {
      const auto again = tl::Read_Launcher_Dimensions(file);
      if (again.Values.Max_Points != values.Max_Points || again.Values.Max_Reflections != values.Max_Reflections ||
          again.Values.Max_Parameters != values.Max_Parameters || again.Values.Max_Overlap != values.Max_Overlap)
        std::abort();
      if (std::fabs(again.Values.Shorten - values.Shorten) > 6e-4f &&
          !(dimensions.Lines.size() < 5 && again.Values.Shorten == 0.7f))
        std::abort();
    }
  } else {
    const std::string file = (root / "probe.pcr").string();
    std::ofstream(file, std::ios::binary) << text;
    (void)tl::Control_File_Needs_No_Data(file);
  }
  fs::current_path(start, ec);
  return 0;
}

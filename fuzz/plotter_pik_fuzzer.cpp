// The plotter's peak-fit control files (".pik", ".new") of any content, in either form.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "peak_fit_file.h"
#include "plotter_state.h"

// Each input replaces one fixed scratch file, and the plotter state, fit setup and fit options go
// back to their defaults before the reader runs, so a result depends on the current bytes alone.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 16384) return 0;
  namespace fs = std::filesystem;
  static const fs::path file = fs::temp_directory_path() / "vistrell_pik_fuzz_run.pik";
  // The temporary stream closes at the semicolon, so the text is on disk before the reader opens
  // the file.
  std::ofstream(file, std::ios::binary) << std::string(reinterpret_cast<const char*>(data), size);
  vistrell::Reset_Plotter_State();
  vistrell::Fit_Setup() = {};
  vistrell::Fit_Options() = {};
  std::string message;
  vistrell::Read_Peak_Fit_File(file.string(), message);
  return 0;
}

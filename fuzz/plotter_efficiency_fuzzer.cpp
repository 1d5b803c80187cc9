// The plotter's efficiency files of any content, applied to two loaded profiles of 5 and 300
// points (point number, x offset and divisor records in free format, an optional header).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "plotter_state.h"
#include "profile_arithmetic.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 16384) return 0;
  namespace fs = std::filesystem;
  static const fs::path file = fs::temp_directory_path() / "vistrell_eff_fuzz_run.eff";
  std::ofstream(file, std::ios::binary) << std::string(reinterpret_cast<const char*>(data), size);
  vistrell::Reset_Plotter_State();
  auto& st = vistrell::State();
  for (int k = 1, n = 5; k <= 2; ++k, n = 300) {
    auto& p = st.PAT[k];
    p.n_points = n;
    p.x.assign(n, 1.0f);
    p.y.assign(n, 100.0f);
  }
  st.nperfiles = 2;
  std::string message;
  int records = 0;
  vistrell::Apply_Efficiency_File(file.string(), message, &records);
  return 0;
}

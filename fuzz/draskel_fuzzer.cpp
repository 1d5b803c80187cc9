// The bond-valence program's own inputs: the first byte picks. 0: the rest is a stored grid
// file for Read_Binary_Grid; 1: the rest is 4-byte reals of a small energy grid (up to 6 x 6 x 6)
// scanned by the percolation analysis; otherwise the rest is the lines of a keyword file whose
// instructions are read and whose viewer commands make the VESTA lines.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "draskel.h"
#include "draskel_internal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 16384) return 0;
  static bool quiet = std::freopen("/dev/null", "w", stdout) != nullptr;
  (void)quiet;
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] == 0) {
    const std::string name = (std::filesystem::temp_directory_path() / "draskel_fuzz_run.pgrid").string();
    std::ofstream(name, std::ios::binary) << rest;
    quellix::densitymaps::Rho_Grid E;
    draskel::Read_Binary_Grid(name, 45, E);
    std::filesystem::remove(name);
    return 0;
  }
  if (data[0] == 1) {
    if (rest.size() < 4) return 0;
    const int n = std::clamp(static_cast<int>(std::cbrt(static_cast<double>(rest.size() / 4))), 1, 6);
    quellix::densitymaps::Rho_Grid E(n, n, n);
    for (std::size_t i = 0; i < E.values.size(); ++i) {
      float v = 0;
      std::memcpy(&v, rest.data() + 4 * (i % (rest.size() / 4)), 4);
      E.values[i] = std::isfinite(v) ? std::clamp(v, -10.0f, 10.0f) : 0.0f;
    }
    std::array<float, 3> energy{-1.0f, -1.0f, -1.0f};
    draskel::PERCOL_ANALYSIS(E, 0.0f, -2.0f, 2.0f, 1.0f, energy);
    return 0;
  }
  std::vector<std::string> lines;
  std::istringstream in(rest);
  for (std::string line; std::getline(in, line);) lines.push_back(line.substr(0, 256));
  draskel::Options = draskel::Draskel_Options{};
  try {
    draskel::Read_Instructions(lines);
  } catch (const draskel::Draskel_Stop&) {
    return 0;  // a refused instruction ends the run as the program ends it
  }
  draskel::Options.code = "fuzz";
  (void)draskel::Draskel_VESTA_Lines();
  return 0;
}

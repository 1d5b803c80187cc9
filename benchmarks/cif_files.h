// The CIF files that the CIF-reader benchmarks read: the files named in TARNVALE_CIF_FILES
// (separated by ':'), or else the CIF files of the structure tests and synthetic P 1 21/c 1 files
// written for the run into a folder that goes with it.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace bench {

// A monoclinic crystal of `atoms` atoms with standard uncertainties, and a reflection loop of
// `reflections` rows (none for 0).
inline void Write_Synthetic_CIF(const std::filesystem::path& path, int atoms, int reflections) {
  std::ofstream out(path);
  out << "data_synthetic\n_cell_length_a 40.123(4)\n_cell_length_b 41.2(1)\n_cell_length_c 39.87(3)\n"
         "_cell_angle_alpha 90\n_cell_angle_beta 101.3(2)\n_cell_angle_gamma 90\n"
         "_symmetry_space_group_name_H-M 'P 1 21/c 1'\n_diffrn_radiation_wavelength 0.71073\n"
         "loop_\n_symmetry_equiv_pos_as_xyz\n'x, y, z'\n'-x, y+1/2, -z+1/2'\n'-x, -y, -z'\n'x, -y+1/2, z+1/2'\n"
         "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
         "_atom_site_fract_z\n_atom_site_U_iso_or_equiv\n_atom_site_occupancy\n";
  const char* elements[] = {"C", "N", "O", "S", "Fe"};
  unsigned seed = 2024;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) & 0xFFFFu;
  };
  char line[160];
  for (int i = 0; i < atoms; ++i) {
    const char* e = elements[i % 5];
    std::snprintf(line, sizeof line, "%s%d %s 0.%05u(%u) 0.%05u(%u) 0.%05u(%u) 0.0%u(%u) 1\n", e, i + 1, e,
                  next() % 100000, next() % 9 + 1, next() % 100000, next() % 9 + 1, next() % 100000, next() % 9 + 1,
                  next() % 30 + 10, next() % 9 + 1);
    out << line;
  }
  if (reflections == 0) return;
  out << "loop_\n_refln_index_h\n_refln_index_k\n_refln_index_l\n_refln_F_squared_meas\n_refln_F_squared_sigma\n"
         "_refln_F_squared_calc\n";
  for (int i = 0; i < reflections; ++i) {
    std::snprintf(line, sizeof line, "%d %d %d %u.%02u %u.%02u %u.%02u\n", static_cast<int>(next() % 81) - 40,
                  static_cast<int>(next() % 81) - 40, static_cast<int>(next() % 41), next(), next() % 100, next() % 100,
                  next() % 100, next(), next() % 100);
    out << line;
  }
}

// A synthetic file to write: its name, atoms and reflections.
struct Synthetic_CIF {
  const char* Name;
  int Atoms;
  int Reflections;
};

// The files of the run: TARNVALE_CIF_FILES's, or the structure tests' (sorted) and then the
// synthetic ones, written for the run. TARNVALE_SOURCE_DIR names the source tree.
inline std::vector<std::string> CIF_Benchmark_Files(const std::vector<Synthetic_CIF>& synthetic) {
  namespace fs = std::filesystem;
  std::vector<std::string> files;
  if (const char* list = std::getenv("TARNVALE_CIF_FILES"); list != nullptr && *list != '\0') {
    std::string all(list);
    for (std::size_t at = 0; at <= all.size();) {
      const std::size_t end = std::min(all.find(':', at), all.size());
      if (end > at) files.push_back(all.substr(at, end - at));
      at = end + 1;
    }
    return files;
  }
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(fs::path(TARNVALE_SOURCE_DIR) / "tests/data/structures/cif", ec))
    if (entry.path().extension() == ".cif") files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  static const struct Folder {
    fs::path path = fs::temp_directory_path() / ("bench_cif_files_" + std::to_string(::getpid()));
    ~Folder() {
      std::error_code ignored;
      fs::remove_all(path, ignored);
    }
  } written;
  fs::create_directories(written.path, ec);
  for (const Synthetic_CIF& s : synthetic) {
    Write_Synthetic_CIF(written.path / s.Name, s.Atoms, s.Reflections);
    files.push_back((written.path / s.Name).string());
  }
  return files;
}

}  // namespace bench

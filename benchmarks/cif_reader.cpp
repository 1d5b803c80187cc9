// Reading a CIF file into a crystal (cell, space group, atoms) through the library's structure-file
// reader, file and all: the files named in TARNVALE_CIF_FILES (separated by ':'), or else the CIF
// files of the structure tests and two written for the run, one of 2,000 atoms and one of 40 atoms
// with a loop of 100,000 reflections.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "structures/structure_dispatch.h"

namespace {

namespace fs = std::filesystem;

// A monoclinic crystal of `atoms` atoms with standard uncertainties, and a reflection loop.
void Write_Synthetic(const fs::path& path, int atoms, int reflections) {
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

void Read(benchmark::State& state, const std::string& path) {
  quellix::metrics::Cell_Type cell;
  quellix::spacegroups::Spg_Type spg;
  quellix::atoms::Atom_List_Type atoms;
  // The reader's warnings (a test file's symbols that disagree) are not part of the timing.
  std::ostringstream warnings;
  std::streambuf* screen = std::cerr.rdbuf(warnings.rdbuf());
  for (auto _ : state) {
    quellix::structures::Read_Structure_File(path, cell, spg, atoms, "CIF");
    benchmark::DoNotOptimize(atoms.Natoms);
    warnings.str("");
  }
  std::cerr.rdbuf(screen);
  // A file that holds no crystal (a profile CIF) is still read whole: its time stands, named.
  if (quellix::structures::Err_Formats) state.SetLabel("no crystal:" + quellix::structures::Err_Formats_Mess);
  std::error_code ec;
  state.counters["MB"] = static_cast<double>(fs::file_size(path, ec)) / 1e6;
  state.counters["atoms"] = atoms.Natoms;
}

std::vector<std::string> Files() {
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
  // The files written for the run go with it.
  static const struct Folder {
    fs::path path = fs::temp_directory_path() / ("bench_cif_reader_" + std::to_string(::getpid()));
    ~Folder() {
      std::error_code ignored;
      fs::remove_all(path, ignored);
    }
  } written;
  const fs::path& folder = written.path;
  fs::create_directories(folder, ec);
  Write_Synthetic(folder / "atoms_2000.cif", 2000, 0);
  Write_Synthetic(folder / "reflections_100000.cif", 40, 100000);
  files.push_back((folder / "atoms_2000.cif").string());
  files.push_back((folder / "reflections_100000.cif").string());
  return files;
}

const int Registered = [] {
  for (const std::string& file : Files())
    benchmark::RegisterBenchmark(("Read/" + fs::path(file).filename().string()).c_str(), Read, file)
        ->Unit(benchmark::kMillisecond);
  return 0;
}();

}  // namespace

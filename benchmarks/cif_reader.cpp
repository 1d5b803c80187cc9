// Reading a CIF file into a crystal (cell, space group, atoms) through the library's structure-file
// reader, file and all: the files named in TARNVALE_CIF_FILES (separated by ':'), or else the CIF
// files of the structure tests and two written for the run, one of 2,000 atoms and one of 40 atoms
// with a loop of 100,000 reflections.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>

#include "cif_files.h"
#include "cif_read_timing.h"
#include "structures/structure_dispatch.h"

namespace {

namespace fs = std::filesystem;

void Read(benchmark::State& state, const std::string& path) {
  const bench::CIF_Read_Counts read = bench::Time_CIF_Read(state, path);
  std::error_code ec;
  state.counters["MB"] = static_cast<double>(fs::file_size(path, ec)) / 1e6;
  state.counters["atoms"] = read.Atoms;
}

const int Registered = [] {
  for (const std::string& file :
       bench::CIF_Benchmark_Files({{"atoms_2000.cif", 2000, 0}, {"reflections_100000.cif", 40, 100000}}))
    benchmark::RegisterBenchmark(("Read/" + fs::path(file).filename().string()).c_str(), Read, file)
        ->Unit(benchmark::kMillisecond);
  return 0;
}();

}  // namespace

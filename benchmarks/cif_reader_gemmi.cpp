// The library's CIF reader beside gemmi's C++ CIF reader, in one process, on the same files on
// disk: the CIF files of the structure tests and P 1 21/c 1 lists of 10,000 and 100,000 atoms
// written for the run, or the files named in TARNVALE_CIF_FILES (separated by ':').
//
// Ours/<file>: Read_Structure_File, file to crystal, into a cell, group and atom list made for
// each reading (cif_read_timing.h): the file's lines, the CIF syntax of its first
// data block, the cell and its s.u., the atoms with their s.u. and anisotropic displacements, the
// space group (the operator loop, closed and matched with the table, else the Hall symbol, else the
// Hermann-Mauguin symbol, the symbols compared with it), each site's multiplicity and B from U.
// Gemmi/<file>: gemmi::cif::read_file (the document of every block of the file) and
// gemmi::make_small_structure_from_block on the first block not named "global" (the block the
// library's reader takes): the cell, the Hermann-Mauguin symbol
// looked up in gemmi's table and its operators set as the cell's images, the atoms with their
// anisotropic U. gemmi reads no operator loop, no Hall symbol and no multiplicity, so the ratio
// of the two times understates the library's reader.
//
// The two are to be timed interleaved, on one core, the median of many repetitions taken:
//   taskset -c 11 build/benchmarks/bench_cif_reader_gemmi --benchmark_repetitions=15
//     --benchmark_enable_random_interleaving=true
// (scripts/checks/tool_speed_table.py does so). The space group tables of both are warm after the
// first pass, as in a program that reads many files.
#include <benchmark/benchmark.h>

// gemmi's number writer, which the reading never calls, then goes to the C library's snprintf
// instead of the stb_sprintf header that Debian's gemmi-dev leaves to another package.
#define USE_STD_SNPRINTF 1
#include <gemmi/cif.hpp>
#include <gemmi/smcif.hpp>

#include <exception>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>

#include "cif_files.h"
#include "cif_read_timing.h"
#include "structures/structure_dispatch.h"

namespace {

namespace fs = std::filesystem;

void Ours(benchmark::State& state, const std::string& path) {
  const bench::CIF_Read_Counts read = bench::Time_CIF_Read(state, path);
  state.counters["atoms"] = read.Atoms;
  state.counters["operators"] = read.Operators;
}

// The first block not named "global", which journals use for publication items only.
const gemmi::cif::Block& Crystal_Block(const gemmi::cif::Document& doc) {
  for (const gemmi::cif::Block& block : doc.blocks)
    if (!gemmi::iequal(block.name, "global")) return block;
  return doc.blocks.at(0);
}

void Gemmi(benchmark::State& state, const std::string& path) {
  gemmi::SmallStructure st;
  try {
    for (auto _ : state) {
      const gemmi::cif::Document doc = gemmi::cif::read_file(path);
      st = gemmi::make_small_structure_from_block(Crystal_Block(doc));
      benchmark::DoNotOptimize(st.sites.data());
    }
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  const gemmi::SpaceGroup* group = st.find_spacegroup();
  state.counters["atoms"] = static_cast<double>(st.sites.size());
  state.counters["operators"] = group ? static_cast<double>(group->operations().order()) : 0.0;
}

const int Registered = [] {
  for (const std::string& file :
       bench::CIF_Benchmark_Files({{"atoms_10000.cif", 10000, 0}, {"atoms_100000.cif", 100000, 0}})) {
    const std::string name = fs::path(file).filename().string();
    benchmark::RegisterBenchmark(("Ours/" + name).c_str(), Ours, file)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("Gemmi/" + name).c_str(), Gemmi, file)->Unit(benchmark::kMillisecond);
  }
  return 0;
}();

}  // namespace

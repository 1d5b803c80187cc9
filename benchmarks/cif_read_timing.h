// The timing loop both CIF-reader benchmarks share: the library's reader from file to crystal.
#pragma once

#include <benchmark/benchmark.h>

#include <iostream>
#include <sstream>
#include <string>

#include "structures/structure_dispatch.h"

namespace bench {

struct CIF_Read_Counts {
  int Atoms = 0;
  int Operators = 0;
};

// Reads `path` as CIF once a repetition of `state`, as a program reads a file: into a cell, a space
// group and an atom list of its own each time, made and given back within the repetition (records
// kept from one reading to the next would keep their storage, which a program reading one file
// does not have). Returns what the last reading found.
inline CIF_Read_Counts Time_CIF_Read(benchmark::State& state, const std::string& path) {
  CIF_Read_Counts found;
  // The reader's warnings (a test file's symbols that disagree) are not part of the timing.
  std::ostringstream warnings;
  std::streambuf* screen = std::cerr.rdbuf(warnings.rdbuf());
  for (auto _ : state) {
    quellix::metrics::Cell_Type cell;
    quellix::spacegroups::Spg_Type spg;
    quellix::atoms::Atom_List_Type atoms;
    quellix::structures::Read_Structure_File(path, cell, spg, atoms, "CIF");
    benchmark::DoNotOptimize(atoms.Natoms);
    found = {atoms.Natoms, spg.Multiplicity};
    warnings.str("");
  }
  std::cerr.rdbuf(screen);
  // A file that holds no crystal (a profile CIF) is still read whole: its time stands, named.
  if (quellix::structures::Err_Formats) state.SetLabel("no crystal:" + quellix::structures::Err_Formats_Mess);
  return found;
}

}  // namespace bench

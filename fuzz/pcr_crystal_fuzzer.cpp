// Control files of any content through the library's structure reader of their phases: the
// first three phases of the file, each read as a crystal.
#include <cstddef>
#include <cstdint>

#include "fuzz_lines.h"
#include "structures/pcr_reader.h"

namespace qs = quellix::structures;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> lines = quellix::fuzzing::Input_Lines(data, size);
  if (lines.empty()) return 0;
  for (int phase = 1; phase <= 3; ++phase) {
    qs::Reset_Error_Formats();
    quellix::metrics::Cell_Type cell;
    quellix::spacegroups::Spg_Type spg;
    quellix::atoms::Atom_List_Type atm;
    qs::Read_PCR_Crystal(lines, static_cast<int>(lines.size()), cell, spg, atm, std::nullopt, phase);
    if (qs::Err_Formats) break;
  }
  qs::Reset_Error_Formats();
  return 0;
}

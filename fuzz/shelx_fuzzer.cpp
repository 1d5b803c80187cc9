// SHELX instruction and result files of any content through the crystal reader.
#include <cstddef>
#include <cstdint>

#include "fuzz_lines.h"
#include "structures/shelx_reader.h"

namespace qs = quellix::structures;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> lines = quellix::fuzzing::Input_Lines(data, size);
  if (lines.empty()) return 0;
  qs::Reset_Error_Formats();
  quellix::metrics::Cell_Type cell;
  quellix::spacegroups::Spg_Type spg;
  quellix::atoms::Atom_List_Type atm;
  qs::Read_SHELX_Crystal(lines, static_cast<int>(lines.size()), cell, spg, atm);
  qs::Reset_Error_Formats();
  return 0;
}

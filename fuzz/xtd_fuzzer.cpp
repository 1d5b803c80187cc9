// Keyword structure files of any content through the crystal reader with its job section and
// through the molecular-crystal reader.
#include <cstddef>
#include <cstdint>

#include "fuzz_lines.h"
#include "structures/job_info.h"
#include "structures/xtd_molecular.h"
#include "structures/xtd_reader.h"

namespace qs = quellix::structures;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> lines = quellix::fuzzing::Input_Lines(data, size);
  if (lines.empty()) return 0;
  for (int phase = 1; phase <= 2; ++phase) {
    qs::Reset_Error_Formats();
    quellix::metrics::Cell_Type cell;
    quellix::spacegroups::Spg_Type spg;
    quellix::atoms::Atom_List_Type atm;
    qs::Job_Info_Type job;
    qs::Read_XTD_Crystal(lines, static_cast<int>(lines.size()), cell, spg, atm, std::nullopt, phase, &job);
  }
  qs::Reset_Error_Formats();
  quellix::molecules::Molecular_Crystal_Type molcrys;
  qs::Read_XTD_Molecular_Crystal(lines, static_cast<int>(lines.size()), molcrys);
  qs::Reset_Error_Formats();
  return 0;
}

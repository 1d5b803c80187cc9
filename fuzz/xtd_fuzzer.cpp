// Keyword structure files of any content through the crystal reader with its job section,
// through the molecular-crystal reader and through the reader of the magnetic-structure block.
#include <cstddef>
#include <cstdint>

#include "fuzz_lines.h"
#include "magnetic/magnetic_structure_xtd.h"
#include "structures/job_info.h"
#include "structures/xtd_molecular.h"
#include "structures/xtd_reader.h"

namespace qs = quellix::structures;

// One set of lines goes through three readers in turn, and nothing a reader fills is handed to the
// next, so each one meets the raw input whatever the others made of it. Input that yields no lines
// ends at once.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> lines = quellix::fuzzing::Input_Lines(data, size);
  if (lines.empty()) return 0;
  // The same lines are read as phase 1 and then as phase 2, into objects built anew so that the
  // second pass inherits nothing from the first.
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

  qs::File_Lines_Type file;
  file.Line = lines;
  file.NLines = static_cast<int>(lines.size());
  quellix::metrics::Cell_Type cell;
  // A fixed cell with beta 100 degrees, independent of any cell in the input.
  quellix::metrics::Set_Cell_From_Parameters({5.0f, 6.0f, 7.0f}, {90.0f, 100.0f, 90.0f}, cell);
  // Pass 0 gives null for group, domains and cell; pass 1 gives all three, never a mixture.
  for (int with_outputs = 0; with_outputs <= 1; ++with_outputs) {
    int first = 0, last = 0;
    quellix::magnetic::Magnetic_Symmetry_K_Type sym;
    quellix::atoms::Mag_Atom_List_Type mag_atoms;
    quellix::magnetic::Shubnikov_Group_Type group;
    quellix::magnetic::Magnetic_Domain_Type domains;
    quellix::magnetic::Read_Magnetic_Structure_XTD(file, first, last, sym, mag_atoms, with_outputs ? &group : nullptr,
                                                   with_outputs ? &domains : nullptr, with_outputs ? &cell : nullptr);
  }
  return 0;
}

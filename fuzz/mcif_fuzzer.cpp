// Magnetic CIF input of any content: the reader, then, when it succeeds, the writer and the
// reader again on what was written.
#include <cstddef>
#include <cstdint>

#include "fuzz_lines.h"
#include "magnetic/magnetic_cif_reader.h"
#include "magnetic/magnetic_cif_writer.h"

namespace qm = quellix::magnetic;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> lines = quellix::fuzzing::Input_Lines(data, size);
  quellix::metrics::Cell_Type cell;
  qm::Magnetic_Space_Group_Type group;
  quellix::atoms::Mag_Atom_List_Type atoms;
  qm::Read_Magnetic_CIF_Lines(lines, "fuzz.mcif", cell, group, atoms);
  if (!qm::Err_Magnetic) {
    const std::vector<std::string> written = qm::MCIF_Lines(cell, group, atoms);
    qm::Read_Magnetic_CIF_Lines(written, "written.mcif", cell, group, atoms);
  }
  qm::Reset_Error_Magnetic();
  return 0;
}

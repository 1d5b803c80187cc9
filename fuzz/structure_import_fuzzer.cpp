// The structure imports of the control-file editor on files of any content: the first input byte
// picks a SHELX instruction file, a CIF or a keyword structure file; the rest is the file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "pcr/structure_import.h"
#include "refinement_run_fixture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::string& base = fuzz_run::Set_Up_Once("structure_import_fuzz");
  const int kind = data[0] % 3;
  const std::string code = base + "_import";
  const std::string path = code + (kind == 0 ? ".ins" : kind == 1 ? ".cif" : ".xtd");
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  }
  try {
    // A refused file is as good an end as a read one: only a crash is a finding.
    std::string name = code;
    if (kind == 0) (void)tarnvale::Import_SHELX_File(name);
    else if (kind == 1) (void)tarnvale::Import_CIF_File(name);
    else (void)tarnvale::Import_XTD_File(path);
  } catch (const fuzz_run::Run_Stopped&) {
  }
  ::unlink(path.c_str());
  return 0;
}

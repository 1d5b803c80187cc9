// The irreducible-representation program's input file of any content, read whole by its reader;
// a stop of the run is an orderly end of the reading.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "system/units.h"
#include "wendral.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace sys = quellix::system;
  const auto dir = std::filesystem::temp_directory_path();
  const std::string stem = (dir / "wendral_fuzz_run").string();
  std::ofstream(stem + ".smb", std::ios::binary).write(reinterpret_cast<const char*>(data), size);
  wendral::Reset_State();
  sys::Open_Options in;
  in.status = sys::File_Status::Old;
  in.action = sys::File_Action::Read;
  sys::Open_Options out;
  out.status = sys::File_Status::Replace;
  out.action = sys::File_Action::Write;
  int lines = 0;
  if (sys::Open_Unit(wendral::Input_Unit, stem + ".smb", in) == 0) {
    std::string record;
    while (sys::Read_Record(wendral::Input_Unit, record) == 0) ++lines;
    sys::Rewind_Unit(wendral::Input_Unit);
    sys::Open_Unit(wendral::Listing_Unit, stem + ".bsr", out);
    try {
      wendral::Read_Input_File(lines);
    } catch (const wendral::Run_Stop&) {
    }
  }
  sys::Close_All_Units();
  return 0;
}

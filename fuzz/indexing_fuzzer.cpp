// The indexing program's input file of any content, read and prepared as a run does, then the
// settings file, the resolution file and the solution-table rows of the same content; a stop of
// the run is an orderly end of the reading.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <string>

#include "pravik.h"
#include "system/units.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace sys = quellix::system;
  const auto dir = std::filesystem::temp_directory_path();
  const std::string stem = (dir / "pravik_fuzz_run").string();
  std::ofstream(stem + ".prv", std::ios::binary).write(reinterpret_cast<const char*>(data), size);
  pravik::Reset_Run_State();
  pravik::Quiet_Screen = true;
  pravik::Input_Name = stem + ".prv";
  pravik::Base_Name = stem;
  sys::Open_Options in;
  in.status = sys::File_Status::Old;
  in.action = sys::File_Action::Read;
  sys::Open_Options out;
  out.status = sys::File_Status::Replace;
  out.action = sys::File_Action::Write;
  if (sys::Open_Unit(pravik::Input_Unit, stem + ".prv", in) == 0 &&
      sys::Open_Unit(pravik::Listing_Unit, stem + ".ind", out) == 0 &&
      sys::Open_Unit(pravik::Table_Unit, stem + ".ucp", out) == 0) {
    try {
      pravik::Read_Indexing_Input();
      pravik::Prepare_Observed_Lines();
      pravik::Search_Zero_Shift();
    } catch (const pravik::Run_Stop&) {
    }
  }
  sys::Close_All_Units();
  pravik::Settings.settings_path = stem + ".prv";
  pravik::Read_Settings_File();
  sys::Close_All_Units();
  // The same text as a resolution file and as rows of the solution table.
  pravik::Settings.irf_file = stem + ".prv";
  pravik::Read_IRF_File();
  sys::Close_All_Units();
  std::string text(reinterpret_cast<const char*>(data), size);
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    pravik::Table_Row row;
    pravik::Read_Table_Row(text.substr(start, end - start), row);
    start = end + 1;
  }
  return 0;
}

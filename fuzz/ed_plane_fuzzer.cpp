// Electron-diffraction plane files of any content through the reciprocal viewer's reader, each
// into a fresh viewer model.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "ed_plane_file.h"
#include "system/units.h"
#include "viewer_model.h"

// Passes the input through a temporary file, because the reader takes a unit number and not bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = (std::filesystem::temp_directory_path() / "ed_plane_fuzz_run.txt").string();
  {
    // The inner block ends the stream's life, so the bytes are flushed before the unit is opened.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  // The model is global and outlives the call; without this, one input's data would carry into the
  // next.
  reciprocal::Viewer_Model = reciprocal::Viewer_Model_Type{};
  quellix::system::Open_Options options;
  options.status = quellix::system::File_Status::Old;
  options.action = quellix::system::File_Action::Read;
  if (quellix::system::Open_Unit(26, path, options) == 0) {
    reciprocal::Read_ED_Plane_File(26);
    quellix::system::Close_Unit(26);
  }
  ::unlink(path.c_str());
  return 0;
}

// Picture files of any content through the window kit's reader (BMP, PCX, PNG and JPEG, told
// apart by their first bytes). No window is opened: the reader builds plain images.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "picture_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = (std::filesystem::temp_directory_path() / "pictures_fuzz_run").string();
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const QImage image = kit::detail::Read_Picture(path);
  (void)image.isNull();
  ::unlink(path.c_str());
  return 0;
}

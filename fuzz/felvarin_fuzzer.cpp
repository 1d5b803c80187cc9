// The CIF converter's command file (.felvar) and buffer file (.buf) of any content: the first
// input byte picks the file. Structure files that the command file names need not exist.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "felvarin_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const bool buffer = data[0] % 2 != 0;
  const std::string path =
      (std::filesystem::temp_directory_path() / (std::string("felvarin_fuzz_run") + (buffer ? ".buf" : ".felvar")))
          .string();
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  }
  std::string error;
  if (buffer) {
    std::vector<std::string> names;
    felvarin::Read_Buffer_File(path, names, error);
  } else {
    felvarin::Request request;
    felvarin::Read_Command_File(path, request, error);
  }
  ::unlink(path.c_str());
  return 0;
}

// The magnetic space-group database of any content: an input whose first byte is even is the
// text file read by Load_Magnetic_Database_Text (from the Docs folder of a suite directory of the
// target's own); an odd one is the payload of a cache file, behind the version mark, size and
// checksum that the reader checks, so that the payload itself is what gets read.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "magnetic/magnetic_database.h"
#include "system/binary_layout.h"

namespace qm = quellix::magnetic;

namespace {

// 32-bit FNV-1a, the cache's checksum.
std::uint32_t Checksum(const std::uint8_t* data, std::size_t n) {
  std::uint32_t h = 2166136261u;
  for (std::size_t i = 0; i < n; ++i) {
    h ^= data[i];
    h *= 16777619u;
  }
  return h;
}

const std::filesystem::path& Work_Folder() {
  static const std::filesystem::path work = [] {
    const std::filesystem::path w = std::filesystem::temp_directory_path() / "magnetic_database_fuzz_run";
    std::filesystem::create_directories(w / "Docs");
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(std::filesystem::temp_directory_path() / "magnetic_database_fuzz_run", ignored);
    });
    ::setenv("TARNVALE", w.c_str(), 1);
    return w;
  }();
  return work;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::filesystem::path& work = Work_Folder();
  if (data[0] % 2 == 0) {
    {
      std::ofstream out(work / "Docs" / "magnetic_data.txt", std::ios::binary);
      out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    }
    qm::Load_Magnetic_Database_Text();
  } else {
    std::vector<unsigned char> file = {'Q', 'X', 'M', 'A', 'G', 'D', 'B', '\x1a'};
    quellix::system::Put_Little_Endian(file, static_cast<std::int32_t>(qm::MagDB_Cache_Version));
    quellix::system::Put_Little_Endian(file, static_cast<std::uint32_t>(size - 1));
    quellix::system::Put_Little_Endian(file, Checksum(data + 1, size - 1));
    file.insert(file.end(), data + 1, data + size);
    const std::string path = (work / "magnetic_data.bin").string();
    {
      std::ofstream out(path, std::ios::binary);
      out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    }
    qm::Read_Magnetic_Database_Cache(path);
  }
  qm::MagDB_Loaded = false;
  qm::Err_MagDB = false;
  return 0;
}

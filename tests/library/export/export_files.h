// Helpers of the export tests: scratch file codes, whole files as bytes, little-endian reads.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <unistd.h>

namespace quellix::exports::testing {

// A file code in a scratch folder of the running process, removed when the process ends: tests
// of one program run in parallel processes, and other builds' test runs share the temporary
// folder, so a shared fixed folder would let them overwrite each other's files.
inline std::string Scratch_Path(const std::string& name) {
  static const std::filesystem::path dir = [] {
    const std::filesystem::path d =
        std::filesystem::path(::testing::TempDir()) / ("quellix_export_" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(
          std::filesystem::path(::testing::TempDir()) / ("quellix_export_" + std::to_string(::getpid())), ignored);
    });
    return d;
  }();
  return (dir / name).string();
}

inline std::vector<unsigned char> File_Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

template <class T>
T Little_Endian_At(const std::vector<unsigned char>& bytes, std::size_t offset) {
  T value{};
  if (offset + sizeof(T) <= bytes.size()) std::memcpy(&value, bytes.data() + offset, sizeof(T));
  return value;
}

}  // namespace quellix::exports::testing

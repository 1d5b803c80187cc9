// Helpers of the export tests: a scratch folder, whole files as bytes, little-endian reads.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace quellix::exports::testing {

// Gives a test a path to write to, then loads the written file and picks numbers out by byte
// offset; failed reads come back empty or zero.
inline std::string Scratch_Path(const std::string& name) {
  const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "quellix_export_tests";
  std::filesystem::create_directories(dir);
  return (dir / name).string();
}

inline std::vector<unsigned char> File_Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that did not open gives an empty vector.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

template <class T>
T Little_Endian_At(const std::vector<unsigned char>& bytes, std::size_t offset) {
  T value{};
  // Four bytes at offset 6 of 8 would need 10, so the value stays zero; memcpy allows unaligned
  // offsets.
  if (offset + sizeof(T) <= bytes.size()) std::memcpy(&value, bytes.data() + offset, sizeof(T));
  return value;
}

}  // namespace quellix::exports::testing

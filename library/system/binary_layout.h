// Little-endian packing of numbers into byte blocks, for the binary files the suite writes.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace quellix::system {

// Appends the little-endian bytes of an arithmetic value to a byte block.
template <class T>
void Put_Little_Endian(std::vector<unsigned char>& block, T value) {
  static_assert(std::is_arithmetic_v<T>);
  unsigned char bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  if constexpr (std::endian::native == std::endian::big) {
    for (std::size_t i = 0; i < sizeof(T) / 2; ++i) std::swap(bytes[i], bytes[sizeof(T) - 1 - i]);
  }
  block.insert(block.end(), bytes, bytes + sizeof(T));
}

// Reads a little-endian value at `offset` of a byte block and advances the offset.
// Returns false (value untouched) when the block is too short.
template <class T>
bool Get_Little_Endian(const std::vector<unsigned char>& block, std::size_t& offset, T& value) {
  static_assert(std::is_arithmetic_v<T>);
  if (offset + sizeof(T) > block.size()) return false;
  unsigned char bytes[sizeof(T)];
  std::memcpy(bytes, block.data() + offset, sizeof(T));
  if constexpr (std::endian::native == std::endian::big) {
    for (std::size_t i = 0; i < sizeof(T) / 2; ++i) std::swap(bytes[i], bytes[sizeof(T) - 1 - i]);
  }
  std::memcpy(&value, bytes, sizeof(T));
  offset += sizeof(T);
  return true;
}

}  // namespace quellix::system

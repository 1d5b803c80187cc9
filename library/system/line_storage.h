// Storage on whole cache lines: a container that one thread writes while others read what lies
// next to it in memory shares no line with anything else.
#pragma once

#include <cstddef>
#include <new>
#include <vector>

namespace quellix::system {

// Bytes of a cache line on the machines the suite runs on.
constexpr std::size_t Line_Bytes = 64;

// An allocator whose blocks begin on a line and fill their last line.
template <class T>
struct Line_Allocator {
  using value_type = T;
  Line_Allocator() = default;
  template <class U>
  Line_Allocator(const Line_Allocator<U>&) noexcept {}
  static std::size_t Bytes(std::size_t n) { return (n * sizeof(T) + Line_Bytes - 1) / Line_Bytes * Line_Bytes; }
  T* allocate(std::size_t n) { return static_cast<T*>(::operator new (Bytes(n), std::align_val_t{Line_Bytes})); }
  void deallocate(T* p, std::size_t) noexcept { ::operator delete (p, std::align_val_t{Line_Bytes}); }
  template <class U>
  bool operator==(const Line_Allocator<U>&) const noexcept {
    return true;
  }
};

template <class T>
using Line_Vector = std::vector<T, Line_Allocator<T>>;

}  // namespace quellix::system

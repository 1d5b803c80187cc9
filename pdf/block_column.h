// A column of values that grows by blocks of a fixed size: tens of millions of values are
// appended without the doubling slack of a vector, nor the copy of the old storage beside the
// new one when it grows.
#pragma once

#include <bit>
#include <cstddef>
#include <vector>

namespace pelgrin {

template <class T>
class Block_Column {
 public:
  // Blocks of 64 MB: large enough that the allocator maps each from the system and gives it back
  // when the column is cleared.
  static constexpr std::size_t Block_Bits = std::bit_width((std::size_t{64} << 20) / sizeof(T)) - 1;
  static constexpr std::size_t Block = std::size_t{1} << Block_Bits;

  void push_back(T value) {
    if ((size_ & (Block - 1)) == 0) {
      // The first block grows as a vector does, so that a small column takes little room; the
      // others are sized whole.
      blocks_.emplace_back();
      if (blocks_.size() > 1) blocks_.back().reserve(Block);
    }
    blocks_.back().push_back(value);
    ++size_;
  }
  T operator[](std::size_t m) const { return blocks_[m >> Block_Bits][m & (Block - 1)]; }
  std::size_t size() const { return size_; }
  // Empties the column and gives its storage back.
  void clear() {
    blocks_.clear();
    blocks_.shrink_to_fit();
    size_ = 0;
  }

 private:
  std::vector<std::vector<T>> blocks_;
  std::size_t size_ = 0;
};

}  // namespace pelgrin

// Containers on whole cache lines: their storage shares no line with any other block of the heap,
// however small they are and whatever is allocated beside them.
#include "system/line_storage.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

using quellix::system::Line_Bytes;
using quellix::system::Line_Vector;

std::uintptr_t Address(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

// The lines [first, last] the storage of a vector of capacity c spans.
template <class V>
std::pair<std::uintptr_t, std::uintptr_t> Lines_Of(const V& v) {
  const std::uintptr_t a = Address(v.data());
  return {a / Line_Bytes, (a + v.capacity() * sizeof(typename V::value_type) - 1) / Line_Bytes};
}

TEST(LineStorage, SmallTablesShareNoLineWithTheBlocksAllocatedBesideThem) {
  // Tiny tables, each grown one entry at a time (as a table by layout grows), with small plain
  // blocks allocated and kept between every two steps: the plain blocks take the heap's smallest
  // chunks, which would otherwise lie in the tables' lines.
  std::vector<Line_Vector<std::uint8_t>> bytes(16);
  std::vector<Line_Vector<std::uint32_t>> words(16);
  std::vector<std::unique_ptr<char[]>> plain;
  for (int step = 0; step < 20; ++step) {
    for (std::size_t t = 0; t < bytes.size(); ++t) {
      bytes[t].push_back(static_cast<std::uint8_t>(step));
      plain.push_back(std::make_unique<char[]>(1 + (step + t) % 24));
      words[t].push_back(static_cast<std::uint32_t>(step * 100 + t));
      plain.push_back(std::make_unique<char[]>(8));
    }
  }
  auto check = [&](const auto& table, std::size_t t) {
    ASSERT_EQ(Address(table.data()) % Line_Bytes, 0u) << "table " << t;
    const auto [first, last] = Lines_Of(table);
    for (const auto& p : plain) {
      const std::uintptr_t line = Address(p.get()) / Line_Bytes;
      EXPECT_FALSE(line >= first && line <= last) << "a plain block lies in a line of table " << t;
    }
  };
  for (std::size_t t = 0; t < bytes.size(); ++t) {
    check(bytes[t], t);
    check(words[t], t);
    // Growing kept every value in its place.
    ASSERT_EQ(bytes[t].size(), 20u);
    for (int step = 0; step < 20; ++step) {
      EXPECT_EQ(bytes[t][step], step);
      EXPECT_EQ(words[t][step], static_cast<std::uint32_t>(step * 100 + t));
    }
  }
  // No two tables share a line either.
  std::vector<std::pair<std::uintptr_t, std::uintptr_t>> spans;
  for (std::size_t t = 0; t < bytes.size(); ++t) {
    spans.push_back(Lines_Of(bytes[t]));
    spans.push_back(Lines_Of(words[t]));
  }
  for (std::size_t a = 0; a < spans.size(); ++a)
    for (std::size_t b = a + 1; b < spans.size(); ++b)
      EXPECT_TRUE(spans[a].second < spans[b].first || spans[b].second < spans[a].first) << a << " and " << b;
}

}  // namespace

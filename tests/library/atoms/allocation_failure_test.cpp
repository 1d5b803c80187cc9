// A list of atoms that cannot be allocated: this test program fails, on request, every allocation
// above a megabyte through the replaceable global operator new.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "atoms/atom_types.h"

namespace {
std::atomic<bool> Fail_Large{false};
constexpr std::size_t Large = std::size_t{1} << 20;
}  // namespace

void* operator new(std::size_t size) {
  if (Fail_Large.load(std::memory_order_relaxed) && size > Large) throw std::bad_alloc();
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

namespace qa = quellix::atoms;

// A caller that asks for the failure gets an empty list and the flag; any other caller gets the
// exception, instead of an empty list it would fill past its end.
TEST(Atom_List_Allocation, AFailureIsReportedOrThrownAndLeavesTheListEmpty) {
  const int n = static_cast<int>(Large / sizeof(qa::Atom_Type)) + 10;
  qa::Atom_List_Type list;
  qa::Allocate_Atom_List(3, list);
  bool fail = false;
  Fail_Large = true;
  qa::Allocate_Atom_List(n, list, &fail);
  EXPECT_TRUE(fail);
  EXPECT_EQ(list.Natoms, 0);
  EXPECT_TRUE(list.Atom.empty());
  qa::Allocate_Atom_List(3, list);
  EXPECT_THROW(qa::Allocate_Atom_List(n, list), std::bad_alloc);
  Fail_Large = false;
  EXPECT_EQ(list.Natoms, 0);
  EXPECT_TRUE(list.Atom.empty());
  qa::Allocate_Atom_List(n, list, &fail);
  EXPECT_FALSE(fail);
  EXPECT_EQ(list.Natoms, n);
  EXPECT_EQ(list.Atom.size(), static_cast<std::size_t>(n));
}

}  // namespace

/*
 * Supplies the bounds-failure exit and the zero-filled blocks behind the large tables. Allocation
 * picks between an anonymous mapping and calloc by size and reports the choice through mapped;
 * clearing and releasing must be given that same flag and byte count, since they choose their
 * system call by it.
 */
#include "system/one_based.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#if defined(__unix__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace quellix {

void Index_Out_Of_Bounds(std::int64_t index, std::int64_t lower, std::int64_t upper, int axis) {
  std::fprintf(stderr, "index %lld outside %lld..%lld (axis %d)\n", static_cast<long long>(index),
               static_cast<long long>(lower), static_cast<long long>(upper), axis);
  std::fflush(stderr);
  std::abort();
}

namespace detail {

void* Allocate_Zero_Pages(std::size_t bytes, bool& mapped) {
  mapped = false;
#if defined(__unix__)
  if (bytes >= Zero_Page_Block) {
    void* block = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) throw std::bad_alloc();
    mapped = true;
    return block;
  }
#endif
  void* block = std::calloc(bytes, 1);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void Release_Zero_Pages(void* block, std::size_t bytes, bool mapped) {
#if defined(__unix__)
  if (mapped) {
    ::munmap(block, bytes);
    return;
  }
#endif
  (void)bytes;
  (void)mapped;
  std::free(block);
}

void Clear_Zero_Pages(void* block, std::size_t bytes, bool mapped) {
#if defined(__unix__)
  if (mapped) {
    // The block starts on a page; its whole pages go back, the part of the last page after them
    // is cleared in place.
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    // With 4096-byte pages, a block of 300000 bytes has whole = 299008, and the memset below
    // clears the remaining 992.
    const std::size_t whole = bytes / page * page;
    // Dropped private anonymous pages read as zeros on the next touch; if the call is refused, the
    // whole block is cleared by hand.
    if (whole > 0 && ::madvise(block, whole, MADV_DONTNEED) != 0) {
      std::memset(block, 0, bytes);
      return;
    }
    std::memset(static_cast<char*>(block) + whole, 0, bytes - whole);
    return;
  }
#endif
  (void)mapped;
  std::memset(block, 0, bytes);
}

}  // namespace detail

}  // namespace quellix

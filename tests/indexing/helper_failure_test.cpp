// A failed allocation on a helper thread of the triclinic search: it reaches the main thread,
// which throws it on to the run's caller (the program's top, which says it and ends the program
// with status 1), instead of ending the process from the helper. The allocations of this test
// program go through the replacement below, which fails every one made off the main thread while
// the test asks it to.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <thread>

#include "indexing_fixture.h"

namespace {
std::atomic<bool> Fail_Off_Main{false};
const std::thread::id Main_Thread = std::this_thread::get_id();

void* Allocate(std::size_t n) {
  if (Fail_Off_Main.load(std::memory_order_relaxed) && std::this_thread::get_id() != Main_Thread)
    throw std::bad_alloc();
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t n) { return Allocate(n); }
void* operator new[](std::size_t n) { return Allocate(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return std::malloc(n ? n : 1); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return std::malloc(n ? n : 1); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

using namespace pravik_test;

TEST(IndexingHelpers, AFailedAllocationOfAHelperReachesTheRunsCaller) {
  const fs::path dir = Fresh_Folder("helper_failure");
  fs::copy_file(fs::path(TARNVALE_TEST_DATA) / "indexing" / "kyanite_plain.prv", dir / "kyanite_plain.prv");
  const fs::path here = fs::current_path();
  fs::current_path(dir);
  ::setenv("TARNVALE_THREADS", "2", 1);
  std::string name = "pravik06", input = "kyanite_plain.prv";
  char* argv[] = {name.data(), input.data(), nullptr};
  testing::internal::CaptureStdout();
  bool failed_allocation = false;
  Fail_Off_Main.store(true);
  try {
    pravik::Run_Indexing(2, argv);
  } catch (const std::bad_alloc&) {
    failed_allocation = true;
  }
  Fail_Off_Main.store(false);
  const std::string screen = testing::internal::GetCapturedStdout();
  fs::current_path(here);
  EXPECT_TRUE(failed_allocation) << screen.substr(screen.size() > 3000 ? screen.size() - 3000 : 0);
  // The run's outputs were not put in place.
  EXPECT_FALSE(fs::exists(dir / "kyanite_plain.ind"));
  EXPECT_NE(screen.find("TRICLINIC"), std::string::npos) << screen.substr(0, 3000);
}

}  // namespace

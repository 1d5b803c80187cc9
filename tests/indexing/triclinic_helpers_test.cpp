// The helper threads of the triclinic search: a failed allocation of a helper reaches the main
// thread, which throws it on to the run's caller (the program's top, which says it and ends the
// program with status 1), instead of ending the process from the helper; and a walk whose leaves
// pass the memory a helper may keep for the main thread is walked again there, with the same
// results. The allocations of this test program go through the replacement below, which fails
// every one made off the main thread while a test asks it to.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <sstream>
#include <string>
#include <thread>

#include "indexing_fixture.h"
#include "search/triclinic_search.h"
#include "../common/sanitized.h"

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
  // What the program's top does after such a run: its units closed, its outputs left out.
  quellix::system::Close_All_Units();
  quellix::system::Discard_Pending_Outputs(pravik::Run_Outputs);
  fs::current_path(here);
  EXPECT_TRUE(failed_allocation) << screen.substr(screen.size() > 3000 ? screen.size() - 3000 : 0);
  // The run's outputs were not put in place.
  EXPECT_FALSE(fs::exists(dir / "kyanite_plain.ind"));
  EXPECT_NE(screen.find("TRICLINIC"), std::string::npos) << screen.substr(0, 3000);
}

// The outputs of an in-process run of a list of tests/data/indexing, the search times left out.
std::string Run_In_Process(const std::string& name, const std::string& folder, std::string* listing = nullptr) {
  const fs::path dir = Fresh_Folder(folder);
  fs::copy_file(fs::path(TARNVALE_TEST_DATA) / "indexing" / (name + ".prv"), dir / (name + ".prv"));
  const fs::path here = fs::current_path();
  fs::current_path(dir);
  std::string program = "pravik06", input = name + ".prv";
  char* argv[] = {program.data(), input.data(), nullptr};
  testing::internal::CaptureStdout();
  const int status = pravik::Run_Indexing(2, argv);
  const std::string screen = testing::internal::GetCapturedStdout();
  fs::current_path(here);
  std::string all = "status " + std::to_string(status) + "\n";
  const auto add = [&](const std::string& title, const std::string& text) {
    std::istringstream in(text);
    all += "== " + title + "\n";
    for (std::string line; std::getline(in, line);)
      if (line.find(" SEC") == std::string::npos) all += line + "\n";
  };
  add("screen", screen);
  for (const std::string& file : {name + ".ind", name + ".ord", name + ".ucp"}) add(file, Read(dir / file));
  if (listing != nullptr) *listing = Read(dir / (name + ".ind"));
  return all;
}

TEST(IndexingHelpers, StepsWalkedAgainOnTheMainThreadGiveTheSameResults) {
  ::setenv("TARNVALE_THREADS", "4", 1);
  const std::string kept = Run_In_Process("kyanite", "leaves_kept");
  // Every walk that keeps a leaf passes the bound: each of those steps is walked on the main thread.
  const long long bound = pravik::triclinic::Walk_Leaf_Bytes_Bound;
  pravik::triclinic::Walk_Leaf_Bytes_Bound = 1;
  const std::string walked_again = Run_In_Process("kyanite", "leaves_walked_again");
  pravik::triclinic::Walk_Leaf_Bytes_Bound = bound;
  EXPECT_NE(kept.find("TRICLINIC"), std::string::npos);
  EXPECT_NE(kept.find("status 0"), std::string::npos) << kept.substr(0, 2000);
  EXPECT_EQ(kept, walked_again);
}

// The passes of a zero-point search take turns in shares of their triclinic boxes. Low albite's
// noisy lines without a zero error: the chance shift's pass and the pass without a shift, which
// finds the cell, taken in shares of 20,000 boxes (some twenty turns, the finding hypothesis set
// aside and taken up again) list the solution, its counters and its table row as the default
// share does, and give the same outputs on one thread and on four.
TEST(IndexingHelpers, PassesTakingTurnsListWhatTheirWholeSearchesList) {
  if (quellix::testing_support::Sanitized_Build) GTEST_SKIP() << "the turns are left to the optimised build";
  const long long first_share = pravik::First_Share_Boxes;
  ::setenv("TARNVALE_THREADS", "4", 1);
  std::string whole_listing, turns_listing, one_listing;
  const std::string whole = Run_In_Process("low_albite_noisy_unshifted", "turns_whole", &whole_listing);
  pravik::First_Share_Boxes = 20000;
  const std::string turns = Run_In_Process("low_albite_noisy_unshifted", "turns_small", &turns_listing);
  ::setenv("TARNVALE_THREADS", "1", 1);
  const std::string one_thread = Run_In_Process("low_albite_noisy_unshifted", "turns_one_thread", &one_listing);
  pravik::First_Share_Boxes = first_share;
  ::unsetenv("TARNVALE_THREADS");
  EXPECT_NE(whole.find("status 0"), std::string::npos) << whole.substr(0, 2000);
  EXPECT_EQ(turns, one_thread);
  // Many turns, within a hypothesis too.
  std::size_t taken_up = 0;
  for (std::size_t at = turns_listing.find("TAKEN UP AGAIN AFTER"); at != std::string::npos;
       at = turns_listing.find("TAKEN UP AGAIN AFTER", at + 1))
    ++taken_up;
  EXPECT_GE(taken_up, 10u);
  // From the solution's heading on (its block, the counters of its hypothesis, the end of the
  // search), and the table: the same with any share.
  const auto from_solution = [](const std::string& listing) {
    const std::size_t at = listing.find("T R I C L I N I C    S Y S T E M");
    std::string out;
    std::istringstream in(at == std::string::npos ? std::string() : listing.substr(at));
    for (std::string line; std::getline(in, line);)
      if (line.find(" SEC") == std::string::npos) out += line + "\n";
    return out;
  };
  EXPECT_FALSE(from_solution(whole_listing).empty());
  EXPECT_EQ(from_solution(whole_listing), from_solution(turns_listing));
  const auto table = [](const std::string& outputs) {
    return outputs.substr(outputs.find("== low_albite_noisy_unshifted.ucp"));
  };
  EXPECT_EQ(table(whole), table(turns));
  EXPECT_NE(table(turns).find("Tricl."), std::string::npos) << table(turns);
}

}  // namespace

// The threads of the peak search: every item of a job run once, in chunks no smaller than asked,
// whatever the number of threads; an exception of one chunk thrown again in the caller, the
// threads still at work after it; a job of no items never called.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "fourier_threads.h"

namespace {

struct Job_Case {
  int threads;
  std::size_t items, least;
};

class Block_Threads_Cases : public ::testing::TestWithParam<Job_Case> {};

TEST_P(Block_Threads_Cases, EveryItemRunsOnceInChunksOfAtLeastTheLeast) {
  const Job_Case c = GetParam();
  fourier::Block_Threads threads(c.threads);
  ASSERT_EQ(threads.Count(), c.threads);
  // Twice on the same threads: the second job must not see the first's chunks.
  for (int round = 0; round < 2; ++round) {
    std::vector<std::atomic<int>> runs(c.items);
    std::mutex lock;
    std::vector<std::pair<std::size_t, std::size_t>> chunks;
    threads.Run(c.items, c.least, [&](std::size_t from, std::size_t to) {
      {
        std::lock_guard<std::mutex> guard(lock);
        chunks.emplace_back(from, to);
      }
      for (std::size_t i = from; i < to; ++i) ++runs[i];
    });
    for (std::size_t i = 0; i < c.items; ++i) ASSERT_EQ(runs[i].load(), 1) << "item " << i;
    for (const auto& [from, to] : chunks) {
      EXPECT_LT(from, to);
      EXPECT_GE(to - from, std::min(c.least, c.items)) << "chunk " << from << ".." << to;
    }
    if (c.threads == 1) {
      EXPECT_EQ(chunks.size(), 1u);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Jobs, Block_Threads_Cases,
                         ::testing::Values(Job_Case{1, 1000, 1}, Job_Case{2, 1, 1}, Job_Case{2, 3, 1},
                                           Job_Case{4, 7, 8},         // fewer items than the least chunk
                                           Job_Case{4, 17, 8},        // two chunks and a part of one
                                           Job_Case{4, 4096, 4},      // a batch of the seed runs
                                           Job_Case{7, 16384, 1},     // the columns of a 128^2 plane
                                           Job_Case{8, 195003, 1024}  // the seeds of a 128^3 map
                                           ),
                         [](const ::testing::TestParamInfo<Job_Case>& info) {
                           return std::to_string(info.param.threads) + "_threads_" + std::to_string(info.param.items) +
                                  "_items_least_" + std::to_string(info.param.least);
                         });

TEST(Block_Threads, AnExceptionOfOneChunkIsThrownAgainInTheCaller) {
  for (const int count : {1, 2, 4, 7}) {
    fourier::Block_Threads threads(count);
    for (const std::size_t bad : {std::size_t{0}, std::size_t{500}, std::size_t{999}}) {
      std::atomic<int> calls{0};
      try {
        threads.Run(1000, 1, [&](std::size_t from, std::size_t to) {
          ++calls;
          if (from <= bad && bad < to) throw std::runtime_error("item " + std::to_string(bad));
        });
        ADD_FAILURE() << "no exception on " << count << " threads, item " << bad;
      } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "item " + std::to_string(bad)) << count << " threads";
      }
      EXPECT_GE(calls.load(), 1);
      // The threads take the next job whole.
      std::atomic<std::size_t> sum{0};
      threads.Run(1000, 1, [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) sum += i;
      });
      EXPECT_EQ(sum.load(), 999u * 1000u / 2) << count << " threads, after item " << bad;
    }
  }
}

TEST(Block_Threads, AJobOfNoItemsIsNeverCalled) {
  for (const int count : {1, 4}) {
    fourier::Block_Threads threads(count);
    bool called = false;
    threads.Run(0, 1, [&](std::size_t, std::size_t) { called = true; });
    EXPECT_FALSE(called) << count << " threads";
  }
}

}  // namespace

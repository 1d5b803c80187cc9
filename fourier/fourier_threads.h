// Threads that share the work of the peak search: the items of a job in contiguous blocks, one
// block to a thread, each item computed alone, so that what the job gives is the same on any
// number of threads.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace fourier {

class Block_Threads {
 public:
  // The caller's thread and `count` - 1 kept ones (at least the caller's).
  explicit Block_Threads(int count);
  ~Block_Threads();
  Block_Threads(const Block_Threads&) = delete;
  Block_Threads& operator=(const Block_Threads&) = delete;
  int Count() const { return static_cast<int>(workers_.size()) + 1; }
  // Runs job(first, last) on the blocks of [0, items), at least `least` items a block where there
  // are that many, and returns when every block has returned; an exception one threw is thrown
  // again here.
  void Run(std::size_t items, std::size_t least, const std::function<void(std::size_t, std::size_t)>& job);

 private:
  void Work(std::size_t index);
  std::vector<std::thread> workers_;
  std::mutex lock_;
  std::condition_variable start_, done_;
  const std::function<void(std::size_t, std::size_t)>* job_ = nullptr;
  std::vector<std::pair<std::size_t, std::size_t>> blocks_;
  std::size_t generation_ = 0, running_ = 0;
  bool stop_ = false;
  std::exception_ptr error_;
};

// The threads of a search: TARNVALE_THREADS or the cores the process may run on, at most 16.
int Peak_Search_Threads();

}  // namespace fourier

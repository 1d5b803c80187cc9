// Threads that share the work of the peak search: the items of a job in chunks of contiguous
// items, handed out in turn to whichever thread is free, each item computed alone, so that what
// the job gives is the same on any number of threads while items of unequal cost keep every
// thread busy.
#pragma once

#include <atomic>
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
  // Runs job(first, last) on chunks of [0, items) that together hold every item once, at least
  // `least` items a chunk where there are that many and a few chunks to a thread, and returns
  // when every chunk has returned. After a chunk throws no further one is begun, and the
  // exception of the first chunk (in item order) that threw is thrown again here.
  void Run(std::size_t items, std::size_t least, const std::function<void(std::size_t, std::size_t)>& job);

 private:
  void Work();
  void Take_Chunks();
  std::vector<std::thread> workers_;
  std::mutex lock_;
  std::condition_variable start_, done_;
  // The job of the present Run: its chunks, the next to hand out, the first that threw.
  const std::function<void(std::size_t, std::size_t)>* job_ = nullptr;
  std::size_t items_ = 0, chunks_ = 0;
  std::atomic<std::size_t> next_{0};
  std::size_t failed_chunk_ = 0;
  std::exception_ptr error_;
  std::size_t generation_ = 0, running_ = 0;
  bool stop_ = false;
};

// The threads of a search: TARNVALE_THREADS or the cores the process may run on, at most 16.
int Peak_Search_Threads();

}  // namespace fourier

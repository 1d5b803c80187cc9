// Threads that share the work of the peak search, chunk by chunk.
#include "fourier_threads.h"

#include <algorithm>
#include <utility>

#include "system/threads.h"

namespace fourier {

namespace {

// Chunks to a thread: enough that a thread given costly items is not waited for long, few enough
// that a job's cost per chunk (a buffer, a start) stays small beside its items'.
constexpr std::size_t Chunks_Per_Thread = 8;

}  // namespace

Block_Threads::Block_Threads(int count) {
  for (int t = 1; t < count; ++t) workers_.emplace_back([this] { Work(); });
}

Block_Threads::~Block_Threads() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    stop_ = true;
  }
  start_.notify_all();
  for (auto& w : workers_) w.join();
}

void Block_Threads::Take_Chunks() {
  for (;;) {
    const std::size_t c = next_.fetch_add(1, std::memory_order_relaxed);
    if (c >= chunks_) return;
    try {
      (*job_)(items_ * c / chunks_, items_ * (c + 1) / chunks_);
    } catch (...) {
      next_.store(chunks_, std::memory_order_relaxed);  // no chunk begun after
      std::lock_guard<std::mutex> guard(lock_);
      if (!error_ || c < failed_chunk_) {
        error_ = std::current_exception();
        failed_chunk_ = c;
      }
    }
  }
}

void Block_Threads::Work() {
  std::size_t seen = 0;
  for (;;) {
    {
      std::unique_lock<std::mutex> hold(lock_);
      start_.wait(hold, [&] { return stop_ || generation_ != seen; });
      if (stop_) return;
      seen = generation_;
    }
    Take_Chunks();
    std::lock_guard<std::mutex> guard(lock_);
    if (--running_ == 0) done_.notify_one();
  }
}

void Block_Threads::Run(std::size_t items, std::size_t least,
                        const std::function<void(std::size_t, std::size_t)>& job) {
  if (items == 0) return;
  // Chunks of as nearly equal size as may be, none smaller than `least` or the share that gives
  // each thread Chunks_Per_Thread of them.
  const std::size_t threads = static_cast<std::size_t>(Count());
  const std::size_t size = std::max(std::max<std::size_t>(least, 1),
                                    (items + threads * Chunks_Per_Thread - 1) / (threads * Chunks_Per_Thread));
  const std::size_t chunks = items / size;
  if (threads == 1 || chunks <= 1) {
    job(0, items);
    return;
  }
  {
    std::lock_guard<std::mutex> guard(lock_);
    job_ = &job;
    items_ = items;
    chunks_ = chunks;
    next_.store(0, std::memory_order_relaxed);
    error_ = nullptr;
    running_ = workers_.size();
    ++generation_;
  }
  start_.notify_all();
  Take_Chunks();
  std::unique_lock<std::mutex> hold(lock_);
  done_.wait(hold, [&] { return running_ == 0; });
  job_ = nullptr;
  if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
}

int Peak_Search_Threads() { return std::clamp(quellix::system::Machine_Thread_Count(), 1, 16); }

}  // namespace fourier

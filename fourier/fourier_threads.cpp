// Threads that share the work of the peak search, block by block.
#include "fourier_threads.h"

#include <algorithm>

#include "system/threads.h"

namespace fourier {

Block_Threads::Block_Threads(int count) {
  for (int t = 1; t < count; ++t) workers_.emplace_back([this, t] { Work(static_cast<std::size_t>(t)); });
}

Block_Threads::~Block_Threads() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    stop_ = true;
  }
  start_.notify_all();
  for (auto& w : workers_) w.join();
}

void Block_Threads::Work(std::size_t index) {
  std::size_t seen = 0;
  for (;;) {
    std::unique_lock<std::mutex> hold(lock_);
    start_.wait(hold, [&] { return stop_ || generation_ != seen; });
    if (stop_) return;
    seen = generation_;
    const auto block = index < blocks_.size() ? blocks_[index] : std::pair<std::size_t, std::size_t>{0, 0};
    const auto* job = job_;
    hold.unlock();
    if (block.first < block.second) {
      try {
        (*job)(block.first, block.second);
      } catch (...) {
        std::lock_guard<std::mutex> guard(lock_);
        if (!error_) error_ = std::current_exception();
      }
    }
    hold.lock();
    if (--running_ == 0) done_.notify_one();
  }
}

void Block_Threads::Run(std::size_t items, std::size_t least,
                        const std::function<void(std::size_t, std::size_t)>& job) {
  if (items == 0) return;
  const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(Count()),
                                                  std::max<std::size_t>(1, items / std::max<std::size_t>(least, 1)));
  if (count <= 1) {
    job(0, items);
    return;
  }
  {
    std::lock_guard<std::mutex> guard(lock_);
    blocks_.assign(workers_.size() + 1, {0, 0});
    for (std::size_t b = 0; b < count; ++b) blocks_[b] = {items * b / count, items * (b + 1) / count};
    job_ = &job;
    error_ = nullptr;
    running_ = workers_.size();
    ++generation_;
  }
  start_.notify_all();
  std::exception_ptr mine;
  try {
    job(blocks_[0].first, blocks_[0].second);
  } catch (...) {
    mine = std::current_exception();
  }
  std::unique_lock<std::mutex> hold(lock_);
  done_.wait(hold, [&] { return running_ == 0; });
  if (mine) std::rethrow_exception(mine);
  if (error_) std::rethrow_exception(error_);
}

int Peak_Search_Threads() { return std::clamp(quellix::system::Machine_Thread_Count(), 1, 16); }

}  // namespace fourier

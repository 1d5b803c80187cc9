// The threads kept for the sweeps of a run: their count, the pool whose threads take a sweep's
// jobs and, one at a time, a task beside them, and the jobs in blocks and ranges.
#include "cycle/sweep_threads.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "system/threads.h"

namespace tarnvale {

namespace {

constexpr auto Spin_Time = std::chrono::microseconds(1000);
constexpr auto Busy_Spin_Time = std::chrono::microseconds(50);

void Pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// True when ready() came true within Spin_Time (see Sweep_Pool).
template <class Ready>
bool Watch(Ready ready) {
  const auto start = std::chrono::steady_clock::now();
  const auto busy_until = start + Busy_Spin_Time, until = start + Spin_Time;
  for (;;) {
    for (int j = 0; j < 64; ++j) {
      if (ready()) return true;
      Pause();
    }
    const auto now = std::chrono::steady_clock::now();
    if (now >= until) return ready();
    if (now >= busy_until) std::this_thread::yield();
  }
}

// Threads kept for the sweeps of a run: each keeps its own point state and the divergence
// set-ups of the reflections it met, from sweep to sweep. A cycle hands its threads a job
// several times within a few milliseconds, the serial work between two of them lasting up to a
// few hundred microseconds, so a thread that has finished one watches for the next for a moment
// (Spin_Time) before it sleeps, and the run's thread watches for the last job's end the same
// way: a sleeping thread takes tens of microseconds to wake, and the run's thread pays for
// waking the others. Past the first Busy_Spin_Time a watching thread yields its core between
// looks, so that on a loaded machine the watch gives way to the work of others. What the jobs
// compute does not depend on whether a thread watched or slept. A task beside the jobs (the
// cycle listing, written while the others compute the phase R-factors) goes to the kept thread
// that the jobs meanwhile leave out: it comes from the last job still watching, where a thread
// of its own would mostly have slept since its last task, a cycle before. Where that thread has
// not taken the task up by the time the run's thread asks for its end (the machine's load
// keeping it away), the run's thread does it itself.
class Sweep_Pool {
 public:
  // Runs job(0) on this thread and job(1) .. job(count - 1) on kept threads, and returns when
  // all have returned. With every false, a job that takes its work from a queue until it is
  // empty: the kept threads that have not come to it by the time job(0) returns (a thread the
  // machine's load keeps away, or one still waking) leave it, there being no work left for
  // them, and the job ends with those that came.
  void Run(int count, const std::function<void(int)>& job, bool every = true) {
    Keep_Threads(count - 1);
    job_ = &job;
    const std::uint64_t handover = Next_Handover(handover_.load(std::memory_order_relaxed), count - 1);
    seats_.store(Seats(handover >> Count_Bits, count - 1, 0), std::memory_order_relaxed);
    {
      // Under the lock, so that a thread about to sleep either sees the new job or is woken.
      std::lock_guard<std::mutex> guard(lock_);
      handover_.store(handover, std::memory_order_release);
    }
    start_.notify_all();
    job(0);
    if (!every) seats_.fetch_and(~(Seat_Mask << Seat_Bits), std::memory_order_acq_rel);  // no one joins now
    auto ended = [&] { return (seats_.load(std::memory_order_acquire) & Free_And_Busy) == 0; };
    if (!Watch(ended)) {
      std::unique_lock<std::mutex> guard(lock_);
      done_.wait(guard, ended);
    }
    job_ = nullptr;
  }

  // Hands task to kept thread id, which no job takes up until Finish_Side has returned, and
  // returns at once.
  void Start_Side(int id, const std::function<void()>& task) {
    Keep_Threads(id);
    side_id_.store(id, std::memory_order_relaxed);
    side_task_ = &task;
    side_error_ = nullptr;
    side_done_.store(false, std::memory_order_relaxed);
    const std::uint64_t serial = side_handover_.load(std::memory_order_relaxed) + 1;
    // Released, so that whichever thread takes the task sees it.
    side_open_.store(serial, std::memory_order_release);
    {
      std::lock_guard<std::mutex> guard(lock_);
      side_handover_.store(serial, std::memory_order_release);
    }
    start_.notify_all();
  }
  // The task done here unless its thread has taken it up, else its end waited for; what it
  // threw is thrown again.
  void Finish_Side() {
    if (Take_Side(side_handover_.load(std::memory_order_relaxed))) {
      const std::function<void()>& task = *side_task_;
      side_task_ = nullptr;
      task();
      return;
    }
    auto finished = [&] { return side_done_.load(std::memory_order_acquire); };
    if (!Watch(finished)) {
      std::unique_lock<std::mutex> guard(lock_);
      side_end_.wait(guard, finished);
    }
    side_task_ = nullptr;
    if (side_error_) std::rethrow_exception(std::exchange(side_error_, nullptr));
  }

 private:
  void Keep_Threads(int kept) {
    while (static_cast<int>(threads_.size()) < kept) {
      const int id = static_cast<int>(threads_.size()) + 1;
      threads_.emplace_back([this, id] { Loop(id); });
    }
  }
  // The handover word: the job's serial number above, the number of kept threads it takes below.
  static constexpr int Count_Bits = 20;
  static std::uint64_t Next_Handover(std::uint64_t last, int active) {
    return ((last >> Count_Bits) + 1) << Count_Bits | static_cast<std::uint64_t>(active);
  }
  // The seats of the job: its serial number (that of the handover, its low bits) above, the kept
  // threads that may still take it up in the middle, those at work on it below. A thread takes
  // a seat of the job it was handed only, and once.
  static constexpr int Seat_Bits = 20;
  static constexpr std::uint64_t Seat_Mask = (std::uint64_t{1} << Seat_Bits) - 1;
  static constexpr std::uint64_t Free_And_Busy = (std::uint64_t{1} << (2 * Seat_Bits)) - 1;
  static std::uint64_t Seats(std::uint64_t serial, int free, int busy) {
    return serial << (2 * Seat_Bits) | static_cast<std::uint64_t>(free) << Seat_Bits | static_cast<std::uint64_t>(busy);
  }
  // Takes a free seat of the job of the given serial number; false when it has none left (or
  // a later job has come).
  bool Take_Seat(std::uint64_t serial) {
    const std::uint64_t own = serial & ((std::uint64_t{1} << (64 - 2 * Seat_Bits)) - 1);
    std::uint64_t s = seats_.load(std::memory_order_acquire);
    for (;;) {
      if (s >> (2 * Seat_Bits) != own || ((s >> Seat_Bits) & Seat_Mask) == 0) return false;
      if (seats_.compare_exchange_weak(s, s - (std::uint64_t{1} << Seat_Bits) + 1, std::memory_order_acq_rel))
        return true;
    }
  }
  void Loop(int id) {
    std::uint64_t seen = 0, side_seen = 0;
    for (;;) {
      auto fresh = [&] {
        return handover_.load(std::memory_order_acquire) != seen ||
               side_handover_.load(std::memory_order_acquire) != side_seen;
      };
      if (!Watch(fresh)) {
        std::unique_lock<std::mutex> guard(lock_);
        start_.wait(guard, fresh);
      }
      if (const std::uint64_t side = side_handover_.load(std::memory_order_acquire); side != side_seen) {
        side_seen = side;
        // A thread late for an earlier task takes a later one only with that one's handover.
        if (id == side_id_.load(std::memory_order_relaxed) && Take_Side(side)) Run_Side();
        continue;
      }
      seen = handover_.load(std::memory_order_acquire);
      const int active = static_cast<int>(seen & ((std::uint64_t{1} << Count_Bits) - 1));
      // job_ stays as it is until every thread at work on the job has returned.
      if (id > active || !Take_Seat(seen >> Count_Bits)) continue;
      (*job_)(id);
      if (((seats_.fetch_sub(1, std::memory_order_acq_rel) - 1) & Free_And_Busy) == 0) {
        std::lock_guard<std::mutex> guard(lock_);
        done_.notify_all();
      }
    }
  }
  // Takes the task of the given handover; false when it has been taken (or a later one handed
  // over).
  bool Take_Side(std::uint64_t serial) {
    return side_open_.compare_exchange_strong(serial, 0, std::memory_order_acq_rel);
  }
  void Run_Side() {
    try {
      (*side_task_)();
    } catch (...) {
      side_error_ = std::current_exception();
    }
    {
      std::lock_guard<std::mutex> guard(lock_);
      side_done_.store(true, std::memory_order_release);
    }
    side_end_.notify_one();
  }
  std::vector<std::thread> threads_;
  std::mutex lock_;
  std::condition_variable start_, done_, side_end_;
  const std::function<void(int)>* job_ = nullptr;
  std::atomic<std::uint64_t> handover_{0};
  std::atomic<std::uint64_t> seats_{0};
  // The task beside and the kept thread that takes it, set before its handover.
  const std::function<void()>* side_task_ = nullptr;
  std::atomic<int> side_id_{0};
  std::exception_ptr side_error_;
  // The number of the last task handed over, and that of the task not yet taken (0: none).
  std::atomic<std::uint64_t> side_handover_{0}, side_open_{0};
  std::atomic<bool> side_done_{false};
};

// The sweep's threads.
struct Thread_State {
  // The count asked by Set_Sweep_Threads (0: the machine's).
  int Requested = 0;
  // Never destroyed: a run may end (std::exit) from any thread, with the kept threads waiting. A
  // child forked from the run (a test's death test) has none of the kept threads: it makes a pool
  // of its own at its first job, the parent's left as it was.
  Sweep_Pool* Pool = nullptr;  // the run's thread only
  // Threads of the sweep's count taken by a task beside the run's thread (Run_Beside).
  int Beside = 0;
};
Thread_State Threads;

Sweep_Pool& Pool() {
  static const bool watched = pthread_atfork(nullptr, nullptr, [] { Threads.Pool = nullptr; }) == 0;
  (void)watched;
  if (Threads.Pool == nullptr) Threads.Pool = new Sweep_Pool;
  return *Threads.Pool;
}

}  // namespace

void Run_Beside(const std::function<void()>& side, const std::function<void()>& main) {
  if (Sweep_Thread_Count() < 2) {
    side();
    main();
    return;
  }
  // The kept thread that the jobs of main() leave out, their count one fewer.
  Pool().Start_Side(Sweep_Thread_Count() - 1, side);
  ++Threads.Beside;
  std::exception_ptr error;
  try {
    main();
  } catch (...) {
    error = std::current_exception();
  }
  --Threads.Beside;
  try {
    Pool().Finish_Side();
  } catch (...) {
    if (!error) error = std::current_exception();
  }
  if (error) std::rethrow_exception(error);
}

void Run_Sweep_Queue(int count, const std::function<void(int)>& job) {
  if (count <= 1) {
    job(0);
    return;
  }
  Pool().Run(count, job, false);
}

int Sweep_Thread_Count() {
  const int count = Threads.Requested > 0 ? Threads.Requested : quellix::system::Machine_Thread_Count();
  return std::max(count - Threads.Beside, 1);
}

void Set_Sweep_Threads(int threads) { Threads.Requested = std::max(threads, 0); }

void Run_Sweep_Threads(int count, const std::function<void(int)>& job) {
  if (count <= 1) {
    job(0);
    return;
  }
  Pool().Run(count, job);
}

void Run_Sweep_Ranges(int first, int last, int size, const std::function<void(int, int)>& range) {
  if (last < first || size < 1) return;
  Run_Sweep_Blocks((last - first) / size + 1, [&](int b) {
    const int from = first + b * size;
    range(from, std::min(last, from + (size - 1)));
  });
}

void Run_Sweep_Blocks(int blocks, const std::function<void(int)>& block) {
  if (blocks < 1) return;
  std::atomic<int> next{0};
  std::mutex lock;
  std::exception_ptr error;
  const std::function<void(int)> job = [&](int) {
    try {
      for (int b = next.fetch_add(1); b < blocks; b = next.fetch_add(1)) block(b);
    } catch (...) {
      next = blocks;
      std::lock_guard<std::mutex> guard(lock);
      if (!error) error = std::current_exception();
    }
  };
  // The kept thread at a task beside (Run_Beside) takes blocks too once its task is done, so
  // that no more threads work at once than the sweeps' count.
  Run_Sweep_Queue(std::min(Sweep_Thread_Count() + Threads.Beside, blocks), job);
  if (error) std::rethrow_exception(error);
}

}  // namespace tarnvale

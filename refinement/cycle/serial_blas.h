// The cycle's calls of OpenBLAS run on the thread that makes them, so that their results do not
// depend on the library's own threads; the sweep's threads may call it at once.
#pragma once

#include <cblas.h>

#include <mutex>

namespace tarnvale {

// Tells the library once to keep every call on the calling thread. A build of the library
// without threads (openblas_get_parallel() 0) shares its work buffers between calls: it takes one
// call at a time, under the lock this returns.
inline std::mutex* Blas_Call_Lock() {
  static std::mutex lock;
  static const bool shared_buffers = [] {
    openblas_set_num_threads(1);
    return openblas_get_parallel() != 1;
  }();
  return shared_buffers ? &lock : nullptr;
}

// Holds Blas_Call_Lock() (when there is one) for the scope of a call.
class Blas_Call {
 public:
  Blas_Call() : lock_(Blas_Call_Lock()) {
    if (lock_) lock_->lock();
  }
  ~Blas_Call() {
    if (lock_) lock_->unlock();
  }
  Blas_Call(const Blas_Call&) = delete;
  Blas_Call& operator=(const Blas_Call&) = delete;

 private:
  std::mutex* lock_;
};

}  // namespace tarnvale

// The derivative vector of one point with the list of the parameters it touches, so that the
// normal-matrix update of the point visits only the non-zero derivatives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "system/one_based.h"

namespace tarnvale {

struct Point_Derivatives {
  float* value = nullptr;                   // DERIV(0..MaxPARAM), dense (the run array's storage)
  std::vector<int> index;                   // parameter numbers touched at this point, in order met
  quellix::Slot_Vector<std::uint8_t> mark;  // parameters 1..max_param: 1 for the numbers in index

  // Sizes the marks for parameters 1..max_param and binds the dense vector (once per run).
  void Bind(float* dense, int max_param) {
    value = dense;
    index.clear();
    index.reserve(max_param + 1);
    mark.Resize(max_param, 0);
  }
  // DERIV(q) += v for a refined parameter q (1..max_param); other numbers are ignored.
  void Add(int q, float v) {
    if (q <= 0 || q >= static_cast<int>(mark.size())) return;  // the storage size: one test fewer than Last()
    if (!mark[q]) {
      mark[q] = 1;
      index.push_back(q);
    }
    value[q] += v;
  }
  // Add(e.q, e.value * factor[e.kind]) for each of n entries in turn (a reflection's derivative
  // row), with the storage held in locals: a store through the marks may alias anything, and
  // would otherwise make every step load the vectors again.
  template <class Entry, class Factors>
  void Add_Row(const Entry* e, std::size_t n, const Factors& factor) {
    float* v = value;
    std::uint8_t* mk = mark.data();
    const int last = mark.Last();
    for (std::size_t j = 0; j < n; ++j) {
      const int q = e[j].q;
      const float d = e[j].value * factor[e[j].kind];
      if (q <= 0 || q > last) continue;
      if (!mk[q]) {
        mk[q] = 1;
        index.push_back(q);
      }
      v[q] += d;
    }
  }
  // Back to zero for the next point: only the touched entries are cleared.
  void Clear() {
    for (int q : index) {
      value[q] = 0.0f;
      mark[q] = 0;
    }
    index.clear();
  }
};

// The accumulator of the profile sums, one per thread: the run's thread binds it to DERIV, a
// thread of a parallel sweep to storage of its own.
inline thread_local Point_Derivatives Point_Deriv;

}  // namespace tarnvale

// The derivative vector of one point with the list of the parameters it touches, so that the
// normal-matrix update of the point visits only the non-zero derivatives.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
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
    layouts.reserve(64);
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
  // The same for a row packed in runs: run r adds values[r.first + t] * factor[r.kind] to
  // DERIV(r.q + t), t < r.count, the marks of a run tested 32 and 8 at a time and its values added
  // in one loop (each one multiply and one add, as Add_Row). The marks are 0 or 1: four words
  // of them AND to all ones only when all 32 are set.
  template <class Run, class Factors>
  void Add_Runs(const Run* runs, std::size_t n, const float* values, const Factors& factor) {
    float* v = value;
    std::uint8_t* mk = mark.data();
    const int last = mark.Last();
    for (std::size_t j = 0; j < n; ++j) {
      const int q = runs[j].q;
      const int count = static_cast<int>(runs[j].count);
      const float f = factor[runs[j].kind];
      const float* src = values + runs[j].first;
      const int end = std::min(q + count - 1, last);  // numbers past the storage are ignored
      int t = q;
      constexpr std::uint64_t ones = 0x0101010101010101ull;  // eight marks set
      for (; t + 31 <= end; t += 32) {
        std::uint64_t words[4];
        std::memcpy(words, mk + t, sizeof words);
        if ((words[0] & words[1] & words[2] & words[3]) == ones) continue;
        for (int s = t; s < t + 32; ++s) Mark(mk, s);
      }
      for (; t + 7 <= end; t += 8) {
        std::uint64_t eight;
        std::memcpy(&eight, mk + t, sizeof eight);
        if (eight == ones) continue;
        for (int s = t; s < t + 8; ++s) Mark(mk, s);
      }
      for (; t <= end; ++t) Mark(mk, t);
      float* dst = v + q;
      for (int s = 0; s <= end - q; ++s) dst[s] += src[s] * f;
    }
  }
  // The same for a row laid out in blocks over DERIV(q0 ..) (CW_Ring_Slot::Block): block j adds
  // values[t] * factor[b[j].kind] to DERIV(q0 + b[j].offset + t), t < 4 b[j].quads, its values
  // following those of the blocks before; a number the row lacks adds a 0, which leaves a sum
  // begun at +0 as it is. The numbers of the row (marks, in their order) are marked at the first
  // row of their layout at this point. False, with nothing added, where a block's factor is not
  // finite (0 times it would not be 0) or the span passes the storage: add the runs instead.
  template <class Block, class Factors>
  bool Add_Blocks(int layout, const std::vector<int>& marks, int q0, int span, const Block* b, std::size_t nb,
                  const float* values, const Factors& factor) {
    if (q0 + span - 1 > mark.Last()) return false;
    for (std::size_t j = 0; j < nb; ++j)
      if (!std::isfinite(factor[b[j].kind])) return false;
    if (std::find(layouts.begin(), layouts.end(), layout) == layouts.end()) {
      std::uint8_t* mk = mark.data();
      for (int q : marks) Mark(mk, q);
      layouts.push_back(layout);
    }
    typedef float Quad __attribute__((vector_size(16)));
    float* dst = value + q0;
    for (std::size_t j = 0; j < nb; ++j) {
      const float f = factor[b[j].kind];
      const Quad fq = {f, f, f, f};
      float* d = dst + b[j].offset;
      for (int t = 0; t < b[j].quads; ++t, d += 4, values += 4) {
        Quad x, y;
        std::memcpy(&x, values, sizeof x);
        std::memcpy(&y, d, sizeof y);
        y += x * fq;
        std::memcpy(d, &y, sizeof y);
      }
    }
    return true;
  }
  // Back to zero for the next point: only the touched entries are cleared.
  void Mark(std::uint8_t* mk, int q) {
    if (!mk[q]) {
      mk[q] = 1;
      index.push_back(q);
    }
  }
  void Clear() {
    for (int q : index) {
      value[q] = 0.0f;
      mark[q] = 0;
    }
    index.clear();
    layouts.clear();
  }
  std::vector<int> layouts;  // the layouts whose numbers are marked at this point
};

// The accumulator of the profile sums, one per thread: the run's thread binds it to DERIV, a
// thread of a parallel sweep to storage of its own.
inline thread_local Point_Derivatives Point_Deriv;

}  // namespace tarnvale

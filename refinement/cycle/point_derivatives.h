// The derivative vector of one point with the list of the parameters it touches, so that the
// normal-matrix update of the point visits only the non-zero derivatives.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "system/one_based.h"

namespace tarnvale {

// The factors of a point's quantities for the segments of a row (CW_Ring_Slot::Segment), the
// entries past the quantities 0.
constexpr int Segment_Factors = 16;
using Segment_Factor_Array = std::array<float, Segment_Factors>;

// dst[t] += values[t] * factor[kinds[t]] for t < 8 octs: the same multiply and add, rounded
// apart, on every machine (eight at a time where the machine has AVX2).
void Add_Segment_Values(float* dst, const float* values, const std::uint8_t* kinds, std::uint32_t octs,
                        const float* factor);
// The same one number at a time: the body of machines without AVX2.
void Add_Segment_Values_One_By_One(float* dst, const float* values, const std::uint8_t* kinds, std::uint32_t octs,
                                   const float* factor);

struct Point_Derivatives {
  float* value = nullptr;                   // DERIV(0..MaxPARAM), dense (the run array's storage)
  std::vector<int> index;                   // parameter numbers touched at this point, in order met
  quellix::Slot_Vector<std::uint8_t> mark;  // parameters 1..max_param: 1 for the numbers in index

  // Sizes the marks for parameters 1..max_param and binds the dense vector (once per run).
  void Bind(float* dense, int max_param) {
    value = dense;
    index.clear();
    index.reserve(max_param + 1);
    std::fill(layout_point.begin(), layout_point.end(), 0u);
    point = 1;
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
      Mark_Range(mk, q, end);
      float* dst = v + q;
      for (int s = 0; s <= end - q; ++s) dst[s] += src[s] * f;
    }
  }
  // The same for a row laid out in segments (CW_Ring_Slot::Segment): segment j adds
  // values[t] * factor[kinds[t]] to DERIV(seg[j].q + t - seg[j].first), t < 8 seg[j].octs from
  // seg[j].first. A number the row lacks has the value 0 and a quantity whose factor is 0 (the
  // factors past the quantities, which must be 0), so it adds a 0 whatever the other factors,
  // and a sum begun at +0 stays as it is. The row's numbers (marks: ranges q .. q + count - 1,
  // in their order) are marked at the first row of their layout at this point. False, with
  // nothing added, where the segments pass the storage (last, the last number they cover) or
  // the last factor is not 0: add the runs instead.
  template <class Range, class Segment>
  bool Add_Segments(int layout, const std::vector<Range>& marks, int last, const Segment* seg, std::size_t n,
                    const float* values, const std::uint8_t* kinds, const Segment_Factor_Array& factor) {
    if (last > mark.Last() || factor.back() != 0.0f) return false;
    if (static_cast<std::size_t>(layout) >= layout_point.size()) layout_point.resize(layout + 1, 0);
    if (layout_point[layout] != point) {
      std::uint8_t* mk = mark.data();
      for (const Range& r : marks) Mark_Range(mk, r.q, r.q + static_cast<int>(r.count) - 1);
      layout_point[layout] = point;
    }
    for (std::size_t j = 0; j < n; ++j)
      Add_Segment_Values(value + seg[j].q, values + seg[j].first, kinds + seg[j].first, seg[j].octs, factor.data());
    return true;
  }
  // Mark(mk, t) for t = q .. end in turn, the marks tested 32 and 8 at a time.
  void Mark_Range(std::uint8_t* mk, int q, int end) {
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
  }
  // Marks q and lists it, unless it is marked.
  void Mark(std::uint8_t* mk, int q) {
    if (!mk[q]) {
      mk[q] = 1;
      index.push_back(q);
    }
  }
  // Back to zero for the next point: only the touched entries are cleared.
  void Clear() {
    for (int q : index) {
      value[q] = 0.0f;
      mark[q] = 0;
    }
    index.clear();
    if (++point == 0) {  // the count came round: no layout is marked at the next point
      std::fill(layout_point.begin(), layout_point.end(), 0u);
      point = 1;
    }
  }
  // The point a layout's numbers were last marked at, by layout; point counts the points since
  // the marks were bound (each Clear begins the next).
  std::vector<std::uint32_t> layout_point;
  std::uint32_t point = 1;
};

// The accumulator of the profile sums, one per thread: the run's thread binds it to DERIV, a
// thread of a parallel sweep to storage of its own.
inline thread_local Point_Derivatives Point_Deriv;

}  // namespace tarnvale

// Sorting and exchanges.
#include "math/sorting.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "math/math_state.h"

namespace quellix::math {

namespace {

constexpr std::string_view Stack_Overflow_Message = " NSTACK too small in SORT";
// Sub-ranges of at most this many keys more than one are finished by straight insertion.
constexpr int Insertion_Span = 7;

// An earlier failure of SORT itself is withdrawn by the next call; any other report stays.
void Withdraw_Own_Report() {
  if (Math_Error_Flag && Math_Error_Message == Stack_Overflow_Message) Reset_Math_Error();
}

// Distinct keys have one ascending order only, whatever the algorithm. A long list of real keys
// is first ordered by a radix sort of their bits; the quicksort below then settles only the
// ranges that hold equal keys, where its own order of the equal keys is the result. Any range
// it reaches holds exactly the keys of the same positions of the ordered list, so a range
// without two equal keys is that list's slice: the keys in order, each with its index, except
// at the slice's ends, where a key may equal one just outside the range and the range holds
// whichever of the equal entries the quicksort put there.
constexpr int Radix_Sort_Threshold = 1024;

struct Radix_Order {
  struct Item {
    std::uint32_t bits;
    int index;
  };
  std::vector<Item> sorted;
  std::vector<Item> spare;
  // equal_before[p] (p from 1): positions q in 2..p whose key equals the one at q - 1.
  std::vector<int> equal_before;
  // Whether positions l..ir (from 1) hold two equal keys.
  bool Equal_Keys_In(int l, int ir) const {
    return equal_before[static_cast<std::size_t>(ir)] - equal_before[static_cast<std::size_t>(l)] > 0;
  }
  // Whether the key at position p (from 1) equals that at position q.
  bool Same_Key(int p, int q) const {
    return sorted[static_cast<std::size_t>(p - 1)].bits == sorted[static_cast<std::size_t>(q - 1)].bits;
  }
};

// 0 when a key is NaN (no order made), 1 when the keys are distinct (indx written), 2 when some
// keys are equal (the order and the counts of tied positions made).
int Radix_Order_Of(std::span<const float> key, int n, std::vector<int>& indx, Radix_Order& r) {
  using Item = Radix_Order::Item;
  std::vector<Item>& a = r.sorted;
  std::vector<Item>& b = r.spare;
  a.resize(static_cast<std::size_t>(n));
  b.resize(static_cast<std::size_t>(n));
  constexpr int Digit_Bits = 11;
  constexpr std::uint32_t Buckets = 1u << Digit_Bits;
  std::array<std::array<int, Buckets>, 3> count{};
  for (int j = 0; j < n; ++j) {
    float x = key[static_cast<std::size_t>(j)];
    if (x != x) return 0;     // NaN
    if (x == 0.0f) x = 0.0f;  // -0 and +0 are one key
    std::uint32_t u = 0;
    std::memcpy(&u, &x, sizeof u);
    // Monotone map of the order of the reals onto the order of the unsigned integers.
    u = (u & 0x80000000u) ? ~u : (u | 0x80000000u);
    a[static_cast<std::size_t>(j)] = {u, j};
    for (int d = 0; d < 3; ++d) ++count[static_cast<std::size_t>(d)][(u >> (Digit_Bits * d)) & (Buckets - 1)];
  }
  for (int d = 0; d < 3; ++d) {
    auto& c = count[static_cast<std::size_t>(d)];
    int sum = 0;
    for (int& slot : c) {
      const int here = slot;
      slot = sum;
      sum += here;
    }
    for (const Item& it : a) b[static_cast<std::size_t>(c[(it.bits >> (Digit_Bits * d)) & (Buckets - 1)]++)] = it;
    a.swap(b);
  }
  r.equal_before.resize(static_cast<std::size_t>(n) + 1);
  r.equal_before[0] = r.equal_before[1] = 0;
  for (int p = 1; p < n; ++p) {
    const bool equal = a[static_cast<std::size_t>(p)].bits == a[static_cast<std::size_t>(p - 1)].bits;
    r.equal_before[static_cast<std::size_t>(p) + 1] = r.equal_before[static_cast<std::size_t>(p)] + (equal ? 1 : 0);
  }
  if (r.equal_before[static_cast<std::size_t>(n)] > 0) return 2;
  for (int j = 0; j < n; ++j) indx[static_cast<std::size_t>(j)] = a[static_cast<std::size_t>(j)].index;
  return 1;
}

// Quicksort of the index array. Positions l, ir, i, j run from 1 as in the textbook
// formulation; at(p) is the entry at position p: an index with its key beside it, so that the
// scans read the keys in order rather than through the indices.
template <class K>
bool Index_Sort(std::span<const K> key, int n, std::vector<int>& indx, int stack_entries) {
  Withdraw_Own_Report();
  n = std::clamp(n, 0, static_cast<int>(key.size()));
  if (n <= 0) return true;
  if (static_cast<int>(indx.size()) < n) indx.resize(static_cast<std::size_t>(n));
  // With the full stack the quicksort cannot run out of it below 2^24 keys, so the radix road
  // gives the same result, report included.
  thread_local Radix_Order radix;
  bool use_radix = false;
  if constexpr (std::is_same_v<K, float>) {
    if (n >= Radix_Sort_Threshold && n <= (1 << 24) && stack_entries >= SORT_Stack_Entries) {
      const int made = Radix_Order_Of(key, n, indx, radix);
      if (made == 1) return true;
      use_radix = made == 2;
    }
  }
  struct Entry {
    K key;
    int index;
  };
  thread_local std::vector<Entry> entries;
  entries.resize(static_cast<std::size_t>(n));
  for (int j = 0; j < n; ++j) entries[static_cast<std::size_t>(j)] = {key[static_cast<std::size_t>(j)], j};
  Entry* const e = entries.data();
  auto at = [e](int p) -> Entry& { return e[p - 1]; };
  auto k = [e](int p) { return e[p - 1].key; };
  auto finish = [&](bool ok) {
    for (int j = 0; j < n; ++j) indx[static_cast<std::size_t>(j)] = e[j].index;
    return ok;
  };

  std::array<int, SORT_Stack_Entries> stack{};
  const int capacity = std::clamp(stack_entries, 0, SORT_Stack_Entries);
  int top = 0;  // entries in use
  int l = 1;
  int ir = n;
  for (;;) {
    if (use_radix && ir > l && !radix.Equal_Keys_In(l, ir)) {
      // The entries at the ends whose keys recur just outside: the range holds one entry of
      // each such key, found before the range is written.
      const bool open_low = l > 1 && radix.Same_Key(l, l - 1);
      const bool open_high = ir < n && radix.Same_Key(ir, ir + 1);
      Entry low{}, high{};
      if (open_low || open_high) {
        const K low_key = key[static_cast<std::size_t>(radix.sorted[static_cast<std::size_t>(l - 1)].index)];
        const K high_key = key[static_cast<std::size_t>(radix.sorted[static_cast<std::size_t>(ir - 1)].index)];
        for (int p = l; p <= ir; ++p) {
          if (open_low && at(p).key == low_key) low = at(p);
          if (open_high && at(p).key == high_key) high = at(p);
        }
      }
      for (int p = l; p <= ir; ++p) {
        const int index = radix.sorted[static_cast<std::size_t>(p - 1)].index;
        at(p) = {key[static_cast<std::size_t>(index)], index};
      }
      if (open_low) at(l) = low;
      if (open_high) at(ir) = high;
      if (top == 0) return finish(true);
      ir = stack[static_cast<std::size_t>(top - 1)];
      l = stack[static_cast<std::size_t>(top - 2)];
      top -= 2;
      continue;
    }
    if (ir - l < Insertion_Span) {
      for (int j = l + 1; j <= ir; ++j) {
        const Entry t = at(j);
        const K a = t.key;
        int i = j - 1;
        // Stops at the first key not above a, so equal keys keep their order.
        for (; i >= l; --i) {
          if (!(k(i) > a)) break;
          at(i + 1) = at(i);
        }
        at(i + 1) = t;
      }
      if (top == 0) return finish(true);
      ir = stack[static_cast<std::size_t>(top - 1)];
      l = stack[static_cast<std::size_t>(top - 2)];
      top -= 2;
      continue;
    }
    // Median of three: afterwards key(l+1) <= key(l) <= key(ir); l holds the pivot and
    // l+1 and ir serve as sentinels of the two scans.
    const int mid = (l + ir) / 2;
    std::swap(at(mid), at(l + 1));
    if (k(l + 1) > k(ir)) std::swap(at(l + 1), at(ir));
    if (k(l) > k(ir)) std::swap(at(l), at(ir));
    if (k(l + 1) > k(l)) std::swap(at(l), at(l + 1));
    int i = l + 1;
    int j = ir;
    const Entry t = at(l);
    const K a = t.key;
    for (;;) {
      // The bounds only matter for unordered keys (NaN), which defeat the sentinels.
      do ++i; while (i < ir && k(i) < a);
      do --j; while (j > l && k(j) > a);
      if (j < i) break;
      std::swap(at(i), at(j));
    }
    at(l) = at(j);
    at(j) = t;
    top += 2;
    if (top > capacity) {
      Set_Math_Error(Stack_Overflow_Message);
      return finish(false);
    }
    // Defer the larger part, continue with the smaller.
    if (ir - i + 1 >= j - l) {
      stack[static_cast<std::size_t>(top - 1)] = ir;
      stack[static_cast<std::size_t>(top - 2)] = i;
      ir = j - 1;
    } else {
      stack[static_cast<std::size_t>(top - 1)] = j - 1;
      stack[static_cast<std::size_t>(top - 2)] = l;
      l = i;
    }
  }
}

// Comparison of blank-padded texts: the shorter one is read as if padded with blanks.
int Compare_Padded(const std::string& a, const std::string& b) {
  const std::size_t length = std::max(a.size(), b.size());
  for (std::size_t p = 0; p < length; ++p) {
    const auto ca = static_cast<unsigned char>(p < a.size() ? a[p] : ' ');
    const auto cb = static_cast<unsigned char>(p < b.size() ? b[p] : ' ');
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return 0;
}

// Hoare partition of list[lo..hi] around a copy of its first text; returns the first position
// of the upper part.
std::size_t Partition_Texts(std::span<std::string> list, std::size_t lo, std::size_t hi) {
  const std::string x = list[lo];
  std::ptrdiff_t i = static_cast<std::ptrdiff_t>(lo) - 1;
  std::ptrdiff_t j = static_cast<std::ptrdiff_t>(hi) + 1;
  for (;;) {
    do --j; while (Compare_Padded(list[static_cast<std::size_t>(j)], x) > 0);
    do ++i; while (Compare_Padded(list[static_cast<std::size_t>(i)], x) < 0);
    if (i < j) {
      std::swap(list[static_cast<std::size_t>(i)], list[static_cast<std::size_t>(j)]);
    } else {
      return static_cast<std::size_t>(i == j ? i + 1 : i);
    }
  }
}

template <class T>
void Swap_Common(std::span<T> a, std::span<T> b) {
  const std::size_t n = std::min(a.size(), b.size());
  std::swap_ranges(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(n), b.begin());
}

template <class T>
void Masked_Swap_Common(std::span<T> a, std::span<T> b, const std::vector<bool>& mask) {
  const std::vector<bool> m = mask;  // copied before any element moves
  const std::size_t n = std::min({a.size(), b.size(), m.size()});
  for (std::size_t i = 0; i < n; ++i)
    if (m[i]) std::swap(a[i], b[i]);
}

template <class T>
void Masked_Swap_Block(Matrix<T>& a, Matrix<T>& b, const std::vector<bool>& mask) {
  const std::vector<bool> m = mask;
  const int rows = std::min(a.rows, b.rows);
  const int cols = std::min(a.cols, b.cols);
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j) {
      const std::size_t p = static_cast<std::size_t>(i) * static_cast<std::size_t>(a.cols) + j;
      if (p < m.size() && m[p]) std::swap(a(i, j), b(i, j));
    }
}

}  // namespace

bool SORT(std::span<const float> key, int n, std::vector<int>& indx) {
  return Index_Sort(key, n, indx, SORT_Stack_Entries);
}

bool SORT(std::span<const int> key, int n, std::vector<int>& indx) {
  return Index_Sort(key, n, indx, SORT_Stack_Entries);
}

bool SORT_With_Stack(std::span<const float> key, int n, std::vector<int>& indx, int stack_entries) {
  return Index_Sort(key, n, indx, stack_entries);
}

void Sort_String_Array(std::span<std::string> list) {
  // Each split defers the larger part and goes on with the smaller, so the pending ranges stay
  // few even for an already ordered list (where the first-text pivot splits off one text at a
  // time); the order in which disjoint ranges are sorted does not change the result.
  std::vector<std::pair<std::size_t, std::size_t>> pending;
  if (list.size() >= 2) pending.emplace_back(0, list.size() - 1);
  while (!pending.empty()) {
    auto [lo, hi] = pending.back();
    pending.pop_back();
    while (lo < hi) {
      // lo < m <= hi: both parts are shorter than the range.
      const std::size_t m = Partition_Texts(list, lo, hi);
      if (m - lo < hi + 1 - m) {
        pending.emplace_back(m, hi);
        hi = m - 1;
      } else {
        pending.emplace_back(lo, m - 1);
        lo = m;
      }
    }
  }
}

void Sort_Eigenvalues(std::span<float> d, Matrix<float>& v, int n, int mode) {
  n = std::clamp(n, 0, static_cast<int>(d.size()));
  if (mode == 1) n = std::min({n, v.rows, v.cols});
  for (int i = 0; i + 1 < n; ++i) {
    int k = i;
    for (int j = i + 1; j < n; ++j)
      if (d[static_cast<std::size_t>(j)] >= d[static_cast<std::size_t>(k)]) k = j;
    if (k == i) continue;
    std::swap(d[static_cast<std::size_t>(i)], d[static_cast<std::size_t>(k)]);
    if (mode == 1)
      for (int r = 0; r < n; ++r) std::swap(v(r, i), v(r, k));
  }
}

void Sort_Indices_By_Counting(std::span<const int> key, int n, std::span<const int> from,
                              std::vector<int>& to) {
  n = std::clamp(n, 0, static_cast<int>(from.size()));
  const auto entries = from.first(static_cast<std::size_t>(n));
  for (int f : entries)
    if (f < 0 || f >= static_cast<int>(key.size())) {
      Set_Math_Error("Sort_Indices_By_Counting: an index lies outside the key array");
      return;
    }
  to.assign(static_cast<std::size_t>(n), 0);
  if (n == 0) return;
  const auto [lo_it, hi_it] = std::minmax_element(key.begin(), key.end());
  const std::int64_t lo = *lo_it;
  const std::int64_t width = static_cast<std::int64_t>(*hi_it) - lo + 1;
  // A key range far wider than the list would need a huge count array; a stable sort gives
  // the same order without it.
  if (width > std::max<std::int64_t>(1 << 16, 4 * static_cast<std::int64_t>(key.size()))) {
    std::copy(entries.begin(), entries.end(), to.begin());
    std::stable_sort(to.begin(), to.end(), [&key](int a, int b) {
      return key[static_cast<std::size_t>(a)] < key[static_cast<std::size_t>(b)];
    });
    return;
  }
  std::vector<int> offset(static_cast<std::size_t>(width), 0);
  auto slot = [&](int f) -> int& {
    return offset[static_cast<std::size_t>(key[static_cast<std::size_t>(f)] - lo)];
  };
  for (int f : entries) ++slot(f);
  int start = 0;
  for (int& c : offset) {
    const int count = c;
    c = start;
    start += count;
  }
  for (int f : entries) to[static_cast<std::size_t>(slot(f)++)] = f;
}

void Swap_Integers(int& a, int& b) { std::swap(a, b); }
void Swap_Integer_Vectors(std::span<int> a, std::span<int> b) { Swap_Common(a, b); }
void Swap_Integer_Matrices(Matrix<int>& a, Matrix<int>& b) { std::swap(a, b); }
void Swap_Integer_Matrices(Mat3i& a, Mat3i& b) { std::swap(a, b); }
void Swap_Reals(float& a, float& b) { std::swap(a, b); }
void Swap_Real_Vectors(std::span<float> a, std::span<float> b) { Swap_Common(a, b); }
void Swap_Real_Matrices(Matrix<float>& a, Matrix<float>& b) { std::swap(a, b); }
void Swap_Real_Matrices(Mat3f& a, Mat3f& b) { std::swap(a, b); }
void Swap_Eight_Byte_Values(double& a, double& b) { std::swap(a, b); }
void Swap_Eight_Byte_Values(std::complex<float>& a, std::complex<float>& b) { std::swap(a, b); }
void Swap_Eight_Byte_Vectors(std::span<double> a, std::span<double> b) { Swap_Common(a, b); }
void Swap_Eight_Byte_Vectors(std::span<std::complex<float>> a, std::span<std::complex<float>> b) {
  Swap_Common(a, b);
}
void Swap_Eight_Byte_Matrices(Matrix<double>& a, Matrix<double>& b) { std::swap(a, b); }
void Swap_Eight_Byte_Matrices(Matrix<std::complex<float>>& a, Matrix<std::complex<float>>& b) {
  std::swap(a, b);
}

void Masked_Swap_Values(int& a, int& b, bool mask) {
  if (mask) std::swap(a, b);
}
void Masked_Swap_Values(float& a, float& b, bool mask) {
  if (mask) std::swap(a, b);
}
void Masked_Swap_Vectors(std::span<int> a, std::span<int> b, const std::vector<bool>& mask) {
  Masked_Swap_Common(a, b, mask);
}
void Masked_Swap_Vectors(std::span<float> a, std::span<float> b, const std::vector<bool>& mask) {
  Masked_Swap_Common(a, b, mask);
}
void Masked_Swap_Matrices(Matrix<int>& a, Matrix<int>& b, const std::vector<bool>& mask) {
  Masked_Swap_Block(a, b, mask);
}
void Masked_Swap_Matrices(Matrix<float>& a, Matrix<float>& b, const std::vector<bool>& mask) {
  Masked_Swap_Block(a, b, mask);
}

}  // namespace quellix::math

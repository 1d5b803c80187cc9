// Sorting and exchanges.
#include "math/sorting.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "math/math_state.h"
#include "system/one_based.h"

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
  quellix::Slot_Vector<int> equal_before;
  // Whether positions l..ir (from 1) hold two equal keys.
  bool Equal_Keys_In(int l, int ir) const { return equal_before[ir] - equal_before[l] > 0; }
  // Whether the key at position p (from 1) equals that at position q.
  bool Same_Key(int p, int q) const { return sorted[p - 1].bits == sorted[q - 1].bits; }
};

// 0 when a key is NaN (no order made), 1 when the keys are distinct (indx written), 2 when some
// keys are equal (the order and the counts of tied positions made).
int Radix_Order_Of(std::span<const float> key, int n, std::vector<int>& indx, Radix_Order& r) {
  using Item = Radix_Order::Item;
  std::vector<Item>& a = r.sorted;
  std::vector<Item>& b = r.spare;
  a.resize(n);
  b.resize(n);
  // The keys are mapped onto unsigned integers in their order and taken relative to the least:
  // the digits cover only the bits in which the keys differ, in as few passes of at most
  // Max_Digit_Bits as those bits need.
  constexpr int Max_Digit_Bits = 11;
  std::uint32_t least = 0xFFFFFFFFu, most = 0;
  for (int j = 0; j < n; ++j) {
    float x = key[j];
    if (x != x) return 0;     // NaN
    if (x == 0.0f) x = 0.0f;  // -0 and +0 are one key
    std::uint32_t u = 0;
    std::memcpy(&u, &x, sizeof u);
    // Monotone map of the order of the reals onto the order of the unsigned integers.
    u = (u & 0x80000000u) ? ~u : (u | 0x80000000u);
    a[j] = {u, j};
    least = std::min(least, u);
    most = std::max(most, u);
  }
  const std::uint32_t spread = most - least;
  const int bits = spread == 0 ? 0 : 32 - __builtin_clz(spread);
  const int passes = (bits + Max_Digit_Bits - 1) / Max_Digit_Bits;
  const int digit_bits = passes == 0 ? 0 : (bits + passes - 1) / passes;
  const std::uint32_t mask = (1u << digit_bits) - 1u;
  thread_local std::vector<int> count;
  for (int d = 0; d < passes; ++d) {
    const int shift = digit_bits * d;
    count.assign(mask + 1, 0);
    for (const Item& it : a) ++count[((it.bits - least) >> shift) & mask];
    int sum = 0;
    for (int& slot : count) {
      const int here = slot;
      slot = sum;
      sum += here;
    }
    for (const Item& it : a) b[count[((it.bits - least) >> shift) & mask]++] = it;
    a.swap(b);
  }
  r.equal_before.Resize_Keeping(n);
  r.equal_before[0] = r.equal_before[1] = 0;
  for (int p = 1; p < n; ++p) {
    const bool equal = a[p].bits == a[p - 1].bits;
    r.equal_before[p + 1] = r.equal_before[p] + (equal ? 1 : 0);
  }
  if (r.equal_before[n] > 0) return 2;
  for (int j = 0; j < n; ++j) indx[j] = a[j].index;
  return 1;
}

// The two scans of a partition over keys held apart from their indices; K[p] is the key at
// position p, readable a few positions past both ends of the list (Scan_Pad).
constexpr int Scan_Pad = 4;

// Of the positions after i: the first whose key is not below a, at most ir (i < ir).
template <class K>
int Scan_Up(const K* keys, int i, int ir, K a) {
  do ++i;
  while (i < ir && keys[i] < a);
  return i;
}
// Of the positions before j: the last whose key is not above a, at least l (j > l).
template <class K>
int Scan_Down(const K* keys, int j, int l, K a) {
  do --j;
  while (j > l && keys[j] > a);
  return j;
}

#if defined(__SSE2__)
// The same scans, four keys at a time: a comparison that fails (NaN included) stops them as it
// stops the scans one key at a time.
template <>
int Scan_Up<float>(const float* keys, int i, int ir, float a) {
  const __m128 pivot = _mm_set1_ps(a);
  for (;;) {
    const int below = _mm_movemask_ps(_mm_cmplt_ps(_mm_loadu_ps(keys + i + 1), pivot));
    const int stop = ~below & 0xF;
    if (stop != 0) return std::min(i + 1 + __builtin_ctz(static_cast<unsigned>(stop)), ir);
    i += 4;
    if (i >= ir) return ir;
  }
}
template <>
int Scan_Down<float>(const float* keys, int j, int l, float a) {
  const __m128 pivot = _mm_set1_ps(a);
  for (;;) {
    const int above = _mm_movemask_ps(_mm_cmpgt_ps(_mm_loadu_ps(keys + j - 4), pivot));
    const int stop = ~above & 0xF;
    if (stop != 0) return std::max(j - 4 + (31 - __builtin_clz(static_cast<unsigned>(stop))), l);
    j -= 4;
    if (j <= l) return l;
  }
}
#endif

// The blocks of a partition's exchanges: the offsets t (in ascending order) of the keys not
// below a among keys[0 .. Block), and of those not above a among keys[-1 - t]. out has room for
// Block + 4 offsets (the last few written may be left over).
constexpr int Block = 64;

template <class K>
int Offsets_Up(const K* keys, K a, std::uint8_t* out) {
  int n = 0;
  for (int t = 0; t < Block; ++t) {
    out[n] = static_cast<std::uint8_t>(t);
    n += !(keys[t] < a) ? 1 : 0;
  }
  return n;
}
template <class K>
int Offsets_Down(const K* end, K a, std::uint8_t* out) {
  int n = 0;
  for (int t = 0; t < Block; ++t) {
    out[n] = static_cast<std::uint8_t>(t);
    n += !(end[-1 - t] > a) ? 1 : 0;
  }
  return n;
}

#if defined(__SSE2__)
// Four keys at a time: the set bits of each four-bit mask, as byte offsets packed in order.
struct Mask_Offsets {
  std::array<std::uint32_t, 16> packed{};
  std::array<int, 16> count{};
  std::array<int, 16> reversed{};  // the mask with its four bits in the other order
  constexpr Mask_Offsets() {
    for (int m = 0; m < 16; ++m) {
      int n = 0;
      for (int b = 0; b < 4; ++b)
        if (m & (1 << b)) packed[m] |= static_cast<std::uint32_t>(b) << (8 * n++);
      count[m] = n;
      reversed[m] = ((m & 1) << 3) | ((m & 2) << 1) | ((m & 4) >> 1) | ((m & 8) >> 3);
    }
  }
};
constexpr Mask_Offsets Mask_Table{};

inline int Append_Offsets(int mask, int t, std::uint8_t* out, int n) {
  const std::uint32_t packed = Mask_Table.packed[mask] + 0x01010101u * static_cast<std::uint32_t>(t);
  std::memcpy(out + n, &packed, sizeof packed);
  return n + Mask_Table.count[mask];
}

template <>
int Offsets_Up<float>(const float* keys, float a, std::uint8_t* out) {
  const __m128 pivot = _mm_set1_ps(a);
  int n = 0;
  for (int t = 0; t < Block; t += 4) {
    const int mask = ~_mm_movemask_ps(_mm_cmplt_ps(_mm_loadu_ps(keys + t), pivot)) & 0xF;
    n = Append_Offsets(mask, t, out, n);
  }
  return n;
}
template <>
int Offsets_Down<float>(const float* end, float a, std::uint8_t* out) {
  const __m128 pivot = _mm_set1_ps(a);
  int n = 0;
  for (int t = 0; t < Block; t += 4) {
    // Lanes 0 to 3 hold the keys at offsets t + 3 down to t.
    const int lanes = ~_mm_movemask_ps(_mm_cmpgt_ps(_mm_loadu_ps(end - 4 - t), pivot)) & 0xF;
    n = Append_Offsets(Mask_Table.reversed[lanes], t, out, n);
  }
  return n;
}
#endif

// Quicksort of the index array. Positions l, ir, i, j run from 1 as in the textbook
// formulation; the keys travel with their indices, in a list of their own, so that the scans
// read the keys in order and nothing else.
template <class K>
bool Index_Sort(std::span<const K> key, int n, std::vector<int>& indx, int stack_entries) {
  Withdraw_Own_Report();
  n = std::clamp(n, 0, static_cast<int>(key.size()));
  if (n <= 0) return true;
  if (static_cast<int>(indx.size()) < n) indx.resize(n);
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
  thread_local std::vector<K> key_store;
  thread_local quellix::Slot_Vector<int> index_store;
  key_store.assign(static_cast<std::size_t>(n) + 2 * Scan_Pad, K{});
  index_store.Resize_Keeping(n);
  K* const kp = key_store.data() + Scan_Pad - 1;  // kp[p]: the key at position p
  int* const ip = index_store.data();             // ip[p]: its index
  for (int j = 0; j < n; ++j) {
    kp[j + 1] = key[j];
    ip[j + 1] = j;
  }
  auto swap_at = [kp, ip](int p, int q) {
    std::swap(kp[p], kp[q]);
    std::swap(ip[p], ip[q]);
  };
  auto finish = [&](bool ok) {
    for (int j = 0; j < n; ++j) indx[j] = ip[j + 1];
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
      int low = 0, high = 0;
      if (open_low || open_high) {
        const K low_key = key[radix.sorted[l - 1].index];
        const K high_key = key[radix.sorted[ir - 1].index];
        for (int p = l; p <= ir; ++p) {
          if (open_low && kp[p] == low_key) low = ip[p];
          if (open_high && kp[p] == high_key) high = ip[p];
        }
      }
      for (int p = l; p <= ir; ++p) ip[p] = radix.sorted[p - 1].index;
      if (open_low) ip[l] = low;
      if (open_high) ip[ir] = high;
      // The keys of a finished range are read no more.
      if (top == 0) return finish(true);
      ir = stack[top - 1];
      l = stack[top - 2];
      top -= 2;
      continue;
    }
    if (ir - l < Insertion_Span) {
      for (int j = l + 1; j <= ir; ++j) {
        const K a = kp[j];
        const int index = ip[j];
        int i = j - 1;
        // Stops at the first key not above a, so equal keys keep their order.
        for (; i >= l; --i) {
          if (!(kp[i] > a)) break;
          kp[i + 1] = kp[i];
          ip[i + 1] = ip[i];
        }
        kp[i + 1] = a;
        ip[i + 1] = index;
      }
      if (top == 0) return finish(true);
      ir = stack[top - 1];
      l = stack[top - 2];
      top -= 2;
      continue;
    }
    // Median of three: afterwards key(l+1) <= key(l) <= key(ir); l holds the pivot and
    // l+1 and ir serve as sentinels of the two scans.
    const int mid = (l + ir) / 2;
    swap_at(mid, l + 1);
    if (kp[l + 1] > kp[ir]) swap_at(l + 1, ir);
    if (kp[l] > kp[ir]) swap_at(l, ir);
    if (kp[l + 1] > kp[l]) swap_at(l, l + 1);
    int i = l + 1;
    int j = ir;
    const K a = kp[l];
    const int pivot_index = ip[l];
    // While the unscanned part is long, its exchanges are found a block at a time: the keys not
    // below the pivot in a block after i, those not above it in a block before j, the m-th of
    // the one list exchanged with the m-th of the other, as the scans pair them. The blocks do
    // not meet, so every exchange is one the scans make, and neither scan reaches its bound.
    std::array<std::uint8_t, Block + 4> up{}, down{};
    while (j - i - 1 >= 2 * Block) {
      const int n_up = Offsets_Up(kp + i + 1, a, up.data());
      const int n_down = Offsets_Down(kp + j, a, down.data());
      const int pairs = std::min(n_up, n_down);
      for (int t = 0; t < pairs; ++t) swap_at(i + 1 + up[t], j - 1 - down[t]);
      // Where each scan stands: past its block when the block is spent, else at its last exchange.
      const int i_next = pairs == n_up ? i + Block : (pairs > 0 ? i + 1 + up[pairs - 1] : i);
      const int j_next = pairs == n_down ? j - Block : (pairs > 0 ? j - 1 - down[pairs - 1] : j);
      i = i_next;
      j = j_next;
    }
    for (;;) {
      // The bounds only matter for unordered keys (NaN), which defeat the sentinels.
      i = Scan_Up(kp, i, ir, a);
      j = Scan_Down(kp, j, l, a);
      if (j < i) break;
      swap_at(i, j);
    }
    kp[l] = kp[j];
    ip[l] = ip[j];
    kp[j] = a;
    ip[j] = pivot_index;
    top += 2;
    if (top > capacity) {
      Set_Math_Error(Stack_Overflow_Message);
      return finish(false);
    }
    // Defer the larger part, continue with the smaller.
    if (ir - i + 1 >= j - l) {
      stack[top - 1] = ir;
      stack[top - 2] = i;
      ir = j - 1;
    } else {
      stack[top - 1] = j - 1;
      stack[top - 2] = l;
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
    do --j;
    while (Compare_Padded(list[j], x) > 0);
    do ++i;
    while (Compare_Padded(list[i], x) < 0);
    if (i < j) {
      std::swap(list[i], list[j]);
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
      const std::size_t p = static_cast<std::size_t>(i) * a.cols + j;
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
      if (d[j] >= d[k]) k = j;
    if (k == i) continue;
    std::swap(d[i], d[k]);
    if (mode == 1)
      for (int r = 0; r < n; ++r) std::swap(v(r, i), v(r, k));
  }
}

void Sort_Indices_By_Counting(std::span<const int> key, int n, std::span<const int> from, std::vector<int>& to) {
  n = std::clamp(n, 0, static_cast<int>(from.size()));
  const auto entries = from.first(n);
  for (int f : entries)
    if (f < 0 || f >= static_cast<int>(key.size())) {
      Set_Math_Error("Sort_Indices_By_Counting: an index lies outside the key array");
      return;
    }
  to.assign(n, 0);
  if (n == 0) return;
  const auto [lo_it, hi_it] = std::minmax_element(key.begin(), key.end());
  const std::int64_t lo = *lo_it;
  const std::int64_t width = static_cast<std::int64_t>(*hi_it) - lo + 1;
  // A key range far wider than the list would need a huge count array; a stable sort gives
  // the same order without it.
  if (width > std::max<std::int64_t>(1 << 16, 4 * static_cast<std::int64_t>(key.size()))) {
    std::copy(entries.begin(), entries.end(), to.begin());
    std::stable_sort(to.begin(), to.end(), [&key](int a, int b) { return key[a] < key[b]; });
    return;
  }
  std::vector<int> offset(width, 0);
  auto slot = [&](int f) -> int& { return offset[key[f] - lo]; };
  for (int f : entries) ++slot(f);
  int start = 0;
  for (int& c : offset) {
    const int count = c;
    c = start;
    start += count;
  }
  for (int f : entries) to[slot(f)++] = f;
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
void Swap_Eight_Byte_Vectors(std::span<std::complex<float>> a, std::span<std::complex<float>> b) { Swap_Common(a, b); }
void Swap_Eight_Byte_Matrices(Matrix<double>& a, Matrix<double>& b) { std::swap(a, b); }
void Swap_Eight_Byte_Matrices(Matrix<std::complex<float>>& a, Matrix<std::complex<float>>& b) { std::swap(a, b); }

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

// The suite's one family of containers with Fortran-style numbering: fixed slots 0..N, a growing
// vector of slots 0..n, column-major tables of rank 2, 3 and 4 reached through operator() with
// indices from a lower bound (1 unless a record keeps slot 0), and Fixed_Table2, a rank-2 table
// whose extents are fixed at compile time and whose entries live in place (a work block handed to
// matrix routines with leading dimension N1).
//
// Every index is an int (a 64-bit index where a run array can pass 2^31 entries). A build with
// QUELLIX_CHECK_BOUNDS defined stops at the first index outside its bounds, with the index and the
// container's bounds on standard error; a Release build compiles the check away, so the hot loops
// are those of a plain vector.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#if defined(QUELLIX_CHECK_BOUNDS)
#define QUELLIX_BOUNDS_CHECKED 1
#else
#define QUELLIX_BOUNDS_CHECKED 0
#endif

namespace quellix {

inline constexpr bool Bounds_Checked = QUELLIX_BOUNDS_CHECKED != 0;

// Writes "index i outside lo..hi (axis a)" to standard error and aborts: an index out of bounds is
// a fault of the program, never of its input.
[[noreturn]] void Index_Out_Of_Bounds(std::int64_t index, std::int64_t lower, std::int64_t upper, int axis);

inline void Check_Index(std::int64_t index, std::int64_t lower, std::int64_t upper, int axis = 1) {
  if constexpr (Bounds_Checked) {
    if (index < lower || index > upper) Index_Out_Of_Bounds(index, lower, upper, axis);
  }
}

// Fixed slots 0..N of a module record (slot 0 unused unless the record keeps something there).
template <class T, int N>
struct Slots {
  static_assert(N >= 0);
  std::array<T, static_cast<std::size_t>(N) + 1> values{};

  static constexpr int Last() { return N; }
  T& operator[](int i) {
    Check_Index(i, 0, N);
    return values[i];
  }
  const T& operator[](int i) const {
    Check_Index(i, 0, N);
    return values[i];
  }
  T* data() { return values.data(); }
  const T* data() const { return values.data(); }
  // The storage, slot 0 included (N + 1 entries), as the std::array a record held before.
  static constexpr std::size_t size() { return static_cast<std::size_t>(N) + 1; }
  auto begin() { return values.begin(); }
  auto end() { return values.end(); }
  auto begin() const { return values.begin(); }
  auto end() const { return values.end(); }
  void fill(const T& value) { values.fill(value); }
  void Fill(const T& value) { values.fill(value); }
  friend bool operator==(const Slots&, const Slots&) = default;
};

// A vector of slots 0..n, n set at run time (slot 0 unused unless its user keeps something there).
template <class T>
struct Slot_Vector {
  std::vector<T> values;

  Slot_Vector() = default;
  // Slots 0..n, each built in place as T{} (no copy of a large default record).
  explicit Slot_Vector(int n) : values(static_cast<std::size_t>(n > 0 ? n : 0) + 1) {}
  Slot_Vector(int n, const T& value) { Resize(n, value); }
  // Slots 0..n, every one set to value; a negative n leaves slot 0 only.
  void Resize(int n, const T& value = T{}) { values.assign(static_cast<std::size_t>(n > 0 ? n : 0) + 1, value); }
  // Appends slot n + 1 and returns it, keeping slots 0..n; an empty vector gains slot 0 first, so
  // the first value pushed is slot 1.
  T& Push_Back(T value) {
    if (values.empty()) values.emplace_back();
    values.push_back(std::move(value));
    return values.back();
  }
  // Slots 0..n, keeping the values of the slots both before and after have; new slots set to value
  // (unlike Resize, which sets every slot).
  void Resize_Keeping(int n, const T& value = T{}) {
    values.resize(static_cast<std::size_t>(n > 0 ? n : 0) + 1, value);
  }
  int Last() const { return values.empty() ? -1 : static_cast<int>(values.size()) - 1; }
  T& operator[](int i) {
    Check_Index(i, 0, Last());
    return values[i];
  }
  const T& operator[](int i) const {
    Check_Index(i, 0, Last());
    return values[i];
  }
  T* data() { return values.data(); }
  const T* data() const { return values.data(); }
  bool empty() const { return values.empty(); }
  // The storage, slot 0 included (n + 1 entries).
  std::size_t size() const { return values.size(); }
  auto begin() { return values.begin(); }
  auto end() { return values.end(); }
  auto begin() const { return values.begin(); }
  auto end() const { return values.end(); }
  friend bool operator==(const Slot_Vector&, const Slot_Vector&) = default;
};

// Flags by slot 0..n. A std::vector<bool> packs its flags into bits and hands out proxies; this
// form keeps one bool per slot, so a slot is a real bool&, data() a bool* and begin()..end() a
// contiguous range. Resizing, growing, comparing and the bounds check are those of the general form.
template <>
class Slot_Vector<bool> {
 public:
  Slot_Vector() = default;
  explicit Slot_Vector(int n, bool value = false) { Resize(n, value); }
  Slot_Vector(const Slot_Vector& other) { Assign(other); }
  Slot_Vector(Slot_Vector&& other) noexcept
      : store_(std::move(other.store_)),
        count_(std::exchange(other.count_, 0)),
        capacity_(std::exchange(other.capacity_, 0)) {}
  Slot_Vector& operator=(const Slot_Vector& other) {
    if (this != &other) Assign(other);
    return *this;
  }
  Slot_Vector& operator=(Slot_Vector&& other) noexcept {
    if (this != &other) {
      store_ = std::move(other.store_);
      count_ = std::exchange(other.count_, 0);
      capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
  }
  ~Slot_Vector() = default;

  // Slots 0..n, every one set to value; a negative n leaves slot 0 only.
  void Resize(int n, bool value = false) {
    const std::size_t count = Count_Of(n);
    Reserve(count, 0);
    std::fill(store_.get(), store_.get() + count, value);
    count_ = count;
  }
  // Appends slot n + 1 and returns it, keeping slots 0..n; an empty vector gains slot 0 (false)
  // first, so the first value pushed is slot 1.
  bool& Push_Back(bool value) {
    if (count_ == 0) Push(false);
    return Push(value);
  }
  // Slots 0..n, keeping the values of the slots both before and after have; new slots set to value.
  void Resize_Keeping(int n, bool value = false) {
    const std::size_t count = Count_Of(n);
    if (count > count_) {
      Reserve(count, count_);
      std::fill(store_.get() + count_, store_.get() + count, value);
    }
    count_ = count;
  }
  int Last() const { return static_cast<int>(count_) - 1; }
  bool& operator[](int i) {
    Check_Index(i, 0, Last());
    return store_[i];
  }
  const bool& operator[](int i) const {
    Check_Index(i, 0, Last());
    return store_[i];
  }
  bool* data() { return store_.get(); }
  const bool* data() const { return store_.get(); }
  bool empty() const { return count_ == 0; }
  // The storage, slot 0 included (n + 1 entries).
  std::size_t size() const { return count_; }
  bool* begin() { return store_.get(); }
  bool* end() { return store_.get() + count_; }
  const bool* begin() const { return store_.get(); }
  const bool* end() const { return store_.get() + count_; }
  friend bool operator==(const Slot_Vector& a, const Slot_Vector& b) {
    return a.count_ == b.count_ && std::equal(a.begin(), a.end(), b.begin());
  }

 private:
  static std::size_t Count_Of(int n) { return static_cast<std::size_t>(n > 0 ? n : 0) + 1; }
  // Room for count slots, the first kept of them carried over when the storage moves.
  void Reserve(std::size_t count, std::size_t kept) {
    if (count <= capacity_) return;
    const std::size_t capacity = std::max(count, 2 * capacity_);
    auto store = std::make_unique_for_overwrite<bool[]>(capacity);
    std::copy(store_.get(), store_.get() + kept, store.get());
    store_ = std::move(store);
    capacity_ = capacity;
  }
  bool& Push(bool value) {
    Reserve(count_ + 1, count_);
    store_[count_] = value;
    return store_[count_++];
  }
  void Assign(const Slot_Vector& other) {
    Reserve(other.count_, 0);
    std::copy(other.begin(), other.end(), store_.get());
    count_ = other.count_;
  }

  std::unique_ptr<bool[]> store_;
  std::size_t count_ = 0;
  std::size_t capacity_ = 0;
};

namespace detail {

// Blocks of at least this many bytes come straight from the system's zero pages.
inline constexpr std::size_t Zero_Page_Block = std::size_t{1} << 18;
void* Allocate_Zero_Pages(std::size_t bytes, bool& mapped);
void Release_Zero_Pages(void* block, std::size_t bytes, bool mapped);
// Sets a block to zero bytes: whole pages of a mapped block go back to the system, which gives
// them again as zeros when they are next touched.
void Clear_Zero_Pages(void* block, std::size_t bytes, bool mapped);

// The entries of a table of plain values (numbers, and arrays and records of them): memory that
// holds zero bytes when it is obtained, of which a large block takes room only where it is
// written, and which is set to zero again by handing its written pages back. The large tables of
// the refinement's model (every parameter slot of 16 phases in 80 patterns) so cost a process
// what its run fills of them, not their whole size at its start and at every reading of a file.
template <class T>
class Zeroed_Storage {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_default_constructible_v<T>);

 public:
  using value_type = T;
  using iterator = T*;
  using const_iterator = const T*;

  Zeroed_Storage() = default;
  explicit Zeroed_Storage(std::size_t n) { Obtain(n); }
  Zeroed_Storage(const Zeroed_Storage& other) : Zeroed_Storage() { Copy(other); }
  Zeroed_Storage(Zeroed_Storage&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)),
        size_(std::exchange(other.size_, 0)),
        mapped_(std::exchange(other.mapped_, false)) {}
  Zeroed_Storage& operator=(const Zeroed_Storage& other) {
    if (this != &other) Copy(other);
    return *this;
  }
  Zeroed_Storage& operator=(Zeroed_Storage&& other) noexcept {
    if (this != &other) {
      Release();
      data_ = std::exchange(other.data_, nullptr);
      size_ = std::exchange(other.size_, 0);
      mapped_ = std::exchange(other.mapped_, false);
    }
    return *this;
  }
  ~Zeroed_Storage() { Release(); }

  // n entries, every one set to value.
  void assign(std::size_t n, const T& value) {
    if (n != size_) {
      Release();
      Obtain(n);
    } else {
      Zero();
    }
    if (!Is_Zero(value)) std::fill(begin(), end(), value);
  }
  // n entries, keeping those both sizes have; new entries zero.
  void resize(std::size_t n) {
    if (n == size_) return;
    Zeroed_Storage grown(n);
    if (size_ > 0 && n > 0) std::memcpy(grown.data_, data_, std::min(n, size_) * sizeof(T));
    *this = std::move(grown);
  }
  void clear() { Release(); }
  // Every entry zero.
  void Zero() {
    if (size_ > 0) Clear_Zero_Pages(data_, size_ * sizeof(T), mapped_);
  }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T* data() { return data_; }
  const T* data() const { return data_; }
  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }
  T& operator[](std::size_t i) { return data_[i]; }
  const T& operator[](std::size_t i) const { return data_[i]; }
  friend bool operator==(const Zeroed_Storage& a, const Zeroed_Storage& b) {
    return a.size_ == b.size_ && (a.size_ == 0 || std::memcmp(a.data_, b.data_, a.size_ * sizeof(T)) == 0);
  }

  static bool Is_Zero(const T& value) {
    const T zero{};
    return std::memcmp(&value, &zero, sizeof(T)) == 0;
  }

 private:
  void Obtain(std::size_t n) {
    if (n == 0) return;
    data_ = static_cast<T*>(Allocate_Zero_Pages(n * sizeof(T), mapped_));
    size_ = n;
  }
  void Release() {
    if (data_ != nullptr) Release_Zero_Pages(data_, size_ * sizeof(T), mapped_);
    data_ = nullptr;
    size_ = 0;
    mapped_ = false;
  }
  void Copy(const Zeroed_Storage& other) {
    if (other.size_ != size_) {
      Release();
      Obtain(other.size_);
    }
    if (size_ > 0) std::memcpy(data_, other.data_, size_ * sizeof(T));
  }

  T* data_ = nullptr;
  std::size_t size_ = 0;
  bool mapped_ = false;
};

template <class T>
void Fill_Entries(Zeroed_Storage<T>& values, const T& value) {
  if (Zeroed_Storage<T>::Is_Zero(value)) values.Zero();
  else std::fill(values.begin(), values.end(), value);
}

// Every entry of a table set to value. Arithmetic zero (+0, all bytes zero) is written with one
// memset: the large tables of the refinement's model are reset before every reading of a file.
template <class T>
void Fill_Entries(std::vector<T>& values, const T& value) {
  if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) {
    const T zero{};
    if (std::memcmp(&value, &zero, sizeof(T)) == 0) {
      if (!values.empty()) std::memset(values.data(), 0, values.size() * sizeof(T));
      return;
    }
  }
  std::fill(values.begin(), values.end(), value);
}
}  // namespace detail

// A column-major table of rank 2: the first index runs fastest over L1..L1+n1-1, the second over
// L2..L2+n2-1; a column is contiguous.
// `Storage` holds the entries: a vector, or for Zeroed_Table2 detail::Zeroed_Storage.
template <class T, int L1 = 1, int L2 = 1, class Storage = std::vector<T>>
struct Table2 {
  int n1 = 0, n2 = 0;  // extents (entries along each axis)
  Storage values;

  Table2() = default;
  Table2(int extent1, int extent2, const T& value = T{}) { Resize(extent1, extent2, value); }
  // A negative extent counts as 0; every entry set to value.
  void Resize(int extent1, int extent2, const T& value = T{}) {
    n1 = extent1 > 0 ? extent1 : 0;
    n2 = extent2 > 0 ? extent2 : 0;
    values.assign(static_cast<std::size_t>(n1) * n2, value);
  }
  std::size_t Offset(int i, int j) const {
    Check_Index(i, L1, L1 + n1 - 1, 1);
    Check_Index(j, L2, L2 + n2 - 1, 2);
    return static_cast<std::size_t>(i - L1) + static_cast<std::size_t>(n1) * (j - L2);
  }
  T& operator()(int i, int j) { return values[Offset(i, j)]; }
  const T& operator()(int i, int j) const { return values[Offset(i, j)]; }
  // The last index along each axis (one below the lower bound when the axis is empty).
  int Last1() const { return L1 + n1 - 1; }
  int Last2() const { return L2 + n2 - 1; }
  // Every entry set to value, the extents kept.
  void Fill(const T& value) { detail::Fill_Entries(values, value); }
  // The n1 entries of column j.
  T* Column(int j) { return values.data() + Offset(L1, j); }
  const T* Column(int j) const { return values.data() + Offset(L1, j); }
  T* data() { return values.data(); }
  const T* data() const { return values.data(); }
};

// A rank-2 table of plain values whose entries take memory only where they are written (and are
// set to zero by handing that memory back): for the large tables of a model of which a run uses
// a corner.
template <class T, int L1 = 1, int L2 = 1>
using Zeroed_Table2 = Table2<T, L1, L2, detail::Zeroed_Storage<T>>;

// A column-major table of rank 3, first index fastest, each axis from its lower bound.
template <class T, int L1 = 1, int L2 = 1, int L3 = 1>
struct Table3 {
  int n1 = 0, n2 = 0, n3 = 0;
  std::vector<T> values;

  Table3() = default;
  Table3(int extent1, int extent2, int extent3, const T& value = T{}) { Resize(extent1, extent2, extent3, value); }
  void Resize(int extent1, int extent2, int extent3, const T& value = T{}) {
    n1 = extent1 > 0 ? extent1 : 0;
    n2 = extent2 > 0 ? extent2 : 0;
    n3 = extent3 > 0 ? extent3 : 0;
    values.assign(static_cast<std::size_t>(n1) * n2 * n3, value);
  }
  std::size_t Offset(int i, int j, int k) const {
    Check_Index(i, L1, L1 + n1 - 1, 1);
    Check_Index(j, L2, L2 + n2 - 1, 2);
    Check_Index(k, L3, L3 + n3 - 1, 3);
    return static_cast<std::size_t>(i - L1) +
           static_cast<std::size_t>(n1) * (static_cast<std::size_t>(j - L2) + static_cast<std::size_t>(n2) * (k - L3));
  }
  T& operator()(int i, int j, int k) { return values[Offset(i, j, k)]; }
  const T& operator()(int i, int j, int k) const { return values[Offset(i, j, k)]; }
  void Fill(const T& value) { detail::Fill_Entries(values, value); }
  T* data() { return values.data(); }
  const T* data() const { return values.data(); }
};

// A column-major table of rank 4, first index fastest, each axis from its lower bound.
template <class T, int L1 = 1, int L2 = 1, int L3 = 1, int L4 = 1>
struct Table4 {
  int n1 = 0, n2 = 0, n3 = 0, n4 = 0;
  std::vector<T> values;

  Table4() = default;
  Table4(int extent1, int extent2, int extent3, int extent4, const T& value = T{}) {
    Resize(extent1, extent2, extent3, extent4, value);
  }
  // A negative extent counts as 0; every entry set to value.
  void Resize(int extent1, int extent2, int extent3, int extent4, const T& value = T{}) {
    n1 = extent1 > 0 ? extent1 : 0;
    n2 = extent2 > 0 ? extent2 : 0;
    n3 = extent3 > 0 ? extent3 : 0;
    n4 = extent4 > 0 ? extent4 : 0;
    values.assign(static_cast<std::size_t>(n1) * n2 * n3 * n4, value);
  }
  std::size_t Offset(int i, int j, int k, int l) const {
    Check_Index(i, L1, L1 + n1 - 1, 1);
    Check_Index(j, L2, L2 + n2 - 1, 2);
    Check_Index(k, L3, L3 + n3 - 1, 3);
    Check_Index(l, L4, L4 + n4 - 1, 4);
    const auto n1z = static_cast<std::size_t>(n1);
    const auto n2z = static_cast<std::size_t>(n2);
    const auto n3z = static_cast<std::size_t>(n3);
    return static_cast<std::size_t>(i - L1) +
           n1z * (static_cast<std::size_t>(j - L2) +
                  n2z * (static_cast<std::size_t>(k - L3) + n3z * static_cast<std::size_t>(l - L4)));
  }
  T& operator()(int i, int j, int k, int l) { return values[Offset(i, j, k, l)]; }
  const T& operator()(int i, int j, int k, int l) const { return values[Offset(i, j, k, l)]; }
  void Fill(const T& value) { detail::Fill_Entries(values, value); }
  T* data() { return values.data(); }
  const T* data() const { return values.data(); }
};

// A column-major table of rank 2 with extents N1 x N2 fixed at compile time, held in place (no
// allocation): the first index runs fastest over L1..L1+N1-1, the second over L2..L2+N2-1, so
// data() is a block with leading dimension N1 and a column is contiguous.
template <class T, int N1, int N2, int L1 = 1, int L2 = 1>
struct Fixed_Table2 {
  static_assert(N1 > 0 && N2 > 0);
  static constexpr int n1 = N1, n2 = N2;  // extents, as the run-time tables name them
  std::array<T, static_cast<std::size_t>(N1) * N2> values{};

  static std::size_t Offset(int i, int j) {
    Check_Index(i, L1, L1 + N1 - 1, 1);
    Check_Index(j, L2, L2 + N2 - 1, 2);
    return static_cast<std::size_t>((i - L1) + N1 * (j - L2));
  }
  T& operator()(int i, int j) { return values[Offset(i, j)]; }
  const T& operator()(int i, int j) const { return values[Offset(i, j)]; }
  // The N1 entries of column j.
  T* Column(int j) { return values.data() + Offset(L1, j); }
  const T* Column(int j) const { return values.data() + Offset(L1, j); }
  T* data() { return values.data(); }
  const T* data() const { return values.data(); }
  void Fill(const T& value) { values.fill(value); }
  friend bool operator==(const Fixed_Table2&, const Fixed_Table2&) = default;
};

}  // namespace quellix

// Integer arithmetic and the table of primes.
#include "math/integer_arithmetic.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace quellix::math {

namespace {

// The 1000th prime is 7919, so a sieve of Eratosthenes over 2..7919 yields the table.
constexpr int Sieve_Limit = 7919;

constexpr std::array<int, 1000> Sieve_First_Primes() {
  std::array<bool, Sieve_Limit + 1> composite{};
  std::array<int, 1000> primes{};
  std::size_t count = 0;
  for (int i = 2; i <= Sieve_Limit && count < primes.size(); ++i) {
    if (composite[i]) continue;
    primes[count++] = i;
    for (int j = i * i; j <= Sieve_Limit; j += i) composite[j] = true;
  }
  return primes;
}

constexpr std::array<int, 1000> Sieved_Primes = Sieve_First_Primes();
static_assert(Sieved_Primes.front() == 2 && Sieved_Primes[999] == 7919);

// Largest magnitude among the elements, wide enough for -2^31.
std::int64_t Largest_Magnitude(std::span<const int> v) {
  std::int64_t m = 0;
  for (int x : v) m = std::max(m, std::abs(static_cast<std::int64_t>(x)));
  return m;
}

bool Divides_All(int p, std::span<const int> v) {
  return std::all_of(v.begin(), v.end(), [p](int x) { return x % p == 0; });
}

}  // namespace

const std::array<int, 1000> Primes_Table = Sieved_Primes;

int Greatest_Common_Divisor(int a, int b) {
  // Magnitudes, so that a zero or negative argument is answered rather than divided by.
  std::uint32_t u = static_cast<std::uint32_t>(std::abs(static_cast<std::int64_t>(a)));
  std::uint32_t v = static_cast<std::uint32_t>(std::abs(static_cast<std::int64_t>(b)));
  if (u < v) std::swap(u, v);
  while (v != 0) {
    const std::uint32_t r = u % v;
    u = v;
    v = r;
  }
  return static_cast<int>(u);
}

int Least_Common_Multiple(int a, int b) {
  std::int64_t u = std::max(a, b);
  std::int64_t v = std::min(a, b);
  if (v <= 1) return static_cast<int>(u);
  std::int64_t result = 1;
  const int w = static_cast<int>(std::sqrt(static_cast<float>(u))) + 1;
  for (int i = 2; i <= w; ++i) {
    while (u % i == 0 || v % i == 0) {
      result *= i;
      if (u % i == 0) u /= i;
      if (v % i == 0) v /= i;
    }
  }
  // What is left of each is 1 or a prime above the trial bound.
  if (u > 1) result *= u;
  if (v > 1 && v != u) result *= v;
  return static_cast<int>(result);
}

bool Is_Coprime_Vector(std::span<const int> v, std::optional<int> imax) {
  if (v.empty()) return false;
  const std::int64_t m = Largest_Magnitude(v);
  if (m == 1) return true;
  if (m == 0) return false;
  const std::int64_t bound = imax ? *imax : m;
  for (int p : Primes_Table) {
    if (Divides_All(p, v)) return false;
    if (p >= bound) break;  // the first prime not below the bound is the last one tried
  }
  return true;
}

void Reduce_Integer_Vector(std::span<const int> v, std::vector<int>& w, int* k) {
  w.assign(v.begin(), v.end());
  if (k) *k = 1;
  const std::int64_t m = Largest_Magnitude(w);
  if (w.empty() || m < 2 || m >= Sieve_Limit) return;
  int factor = 1;
  for (int p : Primes_Table) {
    while (Divides_All(p, w)) {
      for (int& x : w) x /= p;
      factor *= p;
    }
    if (p > m) break;  // the first prime above m is the last one tried
  }
  if (k) *k = factor;
}

int Saturated_Int(double x) {
  constexpr int top = std::numeric_limits<int>::max();
  constexpr int bottom = std::numeric_limits<int>::min();
  if (std::isnan(x) || x >= static_cast<double>(top)) return top;
  if (x <= static_cast<double>(bottom)) return bottom;
  return static_cast<int>(x);
}

}  // namespace quellix::math

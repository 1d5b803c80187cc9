// Integer arithmetic for the small integers of crystallography: greatest common divisor,
// least common multiple, coprimality of an integer vector and its reduction by the common
// factor, through a table of the first 1000 primes; the conversion of a real to an integer that
// stays defined for every real.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <vector>

namespace quellix::math {

// The first 1000 primes in ascending order, 2, 3, 5, ..., 7919 (made by a sieve).
extern const std::array<int, 1000> Primes_Table;

// Greatest common divisor of the magnitudes by Euclid's remainders; gcd(a, 0) = |a| and
// gcd(0, 0) = 0.
int Greatest_Common_Divisor(int a, int b);

// Least common multiple by trial division; the larger argument when the smaller is 1 or less.
int Least_Common_Multiple(int a, int b);

// True when no tried prime divides every element. The primes tried run up to the first one
// not below the bound (imax when given, else the largest magnitude); only 2 for a bound of 2
// or less, the whole table for a bound above 7919. All-zero and empty vectors are not coprime.
bool Is_Coprime_Vector(std::span<const int> v, std::optional<int> imax = std::nullopt);

// w = v divided by the common factor of its elements (their gcd, positive), signs kept; k,
// when given, receives the factor. Vectors with an element of magnitude 7919 or more are left
// unreduced with k = 1.
void Reduce_Integer_Vector(std::span<const int> v, std::vector<int>& w, int* k = nullptr);

// x truncated toward zero as a cast does, held to the int range: reals beyond it give INT_MAX or
// INT_MIN and NaN gives INT_MAX, so a fixed-width integer field shows it as an overflow.
int Saturated_Int(double x);

}  // namespace quellix::math

// Layout of the constant tables of the cubic harmonics (rows generated into cubic_harmonic_rows.cpp).
#pragma once

#include <array>
#include <string_view>

namespace quellix::harmonics {

// One term c * Y_lm: the cosine part (or m = 0) for part +1, the sine part for part -1.
struct Cubic_Harmonic_Term {
  float coefficient;
  int m;
  int part;
};

// K_lj as a sum of terms of order l; j is 1 for the first harmonic of an order, 2 for the second.
struct Cubic_Harmonic_Row {
  int l;
  int j;
  int term_count;
  std::array<Cubic_Harmonic_Term, 6> terms;
};

inline constexpr int Cubic_Harmonic_Row_Count = 20;
// Rows in increasing order of l, then j.
extern const std::array<Cubic_Harmonic_Row, Cubic_Harmonic_Row_Count> Cubic_Harmonic_Rows;

// A cubic point group (international and Schoenflies symbols) and the (l, j) pairs with l <= 10
// whose harmonics it leaves invariant, in increasing order of l, then j.
struct Cubic_Group_Row {
  std::string_view symbol;
  std::string_view schoenflies;
  int count;
  std::array<std::array<int, 2>, 11> pairs;
};

inline constexpr int Cubic_Group_Count = 5;
extern const std::array<Cubic_Group_Row, Cubic_Group_Count> Cubic_Group_Rows;

}  // namespace quellix::harmonics

// The tables of the numerical peak profile (profile function 8), read once per run by the set-up
// from the numerical-profile file and read by the peak-shape selector of the cycle.
#pragma once

#include <array>

namespace tarnvale {

struct Numerical_Profile_Tables_Type {
  int Points = 0;                                   // NPTS: grid points, at most 150
  int Tables = 0;                                   // NPROF: profile tables, at most 25
  std::array<float, 151> Grid{};                    // X(1..NPTS): the grid of Delta/H, increasing
  std::array<std::array<float, 26>, 151> Values{};  // A(d, j): profile value of table j at grid point d
  std::array<std::array<float, 26>, 151> Second{};  // B(d, j): the second column of the file
  std::array<float, 26> Positions{};                // POS(1..NPROF): reflection position of each table
};
inline Numerical_Profile_Tables_Type Numerical_Profile_Tables;

}  // namespace tarnvale

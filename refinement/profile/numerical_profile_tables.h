// The tables of the numerical peak profile (profile function 8), filled once per run by the set-up
// from the numerical-profile file and read by the peak-shape selector of the cycle.
#pragma once

#include "system/one_based.h"

namespace tarnvale {

struct Numerical_Profile_Tables_Type {
  int Points = 0;                     // NPTS: grid points, at most 150
  int Tables = 0;                     // NPROF: profile tables, at most 25
  quellix::Slots<float, 150> Grid{};  // X(1..NPTS): the grid of Delta/H, increasing
  // A(d, j): profile value of table j 1..NPROF at grid point d 1..NPTS, and B(d, j), the second
  // column of the file.
  quellix::Slots<quellix::Slots<float, 25>, 150> Values{}, Second{};
  quellix::Slots<float, 25> Positions{};  // POS(1..NPROF): reflection position of each table
};
inline Numerical_Profile_Tables_Type Numerical_Profile_Tables;

}  // namespace tarnvale

// Two-fold rotation axes of a lattice: lattice directions parallel, within an angular
// tolerance, to a reciprocal-lattice vector of small indices.
#pragma once

#include <array>

#include "metrics/cell.h"

namespace quellix::metrics {

inline constexpr int Max_Twofold_Axes = 12;

// Axes 0..N_Axes-1 in order of increasing length; entries beyond N_Axes are zero.
struct Twofold_Search_Type {
  int N_Axes = 0;
  float Angle_Tol = 3.0f;                             // degrees
  std::array<Vec3f, Max_Twofold_Axes> Cart_Axes{};    // Cartesian direct vector of each axis
  std::array<Vec3i, Max_Twofold_Axes> Direct_Axes{};  // its indices [uvw]
  std::array<Vec3i, Max_Twofold_Axes> Recip_Axes{};   // the (hkl) that matched it
  std::array<int, Max_Twofold_Axes> Index_Dot{};      // |uh + vk + wl|, 1 or 2
  std::array<float, Max_Twofold_Axes> Axis_Angle{};   // degrees between [uvw] and (hkl)*
  std::array<float, Max_Twofold_Axes> Axis_Length{};  // angstrom
  Vec3f Cart_A{}, Cart_B{}, Cart_C{};                 // Cartesian basis of the cell
};

// Fills `result` with at most 12 two-fold axes among the indices up to 2 of the cell.
void Search_Twofold_Axes(const Cell_Type& cell, float tolerance, Twofold_Search_Type& result);

}  // namespace quellix::metrics

// Writers of magnetic results: the magnetic structure-factor file (.mstf) with the interaction
// vectors, the merged magnetic reflection list with RF2, and the listing of the crystallographic
// components of spherical Fourier coefficients.
#pragma once

#include <string>
#include <vector>

#include "base/run_units.h"
#include "sfac/sf_common.h"
#include "system/one_based.h"

namespace tarnvale {

// Unit of the run's listing.
inline constexpr int Sfac_Listing_Unit = Listing_Unit;
// Most moments kept per phase by the Fourier-coefficient listing.
inline constexpr int Max_Listed_Moments = 48;

// Moments (real parts, unit cell-axis components) and their standard deviations kept by the
// listing, per phase (1..16).
struct Listed_Moments {
  std::vector<Vec3f> R, Sigma;
};
inline quellix::Slots<Listed_Moments, SF_Max_Phases> Fourier_Moment_Lists;

// The .mstf file of the phase (pattern 1, SAVE_MAG_STRF) and, always, the merged reflection list
// on the phase's reflection file (unit 16, left open).
void Write_Magnetic_SF_File(int pattern, int nref, int phase);

// The listing block of a phase whose moments are spherical, and its moment list.
void List_Magnetic_Fourier_Coefficients(int pattern, int phase, int offset);

// Name of the .mstf file of a phase: the file code, "_ph", the phase number, ".mstf".
std::string Magnetic_SF_File_Name(int phase);

// The magnetic interaction vector M - e (e.M) of a vector m in unit cell-axis components, for the
// reflection h, returned in the same components.
Vec3f Interaction_Vector(const quellix::metrics::Cell_Type& cell, const Vec3f& h, const Vec3f& m);

}  // namespace tarnvale

// Structure factors of phases described by symmetry modes: the Shubnikov-group sums on the
// structure built from displacement, magnetic and occupational modes (Jbt -6), and the nuclear
// sum on the structure displaced by displacement modes (Jbt 6); derivatives of parameters
// without a code of their own passed on to the refined amplitudes.
#pragma once

#include <string>

#include "sfac/shubnikov_sf.h"

namespace tarnvale {

// fn, fm as the Shubnikov-group structure factor, on the structure built from the modes.
void Calc_Symmetry_Mode_SF(int pattern, int reflection, int phase, int nat, int offset, int cen, const Vec3f& h,
                           float s2, float& fn, float& fm, const Mat3i* dm = nullptr, const Vec3f* dt = nullptr,
                           const char* dcode = nullptr);
// The annealing twin: its own caches, no derivatives, no stored phase.
void Calc_Symmetry_Mode_SF_SA(int pattern, int reflection, int phase, int nat, int offset, int cen, const Vec3f& h,
                              float s2, float& fn, float& fm, const Mat3i* dm = nullptr, const Vec3f* dt = nullptr,
                              const char* dcode = nullptr);
// The nuclear structure factor on the positions displaced by the phase's displacement modes.
void Calc_Displacement_Mode_SF(int pattern, int reflection, int phase, int nsym, int nat, int offset, int cen,
                               const Vec3f& h, float s2, float& result);

// Checks the mode records of a phase as it is read: every mode number within its amplitude
// count. Returns an empty text when sound, else the reason.
std::string Check_Mode_Records(int phase);

}  // namespace tarnvale

// The reflection list of a phase in a pattern: its block generated from the phase's symmetry
// (fundamentals and the satellites of its propagation vectors) or read from a reflection file,
// each entry with its code, multiplicity, position, widths, instrumental terms, Lorentz-
// polarisation factor and, for profile matching, its starting squared structure factor.
#pragma once

#include <string>
#include <string_view>

#include "base/step_status.h"
#include "model/pcr_model.h"
#include "spacegroups/spg_types.h"

namespace tarnvale {

// Stops the set-up, before a reflection is generated, when the cell and range of the phase give
// more than `factor` times the reflections the run holds: a cell edge of 10000 for 1.0000 (or a
// wavelength of 0.0004 for 0.84) would otherwise scan millions of indices, or endlessly many,
// before their count is checked. The stop says what to check and names that line of the control
// file (the line of the cell when `check_line` is 0).
void Check_Generated_Count(int pattern, int phase, const quellix::spacegroups::Spg_Type& group, float s_max,
                           int max_reflections, double factor, std::string_view check = "the cell", int check_line = 0);

// Generates the block of the phase in the pattern (after the blocks of the phases before it),
// lists the limits and counts, and sorts the block by position. Indices outside -128..127 are
// passed over; a full list stops the run with " Too many reflections ".
void Generate_Phase_Reflections(int pattern, int max_reflections, int phase);

// Reads the block of the phase in the pattern from the phase's reflection file for the pattern
// (its FILE_HKL name) or the run's .hkl file, keeping what lies inside the pattern's range, and
// sorts it. A record whose indices do not fit the reflection code, or whose propagation-vector
// number is outside 0..Nvk, ends the reading as an unreadable record does. Reads PCR_Patterns
// [pattern] and PCR_Phases[phase] (Hkl_File, Hkl_File_Phase, Nvk and the propagation vectors,
// the cell and the limits); writes the phase's block of Refl_Arrays and the phase's ATZ when the
// file gives it. Stopped: the file could not be opened, holds no block of the phase, names
// another number of propagation vectors or more reflections than max_reflections leaves room
// for; the reason is on the stop box and the caller ends the run.
[[nodiscard]] Read_Status Read_Reflection_List(int pattern, int max_reflections, int phase);

// The top of a constant-wavelength reflection list read from a file, as theta in radians: Wdt
// peak widths (at most 10 degrees of 2theta) beyond Thmax, the width taken at the pattern's last
// angle; at most 89.5 degrees; Thmax itself for a profile-matching phase without atoms.
float CW_Theta_Limit(int pattern, int phase);

// The top of a generated constant-wavelength list: 2theta up to x_hi = min(Thmax + E, 179) and
// theta up to theta_lim = min((Thmax + E)/2, 1.569051 rad), with E = Wdt H (3 times, 6 times for a
// phase with propagation vectors; halved below 0.5 A, tripled above 2.5 A) and H the width of the
// phase's U, V, W and Gaussian size at theta_max/2 (with the Lorentzian part for profile 7); E = 0
// for a profile-matching phase without atoms.
struct CW_Generation_Top {
  float Theta_Lim = 0.0f;  // radians
  float X_Hi = 0.0f;       // degrees of 2theta
};
CW_Generation_Top CW_Generation_Limit(int pattern, int phase);

// The d-range of the reflections generated for a phase in a time-of-flight pattern: d_max from
// the pattern's last time (by Dtt1t for the epithermal profile), d_min from its first time (past
// a first excluded region that holds it) less a margin, at least 0.1 A and at least d_user, the
// phase's own limit when above 0.001.
struct TOF_D_Range {
  float d_min = 0.0f;
  float d_max = 0.0f;
};
TOF_D_Range TOF_Generation_D_Range(const PCR_Pattern_Type& pat, float d_user);

// Lattice letter and Laue class (five characters) to the spaced symbol of the centrosymmetric
// group that generates the reflections of a magnetic phase ("P" and "m-3m " give "P m - 3 m").
std::string Laue_Generation_Symbol(char lattice, std::string_view laue);

}  // namespace tarnvale

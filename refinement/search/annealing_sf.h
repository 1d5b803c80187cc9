// Nuclear structure factor of the global searches: the sums over atoms and operators with the
// scattering factors taken from the table that the search fills once per phase.
#pragma once

#include <string>

#include "sfac/sf_common.h"
#include "system/one_based.h"

namespace tarnvale {

// The search's scattering-factor table: column 1 of VAR holds the nuclear factor of atom a of
// the phase for the reflection r slots below the table's first slot at row r Nat + a (column 2
// the magnetic one). Fills column 1 for slots first down to last from the phase's species and
// the slots' s^2 (REFS(i, 4)^2 is the caller's business: s2 is given per slot), and column 2
// with each atom's magnetic form factor (0 without a magnetic species).
void Fill_SA_Nuclear_Table(int pattern, int phase, int nat, int offset, int first, int last, const float* s2_of_slot);

// SASH and object atoms have no factor that a table can hold: "" when the phase has none, else
// the refusal message.
std::string Check_SA_Atoms(int pattern, int offset, int nat);

// |F|^2 times the phase's intensity factor of slot `slot`, whose table row is first - slot. The
// operators an atom is summed over honour its In/Fin range, as in the refinement's sum. The
// stored parts ASFA/BSFA of the slot are read (Irf 3 or -4) or written as the refinement does.
void Calc_Nuclear_Structure_Factor_SA(int pattern, int first, int slot, int phase, int nsym, int nat, int offset,
                                      int cen, const Vec3f& h, float s2, float& f2);

// The displaced positions of phase type 6 (per global atom) and the per-phase flag that marks
// them valid: the annealing cost clears its phase's flag at every evaluation, other callers
// decide for themselves.
inline constexpr int SA_Max_Cached_Atoms = 830;
struct SA_Displaced_Type {
  quellix::Slots<Vec3f, SA_Max_Cached_Atoms> Positions{};
  quellix::Slots<bool, 16> Valid{};  // by phase 1..16
};
inline SA_Displaced_Type SA_Displaced;

// Whether the scattering table (rows of VAR) holds nat atoms for nref reflections.
bool SA_Table_Fits(int nat, int nref);
// The scattering table of the phase for slots last down to first, s^2 from the reciprocal
// metric (A F E / . B D / . . C); a table too small for them stops the program with the size
// messages.
void Check_SA_Memory(int pattern, int phase, int offset, int last, int first, const Mat3f& metric);
// F^2 as Calc_Nuclear_Structure_Factor_SA, on the positions displaced by the phase's
// displacement modes (amplitude of mode m: phase parameter 97 + m of pattern 1), which are
// computed once and kept until the phase's flag of SA_Displaced.Valid is cleared.
void Calc_SA_Cached_Structure_Factor(int pattern, int first, int slot, int phase, int nsym, int nat, int offset,
                                     int cen, const Vec3f& h, float s2, float& f2);

}  // namespace tarnvale

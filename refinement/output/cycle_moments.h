// The magnetic part of the cycle listing: domain populations, the moments of every magnetic atom
// in each of their forms, soft moment restraints and the magnetisation per cell.
#pragma once

#include <vector>

#include "pcr/pcr_phase_model.h"
#include "system/one_based.h"

namespace tarnvale {

// One stored moment: components along a, b, c (Bohr magnetons), their deviations and a weight.
struct Stored_Moment {
  Vec3f M{};
  Vec3f Sigma{};
  float Weight = 0.0f;
};

// The moments stored by the last call for each phase (1..16), one per atom that carries a
// moment, in atom order; the store is sized from the phase's atoms.
inline quellix::Slots<std::vector<Stored_Moment>, PCR_Max_Phases> Moment_Store;

// Shifts and deviations of the moment slots of the atom being listed (entries 6..15; 1..3 the
// deviations of the components along a, b, c when the form derives them).
inline quellix::Slots<float, 64> MOM_SHIFT{}, MOM_SIG{};

// The magnetisation per cell of the last call with the summary on: components along a, b, c,
// their deviations, the module and its deviation.
struct Cell_Magnetisation {
  Vec3f M{}, Sigma{};
  float Module = 0.0f, Module_Sigma = 0.0f;
};
inline quellix::Slots<Cell_Magnetisation, PCR_Max_Phases> Magnetisation_Per_Cell{};

// Shifts, range corrections, records and listings of the magnetic parameters of phase (its Nat
// atoms after the first atoms of the earlier phases). spherical is 1 for moments in spherical form.
void List_Cycle_Moments(int Nat, int phase, int first, int& NPOUT, int spherical, bool listing, bool summary);

}  // namespace tarnvale

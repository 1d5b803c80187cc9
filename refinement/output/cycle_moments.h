// The magnetic part of the cycle listing: domain populations, the moments of every magnetic atom
// in each of their forms, soft moment restraints and the magnetisation per cell.
#pragma once

#include "cycle/cycle_shifts.h"
#include "model/pcr_phase_model.h"
#include "system/one_based.h"

namespace tarnvale {

// The magnetisation per cell of the last call with the summary on: components along a, b, c,
// their deviations, the module and its deviation.
struct Cell_Magnetisation {
  Vec3f M{}, Sigma{};
  float Module = 0.0f, Module_Sigma = 0.0f;
};
inline quellix::Slots<Cell_Magnetisation, PCR_Max_Phases> Magnetisation_Per_Cell{};

// The listing of the magnetic parameters of phase from the record of the cycle's shifts and the
// moments they stored.
void List_Cycle_Moments(const Cycle_Shift_Record& record, int phase, bool listing, bool summary);

}  // namespace tarnvale

// The least-squares cycles of a run: per cycle the calculated patterns with their derivatives,
// the normal equations, restraints, solution, damping, shifts and the convergence test.
#pragma once

#include <functional>
#include <vector>

#include "base/shell_state.h"
#include "base/step_status.h"
#include "cycle/cw_profile.h"
#include "cycle/cycle_background.h"
#include "cycle/cycle_equations.h"
#include "cycle/cycle_shifts.h"
#include "cycle/r_factors.h"
#include "cycle/restraints.h"
#include "cycle/shift_limits.h"
#include "cycle/tof_profile.h"
#include "data/laue_data.h"
#include "data/resolution_file.h"
#include "base/setup_state.h"
#include "model/run_model.h"
#include "sfac/rigid_body_groups.h"
#include "sfac/sf_model.h"

namespace tarnvale {

// The writers of the files the cycles write on the way, which the driver hands them from the
// run's output (output/cycle_files.h); an empty one writes nothing.
struct Cycle_Writers {
  // The 3-D viewer scene of every phase, after each cycle when Ls2 is 5.
  std::function<void()> phase_scenes;
  // The control file <code>.new of the model as it stands, for the state a stop on a singular
  // matrix keeps; false when it could not be written.
  std::function<bool()> kept_state;
};

// The records of the cycles beside the model and the run arrays, which the driver binds to the
// process's own: those of the cycle itself, and those of the other layers that the cycles read
// and write.
struct Cycle_Records {
  // The cycle's own: the background modes of the patterns, their agreement factors, the
  // restraints' results, the work of the shifts, the moments stored by the shifts, the packed rows
  // and rings of the point sums.
  Background_Modes_Type& background;
  Pattern_Statistics_Type& pattern_stats;
  Restraint_Results_Type& restraints;
  Cycle_Work_Type& work;
  Moment_Store_Type& moments;
  // The record of the last cycle's shifts, which the listing is handed.
  Cycle_Shift_Record& shifts;
  CW_Row_Layout_List& cw_rows;
  quellix::Slot_Vector<CW_Ring_Slot>& cw_ring;
  quellix::Slot_Vector<TOF_Ring_Slot>& tof_ring;
  // The integrated intensities with their statistics and Bragg R-factors, and the Laue
  // patterns' state.
  Integrated_Records integrated;
  Laue_State_Type& laue;
  // What the set-up made for the cycles (calculation modes, spectra), the resolution files and
  // the structure factors' store the point sums read.
  Setup_State_Type& setup;
  const quellix::Slots<IRF_Type, 80>& irf;
  const SF_Run_Data& sf;
  // The magnetic domains and symmetry-mode tables the shifts update and read.
  Magnetic_Domains_Type& domains;
  const Mode_Tables_Type& mode_tables;
  // The extinction warning the Laue corrections give once.
  Extinction_Warning_Type& extinction;
  // The run's modes (a series, a stop on numbers not finite) and files.
  Shell_Modes_Type& modes;
  const Shell_Files_Type& files;
  // The per-phase set-up flags of the structure factors and of the rigid-body groups, cleared
  // for each cycle's parameters.
  SF_Setup_Done_Type& sf_setup;
  quellix::Slots<int, RB_Max_Phases>& rigid_body_setup;
  // A finish the user asked for (the stop file) during the cycles.
  const bool& finish_asked;
};

// Runs the cycles of the run with npar refined parameters, up to model.pcr.NCY; each cycle's
// shifts (Apply_Cycle_Shifts) are handed to `list`, the cycle listing of the run (none when
// empty), and the files written on the way to `writers`.
//   reads   the model, the pattern and reflection arrays of the set-up (arrays)
//   writes  the model's refined values, the calculated patterns (arrays.points YC), the normal
//           equations (arrays.params RJAC, VX), VALX, SVALX and DVX, the run statistics
//           (arrays.stats: Chi2_Current, Current_Cycle, Unsound_End_State), the cycle's records
//           (records), the listing and the screen
// Returns Done when the cycles ended (converged, their count reached, finished by the user) or
// Cycles_Failed when the run ended abnormally (strong divergence, a vanishing diagonal element,
// a state that is not finite): the caller then writes no final output.
[[nodiscard]] Step_Status Run_LSQ_Cycles(Run_Model& model, Run_Arrays& arrays, Cycle_Records& records, int npar,
                                         const Cycle_Lister& list, const Cycle_Writers& writers = {});

}  // namespace tarnvale

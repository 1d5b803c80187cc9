// The records of the least-squares cycles bound to the process's own, and the cycles run on them,
// for the run and for those that run the cycles as it does (tests, benchmarks).
#pragma once

#include "base/shell_state.h"
#include "base/stop_file_and_clocks.h"
#include "cycle/lsq_cycles.h"
#include "cycle/point_sweep.h"
#include "model/run_model.h"
#include "cycle/sx_intensities.h"
#include "data/integrated_intensities.h"
#include "data/laue_data.h"
#include "data/resolution_file.h"
#include "base/setup_state.h"
#include "sfac/rigid_body_groups.h"
#include "sfac/sf_model.h"

namespace tarnvale {

inline Cycle_Records The_Cycle_Records() {
  return {.background = Background_Modes,
          .pattern_stats = Pattern_Statistics,
          .restraints = Restraint_Results,
          .work = Cycle_Work,
          .moments = Moment_Store,
          .shifts = Cycle_Shifts,
          .cw_rows = CW_Row_Layouts,
          .cw_ring = CW_Ring,
          .tof_ring = TOF_Ring,
          .integrated = {.data = Integrated_Data, .stats = SX_Statistics, .bragg_r = SX_Bragg_R},
          .laue = Laue_State,
          .setup = Setup_State,
          .irf = IRF,
          .sf = SF_Data,
          .domains = Magnetic_Domains,
          .mode_tables = Mode_Tables,
          .extinction = Extinction_Warning,
          .modes = Shell_Modes,
          .files = Shell_Files,
          .sf_setup = SF_Setup_Done,
          .rigid_body_setup = Setup_Done_Flag,
          .finish_asked = Finish_Asked_By_User};
}

// The point sweep's records bound to the process's own, for those that call the sweep and its
// routine pairs outside the cycles (tests, benchmarks).
inline Sweep_Records The_Sweep_Records() {
  return {The_Run_Model(), The_Run_Arrays(), Setup_State,    Background_Modes, IRF,
          SF_Data,         CW_Ring,          CW_Row_Layouts, TOF_Ring};
}

// Run_LSQ_Cycles on the process's model, run arrays and cycle records.
[[nodiscard]] inline Step_Status Run_Process_LSQ_Cycles(int npar, const Cycle_Lister& list,
                                                        const Cycle_Writers& writers = {}) {
  Run_Model model = The_Run_Model();
  Run_Arrays arrays = The_Run_Arrays();
  Cycle_Records records = The_Cycle_Records();
  return Run_LSQ_Cycles(model, arrays, records, npar, list, writers);
}

}  // namespace tarnvale

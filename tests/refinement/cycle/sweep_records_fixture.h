// The sweep's records bound to the process's own, for tests that call the routine pairs and the
// sweep of the cycle on the model and run arrays they have set up.
#pragma once

#include "cycle/cw_profile.h"
#include "cycle/cycle_background.h"
#include "cycle/point_sweep.h"
#include "cycle/tof_profile.h"
#include "model/run_model.h"
#include "sfac/sf_model.h"

namespace tarnvale {

inline Sweep_Records Process_Sweep_Records() {
  return {The_Run_Model(), The_Run_Arrays(), Setup_State,    Background_Modes, IRF,
          SF_Data,         CW_Ring,          CW_Row_Layouts, TOF_Ring};
}

}  // namespace tarnvale

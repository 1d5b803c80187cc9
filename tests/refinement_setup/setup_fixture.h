// A small run for the set-up tests: the model at its defaults, run arrays for a few patterns
// and reflections, and a cubic phase.
#pragma once

#include <gtest/gtest.h>

#include "metrics/cell.h"
#include "pcr/pcr_model.h"
#include "pcr/pcr_phase_model.h"
#include "setup/setup_state.h"
#include "shell/run_arrays.h"
#include "shell/run_dimensions.h"
#include "spacegroups/set_spacegroup.h"

namespace tarnvale::testing {

inline void Make_Small_Run(int patterns = 1, int max_reflections = 200, int max_points = 500, int max_params = 20) {
  Init_PCR_Defaults();
  Reset_Setup_State();
  PCR.NPATT = patterns;
  PCR.Nph = 1;
  Run_Dimensions.MaxPOINT = max_points;
  Run_Dimensions.MaxREFLX = max_reflections;
  Run_Dimensions.MaxPARAM = max_params;
  Run_Dimensions.MaxOVERL = 50;
  Allocate_Dynamic_Arrays();
}

// Phase k with the cell and the space group of the symbol.
inline void Set_Phase_Symmetry(int k, const char* symbol, float a, float b, float c, float alpha, float beta,
                               float gamma) {
  PCR_Phase_Type& ph = PCR_Phases[static_cast<std::size_t>(k)];
  quellix::metrics::Set_Cell_From_Parameters({a, b, c}, {alpha, beta, gamma}, ph.Phase_Cell);
  ph.Phase_Cell_Set = true;
  quellix::spacegroups::Set_SpaceGroup(symbol, ph.Magnetic.SpG);
  ph.Magnetic.SpG_Symbol = symbol;
}

}  // namespace tarnvale::testing

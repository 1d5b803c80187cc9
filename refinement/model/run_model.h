// The records of a run that the least-squares cycle reads and writes, bound by name: the model
// (its global part, patterns, phases, atoms and run settings) and the run arrays (refined
// parameters, reflections, points, sizes and statistics). The driver binds them to the process's
// own records and hands them down; each step of the cycle takes in its signature the records it
// uses, read-only where it only reads them, or one of these two bundles where it uses most.
#pragma once

#include "base/run_arrays.h"
#include "base/run_dimensions.h"
#include "base/run_statistics.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"

namespace tarnvale {

struct Run_Model {
  PCR_Control_Type& pcr;
  PCR_Pattern_List& patterns;
  PCR_Phase_List& phases;
  PCR_Atom_List& atoms;
  PCR_Run_Settings_Type& settings;
};

struct Run_Arrays {
  Refined_Params_Type& params;
  Refl_Arrays_Type& refl;
  Pattern_Arrays_Type& points;
  const Run_Dimensions_Type& dims;
  Run_Statistics_Type& stats;
};

// The process's model and run arrays, bound for one run of the cycle.
inline Run_Model The_Run_Model() { return {PCR, PCR_Patterns, PCR_Phases, PCR_Atoms, PCR_Settings}; }
inline Run_Arrays The_Run_Arrays() {
  return {Refined_Params, Refl_Arrays, Pattern_Arrays, Run_Dimensions, Run_Statistics};
}

}  // namespace tarnvale

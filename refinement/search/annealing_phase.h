// The annealing of one phase on the model: the preparation (search range, scattering table,
// observed sum, first steps, initial configuration, cross-reference, initial cost), the
// temperature steps, and the return of the best configuration into the model.
#pragma once

#include <string>
#include <vector>

#include "search/annealing_cost.h"
#include "search/annealing_loop.h"
#include "search/annealing_moves.h"

namespace tarnvale {

// The phase's reflections are slots last down to first of the pattern (last >= first).
struct SA_Phase_Job {
  int Pattern = 1, Phase = 1, Offset = 0, Last = 0, First = 0;
  int Nre = 0;            // search parameters ILI(1..Nre)
  bool Listings = false;  // write the run's listings, .cfg and .anl records on the way
};

// Set once the real/imaginary switch trials of a run fell below 5 % acceptance: no later
// temperature step or phase of the run tries them (the run clears it as it starts).
inline bool SA_Switches_Stopped = false;

struct SA_Phase_Outcome {
  std::string Refusal;                              // non-empty: the phase was not searched
  std::vector<std::string> Notes;                   // what was mended on the way
  float Initial = 0.0f, Best = 0.0f, Final = 0.0f;  // Final: over all reflections of the phase
  int Steps = 0, Evaluations = 0;
  std::vector<SA_Temperature_Step> Listing;
};

// Searches one phase with the control values s (checked by Check_SA_Controls before). The
// model ends holding the best configuration; DVX(i) the final steps; VALX and SVALX of ILI(i)
// the averages and sigmas of the last temperature step; Num_Ref of s lowered to the phase's
// reflection count when 0 or above it.
SA_Phase_Outcome Search_SA_Phase(const SA_Phase_Job& job, PCR_Run_Settings_Type& s, SA_Best_List& best,
                                 const SA_Cost_Options& cost_options);

}  // namespace tarnvale

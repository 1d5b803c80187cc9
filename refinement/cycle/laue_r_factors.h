// Agreement factors of a Laue phase in a pattern; at the end of a run its entries are handed to
// the reflection listing and files that the final output writes (output/laue_final_files.h).
#pragma once

#include "base/run_arrays.h"
#include "base/run_dimensions.h"
#include "base/run_statistics.h"
#include "data/integrated_intensities.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"

namespace tarnvale {

// One entry of a Laue phase as the final pass hands it to the listing and files: its slot r in
// the reflection arrays, propagation vector v, reflection code c, calculated intensity and its
// magnetic part, and its flag ("     ", or " Excl" for an entry left out).
struct Laue_Listed_Entry {
  int r = 0, v = 0, c = 0;
  float icalc = 0.0f, icalc_mag = 0.0f;
  const char* flag = "     ";
};

// The reflection listing and files of a Laue phase at the end of a run: opened before the final
// walk, each entry in turn (a member of an observation group, or the observation that completes
// one, `first` the group's first slot, with the group's calculated total fc and the weighted
// difference), closed after it; then, once the agreement is listed, the correction records.
class Laue_Final_Files {
 public:
  virtual ~Laue_Final_Files() = default;
  virtual void Open(int n, int p) = 0;
  virtual void Group_Member(int n, int p, const Laue_Listed_Entry& e) = 0;
  virtual void Observation(int n, int p, const Laue_Listed_Entry& e, int first, float fc, float delta_w, bool counted,
                           float max_difsig) = 0;
  virtual void Close(int n, int p) = 0;
  virtual void After_Agreement(int n, int p) = 0;
};

// Mode 2 (every cycle): the sums, Chi2_Intens and Max_DifSig of sx_stats and the Bragg R-factor
// (Bragg_R_Table of stats) of phase p in Laue pattern n, nothing written. Mode 1 (final output):
// also the agreement-factor box in the listing and the summary, and with `files` the entries
// walked again through them. In a simulation (Cry 4) the calculated intensities become FOBS of
// refl; with the live plot on, the counted observations become the points of the pattern (Y, YC,
// TXV, and NPTS of patterns).
void Calc_Laue_R_Factors(int n, int p, int mode, const PCR_Control_Type& pcr, PCR_Pattern_List& patterns,
                         const PCR_Phase_List& phases, const PCR_Atom_List& atoms, Refl_Arrays_Type& refl,
                         Pattern_Arrays_Type& points, const Run_Dimensions_Type& dims, Run_Statistics_Type& stats,
                         const Integrated_Data_Table& integrated, SX_Stats_Table& sx_stats,
                         Laue_Final_Files* files = nullptr);

}  // namespace tarnvale

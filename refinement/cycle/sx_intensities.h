// Integrated intensities and flipping ratios in the least-squares cycle: the calculated
// intensities with their derivatives and weights added to the normal equations, the simulation
// and the agreement factors. The squared structure factor of a reflection and the walk over a
// phase's block of reflections are in sfac/sx_structure_factor.h.
#pragma once

#include <array>

#include "base/run_arrays.h"
#include "base/run_dimensions.h"
#include "base/run_statistics.h"
#include "math/small_types.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "sfac/sx_structure_factor.h"
#include "data/integrated_intensities.h"
#include "system/one_based.h"

namespace tarnvale {

// Adds the integrated data of the pattern (integrated, with the statistics sx_stats) to the
// normal equations (VX, RJAC of params) of the cycle; FF and CORR in refl of the reflections and
// of their lambda/2 companions are left for the R-factors. The _B form takes the scale of a
// reflection from the phase's crystallographic domains.
void Calc_SX_Intensities(int pattern, int npar, const PCR_Control_Type& pcr, const PCR_Pattern_List& patterns,
                         const PCR_Phase_List& phases, Refined_Params_Type& params, Refl_Arrays_Type& refl,
                         const Pattern_Arrays_Type& points, const Run_Dimensions_Type& dims,
                         const Integrated_Data_Table& integrated, const SX_Stats_Table& sx_stats);
void Calc_SX_Intensities_B(int pattern, int npar, const PCR_Control_Type& pcr, const PCR_Pattern_List& patterns,
                           const PCR_Phase_List& phases, Refined_Params_Type& params, Refl_Arrays_Type& refl,
                           const Pattern_Arrays_Type& points, const Run_Dimensions_Type& dims,
                           const Integrated_Data_Table& integrated, const SX_Stats_Table& sx_stats);

// The simulation of a pattern (Cry 4): |F|^2 and the extinction in refl of every reflection of
// every phase with data in integrated, which the R-factors then turn into the simulated
// observations.
void Simulate_SX_Intensities(int pattern, const PCR_Control_Type& pcr, const PCR_Phase_List& phases,
                             Refl_Arrays_Type& refl, const Integrated_Data_Table& integrated);

// One entry of a phase's integrated data as the final pass hands it to the reflection listing
// and files: its slot r in the reflection arrays, its propagation vector v, its calculated
// intensity, the magnetic part and the lambda/2 contribution.
struct SX_Listed_Entry {
  int r = 0, v = 0;
  float icalc = 0.0f, icalc_mag = 0.0f, l2 = 0.0f;
};

// The reflection listing and files of a phase's integrated data at the end of a run, which the
// final output writes (output/sx_final_files.h) while Calc_SX_R_Factors walks the entries in
// mode 1: opened before the first entry, each entry in turn (an entry of a group of
// contributions, then the observation that completes it, `first` the group's first slot), closed
// after the last; then, once the agreement is known, the file of calculated intensities.
class SX_Final_Files {
 public:
  virtual ~SX_Final_Files() = default;
  virtual void Open(int pattern, int phase) = 0;
  virtual void Group_Member(int pattern, int phase, const SX_Listed_Entry& e) = 0;
  virtual void Observation(int pattern, int phase, const SX_Listed_Entry& e, int first, float fc, float dw, bool counts,
                           float max_difsig) = 0;
  virtual void Close(int pattern, int phase) = 0;
  virtual void After_Agreement(int pattern, int phase) = 0;
  // The sums of |Fmag(obs)| and of ||Fmag(obs)| - |Fmag(cal)|| over the flipping ratios written
  // to a maximum-entropy file, for its R_Mag factor (0 without one).
  virtual float Magnetic_Observed_Sum() const = 0;
  virtual float Magnetic_Difference_Sum() const = 0;
};

// Agreement factors of the phase's integrated data in the pattern (integrated): mode 2 (cycle)
// sets Chi2_Intens of sx_stats and the phase's entry of sx_bragg_r only; mode 0 also writes the
// factors to the screen and the listing and sets Max_DifSig; mode 1 writes them to the listing
// and the summary, and hands the entries to `files` when given. In a simulation (Cry 4) the
// calculated intensities become FOBS of refl; with the live plot on, the counted observations
// become the points of the pattern (Y, YC, TXV, and NPTS of patterns) at the cycle of stats.
void Calc_SX_R_Factors(int pattern, int phase, int mode, const PCR_Control_Type& pcr, PCR_Pattern_List& patterns,
                       const PCR_Phase_List& phases, const PCR_Atom_List& atoms, Refl_Arrays_Type& refl,
                       Pattern_Arrays_Type& points, const Run_Dimensions_Type& dims, const Run_Statistics_Type& stats,
                       const Integrated_Data_Table& integrated, SX_Stats_Table& sx_stats, SX_Bragg_R_Table& sx_bragg_r,
                       SX_Final_Files* files = nullptr);

// The domain fractions of a phase with crystallographic domains: f[d] is the scale of domain
// d + 1 for d < nd and f[nd] = 1 - the others; num[d] the parameter numbers of those scales.
void Domain_Fractions(int phase, int pattern, int nd, std::array<float, 25>& f, std::array<int, 25>& num);

// The sums of one class of reflections (fundamental or satellite) behind its agreement factors:
// of |Fo - Fc| (S), of the weighted squared residuals (W) and of |Fo^2 - Fc^2| (U).
struct Reflection_Class_Sums {
  float S = 0.0f, W = 0.0f, U = 0.0f;
};

// RF, RF2w and RF2 of the fundamental and of the satellite reflections of a phase with
// propagation vectors, each 0 where the class has |F| sums of at most 1 in st.
struct Class_R_Factors {
  float rf_f = 0.0f, rf2w_f = 0.0f, rf2_f = 0.0f, rf_s = 0.0f, rf2w_s = 0.0f, rf2_s = 0.0f;
};
Class_R_Factors Fundamental_And_Satellite_R(const SX_Stats& st, const Reflection_Class_Sums& fundamental,
                                            const Reflection_Class_Sums& satellite);
// Their lines, to the summary and then to the listing.
void Write_Fundamental_And_Satellite_R(const Class_R_Factors& r);

inline SX_Bragg_R_Table SX_Bragg_R{};

}  // namespace tarnvale

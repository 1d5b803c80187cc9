// Integrated intensities and flipping ratios of a phase in a pattern: the header values of its
// .int file, the statistics of its observations, and the reader that stores its reflections at
// the top of the pattern's reflection arrays.
#pragma once

#include <array>
#include <string>

#include "base/step_status.h"
#include "math/small_types.h"
#include "system/one_based.h"

namespace tarnvale {

// Statistics of the integrated data of one phase in one pattern. _Fund: reflections without a
// propagation vector, _Sat: with one.
struct SX_Stats {
  int Nobserv = 0, Nobserv_Fund = 0, Nobserv_Sat = 0;
  float SumF = 0.0f, SumF2 = 0.0f, SumF2w = 0.0f;
  float SumF_Fund = 0.0f, SumF2_Fund = 0.0f, SumF2w_Fund = 0.0f;
  float SumF_Sat = 0.0f, SumF2_Sat = 0.0f, SumF2w_Sat = 0.0f;
  float SumR = 0.0f, SumR2w = 0.0f;
  float Variance_Sum = 0.0f;
  // Mean variance of the observations (1 when none is observed).
  float MeanVariance = 1.0f;
  // Chi-square of the phase's integrated data left by the R-factors of the last evaluation, and
  // the weighted sum of squared differences it divides by its degrees of freedom.
  float Chi2_Intens = 0.0f;
  float Weighted_Sum = 0.0f;
  // Largest |difference|/sigma of the last evaluation.
  float Max_DifSig = 0.0f;
};

// What the header of a phase's .int file gave for one pattern, and where its reflections lie.
struct Integrated_Data_Type {
  bool Read = false;    // the phase has integrated data in the pattern (read, or simulated)
  std::string Title;    // 120 characters at most
  std::string Format;   // the format line in use (extended when it lacked real fields)
  float Lambda = 0.0f;  // wavelength, or sin(theta_bank) for time-of-flight clusters
  int Itypdata = 0;     // 0 F^2, 1 F (stored as F^2), 2 flipping ratios
  int iPow = 0;         // 0 single crystal, 1 powder or twinned F^2, 2 CW clusters, -2 TOF clusters
  float polarp = 1.0f, polarm = 1.0f;
  int UB_mat = 0;
  int Ext_Kind = 0;
  int Nuc_SF = 0;
  float Cos2_Mono = 0.0f, K_Polar = 0.0f, muR = 0.0f;
  quellix::Mat3f UB{};  // UB(i, j) = UB[i-1][j-1]
  int Nref = 0;         // reflections of the phase
  int First_Slot = 0;   // slot of the last reflection stored; the first stored is First_Slot + Nref - 1
  int Companions = 0;   // reflections with a lambda/2 companion (IWW not 0)
};

// Scale factor of domain code c (its magnitude): Scale1 for 0 and 1, Scale2..Scale24 for 2 to
// 24. The reader keeps no single-crystal code outside 0..24, nor one of a scale factor that the
// control file does not give: it excludes such a reflection (code 0) and lists it; a value above
// 24 here takes Scale1.
float Domain_Scale(int phase, int pattern, int c);

// (phase 1..16, pattern 1..80).
using SX_Stats_Table = quellix::Slots<quellix::Slots<SX_Stats, 80>, 16>;
using Integrated_Data_Table = quellix::Slots<quellix::Slots<Integrated_Data_Type, 80>, 16>;
// The Bragg R-factor (RF2, or R(1-Flip) for flipping ratios) of each phase and pattern.
using SX_Bragg_R_Table = quellix::Slots<quellix::Slots<float, 80>, 16>;
inline SX_Stats_Table SX_Statistics;
inline Integrated_Data_Table Integrated_Data;

// The lambda/2 companion code of reflection slot r (the pattern's per-point integer array IWW
// indexed by reflection): 0 for a slot beyond that array.
int Companion_Code(int r, int pattern);

// The lambda/2 companion switch of a phase in a pattern: x-Lambda/2 above 1e-4 or refined.
bool Lambda_Half_On(int phase, int pattern);

// The run's <code>_bad_refl.hkl has been started by a single-crystal or Laue block (the later
// blocks of the run append to it).
inline bool Bad_Reflection_File_Started = false;

// Forgets the data and statistics of every phase and pattern (the start of a run).
void Reset_Integrated_Data();

// A simulation (Cry 4) of the phase in the pattern: its generated block at the top of the
// arrays (entries max_reflections + 1 - offset - count to max_reflections - offset) and the
// single-crystal settings of the control file stand for a file's reflections and header; its
// statistics count every entry as observed, with the agreement sums SumF, SumF2, SumF2w at 1.
void Register_Simulated_Block(int pattern, int phase, int offset, int count);

// Reads the .int file of the phase for the pattern into the top of the pattern's reflection
// arrays (below the reflections of the pattern's earlier integrated phases), with the listing
// report. Reads PCR_Phases[phase] (Jtyp, Rmub, Nvk, the domains), PCR_Patterns[pattern] and the
// run dimensions; writes Refl_Arrays (the phase's block of the pattern), Integrated_Data and
// SX_Statistics of the pair, the phase's propagation vectors when the file gives them, and
// PCR.Phase_Pattern_Count. Stopped: the file could not be read or holds no reflection that fits;
// the reason is on the stop box and the caller ends the run.
[[nodiscard]] Read_Status Read_Integrated_Intensities(int pattern, int phase);

}  // namespace tarnvale

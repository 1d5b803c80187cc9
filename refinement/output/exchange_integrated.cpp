// The clusters of overlapped reflections of a phase: the model's values handed to the exchange
// writer.
#include <algorithm>
#include <cmath>
#include <vector>

#include "exchange/cif_report.h"
#include "exchange/overlap_clusters.h"
#include "output/exchange_files.h"
#include "output/final_output.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "base/reflection_code.h"
#include "base/run_arrays.h"
#include "base/screen_messages.h"
#include "base/shell_state.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "system/format_engine.h"
#include "system/units.h"
#include "model/pcr_codes.h"

namespace tarnvale {

namespace qs = quellix::strings;

namespace {

std::string Code() { return std::string(qs::Trim_Right(Shell_Files.Names[1])); }

}  // namespace

std::string Cluster_File_Name(int pattern, int phase) {
  std::string name = Code();
  if (phase > 1) name += "_" + std::to_string(phase);
  // With several patterns, pattern 2 gives <code>_pat2_cltr.int for phase 1 and
  // <code>_3_pat2_cltr.int for phase 3, so files of different patterns do not overwrite each
  // other.
  if (PCR.NPATT > 1) name += "_pat" + std::to_string(pattern);
  return name + "_cltr.int";
}

// Picks the phase's reflections out of the pattern's list, sorts them by position, groups them
// with Overlap_Clusters and writes the result; the model itself is only read.
void Regroup_Overlapped_Reflections(int pattern, int phase) {
  const PCR_Pattern_Type& pat = PCR_Patterns[pattern];
  std::vector<exchange::Cluster_Reflection> list;
  int slots = 0;
  // The pattern's list mixes the reflections of its phases, so the scan must cover the sum of
  // their counts: with 40 and 25 reflections, phase 2 is searched for in 65 slots.
  for (int k = 1; k <= PCR_Max_Phases; ++k) slots += PCR.Phase_Pattern_Count[pattern][k];
  // Keeps j within the first dimension of IREFS.
  slots = static_cast<int>(std::clamp<std::int64_t>(slots, 0, Refl_Arrays.IREFS.n1));
  // Reflections outside the measured range have no observed intensity.
  const auto& pa = Pattern_Arrays;
  const int npts = static_cast<int>(std::min<std::int64_t>(pat.NPTS, pa.TXV.n1));
  // Taking the smaller and larger end works for either point order: ends at 120 and 10 give 10 to
  // 120. Without points the pattern's own limits serve.
  const float x_low = npts >= 1 ? std::min(pa.TXV(1, pattern), pa.TXV(npts, pattern)) : pat.Thmin;
  const float x_high = npts >= 1 ? std::max(pa.TXV(1, pattern), pa.TXV(npts, pattern)) : pat.Thmax;
  for (int j = 1; j <= slots; ++j) {
    if (Decode_Reflection_Code(Refl_Arrays.IREFS(j, pattern)).phase != phase) continue;
    const Final_Reflection r = Final_Reflection_Values(pattern, phase, j, PCR_Patterns, PCR_Phases, Refl_Arrays,
                                                       Pattern_Arrays, Run_Dimensions);
    // Reflections exactly on a limit are kept.
    if (r.Code != 1 || r.Position < x_low || r.Position > x_high) continue;
    list.push_back({r.H, r.K, r.L, r.Position, r.Hw, r.Iobs, r.Sigma});
  }
  // Reflections at equal positions keep their list order.
  std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.Position < b.Position; });
  exchange::Cluster_File_Header h;
  h.Title = std::string(qs::Trim_Right(PCR_Phases[phase].Phase_Name)) + ": clusters of overlapped reflections";
  h.Time_Of_Flight = pat.Uni == Uni_TOF;
  h.Xray = PCR_Phases[phase].Jtyp[pattern] == 0;
  h.Lambda = pat.Lambda1;
  h.Cos2_Mono = pat.Cthm;
  h.K_Polar = pat.Rpolarz;
  h.MuR = pat.muR[1];
  const std::string name = Cluster_File_Name(pattern, phase);
  // An empty list still reaches the writer. A failure is only reported on screen; Run_Error is not
  // set here.
  if (exchange::Write_Text_Lines(name, exchange::Cluster_Int_Lines(h, list, exchange::Overlap_Clusters(list))) != 0)
    Write_Screen_Message(" => Error opening the file: " + name);
}

}  // namespace tarnvale

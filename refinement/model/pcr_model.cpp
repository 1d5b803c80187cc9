// Defaults of the control-file model, applied before every reading of a control file.
#include "model/pcr_model.h"

#include <algorithm>

#include "model/pcr_phase_model.h"
#include "base/run_files.h"

namespace tarnvale {
namespace {

// Clears every element of a run array to its initial value (0, a blank name, the initial
// weighting record); an array that does not exist has no elements.
template <class A>
void Clear_Run_Array(A& a) {
  std::fill(a.values.begin(), a.values.end(), typename decltype(a.values)::value_type{});
}

}  // namespace

void Init_Pattern_Global_Block() {
  PCR.Eps = 0.1f;
  PCR.R_at = PCR.R_an = PCR.R_pr = PCR.R_gl = 1.0f;
  PCR.Pattern_to_plot = 1;
  // Every numeric field of every pattern, the keyword lines with their flags included: a VARY
  // or FIX line of one control file must not act on the next one read in the same process.
  for (PCR_Pattern_Type& pattern : PCR_Patterns) pattern = PCR_Pattern_Type{};
  PCR_Pattern_Type& first = PCR_Patterns[1];
  first.Lambda1 = 1.54056f;
  first.Lambda2 = 1.54439f;
  first.Ratio[1] = 1.0f;
  first.Ratio[2] = 0.5f;
}

void Init_Phase_Magnetic_Block() { Reset_Phase_Magnetic_Block(); }

void Init_Phase_Extras_Block() {
  // The intensity-correction, micro-absorption and zero-shift data of the patterns were reset
  // with the pattern records.
  Reset_Phase_Extras_Block();
  PCR.Any_Soft_Constraints = false;
  PCR.Any_Irf4 = false;
}

void Init_Tables_Block(bool run_arrays_made) {
  // GLB tables were reset with the pattern records; the atom and PAR tables are the phase
  // side's. Every run array that exists is cleared, unless each was made just now.
  Reset_Phase_Tables_Block();
  if (run_arrays_made) return;
  Refined_Params_Type& rp = Refined_Params;
  Refl_Arrays_Type& ra = Refl_Arrays;
  Pattern_Arrays_Type& pa = Pattern_Arrays;
  Clear_Run_Array(rp.NAMPAR);
  Clear_Run_Array(rp.ILI);
  Clear_Run_Array(rp.NUMPAR);
  Clear_Run_Array(rp.JPOUT);
  Clear_Run_Array(rp.IANA);
  Clear_Run_Array(rp.SHF);
  Clear_Run_Array(rp.VLIM1);
  Clear_Run_Array(rp.VLIM2);
  Clear_Run_Array(rp.VL_Ch);
  Clear_Run_Array(rp.DERIV);
  Clear_Run_Array(rp.VX);
  Clear_Run_Array(rp.DVX);
  Clear_Run_Array(rp.VALX);
  Clear_Run_Array(rp.SVALX);
  Clear_Run_Array(rp.RJAC);
  Clear_Run_Array(rp.SOLUC);
  Clear_Run_Array(ra.TANN);
  Clear_Run_Array(ra.TANN2);
  Clear_Run_Array(ra.HSS);
  Clear_Run_Array(ra.DERSTO);
  Clear_Run_Array(ra.SPEC_REF);
  Clear_Run_Array(ra.IREFS);
  Clear_Run_Array(ra.extraSXinfo);
  Clear_Run_Array(ra.MLT);
  Clear_Run_Array(ra.ICOD);
  Clear_Run_Array(ra.IHKL);
  Clear_Run_Array(ra.Code_ph);
  for (quellix::Table2<float>* a :
       {&ra.FF, &ra.FHASEN, &ra.HALFL, &ra.HALFG, &ra.GAM, &ra.GGI, &ra.CCI, &ra.ALFI, &ra.Aux_Arr, &ra.BETI, &ra.SL_I,
        &ra.DL_I, &ra.ASFA, &ra.BSFA, &ra.FOBS, &ra.SIGM, &ra.CORR}) {
    Clear_Run_Array(*a);
  }
  Clear_Run_Array(ra.REFS);
  for (quellix::Table2<float>* a : {&pa.TXV, &pa.Y, &pa.VAR, &pa.YC, &pa.BK}) Clear_Run_Array(*a);
  Clear_Run_Array(ra.Mhv);
  Clear_Run_Array(pa.KR);
  Clear_Run_Array(pa.IWW);
  Clear_Run_Array(pa.WGHT);
}

void Init_Last_Block() { Reset_Phase_Last_Block(); }

void Init_PCR_Defaults(bool run_arrays_made) {
  Run_Error = false;
  Run_Error_Message.clear();
  Alt_Reflection_Name = false;
  PCR.Nph = 1;
  PCR.Mat = 0;
  PCR.Pcr = 1;
  PCR.NLI = 0;
  PCR.NCY = 1;
  PCR.Num_Refined = 0;
  PCR.Rpa = PCR.Sym = PCR.Dum = PCR.Ias = PCR.Sho = PCR.Cry = PCR.Nre = 0;
  PCR.Divergence_Check = 0;
  PCR.Phase_Pattern_Count = {};
  PCR.N_Species = {};
  Reset_PAR_Last_Used();
  Reset_Form_Factor_Records();
  // The per-pattern switches of steps 3 and 4 (Ipr ... Ioc, Hkl, Fou, Nsc, Ratio_Negative) are
  // part of the pattern records that the first block resets whole.
  Init_Pattern_Global_Block();
  Init_Phase_Magnetic_Block();
  Init_Phase_Extras_Block();
  Init_Tables_Block(run_arrays_made);
  Init_Last_Block();
}

}  // namespace tarnvale

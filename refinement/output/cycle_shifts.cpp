// Shifts of the refined values and the residual sums of the profile patterns.
#include "output/cycle_shifts.h"

#include <algorithm>
#include <cmath>

#include "codes/code_items.h"
#include "cycle/cycle_background.h"
#include "pcr/pcr_model.h"
#include "pcr/pcr_phase_model.h"
#include "shell/run_arrays.h"

namespace tarnvale {

// Moves the refined values by the shifts of a cycle and sums the weighted squared residuals of a
// pattern. List_Cycle_Atoms clears the IANA marks, then walks the atom, k-vector, domain, profile
// and global values and passes the refined ones to Apply_Shift_With_Limits. Through SHF and IANA,
// values that share a limited parameter move by one kept shift, so the first of them in the walk
// decides how far it is clipped. The Fourier backgrounds are recomputed only after the values have
// moved.
void Apply_Shift_With_Limits(float& value, float shift, float factor, int p, int& count) {
  Refined_Params_Type& rp = Refined_Params;
  const bool limited = rp.NUMPAR.allocated && p < static_cast<int>(rp.NUMPAR.data.size()) && rp.NUMPAR[p] != 0;
  if (!limited) {
    value += shift * factor;
    return;
  }
  if (rp.IANA[p] != 0) {
    value += rp.SHF[p] * factor;
    return;
  }
  float applied = shift * factor;
  const float v = value + applied;
  if (v < rp.VLIM1[p]) {
    applied = rp.VLIM1[p] - value;
    // Counted before storing, so JPOUT fills from index 1; once it is full, further hits are
    // counted but not recorded.
    ++count;
    if (count < static_cast<int>(rp.JPOUT.data.size())) rp.JPOUT[count] = -p;
  } else if (v > rp.VLIM2[p]) {
    applied = rp.VLIM2[p] - value;
    ++count;
    if (count < static_cast<int>(rp.JPOUT.data.size())) rp.JPOUT[count] = p;
  }
  value += applied;
  // Kept per unit of factor: value 0.95, shift 0.2, factor 0.5 and upper limit 1.0 apply 0.05 and
  // keep 0.1, which a later user with factor 1 adds in full. A zero factor keeps 0 instead of
  // dividing.
  rp.SHF[p] = factor != 0.0f ? applied / factor : 0.0f;
  rp.IANA[p] = 1;
}

void List_Cycle_Atoms(int /*cycle*/, int final_flag) {
  Refined_Params_Type& rp = Refined_Params;
  const int npar = PCR.Num_Refined;
  if (final_flag != 123 && npar > 0) {
    if (rp.IANA.allocated) std::fill(rp.IANA.data.begin(), rp.IANA.data.end(), 0);
    int count = 0;
    auto shift = [&](Code_Item it, float relax) {
      const int q = Number_Of(it.number);
      if (q < 1 || q > npar) return;
      Apply_Shift_With_Limits(it.value, rp.VX[q], it.code * relax, q, count);
    };
    int offset = 0;
    for (int ph = 1; ph <= Phases_In_Use(); ++ph) {
      for (int a = offset + 1; a <= std::min(offset + Atoms_Of(ph), PCR_Max_Atoms); ++a)
        for (int k = 1; k <= PCR_Max_Atom_Parameters; ++k) shift(Atom_Item(a, k), k <= 3 ? PCR.R_at : PCR.R_an);
      offset += Atoms_Of(ph);
      for (int v = 1; v <= Vectors_Of(ph); ++v)
        for (int c = 1; c <= 3; ++c) shift(Kvector_Item(ph, v, c), PCR.R_pr);
      if (MagDom_Set_Type* d = Domain_Record(ph))
        for (int i = 1; i <= Domains_Of(*d); ++i)
          for (int c = 1; c <= 2; ++c) shift(Domain_Item(*d, i, c), PCR.R_pr);
    }
    for (int p = 1; p <= Patterns_In_Use(); ++p) {
      for (int ph = 1; ph <= Phases_In_Use(); ++ph) {
        for (int k = 1; k <= PCR_Max_Profile_Parameters; ++k) shift(Profile_Item(ph, k, p), PCR.R_pr);
      }
      for (int k = 1; k <= PCR_Max_Global_Parameters; ++k) shift(Global_Item(k, p), PCR.R_gl);
    }
    for (int q = 1; q <= npar && q < static_cast<int>(rp.VALX.data.size()); ++q) rp.VALX[q] += rp.VX[q];
  }
  if (PCR.Cry == 0) {
    for (int n = 1; n <= Patterns_In_Use(); ++n) {
      const PCR_Pattern_Type& pat = PCR_Patterns[static_cast<std::size_t>(n)];
      if (pat.Int || pat.Nba != 2 || pat.Nba_Sign >= 0) continue;
      const int nw = static_cast<int>(std::lround(pat.Fourier_Window));
      Calc_Fourier_Background(n, 4 * (pat.NPTS + nw));
    }
  }
}

void Calc_Serial_Correlation(int n, int /*cycle*/, int /*final_flag*/) {
  const PCR_Pattern_Type& pat = PCR_Patterns[static_cast<std::size_t>(n)];
  const Pattern_Arrays_Type& pa = Pattern_Arrays;
  double s = 0.0;
  for (int i = 1; i <= pat.NPTS; ++i) {
    if (Point_Skipped(pa.KR(i, n))) continue;
    const float r = pa.Y(i, n) - pa.YC(i, n) - Get_Background_Value(i, n);
    // A variance below 1e-5 counts as 1, which keeps the quotient finite: r = 3 adds 2.25 with
    // variance 4 and 9 with variance 0.
    const float v = pa.VAR(i, n) < 1.0e-5f ? 1.0f : pa.VAR(i, n);
    s += static_cast<double>(r) * r / v;
  }
  Pattern_Residual_Sum[static_cast<std::size_t>(n)] = static_cast<float>(s);
}

}  // namespace tarnvale

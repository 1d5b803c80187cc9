// Parameter limits and the global-search listings of the set-up.
#include "setup/search_limits.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "metrics/cell.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "base/setup_output.h"
#include "base/run_arrays.h"
#include "system/format_engine.h"
#include "model/pcr_codes.h"
#include "base/parameter_slots.h"

namespace tarnvale {

namespace {

// Parameter number of cell slot l (Cell_A..Cell_F) in pattern p: the decoded code.
int Cell_Parameter(const PCR_Phase_Type& ph, int l, int p) { return static_cast<int>(ph.PAR_Aux(l, p)); }

// The coefficient of G* that cell slot l refines: A h^2 + B k^2 + C l^2 + D kl + E hl + F hk.
float Metric_Coefficient(const quellix::metrics::Cell_Type& c, int l) {
  // The metric is symmetric, so each cross term occurs twice in the quadratic form and its
  // coefficient is twice the element: G*23 = 0.01 gives 0.02 for kl. Cell_F is served by the
  // default branch.
  switch (l) {
    case par::Cell_A: return c.GR[0][0];
    case par::Cell_B: return c.GR[1][1];
    case par::Cell_C: return c.GR[2][2];
    case par::Cell_D: return 2.0f * c.GR[1][2];
    case par::Cell_E: return 2.0f * c.GR[0][2];
    default: return 2.0f * c.GR[0][1];
  }
}

}  // namespace

// Works in two passes for each phase and pattern: the first gathers the limits into two complete
// cells, the second turns them into coefficients. VLIM1 and VLIM2 are overwritten in place, so on
// entry they must still hold lengths and angles; converting the same entries again would treat
// coefficients as lengths.
bool Check_Cell_Limits() {
  bool modified = false;
  Refined_Params_Type& rp = Refined_Params;
  for (int p = 1; p <= PCR.NPATT; ++p) {
    if (PCR.Pattern_Refined[p] == 0) continue;
    for (int k = 1; k <= PCR.Nph; ++k) {
      PCR_Phase_Type& ph = PCR_Phases[k];
      Cell_Slots low{}, high{};
      // Slots without a limit keep the pattern's present value in both cells, so a limit on a
      // alone gives two cells that differ only in a.
      for (int s = 1; s <= 6; ++s) low[s] = high[s] = ph.Cell_Pattern(s, p);
      bool limited = false;
      for (int t = 1; t <= PCR.Nre; ++t) {
        const int n = rp.ILI[t];
        for (int l = par::Cell_A; l <= par::Cell_F; ++l) {
          // Numbers below 1 are refused, so an empty entry cannot match a slot whose decoded
          // number is 0. The scan goes on after a match because several slots may share one
          // parameter.
          if (n < 1 || Cell_Parameter(ph, l, p) != n) continue;
          low[l - par::Cell_A + 1] = rp.VLIM1[n];
          high[l - par::Cell_A + 1] = rp.VLIM2[n];
          limited = true;
        }
      }
      if (!limited) continue;
      modified = true;
      quellix::metrics::Cell_Type lower, upper;
      // Each reciprocal coefficient can depend on all six cell parameters, so both cells must be
      // complete before any limit is converted.
      quellix::metrics::Set_Cell_From_Parameters({low[1], low[2], low[3]}, {low[4], low[5], low[6]}, lower);
      quellix::metrics::Set_Cell_From_Parameters({high[1], high[2], high[3]}, {high[4], high[5], high[6]}, upper);
      for (int t = 1; t <= PCR.Nre; ++t) {
        const int n = rp.ILI[t];
        for (int l = par::Cell_A; l <= par::Cell_F; ++l) {
          if (n < 1 || Cell_Parameter(ph, l, p) != n) continue;
          // Larger lengths give smaller coefficients, and the angle terms need not follow either
          // cell: the pair is stored ordered.
          const float from_upper = Metric_Coefficient(upper, l), from_lower = Metric_Coefficient(lower, l);
          // For a cubic cell with a between 4 and 5, the upper cell gives 1/25 = 0.04 and the
          // lower 1/16 = 0.0625, stored as 0.04 to 0.0625.
          rp.VLIM1[n] = std::min(from_upper, from_lower);
          rp.VLIM2[n] = std::max(from_upper, from_lower);
        }
      }
      // The phase keeps the lengths and angles themselves, since the limit arrays now hold
      // coefficients. A later pattern with limits on this phase's cell replaces them.
      ph.Cell_Limit_Low = low;
      ph.Cell_Limit_High = high;
      ph.Cell_Limits_Set = true;
    }
  }
  return modified;
}

// Not only a listing: it also converts the cell limits, and does so after printing them, so the
// first list shows the values as read and the second those the cycles use.
void List_Limits_And_Search() {
  Refined_Params_Type& rp = Refined_Params;
  if (PCR.Nre > 0) {
    List_Line("(/,a,/)", " => The following parameter limits have been read:");
    for (int t = 1; t <= PCR.Nre; ++t) {
      const int n = rp.ILI[t];
      // Two indices are at work: the limits are stored by parameter number n, the step and
      // boundary condition by list position t.
      List_Line("(a,i4,a,2f10.4,a,f10.4,i5)", "  -> Parameter no.: ", n, " Limits: ", rp.VLIM1[n], rp.VLIM2[n],
                " Step for SA & BoundaryCond: ", rp.DVX[t], rp.JPOUT[t]);
    }
    // This call does the conversion as well as the test, so removing it with the listing would
    // leave cell limits in lengths and angles.
    if (Check_Cell_Limits()) {
      for (int p = 1; p <= PCR.NPATT; ++p)
        for (int k = 1; k <= PCR.Nph; ++k) {
          const PCR_Phase_Type& ph = PCR_Phases[k];
          for (int t = 1; t <= PCR.Nre; ++t) {
            const int n = rp.ILI[t];
            // A number shared by several cell slots is printed once for each of them.
            for (int l = par::Cell_A; l <= par::Cell_F; ++l)
              if (n >= 1 && Cell_Parameter(ph, l, p) == n)
                List_Line("(a,i4,a,2f12.5)", "  -> Modified internal limit for cell parameter no.: ", n,
                          " Limits: ", rp.VLIM1[n], rp.VLIM2[n]);
          }
        }
    }
  }
  const PCR_Run_Settings_Type& s = PCR_Settings;
  // Any value of Cry other than these two ends the listing here.
  if (PCR.Cry == Cry_Monte_Carlo) {
    List_Line("(/,a,i7,a,i4,a)", "  => A number of ", s.NCyclM, " random configurations will be tested on ", s.Num_Ref,
              " observations");
    List_Line("(a,i3,a)", "     The best ", s.Nsolu, " solutions will be printed");
    // The Monte-Carlo listing says nothing when the scale factor is not automatic, while the
    // annealing one below states both cases.
    if (s.Nscalef != 0) List_Line("(a)", "     The scale factor will be calculated automatically");
  } else if (PCR.Cry == Cry_Annealing) {
    List_Line("(/,a,/)", "  => SIMULATED ANNELING PARAMETERS    ");
    List_Line("(a,f9.5)", "  => The Initial temperature for SA is    :", s.T_ini);
    List_Line("(a,f9.3)", "  => The annealing parameter        is    :", s.Anneal);
    List_Line("(a,f9.5)", "  => The minimun accepted conf.(%)  is    :", s.Accept);
    List_Line("(a,i9)", "  => The maximum number of temperatures is:", s.NumTemps);
    List_Line("(a)", s.InitConf != 0 ? "  => The initial configuration is read from PCR file"
                                     : "  => The initial configuration is selected at random");
    List_Line("(a,i7,a,i4,a)", "  => A number of ", s.NCyclM, " cycles/temperature will be performed on ", s.Num_Ref,
              " observations");
    List_Line("(a,i7,a)", "  => A number of ", s.NumThCyc,
              " thermalization cycles will be performed before taking averages");
    List_Line("(a,i3,a)", "     The best ", s.Nsolu, " solutions will be printed");
    if (s.ISwap != 0) List_Line("(a)", "  => Swaping of coordinates are allowed in this SAn run");
    if (s.Var_Real_Imag != 0) {
      std::string line = " => Coefficients allowed to switch Real/Imaginary:";
      // The count is capped at the size of the switch table, so a larger value cannot read past
      // its end. Each number takes four columns: 3 and 12 append "   3  12".
      for (int i = 1; i <= std::min(s.Var_Real_Imag, Max_Real_Imag_Switches); ++i)
        line += quellix::system::Write_Format("(i4)", s.Real_Imag_Switch[i]);
      List_Line("(a)", line);
    }
    List_Line("(a)", s.Nscalef != 0 ? "     The scale factor will be calculated automatically"
                                    : "     The scale factor is fixed (or in the parameter set)");
    // Zero selects the Corana scheme, which adapts the step lengths to the share of accepted
    // moves; any other value keeps the user's steps.
    List_Line("(a)", s.NAlgor != 0 ? "     The steps in parameter space are fixed by user"
                                   : "     The Corana Algorithm is selected (variable steps)");
  }
}

}  // namespace tarnvale

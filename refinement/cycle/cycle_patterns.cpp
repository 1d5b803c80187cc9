// The calculated patterns of a cycle (the profile patterns swept, the integrated intensities)
// and what follows the cycle's listing: the agreement factors of the integrated intensities and
// of the phases, and the backgrounds filtered again.
#include "cycle/cycle_patterns.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "base/screen_messages.h"
#include "cycle/cycle_background.h"
#include "cycle/ed_profile.h"
#include "cycle/phase_r_factors.h"
#include "cycle/point_sweep.h"
#include "cycle/reflection_order.h"
#include "cycle/sweep_threads.h"
#include "cycle/sx_intensities.h"
#include "cycle/tof_profile.h"
#include "data/integrated_intensities.h"
#include "model/pcr_codes.h"
#include "sfac/sx_structure_factor.h"
#include "system/format_engine.h"

namespace tarnvale {

namespace {

// The integrated intensities' agreement factors of the cycle.
void Integrated_R_Factors(const Run_Model& model, Run_Arrays& arrays, Integrated_Records& integrated) {
  const PCR_Control_Type& pcr = model.pcr;
  for (int n = 1; n <= pcr.NPATT; ++n) {
    // Laue patterns are left out here as in Calc_Integrated_Patterns, and List_And_After repeats
    // the same three tests to learn whether this loop would do anything. The three places have to
    // change together.
    if (!Pattern_In_Cycles(pcr, n) || model.patterns[n].Uni == Uni_Laue || !Integrated_Data_Read(n)) continue;
    // The data table is indexed by phase first, then pattern. A pattern with data may still have
    // phases without any, so the Read mark is tested for each pair.
    for (int k = 1; k <= pcr.Nph; ++k)
      if (integrated.data[k][n].Read)
        Calc_SX_R_Factors(n, k, 0, pcr, model.patterns, model.phases, model.atoms, arrays.refl, arrays.points,
                          arrays.dims, arrays.stats, integrated.data, integrated.stats, integrated.bragg_r);
  }
}

// The backgrounds re-estimated by Fourier filtering after the cycle.
void Fourier_Backgrounds(const PCR_Control_Type& pcr, const PCR_Pattern_List& patterns, Pattern_Arrays_Type& points) {
  for (int n = 1; n <= pcr.NPATT; ++n) {
    const PCR_Pattern_Type& pat = patterns[n];
    // Both conditions are needed: Nba equal to 2 and a negative Nba_Sign. With a zero or positive
    // sign the pattern's background stays as the cycle left it.
    if (!Pattern_In_Cycles(pcr, n) || Pattern_Integrated(pcr, patterns, n) || pat.Nba != 2 || pat.Nba_Sign >= 0)
      continue;
    // The window is stored as a float and rounded to the nearest whole number. With a window of
    // 7.6 and NPTS of 3000, nw is 8 and the size passed on is 4 * 3008 = 12032.
    const int nw = static_cast<int>(std::lround(pat.Fourier_Filter_Window));
    Calc_Fourier_Background(patterns, points, n, 4 * (pat.NPTS + nw));
  }
}

}  // namespace

void After_Cycle_Listing(const Run_Model& model, Run_Arrays& arrays, Cycle_Records& records) {
  Integrated_R_Factors(model, arrays, records.integrated);
  // The integrated factors above are computed for every value of Cry, while the two steps below
  // work on profile points and so run for Cry_Profile only.
  if (model.pcr.Cry != Cry_Profile) return;
  Calc_Phase_R_Factors(0, 0, model.pcr, model.patterns, model.phases, arrays.refl, arrays.points, arrays.stats,
                       records.background, records.irf);
  Fourier_Backgrounds(model.pcr, model.patterns, arrays.points);
}

// Works in three passes over the same patterns: windows first, then counters and backgrounds, then
// the sweep. A pattern is therefore swept only when the windows and backgrounds of all of them are
// ready.
void Sweep_Profile_Patterns(const Run_Model& model, Run_Arrays& arrays, Cycle_Records& records, int c,
                            Cycle_State& st) {
  const PCR_Control_Type& pcr = model.pcr;
  const PCR_Pattern_List& patterns = model.patterns;
  Run_Statistics_Type& stats = arrays.stats;
  Background_Modes_Type& background = records.background;
  for (int n = 1; n <= pcr.NPATT; ++n) {
    if (!Pattern_In_Cycles(pcr, n) || Pattern_Integrated(pcr, patterns, n)) continue;
    if (c == 1 || pcr.Ias == 1 || st.reorder[n]) {
      // The request is used up here, so it causes one reordering and not one in every later cycle.
      // It is also cleared when cycle 1 or Ias 1 was the reason for ordering.
      st.reorder[n] = false;
      Order_Reflections(pcr, patterns, model.phases, background, arrays.refl, arrays.points, arrays.dims, n,
                        patterns[n].NPTS);
    } else if (const int k = Peak_Left_Window(patterns, model.phases, arrays.refl, n)) {
      // The windows of cycle 1 are kept, but not once a peak has moved out of the middle of
      // its own: the points summed would no longer hold it.
      Listing_Line(quellix::system::Write_Format(
          "(a,i6,a,i3,a,i4)", " => Reflection", k, " of pattern", n,
          " has moved by more than a quarter of its window: windows ordered again at cycle", c));
      // Reached only from cycle 2 on, when no reordering was due anyway and Peak_Left_Window
      // returned a nonzero reflection number; zero leaves the windows alone.
      Order_Reflections(pcr, patterns, model.phases, background, arrays.refl, arrays.points, arrays.dims, n,
                        patterns[n].NPTS);
    }
  }
  for (int n = 1; n <= pcr.NPATT; ++n) {
    if (!Pattern_In_Cycles(pcr, n) || Pattern_Integrated(pcr, patterns, n)) continue;
    // Both counts belong to one cycle, so they restart from zero before the sweep.
    stats.Points_Computed[n] = 0;
    stats.Points_With_Reflections[n] = 0;
    if (background.Calc_In_Cycle[n]) Calc_Cycle_Background(patterns, records.setup, background, arrays.points, n);
  }
  Write_Screen_Message("Calculation of Yi for all points + Normal Matrix & Vector...");
  // The members are filled by position, so this list must follow the order in which Sweep_Records
  // declares them. One set serves all patterns.
  const Sweep_Records sweep{model,      arrays,          records.setup,   background,      records.irf,
                            records.sf, records.cw_ring, records.cw_rows, records.tof_ring};
  for (int n = 1; n <= pcr.NPATT; ++n) {
    if (!Pattern_In_Cycles(pcr, n) || Pattern_Integrated(pcr, patterns, n)) continue;
    Write_Message_Value(" Calculation for pattern:", n, 0.0f, 1);
    // Declared inside the loop so that a negative width in one pattern is not reported again for
    // the next.
    int gauss = 0, lorentz = 0;
    // Uni holds one value, so at most one of the three sweeps runs; for any other value both flags
    // stay zero and nothing is swept.
    if (patterns[n].Uni == Uni_Angle) Sweep_Pattern_Points_CW(sweep, n, gauss, lorentz);
    if (patterns[n].Uni == Uni_TOF) Sweep_Pattern_Points_TOF(sweep, n, gauss, lorentz);
    if (patterns[n].Uni == Uni_Energy) Sweep_Pattern_Points_ED(sweep, n, gauss, lorentz);
    if (gauss != 0) {
      Write_Message_Value(" W A R N I N G: negative GAUSSIAN FWHM somewhere in pattern:", n, 0.0f, 1);
      Write_Screen_Message(" The program continue ... but check FWHM parameters next run!");
    }
    if (lorentz != 0) {
      Write_Message_Value(" W A R N I N G: negative LORENTZIAN FWHM somewhere in pattern:", n, 0.0f, 1);
      Write_Screen_Message(" The program continue ... but check FWHM parameters next run!");
    }
    // This flag gathers over the patterns and is not reset here: once set, a later pattern with
    // good widths leaves it set.
    st.negative_fwhm = st.negative_fwhm || gauss != 0 || lorentz != 0;
    // Bit 1 marks a negative Gaussian width and bit 2 a Lorentzian one: gauss 0 with lorentz 5
    // gives 2, both nonzero give 3. Unlike the flag above, it is overwritten at each sweep of the
    // pattern.
    st.last_negative[n] = static_cast<std::uint8_t>((gauss != 0 ? 1 : 0) | (lorentz != 0 ? 2 : 0));
  }
}

void Calc_Integrated_Patterns(const Run_Model& model, Run_Arrays& arrays, const Integrated_Records& records, int npar) {
  const Integrated_Data_Table& integrated = records.data;
  const PCR_Control_Type& pcr = model.pcr;
  for (int n = 1; n <= pcr.NPATT; ++n) {
    if (!Pattern_In_Cycles(pcr, n) || model.patterns[n].Uni == Uni_Laue || !Integrated_Data_Read(n)) continue;
    if (pcr.Cry == Cry_All_Integrated) {
      // The data type of phase 1 decides for the whole pattern; the other phases are not asked.
      if (integrated[1][n].Itypdata == 2) {
        Write_Screen_Message(" Simulation of flipping ratios");
        quellix::Slots<float, 16> ratios{};
        Simulate_Flipping_Ratios(n, ratios);
      } else {
        Write_Screen_Message(" Simulation of single crystal intensities");
        Simulate_SX_Intensities(n, pcr, model.phases, arrays.refl, integrated);
      }
      continue;
    }
    if (pcr.Single_Pattern_Form)
      Write_Screen_Message(" Calculation of Integrated intensities/Flipping ratios + Normal Matrix & vector...");
    // One phase with domains is enough to send the whole pattern to the B variant: N_Domains of 0,
    // 2 and 0 select it for all three phases. Whether that phase contributes to pattern n is not
    // tested.
    bool domains = false;
    for (int k = 1; k <= pcr.Nph; ++k) domains = domains || model.phases[k].N_Domains > 0;
    if (domains)
      Calc_SX_Intensities_B(n, npar, pcr, model.patterns, model.phases, arrays.params, arrays.refl, arrays.points,
                            arrays.dims, integrated, records.stats);
    else
      Calc_SX_Intensities(n, npar, pcr, model.patterns, model.phases, arrays.params, arrays.refl, arrays.points,
                          arrays.dims, integrated, records.stats);
  }
}

void List_And_After(const Run_Model& model, Run_Arrays& arrays, Cycle_Records& records, const Cycle_Lister& list,
                    const Cycle_Shift_Record& shifts) {
  const PCR_Control_Type& pcr = model.pcr;
  bool integrated_read = false;
  for (int n = 1; n <= pcr.NPATT; ++n)
    integrated_read =
        integrated_read || (Pattern_In_Cycles(pcr, n) && model.patterns[n].Uni != Uni_Laue && Integrated_Data_Read(n));
  // Past this test Cry is Cry_Profile and Integrated_R_Factors would skip every pattern, so
  // After_Cycle_Listing would come down to the phase factors and the Fourier backgrounds. The
  // branch below does just these two, and a step added to After_Cycle_Listing has to be added
  // there as well.
  if (!list || integrated_read || pcr.Cry != Cry_Profile || Sweep_Thread_Count() < 2) {
    if (list) list(shifts);
    After_Cycle_Listing(model, arrays, records);
    return;
  }
  // Declared outside the lambdas because it is filled inside one of them and read after
  // Run_Beside.
  std::vector<Held_Screen_Message> held;
  Run_Beside([&] { list(shifts); },
             [&] {
               Hold_Screen_Messages(&held);
               try {
                 Calc_Phase_R_Factors(0, 0, pcr, model.patterns, model.phases, arrays.refl, arrays.points, arrays.stats,
                                      records.background, records.irf);
               } catch (...) {
                 // The hold points at the local vector, so it has to be lifted before the
                 // exception leaves; otherwise later messages would go to a vector that no longer
                 // exists.
                 Hold_Screen_Messages(nullptr);
                 throw;
               }
               Hold_Screen_Messages(nullptr);
             });
  Write_Held_Screen_Messages(held);
  // Kept out of the parallel part because it changes arrays.points, which the phase factors are
  // given.
  Fourier_Backgrounds(pcr, model.patterns, arrays.points);
}

}  // namespace tarnvale

// The normal equations of the least-squares cycles and the tests on them: the state the cycles
// keep from one to the next, the Chi2 of a cycle, the restraints, the solution with its damping
// and its stop on a singular matrix, the convergence test, the stops on divergence and on numbers
// no longer finite, and the state the cycles end in.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "system/one_based.h"

namespace tarnvale {

// Pattern n takes part in the cycles: it is refined, or the run's one pattern.
bool Pattern_In_Cycles(int n);
// The pattern holds integrated intensities rather than a profile.
bool Pattern_Integrated(int n);
// A line of the listing (.out), when it is open.
void Listing_Line(const std::string& line);
// The name of refined parameter p without its trailing blanks (its number when it has none).
std::string Trimmed_Name(int p);

// What the cycles keep from one to the next.
struct Cycle_State {
  quellix::Slot_Vector<float> previous;
  // A parameter is damped only against a shift that was accepted before.
  quellix::Slot_Vector<bool> accepted;  // parameters 1..npar
  float chi2_first = 1.0e38f, chi2_best = 1.0e38f;
  // The lowest Chi2 of the run and its cycle, the last cycle's Chi2 (both over every point not
  // excluded) and the negative-FWHM flags of the last cycle of each pattern (1 Gaussian, 2
  // Lorentzian), for the state the run ends in.
  float chi2_lowest = 1.0e38f, chi2_last = 0.0f;
  int lowest_cycle = 0, last_cycle = 0;
  quellix::Slot_Vector<std::uint8_t> last_negative;
  // Patterns whose reflection windows are ordered again at the next cycle (the windows of cycle 1
  // no longer hold the converged peaks).
  quellix::Slot_Vector<bool> reorder;  // patterns 1..NPATT
  bool negative_fwhm = false;
  // The values of the refined items at the start of the last cycle whose peak widths were all
  // physical, that cycle and its Chi2: the state a singular stop saves.
  std::vector<float> physical_values;
  int physical_cycle = 0;
  float physical_chi2 = 0.0f;
  // In a series, the values of the refined items at the start of the cycle of the lowest Chi2,
  // and whether that cycle's peak widths were all physical.
  std::vector<float> best_values;
  bool best_physical = false;
};

// Whether a width of some pattern went negative in the cycle's sweep.
bool Negative_Width(const Cycle_State& st);
// The values of the refined items (those with a parameter number), in the order of the walk.
void Keep_Refined_Values(std::vector<float>& values);
// Exchanges the values of the refined items with those kept by Keep_Refined_Values.
void Swap_Refined_Values(std::vector<float>& values);
// The U, V, W of the phases that contribute to pattern n, for the warning of a negative width.
std::string Pattern_Widths(int n);

// ---- the normal equations

// VX and the upper triangle of RJAC of parameters 1..npar set to zero.
void Clear_Normal_Equations(int npar);
// The restraints added to the normal equations, listed as the Mat switch asks.
void Apply_Restraints(int c, float chi2, int npar);
// The normal equations solved: the matrix inverted and scaled by Chi2, the shifts damped where
// they oscillate. False for a singular matrix (the last good state is kept, in the control file
// write_state writes when there is one, and the run ends).
[[nodiscard]] bool Solve_Normal_Equations(int c, float chi2, int npar, Cycle_State& st,
                                          const std::function<bool()>& write_state);
// Halves shifts(p), p = 1..npar, that reverse the sign of the last accepted shift of p and are
// at least 0.75 times it; the others are accepted (previous(p) = the shift). A parameter without
// an accepted shift other than 0 is never damped.
void Damp_Oscillating_Shifts(float* shifts, quellix::Slot_Vector<float>& previous, quellix::Slot_Vector<bool>& accepted,
                             int npar);

// ---- the Chi2 and the convergence

// The Chi2 of a cycle. bragg is the run's Chi2: S_n is the weighted residual sum of the points
// that reflections reach, the points its divisor counts (a sum over every point would inflate the
// Chi2 of a perfect fit by the share of points without peaks). Those points change from cycle to
// cycle with the peak widths and windows, so cycles are compared by all_points, the same sums
// over every point not excluded, a set that stays the same.
struct Cycle_Chi2_Values {
  float bragg = 0.0f, all_points = 0.0f;
};

// The Chi2 of the cycle and the weighted residual total of its profile patterns (the same in
// every pass).
Cycle_Chi2_Values Cycle_Chi2(int npar);
// Chi2 of a profile pattern: w_n S_n over the points under reflections less its share of the
// parameters. A share that leaves no degrees of freedom counts one point (and is reported).
float Pattern_Chi2_Term(int n, float weighted_sum, int npar);
// The cycle's Chi2 against those before (the lowest and the last over every point not excluded);
// false after a strong divergence (the run ends).
[[nodiscard]] bool Track_Chi2(int c, const Cycle_Chi2_Values& values, Cycle_State& st);

// Convergence is tested on the shifts, unless a phase is refined by profile matching with a
// constant scale (|Jbt| = 2), whose convergence follows Chi2.
bool Shift_Convergence_Test();
enum class Convergence { Go_On, Converged, Stop };
// The convergence test: every shift within Eps of its deviation when the shift test is on (with
// Dum 2 a Chi2 that rises stops the run), else a Chi2 that no longer moves.
Convergence Test_Convergence(int c, float chi2, int npar, Cycle_State& st);
// A fit converged on what the start values fixed is the fit of those: the intensity factors
// (Lorentz-polarisation) of the start positions, and windows of an earlier ordering that may
// cut a peak short. The same model read again would refine elsewhere. When the factors have
// moved by more than 2e-4, or a window no longer holds its peak (cut short by more than 1 % of
// its width), they are brought to the converged positions and the cycles go on. Returns whether
// the fit stays converged.
bool Converged_On_Final_Positions(int c, Cycle_State& st);
// Whether a series' fit ended worse than its best cycle (by more than 1 % in the Chi2 of every
// point not excluded) whose state was physical.
bool Best_State_To_Keep(const Cycle_State& st);
// The state the cycles end in: a negative width met in the last cycle, a pseudo-Voigt mixing
// outside 0..1 at some reflection, a last Chi2 above the lowest of the run by more than 1 % (the
// Chi2 of every point not excluded, the same points in every cycle). Each goes into
// Run_Statistics.Unsound_End_State as a warning line; Run_Statistics.Unsound_End_Diverts says
// whether the state is kept out of the control file.
void Check_End_State(const quellix::Slot_Vector<std::uint8_t>& last_negative, float chi2_last, int last_cycle,
                     float chi2_lowest, int lowest_cycle);

// Stops a run whose numbers are no longer finite (the run then ends with status 3, no final
// output and its control file as read): names the first refined parameter 1..npar whose value or
// deviation is not finite, else the cost (when check_cost) or the first calculated point of a
// profile pattern that is not finite; after a search (integrated_chi2), also the Chi2 of each
// phase's integrated intensities as the final output will give it. The stage heads the message
// (" => At cycle   3", " => After the simulated annealing"). False when all is finite.
[[nodiscard]] bool Stop_On_Non_Finite_At(std::string_view stage, int npar, std::string_view cost_name, float cost,
                                         bool check_cost, bool integrated_chi2 = false);
// The same at cycle c of the least squares, the cost being the Chi2.
[[nodiscard]] bool Stop_On_Non_Finite(int c, int npar, float chi2, bool check_chi2);

}  // namespace tarnvale

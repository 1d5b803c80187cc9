// The normal equations of the least-squares cycles and the tests on them: the state the cycles
// keep from one to the next, the Chi2 of a cycle, the restraints, the solution with its damping
// and its stop on a singular matrix, the convergence test, the stops on divergence and on numbers
// no longer finite, and the state the cycles end in.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/run_arrays.h"
#include "base/run_statistics.h"
#include "base/shell_state.h"
#include "cycle/restraints.h"
#include "cycle/r_factors.h"
#include "data/integrated_intensities.h"
#include "data/resolution_file.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "model/run_model.h"
#include "system/one_based.h"

namespace tarnvale {

// The integrated intensities of the run: which phase has data in which pattern, their statistics
// and their Bragg R-factors.
struct Integrated_Records {
  const Integrated_Data_Table& data;
  SX_Stats_Table& stats;
  SX_Bragg_R_Table& bragg_r;
};

// Pattern n takes part in the cycles: it is refined, or the run's one pattern.
bool Pattern_In_Cycles(const PCR_Control_Type& pcr, int n);
// The pattern holds integrated intensities rather than a profile.
bool Pattern_Integrated(const PCR_Control_Type& pcr, const PCR_Pattern_List& patterns, int n);
// A line of the listing (.out), when it is open.
void Listing_Line(const std::string& line);
// The name of refined parameter p without its trailing blanks (its number when it has none).
std::string Trimmed_Name(const Refined_Params_Type& params, int p);

// What the cycles keep from one to the next.
// A combination of peak-width parameters found in the normal matrix (Cycle_State::widths).
struct Width_Dependence {
  float eigenvalue = 1.0f;
  int cycle = 0, phase = 0, pattern = 0;
  std::vector<int> parameters;
};

// Below this smallest eigenvalue of the correlations of their columns, refined width parameters
// move the calculated pattern almost alike: their combination is determined a hundred times
// worse than one parameter alone, and its shifts can run away (a fit that converges with U, V,
// W, X, Y refined together can come close: 0.006 on the 11-BM pattern of Na2Ca3Al2F14, 0.015 on
// the PbSO4 X-ray example). Below the second, one of them is a combination of the others.
inline constexpr float Width_Dependence_Limit = 1.0e-2f;
inline constexpr float Width_Dependence_Exact = 1.0e-5f;

// The weakest combination of the refined peak-width parameters (U, V, W, X, Y and the size terms
// of the widths line) of each phase in each pattern in the normal matrix of cycle c, kept in
// widths at the first cycle that meets one below Width_Dependence_Limit. a holds N_jk.
void Track_Width_Dependence(const PCR_Control_Type& pcr, const PCR_Phase_List& phases, const quellix::Table2<float>& a,
                            int c, Width_Dependence& widths);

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
  // The largest shift over its deviation of the last convergence test that failed:
  // "[Max] Shift(name)/(eps*Sigma)= r".
  std::string last_unconverged;
  // The weakest combination of the refined peak-width parameters of one phase in one pattern
  // the cycles met: the smallest eigenvalue of the correlations of their columns in the normal
  // matrix, its cycle, phase and pattern, and the parameters that make most of it (what a
  // singular stop names as its cause when the widths move the pattern almost alike).
  Width_Dependence widths;
};

// Whether a width of some pattern went negative in the cycle's sweep.
bool Negative_Width(const PCR_Control_Type& pcr, const Cycle_State& st);
// The values of the refined items (those with a parameter number), in the order of the walk.
void Keep_Refined_Values(std::vector<float>& values);
// Exchanges the values of the refined items with those kept by Keep_Refined_Values.
void Swap_Refined_Values(std::vector<float>& values);
// The U, V, W of the phases that contribute to pattern n, for the warning of a negative width.
std::string Pattern_Widths(const PCR_Control_Type& pcr, const PCR_Phase_List& phases, int n);

// ---- the normal equations

// VX and the upper triangle of RJAC of parameters 1..npar set to zero.
void Clear_Normal_Equations(Refined_Params_Type& params, int npar);
// The restraints of the model (its phases, atoms and run settings) added to the normal equations
// of params (their results in restraints), listed as the Mat switch of model.pcr asks.
void Apply_Restraints(const Run_Model& model, Refined_Params_Type& params, Restraint_Results_Type& restraints, int c,
                      float chi2, int npar);
// The normal equations solved: the matrix inverted and scaled into the covariance by the factor
// of the cycle's Chi2 (Cycle_Chi2_Values::covariance), the shifts damped where they oscillate.
// False for a singular matrix (the last good state is kept, in the control file write_state
// writes when there is one, and the run ends). Writes the equations of arrays.params and the
// condition number of arrays.stats; files names the kept state.
[[nodiscard]] bool Solve_Normal_Equations(const Run_Model& model, Run_Arrays& arrays, const Shell_Files_Type& files,
                                          int c, float covariance, int npar, Cycle_State& st,
                                          const std::function<bool()>& write_state);
// A cycle's shift of a refined rise or decay constant of back-to-back time-of-flight peaks
// (profile 9: alph0, alph1, beta0, beta1) is held to half of the coefficient it moves, at the
// reflection where it moves it most (alpha, or beta, by at most a half): where the peaks are much
// wider than the exponentials these act almost as shifts of the peaks, which the cell or the
// zero can take, and the linear step along that valley goes far beyond where the peaks follow
// it. The other shifts take the least-squares values that go with the held ones (through the
// covariance in params.RJAC), and the listing names each held shift.
void Hold_TOF_Exponential_Shifts(const Run_Model& model, Run_Arrays& arrays, int npar);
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
// bragg: the global Chi2 (Bragg contrib.) of the screen; all_points: the same over every point
// not excluded; covariance: the factor that turns the inverse of the cycle's normal matrix into
// the covariance of its parameters.
struct Cycle_Chi2_Values {
  float bragg = 0.0f, all_points = 0.0f, covariance = 1.0f;
};

// The Chi2 of the cycle and the weighted residual total of its profile patterns (the same in
// every pass), into stats (Weighted_Residual_Total), pattern_stats and the statistics of the
// integrated intensities.
Cycle_Chi2_Values Cycle_Chi2(const Run_Model& model, Run_Arrays& arrays, Pattern_Statistics_Type& pattern_stats,
                             Integrated_Records& integrated, int npar);
// The factor that scales the inverse of the normal matrix into the covariance of the refined
// parameters: max(1, chi2), chi2 the run's Chi2, with one pattern in the cycles; with several,
// max(w, sum_t w_t S_t / (N - npar)) over the observations of terms (N = sum_t N_t in all), w their
// mean weight sum_t w_t N_t / N: the covariance of the weighted least-squares fit, which equal
// weights make that of the unweighted joint fit.
float Covariance_Factor(const PCR_Control_Type& pcr, float chi2, const Chi2_Terms_Type& terms, int npar);
// Chi2 of a profile pattern: w_n S_n over the points under reflections less its share of the
// parameters. A share that leaves no degrees of freedom counts one point (and is reported).
float Pattern_Chi2_Term(const PCR_Control_Type& pcr, const Run_Statistics_Type& stats, int n, float weighted_sum,
                        int npar);
// The cycle's Chi2 against those before (the lowest and the last over every point not excluded);
// false after a strong divergence (the run ends). The first cycle's Chi2 goes to
// pcr.Chi2_Previous when it has none; in a series (modes) the state of the lowest is kept.
[[nodiscard]] bool Track_Chi2(PCR_Control_Type& pcr, const Shell_Modes_Type& modes, int c,
                              const Cycle_Chi2_Values& values, Cycle_State& st);

// Convergence is tested on the shifts, unless a phase is refined by profile matching with a
// constant scale (|Jbt| = 2), whose convergence follows Chi2.
bool Shift_Convergence_Test(const PCR_Control_Type& pcr, const PCR_Phase_List& phases);
enum class Convergence { Go_On, Converged, Stop };
// The convergence test: every shift within Eps of its deviation when the shift test is on (with
// Dum 2 a Chi2 that rises stops the run), else a Chi2 that no longer moves.
Convergence Test_Convergence(const PCR_Control_Type& pcr, const PCR_Phase_List& phases,
                             const Refined_Params_Type& params, int c, float chi2, int npar, Cycle_State& st);
// A fit converged on what the start values fixed is the fit of those: the intensity factors
// (Lorentz-polarisation) of the start positions, and windows of an earlier ordering that may
// cut a peak short. The same model read again would refine elsewhere. When the factors have
// moved by more than 2e-4, or a window no longer holds its peak (cut short by more than 1 % of
// its width), they are brought to the converged positions and the cycles go on. Returns whether
// the fit stays converged.
bool Converged_On_Final_Positions(const PCR_Control_Type& pcr, const PCR_Pattern_List& patterns,
                                  const PCR_Phase_List& phases, const Refl_Arrays_Type& refl, int c, Cycle_State& st);
// Whether a series' fit ended worse than its best cycle (by more than 1 % in the Chi2 of every
// point not excluded) whose state was physical.
bool Best_State_To_Keep(const PCR_Control_Type& pcr, const Shell_Modes_Type& modes, const Cycle_State& st);
// The refined values of the model that the control-file reader would refuse, one warning line
// each appended to warnings: a Biso, an occupancy or a magnetic moment component beyond the
// reader's limit of its quantity, a single propagation vector read as equivalent to -k and moved
// off that point.
void Check_Values_Read_Again(const Run_Model& model, std::vector<std::string>& warnings);
// The refined exponential coefficients of the time-of-flight phases of pattern n that the next
// run's set-up would stop on, one warning line each appended to warnings: the rise alpha =
// alph0 + alph1/d or the decay beta = beta0 + beta1/d^4 (with the resolution file's terms and
// each reflection's own) not positive at some reflection of refl, its d from the refined cell.
void Check_TOF_Exponentials_Read_Again(const Run_Model& model, const Refl_Arrays_Type& refl,
                                       const quellix::Slots<IRF_Type, 80>& irf, int n,
                                       std::vector<std::string>& warnings);
// The state the cycles end in: a negative width met in the last cycle, a pseudo-Voigt mixing
// outside 0..1 at some reflection, a last Chi2 above the lowest of the run by more than 1 % (the
// Chi2 of every point not excluded, the same points in every cycle), a refined value the
// control-file reader or the next set-up would refuse (Check_Values_Read_Again,
// Check_TOF_Exponentials_Read_Again), the reflections read from refl. Each goes into
// stats.Unsound_End_State as a warning line; stats.Unsound_End_Diverts says whether the state is
// kept out of the control file.
void Check_End_State(const Run_Model& model, const Refl_Arrays_Type& refl, const quellix::Slots<IRF_Type, 80>& irf,
                     Run_Statistics_Type& stats, const quellix::Slot_Vector<std::uint8_t>& last_negative,
                     float chi2_last, int last_cycle, float chi2_lowest, int lowest_cycle);

// Stops a run whose numbers are no longer finite (the run then ends with status 3, no final
// output and its control file as read): names the first refined parameter 1..npar whose value or
// deviation is not finite, else the cost (when check_cost) or the first calculated point of a
// profile pattern that is not finite; after a search (given the integrated intensities), also
// the Chi2 of each phase's integrated intensities as the final output will give it, their
// statistics, R-factors and the patterns' point counts put back afterwards. The stage heads the
// message (" => At cycle   3", " => After the simulated annealing"). False when all is finite;
// a stop sets modes.Not_Finite.
[[nodiscard]] bool Stop_On_Non_Finite_At(const Run_Model& model, const Run_Arrays& arrays, Shell_Modes_Type& modes,
                                         std::string_view stage, int npar, std::string_view cost_name, float cost,
                                         bool check_cost,
                                         const std::optional<Integrated_Records>& integrated = std::nullopt);
// The same at cycle c of the least squares, the cost being the Chi2.
[[nodiscard]] bool Stop_On_Non_Finite(const Run_Model& model, const Run_Arrays& arrays, Shell_Modes_Type& modes, int c,
                                      int npar, float chi2, bool check_chi2);

}  // namespace tarnvale

// The least-squares cycles of a run: per cycle the calculated patterns with their derivatives,
// the normal equations, restraints, solution, damping, shifts and the convergence test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "base/step_status.h"
#include "cycle/cycle_shifts.h"
#include "system/one_based.h"

namespace tarnvale {

// Runs the cycles of the run with npar refined parameters, up to PCR.NCY; each cycle's shifts
// (Apply_Cycle_Shifts) are handed to `list`, the cycle listing of the run (none when empty).
//   reads   the model, the pattern and reflection arrays of the set-up
//   writes  the model's refined values, the calculated patterns
//           (YC), the normal equations (RJAC, VX), VALX, SVALX and DVX, the run statistics
//           (Chi2_Current, Current_Cycle, Unsound_End_State), the listing and the screen
// Returns Done when the cycles ended (converged, their count reached, finished by the user) or
// Cycles_Failed when the run ended abnormally (strong divergence, a vanishing diagonal element,
// a state that is not finite): the caller then writes no final output.
[[nodiscard]] Step_Status Run_LSQ_Cycles(int npar, const Cycle_Lister& list);

// The point loops of a constant-wavelength pattern through the routine pair of its calculation
// mode; the flags are raised on a negative Gaussian or Lorentzian width.
void Sweep_Pattern_Points_CW(int n, int& gauss_flag, int& lorentz_flag);

// The routine pair of a kind of pattern: reflection k's parameters, and the sum at point i
// (abscissa x) over the reflections first..last (first 0: none).
using Reflection_Params_Routine = void (*)(int k, int n, int& gauss_flag, int& lorentz_flag);
using Profile_Points_Routine = void (*)(int i, int n, float x, int first, int last);

// A point of a sweep in blocks: its number and reflections (first 0: the background alone).
struct Sweep_Point {
  int i, first, last;
};

// The points of a sweep in blocks go to the threads in blocks of this many (Sweep_Point entries).
inline constexpr std::size_t Sweep_Block_Points = 64;

// A step of a sweep in blocks whose reflections the ring holds at once: the parameters of the
// reflections computed + 1 .. compute (each computed once, in the step before its first block),
// then blocks from .. to - 1 of the points, whose reflections lie within low .. high (0 .. 0:
// none).
struct Sweep_Step {
  int computed = 0, compute = 0;
  std::size_t from = 0, to = 0;
  int low = 0, high = 0;
};

// The steps of a sweep of the list in blocks of Sweep_Block_Points with a ring of maxo slots
// (slot k mod maxo + 1): every reflection 1 .. the last a point meets is computed once, in
// increasing order of the steps, and while a step's blocks are summed the ring holds each of
// their reflections and each one the step computes in a slot of its own. The reflections before
// a block's first that would not fit beside its own go to steps of their own, without blocks.
// Empty where the reflections of one block do not fit in the ring (the sweep then goes point by
// point).
std::vector<Sweep_Step> Plan_Sweep_Steps(std::span<const Sweep_Point> list, int maxo);

// Whether the sweep may take the reflection routine on several threads at once, where the model
// allows it (CW_Reflections_Thread_Safe): the program's constant-wavelength routines may; a
// routine built on one of them that writes nothing but its own reflection's ring slot besides
// may when its caller declares it so.
enum class Reflection_Threads { Known_Routines, Declared_Safe };

// The sweep every pair shares: for each point not excluded, the parameters of the reflections
// it reaches first (each once, before its first point), then the point sum; points without
// reflections still get their background when it is evaluated in the cycle.
void Sweep_Pattern_Points(int n, Reflection_Params_Routine params, Profile_Points_Routine points, int& gauss_flag,
                          int& lorentz_flag, Reflection_Threads threads = Reflection_Threads::Known_Routines);

// The threads of a constant-wavelength sweep: the count set by Set_Sweep_Threads, else
// the machine's thread count (quellix::system::Machine_Thread_Count). Such a sweep sums
// its points in fixed blocks added in order, so every thread count gives the same result.
int Sweep_Thread_Count();
// 0: back to the environment or the machine.
void Set_Sweep_Threads(int threads);
// Runs job(0) on this thread and job(1) .. job(count - 1) on threads kept for the run's sweeps
// (each keeps its own point state), returning when all have returned.
void Run_Sweep_Threads(int count, const std::function<void(int)>& job);
// Runs block(b) for b = 0 .. blocks - 1, each on one of at most the sweep's threads, taken in
// turn as the threads come free (a kept thread that comes when every block is taken does not
// hold the call up); the first exception a block throws is thrown again here once every thread
// at work has stopped (the blocks not yet begun are passed over).
void Run_Sweep_Blocks(int blocks, const std::function<void(int)>& block);
// The same for the indices first .. last in blocks of size: range(from, to) for each block's
// first and last index.
void Run_Sweep_Ranges(int first, int last, int size, const std::function<void(int, int)>& range);

// Halves shifts(p), p = 1..npar, that reverse the sign of the last accepted shift of p and are
// at least 0.75 times it; the others are accepted (previous(p) = the shift). A parameter without
// an accepted shift other than 0 is never damped.
void Damp_Oscillating_Shifts(float* shifts, quellix::Slot_Vector<float>& previous, quellix::Slot_Vector<bool>& accepted,
                             int npar);

// Stops a run whose numbers are no longer finite (the run then ends with status 3, no final
// output and its control file as read): names the first refined parameter 1..npar whose value or
// deviation is not finite, else the cost (when check_cost) or the first calculated point of a
// profile pattern that is not finite. The stage heads the message (" => At cycle   3",
// " => After the simulated annealing"). False when all is finite.
bool Stop_On_Non_Finite_At(std::string_view stage, int npar, std::string_view cost_name, float cost, bool check_cost);
// The same at cycle c of the least squares, the cost being the Chi2.
bool Stop_On_Non_Finite(int c, int npar, float chi2, bool check_chi2);

// The pattern holds integrated intensities rather than a profile.
bool Pattern_Integrated(int n);

// Convergence is tested on the shifts, unless a phase is refined by profile matching with a
// constant scale (|Jbt| = 2), whose convergence follows Chi2.
bool Shift_Convergence_Test();

// Chi2 of a profile pattern: w_n S_n over the points under reflections less its share of the
// parameters. A share that leaves no degrees of freedom counts one point (and is reported).
float Pattern_Chi2_Term(int n, float weighted_sum, int npar);

}  // namespace tarnvale

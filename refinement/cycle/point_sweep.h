// The sweep of a pattern's points through the routine pair of its kind: the parameters of every
// reflection computed once, then the point sums into the calculated pattern and the normal
// equations; a constant-wavelength pattern in steps of blocks of points on the sweep's threads.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "base/setup_state.h"
#include "cycle/cycle_background.h"
#include "data/resolution_file.h"
#include "model/run_model.h"
#include "system/one_based.h"

namespace tarnvale {

struct CW_Ring_Slot;
struct CW_Row_Layout_List;
struct TOF_Ring_Slot;
struct SF_Run_Data;

// The records a sweep and its routine pairs read and write: the model, the run arrays (the
// reflections' values, the calculated points, DERIV and the normal equations, the statistics of
// the points), the background's profiles and modes, the resolution files, the structure-factor
// set-up of the phases, and the rings of the reflections' values that the reflection routines
// fill and the point routines read (with the layouts of the constant-wavelength rows).
struct Sweep_Records {
  Run_Model model;
  Run_Arrays arrays;
  const Setup_State_Type& setup;
  const Background_Modes_Type& background;
  const quellix::Slots<IRF_Type, 80>& irf;
  const SF_Run_Data& sf;
  quellix::Slot_Vector<CW_Ring_Slot>& cw_ring;
  CW_Row_Layout_List& layouts;
  quellix::Slot_Vector<TOF_Ring_Slot>& tof_ring;
};

// The point loops of a constant-wavelength pattern through the routine pair of its calculation
// mode; the flags are raised on a negative Gaussian or Lorentzian width.
void Sweep_Pattern_Points_CW(const Sweep_Records& sweep, int n, int& gauss_flag, int& lorentz_flag);

// The routine pair of a kind of pattern: reflection k's parameters, and the sum at point i
// (abscissa x) over the reflections first..last (first 0: none), both through the sweep's records.
using Reflection_Params_Routine = void (*)(const Sweep_Records& sweep, int k, int n, int& gauss_flag,
                                           int& lorentz_flag);
using Profile_Points_Routine = void (*)(const Sweep_Records& sweep, int i, int n, float x, int first, int last);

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
// The most reflections the points of one block of the list meet, from the lowest of its points'
// first to the highest of their last (0 where none meets any): Plan_Sweep_Steps plans the list
// with a ring of at least so many slots.
int Widest_Block_Reflections(std::span<const Sweep_Point> list);

// Whether the sweep may take the reflection routine on several threads at once, where the model
// allows it (CW_Reflections_Thread_Safe): the program's constant-wavelength routines may; a
// routine built on one of them that writes nothing but its own reflection's ring slot besides
// may when its caller declares it so.
enum class Reflection_Threads { Known_Routines, Declared_Safe };

// The sweep every pair shares: for each point not excluded, the parameters of the reflections
// it reaches first (each once, before its first point), then the point sum; points without
// reflections still get their background when it is evaluated in the cycle.
void Sweep_Pattern_Points(const Sweep_Records& sweep, int n, Reflection_Params_Routine params,
                          Profile_Points_Routine points, int& gauss_flag, int& lorentz_flag,
                          Reflection_Threads threads = Reflection_Threads::Known_Routines);

}  // namespace tarnvale

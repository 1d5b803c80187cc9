// The sweep of a pattern's points: the parameters of every reflection once, then the point sums
// into the calculated pattern and the normal equations; a constant-wavelength pattern in steps of
// blocks on the sweep's threads, the blocks' terms added in the order of the points.
#include "cycle/point_sweep.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <span>
#include <utility>
#include <vector>

#include "cycle/cw_profile.h"
#include "cycle/cycle_background.h"
#include "cycle/optimised_modes.h"
#include "cycle/point_derivatives.h"
#include "cycle/point_normal_equations.h"
#include "cycle/sweep_threads.h"
#include "base/run_arrays.h"
#include "base/run_dimensions.h"
#include "base/run_statistics.h"
#include "model/pcr_model.h"
#include "profile/peak_shapes.h"
#include "setup/profile_setup.h"

namespace tarnvale {

void Sweep_Pattern_Points_CW(const Sweep_Records& sweep, int n, int& gauss_flag, int& lorentz_flag) {
  // The routine pair of the pattern's calculation mode.
  Reflection_Params_Routine reflection_params = Calc_Reflection_Params_CW;
  Profile_Points_Routine profile_points = Calc_Profile_Points_CW;
  switch (Pattern_Family(n, sweep.setup)) {
    case CW_Family::Fast_Nuclear:
      reflection_params = Calc_Reflection_Params_Opt;
      profile_points = Calc_Profile_Points_Opt;
      break;
    case CW_Family::Pseudo_Voigt:
      reflection_params = Calc_Reflection_Params_PV;
      profile_points = Calc_Profile_Points_PV;
      break;
    case CW_Family::General: break;
  }
  Sweep_Pattern_Points(sweep, n, reflection_params, profile_points, gauss_flag, lorentz_flag);
}

namespace {

// The points in blocks (Sweep_Block_Points), each block summed by the thread that takes it with
// its terms of the normal equations recorded; the records are added to VX and RJAC in the order
// of the points, exactly as a sweep on one thread adds them: the result does not depend on the
// threads. Block b's record is of[b]. Each thread writes its records into storage of its own,
// kept from sweep to sweep, so that it writes into lines its own cache holds; in one table for the
// blocks, a block's record would be written by whichever thread takes the block, into lines
// another core wrote or read at the sweep before. (Sweeps start on the run's thread only.)
struct Sweep_Record_Table {
  std::vector<Point_Terms_Record*> of;
  std::uint64_t sweep = 0;  // the number of the sweep the records are of
  // The records a thread keeps beyond a sweep: twice its share of the sweep's blocks, so that a
  // thread that took many blocks once (the others kept from the machine) gives the extra back.
  std::size_t keep = 0;
};
Sweep_Record_Table& Block_Records() {
  static Sweep_Record_Table table;
  return table;
}

// A thread's own records: the first used of kept are those of sweep number sweep.
struct Thread_Records {
  std::vector<std::unique_ptr<Point_Terms_Record>> kept;  // each where it was made
  std::size_t used = 0;
  std::uint64_t sweep = 0;
};

// A cleared record of the calling thread's own for a block of the table's sweep.
Point_Terms_Record& Take_Thread_Record(const Sweep_Record_Table& table) {
  thread_local Thread_Records own;
  if (own.sweep != table.sweep) {
    own.sweep = table.sweep;
    own.used = 0;
    if (own.kept.size() > table.keep) own.kept.resize(table.keep);
  }
  if (own.used == own.kept.size()) own.kept.push_back(std::make_unique<Point_Terms_Record>());
  Point_Terms_Record& rec = *own.kept[own.used++];
  rec.Clear();
  return rec;
}

// The adding of a sweep's records while its blocks are summed (on): a thread that has made a
// record adds, in the order of the blocks, every record from the first not yet added that is
// made, unless another thread is at it (busy); one that finds the next record not made leaves it
// to the thread that makes it. A record is so added by one thread, mostly the one whose cache
// holds it, and the adding runs beside the sums instead of after them, where every thread of a
// share of the columns reads every record. The adding is then one thread's at a time: where a
// record's terms are many (many parameters), the records are added after the sums, in shares of
// the columns (Add_Sweep_Records).
struct Record_Chain {
  bool on = false;
  bool dense = false;     // as Dense_Adding_Possible found VX and RJAC before the sweep
  std::size_t added = 0;  // the records before it are added (the thread holding busy only)
  std::size_t last = 0;   // the records of the blocks being summed end before it
  std::atomic<bool> busy{false};
  std::unique_ptr<std::atomic<bool>[]> made;
  std::size_t size = 0;
};
// Refined parameters up to which the records are added while the blocks are summed: with more,
// adding a record costs too large a part of summing its block for one thread at a time.
constexpr int Chain_Parameters = 64;
// The most consecutive blocks a thread takes at once where the records are added after the sums.
constexpr std::size_t Unit_Blocks = 4;
Record_Chain& Block_Chain() {
  static Record_Chain chain;  // the sweeps' threads at a sweep, else the run's thread only
  return chain;
}

// Marks for the blocks 0 .. blocks - 1 of a sweep of npar parameters, none made.
void Begin_Record_Chain(Record_Chain& chain, std::size_t blocks, const Refined_Params_Type& params, int npar) {
  chain.on = npar <= Chain_Parameters;
  chain.added = chain.last = 0;
  if (!chain.on) return;
  chain.dense = Dense_Adding_Possible(params, npar);
  if (chain.size < blocks) {
    chain.made = std::make_unique<std::atomic<bool>[]>(blocks);
    chain.size = blocks;
  }
  for (std::size_t b = 0; b < blocks; ++b) chain.made[b].store(false, std::memory_order_relaxed);
}

// The records made from chain.added on, in order, added to VX and RJAC of params, unless another
// thread is adding; then looks again for a record made meanwhile, whose thread may have found
// this one busy.
void Add_Made_Records(Refined_Params_Type& params, Record_Chain& chain,
                      const std::vector<Point_Terms_Record*>& records) {
  for (;;) {
    if (chain.busy.exchange(true, std::memory_order_acq_rel)) return;
    const std::size_t first = chain.added;
    std::size_t b = first;
    while (b < chain.last && chain.made[b].load(std::memory_order_acquire)) ++b;
    if (b > first) Add_Point_Terms_In_Order(params, std::span(records.data() + first, b - first), chain.dense);
    chain.added = b;
    chain.busy.store(false, std::memory_order_release);
    if (b >= chain.last || !chain.made[b].load(std::memory_order_acquire)) return;
  }
}

// Blocks from .. to - 1 of the list summed on the sweep's threads, each into its record, and, with
// the chain on, the records added as they are made (every block before from has been added).
void Sum_Sweep_Blocks(const Sweep_Records& sweep, int n, Profile_Points_Routine points,
                      std::span<const Sweep_Point> list, std::size_t from, std::size_t to, bool by_reflections) {
  if (to <= from) return;
  const int max_param = std::max(sweep.arrays.dims.MaxPARAM, Refined_Count(sweep.model.pcr));
  const std::size_t blocks = to - from;
  Sweep_Record_Table& records = Block_Records();
  Record_Chain& chain = Block_Chain();
  chain.last = to;
  Refined_Params_Type& params = sweep.arrays.params;
  const Pattern_Arrays_Type& pa = sweep.arrays.points;
  const int threads = static_cast<int>(std::min<std::size_t>(Sweep_Thread_Count(), blocks));
  // With the chain on, the blocks are taken in the order of the points, so that the records are
  // made in the order they are added. Else in runs of consecutive blocks (units) heaviest first
  // (the most point-reflection pairs; the peaks widen and crowd towards the end of a pattern), so
  // that the last ones taken are short: the records are added after the sums in the order of the
  // points whatever the order they were made in. A unit has as many blocks as leave every thread
  // three units or more, at most Unit_Blocks: a reflection's window mostly reaches over more than
  // one block, and the blocks of a unit set the reflections they share up (their axial
  // divergence) and read their rows on one thread, where blocks taken one by one would go to
  // different threads.
  static std::vector<std::size_t> order;
  static std::vector<std::int64_t> pairs;
  const std::size_t unit =
      chain.on ? 1 : std::clamp<std::size_t>(blocks / (3 * static_cast<std::size_t>(threads)), 1, Unit_Blocks);
  const std::size_t units = (blocks + unit - 1) / unit;
  order.resize(units);
  for (std::size_t b = 0; b < units; ++b) order[b] = b;
  if (!chain.on) {
    pairs.resize(units);
    for (std::size_t u = 0; u < units; ++u) {
      std::int64_t sum = 0;
      const std::size_t begin = (from + u * unit) * Sweep_Block_Points;
      for (std::size_t j = begin; j < std::min(list.size(), begin + unit * Sweep_Block_Points); ++j)
        if (list[j].first > 0) sum += list[j].last - list[j].first + 1;
      pairs[u] = sum;
    }
    std::stable_sort(order.begin(), order.end(), [](std::size_t a, std::size_t b) { return pairs[a] > pairs[b]; });
  }

  std::atomic<std::size_t> next{0};
  std::mutex lock;
  std::exception_ptr error;
  const std::function<void(int)> work = [&](int id) {
    if (id > 0 && Point_Deriv.mark.Last() != max_param) {
      thread_local quellix::Slot_Vector<float> dense;
      dense.Resize(max_param, 0.0f);
      Point_Deriv.Bind(dense.data(), max_param);
    }
    thread_local std::array<float, Sweep_Block_Points> block_x;
    auto sum_block = [&](std::size_t b) {
      Point_Terms_Record& rec = Take_Thread_Record(records);
      records.of[b] = &rec;
      Point_Record = &rec;
      const std::size_t begin = b * Sweep_Block_Points;
      const std::size_t end = std::min(list.size(), begin + Sweep_Block_Points);
      // The block's positions, so that a shape can take a reflection at the points ahead too.
      for (std::size_t j = begin; j < end; ++j) block_x[j - begin] = pa.TXV(list[j].i, n);
      if (by_reflections) {
        Calc_Profile_Block_CW(sweep, n, std::span<const Sweep_Point>(list.data() + begin, end - begin), block_x.data());
      } else {
        for (std::size_t j = begin; j < end; ++j) {
          const Sweep_Point& e = list[j];
          Profile_Point_State.Points_Ahead = std::span<const float>(block_x.data() + (j - begin), end - j);
          points(sweep, e.i, n, block_x[j - begin], e.first, e.last);
        }
        Profile_Point_State.Points_Ahead = {};
      }
      Point_Record = nullptr;
      Prepare_Point_Terms(rec);
      if (chain.on) {
        chain.made[b].store(true, std::memory_order_release);
        Add_Made_Records(params, chain, records.of);
      }
    };
    try {
      for (std::size_t t = next.fetch_add(1); t < units; t = next.fetch_add(1)) {
        const std::size_t first_block = from + order[t] * unit;
        for (std::size_t b = first_block; b < std::min(to, first_block + unit); ++b) sum_block(b);
      }
    } catch (...) {
      Point_Record = nullptr;
      Profile_Point_State.Points_Ahead = {};
      next = units;
      std::lock_guard<std::mutex> guard(lock);
      if (!error) error = std::current_exception();
    }
  };
  Run_Sweep_Queue(threads, work);
  // The records the threads left: every block is made once they have returned.
  if (!error && chain.on) Add_Made_Records(params, chain, records.of);
  // DERIV held the last point this thread summed, which depends on the threads: it is left
  // cleared instead.
  Point_Deriv.Clear();
  if (error) std::rethrow_exception(error);
}

// The records of blocks 0 .. blocks - 1 into VX and RJAC, in as many shares of the columns as
// the sweep has threads, each share taken by one thread through every record in order.
void Add_Sweep_Records(Refined_Params_Type& params, std::size_t blocks) {
  if (blocks == 0) return;
  const int threads = static_cast<int>(std::min<std::size_t>(Sweep_Thread_Count(), blocks));
  const std::span<const Point_Terms_Record* const> records(Block_Records().of.data(), blocks);
  Run_Sweep_Blocks(threads, [&](int part) { Add_Point_Terms_Part(params, records, part, threads); });
}

// Reflections per block of a parallel reflection pass: 16 floats of a reflection table fill a
// cache line, so that two threads seldom write into the same line.
constexpr int Reflection_Block_Size = 16;

// What a thread of a reflection pass keeps: the width lines of its reflections in the order it
// met them and the flags it raised.
struct Reflection_Thread_State {
  std::vector<CW_Width_Warning> warnings;
  int gauss = 0, lorentz = 0;
};

// The parameters of reflections first..last of pattern n on the sweep's threads, in blocks of
// the reflection tables' cache lines. A reflection's values, ring slot and derivative row depend
// on it alone (the ring holds a slot for each of them); each thread sums the structure factors'
// derivatives into a row of its own, and the run's thread leaves DERIV cleared as one pass over
// the reflections leaves it. A thread packs the rows of a block as soon as it has made them,
// while they are in its cache (Pack_CW_Row_Range; the packing begun and the layouts numbered by
// the caller). The width lines are then written in the order of the reflections and the flags
// raised as one pass raises them.
void Reflection_Blocks(const Sweep_Records& sweep, int n, Reflection_Params_Routine params, int first, int last,
                       int& gauss_flag, int& lorentz_flag) {
  if (last < first) return;
  const int block0 = (first - 1) / Reflection_Block_Size;
  const int blocks = (last - 1) / Reflection_Block_Size - block0 + 1;
  const int threads = std::min(Sweep_Thread_Count(), blocks);
  // Kept from pass to pass (passes start on the run's thread only).
  static std::vector<Reflection_Thread_State> state;
  static std::vector<CW_Width_Warning> lines;
  if (static_cast<int>(state.size()) < threads) state.resize(threads);
  for (Reflection_Thread_State& t : state) {
    t.warnings.clear();
    t.gauss = t.lorentz = 0;
  }
  quellix::Slot_Vector<float>& deriv = sweep.arrays.params.DERIV;
  const int npar = Refined_Count(sweep.model.pcr);
  if (npar > 0) std::fill(deriv.data(), deriv.data() + npar + 1, 0.0f);

  std::atomic<int> next{0};
  std::mutex lock;
  std::exception_ptr error;
  const std::function<void(int)> work = [&](int id) {
    Reflection_Thread_State& t = state[id];
    if (id > 0) {
      thread_local quellix::Slot_Vector<float> row;
      if (row.size() != deriv.size()) row.Resize(deriv.Last(), 0.0f);
      Thread_Deriv_Row = &row;
    }
    Keep_CW_Width_Warnings(&t.warnings);
    try {
      for (int b = next.fetch_add(1); b < blocks; b = next.fetch_add(1)) {
        const int from = std::max(first, (block0 + b) * Reflection_Block_Size + 1);
        const int to = std::min(last, (block0 + b + 1) * Reflection_Block_Size);
        for (int k = from; k <= to; ++k) params(sweep, k, n, t.gauss, t.lorentz);
        Pack_CW_Row_Range(sweep.cw_ring, sweep.arrays.dims, sweep.model.pcr, from, to);
      }
    } catch (...) {
      next = blocks;
      std::lock_guard<std::mutex> guard(lock);
      if (!error) error = std::current_exception();
    }
    Keep_CW_Width_Warnings(nullptr);
    Thread_Deriv_Row = nullptr;
  };
  Run_Sweep_Queue(threads, work);
  if (error) std::rethrow_exception(error);
  lines.clear();
  for (int t = 0; t < threads; ++t) {
    lines.insert(lines.end(), state[t].warnings.begin(), state[t].warnings.end());
    if (state[t].gauss != 0) gauss_flag = state[t].gauss;
    if (state[t].lorentz != 0) lorentz_flag = state[t].lorentz;
  }
  // A reflection's lines are all met by one thread, in their order.
  std::stable_sort(lines.begin(), lines.end(),
                   [](const CW_Width_Warning& a, const CW_Width_Warning& b) { return a.k < b.k; });
  for (const CW_Width_Warning& w : lines) Write_CW_Width_Warning(w);
}

}  // namespace

std::vector<Sweep_Step> Plan_Sweep_Steps(std::span<const Sweep_Point> list, int maxo) {
  std::vector<Sweep_Step> steps;
  const std::size_t blocks = (list.size() + Sweep_Block_Points - 1) / Sweep_Block_Points;
  constexpr int none = std::numeric_limits<int>::max();
  // The lowest and highest reflection block b meets (none and 0 where it meets none).
  auto span_of = [&](std::size_t b) {
    std::pair<int, int> s{none, 0};
    for (std::size_t j = b * Sweep_Block_Points; j < std::min(list.size(), (b + 1) * Sweep_Block_Points); ++j)
      if (list[j].first > 0) s = {std::min(s.first, list[j].first), std::max(s.second, list[j].last)};
    return s;
  };
  // Whether reflections low .. high are read and done + 1 .. high computed with a slot each.
  auto fits = [&](int done, int low, int high) {
    const int top = std::max(done, high);
    return low == none || static_cast<std::int64_t>(top) - std::min(low, done + 1) + 1 <= maxo;
  };
  int done = 0;
  std::size_t b = 0;
  while (b < blocks) {
    Sweep_Step step{.computed = done, .compute = done, .from = b, .to = b, .low = none, .high = 0};
    auto [low, high] = span_of(b);
    // Reflections before the block's first that no block needs, in steps of their own.
    while (!fits(done, low, high) && done + 1 < low) {
      const int to = std::min(low - 1, done + maxo);
      steps.push_back({.computed = done, .compute = to, .from = b, .to = b, .low = 0, .high = 0});
      done = to;
    }
    if (!fits(done, low, high)) return {};
    step.computed = done;
    while (b < blocks) {
      const auto [l, h] = span_of(b);
      const int nl = std::min(step.low, l), nh = std::max(step.high, h);
      if (!fits(done, nl, nh)) break;
      step.low = nl;
      step.high = nh;
      ++b;
    }
    step.to = b;
    step.compute = std::max(done, step.high);
    if (step.low == none) step.low = step.high = 0;
    done = step.compute;
    steps.push_back(step);
  }
  return steps;
}

int Widest_Block_Reflections(std::span<const Sweep_Point> list) {
  int widest = 0;
  for (std::size_t b = 0; b < list.size(); b += Sweep_Block_Points) {
    int low = std::numeric_limits<int>::max(), high = 0;
    for (std::size_t j = b; j < std::min(list.size(), b + Sweep_Block_Points); ++j)
      if (list[j].first > 0) {
        low = std::min(low, list[j].first);
        high = std::max(high, list[j].last);
      }
    if (high >= low) widest = std::max(widest, high - low + 1);
  }
  return widest;
}

namespace {

bool CW_Reflection_Routine(Reflection_Params_Routine params) {
  return params == Calc_Reflection_Params_CW || params == Calc_Reflection_Params_Opt ||
         params == Calc_Reflection_Params_PV;
}

// The constant-wavelength point routines are safe to run on several threads at once: the sweep
// takes them in blocks.
bool Blocks_Possible(Profile_Points_Routine points) {
  return points == Calc_Profile_Points_CW || points == Calc_Profile_Points_Opt || points == Calc_Profile_Points_PV;
}

// The sweep of the list in blocks, step by step (Plan_Sweep_Steps): each step's reflections on
// the sweep's threads where they may be taken so (thread_safe), else one after another, their
// rows packed; the layouts of the rows its blocks read numbered; its blocks summed; every block's
// terms added in the order of the points, while the blocks are summed (Record_Chain) or at the
// end. Where the ring holds every reflection
// of the pattern (1 .. last_reflection, the last of a point not excluded) there is one step,
// and every row of the ring is packed and numbered in the order of the reflections.
void Sweep_In_Steps(const Sweep_Records& sweep, int n, Reflection_Params_Routine params, Profile_Points_Routine points,
                    std::span<const Sweep_Point> list, const std::vector<Sweep_Step>& steps, int last_reflection,
                    bool thread_safe, int& gauss_flag, int& lorentz_flag) {
  quellix::Slot_Vector<CW_Ring_Slot>& ring = sweep.cw_ring;
  const Run_Dimensions_Type& dims = sweep.arrays.dims;
  const PCR_Control_Type& pcr = sweep.model.pcr;
  const bool whole = last_reflection < CW_Ring_Size(ring);
  const std::size_t blocks = (list.size() + Sweep_Block_Points - 1) / Sweep_Block_Points;
  Record_Chain& chain = Block_Chain();
  Begin_Record_Chain(chain, blocks, sweep.arrays.params, Refined_Count(pcr));
  Sweep_Record_Table& records = Block_Records();
  ++records.sweep;
  records.of.assign(blocks, nullptr);
  const std::size_t threads = static_cast<std::size_t>(std::max(Sweep_Thread_Count(), 1));
  records.keep = 2 * ((blocks + threads - 1) / threads);
  Begin_CW_Row_Packing(last_reflection);
  for (const Sweep_Step& step : steps) {
    if (step.compute > step.computed) {
      if (thread_safe) {
        Reflection_Blocks(sweep, n, params, step.computed + 1, step.compute, gauss_flag, lorentz_flag);
      } else {
        for (int k = step.computed + 1; k <= step.compute; ++k) params(sweep, k, n, gauss_flag, lorentz_flag);
        constexpr int Pack_Block = 32;
        Run_Sweep_Ranges(step.computed + 1, step.compute, Pack_Block,
                         [&](int first, int last) { Pack_CW_Row_Range(ring, dims, pcr, first, last); });
      }
    }
    if (whole) {
      if (last_reflection > step.compute) Pack_CW_Row_Range(ring, dims, pcr, step.compute + 1, last_reflection);
      Number_CW_Rows(ring, sweep.layouts, 1, last_reflection);
    } else if (step.to > step.from) {
      Number_CW_Rows(ring, sweep.layouts, step.low, step.high);
    }
    if (step.to > step.from) {
      Ensure_Quadrature_Tables();
      Sum_Sweep_Blocks(sweep, n, points, list, step.from, step.to,
                       CW_Block_Sums_Possible(ring, sweep.model.phases, n, points, whole ? 1 : step.low,
                                              whole ? last_reflection : step.high));
    }
  }
  if (!chain.on) Add_Sweep_Records(sweep.arrays.params, blocks);
}

}  // namespace

void Sweep_Pattern_Points(const Sweep_Records& sweep, int n, Reflection_Params_Routine params,
                          Profile_Points_Routine points, int& gauss_flag, int& lorentz_flag,
                          Reflection_Threads threads) {
  const PCR_Pattern_Type& pat = sweep.model.patterns[n];
  const int npts = pat.NPTS;
  if (npts < 1) return;
  Pattern_Arrays_Type& pa = sweep.arrays.points;
  Run_Statistics_Type& stats = sweep.arrays.stats;
  const Run_Dimensions_Type& dims = sweep.arrays.dims;
  const bool bkg_cycle = sweep.background.Calc_In_Cycle[n];
  const bool background = bkg_cycle || sweep.background.Mode_One[n];
  // The points before the pattern's first reflection add their background derivatives before
  // any reflection clears DERIV, and the passes that write DERIV directly (single-crystal and
  // Laue intensities, such as the integrated patterns of the cycle before) leave their last
  // reflection's values in it, unmarked: the sweep starts from a clear row.
  Point_Deriv.Clear();
  std::fill(sweep.arrays.params.DERIV.begin(), sweep.arrays.params.DERIV.end(), 0.0f);
  // A point's bookkeeping; true when reflections cover it.
  auto note_point = [&](const Point_Reflections& e) {
    stats.First_Refl_Of_Point[n] = e.First;
    stats.Last_Refl_Of_Point[n] = e.Last;
    ++stats.Points_Computed[n];
    if (e.First == 0 || e.Last == 0) return false;
    ++stats.Points_With_Reflections[n];
    return true;
  };
  int last_reflection = 0;
  for (const Point_Reflections* e = pa.KR.Column(n); e != pa.KR.Column(n) + npts; ++e)
    if (!Point_Skipped(*e)) last_reflection = std::max(last_reflection, e->Last);
  if (Blocks_Possible(points)) {
    // The points first, then the parameters of every reflection they meet (1 up to the last of
    // a covered point), then the point sums, in steps where the ring does not hold them all.
    static std::vector<Sweep_Point> list;  // kept from sweep to sweep (the run's thread only)
    int last_met = 0;
    // The bookkeeping of note_point, kept in locals over the points and stored once; the list
    // (at most one entry a point, its storage kept from sweep to sweep) filled through a local
    // pointer, which the compiler keeps in a register where it reloads the end of a vector after
    // every store.
    const Point_Reflections* kr = pa.KR.Column(n);  // point i at kr[i - 1]
    int computed = 0, with_reflections = 0, last_noted = 0;
    if (list.size() < static_cast<std::size_t>(npts)) list.resize(static_cast<std::size_t>(npts));
    Sweep_Point* out = list.data();
    for (int i = 1; i <= npts; ++i) {
      const Point_Reflections e = kr[i - 1];
      if (Point_Skipped(e)) continue;
      ++computed;
      last_noted = i;
      if (e.First != 0 && e.Last != 0) {
        ++with_reflections;
        *out++ = {i, e.First, e.Last};
        last_met = std::max(last_met, e.Last);
      } else if (background) {
        *out++ = {i, 0, 0};
      } else {
        pa.YC(i, n) = 0.0f;  // as the sweep point by point leaves it
      }
    }
    const std::span<const Sweep_Point> swept(list.data(), static_cast<std::size_t>(out - list.data()));
    // On several threads the ring is widened to every reflection of the pattern, so that its
    // blocks are summed in one step. On one thread the steps cost nothing and a step's rows are
    // still in the cache when its blocks read them: the ring is widened only where the
    // reflections of one block do not fit in it, to hold those of the widest block, so that
    // every block is summed in steps instead of the points one by one.
    Widen_CW_Ring(sweep.cw_ring, sweep.model.pcr,
                  Sweep_Thread_Count() > 1 ? last_reflection : Widest_Block_Reflections(swept));
    const std::vector<Sweep_Step> steps = Plan_Sweep_Steps(swept, CW_Ring_Size(sweep.cw_ring));
    if (!steps.empty()) {
      if (last_noted > 0) {
        stats.First_Refl_Of_Point[n] = kr[last_noted - 1].First;
        stats.Last_Refl_Of_Point[n] = kr[last_noted - 1].Last;
      }
      stats.Points_Computed[n] += computed;
      stats.Points_With_Reflections[n] += with_reflections;
      Sweep_In_Steps(sweep, n, params, points, swept, steps, last_reflection,
                     (threads == Reflection_Threads::Declared_Safe || CW_Reflection_Routine(params)) &&
                         CW_Reflections_Thread_Safe(sweep.model.pcr, sweep.model.patterns, sweep.model.phases, sweep.sf,
                                                    dims, n, last_met),
                     gauss_flag, lorentz_flag);
      return;
    }
  }
  // The parameters of the reflections a point is the first to meet, then the point.
  int r = 1;
  for (int i = 1; i <= npts; ++i) {
    const Point_Reflections e = pa.KR(i, n);
    if (Point_Skipped(e)) continue;
    if (note_point(e)) {
      for (int k = r; k <= e.Last; ++k) params(sweep, k, n, gauss_flag, lorentz_flag);
      r = std::max(r, e.Last + 1);
      points(sweep, i, n, pa.TXV(i, n), e.First, e.Last);
    } else if (background) {
      points(sweep, i, n, pa.TXV(i, n), 0, 0);
    } else {
      pa.YC(i, n) = 0.0f;
    }
  }
}

}  // namespace tarnvale

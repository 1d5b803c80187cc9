// The cycle driver on a simulated constant-wavelength pattern: a pattern calculated from a known
// model refines back from perturbed values; the exits, the damping of oscillating shifts, the
// guarded Chi2 and the points that contribute nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "cw_cycle_fixture.h"
#include "cycle/cycle_equations.h"
#include "cycle/point_sweep.h"
#include "cycle/reflection_order.h"
#include "cycle/sweep_threads.h"
#include "driver/cycle_records.h"
#include "output/cycle_listing.h"

namespace tarnvale {
namespace {

using testing::Item;

// Calculates the pattern of the current model with one calculation-only pass and makes it the
// observed one, with counting-statistics variances.
void Observe_Current_Model() {
  PCR_Pattern_Type& pat = PCR_Patterns[1];
  const int job = pat.Job;
  const int ncy = PCR.NCY;
  pat.Job = 2;
  PCR.NCY = 1;
  ASSERT_EQ(Run_Process_LSQ_Cycles(PCR.Num_Refined, List_Cycle_Shifts), Step_Status::Done);
  Pattern_Arrays_Type& pa = Pattern_Arrays;
  float ymax = 0.0f;
  for (int i = 1; i <= pat.NPTS; ++i) {
    pa.Y(i, 1) = pa.YC(i, 1) + pa.BK(i, 1);
    pa.VAR(i, 1) = std::max(pa.Y(i, 1), 1.0f);
    ymax = std::max(ymax, pa.Y(i, 1));
  }
  pat.Ymax = ymax;
  pat.Job = job;
  PCR.NCY = ncy;
}

struct Refine_Case {
  int nprof;
  std::vector<Item> items;
  std::vector<float> perturbation;  // added to each item's true value
};

class Refine_Back : public ::testing::TestWithParam<Refine_Case> {};

TEST_P(Refine_Back, SimulatedPatternRefinesToItsModel) {
  const Refine_Case& rc = GetParam();
  testing::Make_CW_Run(rc.nprof);
  testing::Refine(rc.items);
  // The three cubic coefficients are one parameter.
  PCR_Phase_Type& ph = PCR_Phases[1];
  for (int s : {7, 8}) {
    ph.PAR_Aux(s, 1) = ph.PAR_Aux(6, 1);
    ph.PAR_Code(s, 1) = ph.PAR_Code(6, 1);
  }
  Observe_Current_Model();
  std::vector<float> truth;
  for (std::size_t j = 0; j < rc.items.size(); ++j) {
    truth.push_back(testing::Value_Of(rc.items[j]));
    testing::Value_Of(rc.items[j]) += rc.perturbation[j];
  }
  ph.PAR(7, 1) = ph.PAR(8, 1) = ph.PAR(6, 1);
  PCR.NCY = 30;
  PCR.Eps = 0.01f;
  EXPECT_EQ(Run_Process_LSQ_Cycles(PCR.Num_Refined, List_Cycle_Shifts), Step_Status::Done);
  EXPECT_EQ(Run_Statistics.Current_Cycle, PCR.NCY) << "the run did not converge";
  for (std::size_t j = 0; j < rc.items.size(); ++j) {
    const int q = static_cast<int>(j) + 1;
    const float sigma = std::sqrt(std::fabs(Refined_Params.RJAC(q, q)));
    EXPECT_NEAR(testing::Value_Of(rc.items[j]), truth[j], std::max(3.0f * sigma, 1.0e-5f * std::fabs(truth[j])))
        << rc.items[j].name;
  }
  EXPECT_LT(Run_Statistics.Chi2_Current, 0.1f);
  EXPECT_FLOAT_EQ(ph.PAR(7, 1), ph.PAR(6, 1));
}

const float A0 = 1.0f / (testing::Cubic_A * testing::Cubic_A);

INSTANTIATE_TEST_SUITE_P(
    Profiles, Refine_Back,
    ::testing::Values(Refine_Case{5,
                                  {{"Scale", false, 1},
                                   {"Zero", true, 1},
                                   {"Cell", false, 6},
                                   {"U", false, 3},
                                   {"V", false, 4},
                                   {"W", false, 5},
                                   {"Eta", false, 17},
                                   {"Bck_0", true, 14},
                                   {"Bck_1", true, 15}},
                                  {0.2f, 0.015f, 0.0008f * A0, 0.01f, -0.004f, 0.003f, 0.1f, 15.0f, 4.0f}},
                      Refine_Case{7,
                                  {{"Scale", false, 1},
                                   {"Zero", true, 1},
                                   {"Cell", false, 6},
                                   {"U", false, 3},
                                   {"W", false, 5},
                                   {"X", false, 15},
                                   {"Y", false, 16},
                                   {"Bck_0", true, 14}},
                                  {-0.2f, -0.01f, -0.0005f * A0, 0.01f, 0.003f, 0.01f, 0.01f, -10.0f}}),
    [](const ::testing::TestParamInfo<Refine_Case>& info) { return "Profile" + std::to_string(info.param.nprof); });

// The cycles apply their own shifts: cycles handed no lister leave the model, the recorded values
// and the calculated pattern bit for bit as cycles listed do, and the lister is handed the record
// of every cycle.
// The kept threads take job after job, some within microseconds of the last (watched for) and
// some after they have gone to sleep: every thread a job asks for runs it once, none of the others
// does, and an exception of a block comes back to the caller.
TEST(Sweep_Threads, EveryJobRunsOnceOnEachThreadItAsksFor) {
  constexpr int Jobs = 3000, Most = 8;
  std::array<std::atomic<int>, Most> runs{};
  for (int j = 0; j < Jobs; ++j) {
    const int count = 1 + (j * 7) % Most;
    for (auto& r : runs) r = 0;
    Run_Sweep_Threads(count, [&](int id) { runs[id].fetch_add(1); });
    for (int id = 0; id < Most; ++id) ASSERT_EQ(runs[id].load(), id < count ? 1 : 0) << "job " << j << " thread " << id;
    if (j % 500 == 499) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  std::atomic<int> done{0};
  EXPECT_THROW(Run_Sweep_Blocks(64,
                                [&](int b) {
                                  if (b == 40) throw std::runtime_error("block 40");
                                  done.fetch_add(1);
                                }),
               std::runtime_error);
  EXPECT_LT(done.load(), 64);
}

// Jobs that take their work from a queue end when the queue is empty, without waiting for the
// kept threads that have not come to them (here job(0) mostly ends before any has): every block
// runs once, and a thread late for one job takes no part in it, nor twice a part in the next,
// where every thread a job asks for runs it once.
TEST(Sweep_Threads, AQueueJobEndsWithTheThreadsThatCame) {
  constexpr int Most = 8;
  std::array<std::atomic<int>, Most> runs{};
  for (int j = 0; j < 2000; ++j) {
    const int blocks = 1 + (j * 5) % 23;
    Set_Sweep_Threads(1 + (j * 3) % Most);
    std::vector<std::atomic<int>> done(static_cast<std::size_t>(blocks));
    Run_Sweep_Blocks(blocks, [&](int b) { done[static_cast<std::size_t>(b)].fetch_add(1); });
    for (int b = 0; b < blocks; ++b) ASSERT_EQ(done[static_cast<std::size_t>(b)].load(), 1) << "job " << j;
    const int count = 1 + (j * 7) % Most;
    for (auto& r : runs) r = 0;
    Run_Sweep_Threads(count, [&](int id) { runs[id].fetch_add(1); });
    for (int id = 0; id < Most; ++id) ASSERT_EQ(runs[id].load(), id < count ? 1 : 0) << "job " << j << " thread " << id;
    if (j % 500 == 499) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  Set_Sweep_Threads(0);
}

// A task beside runs once, on a thread that none of the jobs of main() asking for every thread
// takes part in (they take one thread fewer), or else on the run's thread after main(), while
// main's blocks run once each (that thread may join them once its task is done); the task has
// ended when Run_Beside returns, and an exception of either comes back, main's first.
TEST(Sweep_Threads, ATaskBesideRunsOnceOnAThreadTheJobsLeaveOut) {
  constexpr int Most = 8;
  const std::thread::id run_thread = std::this_thread::get_id();
  for (int j = 0; j < 1500; ++j) {
    const int count = 2 + j % (Most - 1);
    Set_Sweep_Threads(count);
    std::atomic<int> side_runs{0};
    std::thread::id side_thread;
    std::vector<std::thread::id> job_threads(static_cast<std::size_t>(count));
    int main_count = 0;
    std::vector<std::atomic<int>> blocks(static_cast<std::size_t>(1 + j % 37));
    Run_Beside(
        [&] {
          side_thread = std::this_thread::get_id();
          side_runs.fetch_add(1);
        },
        [&] {
          main_count = Sweep_Thread_Count();
          Run_Sweep_Blocks(static_cast<int>(blocks.size()),
                           [&](int b) { blocks[static_cast<std::size_t>(b)].fetch_add(1); });
          Run_Sweep_Threads(main_count,
                            [&](int id) { job_threads[static_cast<std::size_t>(id)] = std::this_thread::get_id(); });
        });
    ASSERT_EQ(side_runs.load(), 1) << "job " << j;
    ASSERT_EQ(main_count, count - 1) << "job " << j;
    for (const std::atomic<int>& b : blocks) ASSERT_EQ(b.load(), 1) << "job " << j;
    if (side_thread != run_thread) {
      for (int id = 0; id < main_count; ++id)
        ASSERT_NE(job_threads[static_cast<std::size_t>(id)], side_thread) << "job " << j << " thread " << id;
    }
    if (j % 500 == 499) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  Set_Sweep_Threads(4);
  EXPECT_THROW(Run_Beside([] { throw std::runtime_error("side"); }, [] {}), std::runtime_error);
  try {
    Run_Beside([] { throw std::logic_error("side"); }, [] { throw std::runtime_error("main"); });
    ADD_FAILURE() << "nothing thrown";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "main");
  }
  int side_runs = 0;
  Run_Beside([&] { ++side_runs; }, [] {});
  EXPECT_EQ(side_runs, 1);
  Set_Sweep_Threads(0);
}

// The steps of a sweep in blocks with a ring of maxo slots are sound: every block in one step, in
// order; reflections 1 .. the last a point meets computed once, in order; and while a step's
// blocks are summed, each reflection they read was computed by then and still holds its slot
// (it lies among the last maxo computed), and the reflections the step computes have a slot
// each.
void Expect_Sound_Steps(const std::vector<Sweep_Point>& list, int maxo, const std::vector<Sweep_Step>& steps) {
  ASSERT_FALSE(steps.empty());
  const std::size_t blocks = (list.size() + Sweep_Block_Points - 1) / Sweep_Block_Points;
  int last = 0;
  for (const Sweep_Point& e : list) last = std::max(last, e.first > 0 ? e.last : 0);
  int done = 0;
  std::size_t next_block = 0;
  for (const Sweep_Step& s : steps) {
    EXPECT_EQ(s.computed, done);
    EXPECT_GE(s.compute, s.computed);
    EXPECT_LE(s.compute - s.computed, maxo) << "a reflection computed twice in one pass shares a slot";
    EXPECT_EQ(s.from, next_block);
    EXPECT_GE(s.to, s.from);
    done = s.compute;
    next_block = s.to;
    for (std::size_t j = s.from * Sweep_Block_Points; j < std::min(list.size(), s.to * Sweep_Block_Points); ++j) {
      const Sweep_Point& e = list[j];
      if (e.first <= 0) continue;
      EXPECT_LE(s.low, e.first) << "point " << e.i;
      EXPECT_GE(s.high, e.last) << "point " << e.i;
      EXPECT_LE(e.last, s.compute) << "point " << e.i << " reads a reflection not yet computed";
      EXPECT_GT(e.first, s.compute - maxo) << "point " << e.i << " reads a slot taken by a later reflection";
      EXPECT_LE(s.compute - std::min(e.first, s.computed + 1) + 1, maxo) << "point " << e.i;
    }
  }
  EXPECT_EQ(next_block, blocks);
  EXPECT_EQ(done, last);
}

// Points i = 1 .. count, point i meeting reflections first(i) .. last(i) (first 0: none).
template <class First, class Last>
std::vector<Sweep_Point> Points(int count, First first, Last last) {
  std::vector<Sweep_Point> list;
  for (int i = 1; i <= count; ++i) list.push_back({i, first(i), first(i) > 0 ? last(i) : 0});
  return list;
}

TEST(Sweep_Steps, TheRingHoldsEveryReflectionAStepReads) {
  auto near = [](int i) { return std::max(1, i / 2 - 5); };
  auto far = [](int i) { return i / 2 + 5; };
  // Reflections 1 .. 10 for the first two blocks, then 900 .. 920: the 889 between them are
  // computed in steps of their own, at most a ring's worth at a time.
  auto jump_first = [](int i) { return i <= 128 ? 1 : 900; };
  auto jump_last = [](int i) { return i <= 128 ? 10 : 920; };
  // Every third point without reflections (its background alone), the first block none at all:
  // the reflections before the first a point meets (1 .. 31) take a step of their own.
  auto sparse_first = [](int i) { return i <= 64 || i % 3 == 0 ? 0 : i / 2; };
  auto sparse_last = [](int i) { return i / 2 + 20; };
  struct Case {
    const char* name;
    std::vector<Sweep_Point> list;
    int maxo;
    std::size_t steps;       // 0: more than one
    std::size_t bare_steps;  // steps that compute reflections for no block
  };
  const Case cases[] = {
      {"ring of every reflection", Points(300, near, far), 1000, 1, 0},
      {"ring of a sixth", Points(300, near, far), 60, 0, 0},
      {"ring of one block's reflections", Points(300, near, far), 43, 0, 0},
      {"reflections no point needs", Points(200, jump_first, jump_last), 64, 0, 14},
      {"points without reflections", Points(400, sparse_first, sparse_last), 80, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Sweep_Step> steps = Plan_Sweep_Steps(c.list, c.maxo);
    Expect_Sound_Steps(c.list, c.maxo, steps);
    if (c.steps != 0) EXPECT_EQ(steps.size(), c.steps);
    else EXPECT_GT(steps.size(), 1u);
    const auto bare = std::count_if(steps.begin(), steps.end(),
                                    [](const Sweep_Step& s) { return s.to == s.from && s.compute > s.computed; });
    EXPECT_EQ(static_cast<std::size_t>(bare), c.bare_steps);
  }
  // A block that alone meets more reflections than the ring holds: no steps (point by point).
  EXPECT_TRUE(Plan_Sweep_Steps(Points(300, near, far), 42).empty());
  EXPECT_TRUE(Plan_Sweep_Steps({}, 10).empty());
}

TEST(LSQ_Cycles, ShiftsAreTheSameWhetherOrNotTheCyclesAreListed) {
  auto run = [](const Cycle_Lister& list) {
    testing::Make_CW_Run(5);
    const std::vector<Item> items = {
        {"Scale", false, 1}, {"Zero", true, 1}, {"U", false, 3}, {"Eta", false, 17}, {"Bck_0", true, 14}};
    testing::Refine(items);
    Observe_Current_Model();
    const float perturbation[] = {0.2f, 0.01f, 0.01f, 0.1f, 10.0f};
    for (std::size_t j = 0; j < items.size(); ++j) testing::Value_Of(items[j]) += perturbation[j];
    PCR.NCY = 3;
    PCR.Eps = 1.0e-6f;
    EXPECT_EQ(Run_Process_LSQ_Cycles(PCR.Num_Refined, list), Step_Status::Done);
    std::vector<float> state;
    for (const Item& it : items) state.push_back(testing::Value_Of(it));
    for (int i = 1; i <= PCR.Num_Refined; ++i) {
      state.push_back(Refined_Params.VALX[i]);
      state.push_back(Refined_Params.SVALX[i]);
      state.push_back(Refined_Params.DVX[i]);
    }
    for (int i = 1; i <= PCR_Patterns[1].NPTS; ++i) state.push_back(Pattern_Arrays.YC(i, 1));
    return state;
  };
  std::vector<int> listed_cycles;
  float first_scale_shift = 0.0f;
  const std::vector<float> listed = run([&](const Cycle_Shift_Record& record) {
    listed_cycles.push_back(record.Cycle);
    if (record.Cycle == 1 && record.Pair(1, 1)) first_scale_shift = record.Pair(1, 1)->PAR_SHIFT[1];
    List_Cycle_Shifts(record);
  });
  const std::vector<float> unlisted = run({});
  EXPECT_EQ(listed_cycles, (std::vector<int>{1, 2, 3}));
  ASSERT_EQ(listed.size(), unlisted.size());
  for (std::size_t i = 0; i < listed.size(); ++i) EXPECT_EQ(listed[i], unlisted[i]) << i;
  // The first cycle moved the perturbed scale back towards its true value.
  EXPECT_LT(first_scale_shift, -0.05f);
}

// NCY 0 runs no cycle: the pattern of the model is calculated once (the same as a
// calculation-only pass gives), no shift is applied and the cycle number is left alone.
TEST(LSQ_Cycles, NcyZeroCalculatesThePatternWithoutACycle) {
  testing::Make_CW_Run(5);
  testing::Refine({{"Scale", false, 1}});
  Observe_Current_Model();
  std::vector<float> expected;
  for (int i = 1; i <= PCR_Patterns[1].NPTS; ++i) expected.push_back(Pattern_Arrays.YC(i, 1));
  // The observed pattern is twice the model's: one cycle would move the scale.
  for (int i = 1; i <= PCR_Patterns[1].NPTS; ++i) Pattern_Arrays.Y(i, 1) *= 2.0f;
  const float scale = PCR_Phases[1].PAR(1, 1);
  PCR.NCY = 0;
  Run_Statistics.Current_Cycle = -5;
  for (int i = 1; i <= PCR_Patterns[1].NPTS; ++i) Pattern_Arrays.YC(i, 1) = 123.0f;
  EXPECT_EQ(Run_Process_LSQ_Cycles(PCR.Num_Refined, List_Cycle_Shifts), Step_Status::Done);
  EXPECT_EQ(Run_Statistics.Current_Cycle, -5);
  EXPECT_EQ(PCR_Phases[1].PAR(1, 1), scale);
  EXPECT_EQ(Refined_Params.VX[1], 0.0f);
  float peak = 0.0f;
  for (int i = 1; i <= PCR_Patterns[1].NPTS; ++i) {
    EXPECT_FLOAT_EQ(Pattern_Arrays.YC(i, 1), expected[i - 1]) << i;
    peak = std::max(peak, Pattern_Arrays.YC(i, 1));
  }
  EXPECT_GT(peak, 1.0f);
  EXPECT_GT(Run_Statistics.Chi2_Current, 1.0f);  // the doubled observations do not fit
}

TEST(LSQ_Cycles, NothingToRefineConvergesInOneCycle) {
  testing::Make_CW_Run(5);
  Observe_Current_Model();
  PCR.NCY = 10;
  EXPECT_EQ(Run_Process_LSQ_Cycles(0, List_Cycle_Shifts), Step_Status::Done);
  EXPECT_EQ(Run_Statistics.Current_Cycle, 10);
  EXPECT_EQ(Run_Statistics.Condition_Number, 0.0f);
  EXPECT_GT(Run_Statistics.Points_With_Reflections[1], 0);
}

// A parameter that changes nothing leaves a zero diagonal: the run ends abnormally.
TEST(LSQ_Cycles, VanishingDiagonalEndsTheRunWithStatusOne) {
  testing::Make_CW_Run(5);
  testing::Refine({{"Scale", false, 1}, {"phZero", false, 95}});  // the phase has no shifts
  Observe_Current_Model();
  PCR.NCY = 3;
  PCR.Pcr = 0;  // the stop would otherwise save the state as ".new" in the working folder
  EXPECT_EQ(Run_Process_LSQ_Cycles(PCR.Num_Refined, List_Cycle_Shifts), Step_Status::Cycles_Failed);
}

// The cycles hand their files to the writers they are given: the phases' scenes after every
// cycle with Ls2 5 (none at a stop), and on a stop at a singular matrix the state solved from,
// the model holding it while it is written, and only when the control file is to be rewritten.
TEST(LSQ_Cycles, WritersAreHandedTheScenesOfEveryCycleAndTheStateAStopKeeps) {
  const Item scale{"Scale", false, 1};
  std::vector<int> scene_cycles;
  std::vector<float> kept_scales;
  const Cycle_Writers writers{.phase_scenes = [&] { scene_cycles.push_back(Run_Statistics.Current_Cycle); },
                              .kept_state =
                                  [&] {
                                    kept_scales.push_back(testing::Value_Of(scale));
                                    return true;
                                  }};
  testing::Make_CW_Run(5);
  testing::Refine({scale, {"Zero", true, 1}});
  Observe_Current_Model();
  testing::Value_Of(scale) += 0.2f;
  PCR_Patterns[1].Ls2 = 5;
  PCR.NCY = 3;
  PCR.Eps = 1.0e-6f;
  EXPECT_EQ(Run_Process_LSQ_Cycles(PCR.Num_Refined, {}, writers), Step_Status::Done);
  EXPECT_EQ(scene_cycles, (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(kept_scales.empty());

  for (const int pcr : {1, 0}) {
    SCOPED_TRACE(pcr);
    testing::Make_CW_Run(5);
    testing::Refine({scale, {"phZero", false, 95}});  // the phase has no shifts: singular at cycle 1
    Observe_Current_Model();
    testing::Value_Of(scale) += 0.2f;
    const float start = testing::Value_Of(scale);
    PCR_Patterns[1].Ls2 = 5;
    PCR.NCY = 3;
    PCR.Pcr = pcr;
    scene_cycles.clear();
    kept_scales.clear();
    EXPECT_EQ(Run_Process_LSQ_Cycles(PCR.Num_Refined, {}, writers), Step_Status::Cycles_Failed);
    EXPECT_EQ(kept_scales, pcr == 0 ? std::vector<float>{} : std::vector<float>{start});
    EXPECT_TRUE(scene_cycles.empty());
    EXPECT_EQ(testing::Value_Of(scale), start);
  }
}

// Chi2 of a pattern with more parameters than points under its reflections: the term keeps a
// finite value.
TEST(LSQ_Cycles, Chi2WithoutDegreesOfFreedomStaysFinite) {
  Run_Statistics.Points_With_Reflections[1] = 3;
  PCR.NPATT = 1;
  for (int npar : {3, 7}) {
    const float t = Pattern_Chi2_Term(PCR, Run_Statistics, 1, 12.0f, npar);
    EXPECT_TRUE(std::isfinite(t));
    EXPECT_FLOAT_EQ(t, 12.0f);
  }
  EXPECT_FLOAT_EQ(Pattern_Chi2_Term(PCR, Run_Statistics, 1, 12.0f, 1), 6.0f);
}

// The first shift of a parameter is never halved, whatever its sign.
TEST(LSQ_Cycles, FirstNegativeShiftIsNotDamped) {
  testing::Make_CW_Run(5);
  testing::Refine({{"Scale", false, 1}});
  Observe_Current_Model();
  const float truth = PCR_Phases[1].PAR(1, 1);
  PCR_Phases[1].PAR(1, 1) = truth * 1.5f;  // the first shift is negative
  PCR.NCY = 1;
  EXPECT_EQ(Run_Process_LSQ_Cycles(1, List_Cycle_Shifts), Step_Status::Done);
  // Scale enters linearly: one undamped step lands on the true value.
  EXPECT_NEAR(PCR_Phases[1].PAR(1, 1), truth, 1.0e-3f * truth);
}

// Shifts over three cycles for one parameter: a reversal of at least 0.75 times the accepted
// shift is halved, and the next cycle compares with the accepted shift, not the halved one.
TEST(LSQ_Cycles, OscillatingShiftsAreHalvedAgainstTheLastAcceptedShift) {
  struct Step {
    float shift, applied;
  };
  const std::vector<std::vector<Step>> cases = {
      {{-2.0f, -2.0f}, {1.6f, 0.8f}, {1.7f, 0.85f}},                 // both reversals against -2
      {{-2.0f, -2.0f}, {1.4f, 1.4f}, {-1.2f, -0.6f}},                // |1.4| < 1.5 accepted
      {{3.0f, 3.0f}, {2.0f, 2.0f}, {-1.6f, -0.8f}, {-1.6f, -0.8f}},  // 1.6 >= 0.75 x 2, twice
      {{0.0f, 0.0f}, {-5.0f, -5.0f}},                                // nothing to damp against
  };
  for (const auto& steps : cases) {
    quellix::Slot_Vector<float> previous(1, 0.0f);
    quellix::Slot_Vector<bool> accepted(1);
    for (const Step& st : steps) {
      float shifts[2] = {0.0f, st.shift};
      Damp_Oscillating_Shifts(shifts, previous, accepted, 1);
      EXPECT_FLOAT_EQ(shifts[1], st.applied) << st.shift;
    }
  }
}

// A reflection beyond 180 degrees (here for the second wavelength) adds nothing to the pattern.
TEST(LSQ_Cycles, ReflectionBeyond180DegreesContributesNothing) {
  testing::Make_CW_Run(5);
  Observe_Current_Model();
  std::vector<float> before(Pattern_Arrays.YC.Column(1), Pattern_Arrays.YC.Column(1) + PCR_Patterns[1].NPTS);
  PCR_Patterns[1].Lambda2 = 100.0f;
  std::int32_t code = 0;
  const int nr = PCR.Phase_Pattern_Count[1][1];
  const Reflection_Code_Parts p = Decode_Reflection_Code(Refl_Arrays.IREFS(nr, 1));
  Make_Reflection_Code(p.h, p.k, p.l, 2, 1, code);
  Refl_Arrays.IREFS(nr, 1) = code;
  // Keep its position and width: the ordering puts it where its first-wavelength values were.
  PCR_Patterns[1].Job = 2;
  EXPECT_EQ(Run_Process_LSQ_Cycles(0, List_Cycle_Shifts), Step_Status::Done);
  const float t = Refl_Arrays.REFS(nr, 2, 1);
  int changed = 0;
  for (int i = 1; i <= PCR_Patterns[1].NPTS; ++i) {
    const float x = Pattern_Arrays.TXV(i, 1);
    if (std::fabs(x - t) < 0.3f && Pattern_Arrays.YC(i, 1) < before[i - 1] - 1.0f) ++changed;
  }
  EXPECT_GT(changed, 0) << "the removed reflection still shows";
  EXPECT_EQ(CW_Slot(CW_Ring, nr).k, -nr);
}

// A zero variance gets the weight of a variance 1, as the data readers store it.
TEST(LSQ_Cycles, ZeroVarianceIsFloored) {
  testing::Make_CW_Run(5);
  testing::Refine({{"Bck_0", true, 14}});
  Observe_Current_Model();
  for (int i = 1; i <= PCR_Patterns[1].NPTS; ++i) Pattern_Arrays.VAR(i, 1) = 0.0f;
  PCR.NCY = 1;
  EXPECT_EQ(Run_Process_LSQ_Cycles(1, List_Cycle_Shifts), Step_Status::Done);
  EXPECT_TRUE(std::isfinite(Refined_Params.RJAC(1, 1)));
  EXPECT_TRUE(std::isfinite(PCR_Patterns[1].GLB[14]));
}

}  // namespace
}  // namespace tarnvale

namespace tarnvale {
namespace {

// A pattern evaluated by fityk as PseudoVoigt peaks at the positions of the cell and the widths
// of U, V, W (scripts/reference/make_fityk_pv_pattern.py) refines back by profile matching: cell, U, V and W
// within three standard deviations. fityk mixes the two shapes at equal height
// (share s of the Lorentzian); the normalised pseudo-Voigt's eta is the area share.
TEST(LSQ_Cycles, FitykPseudoVoigtPatternRefinesToItsCellAndWidths) {
  std::ifstream in(std::string(TARNVALE_TEST_DATA) + "/refinement_cycle/fityk_pseudo_voigt_pattern.txt");
  ASSERT_TRUE(in.good());
  std::vector<float> y;
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') y.push_back(std::stof(line));
  testing::Make_CW_Run(5);
  ASSERT_EQ(static_cast<int>(y.size()), PCR_Patterns[1].NPTS);
  PCR_Pattern_Type& pat = PCR_Patterns[1];
  for (int i = 1; i <= pat.NPTS; ++i) {
    Pattern_Arrays.Y(i, 1) = y[i - 1];
    Pattern_Arrays.VAR(i, 1) = std::max(y[i - 1], 1.0f);
  }
  pat.Ymax = *std::max_element(y.begin(), y.end());
  const float s = 0.4f, cg = 0.93943727f, cl = 0.63661975f;
  PCR_Phase_Type& ph = PCR_Phases[1];
  ph.Jbt = 2;  // intensities shared out of the pattern each cycle
  ph.PAR(17, 1) = s * cg / (s * cg + (1.0f - s) * cl);
  const float a0 = 1.0f / (testing::Cubic_A * testing::Cubic_A);
  const std::vector<float> truth = {a0, 0.02f, -0.015f, 0.012f, 50.0f};
  const std::vector<Item> items = {
      {"Cell", false, 6}, {"U", false, 3}, {"V", false, 4}, {"W", false, 5}, {"Bck_0", true, 14}};
  testing::Refine(items);
  for (int slot : {7, 8}) {
    ph.PAR_Aux(slot, 1) = ph.PAR_Aux(6, 1);
    ph.PAR_Code(slot, 1) = 1.0f;
  }
  const std::vector<float> start = {a0 * 1.0004f, 0.026f, -0.019f, 0.014f, 60.0f};
  for (std::size_t j = 0; j < items.size(); ++j) testing::Value_Of(items[j]) = start[j];
  ph.PAR(7, 1) = ph.PAR(8, 1) = ph.PAR(6, 1);
  pat.GLB[15] = 0.0f;
  PCR.NCY = 40;
  PCR.Eps = 0.05f;
  ASSERT_EQ(Run_Process_LSQ_Cycles(PCR.Num_Refined, List_Cycle_Shifts), Step_Status::Done);
  for (std::size_t j = 0; j + 1 < items.size(); ++j) {
    const int q = static_cast<int>(j) + 1;
    const float sigma = std::sqrt(std::fabs(Refined_Params.RJAC(q, q)));
    EXPECT_NEAR(testing::Value_Of(items[j]), truth[j], std::max(3.0f * sigma, 2.0e-5f * std::fabs(truth[j])))
        << items[j].name << " sigma " << sigma;
  }
  // fityk's Lorentzian tails reach past the window of 8 FWHM that the profile sum evaluates:
  // the background takes up those few counts.
  EXPECT_NEAR(testing::Value_Of(items.back()), truth.back(), 0.05f * truth.back());
}

}  // namespace
}  // namespace tarnvale

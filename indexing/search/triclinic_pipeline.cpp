// The pipeline of the triclinic search: the plan of level-1 searches walked step by step on the
// worker threads, each leaf handed to the refinement on the main thread in the serial order, so
// that the screen, the listing and the files are those of one thread whatever the thread count.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "system/threads.h"

#include "triclinic_search.h"

namespace pravik {

namespace triclinic {

// The A, B and C steps of level 1 of a search whose D, E and F steps are to be walked, taken in
// order a few at a time. Between them come the progress lines (the share of the outermost free
// coefficient's steps done, in tenths): in `order`, an entry >= 0 is a step of `steps`, -p the
// line of p %.
struct Step_Source {
  const Level_1_Grid& g;
  const Search_Setup& u;
  Parameter_Box b;
  int outer = -1, tenths_shown = 0;
  int kA = 0, kB = 0, kC = 0;
  enum class Stage { A, B, C, Done } stage = Stage::A;

  explicit Step_Source(const Level_1_Grid& grid) : g(grid), u(*grid.setup), b(u.box[1]) {
    for (int x = cA; x <= cC && outer < 0; ++x)
      if (u.free[x]) outer = x;
  }
  int last(int x) const { return u.free[x] ? g.n[x] : 0; }
  void step(int x, int k, std::vector<int>& order) {
    g.Step(b, x, k);
    if (!u.free[x] || x != outer || g.n[x] < 10) return;
    const int tenths = static_cast<int>(10LL * k / (g.n[x] + 1));
    if (tenths > tenths_shown) {
      tenths_shown = tenths;
      order.push_back(-10 * tenths);
    }
  }
  // Appends the next step (and the progress lines before it); false when none is left.
  bool Next(std::vector<int>& order, std::vector<Parameter_Box>& steps) {
    const Parameter_Box& b0 = u.box[0];
    for (;;) {
      switch (stage) {
        case Stage::Done: return false;
        case Stage::A: {
          if (kA > last(cA)) {
            stage = Stage::Done;
            continue;
          }
          step(cA, kA, order);
          const Step sa = Apply_Relations(u, b, cA);
          if (sa == Step::End) {
            stage = Stage::Done;
            continue;
          }
          if (sa == Step::Skip) {
            ++kA;
            continue;
          }
          kB = 0;
          stage = Stage::B;
          continue;
        }
        case Stage::B: {
          if (kB > last(cB)) {
            ++kA;
            stage = Stage::A;
            continue;
          }
          step(cB, kB, order);
          const Step sb = Apply_Relations(u, b, cB);
          if (sb == Step::End) {
            if (u.D_from_B.on) stage = Stage::Done;
            else ++kA, stage = Stage::A;
            continue;
          }
          if (sb == Step::Skip) {
            ++kB;
            continue;
          }
          kC = 0;
          stage = Stage::C;
          continue;
        }
        case Stage::C: {
          if (kC > last(cC)) {
            ++kB;
            stage = Stage::B;
            continue;
          }
          step(cC, kC, order);
          ++kC;
          if (u.free[cC] && b.lo[cC] > b0.hi[cC] + Margin) {
            ++kB;
            stage = Stage::B;
            continue;
          }
          const Step sc = Apply_Relations(u, b, cC);
          if (sc == Step::End) {
            ++kB;
            stage = Stage::B;
            continue;
          }
          if (sc == Step::Skip || !First_Lines_Possible(g.Whole(b, cD), u.T)) continue;
          order.push_back(static_cast<int>(steps.size()));
          steps.push_back(b);
          return true;
        }
      }
    }
  }
};

// Appends a level-1 search with the set-up planned in S.
void Plan_Search(Search_Plan& plan, bool unless_solved) {
  Planned_Search& p = plan.searches.emplace_back();
  p.setup = S.setup;
  p.unless_solved = unless_solved;
  Level_1_Grid& g = p.grid;
  g.setup = &p.setup;
  g.w = S.level_width[1];
  const Parameter_Box& b0 = p.setup.box[0];
  for (int x = 0; x < 6 && p.has_steps; ++x) {
    const float steps = (b0.hi[x] - b0.lo[x]) / g.w;
    if (steps < 0 && steps <= -1.0f) p.has_steps = false;
    else g.n[x] = steps < 1e6f ? static_cast<int>(steps) : 1000000;
  }
  Plan_Event e;
  e.kind = Plan_Event::Kind::Search;
  e.search = static_cast<int>(plan.searches.size()) - 1;
  plan.events.push_back(e);
}

// What a walk of one A, B, C step leaves for the main thread.
struct Step_Result {
  int iterations[9] = {};
  bool reached_level_7_end = false, final_level = true;
  std::vector<Leaf> leaves;
  long long bytes = 0;      // the memory of the leaves' candidate lists
  bool overflowed = false;  // the walk kept too many leaves: it is walked again on the main thread
};

long long Lists_Bytes(const std::vector<Leaf>& leaves) {
  long long bytes = 0;
  for (const Leaf& leaf : leaves) {
    bytes += static_cast<long long>(sizeof(Leaf));
    for (const std::vector<Triple>& list : leaf.lists)
      bytes += static_cast<long long>(sizeof(list) + list.capacity() * sizeof(Triple));
  }
  return bytes;
}

void Add_Walk_Counts(const int* iterations, bool reached_level_7_end, bool final_level) {
  for (int L = 1; L <= 8; ++L) {
    S.iterations[L] += iterations[L];
    S.boxes_walked += iterations[L];
  }
  if (reached_level_7_end) final_level_flag = final_level;
}

// The walks of the level-1 A, B and C steps of a whole plan. The helper threads take the steps
// in the plan's order, as far ahead of the hand-over as the bounds below let them, each walk with
// the solutions known when it began (the latest copy); the main thread goes through the plan,
// writing its lines and handing the leaves to the refinement in the serial order. The steps of a
// search are thus walked while the last ones of the search before it still are. When a
// refinement accepts a solution, the later steps' walks started without it: the step of that leaf
// is walked again on the main thread from the leaf on with the solution known, and the helpers
// take the later steps afresh with a new copy. Screen, listing and files are those of one thread
// whatever the thread count.
class Step_Pipeline {
 public:
  explicit Step_Pipeline(const Search_Plan& p, Triclinic_Share* s)
      : plan(p), share(s), accepted_at_start(S.solutions_accepted) {
    if (share == nullptr) return;
    // A share taken up again: the steps before it are neither walked nor shown, and the plan's
    // events up to them set the search's state as they did.
    units_base = next_claim = handed = share->first_step;
    silent = share->first_step > 0;
  }

  // The plan's searches through to its end, or to the end of the hypothesis whose search found
  // a solution, or of the share. V_high is cut to the volume cap after each hypothesis, as the
  // option asks.
  void Run(float& V_high) {
    const int threads = quellix::system::Machine_Thread_Count();
    static std::vector<Walk> walks;
    if (static_cast<int>(walks.size()) < threads + 1) walks.resize(threads + 1);
    main_walk = &walks[threads];
    main_walk->keep_shown = [this] { Keep_Shown(); };
    // A run that a failure ends (after its helpers are joined, below) leaves walks in the middle
    // of their work: they are not taken up again.
    struct Forget_On_Failure {
      std::vector<Walk>& walks;
      const int exceptions = std::uncaught_exceptions();
      ~Forget_On_Failure() {
        if (std::uncaught_exceptions() > exceptions) walks.clear();
      }
    } forget{walks};
    Publish_Copy(units_base);
    last_shown = Clock::now();
    struct Ending {  // the helpers stop and are joined however the run leaves
      Step_Pipeline& p;
      std::vector<std::thread> helpers;
      ~Ending() {
        {
          const std::lock_guard<std::mutex> hold(p.m);
          p.ended.store(true);
        }
        p.helpers_wait.notify_all();
        for (std::thread& t : helpers) t.join();
      }
    } ending{*this, {}};
    for (int t = 0; t < threads; ++t) ending.helpers.emplace_back([this, t] { Help(walks[t]); });
    Indexing_Options_Type& o = Options;
    bool left_out = false;  // in a search left out
    std::unique_lock<std::mutex> lock(m);
    for (bool stop = false; !stop;) {
      while (entries.empty() && Generate()) {
      }
      if (entries.empty()) break;
      const Entry e = entries.front();
      entries.pop_front();
      if (e.kind == Entry::Kind::Step) {
        Show_Pending_Hypothesis(lock);
        if (!left_out) Hand_Over(e.value, lock);
        Passed(e.value);
        if (Share_Ended()) {
          share->paused = true;
          share->next_step = e.value + 1;
          std::copy(std::begin(S.iterations), std::end(S.iterations), share->iterations);
          share->final_level = final_level_flag;
          break;
        }
        continue;
      }
      lock.unlock();
      if (e.kind == Entry::Kind::Skipped_Step) {
        if (e.value + 1 == share->first_step) {
          // Where the share before ended: the counters of the hypothesis under way as they were.
          silent = false;
          std::copy(std::begin(share->iterations), std::end(share->iterations), S.iterations);
          final_level_flag = share->final_level;
        }
      } else if (e.kind == Entry::Kind::Search_End) {
        left_out = false;
      } else if (e.kind == Entry::Kind::Progress) {
        if (!left_out && !silent) {
          Show_Pending_Hypothesis();
          Print_Triclinic_Progress(S.hypothesis, static_cast<int>(e.value));
          last_shown = Clock::now();
        }
      } else {
        const Plan_Event& event = plan.events[e.value];
        if (event.kind == Plan_Event::Kind::Search) {
          left_out = plan.searches[event.search].unless_solved && S.stop_search % 2 != 0;
        } else if (event.kind == Plan_Event::Kind::Pass) {
          o.T = event.tolerance;
          S.hypothesis = event.hypothesis;
          for (int& c : S.iterations) c = 0;
          pending_hypothesis.reset();
          if (silent) {
            pending_hypothesis = event;
          } else {
            Print_Triclinic_Hypothesis(event.hypothesis, event.rank, event.tolerance);
            last_shown = Clock::now();
          }
        } else {
          if (o.PRAVIK06_OPTION != 1) V_high = std::min(V_high, o.V_cap);
          stop = S.stop_search % 2 != 0;
        }
      }
      lock.lock();
    }
  }

 private:
  // A share ends after a step once the boxes walked in it reach its bound, unless the shell has
  // a solution (whose hypothesis then runs to its end).
  bool Share_Ended() const {
    return share != nullptr && share->box_share > 0 && S.boxes_walked >= share->box_share &&
           S.solutions_accepted == accepted_at_start && S.stop_search % 2 == 0;
  }
  // A share taken up again within a hypothesis shows that hypothesis again before its next line.
  void Show_Pending_Hypothesis() {
    if (!pending_hypothesis) return;
    Print_Triclinic_Hypothesis(pending_hypothesis->hypothesis, pending_hypothesis->rank, pending_hypothesis->tolerance);
    last_shown = Clock::now();
    pending_hypothesis.reset();
  }
  void Show_Pending_Hypothesis(std::unique_lock<std::mutex>& lock) {
    if (!pending_hypothesis) return;
    lock.unlock();
    Show_Pending_Hypothesis();
    lock.lock();
  }

  // The screen shows the search at least every Show_Every: the tenths of a hypothesis' steps can
  // be minutes apart, and then the hand-over shows the run's time (a line of the clock, like the
  // search times, so it is the one line that differs from run to run).
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::seconds Show_Every{10};
  Clock::time_point last_shown = Clock::now();
  void Still_Searching() {
    Print_Triclinic_Still_Searching(S.hypothesis, Elapsed_Seconds());
    last_shown = Clock::now();
  }
  // On the main thread between pieces of work: the refinement of many leaves, or the walk of a
  // step again after an accepted solution, can take longer than Show_Every.
  void Keep_Shown() {
    if (Clock::now() >= last_shown + Show_Every) Still_Searching();
  }

  // How far the helpers may run ahead of the hand-over: in steps, and in leaves held for it, by
  // their count and by the memory of their candidate lists (a leaf of short lines holds lists of
  // tens of kilobytes: half a million of them would take the machine's memory while the main
  // thread is slow to refine them); one walk keeps no more than Walk_Leaf_Bytes_Bound.
  static constexpr long long Ahead_Steps = 1 << 15, Ahead_Leaves = 1 << 19, Ahead_Bytes = 1LL << 27;
  struct Unit {
    int search = 0;
    Parameter_Box step;
    int claim = -1;  // the copy number of the latest walk taken up
    int done = -1;   // that of the walk whose result is held
    std::shared_ptr<const Known_Copy> copy;
    Step_Result result;
  };
  struct Entry {
    // Skipped_Step: a step before the share taken up again, neither walked nor handed over.
    enum class Kind { Event, Progress, Step, Skipped_Step, Search_End } kind;
    long long value;  // the event, the per cent, the step
  };

  const Search_Plan& plan;
  Triclinic_Share* share = nullptr;
  const int accepted_at_start;  // the solutions accepted before this shell (the count never falls)
  bool silent = false;          // before the steps of the share taken up again
  std::optional<Plan_Event> pending_hypothesis;
  long long generated = 0;  // the steps generated so far
  Walk* main_walk = nullptr;
  // Below, all under m but the two atomics, which the walks read.
  std::mutex m;
  std::condition_variable helpers_wait, main_wait;
  std::deque<Unit> units;  // steps units_base on, not yet handed over
  long long units_base = 0;
  std::deque<Entry> entries;  // the plan's next entries
  std::size_t next_event = 0;
  std::optional<Step_Source> source;  // the steps of the search being generated
  int source_search = 0;
  std::vector<int> order;
  std::vector<Parameter_Box> steps;
  long long next_claim = 0;  // the next step to walk
  long long handed = 0;      // the steps before it are handed over
  long long waited_for = -1;
  long long held_leaves = 0;  // in the results held
  long long held_bytes = 0;   // the memory of their candidate lists
  std::shared_ptr<const Known_Copy> latest;
  std::atomic<int> latest_number{0};
  std::atomic<bool> ended{false};
  std::exception_ptr failure;  // the first exception of a helper

  // A copy of the solutions for the walks from step `from` on, which the helpers take up again.
  void Publish_Copy(long long from = 0) {
    auto copy = std::make_shared<Known_Copy>();
    copy->parameters = S.known_parameters;
    copy->count = S.known_count;
    copy->volume_cap_sq = S.volume_cap_sq;
    copy->accepted = S.solutions_accepted;
    copy->forecast = Current_Forecast_Records();
    latest = std::move(copy);
    latest_number.store(latest->accepted);
    next_claim = std::min(next_claim, from);
    for (long long i = std::max(from, units_base); i < units_base + static_cast<long long>(units.size()); ++i)
      Release(units[i - units_base]);
    helpers_wait.notify_all();
  }

  void Release(Unit& u) {
    held_leaves -= static_cast<long long>(u.result.leaves.size());
    held_bytes -= u.result.bytes;
    u.result.bytes = 0;
    std::vector<Leaf>().swap(u.result.leaves);
    u.done = -1;
  }

  // Appends the plan's next entries, a few steps at a time; false at the end of the plan.
  bool Generate() {
    if (source) {
      for (int made = 0; made < 16; ++made) {
        const bool more = source->Next(order, steps);
        for (int k : order) {
          if (k < 0) {
            entries.push_back({Entry::Kind::Progress, -k});
            continue;
          }
          const long long index = generated++;
          if (share != nullptr && index < share->first_step) {
            entries.push_back({Entry::Kind::Skipped_Step, index});
            continue;
          }
          Unit& u = units.emplace_back();
          u.search = source_search;
          u.step = steps[k];
          entries.push_back({Entry::Kind::Step, index});
        }
        order.clear();
        steps.clear();
        if (!more) {
          entries.push_back({Entry::Kind::Search_End, 0});
          source.reset();
          break;
        }
      }
      helpers_wait.notify_all();
      return true;
    }
    if (next_event == plan.events.size()) return false;
    const std::size_t k = next_event++;
    entries.push_back({Entry::Kind::Event, static_cast<long long>(k)});
    const Plan_Event& event = plan.events[k];
    if (event.kind == Plan_Event::Kind::Search) {
      const Planned_Search& p = plan.searches[event.search];
      if (p.has_steps) {
        source.emplace(p.grid);
        source_search = event.search;
      } else {
        entries.push_back({Entry::Kind::Search_End, 0});
      }
    }
    return true;
  }

  bool Plan_Generated() const { return !source && next_event == plan.events.size(); }

  // A helper thread. What it throws (a failed allocation) goes to the main thread, which throws
  // it again at its next hand-over: a helper's exception would otherwise end the process.
  void Help(Walk& w) {
    try {
      Help_Walks(w);
    } catch (...) {
      const std::lock_guard<std::mutex> hold(m);
      if (!failure) failure = std::current_exception();
      ended.store(true);
      main_wait.notify_all();
      helpers_wait.notify_all();
    }
  }

  // Walks the steps a helper takes up, keeping the results of the walks still current.
  void Help_Walks(Walk& w) {
    std::unique_lock<std::mutex> lock(m);
    for (;;) {
      if (ended.load()) return;
      // The step the hand-over waits for is always taken.
      if (next_claim > handed &&
          (next_claim - handed >= Ahead_Steps || held_leaves >= Ahead_Leaves || held_bytes >= Ahead_Bytes)) {
        helpers_wait.wait(lock);
        continue;
      }
      if (next_claim == units_base + static_cast<long long>(units.size())) {
        if (Plan_Generated()) helpers_wait.wait(lock);
        else Generate();
        continue;
      }
      const long long i = next_claim++;
      Unit& u = units[i - units_base];
      const std::shared_ptr<const Known_Copy> copy = latest;
      u.claim = copy->accepted;
      const Planned_Search& p = plan.searches[u.search];
      const Parameter_Box step = u.step;
      lock.unlock();
      Start_Walk(w, p.setup, copy.get());
      w.latest_copy = &latest_number;
      w.ended = &ended;
      w.copy_number = copy->accepted;
      w.leaf_bytes_bound = Walk_Leaf_Bytes_Bound;
      Walk_D_E_F(w, p.grid, step);
      if (!w.abandoned)
        for (Leaf& leaf : w.leaves) {
          float c[6], cell[6];
          leaf.forecast_made = Centre_Cell(leaf.box, c, cell);
          if (leaf.forecast_made)
            leaf.forecast = Forecast_Triclinic_First_Pass(cell, leaf.lists, copy->forecast, p.setup.T);
        }
      lock.lock();
      if ((w.abandoned && !w.overflowed) || i < units_base) continue;
      Unit& v = units[i - units_base];
      if (v.claim != copy->accepted) continue;
      Release(v);
      Step_Result& r = v.result;
      r.overflowed = w.overflowed;
      held_leaves += static_cast<long long>(w.leaves.size());
      r.bytes = Lists_Bytes(w.leaves);
      held_bytes += r.bytes;
      std::copy(std::begin(w.iterations), std::end(w.iterations), r.iterations);
      r.reached_level_7_end = w.reached_level_7_end;
      r.final_level = w.final_level;
      r.leaves.swap(w.leaves);
      v.copy = copy;
      v.done = copy->accepted;
      if (i == waited_for) main_wait.notify_one();
    }
  }

  // Step i handed over, or passed over in a search left out.
  void Passed(long long i) {
    while (units_base <= i && !units.empty()) {
      Release(units.front());
      units.pop_front();
      ++units_base;
    }
    handed = i + 1;
    next_claim = std::max(next_claim, handed);
    helpers_wait.notify_all();
  }

  // The leaves of step i to the refinement, once its walk with the solutions known now is done.
  void Hand_Over(long long i, std::unique_lock<std::mutex>& lock) {
    Unit* u = &units[i - units_base];
    waited_for = i;
    const auto walked = [&] { return u->done == S.solutions_accepted || failure; };
    while (!main_wait.wait_until(lock, last_shown + Show_Every, walked)) Still_Searching();
    if (failure) std::rethrow_exception(failure);
    Keep_Shown();
    waited_for = -1;
    lock.unlock();
    Step_Result& r = u->result;
    if (r.overflowed) {
      // Too many leaves to keep: the step walked here with the live records, each leaf refined
      // as the walk reaches it, in the same order.
      const Planned_Search& p = plan.searches[u->search];
      Walk& w = *main_walk;
      Start_Walk(w, p.setup, nullptr);
      Walk_D_E_F(w, p.grid, u->step);
      Add_Walk_Counts(w.iterations, w.reached_level_7_end, w.final_level);
      lock.lock();
      if (S.solutions_accepted != latest->accepted) Publish_Copy(i + 1);
      return;
    }
    bool accepted = false;
    std::size_t j = 0;
    for (; j < r.leaves.size() && !accepted; ++j) {
      Leaf& leaf = r.leaves[j];
      const int level = leaf.final_level ? 7 : 8;
      final_level_flag = leaf.final_level;
      for (int line = 1; line <= S.lines.N; ++line) Work.list(line, level).swap(leaf.lists[line]);
      Work.unindexed_count[level] = leaf.unindexed;
      const int before = S.solutions_accepted;
      Candidate_From(leaf.box, &leaf);
      accepted = S.solutions_accepted != before;
      Keep_Shown();
    }
    if (!accepted) {
      Add_Walk_Counts(r.iterations, r.reached_level_7_end, r.final_level);
      lock.lock();
      return;
    }
    lock.lock();
    Publish_Copy(i + 1);
    lock.unlock();
    // The walk of that step again: the leaves up to the one refined pass over with the copy the
    // walk had, then the walk goes on with the live records and hands its leaves over at once.
    const Planned_Search& p = plan.searches[u->search];
    Walk& w = *main_walk;
    Start_Walk(w, p.setup, u->copy.get());
    w.leaves_to_pass = static_cast<int>(j);
    Walk_D_E_F(w, p.grid, u->step);
    Add_Walk_Counts(w.iterations, w.reached_level_7_end, w.final_level);
    lock.lock();
    if (S.solutions_accepted != latest->accepted) Publish_Copy(i + 1);
  }
};

// The dichotomy levels of every starting box of the plan, in the plan's order: the level-1 steps
// of its free coefficients, the halvings of levels 2 to 7 that keep the candidates still fitting,
// and the refinement of each box that passes the last level, through the step pipeline above (the
// walks on the worker threads, the refinement in the serial order). It ends with the hypothesis
// whose search found a solution; V_high is cut to the volume cap after each hypothesis.
void Search_Triclinic_Levels(const Search_Plan& plan, float& V_high, Triclinic_Share* share) {
  Step_Pipeline(plan, share).Run(V_high);
}

}  // namespace triclinic

}  // namespace pravik

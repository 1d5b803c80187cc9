// The annealing module: the SIM_ANN block, the checks, the boundary rule and the three engines
// on landscapes whose minimum is known.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>

#include "anneal.h"
#include "system/units.h"
#include "../common/tool_process.h"

namespace {

using namespace varcosin;
namespace fs = std::filesystem;
namespace sys = quellix::system;

// Tests the annealing module from its input block to its listings. Conditions are read from lines
// or filled in directly, a state vector is set up from bounds, names and start values, and an
// engine then changes that vector while it writes to a listing unit. The engines run on cost
// functions with a known minimum, so the result can be judged without a stored run. Errors come
// back through the globals Err_Anneal and Err_Anneal_Mess, which tests clear where an earlier
// refusal could still be standing.
quellix::structures::File_Lines_Type Lines(const std::vector<std::string>& text) {
  quellix::structures::File_Lines_Type f;
  f.Line = text;
  f.NLines = static_cast<int>(text.size());
  return f;
}

// ---- SIM_ANN block

TEST(AnnealConditions, BlockKeywordsAndTheirFallbacks) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::string message;  // empty: accepted
  };
  // The block name must be in capitals, as the second row shows, while the last row has "temparm"
  // in small letters and is accepted. The short ALGOR_T line has four of its five numbers and is
  // refused with the same message as a missing one.
  const Case cases[] = {
      {"no block", {"TEMPARM 1 0.9 10"}, " => No Simulated Annealing conditions in input file "},
      {"lower-case block",
       {"sim_ann", "TEMPARM 1 0.9 10", "ALGOR_T 0 1 10 0 0.01"},
       " => No Simulated Annealing conditions in input file "},
      {"block last",
       {"SIM_ANN"},
       " => Unable to set Simulated Annealing conditions (Error in line: TemParM T_ini anneal num_temps num_therm)"},
      {"no ALGOR_T",
       {"SIM_ANN", "TEMPARM 1 0.9 10"},
       " => Unable to set Simulated Annealing conditions (Error in line: Algor_T  nalgor  num_conf  nm_cycl   num_therm)"},
      {"short ALGOR_T",
       {"SIM_ANN", "TEMPARM 1 0.9 10", "ALGOR_T 0 1 10 0"},
       " => Unable to set Simulated Annealing conditions (Error in line: Algor_T  nalgor  num_conf  nm_cycl   num_therm)"},
      {"valid", {"SIM_ANN", "temparm 1 0.9 10", "ALGOR_T 0 1 10 0 0.01"}, ""},
  };
  for (const auto& c : cases) {
    Anneal_Conditions_Type cond;
    // The flag is global, so it is cleared for each row; otherwise the refusal of one row could be
    // taken for that of the next.
    Err_Anneal = 0;
    Set_Anneal_Conditions(Lines(c.lines), cond);
    EXPECT_EQ(Err_Anneal != 0, !c.message.empty()) << c.what;
    if (!c.message.empty()) {
      // Compares the beginning of the message, so further text may follow it.
      EXPECT_EQ(Err_Anneal_Mess.substr(0, c.message.size()), c.message) << c.what;
    }
  }
  Anneal_Conditions_Type cond;
  Err_Anneal = 0;
  // Unreadable optional values are no error: the threshold falls back to 25 and the seed to 0, and
  // the offending line is kept in the matching "unread" field. The text after "!" does not become
  // part of the cost name.
  Set_Anneal_Conditions(Lines({"SIM_ANN", "COSTNAM  My cost  ! a comment", "THRESHOLD abc", "TEMPARM 2.5 0.8 7",
                               "ALGOR_T 2 3 20 4 0.5", "SEEDVAL xyz", "INITCONF given"}),
                        cond);
  EXPECT_EQ(Err_Anneal, 0);
  EXPECT_EQ(cond.cost_function_name, "My cost");
  EXPECT_FLOAT_EQ(cond.threshold, 25.0f);
  EXPECT_EQ(cond.threshold_unread, "THRESHOLD abc");
  EXPECT_FLOAT_EQ(cond.T_ini, 2.5f);
  EXPECT_FLOAT_EQ(cond.anneal, 0.8f);
  EXPECT_EQ(cond.num_temps, 7);
  EXPECT_EQ(cond.nalgor, 2);
  EXPECT_EQ(cond.num_conf, 3);
  EXPECT_EQ(cond.nm_cycl, 20);
  EXPECT_EQ(cond.num_therm, 4);
  EXPECT_FLOAT_EQ(cond.accept, 0.5f);
  EXPECT_EQ(cond.seed, 0);
  EXPECT_EQ(cond.seed_unread, "SEEDVAL xyz");
  EXPECT_EQ(cond.initconfig, 1);
  // The same record is used again on purpose. The name and the unread threshold line of the block
  // before must be gone, so a call starts from the defaults and not from old contents.
  Set_Anneal_Conditions(Lines({"SIM_ANN", "TEMPARM 1 0.9 10", "ALGOR_T 0 1 10 0 0.01", "INITCON random"}), cond);
  EXPECT_EQ(cond.initconfig, 0);
  EXPECT_EQ(cond.cost_function_name, " Unnamed Cost Function");
  EXPECT_TRUE(cond.threshold_unread.empty());
}

// ---- checks and set-up

Anneal_State_Vector_Type Vector(int n, float low, float high) {
  // All parameters have hard limits, a step of 0.1 and a start in the middle of the range; the
  // names stay empty so that the check has to supply them. More than 1024 parameters set
  // Err_Anneal here.
  std::vector<int> bc(n, 0);
  std::vector<std::array<float, 3>> bounds(n, {low, high, 0.1f});
  std::vector<std::string> names(n);
  std::vector<float> values(n, 0.5f * (low + high));
  Anneal_State_Vector_Type vs;
  Set_Anneal_State_Vector(n, bc, bounds, names, values, vs);
  return vs;
}

TEST(AnnealChecks, RefusedConditionsLeaveBothRecordsAlone) {
  struct Case {
    const char* what;
    int npar, nm_cycl, num_therm, nconf;
    std::string message;
  };
  // Measured cycles are what thermalisation leaves over: 5 cycles with 5 of thermalisation leave
  // none, so equality is refused as well as 9 out of 5.
  const Case cases[] = {
      {"no parameter", 0, 10, 0, 1, " Zero parameters for the vector state: PROVIDE a number > 0 for variable: NPAR"},
      {"one cycle", 3, 1, 0, 1,
       " Too small value for the number of MCcycles/Temp : PROVIDE a number > 1 for variable: NM_CYCL"},
      {"no measured cycle", 3, 5, 5, 1, " Too many thermalization cycles"},
      {"more thermalisation than cycles", 3, 5, 9, 1, " Too many thermalization cycles"},
      {"no configuration", 3, 5, 0, 0, " Wrong number of configurations"},
      {"31 configurations", 3, 5, 0, 31, " Wrong number of configurations"},
  };
  for (const auto& c : cases) {
    Anneal_Conditions_Type cond;
    cond.nm_cycl = c.nm_cycl;
    cond.num_therm = c.num_therm;
    // An accepted record would have this value completed. Finding 0 afterwards shows that the
    // refusal comes before anything is filled in.
    cond.anneal = 0.0f;
    // The record holds arrays of the greatest allowed size, whatever npar is, so it is kept on the
    // heap rather than the stack.
    auto multi = std::make_unique<Anneal_MultiState_Vector_Type>();
    multi->npar = c.npar;
    multi->nconf = c.nconf;
    Err_Anneal = 0;
    Check_Anneal_MultiState_Vector(cond, *multi);
    EXPECT_NE(Err_Anneal, 0) << c.what;
    EXPECT_EQ(Err_Anneal_Mess.substr(0, c.message.size()), c.message) << c.what;
    EXPECT_FLOAT_EQ(cond.anneal, 0.0f) << c.what;  // not completed
  }
}

TEST(AnnealChecks, CompletionNamesAndFrozenParameters) {
  Anneal_Conditions_Type cond;
  cond.nm_cycl = 2;
  cond.num_therm = -3;
  // 0.001 is replaced by 0.9, while 0.0011, tried further down, is kept: the smallest factor
  // accepted lies just above 0.001.
  cond.anneal = 0.001f;
  cond.T_ini = -1;
  cond.accept = 0;
  cond.cost_function_name = "   ";
  auto vs = std::make_unique<Anneal_State_Vector_Type>(Vector(3, 0.0f, 1.0f));
  // Equal limits leave the parameter no room to move. The check marks it with code 0, and its
  // neighbour keeps code 1.
  vs->low[1] = vs->high[1] = 0.3f;
  Check_Anneal_State_Vector(cond, *vs);
  EXPECT_EQ(Err_Anneal, 0);
  EXPECT_EQ(cond.num_therm, 0);
  EXPECT_FLOAT_EQ(cond.anneal, 0.9f);
  EXPECT_FLOAT_EQ(cond.T_ini, 5.0f);
  EXPECT_FLOAT_EQ(cond.accept, 0.01f);
  EXPECT_EQ(cond.cost_function_name, "Unnamed Cost_function");
  EXPECT_EQ(vs->par_name[0], "          Par_1");
  EXPECT_EQ(vs->code[0], 1);
  EXPECT_EQ(vs->code[1], 0);
  cond.anneal = 0.0011f;
  Check_Anneal_State_Vector(cond, *vs);
  EXPECT_FLOAT_EQ(cond.anneal, 0.0011f);

  auto big = std::make_unique<Anneal_State_Vector_Type>(Vector(1024, 0.0f, 1.0f));
  EXPECT_EQ(big->npar, 1024);
  Check_Anneal_State_Vector(cond, *big);
  // Index 1000 is parameter 1001, whose four digits do not fit the three-character number field,
  // so stars take their place. The name keeps its 15 characters.
  EXPECT_EQ(big->par_name[1000], "        Par_***");
  Err_Anneal = 0;
  // The refusal comes from setting up the vector, before any check is called, so the flag is
  // cleared just ahead of it.
  auto refused = std::make_unique<Anneal_State_Vector_Type>(Vector(1025, 0.0f, 1.0f));
  EXPECT_NE(Err_Anneal, 0);
  EXPECT_EQ(Err_Anneal_Mess.substr(0, 77),
            " => Too many parameters! Simulated Anneling module limited to 1024 parameters");
}

TEST(AnnealBoundaries, HardLimitsClampPeriodicValuesWrapModuloTheWidth) {
  struct Case {
    float value;
    int bcond;
    float expected;
  };
  // Periodic values may be several widths away: 1090 - 3 * 360 = 10 and -725 + 3 * 360 = 355. A
  // value exactly at the upper limit stays 360 and does not become 0.
  const Case cases[] = {
      {370.0f, 1, 10.0f},  {370.0f, 0, 360.0f},  {-10.0f, 1, 350.0f}, {-10.0f, 0, 0.0f},
      {1090.0f, 1, 10.0f}, {-725.0f, 1, 355.0f}, {360.0f, 1, 360.0f}, {180.0f, 1, 180.0f},
  };
  for (const auto& c : cases) {
    float v[1] = {c.value};
    const float low[1] = {0.0f}, high[1] = {360.0f};
    const int bc[1] = {c.bcond};
    Apply_Anneal_Boundaries(1, v, low, high, bc);
    EXPECT_NEAR(v[0], c.expected, 1e-3f) << c.value << " bcond " << c.bcond;
  }
}

// ---- engines

// Ten parameters: five periodic in [0, 2 pi), five hard-limited in [-2, 3]; the cost is 0 at
// the centres and has a local minimum between every two periods of the second harmonic.
constexpr int N_Landscape = 10;
// The fifth centre, 5.9, lies less than 0.4 below 2 pi, so its surroundings reach across the
// periodic border.
const float Centre[N_Landscape] = {0.5f, 1.5f, 2.5f, 3.5f, 5.9f, -1.0f, -0.5f, 0.0f, 1.0f, 2.0f};

float Landscape(std::span<const float> x) {
  double f = 0;
  for (int i = 0; i < N_Landscape; ++i) {
    const double d = x[i] - Centre[i];
    // Both terms are at least 0 and vanish together at the centre. At a distance of 2 pi / 3 the
    // second is 0 again but the first is 1.5, which makes a trap nearby.
    f += (1.0 - std::cos(d)) + 0.5 * (1.0 - std::cos(3.0 * d));
    // Added for the hard-limited parameters alone; on a periodic one it would give different costs
    // at the two ends of the range, which are the same point.
    if (i >= 5) f += 0.05 * d * d;
  }
  return static_cast<float>(f);
}

void Landscape_Bounds(std::vector<int>& bc, std::vector<std::array<float, 3>>& bounds) {
  bc.assign(N_Landscape, 0);
  // Each triple is lower limit, upper limit and starting step.
  bounds.assign(N_Landscape, {-2.0f, 3.0f, 0.5f});
  for (int i = 0; i < 5; ++i) {
    bc[i] = 1;
    bounds[i] = {0.0f, 2.0f * std::numbers::pi_v<float>, 0.5f};
  }
}

// Takes the shorter way round for periodic parameters: 0.1 and 6.2 are 6.1 apart directly, but
// about 0.18 across the border.
float Periodic_Distance(float a, float b, int i) {
  float d = std::fabs(a - b);
  if (i < 5) d = std::min(d, 2.0f * std::numbers::pi_v<float> - d);
  return d;
}

Anneal_Conditions_Type Landscape_Conditions(int nconf) {
  Anneal_Conditions_Type c;
  c.T_ini = 3.0f;
  c.anneal = 0.85f;
  c.num_temps = 60;
  c.nm_cycl = 60;
  c.num_therm = 5;
  c.accept = 0.01f;
  c.num_conf = nconf;
  // A fixed seed makes the runs repeatable, so the limits checked in the tests do not depend on
  // chance from one run to the next.
  c.seed = 4321;
  c.cost_function_name = "cosine landscape";
  return c;
}

// Ties an open unit and its file to a scope. Both members are initialised before the constructor
// body uses them. The unit number is fixed, so two objects must not exist at once; tests with a
// loop create a new one in each pass.
struct Listing_File {
  int unit = 41;
  fs::path path = fs::temp_directory_path() / ("anneal_listing_" + std::to_string(::getpid()) + ".out");
  Listing_File() { sys::Open_Unit(unit, path.string(), {sys::File_Status::Replace, sys::File_Action::Write}); }
  ~Listing_File() { sys::Close_Unit(unit, true); }
  std::string Text() {
    // The unit is still open for writing, so what it has buffered must reach the file before the
    // file is read by its path.
    sys::Flush_Unit(unit);
    return quellix::testing_support::Read_Text_File(path);
  }
};

TEST(AnnealEngines, EveryEngineReachesTheMinimumOfTheCosineLandscape) {
  std::vector<int> bc;
  std::vector<std::array<float, 3>> bounds;
  Landscape_Bounds(bc, bounds);
  const std::vector<std::string> names(N_Landscape);
  const std::vector<float> start(N_Landscape, 1.0f);
  long long evaluations = 0;
  const Anneal_Cost_Function f = [&](std::span<const float> v, float& c) {
    ++evaluations;
    c = Landscape(v);
  };
  // Engine 0 works on one configuration, engine 1 on six, and engine 2 on six with local
  // optimisation of those that pass the cost threshold.
  for (int engine = 0; engine < 3; ++engine) {
    Listing_File listing;
    Anneal_Conditions_Type c = Landscape_Conditions(engine == 0 ? 1 : 6);
    std::array<float, Anneal_Max_Parameters> best{};
    float best_cost = 0;
    if (engine == 0) {
      auto vs = std::make_unique<Anneal_State_Vector_Type>();
      Set_Anneal_State_Vector(N_Landscape, bc, bounds, names, start, *vs);
      Simanneal_Gen(f, c, *vs, listing.unit);
      best = vs->best_conf;
      best_cost = vs->cost;
    } else {
      auto vs = std::make_unique<Anneal_MultiState_Vector_Type>();
      Set_Anneal_MultiState_Vector(N_Landscape, c.num_conf, bc, bounds, names, start, *vs);
      if (engine == 1) {
        SimAnneal_MultiConf(f, c, *vs, listing.unit);
      } else {
        c.threshold = 0.5f;
        SimAnneal_MultiConf_LocalOpt(f, c, *vs, listing.unit);
      }
      best = vs->best_conf;
      // The multi-configuration record keeps one cost per configuration, so the cost of the best
      // point is worked out again. Landscape reads the first ten elements, and the unused rest of
      // the array does not matter.
      best_cost = Landscape(best);
    }
    EXPECT_EQ(Err_Anneal, 0);
    // Every other minimum of the landscape costs at least 1.
    EXPECT_LT(best_cost, 0.1f) << "engine " << engine;
    for (int i = 0; i < N_Landscape; ++i) {
      // Ten parameters each close to the centre show that the right valley was found; a low cost
      // alone would not say which parameter is off.
      EXPECT_LT(Periodic_Distance(best[i], Centre[i], i), 0.15f) << "engine " << engine << " parameter " << i;
      if (i >= 5) {
        EXPECT_GE(best[i], -2.0f);
        EXPECT_LE(best[i], 3.0f);
      } else {
        EXPECT_GE(best[i], 0.0f);
        // The upper end of a periodic range is excluded here, as it is the same point as 0.
        EXPECT_LT(best[i], 2.0f * std::numbers::pi_v<float>);
      }
    }
    const std::string text = listing.Text();
    EXPECT_NE(text.find("Best Solution Cost (before eventual local optimization)"), std::string::npos);
  }
}

TEST(AnnealEngines, FixedSeedRepeatsTheRun) {
  std::vector<int> bc;
  std::vector<std::array<float, 3>> bounds;
  Landscape_Bounds(bc, bounds);
  const std::vector<std::string> names(N_Landscape);
  const std::vector<float> start(N_Landscape, 1.0f);
  const Anneal_Cost_Function f = [](std::span<const float> v, float& c) { c = Landscape(v); };
  std::array<float, Anneal_Max_Parameters> first{};
  for (int run = 0; run < 2; ++run) {
    Listing_File listing;
    Anneal_Conditions_Type c = Landscape_Conditions(1);
    c.num_temps = 5;
    auto vs = std::make_unique<Anneal_State_Vector_Type>();
    Set_Anneal_State_Vector(N_Landscape, bc, bounds, names, start, *vs);
    Simanneal_Gen(f, c, *vs, listing.unit);
    if (run == 0) first = vs->best_conf;
    else EXPECT_EQ(first, vs->best_conf);
  }
}

TEST(AnnealEngines, TrialsWithoutAFiniteCostAreNeverAccepted) {
  // Half of the range costs NaN or infinity; the rest slopes down towards it.
  const Anneal_Cost_Function f = [](std::span<const float> v, float& c) {
    // The finite cost falls from 1 at 0 to 0.55 at 0.45, so good moves lead straight to the
    // forbidden part. NaN needs its own care there: a comparison with it is false, so a rule that
    // merely refuses higher costs would let it pass.
    c = v[0] > 0.5f ? std::numeric_limits<float>::quiet_NaN() : (v[0] > 0.45f ? INFINITY : 1.0f - v[0]);
  };
  const std::vector<int> bc(1, 0);
  const std::vector<std::array<float, 3>> bounds(1, {0.0f, 1.0f, 0.3f});
  const std::vector<std::string> names(1, "x");
  const std::vector<float> start(1, 0.1f);
  for (int engine = 0; engine < 2; ++engine) {
    Listing_File listing;
    Anneal_Conditions_Type c = Landscape_Conditions(engine == 0 ? 1 : 4);
    c.num_temps = 10;
    // Starts from the given value 0.1, which has a finite cost; a random start could fall into the
    // part without one.
    c.initconfig = 1;
    if (engine == 0) {
      auto vs = std::make_unique<Anneal_State_Vector_Type>();
      Set_Anneal_State_Vector(1, bc, bounds, names, start, *vs);
      Simanneal_Gen(f, c, *vs, listing.unit);
      // The state the chain ended in and the best one seen are checked separately, as a bad trial
      // could enter either of them.
      EXPECT_LE(vs->state[0], 0.45f);
      EXPECT_LE(vs->best_conf[0], 0.45f);
      EXPECT_TRUE(std::isfinite(vs->cost));
    } else {
      auto vs = std::make_unique<Anneal_MultiState_Vector_Type>();
      Set_Anneal_MultiState_Vector(1, c.num_conf, bc, bounds, names, start, *vs);
      SimAnneal_MultiConf(f, c, *vs, listing.unit);
      for (int j = 0; j < c.num_conf; ++j) EXPECT_TRUE(std::isfinite(vs->cost[j])) << j;
      EXPECT_LE(vs->best_conf[0], 0.45f);
    }
  }
}

TEST(AnnealEngines, StepsOfLaterConfigurationsAreAdjustedAfterOneWithSmallSteps) {
  // Configuration 1 starts with a step far below accept % of its mean, configuration 2 with a
  // wide one on a steep cost: only the second one's step is to change after the first
  // temperature.
  const Anneal_Cost_Function f = [](std::span<const float> v, float& c) {
    c = 1000.0f * (v[0] - 0.5f) * (v[0] - 0.5f);
  };
  const std::vector<int> bc(1, 0);
  const std::vector<std::array<float, 3>> bounds(1, {0.0f, 1.0f, 0.5f});
  const std::vector<std::string> names(1, "x");
  const std::vector<float> start(1, 0.2f);
  auto vs = std::make_unique<Anneal_MultiState_Vector_Type>();
  Set_Anneal_MultiState_Vector(1, 2, bc, bounds, names, start, *vs);
  // Set after the vector is built, since the bounds give all configurations the same step of 0.5.
  // The first index is the configuration, the second the parameter.
  vs->step[0][0] = 1.0e-7f;
  Anneal_Conditions_Type c = Landscape_Conditions(2);
  c.nalgor = 1;
  c.initconfig = 1;
  c.num_temps = 2;
  c.T_ini = 1.0f;
  Listing_File listing;
  SimAnneal_MultiConf(f, c, *vs, listing.unit);
  EXPECT_FLOAT_EQ(vs->step[0][0], 1.0e-7f);
  EXPECT_NE(vs->step[1][0], 0.5f);
  // A move of 0.05 away from the minimum already costs 2.5 at a starting temperature of 1, so wide
  // steps are mostly refused and the step has to shrink.
  EXPECT_LT(vs->step[1][0], 0.5f);
}

TEST(AnnealEngines, DeviationsOfABestConfigurationDeadBeforeTheLastTemperatureAreZero) {
  // Configuration 2 moves widely on a steep cost, finds the best point and dies at the first
  // temperature (acceptance at or below 30 %); configuration 1 creeps on with tiny steps.
  const Anneal_Cost_Function f = [](std::span<const float> v, float& c) {
    c = 1000.0f * (v[0] - 0.5f) * (v[0] - 0.5f);
  };
  const std::vector<int> bc(1, 0);
  const std::vector<std::array<float, 3>> bounds(1, {0.0f, 1.0f, 0.5f});
  const std::vector<std::string> names(1, "x");
  const std::vector<float> start(1, 0.2f);
  auto vs = std::make_unique<Anneal_MultiState_Vector_Type>();
  Set_Anneal_MultiState_Vector(1, 2, bc, bounds, names, start, *vs);
  // From 0.2 such a step changes the cost by at most about 0.0006, tiny beside the temperature of
  // 0.5. Nearly all trials are accepted, and configuration 1 stays far above the 30 % limit.
  vs->step[0][0] = 1.0e-6f;
  Anneal_Conditions_Type c = Landscape_Conditions(2);
  c.nalgor = 2;
  c.initconfig = 1;
  c.num_temps = 3;
  c.T_ini = 0.5f;
  c.accept = 30.0f;
  Listing_File listing;
  SimAnneal_MultiConf(f, c, *vs, listing.unit);
  const std::string text = listing.Text();
  ASSERT_NE(text.find(" => Configuration #  2 converged => dead in the algorithm!"), std::string::npos) << text;
  // Configuration 1 must still be alive, or there would be no later temperature at which the dead
  // one takes no part.
  ASSERT_EQ(text.find(" => Configuration #  1 converged"), std::string::npos);
  // Configuration 1 stays close to its start at 0.2, which is 0.3 from the minimum. A best point
  // within 0.2 can therefore come from configuration 2 alone.
  EXPECT_LT(std::fabs(vs->best_conf[0] - 0.5f), 0.2f);
  // The last row for parameter 1 belongs to the final table; the line feed in the text searched
  // for ties the zero to the last column of a row.
  const std::string last = text.substr(text.rfind("     1  "));
  EXPECT_NE(last.find("         0.00000\n"), std::string::npos) << last;
}

TEST(AnnealEngines, LogFileHeaderAndOneLinePerTemperature) {
  std::vector<int> bc;
  std::vector<std::array<float, 3>> bounds;
  Landscape_Bounds(bc, bounds);
  const std::vector<std::string> names{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"};
  const std::vector<float> start(N_Landscape, 1.0f);
  const Anneal_Cost_Function f = [](std::span<const float> v, float& c) { c = Landscape(v); };
  // The name is passed without an ending; the engine adds ".anl".
  const fs::path code = fs::temp_directory_path() / ("anneal_log_" + std::to_string(::getpid()));
  for (int engine = 0; engine < 2; ++engine) {
    Listing_File listing;
    Anneal_Conditions_Type c = Landscape_Conditions(engine == 0 ? 1 : 3);
    c.num_temps = 3;
    // A very low acceptance limit keeps the engine from stopping early, so that all three
    // temperatures get their line.
    c.accept = 0.0001f;
    c.cost_function_name = "landscape";
    if (engine == 0) {
      auto vs = std::make_unique<Anneal_State_Vector_Type>();
      Set_Anneal_State_Vector(N_Landscape, bc, bounds, names, start, *vs);
      Simanneal_Gen(f, c, *vs, listing.unit, code.string());
    } else {
      auto vs = std::make_unique<Anneal_MultiState_Vector_Type>();
      Set_Anneal_MultiState_Vector(N_Landscape, c.num_conf, bc, bounds, names, start, *vs);
      SimAnneal_MultiConf(f, c, *vs, listing.unit, code.string());
    }
    std::ifstream in(code.string() + ".anl");
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    // Two header lines and three temperatures. Both engines use the same file name, so 5 in the
    // second pass also shows that the log is started anew and not continued.
    ASSERT_EQ(lines.size(), 5u) << engine;
    EXPECT_EQ(lines[0], "! Simulated Anneling Run with cost function: landscape");
    // Then two blanks and each name right-adjusted in 15 characters.
    const std::string names_head = "  " + std::string(14, ' ') + "a" + "  " + std::string(14, ' ') + "b";
    EXPECT_EQ(lines[1].substr(0, 54 + names_head.size()),
              "! NT    Temp  <Cost-val>   %Accpt     <Step>     Cp   " + names_head);
    for (int nt = 1; nt <= 3; ++nt) EXPECT_EQ(std::stoi(lines[1 + nt].substr(0, 4)), nt) << engine;
  }
  fs::remove(code.string() + ".anl");
}

TEST(AnnealLocalOptimization, QuadraticMinimumAndTheStopOfAFlatCost) {
  const float target[4] = {0.3f, -0.7f, 1.1f, 0.05f};
  const Anneal_Cost_Function quadratic = [&](std::span<const float> v, float& c) {
    double s = 0;
    // The weights 1 to 4 make the valley steeper in some directions than in others; the target
    // lies well inside the limits of -5 and 5.
    for (int i = 0; i < 4; ++i) s += (i + 1.0) * (v[i] - target[i]) * (v[i] - target[i]);
    c = static_cast<float>(s);
  };
  const int seed[1] = {77};
  // The search draws its directions at random, so the seed is set to get the same path in each
  // run.
  Set_Anneal_Random_Seed(seed);
  std::vector<float> x(4, 0.0f);
  const std::vector<float> low(4, -5.0f), high(4, 5.0f);
  const std::vector<int> bc(4, 0);
  float cost = 0;
  Local_Optimization(quadratic, 4, x, cost, low, high, bc);
  EXPECT_LT(cost, 1e-5f);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(x[i], target[i], 3e-3f) << i;

  int calls = 0;
  const Anneal_Cost_Function flat = [&](std::span<const float>, float& c) {
    ++calls;
    c = 1.0f;
  };
  std::vector<float> y(3, 0.0f);
  // The limits have four entries, of which three are used. An equal cost is no improvement, so no
  // trial is taken and y must still hold its start values.
  Local_Optimization(flat, 3, y, cost, low, high, bc);
  EXPECT_EQ(calls, 29);  // the start, then 14 failed directions of two trials each
  EXPECT_EQ(y, std::vector<float>(3, 0.0f));
}

TEST(AnnealListings, ConditionsAndMultiStateVector) {
  Listing_File listing;
  Anneal_Conditions_Type c = Landscape_Conditions(2);
  c.threshold = 1.5f;
  Write_Anneal_Conditions(listing.unit, c);
  std::vector<int> bc;
  std::vector<std::array<float, 3>> bounds;
  Landscape_Bounds(bc, bounds);
  auto vs = std::make_unique<Anneal_MultiState_Vector_Type>();
  Set_Anneal_MultiState_Vector(2, 2, bc, bounds, std::vector<std::string>{"alpha", "beta"},
                               std::vector<float>{1.0f, 2.0f}, *vs);
  // No engine runs in this test; the costs are set by hand so that the printed line is known
  // beforehand.
  vs->cost = {3.25f, 4.5f};
  Write_Anneal_MultiState_Vector(listing.unit, *vs, "INITIAL STATE", true);
  const std::string text = listing.Text();
  const char* expected[] = {
      " =>              Initial Temperature:    3.000",
      " => Number of paralell configurations:        2",
      " =>   Cost threshold for good configs:    1.500",
      " =>     Initial Seed selected by user:     4321",
      "     => SIMULATED ANNEALING MULTI-STATE VECTOR: INITIAL STATE",
      "   Num           Name     Low_lim    High_Lim  BCond Code    BestConf      Value&Step Conf# 1      Value&Step Conf# 2",
      "     1   alpha            0.00000     6.28319     1     1     1.00000     1.00000     0.50000     1.00000     0.50000",
      "      Cost# 1:    3.2500      Cost# 2:    4.5000",
  };
  // The added line feed makes the end of each line count, so extra characters behind the expected
  // text are noticed too.
  for (const char* line : expected) EXPECT_NE(text.find(std::string(line) + "\n"), std::string::npos) << line;
}

}  // namespace

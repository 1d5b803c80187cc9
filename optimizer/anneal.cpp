// Simulated annealing: conditions, state vectors, listings, the random generator and the engines.
#include "anneal.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>

#include "messages/console_messages.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "strings/trimming.h"
#include "system/format_engine.h"
#include "system/list_directed.h"
#include "system/units.h"

namespace varcosin {

namespace {

namespace sys = quellix::system;

// Searches for the parameter values of least cost by simulated annealing, with one walking
// configuration or up to thirty side by side. Conditions are read from input lines or set by the
// caller, then checked and completed; vectors are filled from bounds, names and values. An engine
// checks both, seeds the shared generator, and at each falling temperature runs Metropolis cycles,
// summarises them and adapts the steps, until a stopping test or the last temperature ends it. The
// best configuration is kept apart from the walking ones and can be refined by a local random
// search. Errors travel through a global flag and message, which the engines test before they
// start.
std::string Columns(std::string_view s, std::size_t from, std::size_t to) {  // 1-based, inclusive
  // A line that ends before the first wanted column gives an empty text; one that ends inside the
  // range gives what there is.
  if (s.size() < from) return {};
  return std::string(s.substr(from - 1, to - from + 1));
}

std::string Fixed_Width(std::string_view s, std::size_t n) {
  // Longer texts are cut on the right, shorter ones filled with blanks, so listing columns stay
  // aligned.
  std::string t(s.substr(0, std::min(n, s.size())));
  t.resize(n, ' ');
  return t;
}

std::string Right_Adjusted(std::string_view s, std::size_t n) {
  std::string t(quellix::strings::Trim_Blanks(s));
  // The cut must come before the padding: with a longer text the unsigned difference n - t.size()
  // would wrap to a huge count. "Scale" with n = 15 gets ten blanks in front.
  if (t.size() > n) t.resize(n);
  return std::string(n - t.size(), ' ') + t;
}

template <class... A>
std::string Fmt(std::string_view format, const A&... a) {
  return sys::Write_Format(format, a...);
}

void Console(std::string_view text) { quellix::messages::Write_Info_Window(text); }
void Listing(int unit, std::string_view text) {
  // The status is not passed on; a failed write is remembered by the unit itself.
  sys::Write_Record(unit, std::string(quellix::strings::Trim_Right(text)));
}
void Both(int unit, std::string_view text) {
  Console(text);
  Listing(unit, text);
}

void Set_Error(std::string_view message) {
  // The flag stays set until Complete_Conditions clears it, which happens only after a vector and
  // its conditions have passed their checks.
  Err_Anneal = 1;
  Err_Anneal_Mess = Fixed_Width(message, 150);
}

std::mt19937& Generator() {
  // One generator serves the whole process. Until it is seeded it starts from a fixed value, so
  // draws made before that repeat from run to run.
  static std::mt19937 generator(12345u);
  return generator;
}

Anneal_Scene_Writer& Scene_Writer() {
  static Anneal_Scene_Writer writer;
  return writer;
}

void Write_Scene(std::optional<std::string_view> fst, std::span<const float> v, float cost) {
  // A scene needs both a file name from the caller and an installed writer; without either, the
  // call does nothing.
  if (fst && Scene_Writer()) Scene_Writer()(*fst, v, cost);
}

// Checks shared by the two vectors; the conditions are completed only when every test passes.
bool Check_Common(Anneal_Conditions_Type& c, int npar) {
  // The tests run on the values as given, before the defaults are filled in. Zero and negative
  // values of T_ini, anneal and accept therefore pass here and are replaced later by
  // Complete_Conditions.
  if (npar <= 0) {
    Set_Error(" Zero parameters for the vector state: PROVIDE a number > 0 for variable: NPAR");
    return false;
  }
  if (c.nm_cycl < 2) {
    Set_Error(" Too small value for the number of MCcycles/Temp : PROVIDE a number > 1 for variable: NM_CYCL");
    return false;
  }
  // The temperature starts finite and no higher than a million (the costs are normalised sums
  // far below it) and never grows; a NaN would pass the defaults below unchanged.
  if (!std::isfinite(c.T_ini) || c.T_ini > 1.0e6f) {
    Set_Error(" Wrong initial temperature: PROVIDE a finite number up to 1.0E+06 for variable: T_INI");
    return false;
  }
  // A factor of exactly 1 is allowed and keeps the temperature constant.
  if (!std::isfinite(c.anneal) || c.anneal > 1.0f) {
    Set_Error(" Wrong cooling factor: PROVIDE a finite number up to 1 for variable: ANNEAL");
    return false;
  }
  if (!std::isfinite(c.accept) || c.accept > 100.0f) {
    Set_Error(" Wrong minimum acceptance: PROVIDE a finite percentage up to 100 for variable: ACCEPT");
    return false;
  }
  // The cost below which a search ends is compared with every cost and listed.
  if (!std::isfinite(c.threshold)) {
    Set_Error(" Wrong threshold: PROVIDE a finite number for variable: THRESHOLD");
    return false;
  }
  // Every cycle moves each parameter of each configuration once: beyond 1e8 cycles in all the
  // run does not end in reasonable time.
  if (static_cast<double>(std::max(c.num_temps, 1)) * c.nm_cycl > 1.0e8) {
    Set_Error(
        " Too many Monte Carlo cycles: PROVIDE NUM_TEMPS x NM_CYCL up to 1.0E+08 for variables: NUM_TEMPS, NM_CYCL");
    return false;
  }
  // The specific heat of a temperature is the spread of the costs over its square: below a last
  // temperature of 1e-12 (the costs keep far below 1e6) it leaves the single precision it is
  // listed in, as "Cp: Infinity" for a T_ini of 1e-40. The temperatures are those the run
  // takes, with the defaults that complete the conditions.
  const double t_ini = c.T_ini <= 0.0f ? 5.0 : c.T_ini, cooling = c.anneal <= 0.001f ? 0.9 : c.anneal;
  if (!(t_ini * std::pow(cooling, std::max(c.num_temps, 1) - 1) >= 1.0e-12)) {
    Set_Error(
        " Wrong cooling: the last temperature, T_INI x ANNEAL^(NUM_TEMPS-1), is below 1.0E-12: PROVIDE a "
        "larger T_INI or ANNEAL, or fewer NUM_TEMPS");
    return false;
  }
  // Statistics are taken over nm_cycl - num_therm cycles: at least one must be left.
  if (std::max(c.num_therm, 0) >= c.nm_cycl) {
    Set_Error(" Too many thermalization cycles: PROVIDE a number < NM_CYCL for variable: NUM_THERM");
    return false;
  }
  return true;
}

void Complete_Conditions(Anneal_Conditions_Type& c) {
  // This runs after the last check, so clearing the flag marks the conditions as accepted, along
  // with any error left from an earlier call. The caller's own object is completed, so listings
  // show the values really used.
  Err_Anneal = 0;
  Err_Anneal_Mess.clear();
  c.num_temps = std::max(c.num_temps, 1);
  c.num_therm = std::max(c.num_therm, 0);
  c.initconfig = std::max(c.initconfig, 0);
  c.nalgor = std::max(c.nalgor, 0);
  if (c.anneal <= 0.001f) c.anneal = 0.9f;
  if (c.T_ini <= 0.0f) c.T_ini = 5.0f;
  if (c.accept <= 0.0f) c.accept = 0.01f;
  if (quellix::strings::Trim_Blanks(c.cost_function_name).empty()) c.cost_function_name = "Unnamed Cost_function";
}

template <class V>
void Complete_Parameters(V& vs) {
  // A parameter without a name gets one from its 1-based number: the first becomes "Par_1", moved
  // to the right of 15 characters.
  for (int i = 0; i < vs.npar; ++i) {
    if (quellix::strings::Trim_Blanks(vs.par_name[i]).empty()) {
      std::string number = Fmt("(i3)", i + 1);
      vs.par_name[i] = Right_Adjusted("Par_" + std::string(quellix::strings::Trim_Blanks(number)), 15);
    }
    // A range of practically no width makes the parameter fixed: code 0 keeps the Metropolis
    // cycles from moving it.
    if (std::fabs(vs.high[i] - vs.low[i]) < 1.0e-12f) vs.code[i] = 0;
  }
}

// One trial value of parameter i from x with step st, under the boundary rule of the engines: a
// hard-limited value that leaves the range is drawn anew inside it, a periodic one wraps.
float Trial_Value(float x, float st, float low, float high, int bcond) {
  // The draw is spread evenly over x - st to x + st. With x = 0.9, st = 0.5, limits 0 and 1 and a
  // draw of 0.9, t is 1.3: the periodic rule turns it into 0.3, the hard limit draws a fresh value
  // between 0 and 1.
  float t = x + (2.0f * Anneal_Random() - 1.0f) * st;
  if (bcond == 0) {
    if (t < low || t > high) t = low + Anneal_Random() * (high - low);
  } else {
    t = Wrap_Periodic(t, low, high);
  }
  return t;
}

// Metropolis test of a trial of cost trial against the current cost; a trial whose cost is not
// a finite number is never accepted.
bool Metropolis(float trial, float current, float temperature) {
  if (!std::isfinite(trial)) return false;
  // Any finite cost is better than none, so a walk that started at a point without a finite cost
  // can leave it.
  if (!std::isfinite(current)) return true;
  const float d = trial - current;
  // A trial that is no worse is taken without a random draw, so the number of draws depends on the
  // course of the run.
  if (d <= 0.0f) return true;
  const float a = d / temperature;
  // A rise of 2 at temperature 5 gives a = 0.4 and is accepted with probability 0.67. Beyond the
  // cut-off the probability is 0, and the comparison below then fails for every draw.
  const float p = a > 88.7228f ? 0.0f : std::exp(-a);
  return Anneal_Random() < p;
}

void Log_Header(std::string_view fileav, const Anneal_Conditions_Type& c, int npar,
                const std::array<std::string, Anneal_Max_Parameters>& names) {
  const std::string file = std::string(quellix::strings::Trim_Right(fileav)) + ".anl";
  // Unit 99 is taken for the log and must be free. When it cannot be opened the header is left out
  // and the run goes on.
  if (sys::Open_Unit(99, file, {sys::File_Status::Replace, sys::File_Action::Write}) != 0) return;
  sys::Write_Record(99, "! Simulated Anneling Run with cost function: " +
                            std::string(quellix::strings::Trim_Right(c.cost_function_name)));
  std::string head = "! NT    Temp  <Cost-val>   %Accpt     <Step>     Cp   ";
  // 26 names are the limit, matching the 26 averages that the single-configuration engine writes
  // on a log line.
  for (int i = 0; i < std::min(npar, 26); ++i) head += "  " + Fixed_Width(names[i], 15);
  sys::Write_Record(99, head);
  sys::Close_Unit(99);
}

void Log_Line(std::string_view fileav, const std::string& line) {
  const std::string file = std::string(quellix::strings::Trim_Right(fileav)) + ".anl";
  // The file is opened, extended and closed for each temperature, so the lines written so far are
  // on disk while the run continues. Status Old means that a line is dropped when the log does not
  // exist.
  if (sys::Open_Unit(99, file, {sys::File_Status::Old, sys::File_Action::Write, sys::File_Position::Append}) != 0)
    return;
  sys::Write_Record(99, line);
  sys::Close_Unit(99);
}

}  // namespace

// ---- Random numbers --------------------------------------------------------------------------------

void Set_Anneal_Random_Seed(std::span<const int> seed) {
  // No seed or a leading 0 takes the clock, so such runs differ from each other. A non-zero seed
  // passes through seed_seq and gives the same draws each time.
  if (seed.empty() || seed[0] == 0) {
    const auto now = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    Generator().seed(static_cast<std::mt19937::result_type>(now));
  } else {
    std::seed_seq seq(seed.begin(), seed.end());
    Generator().seed(seq);
  }
}

// Keeps the upper 24 of the 32 bits and divides by 2^24. A float holds such a value exactly, so
// the largest result is 16777215/16777216 and 1 is never reached; drawing low + r * (high - low)
// relies on this.
float Anneal_Random() { return static_cast<float>(Generator()() >> 8) * (1.0f / 16777216.0f); }

void Set_Anneal_Scene_Writer(Anneal_Scene_Writer writer) { Scene_Writer() = std::move(writer); }

// ---- Conditions ------------------------------------------------------------------------------------

void Set_Anneal_Conditions(const quellix::structures::File_Lines_Type& file_lines, Anneal_Conditions_Type& c) {
  // The caller's conditions are reset first, so nothing from an earlier block remains when a
  // keyword is missing.
  c = Anneal_Conditions_Type{};
  int start = -1;
  for (int i = 0; i < file_lines.NLines; ++i) {
    // The opening line must start in its first column and in capitals, whereas the keywords after
    // it are compared in upper case and may be written either way. The first such line is the one
    // used.
    if (file_lines.Line[i].compare(0, 7, "SIM_ANN") == 0) {
      start = i;
      break;
    }
  }
  if (start < 0) {
    Set_Error(" => No Simulated Annealing conditions in input file ");
    return;
  }
  bool temparm = false, algor = false;
  // Goes on to the last line of the input. Lines with other keywords are passed over, and the
  // keywords may come in any order.
  for (int i = start + 1; i < file_lines.NLines; ++i) {
    const std::string& line = file_lines.Line[i];
    std::string up = quellix::strings::Make_Upper_Case(line);
    if (up.size() > 80) up.resize(80);
    const std::string key = up.substr(0, std::min<std::size_t>(7, up.size()));
    if (key == "COSTNAM") {
      // Taken from the line as written, not from its capital copy, so that the name keeps its
      // case. A comment after '!' is cut off and 60 characters are kept.
      std::string text = line.size() > 7 ? line.substr(7) : std::string();
      const auto bang = text.find('!');
      if (bang != std::string::npos) text.resize(bang);
      c.cost_function_name = std::string(quellix::strings::Trim_Blanks(text)).substr(0, 60);
    } else if (key == "THRESHO") {
      float t = 0;
      // Reading starts at column 10 because the keyword in full, THRESHOLD, fills nine; the
      // keywords below have seven letters and their values start at column 8.
      if (sys::Read_List(Columns(up, 10, 80), t) == 0) {
        c.threshold = t;
      } else {
        c.threshold = 25.0f;
        // An unreadable value does not stop the run: the default is used, and the line is kept so
        // that the caller can tell the user about it.
        c.threshold_unread = std::string(quellix::strings::Trim_Blanks(line)).substr(0, 80);
      }
    } else if (key == "TEMPARM") {
      // A line that cannot be read ends the scan with its flag still unset, which becomes the
      // error reported after the loop.
      if (sys::Read_List(Columns(up, 8, 80), c.T_ini, c.anneal, c.num_temps) != 0) break;
      temparm = true;
    } else if (key == "ALGOR_T") {
      if (sys::Read_List(Columns(up, 8, 80), c.nalgor, c.num_conf, c.nm_cycl, c.num_therm, c.accept) != 0) break;
      algor = true;
    } else if (key == "SEEDVAL") {
      int s = 0;
      if (sys::Read_List(Columns(up, 8, 80), s) == 0) {
        c.seed = s;
      } else {
        // Seed 0 makes the engines take the clock, so an unreadable seed gives a run that does not
        // repeat; the line is kept for the caller.
        c.seed = 0;
        c.seed_unread = std::string(quellix::strings::Trim_Blanks(line)).substr(0, 80);
      }
    } else if (key == "INITCON") {
      const std::string word(quellix::strings::Trim_Blanks(Columns(up, 8, 80)));
      // Any word that does not begin with RAN asks for the given configuration, and so does a
      // missing word.
      if (word.compare(0, 3, "RAN") != 0) c.initconfig = 1;
    }
  }
  // The temperature line is examined first, so when both required lines are missing this message
  // is the one given.
  if (!temparm) {
    Set_Error(
        " => Unable to set Simulated Annealing conditions (Error in line: TemParM T_ini anneal num_temps num_therm)");
  } else if (!algor) {
    Set_Error(
        " => Unable to set Simulated Annealing conditions (Error in line: Algor_T  nalgor  num_conf  nm_cycl   num_therm)");
  }
}

void Check_Anneal_State_Vector(Anneal_Conditions_Type& c, Anneal_State_Vector_Type& vs) {
  // On failure the function returns before anything is completed: the error flag stays set, and
  // the conditions and the vector stay as the caller gave them.
  if (!Check_Common(c, vs.npar)) return;
  Complete_Conditions(c);
  Complete_Parameters(vs);
}

void Check_Anneal_MultiState_Vector(Anneal_Conditions_Type& c, Anneal_MultiState_Vector_Type& vs) {
  if (!Check_Common(c, vs.npar)) return;
  // The engines hold one column per configuration, 30 at most.
  if (vs.nconf < 1 || vs.nconf > Anneal_Max_Configurations) {
    Set_Error(" Wrong number of configurations: PROVIDE a number in 1..30 for variable: NUM_CONF");
    return;
  }
  Complete_Conditions(c);
  Complete_Parameters(vs);
}

// ---- State vectors -----------------------------------------------------------------------------------

namespace {

bool Too_Many(int npar) {
  // The vectors hold arrays of fixed size, so this test has to come before any loop that fills
  // them up to npar.
  if (npar <= Anneal_Max_Parameters) return false;
  Set_Error(Fmt("(a,i4,a)", " => Too many parameters! Simulated Anneling module limited to ", Anneal_Max_Parameters,
                " parameters"));
  return true;
}

template <class V>
void Fill_Common(int npar, std::span<const int> bcond, std::span<const std::array<float, 3>> bounds,
                 std::span<const std::string> names, std::span<const float> values, V& vs, std::span<const int> codes) {
  // Each span must hold at least npar entries, except codes, which may be empty and then makes
  // every parameter free. A bounds entry holds the low limit, the high limit and the step, in that
  // order; the step is left to the callers, since the two vector types store it differently.
  vs.npar = npar;
  for (int i = 0; i < npar; ++i) {
    vs.code[i] = codes.empty() ? 1 : codes[i];
    vs.bcond[i] = bcond[i];
    // The given values go into best_conf, where the engines fetch them for fixed parameters and
    // for a start from the given configuration.
    vs.best_conf[i] = values[i];
    vs.low[i] = bounds[i][0];
    vs.high[i] = bounds[i][1];
    vs.par_name[i] =
        Right_Adjusted(std::string_view(names[i]).substr(0, std::min<std::size_t>(15, names[i].size())), 15);
  }
}

}  // namespace

void Set_Anneal_State_Vector(int npar, std::span<const int> bcond, std::span<const std::array<float, 3>> bounds,
                             std::span<const std::string> names, std::span<const float> values,
                             Anneal_State_Vector_Type& vs, std::span<const int> codes) {
  // A refused size returns before the reset, so the caller's vector keeps its former content.
  if (Too_Many(npar)) return;
  vs = Anneal_State_Vector_Type{};
  vs.code.fill(1);
  vs.par_name.fill(std::string(15, ' '));
  // A negative count is filled as 0 and refused later by the check of the conditions.
  npar = std::max(npar, 0);
  Fill_Common(npar, bcond, bounds, names, values, vs, codes);
  for (int i = 0; i < npar; ++i) {
    vs.state[i] = values[i];
    vs.step[i] = bounds[i][2];
  }
}

void Set_Anneal_MultiState_Vector(int npar, int nconf, std::span<const int> bcond,
                                  std::span<const std::array<float, 3>> bounds, std::span<const std::string> names,
                                  std::span<const float> values, Anneal_MultiState_Vector_Type& vs,
                                  std::span<const int> codes) {
  if (Too_Many(npar)) return;
  if (nconf < 1 || nconf > Anneal_Max_Configurations) {
    Set_Error(
        Fmt("(a,i6,a)", " => Wrong number of configurations:", nconf, " (Simulated Anneling module limited to 1..30)"));
    return;
  }
  vs = Anneal_MultiState_Vector_Type{};
  vs.code.fill(1);
  vs.par_name.fill(std::string(15, ' '));
  npar = std::max(npar, 0);
  Fill_Common(npar, bcond, bounds, names, values, vs, codes);
  vs.nconf = nconf;
  // Each configuration gets the same values and steps; they move apart when the engine draws
  // random starts or makes its first moves.
  for (int j = 0; j < nconf; ++j) {
    for (int i = 0; i < npar; ++i) {
      vs.state[j][i] = values[i];
      vs.step[j][i] = bounds[i][2];
    }
  }
}

float Wrap_Periodic(float x, float low, float high) {
  const double w = static_cast<double>(high) - low;
  // Returned as it is when the range has no positive width, when x is not finite, or when x lies
  // inside already, both limits included.
  if (!(w > 0.0) || !std::isfinite(x) || (x >= low && x <= high)) return x;
  // fmod keeps the sign of its first argument, so a value below low needs one width added. With 0
  // to 360, -30 gives 330; with -180 to 180, 190 gives a remainder of 10 and so -170.
  double r = std::fmod(static_cast<double>(x) - low, w);
  if (r < 0.0) r += w;
  float t = static_cast<float>(low + r);
  // Rounding to float can lift a value just under the upper limit onto it; the lower limit is the
  // same point of the period.
  if (t >= high) t = low;
  return t;
}

void Apply_Anneal_Boundaries(int n, std::span<float> v, std::span<const float> low, std::span<const float> high,
                             std::span<const int> bcond) {
  for (int i = 0; i < n; ++i) {
    if (bcond[i] == 0) {
      // A hard-limited value stops at the nearer limit, with no random draw as in Trial_Value.
      // std::clamp requires that low does not exceed high.
      v[i] = std::clamp(v[i], low[i], high[i]);
    } else {
      v[i] = Wrap_Periodic(v[i], low[i], high[i]);
    }
  }
}

// ---- Listings ----------------------------------------------------------------------------------------

void Write_Anneal_Conditions(int unit, const Anneal_Conditions_Type& c) {
  sys::Write_Format_To_Unit(unit, "(/,a)", "     ====================================");
  sys::Write_Format_To_Unit(unit, "(a)", "     =  SIMULATED ANNEALING CONDITIONS  =");
  sys::Write_Format_To_Unit(unit, "(a,/)", "     ====================================");
  sys::Write_Format_To_Unit(
      unit, "(a)",
      " =>               Cost Function name: " + std::string(quellix::strings::Trim_Right(c.cost_function_name)));
  sys::Write_Format_To_Unit(unit, "(a,f8.3)", " =>              Initial Temperature: ", c.T_ini);
  sys::Write_Format_To_Unit(unit, "(a,f8.3)", " =>                 Annealing Factor: ", c.anneal);
  sys::Write_Format_To_Unit(unit, "(a,i4)", " =>   Maximum number of Temperatures: ", c.num_temps);
  // Codes 0 and 1 both adapt the steps during the run; 0 also replaces the given steps by the
  // whole ranges at the start.
  if (c.nalgor == 0 || c.nalgor == 1) {
    sys::Write_Format_To_Unit(unit, "(a)", " => Corana's variable step algorithm  ");
  } else {
    sys::Write_Format_To_Unit(unit, "(a)", " => Const. step conventional algorithm ");
  }
  sys::Write_Format_To_Unit(unit, "(a,i4)", " =>  Number of Montecarlo cycles/Temp: ", c.nm_cycl);
  sys::Write_Format_To_Unit(unit, "(a,i4)", " =>   Number of thermalization cycles: ", c.num_therm);
  if (c.num_conf > 1) {
    sys::Write_Format_To_Unit(unit, "(a,i8)", " => Number of paralell configurations: ", c.num_conf);
    sys::Write_Format_To_Unit(unit, "(a,f8.3)", " =>   Cost threshold for good configs: ", c.threshold);
  } else {
    sys::Write_Format_To_Unit(unit, "(a)", " => Conventional SAnn single configuration ");
  }
  // Seed 0 is the mark for the clock in Set_Anneal_Random_Seed; an unreadable seed line arrives
  // here as 0 too.
  if (c.seed == 0) {
    sys::Write_Format_To_Unit(unit, "(a)", " => Random Seed selected from system clock ");
  } else {
    sys::Write_Format_To_Unit(unit, "(a,i8)", " =>     Initial Seed selected by user: ", c.seed);
  }
  if (c.initconfig == 0) {
    sys::Write_Format_To_Unit(unit, "(a)", " =>    Initial random configuration ");
  } else {
    sys::Write_Format_To_Unit(unit, "(a)", " =>    Initial configuration as given  ");
  }
}

void Write_Anneal_State_Vector(int unit, const Anneal_State_Vector_Type& vs, std::string_view title) {
  const char* rule = "     =================================================";
  sys::Write_Format_To_Unit(unit, "(/,a)", rule);
  sys::Write_Format_To_Unit(unit, "(a)", "     => SIMULATED ANNEALING STATE VECTOR: " + std::string(title));
  sys::Write_Format_To_Unit(unit, "(a,/)", rule);
  sys::Write_Format_To_Unit(unit, "(a)",
                            "   Num    Name       Value     Low_lim    High_Lim    BCond      Step    Code   BestConf");
  for (int i = 0; i < vs.npar; ++i) {
    // The group 2(i7,f12.5) takes two pairs, first the boundary code with the step, then the
    // free/fixed code with the best value, so the order of the arguments must follow it.
    sys::Write_Format_To_Unit(unit, "(i6,3x,a8,3f12.5,2(i7,f12.5))", i + 1,
                              Fixed_Width(std::string(quellix::strings::Trim_Blanks(vs.par_name[i])), 8), vs.state[i],
                              vs.low[i], vs.high[i], vs.bcond[i], vs.step[i], vs.code[i], vs.best_conf[i]);
  }
}

void Write_Anneal_MultiState_Vector(int unit, const Anneal_MultiState_Vector_Type& vs, std::string_view title,
                                    bool costs) {
  const char* rule = "     =========================================================";
  sys::Write_Format_To_Unit(unit, "(/,a)", rule);
  sys::Write_Format_To_Unit(unit, "(a)", "     => SIMULATED ANNEALING MULTI-STATE VECTOR: " + std::string(title));
  sys::Write_Format_To_Unit(unit, "(a,/)", rule);
  // Kept between 1 and the array size, so that the repeat counts and indexes below are valid for a
  // vector that was never checked.
  const int n = std::clamp(vs.nconf, 1, Anneal_Max_Configurations);
  std::vector<sys::Format_Value> values;
  // The repeat count is written into the format: three configurations give "(a,  3(a,i2))", one
  // heading followed by three numbered column titles.
  const std::string head_format = "(a," + Fmt("(i3)", n) + "(a,i2))";
  values.emplace_back("   Num           Name     Low_lim    High_Lim  BCond Code    BestConf");
  for (int j = 0; j < n; ++j) {
    values.emplace_back("      Value&Step Conf#");
    values.emplace_back(j + 1);
  }
  sys::Write_Format_Unit(unit, head_format, values);
  // The count 2n + 1 covers the best value and then a value and a step for each configuration, so
  // three configurations need 7 fields. The values below must be added in just this order.
  const std::string row_format = "(i6,3x,a12,2f12.5,2i6," + Fmt("(i3)", 2 * n + 1) + "f12.5)";
  for (int i = 0; i < vs.npar; ++i) {
    const std::string name = Fixed_Width(std::string(quellix::strings::Trim_Blanks(vs.par_name[i])), 12);
    values.clear();
    values.emplace_back(i + 1);
    values.emplace_back(name);
    values.emplace_back(vs.low[i]);
    values.emplace_back(vs.high[i]);
    values.emplace_back(vs.bcond[i]);
    values.emplace_back(vs.code[i]);
    values.emplace_back(vs.best_conf[i]);
    for (int j = 0; j < n; ++j) {
      values.emplace_back(vs.state[j][i]);
      values.emplace_back(vs.step[j][i]);
    }
    sys::Write_Format_Unit(unit, row_format, values);
  }
  if (costs) {
    sys::Write_Format_To_Unit(unit, "(/,a,/)", "  ==> Cost Function values of the different configurations");
    values.clear();
    for (int j = 0; j < n; ++j) {
      values.emplace_back("      Cost#");
      values.emplace_back(j + 1);
      values.emplace_back(":");
      values.emplace_back(vs.cost[j]);
    }
    sys::Write_Format_Unit(unit, "(" + Fmt("(i3)", n) + "(a,i2,a,f10.4))", values);
  }
}

// ---- Local optimisation ---------------------------------------------------------------------------------

void Local_Optimization(const Anneal_Cost_Function& model, int n, std::span<float> x, float& f,
                        std::span<const float> low, std::span<const float> high, std::span<const int> bcond) {
  // The cost is computed from x here, so whatever f held before the call is replaced. On return x
  // is the best point found and f its cost.
  model(std::span<const float>(x.data(), x.size()), f);
  // s is the signed step length, and g the relative gain of the last improvement. g starts at 1 so
  // that it cannot end the search before a first gain has been measured.
  float s = 0.001f, g = 1.0f;
  int evaluations = 0, failures = 0;
  std::vector<float> batch(static_cast<std::size_t>(100) * n), d(n), t(n);
  const auto trial = [&](float step) {
    // The trial point is built in t and x stays as it is, so a failed trial needs no undoing.
    // Limits are applied before the cost is computed, so t is the very point the cost belongs to.
    for (int i = 0; i < n; ++i) t[i] = x[i] + step * d[i];
    Apply_Anneal_Boundaries(n, t, low, high, bcond);
    float ft = 0;
    model(t, ft);
    ++evaluations;
    return ft;
  };
  // A cost that is not finite never counts as an improvement, so the search cannot move onto such
  // a point.
  const auto improves = [&](float ft) { return std::isfinite(ft) && ft < f; };
  for (;;) {
    for (float& r : batch) r = Anneal_Random();
    for (int k = 0; k < 100; ++k) {
      double norm = 0.0;
      for (int i = 0; i < n; ++i) {
        // Components are centred on 0 and the vector is then scaled to length 1, so that s alone
        // sets the distance moved. A direction of zero length cannot be scaled and is skipped.
        d[i] = batch[static_cast<std::size_t>(k) * n + i] - 0.5f;
        norm += static_cast<double>(d[i]) * d[i];
      }
      if (!(norm > 0.0)) continue;
      const float inv = static_cast<float>(1.0 / std::sqrt(norm));
      for (int i = 0; i < n; ++i) d[i] *= inv;
      float ft = trial(s);
      if (!improves(ft)) {
        if (evaluations > 10000) return;
        // When a step forward fails, the opposite one is tried along the same direction. The sign
        // stays turned afterwards, so the next direction is first tried with it.
        s = -s;
        ft = trial(s);
        if (!improves(ft)) {
          if (evaluations > 10000) return;
          // Counts directions that failed both ways; two of them halve the step. Without any
          // improvement 0.001 falls below 1e-5 at the seventh halving, after 14 directions and 28
          // trials.
          if (++failures >= 2) {
            s *= 0.5f;
            if (g < 1.0e-5f || std::fabs(s) < 1.0e-5f) return;
            failures = 0;
          }
          continue;
        }
      }
      // An improvement: take it and go on doubling the step along d while it improves.
      while (improves(ft)) {
        for (int i = 0; i < n; ++i) x[i] = t[i];
        // A new cost of exactly 0 cannot be divided by, so the gain is then taken as 1 and does
        // not end the search.
        g = std::fabs(ft) > 0.0f ? (f - ft) / std::fabs(ft) : 1.0f;
        f = ft;
        s *= 2.0f;
        ft = trial(s);
      }
      // The limit is tested between line searches, so a run of doublings may go somewhat beyond
      // it.
      if (evaluations > 10000) return;
      // The last doubling was the one that failed, so halving returns to the last good length: if
      // 0.001 and 0.002 improve and 0.004 does not, the next direction starts with 0.002.
      s = std::fabs(s * 0.5f);
    }
  }
}

// ---- Single-configuration engine ---------------------------------------------------------------------------

namespace {

// The walk of the single-configuration engine: the current configuration and its cost, the
// best cost so far and the count of cost evaluations.
struct Single_Walk {
  // The last accepted configuration. The vector's own state serves as the trial and equals this
  // one between moves; cost belongs to this configuration, best to the vector's best_conf.
  Anneal_Vector current{};
  float cost = 0;
  float best = 0;
  long long evaluations = 0;
};

// The statistics of the cycles at one temperature, taken after the thermalization cycles.
struct Temperature_Sums {
  // Summed once per measured cycle and divided by the number of those cycles, unlike the costs
  // below, which are summed per accepted move.
  Anneal_Vector sum{}, sum2{};
  std::array<int, Anneal_Max_Parameters> accepted{};
  int n_accepted = 0;
  double s_cost = 0, s_abs = 0, s_d = 0, s_d2 = 0;
  // The cost change of the latest trial, accepted or not; it stands in for the statistics when no
  // move was accepted.
  float last_d = 0;
};

// What a temperature of the single-configuration engine came to.
struct Temperature_Summary {
  float mean_cost = 0, mean_abs = 0, cp = 0, percent = 0, mean_step = 0;
  Anneal_Vector average{}, deviation{};
};

// The start: the steps (the whole ranges for nalgor 0), the configuration given or drawn at
// random, and its cost, the best so far.
void Start_Single_Walk(const Anneal_Cost_Function& model, const Anneal_Conditions_Type& c, Anneal_State_Vector_Type& vs,
                       Single_Walk& walk) {
  const int n = vs.npar;
  // Algorithm 0 starts with each step as wide as its parameter's range and so overrides the steps
  // given; Adjust_Step then narrows them.
  if (c.nalgor == 0) {
    for (int i = 0; i < n; ++i) vs.step[i] = vs.high[i] - vs.low[i];
  }
  if (c.initconfig == 1) {
    for (int i = 0; i < n; ++i) vs.state[i] = vs.best_conf[i];
  } else {
    // Parameters with code 1 are drawn inside their limits, the others take the given value. That
    // value sits in best_conf, which is why best_conf may be overwritten only further down.
    for (int i = 0; i < n; ++i)
      vs.state[i] = vs.code[i] == 1 ? vs.low[i] + Anneal_Random() * (vs.high[i] - vs.low[i]) : vs.best_conf[i];
  }
  walk.current = vs.state;
  model(vs.state, walk.cost);
  walk.best = walk.cost;
  vs.best_conf = walk.current;
  vs.cost = walk.best;
}

void Write_Single_Start(int ipr, const std::string& name, const Anneal_State_Vector_Type& vs, float cost) {
  sys::Write_Format_To_Unit(ipr, "(/,a,/,a,/)", " ---- Simulated Annealing to minimize General Cost Functions ----",
                            "     Cost-function name:  " + name);
  Console(" ");
  Console(" ---- Simulated Annealing to minimize General Cost Functions ----");
  Console(" ");
  Both(ipr, Fmt("(a,g16.6)", " => Initial configuration cost: ", cost));
  Both(ipr, " => Initial configuration state vector: ");
  for (int i = 0; i < vs.npar; ++i) Both(ipr, Fmt("(i6,a,f16.5)", i + 1, vs.par_name[i], vs.state[i]));
}

// The Metropolis cycles at one temperature: each free parameter moved once per cycle.
void Single_Cycles(const Anneal_Cost_Function& model, const Anneal_Conditions_Type& c, Anneal_State_Vector_Type& vs,
                   std::optional<std::string_view> fst, float temperature, Single_Walk& walk, Temperature_Sums& t) {
  const int n = vs.npar;
  // The cycles count from 1, so with 20 cycles and 5 for thermalization, cycles 6 to 20 are
  // measured, 15 in all.
  for (int m = 1; m <= c.nm_cycl; ++m) {
    for (int i = 0; i < n; ++i) {
      if (vs.code[i] == 0) continue;
      // One component differs from the current configuration at a time. Restoring that component
      // after a rejection is thus enough to make both equal again.
      vs.state[i] = Trial_Value(walk.current[i], vs.step[i], vs.low[i], vs.high[i], vs.bcond[i]);
      float trial = 0;
      model(vs.state, trial);
      ++walk.evaluations;
      const float d = trial - walk.cost;
      t.last_d = d;
      if (!Metropolis(trial, walk.cost, temperature)) {
        vs.state[i] = walk.current[i];
        continue;
      }
      walk.cost = trial;
      walk.current[i] = vs.state[i];
      // The best is followed through the thermalization cycles as well, although the statistics
      // leave those out.
      if (trial < walk.best) {
        walk.best = trial;
        vs.best_conf = walk.current;
        vs.cost = trial;
        Write_Scene(fst, vs.best_conf, walk.best);
      }
      if (m > c.num_therm) {
        t.s_abs += std::fabs(d);
        t.s_cost += trial;
        t.s_d += d;
        t.s_d2 += static_cast<double>(d) * d;
        ++t.n_accepted;
        ++t.accepted[i];
      }
    }
    // The configuration at the end of the cycle is added whether or not it moved, so a value that
    // persists weighs more in the averages.
    if (m > c.num_therm) {
      for (int i = 0; i < n; ++i) {
        t.sum[i] += walk.current[i];
        t.sum2[i] += walk.current[i] * walk.current[i];
      }
    }
  }
}

// The means of a temperature: cost, its spread (the specific heat Cp), acceptance, steps and
// the parameters' averages and deviations over the measured cycles. Without an accepted move
// the last trial stands for them.
Temperature_Summary Summarise_Temperature(Temperature_Sums t, const Anneal_State_Vector_Type& vs, float cost,
                                          float temperature, int measured) {
  const int n = vs.npar;
  Temperature_Summary s;
  int a = t.n_accepted;
  if (a == 0) {
    a = 1;
    t.s_cost = cost;
    t.s_abs = std::fabs(t.last_d);
    t.s_d = t.last_d;
    t.s_d2 = static_cast<double>(t.last_d) * t.last_d;
  }
  s.mean_cost = static_cast<float>(t.s_cost / a);
  s.mean_abs = static_cast<float>(t.s_abs / a);
  // The variance of the accepted cost changes over the squared temperature. Changes of -1 and 3 at
  // temperature 2 give 10/2 - 1 = 4, and a Cp of 1.
  s.cp =
      static_cast<float>((t.s_d2 / a - (t.s_d / a) * (t.s_d / a)) / (static_cast<double>(temperature) * temperature));
  const float n0 = static_cast<float>(n) * measured;
  // Relative to the moves of all n parameters, so fixed ones lower the figure. At least one move
  // is counted: with 4 parameters and 25 cycles it does not go below 1 %.
  s.percent = 100.0f * static_cast<float>(t.n_accepted == 0 ? 1 : t.n_accepted) / n0;
  float step_sum = 0;
  for (int i = 0; i < n; ++i) {
    s.average[i] = t.sum[i] / measured;
    // Rounding can make a tiny variance negative; the absolute value keeps the square root from
    // giving NaN.
    s.deviation[i] = std::sqrt(std::fabs(t.sum2[i] / measured - s.average[i] * s.average[i]));
    step_sum += vs.step[i];
  }
  s.mean_step = step_sum / n;
  return s;
}

void Write_Temperature_Summary(int ipr, std::optional<std::string_view> fileav, const std::string& name, int nt,
                               float temperature, const Temperature_Summary& s, const Anneal_State_Vector_Type& vs,
                               long long evaluations) {
  const int n = vs.npar;
  const std::string report = Fmt("(a,i4,2(a,f8.3),a,f10.5,a,g14.7)", " => NT:", nt, " Temp:", temperature,
                                 " (%Acc):", s.percent, "  <Step>:", s.mean_step, "  <" + name + ">:", s.mean_cost);
  Console(report);
  sys::Write_Format_To_Unit(ipr, "(/,a)", report);
  sys::Write_Format_To_Unit(ipr, "(a,g14.7,a,g14.7,a,i10)", "    Cost-val:", s.mean_abs, "     Cp:", s.cp,
                            "     Num-Cost-Evaluations: ", static_cast<long long>(evaluations));
  sys::Write_Format_To_Unit(ipr, "(a)", " => Average value of parameters, sigmas and steps:");
  for (int i = 0; i < n; ++i)
    sys::Write_Format_To_Unit(ipr, "(i6,a,3f16.5)", i + 1, vs.par_name[i], s.average[i], s.deviation[i], vs.step[i]);
  if (fileav) {
    // Five figures follow the temperature's number, and with at most 26 averages they fill the 31
    // real fields of the format.
    std::vector<sys::Format_Value> values{nt, temperature, s.mean_cost, s.percent, s.mean_step, s.cp};
    for (int i = 0; i < std::min(n, 26); ++i) values.emplace_back(s.average[i]);
    std::vector<std::string> records;
    sys::Write_Format_Records(records, "(i4,31f10.4)", values);
    std::string line;
    for (const auto& r : records) line += (line.empty() ? "" : "\n") + r;
    Log_Line(*fileav, line);
  }
}

// Each step is made larger when more than 60 % of its moves were accepted, smaller below 40 %,
// never beyond its range.
void Adjust_Step(float& step, int accepted, int measured, float range) {
  // An acceptance of 0.8 doubles the step and 1.0 triples it; 0.2 halves it and 0 leaves a third.
  // From 0.4 to 0.6 it stays as it is. measured must not be 0.
  const float ratio = static_cast<float>(accepted) / measured;
  if (ratio > 0.6f) {
    step *= 1.0f + 2.0f * (ratio - 0.6f) / 0.4f;
  } else if (ratio < 0.4f) {
    step /= 1.0f + 2.0f * (0.4f - ratio) / 0.4f;
  }
  step = std::min(step, range);
}

// The end: the local optimization of the best configuration when the mean cost fell below the
// threshold, then the best configuration with the deviations of the last temperature.
void Finish_Single_Walk(const Anneal_Cost_Function& model, const Anneal_Conditions_Type& c,
                        Anneal_State_Vector_Type& vs, int ipr, std::optional<std::string_view> fst, bool local,
                        float mean_cost, float best, const Anneal_Vector& deviation) {
  const int n = vs.npar;
  if (local) {
    Both(ipr, Fmt("(a,f8.2,a,f8.2)", " => Local Optimization of the best configuration because <Cost> = ", mean_cost,
                  " is less than threshold ", c.threshold));
    // Works directly on best_conf and computes best anew from it; best is this function's own
    // copy, so the caller's walk does not change.
    Local_Optimization(model, n, std::span<float>(vs.best_conf.data(), n), best, vs.low, vs.high, vs.bcond);
    Both(ipr, Fmt("(a,f8.2)", " => Final configuration locally optimized. Final cost: ", best));
    vs.state = vs.best_conf;
    vs.cost = best;
    Write_Scene(fst, vs.best_conf, best);
  }
  // The cost is computed again from best_conf, so the printed value belongs to the parameters
  // printed below it.
  float final_cost = 0;
  model(vs.best_conf, final_cost);
  const std::string title =
      " => Best configuration found by Simulated Annealing (Sigma of the last Montecarlo Cycles):";
  Console("  " + title);
  sys::Write_Format_To_Unit(ipr, "(/,a,a,/)", "     ", title);
  const std::string line =
      Fmt("(a,f16.4,a)", " -> Best Solution Cost (before eventual local optimization)=", final_cost, " :: ");
  Console(line);
  sys::Write_Format_To_Unit(ipr, "(/,a)", line);
  Console(" -> Configuration parameters :");
  sys::Write_Format_To_Unit(ipr, "(a,/)", " -> Configuration parameters :");
  for (int i = 0; i < n; ++i)
    Both(ipr, Fmt("(i6,a,2f16.5)", i + 1, vs.par_name[i] + "  ", vs.best_conf[i], deviation[i]));
}

}  // namespace

void Simanneal_Gen(const Anneal_Cost_Function& model, Anneal_Conditions_Type& c, Anneal_State_Vector_Type& vs, int ipr,
                   std::optional<std::string_view> fileav, std::optional<std::string_view> fst) {
  // Completes the caller's conditions and vector in place; the rest of the run relies on the
  // defaults and limits set here.
  Check_Anneal_State_Vector(c, vs);
  if (Err_Anneal != 0) {
    Console(Err_Anneal_Mess);
    return;
  }
  const int seed[1] = {c.seed};
  // Must precede Start_Single_Walk, whose random start already draws from the generator; a
  // repeatable run depends on this order.
  Set_Anneal_Random_Seed(seed);
  const int n = vs.npar;
  const std::string name(quellix::strings::Trim_Right(c.cost_function_name));
  if (fileav) Log_Header(*fileav, c, n, vs.par_name);
  Single_Walk walk;
  Start_Single_Walk(model, c, vs, walk);
  Write_Single_Start(ipr, name, vs, walk.cost);

  // Divided once in advance because the loop multiplies before use, so the first temperature is
  // T_ini. The completed factor is above 0.001, so the division is valid.
  float temperature = c.T_ini / c.anneal;
  const int measured = c.nm_cycl - c.num_therm;  // at least 1 after the check
  bool local = false;
  Temperature_Summary summary;
  for (int nt = 1; nt <= c.num_temps; ++nt) {
    temperature *= c.anneal;
    // New sums for each temperature, so its averages and acceptance counts do not mix with hotter
    // ones.
    Temperature_Sums sums;
    Single_Cycles(model, c, vs, fst, temperature, walk, sums);
    summary = Summarise_Temperature(sums, vs, walk.cost, temperature, measured);
    Write_Temperature_Summary(ipr, fileav, name, nt, temperature, summary, vs, walk.evaluations);
    // The mean cost of the temperature is compared, not the best cost, so a single lucky point
    // does not end the run.
    if (c.threshold > summary.mean_cost) {
      local = true;
      break;
    }
    if (summary.percent <= c.accept) break;
    if (c.nalgor == 0 || c.nalgor == 1) {
      // Finished when every step is at most accept percent of its parameter's average: an average
      // of 10 with accept 1 needs a step of 0.1 or less. Algorithms with constant steps skip this
      // test.
      bool converged = true;
      for (int i = 0; i < n; ++i)
        if (vs.step[i] > std::fabs(summary.average[i] * c.accept * 0.01f)) converged = false;
      if (converged) break;
      for (int i = 0; i < n; ++i) Adjust_Step(vs.step[i], sums.accepted[i], measured, vs.high[i] - vs.low[i]);
    }
  }
  Finish_Single_Walk(model, c, vs, ipr, fst, local, summary.mean_cost, walk.best, summary.deviation);
}

// ---- Multi-configuration engines ------------------------------------------------------------------------------

namespace {

struct Multi_Work {
  // w holds the last accepted configurations, while the vector's state holds the trials; the sums
  // are collected per temperature and turned into mean and sd by Summarise_Configuration.
  std::array<Anneal_Vector, Anneal_Max_Configurations> w{}, sum{}, sum2{}, mean{}, sd{};
  std::array<std::array<int, Anneal_Max_Parameters>, Anneal_Max_Configurations> accepted{};
  // accumulated gathers the mean costs of three temperatures in a row, against which the fourth is
  // judged.
  std::array<float, Anneal_Max_Configurations> current{}, average{}, percent{}, accumulated{};
  std::array<double, Anneal_Max_Configurations> sum_cost{};
  std::array<int, Anneal_Max_Configurations> n_accepted{};
  // Once set, a mark is not taken back during the run: the configuration is no longer moved or
  // summarised.
  std::array<bool, Anneal_Max_Configurations> dead{};
  std::array<bool, Anneal_Max_Configurations> measured{};  // statistics taken at the last temperature
};

// A run of the multi-configuration engine: the problem, the listing, the work of the
// configurations, and the best configuration so far.
struct Multi_Run {
  // The references point to objects of Multi_Engine and its caller, so a run must not outlive that
  // call.
  const Anneal_Cost_Function& model;
  const Anneal_Conditions_Type& c;
  Anneal_MultiState_Vector_Type& vs;
  Multi_Work& k;
  int ipr;
  std::optional<std::string_view> fst;
  bool local_opt;
  std::string name;
  // The number of parameters, of configurations and of measured cycles per temperature, set by
  // Multi_Engine before any other function uses the run.
  int n = 0, nc = 0, nmc = 0;
  float best = 0;
  int best_j = 0;
  long long evaluations = 0;
};

void New_Best(Multi_Run& r, int j, const Anneal_Vector& v, float cost) {
  // Cost, index and configuration must change together, because the final listing picks the
  // deviations by best_j.
  r.best = cost;
  r.best_j = j;
  r.vs.best_conf = v;
  Write_Scene(r.fst, r.vs.best_conf, r.best);
}

void Optimise_Configuration(Multi_Run& r, int j, Anneal_Vector& start, float& cost) {
  Local_Optimization(r.model, r.n, std::span<float>(start.data(), r.n), cost, r.vs.low, r.vs.high, r.vs.bcond);
  // The optimized point goes to the vector but not to w, which is no longer moved since both
  // callers mark the configuration dead. current must be set as well, because Multi_Temperature
  // copies it into the vector's costs at each temperature, for dead configurations too.
  r.vs.state[j] = start;
  r.vs.cost[j] = cost;
  r.k.current[j] = cost;
}

// The start: the steps (the whole ranges for nalgor 0), each configuration given or drawn at
// random, their costs and the best of them. Returns the mean step under which a configuration
// that no longer changes is dead.
float Start_Configurations(Multi_Run& r) {
  const int n = r.n, nc = r.nc;
  Anneal_MultiState_Vector_Type& vs = r.vs;
  float range_sum = 0;
  for (int i = 0; i < n; ++i) range_sum += vs.high[i] - vs.low[i];
  const float mean_range = range_sum / n;
  // Adjusted steps never exceed their ranges, so a floor of twice the mean range lets them
  // through, and the change of cost alone decides. Algorithm 0 asks in addition that the mean step
  // falls below half the mean range.
  float floor_step = 2.0f * mean_range;
  if (r.c.nalgor == 0) {
    for (int j = 0; j < nc; ++j)
      for (int i = 0; i < n; ++i) vs.step[j][i] = vs.high[i] - vs.low[i];
    floor_step = 0.5f * mean_range;
  }
  for (int j = 0; j < nc; ++j) {
    for (int i = 0; i < n; ++i) {
      // Starts from the given value and replaces it only for a free parameter in a random start.
      // best_conf is the source here, so it is set to the best start only after the costs are
      // known.
      float v = vs.best_conf[i];
      if (r.c.initconfig != 1 && vs.code[i] == 1) v = vs.low[i] + Anneal_Random() * (vs.high[i] - vs.low[i]);
      r.k.w[j][i] = v;
      vs.state[j][i] = v;
    }
  }
  for (int j = 0; j < nc; ++j) {
    r.model(r.k.w[j], r.k.current[j]);
    vs.cost[j] = r.k.current[j];
    // The first configuration is taken in any case, so that best has a value; a later one must be
    // finite, and either lower or set against a best that is not finite.
    if (j == 0 || (std::isfinite(r.k.current[j]) && (!std::isfinite(r.best) || r.k.current[j] < r.best))) {
      r.best = r.k.current[j];
      r.best_j = j;
    }
  }
  vs.best_conf = r.k.w[r.best_j];
  vs.sigma.fill(0.0f);
  return floor_step;
}

void Write_Multi_Start(const Multi_Run& r) {
  const int ipr = r.ipr;
  Listing(ipr, "");
  Listing(ipr, " ---- MultiConfiguration Simulated Annealing to minimize General Cost Functions ----");
  Listing(ipr, "     Cost-function name:  " + r.name);
  Listing(ipr, "");
  Console("");
  Console(" ---- MultiConfiguration Simulated Annealing to minimize General Cost Functions ----");
  Console("");
  for (int j = 0; j < r.nc; ++j)
    Both(ipr, Fmt("(a,i2,a,e12.5)", " => Initial configuration cost(", j + 1, "): ", r.k.current[j]));
  Both(ipr, " => Initial Best configuration state vector: ");
  for (int i = 0; i < r.n; ++i) Both(ipr, Fmt("(i6,a,f16.5)", i + 1, r.vs.par_name[i], r.vs.best_conf[i]));
}

// The Metropolis cycles of configuration j at one temperature: each free parameter moved once
// per cycle, the statistics taken after the thermalization cycles.
void Configuration_Cycles(Multi_Run& r, int j, float temperature) {
  Multi_Work& k = r.k;
  Anneal_MultiState_Vector_Type& vs = r.vs;
  for (int m = 1; m <= r.c.nm_cycl; ++m) {
    // The random numbers come from the one shared generator, configuration after configuration, so
    // the order of these loops is part of what a seed reproduces.
    for (int i = 0; i < r.n; ++i) {
      if (vs.code[i] == 0) continue;
      vs.state[j][i] = Trial_Value(k.w[j][i], vs.step[j][i], vs.low[i], vs.high[i], vs.bcond[i]);
      float trial = 0;
      r.model(vs.state[j], trial);
      ++r.evaluations;
      if (!Metropolis(trial, k.current[j], temperature)) {
        vs.state[j][i] = k.w[j][i];
        continue;
      }
      k.current[j] = trial;
      k.w[j][i] = vs.state[j][i];
      // The best is shared by the configurations and followed during thermalization too. A trial
      // that reaches this point is finite, so it replaces a best that is not.
      if (trial < r.best || !std::isfinite(r.best)) New_Best(r, j, k.w[j], trial);
      if (m > r.c.num_therm) {
        ++k.accepted[j][i];
        ++k.n_accepted[j];
        k.sum_cost[j] += trial;
      }
    }
    if (m > r.c.num_therm) {
      for (int i = 0; i < r.n; ++i) {
        k.sum[j][i] += k.w[j][i];
        k.sum2[j][i] += k.w[j][i] * k.w[j][i];
      }
    }
  }
}

// The means of configuration j at a temperature, written; returns its mean step.
float Summarise_Configuration(Multi_Run& r, int j) {
  Multi_Work& k = r.k;
  k.measured[j] = true;
  // Without an accepted move the sum of costs is empty, so the current cost serves as the mean,
  // and one move is counted, as in the single-configuration engine.
  if (k.n_accepted[j] == 0) {
    k.n_accepted[j] = 1;
    k.average[j] = k.current[j];
  } else {
    k.average[j] = static_cast<float>(k.sum_cost[j] / k.n_accepted[j]);
  }
  k.percent[j] = 100.0f * static_cast<float>(k.n_accepted[j]) / (static_cast<float>(r.n) * r.nmc);
  float step_sum = 0;
  for (int i = 0; i < r.n; ++i) {
    k.mean[j][i] = k.sum[j][i] / r.nmc;
    k.sd[j][i] = std::sqrt(std::fabs(k.sum2[j][i] / r.nmc - k.mean[j][i] * k.mean[j][i]));
    step_sum += r.vs.step[j][i];
  }
  const float mean_step = step_sum / r.n;
  // The deviations are stored for the configuration that holds the best, so that the final listing
  // has them even if it dies later.
  if (r.local_opt && j == r.best_j) r.vs.sigma = k.sd[j];
  Both(r.ipr,
       Fmt("(a,i4,a,f8.3,a,i2,a,f8.3,a,e14.7,a,e14.7)", "     Conf:", j + 1, "  (%Acc):", k.percent[j], "  <Step(",
           j + 1, ")>:", mean_step, "  <" + r.name + ">:", k.average[j], "  -> Current Cost:", k.current[j]));
  Listing(r.ipr, Fmt("(a,i10)", "     Num-Cost-Evaluations: ", static_cast<long long>(r.evaluations)));
  return mean_step;
}

// A locally optimized configuration that beats the best becomes it.
void Take_If_Best(Multi_Run& r, int j, const Anneal_Vector& start, float cost) {
  if (!std::isfinite(cost) || cost >= r.best) return;
  Both(r.ipr, " => It becomes the best configuration for the moment!");
  r.vs.sigma = r.k.sd[j];
  New_Best(r, j, start, cost);
}

// Configuration j dies when its acceptance falls to the minimum, or (every fourth temperature)
// when its mean cost no longer changes and its steps are small: then it is locally optimized
// first where the engine does so.
void Judge_Configuration(Multi_Run& r, int j, bool fourth, float floor_step, float mean_step) {
  Multi_Work& k = r.k;
  const int ipr = r.ipr;
  // There is no return here: on a fourth temperature a configuration with too few accepted moves
  // still goes through the second test and may be locally optimized.
  if (k.percent[j] <= r.c.accept) {
    k.dead[j] = true;
    Both(ipr, Fmt("(a,i3,a)", " => Configuration #", j + 1, " converged => dead in the algorithm!"));
  }
  // accumulated already holds the mean of the three preceding temperatures. Means of 10.1, 10.0
  // and 9.9 give 10.0, so a fourth of 9.9 differs by 0.1 and counts as unchanged.
  if (!fourth || std::fabs(k.accumulated[j] - k.average[j]) >= 0.2f || mean_step >= floor_step) return;
  k.dead[j] = true;
  if (!r.local_opt) {
    Both(ipr, Fmt("(a,i3,a)", " => Configuration #", j + 1, " do not change anymore => dead in the algorithm!"));
    return;
  }
  // The search starts from the averaged parameters. The mean cost given along with them is
  // replaced, since Local_Optimization computes the cost of that point itself.
  float cost = k.average[j];
  Anneal_Vector start = k.mean[j];
  Optimise_Configuration(r, j, start, cost);
  Both(ipr, Fmt("(a,i3,a,f8.2)", " => Configuration #", j + 1,
                " do not change anymore => dead in the algorithm after local optimization! Final cost: ", cost));
  Take_If_Best(r, j, start, cost);
}

// A later living configuration whose means lie within the spread of configuration j's is the
// same one: it dies.
void Kill_Equal_Configurations(Multi_Run& r, int j) {
  Multi_Work& k = r.k;
  // Looks at higher numbers only, so of two equal configurations the earlier one stays.
  for (int q = j + 1; q < r.nc; ++q) {
    if (k.dead[q]) continue;
    float dist = 0, spread = 0;
    for (int i = 0; i < r.n; ++i) {
      dist += std::fabs(k.mean[j][i] - k.mean[q][i]);
      spread += k.sd[j][i] + k.sd[q][i];
    }
    // Half the sum of both deviations is their mean spread, and 0.2 caps it: a distance of 0.15
    // ends the later one when the spread is 0.3, but not when it is 0.1.
    spread *= 0.5f;
    if (dist < std::min(0.2f, spread)) {
      k.dead[q] = true;
      Both(r.ipr,
           Fmt("(a,i3,a,i3)", " => Configuration #", q + 1, " dead, because it is equal to Configuration #", j + 1));
    }
  }
}

// A living configuration whose mean cost fell below the threshold is locally optimized from the
// better of its current and mean configurations, and dies.
void Optimise_Below_Threshold(Multi_Run& r, int j) {
  Multi_Work& k = r.k;
  // The test for dead ones keeps a configuration that Judge_Configuration has just optimized from
  // being optimized again.
  if (!r.local_opt || r.c.threshold <= k.average[j] || k.dead[j]) return;
  Both(r.ipr,
       Fmt("(a,i3,a,f8.2)", " => Local Optimization of Configuration #", j + 1, "   Average Cost: ", k.average[j]));
  Anneal_Vector start;
  float cost;
  // The current point is taken when it lies below the mean cost, the averaged point otherwise.
  if (k.average[j] > k.current[j]) {
    start = k.w[j];
    cost = k.current[j];
  } else {
    start = k.mean[j];
    cost = k.average[j];
  }
  Optimise_Configuration(r, j, start, cost);
  k.dead[j] = true;
  Both(r.ipr, Fmt("(a,i3,a,f8.2)", " => Configuration #", j + 1,
                  " dead, because it has been locally optimized (cost < Threshold). Final cost: ", cost));
  Take_If_Best(r, j, start, cost);
}

// The steps of the living configurations whose steps are not all small yet (a configuration
// whose steps are all small keeps them).
void Adjust_Configuration_Steps(Multi_Run& r) {
  Anneal_MultiState_Vector_Type& vs = r.vs;
  for (int j = 0; j < r.nc; ++j) {
    if (r.k.dead[j]) continue;
    bool small = true;
    // The same measure as the convergence test of the single-configuration engine, but here it
    // only freezes the steps and the configuration goes on living.
    for (int i = 0; i < r.n; ++i)
      if (vs.step[j][i] > std::fabs(r.k.mean[j][i]) * r.c.accept / 100.0f) small = false;
    if (small) continue;
    for (int i = 0; i < r.n; ++i) Adjust_Step(vs.step[j][i], r.k.accepted[j][i], r.nmc, vs.high[i] - vs.low[i]);
  }
}

// One temperature: the cycles of every living configuration, then their means, deaths and
// local optimizations. Returns whether a configuration is still living.
bool Multi_Temperature(Multi_Run& r, std::optional<std::string_view> fileav, int nt, float temperature,
                       float floor_step) {
  Multi_Work& k = r.k;
  const int nc = r.nc;
  // The acceptance counts per parameter are not cleared here but at the end of a temperature,
  // after the steps have been adjusted from them.
  for (int j = 0; j < nc; ++j) {
    k.n_accepted[j] = 0;
    k.sum_cost[j] = 0;
    k.sum[j].fill(0.0f);
    k.sum2[j].fill(0.0f);
  }
  const std::string head = Fmt("(a,f9.5,a,i5,a,i8)", "  => New Temp:", temperature, "  NT: ", nt,
                               "       Number of function evaluations:", static_cast<long long>(r.evaluations));
  Console(head);
  Listing(r.ipr, "");
  Listing(r.ipr, head);
  for (int j = 0; j < nc; ++j)
    if (!k.dead[j]) Configuration_Cycles(r, j, temperature);
  // Covers the dead ones too, whose current cost is the last they reached or that of their local
  // optimization.
  for (int j = 0; j < nc; ++j) r.vs.cost[j] = k.current[j];
  const bool fourth = nt % 4 == 0;
  // Three temperatures have been added up since the last reset, so this turns the sum into their
  // mean, just before Judge_Configuration compares with it.
  if (fourth)
    for (int j = 0; j < nc; ++j) k.accumulated[j] /= 3.0f;
  k.measured.fill(false);
  // For each configuration the means come first, because the three steps after them read them. One
  // ended by an earlier configuration in this loop is skipped before it is summarised and leaves
  // its measured mark false.
  for (int j = 0; j < nc; ++j) {
    if (k.dead[j]) continue;
    const float mean_step = Summarise_Configuration(r, j);
    Judge_Configuration(r, j, fourth, floor_step, mean_step);
    Kill_Equal_Configurations(r, j);
    Optimise_Below_Threshold(r, j);
  }
  if (fileav) {
    std::vector<sys::Format_Value> values{nt, temperature, r.best};
    // The temperature, the best cost and at most 29 values stay within the 32 real fields, so the
    // first record is the whole line.
    for (int i = 0; i < std::min(r.n, 29); ++i) values.emplace_back(r.vs.best_conf[i]);
    std::vector<std::string> records;
    sys::Write_Format_Records(records, "(i4,32f10.4)", values);
    Log_Line(*fileav, records.empty() ? std::string() : records.front());
  }
  bool living = false;
  for (int j = 0; j < nc; ++j) living = living || !k.dead[j];
  if (!living) {
    Both(r.ipr, " => Convergence reached, look the list of configurations");
    return false;
  }
  if (r.c.nalgor == 0 || r.c.nalgor == 1) Adjust_Configuration_Steps(r);
  // Must follow the step adjustment, which reads these counts.
  for (int j = 0; j < nc; ++j) k.accepted[j].fill(0);
  // After a fourth temperature the sum starts again from 0, so the means compared at the 8th come
  // from temperatures 5 to 7.
  if (fourth) {
    k.accumulated.fill(0.0f);
  } else {
    for (int j = 0; j < nc; ++j) k.accumulated[j] += k.average[j];
  }
  return true;
}

void Write_Multi_Best(Multi_Run& r) {
  const int ipr = r.ipr;
  // The cost is computed again from the best configuration, so the figure and the parameters
  // listed below belong together.
  r.model(r.vs.best_conf, r.best);
  Console("");
  Console(" => Best configuration found by Simulated Annealing (Sigma of the last Montecarlo Cycles):");
  Listing(ipr, "");
  Listing(ipr, "      => Best configuration found by Simulated Annealing (Sigma of the last Montecarlo Cycles):");
  Listing(ipr, "");
  const std::string line =
      r.local_opt ? Fmt("(a,f16.4,a,i2)", " -> Best Solution Cost (before eventual local optimization) = ", r.best,
                        " :: from configuration: ", r.best_j + 1)
                  : Fmt("(a,f16.4,a)", " -> Best Solution Cost (before eventual local optimization)= ", r.best, " :: ");
  Console(line);
  Listing(ipr, "");
  Listing(ipr, line);
  Console(" -> Configuration parameters :");
  Listing(ipr, " -> Configuration parameters :");
  Listing(ipr, "");
  for (int i = 0; i < r.n; ++i) {
    // Without statistics of the best configuration at the last temperature its deviations are 0.
    const float sigma = r.local_opt ? r.vs.sigma[i] : (r.k.measured[r.best_j] ? r.k.sd[r.best_j][i] : 0.0f);
    const std::string row = Fmt("(i6,a,2f16.5)", i + 1, "  " + r.vs.par_name[i], r.vs.best_conf[i], sigma);
    Listing(ipr, row);
    Console(row);
  }
}

void Multi_Engine(const Anneal_Cost_Function& model, Anneal_Conditions_Type& c, Anneal_MultiState_Vector_Type& vs,
                  int ipr, std::optional<std::string_view> fileav, std::optional<std::string_view> fst,
                  bool local_opt) {
  Check_Anneal_MultiState_Vector(c, vs);
  if (Err_Anneal != 0) {
    Console(Err_Anneal_Mess);
    return;
  }
  const int seed[1] = {c.seed};
  Set_Anneal_Random_Seed(seed);
  // The arrays for thirty configurations are large, so they live on the heap; the run refers to
  // them, and they are released when this function returns.
  auto work = std::make_unique<Multi_Work>();
  Multi_Run r{model, c,   vs,        *work,
              ipr,   fst, local_opt, std::string(quellix::strings::Trim_Right(c.cost_function_name))};
  r.n = vs.npar;
  r.nc = vs.nconf;
  // Uses the completed conditions, so it is at least 1 and the means can be divided by it.
  r.nmc = c.nm_cycl - c.num_therm;
  if (fileav) Log_Header(*fileav, c, r.n, vs.par_name);
  // Comes after the seeding, because random starts draw from the generator, and before the start
  // listing, which needs their costs.
  const float floor_step = Start_Configurations(r);
  Write_Multi_Start(r);
  float temperature = c.T_ini / c.anneal;
  for (int nt = 1; nt <= c.num_temps; ++nt) {
    temperature *= c.anneal;
    // False means that no configuration is living any more, so further temperatures would have
    // nothing to move.
    if (!Multi_Temperature(r, fileav, nt, temperature, floor_step)) break;
  }
  Write_Multi_Best(r);
}

}  // namespace

void SimAnneal_MultiConf(const Anneal_Cost_Function& model, Anneal_Conditions_Type& c,
                         Anneal_MultiState_Vector_Type& vs, int ipr, std::optional<std::string_view> fileav,
                         std::optional<std::string_view> fst) {
  // Without local optimization the threshold has no effect on the course: configurations end by
  // low acceptance, by a cost that no longer changes, or by being equal to another.
  Multi_Engine(model, c, vs, ipr, fileav, fst, false);
}

void SimAnneal_MultiConf_LocalOpt(const Anneal_Cost_Function& model, Anneal_Conditions_Type& c,
                                  Anneal_MultiState_Vector_Type& vs, int ipr, std::optional<std::string_view> fileav,
                                  std::optional<std::string_view> fst) {
  // Here a configuration is also refined, and ended, once its mean cost falls below the threshold,
  // and one whose cost no longer changes is refined as it ends.
  Multi_Engine(model, c, vs, ipr, fileav, fst, true);
}

}  // namespace varcosin

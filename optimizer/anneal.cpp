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

std::string Columns(std::string_view s, std::size_t from, std::size_t to) {  // 1-based, inclusive
  if (s.size() < from) return {};
  return std::string(s.substr(from - 1, to - from + 1));
}

std::string Fixed_Width(std::string_view s, std::size_t n) {
  std::string t(s.substr(0, std::min(n, s.size())));
  t.resize(n, ' ');
  return t;
}

std::string Right_Adjusted(std::string_view s, std::size_t n) {
  std::string t(quellix::strings::Trim_Blanks(s));
  if (t.size() > n) t.resize(n);
  return std::string(n - t.size(), ' ') + t;
}

template <class... A>
std::string Fmt(std::string_view format, const A&... a) {
  return sys::Write_Format(format, a...);
}

void Console(std::string_view text) { quellix::messages::Write_Info_Window(text); }
void Listing(int unit, std::string_view text) {
  sys::Write_Record(unit, std::string(quellix::strings::Trim_Right(text)));
}
void Both(int unit, std::string_view text) {
  Console(text);
  Listing(unit, text);
}

void Set_Error(std::string_view message) {
  Err_Anneal = 1;
  Err_Anneal_Mess = Fixed_Width(message, 150);
}

std::mt19937& Generator() {
  static std::mt19937 generator(12345u);
  return generator;
}

Anneal_Scene_Writer& Scene_Writer() {
  static Anneal_Scene_Writer writer;
  return writer;
}

void Write_Scene(std::optional<std::string_view> fst, std::span<const float> v, float cost) {
  if (fst && Scene_Writer()) Scene_Writer()(*fst, v, cost);
}

// Checks shared by the two vectors; the conditions are completed only when every test passes.
bool Check_Common(Anneal_Conditions_Type& c, int npar) {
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
  // Statistics are taken over nm_cycl - num_therm cycles: at least one must be left.
  if (std::max(c.num_therm, 0) >= c.nm_cycl) {
    Set_Error(" Too many thermalization cycles: PROVIDE a number < NM_CYCL for variable: NUM_THERM");
    return false;
  }
  return true;
}

void Complete_Conditions(Anneal_Conditions_Type& c) {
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
  for (int i = 0; i < vs.npar; ++i) {
    if (quellix::strings::Trim_Blanks(vs.par_name[i]).empty()) {
      std::string number = Fmt("(i3)", i + 1);
      vs.par_name[i] = Right_Adjusted("Par_" + std::string(quellix::strings::Trim_Blanks(number)), 15);
    }
    if (std::fabs(vs.high[i] - vs.low[i]) < 1.0e-12f) vs.code[i] = 0;
  }
}

// One trial value of parameter i from x with step st, under the boundary rule of the engines: a
// hard-limited value that leaves the range is drawn anew inside it, a periodic one wraps.
float Trial_Value(float x, float st, float low, float high, int bcond) {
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
  if (!std::isfinite(current)) return true;
  const float d = trial - current;
  if (d <= 0.0f) return true;
  const float a = d / temperature;
  const float p = a > 88.7228f ? 0.0f : std::exp(-a);
  return Anneal_Random() < p;
}

void Log_Header(std::string_view fileav, const Anneal_Conditions_Type& c, int npar,
                const std::array<std::string, Anneal_Max_Parameters>& names) {
  const std::string file = std::string(quellix::strings::Trim_Right(fileav)) + ".anl";
  if (sys::Open_Unit(99, file, {sys::File_Status::Replace, sys::File_Action::Write}) != 0) return;
  sys::Write_Record(99, "! Simulated Anneling Run with cost function: " +
                            std::string(quellix::strings::Trim_Right(c.cost_function_name)));
  std::string head = "! NT    Temp  <Cost-val>   %Accpt     <Step>     Cp   ";
  for (int i = 0; i < std::min(npar, 26); ++i) head += "  " + Fixed_Width(names[i], 15);
  sys::Write_Record(99, head);
  sys::Close_Unit(99);
}

void Log_Line(std::string_view fileav, const std::string& line) {
  const std::string file = std::string(quellix::strings::Trim_Right(fileav)) + ".anl";
  if (sys::Open_Unit(99, file, {sys::File_Status::Old, sys::File_Action::Write, sys::File_Position::Append}) != 0)
    return;
  sys::Write_Record(99, line);
  sys::Close_Unit(99);
}

}  // namespace

// ---- Random numbers --------------------------------------------------------------------------------

void Set_Anneal_Random_Seed(std::span<const int> seed) {
  if (seed.empty() || seed[0] == 0) {
    const auto now = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    Generator().seed(static_cast<std::mt19937::result_type>(now));
  } else {
    std::seed_seq seq(seed.begin(), seed.end());
    Generator().seed(seq);
  }
}

float Anneal_Random() { return static_cast<float>(Generator()() >> 8) * (1.0f / 16777216.0f); }

void Set_Anneal_Scene_Writer(Anneal_Scene_Writer writer) { Scene_Writer() = std::move(writer); }

// ---- Conditions ------------------------------------------------------------------------------------

void Set_Anneal_Conditions(const quellix::structures::File_Lines_Type& file_lines, Anneal_Conditions_Type& c) {
  c = Anneal_Conditions_Type{};
  int start = -1;
  for (int i = 0; i < file_lines.NLines; ++i) {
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
  for (int i = start + 1; i < file_lines.NLines; ++i) {
    const std::string& line = file_lines.Line[i];
    std::string up = quellix::strings::Make_Upper_Case(line);
    if (up.size() > 80) up.resize(80);
    const std::string key = up.substr(0, std::min<std::size_t>(7, up.size()));
    if (key == "COSTNAM") {
      std::string text = line.size() > 7 ? line.substr(7) : std::string();
      const auto bang = text.find('!');
      if (bang != std::string::npos) text.resize(bang);
      c.cost_function_name = std::string(quellix::strings::Trim_Blanks(text)).substr(0, 60);
    } else if (key == "THRESHO") {
      float t = 0;
      if (sys::Read_List(Columns(up, 10, 80), t) == 0) {
        c.threshold = t;
      } else {
        c.threshold = 25.0f;
      }
    } else if (key == "TEMPARM") {
      if (sys::Read_List(Columns(up, 8, 80), c.T_ini, c.anneal, c.num_temps) != 0) break;
      temparm = true;
    } else if (key == "ALGOR_T") {
      if (sys::Read_List(Columns(up, 8, 80), c.nalgor, c.num_conf, c.nm_cycl, c.num_therm, c.accept) != 0) break;
      algor = true;
    } else if (key == "SEEDVAL") {
      int s = 0;
      c.seed = sys::Read_List(Columns(up, 8, 80), s) == 0 ? s : 0;
    } else if (key == "INITCON") {
      const std::string word(quellix::strings::Trim_Blanks(Columns(up, 8, 80)));
      if (word.compare(0, 3, "RAN") != 0) c.initconfig = 1;
    }
  }
  if (!temparm) {
    Set_Error(
        " => Unable to set Simulated Annealing conditions (Error in line: TemParM T_ini anneal num_temps num_therm)");
  } else if (!algor) {
    Set_Error(
        " => Unable to set Simulated Annealing conditions (Error in line: Algor_T  nalgor  num_conf  nm_cycl   num_therm)");
  }
}

void Check_Anneal_State_Vector(Anneal_Conditions_Type& c, Anneal_State_Vector_Type& vs) {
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
  if (npar <= Anneal_Max_Parameters) return false;
  Set_Error(Fmt("(a,i4,a)", " => Too many parameters! Simulated Anneling module limited to ", Anneal_Max_Parameters,
                " parameters"));
  return true;
}

template <class V>
void Fill_Common(int npar, std::span<const int> bcond, std::span<const std::array<float, 3>> bounds,
                 std::span<const std::string> names, std::span<const float> values, V& vs, std::span<const int> codes) {
  vs.npar = npar;
  for (int i = 0; i < npar; ++i) {
    vs.code[i] = codes.empty() ? 1 : codes[i];
    vs.bcond[i] = bcond[i];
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
  if (Too_Many(npar)) return;
  vs = Anneal_State_Vector_Type{};
  vs.code.fill(1);
  vs.par_name.fill(std::string(15, ' '));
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
  for (int j = 0; j < nconf; ++j) {
    for (int i = 0; i < npar; ++i) {
      vs.state[j][i] = values[i];
      vs.step[j][i] = bounds[i][2];
    }
  }
}

float Wrap_Periodic(float x, float low, float high) {
  const double w = static_cast<double>(high) - low;
  if (!(w > 0.0) || !std::isfinite(x) || (x >= low && x <= high)) return x;
  double r = std::fmod(static_cast<double>(x) - low, w);
  if (r < 0.0) r += w;
  float t = static_cast<float>(low + r);
  if (t >= high) t = low;
  return t;
}

void Apply_Anneal_Boundaries(int n, std::span<float> v, std::span<const float> low, std::span<const float> high,
                             std::span<const int> bcond) {
  for (int i = 0; i < n; ++i) {
    if (bcond[i] == 0) {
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
  const int n = std::clamp(vs.nconf, 1, Anneal_Max_Configurations);
  std::vector<sys::Format_Value> values;
  const std::string head_format = "(a," + Fmt("(i3)", n) + "(a,i2))";
  values.emplace_back("   Num           Name     Low_lim    High_Lim  BCond Code    BestConf");
  for (int j = 0; j < n; ++j) {
    values.emplace_back("      Value&Step Conf#");
    values.emplace_back(j + 1);
  }
  sys::Write_Format_Unit(unit, head_format, values);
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
  model(std::span<const float>(x.data(), x.size()), f);
  float s = 0.001f, g = 1.0f;
  int evaluations = 0, failures = 0;
  std::vector<float> batch(static_cast<std::size_t>(100) * n), d(n), t(n);
  const auto trial = [&](float step) {
    for (int i = 0; i < n; ++i) t[i] = x[i] + step * d[i];
    Apply_Anneal_Boundaries(n, t, low, high, bcond);
    float ft = 0;
    model(t, ft);
    ++evaluations;
    return ft;
  };
  const auto improves = [&](float ft) { return std::isfinite(ft) && ft < f; };
  for (;;) {
    for (float& r : batch) r = Anneal_Random();
    for (int k = 0; k < 100; ++k) {
      double norm = 0.0;
      for (int i = 0; i < n; ++i) {
        d[i] = batch[static_cast<std::size_t>(k) * n + i] - 0.5f;
        norm += static_cast<double>(d[i]) * d[i];
      }
      if (!(norm > 0.0)) continue;
      const float inv = static_cast<float>(1.0 / std::sqrt(norm));
      for (int i = 0; i < n; ++i) d[i] *= inv;
      float ft = trial(s);
      if (!improves(ft)) {
        if (evaluations > 10000) return;
        s = -s;
        ft = trial(s);
        if (!improves(ft)) {
          if (evaluations > 10000) return;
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
        g = std::fabs(ft) > 0.0f ? (f - ft) / std::fabs(ft) : 1.0f;
        f = ft;
        s *= 2.0f;
        ft = trial(s);
      }
      if (evaluations > 10000) return;
      s = std::fabs(s * 0.5f);
    }
  }
}

// ---- Single-configuration engine ---------------------------------------------------------------------------

void Simanneal_Gen(const Anneal_Cost_Function& model, Anneal_Conditions_Type& c, Anneal_State_Vector_Type& vs, int ipr,
                   std::optional<std::string_view> fileav, std::optional<std::string_view> fst) {
  Check_Anneal_State_Vector(c, vs);
  if (Err_Anneal != 0) {
    Console(Err_Anneal_Mess);
    return;
  }
  const int seed[1] = {c.seed};
  Set_Anneal_Random_Seed(seed);
  const int n = vs.npar;
  const std::string name(quellix::strings::Trim_Right(c.cost_function_name));
  if (fileav) Log_Header(*fileav, c, n, vs.par_name);

  if (c.nalgor == 0) {
    for (int i = 0; i < n; ++i) vs.step[i] = vs.high[i] - vs.low[i];
  }
  if (c.initconfig == 1) {
    for (int i = 0; i < n; ++i) vs.state[i] = vs.best_conf[i];
  } else {
    for (int i = 0; i < n; ++i)
      vs.state[i] = vs.code[i] == 1 ? vs.low[i] + Anneal_Random() * (vs.high[i] - vs.low[i]) : vs.best_conf[i];
  }
  Anneal_Vector current = vs.state;
  float cost = 0;
  model(vs.state, cost);
  float best = cost;
  vs.best_conf = current;
  vs.cost = best;

  sys::Write_Format_To_Unit(ipr, "(/,a,/,a,/)", " ---- Simulated Annealing to minimize General Cost Functions ----",
                            "     Cost-function name:  " + name);
  Console(" ");
  Console(" ---- Simulated Annealing to minimize General Cost Functions ----");
  Console(" ");
  Both(ipr, Fmt("(a,g16.6)", " => Initial configuration cost: ", cost));
  Both(ipr, " => Initial configuration state vector: ");
  for (int i = 0; i < n; ++i) Both(ipr, Fmt("(i6,a,f16.5)", i + 1, vs.par_name[i], vs.state[i]));

  float temperature = c.T_ini / c.anneal;
  const int measured = c.nm_cycl - c.num_therm;  // at least 1 after the check
  const float n0 = static_cast<float>(n) * measured;
  std::array<int, Anneal_Max_Parameters> accepted{};
  Anneal_Vector sum{}, sum2{}, average{}, deviation{};
  long long evaluations = 0;
  bool local = false;
  float mean_cost = 0;
  for (int nt = 1; nt <= c.num_temps; ++nt) {
    sum.fill(0.0f);
    sum2.fill(0.0f);
    temperature *= c.anneal;
    int n_accepted = 0;
    double s_cost = 0, s_abs = 0, s_d = 0, s_d2 = 0;
    float last_cost = cost, last_d = 0;
    for (int m = 1; m <= c.nm_cycl; ++m) {
      for (int i = 0; i < n; ++i) {
        if (vs.code[i] == 0) continue;
        vs.state[i] = Trial_Value(current[i], vs.step[i], vs.low[i], vs.high[i], vs.bcond[i]);
        float trial = 0;
        model(vs.state, trial);
        ++evaluations;
        const float d = trial - cost;
        last_cost = trial;
        last_d = d;
        if (!Metropolis(trial, cost, temperature)) {
          vs.state[i] = current[i];
          continue;
        }
        cost = trial;
        current[i] = vs.state[i];
        if (trial < best) {
          best = trial;
          vs.best_conf = current;
          vs.cost = trial;
          Write_Scene(fst, vs.best_conf, best);
        }
        if (m > c.num_therm) {
          s_abs += std::fabs(d);
          s_cost += trial;
          s_d += d;
          s_d2 += static_cast<double>(d) * d;
          ++n_accepted;
          ++accepted[i];
        }
      }
      if (m > c.num_therm) {
        for (int i = 0; i < n; ++i) {
          sum[i] += current[i];
          sum2[i] += current[i] * current[i];
        }
      }
    }
    int a = n_accepted;
    if (a == 0) {
      a = 1;
      s_cost = cost;
      s_abs = std::fabs(last_d);
      s_d = last_d;
      s_d2 = static_cast<double>(last_d) * last_d;
      (void)last_cost;
    }
    mean_cost = static_cast<float>(s_cost / a);
    const float mean_abs = static_cast<float>(s_abs / a);
    const float cp =
        static_cast<float>((s_d2 / a - (s_d / a) * (s_d / a)) / (static_cast<double>(temperature) * temperature));
    const float percent = 100.0f * static_cast<float>(n_accepted == 0 ? 1 : n_accepted) / n0;
    float step_sum = 0;
    for (int i = 0; i < n; ++i) {
      average[i] = sum[i] / measured;
      deviation[i] = std::sqrt(std::fabs(sum2[i] / measured - average[i] * average[i]));
      step_sum += vs.step[i];
    }
    const float mean_step = step_sum / n;
    const std::string report = Fmt("(a,i4,2(a,f8.3),a,f10.5,a,g14.7)", " => NT:", nt, " Temp:", temperature,
                                   " (%Acc):", percent, "  <Step>:", mean_step, "  <" + name + ">:", mean_cost);
    Console(report);
    sys::Write_Format_To_Unit(ipr, "(/,a)", report);
    sys::Write_Format_To_Unit(ipr, "(a,g14.7,a,g14.7,a,i10)", "    Cost-val:", mean_abs, "     Cp:", cp,
                              "     Num-Cost-Evaluations: ", static_cast<long long>(evaluations));
    sys::Write_Format_To_Unit(ipr, "(a)", " => Average value of parameters, sigmas and steps:");
    for (int i = 0; i < n; ++i)
      sys::Write_Format_To_Unit(ipr, "(i6,a,3f16.5)", i + 1, vs.par_name[i], average[i], deviation[i], vs.step[i]);
    if (fileav) {
      std::vector<sys::Format_Value> values{nt, temperature, mean_cost, percent, mean_step, cp};
      for (int i = 0; i < std::min(n, 26); ++i) values.emplace_back(average[i]);
      std::vector<std::string> records;
      sys::Write_Format_Records(records, "(i4,31f10.4)", values);
      std::string line;
      for (const auto& r : records) line += (line.empty() ? "" : "\n") + r;
      Log_Line(*fileav, line);
    }
    if (c.threshold > mean_cost) {
      local = true;
      break;
    }
    if (percent <= c.accept) break;
    if (c.nalgor == 0 || c.nalgor == 1) {
      bool converged = true;
      for (int i = 0; i < n; ++i)
        if (vs.step[i] > std::fabs(average[i] * c.accept * 0.01f)) converged = false;
      if (converged) break;
      for (int i = 0; i < n; ++i) {
        const float ratio = static_cast<float>(accepted[i]) / measured;
        if (ratio > 0.6f) {
          vs.step[i] *= 1.0f + 2.0f * (ratio - 0.6f) / 0.4f;
        } else if (ratio < 0.4f) {
          vs.step[i] /= 1.0f + 2.0f * (0.4f - ratio) / 0.4f;
        }
        vs.step[i] = std::min(vs.step[i], vs.high[i] - vs.low[i]);
      }
    }
    accepted.fill(0);
  }
  if (local) {
    Both(ipr, Fmt("(a,f8.2,a,f8.2)", " => Local Optimization of the best configuration because <Cost> = ", mean_cost,
                  " is less than threshold ", c.threshold));
    Local_Optimization(model, n, std::span<float>(vs.best_conf.data(), n), best, vs.low, vs.high, vs.bcond);
    Both(ipr, Fmt("(a,f8.2)", " => Final configuration locally optimized. Final cost: ", best));
    vs.state = vs.best_conf;
    vs.cost = best;
    Write_Scene(fst, vs.best_conf, best);
  }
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

// ---- Multi-configuration engines ------------------------------------------------------------------------------

namespace {

struct Multi_Work {
  std::array<Anneal_Vector, Anneal_Max_Configurations> w{}, sum{}, sum2{}, mean{}, sd{};
  std::array<std::array<int, Anneal_Max_Parameters>, Anneal_Max_Configurations> accepted{};
  std::array<float, Anneal_Max_Configurations> current{}, average{}, percent{}, accumulated{};
  std::array<double, Anneal_Max_Configurations> sum_cost{};
  std::array<int, Anneal_Max_Configurations> n_accepted{};
  std::array<bool, Anneal_Max_Configurations> dead{};
  std::array<bool, Anneal_Max_Configurations> measured{};  // statistics taken at the last temperature
};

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
  const int n = vs.npar, nc = vs.nconf;
  const int nmc = c.nm_cycl - c.num_therm;
  const std::string name(quellix::strings::Trim_Right(c.cost_function_name));
  if (fileav) Log_Header(*fileav, c, n, vs.par_name);
  auto work = std::make_unique<Multi_Work>();
  Multi_Work& k = *work;

  float range_sum = 0;
  for (int i = 0; i < n; ++i) range_sum += vs.high[i] - vs.low[i];
  const float mean_range = range_sum / n;
  float floor_step = 2.0f * mean_range;
  if (c.nalgor == 0) {
    for (int j = 0; j < nc; ++j)
      for (int i = 0; i < n; ++i) vs.step[j][i] = vs.high[i] - vs.low[i];
    floor_step = 0.5f * mean_range;
  }
  for (int j = 0; j < nc; ++j) {
    for (int i = 0; i < n; ++i) {
      float v = vs.best_conf[i];
      if (c.initconfig != 1 && vs.code[i] == 1) v = vs.low[i] + Anneal_Random() * (vs.high[i] - vs.low[i]);
      k.w[j][i] = v;
      vs.state[j][i] = v;
    }
  }
  float best = 0;
  int best_j = 0;
  for (int j = 0; j < nc; ++j) {
    model(k.w[j], k.current[j]);
    vs.cost[j] = k.current[j];
    if (j == 0 || (std::isfinite(k.current[j]) && (!std::isfinite(best) || k.current[j] < best))) {
      best = k.current[j];
      best_j = j;
    }
  }
  vs.best_conf = k.w[best_j];
  vs.sigma.fill(0.0f);

  Listing(ipr, "");
  Listing(ipr, " ---- MultiConfiguration Simulated Annealing to minimize General Cost Functions ----");
  Listing(ipr, "     Cost-function name:  " + name);
  Listing(ipr, "");
  Console("");
  Console(" ---- MultiConfiguration Simulated Annealing to minimize General Cost Functions ----");
  Console("");
  for (int j = 0; j < nc; ++j)
    Both(ipr, Fmt("(a,i2,a,e12.5)", " => Initial configuration cost(", j + 1, "): ", k.current[j]));
  Both(ipr, " => Initial Best configuration state vector: ");
  for (int i = 0; i < n; ++i) Both(ipr, Fmt("(i6,a,f16.5)", i + 1, vs.par_name[i], vs.best_conf[i]));

  const auto new_best = [&](int j, const Anneal_Vector& v, float cost) {
    best = cost;
    best_j = j;
    vs.best_conf = v;
    Write_Scene(fst, vs.best_conf, best);
  };
  const auto optimise = [&](int j, Anneal_Vector& start, float& cost) {
    Local_Optimization(model, n, std::span<float>(start.data(), n), cost, vs.low, vs.high, vs.bcond);
    vs.state[j] = start;
    vs.cost[j] = cost;
    k.current[j] = cost;
  };

  float temperature = c.T_ini / c.anneal;
  long long evaluations = 0;
  for (int nt = 1; nt <= c.num_temps; ++nt) {
    temperature *= c.anneal;
    for (int j = 0; j < nc; ++j) {
      k.n_accepted[j] = 0;
      k.sum_cost[j] = 0;
      k.sum[j].fill(0.0f);
      k.sum2[j].fill(0.0f);
    }
    const std::string head = Fmt("(a,f9.5,a,i5,a,i8)", "  => New Temp:", temperature, "  NT: ", nt,
                                 "       Number of function evaluations:", static_cast<long long>(evaluations));
    Console(head);
    Listing(ipr, "");
    Listing(ipr, head);
    for (int j = 0; j < nc; ++j) {
      if (k.dead[j]) continue;
      for (int m = 1; m <= c.nm_cycl; ++m) {
        for (int i = 0; i < n; ++i) {
          if (vs.code[i] == 0) continue;
          vs.state[j][i] = Trial_Value(k.w[j][i], vs.step[j][i], vs.low[i], vs.high[i], vs.bcond[i]);
          float trial = 0;
          model(vs.state[j], trial);
          ++evaluations;
          if (!Metropolis(trial, k.current[j], temperature)) {
            vs.state[j][i] = k.w[j][i];
            continue;
          }
          k.current[j] = trial;
          k.w[j][i] = vs.state[j][i];
          if (trial < best || !std::isfinite(best)) new_best(j, k.w[j], trial);
          if (m > c.num_therm) {
            ++k.accepted[j][i];
            ++k.n_accepted[j];
            k.sum_cost[j] += trial;
          }
        }
        if (m > c.num_therm) {
          for (int i = 0; i < n; ++i) {
            k.sum[j][i] += k.w[j][i];
            k.sum2[j][i] += k.w[j][i] * k.w[j][i];
          }
        }
      }
    }
    for (int j = 0; j < nc; ++j) vs.cost[j] = k.current[j];
    const bool fourth = nt % 4 == 0;
    if (fourth)
      for (int j = 0; j < nc; ++j) k.accumulated[j] /= 3.0f;
    std::array<float, Anneal_Max_Configurations> mean_step{};
    k.measured.fill(false);
    for (int j = 0; j < nc; ++j) {
      if (k.dead[j]) continue;
      k.measured[j] = true;
      if (k.n_accepted[j] == 0) {
        k.n_accepted[j] = 1;
        k.average[j] = k.current[j];
      } else {
        k.average[j] = static_cast<float>(k.sum_cost[j] / k.n_accepted[j]);
      }
      k.percent[j] = 100.0f * static_cast<float>(k.n_accepted[j]) / (static_cast<float>(n) * nmc);
      float step_sum = 0;
      for (int i = 0; i < n; ++i) {
        k.mean[j][i] = k.sum[j][i] / nmc;
        k.sd[j][i] = std::sqrt(std::fabs(k.sum2[j][i] / nmc - k.mean[j][i] * k.mean[j][i]));
        step_sum += vs.step[j][i];
      }
      mean_step[j] = step_sum / n;
      if (local_opt && j == best_j) vs.sigma = k.sd[j];
      Both(ipr,
           Fmt("(a,i4,a,f8.3,a,i2,a,f8.3,a,e14.7,a,e14.7)", "     Conf:", j + 1, "  (%Acc):", k.percent[j], "  <Step(",
               j + 1, ")>:", mean_step[j], "  <" + name + ">:", k.average[j], "  -> Current Cost:", k.current[j]));
      Listing(ipr, Fmt("(a,i10)", "     Num-Cost-Evaluations: ", static_cast<long long>(evaluations)));
      if (k.percent[j] <= c.accept) {
        k.dead[j] = true;
        Both(ipr, Fmt("(a,i3,a)", " => Configuration #", j + 1, " converged => dead in the algorithm!"));
      }
      if (fourth && std::fabs(k.accumulated[j] - k.average[j]) < 0.2f && mean_step[j] < floor_step) {
        k.dead[j] = true;
        if (local_opt) {
          float cost = k.average[j];
          Anneal_Vector start = k.mean[j];
          optimise(j, start, cost);
          Both(ipr,
               Fmt("(a,i3,a,f8.2)", " => Configuration #", j + 1,
                   " do not change anymore => dead in the algorithm after local optimization! Final cost: ", cost));
          if (std::isfinite(cost) && cost < best) {
            Both(ipr, " => It becomes the best configuration for the moment!");
            vs.sigma = k.sd[j];
            new_best(j, start, cost);
          }
        } else {
          Both(ipr, Fmt("(a,i3,a)", " => Configuration #", j + 1, " do not change anymore => dead in the algorithm!"));
        }
      }
      for (int q = j + 1; q < nc; ++q) {
        if (k.dead[q]) continue;
        float dist = 0, spread = 0;
        for (int i = 0; i < n; ++i) {
          dist += std::fabs(k.mean[j][i] - k.mean[q][i]);
          spread += k.sd[j][i] + k.sd[q][i];
        }
        spread *= 0.5f;
        if (dist < std::min(0.2f, spread)) {
          k.dead[q] = true;
          Both(ipr, Fmt("(a,i3,a,i3)", " => Configuration #", q + 1, " dead, because it is equal to Configuration #",
                        j + 1));
        }
      }
      if (local_opt && c.threshold > k.average[j] && !k.dead[j]) {
        Both(ipr, Fmt("(a,i3,a,f8.2)", " => Local Optimization of Configuration #", j + 1,
                      "   Average Cost: ", k.average[j]));
        Anneal_Vector start;
        float cost;
        if (k.average[j] > k.current[j]) {
          start = k.w[j];
          cost = k.current[j];
        } else {
          start = k.mean[j];
          cost = k.average[j];
        }
        optimise(j, start, cost);
        k.dead[j] = true;
        Both(ipr, Fmt("(a,i3,a,f8.2)", " => Configuration #", j + 1,
                      " dead, because it has been locally optimized (cost < Threshold). Final cost: ", cost));
        if (std::isfinite(cost) && cost < best) {
          Both(ipr, " => It becomes the best configuration for the moment!");
          vs.sigma = k.sd[j];
          new_best(j, start, cost);
        }
      }
    }
    if (fileav) {
      std::vector<sys::Format_Value> values{nt, temperature, best};
      for (int i = 0; i < std::min(n, 29); ++i) values.emplace_back(vs.best_conf[i]);
      std::vector<std::string> records;
      sys::Write_Format_Records(records, "(i4,32f10.4)", values);
      Log_Line(*fileav, records.empty() ? std::string() : records.front());
    }
    bool living = false;
    for (int j = 0; j < nc; ++j) living = living || !k.dead[j];
    if (!living) {
      Both(ipr, " => Convergence reached, look the list of configurations");
      break;
    }
    if (c.nalgor == 0 || c.nalgor == 1) {
      for (int j = 0; j < nc; ++j) {
        if (k.dead[j]) continue;
        bool small = true;
        for (int i = 0; i < n; ++i)
          if (vs.step[j][i] > std::fabs(k.mean[j][i]) * c.accept / 100.0f) small = false;
        // A configuration whose steps are all small keeps them; the others are still adjusted.
        if (small) continue;
        for (int i = 0; i < n; ++i) {
          const float ratio = static_cast<float>(k.accepted[j][i]) / nmc;
          if (ratio > 0.6f) {
            vs.step[j][i] *= 1.0f + 2.0f * (ratio - 0.6f) / 0.4f;
          } else if (ratio < 0.4f) {
            vs.step[j][i] /= 1.0f + 2.0f * (0.4f - ratio) / 0.4f;
          }
          vs.step[j][i] = std::min(vs.step[j][i], vs.high[i] - vs.low[i]);
        }
      }
    }
    for (int j = 0; j < nc; ++j) k.accepted[j].fill(0);
    if (fourth) {
      k.accumulated.fill(0.0f);
    } else {
      for (int j = 0; j < nc; ++j) k.accumulated[j] += k.average[j];
    }
  }
  model(vs.best_conf, best);
  Console("");
  Console(" => Best configuration found by Simulated Annealing (Sigma of the last Montecarlo Cycles):");
  Listing(ipr, "");
  Listing(ipr, "      => Best configuration found by Simulated Annealing (Sigma of the last Montecarlo Cycles):");
  Listing(ipr, "");
  const std::string line =
      local_opt ? Fmt("(a,f16.4,a,i2)", " -> Best Solution Cost (before eventual local optimization) = ", best,
                      " :: from configuration: ", best_j + 1)
                : Fmt("(a,f16.4,a)", " -> Best Solution Cost (before eventual local optimization)= ", best, " :: ");
  Console(line);
  Listing(ipr, "");
  Listing(ipr, line);
  Console(" -> Configuration parameters :");
  Listing(ipr, " -> Configuration parameters :");
  Listing(ipr, "");
  for (int i = 0; i < n; ++i) {
    // Without statistics of the best configuration at the last temperature its deviations are 0.
    const float sigma = local_opt ? vs.sigma[i] : (k.measured[best_j] ? k.sd[best_j][i] : 0.0f);
    const std::string row = Fmt("(i6,a,2f16.5)", i + 1, "  " + vs.par_name[i], vs.best_conf[i], sigma);
    Listing(ipr, row);
    Console(row);
  }
}

}  // namespace

void SimAnneal_MultiConf(const Anneal_Cost_Function& model, Anneal_Conditions_Type& c,
                         Anneal_MultiState_Vector_Type& vs, int ipr, std::optional<std::string_view> fileav,
                         std::optional<std::string_view> fst) {
  Multi_Engine(model, c, vs, ipr, fileav, fst, false);
}

void SimAnneal_MultiConf_LocalOpt(const Anneal_Cost_Function& model, Anneal_Conditions_Type& c,
                                  Anneal_MultiState_Vector_Type& vs, int ipr, std::optional<std::string_view> fileav,
                                  std::optional<std::string_view> fst) {
  Multi_Engine(model, c, vs, ipr, fileav, fst, true);
}

}  // namespace varcosin

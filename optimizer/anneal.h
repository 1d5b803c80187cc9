// The simulated-annealing module of the optimizer: the conditions of a run and the state vectors
// of single- and multi-configuration runs, the SIM_ANN block reader, the checks, the boundary
// rule, the listings, the random generator, the single-configuration engine with its local
// optimisation, and the two multi-configuration engines.
//
// Parameters are numbered from 0 in the arrays; the listings number them from 1.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "structures/structure_file_frame.h"

namespace varcosin {

inline constexpr int Anneal_Max_Parameters = 1024;
inline constexpr int Anneal_Max_Configurations = 30;

struct Anneal_Conditions_Type {
  float T_ini = 5.0f;
  float anneal = 0.9f;
  float accept = 0.01f;
  float threshold = 0.0f;
  int initconfig = 0;
  int nalgor = 0;
  int nm_cycl = 0;
  int num_temps = 1;
  int num_therm = 0;
  int num_conf = 1;
  std::string cost_function_name = " Unnamed Cost Function";  // [60]
  int seed = 0;
  // The SEEDVAL line when its seed could not be read as an integer (nan, 2147483648, a word): the
  // seed is then 0, one from the clock, and the run says so.
  std::string seed_unread;
  // The THRESHOLD line when its value could not be read as a number (a word): the threshold is
  // then 25, and the run says so.
  std::string threshold_unread;
};

using Anneal_Vector = std::array<float, Anneal_Max_Parameters>;

struct Anneal_State_Vector_Type {
  int npar = 0;
  std::array<int, Anneal_Max_Parameters> code{};
  std::array<int, Anneal_Max_Parameters> bcond{};
  Anneal_Vector state{}, step{}, low{}, high{}, best_conf{};
  float cost = 0.0f;
  std::array<std::string, Anneal_Max_Parameters> par_name{};  // [15], right-adjusted
};

struct Anneal_MultiState_Vector_Type {
  int npar = 0;
  int nconf = 0;
  std::array<int, Anneal_Max_Parameters> code{};
  std::array<int, Anneal_Max_Parameters> bcond{};
  std::array<Anneal_Vector, Anneal_Max_Configurations> state{}, step{};  // one vector per configuration
  std::array<float, Anneal_Max_Configurations> cost{};
  Anneal_Vector low{}, high{}, best_conf{}, sigma{};
  std::array<std::string, Anneal_Max_Parameters> par_name{};
};

// The cost callback: the first npar entries of the vector are the parameters; returns the cost.
using Anneal_Cost_Function = std::function<void(std::span<const float> v, float& cost)>;

// ---- Module error state ------------------------------------------------------------------------
inline int Err_Anneal = 0;
inline std::string Err_Anneal_Mess;  // [150]

// ---- Conditions and vectors --------------------------------------------------------------------
void Set_Anneal_Conditions(const quellix::structures::File_Lines_Type& file_lines, Anneal_Conditions_Type& c);
void Check_Anneal_State_Vector(Anneal_Conditions_Type& c, Anneal_State_Vector_Type& vs);
void Check_Anneal_MultiState_Vector(Anneal_Conditions_Type& c, Anneal_MultiState_Vector_Type& vs);
// bounds: entry i holds (lower limit, upper limit, step) of parameter i; names of 20 characters.
void Set_Anneal_State_Vector(int npar, std::span<const int> bcond, std::span<const std::array<float, 3>> bounds,
                             std::span<const std::string> names, std::span<const float> values,
                             Anneal_State_Vector_Type& vs, std::span<const int> codes = {});
void Set_Anneal_MultiState_Vector(int npar, int nconf, std::span<const int> bcond,
                                  std::span<const std::array<float, 3>> bounds, std::span<const std::string> names,
                                  std::span<const float> values, Anneal_MultiState_Vector_Type& vs,
                                  std::span<const int> codes = {});
// Hard limits clamp; periodic values are brought into [low, high) modulo the width.
void Apply_Anneal_Boundaries(int n, std::span<float> v, std::span<const float> low, std::span<const float> high,
                             std::span<const int> bcond);
// The value of one parameter under the boundary rule (periodic: modulo the width).
float Wrap_Periodic(float x, float low, float high);

void Write_Anneal_Conditions(int unit, const Anneal_Conditions_Type& c);
void Write_Anneal_State_Vector(int unit, const Anneal_State_Vector_Type& vs, std::string_view title);
void Write_Anneal_MultiState_Vector(int unit, const Anneal_MultiState_Vector_Type& vs, std::string_view title,
                                    bool costs = false);

// ---- Random numbers ----------------------------------------------------------------------------
// First element 0: seeded from the clock; otherwise from the array.
void Set_Anneal_Random_Seed(std::span<const int> seed);
// A uniform real in [0, 1).
float Anneal_Random();

// ---- Engines -----------------------------------------------------------------------------------
// The viewer request, when given, is handed to the scene-file writer at each new best
// configuration (the writer installed with Set_Anneal_Scene_Writer).
using Anneal_Scene_Writer = std::function<void(std::string_view request, std::span<const float> v, float cost)>;
void Set_Anneal_Scene_Writer(Anneal_Scene_Writer writer);

void Simanneal_Gen(const Anneal_Cost_Function& model, Anneal_Conditions_Type& c, Anneal_State_Vector_Type& vs, int ipr,
                   std::optional<std::string_view> fileav = std::nullopt,
                   std::optional<std::string_view> fst = std::nullopt);
void Local_Optimization(const Anneal_Cost_Function& model, int n, std::span<float> x, float& f,
                        std::span<const float> low, std::span<const float> high, std::span<const int> bcond);
void SimAnneal_MultiConf(const Anneal_Cost_Function& model, Anneal_Conditions_Type& c,
                         Anneal_MultiState_Vector_Type& vs, int ipr,
                         std::optional<std::string_view> fileav = std::nullopt,
                         std::optional<std::string_view> fst = std::nullopt);
void SimAnneal_MultiConf_LocalOpt(const Anneal_Cost_Function& model, Anneal_Conditions_Type& c,
                                  Anneal_MultiState_Vector_Type& vs, int ipr,
                                  std::optional<std::string_view> fileav = std::nullopt,
                                  std::optional<std::string_view> fst = std::nullopt);

}  // namespace varcosin

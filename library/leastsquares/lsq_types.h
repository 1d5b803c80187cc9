// The least-squares module's records: the settings of a fit, the parameter set with its mapping
// onto free parameters, the module data kept from the last fit and the model callback shapes.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "system/error_state.h"
#include "system/one_based.h"

namespace quellix::leastsquares {

// Capacity of every per-parameter array and of the module matrices.
inline constexpr int Max_Free_Parameters = 3000;
// Length of a parameter name.
inline constexpr std::size_t Parameter_Name_Length = 40;

// Settings and status of one fit.
struct LSQ_Control_Type {
  bool box_constraints = false;  // fix parameters that leave the drift band (Marquardt fits)
  bool converged = false;        // output: a convergence test was met
  int corr_limit = 50;           // correlation threshold of the listings, percent
  int n_function_calls = 0;      // kept by the caller's model routine
  int n_jacobian_calls = 0;
  int max_cycles = 0;      // LM: most model evaluations; Marquardt: cycles
  int n_free = 0;          // free parameters n, 1 <= n <= observations
  int user_option = 0;     // 1: Marquardt fits weight by 1 / calculated value
  int print_interval = 0;  // > 0: print calls every print_interval iterations
  float tolerance = 0.0f;
  float max_drift_percent = 0.0f;
};

// The model parameters of a fit (model parameter i at index i - 1); the coded ones are free.
struct LSQ_Parameter_Set_Type {
  int n_par = 0;
  // false: each non-zero code is one free parameter in order of appearance; true: the code is
  // the free-parameter number, shared by several parameters each moving by its multiplier.
  bool compact_codes = false;
  std::vector<float> multiplier = std::vector<float>(Max_Free_Parameters, 0.0f);
  std::vector<float> value = std::vector<float>(Max_Free_Parameters, 0.0f);
  std::vector<float> sigma = std::vector<float>(Max_Free_Parameters, 0.0f);
  std::vector<float> derivative = std::vector<float>(Max_Free_Parameters, 0.0f);
  std::vector<std::int16_t> code = std::vector<std::int16_t>(Max_Free_Parameters, 0);
  std::vector<std::string> par_name = std::vector<std::string>(Max_Free_Parameters);
};

// Makes a module matrix, Max_Free_Parameters square (column-major, indices from 1) and zero, on its
// first use; a matrix already made keeps its values. Each takes 36 MB, made once and kept for the
// program's life, so a program that never fits never holds them.
inline void Ensure_Module_Matrix(Table2<float>& matrix) {
  if (matrix.values.empty()) matrix.Resize(Max_Free_Parameters, Max_Free_Parameters);
}

// Module data: the error state and the results of the last fit.
inline bool LSQ_Error_Flag = false;
inline std::string LSQ_Error_Message;
inline Table2<float> Curvature_Matrix;    // J^T J of the last fit, leading n x n block
inline Table2<float> Correlation_Matrix;  // its normalised inverse or the correlations
// Free-parameter names (free parameter j at j - 1) and, per model parameter, the current value
// and the last shift during a Marquardt fit.
inline std::vector<std::string> Free_Parameter_Names(Max_Free_Parameters);
inline std::vector<float> Current_Parameter_Values(Max_Free_Parameters, 0.0f);
inline std::vector<float> Parameter_Shifts(Max_Free_Parameters, 0.0f);

// Sets the leading n x n block of Correlation_Matrix to the identity: what a fit leaves there
// when its matrix could not be inverted, so that no listing reads LU factors as correlations.
void Reset_Correlation_Block(int n);

inline void Set_LSQ_Error(std::string_view text) { Set_Error(LSQ_Error_Flag, LSQ_Error_Message, text); }

// Model callbacks: m observations, n free parameters; x has n values, fvec m weighted
// residuals, fjac m x n column-major with leading dimension m. iflag 1: compute fvec; 2: compute
// fjac; 0: a print call. The routine sets iflag negative to stop the fit.
using Model_Jacobian_Routine = std::function<void(int m, int n, std::span<const float> x, std::span<float> fvec,
                                                  std::span<float> fjac, int& iflag)>;
using Model_Residual_Routine =
    std::function<void(int m, int n, std::span<const float> x, std::span<float> fvec, int& iflag)>;

// The free parameters of a parameter set by its mapping: x (free parameter j at j - 1) from the values,
// and their names into Free_Parameter_Names. Returns n, or 0 when no parameter is free, when n
// exceeds the capacity of x or Max_Free_Parameters, or (compact codes) when a number 1..n
// carries no code; n is the count of non-zero codes or the largest code.
int Map_Free_Parameters(const LSQ_Parameter_Set_Type& set, std::span<float> x);

// Writes fitted free values x and sigmas sx (n each) back into the set: directly (plain
// codes), or start value + multiplier (x - x_start) and multiplier sx (compact codes);
// sigma 0 for fixed parameters. `start` holds the set's values at the start of the fit and
// x_start the free values mapped from them.
void Store_Free_Parameters(LSQ_Parameter_Set_Type& set, std::span<const float> start, std::span<const float> x_start,
                           std::span<const float> x, std::span<const float> sx);

}  // namespace quellix::leastsquares

// Random deviates: the uniform source, the module's error state and the common distributions.
//
// Every routine that checks its parameters clears the error state on entry and, on a bad
// parameter, sets it and returns without writing its result. Routines with a `first` argument
// keep a set-up derived from their parameters: first = true derives it, first = false reuses
// it (the parameters must then be those of the last call with first = true).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "system/error_state.h"

namespace quellix::random {

inline bool Random_Error_Flag = false;
inline std::string Random_Error_Message;

inline void Reset_Random_Error() { Clear_Error(Random_Error_Flag, Random_Error_Message); }

// ---- Uniform source --------------------------------------------------------------------------
// Number of 32-bit integers in the uniform generator's seed.
int Random_Seed_Size();
// Seeds the uniform generator with Random_Seed_Size() integers (fewer are padded, more ignored).
void Set_Random_Seed(const std::vector<int>& seed);
// One uniform deviate u with 0 <= u < 1, single precision.
float Random_Uniform();
// Asks for the seed integers on the console (input unit, output unit) and seeds the generator.
void Seed_Random_Numbers(int input_unit = 5, int output_unit = 6);

// ---- Permutation, normal, exponential and gamma family ---------------------------------------
// A random permutation of 1..n in order[0..n-1].
void Draw_Random_Order(std::vector<int>& order, int n);
void Draw_Normal_Deviate(float& result);
void Draw_Exponential_Deviate(float& result);
void Draw_Gamma_Deviate(float s, bool first, float& result);
void Draw_Gamma_Deviate_Large(float s, bool first, float& result);
void Draw_Gamma_Deviate_Small(float s, bool first, float& result);
void Draw_Chi_Square_Deviate(int ndf, bool first, float& result);

// ---- Counting distributions ------------------------------------------------------------------
void Draw_Poisson_Deviate(float mean, int& count);
// A Poisson count of any mean single precision holds, as a real: the count of Draw_Poisson_Deviate
// (the same draws) for a mean below 2^30, else the normal approximation mean + z sqrt(mean)
// rounded, which an int would not hold (from 2^31 on it came out 0). Negative, infinite or
// undefined means are refused as there.
void Draw_Poisson_Count(float mean, double& count);
void Draw_Poisson_By_Product(float mean, int& count);
void Draw_Poisson_Normal_Approx(float mean, int method, int form, int& count);
void Draw_Normal_By_Method(int method, float& z);
void Calc_Binomial_Probability(int n, float p, int r, float& prob);
void Log_Gamma(double x, double& value);
void Draw_Binomial_Deviate_Modal(int n, float p, bool first, int& count);
void Draw_Binomial_Deviate(int n, float pp, bool first, int& count);
void Draw_Negative_Binomial_Deviate(float sk, float p, int& count);

// ---- Other continuous distributions ----------------------------------------------------------
void Draw_Beta_Deviate(float aa, float bb, bool first, float& result);
void Draw_T_Deviate(int m, float& result);
void Draw_Cauchy_Deviate(float& result);
void Draw_Weibull_Deviate(float a, float& result);
void Draw_Inverse_Gaussian_Deviate(float h, float b, bool first, float& result);
// cov and factor are packed triangles of n(n+1)/2 elements; ier = 1 when cov is not positive
// definite.
void Draw_Multivariate_Normal(int n, const std::vector<float>& mean, const std::vector<float>& cov,
                              std::vector<float>& factor, bool first, std::vector<float>& x, int& ier);
void random_von_Mises(float k, bool first, float& result);
// Integral of exp(k cos x) from a to b by six-point Gauss-Legendre.
void Integrate_Exp_Cos(float a, float b, float& result, double k);

}  // namespace quellix::random

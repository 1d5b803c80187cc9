// The single-peak models' residuals and Jacobian through their shared residual callback, as one
// Levenberg-Marquardt iteration asks for them: 50 peaks over 5 000 points, constant wavelength
// (K-alpha doublet, with and without asymmetry) and time of flight (back-to-back exponentials
// with a Gaussian, and with a pseudo-Voigt whose mixing is refined).
#include <benchmark/benchmark.h>

#include <vector>

#include "cw_peak_model.h"
#include "tof_peak_model.h"

namespace {

constexpr int Points = 5000, Peaks = 50;

vistrell::LSQ_State_Vector_Type Prepare(bool asymmetry) {
  vistrell::CW_Fit_Model& f = vistrell::CW_Fit();
  f.bkg_x = {20.0f, 45.0f, 70.0f};
  f.lambda_ratio = 1.54439f / 1.540599f;
  f.doublet = true;
  f.asymmetry = asymmetry;
  f.single_parameter = false;
  vistrell::LSQ_State_Vector_Type vs;
  vs.n_par = 9 + 3 + 4 * Peaks;
  const float globals[] = {0.5f,
                           asymmetry ? 0.02f : 0.0f,
                           asymmetry ? 0.015f : 0.0f,
                           0.01f,
                           -0.005f,
                           0.003f,
                           0.001f,
                           0.3f,
                           0.002f,
                           100.0f,
                           120.0f,
                           90.0f};
  for (int p = 0; p < 12; ++p) vs.value[p] = globals[p];
  for (int j = 0; j < Peaks; ++j) {
    const std::size_t b = 12 + 4 * j;
    vs.value[b] = 21.0f + 0.97f * static_cast<float>(j);
    vs.value[b + 1] = 40.0f;
  }
  for (int p = 0; p < vs.n_par; ++p) vs.code[p] = 1;
  f.x.resize(Points);
  f.y_obs.assign(Points, 100.0f);
  f.sigma.assign(Points, 10.0f);
  for (int i = 0; i < Points; ++i) f.x[i] = 20.0f + 0.01f * static_cast<float>(i);
  // No progress lines: every evaluation counts as no improvement.
  f.lowest_chi2 = -1.0f;
  return vs;
}

void BM_CW_Residuals(benchmark::State& state) {
  auto vs = Prepare(state.range(0) != 0);
  const int n = vs.n_par;
  std::vector<float> x(vs.value.begin(), vs.value.begin() + n), fvec(Points);
  for (auto _ : state) {
    int iflag = 1;
    vistrell::CW_Fit_Residuals(vs, Points, n, x, fvec, {}, iflag);
    benchmark::DoNotOptimize(fvec.data());
  }
}
BENCHMARK(BM_CW_Residuals)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_CW_Jacobian(benchmark::State& state) {
  auto vs = Prepare(state.range(0) != 0);
  const int n = vs.n_par;
  std::vector<float> x(vs.value.begin(), vs.value.begin() + n), fvec(Points),
      fjac(static_cast<std::size_t>(Points) * n);
  for (auto _ : state) {
    int iflag = 2;
    vistrell::CW_Fit_Residuals(vs, Points, n, x, fvec, fjac, iflag);
    benchmark::DoNotOptimize(fjac.data());
  }
}
BENCHMARK(BM_CW_Jacobian)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Time of flight: peaks 950 microseconds apart from 11 000 on, points every 10 from 10 000; the
// widths grow with d as the instrument's sigma terms give them. With `lorentzian` the mixing
// (global and per peak) is refined, else it stays 0 and the profile is Gaussian.
vistrell::LSQ_State_Vector_Type Prepare_TOF(bool lorentzian) {
  vistrell::TOF_Fit_Model& f = vistrell::TOF_Fit();
  f.bkg_x = {10000.0f, 35000.0f, 60000.0f};
  f.d2tof = 5000.0f;
  vistrell::LSQ_State_Vector_Type vs;
  const int nb = static_cast<int>(f.bkg_x.size());
  vs.n_par = 6 + nb + 6 * Peaks;
  const float globals[] = {0.05f, 0.02f, 0.5f, 10.0f, 4.0f, lorentzian ? 0.3f : 0.0f, 100.0f, 120.0f, 90.0f};
  for (int p = 0; p < 6 + nb; ++p) vs.value[p] = globals[p];
  for (int j = 0; j < Peaks; ++j) {
    const std::size_t b = 6 + nb + 6 * j;
    vs.value[b] = 11000.0f + 950.0f * static_cast<float>(j);
    vs.value[b + 1] = 5000.0f;
  }
  for (int p = 0; p < vs.n_par; ++p) vs.code[p] = 1;
  if (!lorentzian) {
    vs.code[5] = 0;
    for (int j = 0; j < Peaks; ++j) vs.code[6 + nb + 6 * j + 5] = 0;
  }
  f.x.resize(Points);
  f.y_obs.assign(Points, 100.0f);
  f.sigma.assign(Points, 10.0f);
  for (int i = 0; i < Points; ++i) f.x[i] = 10000.0f + 10.0f * static_cast<float>(i);
  f.lowest_chi2 = -1.0f;
  return vs;
}

// The values of the free parameters, as the fit hands them to the callback.
std::vector<float> Free_Values(const vistrell::LSQ_State_Vector_Type& vs) {
  std::vector<float> x;
  for (int p = 0; p < vs.n_par; ++p)
    if (vs.code[p] != 0) x.push_back(vs.value[p]);
  return x;
}

void BM_TOF_Residuals(benchmark::State& state) {
  auto vs = Prepare_TOF(state.range(0) != 0);
  const std::vector<float> x = Free_Values(vs);
  const int n = static_cast<int>(x.size());
  std::vector<float> fvec(Points);
  for (auto _ : state) {
    int iflag = 1;
    vistrell::TOF_Fit_Residuals(vs, Points, n, x, fvec, {}, iflag);
    benchmark::DoNotOptimize(fvec.data());
  }
}
BENCHMARK(BM_TOF_Residuals)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_TOF_Jacobian(benchmark::State& state) {
  auto vs = Prepare_TOF(state.range(0) != 0);
  const std::vector<float> x = Free_Values(vs);
  const int n = static_cast<int>(x.size());
  std::vector<float> fvec(Points), fjac(static_cast<std::size_t>(Points) * n);
  for (auto _ : state) {
    int iflag = 2;
    vistrell::TOF_Fit_Residuals(vs, Points, n, x, fvec, fjac, iflag);
    benchmark::DoNotOptimize(fjac.data());
  }
}
BENCHMARK(BM_TOF_Jacobian)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

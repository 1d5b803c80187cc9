// The constant-wavelength peak model's residuals and Jacobian: 50 peaks (K-alpha doublet,
// asymmetry) over 5 000 points, as one Levenberg-Marquardt iteration asks for them.
#include <benchmark/benchmark.h>

#include <vector>

#include "cw_peak_model.h"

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
  const float globals[] = {0.5f, asymmetry ? 0.02f : 0.0f, asymmetry ? 0.015f : 0.0f, 0.01f, -0.005f, 0.003f,
                           0.001f, 0.3f, 0.002f, 100.0f, 120.0f, 90.0f};
  for (int p = 0; p < 12; ++p) vs.value[static_cast<std::size_t>(p)] = globals[p];
  for (int j = 0; j < Peaks; ++j) {
    const std::size_t b = static_cast<std::size_t>(12 + 4 * j);
    vs.value[b] = 21.0f + 0.97f * static_cast<float>(j);
    vs.value[b + 1] = 40.0f;
  }
  for (int p = 0; p < vs.n_par; ++p) vs.code[static_cast<std::size_t>(p)] = 1;
  f.x.resize(Points);
  f.y_obs.assign(Points, 100.0f);
  f.sigma.assign(Points, 10.0f);
  for (int i = 0; i < Points; ++i) f.x[static_cast<std::size_t>(i)] = 20.0f + 0.01f * static_cast<float>(i);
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
      fjac(static_cast<std::size_t>(Points) * static_cast<std::size_t>(n));
  for (auto _ : state) {
    int iflag = 2;
    vistrell::CW_Fit_Residuals(vs, Points, n, x, fvec, fjac, iflag);
    benchmark::DoNotOptimize(fjac.data());
  }
}
BENCHMARK(BM_CW_Jacobian)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

// Stacking-faults refinement: the calculated pattern with a six-term Chebyshev background and two
// background patterns, and the weighted residuals, on 10000 observed points (one evaluation of
// the least-squares fit after the spectrum).
#include <benchmark/benchmark.h>

#include <vector>

#include "engine_state.h"
#include "layer_stack_model.h"
#include "observed_data.h"
#include "pattern_residuals.h"

using namespace stavel;

static void BM_Calc_Pattern_And_Residuals(benchmark::State& state) {
  const int n = 10000;
  Reset_Engine();
  Reset_Layer_Stack_Model();
  Reset_Observed_Data();
  quellix::patterns::Allocate_Diffraction_Pattern(Observed.exp_pattern, n);
  auto& p = Observed.exp_pattern;
  for (int i = 0; i < n; ++i) {
    p.x[i] = 10.0f + 0.01f * i;
    p.y[i] = 100.0f + static_cast<float>(i % 50);
    p.sigma[i] = p.y[i];
    Eng.brd_spectrum[i + 1] = 0.01 * (i % 37);
  }
  Model.ScaleF = 1000.0f;
  Model.bgr_cheb = true;
  Model.n_cheb = 6;
  for (int k = 1; k <= 6; ++k) Model.cheb_coeff[k] = 10.0f / k;
  Model.n_bgr_patt = 2;
  Model.bgr_scale[1] = 0.5f, Model.bgr_scale[2] = 0.25f;
  Observed.bgr_int.Resize(n, 2, 3.0f);
  std::vector<float> fvec(n);
  float chi2 = 0, r = 0;
  for (auto _ : state) {
    Calc_Pattern_And_Residuals(p, fvec, chi2, r);
    benchmark::DoNotOptimize(chi2);
  }
}
BENCHMARK(BM_Calc_Pattern_And_Residuals);

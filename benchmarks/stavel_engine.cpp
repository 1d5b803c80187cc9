// Stacking-faults engine: the intensity at one point and the integral over one l interval for
// ten layer types (100 transitions), infinite and of 1000 layers, and the broadened powder
// pattern of a two-type model from 5 to 90 degrees in steps of 0.02.
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine_routines.h"
#include "engine_state.h"
#include "layer_intensity.h"
#include "layer_probabilities.h"
#include "model_checks.h"
#include "powder_spectrum.h"
#include "rod_integration.h"

using namespace stavel;

namespace {
// n layer types of four atoms each, every type followed by every other.
void Build_Model(int n, bool infinite) {
  // Eng is shared by the benchmarks here, and the library may call a benchmark function several
  // times, so each build starts by resetting it.
  Reset_Engine();
  Set_Engine_Constants();
  Eng.cell_a = Eng.cell_b = 2.5;
  Eng.cell_c = 2.04;
  Eng.cell_gamma = 120 * Eng.deg2rad;
  Eng.radiation_code = X_Ray;
  Set_Reciprocal_Metrics();
  Eng.n_atom_types = 2;
  const double coef[9] = {12.8376, 3.8785, 7.292, 0.2565, 4.4438, 12.1763, 2.38, 66.3421, 1.0341};
  // The second atom type reuses the first one's nine coefficients at 0.3 of their value.
  for (int t = 1; t <= 2; ++t)
    for (int i = 0; i < 9; ++i) Eng.xray_coef[t][i] = coef[i] * (t == 1 ? 1.0 : 0.3);
  for (int u = 1; u <= n; ++u) {
    // Each type is its own fundamental layer, so both counts grow with u and end at n.
    Eng.n_fundamental = Eng.n_layers = u;
    Eng.fundamental_of[u] = u;
    Eng.layer_atom_count[u] = 4;
    for (int a = 1; a <= 4; ++a) {
      // Atoms 1 to 4 get types 2, 1, 2, 1.
      Eng.atom_type_of[u][a] = 1 + a % 2;
      Eng.atom_x[u][a] = 0.1 * a + 0.01 * u;
      Eng.atom_y[u][a] = 0.2 * a - 0.02 * u;
      Eng.atom_z[u][a] = 0.05 * a;
      Eng.atom_occ[u][a] = 1.0;
      Eng.atom_biso[u][a] = 0.5 + 0.1 * a;
    }
  }
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      // Equal probabilities make the n transitions out of a layer sum to 1, for example ten of
      // 0.1.
      Eng.alpha_ij[j][i] = 1.0 / n;
      // The remainder is taken in integers before the division, so shifts are 0, 1/3 or 2/3: i =
      // 1, j = 2 gives 13 % 3 = 1, hence 1/3.
      Eng.Rx[j][i] = (i * 7 + j * 3) % 3 / 3.0;
      Eng.Ry[j][i] = (i * 5 + j) % 3 / 3.0;
      Eng.Rz[j][i] = 1.0 + 0.01 * ((i + j) % 3);
      Eng.FW11[j][i] = Eng.FW22[j][i] = 0.01 * (1 + (i + j) % 2);
      Eng.FW33[j][i] = 0.005;
    }
  Eng.infinite_stack = infinite;
  Eng.l_cnt = 1000;
  Eng.symm_code = 1;
  // The derived quantities come last because they build on the cell, atoms and transitions filled
  // in above. The phases and stacking factors are set for h = k = 1, the rod both l benchmarks
  // use.
  Scale_Atom_Positions();
  GET_G();
  Set_Layer_Pair_Factors();
  bool ok = true;
  OPTIMZ("bench", ok);
  Set_HK_Phases(1, 1);
  Set_HK_Stacking_Factors(1, 1);
}

void BM_INTENS_Point(benchmark::State& state) {
  Build_Model(10, state.range(0) == 0);
  Complex f[Max_Layers];
  const double l = 0.731;
  // Form factors depend on l but not on the iteration, so they are computed once and stay out of
  // the timing.
  Calc_Layer_Form_Factors(f, Q2_At(1, 1, l), l);
  for (auto _ : state) {
    bool ok = true;
    benchmark::DoNotOptimize(INTENS(f, 1, 1, l, ok));
  }
  state.SetLabel(state.range(0) == 0 ? "infinite" : "1000 layers");
}
BENCHMARK(BM_INTENS_Point)->Arg(0)->Arg(1);

void BM_GLQ16_Interval(benchmark::State& state) {
  Build_Model(10, state.range(0) == 0);
  for (auto _ : state) {
    bool ok = true;
    benchmark::DoNotOptimize(GLQ16(1, 1, 0.70, 0.75, ok));
  }
  state.SetLabel(state.range(0) == 0 ? "infinite" : "1000 layers");
}
BENCHMARK(BM_GLQ16_Interval)->Arg(0)->Arg(1);

void BM_GOSPEC_Two_Types(benchmark::State& state) {
  Build_Model(2, true);
  Eng.th2_min = 5 * Eng.deg2rad;
  Eng.th2_max = 90 * Eng.deg2rad;
  // The step is held in theta, so the 0.02 degree step in 2theta is halved to 0.01 degree before
  // conversion to radians.
  Eng.d_theta = 0.5 * 0.02 * Eng.deg2rad;
  Eng.broad_type = 3;
  Eng.pv_u = 0.01, Eng.pv_v = -0.005, Eng.pv_w = 0.01;
  Eng.pv_gamma = 0.5f, Eng.pv_dg = Eng.pv_dl = 1000.0f;
  // An empty writer keeps progress text off the screen and out of the timing; it is taken out
  // again after the loop.
  Set_Screen_Writer([](std::string_view) {});
  for (auto _ : state) {
    bool ok = true;
    // The call count starts from zero in each iteration instead of adding up over the run.
    Eng.n_calls = 0;
    GOSPEC("bench", "bench", ok);
    benchmark::DoNotOptimize(Eng.brd_spectrum[100]);
  }
  Set_Screen_Writer(nullptr);
}
BENCHMARK(BM_GOSPEC_Two_Types)->Unit(benchmark::kMillisecond);
}  // namespace

// Peak shapes at the rate the refinement evaluates them: every point of every reflection in
// every cycle. Each benchmark sweeps the points of one reflection, as the refinement does.
#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "profiles/pseudo_voigt.h"
#include "profiles/tof_moderator.h"
#include "profiles/tof_profiles.h"

namespace qp = quellix::profiles;

namespace {

constexpr int Points = 64;  // profile points of one reflection

// Offsets of the points from the peak over +-n widths.
std::array<float, Points> offsets(float half_range) {
  std::array<float, Points> x{};
  for (int i = 0; i < Points; ++i) x[i] = half_range * (2.0f * i / (Points - 1) - 1.0f);
  return x;
}

void BM_PseudoVoigt(benchmark::State& state) {
  const auto x = offsets(0.5f);
  for (auto _ : state) {
    for (float xi : x) {
      float d0, dg, de, v;
      qp::Calc_Pseudo_Voigt_Peak(30.0f + xi, 30.0f, 0.4f, 0.1f, d0, dg, de, v);
      benchmark::DoNotOptimize(v);
      benchmark::DoNotOptimize(d0);
    }
  }
  state.SetItemsProcessed(state.iterations() * Points);
}
BENCHMARK(BM_PseudoVoigt);

// Asymmetric pseudo-Voigt with derivatives; the argument picks the peak position, and with it
// the divergence range and the rule (10 degrees: 600 points, 40 degrees: 80 points).
void BM_AsymmetricPV_WithDerivatives(benchmark::State& state) {
  if (!qp::Quadrature_Tables_Ready) qp::Init_Quadrature_Tables();
  const float tt0 = static_cast<float>(state.range(0));
  const auto x = offsets(0.6f);
  for (auto _ : state) {
    for (float xi : x) {
      float d0, dg, de, da1, da2, v;
      qp::Calc_Asymmetric_PV_With_Derivatives(0.4f, 0.1f, 0.02f, 0.03f, tt0 + xi, tt0, d0, dg, de, da1, da2, v, true,
                                              false);
      benchmark::DoNotOptimize(v);
      benchmark::DoNotOptimize(da2);
    }
  }
  state.counters["rule"] = qp::Axial_Asymmetry_Cache.points;
  state.SetItemsProcessed(state.iterations() * Points);
}
BENCHMARK(BM_AsymmetricPV_WithDerivatives)->Arg(10)->Arg(40)->Arg(120);

void BM_AsymmetricPV_Profile(benchmark::State& state) {
  if (!qp::Quadrature_Tables_Ready) qp::Init_Quadrature_Tables();
  const auto off = offsets(0.6f);
  std::array<float, Points> x{}, y{};
  for (int i = 0; i < Points; ++i) x[i] = 40.0f + off[i];
  for (auto _ : state) {
    qp::Calc_Asymmetric_PV_Profile(x, y, 40.0f, 0.4f, 0.1f, 0.02f, 0.03f);
    benchmark::DoNotOptimize(y.data());
  }
  state.SetItemsProcessed(state.iterations() * Points);
}
BENCHMARK(BM_AsymmetricPV_Profile);

// Back-to-back pseudo-Voigt; arguments: Lorentzian flag, derivatives wanted.
void BM_BackToBackPV(benchmark::State& state) {
  const bool saved = qp::TOF_Lorentzian_Component;
  qp::TOF_Lorentzian_Component = state.range(0) != 0;
  const bool with_derivatives = state.range(1) != 0;
  const auto x = offsets(40.0f);
  qp::TOF_Profile_Derivatives_Type d;
  for (auto _ : state) {
    for (float dt : x) {
      float v;
      qp::Calc_BackToBack_PV_Profile(dt, 0.5f, 0.05f, 5.0f, 0.4f, v, with_derivatives ? &d : nullptr);
      benchmark::DoNotOptimize(v);
      benchmark::DoNotOptimize(d);
    }
  }
  qp::TOF_Lorentzian_Component = saved;
  state.SetItemsProcessed(state.iterations() * Points);
}
BENCHMARK(BM_BackToBackPV)->ArgsProduct({{0, 1}, {0, 1}})->ArgNames({"lorentzian", "derivatives"});

// The same for a sharp peak of a high-resolution bank at d 0.6 (alpha 6.7, beta 28 per
// microsecond, Gaussian width 17.6 microseconds): beta times the Gaussian's standard deviation is
// about 210, and the peak's points take the scaled form of exp(u) erfc(y).
void BM_BackToBackPV_Sharp(benchmark::State& state) {
  const bool saved = qp::TOF_Lorentzian_Component;
  qp::TOF_Lorentzian_Component = state.range(0) != 0;
  const bool with_derivatives = state.range(1) != 0;
  const auto x = offsets(60.0f);
  qp::TOF_Profile_Derivatives_Type d;
  for (auto _ : state) {
    for (float dt : x) {
      float v;
      qp::Calc_BackToBack_PV_Profile(dt, 6.7f, 28.0f, 17.6f, 0.1f, v, with_derivatives ? &d : nullptr);
      benchmark::DoNotOptimize(v);
      benchmark::DoNotOptimize(d);
    }
  }
  qp::TOF_Lorentzian_Component = saved;
  state.SetItemsProcessed(state.iterations() * Points);
}
BENCHMARK(BM_BackToBackPV_Sharp)->ArgsProduct({{0, 1}, {0, 1}})->ArgNames({"lorentzian", "derivatives"});

// Moderator profile; arguments: Lorentzian flag, derivatives wanted.
void BM_ModeratorPV(benchmark::State& state) {
  const bool saved = qp::TOF_Lorentzian_Component;
  qp::TOF_Lorentzian_Component = state.range(0) != 0;
  const bool with_derivatives = state.range(1) != 0;
  const auto x = offsets(40.0f);
  qp::TOF_Profile_Derivatives_Type d;
  for (auto _ : state) {
    for (float dt : x) {
      float v;
      qp::Calc_TOF_Moderator_PV_Profile(dt, 1.5f, 0.6f, 0.08f, 4.0f, 0.3f, 40.0f, 1.95f, v,
                                        with_derivatives ? &d : nullptr);
      benchmark::DoNotOptimize(v);
      benchmark::DoNotOptimize(d);
    }
  }
  qp::TOF_Lorentzian_Component = saved;
  state.SetItemsProcessed(state.iterations() * Points);
}
BENCHMARK(BM_ModeratorPV)->ArgsProduct({{0, 1}, {0, 1}})->ArgNames({"lorentzian", "derivatives"});

}  // namespace

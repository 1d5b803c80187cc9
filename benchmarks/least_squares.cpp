// The least-squares module's hot path: a six-parameter Levenberg-Marquardt fit of two Gaussian
// peaks on a sloping background over 5 000 points, with analytic and forward-difference Jacobians.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "leastsquares/lm_iterations.h"

namespace ql = quellix::leastsquares;

namespace {

struct Data {
  std::vector<float> t, y;
  Data() {
    for (int i = 0; i < 5000; ++i) {
      const float tt = 0.004f * i;
      t.push_back(tt);
      y.push_back(80 * std::exp(-std::pow((tt - 7.5f) / 0.6f, 2.0f)) + 30 * std::exp(-std::pow((tt - 12.0f) / 0.9f, 2.0f)) +
                  4 + 0.1f * tt + 0.5f * std::sin(13.0f * tt));
    }
  }
};

// x: heights h1, h2, centres c1, c2, background a, slope b (widths fixed).
void Residuals(const Data& d, std::span<const float> x, std::span<float> f) {
  for (std::size_t i = 0; i < d.t.size(); ++i) {
    const float u1 = (d.t[i] - x[2]) / 0.6f, u2 = (d.t[i] - x[3]) / 0.9f;
    f[i] = x[0] * std::exp(-u1 * u1) + x[1] * std::exp(-u2 * u2) + x[4] + x[5] * d.t[i] - d.y[i];
  }
}

void Jacobian(const Data& d, std::span<const float> x, std::span<float> j) {
  const std::size_t m = d.t.size();
  for (std::size_t i = 0; i < m; ++i) {
    const float u1 = (d.t[i] - x[2]) / 0.6f, u2 = (d.t[i] - x[3]) / 0.9f;
    const float e1 = std::exp(-u1 * u1), e2 = std::exp(-u2 * u2);
    j[i] = e1;
    j[i + m] = e2;
    j[i + 2 * m] = x[0] * e1 * 2 * u1 / 0.6f;
    j[i + 3 * m] = x[1] * e2 * 2 * u2 / 0.9f;
    j[i + 4 * m] = 1;
    j[i + 5 * m] = d.t[i];
  }
}

const std::vector<float> Start{60, 40, 7.3f, 12.2f, 2, 0};

void BM_LM_Der_Six_Parameters(benchmark::State& state) {
  const Data d;
  const int m = 5000, n = 6;
  ql::Model_Jacobian_Routine fcn = [&](int, int, std::span<const float> x, std::span<float> f, std::span<float> j,
                                       int& iflag) {
    if (iflag == 1) Residuals(d, x, f);
    if (iflag == 2) Jacobian(d, x, j);
  };
  std::vector<float> x, fvec(m), fjac(m * n);
  std::vector<int> ipvt(n);
  int info = 0, nfev = 0, njev = 0;
  for (auto _ : state) {
    x = Start;
    ql::LM_Der_Iterate(fcn, m, n, x, fvec, fjac, 1e-5f, 1e-5f, 0, 700, 1, 100, 0, info, nfev, njev, ipvt);
    benchmark::DoNotOptimize(x.data());
  }
  state.counters["info"] = info;
  state.counters["nfev"] = nfev;
}
BENCHMARK(BM_LM_Der_Six_Parameters)->Unit(benchmark::kMillisecond);

void BM_LM_Dif_Six_Parameters(benchmark::State& state) {
  const Data d;
  const int m = 5000, n = 6;
  ql::Model_Residual_Routine fcn = [&](int, int, std::span<const float> x, std::span<float> f, int&) {
    Residuals(d, x, f);
  };
  std::vector<float> x, fvec(m), fjac(m * n);
  std::vector<int> ipvt(n);
  int info = 0, nfev = 0;
  for (auto _ : state) {
    x = Start;
    ql::LM_Dif_Iterate(fcn, m, n, x, fvec, 1e-5f, 1e-5f, 0, 1400, 0, 1, 100, 0, info, nfev, fjac, ipvt);
    benchmark::DoNotOptimize(x.data());
  }
  state.counters["info"] = info;
  state.counters["nfev"] = nfev;
}
BENCHMARK(BM_LM_Dif_Six_Parameters)->Unit(benchmark::kMillisecond);

}  // namespace

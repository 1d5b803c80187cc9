// The least-squares module's hot path: a six-parameter Levenberg-Marquardt fit of two Gaussian
// peaks on a sloping background over 5 000 points, with analytic and forward-difference Jacobians,
// and the Marquardt fit of the same model (listings to a scratch file).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "leastsquares/lm_iterations.h"
#include "leastsquares/marquardt_fits.h"
#include "system/units.h"

namespace ql = quellix::leastsquares;

namespace {

// Times three fitting routines on one synthetic data set, built by Data before each timed loop.
// Residuals and Jacobian serve the Levenberg-Marquardt fits: the analytic one uses both, the
// difference one only the residuals. The Marquardt fit has its own point-by-point version of the
// same model. All three begin from Start, which is restored in each iteration because a fit
// changes its parameters.
struct Data {
  std::vector<float> t, y;
  Data() {
    for (int i = 0; i < 5000; ++i) {
      const float tt = 0.004f * i;
      t.push_back(tt);
      // The last term is a ripple of amplitude 0.5 that the model does not contain, so even the
      // best fit keeps a residual above zero. The points run from t = 0 to 19.996.
      y.push_back(80 * std::exp(-std::pow((tt - 7.5f) / 0.6f, 2.0f)) +
                  30 * std::exp(-std::pow((tt - 12.0f) / 0.9f, 2.0f)) + 4 + 0.1f * tt + 0.5f * std::sin(13.0f * tt));
    }
  }
};

// x: heights h1, h2, centres c1, c2, background a, slope b (widths fixed).
void Residuals(const Data& d, std::span<const float> x, std::span<float> f) {
  for (std::size_t i = 0; i < d.t.size(); ++i) {
    const float u1 = (d.t[i] - x[2]) / 0.6f, u2 = (d.t[i] - x[3]) / 0.9f;
    // The sign is model minus data. The Jacobian therefore holds plain derivatives of the model,
    // and both must change together.
    f[i] = x[0] * std::exp(-u1 * u1) + x[1] * std::exp(-u2 * u2) + x[4] + x[5] * d.t[i] - d.y[i];
  }
}

// The matrix is stored by columns, one parameter after the other: with 5000 points, the
// derivatives for centre c1 start at j[10000]. A centre's derivative is height times exp(-u^2)
// times 2u / width, so height 60, u = 1 and width 0.6 give about 73.6.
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

// The order is that of x in Residuals. The data were made with 80, 30, 7.5, 12, 4 and 0.1, so the
// fit has some way to go in every parameter.
const std::vector<float> Start{60, 40, 7.3f, 12.2f, 2, 0};

void BM_LM_Der_Six_Parameters(benchmark::State& state) {
  const Data d;
  const int m = 5000, n = 6;
  ql::Model_Jacobian_Routine fcn = [&](int, int, std::span<const float> x, std::span<float> f, std::span<float> j,
                                       int& iflag) {
    // The routine asks for one thing per call: 1 fills the residuals and leaves j alone, 2 fills
    // the Jacobian and leaves f alone.
    if (iflag == 1) Residuals(d, x, f);
    if (iflag == 2) Jacobian(d, x, j);
  };
  std::vector<float> x, fvec(m), fjac(m * n);
  std::vector<int> ipvt(n);
  int info = 0, nfev = 0, njev = 0;
  for (auto _ : state) {
    // The fit leaves its result in x; without this line later iterations would start at the
    // solution and finish too early.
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
  // With no derivatives supplied, a forward-difference Jacobian needs one more residual evaluation
  // for each of the six parameters.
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

void BM_Marquardt_Six_Parameters(benchmark::State& state) {
  const Data d;
  const int m = 5000;
  ql::Marquardt_Model_Routine model = [](int, float t, float& yc, std::span<const float> x, std::span<float> der) {
    const float u1 = (t - x[2]) / 0.6f, u2 = (t - x[3]) / 0.9f;
    const float e1 = std::exp(-u1 * u1), e2 = std::exp(-u2 * u2);
    yc = x[0] * e1 + x[1] * e2 + x[4] + x[5] * t;
    // An empty span means that only the calculated value is wanted; writing derivatives into it
    // would go out of bounds.
    if (der.empty()) return;
    der[0] = e1, der[1] = e2, der[2] = x[0] * e1 * 2 * u1 / 0.6f, der[3] = x[1] * e2 * 2 * u2 / 0.9f;
    der[4] = 1, der[5] = t;
  };
  // Unit weights make this an unweighted fit, like the two above.
  std::vector<float> w(m, 1.0f), yc(m);
  const int unit = 91;
  quellix::system::Open_Unit(unit, "/dev/null", {.action = quellix::system::File_Action::Write});
  std::vector<std::string> lines(60);
  ql::LSQ_Control_Type c;
  float chi2 = 0;
  for (auto _ : state) {
    ql::LSQ_Parameter_Set_Type s;
    s.n_par = 6;
    for (int i = 0; i < 6; ++i) s.value[i] = Start[i], s.code[i] = 1;
    // The control record lives outside the loop because its converged flag is reported afterwards,
    // so it is cleared here before each fit.
    c = {};
    c.max_cycles = 50;
    ql::Run_Marquardt_Fit(model, d.t, d.y, w, yc, m, c, s, unit, chi2, &lines);
    benchmark::DoNotOptimize(s.value.data());
  }
  quellix::system::Close_Unit(unit);
  state.counters["converged"] = c.converged;
}
BENCHMARK(BM_Marquardt_Six_Parameters)->Unit(benchmark::kMillisecond);

}  // namespace

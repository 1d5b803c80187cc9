// Timings of the mathematics routines that callers run in loops: spline evaluation, cell
// reduction, small LU, eigen and singular value decompositions.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "math/eigen.h"
#include "math/lu_decomposition.h"
#include "math/splines.h"
#include "math/svd.h"
#include "math/vector_matrix.h"

namespace qm = quellix::math;
using quellix::Matrix;

namespace {

// Prepares the input of each routine outside its loop and then times repeated calls. Test_Matrix
// supplies the inversion, eigenvalue and singular value timings with symmetric matrices whose size
// comes from the benchmark argument. Where a routine overwrites its input, or would soon have
// nothing left to do, the loop renews the input, and that small cost is part of the timing.
Matrix<float> Test_Matrix(int n) {
  Matrix<float> a(n, n);
  // Each off-diagonal pair is written twice and the later row wins, which leaves the matrix
  // symmetric. Adding n to the diagonal outweighs the other entries of a row, whose sizes sum to
  // at most n - 1, so the matrix can be inverted.
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) a(i, j) = a(j, i) = std::cos(0.7f * static_cast<float>(i * n + j)) + (i == j ? n : 0);
  return a;
}

void BM_Interpolate_Spline(benchmark::State& state) {
  const int n = 4000;
  std::vector<float> x(n), y(n), y2(n);
  for (int i = 0; i < n; ++i) {
    x[i] = 0.01f * static_cast<float>(i);
    y[i] = std::sin(x[i]) * std::exp(-0.01f * x[i]);
  }
  qm::Setup_Spline_Secant_Ends(x, y, n, y2);
  float t = 0.0f;
  for (auto _ : state) {
    float v = 0.0f;
    qm::Interpolate_Spline(x, y, y2, n, t, v);
    benchmark::DoNotOptimize(v);
    // The step is larger than the knot spacing of 0.01, so successive calls fall in different
    // intervals. Going back to 0 after 39.9 keeps t inside the table, which ends at 39.99.
    t += 0.0137f;
    if (t > 39.9f) t = 0.0f;
  }
}
BENCHMARK(BM_Interpolate_Spline);

void BM_Reduce_Vector_Modulo_One(benchmark::State& state) {
  quellix::Vec3f x = {1.25f, -0.375f, 7.5f};
  for (auto _ : state) {
    x = qm::Reduce_Vector_Modulo_One(x);
    // Adding 1.1 pushes the first component above 1 again, so each call has something to reduce:
    // 1.25 becomes 0.25, then 1.35, then 0.35.
    x[0] += 1.1f;
    benchmark::DoNotOptimize(x);
  }
}
BENCHMARK(BM_Reduce_Vector_Modulo_One);

void BM_Invert_Matrix_LU(benchmark::State& state) {
  const Matrix<float> a = Test_Matrix(static_cast<int>(state.range(0)));
  Matrix<float> b;
  bool singular = false;
  for (auto _ : state) {
    qm::Invert_Matrix_LU(a, b, singular);
    benchmark::DoNotOptimize(b.data.data());
  }
}
BENCHMARK(BM_Invert_Matrix_LU)->Arg(3)->Arg(12);

void BM_Diagonalize_SYMM(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Matrix<float> a = Test_Matrix(n);
  std::vector<float> val(n);
  Matrix<float> vec(n, n);
  for (auto _ : state) {
    qm::Diagonalize_SYMM(a, n, val, &vec);
    benchmark::DoNotOptimize(val.data());
  }
}
BENCHMARK(BM_Diagonalize_SYMM)->Arg(3)->Arg(20);

void BM_SVDcmp_dp(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Matrix<float> f = Test_Matrix(n);
  Matrix<double> a(n, n);
  for (std::size_t i = 0; i < f.data.size(); ++i) a.data[i] = f.data[i];
  Matrix<double> u;
  std::vector<double> w(n);
  Matrix<double> v(n, n);
  for (auto _ : state) {
    // The decomposition replaces its input matrix, so the original is copied back before every
    // call.
    u = a;
    qm::SVDcmp_dp(u, w, v);
    benchmark::DoNotOptimize(w.data());
  }
}
BENCHMARK(BM_SVDcmp_dp)->Arg(4)->Arg(20);

}  // namespace

// The quintic B-spline through the grid values of a periodic map: its coefficients, and its
// value, gradient and Hessian between the grid points.
#include <algorithm>
#include <cmath>
#include <new>

#include "fourier_state.h"
#include "fourier_threads.h"

namespace fourier {

namespace {

// The two poles of the quintic B-spline's interpolation filter, whose kernel at the integers is
// (1, 26, 66, 26, 1) / 120 (M. Unser, IEEE Signal Processing Magazine 16 (1999) 22-38).
constexpr double Poles[2] = {-0.430575347099973, -0.0430962882032647};

// Along one axis, `lines` groups of `width` neighbouring lines (contiguous in memory, the groups
// `group_stride` apart), each of `length` points `stride` apart: the values replaced by the
// coefficients of the periodic interpolating spline, by a causal and an anticausal recursion per
// pole (in double precision, a row of `width` at a time), each started from its periodic sum (the
// terms below 1e-12 left out).
void Filter_Axis(float* c, std::size_t lines, std::size_t group_stride, int length, std::size_t stride,
                 std::size_t width, std::vector<float>& state, std::vector<double>& sum) {
  double gain = 1;
  for (double z : Poles) gain *= (1 - z) * (1 - 1 / z);
  state.assign(width, 0.0);
  sum.assign(width, 0.0);
  for (std::size_t g = 0; g < lines; ++g) {
    float* const first = c + g * group_stride;
    const auto row = [&](int l) { return first + static_cast<std::size_t>(l) * stride; };
    for (int pole = 0; pole < 2; ++pole) {
      const double z = Poles[pole], scale = pole == 0 ? gain : 1.0;
      const int terms = std::min(length, static_cast<int>(std::ceil(std::log(1e-12) / std::log(std::fabs(z)))));
      const double wrap = 1 / (1 - std::pow(z, length));
      // Causal: c+[l] = c[l] + z c+[l-1], c+[0] = the sum over j of z^j c[-j].
      std::fill(sum.begin(), sum.end(), 0.0);
      double power = scale * wrap;
      for (int j = 0; j < terms; ++j, power *= z) {
        const float* r = row((length - j) % length);
        for (std::size_t w = 0; w < width; ++w) sum[w] += power * r[w];
      }
      float* r = row(0);
      for (std::size_t w = 0; w < width; ++w) state[w] = static_cast<float>(sum[w]), r[w] = state[w];
      const float zf = static_cast<float>(z), scalef = static_cast<float>(scale);
      for (int l = 1; l < length; ++l) {
        r = row(l);
        for (std::size_t w = 0; w < width; ++w) r[w] = state[w] = scalef * r[w] + zf * state[w];
      }
      // Anticausal: c-[l] = z (c-[l+1] - c+[l]), c-[N-1] = -z times the sum over j of z^j c+[N-1+j].
      std::fill(sum.begin(), sum.end(), 0.0);
      power = -z * wrap;
      for (int j = 0; j < terms; ++j, power *= z) {
        const float* q = row((length - 1 + j) % length);
        for (std::size_t w = 0; w < width; ++w) sum[w] += power * q[w];
      }
      r = row(length - 1);
      for (std::size_t w = 0; w < width; ++w) state[w] = static_cast<float>(sum[w]), r[w] = state[w];
      for (int l = length - 2; l >= 0; --l) {
        r = row(l);
        for (std::size_t w = 0; w < width; ++w) r[w] = state[w] = zf * (state[w] - r[w]);
      }
    }
  }
}

// The weights of the six spline coefficients about a point t (0 <= t < 1) grid steps past a grid
// point, those of the grid points 2 before it to 3 after, with their first and second derivatives:
// the pieces of the quintic B-spline there, as polynomials in t by Horner's rule.
void Quintic_Weights(double t, double value[6], double first[6], double second[6]) {
  // Per weight, its coefficients of t^0 to t^5.
  static constexpr double C[6][6] = {{1.0 / 120, -1.0 / 24, 1.0 / 12, -1.0 / 12, 1.0 / 24, -1.0 / 120},
                                     {13.0 / 60, -5.0 / 12, 1.0 / 6, 1.0 / 6, -1.0 / 6, 1.0 / 24},
                                     {11.0 / 20, 0.0, -1.0 / 2, 0.0, 1.0 / 4, -1.0 / 12},
                                     {13.0 / 60, 5.0 / 12, 1.0 / 6, -1.0 / 6, -1.0 / 6, 1.0 / 12},
                                     {1.0 / 120, 1.0 / 24, 1.0 / 12, 1.0 / 12, 1.0 / 24, -1.0 / 24},
                                     {0.0, 0.0, 0.0, 0.0, 0.0, 1.0 / 120}};
  for (int m = 0; m < 6; ++m) {
    const double* c = C[m];
    value[m] = c[0] + t * (c[1] + t * (c[2] + t * (c[3] + t * (c[4] + t * c[5]))));
    first[m] = c[1] + t * (2 * c[2] + t * (3 * c[3] + t * (4 * c[4] + t * 5 * c[5])));
    second[m] = 2 * c[2] + t * (6 * c[3] + t * (12 * c[4] + t * 20 * c[5]));
  }
}

}  // namespace

bool Map_Spline_Coefficients(const std::vector<float>& rho, const std::array<int, 3>& n, std::vector<float>& c,
                             Block_Threads* threads) {
  try {
    c = rho;
    const std::size_t nx = n[0], ny = n[1], nz = n[2];
    // Each line is filtered alone, so the lines are shared out among the threads as they come.
    const auto share = [&](std::size_t items, const std::function<void(std::size_t, std::size_t)>& job) {
      if (threads) threads->Run(items, 1, job);
      else job(0, items);
    };
    // Along a the lines are contiguous: sixteen at a time through a transposed copy, so that the
    // recursions run on rows as along b and c, where they take a plane's row at a time.
    constexpr std::size_t Batch = 16;
    share((ny * nz + Batch - 1) / Batch, [&](std::size_t from, std::size_t to) {
      std::vector<float> block(nx * Batch), state;
      std::vector<double> sum;
      for (std::size_t first = from * Batch; first < std::min(to * Batch, ny * nz); first += Batch) {
        const std::size_t width = std::min(Batch, ny * nz - first);
        for (std::size_t w = 0; w < width; ++w)
          for (std::size_t i = 0; i < nx; ++i) block[i * width + w] = c[(first + w) * nx + i];
        Filter_Axis(block.data(), 1, 0, n[0], width, width, state, sum);
        for (std::size_t w = 0; w < width; ++w)
          for (std::size_t i = 0; i < nx; ++i) c[(first + w) * nx + i] = block[i * width + w];
      }
    });
    share(nz, [&](std::size_t from, std::size_t to) {
      std::vector<float> state;
      std::vector<double> sum;
      Filter_Axis(c.data() + from * nx * ny, to - from, nx * ny, n[1], nx, nx, state, sum);
    });
    share(nx * ny, [&](std::size_t from, std::size_t to) {
      std::vector<float> state;
      std::vector<double> sum;
      Filter_Axis(c.data() + from, 1, 0, n[2], nx * ny, to - from, state, sum);
    });
  } catch (const std::bad_alloc&) {
    c.clear();
    return false;
  }
  return true;
}

Spline_Point Map_Spline_At(const std::vector<float>& c, const std::array<int, 3>& n, const std::array<double, 3>& u) {
  // Six coefficients per axis reach u: those of the grid points floor(u) - 2 to floor(u) + 3.
  int base[3];
  double w[3][6], d1[3][6], d2[3][6];
  for (int a = 0; a < 3; ++a) {
    const double f = std::floor(u[a]);
    base[a] = static_cast<int>(f) - 2;
    Quintic_Weights(u[a] - f, w[a], d1[a], d2[a]);
  }
  // One division per axis: the six indices follow the first, wrapped by a subtraction.
  std::size_t index[3][6];
  for (int a = 0; a < 3; ++a) {
    int i = ((base[a] % n[a]) + n[a]) % n[a];
    for (int m = 0; m < 6; ++m, ++i) {
      while (i >= n[a]) i -= n[a];  // more than once only on axes of fewer than six points
      index[a][m] = static_cast<std::size_t>(i);
    }
  }
  // Along a, per row of the 36 the sums of its six coefficients times the a-weight and its two
  // derivatives, in single precision (the coefficients' own), as three lanes of one vector; then
  // along b, in double precision, per c index the six sums of an a-sum times a b-weight (a-weight
  // x b-weight pairs 0 0, 1 0 | 2 0, 0 1 | 1 1, 0 2), two lanes at a time; and along c. The lanes
  // are summed in the order of the scalar sums, each with its rounding, on any machine.
  using Floats = float __attribute__((vector_size(4 * sizeof(float))));
  using Doubles = double __attribute__((vector_size(2 * sizeof(double))));
  Floats wa[6];
  for (int i = 0; i < 6; ++i)
    wa[i] = Floats{static_cast<float>(w[0][i]), static_cast<float>(d1[0][i]), static_cast<float>(d2[0][i]), 0.0f};
  // The six coefficients of a row are read in place unless the row wraps round the cell.
  const bool inside = base[0] >= 0 && base[0] + 5 < n[0];
  Doubles t[6][3];
  for (int k = 0; k < 6; ++k) {
    const std::size_t zk = index[2][k] * n[1];
    Doubles t01 = {0, 0}, t23 = {0, 0}, t45 = {0, 0};
    for (int j = 0; j < 6; ++j) {
      const float* row = c.data() + (zk + index[1][j]) * n[0];
      Floats s;
      if (inside) {
        const float* v = row + base[0];
        s = v[0] * wa[0];
        for (int i = 1; i < 6; ++i) s += v[i] * wa[i];
      } else {
        s = row[index[0][0]] * wa[0];
        for (int i = 1; i < 6; ++i) s += row[index[0][i]] * wa[i];
      }
      const double wb = w[1][j], db = d1[1][j];
      t01 += Doubles{s[0], s[1]} * wb;
      t23 += Doubles{s[2], s[0]} * Doubles{wb, db};
      t45 += Doubles{s[1], s[0]} * Doubles{db, d2[1][j]};
    }
    t[k][0] = t01, t[k][1] = t23, t[k][2] = t45;
  }
  Spline_Point p;
  for (int k = 0; k < 6; ++k) {
    const double wz = w[2][k], dz = d1[2][k], ddz = d2[2][k];
    const double t0 = t[k][0][0], t1 = t[k][0][1], t2 = t[k][1][0], t3 = t[k][1][1], t4 = t[k][2][0], t5 = t[k][2][1];
    p.value += t0 * wz;
    p.gradient[0] += t1 * wz;
    p.gradient[1] += t3 * wz;
    p.gradient[2] += t0 * dz;
    p.hessian[0][0] += t2 * wz;
    p.hessian[1][1] += t5 * wz;
    p.hessian[2][2] += t0 * ddz;
    p.hessian[0][1] += t4 * wz;
    p.hessian[0][2] += t1 * dz;
    p.hessian[1][2] += t3 * dz;
  }
  p.hessian[1][0] = p.hessian[0][1];
  p.hessian[2][0] = p.hessian[0][2];
  p.hessian[2][1] = p.hessian[1][2];
  return p;
}

}  // namespace fourier

// Self-sorting mixed-radix passes: each pass splits every sequence of the current length len
// into p interleaved sub-sequences of length len/p (decimation in frequency), so that after the
// last pass the output stands in natural order without a reordering step.
#include "fft/line_engine.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace quellix::fft::detail {
namespace {

// Plain complex product (the library form checks for infinities and does not vectorise).
inline Complex Mul(Complex a, Complex w) {
  return {a.real() * w.real() - a.imag() * w.imag(), a.real() * w.imag() + a.imag() * w.real()};
}

// Pass layout: element j of sub-problem q of the current length len sits at x[q + s*j]; the
// output of the pass puts element k of the p-point butterfly of column j at y[q + s*(p*j + k)],
// multiplied by w^(j*k) of this length.
void Pass2(const Complex* x, Complex* y, std::size_t len, std::size_t s, const Line_Plan& plan) {
  const std::size_t m = len / 2, step = plan.n / len;
  const float* xf = reinterpret_cast<const float*>(x);
  float* yf = reinterpret_cast<float*>(y);
  for (std::size_t j = 0; j < m; ++j) {
    // Twiddles and data as plain floats: complex temporaries of float pairs end up split
    // across stack slots and stall the loads that read them back.
    const float* root = reinterpret_cast<const float*>(plan.roots.data());
    const float wr = root[2 * step * j], wi = root[2 * step * j + 1];
    const float* x0 = xf + 2 * s * j;
    const float* x1 = xf + 2 * s * (j + m);
    float* y0 = yf + 2 * s * (2 * j);
    float* y1 = y0 + 2 * s;
    for (std::size_t q = 0; q < 2 * s; q += 2) {
      const float ar = x0[q], ai = x0[q + 1], br = x1[q], bi = x1[q + 1];
      y0[q] = ar + br;
      y0[q + 1] = ai + bi;
      const float dr = ar - br, di = ai - bi;
      y1[q] = dr * wr - di * wi;
      y1[q + 1] = dr * wi + di * wr;
    }
  }
}

void Pass4(const Complex* x, Complex* y, std::size_t len, std::size_t s, const Line_Plan& plan) {
  const std::size_t m = len / 4, step = plan.n / len;
  const float sign = static_cast<float>(plan.sign);
  const float* xf = reinterpret_cast<const float*>(x);
  float* yf = reinterpret_cast<float*>(y);
  for (std::size_t j = 0; j < m; ++j) {
    const float* root = reinterpret_cast<const float*>(plan.roots.data());
    const std::size_t t1 = 2 * step * j, t2 = 2 * t1, t3 = 3 * t1;
    const float w1r = root[t1], w1i = root[t1 + 1], w2r = root[t2], w2i = root[t2 + 1], w3r = root[t3],
                w3i = root[t3 + 1];
    const float* x0 = xf + 2 * s * j;
    const float* x1 = x0 + 2 * s * m;
    const float* x2 = x1 + 2 * s * m;
    const float* x3 = x2 + 2 * s * m;
    float* y0 = yf + 2 * s * (4 * j);
    float* y1 = y0 + 2 * s;
    float* y2 = y1 + 2 * s;
    float* y3 = y2 + 2 * s;
    for (std::size_t q = 0; q < 2 * s; q += 2) {
      const float cr = x0[q] + x2[q], ci = x0[q + 1] + x2[q + 1];
      const float dr = x1[q] + x3[q], di = x1[q + 1] + x3[q + 1];
      const float ar = x0[q] - x2[q], ai = x0[q + 1] - x2[q + 1];
      const float br = x1[q] - x3[q], bi = x1[q + 1] - x3[q + 1];
      // The quarter turn w^(n/4) is sign*i: a + sign*i*b goes to output 1, a - sign*i*b to 3.
      const float ibr = -sign * bi, ibi = sign * br;
      y0[q] = cr + dr;
      y0[q + 1] = ci + di;
      const float pr = ar + ibr, pi = ai + ibi;
      y1[q] = pr * w1r - pi * w1i;
      y1[q + 1] = pr * w1i + pi * w1r;
      const float er = cr - dr, ei = ci - di;
      y2[q] = er * w2r - ei * w2i;
      y2[q + 1] = er * w2i + ei * w2r;
      const float mr = ar - ibr, mi = ai - ibi;
      y3[q] = mr * w3r - mi * w3i;
      y3[q + 1] = mr * w3i + mi * w3r;
    }
  }
}

// Odd radix P known at compile time: inputs r and P-r are combined in pairs, so that output k
// is a0 + sum (a_r + a_{P-r}) cos(2 pi rk/P) + i sum (a_r - a_{P-r}) sign sin(2 pi rk/P).
template <int P>
void Pass_Odd_Fixed(const Complex* x, Complex* y, std::size_t len, std::size_t s, const Line_Plan& plan) {
  constexpr int H = (P - 1) / 2;
  const std::size_t m = len / P, step = plan.n / len, rstep = plan.n / P;
  float c[P], sn[P];
  for (int t = 0; t < P; ++t) {
    c[t] = plan.roots[t * rstep].real();
    sn[t] = plan.roots[t * rstep].imag();
  }
  for (std::size_t j = 0; j < m; ++j) {
    Complex w[P];
    for (int k = 0; k < P; ++k) w[k] = plan.roots[step * j * k];
    for (std::size_t q = 0; q < s; ++q) {
      Complex a0 = x[q + s * j];
      Complex sum[H + 1], dif[H + 1];
      Complex b0 = a0;
      for (int r = 1; r <= H; ++r) {
        const Complex ar = x[q + s * (j + r * m)], br = x[q + s * (j + (P - r) * m)];
        sum[r] = ar + br;
        dif[r] = ar - br;
        b0 += sum[r];
      }
      y[q + s * (P * j)] = b0;
      for (int k = 1; k <= H; ++k) {
        float rr = a0.real(), ri = a0.imag(), ir = 0.0f, ii = 0.0f;
        for (int r = 1; r <= H; ++r) {
          const int t = (r * k) % P;
          rr += sum[r].real() * c[t];
          ri += sum[r].imag() * c[t];
          ir += dif[r].real() * sn[t];
          ii += dif[r].imag() * sn[t];
        }
        const Complex bk(rr - ii, ri + ir), bpk(rr + ii, ri - ir);
        y[q + s * (P * j + k)] = Mul(bk, w[k]);
        y[q + s * (P * j + P - k)] = Mul(bpk, w[P - k]);
      }
    }
  }
}

// Any other odd radix: the same pairing, with the pair sums kept in the plan's scratch.
void Pass_Odd(int p, const Complex* x, Complex* y, std::size_t len, std::size_t s, const Line_Plan& plan) {
  const int h = (p - 1) / 2;
  const std::size_t m = len / p, step = plan.n / len, rstep = plan.n / p;
  Complex* sum = plan.odd_scratch.data();
  Complex* dif = sum + p;
  for (std::size_t j = 0; j < m; ++j) {
    for (std::size_t q = 0; q < s; ++q) {
      const Complex a0 = x[q + s * j];
      Complex b0 = a0;
      for (int r = 1; r <= h; ++r) {
        const Complex ar = x[q + s * (j + r * m)], br = x[q + s * (j + (p - r) * m)];
        sum[r] = ar + br;
        dif[r] = ar - br;
        b0 += sum[r];
      }
      y[q + s * (p * j)] = b0;
      for (int k = 1; k <= h; ++k) {
        float rr = a0.real(), ri = a0.imag(), ir = 0.0f, ii = 0.0f;
        std::size_t t = 0;
        for (int r = 1; r <= h; ++r) {
          t += k;
          if (t >= static_cast<std::size_t>(p)) t -= p;
          const Complex root = plan.roots[t * rstep];
          rr += sum[r].real() * root.real();
          ri += sum[r].imag() * root.real();
          ir += dif[r].real() * root.imag();
          ii += dif[r].imag() * root.imag();
        }
        const Complex bk(rr - ii, ri + ir), bpk(rr + ii, ri - ir);
        y[q + s * (p * j + k)] = Mul(bk, plan.roots[step * j * k]);
        y[q + s * (p * j + p - k)] = Mul(bpk, plan.roots[step * j * (p - k)]);
      }
    }
  }
}

// Runs every pass on `count` interleaved sequences; returns the buffer that holds the result.
Complex* Transform_Interleaved(const Line_Plan& plan, Complex* a, Complex* b, std::size_t count) {
  std::size_t len = plan.n, s = count;
  Complex* x = a;
  Complex* y = b;
  for (const int p : plan.factors) {
    switch (p) {
      case 2: Pass2(x, y, len, s, plan); break;
      case 4: Pass4(x, y, len, s, plan); break;
      case 3: Pass_Odd_Fixed<3>(x, y, len, s, plan); break;
      case 5: Pass_Odd_Fixed<5>(x, y, len, s, plan); break;
      case 7: Pass_Odd_Fixed<7>(x, y, len, s, plan); break;
      default: Pass_Odd(p, x, y, len, s, plan); break;
    }
    len /= static_cast<std::size_t>(p);
    s *= static_cast<std::size_t>(p);
    std::swap(x, y);
  }
  return x;
}

// Lines gathered per batch: enough to fill the vector lanes of the passes, few enough that
// both buffers stay in cache for short axes.
constexpr std::size_t Max_Batch = 64;

}  // namespace

void Make_Line_Plan(Line_Plan& plan, int n, std::span<const int> factors, int sign) {
  plan.n = n;
  plan.sign = sign < 0 ? -1 : 1;
  plan.factors.assign(factors.begin(), factors.end());
  plan.roots.resize(n);
  // Direct sines and cosines every 32 entries, double-precision rotations in between: the
  // rounding of the rotations stays far below single precision, at a thirtieth of the cost.
  const double turn = plan.sign * 2.0 * std::numbers::pi / n;
  const double step_c = std::cos(turn), step_s = std::sin(turn);
  double wc = 1.0, ws = 0.0;
  for (int t = 0; t < n; ++t) {
    if (t % 32 == 0) {
      wc = std::cos(turn * t);
      ws = std::sin(turn * t);
    } else {
      const double c = wc * step_c - ws * step_s;
      ws = wc * step_s + ws * step_c;
      wc = c;
    }
    plan.roots[t] = Complex(static_cast<float>(wc), static_cast<float>(ws));
  }
  // Exact values at the half and quarter turns keep the trivial rotations exact.
  const float sgn = static_cast<float>(plan.sign);
  plan.roots[0] = Complex(1, 0);
  if (n % 2 == 0) plan.roots[n / 2] = Complex(-1, 0);
  if (n % 4 == 0) {
    plan.roots[n / 4] = Complex(0, sgn);
    plan.roots[3 * (n / 4)] = Complex(0, -sgn);
  }
  int largest_odd = 0;
  for (const int p : factors)
    if (p > 7 && p % 2 == 1) largest_odd = std::max(largest_odd, p);
  plan.odd_scratch.assign(2 * largest_odd, Complex{});
}

void Transform_Axis(const Line_Plan& plan, Complex* data, std::size_t total, std::size_t inner, Axis_Buffers& buffers) {
  const std::size_t n = plan.n;
  if (n < 2 || total == 0) return;
  const std::size_t lines = total / n, span = n * inner;
  std::size_t batch = std::clamp<std::size_t>(16384 / n, 1, Max_Batch);
  batch = std::min(batch, lines);
  if (buffers.first.size() < batch * n) buffers.first.resize(batch * n);
  if (buffers.second.size() < batch * n) buffers.second.resize(batch * n);
  Complex* first = buffers.first.data();
  Complex* second = buffers.second.data();
  std::size_t base[Max_Batch];
  for (std::size_t line0 = 0; line0 < lines; line0 += batch) {
    const std::size_t count = std::min(batch, lines - line0);
    for (std::size_t b = 0; b < count; ++b) {
      const std::size_t line = line0 + b;
      base[b] = line % inner + (line / inner) * span;
    }
    for (std::size_t j = 0; j < n; ++j)
      for (std::size_t b = 0; b < count; ++b) first[b + count * j] = data[base[b] + inner * j];
    const Complex* result = Transform_Interleaved(plan, first, second, count);
    for (std::size_t j = 0; j < n; ++j)
      for (std::size_t b = 0; b < count; ++b) data[base[b] + inner * j] = result[b + count * j];
  }
}

}  // namespace quellix::fft::detail

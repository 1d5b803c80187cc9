// Beta, Student's t, Cauchy, Weibull, generalised inverse Gaussian, multivariate normal and
// von Mises deviates.
#include <cmath>

#include "random/random_deviates.h"

namespace quellix::random {
namespace {

// Turns uniform, normal and exponential deviates into other continuous distributions, by rejection
// loops, a power transform, or a Cholesky factor applied to independent normals. The beta, t,
// inverse Gaussian and von Mises draws keep their constants in file-level objects, so a set-up
// must precede the draws that rely on it, one parameter set is held at a time, and calls must not
// run concurrently. Parameters rejected through Fail set the shared error flag and leave the
// deviate as it was. The multivariate draw keeps its factor with the caller, so several can be in
// use at once.
constexpr float Tiny = 1.1754944e-38f;
constexpr float Huge = 3.4028235e38f;

void Fail(std::string_view message) { Set_Error(Random_Error_Flag, Random_Error_Message, message); }

struct Beta_Setup {
  float a = 0, b = 0, d = 0, f = 0, h = 0, t = 0, c = 0;
  bool swapped = false;
} beta;

// The set-up is keyed on m itself, so this draw needs no first flag: a changed m rebuilds the
// constants.
struct T_Setup {
  int m = 0;  // 0: no set-up yet (m must be positive)
  float s = 0, c = 0, a = 0, f = 0, g = 0;
} tdist;

struct Inverse_Gaussian_Setup {
  float a = 0, c = 0, d = 0, e = 0;
} gig;

struct Von_Mises_Setup {
  int nk = 0;
  float p[21] = {};
  float theta[21] = {};
} von_mises;

// Zeros are redrawn because the callers divide by the result or take its logarithm.
float Positive_Uniform() {
  float r = 0;
  do {
    r = Random_Uniform();
  } while (r <= 0.0f);
  return r;
}

}  // namespace

// When first is false, aa and bb are only range-checked and the stored shapes are used, so pass
// first = true whenever either changes.
void Draw_Beta_Deviate(float aa, float bb, bool first, float& result) {
  Reset_Random_Error();
  if (aa <= 0.0f || bb <= 0.0f) {
    Fail("Impermissible Shape Parameter Value(s)");
    return;
  }
  Beta_Setup& k = beta;
  if (first) {
    // The larger shape goes in a, and swapped records that the result must be mirrored. For aa =
    // 2, bb = 3: a = 3, b = 2, d = 1.5, f = 5, h = sqrt(7/3) = 1.53 and c = 4.53.
    k.a = std::max(aa, bb);
    k.b = std::min(aa, bb);
    k.swapped = bb > aa;
    k.d = k.a / k.b;
    k.f = k.a + k.b;
    if (k.b > 1.0f) {
      k.h = std::sqrt((2.0f * k.a * k.b - k.f) / (k.f - 2.0f));
      k.t = 1.0f;
    } else {
      k.h = k.b;
      // Solves d (r/(1-r))^(1/b) = Huge for r: from this r upwards y would overflow, so the draw
      // takes its limiting branch.
      k.t = 1.0f / (1.0f + std::pow(k.a / (Huge * k.b), k.b));
    }
    k.c = k.a + k.h;
  }
  constexpr float aln4 = 1.3862944f;
  float value = 0;
  while (true) {
    const float r = Random_Uniform();
    float x = Random_Uniform();
    const float s = r * r * x;
    if (r < Tiny || s <= 0.0f) continue;
    if (r < k.t) {
      x = std::log(r / (1.0f - r)) / k.h;
      const float y = k.d * std::exp(x);
      const float z = k.c * x + k.f * std::log((1.0f + k.d) / (1.0f + y)) - aln4;
      // Two cheap bounds come before the logarithm: ln s <= s - 1 accepts at once, and ln s >= 1 -
      // 1/s rejects at once.
      if (s - 1.0f > z) {
        if (s - s * z > 1.0f) continue;
        if (std::log(s) > z) continue;
      }
      value = y / (1.0f + y);
    } else {
      // The same acceptance test in the limit of infinite y, where z tends to f ln(1 + 1/d) - ln 4
      // and y/(1+y) to 1.
      if (4.0f * s > std::pow(1.0f + 1.0f / k.d, k.f)) continue;
      value = 1.0f;
    }
    break;
  }
  result = k.swapped ? 1.0f - value : value;
}

// Ratio of uniforms: x is a uniform on (-g, g) divided by r, kept when r <= (1 +
// x^2/m)^(-(m+1)/4), the square root of the unnormalised density. The tests on a and f settle many
// candidates without the power.
void Draw_T_Deviate(int m, float& result) {
  Reset_Random_Error();
  if (m < 1) {
    Fail("Impermissible Degrees Of Freedom");
    return;
  }
  T_Setup& k = tdist;
  if (m != k.m) {
    k.m = m;
    k.s = static_cast<float>(m);
    k.c = -0.25f * (k.s + 1.0f);
    k.a = 4.0f / std::pow(1.0f + 1.0f / k.s, k.c);
    k.f = 16.0f / k.a;
    // The maximum of |x| times that square root, reached at x^2 = 2m/(m-1). For m = 1 the formula
    // would divide by zero, and its limit 1 is used. For m = 3, g = 0.5 sqrt(3) = 0.866.
    k.g = m >= 2 ? std::pow((k.s + 1.0f) / (k.s - 1.0f), k.c) * std::sqrt(2.0f * k.s / (k.s - 1.0f)) : 1.0f;
  }
  while (true) {
    const float r = Positive_Uniform();
    const float x = (2.0f * Random_Uniform() - 1.0f) * k.g / r;
    const float v = x * x;
    if (v > 5.0f - k.a * r) {
      if (r * (v + 3.0f) > k.f) continue;
      if (r > std::pow(1.0f + v / k.s, k.c)) continue;
    }
    result = x;
    return;
  }
}

void Draw_Cauchy_Deviate(float& result) {
  while (true) {
    const float x = 2.0f * (Random_Uniform() - 0.5f);
    const float y = 2.0f * (Random_Uniform() - 0.5f);
    // The ratio of the coordinates of a point uniform in the unit disc is Cauchy; the bound on y
    // keeps the division finite.
    if (std::fabs(y) >= Tiny && x * x + y * y < 1.0f) {
      result = x / y;
      return;
    }
  }
}

void Draw_Weibull_Deviate(float a, float& result) {
  float e = 0;
  Draw_Exponential_Deviate(e);
  // For a unit exponential e, P(result > x) = P(e > x^a) = exp(-x^a).
  result = std::pow(e, 1.0f / a);
}

// Ratio of uniforms for the density proportional to x^(h-1) exp(-b (x + 1/x) / 2). The constants
// are stored only after the checks pass, so a failed set-up leaves the previous ones in force.
void Draw_Inverse_Gaussian_Deviate(float h, float b, bool first, float& result) {
  Reset_Random_Error();
  if (h < 0.0f || b <= 0.0f) {
    Fail("Impermissible Distribution Parameter Values");
    return;
  }
  Inverse_Gaussian_Setup& k = gig;
  if (first) {
    if (h > 0.25f * b * std::sqrt(Huge)) {
      Fail("The Ratio H:B Is Too Small");
      return;
    }
    float e = b * b;
    float d = h + 1.0f;
    const float ym = (std::sqrt(d * d + e) - d) / b;
    // For b small against h the difference of nearly equal terms can round to 0, and ym is a
    // divisor below.
    if (ym < Tiny) {
      Fail("The Value Of B Is Too Small");
      return;
    }
    d = h - 1.0f;
    const float xm = (d + std::sqrt(d * d + e)) / b;
    d = 0.5f * d;
    e = -0.25f * b;
    const float r = xm + 1.0f / xm;
    const float w = xm * ym;
    // The largest x times the square root of the density relative to its mode xm, found at x =
    // 1/ym. For h = 1, b = 2: xm = 1, ym = 0.414, a = 1.60 and c = 1.
    const float a = std::pow(w, -0.5f * h) * std::sqrt(xm / ym) * std::exp(-e * (r - ym - 1.0f / ym));
    if (a < Tiny) {
      Fail("The Value Of H Is Too Large");
      return;
    }
    k.a = a;
    k.c = -d * std::log(xm) - e * r;
    k.d = d;
    k.e = e;
  }
  while (true) {
    const float r1 = Positive_Uniform();
    const float r2 = Random_Uniform();
    const float x = k.a * r2 / r1;
    if (x <= 0.0f) continue;
    if (std::log(r1) < k.d * std::log(x) + k.e * (x + 1.0f / x) + k.c) {
      result = x;
      return;
    }
  }
}

// Gives mean + L z, with L L^T the covariance and z independent normals. With first true L is
// computed into factor; otherwise factor must hold L from an earlier call with the same n. ier is
// written only past the size checks, whose failures show in the error flag alone.
void Draw_Multivariate_Normal(int n, const std::vector<float>& mean, const std::vector<float>& cov,
                              std::vector<float>& factor, bool first, std::vector<float>& x, int& ier) {
  Reset_Random_Error();
  if (n < 1) {
    Fail("Size Of Vector Is Non Positive");
    return;
  }
  const std::size_t packed = static_cast<std::size_t>(n) * static_cast<std::size_t>(n + 1) / 2;
  if (mean.size() < static_cast<std::size_t>(n) || cov.size() < packed) {
    Fail("Mean or covariance array shorter than the vector size");
    return;
  }
  ier = 0;
  // Packed addressing, 1-based: cov(i,j), j >= i, at j(j-1)/2 + i; factor(i,j), j <= i, at
  // (j-1)(2n-j)/2 + i.
  auto C = [&](int i, int j) { return cov[j * (j - 1) / 2 + i - 1]; };
  auto F = [&](int i, int j) -> float& { return factor[(j - 1) * (2 * n - j) / 2 + i - 1]; };
  if (first) {
    factor.assign(packed, 0.0f);
    if (C(1, 1) < 0.0f) {
      ier = 1;
      return;
    }
    F(1, 1) = std::sqrt(C(1, 1));
    const float y = 1.0f / F(1, 1);
    for (int j = 2; j <= n; ++j) F(j, 1) = C(1, j) * y;
    // Column i uses the finished columns before it, so the order matters. A negative pivot means
    // the matrix is no covariance: ier becomes 1, x is untouched and factor is left partly filled.
    // For n = 2, cov {4, 2, 5} gives factor {2, 1, 2}.
    for (int i = 2; i <= n; ++i) {
      float v = C(i, i);
      for (int m = 1; m < i; ++m) v -= F(i, m) * F(i, m);
      if (v < 0.0f) {
        ier = 1;
        return;
      }
      const float root = std::sqrt(v);
      F(i, i) = root;
      for (int j = i + 1; j <= n; ++j) {
        float sum = C(i, j);
        for (int m = 1; m < i; ++m) sum -= F(i, m) * F(j, m);
        F(j, i) = sum / root;
      }
    }
  } else if (factor.size() < packed) {
    Fail("Factor array shorter than the vector size");
    return;
  }
  x.assign(mean.begin(), mean.begin() + n);
  for (int j = 1; j <= n; ++j) {
    float y = 0;
    Draw_Normal_Deviate(y);
    for (int i = j; i <= n; ++i) x[i - 1] += F(i, j) * y;
  }
}

// Six-point Gauss-Legendre integral of exp(k cos t) from a to b, the nodes taken in pairs about
// the midpoint.
void Integrate_Exp_Cos(float a, float b, float& result, double k) {
  static constexpr double nodes[3] = {0.238619186083197, 0.661209386466265, 0.932469514203152};
  static constexpr double weights[3] = {0.467913934572691, 0.360761573048139, 0.17132449237917};
  const double m = 0.5 * (static_cast<double>(a) + b);
  const double hw = 0.5 * (static_cast<double>(b) - a);
  double sum = 0.0;
  for (int i = 0; i < 3; ++i)
    sum += weights[i] * (std::exp(k * std::cos(m + nodes[i] * hw)) + std::exp(k * std::cos(m - nodes[i] * hw)));
  result = static_cast<float>(hw * sum);
}

// Later calls must pass the same k as the set-up, because lambda combines k with the stored bins.
void random_von_Mises(float k, bool first, float& result) {
  Reset_Random_Error();
  Von_Mises_Setup& s = von_mises;
  constexpr float pi = 3.1415927f;
  if (first) {
    if (k < 0.0f) {
      Fail("Error in argument k for random_von_Mises");
      return;
    }
    const int nk = static_cast<int>(2.0f * k + 1.0f);
    // The tables have slots 0 to 20, which limits k to below 10.
    if (nk > 20) {
      Fail("Error in argument k for random_von_Mises");
      return;
    }
    s.nk = nk;
    s.theta[0] = 0.0f;
    if (k > 0.5f) {
      float sum = 0.0f;
      for (int j = 1; j <= nk; ++j) {
        // Edges lie where k (1 - cos theta) = j, so the exponent falls by at most 1 across a bin.
        // For k = 1.2: nk = 3, with edges 0, 1.403, 2.301 and pi.
        s.theta[j] = j < nk ? std::acos(1.0f - static_cast<float>(j) / k) : pi;
        Integrate_Exp_Cos(s.theta[j - 1], s.theta[j], s.p[j], k);
        sum += s.p[j];
      }
      for (int j = 1; j <= nk; ++j) s.p[j] /= sum;
    } else {
      s.nk = 1;
      s.p[1] = 1.0f;
      s.theta[1] = pi;
    }
  }
  float r = Random_Uniform();
  int j = 1;
  for (j = 1; j <= s.nk; ++j) {
    r -= s.p[j];
    if (r < 0.0f) break;
  }
  // Rounding in the normalised p can leave r non-negative after the last bin.
  if (j > s.nk) j = s.nk;
  // The overshoot, as a fraction of the chosen bin's probability, serves as the uniform position
  // inside it.
  r = -r / s.p[j];
  while (true) {
    const float th = s.theta[j - 1] + r * (s.theta[j] - s.theta[j - 1]);
    const float lambda = k - static_cast<float>(j) + 1.0f - k * std::cos(th);
    int n = 1;
    float rlast = lambda;
    // Accepts with probability exp(-lambda) without an exponential: the run of non-increasing
    // uniforms starting from lambda, which lies in 0 to 1, has odd length n with just that
    // probability.
    while (true) {
      r = Random_Uniform();
      if (r > rlast) break;
      ++n;
      rlast = r;
    }
    if (n % 2 == 1) {
      // Given the run's end, r is uniform between rlast and 1, so its rescaled value can still
      // choose the sign.
      result = (r - rlast) / (1.0f - rlast) - 0.5f >= 0.0f ? th : -th;
      return;
    }
    r = Random_Uniform();
  }
}

}  // namespace quellix::random

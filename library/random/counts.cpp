// Poisson, binomial and negative binomial counts, with the binomial probability and ln Gamma.
#include <algorithm>
#include <cmath>

#include "random/random_deviates.h"

namespace quellix::random {
namespace {

// Rounding to the nearest integer, halves away from zero.
int Nint(float x) { return static_cast<int>(std::lround(x)); }

// The mode, its probability and p/(1-p), kept from the last call with first true; one n and p are
// held at a time.
struct Binomial_Modal_Setup {
  int r0 = 0;
  float p_r = 0, odds = 0;
} modal;

// p here is the smaller of the two outcome probabilities. xnp tells which group of constants is
// current; the other group may be left from an earlier set-up.
struct Binomial_Setup {
  float p = 0, q = 0, xnp = 0;
  // BTPE constants
  int m = 0;
  float ffm = 0, fm = 0, xnpq = 0, p1 = 0, p2 = 0, p3 = 0, p4 = 0, xm = 0, xl = 0, xr = 0, c = 0, xll = 0, xlr = 0;
  // inversion constants
  float qn = 0, r = 0, g = 0;
} binomial;

}  // namespace

// Counts how many uniforms can be multiplied before the product drops below exp(-mean), so the
// cost grows with the mean. For mean 2 the limit is 0.135: uniforms 0.5, 0.6, 0.3 give products
// 0.5, 0.3, 0.09 and the count 2.
void Draw_Poisson_By_Product(float mean, int& count) {
  const float limit = std::exp(-mean);
  // exp(-mean) underflows to 0 beyond a mean of about 100: the product could then never fall
  // below it, so such means go to the normal approximation.
  if (limit <= 0.0f) {
    Draw_Poisson_Normal_Approx(mean, 2, 0, count);
    return;
  }
  float product = Random_Uniform();
  int n = 0;
  while (product >= limit) {
    ++n;
    product *= Random_Uniform();
  }
  count = n;
}

// Method 2 is the cosine half of Box-Muller, method 3 a ratio of uniforms. For another method z is
// not written, so the caller must initialise it.
void Draw_Normal_By_Method(int method, float& z) {
  if (method == 2) {
    float u1 = Random_Uniform();
    while (u1 <= 0.0f) u1 = Random_Uniform();  // ln(0) would give an infinite deviate
    const float u2 = Random_Uniform();
    z = std::sqrt(-2.0f * std::log(u1)) * std::cos(6.2831855f * u2);
  } else if (method == 3) {
    while (true) {
      const float u = Random_Uniform();
      const float v = Random_Uniform();
      if (u <= 0.0f) continue;
      const float b = (2.0f * v - 1.0f) * 0.8577639f;
      // Equivalent to z^2 <= -4 ln u for z = b/u; the factor in b is sqrt(2/e), the bound of that
      // region.
      if (-std::log(u) >= 0.25f * b * b / (u * u)) {
        z = b / u;
        return;
      }
    }
  }
}

// Form 0 or less shifts and scales z; form 1 squares a normal about sqrt(mean), which gives the
// count a right skew. For mean 100 and z = -2 they give 80 and 81. A form above 1 gives 0. The
// mean must be small enough for the rounded value to fit an int.
void Draw_Poisson_Normal_Approx(float mean, int method, int form, int& count) {
  float z = 0.0f;
  if (method == 2 || method == 3) Draw_Normal_By_Method(method, z);
  int n = 0;
  if (form <= 0) {
    n = Nint(mean + z * std::sqrt(mean));
  } else if (form == 1) {
    const float t = std::sqrt(mean) + 0.5f * z;
    n = Nint(t * t - 0.33f);
  }
  // In the first form a strongly negative z at a small mean would give a negative count.
  count = std::max(n, 0);
}

// Chooses the method by mean: the exact product below 30, the squared form up to 500 with the
// normal generator changing at 87, and the plain normal form from there. On an error count keeps
// its old value.
void Draw_Poisson_Deviate(float mean, int& count) {
  Reset_Random_Error();
  // A count drawn from a negative mean has no meaning: report it instead of returning one.
  if (!(mean >= 0.0f)) {
    Set_Error(Random_Error_Flag, Random_Error_Message, "Negative or undefined mean in Draw_Poisson_Deviate");
    return;
  }
  if (mean < 30.0f) {
    Draw_Poisson_By_Product(mean, count);
  } else if (mean < 87.0f) {
    Draw_Poisson_Normal_Approx(mean, 2, 1, count);
  } else if (mean < 500.0f) {
    Draw_Poisson_Normal_Approx(mean, 3, 1, count);
  } else {
    Draw_Poisson_Normal_Approx(mean, 2, 0, count);
  }
}

// The count is a double so that means beyond the int range work. It is zeroed first, so an error
// leaves 0 rather than an old value.
void Draw_Poisson_Count(float mean, double& count) {
  count = 0.0;
  // From 2^30 upwards, and for NaN or +infinity, the int path is bypassed; a negative mean,
  // -infinity included, passes on to Draw_Poisson_Deviate, which reports it.
  if (!(mean < 1073741824.0f)) {
    Reset_Random_Error();
    if (!std::isfinite(mean)) {
      Set_Error(Random_Error_Flag, Random_Error_Message, "Negative or undefined mean in Draw_Poisson_Deviate");
      return;
    }
    float z = 0.0f;
    Draw_Normal_By_Method(2, z);
    // Floats near 2^30 are at least 64 apart, so the sum is formed in double to keep single counts
    // distinct.
    const double m = mean;
    count = std::max(std::round(m + static_cast<double>(z) * std::sqrt(m)), 0.0);
    return;
  }
  int n = 0;
  Draw_Poisson_Deviate(mean, n);
  count = n;
}

// ln |Gamma(x)|, with 0 returned at the poles x = 0, -1, -2 and so on, where a caller cannot tell
// it from a true 0.
void Log_Gamma(double x, double& value) {
  if (x <= 0.0 && std::fabs(x - std::trunc(x)) <= 2.2250738585072014e-308) {
    value = 0.0;
    return;
  }
  double arg = x < 0.0 ? 1.0 - x : x;
  double product = 1.0;
  // The series below needs a large argument, so arg is raised above 10 by Gamma(x+1) = x Gamma(x)
  // and the factors are divided out at the end. For x = 3, product = 3*4*...*10 = 1814400 and arg
  // = 11, giving ln(10!/1814400) = ln 2.
  while (arg <= 10.0) {
    product *= arg;
    arg += 1.0;
  }
  arg -= 0.5;
  const double t = 1.0 / (arg * arg);
  constexpr double a1 = -0.04166666666554424, a2 = 0.002430554511376954, a3 = -0.0007685928044064347,
                   a4 = 0.0005660478426014386;
  value =
      0.9189385332046727 + arg * (std::log(arg) - 1.0 + (((a4 * t + a3) * t + a2) * t + a1) * t) - std::log(product);
  if (x < 0.0) {
    // Reflection; |sin| gives ln|Gamma(x)| where Gamma(x) is negative.
    constexpr double pi = 3.141592653589793;
    value = std::log(pi / std::fabs(std::sin(pi * x))) - value;
  }
}

// Works in logarithms because the factorials themselves would overflow. It needs 0 <= r <= n and p
// strictly between 0 and 1, as ln p and ln(1-p) must be finite. For n = 4, p = 0.5, r = 2 it gives
// 0.375.
void Calc_Binomial_Probability(int n, float p, int r, float& prob) {
  double ln1 = 0, ln2 = 0, ln3 = 0;
  Log_Gamma(static_cast<double>(n) + 1.0, ln1);
  Log_Gamma(static_cast<double>(r) + 1.0, ln2);
  Log_Gamma(static_cast<double>(n - r) + 1.0, ln3);
  const float lp = std::log(p), lq = std::log(1.0f - p);
  prob = static_cast<float>(std::exp(ln1 - ln2 - ln3 + static_cast<double>(r) * lp + static_cast<double>(n - r) * lq));
}

// Inversion that subtracts probabilities from a uniform starting at the mode, so the likeliest
// counts are tried first. With first false p is ignored and n must be the one of the set-up.
void Draw_Binomial_Deviate_Modal(int n, float p, bool first, int& count) {
  if (first) {
    modal.r0 = static_cast<int>(static_cast<float>(n + 1) * p);
    Calc_Binomial_Probability(n, p, modal.r0, modal.p_r);
    modal.odds = p / (1.0f - p);
  }
  float u = Random_Uniform() - modal.p_r;
  if (u < 0.0f) {
    count = modal.r0;
    return;
  }
  float pd = modal.p_r, pu = modal.p_r;
  int rd = modal.r0, ru = modal.r0;
  // Walk outward from the mode; when rounding leaves a remainder after every term, the mode
  // is returned.
  while (rd >= 0 || ru <= n) {
    // Each side extends its own term by the ratio of neighbouring probabilities. For n = 4, p =
    // 0.5 and a uniform of 0.7: 0.325 remains after the mode 2, 0.075 after count 1, and count 3
    // takes it below 0.
    --rd;
    if (rd >= 0) {
      pd *= static_cast<float>(rd + 1) / (modal.odds * static_cast<float>(n - rd));
      u -= pd;
      if (u < 0.0f) {
        count = rd;
        return;
      }
    }
    ++ru;
    if (ru <= n) {
      pu *= static_cast<float>(n - ru + 1) * modal.odds / static_cast<float>(ru);
      u -= pu;
      if (u < 0.0f) {
        count = ru;
        return;
      }
    }
  }
  count = modal.r0;
}

namespace {

// The constants of the draws for n trials of probability pp: those of the rejection method
// when n p is above 30, else those of the inversion.
void Set_Up_Binomial(int n, float pp, Binomial_Setup& k) {
  // Working with p <= 0.5 halves the cases; Draw_Binomial_Deviate turns the count back at its end.
  k.p = std::min(pp, 1.0f - pp);
  k.q = 1.0f - k.p;
  k.xnp = static_cast<float>(n) * k.p;
  if (k.xnp > 30.0f) {
    k.ffm = k.xnp + k.p;
    k.m = static_cast<int>(k.ffm);
    k.fm = static_cast<float>(k.m);
    k.xnpq = k.xnp * k.q;
    // A whole number plus one half, so that xl and xr, offset from xm = m + 0.5, are whole. For n
    // = 100, p = 0.4: m = 40, p1 = 7.5, xl = 33 and xr = 48.
    k.p1 = static_cast<float>(static_cast<int>(2.195f * std::sqrt(k.xnpq) - 4.6f * k.q)) + 0.5f;
    k.xm = k.fm + 0.5f;
    k.xl = k.xm - k.p1;
    k.xr = k.xm + k.p1;
    k.c = 0.134f + 20.5f / (15.3f + k.fm);
    float al = (k.ffm - k.xl) / (k.ffm - k.xl * k.p);
    k.xll = al * (1.0f + 0.5f * al);
    al = (k.xr - k.ffm) / (k.xr * k.q);
    k.xlr = al * (1.0f + 0.5f * al);
    // Cumulative areas under the envelope: central triangle, parallelograms, left and right
    // exponential tails. A uniform scaled by p4 thus picks a region in proportion to its area.
    k.p2 = k.p1 * (1.0f + 2.0f * k.c);
    k.p3 = k.p2 + k.c / k.xll;
    k.p4 = k.p3 + k.c / k.xlr;
  } else {
    // The probability of 0. With n p <= 30 and p <= 0.5 it is at least about 2^-60, so it cannot
    // underflow a float.
    k.qn = std::pow(k.q, static_cast<float>(n));
    k.r = k.p / k.q;
    k.g = k.r * static_cast<float>(n + 1);
  }
}

}  // namespace

// With first false, n and pp must still be those of the set-up: n bounds the candidates and pp
// decides the final reflection.
void Draw_Binomial_Deviate(int n, float pp, bool first, int& count) {
  Binomial_Setup& k = binomial;
  if (first) Set_Up_Binomial(n, pp, k);
  int ix = 0;
  if (k.xnp > 30.0f) {
    const float r = k.p / k.q, g = static_cast<float>(n + 1) * r;
    while (true) {
      const float u = k.p4 * Random_Uniform();
      float v = Random_Uniform();
      // The triangle lies wholly under the scaled probabilities, so its candidates need no
      // acceptance test.
      if (u <= k.p1) {
        ix = static_cast<int>(k.xm - k.p1 * v + u);
        break;
      }
      if (u <= k.p2) {
        const float x = k.xl + (u - k.p1) / k.c;
        // v becomes the height of the point relative to the mode, as it does in the two tails, so
        // one test below serves these regions.
        v = v * k.c + 1.0f - std::fabs(k.xm - x) / k.p1;
        if (v > 1.0f || v <= 0.0f) continue;
        ix = static_cast<int>(x);
      } else if (u <= k.p3) {
        ix = static_cast<int>(k.xl + std::log(v) / k.xll);
        if (ix < 0) continue;
        v = v * (u - k.p2) * k.xll;
      } else {
        ix = static_cast<int>(k.xr - std::log(v) / k.xlr);
        if (ix > n) continue;
        v = v * (u - k.p3) * k.xlr;
      }
      const int kk = std::abs(ix - k.m);
      // Near the mode the product has few factors. Far out, at about half the variance or more,
      // the bounds below are not used and the product is taken as well.
      if (static_cast<float>(kk) <= 20.0f || static_cast<float>(kk) >= k.xnpq / 2.0f - 1.0f) {
        // Explicit evaluation of f(ix)/f(m) by the recurrence.
        float f = 1.0f;
        if (k.m < ix) {
          for (int i = k.m + 1; i <= ix; ++i) f *= (g / static_cast<float>(i) - r);
        } else if (k.m > ix) {
          for (int i = ix + 1; i <= k.m; ++i) f /= (g / static_cast<float>(i) - r);
        }
        if (v <= f) break;
        continue;
      }
      // Squeeze with the normal bounds, then the final Stirling-formula test.
      const float fk = static_cast<float>(kk);
      const float amaxp = (fk / k.xnpq) * ((fk * (fk / 3.0f + 0.625f) + 0.16666667f) / k.xnpq + 0.5f);
      const float ynorm = -fk * fk / (2.0f * k.xnpq);
      const float alv = std::log(v);
      if (alv < ynorm - amaxp) break;
      if (alv > ynorm + amaxp) continue;
      const float x1 = static_cast<float>(ix + 1), f1 = k.fm + 1.0f, z = static_cast<float>(n + 1) - k.fm,
                  w = static_cast<float>(n - ix + 1);
      auto S = [](float y) {
        const float y2 = y * y;
        // The Stirling correction 1/(12y) - 1/(360y^3) + ..., over the common denominator 166320;
        // 13860/166320 is 1/12.
        return (13860.0f - (462.0f - (132.0f - (99.0f - 140.0f / y2) / y2) / y2) / y2) / y / 166320.0f;
      };
      const float bound = k.xm * std::log(f1 / x1) + (static_cast<float>(n - k.m) + 0.5f) * std::log(z / w) +
                          static_cast<float>(ix - k.m) * std::log(w * k.p / (x1 * k.q)) + S(f1) + S(z) + S(x1) + S(w);
      if (alv <= bound) break;
    }
  } else {
    while (true) {
      float u = Random_Uniform();
      float f = k.qn;
      ix = 0;
      bool accepted = true;
      while (u >= f) {
        u -= f;
        ++ix;
        // Past ix = n the factor g/ix - r reaches zero, so a remainder of u left by rounding might
        // never be used up; the cap discards it and draws again.
        if (ix > 110) {
          accepted = false;
          break;
        }
        f *= (k.g / static_cast<float>(ix) - k.r);
      }
      if (accepted) break;
    }
  }
  // Undoes the exchange of p and 1 - p: for n = 10, pp = 0.8, a drawn ix of 3 gives 7.
  count = pp > 0.5f ? n - ix : ix;
}

// Inverts the distribution P(s) = q^sk p^s sk (sk+1)...(sk+s-1) / s!, where sk need not be whole.
// On an error count is left unchanged.
void Draw_Negative_Binomial_Deviate(float sk, float p, int& count) {
  Reset_Random_Error();
  if (sk <= 0.0f || p <= 0.0f || p >= 1.0f) {
    Set_Error(Random_Error_Flag, Random_Error_Message, "impermissible distribution parameter values");
    return;
  }
  const float q = 1.0f - p;
  float x = 0.0f;
  float st = sk;
  if (p > 0.7f) {
    // Reproductive property: whole units of sk are geometric deviates.
    const float v = 1.0f / std::log(p);
    for (int i = 1; i <= static_cast<int>(sk); ++i) {
      float r = 0;
      do {
        r = Random_Uniform();
      } while (r <= 0.0f);
      // Both v and ln r are negative or zero, so the term is never negative. For p = 0.8, r = 0.5:
      // -4.48 * -0.693 = 3.1, truncated to 3.
      x += static_cast<float>(static_cast<int>(v * std::log(r)));
    }
    // Only the fraction of sk is left for the inversion. For a whole sk it is 0, y is then 1 and
    // the loop adds nothing.
    st = sk - static_cast<float>(static_cast<int>(sk));
  }
  // Keeps q^st from falling below the least normal float, about 1.2e-38. For p = 0.5 the limit on
  // st is about 126.
  if (st > -87.33655f / std::log(q)) {
    Set_Error(Random_Error_Flag, Random_Error_Message, " P Is Too Large For This Value Of Sk");
    return;
  }
  float y = std::pow(q, st);
  float g = st;
  float s = 0.0f;
  float r = Random_Uniform();
  // The terms vanish once y underflows; the count reached is then the result.
  while (y <= r && y > 0.0f) {
    r -= y;
    s += 1.0f;
    // The ratio of successive terms is p (st + s - 1) / s, with g holding st + s - 1. For st = 2,
    // p = 0.5, r = 0.6 the terms 0.25 and 0.25 are subtracted, and 0.1875 exceeds the remaining
    // 0.1, so s = 2.
    y = y * p * g / s;
    g += 1.0f;
  }
  count = static_cast<int>(x + s + 0.5f);
}

}  // namespace quellix::random

/*
 * Evaluates normalised peak functions and their analytic derivatives from closed formulas, keeping
 * no state between calls. The Gaussian and Lorentzian helpers return value and slopes together,
 * and the pseudo-Voigt routines mix the two; the TCH pair first reduces its two widths to one
 * common width and a mixing parameter. Each derivative routine sets the value before it looks at
 * the derivative array, so an empty array gives the value alone. The split and Ikeda-Carpenter
 * value functions rely on this and hold no formula of their own. The hat and the exponential
 * shapes state theirs in both routines, so a change to one must be repeated in the other.
 */
#include "profiles/peak_shapes.h"

#include <cmath>

namespace quellix::profiles {

namespace {

// Value of a normalised shape with its partial derivatives by x and by the full width h. Both
// helpers divide by h, so h must not be zero.
struct Shape_Parts {
  float value;
  float d_x;
  float d_h;
};

Shape_Parts gaussian(float x, float h) {
  const float ratio = x / h;
  const float value = Gaussian_Norm / h * std::exp(-Gaussian_Exponent * ratio * ratio);
  // The width derivative has two parts: the exponent contributes 2k ratio^2 and the 1/h prefactor
  // contributes -1, both over h. At x = 0 only the prefactor is left, so widening the peak lowers
  // its top.
  return {value, -2.0f * Gaussian_Exponent * x / (h * h) * value,
          value * (2.0f * Gaussian_Exponent * ratio * ratio - 1.0f) / h};
}

Shape_Parts lorentzian(float x, float h) {
  const float ratio = x / h;
  const float t = 1.0f + 4.0f * ratio * ratio;
  const float value = Lorentzian_Norm / h / t;
  return {value, -8.0f * x / (h * h * t) * value, value * (8.0f * ratio * ratio / t - 1.0f) / h};
}

// Terms of one side of the split pseudo-Voigt before the normalisation: the value and its
// derivatives by x, by the side's width and by its mixing parameter.
struct Side_Parts {
  float value;
  float d_x;
  float d_h;
  float d_eta;
};

// The result is 1 at x = 0 whatever h and eta are, so two sides with different parameters join
// without a step. At x = h/2 both e and l are 0.5, so h/2 is the half-height distance of that side
// for any eta.
Side_Parts split_side(float x, float h, float eta) {
  const float ratio = x / h;
  const float e = std::exp(-Gaussian_Exponent * ratio * ratio);
  const float t = 1.0f + 4.0f * ratio * ratio;
  const float l = 1.0f / t;
  const float value = (1.0f - eta) * e + eta * l;
  // d e/dx = -2k x/h^2 e, d l/dx = -8x/h^2 l^2; by h: the same terms times -x/h.
  const float de_dx = -2.0f * Gaussian_Exponent * x / (h * h) * e;
  const float dl_dx = -8.0f * x / (h * h) * l * l;
  const float d_x = (1.0f - eta) * de_dx + eta * dl_dx;
  return {value, d_x, -d_x * ratio, l - e};
}

// x^3 e^(-alpha x) h(u), u = (alpha - beta) x, h(u) = (e^u - 1 - u - u^2/2) / u^3, which is
// (e^(-beta x) - e^(-alpha x)(1 + D x + D^2 x^2 / 2)) / D^3 with D = alpha - beta; with its
// derivatives by x, alpha and beta. Near D = 0 the power series of h is summed, where the
// closed form would cancel.
struct Ikeda_Term {
  double s;
  double d_x;
  double d_alpha;
  double d_beta;
};

Ikeda_Term ikeda_term(double x, double alpha, double beta) {
  const double d = alpha - beta;
  const double u = d * x;
  const double e_alpha = std::exp(-alpha * x);
  // The test is on u, not on d, so x = 0 and equal rates both take the series, and the divisions
  // by d further down are reached only with d nonzero. At u = 0.5 the closed form subtracts 1.625
  // from 1.64872, leaving 0.0237; for smaller u ever more digits would be lost.
  if (std::abs(u) < 0.5) {
    // h(u) = sum u^j / (j + 3)!, h'(u) = sum j u^(j-1) / (j + 3)!.
    double h = 0.0, dh = 0.0, power = 1.0, factorial = 6.0;
    // On entry to step j, power is u^j and factorial is (j + 3)!, so both updates must follow the
    // sums. The first term left out is u^14 / 17!, below 2e-19 for |u| < 0.5, against h of about
    // 1/6. The test on j + 1 keeps dh the exact derivative of the truncated h.
    for (int j = 0; j < 14; ++j) {
      h += power / factorial;
      if (j + 1 < 14) dh += (j + 1) * power / (factorial * (j + 4));
      power *= u;
      factorial *= j + 4;
    }
    const double x2 = x * x, x3 = x2 * x, x4 = x3 * x;
    return {e_alpha * x3 * h, e_alpha * (x2 * (3.0 - alpha * x) * h + x3 * d * dh), e_alpha * x4 * (dh - h),
            -e_alpha * x4 * dh};
  }
  const double e_beta = std::exp(-beta * x);
  const double poly = 1.0 + u + 0.5 * u * u;
  const double d3 = d * d * d;
  const double s = (e_beta - e_alpha * poly) / d3;
  const double d_x = (-beta * e_beta + alpha * e_alpha * poly - e_alpha * d * (1.0 + u)) / d3;
  // Differentiating e_alpha * poly by alpha cancels all but the u^2/2 term, which leaves x^3
  // e_alpha / (2 d). The -3 s / d comes from the 1/d^3 factor and changes sign for beta, since d
  // falls as beta grows.
  const double d_alpha = e_alpha * x * x * x / (2.0 * d) - 3.0 * s / d;
  const double d_beta = (-x * e_beta + e_alpha * x * (1.0 + u)) / d3 + 3.0 * s / d;
  return {s, d_x, d_alpha, d_beta};
}

}  // namespace

// The common width is the fifth root of a fifth-degree form in hg and hl. With hl = 0 it gives h =
// hg, and eta is raised from 0 to the floor; with hg = 0 it gives h = hl and q = 1, so eta =
// 1.36603 - 0.47719 + 0.11116 = 1. At least one width must be nonzero, because q divides by h.
void TCH_Width_And_Eta(float hg, float hl, float& h, float& eta) {
  const float hg2 = hg * hg, hl2 = hl * hl;
  const float p = std::abs(hg2 * hg2 * hg + 2.69269f * hg2 * hg2 * hl + 2.42843f * hg2 * hg * hl2 +
                           4.47163f * hg2 * hl2 * hl + 0.07842f * hg * hl2 * hl2 + hl2 * hl2 * hl);
  h = std::pow(p, 0.2f);
  const float q = hl / h;
  eta = 1.36603f * q - 0.47719f * q * q + 0.11116f * q * q * q;
  if (eta < 1.0e-6f) eta = 1.0e-6f;
}

float Gaussian_Profile(float x, std::span<const float> par) { return gaussian(x, par[0]).value; }

float Lorentzian_Profile(float x, std::span<const float> par) { return lorentzian(x, par[0]).value; }

float Pseudo_Voigt_Profile(float x, std::span<const float> par) {
  const float eta = par[1];
  return (1.0f - eta) * gaussian(x, par[0]).value + eta * lorentzian(x, par[0]).value;
}

float TCH_Pseudo_Voigt_Profile(float x, std::span<const float> par) {
  float h = 0.0f, eta = 0.0f;
  TCH_Width_And_Eta(par[0], par[1], h, eta);
  return (1.0f - eta) * gaussian(x, h).value + eta * lorentzian(x, h).value;
}

float Split_Pseudo_Voigt_Profile(float x, std::span<const float> par) {
  float value = 0.0f;
  Split_Pseudo_Voigt_Profile_Der(x, par, value);
  return value;
}

float Hat_Profile(float x, std::span<const float> par) {
  const float half = 0.5f * par[0];
  return (x >= -half && x <= half) ? 1.0f / par[0] : 0.0f;
}

float Exponential_Profile(float x, std::span<const float> par) {
  return x < 0.0f ? 0.0f : par[0] * std::exp(-par[0] * x);
}

float Back_To_Back_Exp_Profile(float x, std::span<const float> par) {
  const float alpha = par[0], beta = par[1];
  // This factor makes the areas norm / alpha on the left and norm / beta on the right add up to 1.
  // For alpha = 2 and beta = 1 it is 2/3, and the areas are 1/3 and 2/3.
  const float norm = alpha * beta / (alpha + beta);
  return x < 0.0f ? norm * std::exp(alpha * x) : norm * std::exp(-beta * x);
}

float Ikeda_Carpenter_Profile(float x, std::span<const float> par) {
  float value = 0.0f;
  Ikeda_Carpenter_Profile_Der(x, par, value);
  return value;
}

void Gaussian_Profile_Der(float x, std::span<const float> par, float& value, std::span<float> dpar) {
  const Shape_Parts g = gaussian(x, par[0]);
  value = g.value;
  if (dpar.empty()) return;
  dpar[0] = g.d_x;
  dpar[1] = g.d_h;
}

void Lorentzian_Profile_Der(float x, std::span<const float> par, float& value, std::span<float> dpar) {
  const Shape_Parts l = lorentzian(x, par[0]);
  value = l.value;
  if (dpar.empty()) return;
  dpar[0] = l.d_x;
  dpar[1] = l.d_h;
}

void Pseudo_Voigt_Profile_Der(float x, std::span<const float> par, float& value, std::span<float> dpar) {
  const float eta = par[1];
  const Shape_Parts g = gaussian(x, par[0]);
  const Shape_Parts l = lorentzian(x, par[0]);
  value = (1.0f - eta) * g.value + eta * l.value;
  if (dpar.empty()) return;
  dpar[0] = (1.0f - eta) * g.d_x + eta * l.d_x;
  dpar[1] = (1.0f - eta) * g.d_h + eta * l.d_h;
  dpar[2] = l.value - g.value;
}

void TCH_Pseudo_Voigt_Profile_Der(float x, std::span<const float> par, float& value, std::span<float> dpar) {
  const float hg = par[0], hl = par[1];
  float h = 0.0f, eta = 0.0f;
  TCH_Width_And_Eta(hg, hl, h, eta);
  const Shape_Parts g = gaussian(x, h);
  const Shape_Parts l = lorentzian(x, h);
  value = (1.0f - eta) * g.value + eta * l.value;
  if (dpar.empty()) return;
  const float dv_dh = (1.0f - eta) * g.d_h + eta * l.d_h;
  const float dv_deta = l.value - g.value;
  // Holds 5 h^4, not h^4: differentiating h^5 = p gives dh = dp / (5 h^4). The numerators below
  // are the derivatives of p, so their coefficients must follow those in TCH_Width_And_Eta, as
  // 10.77076 = 4 x 2.69269 does.
  const float h4 = 5.0f * h * h * h * h;
  const float hg2 = hg * hg, hl2 = hl * hl;
  const float dh_dhg = (5.0f * hg2 * hg2 + 10.77076f * hg2 * hg * hl + 7.28529f * hg2 * hl2 + 8.94326f * hg * hl2 * hl +
                        0.07842f * hl2 * hl2) /
                       h4;
  const float dh_dhl = (2.69269f * hg2 * hg2 + 4.85686f * hg2 * hg * hl + 13.41489f * hg2 * hl2 +
                        0.31368f * hg * hl2 * hl + 5.0f * hl2 * hl2) /
                       h4;
  const float q = hl / h;
  const float deta_dq = 1.36603f - 0.95438f * q + 0.33348f * q * q;
  const float dq_dhg = -q * dh_dhg / h;
  const float dq_dhl = (1.0f - q * dh_dhl) / h;
  dpar[0] = (1.0f - eta) * g.d_x + eta * l.d_x;
  // Chain rule: each input width acts through the common width h and through eta, which depends on
  // it by way of q.
  dpar[1] = dv_dh * dh_dhg + dv_deta * deta_dq * dq_dhg;
  dpar[2] = dv_dh * dh_dhl + dv_deta * deta_dq * dq_dhl;
}

void Split_Pseudo_Voigt_Profile_Der(float x, std::span<const float> par, float& value, std::span<float> dpar) {
  const float h1 = par[0], h2 = par[1], eta1 = par[2], eta2 = par[3];
  const float side1 = Lorentzian_Excess * eta1 + Gaussian_Half_Area;
  const float side2 = Lorentzian_Excess * eta2 + Gaussian_Half_Area;
  // Sum of the areas under the two unnormalised sides. A side with eta = 0 contributes 0.25 x
  // 2.128934 h, half a Gaussian; with eta = 1 the constants add up to pi and it contributes pi h /
  // 4, half a Lorentzian.
  const float norm = 0.25f * (h1 * side1 + h2 * side2);
  const bool left = x < 0.0f;
  const Side_Parts s = left ? split_side(x, h1, eta1) : split_side(x, h2, eta2);
  value = s.value / norm;
  if (dpar.empty()) return;
  // Normalisation: dN/dH1 = side1/4, dN/dH2 = side2/4, dN/deta_i = H_i 1.0126586/4.
  dpar[0] = s.d_x / norm;
  // Only the side holding x has a direct term, but the shared norm depends on all four parameters,
  // so the other side's entries are in general nonzero too. Here value is already divided by norm,
  // which is why the second term divides by it only once.
  dpar[1] = (left ? s.d_h / norm : 0.0f) - value * 0.25f * side1 / norm;
  dpar[2] = (left ? 0.0f : s.d_h / norm) - value * 0.25f * side2 / norm;
  dpar[3] = (left ? s.d_eta / norm : 0.0f) - value * 0.25f * h1 * Lorentzian_Excess / norm;
  dpar[4] = (left ? 0.0f : s.d_eta / norm) - value * 0.25f * h2 * Lorentzian_Excess / norm;
}

void Hat_Profile_Der(float x, std::span<const float> par, float& value, std::span<float> dpar) {
  const float h = par[0];
  const bool inside = x >= -0.5f * h && x <= 0.5f * h;
  value = inside ? 1.0f / h : 0.0f;
  if (dpar.empty()) return;
  dpar[0] = 0.0f;
  // Inside, only the height 1/h varies: h = 2 gives the value 0.5 and the derivative -0.25. The
  // movement of the edges with h is not represented.
  dpar[1] = inside ? -1.0f / (h * h) : 0.0f;
}

void Exponential_Profile_Der(float x, std::span<const float> par, float& value, std::span<float> dpar) {
  const float alpha = par[0];
  if (x < 0.0f) {
    value = 0.0f;
    if (!dpar.empty()) dpar[0] = dpar[1] = 0.0f;
    return;
  }
  const float e = std::exp(-alpha * x);
  value = alpha * e;
  if (dpar.empty()) return;
  dpar[0] = -alpha * value;
  dpar[1] = e * (1.0f - alpha * x);
}

void Back_To_Back_Exp_Profile_Der(float x, std::span<const float> par, float& value, std::span<float> dpar) {
  const float alpha = par[0], beta = par[1];
  const float sum = alpha + beta;
  const float norm = alpha * beta / sum;
  const bool left = x < 0.0f;
  value = left ? norm * std::exp(alpha * x) : norm * std::exp(-beta * x);
  if (dpar.empty()) return;
  // d ln N / d alpha = beta / (alpha (alpha + beta)), d ln N / d beta = alpha / (beta (alpha + beta)).
  const float dln_alpha = beta / (alpha * sum);
  const float dln_beta = alpha / (beta * sum);
  dpar[0] = left ? alpha * value : -beta * value;
  dpar[1] = value * (dln_alpha + (left ? x : 0.0f));
  dpar[2] = value * (dln_beta - (left ? 0.0f : x));
}

void Ikeda_Carpenter_Profile_Der(float x, std::span<const float> par, float& value, std::span<float> dpar) {
  if (x < 0.0f) {
    value = 0.0f;
    if (!dpar.empty()) dpar[0] = dpar[1] = dpar[2] = dpar[3] = 0.0f;
    return;
  }
  // The work is done in double and narrowed only on output, because the closed form in ikeda_term
  // subtracts nearly equal numbers.
  const double alpha = par[0], beta = par[1], r = par[2], t = x;
  const double a3 = 0.5 * alpha * alpha * alpha;
  const double e_alpha = std::exp(-alpha * t);
  const double slow = t * t * e_alpha;  // x^2 e^(-alpha x)
  const Ikeda_Term s = ikeda_term(t, alpha, beta);
  // Both parts have unit area once multiplied by a3: slow integrates to 2 / alpha^3 and s.s to 1 /
  // (alpha^3 beta), which the factor 2 beta offsets. The weights 1 - r and r therefore keep the
  // total at 1 for any r.
  const double inner = (1.0 - r) * slow + 2.0 * r * beta * s.s;
  value = static_cast<float>(a3 * inner);
  if (dpar.empty()) return;
  const double dslow_dx = e_alpha * t * (2.0 - alpha * t);
  const double dslow_dalpha = -t * slow;
  dpar[0] = static_cast<float>(a3 * ((1.0 - r) * dslow_dx + 2.0 * r * beta * s.d_x));
  // The first term is the derivative of the alpha^3 / 2 prefactor, 3 a3 / alpha, and the second
  // that of inner at fixed a3.
  dpar[1] = static_cast<float>(3.0 * inner * a3 / alpha + a3 * ((1.0 - r) * dslow_dalpha + 2.0 * r * beta * s.d_alpha));
  dpar[2] = static_cast<float>(a3 * 2.0 * r * (s.s + beta * s.d_beta));
  dpar[3] = static_cast<float>(a3 * (2.0 * beta * s.s - slow));
}

}  // namespace quellix::profiles

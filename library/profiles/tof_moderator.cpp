// Time-of-flight peak of a two-component moderator pulse convolved with a pseudo-Voigt.
#include "profiles/tof_moderator.h"

#include <cmath>
#include <complex>

namespace quellix::profiles {

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double Two_Over_Pi = 2.0 / Pi;
constexpr double Sqrt_Pi = 1.7724538509055160273;
constexpr double Sigma_Per_Gamma2 = 0.18033688011112042;         // 1 / (8 ln 2)
constexpr double Dsigma_Dgamma_Per_Gamma = 0.36067376022224085;  // 1 / (4 ln 2)
// E = 81.799 / lambda^2 meV for a neutron of wavelength lambda in angstrom.
constexpr double Energy_Lambda2 = 81.799;
// The fast component is the second difference of exp(-alpha t) over rates alpha (1 +- k).
constexpr double K = 0.05;
constexpr double K2 = K * K;
constexpr double Norm_Per_Alpha = 0.25 * (1.0 - K2) / K2;  // N / alpha = 99.75

struct Moderator_Result {
  double value = 0.0;
  double dt = 0.0, alpha = 0.0, beta = 0.0, gamma = 0.0, eta = 0.0, kappa = 0.0;
};

// exp(u) erfc(y), by the asymptotic series where erfc underflows (y >= 27).
//
// erfc is the run-time library's, correct to rounding, not the 1.2e-7 fit of the back-to-back
// profiles: as beta nears alpha or alpha (1 +- k) the coefficients grow like 1/(alpha - beta)
// and cancel, which turns the fit's error into errors of order one in the beta and alpha
// derivatives. The derivative formulas below are those of the exact erfc.
double gaussian_term(double u, double y) {
  if (y < 27.0) return Split_Exponential_Product(u, std::erfc(y));
  const double t = 2.0 * y * y;
  return std::exp(u - y * y) / (Sqrt_Pi * y) * (1.0 - 1.0 / t + 3.0 / (t * t) - 15.0 / (t * t * t));
}

// The profile and its derivatives by the closed formulas, valid where beta keeps away from
// alpha and alpha (1 +- k).
Moderator_Result moderator(double dt, double d, double a, double b, double g, double e, double kappa,
                           double two_sin_theta, bool lorentzian, bool with_derivatives) {
  const double sigma = Sigma_Per_Gamma2 * g * g;
  const double w = std::sqrt(2.0 * sigma);
  const double lambda = d * two_sin_theta;
  const double lambda2 = lambda * lambda;
  const double R = std::exp(-Energy_Lambda2 / (kappa * lambda2));

  const double rate[4] = {a * (1.0 - K), a * (1.0 + K), a, b};
  const double x = rate[0] - b, y = a - b, z = rate[1] - b;
  const double N = Norm_Per_Alpha * a;
  const double c[4] = {1.0 - R * rate[0] / x, 1.0 - R * rate[1] / z, -2.0 * (1.0 - R * a / y),
                       2.0 * R * a * a * b * K2 / (x * y * z)};

  double m[4], yy[4], uu[4];
  double M = 0.0;
  for (int i = 0; i < 4; ++i) {
    yy[i] = (rate[i] * sigma - dt) / w;
    uu[i] = 0.5 * rate[i] * (rate[i] * sigma - 2.0 * dt);
    m[i] = gaussian_term(uu[i], yy[i]);
    M += c[i] * m[i];
  }

  std::complex<double> S[4];
  double omega[4] = {0.0, 0.0, 0.0, 0.0};
  double Lambda = 0.0;
  if (lorentzian) {
    const std::complex<double> p(-a * dt, 0.5 * a * g);
    S[0] = Calc_Scaled_Exponential_Integral((1.0 - K) * p);
    S[1] = Calc_Scaled_Exponential_Integral((1.0 + K) * p);
    S[2] = Calc_Scaled_Exponential_Integral(p);
    S[3] = Calc_Scaled_Exponential_Integral({-b * dt, 0.5 * b * g});
    for (int i = 0; i < 4; ++i) {
      omega[i] = -Two_Over_Pi * S[i].imag();
      Lambda += c[i] * omega[i];
    }
  }
  const double mixed = lorentzian ? (1.0 - e) * M + e * Lambda : M;
  Moderator_Result r;
  r.value = N * mixed;
  if (!with_derivatives) return r;

  // Coefficient derivatives by alpha, beta and kappa.
  const double x2 = x * x, y2 = y * y, z2 = z * z;
  const double c4_shape = (a * a * a - 3.0 * a * b * b - a * a * a * K2 + 2.0 * b * b * b) / (x2 * y2 * z2);
  const double dc_da[4] = {R * b * (1.0 - K) / x2, R * b * (1.0 + K) / z2, -2.0 * R * b / y2,
                           -2.0 * R * a * b * K2 * c4_shape};
  // -(alpha / beta) dc4/dalpha, written without the division by beta.
  const double dc_db[4] = {-R * rate[0] / x2, -R * rate[1] / z2, 2.0 * R * a / y2, 2.0 * R * a * a * K2 * c4_shape};
  // dR/dkappa = R 81.799 / (kappa^2 lambda^2), which tends to 0 with R as kappa lambda^2 -> 0.
  const double dR_dk = R == 0.0 ? 0.0 : R * Energy_Lambda2 / (kappa * kappa * lambda2);
  const double dc_dk[4] = {-dR_dk * rate[0] / x, -dR_dk * rate[1] / z, 2.0 * dR_dk * a / y,
                           2.0 * dR_dk * a * a * b * K2 / (x * y * z)};

  double G_dt = 0.0, G_a = 0.0, G_b = 0.0, G_g = 0.0, G_k = 0.0;
  if (M > 1.0e-35) {
    double md[4];
    for (int i = 0; i < 4; ++i) md[i] = Exp_Times_Erfc_Derivative(uu[i], yy[i]);
    double sum_cam = 0.0, sum_cmd = 0.0, sum_ca2m = 0.0, sum_cmd_s = 0.0;
    for (int i = 0; i < 4; ++i) {
      sum_cam += c[i] * rate[i] * m[i];
      sum_cmd += c[i] * md[i];
      sum_ca2m += c[i] * rate[i] * rate[i] * m[i];
      sum_cmd_s += c[i] * (rate[i] * sigma + dt) * md[i];
      G_a += dc_da[i] * m[i];
      G_b += dc_db[i] * m[i];
      G_k += dc_dk[i] * m[i];
    }
    // d m_i / d rate_i = w (y_i m_i + m'_i / 2).
    auto slope = [&](int i) { return w * (yy[i] * m[i] + 0.5 * md[i]); };
    G_dt = -sum_cam - sum_cmd / w;
    G_a += c[0] * (1.0 - K) * slope(0) + c[1] * (1.0 + K) * slope(1) + c[2] * slope(2);
    G_b += c[3] * slope(3);
    G_g = Sigma_Per_Gamma2 * g * sum_ca2m + Dsigma_Dgamma_Per_Gamma * g / (w * w * w) * sum_cmd_s;
  }

  double L_dt = 0.0, L_a = 0.0, L_b = 0.0, L_g = 0.0, L_k = 0.0;
  if (lorentzian) {
    // a = alpha / p = 1 / (-dt + i gamma / 2); dS/dz = S - 1/z.
    const std::complex<double> inv = 1.0 / std::complex<double>(-dt, 0.5 * g);
    double sum_c = 0.0, sum_caw = 0.0, sum_caRe = 0.0;
    for (int i = 0; i < 4; ++i) {
      sum_c += c[i];
      sum_caw += c[i] * rate[i] * omega[i];
      sum_caRe += c[i] * rate[i] * S[i].real();
      L_a += dc_da[i] * omega[i];
      L_b += dc_db[i] * omega[i];
      L_k += dc_dk[i] * omega[i];
    }
    auto slope = [&](int i) { return -dt * omega[i] - g / Pi * S[i].real(); };
    L_dt = -sum_caw - Two_Over_Pi * inv.imag() * sum_c;
    L_a += c[0] * (1.0 - K) * slope(0) + c[1] * (1.0 + K) * slope(1) + c[2] * slope(2);
    L_b += c[3] * slope(3);
    L_g = (-sum_caRe + inv.real() * sum_c) / Pi;
  }

  const double ge = lorentzian ? 1.0 - e : 1.0;
  const double le = lorentzian ? e : 0.0;
  r.dt = N * (ge * G_dt + le * L_dt);
  r.alpha = Norm_Per_Alpha * mixed + N * (ge * G_a + le * L_a);  // first term: dN/dalpha
  r.beta = N * (ge * G_b + le * L_b);
  r.gamma = N * (ge * G_g + le * L_g);
  r.kappa = N * (ge * G_k + le * L_k);
  r.eta = lorentzian ? N * (Lambda - M) : 0.0;
  return r;
}

// Where beta comes within half of h = 1.0e-3 alpha of a pole of the coefficients, the profile
// (an entire function of beta) is interpolated from the closed formulas at the pole +- h and
// +- 2h, where they are well conditioned: the cubic through them is within (2h)^4 of the limit.
Moderator_Result moderator_with_limits(double dt, double d, double a, double b, double g, double e, double kappa,
                                       double two_sin_theta, bool lorentzian, bool with_derivatives) {
  const double h = 1.0e-3 * std::fabs(a);
  double pole = a;
  for (const double p : {a * (1.0 - K), a * (1.0 + K)})
    if (std::fabs(b - p) < std::fabs(b - pole)) pole = p;
  if (!(h > 0.0) || std::fabs(b - pole) >= 0.5 * h)
    return moderator(dt, d, a, b, g, e, kappa, two_sin_theta, lorentzian, with_derivatives);

  const double s = (b - pole) / h;
  const double nodes[4] = {-2.0, -1.0, 1.0, 2.0};
  Moderator_Result r;
  for (int j = 0; j < 4; ++j) {
    double weight = 1.0;
    for (int l = 0; l < 4; ++l)
      if (l != j) weight *= (s - nodes[l]) / (nodes[j] - nodes[l]);
    const Moderator_Result q =
        moderator(dt, d, a, pole + nodes[j] * h, g, e, kappa, two_sin_theta, lorentzian, with_derivatives);
    r.value += weight * q.value;
    r.dt += weight * q.dt;
    r.alpha += weight * q.alpha;
    r.beta += weight * q.beta;
    r.gamma += weight * q.gamma;
    r.eta += weight * q.eta;
    r.kappa += weight * q.kappa;
  }
  return r;
}

}  // namespace

void Calc_TOF_Moderator_PV_Profile(float dt, float d, float alpha, float beta, float gamma, float eta, float kappa,
                                   float two_sin_theta, float& value, TOF_Profile_Derivatives_Type* derivatives) {
  const Moderator_Result r = moderator_with_limits(dt, d, alpha, beta, gamma, eta, kappa, two_sin_theta,
                                                   TOF_Lorentzian_Component, derivatives != nullptr);
  value = static_cast<float>(r.value);
  if (!derivatives) return;
  derivatives->dt = static_cast<float>(r.dt);
  derivatives->alpha = static_cast<float>(r.alpha);
  derivatives->beta = static_cast<float>(r.beta);
  derivatives->gamma = static_cast<float>(r.gamma);
  derivatives->eta = static_cast<float>(r.eta);
  derivatives->kappa = static_cast<float>(r.kappa);
  derivatives->sigma = static_cast<float>(r.gamma / (Dsigma_Dgamma_Per_Gamma * static_cast<double>(gamma)));
}

}  // namespace quellix::profiles

// Direct cell and its standard deviations from the reciprocal quadratic form.
#include "cycle/cell_from_metric.h"

#include <cmath>
#include <string>

#include "model/pcr_phase_model.h"
#include "base/run_arrays.h"
#include "base/screen_messages.h"
#include "system/format_engine.h"
#include "base/run_units.h"
#include "base/parameter_slots.h"

namespace tarnvale {

namespace {

constexpr double Degrees = 180.0 / 3.1415927;

using Grad6 = std::array<double, 7>;

double quadratic(const Grad6& g, const Metric_Matrix6& cov) {
  double sum = 0.0;
  for (int i = 1; i <= 6; ++i) {
    for (int j = 1; j <= 6; ++j) {
      const double c = i <= j ? cov[i][j] : cov[j][i];
      sum += g[i] * c * g[j];
    }
  }
  return sum;
}

// Angle (degrees) from q = cos^2 and the sign of the cosine's numerator.
double angle_of(double q, double numerator) {
  // A q this near zero keeps exactly 90 degrees, which also avoids dividing by it. Squaring lost
  // the sign of the cosine, so a negative numerator moves the angle to the obtuse side: q = 0.25
  // gives 60, then 120 for a hexagonal gamma.
  double angle = 90.0;
  if (std::fabs(q) > 1.0e-10) angle = std::atan(std::sqrt(std::fabs(1.0 - q) / q)) * Degrees;
  if (numerator < 0.0) angle = 180.0 - angle;
  return angle;
}

}  // namespace

bool Calc_Cell_Sigmas_From_Covariance(const Metric_Matrix6& cov, const Cell_Values6& coef, float s,
                                      Metric_Cell_Type& result) {
  const double A = coef[1], B = coef[2], C = coef[3], D = coef[4], E = coef[5], F = coef[6];
  // Four times the determinant of the reciprocal metric tensor, whose off-diagonal terms are D/2,
  // E/2 and F/2. With A = B = C = 0.01 and the rest 0, delta is 4e-6 and na 4e-4, so a^2 = 100 and
  // a = 10.
  const double delta = 4.0 * A * B * C + D * E * F - A * D * D - B * E * E - C * F * F;
  const double na = 4.0 * B * C - D * D;
  const double nb = 4.0 * A * C - E * E;
  const double nc = 4.0 * A * B - F * F;
  if (delta == 0.0 || na == 0.0 || nb == 0.0 || nc == 0.0 || !std::isfinite(delta)) {
    result.Degenerate = true;
    return false;
  }
  result.Degenerate = false;
  // Partial derivatives by A..F in slots 1..6. Those of delta by A, B and C are the minors
  // themselves, and those by D, E and F equal the cosine numerators u below.
  const Grad6 g_delta{0.0, na, nb, nc, E * F - 2.0 * A * D, D * F - 2.0 * B * E, D * E - 2.0 * C * F};
  const Grad6 g_na{0.0, 0.0, 4.0 * C, 4.0 * B, -2.0 * D, 0.0, 0.0};
  const Grad6 g_nb{0.0, 4.0 * C, 0.0, 4.0 * A, 0.0, -2.0 * E, 0.0};
  const Grad6 g_nc{0.0, 4.0 * B, 4.0 * A, 0.0, 0.0, 0.0, -2.0 * F};

  // Edges: x^2 = N / Delta, gradient (grad N - x^2 grad Delta) / Delta.
  const double a2 = std::fabs(na / delta), b2 = std::fabs(nb / delta), c2 = std::fabs(nc / delta);
  const double edges[3] = {std::sqrt(a2), std::sqrt(b2), std::sqrt(c2)};
  const Grad6* numer[3] = {&g_na, &g_nb, &g_nc};
  const double ratio[3] = {na / delta, nb / delta, nc / delta};
  double edge_sigma[3];
  for (int e = 0; e < 3; ++e) {
    Grad6 g{};
    for (int i = 1; i <= 6; ++i) g[i] = ((*numer[e])[i] - ratio[e] * g_delta[i]) / delta;
    // Rounding can make a vanishing variance slightly negative, so it is clamped before the root.
    // As the variance is that of x^2, sigma(x) = sigma(x^2) / (2x).
    const double var = std::fmax(0.0, quadratic(g, cov) * s);
    edge_sigma[e] = edges[e] > 0.0 ? std::sqrt(var) / (2.0 * edges[e]) : 0.0;
  }

  // Angles: cos^2 = u^2 / (N1 N2), u the cosine's numerator.
  const double u[3] = {E * F - 2.0 * A * D, D * F - 2.0 * B * E, D * E - 2.0 * C * F};
  const Grad6 g_u[3] = {Grad6{0.0, -2.0 * D, 0.0, 0.0, -2.0 * A, F, E}, Grad6{0.0, 0.0, -2.0 * E, 0.0, F, -2.0 * B, D},
                        Grad6{0.0, 0.0, 0.0, -2.0 * F, E, D, -2.0 * C}};
  const double n1[3] = {nc, na, na}, n2[3] = {nb, nc, nb};
  const Grad6* g1[3] = {&g_nc, &g_na, &g_na};
  const Grad6* g2[3] = {&g_nb, &g_nc, &g_nb};
  const int coefficient_of_angle[3] = {4, 5, 6};  // alpha needs D refined, beta E, gamma F
  double angles[3], angle_sigma[3];
  for (int e = 0; e < 3; ++e) {
    const double den = n1[e] * n2[e];
    const double q = u[e] * u[e] / den;
    angles[e] = angle_of(q, u[e]);
    angle_sigma[e] = 0.0;
    const int k = coefficient_of_angle[e];
    // An angle at 90 degrees, or one whose own coefficient has no variance, keeps deviation 0; the
    // division by sqrt(q(1 - q)) below would break down at q = 0.
    if (std::fabs(q) > 1.0e-10 && cov[k][k] > 1.0e-30) {
      Grad6 g{};
      for (int i = 1; i <= 6; ++i)
        g[i] = 2.0 * u[e] * g_u[e][i] / den - q * ((*g1[e])[i] / n1[e] + (*g2[e])[i] / n2[e]);
      const double var = std::fmax(0.0, quadratic(g, cov) * s);
      // With q = cos^2 of the angle, |dq/d(angle)| = 2 sqrt(q(1 - q)); dividing by it gives
      // radians, hence the factor Degrees.
      const double qq = std::fabs(q * (1.0 - q));
      angle_sigma[e] = qq > 0.0 ? std::sqrt(var) / (2.0 * std::sqrt(qq)) * Degrees : 0.0;
    }
  }
  for (int e = 0; e < 3; ++e) {
    result.Cell[e + 1] = static_cast<float>(edges[e]);
    result.Cell[e + 4] = static_cast<float>(angles[e]);
    result.Sigma[e + 1] = static_cast<float>(edge_sigma[e]);
    result.Sigma[e + 4] = static_cast<float>(angle_sigma[e]);
  }
  // Edges that agree to 1e-9 share one deviation, that of b.
  if (std::fabs(edges[0] - edges[1]) < 1.0e-9) result.Sigma[1] = result.Sigma[2];
  return true;
}

void Get_Cell_From_Metric(int n, Metric_Matrix6& matrix, Cell_Values6& cell, int p, const PCR_Phase_List& phases,
                          const Refined_Params_Type& params) {
  const PCR_Phase_Type& phase = phases[p];
  Cell_Values6 coef{};
  std::array<int, 7> number{};
  std::array<float, 7> mult{};
  for (int s = par::Cell_A; s <= par::Cell_F; ++s) {
    const int i = 1 + s - par::Cell_A;
    coef[i] = phase.PAR(s, n);
    number[i] = static_cast<int>(phase.PAR_Aux(s, n));
    mult[i] = phase.PAR_Code(s, n);
  }
  const int npar = params.RJAC.n1;
  Metric_Matrix6 cov{};
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j)
      if (number[i] > 0 && number[j] > 0 && number[i] <= npar && number[j] <= npar)
        cov[i][j] = mult[i] * mult[j] * params.RJAC(number[i], number[j]);
  Metric_Cell_Type metric;
  if (!Calc_Cell_Sigmas_From_Covariance(cov, coef, 1.0f, metric)) {
    const std::string text = " => Degenerate metric of phase " + std::to_string(p) + " in pattern " +
                             std::to_string(n) + ": its cell is kept as it was";
    quellix::system::Write_Format_To_Unit(Listing_Unit, "(a)", text);
    Write_Screen_Message(text);
    return;
  }
  // Written only after the metric proved usable. The diagonal is left out because it receives
  // standard deviations of the cell below, not variances of A..F.
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j)
      if (i != j) matrix[i][j] = cov[i][j];
  for (int i = 1; i <= 6; ++i) {
    matrix[i][i] = metric.Sigma[i];
    cell[i] = metric.Cell[i];
  }
}

}  // namespace tarnvale

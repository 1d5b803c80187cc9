// Displacement-parameter conversions: B = 8 pi^2 U, beta_ij = 2 pi^2 U_ij a*_i a*_j.
#include "metrics/displacements.h"

#include "math/trigonometry.h"

namespace quellix::metrics {
namespace {

constexpr float Eight_Pi2 = 78.95683f;
constexpr float Two_Pi2 = 19.739208f;

// Metric factor of component q: a*_i^2 from GR on the diagonal, a*_i a*_j off it.
Aniso Metric_Factors(const Cell_Type& c) {
  // The off-diagonal factors are plain products of lengths, without the cosine of the reciprocal
  // angle that the matching elements of GR contain.
  const Vec3f& r = c.Rec_Lengths;
  return {c.GR[0][0], c.GR[1][1], c.GR[2][2], r[0] * r[1], r[0] * r[2], r[1] * r[2]};
}

}  // namespace

// B is 8 pi^2 U and beta is 2 pi^2 U times the metric factor, which leaves a quarter of B times
// that factor. With a* = 0.1 the first factor is 0.01, so B11 = 2 gives beta11 = 0.005.
Aniso Convert_B_to_Beta(const Aniso& b, const Cell_Type& cell) {
  const Aniso p = Metric_Factors(cell);
  Aniso out{};
  for (int q = 0; q < 6; ++q) out[q] = b[q] * 0.25f * p[q];
  return out;
}

// Inverse of Convert_B_to_Beta; it divides by the metric factors, so no reciprocal length may be
// zero.
Aniso Convert_Betas_To_B(const Aniso& beta, const Cell_Type& cell) {
  const Aniso p = Metric_Factors(cell);
  Aniso out{};
  for (int q = 0; q < 6; ++q) out[q] = 4.0f * beta[q] / p[q];
  return out;
}

Aniso Convert_B_to_U(const Aniso& b) {
  Aniso out{};
  for (int q = 0; q < 6; ++q) out[q] = b[q] / Eight_Pi2;
  return out;
}

Aniso Convert_U_To_B(const Aniso& u) {
  Aniso out{};
  for (int q = 0; q < 6; ++q) out[q] = u[q] * Eight_Pi2;
  return out;
}

Aniso Convert_Beta_to_U(const Aniso& beta, const Cell_Type& cell) {
  const Aniso p = Metric_Factors(cell);
  Aniso out{};
  for (int q = 0; q < 6; ++q) out[q] = beta[q] / (Two_Pi2 * p[q]);
  return out;
}

Aniso Convert_U_to_Beta(const Aniso& u, const Cell_Type& cell) {
  const Aniso p = Metric_Factors(cell);
  Aniso out{};
  for (int q = 0; q < 6; ++q) out[q] = u[q] * Two_Pi2 * p[q];
  return out;
}

Aniso Get_Betas_From_Biso(float biso, const Cell_Type& cell) {
  const float m = biso / 4.0f;
  const Mat3f& o = cell.Orth_Cr_cel;
  // Dot product of two rows of Orth_Cr_cel. It includes the cosine between them, so perpendicular
  // rows give a zero off-diagonal beta even though biso is not zero.
  auto dot = [&o](int i, int j) { return o[i][0] * o[j][0] + o[i][1] * o[j][1] + o[i][2] * o[j][2]; };
  return {m * dot(0, 0), m * dot(1, 1), m * dot(2, 2), m * dot(0, 1), m * dot(0, 2), m * dot(1, 2)};
}

float Get_U_Equiv(const Cell_Type& cell, const Aniso& u) {
  const float a = cell.Lengths[0], b = cell.Lengths[1], c = cell.Lengths[2];
  const float as = cell.Rec_Lengths[0], bs = cell.Rec_Lengths[1], cs = cell.Rec_Lengths[2];
  const float ca = math::Cos_Deg(cell.Angles[0]), cb = math::Cos_Deg(cell.Angles[1]),
              cg = math::Cos_Deg(cell.Angles[2]);
  // One third of the sum of U_ij a*_i a*_j (a_i . a_j), with each off-diagonal term doubled for
  // its symmetric partner. For right angles, where a a* = 1, it is the mean of the diagonal: 0.01,
  // 0.02 and 0.03 give 0.02.
  return 0.33333334f * (a * as * (u[0] * a * as + 2.0f * u[3] * b * bs * cg + 2.0f * u[4] * c * cs * cb) +
                        (b * bs * (u[1] * b * bs + 2.0f * u[5] * c * cs * ca) + u[2] * c * c * cs * cs));
}

}  // namespace quellix::metrics

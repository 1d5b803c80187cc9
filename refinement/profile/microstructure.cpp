// Anisotropic strain and size broadening and hkl-dependent peak shifts.
#include "profile/microstructure.h"

#include <cmath>

#include "metrics/frames.h"
#include "base/parameter_slots.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "base/run_arrays.h"
#include "base/run_dimensions.h"
#include "base/screen_messages.h"
#include "model/pcr_codes.h"

namespace tarnvale {

namespace {

// Angle parameters and cell angles are held in degrees. A derivative with respect to an angle
// carries this factor too, so that it is per degree.
constexpr float Deg = 0.017453292f;  // pi/180

// Strain S_i, size Z_i and shift-model coefficient X_i (i >= 1) of the phase's parameter table.
inline float strain_par(int p, int i, int n) { return PAR(p, par::Str1 - 1 + i, n); }
inline float size_par(int p, int i, int n) { return PAR(p, par::Size1 - 1 + i, n); }
inline float shift_par(int p, int i, int n) { return PAR(p, par::Shf1 - 1 + i, n); }

// h.G*.u with the metric record (G* has the off-diagonal halves of D, E, F).
inline float metric_product(float h, float k, float l, const Axis_Slots& u, const quellix::Mat3f& m) {
  const float A = m[0][0], B = m[1][1], C = m[2][2], D = m[1][2], E = m[0][2], F = m[0][1];
  return h * u[1] * A + k * u[2] * B + l * u[3] * C + (h * u[2] + k * u[1]) * F * 0.5f +
         (h * u[3] + l * u[1]) * E * 0.5f + (k * u[3] + l * u[2]) * D * 0.5f;
}

// cos^2 of the angle between (h, k, l) and the axis u (u[4] its squared length); -1 when a
// length vanishes.
inline float cos2_to_axis(float h, float k, float l, float q, const Axis_Slots& u, const quellix::Mat3f& m) {
  const float den = q * u[4];
  if (!(den > 0.0f)) return -1.0f;
  const float hu = metric_product(h, k, l, u, m);
  return hu * hu / den;
}

// The unit diffraction vector in the phase's Cartesian frame; false when q vanishes.
bool unit_vector(int p, float h, float k, float l, float q, quellix::Vec3f& c) {
  if (!(q > 0.0f)) return false;
  const quellix::Vec3f v =
      quellix::metrics::Get_Cartesian_Vector("r", quellix::Vec3f{h, k, l}, PCR_Phases[p].Phase_Cell);
  // Since q is the squared length of the reciprocal vector, dividing by its root gives length 1,
  // which Harmonic_Functions takes for granted.
  const float s = 1.0f / std::sqrt(q);
  c = quellix::Vec3f{v[0] * s, v[1] * s, v[2] * s};
  return true;
}

// Scale that turns a strain variance into the squared width in the units of the pattern's
// abscissa. An unlisted pattern type gives 0, which cancels the broadening wherever this factor
// multiplies the result.
float strain_type_factor(int n) {
  const PCR_Pattern_Type& pat = PCR_Patterns[n];
  // X_n: the factor of d in the time-of-flight position (Dtt1), or the constant of E = X_n/d.
  const float xn = pat.GLB[pat.Uni == Uni_Energy ? glb::StE1 : glb::Dtt1];
  switch (pat.Uni) {
    case Uni_Angle: return 1.8203743e-4f;
    case Uni_TOF: return 2.5e-9f * xn * xn;
    case Uni_Energy: return 1.0e-8f * xn;
    default: return 0.0f;
  }
}

inline void zero(Microstructure_Derivatives* d) {
  if (d) d->fill(0.0f);
}

// The fourth quartic term of the rhombohedral classes (hexagonal axes):
// (h^3/1.5 + h^2 k - h k^2 - k^3/1.5) l = (h - k)(2h + k)(h + 2k) l / 3. Without its k^3 term
// the form would not be invariant under the three-fold axis.
inline float trigonal_quartic(float h, float k, float l) {
  return (h * h * h / 1.5f + h * h * k - h * k * k - k * k * k / 1.5f) * l;
}

// Quartic monomials of Table B (by Laue class) into m(1..count); returns count (0: not listed).
int quartic_monomials(int model, float h, float k, float l, std::array<float, 16>& m) {
  const float h2 = h * h, k2 = k * k, l2 = l * l;
  switch (model) {
    case 1:
      m = {0,          h2 * h2,    k2 * k2,    l2 * l2,    h2 * k2,    h2 * l2,    k2 * l2,    h2 * k * l,
           h * k2 * l, h * k * l2, h2 * h * k, h2 * h * l, h * k2 * k, h * l2 * l, k * l2 * l, k2 * k * l};
      return 15;
    case 2: m = {0, h2 * h2, k2 * k2, l2 * l2, h2 * k2, h2 * l2, k2 * l2, h * k2 * l, h2 * h * l, h * l2 * l}; return 9;
    case -2:
      m = {0, h2 * h2, k2 * k2, l2 * l2, h2 * k2, h2 * l2, k2 * l2, h * k * l2, h2 * h * k, h * k2 * k};
      return 9;
    case 3: m = {0, h2 * h2, k2 * k2, l2 * l2, h2 * k2, h2 * l2, k2 * l2}; return 6;
    case 4:
    case 5: m = {0, h2 * h2 + k2 * k2, l2 * l2, h2 * k2, (h2 + k2) * l2}; return 4;
    case 6:
    case 7: {
      // This is the hexagonal basal-plane form, unchanged by the six-fold axis: (1,0), (0,1) and
      // (-1,1) all give 1. Replacing it with h^2 + k^2 would split equivalent reflections.
      const float mm = h2 + h * k + k2;
      m = {0, mm * mm, l2 * l2, mm * l2, trigonal_quartic(h, k, l)};
      return 4;
    }
    case 8:
    case 9:
    case 10:
    case 11:
    case 12: {
      const float mm = h2 + h * k + k2;
      m = {0, mm * mm, l2 * l2, mm * l2};
      return 3;
    }
    case 13:
    case 14: m = {0, h2 * h2 + k2 * k2 + l2 * l2, h2 * k2 + h2 * l2 + k2 * l2}; return 2;
    default: return 0;
  }
}

// Cell-spread strain: sigma^2(d*^2) from the spreads and correlation angles of the cell.
void cell_spread(int n, int p, float h, float k, float l, float t, float w, float& ws, Microstructure_Derivatives* d) {
  const PCR_Phase_Type& ph = PCR_Phases[p];
  const float a = ph.Cell_Pattern(1, n), b = ph.Cell_Pattern(2, n), c = ph.Cell_Pattern(3, n);
  const int laue = ph.Magnetic.Laue;
  ws = 0.0f;
  if (!(a > 0.0f) || !(b > 0.0f) || !(c > 0.0f) || !(w > 0.0f)) return;
  float s[11];
  for (int i = 1; i <= 10; ++i) s[i] = strain_par(p, i, n);
  if (laue >= 6 && laue <= 12) {
    // Derivatives of d*^2 = 4(h^2 + hk + k^2)/(3a^2) + l^2/c^2 with respect to a and c.
    const float da = -8.0f * (h * h + h * k + k * k) / (3.0f * a * a * a);
    const float dc = -2.0f * l * l / (c * c * c);
    // The third parameter is an angle whose sine is the correlation of a and c, which keeps it
    // between -1 and 1 for any refined value. At 0 the two spreads add as squares; at 90 the
    // variance becomes (S1 da + S2 dc)^2.
    const float sn = std::sin(s[3] * Deg), cs = std::cos(s[3] * Deg);
    const float var = s[1] * da * s[1] * da + 2.0f * sn * s[1] * da * s[2] * dc + s[2] * dc * s[2] * dc;
    ws = t * var / w;
    if (d) {
      (*d)[1] = 2.0f * t * da * (s[1] * da + sn * s[2] * dc) / w;
      (*d)[2] = 2.0f * t * dc * (s[2] * dc + sn * s[1] * da) / w;
      (*d)[3] = 2.0f * t * cs * Deg * s[1] * da * s[2] * dc / w;
    }
    return;
  }
  const float beta = ph.Cell_Pattern(5, n) * Deg;
  const float sb = std::sin(beta), cb = std::cos(beta);
  // A vanishing sin(beta) would divide by zero in D[1], D[3] and D[4].
  if (std::fabs(sb) < 1.0e-12f) return;
  const float sb2 = sb * sb;
  const float num = h * h / (a * a) + l * l / (c * c) - 2.0f * h * l * cb / (a * c);
  // Derivatives of d*^2 with respect to a, b, c and beta, in that order, for a cell with b as the
  // unique axis. The one for beta is taken per degree, so S4 is a spread in degrees.
  float D[5];
  D[1] = (-2.0f * h * h / (a * a * a) + 2.0f * h * l * cb / (a * a * c)) / sb2;
  D[2] = -2.0f * k * k / (b * b * b);
  D[3] = (-2.0f * l * l / (c * c * c) + 2.0f * h * l * cb / (a * c * c)) / sb2;
  D[4] = (2.0f * h * l / (a * c) / sb - 2.0f * num * cb / (sb2 * sb)) * Deg;
  float e[5];
  for (int i = 1; i <= 4; ++i) e[i] = s[i] * D[i];
  // Correlation angle of the pair (i, j): S_5..S_10 for (1,2) (1,3) (1,4) (2,3) (2,4) (3,4).
  int pair_slot[5][5] = {};
  int slot = 5;
  // The table is filled symmetrically because the derivative loop below looks up (i, j) with j on
  // either side of i.
  for (int i = 1; i <= 4; ++i)
    for (int j = i + 1; j <= 4; ++j) pair_slot[i][j] = pair_slot[j][i] = slot++;
  float var = 0.0f;
  for (int i = 1; i <= 4; ++i) var += e[i] * e[i];
  for (int i = 1; i <= 4; ++i)
    for (int j = i + 1; j <= 4; ++j) var += 2.0f * std::sin(s[pair_slot[i][j]] * Deg) * e[i] * e[j];
  ws = t * var / w;
  if (!d) return;
  // Each parameter enters its own square and three cross terms. Half the derivative of the
  // variance is therefore D[i] times its own contribution plus the correlated contributions of the
  // other three.
  for (int i = 1; i <= 4; ++i) {
    float sum = e[i];
    for (int j = 1; j <= 4; ++j)
      if (j != i) sum += std::sin(s[pair_slot[i][j]] * Deg) * e[j];
    (*d)[i] = 2.0f * t * D[i] * sum / w;
  }
  for (int i = 1; i <= 4; ++i)
    for (int j = i + 1; j <= 4; ++j) {
      // Only one cross term holds a given correlation angle, so its derivative is that term with
      // the sine replaced by the cosine, times Deg.
      const int sl = pair_slot[i][j];
      (*d)[sl] = 2.0f * t * std::cos(s[sl] * Deg) * Deg * e[i] * e[j] / w;
    }
}

// Special strain models (Str 0), table A.
void special_strain(int n, int p, int model, float h, float k, float l, float q, float t, const quellix::Mat3f& metric,
                    float& ws, Microstructure_Derivatives* d) {
  const PCR_Phase_Type& ph = PCR_Phases[p];
  const float a = ph.Cell_Pattern(1, n), b = ph.Cell_Pattern(2, n), c = ph.Cell_Pattern(3, n);
  const float gamma = ph.Cell_Pattern(6, n) * Deg;
  const float w = q * q;
  const float s1 = strain_par(p, 1, n), s2 = strain_par(p, 2, n), s3 = strain_par(p, 3, n);
  ws = 0.0f;
  const bool cell_ok = a > 0.0f && b > 0.0f && c > 0.0f;
  const bool q_ok = q > 0.0f;
  // One-parameter models share the form ws = t (S1 f)^2. With S1 = 2 and f = 3 this gives ws = 36t
  // and a derivative of 2t * 2 * 9 = 36t.
  auto single = [&](float f) {
    ws = t * (s1 * f) * (s1 * f);
    if (d) (*d)[1] = 2.0f * t * s1 * f * f;
  };
  switch (model) {
    case 1:
      // The width depends on the direction and not on the order of reflection. In a tetragonal
      // cell (2,0,0) has q = 4/a^2 and so f = 2, while (1,1,0) gives f = 0 and stays unbroadened.
      if (cell_ok && q_ok) single(2.0f * std::fabs(h * h - k * k) / (a * a * q));
      break;
    case 2:
      if (cell_ok && q_ok) single(2.0f * h * h / (a * a * q));
      break;
    case 3: {
      // Uses the diagonals of the a, b plane. With a = b and gamma = 90, (1,1,0) gives g^2 = 8/a^2
      // and q = 2/a^2, so f = 2, whereas (1,-1,0) gives 0.
      const float cg = a * std::cos(gamma * 0.5f);
      if (cell_ok && q_ok && cg != 0.0f) {
        const float g = std::fabs(h + k) / cg;
        single(g * g / (2.0f * q));
      }
      break;
    }
    case 4: {
      // Adds an independent strain along the second diagonal to the form of model 3. With S2 = 0
      // the result equals model 3: for (1,1,0) at a = b, gamma = 90, both give 4t S1^2.
      const float cg = a * std::cos(gamma * 0.5f), sg = b * std::sin(gamma * 0.5f);
      if (!cell_ok || !q_ok || cg == 0.0f || sg == 0.0f) break;
      const float g1 = std::fabs(h + k) / cg, g2 = std::fabs(h - k) / sg;
      const float g14 = g1 * g1 * g1 * g1, g24 = g2 * g2 * g2 * g2;
      ws = t * (s1 * s1 * g14 + s2 * s2 * g24) / (4.0f * w);
      if (d) {
        (*d)[1] = t * 2.0f * s1 * g14 / (4.0f * w);
        (*d)[2] = t * 2.0f * s2 * g24 / (4.0f * w);
      }
      break;
    }
    case 5: {
      if (!cell_ok || !q_ok) break;
      // S3 acts as the correlation of the strains S1 and S2. At 1 the bracket is the full square
      // (S1 x2 + S2 y2)^2, and at 0 the two squares simply add.
      const float x2 = (h / a) * (h / a), y2 = (k / b) * (k / b);
      ws = 4.0f * t * (s1 * s1 * x2 * x2 + 2.0f * s1 * s2 * s3 * x2 * y2 + s2 * s2 * y2 * y2) / w;
      if (d) {
        (*d)[1] = 4.0f * t * (2.0f * s1 * x2 * x2 + 2.0f * s2 * s3 * x2 * y2) / w;
        (*d)[2] = 4.0f * t * (2.0f * s1 * s3 * x2 * y2 + 2.0f * s2 * y2 * y2) / w;
        (*d)[3] = 4.0f * t * 2.0f * s1 * s2 * x2 * y2 / w;
      }
      break;
    }
    case 6: {
      // The cross terms -2 S1 S2 x^2 y^2 and +2 S1 S3 x^2 z^2 (no term between b and c).
      if (!cell_ok || !q_ok) break;
      const float x2 = (h / a) * (h / a), y2 = (k / b) * (k / b), z2 = (l / c) * (l / c);
      ws = 4.0f * t *
           (s1 * s1 * x2 * x2 + s2 * s2 * y2 * y2 + s3 * s3 * z2 * z2 - 2.0f * s1 * s2 * x2 * y2 +
            2.0f * s1 * s3 * x2 * z2) /
           w;
      if (d) {
        (*d)[1] = 4.0f * t * (2.0f * s1 * x2 * x2 - 2.0f * s2 * x2 * y2 + 2.0f * s3 * x2 * z2) / w;
        (*d)[2] = 4.0f * t * (2.0f * s2 * y2 * y2 - 2.0f * s1 * x2 * y2) / w;
        (*d)[3] = 4.0f * t * (2.0f * s3 * z2 * z2 + 2.0f * s1 * x2 * z2) / w;
      }
      break;
    }
    case 7: {
      // The width follows S1 cos^2(phi) (f = cos^2 phi).
      const float c2 = cos2_to_axis(h, k, l, q, ph.Axial_Vector, metric);
      if (c2 >= 0.0f) single(c2);
      break;
    }
    case 8: {
      if (!q_ok) break;
      // Same two-strain form as model 5, with the basal-plane term m2 and l^2 in place of x2 and
      // y2; S3 is again the correlation. No cell edges enter, so only q is checked.
      const float m2 = h * h + h * k + k * k, l2 = l * l;
      ws = t * (s1 * s1 * m2 * m2 + 2.0f * s1 * s2 * s3 * m2 * l2 + s2 * s2 * l2 * l2) / w;
      if (d) {
        (*d)[1] = t * (2.0f * s1 * m2 * m2 + 2.0f * s2 * s3 * m2 * l2) / w;
        (*d)[2] = t * (2.0f * s1 * s3 * m2 * l2 + 2.0f * s2 * l2 * l2) / w;
        (*d)[3] = t * 2.0f * s1 * s2 * m2 * l2 / w;
      }
      break;
    }
    case 9: {
      // Four terms over N^2: the value depends on the direction of the reflection only.
      const float nn = h * h + k * k + l * l;
      if (!(nn > 0.0f)) break;
      const float n2 = nn * nn;
      const float f2 = l * l * l * l / n2, f3 = (h * h * k * k + k * k * l * l) / n2, f4 = h * h * k * k / n2;
      const float s4 = strain_par(p, 4, n);
      ws = s1 + s2 * f2 + s3 * f3 + s4 * f4;
      if (d) {
        (*d)[1] = 1.0f;
        (*d)[2] = f2;
        (*d)[3] = f3;
        (*d)[4] = f4;
      }
      break;
    }
    case 10: {
      if (!q_ok) break;
      // S1 to S3 scale h^2, k^2 and l^2; S4, S5 and S6 are the correlations of the pairs (1,2),
      // (1,3) and (2,3). A correlation's derivative contains both strains of its pair, so it
      // vanishes while either strain is 0.
      float s[7];
      for (int i = 1; i <= 6; ++i) s[i] = strain_par(p, i, n);
      const float h2 = h * h, k2 = k * k, l2 = l * l;
      const float h4 = h2 * h2, k4 = k2 * k2, l4 = l2 * l2;
      ws = t *
           (s[1] * s[1] * h4 + s[2] * s[2] * k4 + s[3] * s[3] * l4 + 2.0f * s[1] * s[2] * s[4] * h2 * k2 +
            2.0f * s[1] * s[3] * s[5] * h2 * l2 + 2.0f * s[2] * s[3] * s[6] * k2 * l2) /
           w;
      if (d) {
        (*d)[1] = t * (2.0f * s[1] * h4 + 2.0f * s[2] * s[4] * h2 * k2 + 2.0f * s[3] * s[5] * h2 * l2) / w;
        (*d)[2] = t * (2.0f * s[2] * k4 + 2.0f * s[1] * s[4] * h2 * k2 + 2.0f * s[3] * s[6] * k2 * l2) / w;
        (*d)[3] = t * (2.0f * s[3] * l4 + 2.0f * s[1] * s[5] * h2 * l2 + 2.0f * s[2] * s[6] * k2 * l2) / w;
        (*d)[4] = t * 2.0f * s[1] * s[2] * h2 * k2 / w;
        (*d)[5] = t * 2.0f * s[1] * s[3] * h2 * l2 / w;
        (*d)[6] = t * 2.0f * s[2] * s[3] * k2 * l2 / w;
      }
      break;
    }
    case 11: {
      if (!q_ok) break;
      float s[9];
      for (int i = 1; i <= 8; ++i) s[i] = strain_par(p, i, n);
      const float h2 = h * h, k2 = k * k, l2 = l * l;
      // Here hk acts as a fourth term beside h^2, k^2 and l^2, with its own strain S4, so its
      // square is h^2 k^2. It is coupled only to l^2, through S8. The product hkl2 keeps the sign
      // of hk, so (1,1,1) and (1,-1,1) can differ in width.
      const float h4 = h2 * h2, k4 = k2 * k2, l4 = l2 * l2, hkl2 = h * k * l2;
      ws = t *
           (s[1] * s[1] * h4 + s[2] * s[2] * k4 + s[3] * s[3] * l4 + s[4] * s[4] * h2 * k2 +
            2.0f * s[1] * s[2] * s[5] * h2 * k2 + 2.0f * s[1] * s[3] * s[6] * h2 * l2 +
            2.0f * s[2] * s[3] * s[7] * k2 * l2 + 2.0f * s[3] * s[4] * s[8] * hkl2) /
           w;
      if (d) {
        (*d)[1] = t * (2.0f * s[1] * h4 + 2.0f * s[2] * s[5] * h2 * k2 + 2.0f * s[3] * s[6] * h2 * l2) / w;
        (*d)[2] = t * (2.0f * s[2] * k4 + 2.0f * s[1] * s[5] * h2 * k2 + 2.0f * s[3] * s[7] * k2 * l2) / w;
        (*d)[3] = t *
                  (2.0f * s[3] * l4 + 2.0f * s[1] * s[6] * h2 * l2 + 2.0f * s[2] * s[7] * k2 * l2 +
                   2.0f * s[4] * s[8] * hkl2) /
                  w;
        (*d)[4] = t * (2.0f * s[4] * h2 * k2 + 2.0f * s[3] * s[8] * hkl2) / w;
        (*d)[5] = t * 2.0f * s[1] * s[2] * h2 * k2 / w;
        (*d)[6] = t * 2.0f * s[1] * s[3] * h2 * l2 / w;
        (*d)[7] = t * 2.0f * s[2] * s[3] * k2 * l2 / w;
        (*d)[8] = t * 2.0f * s[3] * s[4] * hkl2 / w;
      }
      break;
    }
    default: break;
  }
}

}  // namespace

// Expects c to be a unit vector. Function i is stored in y[i] and belongs to parameter i, with
// y[0] as a filler; the return value is the number of functions, 0 for an unlisted class. The
// first function is the constant 1, so the first parameter is the isotropic part. Both STRAIN and
// Calc_Anisotropic_Size use this table, so changing the order of a row changes the meaning of
// their parameters.
int Harmonic_Functions(int laue, const quellix::Vec3f& c, std::array<float, 16>& y) {
  const float cx = c[0], cy = c[1], cz = c[2];
  auto P2 = [](float v) { return (3.0f * v * v - 1.0f) * 0.5f; };
  auto P4 = [](float v) {
    const float v2 = v * v;
    return (35.0f * v2 * v2 - 30.0f * v2 + 3.0f) / 8.0f;
  };
  auto P6 = [](float v) {
    const float v2 = v * v;
    return (231.0f * v2 * v2 * v2 - 315.0f * v2 * v2 + 105.0f * v2 - 5.0f) / 16.0f;
  };
  const float cx2 = cx * cx, cy2 = cy * cy, cz2 = cz * cz;
  // With phi the azimuth about z and s the sine of the polar angle, C4 and S4 are s^4 cos(4 phi)
  // and s^4 sin(4 phi), U and V are s^2 cos(2 phi) and s^2 sin(2 phi), and G6 is s^6 cos(6 phi).
  // Writing them as polynomials avoids an undefined phi along z.
  const float C4 = cx2 * cx2 - 6.0f * cx2 * cy2 + cy2 * cy2;
  const float S4 = 4.0f * cx * cy * (cx2 - cy2);
  const float U = cx2 - cy2, V = 2.0f * cx * cy;
  const float G6 = U * (cx2 * cx2 - 14.0f * cx2 * cy2 + cy2 * cy2);
  y.fill(0.0f);
  switch (laue) {
    case 1: y = {0, 1, P2(cz), 2 * cx * cz, 2 * cy * cz, U, V}; return 6;
    case 2: {
      // The unique axis is y in this setting, so w and xz take the place that U and V have in case
      // -2, where the unique axis is z.
      const float w = cz2 - cx2, xz = 2 * cx * cz;
      y = {0,
           1,
           P2(cy),
           w,
           xz,
           P4(cy),
           0.77778f * w * (7 * cy2 - 1),
           0.77778f * xz * (7 * cy2 - 1),
           w * w - xz * xz,
           2 * w * xz};
      return 9;
    }
    case -2:
      y = {0,        1, P2(cz), U, V, P4(cz), 0.77778f * U * (7 * cz2 - 1), 0.77778f * V * (7 * cz2 - 1), U * U - V * V,
           2 * U * V};
      return 9;
    case 3: y = {0, 1, P2(cz), U, P4(cz), 0.77778f * U * (7 * cz2 - 1), U * U - V * V}; return 6;
    case 4:
      y = {0, 1, P2(cz), P4(cz), C4, S4, P6(cz), 0.81675f * C4 * (11 * cz2 - 1), 0.81675f * S4 * (11 * cz2 - 1)};
      return 8;
    case 5: y = {0, 1, P2(cz), P4(cz), C4, P6(cz), 0.81675f * C4 * (11 * cz2 - 1)}; return 6;
    case 6:
    case 8:
      y = {0, 1, P2(cz), P4(cz), 3.0792f * cx * (cx2 - 3 * cy2) * cz, 3.0792f * cy * (3 * cx2 - cy2) * cz};
      return 5;
    case 7:
    case 9:
      y = {0,
           1,
           P2(cz),
           P4(cz),
           3.0792f * cy * (3 * cx2 - cy2) * cz,
           P6(cz),
           1.41685f * cy * (3 * cx2 - cy2) * (11 * cz2 - 3) * cz,
           G6};
      return 7;
    case 10:
      // -31m: with x along a the mirrors are normal to a - b, not to a, so the third-order
      // terms invariant under the class are those of c_x (c_x^2 - 3 c_y^2) (the sin(3 phi)
      // forms of -3m1 change sign under these mirrors).
      y = {0,
           1,
           P2(cz),
           P4(cz),
           3.0792f * cx * (cx2 - 3 * cy2) * cz,
           P6(cz),
           1.41685f * cx * (cx2 - 3 * cy2) * (11 * cz2 - 3) * cz,
           G6};
      return 7;
    case 11: y = {0, 1, P2(cz), P4(cz), P6(cz), G6, V * (3 * (cx2 * cx2 + cy2 * cy2) - 10 * cx2 * cy2)}; return 6;
    case 12: y = {0, 1, P2(cz), P4(cz), P6(cz), G6}; return 5;
    case 13:
    case 14: {
      const float s4 = cx2 * cx2 + cy2 * cy2 + cz2 * cz2;
      const float s6 = cx2 * cx2 * cx2 + cy2 * cy2 * cy2 + cz2 * cz2 * cz2;
      const float s8 = cx2 * cx2 * cx2 * cx2 + cy2 * cy2 * cy2 * cy2 + cz2 * cz2 * cz2 * cz2;
      // The cubic functions depend only on sums of even powers, so permuting or negating the
      // components changes nothing. K4 is 1 along (1,0,0), where s4 = 1, and -0.667 along (1,1,1),
      // where s4 = 1/3.
      const float K4 = 2.5f * s4 - 1.5f;
      const float K6 = 21.65625f * s6 + 8.4375f - 29.53125f * s4;
      const float K8 = (97.5f * s8 - 17.5f - 182.0f * s6 + 105.0f * s4) / 3.0f;
      if (laue == 13) {
        const float cx4 = cx2 * cx2, cy4 = cy2 * cy2, cz4 = cz2 * cz2;
        // The extra function changes sign when two components are exchanged, so it is allowed in
        // class 13 but not in 14. It takes slot 4, which moves K8 to slot 5; a parameter set for
        // one class does not fit the other.
        y = {0, 1, K4, K6, 10.392304f * ((cx4 - cz4) * cy2 + (cz4 - cy4) * cx2 + (cy4 - cx4) * cz2), K8};
        return 5;
      }
      y = {0, 1, K4, K6, K8};
      return 4;
    }
    default: return 0;
  }
}

// Returns in ws the strain part of the squared width and, if asked, its derivatives by parameter
// number. The phase's Str code selects the description and Strain_Model the variant. The
// derivatives pointer may be null.
void STRAIN(int n, int k, float h, float kk, float l, int p, float& ws, float q, const quellix::Mat3f& metric,
            Microstructure_Derivatives* derivatives) {
  const float t = strain_type_factor(n);
  if (k > Run_Dimensions.MaxREFLX) {
    Show_Stop_Warning("  Too many reflections passed to STRAIN!", 1);
    return;
  }
  // Cleared before any model runs, because the models write only the slots they use and several
  // paths return early.
  zero(derivatives);
  ws = 0.0f;
  const PCR_Phase_Type& ph = PCR_Phases[p];
  const int model = ph.Strain_Model;
  const float w = q * q;
  switch (ph.Str) {
    case Str_Profile_Strain: special_strain(n, p, model, h, kk, l, q, t, metric, ws, derivatives); return;
    case Str_Quartic_Strain: {
      std::array<float, 16> m{};
      const int count = quartic_monomials(model, h, kk, l, m);
      if (count == 0) break;  // an unlisted model falls through to the cell spread
      // The quartic sum is divided by q^2, so a zero q must leave ws at 0.
      if (!(w > 0.0f)) return;
      // The sum is linear in the parameters, so each derivative is just its scaled monomial,
      // independent of the current values.
      float sum = 0.0f;
      for (int i = 1; i <= count; ++i) sum += strain_par(p, i, n) * m[i];
      ws = t * sum / w;
      if (derivatives)
        for (int i = 1; i <= count; ++i) (*derivatives)[i] = t * m[i] / w;
      return;
    }
    case Str_Harmonic_Strain: {
      quellix::Vec3f c{};
      std::array<float, 16> y{};
      if (!unit_vector(p, h, kk, l, q, c)) return;
      const int count = Harmonic_Functions(model, c, y);
      if (count == 0) return;
      float sum = 0.0f;
      for (int i = 1; i <= count; ++i) sum += strain_par(p, i, n) * y[i];
      // The harmonic sum is a strain, not a variance, so it is squared. The derivatives therefore
      // contain the sum itself and all vanish when every parameter is 0.
      ws = t * sum * sum;
      if (derivatives)
        for (int i = 1; i <= count; ++i) (*derivatives)[i] = 2.0f * t * sum * y[i];
      return;
    }
    default: break;
  }
  cell_spread(n, p, h, kk, l, t, w, ws, derivatives);
}

// Returns in wz the size broadening and its derivatives by parameter number. Unlike the strain in
// STRAIN, the width is linear in the size parameters.
void Calc_Anisotropic_Size(int n, int k, int wavelength, float h, float kk, float l, int p, float& wz, float q,
                           const quellix::Mat3f& metric, Microstructure_Derivatives* derivatives) {
  const PCR_Pattern_Type& pat = PCR_Patterns[n];
  float tz = 0.0f;
  switch (pat.Uni) {
    // Any wavelength index other than 2 selects Lambda1.
    case Uni_Angle: tz = 0.036475625f * (wavelength == 2 ? pat.Lambda2 : pat.Lambda1); break;
    case Uni_TOF: tz = 6.3661975e-4f * pat.GLB[glb::Dtt1]; break;
    case Uni_Energy: tz = 6.3661975e-4f * pat.GLB[glb::StE1]; break;
    default: tz = 0.0f; break;
  }
  zero(derivatives);
  wz = 0.0f;
  const PCR_Phase_Type& ph = PCR_Phases[p];
  const int model = ph.Size_Model;
  auto broadened = [&]() {
    wz = tz * size_par(p, 1, n);
    if (derivatives) (*derivatives)[1] = tz;
  };
  // This must come before the test for model 0, because the two Str codes call for the quadratic
  // form whatever Size_Model says.
  if (ph.Str == Str_Quadratic_Size || ph.Str == Str_Quadratic_Size_General_Strain || model == 30) {
    if (!(q > 0.0f)) return;
    const float f = tz / q;
    // The doubled products make Z4, Z5 and Z6 the off-diagonal elements (kl, hl, hk) of a
    // symmetric tensor. Dividing by q leaves only the direction: for (2,0,0) the monomial and q
    // are both four times those of (1,0,0).
    const float mono[7] = {0, h * h, kk * kk, l * l, 2 * kk * l, 2 * h * l, 2 * h * kk};
    float sum = 0.0f;
    for (int i = 1; i <= 6; ++i) sum += size_par(p, i, n) * mono[i];
    wz = f * sum;
    if (derivatives)
      for (int i = 1; i <= 6; ++i) (*derivatives)[i] = f * mono[i];
    return;
  }
  if (model == 0) return;
  // The class tests below need exact integers. Parity is tested as a nonzero remainder because -3
  // % 2 is -1 in C++, so comparing with 1 would miss negative odd indices.
  const long ih = std::lround(h), ik = std::lround(kk), il = std::lround(l);
  auto odd = [](long v) { return (v % 2) != 0; };
  switch (model) {
    case 1:
    case -1: {
      const float c2 = cos2_to_axis(h, kk, l, q, ph.Platelet_Vector, metric);
      if (c2 < 0.0f) return;
      // Model 1 scales by the cosine of the angle to the axis and model -1 by its sine. The fabs
      // keeps the root real when rounding puts c2 just above 1.
      const float f = model == 1 ? std::sqrt(c2) : std::sqrt(std::fabs(1.0f - c2));
      wz = tz * size_par(p, 1, n) * f;
      if (derivatives) (*derivatives)[1] = tz * f;
      return;
    }
    case 2:
      if (ih == 0 && ik == 0 && il != 0) broadened();
      return;
    case 3:
      if (ih == 0 && ik != 0 && il == 0) broadened();
      return;
    case 4:
      if (ih != 0 && ik == 0 && il == 0) broadened();
      return;
    case 5:
      if (ih != 0 && ik != 0 && il == 0) broadened();
      return;
    case 6:
      if (ih != 0 && ik == 0 && il != 0) broadened();
      return;
    case 7:
      if (ih == 0 && ik != 0 && il != 0) broadened();
      return;
    case 8:
      if (Refl_Arrays.IHKL(k, n) != 0) broadened();
      return;
    case 9:
      if (odd(ih) && odd(ik)) broadened();
      return;
    case 10:
      if (ik == 0 && !odd(ih + il)) broadened();
      return;
    case 11:
      if (ih != ik) broadened();
      return;
    case 12:
      if (odd(ih)) broadened();
      return;
    case 13:
      if (!odd(ih) && odd(ik)) broadened();
      return;
    case 14:
      if ((odd(ih) || odd(ik)) && odd(il)) broadened();
      return;
    case -14:
      // Broadens reflections whose indices are not all of one parity: (1,1,0) is broadened,
      // (1,1,1) and (2,0,0) are not.
      if (!(odd(ih) == odd(ik) && odd(ik) == odd(il))) broadened();
      return;
    default: break;
  }
  if (model >= 15 && model <= 22) {
    // Indexed by model - 15, so model 15 uses class 2, model 17 class 13 and model 22 class 1.
    static constexpr int laue_of_model[8] = {2, 7, 13, 3, 11, 6, 4, 1};
    // Model 16 serves -3m1 and -31m: the phase's own class picks the third-order terms.
    int laue = laue_of_model[model - 15];
    if (model == 16 && ph.Magnetic.Laue == 10) laue = 10;
    quellix::Vec3f c{};
    std::array<float, 16> y{};
    if (!unit_vector(p, h, kk, l, q, c)) return;
    const int count = Harmonic_Functions(laue, c, y);
    float sum = 0.0f;
    for (int i = 1; i <= count; ++i) sum += size_par(p, i, n) * y[i];
    wz = tz * sum;
    if (derivatives)
      for (int i = 1; i <= count; ++i) (*derivatives)[i] = tz * y[i];
    return;
  }
  if (model >= -9 && model <= -2) {
    // Condition j goes with size parameter j. The first condition that holds decides the width and
    // ends the search, so their order matters when a reflection meets several.
    const int nc = -model - ph.SelSize_Free;
    for (int j = 1; j <= nc; ++j) {
      const int a1 = ph.Hkl_Cond(1, j), a2 = ph.Hkl_Cond(2, j), a3 = ph.Hkl_Cond(3, j);
      if (a1 != 0 || a2 != 0 || a3 != 0) {
        auto sgn = [](long v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); };
        // A nonzero triple first restricts the signs of the indices, and a 0 in it requires that
        // index to be 0. The triple (1,2,0) admits (3,1,0) but rejects (3,1,2) and (3,-1,0).
        if (a1 != sgn(ih) || a2 != 2 * sgn(ik) || a3 != 3 * sgn(il)) continue;
      }
      // The condition is t = r + m * integer. With coefficients (1,1,0), m = 2 and r = 1, (2,1,0)
      // gives t = 3 and holds, while (1,1,0) gives t = 2 and does not.
      const long t = std::lround(ph.SelSize_Coeff(1, j) * h + ph.SelSize_Coeff(2, j) * kk + ph.SelSize_Coeff(3, j) * l);
      const long m = std::lround(ph.SelSize_Coeff(4, j));
      const long r = std::lround(ph.SelSize_Coeff(5, j));
      // A zero modulus holds only for t = r (m = r = 0: t = 0).
      const bool holds = m == 0 ? t == r : ((t - r) % m) == 0;
      if (holds) {
        wz = tz * size_par(p, j, n);
        if (derivatives) (*derivatives)[j] = tz;
        return;
      }
    }
    return;
  }
  // -10..-13, and values outside the table: isotropic.
  broadened();
}

// Returns in shift the displacement of the peak and its derivatives. Slot 1 of the derivatives
// refers to Shift1 for models 1, -1 and 2, but to X_1 for the general and conditional models, so
// callers must interpret it by ModS.
void Calc_Anisotropic_Shift(int n, int k, int wavelength, float h, float kk, float l, int p, float g, float& shift,
                            float q, const quellix::Mat3f& metric, Microstructure_Derivatives* derivatives) {
  zero(derivatives);
  shift = 0.0f;
  const PCR_Phase_Type& ph = PCR_Phases[p];
  const int model = ph.ModS;
  if (model == 0) return;
  const PCR_Pattern_Type& pat = PCR_Patterns[n];
  float td = 0.0f;
  // The factor td converts the X_i sums to the pattern's units; models 1, -1 and 2 do not use it.
  // Each guard covers the quantity that divides: q in the first two cases, g in the energy case.
  switch (pat.Uni) {
    case Uni_Angle: td = q > 0.0f ? 0.02f * g / q : 0.0f; break;
    case Uni_TOF: td = q > 0.0f ? -0.01f * g * pat.GLB[glb::Dtt1] / q : 0.0f; break;
    case Uni_Energy: td = g != 0.0f ? 0.005f * pat.GLB[glb::StE1] / g : 0.0f; break;
    default: td = 0.0f; break;
  }
  const float shift1 = PAR(p, par::Shift1, n);
  if (model == 1 || model == -1) {
    const float c2 = cos2_to_axis(h, kk, l, q, ph.Shift_Axis, metric);
    if (c2 < 0.0f) return;
    const float f = model == 1 ? std::sqrt(c2) : std::sqrt(std::fabs(1.0f - c2));
    shift = shift1 * f;
    if (derivatives) (*derivatives)[1] = f;
    return;
  }
  if (model == 2) {
    const float lambda = wavelength == 2 ? pat.Lambda2 : pat.Lambda1;
    // By Bragg's law this is sin^2(theta), with q = 1/d^2. For q = 0.25 and a wavelength of 1.54
    // it is 0.148, giving tan(theta) = 0.417.
    const float s2 = q * lambda * lambda * 0.25f;
    if (!(s2 < 1.0f) || !(s2 >= 0.0f)) return;  // beyond 180 degrees: no tan(theta)
    const float t = std::sqrt(std::fabs(s2 / (1.0f - s2)));
    const float ck = Refl_Arrays.FHASEN(k, n);
    shift = shift1 * t * ck;
    if (derivatives) (*derivatives)[1] = t * ck;
    return;
  }
  const bool general = (model >= 101 && model <= 114) || model == -102;
  if (general) {
    const float h2 = h * h, k2 = kk * kk, l2 = l * l;
    // Slots 1 to 6 hold the quadratic terms and 7 to 21 the quartic ones, in every class. The
    // zeros inside the shorter rows keep the quartic terms starting at slot 7, so they must stay.
    std::array<float, 22> mono{};
    switch (model) {
      case 101:
        mono = {0,           h2,         k2,          l2,         kk * l,      h * l,       h * kk,     h2 * h2,
                k2 * k2,     l2 * l2,    h2 * k2,     h2 * l2,    k2 * l2,     h2 * kk * l, h * k2 * l, h * kk * l2,
                h2 * h * kk, h2 * h * l, h * k2 * kk, h * l2 * l, kk * l2 * l, k2 * kk * l};
        break;
      case 102:
        mono = {0,       h2,      k2,      l2,      h * l,   0,          0,          h2 * h2,
                k2 * k2, l2 * l2, h2 * k2, h2 * l2, k2 * l2, h * k2 * l, h2 * h * l, h * l2 * l};
        break;
      case -102:
        mono = {0,       h2,      k2,      l2,      h * kk,  0,           0,           h2 * h2,
                k2 * k2, l2 * l2, h2 * k2, h2 * l2, k2 * l2, h * kk * l2, h2 * h * kk, h * k2 * kk};
        break;
      case 103: mono = {0, h2, k2, l2, 0, 0, 0, h2 * h2, k2 * k2, l2 * l2, h2 * k2, h2 * l2, k2 * l2}; break;
      case 104:
      case 105: mono = {0, h2 + k2, l2, 0, 0, 0, 0, h2 * h2 + k2 * k2, l2 * l2, h2 * k2, (h2 + k2) * l2}; break;
      case 106:
      case 107: {
        // Classes 106 and 107 carry the trigonal term in slot 10, which the hexagonal form of 108
        // to 112 lacks.
        const float m2 = h2 + h * kk + k2;
        mono = {0, m2, l2, 0, 0, 0, 0, m2 * m2, l2 * l2, m2 * l2, trigonal_quartic(h, kk, l)};
        break;
      }
      case 113:
      case 114:
        mono = {0, h2 + k2 + l2, 0, 0, 0, 0, 0, h2 * h2 + k2 * k2 + l2 * l2, h2 * k2 + h2 * l2 + k2 * l2};
        break;
      default: {  // 108 .. 112
        const float m2 = h2 + h * kk + k2;
        mono = {0, m2, l2, 0, 0, 0, 0, m2 * m2, l2 * l2, m2 * l2};
        break;
      }
    }
    float sum = 0.0f;
    for (int i = 1; i <= 21; ++i) sum += shift_par(p, i, n) * mono[i];
    shift = td * sum;
    if (derivatives)
      for (int i = 1; i <= 21; ++i) (*derivatives)[i] = td * mono[i];
    return;
  }
  if (model >= -10 && model <= -2) {
    // Conditions among the |ModS| given whose three coefficients are all zero do not count.
    int zero_conditions = 0;
    for (int j = 1; j <= -model; ++j)
      if (ph.Shift_Cond(1, j) == 0 && ph.Shift_Cond(2, j) == 0 && ph.Shift_Cond(3, j) == 0) ++zero_conditions;
    // Only the first nc conditions are visited, so those that count must precede the all-zero
    // ones. With model -3 and the third condition all zero, nc is 2.
    const int nc = -model - zero_conditions;
    for (int j = 1; j <= nc; ++j) {
      const long t = std::lround(ph.Shift_Cond(1, j) * h + ph.Shift_Cond(2, j) * kk + ph.Shift_Cond(3, j) * l);
      const int m = ph.Shift_Cond(4, j), r = ph.Shift_Cond(5, j);
      bool holds = false;
      if (t == 0) {
        if (m != r) return;
        holds = true;
      } else {
        holds = m == 0 ? t == r : ((t - r) % m) == 0;
      }
      if (holds) {
        shift = td * shift_par(p, j, n);
        if (derivatives) (*derivatives)[j] = td;
        return;
      }
    }
  }
}

}  // namespace tarnvale

// Weighted least squares of a cell (and a zero-point shift) against the lines with one candidate,
// and the conversion between direct and reciprocal parameters.
#include <cmath>

#include "refinement.h"

namespace pravik {

namespace {
constexpr float Pi_180 = 0.017453292f;
constexpr float Deg_Per_Rad = 57.295776f;

// Values within 1e-4 of 1 or -1 snap to exactly 0 or 180 degrees. Without this, a cosine that
// rounding pushes to 1.00001 would make acos return NaN.
float Arc_Cosine_Degrees(float x) {
  if (std::fabs(x + 1.0f) < 1e-4f) return 180.0f;
  if (std::fabs(x - 1.0f) < 1e-4f) return 0.0f;
  return std::acos(x) * Deg_Per_Rad;
}
}  // namespace

// Slots count from 1: lengths come first, then angles in degrees from slot 4. The formulas are
// their own inverse, so Refine_Cell calls this both to go to the reciprocal cell and to come back.
// Every false return happens before the first write, so cell is then left as it was.
bool Direct_From_Reciprocal(int system, int k, const float* p, float* cell) {
  if (k >= 4) {
    float x = p[4], g = k >= 6 ? p[6] : 0.0f;
    // Reversing one axis turns two of the three angles into their supplements and keeps the
    // lattice. Folding x, and below y, to at most 90 this way flips g each time, so angles 100,
    // 80, 95 are tested as 80, 80, 85.
    if (p[4] > 90.0f) {
      x = 180.0f - p[4];
      g = 180.0f - g;
    }
    if (k == 6) {
      float y = p[5];
      if (p[5] > 90.0f) {
        y = 180.0f - p[5];
        g = 180.0f - g;
      }
      // Three angles close up into a cell only if each is smaller than the sum of the other two.
      // With 60, 50 and 115 the sum 110 falls short of 115, so the set is rejected.
      if (x + y <= g || g <= std::fabs(x - y)) return false;
      for (int i = 4; i <= 6; ++i)
        if (p[i] < 0.0f || p[i] > 180.0f) return false;
    } else if (k == 4) {
      if (!(p[4] > 0.0f && p[4] < 180.0f)) return false;
    }
  }
  switch (system) {
    case 1: cell[1] = 1.0f / p[1]; break;
    case 3:
      // In the hexagonal lattice the reciprocal length is 2 / (a * sqrt(3)), and the same
      // expression leads back: 0.2 gives 10 / 1.732 = 5.77.
      cell[1] = (2.0f / p[1]) / 1.7320508f;
      cell[2] = 1.0f / p[2];
      break;
    case 4:
      cell[1] = 1.0f / p[1];
      cell[2] = 1.0f / p[2];
      cell[3] = 1.0f / p[3];
      break;
    case 5: {
      const float s = std::sin(p[4] * Pi_180);
      cell[1] = (1.0f / p[1]) / s;
      cell[2] = 1.0f / p[2];
      cell[3] = (1.0f / p[3]) / s;
      cell[4] = 180.0f - p[4];
      break;
    }
    case 6: {
      const float c4 = std::cos(p[4] * Pi_180), c5 = std::cos(p[5] * Pi_180), c6 = std::cos(p[6] * Pi_180);
      const float s4 = std::sin(p[4] * Pi_180), s5 = std::sin(p[5] * Pi_180), s6 = std::sin(p[6] * Pi_180);
      const float D = 1.0f - c4 * c4 - c5 * c5 - c6 * c6 + 2.0f * c4 * c5 * c6;
      // D is the squared volume of a cell with these angles and unit edges. The negated test turns
      // away NaN as well as zero and negative values, before the root is used as a divisor.
      if (!(D > 0.0f)) return false;
      const float root = std::sqrt(D);
      cell[1] = s4 / (p[1] * root);
      cell[2] = s5 / (p[2] * root);
      cell[3] = s6 / (p[3] * root);
      cell[4] = Arc_Cosine_Degrees((c5 * c6 - c4) / (s5 * s6));
      cell[5] = Arc_Cosine_Degrees((c4 * c6 - c5) / (s4 * s6));
      cell[6] = Arc_Cosine_Degrees((c4 * c5 - c6) / (s4 * s5));
      break;
    }
    default:
      cell[1] = 1.0f / p[1];
      cell[2] = 1.0f / p[2];
      break;
  }
  return true;
}

namespace refinement {

// The cosines are computed once here so that evaluating many lines stays cheap. They do not follow
// later changes of the angles, which is why Refine_Cell builds a new form in each cycle.
Q_Form::Q_Form(int system_, const Parameter_Slots& p_) : system(system_), p(p_) {
  if (system == 5) cos_4 = std::cos(p[4] * Pi_180);
  if (system >= 6) {
    cos_4 = std::cos(p[4] * Pi_180);
    cos_5 = std::cos(p[5] * Pi_180);
    cos_6 = std::cos(p[6] * Pi_180);
  }
}

float Q_Form::operator()(const Triple& t) const {
  const float h = static_cast<float>(t.h), k = static_cast<float>(t.k), l = static_cast<float>(t.l);
  switch (system) {
    case 1: return (h * h + k * k + l * l) * p[1] * p[1];
    case 2: return (h * h + k * k) * p[1] * p[1] + l * l * p[2] * p[2];
    case 3: return (h * h + h * k + k * k) * p[1] * p[1] + l * l * p[2] * p[2];
    case 4: return h * h * p[1] * p[1] + k * k * p[2] * p[2] + l * l * p[3] * p[3];
    case 5: return h * h * p[1] * p[1] + k * k * p[2] * p[2] + l * l * p[3] * p[3] + 2.0f * h * l * p[1] * p[3] * cos_4;
    default:
      // Slot 4 is the angle between the k and l axes, slot 5 between h and l, and slot 6 between h
      // and k. Derivatives has to keep the same pairing.
      return h * h * p[1] * p[1] + k * k * p[2] * p[2] + l * l * p[3] * p[3] + 2.0f * k * l * p[2] * p[3] * cos_4 +
             2.0f * h * l * p[1] * p[3] * cos_5 + 2.0f * h * k * p[1] * p[2] * cos_6;
  }
}

float Q_Calc(int system, const Parameter_Slots& p, const Triple& t) { return Q_Form(system, p)(t); }

namespace {

// Derivatives of Q_calc with respect to p[1..k].
void Derivatives(int system, const Parameter_Slots& p, const Triple& t, float* g) {
  const float h = static_cast<float>(t.h), k = static_cast<float>(t.k), l = static_cast<float>(t.l);
  switch (system) {
    case 1: g[1] = 2.0f * p[1] * (h * h + k * k + l * l); break;
    case 2:
      g[1] = 2.0f * p[1] * (h * h + k * k);
      g[2] = 2.0f * p[2] * l * l;
      break;
    case 3:
      g[1] = 2.0f * p[1] * (h * h + h * k + k * k);
      g[2] = 2.0f * p[2] * l * l;
      break;
    case 4:
      g[1] = 2.0f * p[1] * h * h;
      g[2] = 2.0f * p[2] * k * k;
      g[3] = 2.0f * p[3] * l * l;
      break;
    case 5: {
      const float c = std::cos(p[4] * Pi_180), s = std::sin(p[4] * Pi_180);
      g[1] = 2.0f * p[1] * h * h + 2.0f * h * l * p[3] * c;
      g[2] = 2.0f * p[2] * k * k;
      g[3] = 2.0f * p[3] * l * l + 2.0f * h * l * p[1] * c;
      // Angles are refined in degrees, so the derivative of the cosine carries the factor Pi_180.
      // Dropping it would make the angle shifts come out in the wrong unit.
      g[4] = -2.0f * p[1] * p[3] * h * l * s * Pi_180;
      break;
    }
    default: {
      const float c4 = std::cos(p[4] * Pi_180), c5 = std::cos(p[5] * Pi_180), c6 = std::cos(p[6] * Pi_180);
      const float s4 = std::sin(p[4] * Pi_180), s5 = std::sin(p[5] * Pi_180), s6 = std::sin(p[6] * Pi_180);
      g[1] = 2.0f * p[1] * h * h + 2.0f * h * l * p[3] * c5 + 2.0f * h * k * p[2] * c6;
      g[2] = 2.0f * p[2] * k * k + 2.0f * k * l * p[3] * c4 + 2.0f * h * k * p[1] * c6;
      g[3] = 2.0f * p[3] * l * l + 2.0f * k * l * p[2] * c4 + 2.0f * h * l * p[1] * c5;
      g[4] = -2.0f * p[2] * p[3] * k * l * s4 * Pi_180;
      g[5] = -2.0f * p[1] * p[3] * h * l * s5 * Pi_180;
      g[6] = -2.0f * p[1] * p[2] * h * k * s6 * Pi_180;
      break;
    }
  }
}

// Inverts the symmetric block a[0..n-1][0..n-1] through its Cholesky factor; false when a pivot
// is 1e-8 or less.
bool Invert_Cholesky(int n, float a[8][8], float inverse[8][8]) {
  float L[8][8] = {};
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j <= i; ++j) {
      // Only the upper triangle of a is read, because Refine_Cell accumulates only columns at or
      // right of the diagonal.
      float sum = a[std::min(i, j)][std::max(i, j)];
      for (int m = 0; m < j; ++m) sum -= L[i][m] * L[j][m];
      if (i == j) {
        if (sum <= 1e-8f) return false;
        L[i][i] = std::sqrt(sum);
      } else {
        L[i][j] = sum / L[j][j];
      }
    }
  }
  // Inverse of the lower factor, then (L^-1)^T L^-1.
  float Li[8][8] = {};
  for (int i = 0; i < n; ++i) {
    Li[i][i] = 1.0f / L[i][i];
    for (int j = 0; j < i; ++j) {
      float sum = 0;
      for (int m = j; m < i; ++m) sum -= L[i][m] * Li[m][j];
      Li[i][j] = sum / L[i][i];
    }
  }
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      float sum = 0;
      // Li is lower triangular, so terms with m below the larger of i and j are zero and are
      // skipped.
      for (int m = std::max(i, j); m < n; ++m) sum += Li[m][i] * Li[m][j];
      inverse[i][j] = sum;
    }
  return true;
}

}  // namespace

// Works on the shared state R. On entry r.p holds the direct cell; once converted it holds
// reciprocal parameters and stays so on return, while the refined direct cell goes to r.direct and
// its deviations to r.sd. An empty line set leaves a zero matrix and ends as Singular.
Lsq_Outcome Refine_Cell() {
  State& r = R;
  const int system = r.system, k = r.k;
  const float wl = Half_Wave();
  // p holds the direct cell: to the reciprocal one, and back as the previous cycle's cell.
  Parameter_Slots recip{}, previous{};
  if (!Direct_From_Reciprocal(system, k, r.p.data(), recip.data())) return Lsq_Outcome::Diverged;
  for (int i = 1; i <= k; ++i) r.p[i] = recip[i];
  if (!Direct_From_Reciprocal(system, k, r.p.data(), previous.data())) return Lsq_Outcome::Diverged;
  const Powder_Lines_Type& lines = Lines;
  const int m = static_cast<int>(r.set_lines.size());
  // n counts the unknowns of the current cycle. The zero shift, when refined, is the last one at
  // index k, and index n of the matrix is kept for the residual.
  int n = r.zero_refined ? k + 1 : k;
  float thresholds[8] = {0, 1e-4f, 1e-4f, 1e-4f, 1e-3f, 1e-3f, 1e-3f, 1e-3f};
  // Slot k + 1 belongs to the zero shift, which is in radians, so its limit is 1e-4 degrees
  // converted. It overwrites the default of that slot, for example slot 3 when k is 2.
  thresholds[k + 1] = 1e-4f * 3.14159265f / 180.0f;
  float a[8][8], inverse[8][8] = {};
  float S = 0;
  int cycles = 0;
  bool extra = false;
  for (;;) {
    if (!extra && ++cycles > 400) return Lsq_Outcome::Too_Many_Cycles;
    for (auto& row : a)
      for (float& x : row) x = 0;
    const Q_Form q_of(system, r.p);
    for (int i = 0; i < m; ++i) {
      const int j = r.set_lines[i];
      const Triple& t = r.set_triples[i];
      const float theta = lines.two_theta[j] / 2.0f * Pi_180;
      // Both the derivatives and the residual are multiplied by w, so each line enters the normal
      // equations with 1 / Q_error squared.
      const float w = 1.0f / lines.Q_error[j];
      const float sine = std::sin(theta + r.z) / wl;
      const float q_obs = sine * sine;
      const float q_calc = q_of(t);
      float g[9] = {};
      Derivatives(system, r.p, t, g);
      float v[9];
      for (int c = 0; c < k; ++c) v[c] = g[c + 1] * w;
      // The residual is observed minus calculated, so v holds derivatives of calculated minus
      // observed. The zero shift moves only the observed Q, hence the minus sign.
      if (n == k + 1) v[k] = -std::sin(2.0f * theta + 2.0f * r.z) / (wl * wl) * w;
      const float residual = (q_obs - q_calc) * w;
      v[n] = residual;
      // Carrying the residual as an extra column yields everything in one pass: column n becomes
      // the right-hand side and a[n][n] the weighted sum of squared residuals.
      for (int row = 0; row <= n; ++row)
        for (int col = row; col <= n; ++col) a[row][col] += v[row] * v[col];
      if (n == k + 1) a[k][k] += residual * (-2.0f * std::cos(2.0f * theta + 2.0f * r.z) / (wl * wl)) * w;
    }
    // This sum belongs to the parameters as they were before the shifts of this cycle are added.
    S = a[n][n];
    if (!Invert_Cholesky(n, a, inverse)) return Lsq_Outcome::Singular;
    float shifts[8] = {};
    for (int row = 0; row < n; ++row)
      for (int col = 0; col < n; ++col) shifts[row] += inverse[row][col] * a[std::min(col, n)][n];
    for (int i = 0; i < k; ++i) r.p[i + 1] += shifts[i];
    if (n == k + 1) r.z += shifts[k];
    Parameter_Slots cell{};
    if (!Direct_From_Reciprocal(system, k, r.p.data(), cell.data())) return Lsq_Outcome::Diverged;
    for (int i = 1; i <= k; ++i) {
      // During the cycles r.sd holds the change of the direct cell since the previous cycle, and
      // convergence is judged on it. The real standard deviations replace it after the loop.
      r.sd[i] = cell[i] - previous[i];
      previous[i] = cell[i];
    }
    if (n == k + 1) r.sd[k + 1] = shifts[k];
    r.direct = cell;
    if (extra) break;
    bool converged = true;
    for (int i = 1; i <= n; ++i)
      if (std::fabs(r.sd[i]) > thresholds[i]) converged = false;
    if (!converged) continue;
    if (n == k + 1) {
      n = k;  // z frozen: one more cycle with the cell alone
      extra = true;
      continue;
    }
    break;
  }
  // Standard deviations of the direct parameters by finite differences through the conversion.
  const float sigma2 = m - n > 0 ? S / static_cast<float>(m - n) : 0.0f;
  float J[8][8] = {};
  for (int i = 1; i <= k; ++i) {
    Parameter_Slots moved{};
    if (i <= 3) {
      const float keep = r.p[i];
      // A length is moved by 0.1 percent, so the difference is divided by 0.001 * keep. For 0.1
      // the step is 0.0001 and the factor 10000. The saved value is put back before the failure
      // check, so r.p survives either way.
      r.p[i] *= 1.001f;
      const bool ok = Direct_From_Reciprocal(system, k, r.p.data(), moved.data());
      for (int j = 1; j <= k; ++j) J[i][j] = (moved[j] - r.direct[j]) * 1000.0f / keep;
      r.p[i] = keep;
      if (!ok) return Lsq_Outcome::Diverged;
    } else {
      const float keep = r.p[i];
      r.p[i] += 0.01f;
      const bool ok = Direct_From_Reciprocal(system, k, r.p.data(), moved.data());
      for (int j = 1; j <= k; ++j) J[i][j] = (moved[j] - r.direct[j]) * 100.0f;
      r.p[i] = keep;
      if (!ok) return Lsq_Outcome::Diverged;
    }
  }
  // Propagates the covariance of the reciprocal parameters through J. J counts from 1 and inverse
  // from 0, hence the index offsets. Rounding can leave a tiny negative variance, which is cut to
  // 0 before the root.
  for (int j = 1; j <= k; ++j) {
    float var = 0;
    for (int i = 1; i <= k; ++i)
      for (int l = 1; l <= k; ++l) var += J[i][j] * inverse[i - 1][l - 1] * J[l][j];
    r.sd[j] = std::sqrt(std::max(0.0f, var * sigma2));
  }
  // The slot may still hold the last shift of the zero point, which must not be read as a
  // deviation.
  r.sd[k + 1] = 0;
  return Lsq_Outcome::Converged;
}

}  // namespace refinement
}  // namespace pravik

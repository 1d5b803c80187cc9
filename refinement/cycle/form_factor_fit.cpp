// Gaussian fit of a tabulated X-ray form factor by a guarded Davidon-Fletcher-Powell minimiser.
#include "cycle/form_factor_fit.h"

#include <algorithm>
#include <cmath>

#include "base/setup_state.h"

namespace tarnvale {

namespace {

constexpr int N_Par = 10;
// Upper bound of the iterations of the driver: far more than a four-Gaussian fit of a smooth
// curve needs; the minimiser stops earlier when F stops falling.
constexpr int Driver_Iterations = 2000;

int Parameters_In_Use(const Form_Factor_Fit_Type& fit) { return std::min(std::max(fit.Npts, 0), 9); }

// r(l) = y(l) - M(x(l); P).
float Residual(const Form_Factor_Fit_Type& fit, const Gaussian_Fit_Vector& p, int l, int terms) {
  const float x = fit.X[l];
  float m = 0.0f;
  for (int k = 1; k <= terms; ++k) m += p[2 * k - 1] * std::exp(-p[2 * k] * x);
  return fit.Y[l] - m;
}

using Matrix = quellix::Slots<quellix::Slots<float, N_Par>, N_Par>;

void Set_Identity(Matrix& h) {
  for (auto& row : h) row.fill(0.0f);
  for (int j = 1; j <= N_Par; ++j) h[j][j] = 1.0f;
}

float Dot(const Gaussian_Fit_Vector& a, const Gaussian_Fit_Vector& b) {
  float s = 0.0f;
  for (int j = 1; j <= N_Par; ++j) s += a[j] * b[j];
  return s;
}

Gaussian_Fit_Vector Times(const Matrix& h, const Gaussian_Fit_Vector& v) {
  Gaussian_Fit_Vector r{};
  for (int j = 1; j <= N_Par; ++j) {
    float s = 0.0f;
    for (int k = 1; k <= N_Par; ++k) s += h[j][k] * v[k];
    r[j] = s;
  }
  return r;
}

Gaussian_Fit_Vector Step_Along(const Gaussian_Fit_Vector& p, const Gaussian_Fit_Vector& h, float t) {
  Gaussian_Fit_Vector r = p;
  for (int j = 1; j <= N_Par; ++j) r[j] -= t * h[j];
  return r;
}

float Objective(const Form_Factor_Fit_Type& fit, const Gaussian_Fit_Vector& p) {
  float f = 0.0f;
  Calc_Gaussian_Fit_Chi2(fit, p, f);
  return std::isfinite(f) ? f : INFINITY;
}

// One variable-metric iteration from (P, F, G) with the inverse-Hessian estimate H: a cubic
// interpolation along -H G from the trial step lambda = min(1, |2F/D0|), taken only when it lowers
// F (else the trial point, else halvings of the step). A direction that does not descend restarts
// from the gradient; an update whose s.y or y.Hy is not positive restarts H. Returns false when no
// step lowers F.
bool Iterate(const Form_Factor_Fit_Type& fit, Gaussian_Fit_Vector& p, float& f, Gaussian_Fit_Vector& g, Matrix& h) {
  Gaussian_Fit_Vector dir = Times(h, g);
  float d0 = -Dot(g, dir);
  if (!(d0 < 0.0f)) {
    Set_Identity(h);
    dir = g;
    d0 = -Dot(g, g);
    if (!(d0 < 0.0f)) return false;  // zero gradient
  }
  float lambda = std::min(1.0f, std::fabs(2.0f * f / d0));
  if (!(lambda > 0.0f)) return false;  // F = 0: nothing left to lower
  Gaussian_Fit_Vector trial = Step_Along(p, dir, lambda);
  float ft = Objective(fit, trial);
  for (int j = 0; j < 40 && !std::isfinite(ft); ++j) {
    lambda *= 0.5f;
    trial = Step_Along(p, dir, lambda);
    ft = Objective(fit, trial);
  }
  if (!std::isfinite(ft)) return false;
  Gaussian_Fit_Vector gt{};
  Calc_Gaussian_Fit_Gradient(fit, trial, gt);
  const float d1 = -Dot(gt, dir);
  float alpha = lambda;
  const float z = 3.0f * std::fabs(f - ft) / lambda + d0 + d1;
  const float disc = z * z - d0 * d1;
  if (disc >= 0.0f) {
    const float w = std::sqrt(disc);
    const float den = d1 - d0 + 2.0f * w;
    if (den != 0.0f) alpha = lambda * (1.0f - (d1 + w - z) / den);
  }
  Gaussian_Fit_Vector next = p;
  float fn = INFINITY;
  if (std::isfinite(alpha) && alpha > 0.0f) {
    next = Step_Along(p, dir, alpha);
    fn = Objective(fit, next);
  }
  if (!(fn < f) && ft < f) {
    next = trial;
    fn = ft;
  }
  for (int j = 0; j < 30 && !(fn < f); ++j) {
    lambda *= 0.5f;
    next = Step_Along(p, dir, lambda);
    fn = Objective(fit, next);
  }
  if (!(fn < f)) return false;

  Gaussian_Fit_Vector s{}, y{};
  Gaussian_Fit_Vector gn{};
  Calc_Gaussian_Fit_Gradient(fit, next, gn);
  for (int j = 1; j <= N_Par; ++j) {
    s[j] = next[j] - p[j];
    y[j] = gn[j] - g[j];
  }
  p = next;
  f = fn;
  g = gn;
  // Davidon-Fletcher-Powell: H + s s^T/(s.y) - (Hy)(Hy)^T/(y.Hy).
  const float sy = Dot(s, y);
  const Gaussian_Fit_Vector q = Times(h, y);
  const float yq = Dot(y, q);
  if (!(sy > 0.0f) || !(yq > 0.0f) || !std::isfinite(sy) || !std::isfinite(yq)) {
    Set_Identity(h);
    return true;
  }
  for (int j = 1; j <= N_Par; ++j)
    for (int k = 1; k <= N_Par; ++k) h[j][k] += s[j] * s[k] / sy - q[j] * q[k] / yq;
  return true;
}

}  // namespace

void Calc_Gaussian_Fit_Chi2(const Form_Factor_Fit_Type& fit, const Gaussian_Fit_Vector& p, float& f) {
  f = 0.0f;
  const int terms = (Parameters_In_Use(fit) + 1) / 2;
  for (int l = 1; l <= std::min(fit.Npts, Form_Factor_Fit_Capacity); ++l) {
    const float r = Residual(fit, p, l, terms);
    f += r * r;
  }
}

void Calc_Gaussian_Fit_Gradient(const Form_Factor_Fit_Type& fit, const Gaussian_Fit_Vector& p, Gaussian_Fit_Vector& g) {
  g.fill(0.0f);
  const int np = Parameters_In_Use(fit);
  const int terms = (np + 1) / 2;
  for (int l = 1; l <= std::min(fit.Npts, Form_Factor_Fit_Capacity); ++l) {
    const float r = Residual(fit, p, l, terms);
    const float x = fit.X[l];
    for (int k = 1; k <= terms; ++k) {
      const float e = std::exp(-p[2 * k] * x);
      g[2 * k - 1] += -2.0f * r * e;
      g[2 * k] += 2.0f * r * p[2 * k - 1] * x * e;
    }
  }
  for (int j = np + 1; j <= N_Par; ++j) g[j] = 0.0f;
}

int Minimise_Gaussian_Fit_DFP(const Form_Factor_Fit_Type& fit, float* p, int stride, int iterations, int n_par) {
  if (iterations <= 0 || n_par != N_Par || p == nullptr) return 0;
  Gaussian_Fit_Vector v{};
  for (int j = 1; j <= N_Par; ++j) v[j] = p[static_cast<std::ptrdiff_t>(j - 1) * stride];
  Gaussian_Fit_Vector g{};
  Calc_Gaussian_Fit_Gradient(fit, v, g);
  float f = Objective(fit, v);
  if (!std::isfinite(f)) return 0;
  Matrix h{};
  Set_Identity(h);
  // A failed iteration restarts the metric from the identity once; two failures in a row end
  // the minimisation (F no longer falls).
  int done = 0, attempts = 0;
  bool restarted = true;
  while (done < iterations && attempts < 4 * iterations) {
    ++attempts;
    if (Iterate(fit, v, f, g, h)) {
      ++done;
      restarted = false;
    } else if (!restarted) {
      Set_Identity(h);
      restarted = true;
    } else {
      break;
    }
  }
  for (int j = 1; j <= N_Par; ++j) p[static_cast<std::ptrdiff_t>(j - 1) * stride] = v[j];
  return done;
}

bool Fit_Form_Factor_Coefficients(int species, int n_points, int pattern, Form_Factor_Fit_Type& fit,
                                  Setup_State_Type& setup) {
  if (n_points < 1 || n_points > Form_Factor_Fit_Capacity) return false;
  if (pattern < 1 || pattern > 80) return false;
  if (species < 1 || species > Max_Species) return false;
  const User_Form_Factor_Table_Type& t = fit.User_Points[pattern];
  for (int l = 1; l <= n_points; ++l) {
    const float s = t.Stl[l];
    fit.X[l] = s * s;
    fit.Y[l] = t.Value[l];
  }
  fit.Npts = n_points;
  const int np = std::min(n_points, 9);
  fit.Par.fill(0.0f);
  for (int i = 1; i <= np; ++i) fit.Par[i] = static_cast<float>(i);
  Minimise_Gaussian_Fit_DFP(fit, &fit.Par[1], 1, Driver_Iterations, N_Par);
  if (std::fabs(fit.Par[3]) <= 1.0e-10f) fit.Par[3] = -1.0e-6f;
  quellix::Slots<float, 60>& c = setup.Species_Lists[pattern].Species[species].Coeff;
  for (int i = 1; i <= 9; ++i) c[i] = fit.Par[i];
  c[10] = fit.Par[1] + fit.Par[3] + fit.Par[5] + fit.Par[7] + fit.Par[9];
  return true;
}

}  // namespace tarnvale

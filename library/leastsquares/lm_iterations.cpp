// Levenberg-Marquardt iteration with an analytic Jacobian.
#include "leastsquares/lm_iterations.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "leastsquares/lm_kernels.h"
#include "leastsquares/lsq_utilities.h"
#include "math/vector_matrix.h"

namespace quellix::leastsquares {

namespace {

// Runs the Levenberg-Marquardt loop once, in the template Iterate, and lets the analytic and the
// forward-difference entries feed it callables wrapped round the model. An outer pass forms the
// Jacobian, factorises it and rotates the residuals; inner passes ask LM_Parameter for a step
// within the trust radius until one is accepted or a stop code is set. Control returns through
// iflag, where a negative value from the model ends the fit and becomes info. The one-tolerance
// entries check their arguments, set the call budget and then use the same loop.
constexpr float Epsmch = 1.1920929e-07f;

float Norm(std::span<const float> v) { return math::Safe_Vector_Norm(static_cast<int>(v.size()), v); }

// Work vectors reused by the thread's calls.
struct LM_Work {
  // The vectors only grow, so after a larger fit they are longer than n or m; Iterate therefore
  // cuts spans of the exact length before taking norms. wa4 has length m because it holds
  // residuals, the others hold one value per parameter.
  std::vector<float> diag, qtf, wa1, wa2, wa3, wa4;
  void Size(int m, int n) {
    for (auto* v : {&diag, &qtf, &wa1, &wa2, &wa3})
      if (v->size() < static_cast<std::size_t>(n)) v->resize(n);
    if (wa4.size() < static_cast<std::size_t>(m)) wa4.resize(m);
  }
};

// The iteration shared by both entries: residuals(x, f, iflag) evaluates the model at a point,
// jacobian(x, fvec, fjac, iflag) forms the Jacobian and counts its calls, print(x, fvec, iflag)
// makes a print call.
template <class Residuals, class Jacobian, class Print>
void Iterate(const Residuals& residuals, const Jacobian& jacobian, const Print& print, int m, int n, std::span<float> x,
             std::span<float> fvec, std::span<float> fjac, float ftol, float xtol, float gtol, int maxfev, float factor,
             int nprint, int& info, int& nfev, std::span<int> ipvt) {
  // These steer the trust region: a gain ratio up to p25 shrinks it, one from p75 on enlarges it,
  // and p0001 is the least ratio at which a step is accepted.
  constexpr float p1 = 0.1f, p5 = 0.5f, p25 = 0.25f, p75 = 0.75f, p0001 = 1.0e-4f;
  info = 0;
  nfev = 0;
  int iflag = 0;
  // Every exit passes here, improper input included, which is why n is checked before x is cut.
  // The closing print call gets iflag 0, and whatever the model then sets is not looked at.
  auto finish = [&]() {
    if (iflag < 0) info = iflag;
    iflag = 0;
    if (nprint > 0) print(x.first(n > 0 ? n : 0), fvec, iflag);
  };
  if (n <= 0 || m < n || ftol < 0 || xtol < 0 || gtol < 0 || maxfev <= 0 || factor <= 0) {
    finish();
    return;
  }
  static thread_local LM_Work work;
  work.Size(m, n);
  const std::size_t N = n, M = m;
  const std::span<float> diag(work.diag.data(), N), qtf(work.qtf.data(), N), wa1(work.wa1.data(), N),
      wa2(work.wa2.data(), N), wa3(work.wa3.data(), N), wa4(work.wa4.data(), M);
  const std::span<float> xs = x.first(N), fv = fvec.first(M);
  auto J = [&](int i, int j) -> float& { return fjac[i + static_cast<std::size_t>(j) * M]; };

  iflag = 1;
  residuals(xs, fv, iflag);
  nfev = 1;
  if (iflag < 0) return finish();
  float fnorm = Norm(fv);
  float par = 0.0f, delta = 0.0f, xnorm = 0.0f;
  int iter = 1;

  while (true) {
    iflag = 2;
    jacobian(xs, fv, fjac, iflag);
    if (iflag < 0) return finish();
    if (nprint > 0) {
      iflag = 0;
      if ((iter - 1) % nprint == 0) print(xs, fv, iflag);
      if (iflag < 0) return finish();
    }
    QR_Factorization(m, n, fjac, m, true, ipvt, wa1, wa2);
    if (iter == 1) {
      // A zero column gets scale 1, because LM_Parameter divides by these values.
      for (int j = 0; j < n; ++j) diag[j] = wa2[j] == 0.0f ? 1.0f : wa2[j];
      for (int j = 0; j < n; ++j) wa3[j] = diag[j] * xs[j];
      xnorm = Norm(wa3);
      delta = factor * xnorm;
      // A start at x = 0 gives no length to scale by, so the radius becomes the bare factor, 100
      // from the one-tolerance entries.
      if (delta == 0.0f) delta = factor;
    }
    // Q^T fvec.
    std::copy(fv.begin(), fv.end(), wa4.begin());
    // Applies the stored Householder vectors to a copy of fvec. The diagonal holds the lead
    // element of vector j until that reflection has been applied; only then can R's diagonal from
    // wa1 replace it.
    for (int j = 0; j < n; ++j) {
      if (J(j, j) != 0.0f) {
        float sum = 0.0f;
        for (int i = j; i < m; ++i) sum += J(i, j) * wa4[i];
        const float temp = -sum / J(j, j);
        for (int i = j; i < m; ++i) wa4[i] += J(i, j) * temp;
      }
      J(j, j) = wa1[j];
      qtf[j] = wa4[j];
    }
    // Scaled gradient norm.
    float gnorm = 0.0f;
    if (fnorm != 0.0f)
      for (int j = 0; j < n; ++j) {
        // The columns of J are permuted here but wa2 keeps the input order, hence the lookup
        // through ipvt. The result is the largest cosine between fvec and a nonzero Jacobian
        // column. With fnorm = 0 it stays 0, so info becomes 4 even for gtol = 0 and the divisions
        // by fnorm below are not reached.
        const int l = ipvt[j];
        if (wa2[l] == 0.0f) continue;
        float sum = 0.0f;
        for (int i = 0; i <= j; ++i) sum += J(i, j) * (qtf[i] / fnorm);
        gnorm = std::max(gnorm, std::fabs(sum / wa2[l]));
      }
    if (gnorm <= gtol) info = 4;
    if (info != 0) return finish();
    // The scales never decrease, so a column that shrinks later does not loosen the bound on its
    // parameter.
    for (int j = 0; j < n; ++j) diag[j] = std::max(diag[j], wa2[j]);

    while (true) {
      LM_Parameter(n, fjac, m, ipvt, diag, qtf, delta, par, wa1, wa2);
      for (int j = 0; j < n; ++j) {
        // LM_Parameter solves J p = fvec, so the sign is turned to get the descent step. The trial
        // point and its residuals go to wa2 and wa4, leaving x and fvec at the last accepted point
        // if the step is refused.
        wa1[j] = -wa1[j];
        wa2[j] = xs[j] + wa1[j];
        wa3[j] = diag[j] * wa1[j];
      }
      const float pnorm = Norm(wa3);
      if (iter == 1) delta = std::min(delta, pnorm);
      iflag = 1;
      residuals(wa2, wa4, iflag);
      ++nfev;
      if (iflag < 0) return finish();
      const float fnorm1 = Norm(wa4);
      float actred = -1.0f;
      // Relative drop of the sum of squares: a norm going from 10 to 8 gives 1 - 0.64 = 0.36.
      // Tenfold growth or more keeps -1 without squaring a large quotient.
      if (p1 * fnorm1 < fnorm) {
        const float r = fnorm1 / fnorm;
        actred = 1.0f - r * r;
      }
      for (int j = 0; j < n; ++j) {
        wa3[j] = 0.0f;
        const float temp = wa1[ipvt[j]];
        for (int i = 0; i <= j; ++i) wa3[i] += J(i, j) * temp;
      }
      const float temp1 = Norm(wa3) / fnorm;
      const float temp2 = std::sqrt(par) * pnorm / fnorm;
      const float prered = temp1 * temp1 + temp2 * temp2 / p5;
      const float dirder = -(temp1 * temp1 + temp2 * temp2);
      const float ratio = prered != 0.0f ? actred / prered : 0.0f;
      if (ratio <= p25) {
        // A step that raised the sum of squares shrinks the radius by interpolation, held between
        // 0.1 and 0.5: dirder = -0.3 with actred = -0.6 gives 0.25. The damping rises by the
        // inverse factor.
        float temp = actred >= 0.0f ? p5 : p5 * dirder / (dirder + p5 * actred);
        if (p1 * fnorm1 >= fnorm || temp < p1) temp = p1;
        delta = temp * std::min(delta, pnorm / p1);
        par /= temp;
      } else if (par == 0.0f || ratio >= p75) {
        delta = pnorm / p5;
        par *= p5;
      }
      if (ratio >= p0001) {
        for (int j = 0; j < n; ++j) {
          xs[j] = wa2[j];
          wa2[j] = diag[j] * xs[j];
        }
        std::copy(wa4.begin(), wa4.end(), fv.begin());
        xnorm = Norm(wa2);
        fnorm = fnorm1;
        ++iter;
      }
      if (std::fabs(actred) <= ftol && prered <= ftol && p5 * ratio <= 1.0f) info = 1;
      // These tests also run after a refused step, since a radius that has collapsed is itself a
      // result.
      if (delta <= xtol * xnorm) info = info == 1 ? 3 : 2;
      if (info != 0) return finish();
      // Later assignments win, so an exhausted budget together with a vanishing gradient reports
      // 8, not 5.
      if (nfev >= maxfev) info = 5;
      if (std::fabs(actred) <= Epsmch && prered <= Epsmch && p5 * ratio <= 1.0f) info = 6;
      if (delta <= Epsmch * xnorm) info = 7;
      if (gnorm <= Epsmch) info = 8;
      if (info != 0) return finish();
      // A refused step repeats the inner loop with the same factorisation and a radius at least
      // halved.
      if (ratio >= p0001) break;
    }
  }
}

}  // namespace

void LM_Der_Iterate(const Model_Jacobian_Routine& fcn, int m, int n, std::span<float> x, std::span<float> fvec,
                    std::span<float> fjac, float ftol, float xtol, float gtol, int maxfev, int /*mode*/, float factor,
                    int nprint, int& info, int& nfev, int& njev, std::span<int> ipvt) {
  njev = 0;
  // fjac goes along on residual calls too, while it holds the R that the inner loop still reads;
  // the model may write it only when iflag is 2.
  auto residuals = [&](std::span<const float> p, std::span<float> f, int& iflag) { fcn(m, n, p, f, fjac, iflag); };
  auto jacobian = [&](std::span<const float> p, std::span<float> f, std::span<float> jac, int& iflag) {
    fcn(m, n, p, f, jac, iflag);
    ++njev;
  };
  auto print = [&](std::span<const float> p, std::span<float> f, int& iflag) { fcn(m, n, p, f, fjac, iflag); };
  Iterate(residuals, jacobian, print, m, n, x, fvec, fjac, ftol, xtol, gtol, maxfev, factor, nprint, info, nfev, ipvt);
}

void LM_Dif_Iterate(const Model_Residual_Routine& fcn, int m, int n, std::span<float> x, std::span<float> fvec,
                    float ftol, float xtol, float gtol, int maxfev, float epsfcn, int /*mode*/, float factor,
                    int nprint, int& info, int& nfev, std::span<float> fjac, std::span<int> ipvt) {
  auto residuals = [&](std::span<const float> p, std::span<float> f, int& iflag) { fcn(m, n, p, f, iflag); };
  auto jacobian = [&](std::span<const float>, std::span<float> f, std::span<float> jac, int& iflag) {
    Forward_Difference_Jacobian(fcn, m, n, x, f, jac, iflag, epsfcn);
    // Iterate counts through a reference to this same nfev, so the n difference calls use up
    // maxfev as well.
    nfev += n;
  };
  Iterate(residuals, jacobian, residuals, m, n, x, fvec, fjac, ftol, xtol, gtol, maxfev, factor, nprint, info, nfev,
          ipvt);
}

void LM_Dif_With_Tolerance(const Model_Residual_Routine& fcn, int m, int n, std::span<float> x, std::span<float> fvec,
                           float tol, int nprint, int& info, std::span<int> ipvt) {
  info = 0;
  if (n <= 0 || n > m || tol < 0.0f) return;
  static thread_local std::vector<float> fjac;
  const std::size_t size = static_cast<std::size_t>(m) * n;
  if (fjac.size() < size) fjac.resize(size);
  int nfev = 0;
  LM_Dif_Iterate(fcn, m, n, x, fvec, tol, tol, 0.0f, 200 * (n + 1), 0.0f, 1, 100.0f, nprint, info, nfev,
                 std::span<float>(fjac.data(), size), ipvt);
  // With gtol = 0 only an exactly zero gradient gives 4 in the loop; one merely below rounding
  // level arrives as 8 and means the same to the caller.
  if (info == 8) info = 4;
}

void LM_Der_With_Tolerance(const Model_Jacobian_Routine& fcn, int m, int n, std::span<float> x, std::span<float> fvec,
                           std::span<float> fjac, float tol, int nprint, int& info, std::span<int> ipvt) {
  info = 0;
  if (n <= 0 || n > m || tol < 0.0f) return;
  int nfev = 0, njev = 0;
  LM_Der_Iterate(fcn, m, n, x, fvec, fjac, tol, tol, 0.0f, 100 * (n + 1), 1, 100.0f, nprint, info, nfev, njev, ipvt);
  if (info == 8) info = 4;
}

}  // namespace quellix::leastsquares

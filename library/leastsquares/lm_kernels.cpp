// Householder QR with pivoting, the Givens solve with a diagonal and the damping-parameter
// search of the Levenberg-Marquardt method (the MINPACK algorithms), in single precision.
#include "leastsquares/lm_kernels.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "math/vector_matrix.h"

namespace quellix::leastsquares {

namespace {

// Supplies the linear algebra of one iteration: QR_Factorization reduces the Jacobian, then
// LM_Parameter looks for the damping and its step, calling QR_Solve_Diagonal for each damping it
// tries. The last two share the block r, whose upper triangle must survive every solve while its
// strict lower triangle is scratch space. QR_Factorization returns R's diagonal apart in rdiag, so
// the caller has to put it back into the matrix before calling LM_Parameter.
constexpr float Dwarf = 1.17549435e-38f;
constexpr float Epsmch = 1.1920929e-07f;

// Work vectors reused by every call of the thread: no allocation once they have grown.
std::span<float> Work(std::vector<float>& v, int n) {
  // Contents are left over from earlier calls, so each user fills the span before reading it.
  if (v.size() < static_cast<std::size_t>(n)) v.resize(n);
  return {v.data(), static_cast<std::size_t>(n)};
}

float Norm(int n, const float* x) { return math::Safe_Vector_Norm(n, std::span<const float>(x, n)); }

}  // namespace

void QR_Factorization(int m, int n, std::span<float> a, int lda, bool pivot, std::span<int> ipvt,
                      std::span<float> rdiag, std::span<float> acnorm) {
  static thread_local std::vector<float> work;
  const std::span<float> wa = Work(work, n);
  auto A = [&](int i, int j) -> float& { return a[i + static_cast<std::size_t>(j) * lda]; };
  for (int j = 0; j < n; ++j) {
    // rdiag follows the norm of what remains of each column, while wa remembers that norm as last
    // computed in full, to judge how much accuracy the updates have lost.
    acnorm[j] = Norm(m, &A(0, j));
    rdiag[j] = acnorm[j];
    wa[j] = rdiag[j];
    if (pivot) ipvt[j] = j;
  }
  const int minmn = std::min(m, n);
  for (int j = 0; j < minmn; ++j) {
    if (pivot) {
      int kmax = j;
      for (int k = j; k < n; ++k)
        if (rdiag[k] > rdiag[kmax]) kmax = k;
      if (kmax != j) {
        for (int i = 0; i < m; ++i) std::swap(A(i, j), A(i, kmax));
        // A one-way copy is enough, because entry j of rdiag is overwritten at the end of this
        // pass and entry j of wa is not read again.
        rdiag[kmax] = rdiag[j];
        wa[kmax] = wa[j];
        std::swap(ipvt[j], ipvt[kmax]);
      }
    }
    float ajnorm = Norm(m - j, &A(j, j));
    if (ajnorm != 0.0f) {
      // Taking the sign of the pivot element keeps the 1 added below from cancelling. A column (3,
      // 4) has norm 5, becomes (0.6, 0.8), then (1.6, 0.8), and rdiag is -5.
      if (A(j, j) < 0.0f) ajnorm = -ajnorm;
      for (int i = j; i < m; ++i) A(i, j) /= ajnorm;
      A(j, j) += 1.0f;
      for (int k = j + 1; k < n; ++k) {
        float s = 0.0f;
        for (int i = j; i < m; ++i) s += A(i, j) * A(i, k);
        const float t = s / A(j, j);
        for (int i = j; i < m; ++i) A(i, k) -= t * A(i, j);
        if (pivot && rdiag[k] != 0.0f) {
          // Updates the remaining norm without a new sum: norm 5 with 3 moved into row j leaves 4.
          // Once it falls to about 0.0015 of the last full value, cancellation has spoilt it and
          // it is computed afresh.
          const float q = A(j, k) / rdiag[k];
          rdiag[k] *= std::sqrt(std::max(0.0f, 1.0f - q * q));
          const float ratio = rdiag[k] / wa[k];
          if (0.05f * ratio * ratio <= Epsmch) {
            rdiag[k] = Norm(m - j - 1, &A(j + 1, k));
            wa[k] = rdiag[k];
          }
        }
      }
    }
    rdiag[j] = -ajnorm;
  }
}

void QR_Solve_Diagonal(int n, std::span<float> r, int ldr, std::span<const int> ipvt, std::span<const float> diag,
                       std::span<const float> qtb, std::span<float> x, std::span<float> sdiag) {
  static thread_local std::vector<float> work;
  const std::span<float> wa = Work(work, n);
  auto R = [&](int i, int j) -> float& { return r[i + static_cast<std::size_t>(j) * ldr]; };
  for (int j = 0; j < n; ++j) {
    // The rotations work on a transposed copy in the lower triangle, so the upper one keeps R. The
    // diagonal is shared by both, so x stores it until each column is done.
    for (int i = j; i < n; ++i) R(i, j) = R(j, i);
    x[j] = R(j, j);
    wa[j] = qtb[j];
  }
  for (int j = 0; j < n; ++j) {
    const int l = ipvt[j];
    if (diag[l] != 0.0f) {
      for (int k = j; k < n; ++k) sdiag[k] = 0.0f;
      sdiag[j] = diag[l];
      float qtbpj = 0.0f;
      for (int k = j; k < n; ++k) {
        if (sdiag[k] == 0.0f) continue;
        float cs, sn;
        // Dividing by the larger element keeps the quotient within 1. For 3 against 4, ct = 0.75
        // gives sn = 0.8 and cs = 0.6, and the diagonal becomes 5.
        if (std::fabs(R(k, k)) >= std::fabs(sdiag[k])) {
          const float t = sdiag[k] / R(k, k);
          cs = 0.5f / std::sqrt(0.25f + 0.25f * t * t);
          sn = cs * t;
        } else {
          const float ct = R(k, k) / sdiag[k];
          sn = 0.5f / std::sqrt(0.25f + 0.25f * ct * ct);
          cs = sn * ct;
        }
        R(k, k) = cs * R(k, k) + sn * sdiag[k];
        const float u = cs * wa[k] + sn * qtbpj;
        qtbpj = -sn * wa[k] + cs * qtbpj;
        wa[k] = u;
        for (int i = k + 1; i < n; ++i) {
          const float v = cs * R(i, k) + sn * sdiag[i];
          sdiag[i] = -sn * R(i, k) + cs * sdiag[i];
          R(i, k) = v;
        }
      }
    }
    // S's diagonal moves to sdiag and R's returns; the strict lower triangle keeps S transposed,
    // which LM_Parameter reads for its Newton correction.
    sdiag[j] = R(j, j);
    R(j, j) = x[j];
  }
  int nsing = n;
  for (int j = 0; j < n; ++j) {
    // Only the first zero sets nsing; from there on the solution entries are zero, which keeps the
    // back substitution from dividing by it.
    if (sdiag[j] == 0.0f && nsing == n) nsing = j;
    if (nsing < n) wa[j] = 0.0f;
  }
  for (int j = nsing - 1; j >= 0; --j) {
    float s = 0.0f;
    for (int i = j + 1; i < nsing; ++i) s += R(i, j) * wa[i];
    wa[j] = (wa[j] - s) / sdiag[j];
  }
  for (int j = 0; j < n; ++j) x[ipvt[j]] = wa[j];
}

void LM_Parameter(int n, std::span<float> r, int ldr, std::span<const int> ipvt, std::span<const float> diag,
                  std::span<const float> qtb, float delta, float& par, std::span<float> x, std::span<float> sdiag) {
  constexpr float p1 = 0.1f, p001 = 0.001f;
  static thread_local std::vector<float> work1, work2;
  const std::span<float> wa1 = Work(work1, n), wa2 = Work(work2, n);
  auto R = [&](int i, int j) -> float& { return r[i + static_cast<std::size_t>(j) * ldr]; };

  // Gauss-Newton direction, on the non-singular leading part of R.
  int nsing = n;
  for (int j = 0; j < n; ++j) {
    wa1[j] = qtb[j];
    if (R(j, j) == 0.0f && nsing == n) nsing = j;
    if (nsing < n) wa1[j] = 0.0f;
  }
  for (int j = nsing - 1; j >= 0; --j) {
    wa1[j] /= R(j, j);
    const float t = wa1[j];
    for (int i = 0; i < j; ++i) wa1[i] -= R(i, j) * t;
  }
  for (int j = 0; j < n; ++j) x[ipvt[j]] = wa1[j];

  int iter = 0;
  for (int j = 0; j < n; ++j) wa2[j] = diag[j] * x[j];
  float dxnorm = Norm(n, wa2.data());
  float fp = dxnorm - delta;
  // A Gauss-Newton step up to 1.1 delta is taken as it is: length 2.1 for delta 2 needs no
  // damping.
  if (fp > p1 * delta) {
    // Lower bound, when the Jacobian has full rank.
    float parl = 0.0f;
    // The bound is a Newton step from par = 0 and needs a solve with R, so a rank-deficient
    // Jacobian leaves it at 0.
    if (nsing == n) {
      for (int j = 0; j < n; ++j) {
        const int l = ipvt[j];
        wa1[j] = diag[l] * (wa2[l] / dxnorm);
      }
      for (int j = 0; j < n; ++j) {
        float s = 0.0f;
        for (int i = 0; i < j; ++i) s += R(i, j) * wa1[i];
        wa1[j] = (wa1[j] - s) / R(j, j);
      }
      const float t = Norm(n, wa1.data());
      parl = ((fp / delta) / t) / t;
    }
    // Upper bound.
    for (int j = 0; j < n; ++j) {
      float s = 0.0f;
      for (int i = 0; i <= j; ++i) s += R(i, j) * qtb[i];
      wa1[j] = s / diag[ipvt[j]];
    }
    const float gnorm = Norm(n, wa1.data());
    float paru = gnorm / delta;
    if (paru == 0.0f) paru = Dwarf / std::min(delta, p1);

    // The incoming par, usually from the previous step, is first forced between the bounds; a zero
    // is replaced by a guess from the gradient.
    par = std::max(par, parl);
    par = std::min(par, paru);
    if (par == 0.0f) par = gnorm / dxnorm;

    while (true) {
      ++iter;
      if (par == 0.0f) par = std::max(Dwarf, p001 * paru);
      const float root = std::sqrt(par);
      // The square root is passed because the solver's normal equations square the diagonal,
      // giving par D D.
      for (int j = 0; j < n; ++j) wa1[j] = root * diag[j];
      QR_Solve_Diagonal(n, r, ldr, ipvt, wa1, qtb, x, sdiag);
      for (int j = 0; j < n; ++j) wa2[j] = diag[j] * x[j];
      dxnorm = Norm(n, wa2.data());
      const float temp = fp;
      fp = dxnorm - delta;
      // Ends within 10 % of delta, or at the tenth solve with whatever par it has. The middle test
      // covers a zero lower bound, where the step is already too short and not getting longer.
      if (std::fabs(fp) <= p1 * delta || (parl == 0.0f && fp <= temp && temp < 0.0f) || iter == 10) break;
      // Newton correction.
      for (int j = 0; j < n; ++j) {
        const int l = ipvt[j];
        wa1[j] = diag[l] * (wa2[l] / dxnorm);
      }
      for (int j = 0; j < n; ++j) {
        wa1[j] /= sdiag[j];
        const float t = wa1[j];
        for (int i = j + 1; i < n; ++i) wa1[i] -= R(i, j) * t;
      }
      const float t = Norm(n, wa1.data());
      const float parc = ((fp / delta) / t) / t;
      // Too long a step shows that par is too small and raises the lower bound; too short a step
      // lowers the upper one.
      if (fp > 0.0f) parl = std::max(parl, par);
      if (fp < 0.0f) paru = std::min(paru, par);
      par = std::max(parl, par + parc);
    }
  }
  // No search took place, so the caller's estimate is dropped and the step in x is the undamped
  // one.
  if (iter == 0) par = 0.0f;
}

}  // namespace quellix::leastsquares

// Direct cell parameters and their standard deviations from the refined coefficients A..F of
// the reciprocal quadratic form 1/d^2 = A h^2 + B k^2 + C l^2 + D kl + E hl + F hk.
#pragma once

#include <array>

#include "base/run_arrays.h"
#include "model/pcr_phase_model.h"
#include "system/one_based.h"

namespace tarnvale {

// 6 x 6 matrices of the coefficients A..F and 6-vectors of a, b, c, alpha, beta, gamma, both
// numbered 1..6 (entry 0 unused).
using Metric_Matrix6 = quellix::Slots<quellix::Slots<float, 6>, 6>;
using Cell_Values6 = quellix::Slots<float, 6>;

// The cell of a metric (angstrom, degrees) and its standard deviations, and whether the
// coefficients formed a usable metric (four times det G* and the three 2 x 2 minors non-zero).
// A degenerate metric leaves the cell it holds unchanged.
struct Metric_Cell_Type {
  Cell_Values6 Cell{};
  Cell_Values6 Sigma{};
  bool Degenerate = false;
};

// A record of it to be filled by Calc_Cell_Sigmas_From_Covariance.
inline Metric_Cell_Type Metric_Cell;

// Cell and deviations from the covariance cov of A..F (diagonal and upper triangle read), the
// coefficients coef(1..6) and the factor s multiplying every variance; results in result.Cell and
// result.Sigma. Returns false (result.Degenerate raised) for a degenerate metric.
[[nodiscard]] bool Calc_Cell_Sigmas_From_Covariance(const Metric_Matrix6& cov, const Cell_Values6& coef, float s,
                                                    Metric_Cell_Type& result);

// The cell of phase p of phases in pattern n from its refined coefficients and the RJAC of params:
// the covariances C(X,Y) = m_X m_Y RJAC(n_X, n_Y) off the diagonal of matrix, sigma(a)..sigma(gamma)
// on it, the cell in cell. A degenerate metric is reported on the screen and in the listing, and
// matrix and cell are then left as they were.
void Get_Cell_From_Metric(int n, Metric_Matrix6& matrix, Cell_Values6& cell, int p, const PCR_Phase_List& phases,
                          const Refined_Params_Type& params);

}  // namespace tarnvale

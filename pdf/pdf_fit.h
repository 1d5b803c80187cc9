// The least-squares model routine of the PDF fit: weighted residuals of every active pattern
// and their Jacobian.
#pragma once

#include <span>

namespace pelgrin {

// Lowest chi2 reached in the run; 1.0e35 at the start.
inline float Best_Chi2 = 1.0e35f;
// Number of G(r) rows of the fit: the points of the active patterns.
int Fit_Rows();
// Rows of the distance and angle restraints of the phases whose restraints are active.
int Restraint_Rows();

// The model routine handed to the fit: iflag 1 residuals (Gobs - Gcalc) weight / sigma of the
// active patterns, then (obs - calc) / sigma of the active restraints, the model kept on the
// best point; iflag 2 their Jacobian at the model's
// current point (Compute_PDF_And_Derivatives); other values do nothing.
void PDF_Fit_Cost(int m, int n, std::span<const float> x, std::span<float> fvec, std::span<float> fjac, int& iflag);

}  // namespace pelgrin

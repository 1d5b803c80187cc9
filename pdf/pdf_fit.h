// The least-squares model routine of the PDF fit: weighted residuals of every active pattern
// and their Jacobian.
#pragma once

#include <span>
#include <string>

namespace pelgrin {

// Lowest chi2 reached in the run; 1.0e35 at the start.
inline float Best_Chi2 = 1.0e35f;
// Number of G(r) rows of the fit: the points of the active patterns.
int Fit_Rows();
// Rows of the distance and angle restraints of the phases whose restraints are active.
int Restraint_Rows();

// Which restraint rows the fit holds: a phase with active restraints, and among the active
// phases one with distance rows, one with angle rows.
struct Restraint_Kinds {
  bool active = false, distances = false, angles = false;
};
Restraint_Kinds Active_Restraint_Kinds();

// The progress lines of an improvement, one for the screen and one for the listing: without
// active restraints the R-factor and chi2 (the listing's line headed " => Iteration: "); with
// them also the distance and angle sums of the kinds that have rows (the screen's line headed
// "    Iteration:" when both have). Both empty when restraints are active but hold no row.
struct Fit_Progress_Lines {
  std::string screen, listing;
};
Fit_Progress_Lines Fit_Progress(int iteration, float r_factor, float chi2, float rd, float ra, Restraint_Kinds kinds);

// The model routine handed to the fit: iflag 1 residuals (Gobs - Gcalc) weight / sigma of the
// active patterns, then (obs - calc) / sigma of the active restraints, the model kept on the
// best point; iflag 2 their Jacobian at the model's
// current point (Compute_PDF_And_Derivatives); other values do nothing.
void PDF_Fit_Cost(int m, int n, std::span<const float> x, std::span<float> fvec, std::span<float> fjac, int& iflag);

}  // namespace pelgrin

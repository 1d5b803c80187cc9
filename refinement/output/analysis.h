// The analysis of a refinement for one pattern in the summary file: coverage, widths, residuals
// by region, expected R-factors from counting statistics, effective numbers of reflections,
// per-phase indicators, standard-deviation analysis, parameters used in several places and a
// verdict; with tagged records in the results file.
#pragma once

#include "system/one_based.h"

namespace tarnvale {

using Phase_Values16 = quellix::Slots<float, 16>;  // phases 1..16

// True when a <= x <= b.
bool Is_In_Interval(float x, float a, float b);

// Writes the analysis of pattern n (YC holding calculated intensity plus background). ChiInt,
// RB, RF and SumI per phase come from the reflection listing; SumI returns the phase fractions.
// The Poisson draws of the expected R-factors come from a generator of the analysis's own with a
// fixed seed: two runs on the same data print the same values, and the run's generator is left
// as it was.
void Analyse_Refinement(int n, int Nph, int NFITPAR, const Phase_Values16& ChiInt, const Phase_Values16& RB,
                        const Phase_Values16& RF, Phase_Values16& SumI);

}  // namespace tarnvale

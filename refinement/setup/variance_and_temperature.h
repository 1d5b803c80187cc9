// Corrections of a pattern from files the control file does not name: the variances of a
// weighting-scheme-3 pattern from a variance-correction table, and the sample temperature
// from the run's temperature file.
#pragma once

#include <string>

#include "system/one_based.h"

namespace tarnvale {

// The variance-correction file used last (the data file's name with ".wgt", or "corr_var.wgt").
inline std::string Variance_Correction_File;

// Corrects the variances of the first n points of the pattern from its variance-correction
// file: the squares of the table's second column, interpolated in the table's scattering
// variable (2theta or time of flight, s = 1/d, Q = 2pi/d), are subtracted, times the file's
// multiplier, from the statistical variances. A difference that is not positive leaves the
// point's variance as it was (its weight must stay finite and positive). Writes "test_var.xy"
// and "test_var2.xy" in the working directory.
void Read_Variance_Corrections(int pattern, int n);

// The correction interpolated at the scattering variable J between the table's nodes
// a[1..nodes], c[1..nodes] (c already squared): 0 outside [a_1, a_nodes]; the lowest segment
// holding J is used, and a segment of zero width is passed over.
float Interpolate_Variance_Correction(const quellix::Slot_Vector<float>& a, const quellix::Slot_Vector<float>& c,
                                      int nodes, float J);

// The sample temperature of the pattern from the run's temperature file: the first line that
// names the pattern's data file and holds "TSAMP" gives it.
void Read_Sample_Temperature(int pattern);

}  // namespace tarnvale

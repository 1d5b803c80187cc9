// Gaussian broadening of pair distances on the module's work pattern: single profiles, lists of
// distances per pair type, and G(r) rebuilt from the per-type pair histogram.
#pragma once

#include <array>
#include <vector>

#include "atoms/atom_types.h"
#include "fourier_data.h"
#include "math/small_types.h"
#include "pdf_model.h"
#include "system/one_based.h"

namespace pelgrin {

// The working state a caller sets up (Work_Pattern is that of fourier_data.h).
inline PDF_Phase_Type Work_Phase;
inline quellix::atoms::Atom_List_Type Work_Cell_Atoms, Work_Asym_Atoms;
inline quellix::Slot_Vector<float> Work_Pair_Weights;                 // per pair type, from 1
inline quellix::Slot_Vector<std::array<float, 6>> Work_Pair_Tensors;  // per pair type, from 1: 11 22 33 12 13 23
inline quellix::Mat3f Work_Cart_Matrix{};

// result(i) = unit-area Gaussian of FWHM h at x(i).
void Gaussian_Profile_Alloc(const std::vector<float>& x, float h, std::vector<float>& result);

// Adds M(j, k) w(k) g(r - D(j, k); H(j, k)) over +-5 H for the first n(k) distances of each pair
// type k (the columns of D, H and M) to Work_Pattern.Ycalc. Zero widths add nothing.
void Calc_All_Gaussians(const quellix::Matrix<float>& D, const quellix::Matrix<float>& H, const std::vector<float>& w,
                        const quellix::Matrix<int>& M, const std::vector<int>& n);

// Rebuilds Work_Pattern.Ycalc from the histogram Pairs_PDF: positions from the bin keys, widths
// from the pair tensors, the normalisation to G(r) (G(0) = 0), the damping and the termination at
// Qmax, computed over the extended range as the direct calculation computes it.
void Update_PDF_From_Pairs();

}  // namespace pelgrin

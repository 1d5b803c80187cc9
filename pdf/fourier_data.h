// G(r) from reciprocal-space data by a direct sine transform on the work pattern's grid, with
// the optional modification window; and the freeing of a pattern's point arrays.
#pragma once

#include <vector>

#include "math/small_types.h"
#include "pdf_model.h"

namespace pelgrin {

// The pattern whose grid the transforms fill.
inline PDF_Pattern_Type Work_Pattern;

// P(j, i) = b(j) a(i): size(b) rows, size(a) columns.
void Outer_Product_Matrix(const std::vector<double>& a, const std::vector<double>& b, quellix::Matrix<double>& p);

// G(r) = (2/pi) sum_q sin(Q r) W(Q, r) Q dQ Y(Q) into Work_Pattern.Y from data rows (Q, Y(Q), ...),
// Q equally spaced; with MODIF the window of a uniform sphere (1 at x = 0). Data of fewer than
// two rows, or whose Q do not increase, leave the pattern unchanged and return false.
bool Fourier_Transform_Data(const quellix::Matrix<float>& data);
// The same result with the outer products formed as matrix products.
bool Fourier_Transform_Data_Mat(const quellix::Matrix<float>& data);

// Frees the four point arrays; the point count stays.
void Deallocate_PDF_Pattern(PDF_Pattern_Type& pattern);

}  // namespace pelgrin

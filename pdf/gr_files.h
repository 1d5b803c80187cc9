// Observed G(r) files: the PDFgui, XYSIGMA and plain-column readers, the preparation of the
// observed points and the grid of a calculation.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "math/small_types.h"
#include "pdf_model.h"

namespace pelgrin {

// The columns of the last plain-column file (rows x columns, from 0).
inline quellix::Matrix<float> Column_Data;

// Sets Npts when n is given and sizes the four arrays with zeros; a count below 1 prints
// "Attempt to allocate PDF_Pattern with 0-dimension " and leaves the arrays as they were.
void Allocate_PDF_Pattern(PDF_Pattern_Type& pattern, const int* n = nullptr);

// Checks that the retained r values form one uniform grid and takes Rmin, Rmax and Step from
// them; false (with a message on the screen) for fewer than two points or a non-uniform grid.
bool Set_Grid_From_Points(PDF_Pattern_Type& pattern);

// Sigmas of the retained points: each must be positive (an estimate from equal G is 0).
bool Check_Sigmas(const PDF_Pattern_Type& pattern);

void Read_PDF_Pattern_PDFgui(PDF_Pattern_Type& pattern, float rmin, float rmax, bool& ok);
void Read_PDF_Pattern_XYSigma(PDF_Pattern_Type& pattern, bool& ok);
void Read_Column_Data_File(std::string_view file_name, quellix::Matrix<float>& table, int& rows, int& cols, bool& ok,
                           char separator = ' ', char comment = '\0');
// Rows of the column table within [Rmin, Rmax] into pattern p; false when none is kept.
bool Prepare_Ascii_Pattern(int p, int rows, int cols);
// Reads and prepares the observed G(r) of every pattern (step 9 of a refinement run).
void Read_Observed_Patterns();
// The grid of the first pattern in a calculation-only run.
void Make_Calc_Grid(std::string_view base_name);

}  // namespace pelgrin

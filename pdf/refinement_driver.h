// Step 10 of a Pelgrin run: the refinement with its global iterations, or one calculation;
// and the files written after a refinement.
#pragma once

namespace pelgrin {

// Refines the model, or calculates G(r) once and writes the pairs list and, when the second
// command-line word holds "p", the calculated G(r).
void Refinement_Or_Calculation();
// The repeated fits of the whole model until chi2 stops decreasing or GLOBAL_ITERATIONS is met.
void Global_Iterations();
// CIF, VESTA and the updated keyword file after a refinement run.
void Write_Refinement_Results();
// The first free name code000.xtd .. code999.xtd, written without chi2.
void Write_Numbered_Keyword_File();

}  // namespace pelgrin

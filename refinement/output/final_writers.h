// Listings and exchange files of the final output that belong to one phase or one pattern.
#pragma once

#include <string>
#include <vector>

namespace tarnvale {

// Recomputes phase `phase`'s cell-content mass: sets the phase's occupancy scale and every atom's
// site multiplicity, returns the content sum and ATZ (the scale squared times the sum), and with
// `list` lists each atom's element and mass on unit 7.
void Write_Atomic_Masses(int phase, float& total, float& atz, bool list = false);

// Writes the refined structure of phase 1 with pattern n's wavelength and species as the SHELX
// instruction file <code>.ins (unit 21); a file that cannot be opened stops the run.
void Write_SHELX_Ins(int n);

// The console Fourier program's control file <code>.inp (<code>_<n>.inp with numbered files)
// for a map of phase 1 from pattern n's Fourier reflection file; a file that cannot be opened
// stops the run.
void Write_Fourier_Template(int n);
// The name of pattern n's Fourier reflection file: the file open on unit 9, else the name the
// final output gives it (<code>, "_<n>" with numbered files, ".msf" for |Fou| 6, else ".fou").
std::string Fourier_Reflection_File_Name(int n);
// Site occupations of the atoms of a phase (entries 1..Nat) relative to the first site, which
// (shared by the first two atoms when they lie on one point) counts as fully occupied.
std::vector<float> Relative_Site_Occupations(int phase);

// Lists the run sizes of the arrays, the fixed limits and the approximate array memory on `unit`.
void Report_Array_Dimensions(int unit);

}  // namespace tarnvale

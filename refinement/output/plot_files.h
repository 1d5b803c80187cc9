// The other plot files of a pattern: the pattern listing in the listing file, the eight-column
// profile file, the calculated pattern of a sequential run, the Igor text file and the two-file
// plot formats.
#pragma once

#include <string>

namespace tarnvale {

// x, Yobs, Ycalc and variance of every point of pattern n in pages of 60 rows of four groups,
// to the listing file (unit 7).
void Write_Pattern_Fixed_Columns(int n);

// The eight-column profile file of pattern n on unit 17: r the number of propagation vectors of
// all phases, q the reflections listed, Z the pattern's zero, Imax the largest intensity. The
// phase counts are written as the plotter reads them: reflection and vector counts with
// (8I5,8I3), above eight phases a second line of the rest with the excluded regions last.
void Write_Pattern_8_Columns(int n, int r, int q, float Z, float Imax);

// The calculated profile of pattern n over its plot range, in <pattern code>.calc (sequential
// runs); a plot range beyond the data is held to the points there are.
void Write_Calc_Pattern(int n, float Imax);

// The Igor text file of pattern n on unit 17 (closed at the end); wave names carry the full
// phase and region numbers, so phases from 10 on keep waves of their own.
void Write_Igor_Waves(int n, int q, int Nph, int npts);

// The file name of a two-file plot format: control-file code, "_n" in a run of several
// patterns, and the extension.
std::string PL_File_Name(int n, const std::string& extension);

// Two-file plot formats of pattern n (.pl1 profile, .pl2 reflections) for Prf 4, 5 and 6.
// Prf 4 zeroes the excluded regions in its own copy of the profiles: the run's Y and YC stay.
void Write_PL_Files_Prf4(int n, int q, float Bmin, float Imax);
void Write_PL_Files_Prf5(int n, int q, float Bmin, float Imax);
void Write_PL_Files_Prf6(int n, int q, float Bmin, float Imax);

}  // namespace tarnvale

namespace tarnvale {

// The Grace project <code>.agr of pattern n (catalogue option 27): observed points, calculated
// and difference curves and one row of reflection marks per phase, with its axes and legends.
void Write_Grace_Project(int n, int q, float Imax, int npts);

// The difference of anomalous pattern n against its reference pattern, <code>_dif.pgf (option 28):
// a table for PGF plots of x, Yobs - Yobs(ref) and Ycalc - Ycalc(ref), the reference taken at
// the pattern's x by linear interpolation.
void Write_PGF_Difference(int n, int reference, int npts, int npts_reference);

// The simulated anomalous difference pattern, <code>_ano.dat (option 29): x, Ycalc of pattern n,
// Ycalc of the reference at the same x and their difference.
void Write_Anomalous_Patterns(int n, int reference, int npts);

}  // namespace tarnvale
